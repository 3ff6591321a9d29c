// The library's own channels: their names, severities and settings records,
// and the object streams' trace on its own stream.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/core_fixture.h"
#include "support/talvo/stream_fixture.h"
#include "talvo/Log.h"
#include "talvo/io/Stream.h"

namespace library_channels_test {

using core_test::exists;
using core_test::read_file;

namespace {

using Log = core_test::LogFixture;

// Looks each channel up through its own function after registering. The three io channels differ
// in severity alone, and the object trace has an empty name, so its lines begin with "[]".
TEST_F(Log, LibraryChannelsHaveTheirNamesAndSeverities) {
  talvo::register_library_log_channels();
  struct Case {
    talvo::LogChannel* channel;
    std::string name;
    int severity;
  };
  // The checks at the end of the test pick the assertion channel as row 4 and the trace as row 5,
  // so a row added before them shifts those indices.
  const Case cases[] = {
      {&talvo::log_exception_channel(), "exception", talvo::log_error_severity},
      {&talvo::log_io_channel(talvo::log_error_severity), "talvo.io", talvo::log_error_severity},
      {&talvo::log_io_channel(talvo::log_warning_severity), "talvo.io",
       talvo::log_warning_severity},
      {&talvo::log_io_channel(talvo::log_info_severity), "talvo.io", talvo::log_info_severity},
      {&talvo::log_assertion_channel(), "assertion", talvo::log_error_severity},
      {&talvo::log_object_trace_channel(), "", talvo::log_info_severity},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.channel->name, c.name);
    EXPECT_EQ(c.channel->severity, c.severity) << c.name;
    EXPECT_EQ(c.channel->level, 0) << c.name;
  }
  // Each is made once: a second registration and a second look-up give the
  // same objects.
  talvo::register_library_log_channels();
  // Addresses are compared, not contents: a second channel with equal fields would fail here.
  EXPECT_EQ(&talvo::log_assertion_channel(), cases[4].channel);
  EXPECT_EQ(&talvo::log_object_trace_channel(), cases[5].channel);
}

TEST_F(Log, TheThreeIoChannelsShareOneSettingsRecord) {
  talvo::register_library_log_channels();
  const talvo::LogSettings* record = talvo::find_log_settings("talvo.io");
  // Stops the test on null; otherwise channels without any settings would match a null record in
  // the loop.
  ASSERT_NE(record, nullptr);
  for (int severity = 0; severity < 3; ++severity)
    EXPECT_EQ(talvo::log_io_channel(severity).settings, record) << severity;
  // Three channels carry the name, yet the list must hold it once.
  const std::vector<std::string> names = talvo::log_settings_names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "talvo.io"), 1);
}

// Covers the trace with no file set: it has a stream apart from the log file's, no settings record
// and a buffer without a file name.
TEST_F(Log, TheObjectTraceHasAStreamOfItsOwnOnNoFile) {
  talvo::LogChannel& trace = talvo::log_object_trace_channel();
  ASSERT_NE(trace.stream, nullptr);
  EXPECT_NE(trace.stream, talvo::log_file_stream());
  EXPECT_EQ(trace.settings, nullptr);
  EXPECT_TRUE(trace.stream->buffer().file_name().empty());
  EXPECT_FALSE(talvo::object_trace_has_file());

  // Writing objects traces nothing anywhere.
  stream_test::Node node(1);
  auto memory = stream_test::memory();
  talvo::io::OStream out(memory.get(), nullptr);
  out.write_object(&node);
  EXPECT_TRUE(out.good());
  // Flushed first, so that text still waiting in the stream would have created game.log before the
  // check.
  talvo::log_file_stream()->flush();
  EXPECT_FALSE(exists(folder / "game.log"));
}

// The trace's buffer opened on a file for the test, closed again after it.
class ObjectTrace : public core_test::LogFixture {
 protected:
  // The file goes into the fixture's folder, so the base set-up runs first.
  void SetUp() override {
    LogFixture::SetUp();
    path_ = folder / "trace.log";
    talvo::set_object_trace_file(path_);
  }
  void TearDown() override {
    // The trace channel outlives the test. The empty name takes its file away before the base
    // fixture is torn down, and tests that expect a trace without a file depend on that.
    talvo::set_object_trace_file(std::string());
    LogFixture::TearDown();
  }
  std::string trace() {
    // Entries may still sit in the stream's buffer; without the flush the file could read short.
    talvo::log_object_trace_channel().stream->flush();
    return read_file(path_);
  }

  std::string path_;
};

// The first node opens an entry and its link opens the second inside it. The second links back to
// the first, which is already being written, so a reference stands there instead of a third entry.
// Then both close, innermost first.
TEST_F(ObjectTrace, NestedObjectsNestTheirEntriesAndReferencesAreMarked) {
  stream_test::Node first(1);
  stream_test::Node second(2);
  first.link = &second;
  second.link = &first;  // written as a reference inside its own body
  auto memory = stream_test::memory();
  talvo::io::OStream out(memory.get(), nullptr);
  out.write_object(&first);
  // A null object is traced as a reference too, the last line of the expected text.
  out.write_object(nullptr);
  EXPECT_TRUE(out.good());
  EXPECT_EQ(trace(),
            "[] <object tag=\"class stream_test::Node\">\n"
            "[] <object tag=\"class stream_test::Node\">\n"
            "[] <reference/>\n"
            "[] </object>\n"
            "[] </object>\n"
            "[] <reference/>\n");
}

TEST_F(ObjectTrace, AngleBracketsOfTheTagAreEscaped) {
  stream_test::Pair pair(1, 2);
  auto memory = stream_test::memory();
  talvo::io::OStream out(memory.get(), nullptr);
  // The tag given here replaces the class name in the trace; its angle brackets become &lt; and
  // &gt;, while the comma and the blanks stay as they are.
  out.write_object(&pair, "class std::map<int,std::vector<int> >", false);
  EXPECT_EQ(trace(),
            "[] <object tag=\"class std::map&lt;int,std::vector&lt;int&gt; &gt;\">\n"
            "[] </object>\n");
}

TEST_F(ObjectTrace, ABodyThatThrowsStillClosesItsEntry) {
  stream_test::Thrower thrower;
  thrower.fail_save = true;
  auto memory = stream_test::memory();
  talvo::io::OStream out(memory.get(), nullptr);
  // The exception must still reach the caller; closing the entry does not swallow it.
  EXPECT_ANY_THROW(out.write_object(&thrower));
  EXPECT_EQ(trace(),
            "[] <object tag=\"class stream_test::Thrower\">\n"
            "[] </object>\n");
}

TEST_F(ObjectTrace, SwitchedOffByTheLogSettingsItWritesNothing) {
  // The trace file is already open from the set-up, so the empty result comes from the level and
  // not from a lack of a file.
  talvo::log_init(talvo::log_all_flags, -2147483647);
  stream_test::Pair pair(1, 2);
  auto memory = stream_test::memory();
  talvo::io::OStream out(memory.get(), nullptr);
  out.write_object(&pair);
  EXPECT_EQ(trace(), "");
}

}  // namespace

}  // namespace library_channels_test
