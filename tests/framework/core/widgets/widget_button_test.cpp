// Push buttons and dialog buttons: listener calls, the hover highlight and
// the drawing of each state.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/widgets/ButtonWidget.h"
#include "support/framework/core/widget_test_support.h"
#include "talvo/Exception.h"

namespace widget_button_test {

using namespace widgettest;
using Kiln::ButtonWidget;
using Kiln::DialogButton;
using Kiln::IntRect;

namespace {

// Turns each callback into one line of text, in call order, so a test can compare a whole sequence
// and notice a missing, extra or misplaced call.
class RecordingListener : public Kiln::ButtonListener {
public:
    // The count is the third argument of HandleMouseDown: a press with 2 is logged as "press 7
    // n2".
    void OnButtonPressCount(int id, int count) override
    {
        Note("press " + std::to_string(id) + " n" + std::to_string(count));
    }
    void OnButtonClick(int id) override { Note("click " + std::to_string(id)); }
    void OnButtonHeld(int id) override { Note("held " + std::to_string(id)); }
    void OnButtonMouseEnter(int id) override { Note("enter " + std::to_string(id)); }
    void OnButtonMouseLeave(int id) override { Note("leave " + std::to_string(id)); }
    void OnButtonMouseMove(int id, int x, int y) override
    {
        Note("move " + std::to_string(id) + " " + std::to_string(x) + "," + std::to_string(y));
    }
    // Swapping empties the log, so each check sees only the calls made since the previous Take.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }
    std::vector<std::string> log;

private:
    void Note(std::string s) { log.push_back(std::move(s)); }
};

// One button at 100,100, 40 wide and 20 high, inside a manager. The point 110,105 used by the
// tests is therefore 10,5 in the button's own coordinates, and 10,10 lies outside it.
class Buttons : public ::testing::Test {
protected:
    Buttons()
    {
        // Both rectangles are equal, so mouse positions reach the widgets unscaled.
        manager.SetMouseMapping({0, 0, 400, 300}, {0, 0, 400, 300});
        button.Resize(100, 100, 40, 20);
        manager.AddChild(&button);
    }

    // What one Draw of the widget paints, in its own coordinates.
    std::vector<std::string> Paint(Kiln::Widget& w)
    {
        // Each call starts a new log and draws straight onto a 1000 by 1000 surface, without the
        // manager. This is why the expected operations start at 0,0 and carry the clip
        // 0,0,1000,1000.
        auto log = std::make_shared<DrawLog>();
        RecordingGraphics g(log, nullptr, 1000, 1000);
        w.Draw(&g);
        return log->ops;
    }
    // The default size equals the button's. The fixture holds on to each test image, so it stays
    // alive as long as the fixture does.
    std::shared_ptr<Kiln::Image> Picture(const std::string& name, int w = 40, int h = 20)
    {
        pictures.push_back(std::make_shared<TestImage>(TestImage{name, w, h}));
        return ImageHandle(pictures.back());
    }

    // Declared first, so it is constructed before the manager and the button and destroyed after
    // them.
    RecordingParts graphics;
    RecordingListener listener;
    Kiln::WidgetManager manager;
    ButtonWidget button{7, &listener};
    std::vector<std::shared_ptr<TestImage>> pictures;
};

} // namespace

TEST_F(Buttons, AClickNeedsTheReleaseOverTheButtonAndHoldingPausesWhileOff)
{
    manager.HandleMouseMove(110, 105);
    manager.HandleMouseDown(110, 105, 1);
    manager.UpdateFrame();
    // Dragging off with the mouse button down reports a leave, and the update that follows adds no
    // "held" line.
    manager.HandleMouseMove(10, 10);
    manager.UpdateFrame();
    // Coming back while still pressed reports "enter" and, at the next update, "held", but no
    // "move" line as the first entry did.
    manager.HandleMouseMove(111, 106);
    manager.UpdateFrame();
    manager.HandleMouseMove(10, 10);
    // Released outside, so the sequence ends with "leave 7" and has no click.
    manager.HandleMouseUp(10, 10, 1);
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"enter 7", "move 7 10,5", "press 7 n1", "held 7", "leave 7",
                                                         "enter 7", "held 7", "leave 7"}));

    manager.HandleMouseMove(110, 105);
    manager.HandleMouseDown(110, 105, 2);
    // No update runs between this press and its release, so the click comes without a "held" line.
    manager.HandleMouseUp(110, 105, 2);
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"enter 7", "move 7 10,5", "press 7 n2", "click 7"}));
}

