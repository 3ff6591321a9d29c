#pragma once
// The application's 13 numbered cursors as system or drawn cursors. Each
// number has a system cursor (the application's own hand cursors for 1 and
// 2, none for 11 and 12) and may have a cursor drawer; with custom cursors
// enabled, during playback, or for number 12, the drawer goes to the 3-D
// interface, which draws it on every presented frame, and the system cursor
// is hidden.
//
// ApplyAppCursor is the body of KilnAppBase::ApplyCursor; the Set functions
// are the application's cursor operations, each ending in its ApplyCursor.
// Main thread only.

#include <memory>

#include "platform/win/win_window.h"

namespace Kiln {

class BaseCursorDrawer;
class KilnAppBase;

// The system cursor shown for a number without a drawer; null hides the
// pointer. Numbers outside 0..12 show the arrow.
platform::cursor* SystemCursorFor(const KilnAppBase& app, int number);

// Makes the system cursor and the drawn cursor match the application's
// state. Nothing before the 3-D interface exists.
void ApplyAppCursor(KilnAppBase& app);

void SetAppCursor(KilnAppBase& app, int number);
int GetAppCursor(const KilnAppBase& app);
void SetAppCustomCursorsEnabled(KilnAppBase& app, bool enabled);
// For numbers 0..12 stores the drawer (empty removes it) and applies;
// other numbers change nothing.
void SetAppCursorDrawer(KilnAppBase& app, int number, std::shared_ptr<BaseCursorDrawer> drawer);

} // namespace Kiln
