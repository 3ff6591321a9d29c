#pragma once
// The window layer's handles, for headers that only pass them on; the
// functions that take them are in win_window.h.

namespace platform {

struct window;
using hwnd = window*;

struct cursor;

// One mode of the display: its size, refresh rate (0 when the display does
// not tell) and bits per pixel.
struct display_mode_info {
    int width = 0;
    int height = 0;
    int refresh_rate = 0;
    int bits_per_pixel = 32;
    bool operator==(const display_mode_info&) const = default;
};

// What a frame adds around a window's client area on each side, in pixels.
struct window_frame {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const window_frame&) const = default;
};

// The modifier keys held at one key event.
struct key_modifiers {
    bool ctrl = false;
    bool alt = false;
};

} // namespace platform
