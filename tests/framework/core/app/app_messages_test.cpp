// Queued input: what the update step records of each window message and how
// it hands the message to the widget manager.

#include <signal.h>

#include "framework/core/app/CloseSignals.h"
#include "support/AppTestDoubles.h"
#include "support/ErrorLogCapture.h"

namespace app_messages_test {

using namespace apptest;
using namespace platform;
using Kiln::DemoCommand;

namespace {

// Each test posts window messages, lets Pump carry them through the application, and compares two
// results: the commands the demo recorded and the calls the fake widget manager received.
class Messages : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        app = std::make_unique<TestApp>();
        app->Init();
        app->mRunning = true;
        main = app->mMainWindow.load();
        // Starting again drops what Init recorded; several tests do the same after showing the
        // window.
        app->Demo().StartRecording(); // the commands of the test alone
        Events().clear();
    }
    void TearDown() override
    {
        app.reset();
        AppFixture::TearDown();
    }

    // Only queues the message: nothing is recorded or delivered before the next Pump, so a test
    // can line up several messages first.
    void Post(std::uint32_t message, wparam_t wparam = 0, lparam_t lparam = 0)
    {
        post_message(main, message, wparam, lparam);
    }
    void Mouse(std::uint32_t message, int x, int y) { Post(message, 0, make_lparam(x, y)); }

    std::vector<DemoCommand> Recorded() { return InputCommands(app->Demo().Commands()); }

    platform::manual_clock clock{5000};
    std::unique_ptr<TestApp> app;
    hwnd main = nullptr;
};

// A compact text of a command for comparisons: "L0 100,100", "S0 31,-31"...
std::string Text(const DemoCommand& c)
{
    // Short and long commands have separate numbering, so the letter is needed to tell S0, a mouse
    // delta, from L0, a mouse position.
    std::string t = (c.isShort ? "S" : "L") + std::to_string(c.code);
    if (c.isShort && c.code == Kiln::DemoShortMouseDelta)
        return t + " " + std::to_string(c.x) + "," + std::to_string(c.y);
    // The remaining short commands are read as button changes: first 1 for down or 0 for up, then
    // the button, as in "S1 1,-2".
    if (c.isShort)
        return t + " " + std::to_string(c.flag ? 1 : 0) + "," + std::to_string(c.button);
    switch (c.code) {
    case Kiln::DemoMouseMove:
    case Kiln::DemoMouseHover:
        return t + " " + std::to_string(c.x) + "," + std::to_string(c.y);
    case Kiln::DemoActivate:
    case Kiln::DemoMinimize:
        return t + " " + std::to_string(c.flag ? 1 : 0);
    case Kiln::DemoKeyDown:
    case Kiln::DemoKeyUp:
    case Kiln::DemoKeyChar:
        return t + " " + std::to_string(c.key);
    case Kiln::DemoMouseWheel:
        return t + " " + std::to_string(c.value);
    // Commands without a value shown here are the bare code, such as "L7".
    default:
        return t;
    }
}

std::vector<std::string> Texts(const std::vector<DemoCommand>& commands)
{
    std::vector<std::string> out;
    for (const auto& c : commands)
        out.push_back(Text(c));
    return out;
}

} // namespace

TEST_F(Messages, MouseMovesAreRecordedAsDeltasOrPositions)
{
    Mouse(WM_MOUSEMOVE, 100, 100);
    // A step of 31 still fits the short form and is recorded as a delta; the step of 40 after it
    // is too large and is recorded as the full position 171,69.
    Mouse(WM_MOUSEMOVE, 131, 69); // (+31, -31)
    Mouse(WM_MOUSEMOVE, 171, 69); // (+40, 0)
    Mouse(WM_MOUSEMOVE, 171, 69); // no movement, nothing recorded
    Pump(*app);
    EXPECT_EQ(Texts(Recorded()), (std::vector<std::string>{"L0 100,100", "L7", "S0 31,-31", "L0 171,69"}));
    EXPECT_EQ(app->Demo().Mouse(), std::make_pair(171, 69));
    EXPECT_TRUE(app->mMouseIn);
    // The widgets get all four moves, including the last one, which changed nothing and was not
    // recorded.
    EXPECT_EQ(parts.widgets->moves.size(), 4u);
}

