// Pak archives: name normalisation, the archive format, mounting, the
// packer and the shared interface.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "framework/pak/PakArchive.h"
#include "framework/pak/PakArchiveWriter.h"
#include "platform/posix/folders.h"
#include "support/ErrorLogCapture.h"
#include "support/framework/core/TempFolder.h"
#include "support/framework/pak/pak_fixture.h"

namespace pak_archive_test {

using paktest::RawPak;
using paktest::ReadFile;

namespace {

// GoogleTest builds a fresh fixture for each test, so each one starts with nothing mounted; a test
// that needs several independent mounts makes its own PakInterface objects instead.
class PakArchiveTest : public ::testing::Test {
protected:
    // Stores the bytes exactly as given, so a test can hand over a damaged or cut archive. The
    // full path comes back, ready for MountArchive, and a name used twice replaces the earlier
    // file.
    std::string WriteArchive(const std::string& name, const std::string& bytes)
    {
        mTemp.Write(name, bytes);
        return mTemp.Path(name);
    }
    // Builds the archive with the real PakWriter, so these tests cover writer and reader together.
    // The checks are EXPECT, since GoogleTest's ASSERT macros cannot be used in a function that
    // returns a value; after a failure the path is still returned and the mount in the calling
    // test fails too.
    std::string Pack(const std::string& name, const std::vector<std::pair<std::string, std::string>>& files,
                     std::uint8_t key = kPakDefaultKey)
    {
        Kiln::PakWriter writer(key);
        for (const auto& [file, data] : files)
            EXPECT_TRUE(writer.AddFile(file, data)) << writer.GetError();
        EXPECT_TRUE(writer.Write(mTemp.Path(name))) << writer.GetError();
        return mTemp.Path(name);
    }

