// Code point reading and writing shared by the text conversions.

#include <gtest/gtest.h>

#include <string>

#include "platform/posix/utf.h"

namespace utf_test {

using namespace platform;

namespace {

// next_utf16 moves the index itself, by one unit or by two for a pair, so the loop has no step of
// its own.
std::u32string read_all(const std::u16string& units, lone_surrogate lone)
{
    std::u32string out;
    for (std::size_t i = 0; i < units.size();)
        out += next_utf16(units.data(), units.size(), i, lone);
    return out;
}

} // namespace

TEST(Utf, LoneSurrogatesAreReplacedOrKeptOnRequest)
{
    // The pair 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Then come a low half
    // alone, a high half before a letter, which must not swallow the letter, and a high half at
    // the very end, where no unit may be read beyond the text.
    const std::u16string units{u'a', 0xD83D, 0xDE00, 0xDC00, 0xD800, u'b', 0xD800};
    EXPECT_EQ(read_all(units, lone_surrogate::replace), (std::u32string{U'a', 0x1F600, 0xFFFD, 0xFFFD, U'b', 0xFFFD}));
    EXPECT_EQ(read_all(units, lone_surrogate::keep), (std::u32string{U'a', 0x1F600, 0xDC00, 0xD800, U'b', 0xD800}));
}

TEST(Utf, WideTextBeyondUnicodeBecomesReplacement)
{
    // wchar_t has 32 bits here, so it can hold values past 0x10FFFF. These become U+FFFD even when
    // lone surrogates are kept, and a surrogate pair is still joined: five units give four code
    // points.
    const wchar_t text[] = {0x1F600, 0x110000, -1, 0xD83D, 0xDE00};
    std::u32string got;
    for (std::size_t i = 0; i < 5;)
        got += next_utf16(text, 5, i, lone_surrogate::keep);
    EXPECT_EQ(got, (std::u32string{0x1F600, 0xFFFD, 0xFFFD, 0x1F600}));
}

TEST(Utf, EncodesEachLengthBoundary)
{
    struct Case {
        char32_t c;
        std::string utf8;
        std::u16string utf16;
    };
    // UTF-8 grows by a byte after 0x7F, 0x7FF and 0xFFFF, and UTF-16 needs a second unit from
    // 0x10000 on; the rows sit on both sides of these limits and at the last code point.
    const Case cases[] = {
        {0x7F, "\x7F", {0x7F}},
        {0x80, "\xC2\x80", {0x80}},
        {0x7FF, "\xDF\xBF", {0x7FF}},
        {0x800, "\xE0\xA0\x80", {0x800}},
        {0xFFFF, "\xEF\xBF\xBF", {0xFFFF}},
        {0x10000, "\xF0\x90\x80\x80", {0xD800, 0xDC00}},
        {0x10FFFF, "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
    };
    for (const Case& c : cases) {
        std::string utf8;
        std::u16string utf16;
        append_utf8(utf8, c.c);
        append_utf16(utf16, c.c);
        EXPECT_EQ(utf8, c.utf8) << std::hex << static_cast<unsigned>(c.c);
        EXPECT_EQ(utf16, c.utf16) << std::hex << static_cast<unsigned>(c.c);
        // The whole-string conversions must agree with the single code point writers in both
        // directions.
        EXPECT_EQ(utf16_from_utf8(c.utf8), c.utf16);
        EXPECT_EQ(utf8_from_utf16(c.utf16), c.utf8);
    }
}

} // namespace utf_test
