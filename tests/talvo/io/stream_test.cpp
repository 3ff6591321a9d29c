#include "talvo/io/Stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/talvo/stream_fixture.h"
#include "talvo/io/Registry.h"

namespace stream_test {

namespace {

using stream_test::Bytes;
using stream_test::hex;
using stream_test::memory;
using talvo::io::IStream;
using talvo::io::OStream;
using talvo::io::Stream;

std::string written(std::stringbuf& buffer) { return buffer.str(); }

TEST(ObjectStream, PrimitivesAreLittleEndian) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  out.write_uint32(0x01020304);
  out.write_value(std::uint16_t(0xA1B2));
  out.write_value(1.0f);
  out.write_value(std::uint64_t(0x1122334455667788));
  EXPECT_EQ(hex(written(*buffer)), "04 03 02 01 b2 a1 00 00 80 3f 88 77 66 55 44 33 22 11");

  IStream in(buffer.get(), nullptr);
  std::uint32_t word = 0;
  std::uint8_t byte = 0;
  std::uint64_t qword = 0;
  float four[4];
  EXPECT_TRUE(talvo::io::read_uint32(in, word));
  EXPECT_TRUE(talvo::io::read_byte(in, byte));
  EXPECT_EQ(word, 0x01020304u);
  EXPECT_EQ(byte, 0xB2);
  EXPECT_TRUE(talvo::io::read_byte(in, byte));
  EXPECT_TRUE(in.read_value(word));
  EXPECT_EQ(word, 0x3f800000u);
  EXPECT_TRUE(talvo::io::read_qword(in, qword));
  EXPECT_EQ(qword, 0x1122334455667788u);
  EXPECT_FALSE(talvo::io::read_raw16(in, four));
}

TEST(ObjectStream, StringsAreALengthWordAndTheirBytes) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  out.write_string("");
  out.write_string("ab");
  out.write_wstring(std::u16string(u"h\u00e9"));
  out.write_wstring(std::wstring(L"x\U0001F600"));
  EXPECT_EQ(hex(written(*buffer)),
            "00 00 00 00 02 00 00 00 61 62 02 00 00 00 68 00 e9 00 03 00 00 00 78 00 3d d8 00 de");

  IStream in(buffer.get(), nullptr);
  std::string text = "old";
  std::u16string units;
  std::wstring wide;
  EXPECT_TRUE(in.read_string(text));
  EXPECT_EQ(text, "");
  EXPECT_TRUE(in.read_string(text));
  EXPECT_EQ(text, "ab");
  EXPECT_TRUE(in.read_wstring(units));
  EXPECT_EQ(units, u"h\u00e9");
  EXPECT_TRUE(in.read_wstring(wide));
  EXPECT_EQ(wide, L"x\U0001F600");
  EXPECT_EQ(in.rdstate(), 0u);
}

TEST(ObjectStream, WideStringsKeepLoneSurrogatesAndReplaceValuesBeyondUnicode) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  const wchar_t text[] = {0xDC00, L'a', 0xD800, 0x110000};
  out.write_wstring(std::wstring(text, 4));
  EXPECT_EQ(hex(written(*buffer)), "04 00 00 00 00 dc 61 00 00 d8 fd ff");

  IStream in(buffer.get(), nullptr);
  std::wstring wide;
  EXPECT_TRUE(in.read_wstring(wide));
  EXPECT_EQ(wide, (std::wstring{wchar_t(0xDC00), L'a', wchar_t(0xD800), wchar_t(0xFFFD)}));
}

TEST(ObjectStream, AbsentLengthReadsEmptyAndConsumesNothingMore) {
  auto buffer = memory(Bytes().u32(0xFFFFFFFF).raw("A"));
  IStream in(buffer.get(), nullptr);
  std::string text = "old";
  EXPECT_TRUE(in.read_string(text));
  EXPECT_EQ(text, "");
  std::uint8_t next = 0;
  EXPECT_TRUE(talvo::io::read_byte(in, next));
  EXPECT_EQ(next, 'A');
}

TEST(ObjectStream, LengthBeyondTheDataFailsWithoutAllocatingIt) {
  for (std::uint32_t length : {0x7FFFFFF0u, 0xFFFFFFFEu, 0x00100000u}) {
    auto buffer = memory(Bytes().u32(length).raw("abc"));
    IStream in(buffer.get(), nullptr);
    std::string text;
    EXPECT_FALSE(in.read_string(text)) << length;
    EXPECT_EQ(in.rdstate(), unsigned(Stream::failbit | Stream::badbit));
    EXPECT_TRUE(text.empty());
    EXPECT_LT(text.capacity(), 4096u);

    auto wide_buffer = memory(Bytes().u32(length).raw("abcd"));
    IStream wide_in(wide_buffer.get(), nullptr);
    std::u16string units;
    EXPECT_FALSE(wide_in.read_wstring(units));
    EXPECT_TRUE(units.empty());
  }
}

