// The black widget fader: what lies below the faded widget is captured into
// a render target and painted under a black layer; the faded widget and
// what lies above it draw as usual.

#include <memory>
#include <string>
#include <vector>

#include "framework/core/widgets/FaderEffect.h"
#include "support/AppTestDoubles.h"
#include "support/framework/core/widget_test_support.h"

namespace widget_fader_test {

using namespace widgettest;

namespace {

// Fills its whole area from its own origin, so the recorded position shows where the widget was
// placed and the recorded clip which clipping was in force.
struct Painter : Kiln::Widget {
    Painter(int x_, int y_, int w, int h) { Resize(x_, y_, w, h); }
    void Draw(Kiln::Graphics* g) override { g->FillRect(0, 0, width, height); }
};

// From bottom to top the scene is back, middle with its child inner, faded and top. The tests
// compare the complete list of drawing operations, so order and clipping count as much as the
// fills themselves.
class Fader : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        app = std::make_unique<apptest::TestApp>(); // the application area: 640 x 480
        manager = std::make_unique<Kiln::WidgetManager>(app.get());
        // The manager's area is 400 x 300 while the application's is 640 x 480, which lets the
        // expectations tell which of the two sizes the fader uses.
        manager->SetMouseMapping({0, 0, 400, 300}, {0, 0, 400, 300});
        inner.clip = true;
        middle.AddChild(&inner);
        // The order of adding is the drawing order, and it decides what counts as below the faded
        // widget. The casts give the list one common element type.
        for (Kiln::Widget* w : {static_cast<Kiln::Widget*>(&back), static_cast<Kiln::Widget*>(&middle),
                                static_cast<Kiln::Widget*>(&faded), static_cast<Kiln::Widget*>(&top)})
            manager->AddChild(w);
    }
    void TearDown() override
    {
        // The manager was built with a pointer to the application, so it goes first. The widgets
        // are fixture members and outlive both.
        manager.reset();
        app.reset();
        AppFixture::TearDown();
    }

    std::vector<std::string> Frame()
    {
        // Cleared first, so the result holds one frame only. It is returned as a copy, which later
        // frames cannot change.
        graphics.screen->ops.clear();
        RecordingGraphics g(graphics.screen, nullptr, 10000, 10000);
        manager->DrawDirtyWidgets(&g);
        return graphics.screen->ops;
    }

    RecordingParts graphics;
    std::unique_ptr<apptest::TestApp> app;
    std::unique_ptr<Kiln::WidgetManager> manager;
    Painter back{0, 0, 400, 300};
    Painter middle{50, 50, 100, 100};
    Painter inner{10, 10, 20, 20};
    Painter faded{100, 100, 200, 100};
    Painter top{0, 0, 10, 10};
};

} // namespace