    // Declared before mPak and therefore destroyed after it, so the interface goes while the
    // folder object that its archives lie in still exists.
    fwtest::TempFolder mTemp;
    PakInterface mPak;
};

} // namespace

TEST(PakArchive, NormalizePakPathGivesTheDirectoryKey)
{
    // Each ".." removes the component before it: "a\b\..\..\c" first loses "b\.." and then "a\..",
    // which leaves "C". With no component before it the ".." stays, as in "..\a", but after a
    // leading backslash it vanishes and the backslash is kept. A leading "." is not removed here,
    // so "./a.png" and "a.png" have different keys.
    const struct {
        const char* input;
        const char* key;
    } cases[] = {
        {"data/images//a.png", "DATA\\IMAGES\\A.PNG"},
        {"data\\sub\\..\\a.png", "DATA\\A.PNG"},
        {"sub\\..\\a.png", "A.PNG"},
        {"\\sub\\..\\a", "\\A"},
        {"./a.png", ".\\A.PNG"},
        {"a\\b\\..\\..\\c", "C"},
        {"\\..\\a", "\\A"},
        {"..\\a", "..\\A"},
        {"Mixed/Case.Txt", "MIXED\\CASE.TXT"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizePakPath(c.input), c.key) << c.input;
}

TEST(PakArchive, NormalizePakPathDropsTheCurrentFolder)
{
    // An absolute path below the current folder loses that prefix and its separator, which makes
    // it the same key as the relative path. The second path lies outside the folder and keeps its
    // leading separator, turned into a backslash.
    const std::string cwd = platform::current_folder();
    ASSERT_FALSE(cwd.empty());
    EXPECT_EQ(NormalizePakPath(cwd + "/data/a.png"), "DATA\\A.PNG");
    EXPECT_EQ(NormalizePakPath("/elsewhere-not-cwd/a.png"), "\\ELSEWHERE-NOT-CWD\\A.PNG");
}

TEST(PakArchive, NormalizePakPathKeepsALeadingBackslashWhateverTheCurrentFolder)
{
    // The current folder belongs to the whole process, so it is put back before the first check,
    // and a failing EXPECT cannot leave later tests running in the root folder.
    const std::filesystem::path before = std::filesystem::current_path();
    // In the root folder the prefix to drop is a single "/", the case where a leading separator
    // could be lost by mistake. "/data/a.png" is below the root and loses it, while the path
    // written with a leading backslash must keep it.
    std::filesystem::current_path("/");
    const std::string rooted = NormalizePakPath("\\sub\\..\\a");
    const std::string below = NormalizePakPath("/data/a.png");
    std::filesystem::current_path(before);
    EXPECT_EQ(rooted, "\\A");
    EXPECT_EQ(below, "DATA\\A.PNG");
}

TEST(PakArchive, NormalizePakPathBufferFormStopsAt255Characters)
{
    // The buffer takes 255 characters and the terminator, so 45 of the 300 are dropped.
    const std::string longName(300, 'a');
    char out[256];
    // With no zero byte in the buffer beforehand, the terminator that ends the compared string
    // must have been written by the call.
    std::memset(out, 'x', sizeof out);
    NormalizePakPath(longName.c_str(), out);
    EXPECT_EQ(std::string(out), std::string(255, 'A'));
    // The unlimited key of a long name never matches a stored name.
    EXPECT_EQ(NormalizePakPath(longName).size(), 300u);
}

TEST_F(PakArchiveTest, MountedFilesAreReadByAnyCaseAndSeparator)
{
    // The writer is given forward slashes but stores backslashes, which is the form that lookup
    // keys use.
    const std::string path = Pack("a.pak", {{"data/images/a.png", "PNGDATA"}, {"readme.txt", "hello"}});
    ASSERT_TRUE(mPak.MountArchive(path));
    EXPECT_EQ(ReadFile(mPak, "data/images/a.png"), "PNGDATA");
    EXPECT_EQ(ReadFile(mPak, "DATA\\Images\\A.PNG"), "PNGDATA");
    // The doubled separator collapses and "images/.." folds away, so this ends up as the same key
    // as the plain spelling.
    EXPECT_EQ(ReadFile(mPak, "data//images/../images/a.png"), "PNGDATA");
    EXPECT_EQ(ReadFile(mPak, "README.TXT"), "hello");
    // The map key is in upper case, while mName keeps the case of the stored name.
    EXPECT_EQ(mPak.GetDirectory().at("DATA\\IMAGES\\A.PNG").mName, "data\\images\\a.png");
}

TEST_F(PakArchiveTest, LaterArchiveWins)
{
    // Only data/a.png is in both archives, so one lookup shows which archive wins and the other
    // shows that mounting the second did not drop the rest of the first.
    const std::string first = Pack("first.pak", {{"data/a.png", "first"}, {"data/only_first.txt", "1"}});
    const std::string second = Pack("second.pak", {{"data/a.png", "second"}});
    ASSERT_TRUE(mPak.MountArchive(first));
    ASSERT_TRUE(mPak.MountArchive(second));
    EXPECT_EQ(ReadFile(mPak, "data/a.png"), "second");
    // The first archive stays mapped for the names only it holds.
    EXPECT_EQ(ReadFile(mPak, "data/only_first.txt"), "1");
    EXPECT_EQ(mPak.GetArchiveCount(), 2u);
}

TEST_F(PakArchiveTest, LaterRecordOfTheSameKeyWins)
{
    RawPak raw;
    // RawPak writes the records as they come, whereas PakWriter would replace or refuse a repeated
    // name. The four records make two keys, because "data\x.txt" and "Data\X.TXT" differ only in
    // case.
    raw.Add("DATA\\A.PNG", "one").Add("data\\x.txt", "x").Add("DATA\\A.PNG", "two").Add("Data\\X.TXT", "X!");
    ASSERT_TRUE(mPak.MountArchive(WriteArchive("dup.pak", raw.Bytes())));
    EXPECT_EQ(ReadFile(mPak, "data/a.png"), "two");
    EXPECT_EQ(ReadFile(mPak, "data/x.txt"), "X!");
    // The whole entry is replaced, not just its data: the stored spelling also comes from the last
    // record.
    EXPECT_EQ(mPak.GetDirectory().at("DATA\\X.TXT").mName, "Data\\X.TXT");
}

// Another tool's archive may hold a name twice: the mount names it once in
// the log, however many twins, and the last record is still read.
TEST_F(PakArchiveTest, TwinRecordsAreNamedOnceInTheLogWhenMounted)
{
    // Counts line ends, so a result of 1 means that the whole report is a single log line.
    const auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
    {
        RawPak raw;
        raw.Add("DATA\\A.PNG", "one").Add("data\\x.txt", "x").Add("DATA\\A.PNG", "two").Add("Data\\X.TXT", "X!");
        raw.Add("data\\only.txt", "o").Add("DATA\\A.PNG", "three");
        // The capture has to exist before the mount, since the warning is logged while the
        // directory is read.
        testsupport::ErrorLogCapture log(talvo::log_warning);
        const std::string path = WriteArchive("twins.pak", raw.Bytes());
        ASSERT_TRUE(mPak.MountArchive(path));
        const std::string text = log.Text();
        EXPECT_EQ(lines(text), 1) << text;
        EXPECT_NE(text.find("'" + path + "' holds 2 names in more than one record"), std::string::npos) << text;
        // Names are listed by their first spelling. "DATA\A.PNG" is spelled alike in its three
        // records, so only the count is given; the second name has another spelling, which is
        // added in brackets.
        EXPECT_NE(text.find("the last record of each is read: \"DATA\\A.PNG\" 3 times, \"data\\x.txt\" twice (also as "
                            "\"Data\\X.TXT\")\n"),
                  std::string::npos)
            << text;
        // A name with one record must not appear in the warning.
        EXPECT_EQ(text.find("only.txt"), std::string::npos) << text;
        EXPECT_EQ(ReadFile(mPak, "data/a.png"), "three");
        EXPECT_EQ(ReadFile(mPak, "data/x.txt"), "X!");
    }
    {
        RawPak raw;
        // This makes 4000 records under 2000 keys. The report spells out the first five names,
        // "f0" to "f4", and counts the others: 2000 - 5 = 1995. The line therefore stays short
        // however many twins there are.
        for (int i = 0; i < 2000; ++i)
            raw.Add("f" + std::to_string(i), "a").Add("F" + std::to_string(i), "b");
        testsupport::ErrorLogCapture log(talvo::log_warning);
        ASSERT_TRUE(mPak.MountArchive(WriteArchive("many.pak", raw.Bytes())));
        const std::string text = log.Text();
        EXPECT_EQ(lines(text), 1) << text;
        EXPECT_NE(text.find("holds 2000 names"), std::string::npos) << text;
        EXPECT_NE(text.find("\"f4\" twice (also as \"F4\"), and 1995 more\n"), std::string::npos) << text;
        // The cut in the report does not affect the mount: a name that the log leaves out is still
        // read from its last record.
        EXPECT_EQ(ReadFile(mPak, "f1999"), "b");
    }
    {
        RawPak raw;
        // Three records with three spellings: the first names the entry and both others are listed
        // after it.
        raw.Add("a.xml", "1").Add("A.xml", "2").Add("a.XML", "3");
        testsupport::ErrorLogCapture log(talvo::log_warning);
        ASSERT_TRUE(mPak.MountArchive(WriteArchive("three.pak", raw.Bytes())));
        EXPECT_NE(log.Text().find("\"a.xml\" 3 times (also as \"A.xml\", \"a.XML\")\n"), std::string::npos) << log.Text();
    }
    {
        RawPak raw;
        // Six records but five spellings, as "abc" comes twice. The count is of records, while the
        // list takes the first spelling and three more; "Abc" is the one left for "and in other
        // cases".
        for (const char* name : {"abc", "abC", "aBc", "aBC", "Abc", "abc"})
            raw.Add(name, name);
        testsupport::ErrorLogCapture log(talvo::log_warning);
        ASSERT_TRUE(mPak.MountArchive(WriteArchive("cases.pak", raw.Bytes())));
        EXPECT_NE(log.Text().find("\"abc\" 6 times (also as \"abC\", \"aBc\", \"aBC\" and in other cases)\n"),
                  std::string::npos)
            << log.Text();
    }
    {
        testsupport::ErrorLogCapture log(talvo::log_warning);
        // The two files share their last component but not their path, so their keys differ and
        // nothing is logged.
        ASSERT_TRUE(mPak.MountArchive(Pack("single.pak", {{"a.txt", "a"}, {"b/a.txt", "b"}})));
        EXPECT_EQ(log.Text(), "");
    }
}

TEST_F(PakArchiveTest, StoredNameWithSlashIsNeverFound)
{
    RawPak raw;
    // Mounting only changes the case of a stored name and leaves its slash alone, so the key is
    // "DATA/A.PNG". A lookup turns each slash into a backslash and asks for "DATA\A.PNG", which is
    // not there, even when the caller passes the key itself.
    raw.Add("data/a.png", "slash");
    ASSERT_TRUE(mPak.MountArchive(WriteArchive("slash.pak", raw.Bytes())));
    EXPECT_EQ(mPak.GetDirectory().count("DATA/A.PNG"), 1u);
    EXPECT_FALSE(mPak.IsInArchive("data/a.png"));
    EXPECT_FALSE(mPak.IsInArchive("DATA/A.PNG"));
}

TEST_F(PakArchiveTest, EmptyDirectoryMountsWithOnlyTheWholeArchiveEntry)
{
    // Besides its records, an archive gets one entry for itself, keyed by its file name in upper
    // case. That is why a directory of size 1 means no records here.
    const std::string path = WriteArchive("Empty.pak", RawPak().Bytes());
    ASSERT_TRUE(mPak.MountArchive(path));
    // An ASSERT, because the next line dereferences begin(), which an empty map does not allow.
    ASSERT_EQ(mPak.GetDirectory().size(), 1u);
    EXPECT_EQ(mPak.GetDirectory().begin()->first, "EMPTY.PAK");
}

TEST_F(PakArchiveTest, EmptyNameGivesTheEmptyKey)
{
    RawPak raw;
    // An empty stored name is accepted on mounting and keeps its data: the 8 bytes are the length
    // of "nameless". PakWriter refuses to write such a name.
    raw.Add("", "nameless");
    ASSERT_TRUE(mPak.MountArchive(WriteArchive("e.pak", raw.Bytes())));
    ASSERT_EQ(mPak.GetDirectory().count(""), 1u);
    EXPECT_EQ(mPak.GetDirectory().at("").mSize, 8);
}

TEST_F(PakArchiveTest, WholeArchiveEntryReadsTheArchiveItself)
{
    RawPak raw;
    raw.Add("a.txt", "abc");
    // The archive lies in a subfolder, yet it is opened as plain "whole.pak": the entry's key is
    // made from the file name without its folder.
    const std::string path = WriteArchive("sub/Whole.pak", raw.Bytes());
    ASSERT_TRUE(mPak.MountArchive(path));
    // The descrambled archive, and never a byte beyond its mapping.
    EXPECT_EQ(ReadFile(mPak, "whole.pak"), raw.Plain());
    PakFile* file = mPak.Open("WHOLE.PAK", "rb");
    ASSERT_NE(file, nullptr);
    // A seek to 1048576, far past the end, still returns 0, but the position stops at the size of
    // the archive. The read that follows finds nothing left and returns 0 instead of running past
    // the mapping.
    EXPECT_EQ(mPak.Seek(file, 1 << 20, 0), 0);
    EXPECT_EQ(mPak.Tell(file), static_cast<std::int32_t>(raw.Plain().size()));
    char c = 0;
    EXPECT_EQ(mPak.Read(&c, 1, 1, file), 0u);
    mPak.Close(file);
}

TEST_F(PakArchiveTest, MountingTheSameArchiveTwiceUsesTheSecondMapping)
{
    const std::string path = Pack("twice.pak", {{"a.txt", "A"}, {"b.txt", "B"}});
    ASSERT_TRUE(mPak.MountArchive(path));
    // Kept only for comparison. The first archive stays mounted, as the count of 2 shows, so the
    // second cannot have been given the same address.
    const PakArchive* first = mPak.GetDirectory().at("A.TXT").mArchive;
    ASSERT_TRUE(mPak.MountArchive(path));
    EXPECT_EQ(mPak.GetArchiveCount(), 2u);
    // Covers the entry for the archive itself as well as its files: every key was taken over by
    // the second mount.
    for (const auto& [key, entry] : mPak.GetDirectory())
        EXPECT_NE(entry.mArchive, first) << key;
    EXPECT_EQ(ReadFile(mPak, "b.txt"), "B");
}

TEST_F(PakArchiveTest, WrongMagicOrVersionIsRejectedAndUnmapped)
{
    ASSERT_TRUE(mPak.MountArchive(Pack("good.pak", {{"a.txt", "good"}})));
    // Two entries: a.txt and the archive itself.
    const auto before = mPak.GetDirectory().size();
    RawPak badVersion;
    // Both bad archives hold a valid record for a.txt, the name that the good archive also has. If
    // their records were read before the header was checked, the last lookup would return "bad".
    badVersion.Version(1).Add("a.txt", "bad");
    RawPak badMagic;
    badMagic.Magic(0x12345678).Add("a.txt", "bad");
    EXPECT_FALSE(mPak.MountArchive(WriteArchive("version.pak", badVersion.Bytes())));
    EXPECT_FALSE(mPak.MountArchive(WriteArchive("magic.pak", badMagic.Bytes())));
    EXPECT_EQ(mPak.GetArchiveCount(), 1u);
    EXPECT_EQ(mPak.GetDirectory().size(), before);
    // A refused archive must not leave behind the entry that stands for the whole file either.
    EXPECT_FALSE(mPak.IsInArchive("version.pak"));
    EXPECT_EQ(ReadFile(mPak, "a.txt"), "good");
}

TEST_F(PakArchiveTest, DamagedDirectoriesAreRejectedWholly)
{
    ASSERT_TRUE(mPak.MountArchive(Pack("good.pak", {{"a.txt", "good"}})));
    const auto before = mPak.GetDirectory().size();

    // As a signed 32-bit number 0xFFFFFFFB is -5. The bad record comes second, after a valid
    // a.txt, so an archive that was taken in record by record would already have replaced the good
    // a.txt when the fault is met.
    RawPak negative;
    negative.Add("a.txt", "x").Add(RawPak::Record{"b.txt", "", 0, 0, 0xFFFFFFFBu});
    // The record claims 1000 bytes while the file holds only 2 for it.
    RawPak beyondEnd;
    beyondEnd.Add("a.txt", "x").Add(RawPak::Record{"b.txt", "yy", 0, 0, 1000});
    // Each size is the largest positive 32-bit value, so neither is negative on its own. Together
    // they make 4294967294, which would wrap round to -2 in a signed 32-bit sum.
    RawPak hugeSize;
    hugeSize.Add(RawPak::Record{"a.txt", "", 0, 0, 0x7FFFFFFF}).Add(RawPak::Record{"b.txt", "", 0, 0, 0x7FFFFFFF});
    // The file's data is empty, so the end byte of the directory is the last byte of the archive
    // and pop_back removes exactly that. It is cut from the plain bytes, which are scrambled
    // afterwards in the table.
    std::string noEnd = RawPak().Add("a.txt", "").Plain();
    noEnd.pop_back(); // the end byte
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"negative size", negative.Bytes()},
        {"data beyond the end", beyondEnd.Bytes()},
        {"sizes adding up past 2 GB", hugeSize.Bytes()},
        {"no end byte", RawPak::Scramble(noEnd, kPakDefaultKey)},
    };
    // After each refusal the archive count, the directory size and the content of a.txt must be as
    // before, so a refused archive leaves no trace.
    for (const auto& c : cases) {
        EXPECT_FALSE(mPak.MountArchive(WriteArchive("bad.pak", c.bytes))) << c.what;
        EXPECT_EQ(mPak.GetArchiveCount(), 1u) << c.what;
        EXPECT_EQ(mPak.GetDirectory().size(), before) << c.what;
        EXPECT_EQ(ReadFile(mPak, "a.txt"), "good") << c.what;
    }
}

