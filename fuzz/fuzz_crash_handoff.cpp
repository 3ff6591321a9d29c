// What the crash reporter reads on its standard input: the crash facts and
// the items that follow them; the memory map among them is parsed too.

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/core/crash/CrashReport.h"
#include "fuzz_entry.h"
#include "platform/crash/modules.h"

namespace fuzz_crash_handoff {

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_crash_handoff)(const std::uint8_t* data, std::size_t size)
{
    Kiln::CrashHandoff handoff;
    if (Kiln::DecodeCrashHandoff(std::string(reinterpret_cast<const char*>(data), size), handoff))
        platform::crash::parse_maps(handoff.maps);
    return 0;
}

} // namespace fuzz_crash_handoff
