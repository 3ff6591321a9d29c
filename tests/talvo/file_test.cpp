/*
 * Checks file objects, path helpers, opening in a writable folder and whole-file saving against
 * real files in a test folder. The tests put files in place with plain helpers, run one operation,
 * then compare its result with the bytes on disk, the log text and the error record. A small fake
 * covers what the shared base class does without a disk. Several tests change state of the whole
 * process, namely the current folder, the environment, the executable path and a simulated write
 * failure. That state has to be back to normal before the next test starts.
 */
#include "talvo/File.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/posix/error.h"
#include "platform/posix/file.h"
#include "platform/posix/process.h"
#include "support/core_fixture.h"

namespace file_test {

using core_test::exists;
using core_test::read_file;
using core_test::write_file;

namespace {

class FileTest : public core_test::LogFixture {
 protected:
  // Returns a fresh string, so a pointer taken with c_str() is good within the same statement
  // only. Keep the string itself in a variable if the path is needed longer.
  std::string path(const std::string& name) const { return folder / name; }

  // Collects a whole file through repeated reads. The chunk size decides where one read stops and
  // the next begins, which is what the text mode cases vary. It must be above zero, or there is no
  // room to read into.
  std::string read_all(talvo::File& file, std::size_t chunk = 64) {
    std::string text;
    std::vector<char> buffer(chunk);
    for (;;) {
      const std::size_t n = file.read(buffer.data(), buffer.size());
      // Zero is the one sign of the end. A count below the chunk size is normal in text mode,
      // where two bytes "a\r" can come back as one character.
      if (n == 0) return text;
      text.append(buffer.data(), n);
    }
  }
};

}  // namespace

TEST_F(FileTest, OpeningAnOpenFileFailsWithoutTouchingDiskOrLog) {
  talvo::File file;
  ASSERT_TRUE(file.open(path("a.txt").c_str(), talvo::open_write));
  // Taken after the first open, because that open writes a log line itself. The refused open must
  // add nothing to this text.
  const std::string logged = log_text();
  EXPECT_FALSE(file.open(path("b.txt").c_str(), talvo::open_write));
  // Opening for writing creates a missing file, so its absence shows that the refusal came before
  // the disk was touched.
  EXPECT_FALSE(exists(path("b.txt")));
  EXPECT_EQ(log_text(), logged);
  EXPECT_EQ(file.mode(), talvo::open_write);
}

TEST_F(FileTest, OpenedFilesAreLoggedAtLevelFive) {
  talvo::File file;
  ASSERT_TRUE(file.open(path("a.txt").c_str(), talvo::open_write));
  EXPECT_EQ(log_text(), "[talvo.io] '" + path("a.txt") + "' file opened.\n");
  file.close();
  // The second open succeeds but must leave the log as it was, so the expected text below is still
  // the single line of the first open.
  talvo::get_log_settings("talvo.io")->disable(talvo::log_info_flag, 5);
  ASSERT_TRUE(file.open(path("a.txt").c_str(), talvo::open_read));
  EXPECT_EQ(log_text(), "[talvo.io] '" + path("a.txt") + "' file opened.\n");
}

TEST_F(FileTest, WriteAloneKeepsContentsAndTruncateEmpties) {
  write_file(path("a.txt"), "123456");
  {
    // The block ends the object's life, and so closes the file, before the contents are read back.
    talvo::File file;
    ASSERT_TRUE(file.open(path("a.txt").c_str(), talvo::open_write));
    // Plain write mode starts at position 0 and cuts nothing off. Three bytes over "123456"
    // therefore give "abc456".
    EXPECT_EQ(file.seek(0, talvo::seek_current), 0);
    EXPECT_EQ(file.write("abc", 3), 3u);
  }
  EXPECT_EQ(read_file(path("a.txt")), "abc456");
  {
    talvo::File file;
    ASSERT_TRUE(file.open(path("a.txt").c_str(), talvo::open_write | talvo::open_truncate));
    EXPECT_EQ(file.size(), 0u);
  }
  EXPECT_EQ(read_file(path("a.txt")), "");
  talvo::File created;
  // Reading may be combined with writing and truncation, and this combination also creates a
  // missing file.
  EXPECT_TRUE(created.open(path("new.txt").c_str(),
                           talvo::open_read | talvo::open_write | talvo::open_truncate));
  EXPECT_TRUE(exists(path("new.txt")));
}

TEST_F(FileTest, ModesOutsideTheTableFailAtOnce) {
  // Neither an empty mode nor the binary flag alone asks for access. Append and truncate are
  // refused with reading alone, they exclude each other, and append is refused together with read
  // and write.
  const int modes[] = {0,
                       talvo::open_binary,
                       talvo::open_read | talvo::open_append,
                       talvo::open_read | talvo::open_truncate,
                       talvo::open_write | talvo::open_append | talvo::open_truncate,
                       talvo::open_read | talvo::open_write | talvo::open_append};
  for (int mode : modes) {
    talvo::File file;
    // Clears what earlier calls left behind. A code of 0 after the refusal then shows that no
    // stale system error was copied into the record.
    platform::set_last_error(0);
    EXPECT_FALSE(file.open(path("m.txt").c_str(), mode)) << mode;
    EXPECT_FALSE(exists(path("m.txt"))) << mode;
    EXPECT_EQ(file.error_info().code, 0u) << mode;
  }
  // A refused mode is not logged either, so no log file has come into being in the test folder.
  EXPECT_FALSE(exists(path("game.log")));
}

TEST_F(FileTest, MissingFileForReadingFailsWithAWarning) {
  talvo::File file;
  // A missing file is a warning when opened for reading. The next test has the same system error
  // for writing, where it is logged as an error.
  EXPECT_FALSE(file.open(path("missing.txt").c_str(), talvo::open_read));
  EXPECT_EQ(file.error_info().code, static_cast<std::uint32_t>(ENOENT));
  EXPECT_EQ(file.mode(), 0);
  EXPECT_EQ(log_text(), "[talvo.io] warning: '" + path("missing.txt") +
                            "' open failed: " + platform::error_text(ENOENT) + "\n");
}

TEST_F(FileTest, FailedWriteOpenIsAnError) {
  talvo::File file;
  // Opening for writing creates a file but not the folders above it, so the missing "no/such" ends
  // in ENOENT.
  EXPECT_FALSE(file.open(path("no/such/folder.txt").c_str(), talvo::open_write));
  EXPECT_EQ(log_text(), "[talvo.io] error: '" + path("no/such/folder.txt") +
                            "' open failed: " + platform::error_text(ENOENT) + "\n");
}

TEST_F(FileTest, TextModeTurnsCarriageReturnLineFeedIntoLineFeed) {
  struct Case {
    std::string bytes;
    // Sets the read boundary. With chunk 2, "a\r\nb" splits between the carriage return and the
    // line feed, and with chunk 3 so does "ab\r\n".
    std::size_t chunk;
    // Just the carriage return directly before a line feed goes. A lone one stays, so "a\r\r\nb"
    // keeps its first and loses its second.
    std::string text;
  } cases[] = {
      {"a\r\nb", 64, "a\nb"},     {"a\rb\r", 64, "a\rb\r"},
      {"a\r\r\nb", 64, "a\r\nb"}, {"a\r\nb", 2, "a\nb"},  // the read ends on the carriage return
      {"ab\r\n", 3, "ab\n"},      {"x\r\ny\r\nz", 1, "x\ny\nz"},  // one byte at a time
      {"\r\n", 1, "\n"},
  };
  // The one-byte cases are the strictest. Dropping the carriage return and returning a count of 0
  // would look like the end to read_all, so that read has to go on and deliver the line feed.
  for (const Case& c : cases) {
    write_file(path("t.txt"), c.bytes);
    talvo::File file;
    ASSERT_TRUE(file.open(path("t.txt").c_str(), talvo::open_read));
    EXPECT_EQ(read_all(file, c.chunk), c.text) << c.bytes << " chunk " << c.chunk;
  }
}

TEST_F(FileTest, ReadEndingOnCarriageReturnLeavesTheLineFeedForTheNextRead) {
  write_file(path("t.txt"), "a\r\nb");
  talvo::File file;
  ASSERT_TRUE(file.open(path("t.txt").c_str(), talvo::open_read));
  char buffer[8];
  // The two bytes taken are "a\r". The carriage return is dropped because a line feed follows, so
  // one character comes back, and the line feed must not be lost with it.
  ASSERT_EQ(file.read(buffer, 2), 1u);
  EXPECT_EQ(buffer[0], 'a');
  ASSERT_EQ(file.read(buffer, 8), 2u);
  EXPECT_EQ(std::string(buffer, 2), "\nb");
}

TEST_F(FileTest, CtrlZEndsTextButNotBinary) {
  // The literal is split because a hex escape takes in all hex digits that follow, and "c" and "d"
  // are hex digits. The five bytes are a, b, 0x1a, c, d.
  write_file(path("z.txt"), std::string("ab\x1a"
                                        "cd",
                                        5));
  talvo::File text;
  ASSERT_TRUE(text.open(path("z.txt").c_str(), talvo::open_read));
  char buffer[8];
  EXPECT_EQ(text.read(buffer, 8), 2u);
  // The end is lasting: further reads keep returning 0 although "cd" still lies behind the mark.
  EXPECT_EQ(text.read(buffer, 8), 0u);
  EXPECT_EQ(text.read(buffer, 8), 0u);

  talvo::File binary;
  ASSERT_TRUE(binary.open(path("z.txt").c_str(), talvo::open_read | talvo::open_binary));
  // Binary mode gives 0x1a no meaning, so all five bytes arrive.
  EXPECT_EQ(read_all(binary), std::string("ab\x1a"
                                          "cd",
                                          5));
}

TEST_F(FileTest, AppendWritesLandAtTheEnd) {
  write_file(path("a.txt"), "start");
  talvo::File file;
  ASSERT_TRUE(file.open(path("a.txt").c_str(), talvo::open_write | talvo::open_append));
  EXPECT_EQ(file.write("1", 1), 1u);
  // The seek succeeds and reports 0, yet the next write still lands at the end. That gives
  // "start12" and not "2tart1".
  EXPECT_EQ(file.seek(0, talvo::seek_begin), 0);
  EXPECT_EQ(file.write("2", 1), 1u);
  file.close();
  EXPECT_EQ(read_file(path("a.txt")), "start12");
}

TEST_F(FileTest, AtEndStartsAtTheEnd) {
  write_file(path("a.txt"), "12345");
  talvo::File file;
  ASSERT_TRUE(
      file.open(path("a.txt").c_str(), talvo::open_read | talvo::open_write | talvo::open_at_end));
  // A seek by 0 from the current position is the way to ask for the position. Here it equals the
  // size, 5.
  EXPECT_EQ(file.seek(0, talvo::seek_current), 5);
}

TEST_F(FileTest, SeeksOutsideTheFileFailAndKeepThePosition) {
  write_file(path("a.txt"), "0123456789");
  talvo::File file;
  ASSERT_TRUE(file.open(path("a.txt").c_str(), talvo::open_read | talvo::open_binary));
  // Remembered after the successful open, so the last check can show that the failed seeks left
  // the error record alone.
  const std::uint32_t code = file.error_info().code;
  EXPECT_EQ(file.seek(4, talvo::seek_begin), 4);
  // In a file of 10 bytes this aims at 10 - 11 = -1, before the start. The next two also aim at
  // -1, the second as 4 - 5, and the one after them names an unknown origin.
  EXPECT_EQ(file.seek(-11, talvo::seek_end), -1);
  EXPECT_EQ(file.seek(-1, talvo::seek_begin), -1);
  EXPECT_EQ(file.seek(-5, talvo::seek_current), -1);
  EXPECT_EQ(file.seek(0, 3), -1);
  // Still 4 from the first seek, so a failed seek moves nothing.
  EXPECT_EQ(file.seek(0, talvo::seek_current), 4);
  // Position 0 is the lowest valid target: 10 - 10 = 0 succeeds where -11 failed.
  EXPECT_EQ(file.seek(-10, talvo::seek_end), 0);
  EXPECT_EQ(file.size(), 10u);
  EXPECT_EQ(file.error_info().code, code) << "seek must not touch the record";
}

TEST_F(FileTest, ClosingAnAttachedHandleLeavesItOpen) {
  talvo::File owner;
  ASSERT_TRUE(owner.open(path("a.txt").c_str(), talvo::open_write | talvo::open_truncate));
  talvo::File attached;
  // A refused handle leaves the object unattached, which is why the next attach on it can succeed.
  EXPECT_FALSE(attached.attach(talvo::File::invalid_handle, talvo::open_write));
  ASSERT_TRUE(attached.attach(owner.handle(), talvo::open_write | talvo::open_binary));
  // An object that already holds a handle takes no second one, just as an open file refuses
  // another open.
  EXPECT_FALSE(attached.attach(owner.handle(), talvo::open_write));
  EXPECT_EQ(attached.write("ab", 2), 2u);
  // Ends the use of the handle by this object without closing it in the system. A second close
  // finds nothing open and returns false.
  EXPECT_TRUE(attached.close());
  EXPECT_FALSE(attached.close());
  // Both objects write through one handle and so share its position. "cd" follows "ab" instead of
  // overwriting it.
  EXPECT_EQ(owner.write("cd", 2), 2u);
  EXPECT_TRUE(owner.close());
  EXPECT_EQ(read_file(path("a.txt")), "abcd");
}

TEST_F(FileTest, FileCanBeOpenedAgainAfterClose) {
  talvo::File file;
  ASSERT_TRUE(file.open(path("a.txt").c_str(), talvo::open_write));
  EXPECT_TRUE(file.close());
  // The mode is back to 0 after a close, and the next open may choose another one.
  EXPECT_EQ(file.mode(), 0);
  EXPECT_TRUE(file.open(path("a.txt").c_str(), talvo::open_read));
}

namespace {

// A file whose system close fails.
class FailingCloseFile : public talvo::AbstractFile {
 protected:
  // Succeeds without touching the disk, so any path will do and the tests see just the bookkeeping
  // of the base class.
  bool do_open(const char*, int) override { return true; }
  bool do_close() override { return false; }
  std::uint64_t do_size() override { return 0; }
  bool do_flush() override { return true; }
  std::size_t do_read(void*, std::size_t) override { return 0; }
  std::size_t do_write(const void*, std::size_t count) override { return count; }
  std::int64_t do_seek(std::int64_t, int) override { return 0; }
  const talvo::SystemErrorInfo& do_error_info() const override { return error_; }

