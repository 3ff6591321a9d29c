/*
 * Checks folder creation, deletion, copying, moving, listing and the special folder queries
 * against a real folder tree. Each fixture test gets its own randomly named root, sets it up with
 * the standard library, calls one or more functions and looks at the disk again with the standard
 * library. Tests that change the current folder, the removal hook or the environment put the old
 * value back themselves. Many checks rely on a file system that tells upper from lower case.
 */
#include "talvo/Folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/posix/dirs.h"

namespace folder_test {

namespace fs = std::filesystem;

namespace {

// Replaces existing contents but creates no folders, so the parent must be there. The stream is a
// temporary and is closed by the end of the statement.
void write_text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A missing file also reads as an empty string, so a comparison with "" would not show that a file
// exists.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder under the system's temporary folder, removed afterwards.
class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("talvo-folder-" + std::to_string(random()));
    fs::create_directories(root_);
  }
  // Gives the owner full rights on the root before removing it. Errors go into a code instead of
  // an exception. Folders below the root are not opened up again, so a test that locks one must
  // unlock it.
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
  }

  // The argument must not start with a slash, because joining an absolute path would drop the
  // root. The result is a temporary, so its c_str() lasts for the one statement.
  std::string at(const std::string& relative) const { return (root_ / relative).string(); }

  fs::path root_;
};

