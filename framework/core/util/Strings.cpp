/*
 * Converts between byte strings and wide strings and does simple case mapping and trimming with
 * fixed character ranges instead of locale calls. Widening copies byte values, while narrowing
 * goes through code page 1251 and then repairs characters the page lacks. The pointer overloads
 * treat null as empty text and forward to the string versions.
 */
#include "framework/core/util/Strings.h"

#include <cstdint>
#include <cwchar>

#include "talvo/Text.h"

namespace Kiln {

namespace {

// Works on fixed offsets: 0xE9 becomes 0xC9, 0x430 becomes 0x410 and 0x451 becomes 0x401. 0xF7 is
// left out because it is the division sign, and 0xFF has its capital outside Latin-1, at 0x178.
wchar_t UpperWide(wchar_t c)
{
    if (c >= L'a' && c <= L'z')
        return c - L'a' + L'A';
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x430 && c <= 0x44F))
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    if (c == 0xFF)
        return 0x178;
    return c;
}

} // namespace

std::wstring StringToWString(const std::string& text)
{
    std::wstring result;
    result.reserve(text.size());
    // Going through unsigned char keeps bytes from 0x80 up in 128 to 255; a signed char would
    // widen to a negative value.
    for (char c : text)
        result.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
    return result;
}

std::wstring StringToWString(const char* text) { return StringToWString(std::string(text ? text : "")); }

std::string WStringToString(const std::wstring& text)
{
    std::string result;
    if (text.empty() || talvo::to_narrow(text.data(), text.size(), result, talvo::CP_1251) < 0)
        return {};
    // The loop below pairs byte i with character i, so it needs equal lengths.
    if (result.size() != text.size())
        return {};
    // A "?" that was not one in the source marks a character without a byte in the code page.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (result[i] != '?' || text[i] == L'?')
            continue;
        // Not in the code page: characters up to 255 keep their value, so
        // text widened byte by byte narrows back unchanged.
        if (text[i] < 0 || text[i] > 0xFF)
            return {};
        result[i] = static_cast<char>(static_cast<unsigned char>(text[i]));
    }
    return result;
}

std::string WStringToString(const wchar_t* text) { return WStringToString(std::wstring(text ? text : L"")); }

std::string StringToLower(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

std::wstring WStringToUpper(const std::wstring& text)
{
    std::wstring result = text;
    for (wchar_t& c : result)
        c = UpperWide(c);
    return result;
}

namespace {

// The range from tab to carriage return covers the codes 9 to 13.
bool IsCSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

} // namespace

std::string TrimWhitespace(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    // Both loops stop where the bounds meet, so text of blanks alone gives an empty string.
    while (begin < end && IsCSpace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && IsCSpace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace Kiln