TEST_F(Buttons, AReleaseWhileTheWindowLostTheFocusIsNoClick)
{
    manager.HandleMouseMove(110, 105);
    manager.HandleMouseDown(110, 105, 1);
    // Losing the focus ends the press without a callback: neither a leave nor, at the release
    // below, a click is logged.
    manager.OnAppLostFocus();
    manager.HandleMouseUp(110, 105, 1);
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"enter 7", "move 7 10,5", "press 7 n1"}));
}

TEST_F(Buttons, TheHoverImageFadesInStepByStepAndVanishesAtOnce)
{
    button.buttonImage = Picture("normal");
    button.overImage = Picture("over");
    // Each update adds 0.25 while the pointer is over the button. The tint alpha is the strength
    // times 255, cut to a whole number: 63.75 becomes 63, 127.5 becomes 127 and 191.25 becomes
    // 191. The fifth update changes nothing because the strength stops at 1.
    button.overAlphaFadeInSpeed = 0.25;
    manager.HandleMouseMove(110, 105);
    std::vector<std::string> overDraws;
    for (int i = 0; i < 5; ++i) {
        manager.UpdateFrame();
        // Only the hover image is collected; the normal image drawn beneath it during the fade is
        // passed over, and the clip text is cut off.
        for (const std::string& op : Paint(button))
            if (op.compare(0, 10, "image over") == 0)
                overDraws.push_back(op.substr(0, op.find(" clip")));
    }
    EXPECT_EQ(overDraws, (std::vector<std::string>{
                             "image over at 0,0 tint 255,255,255,63",
                             "image over at 0,0 tint 255,255,255,127",
                             "image over at 0,0 tint 255,255,255,191",
                             "image over at 0,0 tint 255,255,255,255",
                             "image over at 0,0 tint 255,255,255,255",
                         }));
    // Below full strength the normal image shows through.
    button.overAlpha = 0.5;
    EXPECT_EQ(Paint(button).front().substr(0, 19), "image normal at 0,0");
    button.overAlpha = 1.0;

    manager.HandleMouseMove(10, 10);
    EXPECT_EQ(button.overAlpha, 0.0);
    EXPECT_EQ(Paint(button), (std::vector<std::string>{"image normal at 0,0 clip 0,0,1000,1000"}));

    // With a fade-out speed the leave starts at full strength and fades.
    button.overAlphaFadeOutSpeed = 0.5;
    manager.HandleMouseMove(110, 105);
    // Set to 0 by hand to show that the leave itself raises the strength to 1 before the fade
    // begins.
    button.overAlpha = 0.0;
    manager.HandleMouseMove(10, 10);
    EXPECT_EQ(button.overAlpha, 1.0);
    manager.UpdateFrame();
    EXPECT_EQ(button.overAlpha, 0.5);
    manager.UpdateFrame();
    // One update more than the fade needs: 1, 0.5, 0, and then still 0, so the strength must not
    // fall below zero. These steps are exact in binary, which allows plain equality.
    manager.UpdateFrame();
    EXPECT_EQ(button.overAlpha, 0.0);
}

TEST_F(Buttons, ColourModeDrawsTheBevelForEachState)
{
    // The face comes first and the edge lines over it. The top line is 39 wide and the left one 19
    // high, leaving the far corners to the full-length bottom and right lines. Pressed puts the
    // dark edges and the grey inner lines at the top and left; idle puts them at the bottom and
    // right.
    const std::vector<std::string> pressed = {
        "fill 0,0,40,20 212,212,212,255 clip 0,0,1000,1000", "fill 0,0,39,1 0,0,0,255 clip 0,0,1000,1000",
        "fill 0,0,1,19 0,0,0,255 clip 0,0,1000,1000",        "fill 0,19,40,1 255,255,255,255 clip 0,0,1000,1000",
        "fill 39,0,1,20 255,255,255,255 clip 0,0,1000,1000", "fill 1,1,37,1 132,132,132,255 clip 0,0,1000,1000",
        "fill 1,1,1,17 132,132,132,255 clip 0,0,1000,1000",
    };
    const std::vector<std::string> idle = {
        "fill 0,0,40,20 212,212,212,255 clip 0,0,1000,1000", "fill 0,0,39,1 255,255,255,255 clip 0,0,1000,1000",
        "fill 0,0,1,19 255,255,255,255 clip 0,0,1000,1000",  "fill 0,19,40,1 0,0,0,255 clip 0,0,1000,1000",
        "fill 39,0,1,20 0,0,0,255 clip 0,0,1000,1000",       "fill 1,18,38,1 132,132,132,255 clip 0,0,1000,1000",
        "fill 38,1,1,18 132,132,132,255 clip 0,0,1000,1000",
    };
    EXPECT_EQ(Paint(button), idle);
    button.inverted = true; // draws pressed while idle
    EXPECT_EQ(Paint(button), pressed);
    button.inverted = false;
    manager.HandleMouseMove(110, 105);
    manager.HandleMouseDown(110, 105, 1);
    EXPECT_EQ(Paint(button), pressed);
    button.frameless = true;
    EXPECT_TRUE(Paint(button).empty());
    button.noDraw = true;
    // Cleared so that noDraw alone has to account for the empty drawing.
    button.frameless = false;
    EXPECT_TRUE(Paint(button).empty());
}

