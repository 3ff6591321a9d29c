#pragma once
// Text conversion between narrow and wide strings, case mapping, trimming.

#include <string>

namespace Kiln {

// Each byte becomes the wide character of the same value (0 to 255).
std::wstring StringToWString(const std::string& text);
std::wstring StringToWString(const char* text);

// Narrows to code page 1251 bytes, independent of the process locale.
// Characters 0 to 255 that the code page does not hold keep their value, so
// StringToWString followed by WStringToString gives the bytes back. A text
// holding a character that has no byte narrows to the empty string.
std::string WStringToString(const std::wstring& text);
std::string WStringToString(const wchar_t* text);

// ASCII lower-casing (the "C" locale's mapping); other bytes stay.
std::string StringToLower(const std::string& text);
// Upper-casing of ASCII, Latin-1 and Cyrillic letters; others stay.
std::wstring WStringToUpper(const std::wstring& text);
inline std::wstring ToUpperWide(const std::wstring& text) { return WStringToUpper(text); }

// Without the leading and trailing characters that C's isspace accepts.
std::string TrimWhitespace(const std::string& text);

} // namespace Kiln
