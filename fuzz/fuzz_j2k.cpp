// Feeds arbitrary bytes to the JPEG 2000 decoder (the codec module over
// libopenjp2), through the decoder table.

#include <cstddef>
#include <cstdint>

#include "framework/graphics/image/J2kCodec.h"
#include "fuzz_entry.h"
#include "picture_fuzz.h"

namespace fuzz_j2k {

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_j2k)(int*, char***)
{
    ImageLib::LoadJ2kCodec();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_j2k)(const uint8_t* data, size_t size)
{
    return fuzz::decode_picture(".j2k", data, size);
}

} // namespace fuzz_j2k