TEST_F(Buttons, TheLabelIsPlacedByJustificationAndAFontIsMadeOnDemand)
{
    button.label = L"ab"; // 12 pixels wide in the test font, ascent 10
    // The label leaves 40 - 12 = 28 pixels free. Value 0 centres it at 28 / 2 = 14, 1 puts it
    // against the right edge at 28, and 5 against the left edge at 0.
    const std::pair<int, const char*> cases[] = {
        {0, "text \"ab\" at 14,14 0,0,0,255"},
        {1, "text \"ab\" at 28,14 0,0,0,255"},
        {5, "text \"ab\" at 0,14 0,0,0,255"},
    };
    for (const auto& [justification, expected] : cases) {
        button.labelJustification = justification;
        EXPECT_EQ(Paint(button).back(), expected);
    }
    // Three draws asked for one font only: it is made when first needed and then kept.
    EXPECT_EQ(graphics.fontsMade, std::vector<std::string>{"Arial Unicode MS 10 0"});

    // Pressed: one pixel down and right, in the hover colour.
    button.SetColorAt(ButtonWidget::COLOR_LABEL_HILITE, Kiln::Color(9, 9, 9));
    button.labelJustification = 0;
    manager.HandleMouseMove(110, 105);
    manager.HandleMouseDown(110, 105, 1);
    EXPECT_EQ(Paint(button).back(), "text \"ab\" at 15,15 9,9,9,255");

    DialogButton dialogButton(nullptr, 1000, &listener);
    dialogButton.label = L"OK";
    // Drawn only for its font request, which differs from the plain button's; the painted lines
    // are ignored.
    Paint(dialogButton);
    EXPECT_EQ(graphics.fontsMade, (std::vector<std::string>{"Arial Unicode MS 10 0", "Arial Unicode MS 12 1"}));
}

TEST_F(Buttons, ImageModePicksTheImageOrCellOfEachState)
{
    // Four cells of 40 by 20 side by side, one for each state, so the x of the cell in the log
    // tells which state was drawn.
    auto sheet = Picture("sheet", 160, 20);
    button.buttonImage = sheet;
    button.normalRect = {0, 0, 40, 20};
    button.overRect = {40, 0, 40, 20};
    button.downRect = {80, 0, 40, 20};
    button.disabledRect = {120, 0, 40, 20};
    auto strip = [&] {
        std::vector<std::string> out;
        for (const std::string& op : Paint(button))
            out.push_back(op.substr(0, op.find(" clip")));
        return out;
    };
    EXPECT_EQ(strip(), std::vector<std::string>{"image sheet [0,0,40,20] at 0,0"});
    manager.HandleMouseMove(110, 105);
    EXPECT_EQ(strip(), std::vector<std::string>{"image sheet [40,0,40,20] at 0,0"});
    manager.HandleMouseDown(110, 105, 1);
    EXPECT_EQ(strip(), std::vector<std::string>{"image sheet [80,0,40,20] at 0,0"});
    manager.HandleMouseUp(110, 105, 1);
    // The pointer is still over the button, so this also shows that the disabled cell wins over
    // the hover cell.
    button.SetDisabled(true);
    EXPECT_EQ(strip(), std::vector<std::string>{"image sheet [120,0,40,20] at 0,0"});
    button.SetDisabled(false);

    // Without a down state the pressed button shows the over state moved by one.
    button.downRect = {};
    manager.HandleMouseMove(111, 105);
    manager.HandleMouseDown(111, 105, 1);
    EXPECT_EQ(strip(), std::vector<std::string>{"image sheet [40,0,40,20] at 1,1"});

    // A cell always cuts from the button image, whatever image is given.
    auto log = std::make_shared<DrawLog>();
    RecordingGraphics g(log, nullptr, 100, 100);
    button.DrawButtonImage(&g, Picture("other"), {5, 5, 10, 10}, 3, 4);
    // With an empty cell there is nothing to cut out, so the image passed in is drawn whole.
    button.DrawButtonImage(&g, Picture("other"), {}, 3, 4);
    EXPECT_EQ(log->ops, (std::vector<std::string>{"image sheet [5,5,10,10] at 3,4 clip 0,0,100,100",
                                                  "image other at 3,4 clip 0,0,100,100"}));
}

