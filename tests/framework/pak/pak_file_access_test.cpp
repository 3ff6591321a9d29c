// Pak file access: reading entries, the disk fallback, existence checks,
// searches and the forwarding functions.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "framework/pak/PakArchive.h"
#include "framework/pak/PakArchiveWriter.h"
#include "framework/pak/PakFileAccess.h"
#include "support/framework/core/TempFolder.h"
#include "support/framework/pak/pak_fixture.h"

namespace pak_file_access_test {

using paktest::ReadAll;
using paktest::ReadFile;

namespace {

// Runs in a temporary folder holding "game.pak" and some disk files, with
// relative names as the program uses them.
class PakFileAccessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is saved before leaving it, so that TearDown can go back. A failed ASSERT
        // here skips the test body, so no test runs with its relative names pointing outside
        // mTemp.
        ASSERT_NE(::getcwd(mOldFolder, sizeof mOldFolder), nullptr);
        ASSERT_EQ(::chdir(mTemp.Path().c_str()), 0);
    }
    // TearDown runs before the fixture's members are destroyed, so the process has already left
    // the temporary folder when mTemp goes.
    void TearDown() override { ASSERT_EQ(::chdir(mOldFolder), 0); }

    // Writes an archive into the current folder and mounts it under the same relative name. A
    // second call with another name adds to what mPak already has, and an entry of the same name
    // then comes from the newer archive.
    void Mount(const std::vector<std::pair<std::string, std::string>>& files, const std::string& name = "game.pak")
    {
        Kiln::PakWriter writer;
        // An ASSERT that fails in here returns from Mount alone. It marks the test as failed, but
        // the calling test still goes on to its next line.
        for (const auto& [file, data] : files)
            ASSERT_TRUE(writer.AddFile(file, data)) << writer.GetError();
        ASSERT_TRUE(writer.Write(name)) << writer.GetError();
        ASSERT_TRUE(mPak.MountArchive(name));
    }

    // Gives the names in the order they are reported, since the tests rely on archive matches
    // coming before disk files. Attributes are appended, not replaced, so a caller using the same
    // vector again must clear it first.
    std::vector<std::string> Search(const std::string& pattern, std::vector<std::uint32_t>* attributes = nullptr)
    {
        std::vector<std::string> names;
        PakFindData data;
        PakFindHandle* handle = mPak.FindFirst(pattern.c_str(), &data);
        if (!handle)
            return names;
        // FindFirst has already filled data with the first match, so it is stored before FindNext
        // is asked for another. With no match there is no handle, and the early return leaves
        // nothing to close.
        do {
            names.push_back(data.cFileName);
            if (attributes)
                attributes->push_back(data.dwFileAttributes);
        } while (mPak.FindNext(handle, &data));
        EXPECT_TRUE(mPak.CloseFind(handle));
        return names;
    }

    fwtest::TempFolder mTemp;
    char mOldFolder[4096] = {};
    PakInterface mPak;
};

} // namespace

TEST_F(PakFileAccessTest, ReadModesServeArchiveEntriesOtherModesTheDisk)
{
    Mount({{"data/a.png", "archived"}});
    for (const char* mode : {"r", "rb", "rt", "RB", "Rt"}) {
        PakFile* file = mPak.Open("data/a.png", mode);
        ASSERT_NE(file, nullptr) << mode;
        // mEntry tells the two kinds of handle apart: it is set for a file served from an archive
        // and null for one opened on disk.
        EXPECT_NE(file->mEntry, nullptr) << mode;
        EXPECT_EQ(ReadAll(mPak, file), "archived") << mode;
        mPak.Close(file);
    }
    // Other modes go to the disk, where the file does not exist yet.
    EXPECT_EQ(mPak.Open("data/a.png", "r+"), nullptr);
    // Creates the folder "data" on disk, which the write below needs. The write names it
    // "DATA\\a.png" and still ends up in "data/a.png", so case and backslashes are resolved for
    // new files too.
    mTemp.Write("data/keep.txt", "");
    PakFile* written = mPak.Open("DATA\\a.png", "w");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->mEntry, nullptr);
    mPak.Close(written);
    EXPECT_TRUE(std::filesystem::exists(mTemp.Path("data/a.png")));
    // The disk now has an empty file of the same name, yet reading still gives the archived bytes:
    // for read modes the archive comes first.
    EXPECT_EQ(ReadFile(mPak, "data/a.png"), "archived");
}

