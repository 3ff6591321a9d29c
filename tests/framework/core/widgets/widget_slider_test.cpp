// Sliders: values, presses on the track and on the thumb, dragging, the
// cursor, the track and thumb drawing, and sliders without a usable thumb.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/widgets/Slider.h"
#include "support/framework/core/widget_test_support.h"

namespace widget_slider_test {

using namespace widgettest;
using Kiln::Slider;

namespace {

class RecordingSliderListener : public Kiln::SliderListener {
public:
    void OnSliderValueChanged(int id, double value) override { heard.emplace_back(id, value); }
    std::vector<std::pair<int, double>> heard;
};

class Sliders : public ::testing::Test {
protected:
    Sliders()
    {
        manager.SetMouseMapping({0, 0, 400, 300}, {0, 0, 400, 300});
        slider.Resize(100, 100, 200, 30);
        manager.AddChild(&slider);
    }
    ~Sliders() override { manager.RemoveChild(&slider); }

    std::shared_ptr<Kiln::Image> Picture(const std::string& name, int w, int h)
    {
        pictures.push_back(std::make_shared<TestImage>(TestImage{name, w, h}));
        return ImageHandle(pictures.back());
    }
    std::vector<std::string> Paint(Kiln::Widget& w)
    {
        auto log = std::make_shared<DrawLog>();
        RecordingGraphics g(log, nullptr, 1000, 1000);
        w.Draw(&g);
        return log->ops;
    }
    // Presses, drags and releases in slider coordinates.
    void Press(int x, int code = 1) { manager.HandleMouseDown(100 + x, 115, code); }
    void DragTo(int x) { manager.HandleMouseMove(100 + x, 115); }
    void Release(int x, int code = 1) { manager.HandleMouseUp(100 + x, 115, code); }

