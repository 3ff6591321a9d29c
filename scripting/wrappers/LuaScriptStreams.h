#pragma once
// The fields the script wrappers put around a script's own data in a saved
// game: little-endian int32 versions and one-byte flags. A read past the
// end throws, so a short record never leaves a wrapper half loaded.

#include <cstdint>
#include <string>

namespace talvo::io {
class IStream;
class OStream;
} // namespace talvo::io

namespace talvo::kiln_game::kv_engine {

void write_script_int(io::OStream& out, std::int32_t value);
void write_script_flag(io::OStream& out, bool value);
void write_script_text(io::OStream& out, const std::string& text);
// Throw std::runtime_error naming what was being read.
std::int32_t read_script_int(io::IStream& in, const char* what);
bool read_script_flag(io::IStream& in, const char* what);
std::string read_script_text(io::IStream& in, const char* what);

} // namespace talvo::kiln_game::kv_engine