// Changes the current folder for one test.
class CurrentFolder {
 public:
  // Stores the old folder before changing it. As a local of the test it goes back before TearDown
  // removes the root.
  explicit CurrentFolder(const fs::path& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~CurrentFolder() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

TEST_F(FolderTest, CreateFoldersMakesFolderPartOnly) {
  CurrentFolder here(root_);
  // The part after the last separator counts as a file name and is not created.
  EXPECT_TRUE(talvo::create_folders("a/b/c.txt"));
  EXPECT_TRUE(fs::is_directory(root_ / "a/b"));
  EXPECT_FALSE(fs::exists(root_ / "a/b/c.txt"));

  // A closing slash leaves no file name, so "c" becomes a folder too.
  EXPECT_TRUE(talvo::create_folders("a/b/c/"));
  EXPECT_TRUE(fs::is_directory(root_ / "a/b/c"));

  EXPECT_TRUE(talvo::create_folders("data\\saves\\game.sav"));
  EXPECT_TRUE(fs::is_directory(root_ / "data/saves"));
  EXPECT_FALSE(fs::exists(root_ / "data/saves/game.sav"));

  // The path is walked step by step: "x" is made on the way although ".." leaves it again at once.
  EXPECT_TRUE(talvo::create_folders("./x/../y/z.txt"));
  EXPECT_TRUE(fs::is_directory(root_ / "x"));
  EXPECT_TRUE(fs::is_directory(root_ / "y"));

  // Without a folder part there is nothing to create, which counts as success.
  EXPECT_TRUE(talvo::create_folders("plain.txt"));
}

TEST_F(FolderTest, CreateFoldersKeepsRootedPathsRooted) {
  // Losing the leading slash would build the folders below the current folder instead.
  EXPECT_TRUE(talvo::create_folders((at("p/q") + "/r.bin").c_str()));
  EXPECT_TRUE(fs::is_directory(root_ / "p/q"));
}

TEST_F(FolderTest, CreateFoldersPassesOverExistingAndFailsBelowFile) {
  fs::create_directories(root_ / "have/this");
  EXPECT_TRUE(talvo::create_folders(at("have/this/").c_str()));

  write_text(root_ / "file", "x");
  // "file" is a plain file, so nothing can be created below it. The call fails and must not
  // replace it.
  EXPECT_FALSE(talvo::create_folders(at("file/sub/name.txt").c_str()));
  EXPECT_TRUE(fs::is_regular_file(root_ / "file"));
}

TEST_F(FolderTest, CreateFoldersUsesExistingFoldersIgnoringCase) {
  fs::create_directories(root_ / "Data");
  EXPECT_TRUE(talvo::create_folders(at("data/Saves/slot.sav").c_str()));
  EXPECT_TRUE(fs::is_directory(root_ / "Data/Saves"));
  // The existing "Data" was used, so no second folder in the other spelling has appeared beside
  // it.
  EXPECT_FALSE(fs::exists(root_ / "data"));
}

TEST_F(FolderTest, DeleteTreeRemovesEverythingIncludingReadOnlyFiles) {
  fs::create_directories(root_ / "tree/a/b");
  write_text(root_ / "tree/top.txt", "1");
  write_text(root_ / "tree/a/b/deep.txt", "2");
  write_text(root_ / "tree/a/.hidden", "3");
  write_text(root_ / "tree/a/locked.txt", "4");
  fs::permissions(root_ / "tree/a/locked.txt", fs::perms::owner_read);

  // The name may end in a slash. The hidden and the read-only file must go as well, or their
  // folders could not be removed.
  EXPECT_TRUE(talvo::delete_tree((at("tree") + "/").c_str()));
  EXPECT_FALSE(fs::exists(root_ / "tree"));
}

TEST_F(FolderTest, DeleteTreeFailsForEmptyMissingOrFile) {
  EXPECT_FALSE(talvo::delete_tree(""));
  EXPECT_FALSE(talvo::delete_tree(nullptr));
  EXPECT_FALSE(talvo::delete_tree(at("missing").c_str()));
  write_text(root_ / "file", "x");
  // A plain file is no tree: it is refused and stays.
  EXPECT_FALSE(talvo::delete_tree(at("file").c_str()));
  EXPECT_TRUE(fs::exists(root_ / "file"));
}

TEST_F(FolderTest, DeleteTreeNeverFollowsLinksOutOfTheTree) {
  fs::create_directories(root_ / "outside/inner");
  write_text(root_ / "outside/keep.txt", "keep");
  write_text(root_ / "outside/inner/keep2.txt", "keep");
  fs::create_directories(root_ / "tree/sub");
  // The links cover folders at two depths, a file and a missing target. Each must go as an entry
  // of its own, without its target being entered.
  fs::create_directory_symlink(root_ / "outside", root_ / "tree/link");
  fs::create_directory_symlink(root_ / "outside/inner", root_ / "tree/sub/link2");
  fs::create_symlink(root_ / "outside/keep.txt", root_ / "tree/file_link");
  fs::create_symlink(root_ / "nowhere", root_ / "tree/broken");

  EXPECT_TRUE(talvo::delete_tree(at("tree").c_str()));
  // symlink_status looks at the entry itself, so a link left under this name would be noticed too.
  EXPECT_FALSE(fs::exists(fs::symlink_status(root_ / "tree")));
  EXPECT_EQ(read_text(root_ / "outside/keep.txt"), "keep");
  EXPECT_EQ(read_text(root_ / "outside/inner/keep2.txt"), "keep");

  // A tree named through a link is refused, and the target stays.
  fs::create_directory_symlink(root_ / "outside", root_ / "alias");
  EXPECT_FALSE(talvo::delete_tree(at("alias").c_str()));
  EXPECT_EQ(read_text(root_ / "outside/keep.txt"), "keep");
}

// Stands in for the removal of a file. It fails with EACCES for names that start with "stuck" and
// really deletes the others. Unlike file permissions, this works for root as well.
int refuse_stuck_files(int folder, const char* name) {
  if (std::strncmp(name, "stuck", 5) == 0) {
    errno = EACCES;
    return -1;
  }
  return ::unlinkat(folder, name, 0);
}

TEST_F(FolderTest, DeleteTreeWithUndeletableFileKeepsPathToIt) {
  fs::create_directories(root_ / "tree/keep/deeper");
  fs::create_directories(root_ / "tree/gone/sub");
  write_text(root_ / "tree/keep/deeper/stuck.txt", "s");
  write_text(root_ / "tree/keep/other.txt", "o");
  write_text(root_ / "tree/gone/sub/x.txt", "x");
  write_text(root_ / "tree/top.txt", "t");

  const auto previous = platform::set_remove_entry_hook(&refuse_stuck_files);
  const bool result = talvo::delete_tree(at("tree").c_str());
  // The hook applies to the whole process, so the old one is back before the first check.
  platform::set_remove_entry_hook(previous);

  EXPECT_FALSE(result);
  // One failure does not stop the run: the siblings are gone, and just the folders leading to the
  // stuck file remain because they are not empty.
  EXPECT_TRUE(fs::exists(root_ / "tree/keep/deeper/stuck.txt"));
  EXPECT_FALSE(fs::exists(root_ / "tree/keep/other.txt"));
  EXPECT_FALSE(fs::exists(root_ / "tree/gone"));
  EXPECT_FALSE(fs::exists(root_ / "tree/top.txt"));
}

TEST_F(FolderTest, FileTimeIsFileTimeCount) {
  // Zero stands for a missing file.
  EXPECT_EQ(talvo::file_time(at("missing").c_str()), 0u);

  write_text(root_ / "f", "x");
  // 2020-01-01 00:00:00 UTC plus 0.5 s
  const auto when =
      std::chrono::sys_seconds(std::chrono::seconds(1577836800)) + std::chrono::milliseconds(500);
  fs::last_write_time(root_ / "f", std::chrono::file_clock::from_sys(when));
  // Counts steps of 100 ns since 1601. 1577836800 + 11644473600 = 13222310400 seconds, times
  // 10000000, plus 5000000 for the half second.
  EXPECT_EQ(talvo::file_time(at("f").c_str()), 132223104005000000ull);
}

TEST_F(FolderTest, DeleteFile) {
  write_text(root_ / "f.txt", "x");
  // The name is found in spite of its case. The second delete fails because the file is gone, and
  // a folder is refused.
  EXPECT_TRUE(talvo::delete_file(at("F.TXT").c_str()));
  EXPECT_FALSE(fs::exists(root_ / "f.txt"));
  EXPECT_FALSE(talvo::delete_file(at("f.txt").c_str()));
  fs::create_directory(root_ / "dir");
  EXPECT_FALSE(talvo::delete_file(at("dir").c_str()));
  EXPECT_TRUE(fs::is_directory(root_ / "dir"));
}

TEST_F(FolderTest, CopyFileCreatesFoldersAndHonoursOverwrite) {
  write_text(root_ / "src.txt", "source");
  // Creates the missing folders of the target. The copy also takes over the write time of the
  // source, as the next check shows.
  EXPECT_TRUE(talvo::copy_file(at("src.txt").c_str(), at("new/dir/dst.txt").c_str(), false));
  EXPECT_EQ(read_text(root_ / "new/dir/dst.txt"), "source");
  EXPECT_EQ(talvo::file_time(at("src.txt").c_str()),
            talvo::file_time(at("new/dir/dst.txt").c_str()));

  write_text(root_ / "other.txt", "other");
  // Without the overwrite flag an existing target makes the copy fail and keeps its contents.
  EXPECT_FALSE(talvo::copy_file(at("other.txt").c_str(), at("new/dir/dst.txt").c_str(), false));
  EXPECT_EQ(read_text(root_ / "new/dir/dst.txt"), "source");
  EXPECT_TRUE(talvo::copy_file(at("other.txt").c_str(), at("new/dir/dst.txt").c_str(), true));
  EXPECT_EQ(read_text(root_ / "new/dir/dst.txt"), "other");

  // Onto itself: refused, the data stays.
  EXPECT_FALSE(talvo::copy_file(at("src.txt").c_str(), at("src.txt").c_str(), true));
  EXPECT_EQ(read_text(root_ / "src.txt"), "source");
  EXPECT_FALSE(talvo::copy_file(at("missing").c_str(), at("x").c_str(), true));
  // A missing source must not leave an empty target behind.
  EXPECT_FALSE(fs::exists(root_ / "x"));
}

TEST_F(FolderTest, MoveFileCreatesFoldersAndNeverReplaces) {
  write_text(root_ / "a.txt", "a");
  EXPECT_TRUE(talvo::move_file(at("a.txt").c_str(), at("to/here/b.txt").c_str()));
  EXPECT_FALSE(fs::exists(root_ / "a.txt"));
  EXPECT_EQ(read_text(root_ / "to/here/b.txt"), "a");

  write_text(root_ / "c.txt", "c");
  // There is no overwrite flag here: an existing target makes the move fail, and both files keep
  // their contents.
  EXPECT_FALSE(talvo::move_file(at("c.txt").c_str(), at("to/here/b.txt").c_str()));
  EXPECT_EQ(read_text(root_ / "c.txt"), "c");
  EXPECT_EQ(read_text(root_ / "to/here/b.txt"), "a");

  EXPECT_FALSE(talvo::move_file(at("missing").c_str(), at("to/m.txt").c_str()));
}

TEST_F(FolderTest, KeepingAsideNumbersTheCopiesAndNeverReplacesOne) {
  for (const char* text : {"first", "second", "third"}) {
    // Each move frees the name, so the next round writes a new file and finds the earlier copies
    // in place.
    write_text(root_ / "list.dat", text);
    talvo::move_aside(at("list.dat"), ".bad");
  }
  EXPECT_FALSE(fs::exists(root_ / "list.dat"));
  EXPECT_EQ(read_text(root_ / "list.dat.bad"), "first");
  // The first copy has no number and counting goes on with 2, so the names are .bad, .bad2, .bad3.
  EXPECT_EQ(read_text(root_ / "list.dat.bad2"), "second");
  EXPECT_EQ(read_text(root_ / "list.dat.bad3"), "third");

  write_text(root_ / "x.dat", "x");
  // Returns the new path, or an empty string if nothing was put aside.
  EXPECT_EQ(talvo::move_aside(at("x.dat"), ".old"), at("x.dat.old"));
  EXPECT_EQ(talvo::move_aside(at("missing.dat"), ".old"), "");
  EXPECT_FALSE(fs::exists(root_ / "missing.dat.old"));

  // A copy leaves the file in place.
  write_text(root_ / "y.dat", "y");
  EXPECT_EQ(talvo::copy_aside(at("y.dat"), ".old"), at("y.dat.old"));
  EXPECT_EQ(talvo::copy_aside(at("y.dat"), ".old"), at("y.dat.old2"));
  EXPECT_EQ(read_text(root_ / "y.dat"), "y");
  EXPECT_EQ(read_text(root_ / "y.dat.old2"), "y");
  EXPECT_EQ(talvo::copy_aside(at("missing.dat"), ".old"), "");

  // A folder that takes no new names keeps the file where it is.
  fs::create_directories(root_ / "locked");
  write_text(root_ / "locked/y.dat", "y");
  // Without write permission the folder accepts no renaming, even though the file in it may be
  // read.
  fs::permissions(root_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  if (::access((root_ / "locked").c_str(), W_OK) != 0) {  // not so for root
    EXPECT_EQ(talvo::move_aside(at("locked/y.dat"), ".old"), "");
    EXPECT_EQ(read_text(root_ / "locked/y.dat"), "y");
  }
  // Needed for the cleanup, which could not delete the file from a locked folder.
  fs::permissions(root_ / "locked", fs::perms::owner_all);
}

TEST(FolderWildcards, WindowsRules) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // The whole name must match, ignoring case, and "?" takes one character. A closing ".*" also
  // matches no extension at all, so "*.*" takes "readme" and "a.b.*" takes "a.b". In "aXbYbZc" the
  // stars of "a*b*c" may take up "X" and "YbZ".
  const Case cases[] = {
      {"*.*", "readme", true},      {"*.*", "a.b.c", true},        {"*.*", ".", true},
      {"*.*", "..", true},          {"*", "anything", true},       {"*.txt", "A.TXT", true},
      {"*.TXT", "a.txt", true},     {"*.txt", "a.txt.bak", false}, {"?.txt", "ab.txt", false},
      {"?.txt", "b.txt", true},     {"readme.*", "README", true},  {"readme.*", "readme.md", true},
      {"read*me", "readme", true},  {"a*b*c", "aXbYbZc", true},    {"a*b*c", "aXbYc_", false},
      {"name", "NAME", true},       {"name", "names", false},      {"", "", true},
      {"a.b.*", "a.b", true},       {"*.txt.*", "a.txt", true},    {"*.txt.*", "a.bin", false},
      {"readme.*", "readm", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(talvo::wildcard_match(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
  }
}

// Keeps the order of delivery, so the comparisons below check the sorting as well.
std::vector<std::string> names(const talvo::FileFinder& finder) {
  std::vector<std::string> out;
  for (auto it = finder.begin(); it != finder.end(); ++it) out.push_back(it->name);
  return out;
}

TEST_F(FolderTest, FileFinderDeliversByFilter) {
  write_text(root_ / "a.txt", "12345");
  write_text(root_ / "B.TXT", "");
  write_text(root_ / "readme", "");
  fs::create_directory(root_ / "sub");
  const std::string all = at("*.*");

  using F = talvo::FileFinder;
  // Names come in byte order: dots first, then "B.TXT" before "a.txt", because capitals precede
  // small letters. "." and ".." count as folders.
  EXPECT_EQ(names(F(all, F::everything)),
            (std::vector<std::string>{".", "..", "B.TXT", "a.txt", "readme", "sub"}));
  EXPECT_EQ(names(F(all, F::files)), (std::vector<std::string>{"B.TXT", "a.txt", "readme"}));
  EXPECT_EQ(names(F(all, F::folders)), (std::vector<std::string>{".", "..", "sub"}));
  EXPECT_EQ(names(F(at("*.txt"), F::files)), (std::vector<std::string>{"B.TXT", "a.txt"}));
  // A filter of 0 lets nothing through, even though the pattern matches.
  EXPECT_TRUE(names(F(all, 0)).empty());

  F finder(at("A.*"), F::files);
  auto it = finder.begin();
  ASSERT_TRUE(it != finder.end());
  EXPECT_EQ(it->name, "a.txt");
  EXPECT_EQ(it->size, 5u);
  EXPECT_FALSE(it->is_folder());
  // The folder comes without the pattern and without a closing separator.
  EXPECT_EQ(it.folder(), root_.string());
  EXPECT_GT(it->time_write, 0);

  // A pattern without wildcards names the folder itself, so the entry is "sub" and not its
  // contents.
  F sub(at("sub"), F::everything);
  ASSERT_TRUE(sub.begin() != sub.end());
  EXPECT_TRUE(sub.begin()->is_folder());
}

TEST_F(FolderTest, FileFinderWithoutMatchIsEmpty) {
  using F = talvo::FileFinder;
  F none(at("*.png"), F::everything);
  EXPECT_FALSE(none.found());
  EXPECT_FALSE(none.begin() != none.end());

  // A missing folder is simply an empty result, as is a pattern without a match.
  F missing(at("nowhere/*.*"), F::everything);
  EXPECT_FALSE(missing.begin() != missing.end());

  // Only folders match, but files are asked for.
  fs::create_directory(root_ / "only");
  F folders_only(at("only"), F::files);
  // found() speaks of the pattern before the filter is applied. It can be true while the iteration
  // delivers nothing, so it does not replace the comparison with end().
  EXPECT_TRUE(folders_only.found());
  EXPECT_FALSE(folders_only.begin() != folders_only.end());
}

TEST_F(FolderTest, FileFinderResolvesFolderIgnoringCase) {
  fs::create_directories(root_ / "Data/Levels");
  write_text(root_ / "Data/Levels/one.xml", "");
  talvo::FileFinder finder(at("data\\levels\\*.XML"), talvo::FileFinder::files);
  // The delivered name has the spelling on disk, not that of the pattern.
  EXPECT_EQ(names(finder), std::vector<std::string>{"one.xml"});
}

TEST_F(FolderTest, CurrentFolder) {
  CurrentFolder here(root_);
  char buffer[talvo::max_path];
  const std::size_t n = talvo::current_folder(buffer);
  EXPECT_EQ(std::string(buffer, n), fs::current_path().string());

  // Filled beforehand, to show that a buffer that is too small is emptied and does not keep its
  // old text.
  char tiny[4] = "old";
  EXPECT_EQ(talvo::current_folder(tiny, sizeof tiny), 0u);
  EXPECT_STREQ(tiny, "");
}

TEST_F(FolderTest, SpecialFolders) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied because the pointer from getenv may become invalid once the variable is set. Later
  // "old" is used just to tell whether the variable existed.
  const std::string saved = old ? old : "";
  ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
  EXPECT_EQ(talvo::special_folder(talvo::CSIDL_APPDATA), root_.string());
  EXPECT_EQ(talvo::app_data_folder(), root_.string());
  ::setenv("XDG_DATA_HOME", (root_.string() + "/" + std::string(300, 'x')).c_str(), 1);
  // A path longer than the limit is refused with an empty string instead of being cut.
  EXPECT_EQ(talvo::app_data_folder(), "");
  // A variable that was not set before is removed again, since setting it to an empty string would
  // not be the same state.
  if (old) {
    ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
  EXPECT_EQ(talvo::special_folder(0x7777), "");
}

TEST(FolderShortPath, KeepsPathAndRefusesLongOnes) {
  EXPECT_EQ(talvo::short_path(L"/tmp/game"), "/tmp/game");
  // Wide text becomes UTF-8: the character 0x0416 turns into the two bytes D0 96.
  EXPECT_EQ(talvo::short_path(L"/tmp/\x0416"), "/tmp/\xD0\x96");
  EXPECT_EQ(talvo::short_path(std::wstring(300, L'a').c_str()), "");
  EXPECT_EQ(talvo::short_path(L""), "");
}

}  // namespace

}  // namespace folder_test
