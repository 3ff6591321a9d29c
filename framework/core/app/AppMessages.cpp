// Queued input: the update step records each message the window procedure
// queued and then hands it to the widget manager (unless a recording plays).

#include <algorithm>
#include <cstdlib>

#include "framework/core/app/App.h"
#include "framework/core/app/D3DInterface.h"
#include "framework/core/widgets/WidgetManager.h"
#include "platform/win/win_time.h"
#include "talvo/Log.h"

namespace Kiln {

using namespace platform;

namespace {

// The range runs from WM_MOUSEMOVE (0x200) to WM_MBUTTONUP (0x208). The wheel, hover and leave
// messages have numbers outside it, which is why the switches below give them cases of their own.
bool IsMouseMessage(std::uint32_t m) { return m >= WM_MOUSEMOVE && m <= WM_MBUTTONUP; }

// What the player does: what a recording keeps of the player.
bool IsPlayerInput(std::uint32_t m)
{
    // NextQueuedMessage holds back what this accepts. Timer, size, activation and close messages
    // give false, so they still get through while input waits.
    switch (m) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE:
        return true;
    default:
        return IsMouseMessage(m);
    }
}

// The delta is signed and the division drops the remainder: with 120 to a notch, -240 gives -2 and
// a fine-grained 60 gives 0.
int WheelNotches(wparam_t wparam) { return get_wheel_delta_wparam(wparam) / wheel_delta; }

} // namespace

// Sorts a message into button or not, down or up, and a code: 1 left, -1 right, 3 middle, with 2
// and -2 for the double clicks. The release after a double click has the single code, 1 or -1. A
// plain move gives the default value, so callers test isButton before reading the rest.
MouseButtonOf MouseButtonOfMessage(std::uint32_t m)
{
    switch (m) {
    case WM_LBUTTONDOWN:
        return {true, true, 1};
    case WM_LBUTTONUP:
        return {true, false, 1};
    case WM_LBUTTONDBLCLK:
        return {true, true, 2};
    case WM_RBUTTONDOWN:
        return {true, true, -1};
    case WM_RBUTTONUP:
        return {true, false, -1};
    case WM_RBUTTONDBLCLK:
        return {true, true, -2};
    case WM_MBUTTONDOWN:
        return {true, true, 3};
    case WM_MBUTTONUP:
        return {true, false, 3};
    default:
        return {};
    }
}

// Recording and handling both take positions from here, so they agree on the same message. Needs
// the widget manager, which maps window coordinates to game coordinates in place. While the mouse
// is captured a coordinate can be negative; it then becomes 0.
std::pair<int, int> KilnAppBase::MouseGamePosition(lparam_t lparam)
{
    int x = get_x_lparam(lparam);
    int y = get_y_lparam(lparam);
    mWidgetManager->MapMouseCoords(x, y);
    // A recording keeps 12 bits per coordinate; the position every consumer
    // sees is the one a replay will see.
    x = std::clamp(x, 0, kDemoMaxCoordinate);
    y = std::clamp(y, 0, kDemoMaxCoordinate);
    return {x, y};
}

void KilnAppBase::WriteDemoStepDelta() { mDemo.WriteStepDelta(mUpdateCount); }

void KilnAppBase::RecordDemoCommand(const DemoCommand& command) { mDemo.RecordCommand(command, mUpdateCount); }

// Gives the end of the queue when it is empty, or when input waits and nothing but player input is
// left. Callers must compare with end() before using the result.
std::list<QueuedMessage>::iterator KilnAppBase::NextQueuedMessage()
{
    // Held input keeps its place; the messages behind it go on.
    if (!InputWaits())
        return mDeferredMessages.begin();
    return std::find_if(mDeferredMessages.begin(), mDeferredMessages.end(),
                        [](const QueuedMessage& m) { return !IsPlayerInput(m.message); });
}

