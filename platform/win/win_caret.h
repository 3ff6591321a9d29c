#pragma once
// The system caret: one per process, owned by the window that made it. Its
// position is where the platform places text input (input methods,
// on-screen keyboards), which is all that programs without a drawn system
// caret use it for. Main thread only.

#include "platform/win/win_window.h"

namespace platform {

// Makes the caret of a window (hidden, at 0, 0), replacing any other. It is
// gone when its window is destroyed.
bool create_caret(hwnd w, int width, int height);
bool destroy_caret();
// False when the window does not own the caret.
bool show_caret(hwnd w);
bool hide_caret(hwnd w);
// Client coordinates of the owner; false without a caret.
bool set_caret_pos(int x, int y);

struct caret_state {
    hwnd owner = nullptr; // null: no caret
    bool visible = false;
    point position;
    int width = 0;
    int height = 0;
};
caret_state get_caret_state();

} // namespace platform
