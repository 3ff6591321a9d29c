// The widget manager: mouse mapping, hit testing, over and capture, focus,
// modality, popups, the key state, input forwarding and the frames.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/framework/core/widget_test_support.h"
#include "talvo/Exception.h"

namespace widget_manager_test {

using namespace widgettest;
using Kiln::IntRect;
using Kiln::Widget;
using Kiln::WidgetManager;

namespace {

// The widgets and the input processor write to one shared log, so a test can check the order
// between them. The widgets are declared last and so destroyed first, while the manager and the
// log still exist.
class Manager : public ::testing::Test {
protected:
    Manager()
    {
        manager.SetMouseMapping({0, 0, 400, 300}, {0, 0, 400, 300});
        manager.SetInputProcessor(std::make_shared<RecordingInput>(log));
    }

    // A null parent means the manager itself. The returned reference stays valid when the vector
    // grows, since the widgets live on the heap and only their pointers move. Widgets added later
    // lie in front of earlier ones.
    LogWidget& Add(const std::string& name, int x, int y, int w, int h, Kiln::WidgetContainer* parent = nullptr)
    {
        widgets.push_back(std::make_unique<LogWidget>(log, name));
        LogWidget& widget = *widgets.back();
        widget.Resize(x, y, w, h);
        (parent ? parent : &manager)->AddChild(&widget);
        return widget;
    }
    // The swap leaves the log empty, so each call returns just what happened since the last one.
    // Calling it without using the result drops the lines of the set-up.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    std::vector<std::string> log;
    RecordingParts graphics;
    WidgetManager manager;
    std::vector<std::unique_ptr<LogWidget>> widgets;
};

} // namespace

TEST(WidgetManagerMapping, WindowPositionsMapToClampedGamePositions)
{
    struct Case {
        IntRect game, window;
        int x, y, mappedX, mappedY;
    };
    // Each position is taken relative to the window rectangle, scaled to the game size, shifted by
    // the game's offset and clamped. So 799 * 400 / 800 = 399.5 becomes 399, and 150 with offsets
    // of 100 and 20 becomes 150 - 100 + 20 = 70.
    const Case cases[] = {
        {{0, 0, 400, 300}, {0, 0, 800, 600}, 100, 60, 50, 30},    // twice the size halves
        {{0, 0, 400, 300}, {0, 0, 800, 600}, 799, 599, 399, 299}, // last pixel
        {{0, 0, 400, 300}, {10, 0, 800, 600}, 5, 10, 0, 5},       // left of the window
        {{0, 0, 400, 300}, {0, 0, 800, 600}, 900, 700, 399, 299}, // beyond the right edge
        {{0, 0, 400, 300}, {0, 0, 800, 600}, -40, -1, 0, 0},
        {{20, 10, 400, 300}, {100, 50, 400, 300}, 150, 60, 70, 20}, // offsets on both sides
        {{0, 0, 400, 300}, {0, 0, 0, 0}, 50, 60, 50, 60},           // no window size yet: no division
        {{0, 0, 0, 0}, {0, 0, 0, 0}, 50, 60, 0, 0},
    };
    for (const Case& c : cases) {
        WidgetManager m;
        m.SetMouseMapping(c.game, c.window);
        // Copies, because MapMouseCoords writes its result into its arguments.
        int x = c.x, y = c.y;
        m.MapMouseCoords(x, y);
        EXPECT_EQ(x, c.mappedX) << c.x << "," << c.y;
        EXPECT_EQ(y, c.mappedY) << c.x << "," << c.y;
    }
    WidgetManager m;
    m.SetMouseMapping({20, 10, 400, 300}, {0, 0, 800, 600});
    // The game's offset counts on both sides: 400 + 2 * 20 = 440 and 300 + 2 * 10 = 320.
    EXPECT_EQ(m.width, 440);
    EXPECT_EQ(m.height, 320);
}

TEST_F(Manager, APressOnADisabledWidgetCapturesAndFocusesNothing)
{
    LogWidget& under = Add("under", 0, 0, 100, 100);
    // Lies in front of the other widget at the pressed point. Disabled, it still blocks the press:
    // the widget beneath gets neither the mouse nor the focus, and only the input processor hears
    // of it.
    LogWidget& cover = Add("cover", 10, 10, 50, 50);
    under.wantsFocus = cover.wantsFocus = true;
    cover.SetDisabled(true);
    Take();
    manager.HandleMouseDown(20, 20, 1);
    EXPECT_EQ(manager.capturedWidget, nullptr);
    EXPECT_EQ(manager.focusWidget, nullptr);
    EXPECT_EQ(manager.overWidget, nullptr);
    EXPECT_EQ(Take(), (std::vector<std::string>{"input.down 20,20 1"}));
    manager.HandleMouseUp(20, 20, 1);

    // Enabling it under the mouse runs the move handling at once.
    Take();
    // No mouse event comes in between, so the manager works from the last known position: 20 - 10
    // = 10 on both axes.
    cover.SetDisabled(false);
    EXPECT_EQ(manager.overWidget, &cover);
    EXPECT_EQ(Take(), (std::vector<std::string>{"cover.Enter", "cover.Move 10,10"}));
}

TEST_F(Manager, TheCapturedWidgetKeepsEveryButtonUntilTheLastRelease)
{
    LogWidget& target = Add("target", 100, 100, 50, 50);
    LogWidget& other = Add("other", 0, 0, 50, 50);
    manager.HandleMouseMove(110, 110);
    Take();

    manager.HandleMouseDown(110, 110, 1);
    // Positions for the captured widget are not clamped to it: 10 - 100 = -90.
    manager.HandleMouseMove(10, 10); // a drag over the other widget
    manager.HandleMouseDown(10, 10, -1);
    // Each held button is one bit: the press with 1 sets bit 0 (logged b0) and the press with -1
    // sets bit 1 (b1), so both together make 3.
    EXPECT_EQ(manager.capturedButtons, 3);
    manager.HandleMouseUp(10, 10, -1);
    // Releasing one button leaves the other's bit set, and the capture lasts until no bit is left.
    EXPECT_EQ(manager.capturedWidget, &target);
    manager.HandleMouseUp(10, 10, 1);
    EXPECT_EQ(manager.capturedWidget, nullptr);
    EXPECT_EQ(manager.heldButtons, 0);
    // The second press runs the mouse-over update, so the widget under the
    // mouse is entered, but the press itself goes to the captured widget.
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          "target.Down 10,10 b0 n1",
                          "input.down 110,110 1",
                          "target.Drag -90,-90",
                          "target.Leave",
                          "input.move 10,10",
                          "other.Enter",
                          "other.Move 10,10",
                          "target.Down -90,-90 b1 n1",
                          "input.down 10,10 -1",
                          "target.UpAt -90,-90",
                          "target.Up -90,-90 b1 n1",
                          "input.up 10,10 -1",
                          "target.UpAt -90,-90",
                          "target.Up -90,-90 b0 n1",
                          "input.up 10,10 1",
                      }));
    (void)other;
}

