#pragma once
// UTF-8 and UTF-16 conversions at the edge of the window layer (SDL speaks
// UTF-8, window texts and characters are UTF-16). Invalid input becomes
// U+FFFD; nothing reads past the input.

#include <string>
#include <string_view>

namespace platform {

std::string utf8_from_utf16(std::u16string_view text);
std::u16string utf16_from_utf8(std::string_view text);

} // namespace platform
