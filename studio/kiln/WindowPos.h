#pragma once

// The main window's saved position (one per screen shape, in the registry)
// and fitting the window into the desktop work area.

#include <string>

#include "platform/win/win_types.h"

namespace talvo::kiln {

// "Software\Talvorin\CommonParam\AppPos" + "\widescreen" or "\3x4".
std::string window_pos_registry_key(bool wide_screen);
// The key for the application's screen shape (4:3 without an application).
std::string window_pos_registry_key();

// Stores the window's outer left and top as "left; top" in the key's
// default value.
void save_window_pos(platform::hwnd window);
// Moves the window to the stored position, keeping its size; a missing or
// unreadable value leaves it where it is.
void restore_window_pos(platform::hwnd window);
// Shrinks the window to the work area (keeping the client's aspect ratio)
// when it does not fit, and centres it there.
void fit_window_to_work_area(platform::hwnd window);

}  // namespace talvo::kiln
