// The demo-aware input stream: plain reads outside recording and replay,
// the recording's file store while recording, the store alone on replay.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "studio/kiln/DemoIFStream.h"
#include "support/AppTestDoubles.h"
#include "support/core_fixture.h"
#include "talvo/io/FileStream.h"

namespace demo_stream_test {

namespace {

using talvo::kiln::DemoIFStream;

// Tests input that can be replayed without the disk. While recording, DemoIFStream copies the
// bytes it reads into numbered slots of the application's recording; on replay it hands them out
// again and the file itself is not needed. recorded_answer() puts yes-or-no questions through the
// same slots. Slots are matched by the order of opening and asking, so a replay has to repeat that
// order. ProbeBuf tests block reads and seeks directly on the buffer.
class DemoStreamTest : public apptest::AppFixture {
 protected:
  // An object stream file with header holding the words.
  std::string WriteWords(const std::string& name, const std::vector<std::uint32_t>& words) {
    const std::string path = folder / name;
    talvo::io::OFStream out(path.c_str());
    for (std::uint32_t w : words) out.write_uint32(w);
    // Closed before the path is returned, so that the complete file is on disk when a test opens
    // it.
    out.close();
    return path;
  }

  // Reads up to the first failure, so a stream that is recording has gone through the whole file
  // by then.
  static std::vector<std::uint32_t> ReadWords(DemoIFStream& in) {
    std::vector<std::uint32_t> words;
    std::uint32_t w = 0;
    while (in.read_uint32(w)) words.push_back(w);
    return words;
  }

