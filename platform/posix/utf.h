#pragma once
// Unicode code points to and from UTF-8 and UTF-16. Invalid input becomes
// U+FFFD; nothing reads past the input.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

constexpr char32_t replacement_char = 0xFFFD;

constexpr bool is_high_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool is_low_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// What next_utf16 gives for a surrogate that is not part of a pair.
enum class lone_surrogate { replace, keep };

// Appends c (at most U+10FFFF) as one to four UTF-8 bytes.
void append_utf8(std::string& out, char32_t c);

// Appends c (at most U+10FFFF) as one UTF-16 unit, or as a surrogate pair
// above U+FFFF. A lone surrogate is stored as it is.
void append_utf16(std::u16string& out, char32_t c);

// Reads the character at units[i] and moves i past it. A high surrogate
// followed by a low one is joined; a lone surrogate gives U+FFFD (or itself
// with lone_surrogate::keep); a value beyond U+10FFFF gives U+FFFD. Needs
// i < count.
char32_t next_utf16(const char16_t* units, std::size_t count, std::size_t& i, lone_surrogate lone = lone_surrogate::replace);
// The same for wide text holding UTF-16 units or whole code points.
char32_t next_utf16(const wchar_t* units, std::size_t count, std::size_t& i, lone_surrogate lone = lone_surrogate::replace);

// Whole texts.
std::string utf8_from_utf16(std::u16string_view text);
std::u16string utf16_from_utf8(std::string_view text);

} // namespace platform
