/*
 * Saves and loads a player's profile in a fixed order: a version word, the texts, the counted
 * objects and the data of a derived class. Both directions must keep the same order, because the
 * fields carry no tags.
 */
#include "talvo/kiln/User.h"

#include "tv/io/Containers.h"
#include "tv/io/SharedPtr.h"
#include "tv/io/Stream.h"

namespace talvo::kiln_game::logic {

namespace {

// Called after each read, so that a count or key from a failed stream is not used. Unlike in a
// packet, a skipped object is an error here too.
void check(io::IStream& stream) {
  if (stream.rdstate() & (io::Stream::badbit | io::Stream::failbit))
    throw io::Failure("The player file cannot be read");
  if (stream.rdstate() & io::Stream::skipbit)
    throw io::Failure("The player file holds an unknown object");
}

}  // namespace

void User::save(io::OStream& stream) const {
  stream.write_uint32(0);
  io::write_string_set(stream, strings_);
  stream.write_uint32(static_cast<std::uint32_t>(objects_.size()));
  for (const auto& [key, object] : objects_) {
    stream.write_string(key);
    io::write_shared_ref(stream, object);
  }
  save_data(stream);
}

void User::load(io::IStream& stream) {
  std::uint32_t version = 0;
  stream.read_uint32(version);
  check(stream);
  io::read_string_set(stream, strings_);
  check(stream);
  std::uint32_t count = 0;
  stream.read_uint32(count);
  check(stream);
  objects_.clear();
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string key;
    std::shared_ptr<io::Object> object;
    stream.read_string(key);
    check(stream);
    io::read_shared_ref(stream, object);
    check(stream);
    objects_[key] = std::move(object);
  }
  // Comes last, so a derived class finds the texts and objects already loaded.
  load_data(stream);
  check(stream);
}

}  // namespace talvo::kiln_game::logic