TEST(ObjectStream, LongStringsReadInPiecesCompletely) {
  const std::string text(300000, 'q');
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  out.write_string(text);
  IStream in(buffer.get(), nullptr);
  std::string back;
  EXPECT_TRUE(in.read_string(back));
  EXPECT_EQ(back, text);
}

TEST(ObjectStream, AfterAFailedReadEveryReadAddsBadbitAndMovesNothing) {
  auto buffer = memory("abcdef");
  IStream in(buffer.get(), nullptr);
  std::uint64_t too_long = 0;
  EXPECT_FALSE(in.read_value(too_long));
  EXPECT_EQ(in.rdstate(), unsigned(Stream::failbit | Stream::badbit));
  EXPECT_FALSE(in);
  buffer->pubseekpos(0, std::ios::in);
  std::uint8_t byte = 0;
  EXPECT_FALSE(talvo::io::read_byte(in, byte));
  EXPECT_EQ(buffer->pubseekoff(0, std::ios::cur, std::ios::in), std::streampos(0));
  EXPECT_EQ(in.tellg(), -1);
}

TEST(ObjectStream, AfterAFailedWriteLaterWritesDoNothingAndAddNoBits) {
  stream_test::LimitedBuf buffer(6);
  OStream out(&buffer, nullptr);
  EXPECT_TRUE(out.write_uint32(1));
  EXPECT_FALSE(out.write_uint32(2));
  EXPECT_EQ(out.rdstate(), unsigned(Stream::failbit | Stream::badbit));
  const std::string before = buffer.written();
  EXPECT_FALSE(out.write_string("more"));
  EXPECT_EQ(out.rdstate(), unsigned(Stream::failbit | Stream::badbit));
  EXPECT_EQ(buffer.written(), before);
}

TEST(ObjectStream, SkipbitAloneDoesNotStopTransfers) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  out.setstate(Stream::skipbit);
  EXPECT_TRUE(out.write_string("ok"));
  IStream in(buffer.get(), nullptr);
  in.setstate(Stream::skipbit);
  std::string text;
  EXPECT_TRUE(in.read_string(text));
  EXPECT_EQ(text, "ok");
  EXPECT_TRUE(in);
  EXPECT_EQ(in.rdstate(), unsigned(Stream::skipbit));
}

TEST(ObjectStream, TransfersWithoutBufferSetEofAndBad) {
  OStream out;
  EXPECT_EQ(out.rdstate(), unsigned(Stream::eofbit));
  out.attach(static_cast<std::streambuf*>(nullptr), nullptr);
  EXPECT_EQ(out.rdstate(), unsigned(Stream::eofbit));
  out.clear();
  EXPECT_FALSE(out.write_uint32(1));
  EXPECT_EQ(out.rdstate(), unsigned(Stream::eofbit | Stream::badbit));

  IStream in;
  in.clear();
  std::uint32_t word = 0;
  EXPECT_FALSE(in.read_uint32(word));
  EXPECT_EQ(in.rdstate(), unsigned(Stream::eofbit | Stream::badbit));
  EXPECT_EQ(in.tellg(), -1);
}

TEST(ObjectStream, ReadSomeReportsAShortRead) {
  auto buffer = memory("xyz");
  IStream in(buffer.get(), nullptr);
  char data[5];
  EXPECT_EQ(in.read_some(data, 5), 3u);
  EXPECT_EQ(in.rdstate(), unsigned(Stream::failbit));
  EXPECT_TRUE(in);  // a lone failbit keeps the stream usable for its caller
  EXPECT_EQ(in.read_some(data, 1), 0u);
  EXPECT_EQ(in.rdstate(), unsigned(Stream::failbit | Stream::badbit));

  auto empty = memory();
  IStream none(empty.get(), nullptr);
  EXPECT_EQ(none.read_some(data, 2), 0u);
  EXPECT_EQ(none.rdstate(), unsigned(Stream::failbit | Stream::badbit));
}

TEST(ObjectStream, MaskedFailureThrowsWithTheBuffersName) {
  stream_test::NamedBuf named("pak:level.sav", "ab");
  IStream in(&named, nullptr);
  in.exceptions(Stream::badbit);
  std::uint32_t word = 0;
  try {
    in.read_uint32(word);
    ADD_FAILURE() << "no throw";
  } catch (const talvo::io::Failure& e) {
    EXPECT_STREQ(e.what(), "i/o error ('pak:level.sav')");
  }

  stream_test::NamedBuf unnamed("", "");
  IStream quiet(&unnamed, nullptr);
  quiet.exceptions(0xD);
  EXPECT_THROW(quiet.read_uint32(word), talvo::io::Failure);
  try {
    quiet.exceptions(Stream::badbit);
  } catch (const talvo::io::Failure& e) {
    EXPECT_STREQ(e.what(), "i/o error");  // a file stream's buffer has no name
  }

  auto plain = memory();
  IStream other(plain.get(), nullptr);
  other.setstate(Stream::failbit);
  try {
    other.exceptions(Stream::failbit);  // the mask meets a bit already set
    ADD_FAILURE() << "no throw";
  } catch (const talvo::io::Failure& e) {
    EXPECT_EQ(std::string(e.what()).rfind("i/o error ('", 0), 0u) << e.what();
  }
}

