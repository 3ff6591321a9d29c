/*
 * Checks MD5 digests and the order of calls that the hash base class enforces. The helpers feed
 * one text in three ways, whole, byte by byte and in uneven pieces, and the digests must agree
 * with the known values. A computation runs init, any number of updates, then finish; value reads
 * the digest again afterwards. Calls out of that order must throw, and failure_text turns the
 * exception into a string to compare.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "talvo/Log.h"
#include "talvo/crypt/Hash.h"

namespace md5_test {

namespace {

// Two lower-case digits for each byte, with leading zeros kept; the buffer holds the two digits
// and the terminator.
std::string hex(const std::uint8_t* digest, unsigned size) {
  std::string out;
  char buffer[3];
  for (unsigned i = 0; i < size; ++i) {
    std::snprintf(buffer, sizeof buffer, "%02x", digest[i]);
    out += buffer;
  }
  return out;
}

std::string md5_at_once(const std::string& text) {
  talvo::crypt::Md5 md5;
  md5.init();
  md5.update(text.data(), text.size());
  return hex(md5.finish(), md5.size());
}

// Reads the digest through value() instead of the pointer from finish(), so both ways of getting
// it are covered.
std::string md5_bytewise(const std::string& text) {
  talvo::crypt::Md5 md5;
  md5.init();
  for (char c : text) md5.update(&c, 1);
  md5.finish();
  return hex(md5.value(), md5.size());
}

// Feeds pieces of growing, uneven sizes so that buffer refills cross block edges.
std::string md5_in_pieces(const std::string& text) {
  talvo::crypt::Md5 md5;
  md5.init();
  std::size_t pos = 0;
  // The sizes run 1, 4, 13, 40, 121, 364, and so on. The fifth piece starts at 58 and so crosses
  // the 64-byte edge in mid-piece. For 1000 bytes the first six pieces cover 543, and min cuts the
  // seventh from 1093 to the 457 left.
  for (std::size_t n = 1; pos < text.size(); n = n * 3 + 1) {
    const std::size_t take = std::min(n, text.size() - pos);
    md5.update(text.data() + pos, take);
    pos += take;
  }
  return hex(md5.finish(), 16);
}

// Returns the message of a crypt exception as a copy, since the exception is gone after the
// handler. An exception of another type passes through and fails the test.
template <class F>
std::string failure_text(F&& f) {
  try {
    f();
  } catch (const talvo::crypt::Exception& e) {
    return e.what();
  }
  return "no exception";
}

// Misuse is reported on the log; keep the reports out of the log file.
class Md5 : public ::testing::Test {
  talvo::LogSuspension quiet_;
};

TEST_F(Md5, DigestsOfTheStandardAndBlockEdges) {
  // MD5 appends one marker byte and an eight-byte length: 55 + 9 = 64 just fills a block, while 56
  // + 9 = 65 spills into the next. 120 is the same case one block later (64 + 56).
  const std::pair<std::string, std::string> cases[] = {
      // RFC 1321, appendix A.5
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // lengths around the padding edge: 56..63 need an extra block
      {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
      {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
      {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
      {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
      {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"},
      {std::string(1000, 'a'), "cabe45dcc9ae5b66ba86600cca6b8ba8"},
  };
  for (const auto& [text, digest] : cases) {
    EXPECT_EQ(md5_at_once(text), digest) << text.size();
    EXPECT_EQ(md5_bytewise(text), digest) << text.size();
    EXPECT_EQ(md5_in_pieces(text), digest) << text.size();
  }
}

TEST_F(Md5, AllByteValues) {
  std::string text;
  // 1024 bytes are exactly 16 blocks, so the padding takes a block of its own.
  for (int r = 0; r < 4; ++r)
    for (int b = 0; b < 256; ++b) text += static_cast<char>(b);
  EXPECT_EQ(md5_in_pieces(text), "b2ea9f7fcea831a4a63b213f41a8855b");
}

TEST_F(Md5, RefusesUseBeforeInit) {
  talvo::crypt::Md5 md5;
  EXPECT_EQ(md5.size(), 16u);
  EXPECT_EQ(failure_text([&] { md5.update("x", 1); }),
            "Precondition failed: hash is not initialized.");
  EXPECT_EQ(failure_text([&] { md5.finish(); }), "Precondition failed: hash is not initialized.");
  EXPECT_EQ(failure_text([&] { md5.value(); }), "Hash processing is not finished.");
}

TEST_F(Md5, ValueNeedsFinishedComputation) {
  talvo::crypt::Md5 md5;
  md5.init();
  md5.update("abc", 3);
  EXPECT_EQ(failure_text([&] { md5.value(); }), "Hash processing is not finished.");
}

TEST_F(Md5, SecondFinishFailsAndInitStartsAfresh) {
  talvo::crypt::Md5 md5;
  md5.init();
  md5.update("abc", 3);
  // finish closes the computation: until the next init, update and finish fail with the same
  // message as on a hash that was never started.
  const std::uint8_t* digest = md5.finish();
  EXPECT_EQ(hex(digest, 16), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(failure_text([&] { md5.finish(); }), "Precondition failed: hash is not initialized.");
  EXPECT_EQ(failure_text([&] { md5.update("x", 1); }),
            "Precondition failed: hash is not initialized.");
  // The digest stays readable after the refused calls.
  EXPECT_EQ(hex(md5.value(), 16), "900150983cd24fb0d6963f7d28e17f72");

  md5.init();
  md5.update("a", 1);
  EXPECT_EQ(hex(md5.finish(), 16), "0cc175b9c0f1b6a831c399e269772661");

  // init may also restart a running computation.
  md5.init();
  md5.update("zzz", 3);
  // Drops the "zzz" already fed, so the result is the digest of the empty text.
  md5.init();
  EXPECT_EQ(hex(md5.finish(), 16), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(Md5, ExceptionDerivesFromStudioException) {
  talvo::crypt::Md5 md5;
  EXPECT_THROW(md5.finish(), talvo::Exception);
  const talvo::crypt::Exception e("Invalid size.");
  const talvo::crypt::Exception copy(e);
  EXPECT_STREQ(copy.what(), "Invalid size.");
}

// A hash whose finish cannot produce a digest, and one without a size.
struct BrokenHash : talvo::crypt::Hash {
  // Sets the size directly, so each of the two checks in finish can be made to fail alone: (4,
  // false) has a size but no digest, (0, true) a digest but no size. In the initializer, the name
  // in parentheses is the parameter.
  explicit BrokenHash(unsigned size, bool gives_digest) : gives_digest(gives_digest) {
    size_ = size;
  }
  void do_init() override {}
  void do_update(const std::uint8_t*, std::size_t) override {}
  // A null pointer is how do_finish tells finish that there is no digest.
  const std::uint8_t* do_finish() override { return gives_digest ? digest : nullptr; }
  bool gives_digest;
  std::uint8_t digest[4] = {};
};

TEST_F(Md5, FinishChecksDigestAndSize) {
  BrokenHash no_digest(4, false);
  no_digest.init();
  EXPECT_EQ(failure_text([&] { no_digest.finish(); }), "Can not finish hash computation.");

  BrokenHash no_size(0, true);
  no_size.init();
  EXPECT_EQ(failure_text([&] { no_size.finish(); }), "Invalid size.");
  EXPECT_EQ(failure_text([&] { no_size.size(); }), "Invalid size.");
}

}  // namespace

}  // namespace md5_test
