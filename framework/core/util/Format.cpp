#include "framework/core/util/Format.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "framework/core/util/Strings.h"

namespace Kiln {

namespace {

// Reads the arguments of one va_list in order.
class ArgReader {
public:
    explicit ArgReader(va_list args) { va_copy(mArgs, args); }
    ~ArgReader() { va_end(mArgs); }
    ArgReader(const ArgReader&) = delete;
    ArgReader& operator=(const ArgReader&) = delete;

    template <typename T>
    T Next()
    {
        return va_arg(mArgs, T);
    }

private:
    va_list mArgs;
};

template <typename CharT>
void AppendAscii(std::basic_string<CharT>& out, const char* text, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(static_cast<CharT>(static_cast<unsigned char>(text[i])));
}

// Formats one numeric conversion with the C library (its output is ASCII).
template <typename CharT, typename T>
void AppendNumber(std::basic_string<CharT>& out, const std::string& piece, T value)
{
    char stack[128];
    const int n = std::snprintf(stack, sizeof stack, piece.c_str(), value);
    if (n < 0)
        return;
    if (static_cast<std::size_t>(n) < sizeof stack) {
        AppendAscii(out, stack, static_cast<std::size_t>(n));
        return;
    }
    std::string heap(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(heap.data(), heap.size(), piece.c_str(), value);
    AppendAscii(out, heap.data(), static_cast<std::size_t>(n));
}

// The digits of one floating conversion in the "C" locale.
template <typename F>
std::string FloatChars(F value, std::chars_format format, int precision)
{
    std::string buffer(64, '\0');
    for (;;) {
        const std::to_chars_result r =
            precision < 0 ? std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format)
                          : std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
        if (r.ec == std::errc()) {
            buffer.resize(static_cast<std::size_t>(r.ptr - buffer.data()));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Puts a '.' after the leading digits when there is none ('#' flag).
void ForcePoint(std::string& body)
{
    if (body.find('.') != std::string::npos)
        return;
    const std::size_t exponent = body.find_first_of("ep");
    body.insert(exponent == std::string::npos ? body.size() : exponent, 1, '.');
}

// %f %e %g %a with printf's flags, width and precision, always with the "C"
// locale's decimal point and never grouped, whatever the process locale.
template <typename CharT, typename F>
void AppendFloat(std::basic_string<CharT>& out, const std::string& flags, int width, int precision, char conversion, F value)
{
    const bool upper = conversion >= 'A' && conversion <= 'Z';
    const char kind = upper ? static_cast<char>(conversion - 'A' + 'a') : conversion;
    const bool alternate = flags.find('#') != std::string::npos;
    const bool negative = std::signbit(value);
    const F magnitude = negative ? -value : value;

    std::string prefix;
    std::string body;
    const bool finite = std::isfinite(value);
    if (!finite) {
        body = std::isnan(value) ? "nan" : "inf";
    } else if (kind == 'f') {
        body = FloatChars(magnitude, std::chars_format::fixed, precision < 0 ? 6 : precision);
    } else if (kind == 'e') {
        body = FloatChars(magnitude, std::chars_format::scientific, precision < 0 ? 6 : precision);
    } else if (kind == 'a') {
        prefix = "0x";
        body = FloatChars(magnitude, std::chars_format::hex, precision);
    } else {
        // %g: scientific when the exponent is below -4 or not below the
        // precision, else fixed; trailing zeros go unless '#' is given.
        const int significant = precision < 0 ? 6 : (precision == 0 ? 1 : precision);
        body = FloatChars(magnitude, std::chars_format::scientific, significant - 1);
        const std::size_t e = body.find('e');
        int exponent = 0;
        std::from_chars(body.data() + e + (body[e + 1] == '+' ? 2 : 1), body.data() + body.size(), exponent);
        if (exponent >= -4 && exponent < significant)
            body = FloatChars(magnitude, std::chars_format::fixed, significant - 1 - exponent);
        if (!alternate) {
            const std::size_t end = body.find('e') == std::string::npos ? body.size() : body.find('e');
            std::size_t cut = end;
            if (body.find('.') < end) {
                while (body[cut - 1] == '0')
                    --cut;
                if (body[cut - 1] == '.')
                    --cut;
            }
            body.erase(cut, end - cut);
        }
    }
    if (alternate && finite)
        ForcePoint(body);

    std::string sign;
    if (negative)
        sign = "-";
    else if (flags.find('+') != std::string::npos)
        sign = "+";
    else if (flags.find(' ') != std::string::npos)
        sign = " ";

    const std::size_t length = sign.size() + prefix.size() + body.size();
    const std::size_t pad =
        width > 0 && static_cast<std::size_t>(width) > length ? static_cast<std::size_t>(width) - length : 0;
    std::string text;
    if (flags.find('-') != std::string::npos)
        text = sign + prefix + body + std::string(pad, ' ');
    else if (flags.find('0') != std::string::npos && finite)
        text = sign + prefix + std::string(pad, '0') + body;
    else
        text = std::string(pad, ' ') + sign + prefix + body;
    if (upper)
        for (char& c : text)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
    AppendAscii(out, text.data(), text.size());
}

template <typename CharT>
void AppendPadded(std::basic_string<CharT>& out, const std::basic_string<CharT>& text, int width, bool left)
{
    const std::size_t pad =
        width > 0 && static_cast<std::size_t>(width) > text.size() ? static_cast<std::size_t>(width) - text.size() : 0;
    if (!left)
        out.append(pad, CharT(' '));
    out += text;
    if (left)
        out.append(pad, CharT(' '));
}

// Characters before the terminator, at most precision of them when it is set
// (the text need not be terminated then).
template <typename T>
std::size_t BoundedLength(const T* text, int precision)
{
    std::size_t n = 0;
    while ((precision < 0 || n < static_cast<std::size_t>(precision)) && text[n])
        ++n;
    return n;
}

std::basic_string<char> ConvertText(const std::wstring& text, char*) { return WStringToString(text); }
std::basic_string<wchar_t> ConvertText(const std::wstring& text, wchar_t*) { return text; }
std::basic_string<char> ConvertText(const std::string& text, char*) { return text; }
std::basic_string<wchar_t> ConvertText(const std::string& text, wchar_t*) { return StringToWString(text); }

// printf over a va_list. Integers go through the C library conversion by
// conversion, floating numbers through std::to_chars; texts and characters
// are converted here (narrow text widens byte for byte, wide text narrows to
// code page 1251), so the result never depends on the process locale. "%n"
// writes nothing; positional arguments are not supported and are copied as
// written.
template <typename CharT>
std::basic_string<CharT> FormatImpl(const CharT* format, va_list args)
{
    std::basic_string<CharT> out;
    if (!format)
        return out;
    ArgReader reader(args);
    CharT* const tag = nullptr;
    const CharT* p = format;
    while (*p) {
        if (*p != CharT('%')) {
            out.push_back(*p++);
            continue;
        }
        const CharT* const pieceStart = p++;
        if (*p == CharT('%')) {
            out.push_back(CharT('%'));
            ++p;
            continue;
        }
        std::string flags;
        while (*p == CharT('-') || *p == CharT('+') || *p == CharT(' ') || *p == CharT('#') || *p == CharT('0') ||
               *p == CharT('\''))
            flags.push_back(static_cast<char>(*p++));
        bool left = flags.find('-') != std::string::npos;

        int width = -1;
        if (*p == CharT('*')) {
            width = reader.Next<int>();
            if (width < 0) {
                left = true;
                flags.push_back('-');
                width = -width;
            }
            ++p;
        } else {
            while (*p >= CharT('0') && *p <= CharT('9'))
                width = (width < 0 ? 0 : width) * 10 + static_cast<int>(*p++ - CharT('0'));
        }
        int precision = -1;
        if (*p == CharT('.')) {
            ++p;
            precision = 0;
            if (*p == CharT('*')) {
                precision = reader.Next<int>();
                ++p;
            } else {
                while (*p >= CharT('0') && *p <= CharT('9'))
                    precision = precision * 10 + static_cast<int>(*p++ - CharT('0'));
            }
        }
        std::string length;
        while (*p == CharT('h') || *p == CharT('l') || *p == CharT('L') || *p == CharT('q') || *p == CharT('j') ||
               *p == CharT('z') || *p == CharT('t'))
            length.push_back(static_cast<char>(*p++));
        const CharT conversion = *p;
        if (conversion)
            ++p;

        // "'" groups digits only outside the "C" locale: never passed on.
        std::string piece = "%";
        for (char f : flags)
            if (f != '\'')
                piece.push_back(f);
        if (width >= 0)
            piece += std::to_string(width);
        if (precision >= 0)
            piece += "." + std::to_string(precision);

        const bool wideArg = length == "l" || length == "ll";
        switch (conversion) {
        case CharT('d'):
        case CharT('i'):
            piece += "lld";
            if (length == "l")
                AppendNumber(out, piece, static_cast<long long>(reader.Next<long>()));
            else if (length == "ll" || length == "q")
                AppendNumber(out, piece, reader.Next<long long>());
            else if (length == "j")
                AppendNumber(out, piece, static_cast<long long>(reader.Next<std::intmax_t>()));
            else if (length == "z" || length == "t")
                AppendNumber(out, piece, static_cast<long long>(reader.Next<std::ptrdiff_t>()));
            else if (length == "h")
                AppendNumber(out, piece, static_cast<long long>(static_cast<short>(reader.Next<int>())));
            else if (length == "hh")
                AppendNumber(out, piece, static_cast<long long>(static_cast<signed char>(reader.Next<int>())));
            else
                AppendNumber(out, piece, static_cast<long long>(reader.Next<int>()));
            break;
        case CharT('o'):
        case CharT('u'):
        case CharT('x'):
        case CharT('X'):
            piece += "ll";
            piece.push_back(static_cast<char>(conversion));
            if (length == "l")
                AppendNumber(out, piece, static_cast<unsigned long long>(reader.Next<unsigned long>()));
            else if (length == "ll" || length == "q")
                AppendNumber(out, piece, reader.Next<unsigned long long>());
            else if (length == "j")
                AppendNumber(out, piece, static_cast<unsigned long long>(reader.Next<std::uintmax_t>()));
            else if (length == "z" || length == "t")
                AppendNumber(out, piece, static_cast<unsigned long long>(reader.Next<std::size_t>()));
            else if (length == "h")
                AppendNumber(out, piece,
                             static_cast<unsigned long long>(static_cast<unsigned short>(reader.Next<unsigned>())));
            else if (length == "hh")
                AppendNumber(out, piece,
                             static_cast<unsigned long long>(static_cast<unsigned char>(reader.Next<unsigned>())));
            else
                AppendNumber(out, piece, static_cast<unsigned long long>(reader.Next<unsigned>()));
            break;
        case CharT('f'):
        case CharT('F'):
        case CharT('e'):
        case CharT('E'):
        case CharT('g'):
        case CharT('G'):
        case CharT('a'):
        case CharT('A'):
            if (length == "L")
                AppendFloat(out, flags, width, precision, static_cast<char>(conversion), reader.Next<long double>());
            else
                AppendFloat(out, flags, width, precision, static_cast<char>(conversion), reader.Next<double>());
            break;
        case CharT('p'):
            piece += "p";
            AppendNumber(out, piece, reader.Next<void*>());
            break;
        case CharT('c'):
            if (wideArg)
                AppendPadded(out, ConvertText(std::wstring(1, static_cast<wchar_t>(reader.Next<wint_t>())), tag), width,
                             left);
            else
                AppendPadded(out, ConvertText(std::string(1, static_cast<char>(reader.Next<int>())), tag), width, left);
            break;
        case CharT('s'):
            if (wideArg) {
                const wchar_t* text = reader.Next<const wchar_t*>();
                if (!text)
                    text = L"(null)";
                const std::size_t n = BoundedLength(text, precision);
                AppendPadded(out, ConvertText(std::wstring(text, n), tag), width, left);
            } else {
                const char* text = reader.Next<const char*>();
                if (!text)
                    text = "(null)";
                const std::size_t n = BoundedLength(text, precision);
                AppendPadded(out, ConvertText(std::string(text, n), tag), width, left);
            }
            break;
        case CharT('n'):
            reader.Next<void*>(); // never written through
            break;
        default:
            // Unknown or positional: copy the conversion as written.
            out.append(pieceStart, p);
            break;
        }
    }
    return out;
}

} // namespace

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = FormatStringV(format, args);
    va_end(args);
    return result;
}

std::string FormatStringV(const char* format, va_list args) { return FormatImpl(format, args); }

std::wstring FormatWString(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring result = FormatWStringV(format, args);
    va_end(args);
    return result;
}

std::wstring FormatWStringV(const wchar_t* format, va_list args) { return FormatImpl(format, args); }

std::wstring GroupThousands(std::int32_t value)
{
    if (value < 0)
        return {};
    if (value == 0)
        return L"0";
    std::wstring reversed;
    int digits = 0;
    for (std::int32_t v = value; v > 0; v /= 10) {
        if (digits > 0 && digits % 3 == 0)
            reversed.push_back(L',');
        reversed.push_back(static_cast<wchar_t>(L'0' + v % 10));
        ++digits;
    }
    return std::wstring(reversed.rbegin(), reversed.rend());
}

} // namespace Kiln
