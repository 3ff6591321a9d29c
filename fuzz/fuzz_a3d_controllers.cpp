// The controller and interpolator stream readers of the 3-D animations: the
// first byte picks the reader, the rest is the stream.

#include <cstddef>
#include <cstdint>
#include <string>

#include "a3d_fuzz_inputs.h"
#include "fuzz_entry.h"
#include "fuzz_support.h"

namespace fuzz_a3d_controllers {

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_a3d_controllers)(int*, char***)
{
    fuzz::quiet_log();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_a3d_controllers)(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const auto reader = static_cast<fuzz::A3dReader>(data[0] % static_cast<std::uint8_t>(fuzz::A3dReader::count));
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    for (const unsigned mask : {0u, 0xDu})
        fuzz::run_a3d_reader(reader, bytes, mask);
    return 0;
}

} // namespace fuzz_a3d_controllers
