#pragma once
// The window layer's handles, for headers that only pass them on; the
// functions that take them are in win_window.h.

namespace platform {

struct window;
using hwnd = window*;

struct cursor;

} // namespace platform
