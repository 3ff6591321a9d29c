/*
 * Checks the talvo log by writing through channels and then comparing the text of "game.log", the
 * echo and the stream state. A channel decides by its settings record whether an entry opens. An
 * open entry puts text into the shared file stream, and a flush, std::endl or flush_log carries it
 * to the file. Settings records, the stream, the executable path and the write failure hook are
 * shared by the whole process, so tests use unique names, reset the log or undo a hook where
 * earlier state would matter. The later tests cover missing folders, full disks and concurrent
 * writers.
 */
#include "talvo/Log.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/file.h"
#include "platform/posix/process.h"
#include "support/core_fixture.h"
#include "talvo/File.h"

namespace log_test {

using core_test::exists;
using core_test::read_file;

using Log = core_test::LogFixture;

// Just the last extension is replaced, so "run.me.exe" gives "run.me.log", and the settings name
// is the log name plus ".ini". A path that ends in a slash has no file name, which selects the
// fixed "_talvo.log".
TEST_F(Log, FileIsNamedAfterTheExecutable) {
  EXPECT_EQ(talvo::log_file_name(), "game.log");
  platform::set_executable_path_override("/opt/x/run.me.exe");
  EXPECT_EQ(talvo::log_file_name(), "run.me.log");
  EXPECT_EQ(talvo::log_settings_file_name(), "run.me.log.ini");
  platform::set_executable_path_override("/opt/x/");
  EXPECT_EQ(talvo::log_file_name(), "_talvo.log");
  EXPECT_EQ(talvo::log_settings_file_name(), "_talvo.log.ini");
}

TEST_F(Log, DisabledChannelGivesEmptyEntryAndNoFile) {
  talvo::LogChannel channel("quiet", talvo::log_info_flag);
  // Disabling at level 0 lowers the info threshold to -1, which is enough to stop this channel's
  // default level.
  channel.settings->disable(talvo::log_info_flag, 0);
  talvo::LogEntry entry = channel.write("text");
  EXPECT_EQ(entry.stream, nullptr);
  EXPECT_EQ(entry.sentry, nullptr);
  // The shorthand must accept a whole chain of values although no stream stands behind it. The
  // flush after it shows that an empty log does not create its file either.
  channel << "more" << 12 << std::endl;
  talvo::log_file_stream()->flush();
  EXPECT_FALSE(exists(folder / "game.log"));
}

TEST_F(Log, EveryChannelIsOffAfterLogInitWithoutSettingsFile) {
  talvo::LogChannel before(core_test::unique_name("before.init"), talvo::log_error_flag);
  // Disabling at level n leaves the threshold at n - 1, so -2147483647 gives INT32_MIN, the lowest
  // value there is. That is why even an entry at level -5 stays closed below.
  talvo::log_init(talvo::log_all_flags, -2147483647);
  EXPECT_EQ(talvo::master_log_settings().levels[0].load(), INT32_MIN);
  EXPECT_EQ(talvo::default_log_settings().levels[2].load(), INT32_MIN);
  talvo::LogChannel after(core_test::unique_name("after.init"), talvo::log_warning_flag);
  // The list mixes a channel made before log_init, one made after it and the built-in ones,
  // because existing records and the default record for new channels both have to be switched off.
  talvo::LogChannel* channels[] = {&before,
                                   &after,
                                   &talvo::log_error,
                                   &talvo::log_warning,
                                   &talvo::log_info,
                                   &talvo::log_exception_channel(),
                                   &talvo::log_io_channel(0)};
  for (talvo::LogChannel* channel : channels) {
    EXPECT_EQ(channel->open_entry().stream, nullptr) << channel->name;
    EXPECT_EQ(channel->open_entry(-5).stream, nullptr) << channel->name;
    EXPECT_EQ(channel->open_entry(std::string("named")).stream, nullptr) << channel->name;
  }
  EXPECT_FALSE(exists(folder / "game.log"));
}

TEST_F(Log, EntriesOfDifferentChannelsKeepTheirPrefixes) {
  talvo::LogChannel a("a", talvo::log_info_flag);
  talvo::LogChannel b("b", talvo::log_error_flag);
  // There is no flush here on purpose: the entry of the next channel has to start with its own
  // prefix while this text may still be waiting. Info entries carry no severity word, unlike
  // errors and warnings.
  a << "one\n";
  b << "two" << std::endl;
  talvo::log_warning << "three" << std::endl;
  EXPECT_EQ(log_text(), "[a] one\n[b] error: two\n[] warning: three\n");
}

// The second entry gets no prefix of its own. It becomes a continuation line, indented by four
// spaces, the width of "[a] ".
TEST_F(Log, EntriesOfTheSameChannelWithoutFlushAreJoined) {
  talvo::LogChannel a("a", talvo::log_info_flag);
  a << "one\n";
  a << "two" << std::endl;
  EXPECT_EQ(log_text(), "[a] one\n    two\n");
}

// flush_log writes what waits in the block, as the main loop and a box need.
TEST_F(Log, FlushLogWritesTheWaitingText) {
  talvo::LogChannel a("a", talvo::log_info_flag);
  a << "one\n";
  EXPECT_EQ(read_file(folder / "game.log"), "");
  talvo::flush_log();
  EXPECT_EQ(read_file(folder / "game.log"), "[a] one\n");
  // A second flush with nothing waiting must not write the same text again.
  talvo::flush_log();
  EXPECT_EQ(read_file(folder / "game.log"), "[a] one\n");
}

TEST_F(Log, ContinuationLinesAreIndentedByThePrefix) {
  talvo::log_io_channel(talvo::log_warning_severity) << "first\nsecond\n\nfourth" << std::endl;
  // "[talvo.io] warning: " is 10 + 1 + 8 + 1 = 20 characters wide. The empty third line gets the
  // indent too.
  const std::string indent(20, ' ');
  EXPECT_EQ(log_text(), "[talvo.io] warning: first\n" + indent + "second\n" + indent + "\n" +
                            indent + "fourth\n");
}

// The indent depends on the last line feed and not on the flush: "def" goes straight on after
// "abc", while "ghi" follows a std::endl and is indented. The entry is held open throughout, so no
// new prefix can come in between.
TEST_F(Log, TextAfterAFlushWithoutLineFeedContinuesTheLine) {
  talvo::LogChannel a("a", talvo::log_info_flag);
  talvo::LogEntry entry = a.open_entry();
  ASSERT_NE(entry.stream, nullptr);
  *entry.stream << "abc" << std::flush;
  *entry.stream << "def" << std::endl;
  *entry.stream << "ghi" << std::endl;
  EXPECT_EQ(log_text(), "[a] abcdef\n    ghi\n");
}

TEST_F(Log, LongEntriesSpanSeveralPutAreas) {
  talvo::LogChannel a("long", talvo::log_info_flag);
  std::string text;
  // The letters repeat every 26 characters, which does not divide a page size that is a power of
  // two. With 4096-byte pages the second page starts with 'o', so a piece lost, doubled or swapped
  // at a page border changes the text.
  for (int i = 0; i < 3 * static_cast<int>(talvo::page_size()); ++i)
    text += static_cast<char>('a' + i % 26);
  a << text << "\nend" << std::endl;
  EXPECT_EQ(log_text(), "[long] " + text + "\n       end\n");
}

TEST_F(Log, NamedEntriesUseTheRecordOfThatName) {
  talvo::LogChannel a("a", talvo::log_info_flag);
  // The record of the given name decides, not that of the channel: "a" itself is still enabled. A
  // name without a record counts as enabled here, and asking about it must not register one.
  talvo::get_log_settings("other")->disable(talvo::log_info_flag, 0);
  EXPECT_EQ(a.open_entry(std::string("other")).stream, nullptr);
  EXPECT_FALSE(talvo::log_enabled(std::string("other"), talvo::log_info_severity, 0));
  EXPECT_TRUE(talvo::log_enabled(std::string("unregistered.name"), talvo::log_info_severity, 0));
  EXPECT_EQ(talvo::find_log_settings("unregistered.name"), nullptr);
  a.open_entry(std::string("third")) << "x" << std::endl;
  EXPECT_EQ(log_text(), "[third] x\n");
}

// An entry passes when its level is not above the threshold, so 5 is stopped and 4 passes. The
// call without an argument uses the channel's own level, which also passes.
TEST_F(Log, LevelArgumentReplacesTheChannelLevel) {
  talvo::LogChannel a("a", talvo::log_info_flag);
  a.settings->disable(talvo::log_info_flag, 5);  // threshold 4
  EXPECT_EQ(a.open_entry(5).stream, nullptr);
  EXPECT_NE(a.open_entry(4).stream, nullptr);
  EXPECT_NE(a.open_entry().stream, nullptr);
}

TEST_F(Log, PreviousRunsLogIsKeptAsPrev) {
  talvo::LogChannel a("a", talvo::log_info_flag);
  a << "first run" << std::endl;
  talvo::log_testing::reset_log();  // closes the file, as at exit
  // The first write after the reset opens the log anew, and that is when the older file moves to
  // "game.prev.log". The channel object stays usable across the reset.
  a << "second run" << std::endl;
  EXPECT_EQ(log_text(), "[a] second run\n");
  EXPECT_EQ(read_file(folder / "game.prev.log"), "[a] first run\n");
}

// Disabling can only lower a threshold and enabling can only raise it. Traced for index 1: the
// maximum, disabled at 0, becomes -1; enabled at 5 it becomes 5; disabling at 9 would allow 8, so
// 5 stays.
TEST(LogSettings, DisableAndEnableMoveThresholdsOneWay) {
  talvo::LogSettings settings;
  EXPECT_EQ(settings.levels[1].load(), 2147483647);
  settings.disable(talvo::log_warning_flag, 0);
  EXPECT_EQ(settings.levels[1].load(), -1);
  EXPECT_FALSE(settings.passes(talvo::log_warning_severity, 0));
  settings.enable(talvo::log_warning_flag, 5);
  EXPECT_EQ(settings.levels[1].load(), 5);
  settings.disable(talvo::log_warning_flag, 9);
  EXPECT_EQ(settings.levels[1].load(), 5);
  EXPECT_EQ(settings.levels[0].load(), 2147483647);
  // One below INT32_MIN does not exist, so the threshold has to stop at INT32_MIN instead of
  // wrapping round to a large value that lets everything through.
  settings.disable(talvo::log_all_flags, INT32_MIN);
  EXPECT_EQ(settings.levels[2].load(), INT32_MIN);
}

TEST_F(Log, NewChannelCopiesTheDefaultRecordAsItIsThen) {
  const std::string before_name = core_test::unique_name("copy.before");
  talvo::LogChannel before(before_name, talvo::log_info_flag);
  // Changing the default record affects later channels only: the new one starts with threshold 3 -
  // 1 = 2, the earlier one keeps the maximum.
  talvo::default_log_settings().disable(talvo::log_info_flag, 3);
  talvo::LogChannel after(core_test::unique_name("copy.after"), talvo::log_info_flag);
  EXPECT_EQ(after.settings->levels[2].load(), 2);
  EXPECT_EQ(before.settings->levels[2].load(), 2147483647);
  // A second channel of a known name shares its record.
  talvo::LogChannel again(before_name, talvo::log_error_flag);
  EXPECT_EQ(again.settings, before.settings);
}

TEST_F(Log, MuteStreamDropsEverything) {
  // The buffer is declared before the stream built on it and is therefore destroyed after it. The
  // stream gets no file and is bad from the start.
  talvo::LogFileBuf buffer;
  talvo::LogStream mute(buffer);
  talvo::LogChannel channel(&mute, talvo::log_info_flag);
  EXPECT_EQ(channel.settings, nullptr);
  talvo::LogEntry entry = channel.write("dropped");
  // Without a settings record nothing closes the entry, so the caller gets a real stream pointer
  // and the bad state swallows the text. The mode of 0 at the end shows that no write opened the
  // buffer.
  ASSERT_EQ(entry.stream, &mute);
  EXPECT_TRUE(mute.bad());
  *entry.stream << "still dropped" << std::endl;
  EXPECT_EQ(buffer.mode(), 0);
}

TEST_F(Log, OwnStreamWritesItsOwnFile) {
  talvo::LogFileBuf buffer;
  talvo::LogStream stream(buffer, folder / "d3d.log", talvo::open_truncate);
  // Giving a name, even an empty one, attaches a settings record, unlike the constructor used for
  // the mute stream.
  talvo::LogChannel channel(&stream, "", talvo::log_info_flag);
  EXPECT_NE(channel.settings, nullptr);
  channel << "device" << std::endl;
  EXPECT_EQ(read_file(folder / "d3d.log"), "[] device\n");
  EXPECT_FALSE(exists(folder / "game.log"));
}

namespace {

// Makes every folder of the writable-folder list unusable, also for root:
// the executable's folder, the data home and the temporary folder lie
// below a plain file, and the current folder is a removed folder.
class NoWritableFolder {
 public:
  explicit NoWritableFolder(const core_test::TempFolder& folder)
      : old_cwd_(std::filesystem::current_path()) {
    // A path that leads through a plain file fails whatever the permissions are, so this also
    // holds for root.
    const std::string blocker = folder / "blocker";
    core_test::write_file(blocker, "file, not a folder");
    environment_.set("XDG_DATA_HOME", blocker);
    environment_.set("TMPDIR", blocker + "/");
    platform::set_executable_path_override(blocker + "/game.bin");
    // POSIX lets a process stay in a folder that has been removed, but no file can be created
    // there. The order matters: the folder is entered first and removed afterwards.
    std::filesystem::create_directory(folder / "gone");
    std::filesystem::current_path(folder / "gone");
    std::filesystem::remove(folder / "gone");
  }
  // The current folder belongs to the whole process, so later tests would otherwise run in a
  // removed one.
  ~NoWritableFolder() { std::filesystem::current_path(old_cwd_); }