TEST_F(Manager, DraggingOutAndBackOnlyTouchesTheCapturedWidget)
{
    LogWidget& target = Add("target", 100, 100, 50, 50);
    Add("other", 0, 0, 50, 50);
    manager.HandleMouseMove(110, 110);
    manager.HandleMouseDown(110, 110, 1);
    Take();
    // Leaving is reported once, at the first move outside; the next move there is only a drag. The
    // widget called other lies under the mouse all this time but is not entered. On the way back
    // the drag comes before the Enter.
    manager.HandleMouseMove(20, 20);
    manager.HandleMouseMove(30, 30);
    manager.HandleMouseMove(120, 130);
    EXPECT_EQ(Take(), (std::vector<std::string>{
                          "target.Drag -80,-80",
                          "target.Leave",
                          "input.move 20,20",
                          "target.Drag -70,-70",
                          "input.move 30,30",
                          "target.Drag 20,30",
                          "target.Enter",
                          "input.move 120,130",
                      }));
    EXPECT_EQ(manager.overWidget, &target);
    EXPECT_TRUE(target.isOver);
}

TEST_F(Manager, ReleasePositionsAreRelativeToTheWidgetItself)
{
    LogWidget& panel = Add("panel", 100, 50, 200, 200);
    LogWidget& knob = Add("knob", 20, 30, 40, 40, &panel);
    // The knob starts at 100 + 20 = 120 and 50 + 30 = 80, so 125,85 is 5,5 within it. Relative to
    // the panel it would be 25,35, which must not be reported.
    manager.HandleMouseMove(125, 85);
    Take();
    manager.HandleMouseDown(125, 85, 1);
    manager.HandleMouseUp(126, 87, 1);
    // The release at 126,87 is 6,7 within the knob, and a move follows it because the mouse has
    // changed position since the press.
    EXPECT_EQ(Only(Take(), "knob"),
              (std::vector<std::string>{"knob.Down 5,5 b0 n1", "knob.UpAt 6,7", "knob.Up 6,7 b0 n1", "knob.Move 6,7"}));

    // The same for buttons released on the application's behalf.
    manager.HandleMouseDown(130, 90, 3);
    // No release event supplies a position here, so the last press at 130,90 is used, which is
    // 10,10 within the knob. The press with 3 is logged as b2.
    manager.ReleaseCapturedButtons();
    EXPECT_EQ(Only(Take(), "knob.Up"), (std::vector<std::string>{"knob.UpAt 10,10", "knob.Up 10,10 b2 n1"}));
    EXPECT_EQ(manager.capturedButtons, 0);
    (void)knob;
}

