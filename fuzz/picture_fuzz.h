#pragma once
// What the picture decoder targets share: the bytes go through the decoder
// table as the loader uses it, and every pixel of a result must be readable.

#include <cstddef>
#include <cstdint>

#include "framework/graphics/image/ImageDecoders.h"

namespace fuzz {

inline int decode_picture(const char* extension, const std::uint8_t* data, std::size_t size)
{
    const ImageLib::ImageDecoder* decoder = ImageLib::FindImageDecoder(extension);
    if (!decoder)
        __builtin_trap();
    const auto image = decoder->mDecodeMemory(data, size);
    if (!image)
        return 0;
    if (!image->Bits() || !ImageLib::ImageSizeAllowed(image->mWidth, image->mHeight))
        __builtin_trap();
    const std::size_t count = static_cast<std::size_t>(image->mWidth) * static_cast<std::size_t>(image->mHeight);
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += image->Bits()[i];
    volatile std::uint32_t sink = sum;
    (void)sink;
    return 0;
}

} // namespace fuzz