// A name read from a file may hold a NUL byte: it names nothing, neither the
// entry, file or folder that the part before the NUL names.
TEST_F(PakFileAccessTest, NameHoldingANulNamesNothing)
{
    Mount({{"data/start.snd", "archived"}});
    mTemp.Write("loose/screen.a3d", "on disk");
    using namespace std::string_literals;
    // The s suffix keeps the bytes after each NUL; a plain literal would be cut there. The parts
    // before the NUL name an entry, a disk file, a folder with and without its slash, and nothing
    // at all.
    for (const std::string& name :
         {"data/start.snd\0_0.wav"s, "loose/screen.a3d\0"s, "loose/\0_0.wav"s, "loose\0"s, "\0"s}) {
        SCOPED_TRACE(name.substr(0, name.find('\0')));
        EXPECT_FALSE(mPak.Exists(name));
        EXPECT_FALSE(mPak.IsInArchive(name));
        EXPECT_FALSE(mPak.ExistsAnyExtension(name));
        EXPECT_EQ(mPak.Open(name, "rb"), nullptr);
        PakFindData data;
        // The star comes after the NUL, so a search that stopped at the NUL would see a different
        // pattern, without any star.
        EXPECT_EQ(mPak.FindFirst(name + "*", &data), nullptr);
        // The call returns the interface published before, which is put back at the end of each
        // pass. In between, the forwarding functions are tried with mPak published and then with
        // none, where only the disk is left to them.
        PakInterface* const before = Kiln::SetSharedPakInterface(&mPak);
        EXPECT_FALSE(Kiln::ExistsPakOrDisk(name));
        EXPECT_EQ(Kiln::OpenPakOrDiskFile(name, "rb"), nullptr);
        Kiln::SetSharedPakInterface(nullptr);
        EXPECT_FALSE(Kiln::ExistsPakOrDisk(name));
        EXPECT_EQ(Kiln::OpenPakOrDiskFile(name, "rb"), nullptr);
        Kiln::SetSharedPakInterface(before);
    }
    // The same names without the NUL are found, so the refusals above come from the NUL and not
    // from missing files.
    EXPECT_TRUE(mPak.Exists("data/start.snd"));
    EXPECT_TRUE(mPak.Exists("loose/screen.a3d"));
}

TEST_F(PakFileAccessTest, DiskFallbackMatchesNamesLikeTheArchives)
{
    mTemp.Write("Data/Sub/File.TXT", "on disk");
    EXPECT_EQ(ReadFile(mPak, "data\\sub\\file.txt"), "on disk");
    EXPECT_TRUE(mPak.Exists("DATA/SUB/FILE.txt"));
    EXPECT_FALSE(mPak.IsInArchive("data/sub/file.txt"));
    EXPECT_FALSE(mPak.Exists("data/sub/other.txt"));
    EXPECT_EQ(mPak.Open("data/sub/other.txt", "rb"), nullptr);
}

TEST_F(PakFileAccessTest, SeekClampsToTheEntry)
{
    Mount({{"four.bin", "abcd"}, {"ten.bin", "0123456789"}});
    PakFile* file = mPak.Open("ten.bin", "rb");
    ASSERT_NE(file, nullptr);
    // Each row starts from the position the row before it left. Origin 0 counts from the start, 1
    // from the current position and 2 from the end. So {3, 1} goes from 0 to 3, {100, 1} is cut
    // from 103 to 10, and {4, 2} from 14 to 10. The unknown origin 9 leaves the position at 5.
    const struct {
        std::int32_t offset;
        int origin;
        std::int32_t position;
    } steps[] = {
        {0, 2, 10}, {-4, 2, 6}, {-1, 0, 0}, {3, 1, 3}, {100, 1, 10}, {-100, 1, 0}, {5, 0, 5}, {7, 9, 5}, {4, 2, 10},
    };
    for (const auto& s : steps) {
        // Seek returns 0 for every row, also where the position was clamped or the origin is
        // unknown, so a caller learns the real position only from Tell.
        EXPECT_EQ(mPak.Seek(file, s.offset, s.origin), 0);
        EXPECT_EQ(mPak.Tell(file), s.position) << s.offset << " from " << s.origin;
    }
    mPak.Close(file);
    // The limit is the entry's own size: position 10 is valid in the other entry but becomes 4
    // here.
    file = mPak.Open("four.bin", "rb");
    mPak.Seek(file, 10, 0);
    EXPECT_EQ(mPak.Tell(file), 4);
    EXPECT_TRUE(mPak.AtEnd(file));
    mPak.Close(file);
}