TEST_F(Manager, PushingAModalWidgetCutsOffWhatLiesBelowAndPoppingRestores)
{
    LogWidget& back = Add("back", 0, 0, 400, 300);
    back.wantsFocus = true;
    manager.HandleMouseMove(10, 10);
    manager.HandleMouseDown(10, 10, 1);
    ASSERT_EQ(manager.focusWidget, &back);
    // Added while the other widget still holds the mouse and the focus, and away from the mouse at
    // 10,10, so adding it changes neither.
    LogWidget& dialog = Add("dialog", 100, 100, 100, 100);
    Take();

    // Everything behind the new modal widget is cut off at once: the widget there is left,
    // receives the release of its held button at 10,10 and then loses the focus. Without that
    // release it would go on believing the button was down.
    manager.PushModalWidget(&dialog);
    EXPECT_EQ(manager.overWidget, nullptr);
    EXPECT_EQ(manager.capturedWidget, nullptr);
    EXPECT_EQ(manager.focusWidget, nullptr);
    EXPECT_EQ(Take(), (std::vector<std::string>{"back.Leave", "back.UpAt 10,10", "back.Up 10,10 b0 n1", "back.LostFocus"}));
    // The real release arrives after the capture has already ended, and a new press on the area
    // behind the dialog captures nothing.
    manager.HandleMouseUp(10, 10, 1);
    manager.HandleMouseDown(10, 10, 1);
    EXPECT_EQ(manager.capturedWidget, nullptr);
    manager.HandleMouseUp(10, 10, 1);
    manager.HandleMouseMove(150, 150);
    EXPECT_EQ(manager.overWidget, &dialog);

    // A second modal widget on top, then both popped.
    LogWidget& second = Add("second", 300, 0, 50, 50);
    manager.PushModalWidget(&second);
    EXPECT_EQ(manager.baseModalWidget, &second);
    // Only the newest modal widget can be popped; any other request leaves the stack as it is.
    manager.PopModalWidget(&dialog); // not the newest: ignored
    EXPECT_EQ(manager.baseModalWidget, &second);
    manager.PopModalWidget(&second);
    EXPECT_EQ(manager.baseModalWidget, &dialog);
    Take();
    manager.PopModalWidget(&dialog);
    EXPECT_EQ(manager.baseModalWidget, nullptr);
    // The focus saved by the push comes back with the last pop. The mouse is at 150,150, still
    // over the dialog in front, so the background widget is entered only after the move below.
    EXPECT_EQ(manager.focusWidget, &back);
    EXPECT_EQ(Take(), (std::vector<std::string>{"back.GotFocus"}));
    EXPECT_TRUE(manager.modalStack.empty());
    manager.HandleMouseMove(10, 10);
    EXPECT_EQ(manager.overWidget, &back);
}

