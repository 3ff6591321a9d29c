// Object input streams over archive entries and disk files.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "framework/pak/PakFileAccess.h"
#include "studio/kiln/PakIFStream.h"
#include "support/studio/kiln/kiln_fixture.h"
#include "talvo/io/Stream.h"

namespace pak_stream_test {

namespace {

using talvo::io::Stream;
using talvo::kiln::PakIFStream;

// A stream with header holding 7 and "frames".
std::string StreamBytes(bool header = true) {
  std::stringbuf bytes;
  talvo::io::OStream out(&bytes, nullptr);
  // Without the header the same two values start at the first byte.
  if (header) out.write_header();
  out.write_uint32(7);
  out.write_string("frames");
  return bytes.str();
}

class PakStreamTest : public kilntest::KilnFixture {
 protected:
  // Taken by reference because reading moves the stream on. The values are read in the order
  // StreamBytes writes them.
  static void ExpectContent(PakIFStream& in) {
    ASSERT_TRUE(in.is_open());
    std::uint32_t number = 0;
    std::string text;
    EXPECT_TRUE(in.read_uint32(number));
    EXPECT_TRUE(in.read_string(text));
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(text, "frames");
    EXPECT_TRUE(in.good());
  }
};

TEST_F(PakStreamTest, ReadsAnArchiveEntryBeforeTheDiskFile) {
  // The disk file has content that is no valid stream, so opening it by mistake fails the reads.
  Write("data/a_anim.dat", "disk");
  kilntest::MountedPak pak(folder / "data.pak", {{"data/a_anim.dat", StreamBytes()}});
  // Backslashes and capitals differ from the entry's spelling; the lookup has to match it all the
  // same.
  PakIFStream in("data\\A_ANIM.DAT");
  ExpectContent(in);
  EXPECT_EQ(in.name(), "");
}

TEST_F(PakStreamTest, WithoutAPakInterfaceDiskFilesAreRead) {
  Write("plain.dat", StreamBytes());
  // Must be in place before the stream is opened and lasts to the end of the test.
  kilntest::NoPak none;
  PakIFStream in((folder / "plain.dat").c_str());
  ExpectContent(in);
  in.close();
  EXPECT_FALSE(in.is_open());
}

TEST_F(PakStreamTest, AStreamWithoutHeaderIsReadFromItsStart) {
  Write("legacy.dat", StreamBytes(false));
  PakIFStream in((folder / "legacy.dat").c_str());
  ExpectContent(in);
}

TEST_F(PakStreamTest, AMissingFileLeavesTheStreamClosedAndReadsFail) {
  PakIFStream in((folder / "missing.dat").c_str());
  EXPECT_FALSE(in.is_open());
  // A value other than 0 shows that a failed read leaves the output alone.
  std::uint32_t number = 5;
  EXPECT_FALSE(in.read_uint32(number));
  EXPECT_EQ(number, 5u);
}

// The buffer on its own: whole blocks or nothing, seeks told back.
class OpenBuffer : public talvo::kiln::PakIFStreamBuf {
 public:
  using PakIFStreamBuf::seekoff;
  using PakIFStreamBuf::xsgetn;
};

TEST_F(PakStreamTest, AShortBlockReadGivesNothingAndSeeksReportTheFilePosition) {
  // The same steps run on an archive entry and on a disk file, both holding six bytes; the two
  // differ only in seeks beyond the ends.
  for (const bool archive : {true, false}) {
    Write("six.bin", "abcdef");
    kilntest::MountedPak pak(folder / "six.pak", {{"packed.bin", "abcdef"}});
    PakFile* file = Kiln::OpenPakOrDiskFile(archive ? "packed.bin" : folder / "six.bin", "rb");
    ASSERT_NE(file, nullptr);
    OpenBuffer buffer;
    buffer.set_file(file);
    char block[8] = {};
    // The buffer offers no single characters: peeking reports the end although six bytes are
    // waiting. Data comes only through block reads.
    EXPECT_EQ(buffer.sgetc(), std::char_traits<char>::eof());
    EXPECT_EQ(buffer.xsgetn(block, 4), 4);
    EXPECT_EQ(std::string(block, 4), "abcd");
    // Four are asked for with two left, and the answer is 0, not 2.
    EXPECT_EQ(buffer.xsgetn(block, 4), 0) << archive;  // only two are left
    EXPECT_EQ(buffer.seekoff(1, std::ios_base::beg, std::ios_base::in), 1);
    // One before the end of six bytes is position 5.
    EXPECT_EQ(buffer.seekoff(-1, std::ios_base::end, std::ios_base::in), 5);
    EXPECT_EQ(buffer.pubseekpos(2), 2);
    // From position 2 exactly four bytes remain, so a block that ends at the last byte still
    // succeeds.
    EXPECT_EQ(buffer.xsgetn(block, 4), 4);
    EXPECT_EQ(std::string(block, 4), "cdef");
    // Before the start: the entry is held at its start, the disk file stays.
    EXPECT_EQ(buffer.seekoff(-10, std::ios_base::cur, std::ios_base::in), archive ? 0 : 6);
    // Past the end the entry is held at its size, 6, while the disk file goes to 6 + 10 = 16.
    EXPECT_EQ(buffer.seekoff(10, std::ios_base::end, std::ios_base::in), archive ? 6 : 16);
    // The buffer outlives the file in this scope, so it is detached before the file is closed.
    buffer.set_file(nullptr);
    Kiln::ClosePakOrDiskFile(file);
  }
}

TEST_F(PakStreamTest, ReadingPastTheEndFailsTheStream) {
  // The string is written last, so dropping two bytes cuts it and leaves the number before it
  // readable.
  Write("cut.dat", StreamBytes().substr(0, StreamBytes().size() - 2));
  PakIFStream in((folder / "cut.dat").c_str());
  std::uint32_t number = 0;
  std::string text;
  EXPECT_TRUE(in.read_uint32(number));
  EXPECT_FALSE(in.read_string(text));
  EXPECT_TRUE(in.rdstate() & Stream::badbit);
}

}  // namespace

}  // namespace pak_stream_test
