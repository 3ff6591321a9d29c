#pragma once

// The factory record both stream formats write: the id of a factory written
// before, else its name with a new id. The formats differ only in where the
// zero word goes (before an id, or before a name) and in the error they raise.

#include <cstdint>
#include <string>
#include <string_view>

#include "io_log.h"
#include "talvo/Exception.h"
#include "talvo/io/Registry.h"

namespace talvo::io::detail {

enum class ZeroWord { before_id, before_name };

template <class Error, class Names>
bool write_factory_record(OStream& stream, std::string_view name, Names& written_names,
                          ZeroWord zero, const SourceLocation& empty_name_at) {
  if (auto it = written_names.find(name); it != written_names.end()) {
    if (zero == ZeroWord::before_id) stream.write_uint32(0);
    stream.write_uint32(it->second);
    if (stream.bad()) {
      log_line(io_error(), "Failed to write factory id.");
      return false;
    }
    return true;
  }
  if (name.empty()) {
    ::talvo::detail::throw_reported(empty_name_at,
                                    Error("Invalid attempt to store empty factory name."));
  }
  if (name.size() > max_factory_name_length) {
    // Readers refuse such names: the stream would not load again.
    TALVO_THROW(Error("Invalid attempt to store a factory name longer than 4096 bytes."));
  }
  const auto index = static_cast<std::uint32_t>(written_names.size() + 1);
  if (zero == ZeroWord::before_name) stream.write_uint32(0);
  stream.write_uint32(static_cast<std::uint32_t>(name.size()));
  stream.write_bytes(name.data(), name.size());
  if (stream.bad()) {
    log_line(io_error(), "Failed to write factory name.");
    return false;
  }
  written_names.emplace(std::string(name), index);
  return true;
}

}  // namespace talvo::io::detail