  core_test::TempFolder folder;
};

TEST_F(DemoStreamTest, OutsideRecordingAMissingFileIsNotOpenAndReadsNothing) {
  DemoIFStream in((folder / "missing.dat").c_str());
  EXPECT_FALSE(in.is_open());
  // A value other than 0 shows that the failed read leaves its argument alone.
  std::uint32_t w = 7;
  EXPECT_FALSE(in.read_uint32(w));
  EXPECT_EQ(w, 7u);
}

TEST_F(DemoStreamTest, WithoutAnApplicationTheFileIsReadPlainly) {
  const std::string path = WriteWords("plain.dat", {1, 2, 3});
  // No TestApp exists in this test, so the stream has to manage without a recording to ask.
  DemoIFStream in(path.c_str());
  ASSERT_TRUE(in.is_open());
  EXPECT_EQ(ReadWords(in), (std::vector<std::uint32_t>{1, 2, 3}));
}

TEST_F(DemoStreamTest, ReplayHandsOutTheRecordedBytesInOpeningOrderAfterTheFilesAreGone) {
  const std::string profile = WriteWords("user.dat", {10, 11});
  const std::string saved = WriteWords("game.sav", {20, 21, 22});
  std::map<std::string, std::vector<std::uint8_t>> store;
  {
    apptest::TestApp app;
    app.Demo().StartRecording();
    // Opened first, so it gets slot any_file0, and b gets any_file1. The slot names do not depend
    // on the paths.
    DemoIFStream a(profile.c_str());
    DemoIFStream b(saved.c_str());
    EXPECT_EQ(ReadWords(a), (std::vector<std::uint32_t>{10, 11}));
    EXPECT_EQ(ReadWords(b), (std::vector<std::uint32_t>{20, 21, 22}));
    app.Demo().StopRecording();
    store = app.Demo().RecordedFiles();
  }
  ASSERT_EQ(store.size(), 2u);
  // The header is stored along with the words: 21 + 2 * 4 = 29 bytes here and 21 + 3 * 4 = 33 in
  // the next slot.
  EXPECT_EQ(store.at("any_file0").size(), 21u + 8u);  // header and two words
  EXPECT_EQ(store.at("any_file1").size(), 21u + 12u);

  std::filesystem::remove(profile);
  std::filesystem::remove(saved);
  apptest::TestApp app;
  app.Demo().StartPlaying({}, apptest::RecordingOfFiles(store));
  // The same order as in the recording. Opened the other way round, each stream would get the
  // other's bytes.
  DemoIFStream a(profile.c_str());
  DemoIFStream b(saved.c_str());
  EXPECT_TRUE(a.is_open());
  EXPECT_EQ(ReadWords(a), (std::vector<std::uint32_t>{10, 11}));
  EXPECT_EQ(ReadWords(b), (std::vector<std::uint32_t>{20, 21, 22}));
  app.Demo().EndPlayback();
}

TEST_F(DemoStreamTest, AFileWithoutHeaderIsRewoundAndReplaysTheSame) {
  // A stream without the header is probed, rewound and read from its start.
  const std::string path = folder / "legacy.dat";
  // All four bytes of each word are equal, so the expected values do not depend on byte order.
  const std::uint32_t words[3] = {0x11111111, 0x22222222, 0x33333333};
  core_test::write_file(path, std::string(reinterpret_cast<const char*>(words), sizeof words));
  std::map<std::string, std::vector<std::uint8_t>> store;
  {
    apptest::TestApp app;
    app.Demo().StartRecording();
    DemoIFStream in(path.c_str());
    EXPECT_EQ(ReadWords(in), (std::vector<std::uint32_t>{0x11111111, 0x22222222, 0x33333333}));
    app.Demo().StopRecording();
    store = app.Demo().RecordedFiles();
  }
  // Exactly 12 bytes: those read by the header probe and read again after the rewind must not be
  // stored twice.
  EXPECT_EQ(store.at("any_file0").size(), sizeof words);
  apptest::TestApp app;
  app.Demo().StartPlaying({}, apptest::RecordingOfFiles(store));
  DemoIFStream in(path.c_str());
  EXPECT_EQ(ReadWords(in), (std::vector<std::uint32_t>{0x11111111, 0x22222222, 0x33333333}));
  app.Demo().EndPlayback();
}

// A buffer test needs the block reads and seeks themselves.
class ProbeBuf : public talvo::kiln::DemoIFStreamBuf {
 public:
  // sgetn and pubseekoff are the public ways into the buffer's protected xsgetn and seekoff.
  // Calling them here shows the exact counts and positions, without a stream's error state in
  // between.
  std::streamsize Read(char* to, std::streamsize n) { return sgetn(to, n); }
  std::streamoff Seek(std::streamoff offset, std::ios_base::seekdir dir) {
    return std::streamoff(pubseekoff(offset, dir, std::ios_base::in));
  }
};

TEST_F(DemoStreamTest, RecordingAShortReadHandsOutAndStoresNothing) {
  const std::string path = folder / "five.bin";
  core_test::write_file(path, "abcde");
  apptest::TestApp app;
  app.Demo().StartRecording();
  ProbeBuf buf;
  buf.open(path.c_str());
  char bytes[8] = {};
  EXPECT_EQ(buf.Read(bytes, 3), 3);
  // Two of the five bytes are left. While recording, a block that cannot be filled gives 0 and not
  // 2, and the two bytes stay out of the slot, which still holds "abc".
  EXPECT_EQ(buf.Read(bytes, 8), 0);
  ASSERT_NE(buf.data(), nullptr);
  EXPECT_EQ(std::string(buf.data()->begin(), buf.data()->end()), "abc");
  app.Demo().StopRecording();
}

TEST_F(DemoStreamTest, ReplaySeeksWithinTheSlotAndHandsOutTheRest) {
  apptest::TestApp app;
  app.Demo().StartPlaying(
      {}, apptest::RecordingOfFiles({{"any_file0", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}}));
  ProbeBuf buf;
  buf.open("not-on-disk.dat");
  EXPECT_TRUE(buf.is_open());
  EXPECT_EQ(buf.Seek(0, std::ios_base::end), 10);
  EXPECT_EQ(buf.Seek(-4, std::ios_base::end), 6);
  char bytes[8] = {};
  // From position 6 of 10 four bytes remain, the first of them 7. Unlike the short read while
  // recording, replay hands out what is left.
  EXPECT_EQ(buf.Read(bytes, 8), 4);  // the rest, then nothing
  EXPECT_EQ(bytes[0], 7);
  EXPECT_EQ(buf.Read(bytes, 1), 0);
  EXPECT_EQ(buf.Seek(2, std::ios_base::beg), 2);
  EXPECT_EQ(buf.Seek(3, std::ios_base::cur), 5);
  // The position is neither clamped nor refused: 5 - 9 gives -4, and it is the next read that
  // yields nothing.
  EXPECT_EQ(buf.Seek(-9, std::ios_base::cur), -4);
  EXPECT_EQ(buf.Read(bytes, 1), 0);  // before the start
  app.Demo().EndPlayback();
}

TEST_F(DemoStreamTest, ReplayOfAnUnrecordedSlotIsOpenAndEmpty) {
  apptest::TestApp app;
  // Started without any recorded files, so slot any_file0 does not exist. The stream still counts
  // as open, and its first read fails.
  app.Demo().StartPlaying();
  DemoIFStream in("nowhere.dat");
  EXPECT_TRUE(in.is_open());
  std::uint32_t w = 0;
  EXPECT_FALSE(in.read_uint32(w));
  app.Demo().EndPlayback();
}

// A question about the disk gets on replay the answers the recording got,
// in order and sharing the file store's slots with the streams, even when
// the disk now says otherwise; the probe is not asked on replay.
TEST_F(DemoStreamTest, ReplayGetsTheRecordedAnswersAndLeavesTheDiskUnasked) {
  const std::string profile = WriteWords("user.dat", {10, 11});
  bool disk = true;
  int asked = 0;
  // Captures by reference, so later changes to disk alter its answer, and asked counts the calls
  // from every phase of the test.
  const auto probe = [&] {
    ++asked;
    return disk;
  };
  EXPECT_TRUE(talvo::kiln::recorded_answer(probe)) << "no application: the probe answers";
  std::map<std::string, std::vector<std::uint8_t>> store;
  {
    apptest::TestApp app;
    app.Demo().StartRecording();
    // Takes slot any_file0; the stream then takes any_file1 and the second question any_file2.
    EXPECT_TRUE(talvo::kiln::recorded_answer(probe));
    DemoIFStream in(profile.c_str());
    EXPECT_EQ(ReadWords(in), (std::vector<std::uint32_t>{10, 11}));
    disk = false;
    EXPECT_FALSE(talvo::kiln::recorded_answer(probe));
    app.Demo().StopRecording();
    store = app.Demo().RecordedFiles();
  }
  // One call without an application and two while recording.
  EXPECT_EQ(asked, 3);
  ASSERT_EQ(store.size(), 3u);
  // An answer fills its slot with a single byte, 1 for yes and 0 for no.
  EXPECT_EQ(store.at("any_file0"), (std::vector<std::uint8_t>{1}));
  EXPECT_EQ(store.at("any_file2"), (std::vector<std::uint8_t>{0}));

  // The disk has changed both ways since.
  disk = true;
  std::filesystem::remove(profile);
  apptest::TestApp app;
  app.Demo().StartPlaying({}, apptest::RecordingOfFiles(store));
  EXPECT_TRUE(talvo::kiln::recorded_answer(probe));
  DemoIFStream in(profile.c_str());
  EXPECT_EQ(ReadWords(in), (std::vector<std::uint32_t>{10, 11}));
  EXPECT_FALSE(talvo::kiln::recorded_answer(probe))
      << "the disk's answer came back instead of the recorded one";
  // The recording holds three slots and this would need a fourth. The answer is false although the
  // probe would now say true.
  EXPECT_FALSE(talvo::kiln::recorded_answer(probe)) << "a question past the recording's gets no";
  app.Demo().EndPlayback();
  EXPECT_EQ(asked, 3) << "the replay asked the disk";
}

}  // namespace

}  // namespace demo_stream_test