 private:
  // Has to be a member, since do_error_info hands out a reference that must stay valid after the
  // call.
  talvo::SystemErrorInfo error_{EIO};
};

}  // namespace

TEST(AbstractFile, FailedCloseLeavesTheObjectClosed) {
  FailingCloseFile file;
  ASSERT_TRUE(file.open("x", talvo::open_write));
  // The failure is reported, but the object still counts as closed. If the mode stayed set, the
  // open below would be refused as a second open.
  EXPECT_FALSE(file.close());
  EXPECT_EQ(file.mode(), 0);
  EXPECT_TRUE(file.open("x", talvo::open_write));
}

// Only the mode matters here, not the disk, so the fake file is enough.
TEST(AbstractFile, FileBytesCountLineFeedsTwiceInTextMode) {
  FailingCloseFile text;
  ASSERT_TRUE(text.open("x", talvo::open_write));
  const std::string data = "a\nbc\n";
  // The data has 5 characters, 2 of them line feeds. Text mode counts each line feed as two bytes,
  // 5 + 2 = 7, while binary mode counts 5.
  EXPECT_EQ(text.file_bytes(data.data(), data.data() + data.size()), 7);
  FailingCloseFile binary;
  ASSERT_TRUE(binary.open("x", talvo::open_write | talvo::open_binary));
  EXPECT_EQ(binary.file_bytes(data.data(), data.data() + data.size()), 5);
  // The range ends before its second pointer, so two equal pointers mean no bytes.
  EXPECT_EQ(binary.file_bytes(data.data(), data.data()), 0);
}

TEST(SplitPath, TakesFolderNameAndExtension) {
  struct Case {
    const char* path;
    // Everything before the last separator, without that separator. It is empty both for "name"
    // and for "/game.log".
    const char* folder;
    const char* name;
    // Starts at the last dot of the last path part and includes it. "a.b.xml" gives ".xml", and
    // the dot in "dir.x/name" does not count.
    const char* extension;
  } cases[] = {
      {"data/levels/a.b.xml", "data/levels", "a.b", ".xml"},
      {"data\\levels\\a.xml", "data\\levels", "a", ".xml"},
      {".xml", "", "", ".xml"},
      {"name", "", "name", ""},
      {"dir.x/name", "dir.x", "name", ""},
      {"dir/", "dir", "", ""},
      {"", "", "", ""},
      {"/game.log", "", "game", ".log"},
  };
  for (const Case& c : cases) {
    const talvo::PathParts parts = talvo::split_path(c.path);
    EXPECT_EQ(parts.folder, c.folder) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.extension, c.extension) << c.path;
  }
}

