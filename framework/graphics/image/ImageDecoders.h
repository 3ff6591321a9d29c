#pragma once
// The picture decoders, one per format (TGA and GIF our own; PNG, JPEG,
// WebP and JPEG 2000 over their libraries), and the table the loader picks
// them from. A bad or missing file gives null; decoders never throw for bad
// input.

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
std::unique_ptr<Image> DecodePngFile(const std::string& path);
std::unique_ptr<Image> DecodeJpegFile(const std::string& path);
std::unique_ptr<Image> DecodeWebpFile(const std::string& path);
// Null at once while no codec module is loaded (J2kCodec.h).
std::unique_ptr<Image> DecodeJ2kFile(const std::string& path);

// The same decoders over bytes already in memory.
std::unique_ptr<Image> DecodeTgaMemory(const std::uint8_t* data, std::size_t size);
std::unique_ptr<Image> DecodeGifMemory(const std::uint8_t* data, std::size_t size);
std::unique_ptr<Image> DecodePngMemory(const std::uint8_t* data, std::size_t size);
std::unique_ptr<Image> DecodeJpegMemory(const std::uint8_t* data, std::size_t size);
std::unique_ptr<Image> DecodeWebpMemory(const std::uint8_t* data, std::size_t size);
std::unique_ptr<Image> DecodeJ2kMemory(const std::uint8_t* data, std::size_t size);

struct ImageDecoder {
    std::string_view mExtension; // lower case, with the dot: ".tga"
    std::unique_ptr<Image> (*mDecodeFile)(const std::string& path);
    std::unique_ptr<Image> (*mDecodeMemory)(const std::uint8_t* data, std::size_t size);
};

// In the order the loader tries them for a name without extension.
std::span<const ImageDecoder> ImageDecoders();
// The decoder for an extension ("tga" or ".TGA"), or null.
const ImageDecoder* FindImageDecoder(std::string_view extension);

} // namespace ImageLib