TEST_F(Messages, ClickWithoutMovementRecordsOnlyTheButton)
{
    Mouse(WM_MOUSEMOVE, 10, 10);
    Pump(*app);
    // The new recording begins with the mouse already known to be at 10,10, so the presses need no
    // move command before them.
    app->Demo().StartRecording();
    Mouse(WM_LBUTTONDOWN, 10, 10);
    Mouse(WM_LBUTTONUP, 10, 10);
    Mouse(WM_RBUTTONDBLCLK, 10, 10);
    Mouse(WM_MBUTTONUP, 10, 10);
    Pump(*app);
    // Left is button 1 and middle is 3; the double click of the right button is -2 and counts as a
    // press, so it is found among the downs.
    EXPECT_EQ(Texts(Recorded()), (std::vector<std::string>{"S1 1,1", "S1 0,1", "S1 1,-2", "S1 0,3"}));
    using Click = FakeWidgetManager::Click;
    EXPECT_EQ(parts.widgets->downs, (std::vector<Click>{{10, 10, 1}, {10, 10, -2}}));
    EXPECT_EQ(parts.widgets->ups, (std::vector<Click>{{10, 10, 1}, {10, 10, 3}}));
}

TEST_F(Messages, PositionsOutsideTheRecordableRangeAreClampedForEveryone)
{
    Mouse(WM_MOUSEMOVE, 5000, -20); // possible while the mouse is captured
    Mouse(WM_MOUSEMOVE, 4100, 3);
    Pump(*app);
    // 5000 is cut to 4095 and -20 to 0. The second position becomes 4095,3, only 0,3 away, so it
    // fits a short delta. The widgets must get the clamped values too, or playback would show them
    // other positions than the live run did.
    EXPECT_EQ(Texts(Recorded()), (std::vector<std::string>{"L0 4095,0", "L7", "S0 0,3"}));
    using Point = FakeWidgetManager::Point;
    EXPECT_EQ(parts.widgets->moves, (std::vector<Point>{{4095, 0}, {4095, 3}}));
    EXPECT_EQ(app->Demo().Mouse(), std::make_pair(4095, 3));
}

TEST_F(Messages, CaptureIsKeptWhileAnotherButtonIsDown)
{
    Mouse(WM_LBUTTONDOWN, 5, 5);
    Mouse(WM_RBUTTONDOWN, 5, 5);
    Pump(*app);
    EXPECT_EQ(get_capture(), main);
    // Releasing the left button must not give up the capture while the right one is still held, or
    // the right button's release outside the window would be missed.
    Mouse(WM_LBUTTONUP, 5, 5);
    Pump(*app);
    EXPECT_EQ(get_capture(), main);
    Mouse(WM_RBUTTONUP, 5, 5);
    Pump(*app);
    EXPECT_EQ(get_capture(), nullptr);
}

TEST_F(Messages, KeysCharactersAndWheelAreRecordedAndDelivered)
{
    Post(WM_KEYDOWN, 'A');
    Post(WM_CHAR, 0x042F);
    Post(WM_KEYUP, 'A');
    Post(WM_SYSKEYUP, 0x1A5); // only the low 8 bits are recorded
    Post(WM_MOUSEWHEEL, make_wparam(0, -240));
    Post(WM_MOUSEWHEEL, make_wparam(0, 100)); // less than a notch
    Pump(*app);
    // 0x042F is 1071, and 0x1A5 & 0xFF is 0xA5, or 165. The wheel counts whole notches of 120:
    // -240 gives -2, while 100 gives 0 and is still recorded and delivered.
    EXPECT_EQ(Texts(Recorded()), (std::vector<std::string>{"L3 65", "L5 1071", "L4 65", "L4 165", "L18 -2", "L18 0"}));
    EXPECT_EQ(parts.widgets->keysDown, std::vector<int>{'A'});
    EXPECT_EQ(parts.widgets->chars, std::vector<wchar_t>{0x042F});
    EXPECT_EQ(parts.widgets->wheels, (std::vector<int>{-2, 0}));
}