TEST_F(PakArchiveTest, TruncatedArchivesAreRejectedAtEveryLength)
{
    RawPak raw;
    raw.Add("data\\first.txt", "0123456789").Add("second.bin", std::string(40, '\x0D'));
    const std::string bytes = raw.Bytes();
    // Runs through every proper prefix, from no bytes to one byte short. The last of these loses
    // only the final data byte of second.bin and must still be refused.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        PakInterface pak;
        EXPECT_FALSE(pak.MountArchive(WriteArchive("cut.pak", bytes.substr(0, length)))) << length;
        EXPECT_TRUE(pak.GetDirectory().empty()) << length;
    }
    // The complete bytes do mount, which shows that the refusals above come from the cut and not
    // from the archive itself.
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive(WriteArchive("cut.pak", bytes)));
    EXPECT_EQ(ReadFile(pak, "second.bin"), std::string(40, '\x0D'));
}

TEST_F(PakArchiveTest, MissingOrEmptyFileMountsNothing)
{
    EXPECT_FALSE(mPak.MountArchive(mTemp.Path("missing.pak")));
    EXPECT_FALSE(mPak.MountArchive(WriteArchive("zero.pak", "")));
    // Without a name, Path gives the folder itself, so this tries to mount a folder.
    EXPECT_FALSE(mPak.MountArchive(mTemp.Path()));
    EXPECT_EQ(mPak.GetArchiveCount(), 0u);
    EXPECT_TRUE(mPak.GetDirectory().empty());
}

