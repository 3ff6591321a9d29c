#pragma once
// printf-style formatting that never depends on the process locale.

#include <cstdarg>
#include <cstdint>
#include <string>

namespace Kiln {

// In both forms "%s" takes a narrow and "%ls" a wide text; texts are
// converted as by StringToWString and WStringToString, never through the
// process locale. "%n" writes nothing; positional arguments ("%1$d") are not
// supported and come out as written.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
std::wstring FormatWString(const wchar_t* format, ...);
std::wstring FormatWStringV(const wchar_t* format, va_list args);

// Decimal digits with "," between groups of three; empty for a negative value.
std::wstring GroupThousands(std::int32_t value);
// The same for sums that may pass 2^31.
std::wstring GroupThousands(std::int64_t value);

} // namespace Kiln
