// The registry file: any text reads without fault, and what it reads as is
// written and read back unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz_entry.h"
#include "platform/win/win_registry.h"

namespace fuzz_registry {

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_registry)(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto values = platform::parse_registry(text);
    const auto again = platform::parse_registry(platform::format_registry(values));
    if (again.size() != values.size())
        std::abort();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto& a = values[i];
        const auto& b = again[i];
        if (a.root != b.root || a.key != b.key || a.name != b.name || a.type != b.type || a.data != b.data)
            std::abort();
    }
    return 0;
}

} // namespace fuzz_registry
