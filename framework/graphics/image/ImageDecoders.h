#pragma once
// The picture decoders the framework implements itself, one per format, and
// the table the loader picks them from. A bad or missing file gives null;
// decoders never throw for bad input.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "framework/graphics/image/ImageLibImage.h"

namespace ImageLib {

// Read through the pak layer first, then the disk.
std::unique_ptr<Image> DecodeTgaFile(const std::string& path);
std::unique_ptr<Image> DecodeGifFile(const std::string& path);

// The same decoders over bytes already in memory.
std::unique_ptr<Image> DecodeTgaMemory(const std::uint8_t* data, std::size_t size);
std::unique_ptr<Image> DecodeGifMemory(const std::uint8_t* data, std::size_t size);

struct ImageDecoder {
    std::string_view mExtension; // lower case, with the dot: ".tga"
    std::unique_ptr<Image> (*mDecodeFile)(const std::string& path);
    std::unique_ptr<Image> (*mDecodeMemory)(const std::uint8_t* data, std::size_t size);
};

std::span<const ImageDecoder> ImageDecoders();
// The decoder for an extension ("tga" or ".TGA"), or null.
const ImageDecoder* FindImageDecoder(std::string_view extension);

} // namespace ImageLib
