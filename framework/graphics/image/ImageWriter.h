#pragma once
// Writing decoded pictures to disk: PNG with alpha, JPEG without.

#include <string>

#include "framework/graphics/image/ImageLibImage.h"

namespace ImageLib {

// An 8-bit RGBA PNG file; false when the picture has no pixels or the file
// cannot be written.
bool WritePngFile(const std::string& path, const Image& image);
// A baseline JPEG file of a quality 0..100 (held to that range); alpha is
// dropped. False when the picture has no pixels or the file cannot be
// written.
bool WriteJpegFile(const std::string& path, const Image& image, int quality);

} // namespace ImageLib
