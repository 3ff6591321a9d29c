#include "factory_record.h"
#include "io_log.h"
#include "talvo/io/Registry.h"

namespace talvo::io {

// The location names the file as reports have always named it ("src/..."):
// stored reports and tests compare it.
bool Registry2::write_factory(OStream& stream, std::string_view name) {
  return detail::write_factory_record<Exception>(
      stream, name, written_names_, detail::ZeroWord::before_name,
      SourceLocation{"src/talvo/Registry2", 45, "talvo::io::Registry2::write_factory"});
}

AbstractFactory* Registry2::read_factory(IStream& stream, bool resolve) {
  std::uint32_t value = 0;
  if (!stream.read_uint32(value)) return nullptr;
  if (value != 0) {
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