TEST_F(Fader, WidgetsBelowTheFadedOneArePaintedDarkenedOverTheWholeArea)
{
    // The frame without any effect, kept as the reference for the hidden widget and for the
    // removed effect at the end.
    const std::vector<std::string> plain = Frame();
    auto effect = std::make_shared<Kiln::BlackWidgetsFaderEffect>();
    manager->SetFaderEffect(&faded, effect);

    // The fills of back, middle and inner are gone from the screen. In their place come the
    // captured image and a half-transparent black layer (alpha 128 of 255) over 640 x 480; faded
    // and top follow undarkened.
    EXPECT_EQ(Frame(), (std::vector<std::string>{
                           "image rt1 at 0,0 clip 0,0,10000,10000",
                           "fill 0,0,640,480 0,0,0,128 clip 0,0,10000,10000",
                           "fill 100,100,200,100 0,0,0,255 clip 100,100,200,100",
                           "fill 0,0,10,10 0,0,0,255 clip 0,0,10,10",
                       }));
    ASSERT_EQ(graphics.targets.size(), 1u);
    EXPECT_EQ(graphics.targets[0].image->width, 640);
    EXPECT_EQ(graphics.targets[0].image->height, 480);
    // The captured widgets keep their usual positions and clips: inner lands at 50 + 10 = 60 on
    // both axes.
    EXPECT_EQ(graphics.targets[0].log->ops, (std::vector<std::string>{
                                                "fill 0,0,400,300 0,0,0,255 clip 0,0,400,300",
                                                "fill 50,50,100,100 0,0,0,255 clip 50,50,100,100",
                                                "fill 60,60,20,20 0,0,0,255 clip 60,60,20,20",
                                            }));
    EXPECT_EQ(graphics.targets[0].log->beginDraws, 1);
    EXPECT_EQ(graphics.targets[0].log->endDraws, 1);
    // Between frames the effect is inactive and keeps the image for reuse, but has let go of the
    // graphics used to draw into it.
    EXPECT_FALSE(effect->IsActive());
    EXPECT_NE(effect->captureImage, nullptr);
    EXPECT_EQ(effect->captureGraphics, nullptr);

    // The next frame draws into the same target again, in a drawing period
    // of its own; a widget without clipping is captured unclipped.
    middle.clip = false;
    Frame();
    ASSERT_EQ(graphics.targets.size(), 1u);
    EXPECT_EQ(graphics.targets[0].log->beginDraws, 2);
    EXPECT_EQ(graphics.targets[0].log->endDraws, 2);
    // The target's log is not cleared between frames, so two frames of three fills make 6. Index 4
    // is the second fill of the second frame, that of middle, now clipped only by the 640 x 480
    // target.
    ASSERT_EQ(graphics.targets[0].log->ops.size(), 6u);
    EXPECT_EQ(graphics.targets[0].log->ops[4], "fill 50,50,100,100 0,0,0,255 clip 0,0,640,480");

    // A new application size makes a new target of that size.
    app->mWidth = 320;
    Frame();
    ASSERT_EQ(graphics.targets.size(), 2u);
    EXPECT_EQ(graphics.targets[1].image->width, 320);
    EXPECT_EQ(graphics.targets[1].image->height, 480);
    // Going back to 640 makes a third target: only the latest one is reused, and only while its
    // size still fits.
    app->mWidth = 640;
    Frame();
    ASSERT_EQ(graphics.targets.size(), 3u);

    // Hidden faded widget: exactly the plain frame, nothing captured.
    middle.clip = true;
    faded.SetVisible(false);
    std::vector<std::string> withoutFaded = plain;
    // The plain frame runs back, middle, inner, faded, top, so index 3 is the faded widget.
    withoutFaded.erase(withoutFaded.begin() + 3); // the faded widget's own fill
    EXPECT_EQ(Frame(), withoutFaded);
    EXPECT_EQ(graphics.targets.size(), 3u);

    // An empty effect stops the darkening from the next frame on.
    faded.SetVisible(true);
    manager->SetFaderEffect(&faded, nullptr);
    EXPECT_EQ(Frame(), plain);
}

TEST_F(Fader, NothingBelowMeansOnlyTheBlackLayer)
{
    // With nothing beneath the faded widget there is nothing to capture, so no render target is
    // made, yet the layer still covers the whole application area.
    manager->MoveToBottom(&faded);
    manager->SetFaderEffect(&faded, std::make_shared<Kiln::BlackWidgetsFaderEffect>());
    const std::vector<std::string> frame = Frame();
    ASSERT_FALSE(frame.empty());
    EXPECT_EQ(frame.front(), "fill 0,0,640,480 0,0,0,128 clip 0,0,10000,10000");
    EXPECT_TRUE(graphics.targets.empty());
}

TEST_F(Fader, DetachingTheFadedWidgetSwitchesTheFadeOff)
{
    manager->SetFaderEffect(&faded, std::make_shared<Kiln::BlackWidgetsFaderEffect>());
    manager->RemoveChild(&faded);
    // Removal clears the manager's pointer, so the effect that is still set has no widget to work
    // from and the frame is drawn plainly.
    EXPECT_EQ(manager->fadedWidget, nullptr);
    const std::vector<std::string> frame = Frame();
    EXPECT_EQ(frame.size(), 4u); // back, middle, inner, top drawn directly
    EXPECT_TRUE(graphics.targets.empty());
}

TEST_F(Fader, TheEffectIsUpdatedWithTheStepInSeconds)
{
    // Replaces the update and only records its argument, without calling the base version.
    struct Timed : Kiln::BlackWidgetsFaderEffect {
        void Update(float seconds) override { steps.push_back(seconds); }
        std::vector<float> steps;
    };
    auto effect = std::make_shared<Timed>();
    manager->SetFaderEffect(&faded, effect);
    // The step is set in milliseconds: 20 / 1000 gives 0.02 and 5 / 1000 gives 0.005. The floats
    // are compared exactly, so the conversion has to give the same values as these literals.
    app->Clock().SetUpdateStep(20);
    manager->UpdateFrame();
    app->Clock().SetUpdateStep(5);
    manager->UpdateFrame();
    EXPECT_EQ(effect->steps, (std::vector<float>{0.02f, 0.005f}));
}

} // namespace widget_fader_test