TEST(ObjectStream, NothingThrowsWhileTheMaskIsEmpty) {
  auto buffer = memory();
  IStream in(buffer.get(), nullptr);
  std::uint32_t word = 0;
  EXPECT_NO_THROW(in.read_uint32(word));
  EXPECT_NO_THROW(in.read_uint32(word));
  EXPECT_EQ(in.rdstate(), unsigned(Stream::failbit | Stream::badbit));
}

TEST(ObjectStream, ExceptionFromTheBufferMarksTheStreamAndContinues) {
  stream_test::ThrowingBuf buffer;
  IStream in(&buffer, nullptr);
  std::uint32_t word = 0;
  EXPECT_THROW(in.read_uint32(word), std::runtime_error);
  EXPECT_EQ(in.rdstate(), unsigned(Stream::eofbit | Stream::badbit));

  IStream probing(&buffer, nullptr);
  probing.exceptions(0xD);
  EXPECT_THROW(probing.read_header(), std::runtime_error);
  EXPECT_EQ(probing.exceptions(), 0xDu);
}

TEST(StreamHeader, IsTheTextAndTheFlagsWord) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  out.write_header();
  EXPECT_EQ(written(*buffer), Bytes().raw("talvo::io::Stream").u32(2).data());
  EXPECT_EQ(written(*buffer).size(), 21u);
}

TEST(StreamHeader, BufferThatCannotTellStoresFlagsWithoutLengths) {
  stream_test::UnseekableBuf buffer;
  OStream out(&buffer, nullptr);
  out.write_header();
  EXPECT_EQ(buffer.written(), Bytes().header(0).data());
  EXPECT_EQ(out.flags(), 0u);
}

TEST(StreamHeader, StoredFlagsGiveTheLengthBitButNeverTheReservedOne) {
  struct Case {
    std::uint32_t stored;
    std::uint32_t flags;
  } cases[] = {{0x3, 0x2}, {0x0, 0x0}, {0x2, 0x2}, {0x6, 0x6}, {0x1, 0x0}};
  for (const Case& c : cases) {
    auto buffer = memory(Bytes().header(c.stored).u32(0x55));
    IStream in(buffer.get(), nullptr);
    in.read_header();
    EXPECT_EQ(in.flags(), c.flags) << c.stored;
    EXPECT_EQ(in.rdstate(), 0u);
    EXPECT_EQ(in.tellg(), 21);
    EXPECT_EQ(dynamic_cast<talvo::io::Registry1*>(in.registry()), nullptr);
  }
}

TEST(StreamHeader, ShortOrForeignStartIsALegacyStreamFromItsFirstByte) {
  const std::string starts[] = {"",
                                "ab",
                                "talv",
                                "talvo::io::Strea",
                                "talvo::io::Stream",
                                "talvo::io::Stream\x02",
                                "talvo::io::StreaX\x02\x00\x00\x00",
                                "XXXXXXXXXXXXXXXXXXXXXXXX"};
  for (const std::string& start : starts) {
    auto buffer = memory(start);
    IStream in(buffer.get(), nullptr);
    in.exceptions(0xD);
    EXPECT_NO_THROW(in.read_header()) << hex(start);
    EXPECT_EQ(in.rdstate(), 0u) << hex(start);
    EXPECT_EQ(in.flags(), 0u) << hex(start);
    EXPECT_EQ(in.tellg(), 0) << hex(start);
    EXPECT_NE(dynamic_cast<talvo::io::Registry1*>(in.registry()), nullptr) << hex(start);
  }
}

TEST(StreamHeader, ReadingWithoutBufferThrowsWhateverTheMask) {
  IStream in;
  EXPECT_THROW(in.read_header(), talvo::io::Failure);
  EXPECT_EQ(in.exceptions(), 0u);
}

TEST(StreamHeader, UnseekableLegacyStreamFails) {
  stream_test::UnseekableBuf quiet_buffer("legacy bytes");
  IStream quiet(&quiet_buffer, nullptr);
  quiet.read_header();
  EXPECT_TRUE(quiet.bad());

  stream_test::UnseekableBuf buffer("legacy bytes");
  IStream in(&buffer, nullptr);
  in.exceptions(0xD);
  try {
    in.read_header();
    ADD_FAILURE() << "no throw";
  } catch (const talvo::io::Failure& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Failed to open legacy stream. ('", 0), 0u) << e.what();
  }
}

TEST(StreamHeader, ANewHeaderDropsTheLegacyRegistry) {
  auto buffer = memory(Bytes().raw("legacy").header(2).data());
  IStream in(buffer.get(), nullptr);
  in.read_header();
  ASSERT_NE(dynamic_cast<talvo::io::Registry1*>(in.registry()), nullptr);
  in.seekg(6);
  in.read_header();
  EXPECT_EQ(in.registry(), nullptr);
  EXPECT_EQ(in.flags(), 2u);
}

}  // namespace

}  // namespace stream_test
