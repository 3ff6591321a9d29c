/*
 * Checks the Kiln text, formatting, path and folder-deletion helpers by comparing their results
 * with literal expected values. Text crosses between narrow and wide in two different ways:
 * widening copies byte values, while narrowing also maps Cyrillic letters to code page 1251, and
 * the formatting cases rely on both rules. Larger groups of cases sit in local tables whose loops
 * carry on after a mismatch, so one run reports each bad row. The deletion cases work on real
 * files and links inside a temporary folder.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>

#include "framework/core/util/DeleteTree.h"
#include "framework/core/util/Format.h"
#include "framework/core/util/Paths.h"
#include "framework/core/util/Strings.h"
#include "support/framework/core/TempFolder.h"

namespace string_utils_test {

namespace {

TEST(StringConversion, WideningKeepsByteValues)
{
    const std::string bytes = "A\xC0\xFF\x80";
    const std::wstring wide = Kiln::StringToWString(bytes);
    ASSERT_EQ(wide.size(), 4u);
    // Where char is signed, 0xC0 is held as -64, so a plain conversion to wchar_t would
    // sign-extend it; the value must pass through unsigned char to arrive as 0xC0.
    EXPECT_EQ(wide[1], 0xC0);
    EXPECT_EQ(wide[2], 0xFF);
    EXPECT_EQ(wide[3], 0x80);
    // ... and narrowing gives the same bytes back, whatever the locale.
    EXPECT_EQ(Kiln::WStringToString(wide), bytes);
}

TEST(StringConversion, NarrowingKeepsCyrillicWithoutLocale)
{
    // The locale is process-wide and stays set after this case. Under "C" the C library's own
    // conversions can't be counted on for Cyrillic, so the mapping has to come from the helper.
    std::setlocale(LC_ALL, "C");
    // "Привет" in code page 1251.
    EXPECT_EQ(Kiln::WStringToString(L"\u041F\u0440\u0438\u0432\u0435\u0442"), "\xCF\xF0\xE8\xE2\xE5\xF2");
    EXPECT_EQ(Kiln::WStringToString(L"\u0401\u2116\u20AC"), "\xA8\xB9\x88"); // Ё № €
    // A real question mark is ordinary text and isn't taken as a sign of a failed conversion.
    EXPECT_EQ(Kiln::WStringToString(L"plain ?"), "plain ?");
    EXPECT_EQ(Kiln::WStringToString(L""), "");
}

TEST(StringConversion, UnrepresentableTextNarrowsToEmpty)
{
    // One character without a code page 1251 byte empties the whole result; the "a" and "b" around
    // it are lost too. A caller therefore can't tell this failure from empty input by the result
    // alone.
    EXPECT_EQ(Kiln::WStringToString(L"a\u4E2Db"), ""); // a CJK character
    EXPECT_EQ(Kiln::WStringToString(L"\U0001F600"), "");
}

TEST(StringConversion, CaseMappings)
{
    // Narrow lowering touches ASCII letters and leaves byte 0xC0 alone, although it is a capital
    // Cyrillic letter in code page 1251. The wide mapping below does convert Cyrillic and accented
    // letters.
    EXPECT_EQ(Kiln::StringToLower("AbC\xC0z"), "abc\xC0z");
    EXPECT_EQ(Kiln::WStringToUpper(L"abc_1\u0430\u044F\u0451\u00E9"), L"ABC_1\u0410\u042F\u0401\u00C9");
    EXPECT_EQ(Kiln::ToUpperWide(L"define"), L"DEFINE");
}

TEST(FormatString, ShortAndLongResults)
{
    EXPECT_EQ(Kiln::FormatString("%d-%s-%.2f", 42, "x", 1.5), "42-x-1.50");
    const std::string exact(160, 'a');
    EXPECT_EQ(Kiln::FormatString("%s", exact.c_str()), exact);
    const std::string longer(161, 'b');
    EXPECT_EQ(Kiln::FormatString("%s", longer.c_str()), longer);
    const std::string huge(2'000'000, 'c');
    EXPECT_EQ(Kiln::FormatString("<%s>", huge.c_str()), "<" + huge + ">");
}

TEST(FormatString, WideResults)
{
    EXPECT_EQ(Kiln::FormatWString(L"%d %ls %s", 7, L"wide", "narrow"), L"7 wide narrow");
    const std::wstring exact(160, L'a');
    EXPECT_EQ(Kiln::FormatWString(L"%ls", exact.c_str()), exact);
    const std::wstring longer(5000, L'\u0436');
    EXPECT_EQ(Kiln::FormatWString(L"[%ls]", longer.c_str()), L"[" + longer + L"]");
}

TEST(FormatString, TextArgumentsConvertWithoutLocale)
{
    // Narrow text widens byte for byte, wide text narrows to code page 1251.
    EXPECT_EQ(Kiln::FormatWString(L"[%s]", "\xCF\xF0"), L"[\u00CF\u00F0]");
    EXPECT_EQ(Kiln::FormatString("[%ls]", L"\u041F\u0440"), "[\xCF\xF0]");
    // The letter U+0436 becomes the single byte 0xE6. In the wide call below, %c with 0xE6 gives
    // U+00E6 instead, because widening doesn't go through the code page.
    EXPECT_EQ(Kiln::FormatString("%lc%c", static_cast<wint_t>(0x0436), 'z'), "\xE6z");
    EXPECT_EQ(Kiln::FormatWString(L"%c%lc", 0xE6, static_cast<wint_t>(0x0436)), L"\u00E6\u0436");
}

TEST(FormatString, FlagsWidthsAndLengths)
{
    struct Case {
        std::string got;
        const char* expected;
    };
    // A star takes its width or precision from the arguments, ahead of the value: 4 then 7 prints
    // "   7". The short and char rows show wraparound: 70000 - 65536 = 4464 and 257 - 256 = 1.
    const Case cases[] = {
        {Kiln::FormatString("%5d|%-5d|%05d|%+d", 42, 42, 42, 42), "   42|42   |00042|+42"},
        {Kiln::FormatString("%*d|%-*d|%.*f", 4, 7, 3, 8, 2, 3.14159), "   7|8  |3.14"},
        {Kiln::FormatString("%ld %lld %hd %hhu", -5L, 1LL << 40, static_cast<short>(70000), static_cast<unsigned char>(257)),
         "-5 1099511627776 4464 1"},
        {Kiln::FormatString("%zu %x %#X %o", std::size_t{7}, 255u, 255u, 8u), "7 ff 0XFF 10"},
        {Kiln::FormatString("%.3s|%6s|%-4s|", "abcdef", "ab", "c"), "abc|    ab|c   |"},
        {Kiln::FormatString("%e %g %Lf", 1500.0, 0.0001, 2.5L), "1.500000e+03 0.0001 2.500000"},
        {Kiln::FormatString("100%% %s", "done"), "100% done"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
    EXPECT_EQ(Kiln::FormatWString(L"%-6ls|%3d|%.2f", L"ab", 5, 0.5), L"ab    |  5|0.50");
    // Standard printf would store 1 here, the count of characters before %n. The conversion prints
    // nothing and leaves the variable at its starting 0.
    int written = 0;
    EXPECT_EQ(Kiln::FormatString("a%nb", &written), "ab");
    EXPECT_EQ(written, 0); // never written through
}

TEST(FormatString, FloatingConversionsInTheCLocale)
{
    struct Case {
        std::string got;
        const char* expected;
    };
    // Exact ties round to even, so 2.5 gives 2 and 1234567.25 gives 1234567.2. %g turns to
    // exponent form once the exponent reaches the precision, 6 by default: 100000 stays plain,
    // 1000000 becomes 1e+06. Zero padding doesn't apply to infinity, and the ' flag groups nothing
    // in the C locale.
    const Case cases[] = {
        {Kiln::FormatString("%f|%.0f|%#.0f|%.3f", 1.5, 2.5, 3.0, -0.0005), "1.500000|2|3.|-0.001"},
        {Kiln::FormatString("%+08.2f|%-8.1f|% f|%08.3e", 3.14159, -2.0, 1.0, 12345.678),
         "+0003.14|-2.0    | 1.000000|1.235e+04"},
        {Kiln::FormatString("%g|%g|%g|%g|%.3g|%#g", 100000.0, 1000000.0, 0.0001, 0.00001, 3.14159, 1.5),
         "100000|1e+06|0.0001|1e-05|3.14|1.50000"},
        {Kiln::FormatString("%G|%.0g|%E|%a|%A", 1e-10, 0.5, 1.0, 1.0, -1.5), "1E-10|0.5|1.000000E+00|0x1p+0|-0X1.8P+0"},
        {Kiln::FormatString("%5.1f|%f|%F|%06f|%-5f|", -0.0, HUGE_VAL, -HUGE_VAL, HUGE_VAL, std::nan("")),
         " -0.0|inf|-INF|   inf|nan  |"},
        {Kiln::FormatString("%.2Lf|%Lg|%'.1f|%'d", 2.345L, 1e30L, 1234567.25, 1234567), "2.35|1e+30|1234567.2|1234567"},
        {Kiln::FormatString("%.1f", 1e300).substr(0, 5), "10000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected);
    EXPECT_EQ(Kiln::FormatWString(L"%.2f|%g|%e", 0.125, 2.5e-7, -1.0), L"0.12|2.5e-07|-1.000000e+00");
}

TEST(GroupThousands, Cases)
{
    EXPECT_EQ(Kiln::GroupThousands(0), L"0");
    EXPECT_EQ(Kiln::GroupThousands(999), L"999");
    EXPECT_EQ(Kiln::GroupThousands(1000), L"1,000");
    EXPECT_EQ(Kiln::GroupThousands(1200007), L"1,200,007");
    EXPECT_EQ(Kiln::GroupThousands(2147483647), L"2,147,483,647");
    // A negative number gives empty text, not "-5".
    EXPECT_EQ(Kiln::GroupThousands(-5), L"");
}

TEST(ResolvePath, Cases)
{
    struct Case {
        const char* relative;
        const char* folder;
        const char* result;
    };
    // A backslash in either argument is enough to make the join use one: "..\\..\\z" in "a/b/c"
    // climbs two folders to "a" and gives "a\\z". Climbing above "/" stays at the root, and an
    // empty folder adds no separator.
    const Case cases[] = {
        {"../c/d.txt", "a/b", "a/c/d.txt"},
        {"../c/d.txt", "a/b/", "a/c/d.txt"},
        {"c:/x/y", "a/b", "c:/x/y"},
        {"x/../y.txt", "a", "a/x/../y.txt"}, // ".." after a name is not collapsed
        {"./x.txt", "a\\b", "a\\b\\x.txt"},
        {"..\\..\\z", "a/b/c", "a\\z"},
        {"../f", "..", "../../f"}, // a folder that is already ".." grows
        {"/abs/f", "a/b", "/abs/f"},
        {"f.txt", "", "f.txt"},
        {"../f", "C:\\games\\kiln", "C:\\games\\f"},
        {"../../f", "/", "/f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Kiln::ResolvePath(c.relative, c.folder), c.result) << c.relative << " in " << c.folder;
    EXPECT_EQ(Kiln::ResolveRelativePath("../c", "a/b"), "a/c");
}

TEST(ResolvePath, FromCurrentDirectory)
{
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(Kiln::CurrentDirectory(), cwd);
    EXPECT_EQ(Kiln::ResolveFromCurrentDirectory("x.txt"), cwd + "/x.txt");
}

TEST(DeleteTree, RemovesFilesAndSubfolders)
{
    fwtest::TempFolder temp;
    temp.Write("tree/a.txt", "a");
    temp.Write("tree/sub/b.txt", "b");
    temp.Write("tree/sub/deeper/c.txt", "c");
    std::filesystem::create_directories(temp.Path("tree/empty"));
    EXPECT_TRUE(Kiln::DeleteTree(temp.Path("tree")));
    EXPECT_FALSE(std::filesystem::exists(temp.Path("tree")));
}

TEST(DeleteTree, NeverFollowsLinksOutOfTheTree)
{
    fwtest::TempFolder temp;
    temp.Write("outside/keep.txt", "keep");
    temp.Write("tree/a.txt", "a");
    // Both links lead out of the tree, one to a folder and one to a file. Deletion must remove the
    // links themselves; descending through the first would destroy keep.txt.
    std::filesystem::create_directory_symlink(temp.Path("outside"), temp.Path("tree/link"));
    std::filesystem::create_symlink(temp.Path("outside/keep.txt"), temp.Path("tree/filelink"));
    EXPECT_TRUE(Kiln::DeleteTree(temp.Path("tree/")));
    EXPECT_FALSE(std::filesystem::exists(temp.Path("tree")));
    EXPECT_EQ(temp.Read("outside/keep.txt"), "keep");

    // A folder name that is itself a link is refused.
    std::filesystem::create_directory_symlink(temp.Path("outside"), temp.Path("alias"));
    EXPECT_FALSE(Kiln::DeleteTree(temp.Path("alias")));
    EXPECT_EQ(temp.Read("outside/keep.txt"), "keep");
}

TEST(DeleteTree, RefusesShortAndMissingNames)
{
    fwtest::TempFolder temp;
    EXPECT_FALSE(Kiln::DeleteTree(""));
    EXPECT_FALSE(Kiln::DeleteTree("x"));
    // A missing folder counts as failure, unlike std::filesystem::remove_all, which reports zero
    // removals without an error.
    EXPECT_FALSE(Kiln::DeleteTree(temp.Path("missing")));
}

} // namespace

} // namespace string_utils_test
