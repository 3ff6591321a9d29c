#pragma once

// Text helpers: conversions between 8-bit text in the ANSI code page and
// wide text, number and GUID formatting, placeholder replacement, trimming
// and splitting.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace talvo {

// Code pages understood by to_narrow. The ANSI code page is 1251.
inline constexpr unsigned CP_ACP = 0;
inline constexpr unsigned CP_THREAD_ACP = 3;
inline constexpr unsigned CP_1251 = 1251;
inline constexpr unsigned CP_UTF8 = 65001;

// Converts count UTF-16 units (code points above 0xFFFF are taken as they
// are) into 8-bit text in the code page. Returns the number of bytes stored
// in target, or -1 when there is nothing to convert or the code page is not
// supported; target is then left as it was. Characters that the code page
// cannot represent become '?'.
int to_narrow(const wchar_t* chars, std::size_t count, std::string& target, unsigned code_page);
// The same for a zero-terminated text (a null pointer counts as empty).
int to_narrow(const wchar_t* text, std::string& target, unsigned code_page);

// Converts count bytes of ANSI text into wide text. Returns the number of
// characters stored in target, or -1 for empty input (target unchanged).
int to_wide(const char* chars, std::size_t count, std::wstring& target);

// The whole text converted from the ANSI code page; empty for empty text.
std::wstring to_wstring(const std::string& text);

namespace util {
// Decimal form, "C" locale, no grouping.
std::string to_string(int value);
}  // namespace util

// Placeholder replacements: the key is the whole placeholder, e.g. "%count%".
class TextMap : public std::map<std::string, std::string> {
 public:
  TextMap& set(const char* key, const char* value);
  TextMap& set(const char* key, const std::string& value);
  TextMap& set(const std::string& key, const std::string& value);
};

class WTextMap : public std::map<std::wstring, std::wstring> {
 public:
  WTextMap& set(const wchar_t* key, const wchar_t* value);
  WTextMap& set(const wchar_t* key, const std::wstring& value);
  WTextMap& set(const wchar_t* key, unsigned value);
  WTextMap& set(const std::wstring& key, const wchar_t* value);
  WTextMap& set(const std::wstring& key, const std::wstring& value);
  WTextMap& set(const std::wstring& key, unsigned value);
};

// For each key in order, replaces every occurrence by its value. The search
// goes on after each inserted value, so a value that holds its own key is
// inserted once; empty keys are passed over. A value that holds a later key
// is completed by that key's value.
void replace_all_by_map(std::string& text, const TextMap& map);
void replace_all_by_map_w(std::wstring& text, const WTextMap& map);

// Layout of a Win32 GUID.
struct GUID {
  std::uint32_t Data1 = 0;
  std::uint16_t Data2 = 0;
  std::uint16_t Data3 = 0;
  std::uint8_t Data4[8] = {};
};

// Writes the registry form, e.g. {00000000-0000-0000-0000-000000000000}.
std::ostream& guid_to_string(std::ostream& out, const GUID& guid);

// Removes leading and trailing space, tab, line feed, vertical tab, form
// feed and carriage return.
void trim(std::string& text);

// Replaces target by the pieces of text between separators; empty pieces
// are kept, so the empty text gives one empty piece.
void split(const std::string& text, char separator, std::vector<std::string>& target);

}  // namespace talvo