TEST_F(PakFileAccessTest, ReadCountsWholeElementsAndStopsAtTheEnd)
{
    Mount({{"ten.bin", "0123456789"}});
    PakFile* file = mPak.Open("ten.bin", "rb");
    char buffer[16] = {};
    // Three elements of 4 bytes ask for 12, but the entry has 10. All 10 are copied and the
    // position moves to 10, while the result counts only whole elements: 10 / 4 = 2.
    EXPECT_EQ(mPak.Read(buffer, 4, 3, file), 2u);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(mPak.Tell(file), 10);
    EXPECT_EQ(mPak.Read(buffer, 1, 1, file), 0u);
    mPak.Seek(file, 0, 0);
    // A size or count of zero reads nothing and leaves the position at 0, which the next read
    // depends on to find all 10 bytes.
    EXPECT_EQ(mPak.Read(buffer, 0, 5, file), 0u);
    EXPECT_EQ(mPak.Read(buffer, 5, 0, file), 0u);
    // A count whose product overflows is cut at the entry's end.
    EXPECT_EQ(mPak.Read(buffer, 2, SIZE_MAX / 2 + 1, file), 5u);
    mPak.Close(file);
}

TEST_F(PakFileAccessTest, ReadDescramblesEveryOffsetAndLength)
{
    std::string bytes(100, '\0');
    // 37 is odd, so the 100 values all differ modulo 256, and a byte taken from a wrong offset
    // cannot look right by chance.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 37 + 11);
    Mount({{"pattern.bin", bytes}});
    PakFile* file = mPak.Open("pattern.bin", "rb");
    char buffer[128];
    // Offset 100 is the end itself, and lengths run to 108, past the end from every offset. At
    // offset 95 a length of 9 gives 5 bytes.
    for (std::int32_t offset = 0; offset <= 100; ++offset) {
        for (std::size_t length = 0; length <= 110; length += 3) {
            mPak.Seek(file, offset, 0);
            const std::size_t got = mPak.Read(buffer, 1, length, file);
            ASSERT_EQ(got, std::min<std::size_t>(length, 100 - offset));
            ASSERT_EQ(std::string(buffer, got), bytes.substr(offset, got)) << offset << "+" << length;
        }
    }
    mPak.Close(file);
}

TEST_F(PakFileAccessTest, CharactersSkipCarriageReturnsButReadDoesNot)
{
    Mount({{"crlf.txt", std::string("a\r\nb", 4)}});
    PakFile* file = mPak.Open("crlf.txt", "rb");
    EXPECT_EQ(mPak.GetChar(file), 'a');
    // The second call passes over '\r' and returns the '\n' after it, so three characters come out
    // of four bytes. The Read after the rewind still gives all four.
    EXPECT_EQ(mPak.GetChar(file), '\n');
    EXPECT_EQ(mPak.GetChar(file), 'b');
    EXPECT_EQ(mPak.GetChar(file), -1);
    EXPECT_TRUE(mPak.AtEnd(file));
    mPak.Seek(file, 0, 0);
    EXPECT_EQ(ReadAll(mPak, file), std::string("a\r\nb", 4));
    mPak.Close(file);
}

TEST_F(PakFileAccessTest, UngetCharStepsBackButNotBeforeTheStart)
{
    Mount({{"ab.txt", "ab"}});
    PakFile* file = mPak.Open("ab.txt", "rb");
    // At position 0 there is nothing to step back over: the call still returns its character, but
    // the position stays 0.
    EXPECT_EQ(mPak.UngetChar('x', file), 'x');
    EXPECT_EQ(mPak.Tell(file), 0);
    EXPECT_EQ(mPak.GetChar(file), 'a');
    EXPECT_EQ(mPak.GetChar(file), 'b');
    // Steps from 2 back to 1. The next GetChar reads the entry again and finds 'b', whatever
    // character was passed.
    mPak.UngetChar('z', file);
    EXPECT_EQ(mPak.GetChar(file), 'b'); // the character is not stored
    mPak.Close(file);
}