TEST_F(Messages, HoverAndLeaveOfOwnWindowsAreRecorded)
{
    Mouse(WM_MOUSEHOVER, 20, 30);
    Post(WM_MOUSELEAVE);
    Pump(*app);
    EXPECT_EQ(Texts(Recorded()), (std::vector<std::string>{"L21 20,30", "L22"}));
    using Point = FakeWidgetManager::Point;
    EXPECT_EQ(parts.widgets->hovers, (std::vector<Point>{{20, 30}}));
    EXPECT_EQ(parts.widgets->leftWindow, 1);
}

TEST_F(Messages, AltEnterSwitchesTheScreenModeInsteadOfTyping)
{
    Events().clear();
    // Bit 29 of the lparam says that Alt is down, so no separate Alt key message is needed.
    Post(WM_SYSKEYDOWN, VK_RETURN, static_cast<lparam_t>(1 << 29));
    Pump(*app);
    EXPECT_FALSE(app->mWindowed);
    EXPECT_TRUE(parts.widgets->keysDown.empty());
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "MakeWindow"), 1);
    // The Enter key, code 13, is recorded although it was used up by the switch and did not reach
    // the widgets.
    EXPECT_EQ(Texts(Recorded()).front(), "L3 13");

    app->mForceWindowed = true;
    // Switching the mode made a new main window, so the handle has to be read again before more is
    // posted. With windowed mode forced, Alt+Enter switches nothing and is delivered as an
    // ordinary key.
    main = app->mMainWindow.load();
    Post(WM_SYSKEYDOWN, VK_RETURN, static_cast<lparam_t>(1 << 29));
    Pump(*app);
    EXPECT_FALSE(app->mWindowed);
    EXPECT_EQ(parts.widgets->keysDown, std::vector<int>{VK_RETURN});
}

TEST_F(Messages, CtrlAltEnterTogglesTheNarrowSize)
{
    Post(WM_KEYDOWN, VK_CONTROL);
    Post(WM_KEYDOWN, VK_MENU);
    Post(WM_KEYDOWN, VK_RETURN);
    Pump(*app);
    EXPECT_TRUE(app->mUseNarrowSize);
    // Unlike the switch of screen mode, this combination still lets all three keys through to the
    // widgets.
    EXPECT_EQ(parts.widgets->keysDown, (std::vector<int>{VK_CONTROL, VK_MENU, VK_RETURN}));
}

TEST_F(Messages, CtrlAltDSavesTheRecordingAndGoesOn)
{
    Post(WM_KEYDOWN, VK_CONTROL);
    Post(WM_KEYDOWN, VK_MENU);
    Post(WM_KEYDOWN, 'D');
    Pump(*app);
    EXPECT_TRUE(app->mDebugKeysEnabled);
    EXPECT_TRUE(app->Demo().IsRecording());

    std::string message;
    Kiln::DemoFileContents contents;
    Kiln::Buffer saved;
    // The file is read back while recording continues, so it must be complete at the moment of
    // saving. It ends with a long no-op command.
    ASSERT_TRUE(Kiln::LoadDemoFile(app->Demo().FileName(), app->mProductVersion, contents, saved, message)) << message;
    const auto commands = DecodeCommands(saved);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back().second.code, Kiln::DemoNoOp);
    EXPECT_FALSE(commands.back().second.isShort);

    // X has code 88; finding it last shows that later input still joins the running recording.
    Post(WM_KEYDOWN, 'X');
    Pump(*app);
    EXPECT_EQ(Texts(Recorded()).back(), "L3 88");
}