TEST(PathHelpers, ExecutableNameAndTempFolderFitOrAreRefused) {
  platform::set_executable_path_override("/opt/game/run.bin");
  EXPECT_EQ(talvo::module_file_name(), "/opt/game/run.bin");
  char buffer[talvo::max_path];
  EXPECT_EQ(talvo::module_file_name(buffer), 17u);
  EXPECT_STREQ(buffer, "/opt/game/run.bin");
  // The path has 17 characters and needs 18 bytes with its terminating zero. A buffer that is one
  // byte short gives 0 and an empty string, not a cut-off path.
  char small[17];
  EXPECT_EQ(talvo::module_file_name(small, sizeof small), 0u);
  EXPECT_STREQ(small, "");
  // The override holds for the whole process, so it is cleared here. The query must then still
  // deliver a name.
  platform::set_executable_path_override("");
  EXPECT_FALSE(talvo::module_file_name().empty());

  const std::string temp = talvo::temp_folder();
  ASSERT_FALSE(temp.empty());
  // The closing slash lets a caller append a file name directly.
  EXPECT_EQ(temp.back(), '/');
  EXPECT_EQ(talvo::temp_folder(buffer), temp.size());
  EXPECT_GE(talvo::page_size(), 4096u);
}

TEST_F(FileTest, ContentPathsResolveIgnoringCaseAndBackslashes) {
  std::filesystem::create_directories(path("Data/Levels"));
  write_file(path("Data/Levels/A.XML"), "<a/>");
  // Differs from the disk in case and separators below the test folder, whose own path keeps its
  // spelling.
  const std::string content = folder.path() + "\\data\\LEVELS\\a.xml";
  EXPECT_TRUE(talvo::file_exists(content.c_str()));
  EXPECT_TRUE(talvo::file_exists((folder.path() + "/data").c_str()));
  EXPECT_FALSE(talvo::file_exists((folder.path() + "\\data\\b.xml").c_str()));
  talvo::File file;
  ASSERT_TRUE(file.open(content.c_str(), talvo::open_read));
  EXPECT_EQ(read_all(file), "<a/>");
  talvo::File created;
  // "DATA" must lead to the existing "Data". The new file lands there, under the name as given.
  ASSERT_TRUE(created.open((folder.path() + "\\DATA\\new.txt").c_str(), talvo::open_write));
  EXPECT_TRUE(exists(path("Data/new.txt")));
}