 private:
  std::filesystem::path old_cwd_;
  core_test::EnvironmentOverride environment_;
};

}  // namespace

TEST_F(Log, WithoutWritableFolderTheFirstFlushFailsAndTheLogStaysSilent) {
  NoWritableFolder blocked(folder);
  // The reset comes after the folders are blocked, so that the next flush has to look for a folder
  // again.
  talvo::log_testing::reset_log();
  talvo::LogChannel a("a", talvo::log_error_flag);
  a << "lost" << std::endl;
  talvo::LogStream* stream = talvo::log_file_stream();
  EXPECT_TRUE(stream->bad());
  talvo::LogEntry entry = a.open_entry();
  // A bad stream does not close the channel: the entry still opens and its text is dropped.
  ASSERT_NE(entry.stream, nullptr);
  *entry.stream << "also lost" << std::endl;
  EXPECT_TRUE(stream->bad());
  EXPECT_TRUE(stream->rdbuf() != nullptr);
  EXPECT_TRUE(talvo::log_file_stream()->buffer().file_name().empty());
  EXPECT_TRUE(core_test::echoed().empty());
}

TEST_F(Log, ErrorsAndWarningsAreEchoedEvenWithoutFile) {
  NoWritableFolder blocked(folder);
  attach_debugger();
  talvo::LogChannel a("a", talvo::log_error_flag);
  talvo::LogChannel w("w", talvo::log_warning_flag);
  talvo::LogChannel i("i", talvo::log_info_flag);
  a << "bad" << std::endl;
  i << "info" << std::endl;
  w << "careful" << std::endl;
  // An echo that took the text counts as success although there is no file. The last entry is a
  // warning because info is not echoed.
  EXPECT_FALSE(talvo::log_file_stream()->bad());
  EXPECT_EQ(core_test::echoed(), "[a] error: bad\n[w] warning: careful\n");
}

TEST_F(Log, EchoGoesAlongWithTheFileAndSkipsInfo) {
  attach_debugger();
  talvo::LogChannel e("e", talvo::log_error_flag);
  talvo::LogChannel i("i", talvo::log_info_flag);
  e << "one" << std::endl;
  i << "two" << std::endl;
  EXPECT_EQ(core_test::echoed(), "[e] error: one\n");
  EXPECT_EQ(log_text(), "[e] error: one\n[i] two\n");
}

TEST_F(Log, FailedFileWriteFailsTheFlushDespiteEcho) {
  attach_debugger();
  talvo::LogChannel e("e", talvo::log_error_flag);
  e << "written" << std::endl;
  // The file must already be open, so that the failure below hits a write and not the opening. In
  // that case the echo does not rescue the flush.
  ASSERT_TRUE(exists(folder / "game.log"));
  platform::set_write_failure_for_tests(ENOSPC);
  e << "not written" << std::endl;
  platform::set_write_failure_for_tests(0);
  EXPECT_TRUE(talvo::log_file_stream()->bad());
  EXPECT_EQ(read_file(folder / "game.log"), "[e] error: written\n");
}

TEST_F(Log, AfterAFailedWriteTheNextEntryIsWrittenOnceThereIsRoomAgain) {
  talvo::LogChannel e("e", talvo::log_error_flag);
  e << "first" << std::endl;
  platform::set_write_failure_for_tests(ENOSPC);
  e << "lost on a full disk" << std::endl;
  EXPECT_TRUE(talvo::log_file_stream()->bad());
  // The failure is still set, so this entry is lost as well. Once it is cleared, the next entry
  // recovers the stream by itself, and the lost texts are not written later.
  e << "lost too" << std::endl;
  platform::set_write_failure_for_tests(0);
  e << "written again" << std::endl;
  talvo::LogChannel i("i", talvo::log_info_flag);
  i << "and later" << std::endl;
  EXPECT_FALSE(talvo::log_file_stream()->bad());
  EXPECT_EQ(read_file(folder / "game.log"),
            "[e] error: first\n[e] error: written again\n[i] and later\n");
}

TEST_F(Log, EntriesOfConcurrentThreadsAreNotInterleaved) {
  talvo::LogChannel a("thread.a", talvo::log_info_flag);
  talvo::LogChannel b("thread.b", talvo::log_warning_flag);
  constexpr int rounds = 200;
  auto writer = [&](talvo::LogChannel& channel, talvo::LogChannel& other, char mark) {
    for (int i = 0; i < rounds; ++i) {
      // The entry keeps other threads out as long as it lives. The nested entry below is opened by
      // the same thread meanwhile, so holding one entry must not block its own thread.
      talvo::LogEntry entry = channel.open_entry();
      ASSERT_NE(entry.stream, nullptr);
      *entry.stream << mark << mark;
      // Yielding between the two halves invites the other thread to break in.
      std::this_thread::yield();
      *entry.stream << mark << mark << std::endl;
      // A nested entry on another channel while holding this one.
      if (i % 10 == 0) other.open_entry(std::string("nested")) << "n" << std::endl;
    }
  };
  std::thread first(writer, std::ref(a), std::ref(b), 'x');
  std::thread second(writer, std::ref(b), std::ref(a), 'y');
  first.join();
  second.join();
  const std::string text = log_text();
  // Every line of an x or y entry holds its four marks together.
  std::size_t x_lines = 0, y_lines = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    // Neither the channel names nor "nested" or "warning" contain an x or a y, so these letters
    // identify the writer's lines.
    if (line.find('x') != std::string::npos) {
      EXPECT_NE(line.find("xxxx"), std::string::npos) << line;
      ++x_lines;
    }
    if (line.find('y') != std::string::npos) {
      EXPECT_NE(line.find("yyyy"), std::string::npos) << line;
      ++y_lines;
    }
    start = end + 1;
  }
  EXPECT_EQ(x_lines, static_cast<std::size_t>(rounds));
  EXPECT_EQ(y_lines, static_cast<std::size_t>(rounds));
}

}  // namespace log_test
