// Framework dialogs: buttons by mode, layout, drawing, colours, dragging
// within the manager, the preferred height and the nested wait for a result.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/widgets/Dialog.h"
#include "support/AppTestDoubles.h"
#include "support/framework/core/widget_test_support.h"
#include "talvo/Exception.h"

namespace widget_dialog_test {

using namespace widgettest;
using Kiln::Dialog;

namespace {

// Both callbacks write to one log, so a test can check the order of press and click as well as
// their ids.
class RecordingDialogListener : public Kiln::DialogListener {
public:
    void OnDialogButtonPress(int dialog, int button) override
    {
        log.push_back("press " + std::to_string(dialog) + " " + std::to_string(button));
    }
    void OnDialogButtonClick(int dialog, int button) override
    {
        log.push_back("click " + std::to_string(dialog) + " " + std::to_string(button));
    }
    std::vector<std::string> log;
};

// Dialogs made in a test body are locals, so they are gone before the listener, the manager and
// the recorded graphics of the fixture are destroyed.
class Dialogs : public ::testing::Test {
protected:
    // Source and target rectangles are equal, so mouse positions given by the tests are manager
    // coordinates without any scaling.
    Dialogs() { manager.SetMouseMapping({0, 0, 800, 600}, {0, 0, 800, 600}); }

    // The dialog id is fixed at 7, which is the first number in the listener's log. A null button
    // image selects the plainly drawn buttons, and the footer doubles as the button label in
    // footer mode.
    std::unique_ptr<Dialog> Make(int mode, std::shared_ptr<Kiln::Image> buttonImage = nullptr,
                                 const std::wstring& footer = L"Footer")
    {
        auto dialog =
            std::make_unique<Dialog>(nullptr, std::move(buttonImage), 7, true, L"Title", L"Body text", footer, mode);
        // The listener is a raw pointer to a fixture member and is set before the dialog is handed
        // out, so no button event can go anywhere but the log.
        dialog->dialogListener = &listener;
        return dialog;
    }
    // A fresh log for each call means the result holds the operations of this one draw only. The
    // 1000 by 1000 surface is the clip rectangle that appears in the expected strings.
    std::vector<std::string> Paint(Kiln::Widget& w)
    {
        auto log = std::make_shared<DrawLog>();
        RecordingGraphics g(log, nullptr, 1000, 1000);
        w.Draw(&g);
        return log->ops;
    }
    // Lists yes before no and skips a button that does not exist, so a dialog without buttons
    // gives an empty list and a one-button dialog gives a single entry.
    static std::vector<std::string> Labels(const Dialog& d)
    {
        std::vector<std::string> out;
        for (const auto* b : {d.yesButton.get(), d.noButton.get()})
            if (b)
                out.push_back(std::to_string(b->id) + " " + Narrow(b->label));
        return out;
    }