TEST_F(Messages, PlaybackIgnoresLiveInputButNotClosing)
{
    app->Demo().StartPlaying();
    Mouse(WM_LBUTTONDOWN, 3, 3);
    Post(WM_KEYUP, 'A');
    Pump(*app);
    EXPECT_TRUE(parts.widgets->downs.empty());
    EXPECT_TRUE(parts.widgets->keysUp.empty());
    EXPECT_FALSE(app->mShutdown);
    Post(WM_CLOSE);
    Pump(*app);
    EXPECT_TRUE(app->mCloseRequested);
    EXPECT_TRUE(app->mShutdown);
    app->Demo().EndPlayback();
}

// A holder that suspends the demo over a picture the player may act on keeps
// the player's input queued, in its order, for after the suspension, where
// the recording sees it; the window's own messages go on. With nothing
// recorded or played, input never waits.
TEST_F(Messages, HeldInputWaitsForItsHolderAndIsRecordedAfterTheSuspension)
{
    for (const bool recording : {true, false}) {
        SCOPED_TRACE(recording ? "recording" : "neither recording nor playing");
        // The second pass has no demo at work, so the same calls must not hold anything back.
        if (!recording)
            app->Demo().StopRecording();
        // The address of this variable identifies the holder, and its value does not matter.
        // Taking back the suspension and the hold needs the same address.
        const int holder = 0;
        app->SetDemoSuspended(true, &holder);
        app->HoldInput(true, &holder);
        Mouse(WM_LBUTTONDOWN, 3, 4);
        Post(WM_SIZE, SIZE_MINIMIZED);
        Post(WM_KEYDOWN, 'A');
        Mouse(WM_LBUTTONUP, 3, 4);
        Pump(*app);
        EXPECT_TRUE(app->mMinimized) << "the window's message waits behind the input";
        // While recording, the press and the key wait; otherwise they have already arrived. The
        // minimise message posted between them is handled in both passes.
        EXPECT_EQ(parts.widgets->downs.size(), recording ? 0u : 1u);
        EXPECT_EQ(parts.widgets->keysDown.size(), recording ? 0u : 1u);
        EXPECT_FALSE(app->HandleQueuedMessages(false)) << "held input counts as nothing left to handle";

        app->SetDemoSuspended(false, &holder);
        app->HoldInput(false, &holder);
        Pump(*app);
        using Click = FakeWidgetManager::Click;
        // Exactly one of each in both passes: what waited arrives once, and what was delivered at
        // once is not repeated.
        EXPECT_EQ(parts.widgets->downs, (std::vector<Click>{{3, 4, 1}}));
        EXPECT_EQ(parts.widgets->ups, (std::vector<Click>{{3, 4, 1}}));
        EXPECT_EQ(parts.widgets->keysDown, std::vector<int>{'A'});
        if (recording) {
            // The press at 3,4 is recorded as a delta from 0,0 and then as a button. The key stays
            // between press and release, as it was posted.
            EXPECT_EQ(Texts(Recorded()), (std::vector<std::string>{"S0 3,4", "S1 1,1", "L7", "L3 65", "S1 0,1"}));
        }
        // The fake keeps its lists, so they are emptied for the counts of the second pass.
        parts.widgets->downs.clear();
        parts.widgets->ups.clear();
        parts.widgets->keysDown.clear();
    }
}

TEST_F(Messages, CloseOfTheInvisibleWindowShutsDownToo)
{
    post_message(app->mInvisWindow, WM_CLOSE, 0, 0);
    Pump(*app);
    EXPECT_TRUE(app->mShutdown);
    // The close is recorded as the same L6 that closing the main window gives.
    EXPECT_EQ(Texts(Recorded()), std::vector<std::string>{"L6"});
}

