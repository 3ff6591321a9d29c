// Feeds arbitrary bytes to the JPEG decoder (libjpeg), through the decoder
// table.

#include <cstddef>
#include <cstdint>

#include "fuzz_entry.h"
#include "picture_fuzz.h"

namespace fuzz_jpeg {

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_jpeg)(const uint8_t* data, size_t size)
{
    return fuzz::decode_picture(".jpg", data, size);
}

} // namespace fuzz_jpeg
