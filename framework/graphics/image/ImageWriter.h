#pragma once
// Writing pictures to the disk as PNG (alpha kept) or JPEG (alpha dropped).
// A writer fills a temporary file beside the target and renames it over the
// target when everything was written, so a failure never leaves a partial
// file or damages an existing one.

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/graphics/image/ImageLibImage.h"

namespace ImageLib {

// quality 0 to 100 (baseline tables). False when nothing was written.
bool WriteJpegFile(const std::string& path, const Image& image, int quality);
bool WritePngFile(const std::string& path, const Image& image);
// Rows of width 0xAARRGGBB pixels, pitch bytes apart.
bool WritePngRows(const std::string& path, const std::uint32_t* bits, int width, int height, std::ptrdiff_t pitch);

} // namespace ImageLib