    RecordingParts graphics;
    RecordingDialogListener listener;
    CursorManager manager;
    // Keeps the images alive for the whole test, beyond the local dialogs that were given handles
    // to them.
    std::vector<std::shared_ptr<TestImage>> pictures_;
};

} // namespace

// In footer mode the footer text moves onto the single button, which takes the yes id 1000, and
// the dialog itself no longer draws it.
TEST_F(Dialogs, TheButtonModeChoosesTheButtonsAndTheirLabels)
{
    const struct {
        int mode;
        std::vector<std::string> labels;
        bool footerDrawn;
    } cases[] = {
        {Dialog::BUTTONS_NONE, {}, true},
        {Dialog::BUTTONS_YES_NO, {"1000 YES", "1001 NO"}, true},
        {Dialog::BUTTONS_OK_CANCEL, {"1000 OK", "1001 CANCEL"}, true},
        {Dialog::BUTTONS_FOOTER, {"1000 Footer"}, false},
    };
    for (const auto& c : cases) {
        auto dialog = Make(c.mode);
        dialog->Resize(0, 0, 300, 200);
        EXPECT_EQ(Labels(*dialog), c.labels) << c.mode;
        // Only the dialog's own operations are recorded here. Its buttons are separate widgets, so
        // a "Footer" label on a button does not count as a drawn footer.
        const auto ops = Paint(*dialog);
        const bool footerDrawn =
            std::any_of(ops.begin(), ops.end(), [](const std::string& op) { return op.find("\"Footer\"") != op.npos; });
        EXPECT_EQ(footerDrawn, c.footerDrawn) << c.mode;
    }
}

TEST_F(Dialogs, ButtonsAreLaidOutAlongTheBottomInManagerCoordinates)
{
    auto two = Make(Dialog::BUTTONS_YES_NO);
    two->Resize(100, 50, 300, 200);
    // (300 - 24 - 24 - 8) / 2 = 122 wide, at 200 - 24 - 24 below the top.
    EXPECT_EQ(Rect(two->yesButton->GetBounds()), "124,202,122,24");
    // The dialog's position is added in: 100 + 24 = 124 for the first button, 124 + 122 + 8 = 254
    // for the second, and 50 + 152 = 202 for both tops.
    EXPECT_EQ(Rect(two->noButton->GetBounds()), "254,202,122,24");

    // Side margin and background insets add to the 24 at each side: 24 + 5 + 10 = 39 on the left,
    // and (300 - 39 - 39 - 8) / 2 = 107 for the width. The bottom inset raises the buttons to 200
    // - 24 - 24 - 6 = 146.
    two->buttonSideMargin = 10;
    two->backgroundInsets = {5, 0, 5, 6};
    // The fields above are plain values that move nothing by themselves; the move makes the dialog
    // lay out its buttons again with them.
    two->MoveTo(0, 0);
    EXPECT_EQ(Rect(two->yesButton->GetBounds()), "39,146,107,24");
    EXPECT_EQ(Rect(two->noButton->GetBounds()), "154,146,107,24");

    // A single button has no gap to share and takes the full inner width, 300 - 24 - 24 = 252.
    auto one = Make(Dialog::BUTTONS_FOOTER);
    one->Resize(100, 50, 300, 200);
    EXPECT_EQ(Rect(one->yesButton->GetBounds()), "124,202,252,24");

    // The height of the button image sets the button height.
    pictures_.push_back(std::make_shared<TestImage>(TestImage{"buttons", 60, 30}));
    auto tall = Make(Dialog::BUTTONS_FOOTER, ImageHandle(pictures_.back()));
    // The bottom edge stays fixed and the top gives way: 200 - 24 - 30 = 146 for a button 30 high.
    tall->Resize(0, 0, 300, 200);
    EXPECT_EQ(Rect(tall->yesButton->GetBounds()), "24,146,252,30");

    // Too narrow for its buttons: they shrink to nothing, never below.
    auto narrow = Make(Dialog::BUTTONS_YES_NO);
    // The formula would give (40 - 24 - 24 - 8) / 2 = -8 here, so the width has to be held at 0.
    narrow->Resize(0, 0, 40, 200);
    EXPECT_EQ(narrow->yesButton->width, 0);
    EXPECT_EQ(narrow->noButton->width, 0);
}

TEST_F(Dialogs, APlainBoxIsDrawnWithHeaderLinesAndFooter)
{
    auto dialog = Make(Dialog::BUTTONS_YES_NO);
    dialog->Resize(0, 0, 300, 200);
    const auto ops = Paint(*dialog);
    // The operations are compared in drawing order. The box ends 12 short of each side of the
    // dialog, and the two half-transparent strips use that margin at the right and the bottom as a
    // shadow. Texts are centred by 6 pixels a character: "Title" is 30 wide, so it starts at (300
    // - 30) / 2 = 135, and "Footer" is 36 wide and starts at 132.
    const std::vector<std::string> expected = {
        "rect 12,12,275,175 255,255,255,255 clip 0,0,1000,1000",
        "fill 13,13,274,174 80,80,80,255 clip 0,0,1000,1000",
        "fill 288,24,12,164 0,0,0,128 clip 0,0,1000,1000",
        "fill 24,188,276,12 0,0,0,128 clip 0,0,1000,1000",
        // Header: baseline at 24 + ascent 10, centred.
        "text \"Title\" at 135,34 255,255,255,255",
        // Lines: below the header (34 + 14 - 10 + 10), inset by 2.
        "wrapped \"Body text\" in 26,48,248,0 s16 j0 l-1 marks",
        // Footer: after the lines' height (42), a line and 8 more.
        "text \"Footer\" at 132,114 255,255,255,255",
    };
    EXPECT_EQ(ops, expected);
    // Three texts are drawn but just two fonts are made, so header, lines and footer share them
    // rather than creating one each.
    EXPECT_EQ(graphics.fontsMade, (std::vector<std::string>{"Arial Unicode MS 14 0", "Arial Unicode MS 12 0"}));

    // With a component image: a nine-slice box inside the background insets.
    pictures_.push_back(std::make_shared<TestImage>(TestImage{"frame", 48, 48}));
    auto framed = std::make_unique<Dialog>(ImageHandle(pictures_.back()), nullptr, 8, false, L"", L"", L"", 0);
    framed->backgroundInsets = {4, 5, 6, 7};
    // The insets are in the order left, top, right, bottom, which leaves 300 - 4 - 6 = 290 by 200
    // - 5 - 7 = 188 at 4,5.
    framed->Resize(0, 0, 300, 200);
    EXPECT_EQ(Paint(*framed).front(), "box frame into 4,5,290,188");
}

TEST_F(Dialogs, ColoursThreeAndFourAreTheButtonLabelsAndDefaultsAreNotShared)
{
    // Without a button image the grey faces carry black labels...
    auto plain = Make(Dialog::BUTTONS_YES_NO);
    // A button's colour 0 is its normal label and colour 1 the highlighted one; without an image
    // both are black.
    for (auto* b : {plain->yesButton.get(), plain->noButton.get()}) {
        EXPECT_EQ(Rgba(b->GetColorAt(0)), "0,0,0,255");
        EXPECT_EQ(Rgba(b->GetColorAt(1)), "0,0,0,255");
    }
    EXPECT_EQ(Rgba(plain->GetColorAt(Dialog::COLOR_BUTTON_TEXT)), "0,0,0,255");
    // ... which later dialogs with a button image do not inherit.
    pictures_.push_back(std::make_shared<TestImage>(TestImage{"buttons", 60, 24}));
    // This dialog has to be created after the plain one: if the black labels had been written into
    // shared defaults, they would show up here.
    auto imaged = Make(Dialog::BUTTONS_YES_NO, ImageHandle(pictures_.back()));
    EXPECT_EQ(Rgba(imaged->yesButton->GetColorAt(0)), "255,255,255,255");
    EXPECT_EQ(Rgba(imaged->GetColorAt(Dialog::COLOR_BUTTON_TEXT_HILITE)), "255,255,255,255");
    EXPECT_EQ(Rgba(imaged->GetColorAt(Dialog::COLOR_LINES)), "255,255,0,255");

    // Setting these two colours on the dialog has to pass them on to both buttons, because the
    // buttons draw from their own colour tables.
    plain->SetColorAt(Dialog::COLOR_BUTTON_TEXT, Kiln::Color(1, 2, 3));
    plain->SetColorAt(Dialog::COLOR_BUTTON_TEXT_HILITE, Kiln::Color(4, 5, 6));
    for (auto* b : {plain->yesButton.get(), plain->noButton.get()}) {
        EXPECT_EQ(Rgba(b->GetColorAt(0)), "1,2,3,255");
        EXPECT_EQ(Rgba(b->GetColorAt(1)), "4,5,6,255");
    }
}

// The buttons are siblings of the dialog in the manager's list, not children of it, so the dialog
// itself has to add, raise and remove them. Later entries in the list lie on top.
TEST_F(Dialogs, TheButtonsFollowTheDialogIntoAndOutOfTheManagerAndStayAboveIt)
{
    auto dialog = Make(Dialog::BUTTONS_YES_NO);
    dialog->Resize(100, 100, 300, 200);
    Kiln::Widget other;
    manager.AddChild(dialog.get());
    manager.AddChild(&other);
    Kiln::Widget* yes = dialog->yesButton.get();
    Kiln::Widget* no = dialog->noButton.get();
    EXPECT_EQ(std::vector<Kiln::Widget*>(manager.children.begin(), manager.children.end()),
              (std::vector<Kiln::Widget*>{dialog.get(), yes, no, &other}));

    // Raising the dialog alone would cover its buttons. They come out in swapped order, which is
    // harmless because they lie side by side; what counts is that both follow the dialog.
    manager.MoveToTop(dialog.get());
    EXPECT_EQ(std::vector<Kiln::Widget*>(manager.children.begin(), manager.children.end()),
              (std::vector<Kiln::Widget*>{&other, dialog.get(), no, yes}));

    manager.RemoveChild(dialog.get());
    EXPECT_EQ(std::vector<Kiln::Widget*>(manager.children.begin(), manager.children.end()),
              (std::vector<Kiln::Widget*>{&other}));
    EXPECT_EQ(yes->manager, nullptr);

    // Destroying an attached dialog takes its buttons out first.
    manager.AddChild(dialog.get());
    // Puts the mouse over a button, so the manager holds a pointer to a widget that is about to be
    // destroyed.
    manager.HandleMouseMove(dialog->yesButton->x + 5, dialog->yesButton->y + 5);
    ASSERT_EQ(manager.overWidget, yes);
    dialog.reset();
    EXPECT_EQ(std::vector<Kiln::Widget*>(manager.children.begin(), manager.children.end()),
              (std::vector<Kiln::Widget*>{&other}));
    // The destruction must also clear the hover pointer, or the next mouse event would go to a
    // freed button.
    EXPECT_EQ(manager.overWidget, nullptr);
    // The widget is a local that ends before the fixture's manager, so the manager must not keep
    // its address.
    manager.RemoveChild(&other);
}

TEST_F(Dialogs, ButtonClicksBecomeTheResultAndReachTheDialogListener)
{
    auto dialog = Make(Dialog::BUTTONS_YES_NO);
    dialog->Resize(100, 100, 300, 200);
    manager.AddChild(dialog.get());
    const int x = dialog->noButton->x + 5;
    const int y = dialog->noButton->y + 5;
    manager.HandleMouseMove(x, y);
    manager.HandleMouseDown(x, y, 1);
    // Pressing alone is reported to the listener but decides nothing; the result is set when the
    // mouse is released over the button.
    EXPECT_EQ(dialog->result, Dialog::kNoResult);
    manager.HandleMouseUp(x, y, 1);
    EXPECT_EQ(dialog->result, Dialog::ID_NO);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"press 7 1001", "click 7 1001"}));

    // Ids that are not the dialog's buttons are ignored.
    dialog->OnButtonPress(5);
    dialog->OnButtonClick(5);
    EXPECT_EQ(dialog->result, Dialog::ID_NO);
    EXPECT_EQ(listener.log.size(), 2u);
    manager.RemoveChild(dialog.get());
}