// SIGTERM (a logout, a shutdown) closes the application as the window's
// close button does: the close of the main window, recorded as such, then
// the shutdown; the log names the signal.
TEST_F(Messages, ATerminationSignalClosesAsTheWindowsCloseButtonDoes)
{
    testsupport::ErrorLogCapture warnings(talvo::log_warning);
    show_window(main, SW_SHOW);
    Pump(*app);
    // Showing the window records commands of its own; starting afresh leaves L6 as the only one
    // expected.
    app->Demo().StartRecording();
    ASSERT_TRUE(Kiln::InstallCloseSignals());
    // raise returns only after the handler has run, so the next check sees the state between the
    // signal and the application's own handling of it.
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_FALSE(app->mShutdown) << "the handler itself does nothing";
    Pump(*app);
    // The former signal handling comes back as soon as the pump is done, so that later tests are
    // not affected.
    Kiln::RestoreCloseSignals();
    EXPECT_TRUE(app->mCloseRequested);
    EXPECT_TRUE(app->mShutdown);
    EXPECT_EQ(Texts(Recorded()), std::vector<std::string>{"L6"});
    EXPECT_NE(warnings.Text().find("SIGTERM received: the program closes as when its window is closed"), std::string::npos)
        << warnings.Text();
}

TEST_F(Messages, MinimizingMutesAndRestoringRedraws)
{
    show_window(main, SW_SHOW);
    Pump(*app);
    app->Demo().StartRecording();
    // Showing the window may already have asked for redraws, so the final check compares against
    // the count at this point.
    const int invalidations = parts.widgets->invalidations;
    show_window(main, SW_MINIMIZE);
    Pump(*app);
    EXPECT_TRUE(app->mMinimized);
    EXPECT_TRUE(app->IsMuted());
    EXPECT_FALSE(app->mHasFocus);
    show_window(main, SW_RESTORE);
    Pump(*app);
    EXPECT_FALSE(app->mMinimized);
    EXPECT_FALSE(app->IsMuted());
    EXPECT_TRUE(app->mHasFocus);
    EXPECT_GT(parts.widgets->invalidations, invalidations);
    // Only the presence of these commands is checked, not their order or what else the window
    // messages recorded.
    const auto texts = Texts(Recorded());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "L2 1"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "L2 0"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "L1 0"), texts.end());
}

TEST_F(Messages, TimerNoticesTheMouseEnteringAndLeaving)
{
    show_window(main, SW_SHOW);
    Pump(*app);
    app->Demo().StartRecording();
    point corner{0, 0};
    // The cursor is placed in screen coordinates, so the client area's corner is converted first
    // and the offsets are added to it.
    client_to_screen(main, corner);
    set_cursor_pos({corner.x + 5, corner.y + 5});
    // No mouse message is posted here: the timer needs the clock to move on before it looks at the
    // cursor.
    clock.advance_ms(10);
    Pump(*app);
    EXPECT_TRUE(app->mMouseIn);
    set_cursor_pos({corner.x + 700, corner.y + 5}); // beyond the client width of 640
    clock.advance_ms(10);
    Pump(*app);
    EXPECT_FALSE(app->mMouseIn);
    EXPECT_EQ(Texts(Recorded()), (std::vector<std::string>{"L7", "L8"}));
    using Point = FakeWidgetManager::Point;
    // The exit is reported in client coordinates, 700,5, although that point lies outside the
    // window's client area.
    EXPECT_EQ(parts.widgets->exits, (std::vector<Point>{{700, 5}}));
}

TEST_F(Messages, MoveRemembersThePreferredPosition)
{
    show_window(main, SW_SHOW);
    set_window_pos(main, 123, 45, 300, 200);
    Pump(*app);
    EXPECT_EQ(app->mPreferredX, 123);
    EXPECT_EQ(app->mPreferredY, 45);
}

TEST_F(Messages, OneOnlyLeavesTheRestQueued)
{
    Post(WM_KEYDOWN, 'A');
    Post(WM_KEYDOWN, 'B');
    // Dispatching by hand only moves the messages into the application's own queue. Pump would
    // also handle them and leave nothing for the calls below.
    msg m;
    while (peek_message(m))
        dispatch_message(m);
    // The result tells whether anything is left: true after A because B still waits, false once B
    // is handled.
    EXPECT_TRUE(app->HandleQueuedMessages(true));
    EXPECT_EQ(parts.widgets->keysDown, std::vector<int>{'A'});
    EXPECT_FALSE(app->HandleQueuedMessages(true));
    EXPECT_EQ(parts.widgets->keysDown, (std::vector<int>{'A', 'B'}));
}

} // namespace app_messages_test