    RecordingParts graphics;
    RecordingSliderListener listener;
    std::vector<std::shared_ptr<TestImage>> pictures;
    CursorManager manager;
    Slider slider{Picture("track", 60, 10), Picture("thumb", 20, 10), 4, &listener};
};

} // namespace

TEST_F(Sliders, SetValueClampsAndTellsNoOne)
{
    const std::pair<double, double> cases[] = {{0.5, 0.5}, {1.5, 1.0}, {-0.2, 0.0}, {NAN, 0.0}};
    for (const auto& [given, stored] : cases) {
        slider.SetValue(given);
        EXPECT_EQ(slider.value, stored) << given;
    }
    EXPECT_TRUE(listener.heard.empty());
}

TEST_F(Sliders, APressOnTheTrackJumpsAndTheReleaseReports)
{
    slider.SetValue(0.9); // the thumb is far from x = 50
    for (int code : {1, 2, -1, -2, 3}) {
        listener.heard.clear();
        slider.value = 0.9;
        Press(50, code);
        EXPECT_EQ(slider.value, 0.25) << code;
        EXPECT_TRUE(listener.heard.empty()) << code;
        EXPECT_FALSE(slider.dragging);
        Release(50, code);
        EXPECT_EQ(listener.heard, (std::vector<std::pair<int, double>>{{4, 0.25}})) << code;
    }
}

TEST_F(Sliders, DraggingTheThumbReportsEachNewValueAndPinsAtTheEnds)
{
    manager.HandleMouseMove(105, 115);
    EXPECT_EQ(manager.TakeCursors(), std::vector<int>{2});
    Press(5);
    EXPECT_TRUE(slider.dragging);
    EXPECT_EQ(slider.grabX, 5);
    DragTo(95); // (95 - 5) / (200 - 20)
    DragTo(500);
    DragTo(600);
    DragTo(-100);
    DragTo(-200);
    EXPECT_EQ(listener.heard, (std::vector<std::pair<int, double>>{{4, 0.5}, {4, 1.0}, {4, 0.0}}));
    Release(-200);
    EXPECT_FALSE(slider.dragging);
    EXPECT_EQ(listener.heard.back(), (std::pair<int, double>{4, 0.0}));

    // The cursor: dragging over the thumb, pointer elsewhere and at the
    // release; leaving during a drag keeps the dragging cursor.
    manager.TakeCursors();
    manager.HandleMouseMove(150, 115);
    manager.HandleMouseMove(105, 115);
    Press(5);
    manager.HandleMouseMove(100, 200);
    EXPECT_EQ(manager.TakeCursors(), (std::vector<int>{0, 2, 2}));
    Release(-100);
    EXPECT_EQ(manager.TakeCursors(), (std::vector<int>{0}));
}

TEST_F(Sliders, TheTrackIsCapsAndClippedMiddleCellsAndTheThumbIsCentred)
{
    slider.Resize(0, 0, 100, 30);
    slider.SetValue(0.5);
    const std::vector<std::string> horizontal = {
        "image track [0,0,20,10] at 0,10 clip 0,0,1000,1000",   "image track [20,0,20,10] at 20,10 clip 20,10,60,10",
        "image track [20,0,20,10] at 40,10 clip 20,10,60,10",   "image track [20,0,20,10] at 60,10 clip 20,10,60,10",
        "image track [40,0,20,10] at 80,10 clip 0,0,1000,1000", "image thumb at 40,10 clip 0,0,1000,1000",
    };
    EXPECT_EQ(Paint(slider), horizontal);

    Slider vertical(Picture("vtrack", 10, 30), Picture("vthumb", 8, 20), 5, &listener);
    vertical.horizontal = false;
    vertical.Resize(0, 0, 20, 45);
    vertical.SetValue(1.0);
    const std::vector<std::string> expected = {
        "image vtrack [0,0,10,10] at 0,0 clip 0,0,1000,1000",   "image vtrack [0,10,10,10] at 0,10 clip 0,10,10,25",
        "image vtrack [0,10,10,10] at 0,20 clip 0,10,10,25",    "image vtrack [0,10,10,10] at 0,30 clip 0,10,10,25",
        "image vtrack [0,20,10,10] at 0,35 clip 0,0,1000,1000", "image vthumb at 6,25 clip 0,0,1000,1000",
    };
    EXPECT_EQ(Paint(vertical), expected);
}

TEST_F(Sliders, AMissingOrOversizedThumbOrTrackNeitherCrashesNorMakesNaN)
{
    // No thumb: presses set the value, nothing drags, nothing is drawn for it.
    Slider bare(Picture("track", 60, 10), nullptr, 6, &listener);
    bare.Resize(0, 200, 200, 30);
    manager.AddChild(&bare);
    manager.HandleMouseMove(50, 215);
    manager.HandleMouseDown(50, 215, 1);
    EXPECT_EQ(bare.value, 0.25);
    EXPECT_FALSE(bare.dragging);
    manager.HandleMouseMove(150, 215);
    manager.HandleMouseUp(150, 215, 1);
    EXPECT_EQ(bare.value, 0.25);
    EXPECT_EQ(Paint(bare).size(), 10u); // caps and eight middle cells
    manager.RemoveChild(&bare);

    // A thumb as wide as the slider: it can be grabbed but not moved.
    slider.Resize(100, 100, 20, 30);
    slider.SetValue(0.0);
    Press(5);
    EXPECT_TRUE(slider.dragging);
    DragTo(15);
    EXPECT_EQ(slider.value, 0.0);
    Release(15);
    EXPECT_FALSE(std::isnan(listener.heard.back().second));

    // A slider of no size without images: a press changes nothing.
    Slider empty(nullptr, nullptr, 8, &listener);
    empty.SetValue(0.5);
    empty.OnMouseDownCount(0, 5, 1);
    EXPECT_EQ(empty.value, 0.5);
    EXPECT_TRUE(Paint(empty).empty());

    // A track too narrow for three cells is not drawn.
    Slider thin(Picture("thin", 2, 10), nullptr, 7, &listener);
    thin.Resize(0, 0, 100, 30);
    EXPECT_TRUE(Paint(thin).empty());
}

} // namespace widget_slider_test