// The dialog may hang over the manager's edges by 8 pixels at most, so x runs from -8 to 800 - 300
// + 8 = 508 and y goes up to 600 - 200 + 8 = 408.
TEST_F(Dialogs, DraggingKeepsTheDialogWithinEightPixelsOfTheManager)
{
    auto dialog = Make(Dialog::BUTTONS_NONE);
    dialog->Resize(100, 100, 300, 200);
    manager.AddChild(dialog.get());

    // Grabs the dialog 50 pixels in from its corner both ways. The move to 170,160 then puts it at
    // 170 - 50 = 120 and 160 - 50 = 110.
    manager.HandleMouseMove(150, 150);
    manager.HandleMouseDown(150, 150, 1);
    EXPECT_TRUE(dialog->dragging);
    EXPECT_EQ(manager.TakeCursors(), std::vector<int>{2});
    manager.HandleMouseMove(170, 160);
    EXPECT_EQ(Rect(dialog->GetBounds()), "120,110,300,200");
    manager.HandleMouseMove(-500, 150);
    EXPECT_EQ(dialog->x, -8);
    manager.HandleMouseMove(2000, 150);
    EXPECT_EQ(dialog->x, 508);
    manager.HandleMouseMove(150, 5000);
    EXPECT_EQ(dialog->y, 408);
    manager.HandleMouseUp(150, 150, 1);
    EXPECT_FALSE(dialog->dragging);
    EXPECT_EQ(manager.TakeCursors(), std::vector<int>{0});

    // A grab point near an edge is pulled 8 pixels inside by the first step.
    dialog->MoveTo(100, 100);
    manager.HandleMouseMove(102, 103);
    manager.HandleMouseDown(102, 103, 1);
    EXPECT_EQ(dialog->dragX, 2);
    // The step still uses the old grab point, 112 - 2 = 110 and 113 - 3 = 110, so the dialog does
    // not jump. The pulled-in value of 8 applies from the next step on.
    manager.HandleMouseMove(112, 113);
    EXPECT_EQ(Rect(dialog->GetBounds()), "110,110,300,200");
    EXPECT_EQ(dialog->dragX, 8);
    EXPECT_EQ(dialog->dragY, 8);
    manager.HandleMouseUp(112, 113, 1);

    // A double click does not start a drag.
    manager.HandleMouseDown(200, 200, 2);
    EXPECT_FALSE(dialog->dragging);
    manager.HandleMouseUp(200, 200, 2);
    manager.RemoveChild(dialog.get());
}

