#pragma once

// System error codes (errno values) and their texts.

#include <cstdint>
#include <string>

namespace platform {

// The calling thread's last error code.
std::uint32_t last_error() noexcept;
void set_last_error(std::uint32_t code) noexcept;
// The system's text for the code, without a line end; empty when unknown.
std::string error_text(std::uint32_t code);

} // namespace platform