TEST_F(FileTest, WritingTwiceKeepsThePreviousFileAsPrev) {
  // The file object dies at the end of each round. It has to, because a file still held open would
  // send the second round to a numbered name, as the next test shows.
  for (const char* text : {"first", "second"}) {
    talvo::File file;
    ASSERT_TRUE(talvo::open_in_writable_folder(file, path("game.log").c_str(),
                                               talvo::open_write | talvo::open_truncate));
    EXPECT_EQ(file.write(text, std::strlen(text)), std::strlen(text));
  }
  EXPECT_EQ(read_file(path("game.log")), "second");
  EXPECT_EQ(read_file(path("game.prev.log")), "first");
}

TEST_F(FileTest, LockedFileFallsBackToNumberedNames) {
  talvo::File holder;
  // Stays open for the whole test and so keeps save.log occupied.
  ASSERT_TRUE(holder.open(path("save.log").c_str(), talvo::open_write | talvo::open_truncate));
  ASSERT_EQ(holder.write("held", 4), 4u);

  talvo::File first;
  ASSERT_TRUE(talvo::open_in_writable_folder(first, path("save.log").c_str(),
                                             talvo::open_write | talvo::open_truncate));
  ASSERT_EQ(first.write("one", 3), 3u);
  // The files are read while still open, so the written bytes must have reached the system without
  // a close.
  EXPECT_EQ(read_file(path("save.log")), "held");
  // An occupied file is not moved aside to the .prev name. It stays where it is, and the new file
  // gets a number.
  EXPECT_FALSE(exists(path("save.prev.log")));
  EXPECT_EQ(read_file(path("save_1.log")), "one");
  // Going straight to "_1" is not worth a message. The retry line comes once "_1" is occupied too,
  // as for the second file below.
  EXPECT_EQ(log_text().find("can't create unique file"), std::string::npos);

  talvo::File second;
  ASSERT_TRUE(talvo::open_in_writable_folder(second, path("save.log").c_str(),
                                             talvo::open_write | talvo::open_truncate));
  EXPECT_TRUE(exists(path("save_2.log")));
  const std::string text = log_text();
  const std::string retry_line = "[] can't create unique file, trying again\n";
  const std::size_t retry = text.find(retry_line);
  EXPECT_NE(retry, std::string::npos) << text;
  // Searches on behind the first hit, so the retry line must occur exactly once.
  EXPECT_EQ(text.find(retry_line, retry + retry_line.size()), std::string::npos) << text;
}