TEST_F(Dialogs, ThePreferredHeightAddsTheShownParts)
{
    auto dialog = Make(Dialog::BUTTONS_YES_NO);
    // Drops what was recorded so far, so the comparison below sees only the measuring done by the
    // height call.
    graphics.screen->ops.clear();
    // 48 insets + 14 header + 10 + 24 lines + 8 + 16 footer + 8 + 24 + 8.
    EXPECT_EQ(dialog->GetPreferredHeight(300), 160);
    // The text is measured at the width it is later drawn in, 300 - 48 - 4 = 248, with the line
    // height of 16 as spacing.
    EXPECT_EQ(graphics.screen->ops, std::vector<std::string>{"measure \"Body text\" w248 s16"});

    auto footerButton = Make(Dialog::BUTTONS_FOOTER);
    // A footer shown as a button label takes no text row, so its 8 + 16 are missing: 160 - 24 =
    // 136.
    EXPECT_EQ(footerButton->GetPreferredHeight(300), 136);
    auto bare = std::make_unique<Dialog>(nullptr, nullptr, 1, false, L"", L"", L"", 0);
    EXPECT_EQ(bare->GetPreferredHeight(300), 48);
    bare->lineSpacingOffset = 3;
    bare->lines = L"x";
    graphics.screen->ops.clear();
    // Lines without a header bring no header gap, just 48 + 24 = 72. The spacing offset shows in
    // the measuring call as 16 + 3 = 19.
    EXPECT_EQ(bare->GetPreferredHeight(300), 72);
    EXPECT_EQ(graphics.screen->ops, std::vector<std::string>{"measure \"x\" w248 s19"});
}

