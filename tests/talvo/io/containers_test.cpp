/*
 * Checks the stream layout of string lists, sets, maps and general sequences, and which allocator
 * serves a request. The container cases write through an OStream into a buffer or build the bytes
 * by hand, then compare bytes or read them back. A container is a 32-bit count, or an escape word
 * and then the count, followed by its elements; a failed read keeps the elements completed before
 * it. The allocator cases count calls through a subclass that becomes current just by being
 * constructed.
 */
#include "talvo/io/Containers.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/talvo/stream_fixture.h"
#include "talvo/Allocator.h"

namespace containers_test {

namespace {

using stream_test::Bytes;
using stream_test::hex;
using stream_test::memory;
using talvo::io::IStream;
using talvo::io::OStream;
using talvo::io::Stream;

TEST(StringContainers, EmptyListIsOneZeroWordAndReadsBackEmpty) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  talvo::io::write_strings(out, std::vector<std::string>());
  EXPECT_EQ(hex(buffer->str()), "00 00 00 00");
  IStream in(buffer.get(), nullptr);
  // The list starts non-empty so that a read which appended, or returned early on a zero count
  // without clearing, would leave "stale" behind.
  std::list<std::string> list = {"stale"};
  EXPECT_TRUE(talvo::io::read_strings(in, list));
  EXPECT_TRUE(list.empty());
}

TEST(StringContainers, ListsSetsAndMapsRoundTrip) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  const std::vector<std::string> list = {"b", "", "a"};
  const std::set<std::string> set = {"zeta", "alpha", "Mid"};
  const std::map<std::string, std::string> map = {{"k1", "v1"}, {"k2", ""}};
  talvo::io::write_strings(out, list);
  talvo::io::write_string_set(out, set);
  talvo::io::write_string_map(out, map);

  IStream in(buffer.get(), nullptr);
  std::vector<std::string> list_back;
  std::set<std::string> set_back;
  std::map<std::string, std::string> map_back;
  // Nothing separates the three containers, so they are read in the order written, and each read
  // must stop exactly at its own end or the next count is misread.
  EXPECT_TRUE(talvo::io::read_strings(in, list_back));
  EXPECT_TRUE(talvo::io::read_string_set(in, set_back));
  EXPECT_TRUE(talvo::io::read_string_map(in, map_back));
  EXPECT_EQ(list_back, list);
  EXPECT_EQ(set_back, set);
  EXPECT_EQ(map_back, map);
  EXPECT_EQ(in.rdstate(), 0u);
}

TEST(StringContainers, SetIsWrittenInAscendingByteOrder) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  std::set<std::string> set;
  // std::string compares bytes as unsigned, so 0xe0 sorts after the ASCII letters even where char
  // is signed, and "B" (0x42) comes before "a" (0x61).
  for (const char* text : {"b", "a", "B", "\xe0"}) set.insert(text);
  talvo::io::write_string_set(out, set);
  EXPECT_EQ(buffer->str(), Bytes().u32(4).str("B").str("a").str("b").str("\xe0").data());
}

TEST(StringContainers, LongCountEscapeIsFollowedByTheRealCount) {
  auto buffer = memory(Bytes().u32(0xFFFFFFFE).u32(2).str("one").str("two"));
  IStream in(buffer.get(), nullptr);
  std::vector<std::string> list;
  EXPECT_TRUE(talvo::io::read_strings(in, list));
  EXPECT_EQ(list, (std::vector<std::string>{"one", "two"}));
}

TEST(StringContainers, LaterPairWithTheSameKeyReplacesTheValue) {
  // The count of 2 is in pairs, not strings. A plain map insert would keep "1" for the repeated
  // key, so the reader has to assign.
  auto buffer = memory(Bytes().u32(2).str("a").str("1").str("a").str("2"));
  IStream in(buffer.get(), nullptr);
  std::map<std::string, std::string> map;
  EXPECT_TRUE(talvo::io::read_string_map(in, map));
  EXPECT_EQ(map, (std::map<std::string, std::string>{{"a", "2"}}));
}

TEST(StringContainers, FailurePartWayEndsTheReadWithTheElementsBefore) {
  for (std::uint32_t count : {3u, 0xFFFFFFF0u, 0xFFFFFFFDu}) {
    {
      // The second string claims 100 bytes but five follow, so the read fails inside it and the
      // partial string is not added.
      auto buffer = memory(Bytes().u32(count).str("x").u32(100).raw("short"));
      IStream in(buffer.get(), nullptr);
      std::vector<std::string> list;
      EXPECT_FALSE(talvo::io::read_strings(in, list));
      EXPECT_EQ(list, std::vector<std::string>{"x"});
      // Space must not be reserved from the count alone: 0xFFFFFFF0 claimed elements would ask for
      // billions of slots before the data proves short.
      EXPECT_LE(list.capacity(), 1024u);
      EXPECT_TRUE(in.bad());
    }
    {
      auto buffer = memory(Bytes().u32(count).str("x"));
      IStream in(buffer.get(), nullptr);
      std::set<std::string> set;
      EXPECT_FALSE(talvo::io::read_string_set(in, set));
      EXPECT_EQ(set, std::set<std::string>{"x"});
    }
    {
      // A pair enters the map once both halves are read, so the last key, which has no value, is
      // dropped.
      auto buffer = memory(Bytes().u32(count).str("k").str("v").str("dangling key"));
      IStream in(buffer.get(), nullptr);
      std::map<std::string, std::string> map;
      EXPECT_FALSE(talvo::io::read_string_map(in, map));
      EXPECT_EQ(map, (std::map<std::string, std::string>{{"k", "v"}}));
    }
  }
}

