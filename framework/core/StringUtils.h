#pragma once
// Text conversion, printf-style formatting and path functions.

#include <cstdarg>
#include <cstdint>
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

// printf-style formatting. In both forms "%s" takes a narrow and "%ls" a
// wide text; texts are converted as by StringToWString and WStringToString,
// never through the process locale. "%n" writes nothing; positional
// arguments ("%1$d") are not supported and come out as written.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
std::wstring FormatWString(const wchar_t* format, ...);
std::wstring FormatWStringV(const wchar_t* format, va_list args);

// Decimal digits with "," between groups of three; empty for a negative value.
std::wstring GroupThousands(std::int32_t value);

// Applies a relative path to a folder ("." skipped, ".." removes the folder's
// last name); a path with a drive ("x:") comes back unchanged. The result
// uses "\" when either input does, else "/".
std::string ResolvePath(const std::string& relative, const std::string& folder);
inline std::string ResolveRelativePath(const std::string& relative, const std::string& folder)
{
    return ResolvePath(relative, folder);
}
std::string ResolveFromCurrentDirectory(const std::string& relative);
std::string CurrentDirectory();

// Deletes the folder with everything in it; never follows a symbolic link
// out of the tree. False for a name shorter than 2 characters, a folder that
// cannot be listed, or when anything could not be deleted.
bool DeleteTree(const std::string& folder);

} // namespace Kiln