TEST_F(PakFileAccessTest, GetLineKeepsTheLineFeedAndDropsCarriageReturns)
{
    Mount({{"lines.txt", "abcdefg\n"}, {"crlf.txt", "one\r\ntwo"}});
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    PakFile* file = mPak.Open("lines.txt", "rb");
    // A size of 5 leaves room for 4 characters and the terminating NUL, so the line is split and
    // the position stops at 4. The next call goes on with the rest of the same line.
    ASSERT_EQ(mPak.GetLine(buffer, 5, file), buffer);
    EXPECT_STREQ(buffer, "abcd");
    EXPECT_EQ(mPak.Tell(file), 4);
    ASSERT_EQ(mPak.GetLine(buffer, 16, file), buffer);
    EXPECT_STREQ(buffer, "efg\n");
    // The buffer is filled again so that a write at the end of the entry would show: GetLine must
    // return null and leave the buffer as it was.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(mPak.GetLine(buffer, 16, file), nullptr);
    EXPECT_EQ(buffer[0], '#');
    mPak.Close(file);

    file = mPak.Open("crlf.txt", "rb");
    ASSERT_NE(mPak.GetLine(buffer, 16, file), nullptr);
    EXPECT_STREQ(buffer, "one\n");
    ASSERT_NE(mPak.GetLine(buffer, 16, file), nullptr);
    // The last line has no line feed, and none is added; that the text ended there is no failure.
    EXPECT_STREQ(buffer, "two");
    mPak.Close(file);
}

TEST_F(PakFileAccessTest, WideCharactersAreLittleEndianUnitsAndNeverPassTheEnd)
{
    // The length is given because the text holds NUL bytes. The units are 0x0041, 0x000D, which is
    // skipped, and 0x0442 from the bytes 0x42 0x04, followed by a single odd byte.
    Mount({{"wide.bin", std::string("A\0\r\0B\x04!", 7)}});
    PakFile* file = mPak.Open("wide.bin", "rb");
    EXPECT_EQ(mPak.GetWideChar(file), 0x0041);
    EXPECT_EQ(mPak.GetWideChar(file), 0x0442);
    EXPECT_EQ(mPak.GetWideChar(file), 0xFFFF); // one byte left
    // The lone byte is used up although no character comes of it; otherwise a loop waiting for
    // AtEnd would never finish.
    EXPECT_EQ(mPak.Tell(file), 7);
    EXPECT_TRUE(mPak.AtEnd(file));
    mPak.Close(file);

    // The same rules hold for a handle on a disk file: the carriage return unit is skipped and the
    // end gives 0xFFFF.
    mTemp.Write("wide_disk.bin", std::string("\r\0Z\0", 4));
    file = mPak.Open("wide_disk.bin", "rb");
    EXPECT_EQ(mPak.GetWideChar(file), 0x005A);
    EXPECT_EQ(mPak.GetWideChar(file), 0xFFFF);
    mPak.Close(file);
}

TEST_F(PakFileAccessTest, OpenHandleFollowsALaterMountThatShrinksTheEntry)
{
    Mount({{"data.bin", "0123456789"}}, "long.pak");
    PakFile* file = mPak.Open("data.bin", "rb");
    mPak.Seek(file, 8, 0);
    // The handle stays open at position 8 while the name it was opened by gets a new entry of 2
    // bytes. From here on its reads are measured against the new size, so 8 lies past the end.
    Mount({{"data.bin", "xy"}}, "short.pak");
    char buffer[8];
    EXPECT_EQ(mPak.Read(buffer, 1, sizeof buffer, file), 0u);
    EXPECT_EQ(mPak.GetChar(file), -1);
    EXPECT_TRUE(mPak.AtEnd(file));
    // One step back from 8 would be 7, still outside the entry, so the position is brought to its
    // end at 2.
    mPak.UngetChar('q', file);
    EXPECT_EQ(mPak.Tell(file), 2);
    mPak.Seek(file, 0, 0);
    EXPECT_EQ(ReadAll(mPak, file), "xy");
    mPak.Close(file);
}

