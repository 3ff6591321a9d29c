/*
 * Stores factory names with the id as the leading word: a repeated name is its id alone, and a new
 * one is a zero, its length and its bytes. This takes one word for a repeat, and ids must start at
 * 1 because zero announces a new name.
 */
#include "io_log.h"
#include "tv/io/Registry.h"

namespace talvo::io {

bool Registry2::write_factory(OStream& stream, std::string_view name) {
  if (auto it = written_names_.find(name); it != written_names_.end()) {
    stream.write_uint32(it->second);
    if (stream.bad()) {
      detail::log_line(detail::io_error(), "Failed to write factory id.");
      return false;
    }
    return true;
  }
  if (name.empty()) {
    ::talvo::detail::throw_reported(
        SourceLocation{"src/talvo/Registry2", 45, "talvo::io::Registry2::write_factory"},
        Exception("Invalid attempt to store empty factory name."));
  }
  if (name.size() > max_factory_name_length) {
    // Readers refuse such names: the stream would not load again.
    TALVO_THROW(Exception("Invalid attempt to store a factory name longer than 4096 bytes."));
  }
  const auto index = static_cast<std::uint32_t>(written_names_.size() + 1);
  stream.write_uint32(0);
  stream.write_uint32(static_cast<std::uint32_t>(name.size()));
  stream.write_bytes(name.data(), name.size());
  if (stream.bad()) {
    detail::log_line(detail::io_error(), "Failed to write factory name.");
    return false;
  }
  // Recorded only after the write succeeded, so a name that failed to reach the stream never gets
  // referred to by id.
  written_names_.emplace(std::string(name), index);
  return true;
}

AbstractFactory* Registry2::read_factory(IStream& stream, bool resolve) {
  std::uint32_t value = 0;
  if (!stream.read_uint32(value)) return nullptr;
  if (value != 0) {
    // The value is not zero here, so the subtraction cannot wrap: id 1 gives entry 0.
    if (value <= loaded_factories_.size()) return loaded_factories_[value - 1];
    invalid_factory_id(stream, value);
    return nullptr;
  }
  std::uint32_t length = 0;
  if (!stream.read_uint32(length)) {
    detail::log_line(detail::io_error(), "Failed to read factory name length.");
    return nullptr;
  }
  return read_factory_name(stream, length, resolve);
}

}  // namespace talvo::io