TEST_F(Dialogs, WithoutASystemFontTheUpdateFailsAndTheDrawGoesOnWithoutText)
{
    // The graphics parts are global, so the font maker is emptied before the dialog exists and has
    // a chance to get a font.
    Kiln::GetGraphicsParts().makeSysFont = {};
    auto dialog = Make(Dialog::BUTTONS_NONE);
    dialog->Resize(0, 0, 300, 200);
    manager.AddChild(dialog.get());
    EXPECT_THROW(manager.UpdateFrame(), talvo::Exception);
    std::vector<std::string> ops;
    // Drawing must survive a missing font, while updating and measuring report it by throwing.
    EXPECT_NO_THROW(ops = Paint(*dialog));
    EXPECT_EQ(ops.size(), 4u); // the box only
    EXPECT_THROW(dialog->GetPreferredHeight(300), talvo::Exception);
    manager.RemoveChild(dialog.get());
}

namespace {

// An application whose update steps run a script and whose dialog removal
// is noted.
class WaitingApp : public apptest::TestApp {
public:
    using KilnAppBase::RemoveDialog;
    // The wait runs this step over and over. The count goes up before the script is called, so
    // scripts count from 1, and a false return tells the wait that the main loop has ended.
    bool UpdateAppStep(bool*) override
    {
        ++steps;
        if (onStep)
            onStep(steps);
        return keepRunning;
    }
    // Notes the id before looking it up, so a request for an unknown dialog is counted too. The
    // dialog is detached and forgotten but not deleted, since the fixture owns it.
    bool RemoveDialog(int id, bool, bool) override
    {
        removed.push_back(id);
        auto it = mDialogMap.find(id);
        if (it == mDialogMap.end())
            return false;
        if (it->second->parent)
            it->second->parent->RemoveChild(it->second);
        mDialogMap.erase(it);
        return true;
    }