TEST_F(PakFileAccessTest, ExistsAnyExtensionLooksPastNamesThatSortFirst)
{
    // '-' sorts before '.', so "img/a-b.png" comes before "img/a.png". A lookup for "img/a" that
    // looked only at the first name beginning with it would stop at the wrong entry.
    Mount({{"img/a-b.png", "1"}, {"img/a.png", "2"}, {"img/ab.jpg", "3"}, {"img/plain", "4"}, {"d.x/file", "5"}});
    // The extension may be replaced, missing in the name, or missing in the entry, as with
    // "img/plain". The stem must match whole, so "img/a-" and "d.x/fil" fail, and the dot in the
    // folder "d.x" starts no extension.
    const struct {
        const char* name;
        bool found;
    } cases[] = {
        {"img/a.jpg", true}, {"IMG\\A", true},     {"img/a-b.gif", true},  {"img/ab", true},   {"img/plain.png", true},
        {"img/a-", false},   {"img/b.png", false}, {"d.x/file.txt", true}, {"d.x/fil", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mPak.ExistsAnyExtension(c.name), c.found) << c.name;
}

TEST_F(PakFileAccessTest, SearchReportsArchiveMatchesThenTheDisk)
{
    Mount({{"data/a.png", "1"}, {"data/img01.png", "22"}, {"data/sub/x.png", "3"}, {"data/a.png.bak", "4"}});
    mTemp.Write("data/disk.png", "disk");
    mTemp.Write("data/a.png", "also on disk");

    std::vector<std::string> found = Search("data\\*.png");
    // The size is checked with an ASSERT because the iterators below step past the first two
    // names. "data/sub/x.png" lies deeper and "data/a.png.bak" ends differently, so neither is
    // among the matches.
    ASSERT_GE(found.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.begin() + 2), (std::vector<std::string>{"A.PNG", "IMG01.PNG"}));
    // The disk phase follows: a file in both places is reported twice.
    std::vector<std::string> disk(found.begin() + 2, found.end());
    // The disk lists its files in no fixed order, so they are sorted before comparing. Archive
    // names come in upper case, while disk names keep their own spelling.
    std::sort(disk.begin(), disk.end());
    EXPECT_EQ(disk, (std::vector<std::string>{"a.png", "disk.png"}));

    std::vector<std::uint32_t> attributes;
    found = Search("data/img*", &attributes);
    EXPECT_EQ(found, (std::vector<std::string>{"IMG01.PNG"}));

    attributes.clear();
    // "SUB" has no entry of its own: it follows from "data/sub/x.png" and is reported once, as a
    // folder. The disk's names come after these four and are not compared.
    found = Search("DATA\\*", &attributes);
    ASSERT_GE(found.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(found.begin(), found.begin() + 4),
              (std::vector<std::string>{"A.PNG", "A.PNG.BAK", "IMG01.PNG", "SUB"}));
    EXPECT_EQ(attributes[3], kPakFileAttributeDirectory);
    EXPECT_EQ(attributes[0], 0u);
}

TEST_F(PakFileAccessTest, SearchGoesOnPastAnEntryWithTheEmptyName)
{
    // A stored name of length 0 has the key "": the search must not take
    // it for a search that has not started and report it again.
    mTemp.Write("empty.pak", paktest::RawPak().Add("", "x").Add("b.txt", "y").Bytes());
    ASSERT_TRUE(mPak.MountArchive("empty.pak"));
    std::vector<std::string> names;
    PakFindData data;
    PakFindHandle* handle = mPak.FindFirst("*", &data);
    ASSERT_NE(handle, nullptr);
    // The limit of 10 ends the loop even if the search starts over each time. Fewer than 10 names
    // afterwards mean that it ended by itself.
    do
        names.push_back(data.cFileName);
    while (names.size() < 10 && mPak.FindNext(handle, &data));
    mPak.CloseFind(handle);
    // The archive's entries once each (its own name among them), then the
    // disk's few.
    ASSERT_GE(names.size(), 3u);
    EXPECT_LT(names.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"", "B.TXT", "EMPTY.PAK"}));
}

