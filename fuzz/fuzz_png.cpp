// Feeds arbitrary bytes to the PNG decoder (libpng), through the decoder
// table.

#include <cstddef>
#include <cstdint>

#include "fuzz_entry.h"
#include "picture_fuzz.h"

namespace fuzz_png {

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_png)(const uint8_t* data, size_t size)
{
    return fuzz::decode_picture(".png", data, size);
}

} // namespace fuzz_png
