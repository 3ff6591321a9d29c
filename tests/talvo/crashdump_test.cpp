/*
 * Checks how the path for a crash dump is picked and what writing a dump leaves behind. Each test
 * starts with an empty temporary folder that poses as the program's folder, fills it with dump
 * files where needed, then calls make_minidump_path and reads the result through minidump_path and
 * minidump_name. The pick is state kept by the library between calls, so a pick has to come before
 * write_minidump.
 */
#include "talvo/CrashDump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/posix/process.h"
#include "support/core_fixture.h"

namespace crashdump_test {

namespace fs = std::filesystem;

namespace {

// Pads the number to four digits: version "-v" and 7 give "game-v-dump-0007.dmp". minidump_name
// returns the same text without "game" and ".dmp".
std::string dump_file(const std::string& version, int n) {
  char number[16];
  std::snprintf(number, sizeof number, "%04d", n);
  return "game" + version + "-dump-" + number + ".dmp";
}

// The executable seems to live in a fresh temporary folder.
class CrashDumpTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::set_executable_path_override((root_ / "game.bin").string()); }
  void TearDown() override { platform::set_executable_path_override(""); }

  void touch(const std::string& name) { std::ofstream(root_ / name) << "old dump"; }

  core_test::TempFolder folder_;
  // Initialized from folder_, so it must stay declared after it.
  fs::path root_{folder_.path()};
};

TEST_F(CrashDumpTest, PicksFirstFreeNumberAndWritesNothing) {
  for (int n = 0; n < 3; ++n) touch(dump_file("-1.2(345)", n));
  talvo::make_minidump_path("-1.2(345)");

  EXPECT_EQ(talvo::minidump_path(), (root_ / dump_file("-1.2(345)", 3)).string());
  EXPECT_EQ(talvo::get_minidump_path(), talvo::minidump_path());
  EXPECT_EQ(talvo::minidump_name(), "-1.2(345)-dump-0003");
  // A run that does not crash leaves no dump file, even when it never
  // reaches its normal end.
  EXPECT_FALSE(fs::exists(talvo::minidump_path()));
}

TEST_F(CrashDumpTest, AllNumbersTakenLeavesPathEmpty) {
  // Takes 0000 to 0999, which leaves no number to pick. The name then falls back to the bare
  // version, and 1000 is not tried.
  for (int n = 0; n < 1000; ++n) touch(dump_file("-v", n));
  talvo::make_minidump_path("-v");
  EXPECT_EQ(talvo::minidump_path(), "");
  EXPECT_EQ(talvo::minidump_name(), "-v");
  EXPECT_FALSE(fs::exists(root_ / dump_file("-v", 1000)));
}

TEST_F(CrashDumpTest, ANewPickForgetsTheEarlierOne) {
  talvo::make_minidump_path("-a");
  talvo::make_minidump_path("-b");
  EXPECT_EQ(talvo::minidump_path(), (root_ / dump_file("-b", 0)).string());
  EXPECT_EQ(talvo::minidump_name(), "-b-dump-0000");
  EXPECT_TRUE(fs::is_empty(root_));
}

TEST_F(CrashDumpTest, WriteLogsTheStackAndLeavesNoFile) {
  talvo::make_minidump_path("-w");
  const std::string path = talvo::minidump_path();

  std::ostringstream log;
  EXPECT_FALSE(talvo::write_minidump(nullptr, log));  // no dump format here
  // rfind with position 0 matches only at the start, so the log must begin with this heading.
  EXPECT_EQ(log.str().rfind("\nCallStack:\n\n", 0), 0u);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(CrashDumpTest, FileWrittenMeanwhileIsKept) {
  talvo::make_minidump_path("-k");
  const std::string path = talvo::minidump_path();
  // The name was free when picked; the file appears between the pick and the write, and
  // write_minidump must not remove it.
  std::ofstream(path) << "written by someone";
  std::ostringstream log;
  talvo::write_minidump(nullptr, log);
  EXPECT_TRUE(fs::exists(path));
}

TEST_F(CrashDumpTest, UnwritableFolderKeepsFirstFreeNameUnreserved) {
  platform::set_executable_path_override((root_ / "missing" / "game.bin").string());
  talvo::make_minidump_path("-m");
  EXPECT_EQ(talvo::minidump_path(), (root_ / "missing" / dump_file("-m", 0)).string());
  EXPECT_EQ(talvo::minidump_name(), "-m-dump-0000");
  EXPECT_FALSE(fs::exists(root_ / "missing"));
}

}  // namespace

}  // namespace crashdump_test
