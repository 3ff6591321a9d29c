/*
 * Checks the small utility helpers one group at a time: the timer, the recursive lock, number
 * parsing, path handling, disk and archive lookups, and error names. The timer tests swap the
 * platform clock for a counter that the test sets by hand, so durations are exact, and the file
 * tests work in a temporary folder. The parsers run through tables of text, expected result and
 * expected output value. The clock hook and the shared pak interface are process-wide, so the code
 * that changes them keeps the previous value and puts it back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "framework/core/util/CritSect.h"
#include "framework/core/util/Numbers.h"
#include "framework/core/util/Paths.h"
#include "framework/core/util/PerfTimer.h"
#include "framework/core/util/Strings.h"
#include "framework/core/util/System.h"
#include "framework/pak/PakArchive.h"
#include "framework/pak/PakArchiveWriter.h"
#include "platform/posix/clock.h"
#include "support/framework/core/TempFolder.h"

namespace utils_test {

namespace {

// Time in milliseconds that FakeClock turns into platform ticks. It is a global because the hook
// is given as a plain function, which cannot reach the fixture.
std::uint64_t g_ms = 0;
std::uint64_t FakeClock() { return g_ms * (platform::ticks_per_second / 1000); }

class PerfTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_ms = 0;
        mOld = platform::set_clock_hook(&FakeClock);
    }
    void TearDown() override { platform::set_clock_hook(mOld); }
    platform::clock_hook mOld = nullptr;
};

TEST_F(PerfTimerTest, NeverStartedTimerReportsZero)
{
    Kiln::PerfTimer timer;
    EXPECT_EQ(timer.GetDuration(), 0.0);
}

TEST_F(PerfTimerTest, StopKeepsFirstDurationAndQueryWhileRunning)
{
    Kiln::PerfTimer timer;
    g_ms = 100;
    timer.Start();
    g_ms = 125;
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 25.0); // still running
    g_ms = 150;
    timer.Stop();
    g_ms = 400;
    // A second Stop must change nothing: the duration stays 150 - 100 = 50 and does not grow to
    // 400 - 100 = 300.
    timer.Stop();
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 50.0);
}

TEST(CritSect, IsRecursiveAndExcludesOtherThreads)
{
    Kiln::CritSect crit;
    crit.Enter();
    crit.Enter(); // a critical section may be entered again by its owner
    bool otherGot = true;
    // The attempt runs on another thread because the owner itself would be let in again. The join
    // comes before otherGot is read, so the two threads never touch it at once.
    std::thread other([&] { otherGot = crit.TryEnter(); });
    other.join();
    EXPECT_FALSE(otherGot);
    crit.Leave();
    // Two Enters need two Leaves. After the first one this thread still owns the lock, and the
    // second thread below would fail.
    crit.Leave();
    std::thread again([&] {
        otherGot = crit.TryEnter();
        if (otherGot)
            crit.Leave();
    });
    again.join();
    EXPECT_TRUE(otherGot);
}

TEST(Utils, ParseIntCases)
{
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    // A failed parse gives 0, not the digits read so far: "12a" yields 0, not 12. Hex may follow a
    // minus sign as "-x1F", but "-0x1" is refused, and a bare "0x" counts as a valid 0.
    const Case cases[] = {
        {"0x", true, 0},          {"12a", false, 0},   {"-17", true, -17},  {"x5", false, 0},
        {"0x1F", true, 31},       {"-x1F", true, -31}, {"0XfF", true, 255}, {"", false, 0},
        {"+5", false, 0},         {"1.5", false, 0},   {"-0x1", false, 0},  {"2147483647", true, 2147483647},
        {"4294967295", true, -1}, // 32-bit wrap-around
    };
    for (const Case& c : cases) {
        // 99 is no expected result, so a parser that left its output untouched on failure would be
        // noticed.
        std::int32_t value = 99;
        EXPECT_EQ(Kiln::ParseInt(std::string(c.text), value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        // Widening char by char is enough because the texts are plain ASCII.
        std::wstring wide(c.text, c.text + std::char_traits<char>::length(c.text));
        value = 99;
        EXPECT_EQ(Kiln::ParseIntW(wide, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(Utils, ParseDoubleCases)
{
    struct Case {
        const wchar_t* text;
        bool ok;
        double value;
    };
    // Digits may be missing on either side of the point, and "." alone is a valid 0. Exponents, a
    // plus sign, a second point and leading blanks are refused, again with 0 as the output.
    const Case cases[] = {
        {L"3.25", true, 3.25}, {L"-.5", true, -0.5}, {L"1e3", false, 0},   {L".", true, 0},   {L"", false, 0},
        {L"+1", false, 0},     {L"12", true, 12},    {L"1.2.3", false, 0}, {L" 1", false, 0},
    };
    for (const Case& c : cases) {
        double value = 99;
        EXPECT_EQ(Kiln::ParseDoubleW(c.text, value), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

TEST(Utils, PathPartsAndNormalisation)
{
    // The dot belongs to a folder here, so removing the extension must not cut at it.
    EXPECT_EQ(Kiln::GetFileNamePart("a/b.c/d", true), "d");
    EXPECT_EQ(Kiln::GetFileNamePart("a\\b.png", true), "b");
    EXPECT_EQ(Kiln::GetFileNamePart("a\\b.png"), "b.png");
    EXPECT_EQ(Kiln::GetFileNamePart("b"), "b");
    EXPECT_EQ(Kiln::GetFileDirPart("a/b/c.txt"), "a/b");
    EXPECT_EQ(Kiln::GetFileDirPart("a/b/c.txt", true), "a/b/");
    // The last separator of either kind ends the folder part, and the separators before it stay as
    // written.
    EXPECT_EQ(Kiln::GetFileDirPart("a\\b/c.txt"), "a\\b");
    EXPECT_EQ(Kiln::GetFileDirPart("c.txt"), "");
    EXPECT_EQ(Kiln::RemoveTrailingSlash("a/b/"), "a/b");
    EXPECT_EQ(Kiln::RemoveTrailingSlash("a\\"), "a");
    EXPECT_EQ(Kiln::RemoveTrailingSlash("a"), "a");
    EXPECT_EQ(Kiln::RemoveTrailingSlash(""), "");

    std::string path = "Images\\Fonts\\A.png";
    Kiln::NormalizeResourcePath(path);
    EXPECT_EQ(path, "images/fonts/a.png");
    std::string cyrillic = "\xC0\\B"; // bytes above 127 are left alone
    Kiln::NormalizeResourcePath(cyrillic);
    // The slash also ends the hex escape; a b directly after \xC0 would be read as one more hex
    // digit.
    EXPECT_EQ(cyrillic, "\xC0/b");

    EXPECT_EQ(Kiln::TrimWhitespace(" \t\r\n x y \v\f"), "x y");
    EXPECT_EQ(Kiln::TrimWhitespace("   "), "");
}

TEST(Utils, MakeDirectoriesCreatesEveryLevel)
{
    fwtest::TempFolder temp;
    const std::string base = temp.Path();
    EXPECT_EQ(Kiln::MakeDirectories(base + "/x/y/z"), 0);
    EXPECT_TRUE(std::filesystem::is_directory(base + "/x/y/z"));
    // The last mkdir fails when the folder exists.
    EXPECT_EQ(Kiln::MakeDirectories(base + "/x/y/z"), -1);
    // Backslashes separate too.
    EXPECT_EQ(Kiln::MakeDirectories(base + "\\p\\q"), 0);
    // Looking with forward slashes proves that two nested folders were made, since a backslash is
    // a legal character in a POSIX file name.
    EXPECT_TRUE(std::filesystem::is_directory(base + "/p/q"));
}

TEST(Utils, FileExistsOnDiskWithWildcards)
{
    fwtest::TempFolder temp;
    // Written in mixed case and looked up below in lower case too, so the search has to ignore
    // case even where the file system does not.
    temp.Write("Data/Level1.XML", "x");
    temp.Write("Data/readme", "x");
    const std::string base = temp.Path();
    EXPECT_TRUE(Kiln::FileExistsOnDisk(base + "/Data/Level1.XML"));
    EXPECT_TRUE(Kiln::FileExistsOnDisk(base + "\\data\\level1.xml"));
    EXPECT_TRUE(Kiln::FileExistsOnDisk(base + "/data/*.xml"));
    EXPECT_TRUE(Kiln::FileExistsOnDisk(base + "/data/level?.*"));
    EXPECT_FALSE(Kiln::FileExistsOnDisk(base + "/data/*.png"));
    EXPECT_FALSE(Kiln::FileExistsOnDisk(base + "/data/missing"));
    EXPECT_FALSE(Kiln::FileExistsOnDisk(base + "/nowhere/*.*"));
    EXPECT_FALSE(Kiln::FileExistsOnDisk(""));
}

TEST(Utils, ContentFileExistsAsksThePublishedInterfaceElseTheDisk)
{
    fwtest::TempFolder temp;
    temp.Write("Data/Level1.XML", "x");
    const std::string base = temp.Path();
    Kiln::PakWriter writer;
    ASSERT_TRUE(writer.AddFile("data/packed.xml", "x")) << writer.GetError();
    ASSERT_TRUE(writer.Write(base + "/content.pak")) << writer.GetError();

    PakInterface* const before = Kiln::SetSharedPakInterface(nullptr);
    EXPECT_TRUE(Kiln::ContentFileExists(base + "/data/*.xml")) << "the disk, wildcards and all";
    EXPECT_FALSE(Kiln::ContentFileExists("data/packed.xml"));
    {
        PakInterface pak;
        Kiln::SetSharedPakInterface(&pak);
        ASSERT_TRUE(pak.MountArchive(base + "/content.pak"));
        EXPECT_TRUE(Kiln::ContentFileExists("data/packed.xml"));
        EXPECT_TRUE(Kiln::ContentFileExists(base + "/Data/Level1.XML")) << "the disk through the interface";
        EXPECT_FALSE(Kiln::ContentFileExists(base + "/data/*.xml")) << "the interface takes no wildcards";
        EXPECT_FALSE(Kiln::ContentFileExists("data/missing.xml"));
        // The pak object dies at the end of this block, so it is withdrawn first; otherwise the
        // shared pointer would refer to a destroyed object.
        Kiln::SetSharedPakInterface(nullptr);
    }
    Kiln::SetSharedPakInterface(before);
}

TEST(Utils, DXErrorTextNamesKnownCodes)
{
    // The code is above the largest int32 value, so it is written unsigned and cast to its
    // negative form.
    EXPECT_EQ(Kiln::GetDXErrorText(static_cast<std::int32_t>(0x88760868u)), "D3DERR_DEVICELOST");
    EXPECT_EQ(Kiln::GetDXErrorText(static_cast<std::int32_t>(0x8876086Cu)), "D3DERR_INVALIDCALL");
    EXPECT_EQ(Kiln::GetDXErrorText(0), "S_OK");
    EXPECT_EQ(Kiln::GetDXErrorText(12345), "Unknown");
}

TEST(Utils, AppDataFolderAndPlatformTest)
{
    Kiln::SetAppDataFolder("/home/u/.local/share/Kiln/");
    EXPECT_EQ(Kiln::GetAppDataFolder(), "/home/u/.local/share/Kiln/");
    Kiln::SetAppDataFolder("");
    EXPECT_FALSE(Kiln::IsWindows9x());
}

} // namespace

} // namespace utils_test