TEST(StringContainers, WritingStopsAfterTheFirstFailedString) {
  // Ten bytes hold the count (4), the length of "abc" (4) and "ab"; the failure therefore falls in
  // the middle of the first string.
  stream_test::LimitedBuf buffer(10);
  OStream out(&buffer, nullptr);
  EXPECT_FALSE(talvo::io::write_strings(out, std::vector<std::string>{"abc", "defgh", "ij"}));
  EXPECT_EQ(buffer.written(), Bytes().u32(3).u32(3).raw("ab").data());
  EXPECT_TRUE(out.bad());
}

TEST(Sequences, ElementsOfAnyKindAreCountedAndStopAtAFailure) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  const std::vector<std::uint32_t> values = {7, 8, 9};
  talvo::io::write_sequence(out, values, [](OStream& s, std::uint32_t v) { s.write_uint32(v); });
  EXPECT_EQ(buffer->str(), Bytes().u32(3).u32(7).u32(8).u32(9).data());

  // Ten bytes are the count (4), the value 7 (4) and half of the 8. The callback returns its
  // initial 0 for the broken element, and read_sequence must keep that 0 out of the result.
  auto truncated = memory(buffer->str().substr(0, 10));
  IStream in(truncated.get(), nullptr);
  std::vector<std::uint32_t> back;
  EXPECT_FALSE(talvo::io::read_sequence(in, back, [](IStream& s) {
    std::uint32_t v = 0;
    s.read_uint32(v);
    return v;
  }));
  EXPECT_EQ(back, std::vector<std::uint32_t>{7});
}

// Counts the requests that the static allocate and free pass to the current allocator.
// Construction makes an instance current and destruction brings back the one before, so instances
// have to be nested like scopes.
class CountingAllocator : public talvo::Allocator {
 public:
  int allocations = 0;
  int frees = 0;
  bool refuse = false;

 protected:
  void* do_allocate(std::size_t size) override {
    // Counted before the outcome is known, so a refused request counts too.
    ++allocations;
    return refuse ? nullptr : Allocator::do_allocate(size);
  }
  void do_free(void* pointer) override {
    ++frees;
    Allocator::do_free(pointer);
  }
};

TEST(Allocator, CurrentAllocatorServesUntilItIsDestroyed) {
  void* plain = talvo::Allocator::allocate(16);
  ASSERT_NE(plain, nullptr);
  talvo::Allocator::free(plain);
  {
    CountingAllocator outer;
    {
      CountingAllocator inner;
      talvo::Allocator::free(talvo::Allocator::allocate(8));
      EXPECT_EQ(inner.allocations, 1);
      EXPECT_EQ(inner.frees, 1);
      EXPECT_EQ(outer.allocations, 0);
    }
    talvo::Allocator::free(talvo::Allocator::allocate(8));
    EXPECT_EQ(outer.allocations, 1);
    EXPECT_EQ(outer.frees, 1);
  }
  plain = talvo::Allocator::allocate(4);
  EXPECT_NE(plain, nullptr);
  talvo::Allocator::free(plain);
}

TEST(Allocator, NullResultIsThrown) {
  CountingAllocator allocator;
  // do_allocate reports failure by returning null; the static allocate turns that into an
  // exception, so its caller does not receive the null.
  allocator.refuse = true;
  try {
    talvo::Allocator::allocate(32);
    ADD_FAILURE() << "no throw";
  } catch (const talvo::Exception& e) {
    EXPECT_STREQ(e.what(), "Allocator: Memory allocation failed.");
  }
}

TEST(Allocator, ShortSharedValueUnderTheMaskGivesItsStorageBack) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  const std::uint32_t value = 99;
  out.write_shared_value(&value, 4, "class Word");
  const std::string whole = buffer->str();
  auto cut = memory(whole.substr(0, whole.size() - 2));  // half of the value
  CountingAllocator allocator;
  IStream in(cut.get(), nullptr);
  // With this mask the short read throws, so the caller gets no pointer to free. The storage must
  // be released on the way out, which the equal counts show.
  in.exceptions(0xD);  // the mask of the system's file streams
  EXPECT_THROW(in.read_shared_value(nullptr, 4), talvo::io::Failure);
  EXPECT_EQ(allocator.allocations, 1);
  EXPECT_EQ(allocator.frees, 1);
}

TEST(Allocator, StreamReaderTakesSharedValuesFromTheCurrentAllocator) {
  auto buffer = memory();
  OStream out(buffer.get(), nullptr);
  const std::uint32_t value = 99;
  out.write_shared_value(&value, 4, "class Word");
  CountingAllocator allocator;
  IStream in(buffer.get(), nullptr);
  void* storage = in.read_shared_value(nullptr, 4);
  ASSERT_NE(storage, nullptr);
  EXPECT_EQ(*static_cast<std::uint32_t*>(storage), 99u);
  EXPECT_EQ(allocator.allocations, 1);
  // The caller owns the storage and gives it back while the allocator that supplied it is still
  // current.
  talvo::Allocator::free(storage);
  EXPECT_EQ(allocator.frees, 1);
}

}  // namespace

}  // namespace containers_test