TEST_F(FileTest, NumberedNamesCountInBaseThirtySix) {
  // Sized once and kept to the end, so the 40 files stay open and none of their names becomes free
  // again.
  std::vector<talvo::File> files(40);
  ASSERT_TRUE(files[0].open((folder / "n.txt").c_str(), talvo::open_write));
  for (std::size_t i = 1; i < files.size(); ++i)
    ASSERT_TRUE(
        talvo::open_in_writable_folder(files[i], (folder / "n.txt").c_str(), talvo::open_write));
  // File i gets the number i in base 36: 9 is "9", 10 is "a", 35 is "z", 36 is "10" and the last
  // one, 39 = 36 + 3, is "13".
  for (const char* name : {"n_1.txt", "n_9.txt", "n_a.txt", "n_z.txt", "n_10.txt", "n_13.txt"})
    EXPECT_TRUE(exists(folder / name)) << name;
}

TEST_F(FileTest, ReadingLooksIntoOneFolderOnly) {
  // The file exists in the current folder but not beside the executable.
  const auto old_cwd = std::filesystem::current_path();
  std::filesystem::create_directory(path("cwd"));
  write_file(path("cwd/settings.ini"), "x");
  std::filesystem::current_path(path("cwd"));
  talvo::File file;
  // The result is kept and checked after the old current folder is back, as that setting belongs
  // to the whole process.
  const bool opened = talvo::open_in_writable_folder(file, "settings.ini", talvo::open_read);
  std::filesystem::current_path(old_cwd);
  EXPECT_FALSE(opened);

  write_file(path("settings.ini"), "beside");
  // The same name is now found beside the executable. Using the same object also shows that the
  // failed attempt left it closed.
  EXPECT_TRUE(talvo::open_in_writable_folder(file, "settings.ini", talvo::open_read));
  file.close();
  // A path with a folder is looked for there only.
  EXPECT_FALSE(
      talvo::open_in_writable_folder(file, (path("cwd") + "/other.ini").c_str(), talvo::open_read));
}

