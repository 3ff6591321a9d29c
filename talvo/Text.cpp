/*
 * Converts between wide text and 8-bit text through one table for the middle of code page 1251,
 * and adds string formatting, replacement and splitting helpers. The conversions and split build
 * their result in a local object and move it into the target at the end, so a conversion that
 * returns -1 leaves the target alone. Pointer overloads turn null into empty text or a zero count
 * before passing on to the overload that does the work. The map setters return the map itself, so
 * calls can be chained.
 */
#include "talvo/Text.h"

#include <array>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <ostream>

#include "platform/posix/utf.h"

namespace talvo {
namespace {

// Code page 1251, bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F. Byte
// 0x98 has no character and maps to U+0098 both ways.
constexpr std::array<char16_t, 64> cp1251_high = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

constexpr char default_char = '?';

// Only 0x80..0xBF needs the table, because the letters from 0xC0 on form one run: 0xE0 gives
// 0x0410 + 0x20 = 0x0430.
wchar_t cp1251_to_wide(unsigned char byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return static_cast<wchar_t>(0x0410 + (byte - 0xC0));
  return cp1251_high[byte - 0x80];
}

// The inverse mapping searches the table, and the index gives the byte: 0x2116 sits at index 57,
// so it becomes 0x80 + 57 = 0xB9.
char wide_to_cp1251(std::uint32_t code) {
  if (code < 0x80) return static_cast<char>(code);
  if (code >= 0x0410 && code <= 0x044F) return static_cast<char>(0xC0 + (code - 0x0410));
  for (std::size_t i = 0; i < cp1251_high.size(); ++i) {
    if (cp1251_high[i] == code) return static_cast<char>(0x80 + i);
  }
  return default_char;
}

bool is_ansi(unsigned code_page) {
  return code_page == CP_ACP || code_page == CP_THREAD_ACP || code_page == CP_1251;
}

template <class String, class Map>
void replace_all(String& text, const Map& map) {
  for (const auto& [key, value] : map) {
    // An empty key matches at every position, even at the end of the text, so the loop below would
    // never finish.
    if (key.empty()) continue;
    // Stepping over the inserted value guarantees progress. With key "a" and value "aa", "ba"
    // becomes "baa" and the search resumes at 3, the end.
    for (auto pos = text.find(key); pos != String::npos; pos = text.find(key, pos)) {
      text.replace(pos, key.size(), value);
      pos += value.size();
    }
  }
}

}  // namespace

int to_narrow(const wchar_t* chars, std::size_t count, std::string& target, unsigned code_page) {
  // The limit exists because the length is returned as an int.
  if (!chars || count == 0 || count > static_cast<std::size_t>(INT_MAX)) return -1;
  const bool utf8 = code_page == CP_UTF8;
  if (!utf8 && !is_ansi(code_page)) return -1;

  std::string out;
  out.reserve(count);
  // The loop has no increment of its own: next_utf16 has to move i past what it read.
  for (std::size_t i = 0; i < count;) {
    const char32_t c = platform::next_utf16(chars, count, i);
    if (utf8) {
      platform::append_utf8(out, c);
    } else {
      out += wide_to_cp1251(c);
    }
  }
  // UTF-8 output can be longer than the unit count, so the limit checked on entry does not cover
  // the result.
  if (out.size() > static_cast<std::size_t>(INT_MAX)) return -1;
  target = std::move(out);
  return static_cast<int>(target.size());
}

int to_narrow(const wchar_t* text, std::string& target, unsigned code_page) {
  // wcslen must not be given null; the zero count makes the call return -1.
  return to_narrow(text, text ? std::wcslen(text) : 0, target, code_page);
}

int to_wide(const char* chars, std::size_t count, std::wstring& target) {
  if (!chars || count == 0 || count > static_cast<std::size_t>(INT_MAX)) return -1;
  std::wstring out(count, L'\0');
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = cp1251_to_wide(static_cast<unsigned char>(chars[i]));
  }
  target = std::move(out);
  return static_cast<int>(count);
}

std::wstring to_wstring(const std::string& text) {
  std::wstring result;
  // The result code can be ignored: on -1 the string stays empty, which happens for empty text and
  // for more than INT_MAX bytes.
  to_wide(text.data(), text.size(), result);
  return result;
}

std::string util::to_string(int value) {
  char buffer[16];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;  // 16 characters always hold an int
  // to_chars writes no terminator, so the string is built from the range up to end.
  return std::string(buffer, end);
}

TextMap& TextMap::set(const char* key, const char* value) {
  return set(std::string(key ? key : ""), std::string(value ? value : ""));
}

TextMap& TextMap::set(const char* key, const std::string& value) {
  return set(std::string(key ? key : ""), value);
}

// The other narrow overloads end here. Setting a key again overwrites its earlier value.
TextMap& TextMap::set(const std::string& key, const std::string& value) {
  (*this)[key] = value;
  return *this;
}

WTextMap& WTextMap::set(const wchar_t* key, const wchar_t* value) {
  return set(std::wstring(key ? key : L""), std::wstring(value ? value : L""));
}

WTextMap& WTextMap::set(const wchar_t* key, const std::wstring& value) {
  return set(std::wstring(key ? key : L""), value);
}

WTextMap& WTextMap::set(const wchar_t* key, unsigned value) {
  return set(std::wstring(key ? key : L""), value);
}

WTextMap& WTextMap::set(const std::wstring& key, const wchar_t* value) {
  return set(key, std::wstring(value ? value : L""));
}

WTextMap& WTextMap::set(const std::wstring& key, const std::wstring& value) {
  (*this)[key] = value;
  return *this;
}

WTextMap& WTextMap::set(const std::wstring& key, unsigned value) {
  char buffer[16];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  // The digits are plain ASCII, so widening each char gives the right wide character; the largest
  // 32-bit value needs 10 of them.
  return set(key, std::wstring(buffer, end));
}

void replace_all_by_map(std::string& text, const TextMap& map) { replace_all(text, map); }

void replace_all_by_map_w(std::wstring& text, const WTextMap& map) { replace_all(text, map); }

std::ostream& guid_to_string(std::ostream& out, const GUID& guid) {
  char buffer[40];
  const int n =
      std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                    static_cast<unsigned>(guid.Data1), static_cast<unsigned>(guid.Data2),
                    static_cast<unsigned>(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2],
                    guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  // The text has 38 characters, which fit the buffer with their terminator. Unformatted output
  // keeps the stream's width and fill settings out of it.
  if (n > 0) out.write(buffer, n);
  return out;
}

void trim(std::string& text) {
  constexpr const char* space = " \t\n\v\f\r";
  const auto last = text.find_last_not_of(space);
  if (last == std::string::npos) {
    text.clear();
    return;
  }
  // The tail goes first; a character that is not space is known to remain, so the next search
  // finds one. For "  ab " last is 3, then two leading characters are erased.
  text.erase(last + 1);
  text.erase(0, text.find_first_not_of(space));
}

void split(const std::string& text, char separator, std::vector<std::string>& target) {
  std::vector<std::string> pieces;
  std::string::size_type start = 0;
  for (;;) {
    const auto pos = text.find(separator, start);
    if (pos == std::string::npos) {
      // Here start may equal the text's length, which gives the empty last piece: "a," yields "a"
      // and "".
      pieces.emplace_back(text, start);
      break;
    }
    pieces.emplace_back(text, start, pos - start);
    start = pos + 1;
  }
  // Replacing target only now lets text be one of its own elements.
  target = std::move(pieces);
}

}  // namespace talvo