bool KilnAppBase::HandleQueuedMessages(bool oneOnly)
{
    // The next message is looked up afresh each round, because handling one may change the queue
    // or whether input waits.
    for (auto next = NextQueuedMessage(); next != mDeferredMessages.end(); next = NextQueuedMessage()) {
        // A copy, since the erase below destroys the queued element.
        const QueuedMessage m = *next;
        mDeferredMessages.erase(next);
        // Input may change the picture: full frame rate again.
        if (m.message != WM_TIMER)
            LeaveRest();

        // Recording comes before handling, so commands that handling itself records, such as the
        // mouse entering, follow the message that caused them. During playback the message is
        // dropped from the queue without reaching the widgets.
        if (IsRecordingDemo() && !mShutdown)
            RecordQueuedMessage(m);
        if (!IsPlayingDemo())
            HandleQueuedMessage(m);
        // This stands outside the playback test, so the window can also be closed while a
        // recording plays.
        if (m.message == WM_CLOSE && (m.window == mMainWindow.load() || m.window == mInvisWindow)) {
            mCloseRequested = true;
            Shutdown();
        }
        if (oneOnly)
            break;
    }
    // True means a message could be handled now. Held input alone gives false, even though it is
    // still queued.
    return NextQueuedMessage() != mDeferredMessages.end();
}

void KilnAppBase::HoldInput(bool held, const void* holder)
{
    // The pointer serves as a key and is not followed. Several holders can overlap, each removing
    // its own entry; one release undoes repeated holds by the same holder, and releasing without a
    // hold does nothing.
    if (held)
        mInputHolders.insert(holder);
    else
        mInputHolders.erase(holder);
}

void KilnAppBase::RecordQueuedMessage(const QueuedMessage& m)
{
    const bool ownWindow = m.window == mMainWindow.load() || m.window == mInvisWindow;
    DemoCommand c;
    switch (m.message) {
    case WM_SIZE:
        // The flag tells minimised from every other size, so restoring and maximising are both
        // recorded as false.
        c.code = DemoMinimize;
        c.flag = m.wparam == SIZE_MINIMIZED;
        RecordDemoCommand(c);
        return;
    case WM_CLOSE:
        if (ownWindow) {
            c.code = DemoClose;
            RecordDemoCommand(c);
        }
        return;
    case WM_ACTIVATEAPP:
        if (m.window == mMainWindow.load()) {
            c.code = DemoActivate;
            c.flag = m.wparam != 0;
            RecordDemoCommand(c);
        }
        return;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        c.code = (m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) ? DemoKeyDown : DemoKeyUp;
        c.key = static_cast<std::int32_t>(m.wparam & 0xFF);
        RecordDemoCommand(c);
        return;
    case WM_CHAR:
        c.code = DemoKeyChar;
        c.flag = true;
        c.key = static_cast<std::int32_t>(m.wparam & 0xFFFF);
        RecordDemoCommand(c);
        return;
    case WM_MOUSEWHEEL:
        c.code = DemoMouseWheel;
        c.value = WheelNotches(m.wparam);
        RecordDemoCommand(c);
        return;
    case WM_MOUSEHOVER:
        if (ownWindow) {
            const auto [x, y] = MouseGamePosition(m.lparam);
            c.code = DemoMouseHover;
            c.x = x;
            c.y = y;
            RecordDemoCommand(c);
        }
        return;
    case WM_MOUSELEAVE:
        if (ownWindow) {
            c.code = DemoMouseHoverEnd;
            RecordDemoCommand(c);
        }
        return;
    default:
        break;
    }
    if (!IsMouseMessage(m.message))
        return;

    const auto [x, y] = MouseGamePosition(m.lparam);
    const auto [lastX, lastY] = mDemo.Mouse();
    const int dx = x - lastX;
    const int dy = y - lastY;
    // A step of less than 32 on both axes fits the short form. From (100, 100), a move to (131,
    // 90) is stored as the delta (31, -10), while (132, 100) is stored as an absolute position. No
    // movement stores nothing.
    if (std::abs(dx) < 32 && std::abs(dy) < 32) {
        if (dx != 0 || dy != 0) {
            DemoCommand move;
            move.isShort = true;
            move.code = DemoShortMouseDelta;
            move.x = dx;
            move.y = dy;
            RecordDemoCommand(move);
        }
    } else {
        DemoCommand move;
        move.code = DemoMouseMove;
        move.x = x;
        move.y = y;
        RecordDemoCommand(move);
    }
    // The button command carries no position, so it has to follow the move that puts the mouse in
    // place.
    const MouseButtonOf button = MouseButtonOfMessage(m.message);
    if (button.isButton) {
        DemoCommand press;
        press.isShort = true;
        press.code = DemoShortMouseButton;
        press.flag = button.down;
        press.button = button.code;
        RecordDemoCommand(press);
    }
    // The next delta is measured from here. Without this, replayed positions would drift from the
    // recorded ones.
    mDemo.SetMouse(x, y);
}

