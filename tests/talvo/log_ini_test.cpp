/*
 * Tests the settings file game.log.ini, which turns log output on and off by channel and severity.
 * A section picks a record: "[!]" the master, "[*]" the defaults, another name that channel's own.
 * A line is written when both the master and the channel's record let it through. The LogIni tests
 * start with everything off and let the first opened entry read the file, so they write it before
 * they log; the LogIniParse tests hand text straight to the parser and read the thresholds in the
 * records.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/core_fixture.h"
#include "talvo/Exception.h"
#include "talvo/File.h"
#include "talvo/Log.h"

namespace log_ini_test {

using core_test::exists;
using core_test::write_file;

namespace {

// The highest threshold, which lets everything through; records that nothing has lowered hold it.
constexpr std::int32_t on = 2147483647;

class LogIni : public core_test::LogFixture {
 protected:
  void SetUp() override {
    LogFixture::SetUp();
    // As the program starts: the library's channels first, then log_init.
    talvo::register_library_log_channels();
    // Shuts the master and the defaults, so what a test sees written was switched on by its
    // settings file.
    talvo::log_init(talvo::log_all_flags, -2147483647);
  }
  void settings_file(const std::string& text) { write_file(folder / "game.log.ini", text); }
  // A name without a record gives -12345, a level no test expects, so the comparison fails instead
  // of following a null pointer. Severities are 0 for error, 1 for warning and 2 for info.
  static std::int32_t level(const std::string& name, int severity) {
    talvo::LogSettings* record = talvo::find_log_settings(name);
    return record ? record->levels[severity].load() : -12345;
  }
};

}  // namespace

TEST_F(LogIni, WithoutFileEverythingStaysOff) {
  talvo::LogChannel channel("ini.none", talvo::log_error_flag);
  // An entry that is not let through comes back without a stream.
  EXPECT_EQ(channel.open_entry().stream, nullptr);
  EXPECT_EQ(talvo::log_error.open_entry().stream, nullptr);
}

TEST_F(LogIni, DefaultSectionAloneLeavesTheMasterOff) {
  settings_file("[*]\n+*\n");
  talvo::LogChannel channel("ini.default.only", talvo::log_error_flag);
  channel << "hidden" << std::endl;
  talvo::log_error << "hidden" << std::endl;
  // Shows that the file was read and the defaults are on, so the missing game.log is the master's
  // doing.
  EXPECT_EQ(level("*", 0), on);
  EXPECT_FALSE(exists(folder / "game.log"));
}

TEST_F(LogIni, MasterAloneLetsChannelsWithOwnRecordsWrite) {
  // A record copied from the defaults after log_init stays off; one the file
  // switches on writes; the default channels follow the default record.
  talvo::LogChannel own(core_test::unique_name("ini.own"), talvo::log_info_flag);
  // Its record exists before the file is read; the "[ini.early]" section changes that same record
  // in place, which the channel then obeys.
  talvo::LogChannel early_record("ini.early", talvo::log_info_flag);
  settings_file("[!]\n+*\n[ini.early]\n=*\n");
  early_record << "written" << std::endl;
  own << "not written" << std::endl;
  talvo::log_info << "not written either" << std::endl;
  EXPECT_EQ(log_text(), "[ini.early] written\n");
}

TEST_F(LogIni, MasterAloneLetsTheLibraryChannelsWrite) {
  // "exception" and "talvo.io" took their records before log_init; the
  // unnamed default channels follow the default record and stay off.
  settings_file("[!]\n+*\n");
  talvo::report_exception(talvo::SourceLocation{"a.cpp", 3, "f"}, talvo::Exception("x"));
  talvo::File missing;
  // The failed open is what makes talvo.io log its warning.
  EXPECT_FALSE(missing.open((folder / "missing.txt").c_str(), talvo::open_read));
  talvo::log_error << "not written" << std::endl;
  const std::string text = log_text();
  // Position 0 means that nothing was logged ahead of the exception.
  EXPECT_EQ(text.find("[exception] error: talvo::Exception\n"), 0u) << text;
  EXPECT_NE(text.find("[talvo.io] warning: '" + (folder / "missing.txt") + "' open failed: "),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("not written"), std::string::npos) << text;
}

TEST_F(LogIni, KeywordAppliesToTheNextValueAcrossComments) {
  // The word "error" waits over both comment lines for "= -*", which lowers severity 0 alone from
  // the highest level to -1. The other two keep what "+*" gave them.
  settings_file("[!]\n+*\n[a]\n+*\nerror\n; a comment\n// another\n= -*\n");
  talvo::LogChannel a("a", talvo::log_error_flag);
  // Opened just to make the file be read; the entry itself is dropped.
  a.open_entry();
  EXPECT_EQ(level("a", 0), -1);
  EXPECT_EQ(level("a", 1), on);
  EXPECT_EQ(level("a", 2), on);
}

// Parsing alone: records start letting everything through.
class LogIniParse : public core_test::LogFixture {
 protected:
  static std::int32_t level(const std::string& name, int severity) {
    talvo::LogSettings* record = talvo::find_log_settings(name);
    return record ? record->levels[severity].load() : -12345;
  }
};

// A keyword covers one value. In "e +1 -*" the +1 goes to errors and the -* to all three
// severities, so each ends at -1. In "-* e =1" all drop to -1 first and errors then rise to 1.
TEST_F(LogIniParse, ValueAfterValueAppliesToAllSeverities) {
  talvo::apply_log_settings("[b]\ne +1 -*");
  EXPECT_EQ(level("b", 0), -1);
  EXPECT_EQ(level("b", 1), -1);
  EXPECT_EQ(level("b", 2), -1);
  talvo::apply_log_settings("[c] -* e =1");
  EXPECT_EQ(level("c", 0), 1);
  EXPECT_EQ(level("c", 1), -1);
}

// "=5" and "+ 7" raise a threshold to that number and leave a higher one alone, while "-3" lowers
// it to 2, one below the number, and leaves a lower one alone. "=0" differs: it brings a fully
// open record down to 0. Numbers too large for 32 bits stop at the limit, so "= -2147483648"
// counts as 2147483647 and gives one less than that.
TEST_F(LogIniParse, ValueTable) {
  constexpr std::int32_t off = INT32_MIN;
  struct Case {
    const char* text;
    std::int32_t from_off;  // info threshold when the record starts all off
    std::int32_t from_on;   // ... and when it starts all on
  } cases[] = {
      {"+*", on, on},
      {"=*", on, on},
      {"*", on, on},
      {"=+*", on, on},
      {"= - *", off, -1},
      {"-*", off, -1},
      {"=5", 5, on},
      {"+ 7", 7, on},
      {"5", off, on},  // a digit cannot start a value
      {"=0", 0, 0},
      {"-3", off, 2},
      {"=x", 0, 0},  // "*": the number 0
      {"-x", off, -1},
      {"+x", on, on},
      {"=99999999999", on, on},
      {"= -2147483647", off, -1},
      {"= -2147483648", off, on - 1},
  };
  talvo::LogSettings* record = talvo::get_log_settings("table");
  for (const Case& c : cases) {
    *record = talvo::LogSettings();
    // INT32_MIN has no number below it, so the level becomes INT32_MIN itself and not one less.
    record->disable(talvo::log_all_flags, INT32_MIN);
    talvo::apply_log_settings(std::string("[table] i ") + c.text);
    EXPECT_EQ(record->levels[2].load(), c.from_off) << c.text;
    // The "i" in front limits the value to info; warnings must stay where they were.
    EXPECT_EQ(record->levels[1].load(), off) << c.text;
    *record = talvo::LogSettings();
    // The same text again on a fresh record, which lets everything through.
    talvo::apply_log_settings(std::string("[table] i ") + c.text);
    EXPECT_EQ(record->levels[2].load(), c.from_on) << c.text;
  }
}

TEST_F(LogIniParse, LastValueWithoutLineEndIsApplied) {
  // The text ends right after the 5, so the end has to finish the value as a line end would.
  talvo::apply_log_settings("[last]\n-*\ni +5");
  EXPECT_EQ(level("last", 2), 5);
  EXPECT_EQ(level("last", 0), -1);
}

TEST_F(LogIniParse, SectionNames) {
  // Blanks around a quoted name are dropped, but the one before the bracket in "[spaced ]" belongs
  // to the name. A backslash lets a name hold "]", a tab or a line end, with or without quotes.
  talvo::apply_log_settings("[ \"talvo.io\" ]\n-*\n[spaced ]\n-*\n['q\\]\\tx']\n-*\n[\\n]\n-*\n");
  EXPECT_EQ(level("talvo.io", 0), -1);
  EXPECT_EQ(level("spaced ", 0), -1);
  EXPECT_EQ(talvo::find_log_settings("spaced"), nullptr);
  EXPECT_EQ(level("q]\tx", 0), -1);
  EXPECT_EQ(level("\n", 0), -1);
}

TEST_F(LogIniParse, ValuesBeforeAnySectionGoToTheEmptyName) {
  // With no section open, the value lands in the record with the empty name, not in the defaults.
  talvo::apply_log_settings("w -*");
  EXPECT_EQ(level("", 1), -1);
  EXPECT_EQ(level("", 0), on);
}

// A value under "[*]" copies the defaults over the existing records. First, =7 cannot lower the
// open defaults, so order.a goes back to fully open despite its -*. Next, -* takes the defaults
// and order.a to -1, and order.b rises to 3. Last, the defaults rise to 7 and replace the -1 just
// given to order.b. So "[*]" belongs before the named sections.
TEST_F(LogIniParse, DefaultSectionOverwritesEarlierChannels) {
  talvo::apply_log_settings("[order.a]\n-*\n[*]\n=7\n");
  EXPECT_EQ(level("order.a", 0), on) << "the default record let everything through";
  talvo::apply_log_settings("[*]\n-*\n[order.b]\n=3\n");
  EXPECT_EQ(level("order.b", 0), 3);
  EXPECT_EQ(level("order.a", 0), -1);
  talvo::apply_log_settings("[order.b]\n-*\n[*]\n=7\n");
  EXPECT_EQ(level("order.b", 0), 7);
}

TEST_F(LogIniParse, NewSectionCopiesTheDefaultRecord) {
  // Disabling from 4 leaves 3. The section below holds no value, so naming it is enough to create
  // a record with the copied levels.
  talvo::default_log_settings().disable(talvo::log_warning_flag, 4);
  const std::string name = core_test::unique_name("fresh.section");
  talvo::apply_log_settings("[" + name + "]");
  EXPECT_EQ(level(name, 1), 3);
  EXPECT_EQ(level(name, 0), on);
}

TEST_F(LogIniParse, DirectivesCommentsAndStrayCharactersAreSkipped) {
  talvo::apply_log_settings("#define\n[eaten]\n#pragma once\n[kept]\n/x -* ? ; =5\n// =6\n");
  EXPECT_EQ(talvo::find_log_settings("eaten"), nullptr)
      << "a directive takes the rest of the line after its blanks";
  EXPECT_EQ(level("kept", 0), -1);
  EXPECT_EQ(level("kept", 1), -1);
  talvo::LogSettings* empty = talvo::get_log_settings("");
  // Starts this record fully off so that the 2 becomes visible. Outside brackets "!" does not
  // choose the master, and the value goes to the empty name.
  empty->disable(talvo::log_all_flags, INT32_MIN);
  talvo::apply_log_settings("! =2");
  EXPECT_EQ(level("", 0), 2);
}

TEST_F(LogIni, SignFollowedByEqualsIsRejected) {
  EXPECT_THROW(talvo::apply_log_settings("[x] w + ="), talvo::Exception);
  try {
    talvo::apply_log_settings("[x] w + =");
  } catch (const talvo::Exception& error) {
    // The call above has already required the exception, so this block needs to check just its
    // text.
    EXPECT_STREQ(error.what(), "NOT IMPLEMENTED");
  }
}

TEST_F(LogIni, MalformedFileNeverMakesALogCallThrow) {
  // Parsing stops at "w + =". The =* before it stays in force and the "i -*" after it is not
  // reached, so info is still open.
  settings_file("[!]\n+*\n[bad]\n=*\nw + =\n[bad]\ni -*\n");
  talvo::LogChannel bad("bad", talvo::log_info_flag);
  talvo::LogEntry entry;
  EXPECT_NO_THROW(entry = bad.open_entry());
  ASSERT_NE(entry.stream, nullptr) << "values before the fault stay";
  *entry.stream << "still logging" << std::endl;
  entry = {};
  // The read that broke off must leave no suspension of the master behind.
  EXPECT_EQ(talvo::master_log_settings().suspend_count.load(), 0);
  EXPECT_EQ(log_text(), "[bad] still logging\n");
}

TEST_F(LogIni, FileIsReadOnceByTheFirstEntry) {
  settings_file("[!]\n+*\n[*]\n=*\n");
  talvo::LogChannel a("once", talvo::log_info_flag);
  a << "first" << std::endl;
  // Turns the master off in the file after the first entry; "second" is written all the same,
  // because the file is not read again.
  settings_file("[!]\n-*\n");
  a << "second" << std::endl;
  EXPECT_EQ(log_text(), "[once] first\n[once] second\n");
}

TEST_F(LogIni, ThreadsWaitForTheFirstRead) {
  settings_file("[!]\n+*\n[*]\n=*\n");
  talvo::LogChannel a("racing", talvo::log_info_flag);
  std::vector<std::thread> threads;
  // The threads race for the entry that reads the file. One that did not wait for the read would
  // find the records still off and lose its line, and the count would fall below 8.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&a] { a << "line" << std::endl; });
  for (std::thread& thread : threads) thread.join();
  const std::string text = log_text();
  std::size_t lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 8u) << text;
}

TEST_F(LogIni, SettingsFileIsReadBesideTheExecutableOnly) {
  const auto old_cwd = std::filesystem::current_path();
  std::filesystem::create_directory(folder / "cwd");
  // This file would let everything through, and it is the only one here: the folder where
  // settings_file writes stays without any.
  write_file(folder / "cwd/game.log.ini", "[!]\n+*\n[*]\n=*\n");
  std::filesystem::current_path(folder / "cwd");
  talvo::LogChannel a("elsewhere", talvo::log_error_flag);
  const bool opened = a.open_entry().stream != nullptr;
  // Restored before the check, so that later tests do not run inside this test's folder.
  std::filesystem::current_path(old_cwd);
  EXPECT_FALSE(opened);
}

TEST_F(LogIniParse, TruncatedTokensEndTheParseQuietly) {
  // Each text breaks off inside or right after a token; the last is a single NUL byte, which needs
  // the length constructor.
  const std::string texts[] = {"[",
                               "[\"",
                               "[\\",
                               "['abc",
                               "[abc",
                               "=",
                               "+",
                               "-",
                               "#",
                               "#x",
                               "/",
                               "e",
                               "= ",
                               "+ ",
                               "[x] =",
                               "\"",
                               std::string(1, '\0')};
  for (const std::string& text : texts) EXPECT_NO_THROW(talvo::apply_log_settings(text)) << text;
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  // All byte values twice over, so the parser also meets the first ones again in whatever state
  // the last ones left it.
  EXPECT_NO_THROW(talvo::apply_log_settings(bytes + bytes));
}

TEST_F(LogIniParse, DroppingUnusedRecordsKeepsThoseOfChannels) {
  talvo::LogChannel kept(core_test::unique_name("ini.kept"), talvo::log_info_flag);
  const std::string gone = core_test::unique_name("ini.gone");
  // Makes one record that no channel uses and lowers the one the channel already holds.
  talvo::apply_log_settings("[" + gone + "]\n=5\n[" + kept.name + "]\n-*\n");
  ASSERT_NE(talvo::find_log_settings(gone), nullptr);
  talvo::LogSettings* record = talvo::find_log_settings(kept.name);
  ASSERT_EQ(record, kept.settings);

  talvo::log_testing::drop_unused_log_settings();
  EXPECT_EQ(talvo::find_log_settings(gone), nullptr);
  // The channel keeps a plain pointer to its record, so the record has to survive at the same
  // address and with the level from the file.
  EXPECT_EQ(talvo::find_log_settings(kept.name), record);
  EXPECT_EQ(record->levels[talvo::log_info_severity].load(), -1);
}

}  // namespace log_ini_test