TEST_F(PakFileAccessTest, SearchFillsSizeAndTimeOfArchiveEntries)
{
    Kiln::PakWriter writer;
    ASSERT_TRUE(writer.AddFile("t.txt", "12345", PakFileTime{0x11, 0x22}));
    ASSERT_TRUE(writer.Write("t.pak"));
    ASSERT_TRUE(mPak.MountArchive("t.pak"));
    PakFindData data;
    // A value left over from before must not survive: the search has to write the high half of the
    // size even when it is 0.
    data.nFileSizeHigh = 99;
    PakFindHandle* handle = mPak.FindFirst("t*.txt", &data);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(data.cFileName, "T.TXT");
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    // The one time given to the writer fills both the last write time and the creation time; each
    // check looks at a different half of it.
    EXPECT_EQ(data.ftLastWriteTime.dwLowDateTime, 0x11u);
    EXPECT_EQ(data.ftCreationTime.dwHighDateTime, 0x22u);
    mPak.CloseFind(handle);
}

TEST_F(PakFileAccessTest, PatternWithoutStarFindsOnlyDiskFiles)
{
    Mount({{"data/a.png", "1"}, {"data/b.png", "2"}});
    // The entry exists under exactly this name, but a pattern without a star is not looked up in
    // the archive. The same kind of pattern finds "b.png" as soon as it is on disk.
    EXPECT_TRUE(Search("data/a.png").empty());
    mTemp.Write("data/b.png", "disk");
    EXPECT_EQ(Search("data/b.png"), (std::vector<std::string>{"b.png"}));
    PakFindData data;
    EXPECT_EQ(mPak.FindFirst("nothing*.here", &data), nullptr);
}

TEST_F(PakFileAccessTest, ForwardingUsesThePublishedInterfaceOrTheDisk)
{
    Mount({{"shared.txt", "from archive"}});
    mTemp.Write("Disk.txt", "from disk");
    {
        paktest::SharedPakScope published(&mPak);
        PakFile* file = Kiln::OpenPakOrDiskFile("SHARED.TXT", "rb");
        ASSERT_NE(file, nullptr);
        char buffer[32] = {};
        // The 12 bytes of "from archive" are fewer than the 32 asked for, and the zeroed buffer
        // ends the string.
        EXPECT_EQ(Kiln::ReadPakOrDisk(buffer, 1, sizeof buffer, file), 12u);
        EXPECT_STREQ(buffer, "from archive");
        EXPECT_TRUE(Kiln::AtEndPakOrDisk(file));
        EXPECT_EQ(Kiln::ClosePakOrDiskFile(file), 0);
    }
    {
        paktest::SharedPakScope none(nullptr);
        // With no interface published the archive is out of reach, though mPak still has it
        // mounted. The disk lookup goes on ignoring case, so "disk.txt" opens "Disk.txt".
        EXPECT_EQ(Kiln::OpenPakOrDiskFile("shared.txt", "rb"), nullptr);
        PakFile* file = Kiln::OpenPakOrDiskFile("disk.txt", "rb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->mEntry, nullptr);
        EXPECT_EQ(Kiln::ReadCharPakOrDisk(file), 'f');
        EXPECT_EQ(Kiln::UngetCharPakOrDisk('f', file), 'f');
        EXPECT_EQ(Kiln::SeekPakOrDisk(file, 0, 2), 0);
        // "from disk" has 9 bytes, so offset 0 from the end is position 9.
        EXPECT_EQ(Kiln::TellPakOrDisk(file), 9);
        EXPECT_EQ(Kiln::ClosePakOrDiskFile(file), 0);

        PakFindData data;
        PakFindHandle* handle = Kiln::FindFirstPakOrDisk("*.txt", data);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(data.cFileName, "Disk.txt");
        // "Disk.txt" is the one disk file that matches. The search being over does not release the
        // handle, which still has to be closed.
        EXPECT_FALSE(Kiln::FindNextPakOrDisk(handle, data));
        EXPECT_TRUE(Kiln::CloseFindPakOrDisk(handle));
    }
}

TEST_F(PakFileAccessTest, ThreadsReadDifferentHandlesAtOnce)
{
    std::string big(1 << 16, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7);
    Mount({{"big.bin", big}});
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int t = 0; t < 4; ++t) {
        // The threads share mPak without a lock, and each read goes through a handle of its own.
        // Results are counted, a match adding 1 and a mismatch 0, and checked once after the join:
        // 4 threads times 20 rounds make 80.
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round)
                good += ReadFile(mPak, "big.bin") == big;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(good.load(), 80);
}

} // namespace pak_file_access_test
