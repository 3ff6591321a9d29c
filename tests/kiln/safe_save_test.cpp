// Saving a whole file: a write that fails leaves the file before it as it
// was, and says in which folder and why (the system's text), so a player
// can be told.

#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "platform/posix/error.h"
#include "platform/posix/file.h"
#include "support/core_fixture.h"
#include "studio/kiln/SafeSave.h"

namespace {

namespace kiln = talvo::kiln;

class SafeSave : public ::testing::Test {
protected:
    void TearDown() override { platform::set_write_failure_for_tests(0); }

    core_test::TempFolder folder;
};

TEST_F(SafeSave, AFailedWriteKeepsTheFileAndSaysWhereAndWhy)
{
    const std::string target = folder / "profile.dat";
    core_test::write_file(target, "before");
    const struct {
        int error;
        const char* reason;
    } cases[] = {{ENOSPC, "No space left on device"}, {EROFS, "Read-only file system"}, {EIO, "Input/output error"}};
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
TEST_F(SafeSave, AFileWhereAFolderShouldBeIsNamedWithTheReason)
{
    core_test::write_file(folder / "home", "a file");
    const std::string target = folder / "home/profiles/0/user.dat";
    kiln::WriteFailure failure;
    EXPECT_FALSE(kiln::create_folders_for(target, failure));
    EXPECT_EQ(failure.folder, folder / "home/profiles/0");
    EXPECT_EQ(failure.reason, "Not a directory");
    EXPECT_EQ(failure.detail, "cannot create the folder " + folder / "home/profiles/0" + " (Not a directory)");

    kiln::WriteFailure opening;
    EXPECT_FALSE(kiln::save_file_replacing(target, "bytes", opening));
    EXPECT_EQ(opening.folder, folder / "home/profiles/0");
    EXPECT_EQ(opening.reason, "Not a directory");
    EXPECT_EQ(core_test::read_file(folder / "home"), "a file");
}

TEST_F(SafeSave, ASaveThatWorksReplacesTheFileAndReportsNothing)
{
    const std::string target = folder / "a/b/list.dat";
    kiln::WriteFailure failure;
    ASSERT_TRUE(kiln::create_folders_for(target, failure));
    core_test::write_file(target, "before");
    platform::set_last_error(ENOSPC); // an old error is not taken for this one
    EXPECT_TRUE(kiln::save_file_replacing(target, "after", failure));
    EXPECT_FALSE(failure.failed());
    EXPECT_EQ(core_test::read_file(target), "after");
    EXPECT_FALSE(core_test::exists(target + ".tmp"));
}

} // namespace
