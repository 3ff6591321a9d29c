// Feeds arbitrary bytes to the WebP decoder (libwebp), through the decoder
// table.

#include <cstddef>
#include <cstdint>

#include "picture_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fuzz::decode_picture(".webp", data, size); }
