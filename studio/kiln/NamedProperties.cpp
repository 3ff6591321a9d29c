/*
 * Holds a named set of text parameters and moves it to and from object streams. The typed setters
 * turn their value into text and store it under the key, so a later set of the same key wins
 * whatever its type. Both readers end in read_body: read takes the version word first, while
 * read_shared uses the first word to tell the shared form from a bare record.
 */
#include "studio/kiln/NamedProperties.h"

#include <cstdint>

#include "studio/kiln/ConfigAttribute.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game {

namespace {

constexpr std::int32_t record_version = 0;
constexpr std::int32_t shared_marker = 1;
// A parameter is two texts: two length words at least.
constexpr std::uint64_t least_parameter_bytes = 8;

// The bytes between the read position and the end; -1 when the buffer
// cannot tell.
std::int64_t bytes_left(io::IStream& stream) {
  // Finds the end by seeking there, then returns to the starting place so that the next read goes
  // on where the last one ended.
  const std::int64_t here = stream.tellg();
  if (here < 0 || !stream.seekg(0, std::ios_base::end)) return -1;
  const std::int64_t end = stream.tellg();
  if (!stream.seekg(here) || end < here) return -1;
  return end - here;
}

// The record form after its version word.
void read_body(io::IStream& stream, NamedProperties& record) {
  std::string name;
  if (!stream.read_string(name)) return;
  // From here on the record is replaced; if a later read fails, it keeps the name and the
  // parameters read so far.
  record = NamedProperties(std::move(name));
  std::uint32_t count = 0;
  if (!stream.read_uint32(count)) return;
  const std::int64_t left = bytes_left(stream);
  // Rejects an impossible count before the loop: 1000 parameters need 8000 bytes at least. The
  // constant is 64-bit, so the product cannot wrap. When the size is unknown (-1), the loop stops
  // at the first failed read instead.
  if (left >= 0 && count * least_parameter_bytes > static_cast<std::uint64_t>(left)) {
    stream.fail_();
    return;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string key;
    std::string value;
    if (!stream.read_string(key) || !stream.read_string(value)) return;
    record.set_string(key, value);
  }
}

}  // namespace

io::OStream& NamedProperties::write(io::OStream& stream, const NamedProperties& record) {
  stream.write_value(record_version);
  stream.write_string(record.name_);
  stream.write_uint32(static_cast<std::uint32_t>(record.properties_.size()));
  for (const auto& [key, value] : record.properties_) {
    stream.write_string(key);
    stream.write_string(value);
  }
  return stream;
}

void NamedProperties::write_shared(io::OStream& stream,
                                   const std::shared_ptr<NamedProperties>& record) {
  // The 1 sets this form apart from a bare record, whose first word is version 0; read_shared
  // relies on it.
  stream.write_value(shared_marker);
  stream.write_value(static_cast<std::uint8_t>(record ? 1 : 0));
  if (record) write(stream, *record);
}

io::IStream& NamedProperties::read(io::IStream& stream, NamedProperties& record) {
  std::int32_t version = 0;  // any version reads alike
  if (stream.read_value(version)) read_body(stream, record);
  return stream;
}

void NamedProperties::read_shared(io::IStream& stream, std::shared_ptr<NamedProperties>& record) {
  record.reset();
  std::int32_t marker = 0;
  if (!stream.read_value(marker)) return;
  if (marker > 0) {
    std::uint8_t present = 0;
    if (!io::read_byte(stream, present) || present == 0) return;
    auto fresh = std::make_shared<NamedProperties>();
    read(stream, *fresh);
    // The record is built aside and handed over after a full read, so the caller never gets a
    // half-read one.
    if (stream) record = std::move(fresh);
    return;
  }
  // A bare record: the word just read was its version, which nothing uses,
  // so the rest of the record follows.
  auto fresh = std::make_shared<NamedProperties>();
  read_body(stream, *fresh);
  if (stream) record = std::move(fresh);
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
  // Any other text, such as "yes" or "True", gives false, but the return is still true because the
  // key exists.
  string_to_bool(found->second, value);
  return true;
}

void NamedProperties::set_string(const std::string& key, const std::string& value) {
  properties_[key] = value;
}

void NamedProperties::set_bool(const std::string& key, bool value) {
  properties_[key] = value ? "true" : "false";
}

void NamedProperties::set_float(const std::string& key, float value) {
  properties_[key] = kiln::float_to_string(value);
}

void NamedProperties::set_int(const std::string& key, int value) {
  properties_[key] = std::to_string(value);
}

void NamedProperties::set_point(const std::string& key, const math::Point2<int>& value) {
  properties_[key] = std::to_string(value.x) + "; " + std::to_string(value.y);
}

// Forwards to set_string, so despite the name it stores exactly what the plain setter does.
void NamedProperties::set_string_unchecked(const std::string& key, const std::string& value) {
  set_string(key, value);
}

void NamedProperties::set_float_unchecked(const std::string& key, float value) {
  set_float(key, value);
}

void NamedProperties::set_bool_unchecked(const std::string& key, bool value) {
  set_bool(key, value);
}

void NamedProperties::set_int_unchecked(const std::string& key, int value) { set_int(key, value); }

void NamedProperties::set_point_unchecked(const std::string& key, const math::Point2<int>& value) {
  set_point(key, value);
}

void string_to_bool(const std::string& text, bool& value) { value = text == "true"; }

}  // namespace talvo::kiln_game