TEST_F(FileTest, WritingWithoutFolderGoesBesideTheExecutable) {
  talvo::File file;
  ASSERT_TRUE(talvo::open_in_writable_folder(file, "crash.dmp", talvo::open_write));
  EXPECT_TRUE(exists(path("crash.dmp")));
  // The object still holds crash.dmp, so it refuses a second file here as it does in a plain open.
  EXPECT_FALSE(talvo::open_in_writable_folder(file, "again.dmp", talvo::open_write))
      << "file is open";
}

namespace {

// Points the executable into a folder below a plain file (unusable also for
// root), the data home at a folder of the test and the temporary folder at
// another; restores everything afterwards.
class Fallbacks {
 public:
  // The old current folder is stored before the body changes it. The places tried in turn are the
  // executable's folder, the data home, the temporary folder and the current folder.
  Fallbacks(const core_test::TempFolder& folder, bool data_usable)
      : cwd_(std::filesystem::current_path()) {
    core_test::write_file(folder / "blocker", "");
    std::filesystem::create_directory(folder / "data");
    std::filesystem::create_directory(folder / "tmp");
    // With data_usable false the data home is the plain file as well, so the search has to go on
    // to the temporary folder.
    environment_.set("XDG_DATA_HOME", data_usable ? folder / "data" : folder / "blocker");
    environment_.set("TMPDIR", folder / "tmp");
    platform::set_executable_path_override(folder / "blocker/game.bin");
    std::filesystem::create_directory(folder / "cwd");
    std::filesystem::current_path(folder / "cwd");
  }
  // Leaves the test folder before the fixture can remove it, since this object lives inside the
  // test body.
  ~Fallbacks() { std::filesystem::current_path(cwd_); }