    int steps = 0;
    bool keepRunning = true;
    std::function<void(int)> onStep;
    std::vector<int> removed;
};

class DialogWait : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The application comes before the dialog, because the dialog reports to the application
        // when no other listener is set.
        app = std::make_unique<WaitingApp>();
        manager.SetMouseMapping({0, 0, 800, 600}, {0, 0, 800, 600});
        dialog = std::make_unique<Dialog>(nullptr, nullptr, 7, true, L"Sure?", L"", L"", Dialog::BUTTONS_YES_NO);
        dialog->Resize(100, 100, 300, 200);
        manager.AddChild(dialog.get());
        // The map holds a raw pointer beside the fixture's owning one; a wait can only find and
        // remove the dialog while this entry exists.
        app->mDialogMap[7] = dialog.get();
    }
    void TearDown() override
    {
        // The entry goes first so the map never points to a destroyed dialog, and the application
        // goes after the dialog that reports to it. If a test has already deleted the dialog, the
        // reset does nothing.
        app->mDialogMap.clear();
        dialog.reset();
        app.reset();
        AppFixture::TearDown();
    }
    // The move comes first because it makes the widget the one under the mouse; press and release
    // at the same point then count as one click.
    void Click(Kiln::Widget* w)
    {
        manager.HandleMouseMove(w->x + 5, w->y + 5);
        manager.HandleMouseDown(w->x + 5, w->y + 5, 1);
        manager.HandleMouseUp(w->x + 5, w->y + 5, 1);
    }

    RecordingParts graphics;
    Kiln::WidgetManager manager;
    std::unique_ptr<WaitingApp> app;
    std::unique_ptr<Dialog> dialog;
};

} // namespace

TEST_F(DialogWait, AClickEndsTheWaitAndAutoKillRemovesTheDialog)
{
    // Two steps pass without a result, so the wait has to go on by itself until the click in the
    // third.
    app->onStep = [&](int step) {
        if (step == 3)
            Click(dialog->yesButton.get());
    };
    EXPECT_EQ(dialog->WaitForResult(true), Dialog::ID_YES);
    EXPECT_EQ(app->steps, 3);
    EXPECT_EQ(app->removed, std::vector<int>{7});
    // The removed dialog can still be examined here because removal only detaches it.
    EXPECT_EQ(dialog->manager, nullptr);
    // The application is the dialog listener: yes is dialog id + 2000.
    EXPECT_EQ(app->clicked, std::vector<int>{2007});
    EXPECT_EQ(app->pressed, std::vector<int>{2007});
}

TEST_F(DialogWait, ADialogRemovedByOtherMeansEndsTheWaitWithoutAResult)
{
    app->onStep = [&](int step) {
        // This one-argument form comes from the base class, where the using declaration keeps it
        // visible, and it ends in the override above that notes the id.
        if (step == 2)
            app->RemoveDialog(7);
    };
    EXPECT_EQ(dialog->WaitForResult(true), INT_MAX);
    // Removed once, by the step: the wait does not remove another dialog
    // that has the id by now.
    EXPECT_EQ(app->removed, std::vector<int>{7});

    // Without autoKill nothing is removed; an ended main loop ends the wait.
    manager.AddChild(dialog.get());
    app->mDialogMap[7] = dialog.get();
    app->keepRunning = false;
    app->onStep = nullptr;
    app->removed.clear();
    EXPECT_EQ(dialog->WaitForResult(false), INT_MAX);
    // The counter was not reset: two steps from the first wait plus the single one that reported
    // the end.
    EXPECT_EQ(app->steps, 3);
    EXPECT_TRUE(app->removed.empty());
}

TEST_F(DialogWait, ADialogDeletedDuringTheWaitIsNotTouchedAgain)
{
    app->onStep = [&](int) {
        app->mDialogMap.erase(7);
        dialog.reset();
    };
    // The owning pointer is emptied while the call is still running, so the call goes through a
    // copy of the address that is not used afterwards.
    Dialog* raw = dialog.get();
    EXPECT_EQ(raw->WaitForResult(true), INT_MAX);
    EXPECT_EQ(app->steps, 1);
    // With autoKill set the wait would normally ask for the removal; once the dialog is gone it
    // must neither do that nor read a member to find out.
    EXPECT_TRUE(app->removed.empty());
}

} // namespace widget_dialog_test
