/*
 * Stores factory names in a stream so that each is spelled out once and later referred to by
 * number. A new name is its length followed by its bytes; a repeated one is a zero followed by its
 * id. The first word read therefore tells the two forms apart.
 */
#include "io_log.h"
#include "tv/io/Registry.h"

namespace talvo::io {

bool Registry1::write_factory(OStream& stream, std::string_view name) {
  if (auto it = written_names_.find(name); it != written_names_.end()) {
    stream.write_uint32(0);
    stream.write_uint32(it->second);
    if (stream.bad()) {
      detail::log_line(detail::io_error(), "Failed to write factory id.");
      return false;
    }
    return true;
  }
  // An empty name would be written as length 0, which read_factory() takes for the mark of an id.
  if (name.empty()) {
    ::talvo::detail::throw_reported(
        SourceLocation{"src/talvo/Registry1", 43, "talvo::io::Registry1::write_factory"},
        Failure("Invalid attempt to store empty factory name."));
  }
  if (name.size() > max_factory_name_length) {
    TALVO_THROW(Failure("Invalid attempt to store a factory name longer than 4096 bytes."));
  }
  // Ids count from 1 in order of first writing: the second new name gets 1 + 1 = 2.
  const auto index = static_cast<std::uint32_t>(written_names_.size() + 1);
  stream.write_uint32(static_cast<std::uint32_t>(name.size()));
  stream.write_bytes(name.data(), name.size());
  if (stream.bad()) {
    detail::log_line(detail::io_error(), "Failed to write factory name.");
    return false;
  }
  written_names_.emplace(std::string(name), index);
  return true;
}

AbstractFactory* Registry1::read_factory(IStream& stream, bool resolve) {
  std::uint32_t value = 0;
  if (!stream.read_uint32(value)) return nullptr;
  if (value != 0) return read_factory_name(stream, value, resolve);
  std::uint32_t index = 0;
  if (!stream.read_uint32(index)) {
    detail::log_line(detail::io_error(), "Failed to read factory id.");
    return nullptr;
  }
  // Zero is refused too, since index - 1 would wrap around.
  if (index == 0 || index > loaded_factories_.size()) {
    invalid_factory_id(stream, index);
    return nullptr;
  }
  return loaded_factories_[index - 1];
}

}  // namespace talvo::io