TEST_F(Manager, APopFallsThroughRecordsWhosePreviousModalWidgetIsGone)
{
    LogWidget& first = Add("first", 0, 0, 10, 10);
    LogWidget& second = Add("second", 20, 0, 10, 10);
    LogWidget& third = Add("third", 40, 0, 10, 10);
    manager.PushModalWidget(&first);
    manager.PushModalWidget(&second);
    manager.PushModalWidget(&third);
    // Second appears in two records, as the widget of its own and as the previous modal widget of
    // third's. Neither may keep a pointer to it.
    manager.RemoveChild(&second); // clears it from the records
    manager.PopModalWidget(&third);
    // The record of third lost its previous modal widget, so the pop goes on
    // to the record of second and restores the modal widget before it.
    EXPECT_EQ(manager.baseModalWidget, &first);
    // Both upper records are gone, and the one left is first's own, which a later pop still needs.
    ASSERT_EQ(manager.modalStack.size(), 1u);
    EXPECT_EQ(manager.modalStack.back().widget, &first);
}

TEST_F(Manager, AFallThroughPopGivesTheFocusBackToTheWidgetSavedBeforeTheVanishedModal)
{
    LogWidget& back = Add("back", 0, 0, 400, 300);
    LogWidget& first = Add("first", 0, 0, 100, 100);
    LogWidget& field = Add("field", 10, 10, 20, 20, &first);
    LogWidget& second = Add("second", 200, 0, 100, 100);
    manager.SetFocusTo(&back);
    // This push saves the focus of back; the next one saves that of field, a child of first.
    manager.PushModalWidget(&first);
    manager.SetFocusTo(&field);
    manager.PushModalWidget(&second);
    manager.SetFocusTo(&second);
    manager.HandleMouseMove(250, 50);
    // Removing a container also takes its children out of the tree, so the saved field is no
    // longer a widget that may receive the focus.
    manager.RemoveChild(&first); // its record and the saved focus go with it
    Take();

    manager.PopModalWidget(&second);
    // The record of second has no previous modal widget left, so with its
    // cutting adjustment everything counts as behind: second loses the mouse
    // and the focus, and the older record restores the focus saved before it.
    EXPECT_EQ(Take(), (std::vector<std::string>{"second.Leave", "second.LostFocus", "back.GotFocus"}));
    EXPECT_EQ(manager.focusWidget, &back);
    // The mouse is over nothing although second is still attached and in front. It is found again
    // at the next move, when the hit test runs without a modal limit.
    EXPECT_EQ(manager.overWidget, nullptr);
    EXPECT_EQ(manager.baseModalWidget, nullptr);
    EXPECT_TRUE(manager.modalStack.empty());
    manager.HandleMouseMove(251, 50);
    EXPECT_EQ(manager.overWidget, &second);
    (void)field;
}

TEST_F(Manager, LosingTheWindowFocusReleasesHeldKeys)
{
    LogWidget& field = Add("field", 0, 0, 10, 10);
    manager.SetFocusTo(&field);
    manager.HandleKeyDown(16);
    manager.HandleMouseDown(5, 5, 1);
    Take();
    // Held keys are released through the normal path, so the focus widget and the processor both
    // see the key go up, and this happens before LostFocus. The held mouse button is cleared
    // without a line in the log.
    manager.OnAppLostFocus();
    EXPECT_FALSE(manager.keyDown[16]);
    EXPECT_EQ(manager.heldButtons, 0);
    EXPECT_EQ(Take(), (std::vector<std::string>{"field.KeyUp 16", "input.keyup 16", "field.LostFocus"}));
    // The widget is told that the focus is gone but stays remembered, so that the return of the
    // application's focus can be passed to it. A second loss in a row reports nothing.
    EXPECT_EQ(manager.focusWidget, &field);
    manager.OnAppLostFocus();
    EXPECT_TRUE(Take().empty());
    manager.OnAppGotFocus();
    EXPECT_EQ(Take(), (std::vector<std::string>{"field.GotFocus"}));
}

