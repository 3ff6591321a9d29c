#pragma once
// Software drawing into a window: a 32-bit canvas (0x00RRGGBB) of the size
// of the client area, shown on the window's visible counterpart when the
// drawing ends. A window without a counterpart (a message-only window, or a
// display that shows nothing) has no canvas.

#include <cstdint>

#include "platform/win/win_types.h"

namespace platform {

struct window_canvas {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0; // pixels from one row to the next
};

// The window's canvas, holding what was drawn last; false when it has none.
bool begin_window_canvas(hwnd w, window_canvas& out);
// Shows the canvas on the window.
void end_window_canvas(hwnd w);
// Forgets a window's canvas (when the window goes).
void drop_window_canvas(hwnd w);

} // namespace platform
