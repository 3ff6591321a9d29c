// Feeds arbitrary bytes to the JPEG decoder (libjpeg), through the decoder
// table.

#include <cstddef>
#include <cstdint>

#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::decode_picture(".jpg", data, size); }