TEST_F(Buttons, DialogButtonsDrawANineSliceBoxAndMoveTheFaceWhilePressed)
{
    // The picture is 30 by 90, which the cell part below divides into three 30 by 30 cells stacked
    // downwards.
    DialogButton ok(Picture("frame", 30, 90), 1000, &listener);
    ok.Resize(200, 200, 60, 24);
    ok.label = L"OK";
    manager.AddChild(&ok);
    EXPECT_TRUE(ok.wantsHandCursor);

    // Whole-image mode.
    EXPECT_EQ(Paint(ok), (std::vector<std::string>{"box frame into 0,0,60,24", "text \"OK\" at 24,16 255,255,255,255"}));
    manager.HandleMouseMove(210, 210);
    manager.HandleMouseDown(210, 210, 1);
    // The whole-image box has no picture of its own for the pressed state, so box and label both
    // move by one pixel.
    EXPECT_EQ(Paint(ok), (std::vector<std::string>{"box frame into 1,1,60,24", "text \"OK\" at 25,17 255,255,255,255"}));
    manager.HandleMouseUp(210, 210, 1);

    // Cell mode.
    ok.normalRect = {0, 0, 30, 30};
    ok.overRect = {0, 30, 30, 30};
    ok.downRect = {0, 60, 30, 30};
    ok.disabledRect = {0, 60, 30, 30};
    // The pointer has stayed over the button since the release, so the hover cell is drawn, not
    // the normal one.
    EXPECT_EQ(Paint(ok).front(), "box frame [0,30,30,30] into 0,0,60,24");
    ok.overAlpha = 0.5;
    // At half strength the normal cell is drawn opaque first and the hover cell over it with alpha
    // 127, then the label on top.
    EXPECT_EQ(Paint(ok), (std::vector<std::string>{"box frame [0,0,30,30] into 0,0,60,24",
                                                   "box frame [0,30,30,30] into 0,0,60,24 tint 255,255,255,127",
                                                   "text \"OK\" at 24,16 255,255,255,255"}));
    ok.overAlpha = 0;
    manager.HandleMouseDown(210, 210, 1);
    // With a down cell the box stays at 0,0 and only the label moves, from 24,16 to 25,17.
    EXPECT_EQ(Paint(ok),
              (std::vector<std::string>{"box frame [0,60,30,30] into 0,0,60,24", "text \"OK\" at 25,17 255,255,255,255"}));
    manager.HandleMouseUp(210, 210, 1);
    // The dialog button is local to this test while the manager belongs to the fixture and
    // outlives it, so it is taken out before it is destroyed.
    manager.RemoveChild(&ok);
}

TEST_F(Buttons, WithoutASystemFontALabelFailsAtTheUpdateNeverInADraw)
{
    // Takes away the maker of system fonts, so a label without a font of its own can no longer get
    // one.
    Kiln::GetGraphicsParts().makeSysFont = {};
    button.label = L"ab";
    std::vector<std::string> ops;
    EXPECT_NO_THROW(ops = Paint(button));
    // One face, four outer lines and two inner lines make seven; the label is left out silently
    // and the error is kept for the update.
    EXPECT_EQ(ops.size(), 7u); // face and bevel, no label
    EXPECT_THROW(manager.UpdateFrame(), talvo::Exception);

    // A button with its own font, or without a label, needs no system font.
    button.SetFont(FontHandle(std::make_shared<TestFont>()));
    EXPECT_NO_THROW(manager.UpdateFrame());
    button.label.clear();
    // Both go together: the button is again without a font, and only the missing label keeps the
    // update from throwing.
    button.font.reset();
    EXPECT_NO_THROW(manager.UpdateFrame());
}

} // namespace widget_button_test
