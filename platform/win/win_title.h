#pragma once
// The title of a window, as its caption shows it, and its icon.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win/win_types.h"

namespace platform {

// False for a window that does not exist.
bool set_window_text(hwnd w, std::u16string_view text);
// Empty for a window that does not exist.
std::u16string get_window_text(hwnd w);
// The window's icon from width x height 0xAARRGGBB pixels, rows top first.
// False for a window that does not exist or an empty picture.
bool set_window_icon(hwnd w, int width, int height, const std::uint32_t* argb);

} // namespace platform
