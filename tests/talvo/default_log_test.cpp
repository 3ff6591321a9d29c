// The log a player can find: without a settings file, errors and warnings
// wait in memory until the file in the user's data folder is named, and
// nothing is written beside the program.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/core_fixture.h"
#include "talvo/DefaultLog.h"
#include "talvo/Log.h"
#include "talvo/LogTesting.h"

namespace default_log_test {

using core_test::exists;
using core_test::read_file;
using core_test::write_file;

namespace {

class DefaultLog : public core_test::LogFixture {
 protected:
  void SetUp() override {
    LogFixture::SetUp();
    environment.set("XDG_DATA_HOME", folder / "data");
    std::filesystem::create_directories(folder / "user");
    std::filesystem::create_directories(folder / "data");
    // As the program starts.
    talvo::register_library_log_channels();
    talvo::log_init(talvo::log_all_flags, -2147483647);
  }
  std::string user_log() {
    talvo::log_file_stream()->flush();
    return read_file(folder / "user/game.log");
  }

  core_test::EnvironmentOverride environment;
};

}  // namespace

TEST_F(DefaultLog, ErrorsAndWarningsWaitForTheFileAndNothingGoesBesideTheProgram) {
  write_file(folder / "user/game.log", "the run before");
  talvo::LogChannel early("default.early", talvo::log_error_flag);
  ASSERT_TRUE(talvo::start_default_log());
  talvo::LogChannel late("default.late", talvo::log_warning_flag);
  talvo::LogChannel chatty("default.info", talvo::log_info_flag);
  early << "one" << std::endl;
  talvo::log_warning << "two" << std::endl;
  chatty << "not kept" << std::endl;
  talvo::log_info << "not kept" << std::endl;
  late << "three" << std::endl;
  talvo::log_file_stream()->flush();
  EXPECT_FALSE(exists(folder / "game.log"));
  EXPECT_EQ(read_file(folder / "user/game.log"), "the run before");

  talvo::set_default_log_file(folder / "user/game.log");
  EXPECT_EQ(read_file(folder / "user/game.prev.log"), "the run before");
  talvo::log_error << "four" << std::endl;
  talvo::log_exception_channel() << "five" << std::endl;
  EXPECT_EQ(user_log(),
            "[default.early] error: one\n[] warning: two\n[default.late] warning: three\n"
            "[] error: four\n[exception] error: five\n");
  EXPECT_FALSE(exists(folder / "game.log"));
}

TEST_F(DefaultLog, ARunWithoutErrorsStillStartsItsOwnLog) {
  write_file(folder / "user/game.log", "the run before");
  ASSERT_TRUE(talvo::start_default_log());
  talvo::set_default_log_file(folder / "user/game.log");
  EXPECT_EQ(read_file(folder / "user/game.log"), "");
  EXPECT_EQ(read_file(folder / "user/game.prev.log"), "the run before");
}

TEST_F(DefaultLog, ASettingsFileKeepsItOff) {
  write_file(folder / "game.log.ini", "; the developer's choice: nothing\n");
  EXPECT_FALSE(talvo::start_default_log());
  talvo::log_error << "not kept" << std::endl;
  talvo::set_default_log_file(folder / "user/game.log");
  talvo::log_error << "not kept either" << std::endl;
  talvo::log_file_stream()->flush();
  EXPECT_FALSE(exists(folder / "user/game.log"));
  EXPECT_FALSE(exists(folder / "game.log"));
}

TEST_F(DefaultLog, AFolderThatTakesNoFileLeavesTheProgramsFolderOut) {
  write_file(folder / "blocker", "a file, not a folder");
  ASSERT_TRUE(talvo::start_default_log());
  talvo::log_error << "kept" << std::endl;
  talvo::set_default_log_file(folder / "blocker/game.log");
  talvo::log_file_stream()->flush();
  EXPECT_FALSE(exists(folder / "game.log"));
  EXPECT_EQ(read_file(folder / "data/game/game.log"), "[] error: kept\n");
}

// The program starts the log at its first moment and its start-up runs the
// same two steps again: what was held stays, and errors and warnings still
// pass after the second log_init.
TEST_F(DefaultLog, StartedAgainAfterALogInitItsRuleStillHolds) {
  ASSERT_TRUE(talvo::start_default_log());
  talvo::log_error << "before the start-up" << std::endl;
  talvo::log_init(talvo::log_all_flags, -2147483647);
  ASSERT_TRUE(talvo::start_default_log());
  talvo::LogChannel made_later("default.later", talvo::log_warning_flag);
  talvo::log_warning << "during the start-up" << std::endl;
  made_later << "from a later channel" << std::endl;
  talvo::log_info << "not kept" << std::endl;
  talvo::set_default_log_file(folder / "user/game.log");
  EXPECT_EQ(user_log(),
            "[] error: before the start-up\n[] warning: during the start-up\n"
            "[default.later] warning: from a later channel\n");
  EXPECT_FALSE(exists(folder / "game.log"));
}

// No folder takes the file (the user-data and temporary folders blocked):
// what was held and every later entry go to the standard error as they
// come, and no file is made anywhere.
TEST_F(DefaultLog, WithoutAFolderThatTakesTheFileTheEntriesGoToTheStandardError) {
  write_file(folder / "blocker", "a file, not a folder");
  environment.set("XDG_DATA_HOME", folder / "blocker/data");
  environment.set("TMPDIR", folder / "blocker/tmp");
  ASSERT_TRUE(talvo::start_default_log());
  talvo::log_warning << "held" << std::endl;

  testing::internal::CaptureStderr();
  talvo::set_default_log_file(folder / "blocker/game.log");
  const std::string at_naming = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  talvo::log_error << "later" << std::endl;
  talvo::log_info << "not kept" << std::endl;
  const std::string later = testing::internal::GetCapturedStderr();

  EXPECT_EQ(at_naming, "[] warning: held\n");
  EXPECT_EQ(later, "[] error: later\n");
  EXPECT_FALSE(exists(folder / "game.log"));
  EXPECT_FALSE(exists(folder / "data/game/game.log"));
}

// The temporary folder is shared by every run of the user, so a run's log
// never goes there (the next run would take its place): where the user-data
// folder takes no file, or there is none, the standard error takes the log
// though the temporary folder would take files.
TEST_F(DefaultLog, TheTemporaryFolderNeverTakesTheLog) {
  struct Case {
    const char* what;
    const char* file;  // the name given, below the test's folder; none when empty
  };
  const Case cases[] = {
      {"the user-data folder takes no file", "blocker/game.log"},
      {"there is no user-data folder", ""},
  };
  write_file(folder / "blocker", "a file, not a folder");
  environment.set("XDG_DATA_HOME", folder / "blocker/data");
  environment.set("TMPDIR", folder / "tmp");
  std::filesystem::create_directories(folder / "tmp");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    talvo::log_testing::reset_log();
    talvo::log_init(talvo::log_all_flags, -2147483647);
    ASSERT_TRUE(talvo::start_default_log());
    talvo::log_warning << "held" << std::endl;

    testing::internal::CaptureStderr();
    talvo::set_default_log_file(*c.file ? folder / c.file : std::string());
    talvo::log_error << "later" << std::endl;
    const std::string written = testing::internal::GetCapturedStderr();

    EXPECT_EQ(written, "[] warning: held\n[] error: later\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder / "tmp"));
    EXPECT_FALSE(exists(folder / "game.log"));
  }
}

}  // namespace default_log_test
