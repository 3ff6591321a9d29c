// The action packet's two stream forms: golden bytes of the record and the
// shared form, reading either form at the same position, and damaged
// streams that fail without allocating what their counts claim.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "studio/kiln/NamedProperties.h"
#include "talvo/io/Stream.h"

namespace named_properties_stream_test {

namespace {

using talvo::io::IStream;
using talvo::io::OStream;
using talvo::kiln_game::NamedProperties;

// Builds the four bytes lowest first whatever the host's byte order: 11 becomes 0B 00 00 00.
std::string word(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// A length word, then the characters without a terminator: "door" takes 4 + 4 = 8 bytes.
std::string text(const std::string& value) {
  return word(static_cast<std::uint32_t>(value.size())) + value;
}

// Runs the given writer on a stream over memory and returns the raw bytes, so each expectation can
// compare whole streams.
template <class Write>
std::string written(Write write) {
  std::stringbuf buffer;
  OStream stream(&buffer, nullptr);
  write(stream);
  EXPECT_TRUE(stream.good());
  return buffer.str();
}

// The keys are set out of alphabetical order on purpose, so the golden bytes prove that the writer
// sorts them.
NamedProperties packet() {
  NamedProperties record("play_sound");
  record.set_string("sound", "door");
  record.set_string("action_delay", "0.50");
  record.set_string("active", "true");
  return record;
}

// The record form of packet(): parameters in ascending key order.
std::string packet_bytes() {
  return word(0) + text("play_sound") + word(3) + text("action_delay") + text("0.50") +
         text("active") + text("true") + text("sound") + text("door");
}

TEST(NamedPropertiesStream, TheRecordFormIsVersionNameCountAndSortedPairs) {
  // Version 0, the length 11 of "show_object", the name, and a count of 0 with no pairs after it.
  EXPECT_EQ(written([](OStream& s) { NamedProperties::write(s, NamedProperties("show_object")); }),
            word(0) + word(11) + "show_object" + word(0));
  EXPECT_EQ(written([](OStream& s) { NamedProperties::write(s, packet()); }), packet_bytes());
}

TEST(NamedPropertiesStream, TheSharedFormMarksAnEmptyOrAHeldRecord) {
  // A null pointer is written as well: the marker word 1 and a zero byte. A held record has the
  // byte 1 and then the full record form.
  EXPECT_EQ(written([](OStream& s) { NamedProperties::write_shared(s, nullptr); }),
            word(1) + std::string(1, '\0'));
  EXPECT_EQ(written([](OStream& s) {
              NamedProperties::write_shared(s, std::make_shared<NamedProperties>(packet()));
            }),
            word(1) + std::string(1, '\1') + packet_bytes());
}

// The first word decides. A positive one marks the shared form; zero or a negative one (0xFFFFFFFF
// is -1 when signed) is already the version of a bare record, so the reader must go on from there
// without losing it.
TEST(NamedPropertiesStream, EitherFormReadsBackThroughTheSharedReader) {
  const struct {
    const char* what;
    std::string bytes;
    bool present;
  } cases[] = {
      {"shared, held", word(1) + std::string(1, '\1') + packet_bytes(), true},
      {"shared, empty", word(1) + std::string(1, '\0'), false},
      {"bare record", packet_bytes(), true},
      {"bare record of a negative version", word(0xFFFFFFFF) + packet_bytes().substr(4), true},
      {"shared, another positive marker", word(7) + std::string(1, '\1') + packet_bytes(), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::stringbuf buffer(c.bytes);
    IStream stream(&buffer, nullptr);
    // Starting from a held record shows that the empty form resets the pointer and that the other
    // forms replace the old content.
    auto record = std::make_shared<NamedProperties>("before");
    NamedProperties::read_shared(stream, record);
    // Reading may touch the very end of the bytes, so the end flag alone is no failure.
    EXPECT_TRUE(stream.good() || stream.rdstate() == IStream::eofbit);
    ASSERT_EQ(record != nullptr, c.present);
    if (c.present) {
      EXPECT_EQ(*record, packet());
    }
    EXPECT_EQ(buffer.in_avail(), 0);  // everything consumed
  }
}

TEST(NamedPropertiesStream, TheRecordReaderReplacesTheParametersAndKeepsTheLastOfATwiceKey) {
  NamedProperties record("old");
  record.set_string("stale", "x");
  // The count says 3, but "k" comes twice, so two parameters remain and "k" holds the later value
  // 2. The version 5 is accepted, and "stale" must be gone.
  std::stringbuf buffer(word(5) + text("kind") + word(3) + text("k") + text("1") + text("k") +
                        text("2") + text("a") + text(""));
  IStream stream(&buffer, nullptr);
  NamedProperties::read(stream, record);
  EXPECT_FALSE(stream.bad());
  EXPECT_EQ(record.name(), "kind");
  EXPECT_EQ(record.properties(), (NamedProperties::PropertyMap{{"a", ""}, {"k", "2"}}));
}

TEST(NamedPropertiesStream, DamagedStreamsFailWithoutARecord) {
  const std::string shared = word(1) + std::string(1, '\1') + packet_bytes();
  // Every cut of a valid stream fails.
  for (std::size_t size = 0; size < shared.size(); ++size) {
    SCOPED_TRACE(size);
    std::stringbuf buffer(shared.substr(0, size));
    IStream stream(&buffer, nullptr);
    std::shared_ptr<NamedProperties> record;
    NamedProperties::read_shared(stream, record);
    EXPECT_TRUE(stream.bad());
    EXPECT_EQ(record, nullptr);
  }
  // A count that the bytes left cannot hold fails at once.
  for (const std::uint32_t count : {0xFFFFFFFFu, 0x20000000u, 2u}) {
    SCOPED_TRACE(count);
    std::stringbuf buffer(word(0) + text("x") + word(count) + text("k") + text("v"));
    IStream stream(&buffer, nullptr);
    std::shared_ptr<NamedProperties> record;
    NamedProperties::read_shared(stream, record);
    EXPECT_TRUE(stream.bad());
    EXPECT_EQ(record, nullptr);
  }
}

TEST(NamedPropertiesStream, ACopyIsIndependentOfItsSource) {
  NamedProperties source = packet();
  NamedProperties copy(source);
  // Each side is changed after the copy, so shared storage would show in either direction.
  copy.set_string("sound", "bell");
  source.set_name("other");
  EXPECT_EQ(source.properties().at("sound"), "door");
  EXPECT_EQ(copy.name(), "play_sound");
  EXPECT_EQ(copy.properties().at("sound"), "bell");
}

}  // namespace

}  // namespace named_properties_stream_test
