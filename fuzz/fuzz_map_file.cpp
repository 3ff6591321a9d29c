// Linker map files in the working folder annotate crash reports: the input
// is a report text, a zero byte, then the map file.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "framework/core/crash/CrashReport.h"
#include "fuzz_entry.h"

namespace fuzz_map_file {

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_map_file)(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    std::string report = input.substr(0, split);
    std::istringstream map(split == std::string::npos ? std::string() : input.substr(split + 1));
    Kiln::AnnotateWithMap(report, map);
    return 0;
}

} // namespace fuzz_map_file
