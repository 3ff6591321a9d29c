#include "platform/posix/error.h"

#include <errno.h>
#include <string.h>

namespace platform {

std::uint32_t last_error() noexcept { return static_cast<std::uint32_t>(errno); }

void set_last_error(std::uint32_t code) noexcept { errno = static_cast<int>(code); }

std::string error_text(std::uint32_t code)
{
    // Codes the system does not know have no text.
    if (code > 0x7fffffffu || !::strerrordesc_np(static_cast<int>(code)))
        return {};
    char buffer[512];
    buffer[0] = '\0';
    // GNU strerror_r: returns the text, in buffer or a static string.
    const char* text = ::strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    std::string result = text ? text : "";
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r'))
        result.pop_back();
    return result;
}

} // namespace platform
