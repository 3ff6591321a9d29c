// Saving a whole file: a write that fails leaves the file before it as it
// was, and says in which folder and why (the system's text), so a player
// can be told.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/posix/error.h"
#include "platform/posix/file.h"
#include "studio/kiln/SafeSave.h"
#include "support/core_fixture.h"

namespace safe_save_test {

namespace {

namespace kiln = talvo::kiln;

class SafeSave : public ::testing::Test {
 protected:
  void TearDown() override { platform::set_write_failure_for_tests(0); }

  core_test::TempFolder folder;
};

TEST_F(SafeSave, AFailedWriteKeepsTheFileAndSaysWhereAndWhy) {
  const std::string target = folder / "profile.dat";
  core_test::write_file(target, "before");
  const struct {
    int error;
    const char* reason;
  } cases[] = {{ENOSPC, "No space left on device"},
               {EROFS, "Read-only file system"},
               {EIO, "Input/output error"}};
  for (const auto& c : cases) {
    platform::set_write_failure_for_tests(c.error);
    kiln::WriteFailure failure;
    EXPECT_FALSE(kiln::save_file_replacing(target, "after", failure)) << c.reason;
    platform::set_write_failure_for_tests(0);
    EXPECT_TRUE(failure.failed());
    EXPECT_EQ(failure.folder, folder.path());
    EXPECT_EQ(failure.reason, c.reason);
    EXPECT_EQ(failure.detail, "cannot write " + target + ".tmp (" + c.reason + ")");
    EXPECT_EQ(core_test::read_file(target), "before");
    EXPECT_FALSE(core_test::exists(target + ".tmp"));
  }
  std::string error;
  platform::set_write_failure_for_tests(ENOSPC);
  EXPECT_FALSE(kiln::save_file_replacing(target, "after", error));
  EXPECT_EQ(error, "cannot write " + target + ".tmp (No space left on device)");
}

// A folder in the way of a file fails even for a user whom permissions do
// not stop.
TEST_F(SafeSave, AFileWhereAFolderShouldBeIsNamedWithTheReason) {
  core_test::write_file(folder / "home", "a file");
  const std::string target = folder / "home/profiles/0/user.dat";
  kiln::WriteFailure failure;
  EXPECT_FALSE(kiln::create_folders_for(target, failure));
  EXPECT_EQ(failure.folder, folder / "home/profiles/0");
  EXPECT_EQ(failure.reason, "Not a directory");
  EXPECT_EQ(failure.detail,
            "cannot create the folder " + folder / "home/profiles/0" + " (Not a directory)");

  kiln::WriteFailure opening;
  EXPECT_FALSE(kiln::save_file_replacing(target, "bytes", opening));
  EXPECT_EQ(opening.folder, folder / "home/profiles/0");
  EXPECT_EQ(opening.reason, "Not a directory");
  EXPECT_EQ(core_test::read_file(folder / "home"), "a file");
}

// The reason is that of the call that failed, not of a later look at
// folders that are not there ("No such file or directory"): a link to
// nowhere where a folder should be, and (for a user whom permissions stop)
// a folder that takes no files.
TEST_F(SafeSave, AFolderThatCannotBeMadeGivesTheReasonOfThatCall) {
  const struct {
    const char* what;
    const char* blocked;  // the folder in the way, below the test's folder
    bool needs_permissions;
    const char* reason;
  } cases[] = {
      {"a link to nowhere", "linked", false, "File exists"},
      {"a folder that takes no files", "read_only", true, "Permission denied"},
  };
  std::filesystem::create_symlink(folder / "nowhere", folder / "linked");
  std::filesystem::create_directories(folder / "read_only");
  std::filesystem::permissions(folder / "read_only", std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::owner_exec);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_permissions && ::geteuid() == 0) continue;  // permissions do not stop this user
    const std::string target = folder / (std::string(c.blocked) + "/home/profiles/0/user.dat");
    kiln::WriteFailure failure;
    EXPECT_FALSE(kiln::create_folders_for(target, failure));
    EXPECT_EQ(failure.reason, c.reason);
  }
  std::filesystem::permissions(folder / "read_only", std::filesystem::perms::owner_all);
}

TEST_F(SafeSave, ASaveThatWorksReplacesTheFileAndReportsNothing) {
  const std::string target = folder / "a/b/list.dat";
  kiln::WriteFailure failure;
  ASSERT_TRUE(kiln::create_folders_for(target, failure));
  core_test::write_file(target, "before");
  platform::set_last_error(ENOSPC);  // an old error is not taken for this one
  EXPECT_TRUE(kiln::save_file_replacing(target, "after", failure));
  EXPECT_FALSE(failure.failed());
  EXPECT_EQ(core_test::read_file(target), "after");
  EXPECT_FALSE(core_test::exists(target + ".tmp"));
}

}  // namespace

}  // namespace safe_save_test