// The start-up tells an archive that is not there (no error) from one that
// is there but cannot be used (the reason goes into the box that ends the
// program).
TEST_F(PakArchiveTest, MountingSaysWhyAnArchiveThatIsThereCannotBeUsed)
{
    // The data comes last and is 10 bytes long. Cutting 4 bytes leaves header and directory whole
    // but only 6 bytes of data, so the message can still name the file.
    const std::string whole = RawPak().Add("a.txt", "0123456789").Bytes();
    std::string cut = whole;
    cut.resize(cut.size() - 4);
    // A pipe nobody writes to: opening it must not wait for a writer.
    const std::string pipe = mTemp.Path("pipe.pak");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string random(5872, '\0');
    // A fixed seed gives the same bytes on every run. The arithmetic is unsigned, so its overflow
    // is well defined, and each character takes the eight bits from bit 16 upwards.
    std::uint32_t seed = 12345;
    for (char& c : random) {
        seed = seed * 214013u + 2531011u;
        c = static_cast<char>(seed >> 16);
    }
    // The reasons are compared in full, so a change of wording has to be made here too. Six bytes
    // end inside the header; twelve go past it but end inside the first record, which is numbered
    // 0.
    const struct {
        const char* what;
        std::string path;
        const char* reason; // empty: no damage reported
    } cases[] = {
        {"missing", mTemp.Path("missing.pak"), ""},
        {"missing folder", mTemp.Path("none/missing.pak"), ""},
        {"empty", WriteArchive("zero.pak", ""), "the file is empty"},
        {"a folder", mTemp.Path(), "a folder, not a file"},
        {"a pipe", pipe, "not a regular file"},
        {"a device", "/dev/null", "not a regular file"},
        {"a few bytes", WriteArchive("short.pak", "\x13\x99"), "not a pak archive"},
        {"random bytes", WriteArchive("random.pak", "\x13\x99 no archive at all"), "not a pak archive"},
        {"random bytes of a language archive's size", WriteArchive("xml_en.pak", random), "not a pak archive"},
        {"cut in the header", WriteArchive("head.pak", whole.substr(0, 6)), "the header is cut off"},
        {"cut in the directory", WriteArchive("record.pak", whole.substr(0, 12)), "directory record 0 is cut off"},
        {"cut in the data", WriteArchive("cut.pak", cut), "the data of 'a.txt' lies beyond the end of the file"},
    };
    for (const auto& c : cases) {
        // The string starts out filled, so the cases with an empty reason prove that MountArchive
        // clears it rather than leaving an older message for the caller to show.
        std::string damage = "left over";
        EXPECT_FALSE(mPak.MountArchive(c.path, damage)) << c.what;
        EXPECT_EQ(damage, c.reason) << c.what;
    }
    // A successful mount has to clear the string as well.
    std::string damage = "left over";
    EXPECT_TRUE(mPak.MountArchive(Pack("good.pak", {{"a.txt", "good"}}), damage));
    EXPECT_EQ(damage, "");
}

