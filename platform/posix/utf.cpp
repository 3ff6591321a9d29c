/*
 * Converts text between UTF-8 and UTF-16 one code point at a time. The UTF-16 reader joins
 * surrogate pairs and feeds append_utf8; the UTF-8 reader checks each sequence and feeds
 * append_utf16. Neither direction stops at bad input: a replacement character goes out and reading
 * continues behind it.
 */
#include "platform/posix/utf.h"

namespace platform {

namespace {

// One body for both unit types. Where wchar_t has 32 bits a unit can exceed U+10FFFF, hence the
// range check below.
template <class Unit>
char32_t next_unit(const Unit* units, std::size_t count, std::size_t& i, lone_surrogate lone)
{
    const auto c = static_cast<char32_t>(units[i++]);
    // The second unit is consumed only when it completes a pair; otherwise i stays on it for the
    // next call.
    if (is_high_surrogate(c) && i < count && is_low_surrogate(static_cast<char32_t>(units[i]))) {
        const auto low = static_cast<char32_t>(units[i++]);
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    }
    if (c > 0x10FFFF || (is_surrogate(c) && lone == lone_surrogate::replace))
        return replacement_char;
    return c;
}

} // namespace

void append_utf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00E9 becomes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void append_utf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (c >> 10));
        out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
}

char32_t next_utf16(const char16_t* units, std::size_t count, std::size_t& i, lone_surrogate lone)
{
    return next_unit(units, count, i, lone);
}

char32_t next_utf16(const wchar_t* units, std::size_t count, std::size_t& i, lone_surrogate lone)
{
    return next_unit(units, count, i, lone);
}

std::string utf8_from_utf16(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        append_utf8(out, next_utf16(text.data(), text.size(), i));
    return out;
}

std::u16string utf16_from_utf8(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        char32_t min = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            // min is the smallest value that needs this length. It exposes overlong forms: C0 80
            // decodes to 0, which is below 0x80, and is replaced.
            extra = 1, c = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, c = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, c = b & 0x07, min = 0x10000;
        } else {
            // A stray continuation byte, or a lead byte of no valid length, costs one byte and one
            // U+FFFD.
            append_utf16(out, replacement_char);
            ++i;
            continue;
        }
        bool ok = true;
        std::size_t j = 1;
        for (; ok && j <= static_cast<std::size_t>(extra); ++j) {
            if (i + j >= text.size()) {
                ok = false;
                break;
            }
            const auto cb = static_cast<unsigned char>(text[i + j]);
            if ((cb & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (cb & 0x3F);
        }
        if (!ok || c < min || c > 0x10FFFF || is_surrogate(c)) {
            append_utf16(out, replacement_char);
            // j counts the bytes that fitted, lead included, so the byte that broke the sequence
            // is read again as a possible start: E2 82 41 gives U+FFFD and then 'A'.
            i += j > 1 ? j : 1;
            continue;
        }
        append_utf16(out, c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

} // namespace platform