TEST_F(Manager, RepeatedKeyDownsAllArriveAndTheKeyStaysDown)
{
    LogWidget& field = Add("field", 0, 0, 10, 10);
    manager.SetFocusTo(&field);
    Take();
    constexpr int keyA = 'A';
    // Keyboard repeat sends several downs before one up. Each is passed on, so keyDown records a
    // state and does not filter repeats.
    for (int i = 0; i < 3; ++i) {
        manager.HandleKeyDown(keyA);
        EXPECT_TRUE(manager.keyDown[keyA]);
    }
    manager.HandleKeyUp(keyA);
    EXPECT_FALSE(manager.keyDown[keyA]);
    // The keyDown table is indexed by the key code, so a code outside it must be kept from the
    // table; -4 would lie before its start.
    manager.HandleKeyDown(300); // passed on, not recorded
    manager.HandleKeyDown(-4);
    EXPECT_EQ(Take(),
              (std::vector<std::string>{"field.KeyDown 65", "input.keydown 65", "field.KeyDown 65", "input.keydown 65",
                                        "field.KeyDown 65", "input.keydown 65", "field.KeyUp 65", "input.keyup 65",
                                        "field.KeyDown 300", "input.keydown 300", "field.KeyDown -4", "input.keydown -4"}));
}

TEST_F(Manager, TabWithControlIsSwallowed)
{
    LogWidget& field = Add("field", 0, 0, 10, 10);
    manager.SetFocusTo(&field);
    // Key 17 is Control. While it is down, the character and the key-up of Tab (9) reach neither
    // the focus widget nor the processor; once it is up, both are delivered again.
    manager.HandleKeyDown(17);
    Take();
    manager.HandleKeyChar(9);
    manager.HandleKeyUp(9);
    EXPECT_TRUE(Take().empty());
    manager.HandleKeyUp(17);
    Take();
    manager.HandleKeyChar(9);
    manager.HandleKeyUp(9);
    manager.HandleKeyChar(L'x');
    EXPECT_EQ(Take(), (std::vector<std::string>{"field.Char 9", "input.char 9", "field.KeyUp 9", "input.keyup 9",
                                                "field.Char 120", "input.char 120"}));
}

TEST_F(Manager, APressOutsideThePopupRemovesItBeforeThePressIsDelivered)
{
    LogWidget& back = Add("back", 0, 0, 400, 300);
    // Made without Add, because SetPopupWidget attaches the widget itself. The test keeps
    // ownership: removing the popup detaches it without destroying it.
    auto tip = std::make_unique<LogWidget>(log, "tip");
    tip->Resize(200, 200, 50, 20);
    manager.SetPopupWidget(tip.get());
    EXPECT_TRUE(manager.HasChild(tip.get()));

    manager.HandleMouseDown(210, 205, 1); // inside: stays
    manager.HandleMouseUp(210, 205, 1);
    EXPECT_EQ(manager.popupWidget, tip.get());
    Take();
    // The popup goes first and the widget under the mouse is found anew, so the log shows tip left
    // and back entered before the press. In the other order the press would be handled with the
    // popup still in the tree.
    manager.HandleMouseDown(10, 10, 1);
    EXPECT_EQ(manager.popupWidget, nullptr);
    EXPECT_FALSE(manager.HasChild(tip.get()));
    EXPECT_EQ(Take(), (std::vector<std::string>{"tip.Leave", "back.Enter", "back.Move 10,10", "back.Down 10,10 b0 n1",
                                                "input.down 10,10 1"}));
    (void)back;
}

TEST_F(Manager, WheelGoesToTheFocusWidgetAndHoverAndLeaveOnlyToTheProcessor)
{
    LogWidget& under = Add("under", 0, 0, 100, 100);
    LogWidget& field = Add("field", 200, 200, 10, 10);
    manager.HandleMouseMove(10, 10);
    Take();
    // The mouse is over a widget, but none has the focus, so this turn of the wheel reaches the
    // processor alone. Once field has the focus it gets the wheel first, although the mouse is
    // elsewhere.
    manager.HandleMouseWheel(-1);
    manager.SetFocusTo(&field);
    manager.HandleMouseWheel(2);
    manager.HandleMouseHover(10, 10);
    manager.HandleMouseLeftWindow();
    // This call makes the widget under the mouse receive its Leave and clears mouseInWindow, but
    // sends nothing to the processor.
    manager.HandleMouseExit(500, 10);
    EXPECT_EQ(Take(), (std::vector<std::string>{"input.wheel -1", "field.GotFocus", "field.Wheel 2", "input.wheel 2",
                                                "input.hover 10,10", "input.left", "under.Leave"}));
    EXPECT_FALSE(manager.mouseInWindow);
    (void)under;
}

