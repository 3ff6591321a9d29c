// Feeds arbitrary bytes to the WebP decoder (libwebp), through the decoder
// table.

#include <cstddef>
#include <cstdint>

#include "fuzz_entry.h"
#include "picture_fuzz.h"

namespace fuzz_webp {

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_webp)(const uint8_t* data, size_t size)
{
    return fuzz::decode_picture(".webp", data, size);
}

} // namespace fuzz_webp