TEST_F(PakArchiveTest, ArchiveKeyIsASetting)
{
    const std::string path = Pack("keyed.pak", {{"a.txt", "keyed"}}, 0x5A);
    EXPECT_FALSE(mPak.MountArchive(path)); // the default key reads garbage
    // The key has to be set before the mount that needs it; the same file was refused one step
    // earlier.
    mPak.SetArchiveKey(0x5A);
    ASSERT_TRUE(mPak.MountArchive(path));
    EXPECT_EQ(ReadFile(mPak, "a.txt"), "keyed");
    // Every stored byte is scrambled, the header included.
    const std::string stored = mTemp.Read("keyed.pak");
    // The magic is stored with its low byte first, so the first byte of the file is that low byte
    // XORed with the key.
    EXPECT_EQ(static_cast<std::uint8_t>(stored[0]), (kPakMagic & 0xFF) ^ 0x5A);
}

TEST_F(PakArchiveTest, ArchivesKeepTheirOwnKey)
{
    const std::string plain = Pack("plain.pak", {{"a.txt", "default"}});
    const std::string keyed = Pack("keyed.pak", {{"b.txt", "keyed"}}, 0x11);
    ASSERT_TRUE(mPak.MountArchive(plain));
    // Changing the key concerns later mounts only. The first archive is read after the change and
    // must still give its own text.
    mPak.SetArchiveKey(0x11);
    ASSERT_TRUE(mPak.MountArchive(keyed));
    EXPECT_EQ(ReadFile(mPak, "a.txt"), "default");
    EXPECT_EQ(ReadFile(mPak, "b.txt"), "keyed");
}

TEST_F(PakArchiveTest, WriterRefusesNamesNoLookupCouldFind)
{
    Kiln::PakWriter writer;
    // Lookups fold "..", so such a name would be sought under another key than the stored one. The
    // others are an empty name, a leading, doubled or trailing separator, and a drive.
    for (const char* name : {"", "\\a.txt", "a\\\\b.txt", "a\\", "a\\..\\b.txt", "..", "c:\\a.txt"})
        EXPECT_FALSE(writer.AddFile(name, "x")) << name;
    // 255 characters is the longest name accepted, the same limit at which the buffer form of
    // NormalizePakPath stops.
    EXPECT_FALSE(writer.AddFile(std::string(256, 'n'), "x"));
    EXPECT_TRUE(writer.AddFile(std::string(255, 'n'), "x"));
    // Two dots within a component are ordinary characters; only a component that is ".." or begins
    // with it can be a problem.
    EXPECT_TRUE(writer.AddFile("dir/a..b.txt", "x"));
    EXPECT_EQ(writer.GetFileCount(), 2u);
}

TEST_F(PakArchiveTest, WriterReplacesARepeatedName)
{
    Kiln::PakWriter writer;
    ASSERT_TRUE(writer.AddFile("data/a.txt", "old"));
    // Slash and backslash give the same stored name, so this is a repeat and the later data
    // replaces the earlier. A name that differs in case is refused instead.
    ASSERT_TRUE(writer.AddFile("data\\a.txt", "new"));
    EXPECT_EQ(writer.GetFileCount(), 1u);
    std::string bytes;
    ASSERT_TRUE(writer.Build(bytes));
    ASSERT_TRUE(mPak.MountArchive(WriteArchive("r.pak", bytes)));
    EXPECT_EQ(ReadFile(mPak, "data/a.txt"), "new");
}

