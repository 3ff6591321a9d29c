// The main window: making it for the current screen mode, starting the 3-D
// device, the window procedure, focus changes and the screen-saver filter.

#include <algorithm>
#include <cstdio>

#include "framework/core/app/App.h"
#include "framework/core/app/D3DInterface.h"
#include "framework/core/sound/SoundManager.h"
#include "framework/core/widgets/WidgetManager.h"
#include "platform/posix/debug.h"
#include "platform/win/win_dialogs.h"
#include "platform/win/win_time.h"
#include "talvo/Log.h"

namespace Kiln {

using namespace platform;

namespace {

// Used both to work out the outer size and to create the framed window, so the client area comes
// out at exactly mWidth by mHeight.
constexpr std::uint32_t kFramedStyle = WS_POPUPWINDOW | WS_CLIPCHILDREN | WS_DLGFRAME | WS_MINIMIZEBOX;

// The last monitor-power command.
bool gMonitorPowerSeen = false;
// Set by the window procedure on SC_MONITORPOWER and read by ScreenSaverFilter; it has no meaning
// until gMonitorPowerSeen is true.
std::uint32_t gLastMonitorPowerTick = 0;

// State of the screen-saver filter.
struct ScreenSaverState {
    // Set once the filter has posted its close and never cleared here; from then on the filter
    // lets everything through.
    bool checkRunning = false;
    bool created = false;
    // Counts changes of position, not mouse messages, and is never reset, so small moves add up
    // over the whole run.
    int moveCount = 0;
    point lastPos;
};
ScreenSaverState gSaver;

bool IsActivation(std::uint32_t m) { return m == WM_ACTIVATE || m == WM_ACTIVATEAPP || m == WM_NCACTIVATE; }

// Offers a message to the screen-saver filter; true when it swallowed it.
bool ScreenSaverFilter(KilnAppBase& global, hwnd w, std::uint32_t m, wparam_t p, lparam_t l)
{
    // The close posted below comes back through this filter. Without this test it would count as a
    // new reason and post another close.
    if (gSaver.checkRunning)
        return false;
    bool closeReason = false;
    switch (m) {
    case WM_CREATE:
        // Only the first window sets the starting position; a window made again by a screen switch
        // leaves the count and position alone.
        if (!gSaver.created) {
            gSaver.created = true;
            get_cursor_pos(gSaver.lastPos);
        }
        return false;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
        // A nonzero parameter means the window is being activated; only losing activation is a
        // reason to close.
        if (p != 0)
            return false;
        closeReason = true;
        break;
    case WM_CLOSE:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        closeReason = true;
        break;
    case WM_SYSCOMMAND:
        // The low four bits of a system command belong to the system and must be masked off before
        // comparing: 0xF061 becomes 0xF060, which is SC_CLOSE.
        switch (p & 0xFFF0) {
        case SC_CLOSE:
        case SC_NEXTWINDOW:
        case SC_PREVWINDOW:
        case SC_SCREENSAVE:
            return true;
        default:
            return false;
        }
    case WM_MOUSEMOVE: {
        const point pos{get_x_lparam(l), get_y_lparam(l)};
        if (pos != gSaver.lastPos) {
            ++gSaver.moveCount;
            gSaver.lastPos = pos;
        }
        // The first three changes of position are swallowed and the fourth ends the screen saver.
        // A move message that repeats the last position is swallowed too, without counting.
        if (gSaver.moveCount < 4)
            return true;
        closeReason = true;
        break;
    }
    default:
        return false;
    }
    // Only the main window counts. MakeWindow clears mMainWindow before destroying the old window,
    // so the deactivation that causes does not end the screen saver.
    if (!closeReason || w != global.mMainWindow.load())
        return false;
    // For one second after a monitor-power command, closing, activation and mouse movement are not
    // taken as the user's wish to leave. Keys and mouse buttons still are.
    if (gMonitorPowerSeen && get_tick_count() - gLastMonitorPowerTick < 1000 &&
        (m == WM_CLOSE || IsActivation(m) || m == WM_MOUSEMOVE))
        return false;
    // No password check exists here: input simply ends the screen saver.
    gSaver.checkRunning = true;
    // Posted, not sent, so the close arrives as a message of its own after this one; the message
    // that caused it still gets its normal handling.
    post_message(w, WM_CLOSE, 0, 0);
    return false;
}

// Picks the messages that HandleWindowMessage puts in the deferred queue instead of acting on at
// once. WM_SIZE is missing because it is deferred for the main window alone, which is decided
// there.
bool IsInputMessage(std::uint32_t m)
{
    switch (m) {
    case WM_MOVE:
    case WM_CLOSE:
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
    case WM_ACTIVATEAPP:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_TIMER:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHOVER:
    case WM_MOUSELEAVE:
        return true;
    default:
        // The range runs from 0x200 to 0x208: movement, the left and right buttons with their
        // double clicks, and the middle button's press and release.
        return m >= WM_MOUSEMOVE && m <= WM_MBUTTONUP;
    }
}

} // namespace

// Keeps a margin of 4 pixels to the work area. The right and bottom tests run last and win over
// the left and top ones. With a right edge of 1920, a width of 800 and x = 1200, 2000 passes 1916
// and x becomes 1116.
void KilnAppBase::ClampToWorkArea(int& x, int& y, int outerWidth, int outerHeight) const
{
    const rect work = get_work_area();
    if (x < work.left + 4)
        x = work.left + 4;
    if (y < work.top + 4)
        y = work.top + 4;
    if (x + outerWidth >= work.right - 4)
        x = work.right - 4 - outerWidth;
    if (y + outerHeight >= work.bottom - 4)
        y = work.bottom - 4 - outerHeight;
}

// Replaces any existing window, settles the logical size, creates the window, starts the device
// and then reattaches everything that depended on the old ones. It calls SwitchScreenMode when the
// device fails, which can call back into this method. Callers must check mShutdown afterwards, as
// failure is reported only through it.
void KilnAppBase::MakeWindow()
{
    // Without a display the run would go on unseen: it ends on an error.
    if (!ensure_video()) {
        const std::string why = video_failure();
        std::fprintf(stderr, "%s cannot start: %s\n", mProductName.empty() ? "The program" : mProductName.c_str(),
                     why.c_str());
        talvo::log_error << "No display: " << why << std::endl;
        mNoDevice = true;
        mShutdown = true;
        return;
    }
    // The handle and the user data are cleared before the window is destroyed, so messages sent
    // during destruction find no application and reach the default procedure.
    if (hwnd old = mMainWindow.exchange(nullptr)) {
        set_window_user_data(old, nullptr);
        destroy_window(old);
        mWidgetManager->screenImage = nullptr;
    }

    mDesktopWidth = get_system_metrics(SM_CXSCREEN);
    mDesktopHeight = get_system_metrics(SM_CYSCREEN);

    // mAppWidth and mAppHeight keep the full size while the narrow size is in use. They are put
    // back first, or a second call would take the narrow size for the full one.
    if (mAppWidth > 0) {
        mWidth = mAppWidth;
        mAppWidth = 0;
    }
    if (mAppHeight > 0) {
        mHeight = mAppHeight;
        mAppHeight = 0;
    }
    mScreenOffsetX = mScreenOffsetY = 0;
    // With a full width of 1024 and a narrow width of 800, the offset is 112, mAppWidth keeps 1024
    // and mWidth becomes 800.
    if (mNarrowWidth > 0 && mNarrowHeight > 0 && mUseNarrowSize) {
        mScreenOffsetX = (mWidth - mNarrowWidth) / 2;
        mScreenOffsetY = (mHeight - mNarrowHeight) / 2;
        mAppWidth = mWidth;
        mAppHeight = mHeight;
        mWidth = mNarrowWidth;
        mHeight = mNarrowHeight;
    }

    const std::u16string title = WideToUtf16(mTitle);
    hwnd main = nullptr;
    // A demo is played back in a framed window whatever mWindowed says; mPhysicallyWindowed
    // records what was really made.
    if (IsPlayingDemo() || mWindowed) {
        const rect outer = adjust_window_rect({0, 0, mWidth, mHeight}, kFramedStyle, 0);
        const int ow = outer.width();
        const int oh = outer.height();
        int x = 64;
        int y = 64;
        // In mPreferredX, -1 means that no position was chosen; mPreferredY is not tested by
        // itself.
        if (mPreferredX != -1) {
            x = mPreferredX;
            y = mPreferredY;
        }
        ClampToWorkArea(x, y, ow, oh);
        main = create_window(0, "MainWindow", title, kFramedStyle, x, y, ow, oh);
        // Without a chosen position the window is centred across and set a little above the
        // middle: with 400 pixels of spare height, 152 go above it.
        if (main && mPreferredX == -1) {
            const rect work = get_work_area();
            x = work.left + (work.width() - ow) / 2;
            y = work.top + static_cast<int>((work.height() - oh) * 0.382);
            set_window_pos(main, x, y, ow, oh);
        }
        mPhysicallyWindowed = true;
    } else {
        const int w = mUnicodeWindows ? mDesktopWidth : mWidth;
        const int h = mUnicodeWindows ? mDesktopHeight : mHeight;
        main = create_window(WS_EX_TOPMOST, "MainWindow", title, WS_POPUP | WS_VISIBLE, 0, 0, w, h);
        mPhysicallyWindowed = false;
    }
    // InitDirect3D reads mMainWindow, so it must be stored first. The user data is still unset
    // while the window is being created, so creation messages find no application there.
    mMainWindow = main;
    if (main)
        set_window_user_data(main, this);

    // A shutdown already under way is treated like success, so no other mode is tried; the test
    // after this block then leaves.
    if (InitDirect3D() || mShutdown) {
        mD3DFailures = 0;
    } else {
        const int old = mD3DFailures++;
        if (old == 1) {
            if (mWindowed) {
                mForceFullscreen = true;
                SwitchScreenMode(false);
            } else {
                mForceWindowed = true;
                SwitchScreenMode(true);
            }
        }
        if (mD3DFailures > 0) {
            if (mShutdown)
                return;
            mForceFullscreen = false;
            mForceWindowed = true;
            SwitchScreenMode(true);
            // A nested attempt that failed has told the user already.
            if (mShutdown)
                return;
            // The box says why, so a player can tell a missing mode from a
            // broken device.
            std::u16string text = u"This application requires 3D Acceleration to run.";
            const std::string why = mD3DInterface->GetInitFailure();
            if (!why.empty()) {
                text += u"\n\n";
                // The reason is read byte by byte, and each byte outside ASCII becomes a question
                // mark, so a two-byte UTF-8 letter shows as two.
                for (unsigned char c : why)
                    text += c < 0x80 ? char16_t(c) : u'?';
            }
            talvo::log_error << "No 3-D device: " << why << std::endl;
            message_box(nullptr, text, u"You need 3D Acceleration", MB_OK | MB_ICONERROR);
            mNoDevice = true;
            mShutdown = true;
            return;
        }
    }
    if (mShutdown)
        return;

    main = mMainWindow.load();
    // A playback takes the activation from its recording, which keeps the
    // live window's, as the window procedure does for later changes.
    if (!IsPlayingDemo())
        mActive = main != nullptr && get_active_window() == main;
    // Playback does not ask the live window, so the starting activation has to be in the
    // recording.
    if (IsRecordingDemo()) {
        DemoCommand active;
        active.code = DemoActivate;
        active.flag = mActive;
        RecordDemoCommand(active);
    }
    if (mMinimized) {
        if (mMuteOnLostFocus)
            Unmute(true);
        // Cleared before RehupFocus, which treats a minimized application as having no focus.
        mMinimized = false;
        RehupFocus();
    }

    // InitDirect3D dropped the image buffers and freed the device, so images are bound again
    // before the widgets get the new screen image and are told to redraw.
    RebindImagesToDevice();
    mWidgetManager->screenImage = mD3DInterface->GetScreenImage();
    mWidgetManager->InvalidateAll();
    // The timer belongs to the window and has to be set again for each new one. A frame time of 0
    // is raised to 1 millisecond.
    set_timer(main, kWindowTimerId, static_cast<std::uint32_t>(std::max(mClock.FrameTime(), 1)));
}

// Image buffers are dropped while the old device still exists, and only then is it freed. The
// screen setup is recorded whether or not the start succeeds; the mouse mapping changes only on
// success.
bool KilnAppBase::InitDirect3D()
{
    DropImageBuffers();
    mD3DInterface->FreeDevice();
    const bool ok = mD3DInterface->Init(mMainWindow.load(), mPhysicallyWindowed);
    RecordScreenSetup();
    if (ok) {
        const int lw = mD3DInterface->GetLogicalWidth();
        const int lh = mD3DInterface->GetLogicalHeight();
        // Centres the device's logical screen in the application's size: 800 against 640 gives a
        // left edge of 80, equal sizes give 0.
        mScreenRect = IntRect((mWidth - lw) / 2, (mHeight - lh) / 2, lw, lh);
        mWidgetManager->SetMouseMapping(mScreenRect, mD3DInterface->GetPresentationRect());
    }
    return ok;
}

// Converts the presentation rectangle from the device's client size to the window's current one. A
// picture at x = 240, 1440 wide, in a 1920-wide device lands at 120, 720 wide, in a 960-wide
// window.
IntRect KilnAppBase::MouseWindowRect(int clientWidth, int clientHeight)
{
    const int bw = mD3DInterface ? mD3DInterface->GetClientWidth() : 0;
    const int bh = mD3DInterface ? mD3DInterface->GetClientHeight() : 0;
    const IntRect p = mD3DInterface ? mD3DInterface->GetPresentationRect() : IntRect();
    // Covers a missing interface and a device that has no size yet, and keeps zero out of the
    // divisions below.
    if (bw <= 0 || bh <= 0 || p.width <= 0 || p.height <= 0)
        return IntRect(0, 0, clientWidth, clientHeight);
    // The product is formed in 64 bits because two large sizes can exceed an int; the division
    // drops the fraction.
    const auto scale = [](int v, int to, int from) { return static_cast<int>(static_cast<std::int64_t>(v) * to / from); };
    return IntRect(scale(p.x, clientWidth, bw), scale(p.y, clientHeight, bh), scale(p.width, clientWidth, bw),
                   scale(p.height, clientHeight, bh));
}

void KilnAppBase::RecordScreenSetup()
{
    // The refresh rate is updated on every device start, even when nothing is being recorded.
    mRefreshRate = mD3DInterface->GetRefreshRate();
    if (!IsRecordingDemo())
        return;
    DemoCommand setup;
    setup.code = DemoScreenSetup;
    setup.flag = mWindowed;
    setup.result = static_cast<std::uint8_t>(mRefreshRate);
    setup.logicalWidth = mAppWidth;
    setup.logicalHeight = mAppHeight;
    setup.width = mWidth;
    setup.height = mHeight;
    setup.offsetX = mScreenOffsetX;
    setup.offsetY = mScreenOffsetY;
    setup.alternateSize = mUseNarrowSize;
    RecordDemoCommand(setup);
}

// Only a real change of mode, or force, rebuilds the window. is3d is written to the log and has no
// other effect here.
void KilnAppBase::SwitchScreenMode(bool windowed, bool is3d, bool force)
{
    if (mShutdown)
        return;
    talvo::log_info.write("KilnAppBase::SwitchScreenMode(")
        << static_cast<int>(windowed) << ", " << static_cast<int>(is3d) << ", " << static_cast<int>(force) << '\n';
    // mForceFullscreen overrides the caller, so a request for windowed mode is then read as one
    // for full screen.
    const bool wanted = mForceFullscreen ? false : windowed;
    if (wanted == mWindowed && !force)
        return;
    mWindowed = IsPlayingDemo() ? true : wanted;
    MakeWindow();
    // Read after MakeWindow, because that replaces the handle.
    hwnd main = mMainWindow.load();
    if (mOpeningURL) {
        show_window(main, SW_SHOWNOACTIVATE);
    } else {
        show_window(main, SW_SHOWNORMAL);
        set_foreground_window(main);
    }
    // The sound manager was tied to the window that has just been destroyed, so it is given the
    // new one.
    if (mSoundManager)
        mSoundManager->SetCooperativeWindow(main, mWindowed);
}

void KilnAppBase::SwitchScreenMode(bool windowed) { SwitchScreenMode(windowed, true, false); }

// Rebuilds the window in the current mode; force is needed because the mode does not change.
void KilnAppBase::SwitchScreenMode() { SwitchScreenMode(mWindowed, true, true); }

// Keeps Alt+Enter and Alt+R from the default window procedure.
bool KilnAppBase::SwallowSysChar(int ch) { return ch == '\r' || ch == 'r' || ch == 'R'; }

void KilnAppBase::RehupFocus()
{
    const bool focus = mActive && !mMinimized;
    if (focus == mHasFocus)
        return;
    // Stored before the callbacks run, so a nested call from one of them sees no change and
    // returns.
    mHasFocus = focus;
    if (focus) {
        if (mMuteOnLostFocus)
            Unmute(true);
        mWidgetManager->OnAppGotFocus();
        OnGotFocus();
    } else {
        if (mMuteOnLostFocus)
            Mute(true);
        mWidgetManager->OnAppLostFocus();
        OnLostFocus();
        // A drag in progress ends with the focus, since the button's release may go to another
        // window.
        release_capture();
        mWidgetManager->ReleaseCapturedButtons();
    }
}

void KilnAppBase::QueueMessage(hwnd window, std::uint32_t message, wparam_t wparam, lparam_t lparam)
{
    mDeferredMessages.push_back({window, message, wparam, lparam});
}

lresult_t KilnAppBase::WindowProc(hwnd w, std::uint32_t m, wparam_t p, lparam_t l)
{
    auto isMainOf = [w](KilnAppBase* app) { return app && w == app->mMainWindow.load(); };
    // Null until MakeWindow has attached the application; the two hooks then stay out and only the
    // shared handling runs.
    KilnAppBase* app = static_cast<KilnAppBase*>(get_window_user_data(w));
    if (isMainOf(app) && app->FilterWindowMessage(w, m, p, l))
        return 0;
    const lresult_t result = HandleWindowMessage(w, m, p, l);
    // The handling may have destroyed the window or taken it from the
    // application.
    if (app && is_window(w) && isMainOf(static_cast<KilnAppBase*>(get_window_user_data(w))))
        app->AfterWindowMessage(w, m, p, l);
    return result;
}

lresult_t KilnAppBase::HandleWindowMessage(hwnd w, std::uint32_t m, wparam_t p, lparam_t l)
{
    // The filter uses the global application because WM_CREATE arrives before the window has its
    // user data.
    KilnAppBase* global = GetKilnApp();
    if (global && global->mScreenSaverMode && ScreenSaverFilter(*global, w, m, p, l))
        return 0;

    auto* app = static_cast<KilnAppBase*>(get_window_user_data(w));
    if (m == WM_DESTROY) {
        if (debugger_present()) {
            char text[64];
            std::snprintf(text, sizeof text, "DESTROYED HWND: %d\r\n",
                          static_cast<int>(reinterpret_cast<std::uintptr_t>(w)));
            debug_output(text);
        }
    } else if (app) {
        const bool isMain = w == app->mMainWindow.load();
        bool input = IsInputMessage(m);
        switch (m) {
        case WM_SIZE: {
            rect r;
            // The mouse maps through the logical screen's place in the new
            // client area, bars and all.
            if (get_client_rect(app->mMainWindow.load(), r) && r.width() >= 1 && r.height() >= 1)
                app->mWidgetManager->windowRect = app->MouseWindowRect(r.width(), r.height());
            // Minimizing and restoring are applied by the update step.
            input = isMain;
            break;
        }
        case WM_ENABLE:
            app->mDisabled = p == 0;
            break;
        case WM_QUERYOPEN:
            if (!app->CanRestoreWindow())
                return 0;
            break;
        case WM_PAINT:
            if (app->mInitialized && !app->mHiddenAfterCrash) {
                if (app->mRunning) {
                    app->mWidgetManager->InvalidateAll();
                    app->DrawDirtyStuff();
                }
                return 0;
            }
            break;
        case WM_ERASEBKGND:
            // Claims the background is already erased, so the system does not paint over the
            // picture.
            return 1;
        case WM_ENDSESSION:
            app->Shutdown();
            break;
        case WM_SETCURSOR:
            if (!app->mHiddenAfterCrash)
                app->ApplyCursor();
            return 1;
        case WM_NCLBUTTONDOWN: {
            // The default procedure may keep control for as long as the user drags the window. The
            // clock is reset afterwards so that this time is not counted as frames to catch up.
            const lresult_t result = def_window_proc(w, m, p, l);
            app->Clock().ResetTimer();
            return result;
        }
        case WM_SYSCHAR:
            if (app->SwallowSysChar(static_cast<int>(p)))
                return 0;
            break;
        case WM_SYSCOMMAND:
            if ((p & 0xFFF0) == SC_MONITORPOWER) {
                gMonitorPowerSeen = true;
                gLastMonitorPowerTick = get_tick_count();
            } else if ((p & 0xFFF0) == SC_SCREENSAVE && !app->mPhysicallyWindowed) {
                return 0;
            }
            break;
        case WM_ACTIVATEAPP:
            if (!app->IsPlayingDemo() && isMain)
                app->mActive = p != 0;
            break;
        default:
            break;
        }

        if (input && !app->mNoDefer) {
            const bool keyMessage = m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_KEYUP || m == WM_SYSKEYUP;
            if (keyMessage) {
                const bool down = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
                // The modifier state is updated before the filter sees the key, so pressing Ctrl
                // itself is already reported with Ctrl down.
                if (p == static_cast<wparam_t>(VK_CONTROL))
                    app->mCtrlDown = down;
                if (p == static_cast<wparam_t>(VK_MENU))
                    app->mAltDown = down;
                if (down && app->OnKeyDownFilter(static_cast<int>(p), app->mCtrlDown, app->mAltDown))
                    return 0;
            }
            if (app->IsPlayingDemo() && !app->Demo().IsToolOpen()) {
                if (m == WM_CHAR)
                    app->OnPlaybackKey(static_cast<int>(p));
                else if (m == WM_KEYDOWN)
                    app->OnDebugKey(static_cast<int>(p));
            }

            const auto& queue = app->mDeferredMessages;
            auto anyQueued = [&queue](auto test) { return std::any_of(queue.begin(), queue.end(), test); };
            // Repeats are dropped to keep the queue short. Only the last entry is checked for a
            // timer, so timer, mouse move, timer keeps both ticks, while a waiting colour or
            // display change anywhere in the queue stands for either kind.
            if (anyQueued([](const QueuedMessage& q) { return q.message == WM_CLOSE; })) {
                // Nothing is queued behind a close.
            } else if (m == WM_TIMER && !queue.empty() && queue.back().message == WM_TIMER) {
                // One timer tick waiting is enough.
            } else if ((m == WM_SYSCOLORCHANGE || m == WM_DISPLAYCHANGE) && anyQueued([](const QueuedMessage& q) {
                           return q.message == WM_SYSCOLORCHANGE || q.message == WM_DISPLAYCHANGE;
                       })) {
                // Already waiting.
            } else {
                app->QueueMessage(w, m, p, l);
            }

            // Queued or not: Alt with any key but F4 does nothing else, and a
            // close never reaches the default procedure (which would destroy
            // the window under the application).
            if (m == WM_SYSKEYDOWN && p != static_cast<wparam_t>(VK_F4))
                return 0;
            if (m == WM_CLOSE) {
                // Runs at once on each close message, even when an earlier close is still waiting
                // in the queue.
                app->OnCloseRequest();
                return 0;
            }
        }
    }

    // Zero means that no notify message is set; without that test WM_NULL, which is 0, would
    // match.
    if (app && app->mNotifyMessage != 0 && m == app->mNotifyMessage && w == app->mMainWindow.load()) {
        app->OnNotifyMessage(p, l);
        return 0;
    }
    return def_window_proc(w, m, p, l);
}

} // namespace Kiln