 private:
  std::filesystem::path cwd_;
  core_test::EnvironmentOverride environment_;
};

}  // namespace

TEST_F(FileTest, FallsBackToAFolderInTheDataHome) {
  Fallbacks fallbacks(folder, true);
  talvo::File file;
  ASSERT_TRUE(
      talvo::open_in_writable_folder(file, "game.log", talvo::open_write | talvo::open_truncate));
  EXPECT_TRUE(exists(path("data/game/game.log")));
}

TEST_F(FileTest, TemporaryFallbackUsesAPrivateFolderAndRefusesLinks) {
  Fallbacks fallbacks(folder, false);
  const std::string mine = path("tmp/talvo-" + std::to_string(platform::user_id()));
  // A planted dangling link must not create its target.
  std::filesystem::create_directory(mine);
  // A new folder gets its rights from the process's umask and may be open to others. This makes it
  // private, as the fallback expects of a folder it uses.
  std::filesystem::permissions(mine, std::filesystem::perms::owner_all);
  std::filesystem::create_symlink(path("victim.txt"), mine + "/game.log");
  talvo::File file;
  ASSERT_TRUE(
      talvo::open_in_writable_folder(file, "game.log", talvo::open_write | talvo::open_truncate));
  EXPECT_FALSE(exists(path("victim.txt")));
  // The link occupies the name game.log, so the file goes to the next numbered name. The link is
  // neither followed nor moved aside.
  EXPECT_TRUE(exists(mine + "/game_1.log"));
  EXPECT_TRUE(std::filesystem::is_symlink(mine + "/game.log"));
}

TEST_F(FileTest, TemporaryFallbackRefusesAPlantedFolderLink) {
  Fallbacks fallbacks(folder, false);
  std::filesystem::create_directory(path("elsewhere"));
  std::filesystem::create_directory_symlink(
      path("elsewhere"), path("tmp/talvo-" + std::to_string(platform::user_id())));
  talvo::File file;
  ASSERT_TRUE(
      talvo::open_in_writable_folder(file, "game.log", talvo::open_write | talvo::open_truncate));
  EXPECT_FALSE(exists(path("elsewhere/game.log")));
  // With the private folder refused, the current folder is the last place left.
  EXPECT_TRUE(exists(path("cwd/game.log")));
}

TEST_F(FileTest, TemporaryFallbackCreatesItsFolderPrivately) {
  Fallbacks fallbacks(folder, false);
  talvo::File file;
  ASSERT_TRUE(
      talvo::open_in_writable_folder(file, "game.log", talvo::open_write | talvo::open_truncate));
  const std::string mine = path("tmp/talvo-" + std::to_string(platform::user_id()));
  EXPECT_TRUE(exists(mine + "/game.log"));
  const auto perms = std::filesystem::status(mine).permissions();
  // Masks out the owner's bits, as the rule concerns group and others: they must have no rights at
  // all.
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
}

