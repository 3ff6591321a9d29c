#include "factory_record.h"
#include "io_log.h"
#include "talvo/io/Registry.h"

namespace talvo::io {

// The location names the file as reports have always named it ("src/..."):
// stored reports and tests compare it.
bool Registry1::write_factory(OStream& stream, std::string_view name) {
  return detail::write_factory_record<Failure>(
      stream, name, written_names_, detail::ZeroWord::before_id,
      SourceLocation{"src/talvo/Registry1", 43, "talvo::io::Registry1::write_factory"});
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
  if (index == 0 || index > loaded_factories_.size()) {
    invalid_factory_id(stream, index);
    return nullptr;
  }
  return loaded_factories_[index - 1];
}

}  // namespace talvo::io