TEST_F(Manager, FocusGoesOnlyToAttachedWidgets)
{
    LogWidget& field = Add("field", 0, 0, 10, 10);
    LogWidget loose(log, "loose");
    manager.SetFocusTo(&field);
    // Asking for an unattached widget still takes the focus from the current one and leaves none
    // set. This is where the log's LostFocus comes from.
    manager.SetFocusTo(&loose);
    EXPECT_EQ(manager.focusWidget, nullptr);
    manager.OnAppLostFocus();
    // While the application lacks the focus the widget is only remembered: focusWidget is set, but
    // no GotFocus is sent.
    manager.SetFocusTo(&field);
    EXPECT_EQ(Take(), (std::vector<std::string>{"field.GotFocus", "field.LostFocus"}));
    EXPECT_EQ(manager.focusWidget, &field);
}

TEST_F(Manager, HiddenOrMouseInvisibleOrRefusingWidgetsAreNotHit)
{
    // Refuses the points whose x and y are both at most 10, so 5,5 falls through to the floor
    // while 20,20 hits the ring.
    struct Ring : LogWidget {
        using LogWidget::LogWidget;
        bool IsPointVisible(int x, int y) override { return x > 10 || y > 10; }
    };
    LogWidget& floor = Add("floor", 0, 0, 400, 300);
    widgets.push_back(std::make_unique<Ring>(log, "ring"));
    widgets.back()->Resize(0, 0, 100, 100);
    manager.AddChild(widgets.back().get());
    LogWidget& ghost = Add("ghost", 0, 0, 100, 100);
    // The widget itself takes no mouse input, but its children are still searched.
    ghost.mouseVisible = false;
    LogWidget& child = Add("child", 50, 50, 10, 10, &ghost);
    LogWidget& inset = Add("inset", 200, 0, 100, 100);
    // Shrinks the hit area by 10 on each side: the widget starts at x 200, so 205 is still border
    // and 215 is inside.
    inset.insets = {10, 10, 10, 10};

    int lx = 0, ly = 0;
    EXPECT_EQ(manager.GetWidgetAt(5, 5, lx, ly), &floor); // ring refuses, ghost passes through
    EXPECT_EQ(manager.GetWidgetAt(20, 20, lx, ly), widgets[1].get());
    EXPECT_EQ(manager.GetWidgetAt(55, 56, lx, ly), &child); // a mouse-invisible parent's child
    // The hit test also returns the point relative to the widget found: 55 - 50 = 5 and 56 - 50 =
    // 6.
    EXPECT_EQ(lx, 5);
    EXPECT_EQ(ly, 6);
    EXPECT_EQ(manager.GetWidgetAt(205, 50, lx, ly), &floor); // in the inset border
    EXPECT_EQ(manager.GetWidgetAt(215, 50, lx, ly), &inset);
    inset.SetVisible(false);
    EXPECT_EQ(manager.GetWidgetAt(215, 50, lx, ly), &floor);
    inset.SetVisible(true);
    // Taking the mouse flag away has the same effect on the hit test as hiding the widget, though
    // it stays visible.
    inset.flagsClear = Kiln::WIDGETFLAGS_ALLOW_MOUSE;
    EXPECT_EQ(manager.GetWidgetAt(215, 50, lx, ly), &floor);
}

TEST_F(Manager, ChangesToTheTreeReevaluateTheWidgetUnderTheMouse)
{
    LogWidget& floor = Add("floor", 0, 0, 400, 300);
    manager.HandleMouseMove(50, 50);
    Take();
    // No mouse event follows from here on. Adding, hiding, showing and moving the card each make
    // the manager look again at 50,50, and each gives a Leave for the old widget and an Enter and
    // a Move for the new one. On the card that point is 50 - 40 = 10.
    LogWidget& card = Add("card", 40, 40, 20, 20);
    card.SetVisible(false);
    card.SetVisible(true);
    card.MoveTo(100, 100);
    EXPECT_EQ(Take(), (std::vector<std::string>{"floor.Leave", "card.Enter", "card.Move 10,10", "card.Leave", "floor.Enter",
                                                "floor.Move 50,50", "floor.Leave", "card.Enter", "card.Move 10,10",
                                                "card.Leave", "floor.Enter", "floor.Move 50,50"}));
    (void)floor;
}

