/*
 * Stores an action packet's parameters as texts and moves packets to and from streams. The shared
 * form puts a marker and a presence byte in front of the plain record, so write_shared and
 * read_shared build on write and read. The readers check the stream as they go, and read_shared
 * hands out a packet only when the stream is still intact at the end.
 */
#include "talvo/kiln/NamedProperties.h"

#include <cstdint>

#include "tv/io/Stream.h"

namespace talvo::kiln_game {

namespace {

// A parameter takes at least its two length words.
constexpr std::int64_t min_parameter_bytes = 8;

// Whether count entries of at least entry_bytes each can be in what is left
// of the stream; true when the stream cannot tell.
bool fits(io::IStream& stream, std::uint32_t count, std::int64_t entry_bytes) {
  // Measures by seeking to the end and back, so the read position is unchanged when the answer is
  // true. With 20 bytes left, a count of 3 needs 24 and is refused, while 2 needs 16 and fits. The
  // product is taken in 64 bits, where a 32-bit count times 8 cannot overflow.
  const std::int64_t here = stream.tellg();
  if (here < 0 || !stream.seekg(0, std::ios_base::end)) return true;
  const std::int64_t end = stream.tellg();
  if (!stream.seekg(here)) return false;
  return end < here || static_cast<std::int64_t>(count) * entry_bytes <= end - here;
}

// Nothing has failed (the warning of a skipped object elsewhere aside).
bool intact(const io::Stream& stream) {
  // Masks out skipbit, so a skipped object earlier in the same stream does not stop a packet from
  // being read or written.
  return (stream.rdstate() & ~unsigned(io::Stream::skipbit)) == 0;
}

}  // namespace

io::OStream& NamedProperties::write(io::OStream& stream, const NamedProperties& packet) {
  stream.write_value(std::int32_t{0});
  stream.write_string(packet.name_);
  stream.write_uint32(static_cast<std::uint32_t>(packet.properties_.size()));
  for (const auto& [key, value] : packet.properties_) {
    if (!intact(stream)) break;
    stream.write_string(key);
    stream.write_string(value);
  }
  return stream;
}

io::OStream& NamedProperties::write_shared(io::OStream& stream,
                                           const std::shared_ptr<NamedProperties>& packet) {
  stream.write_value(std::int32_t{1});
  stream.write_value(std::uint8_t{packet ? std::uint8_t{1} : std::uint8_t{0}});
  if (packet) write(stream, *packet);
  return stream;
}

io::IStream& NamedProperties::read(io::IStream& stream, NamedProperties& packet) {
  std::int32_t version = 0;
  if (!stream.read_value(version)) return stream;
  if (!stream.read_string(packet.name_)) return stream;
  packet.properties_.clear();
  std::uint32_t count = 0;
  if (!stream.read_uint32(count)) return stream;
  // Tested before the loop, so that a damaged count fails at once instead of driving up to four
  // billion passes.
  if (!fits(stream, count, min_parameter_bytes)) {
    stream.fail_();
    return stream;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string key;
    std::string value;
    if (!stream.read_string(key) || !stream.read_string(value) || !intact(stream)) break;
    packet.properties_[std::move(key)] = std::move(value);
  }
  return stream;
}

io::IStream& NamedProperties::read_shared(io::IStream& stream,
                                          std::shared_ptr<NamedProperties>& packet) {
  packet.reset();
  // Remembered before the marker is read, because a bare record starts with that same word and
  // read() has to see it again. A stream without a position can therefore still deliver the shared
  // form, but not a bare record.
  const std::int64_t start = stream.tellg();
  std::int32_t marker = 0;
  if (!stream.read_value(marker)) return stream;
  if (marker > 0) {
    std::uint8_t present = 0;
    if (!stream.read_value(present) || present == 0) return stream;
  } else if (start < 0 || !stream.seekg(start)) {
    stream.fail_();  // a bare record needs its first word again
    return stream;
  }
  auto read_packet = std::make_shared<NamedProperties>();
  read(stream, *read_packet);
  // The packet is filled apart from the caller's pointer, which stays empty after a failure
  // instead of showing a half-read packet.
  if (intact(stream)) packet = std::move(read_packet);
  return stream;
}

bool NamedProperties::get_string(const std::string& key, std::string& value) const {
  const auto found = properties_.find(key);
  if (found == properties_.end()) return false;
  value = found->second;
  return true;
}

bool NamedProperties::get_bool(const std::string& key, bool& value) const {
  const auto found = properties_.find(key);
  if (found == properties_.end()) return false;
  // Any text other than "true" gives false, yet the function still returns true, since its result
  // only tells whether the key exists.
  string_to_bool(found->second, value);
  return true;
}

void NamedProperties::set_string(const std::string& key, const std::string& value) {
  properties_[key] = value;
}

void NamedProperties::set_bool(const std::string& key, bool value) {
  properties_[key] = value ? "true" : "false";
}

void string_to_bool(const std::string& text, bool& value) { value = text == "true"; }

}  // namespace talvo::kiln_game
