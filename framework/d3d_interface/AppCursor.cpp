/*
 * Decides what the mouse pointer looks like from the application's state: a system cursor, or a
 * drawer handed to the 3-D interface with the system cursor hidden or replaced. The setters only
 * store a value and then call the application's ApplyCursor, so the decision itself is made in one
 * place, ApplyAppCursor. Whenever the installed drawer changes, mCustomCursorChanged is set.
 */
#include "framework/d3d_interface/AppCursor.h"

#include <utility>

#include "framework/core/app/App.h"
#include "framework/d3d_interface/CursorImageDrawer.h"
#include "framework/d3d_interface/D3DImage.h"
#include "framework/d3d_interface/D3DInterfaceImpl.h"

namespace Kiln {

namespace {

constexpr int kGameCursor = 12;

// Whether the live mouse is inside the main window's client area.
bool LiveMouseInClient(const KilnAppBase& app)
{
    // Loaded once, so the null test and the calls below all work on the same window handle.
    const platform::hwnd main = app.mMainWindow.load();
    platform::point mouse;
    platform::rect client;
    if (!main || !platform::get_cursor_pos(mouse) || !platform::get_client_rect(main, client))
        return false;
    // The client rectangle is relative to the window while the mouse position is in screen pixels,
    // so both corners are converted first. The right and bottom edges are exclusive: a client area
    // 800 wide starting at screen x 100 covers 100 to 899.
    platform::point topLeft{0, 0};
    platform::point bottomRight{client.right, client.bottom};
    platform::client_to_screen(main, topLeft);
    platform::client_to_screen(main, bottomRight);
    return mouse.x >= topLeft.x && mouse.x < bottomRight.x && mouse.y >= topLeft.y && mouse.y < bottomRight.y;
}

// Removes the drawn cursor; a change makes the next frame present without it.
void ClearDrawnCursor(KilnAppBase& app, D3DInterfaceImpl& d3d)
{
    if (SetCursorImage(d3d, nullptr))
        app.mCustomCursorChanged = true;
}

} // namespace

platform::cursor* SystemCursorFor(const KilnAppBase& app, int number)
{
    // Number 0 has no case of its own and takes the default arrow, like numbers out of range.
    switch (number) {
    case 1:
        return app.mHandCursor;
    case 2:
        return app.mDraggingCursor;
    case 3:
        return platform::load_cursor(platform::IDC_IBEAM);
    case 4:
        return platform::load_cursor(platform::IDC_NO);
    case 5:
        return platform::load_cursor(platform::IDC_SIZEALL);
    case 6:
        return platform::load_cursor(platform::IDC_SIZENESW);
    case 7:
        return platform::load_cursor(platform::IDC_SIZENS);
    case 8:
        return platform::load_cursor(platform::IDC_SIZENWSE);
    case 9:
        return platform::load_cursor(platform::IDC_SIZEWE);
    case 10:
        return platform::load_cursor(platform::IDC_WAIT);
    case 11:
    case kGameCursor:
        return nullptr;
    default:
        return platform::load_cursor(platform::IDC_ARROW);
    }
}

void ApplyAppCursor(KilnAppBase& app)
{
    D3DInterfaceImpl* d3d = InterfaceOf(&app);
    if (!d3d)
        return;

    // Tested before the cursor number, so the arrow shows here even for numbers 11 and 12, which
    // otherwise hide the pointer.
    if (app.mHiddenAfterCrash || !app.mMouseIn) {
        platform::set_cursor(platform::load_cursor(platform::IDC_ARROW));
        ClearDrawnCursor(app, *d3d);
        return;
    }

    const int number = app.mCursorNum;
    std::shared_ptr<BaseCursorDrawer> drawer;
    // SetAppCursor stores its number unchecked, so the range must be tested before indexing the
    // drawers.
    if (number >= 0 && number < kCursorCount)
        drawer = app.mCursorDrawers[number];
    const bool playing = app.IsPlayingDemo();
    // Number 1 with a drawer, custom cursors off and no demo playing fails this test and falls
    // through to the hand cursor below. Number 12 passes whenever it has a drawer.
    if (drawer && (playing || app.mCustomCursorsEnabled || number == kGameCursor)) {
        if (d3d->SetCursorDrawer(drawer))
            app.mCustomCursorChanged = true;
        if (playing) {
            // The viewer of a recording cannot interact.
            platform::set_cursor(platform::load_cursor(LiveMouseInClient(app) ? platform::IDC_NO : platform::IDC_ARROW));
        } else {
            // Hides the system pointer, which would otherwise show together with the drawn one.
            platform::set_cursor(nullptr);
        }
        return;
    }

    platform::set_cursor(SystemCursorFor(app, number));
    ClearDrawnCursor(app, *d3d);
}

void SetAppCursor(KilnAppBase& app, int number)
{
    app.mCursorNum = number;
    app.ApplyCursor();
}

int GetAppCursor(const KilnAppBase& app) { return app.mCursorNum; }

void SetAppCustomCursorsEnabled(KilnAppBase& app, bool enabled)
{
    app.mCustomCursorsEnabled = enabled;
    app.ApplyCursor();
}

void SetAppCursorDrawer(KilnAppBase& app, int number, std::shared_ptr<BaseCursorDrawer> drawer)
{
    if (number < 0 || number >= kCursorCount)
        return;
    app.mCursorDrawers[number] = std::move(drawer);
    app.ApplyCursor();
}

} // namespace Kiln