TEST_F(Manager, EachWidgetUpdatesOncePerFrameAndDrawingCoversEveryVisibleWidget)
{
    LogWidget& a = Add("a", 0, 0, 10, 10);
    LogWidget& b = Add("b", 0, 0, 10, 10);
    LogWidget& hidden = Add("hidden", 0, 0, 10, 10);
    // Hiding a widget stops its drawing, not its update: it appears among the updates below but
    // not among the draws.
    hidden.SetVisible(false);
    a.dirty = b.dirty = false;
    manager.UpdateFrame();
    EXPECT_EQ(Ending(Take(), ".Update"), (std::vector<std::string>{"a.Update", "b.Update", "hidden.Update"}));
    EXPECT_EQ(manager.updateCount, 1);
    EXPECT_EQ(manager.lastUpdateCount, 1);

    // Checks from inside a Draw call what DrawScreen has set up. It logs nothing itself and so is
    // absent from the list of draws; manager here is the widget's own pointer, not the fixture's
    // member.
    struct Probe : LogWidget {
        using LogWidget::LogWidget;
        void Draw(Kiln::Graphics* g) override
        {
            // The cast holds only while DrawScreen draws with a RecordingGraphics.
            const auto& s = static_cast<RecordingGraphics*>(g)->state();
            seen = !s.fastStretch && s.linearBlend && manager->currentGraphics != nullptr;
        }
        bool seen = false;
    };
    auto probe = std::make_unique<Probe>(log, "probe");
    manager.AddChild(probe.get());
    probe->dirty = true;
    EXPECT_TRUE(manager.DrawScreen());
    EXPECT_TRUE(probe->seen);
    // The pointer is set only for the duration of the drawing, so that no widget can use the
    // graphics after the frame.
    EXPECT_EQ(manager.currentGraphics, nullptr);
    EXPECT_EQ(Ending(Take(), ".Draw"), (std::vector<std::string>{"a.Draw", "b.Draw"}));
    EXPECT_TRUE(probe->dirty); // top-level dirty flags stay
}

TEST(WidgetManagerParts, DrawingWithoutAGraphicsMakerFailsLoudly)
{
    // The parts are shared by the whole program, so they are put back at the end for the tests
    // that follow. EXPECT_THROW lets the test go on after a failure, so the restoring line is
    // still reached; an ASSERT would skip it.
    Kiln::GraphicsParts saved = Kiln::GetGraphicsParts();
    Kiln::GetGraphicsParts() = {};
    WidgetManager m;
    EXPECT_THROW(m.DrawScreen(), talvo::Exception);
    Kiln::GetGraphicsParts() = saved;
}

TEST_F(Manager, TheTooltipSlotHoldsOneWidgetInFront)
{
    LogWidget& a = Add("a", 0, 0, 10, 10);
    LogWidget& tip = Add("tip", 0, 0, 5, 5);
    // Add has attached it already, so it is taken out again to start as a loose widget. The
    // fixture goes on owning it, while ShowTooltipWidget only attaches it.
    manager.RemoveChild(&tip);
    manager.ShowTooltipWidget(&tip);
    EXPECT_EQ(manager.tooltipWidget, &tip);
    // The last child is drawn last and hit first, which puts the tooltip in front of everything
    // else.
    EXPECT_EQ(manager.children.back(), &tip);
    manager.RemoveTooltipWidget();
    EXPECT_EQ(manager.tooltipWidget, nullptr);
    EXPECT_EQ(manager.children.size(), 1u);
    manager.RemoveTooltipWidget(); // nothing remembered: nothing happens
    EXPECT_EQ(manager.children.front(), &a);

    // A tooltip widget that leaves otherwise is forgotten.
    manager.ShowTooltipWidget(&tip);
    manager.RemoveChild(&tip);
    EXPECT_EQ(manager.tooltipWidget, nullptr);
    manager.ShowTooltipWidget(&tip);
    // The widget is destroyed while it is still shown. The manager has to forget it at that
    // moment, or a later RemoveTooltipWidget would use a dangling pointer.
    widgets.pop_back(); // destroys tip
    EXPECT_EQ(manager.tooltipWidget, nullptr);
}

} // namespace widget_manager_test
