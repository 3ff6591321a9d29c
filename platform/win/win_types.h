#pragma once
// The window layer's handles, for headers that only pass them on; the
// functions that take them are in win_window.h.

namespace platform {

struct window;
using hwnd = window*;

struct cursor;

// The modifier keys held at one key event.
struct key_modifiers {
    bool ctrl = false;
    bool alt = false;
};

} // namespace platform