// Each case adds its names in order to a fresh writer; what the writer
// accepts must be found by a lookup under the name the author means, and
// what it refuses is named in its error and leaves the files before it
// untouched.
TEST_F(PakArchiveTest, WriterStoresNamesAsLookupsFindThemOrRefusesThem)
{
    // All files but the last only set the scene and must be accepted. Dropping "." components
    // comes before the comparison: "a/./b.txt" becomes "a/b.txt" and replaces it, so the count
    // stays 1, whereas "A/./B.txt" becomes "A/B.txt" and is refused as a twin by case. The name
    // with a NUL byte is given its length of 7, as it would otherwise end after "a".
    const struct {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files; // the last one is the case
        bool accepted;
        const char* found; // accepted: read back under this name
        const char* error; // refused: in the error with the name
        std::size_t count;
    } cases[] = {
        {"twins by case", {{"README", "upper"}, {"readme", "lower"}}, false, "README", "differ only in case", 1},
        {"twins by case in a folder",
         {{"Data/A.png", "1"}, {"data/a.PNG", "2"}},
         false,
         "data/a.png",
         "differ only in case",
         1},
        {"a leading '.'", {{"./dot.txt", "dot"}}, true, "dot.txt", "", 1},
        {"a '.' inside", {{"a/./b.txt", "b"}}, true, "a/b.txt", "", 1},
        {"a '.' inside, after the same name without",
         {{"a/b.txt", "first"}, {"a/./b.txt", "second"}},
         true,
         "a/b.txt",
         "",
         1},
        {"a '.' and case", {{"a/b.txt", "first"}, {"A/./B.txt", "second"}}, false, "a/b.txt", "differ only in case", 1},
        {"'..' alone", {{"..", "x"}}, false, nullptr, "'..' component", 0},
        {"'..' inside", {{"a/b/../c.txt", "x"}}, false, nullptr, "'..' component", 0},
        {"a component starting with '..'", {{"a/..b.txt", "x"}}, false, nullptr, "starting with '..'", 0},
        {"a first component starting with '..'", {{"..b.txt", "x"}}, true, "..b.txt", "", 1},
        {"'.' alone", {{".", "x"}}, false, nullptr, "'.' components alone", 0},
        {"a '.' at the end", {{"a/.", "x"}}, false, nullptr, "ending in a '.' component, which names a folder", 0},
        {"a '.' at the end beside the folder",
         {{"a/b.txt", "b"}, {"a\\.", "x"}},
         false,
         "a/b.txt",
         "ending in a '.' component, which names a folder",
         1},
        {"empty", {{"", "x"}}, false, nullptr, "empty file name", 0},
        {"a NUL byte", {{std::string("a\0b.txt", 7), "x"}}, false, nullptr, "NUL byte", 0},
        {"a drive after '.'", {{"./c:/a.txt", "x"}}, false, nullptr, "drive", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Kiln::PakWriter writer;
        // Written as i + 1 < size, so that the last file, the case itself, is left for the check
        // below.
        for (std::size_t i = 0; i + 1 < c.files.size(); ++i)
            ASSERT_TRUE(writer.AddFile(c.files[i].first, c.files[i].second)) << writer.GetError();
        const auto& [name, data] = c.files.back();
        EXPECT_EQ(writer.AddFile(name, data), c.accepted) << writer.GetError();
        EXPECT_EQ(writer.GetFileCount(), c.count);
        if (!c.accepted) {
            EXPECT_NE(writer.GetError().find(c.error), std::string::npos) << writer.GetError();
            // An empty name would be found in any text, and one with a NUL byte need not appear
            // literally, so neither is searched for in the error.
            if (!name.empty() && name.find('\0') == std::string::npos) {
                EXPECT_NE(writer.GetError().find(name), std::string::npos) << writer.GetError();
            }
        }
        std::string bytes;
        // A refused name must not spoil the writer: it still builds a mountable archive, even when
        // it holds no files at all.
        ASSERT_TRUE(writer.Build(bytes)) << writer.GetError();
        PakInterface pak;
        ASSERT_TRUE(pak.MountArchive(WriteArchive("names.pak", bytes)));
        // Every stored name is one a lookup finds.
        for (const auto& [key, entry] : pak.GetDirectory())
            EXPECT_EQ(NormalizePakPath(entry.mName), key) << entry.mName;
        // Null marks the refused cases where nothing was stored before. Otherwise an accepted case
        // reads back its own data and a refused one the data of the first file, which must have
        // survived.
        if (c.found) {
            EXPECT_EQ(ReadFile(pak, c.found), c.accepted ? data : c.files.front().second);
        }
    }
}

TEST_F(PakArchiveTest, WriterRefusesAFolderItCannotStoreWhole)
{
    // The test needs a file system that tells case apart; otherwise README and readme would be one
    // file on disk.
    Kiln::PakWriter twins;
    mTemp.Write("twins/docs/README", "upper");
    mTemp.Write("twins/docs/readme", "lower");
    EXPECT_FALSE(twins.AddFolder(mTemp.Path("twins")));
    EXPECT_NE(twins.GetError().find("docs/README and "), std::string::npos) << twins.GetError();
    EXPECT_NE(twins.GetError().find("docs/readme differ only in case"), std::string::npos) << twins.GetError();

    // Every spelling of a name is named, however many the folder holds.
    mTemp.Write("three/docs/README", "1");
    mTemp.Write("three/docs/ReadMe", "2");
    mTemp.Write("three/docs/readme", "3");
    mTemp.Write("three/docs/other", "4");
    Kiln::PakWriter three;
    EXPECT_FALSE(three.AddFolder(mTemp.Path("three")));
    // The spellings come in byte order, capitals before small letters, whatever order they were
    // created in. The file "other" has no twin and is not mentioned.
    EXPECT_EQ(three.GetError(), mTemp.Path("three/docs/README") + ", " + mTemp.Path("three/docs/ReadMe") + " and " +
                                    mTemp.Path("three/docs/readme") +
                                    " differ only in case: an archive's names ignore case, so it can hold only one "
                                    "of them");
    mTemp.Write("more/A/x", "1");
    mTemp.Write("more/a/X", "2");
    mTemp.Write("more/a/y", "3");
    mTemp.Write("more/b", "4");
    mTemp.Write("more/B", "5");
    // The whole path counts, so A/x and a/X clash although their folders differ in case too, while
    // a/y has no partner under A. Each clashing name forms a group, and the second is joined on
    // with "as do".
    Kiln::PakWriter more;
    EXPECT_FALSE(more.AddFolder(mTemp.Path("more")));
    EXPECT_EQ(more.GetError(), mTemp.Path("more/A/x") + " and " + mTemp.Path("more/a/X") + " differ only in case, as do " +
                                   mTemp.Path("more/B") + " and " + mTemp.Path("more/b") +
                                   ": an archive's names ignore case, so it can hold only one of each");
    // Files given one by one get the same report: A.xml was refused and not stored, yet the next
    // error still lists it among the spellings.
    Kiln::PakWriter given;
    ASSERT_TRUE(given.AddFile("a.xml", "1"));
    EXPECT_FALSE(given.AddFile("A.xml", "2"));
    EXPECT_FALSE(given.AddFile("a.XML", "3"));
    EXPECT_EQ(given.GetError(),
              "a.xml, A.xml and a.XML differ only in case: an archive's names ignore case, so it can hold only one of them");

    // "\\" in a disk name: the file is there, but the archive would read
    // the name as a folder and a file.
    mTemp.Write("slash/a\\b.txt", "x");
    Kiln::PakWriter slash;
    EXPECT_FALSE(slash.AddFolder(mTemp.Path("slash")));
    EXPECT_NE(slash.GetError().find("a\\b.txt: its name holds '\\'"), std::string::npos) << slash.GetError();
    // The rule also holds for a single file given by its path, and the refusal leaves the writer
    // empty.
    Kiln::PakWriter single;
    EXPECT_FALSE(single.AddDiskFileUnderItsName(mTemp.Path("slash/a\\b.txt")));
    EXPECT_NE(single.GetError().find("its name holds '\\'"), std::string::npos) << single.GetError();
    EXPECT_EQ(single.GetFileCount(), 0u);

    // Two disk files under one name; the same file twice is one.
    mTemp.Write("one/same.txt", "one");
    mTemp.Write("two/same.txt", "two");
    Kiln::PakWriter two;
    ASSERT_TRUE(two.AddDiskFileUnderItsName(mTemp.Path("one/same.txt"))) << two.GetError();
    // Another path to the same disk file, so it is no conflict and the count stays 1. The file in
    // the other folder would take the same stored name with different content and is refused.
    ASSERT_TRUE(two.AddDiskFileUnderItsName(mTemp.Path("one/./same.txt"))) << two.GetError();
    EXPECT_FALSE(two.AddDiskFileUnderItsName(mTemp.Path("two/same.txt")));
    EXPECT_NE(two.GetError().find("would both be stored as same.txt"), std::string::npos) << two.GetError();
    EXPECT_EQ(two.GetFileCount(), 1u);
}

// What is no file or folder in the folder (or a link to one) is refused with
// its name and never waited on; links to files and folders are followed.
TEST_F(PakArchiveTest, WriterRefusesWhatIsNoFileOrFolderWithoutWaiting)
{
    mTemp.Write("elsewhere/file.txt", "linked file");
    mTemp.Write("elsewhere/folder/in.txt", "linked folder");
    paktest::HeldPipe elsewhere(mTemp.Path("elsewhere/pipe"));
    ASSERT_TRUE(elsewhere.Ready());
    // The pipes and sockets made, held open while the writers look.
    std::vector<std::shared_ptr<void>> held;
    const auto hold = [&held](auto made) {
        // Asked before the move, because made is empty afterwards.
        const bool ready = made->Ready();
        held.push_back(std::move(made));
        return ready;
    };
    const struct {
        const char* what;
        std::function<bool(const std::string&)> make; // makes the entry "bad" at the path
        const char* reason;
    } cases[] = {
        {"a named pipe", [&](const std::string& at) { return hold(std::make_shared<paktest::HeldPipe>(at)); },
         ": it is a named pipe, not a file or a folder"},
        {"a socket", [&](const std::string& at) { return hold(std::make_shared<paktest::BoundSocket>(at)); },
         ": it is a socket, not a file or a folder"},
        {"a link to a named pipe",
         [&](const std::string& at) { return ::symlink(mTemp.Path("elsewhere/pipe").c_str(), at.c_str()) == 0; },
         ": it is a link to a named pipe, not to a file or a folder"},
        {"a link to a device", [](const std::string& at) { return ::symlink("/dev/null", at.c_str()) == 0; },
         ": it is a link to a character device, not to a file or a folder"},
        {"a link to nothing",
         [&](const std::string& at) { return ::symlink(mTemp.Path("elsewhere/none").c_str(), at.c_str()) == 0; },
         ": it is a link to nothing"},
        {"a link to itself", [](const std::string& at) { return ::symlink(at.c_str(), at.c_str()) == 0; },
         ": it is a link that loops"},
        {"a link in a loop of two",
         [](const std::string& at) {
             // Two links that point at each other, "bad" and "bad2". Both are in the folder, and
             // the expected error names "bad".
             return ::symlink((at + "2").c_str(), at.c_str()) == 0 && ::symlink(at.c_str(), (at + "2").c_str()) == 0;
         },
         ": it is a link that loops"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = mTemp.Path(std::string("kinds/") + c.what);
        // Each folder also holds an ordinary file, so the refusal can only be due to the entry
        // "bad".
        mTemp.Write(std::string("kinds/") + c.what + "/a.txt", "a");
        ASSERT_TRUE(c.make(folder + "/bad"));
        Kiln::PakWriter writer;
        EXPECT_FALSE(writer.AddFolder(folder));
        EXPECT_EQ(writer.GetError(), "cannot store " + folder + "/bad" + c.reason);
        Kiln::PakWriter single;
        // Adding the entry directly must fail just as it does through its folder.
        EXPECT_FALSE(single.AddDiskFileUnderItsName(folder + "/bad"));
        EXPECT_EQ(single.GetFileCount(), 0u);
    }
    // Root can read a file whatever its mode, so the check would fail there for no fault of the
    // writer.
    if (::geteuid() != 0) {
        mTemp.Write("unreadable/bad", "secret");
        ::chmod(mTemp.Path("unreadable/bad").c_str(), 0);
        Kiln::PakWriter writer;
        EXPECT_FALSE(writer.AddFolder(mTemp.Path("unreadable")));
        EXPECT_EQ(writer.GetError(), "cannot read " + mTemp.Path("unreadable/bad") + ": Permission denied");
    }

    // A file made a pipe after it was added is named as one when the
    // archive is written.
    mTemp.Write("turned/a.txt", "a");
    // AddFolder succeeds while a.txt is still an ordinary file. Build looks at the disk again, so
    // a change made in between is met there and has to give the same message, not a wait on the
    // pipe.
    Kiln::PakWriter turned;
    ASSERT_TRUE(turned.AddFolder(mTemp.Path("turned"))) << turned.GetError();
    ASSERT_EQ(::unlink(mTemp.Path("turned/a.txt").c_str()), 0);
    paktest::HeldPipe pipe(mTemp.Path("turned/a.txt"));
    ASSERT_TRUE(pipe.Ready());
    std::string built;
    EXPECT_FALSE(turned.Build(built));
    EXPECT_EQ(turned.GetError(),
              "cannot store " + mTemp.Path("turned/a.txt") + ": it is a named pipe, not a file or a folder");

    // A link back to a folder that holds it would lead round for ever.
    mTemp.Write("loop/sub/a.txt", "a");
    // The link is relative to its own folder, loop/sub, so ".." leads to loop, the folder being
    // packed.
    ASSERT_EQ(::symlink("..", mTemp.Path("loop/sub/up").c_str()), 0);
    Kiln::PakWriter loop;
    EXPECT_FALSE(loop.AddFolder(mTemp.Path("loop")));
    EXPECT_EQ(loop.GetError(), "cannot store " + mTemp.Path("loop/sub/up") + ": it is a link to a folder that holds it");

    // Links to a file and to a folder are packed as what they lead to.
    mTemp.Write("links/plain.txt", "plain");
    ASSERT_EQ(::symlink(mTemp.Path("elsewhere/file.txt").c_str(), mTemp.Path("links/file.txt").c_str()), 0);
    ASSERT_EQ(::symlink(mTemp.Path("elsewhere/folder").c_str(), mTemp.Path("links/folder").c_str()), 0);
    // Linked content is stored under the place and name of the link: elsewhere/folder/in.txt is
    // found as folder/in.txt.
    Kiln::PakWriter writer;
    ASSERT_TRUE(writer.AddFolder(mTemp.Path("links"))) << writer.GetError();
    std::string bytes;
    ASSERT_TRUE(writer.Build(bytes)) << writer.GetError();
    ASSERT_TRUE(mPak.MountArchive(WriteArchive("links.pak", bytes)));
    EXPECT_EQ(ReadFile(mPak, "file.txt"), "linked file");
    EXPECT_EQ(ReadFile(mPak, "folder/in.txt"), "linked folder");
    EXPECT_EQ(ReadFile(mPak, "plain.txt"), "plain");
}

// A folder that cannot be listed is named with the system's reason: here one
// whose path is longer than the system takes, which its folder's listing
// still shows as a folder.
TEST_F(PakArchiveTest, WriterSaysWhyAFolderCannotBeListed)
{
    // Only the beginning and end of the message are checked, since the path between them repeats
    // the same part to a depth that this test does not fix.
    const paktest::DeepFolder deep(mTemp.Path("deep"));
    ASSERT_TRUE(deep.Ready());
    Kiln::PakWriter writer;
    EXPECT_FALSE(writer.AddFolder(mTemp.Path("deep")));
    const std::string& error = writer.GetError();
    EXPECT_TRUE(error.starts_with("cannot list " + mTemp.Path("deep") + "/" + deep.Part() + "/")) << error;
    EXPECT_TRUE(error.ends_with("/" + deep.Part() + ": File name too long")) << error;
}

TEST_F(PakArchiveTest, WriterPacksAFolderWithFileTimes)
{
    mTemp.Write("content/images/a.png", "image");
    mTemp.Write("content/b.txt", "text");
    Kiln::PakWriter writer;
    ASSERT_TRUE(writer.AddFolder(mTemp.Path("content"))) << writer.GetError();
    ASSERT_TRUE(writer.Write(mTemp.Path("out.pak"))) << writer.GetError();
    // The temporary file beside the target must be gone once Write has succeeded.
    EXPECT_FALSE(std::filesystem::exists(mTemp.Path("out.pak.tmp")));
    ASSERT_TRUE(mPak.MountArchive(mTemp.Path("out.pak")));
    EXPECT_EQ(ReadFile(mPak, "images/a.png"), "image");
    EXPECT_EQ(ReadFile(mPak, "b.txt"), "text");
    // The exact time depends on when the test runs, so it is enough that the upper half of the
    // 64-bit file time is not zero, which shows that a time was stored.
    EXPECT_NE(mPak.GetDirectory().at("B.TXT").mFileTime.dwHighDateTime, 0u);
}

TEST(PakSharedInterface, FirstInterfaceIsPublishedAndADeletedOneIsWithdrawn)
{
    // The program already has a shared interface from its start-up. With the pointer set to null,
    // the next interface made finds the place free and publishes itself.
    paktest::SharedPakScope none(nullptr);
    auto first = std::make_unique<PakInterface>();
    EXPECT_EQ(Kiln::SharedPakInterfacePtr(), first.get());
    {
        // While one is published, a further interface neither takes its place when made nor clears
        // the pointer when destroyed at the end of the block.
        PakInterface second;
        EXPECT_EQ(Kiln::SharedPakInterfacePtr(), first.get());
    }
    EXPECT_EQ(Kiln::SharedPakInterfacePtr(), first.get());
    // Only the destruction of the published interface withdraws it, so the pointer is never left
    // on a deleted object.
    first.reset();
    EXPECT_EQ(Kiln::SharedPakInterfacePtr(), nullptr);
}

TEST(PakSharedInterface, StartupInterfaceExistsBeforeMain) { ASSERT_NE(StartupPakInterface, nullptr); }

} // namespace pak_archive_test
