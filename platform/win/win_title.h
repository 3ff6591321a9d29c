#pragma once
// The title of a window, as its caption shows it.

#include <string>
#include <string_view>

#include "platform/win/win_types.h"

namespace platform {

// False for a window that does not exist.
bool set_window_text(hwnd w, std::u16string_view text);
// Empty for a window that does not exist.
std::u16string get_window_text(hwnd w);

} // namespace platform