TEST_F(FileTest, FailedOperationsAreLoggedAsErrors) {
  talvo::File file;
  ASSERT_TRUE(file.open(path("a.txt").c_str(),
                        talvo::open_read | talvo::open_write | talvo::open_truncate));
  talvo::log_file_stream()->flush();
  // The failure is tied to this one handle. The log can therefore still write the error line that
  // the test looks for.
  platform::set_write_failure_for_tests(ENOSPC, file.handle());
  EXPECT_EQ(file.write("abc", 3), 0u);
  // Turns the simulated failure off again before anything else is written.
  platform::set_write_failure_for_tests(0);
  EXPECT_EQ(file.error_info().code, static_cast<std::uint32_t>(ENOSPC));
  const std::string text = log_text();
  EXPECT_NE(text.find("[talvo.io] error: writing failed: " + platform::error_text(ENOSPC) + "\n"),
            std::string::npos)
      << text;
}

TEST_F(FileTest, SavingReplacesTheWholeFileAndLeavesNoTemporaryFile) {
  // Longer than the new contents on purpose: writing over it in place without cutting it would
  // leave old bytes behind "new".
  write_file(path("a.dat"), "old bytes, longer than the new ones");
  std::string error;
  ASSERT_TRUE(talvo::save_file_replacing(path("a.dat"), "new", error)) << error;
  EXPECT_EQ(read_file(path("a.dat")), "new");
  EXPECT_FALSE(exists(path("a.dat.tmp")));
  // "\" separates folders, and a missing file is made.
  std::filesystem::create_directories(path("sub"));
  ASSERT_TRUE(talvo::save_file_replacing(path("sub") + "\\b.dat", std::string(100000, 'x'), error));
  EXPECT_EQ(read_file(path("sub/b.dat")), std::string(100000, 'x'));
}

TEST_F(FileTest, AFailedSaveLeavesTheOldFileAndTellsTheStep) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    // The expected beginning of the error text, which names the step that failed: creating or
    // writing the temporary file, or replacing the target.
    const char* reason;
    bool target_is_folder;
    // Runs after the old file is in place, so the setup is not exposed to the failure it arms.
    std::function<void(const std::string& target)> prepare;
  };
  // The folders in the way are not empty, so they can be neither opened as a file nor replaced by
  // one.
  const Case cases[] = {
      {"the disk is full", "cannot write ", false,
       [](const std::string&) { platform::set_write_failure_for_tests(ENOSPC); }},
      {"a folder holds the temporary name", "cannot create ", false,
       [](const std::string& target) { fs::create_directories(target + ".tmp/x"); }},
      {"a folder holds the target's name", "cannot replace ", true, [](const std::string&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the last round. The folder left at the temporary name by the second case would
    // otherwise stop the third one too early.
    fs::remove_all(folder / "case");
    const std::string target = path("case/a.dat");
    if (c.target_is_folder) {
      fs::create_directories(target + "/inside");
    } else {
      fs::create_directories(path("case"));
      write_file(target, "old");
    }
    c.prepare(target);
    std::string error;
    EXPECT_FALSE(talvo::save_file_replacing(target, "new bytes", error));
    platform::set_write_failure_for_tests(0);
    // Searching backwards from position 0 can match at the start only, so this is a prefix test.
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
    if (c.target_is_folder)
      EXPECT_TRUE(fs::is_directory(target + "/inside"));
    else
      EXPECT_EQ(read_file(target), "old");
    // Asks for a regular file because in the second case a folder rightly still has this name.
    EXPECT_EQ(fs::is_regular_file(target + ".tmp"), false);
  }
  // The system's reason comes with the step.
  write_file(path("b.dat"), "old");
  platform::set_write_failure_for_tests(ENOSPC);
  std::string error;
  EXPECT_FALSE(talvo::save_file_replacing(path("b.dat"), "new", error));
  platform::set_write_failure_for_tests(0);
  EXPECT_EQ(error, "cannot write " + path("b.dat") + ".tmp (" + platform::error_text(ENOSPC) + ")");
}

}  // namespace file_test