void KilnAppBase::HandleQueuedMessage(const QueuedMessage& m)
{
    const hwnd main = mMainWindow.load();
    switch (m.message) {
    case WM_MOVE:
        if (m.window == main && mWindowed) {
            window_placement placement;
            // The position is kept for a normally shown window, so moves reported while it is
            // minimised or maximised do not replace it.
            if (get_window_placement(main, placement) &&
                (placement.show_cmd == SW_SHOW || placement.show_cmd == SW_SHOWNORMAL)) {
                mPreferredX = placement.normal_position.left;
                mPreferredY = placement.normal_position.top;
            }
        }
        break;
    case WM_SIZE: {
        const bool minimized = m.wparam == SIZE_MINIMIZED;
        // Acts on a change of state alone, so a run of size messages does not mute or unmute
        // repeatedly.
        if (m.window == main && !mShutdown && minimized != mMinimized) {
            mMinimized = minimized;
            if (!minimized) {
                if (mMuteOnLostFocus)
                    Unmute(true);
                mWidgetManager->InvalidateAll();
            } else if (mMuteOnLostFocus) {
                Mute(true);
            }
        }
        RehupFocus();
        // The first argument is the windowed state wanted: maximising the window switches to full
        // screen.
        if (m.wparam == SIZE_MAXIMIZED)
            SwitchScreenMode(false, true, false);
        break;
    }
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
        mWidgetManager->SysColorsChangedTree();
        mWidgetManager->InvalidateAll();
        break;
    case WM_ACTIVATEAPP:
        if (m.window == main && !mHiddenAfterCrash && !mShutdown) {
            RehupFocus();
            if (mActive && !mWindowed)
                mWidgetManager->InvalidateAll();
            // Losing activation while a URL is being opened is taken as the sign that it opened.
            if (mOpeningURL && !mActive)
                OnUrlOpened(mOpeningURLName);
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        HandleKeyDownMessage(m);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        mWidgetManager->HandleKeyUp(static_cast<int>(m.wparam));
        break;
    case WM_CHAR:
        mWidgetManager->HandleKeyChar(static_cast<wchar_t>(m.wparam & 0xFFFF));
        break;
    case WM_TIMER:
        HandleTimerMessage(m);
        break;
    case WM_MOUSEWHEEL:
        mWidgetManager->HandleMouseWheel(static_cast<std::int8_t>(WheelNotches(m.wparam)));
        break;
    case WM_MOUSEHOVER: {
        const auto [x, y] = MouseGamePosition(m.lparam);
        mWidgetManager->HandleMouseHover(x, y);
        break;
    }
    case WM_MOUSELEAVE:
        mWidgetManager->HandleMouseLeftWindow();
        break;
    default:
        if (IsMouseMessage(m.message) && !mHiddenAfterCrash)
            HandleMouseMessage(m);
        break;
    }
}

void KilnAppBase::HandleKeyDownMessage(const QueuedMessage& m)
{
    const int key = static_cast<int>(m.wparam);
    // Alt+Enter toggles between window and full screen. It returns early so that the widgets do
    // not see the Enter, and clears the key states so that Alt does not stay down after the
    // switch.
    if (key == VK_RETURN && m.message == WM_SYSKEYDOWN && !mForceFullscreen && !mForceWindowed) {
        SwitchScreenMode(!mWindowed, true, false);
        ClearKeyStates();
        return;
    }
    // These states come from key messages the widget manager has already handled, so Ctrl and Alt
    // must have gone down earlier in the queue.
    if (mWidgetManager->keyDown[VK_CONTROL] && mWidgetManager->keyDown[VK_MENU]) {
        if (key == VK_RETURN) {
            if (!(mDemo.IsRecording() && mDemo.IsSuspended())) {
                mUseNarrowSize = !mUseNarrowSize;
                SwitchScreenMode(mWindowed, true, true);
            }
        } else if (key == 'D') {
            mDebugKeysEnabled = !mDebugKeysEnabled;
            talvo::log_info.write("Developer keys ") << (mDebugKeysEnabled ? "on" : "off") << '\n';
            if (IsRecordingDemo()) {
                DemoCommand noop;
                noop.code = DemoNoOp;
                RecordDemoCommand(noop);
                SaveDemoFile();
            }
        }
    }
    // A debug key that is taken stops here; otherwise the widgets get it. The Ctrl+Alt
    // combinations above fall through to this line too, so the D that turns developer keys on is
    // itself offered to OnDebugKey.
    if (!(mDebugKeysEnabled && OnDebugKey(key)))
        mWidgetManager->HandleKeyDown(key);
}

void KilnAppBase::HandleMouseMessage(const QueuedMessage& m)
{
    const auto [x, y] = MouseGamePosition(m.lparam);
    // The move goes first, also for button messages, so the widget manager knows the position
    // before a press or release arrives.
    mWidgetManager->HandleMouseMove(x, y);
    // The timer check shares mMouseIn. Whichever notices the mouse first sets it, so one entry is
    // recorded once.
    if (!mMouseIn) {
        if (IsRecordingDemo()) {
            DemoCommand enter;
            enter.code = DemoMouseEnter;
            RecordDemoCommand(enter);
        }
        mMouseIn = true;
        ApplyCursor();
    }
    const MouseButtonOf button = MouseButtonOfMessage(m.message);
    if (!button.isButton)
        return;
    if (button.down) {
        // With the capture, the release reaches this window even if the mouse has left it by then.
        set_capture(m.window);
        mWidgetManager->HandleMouseDown(x, y, button.code);
        return;
    }
    // heldButtons has bit 1 for left, 2 for right and 4 for middle. Releasing right while left is
    // held gives 3 & ~2 = 1, so the capture stays until the last button is up.
    const int own = button.code == 1 ? 1 : button.code == -1 ? 2 : 4;
    if ((mWidgetManager->heldButtons & ~own) == 0)
        release_capture();
    mWidgetManager->HandleMouseUp(x, y, button.code);
}

void KilnAppBase::HandleTimerMessage(const QueuedMessage& m)
{
    mClock.NoteWindowTimerTick();
    if (!mRunning || mHiddenAfterCrash)
        return;
    // Tick counts are subtracted unsigned, so the differences stay right when the counter wraps. A
    // gap above 500 ms between timer messages counts as a stall, and the URL check below then
    // waits until 5000 ms have passed since the latest one.
    const std::uint32_t now = get_tick_count();
    if (now - mLastTimerTick > 500)
        mLastStallTick = now;
    mLastTimerTick = now;

    if (mOpeningURL && now - mLastStallTick > 5000) {
        // Inactive after 8 seconds counts as opened, still active after 12 as failed. An active
        // program between the two keeps waiting.
        const std::uint32_t t = now - mOpeningURLTick;
        if (t > 8000 && !mActive)
            OnUrlOpened(mOpeningURLName);
        else if (t > 12000 && mActive)
            OnUrlOpenFailed(mOpeningURLName);
    }

    point corner{0, 0};
    point far{mD3DInterface->GetClientWidth(), mD3DInterface->GetClientHeight()};
    client_to_screen(m.window, corner);
    client_to_screen(m.window, far);
    point cursor;
    get_cursor_pos(cursor);
    // The window test excludes places where another window covers this one. The rectangle test
    // excludes the frame and title bar; far itself lies just outside.
    const bool inside = window_from_point(cursor) == m.window && cursor.x >= corner.x && cursor.x < far.x &&
                        cursor.y >= corner.y && cursor.y < far.y;
    if (inside == mMouseIn)
        return;
    if (IsRecordingDemo() && !mShutdown) {
        DemoCommand c;
        c.code = inside ? DemoMouseEnter : DemoMouseLeave;
        RecordDemoCommand(c);
    }
    if (!inside) {
        // The exit position is relative to the client corner and is not clamped, so it can be
        // negative or beyond the far edge.
        int x = cursor.x - corner.x;
        int y = cursor.y - corner.y;
        mWidgetManager->MapMouseCoords(x, y);
        mWidgetManager->HandleMouseExit(x, y);
    }
    mMouseIn = inside;
    ApplyCursor();
}

} // namespace Kiln
