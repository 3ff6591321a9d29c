#pragma once
// Clipboard text of the display, UTF-8: the system's clipboard with a real
// display, an in-process one without (SDL's "dummy" driver and the headless
// display keep their own).

#include <string>
#include <string_view>

namespace platform {

// False when the text cannot be placed (no display can start).
bool set_clipboard_text(std::string_view utf8);
// False, out unchanged, when the clipboard holds no text or cannot be read.
bool get_clipboard_text(std::string& utf8);

} // namespace platform
