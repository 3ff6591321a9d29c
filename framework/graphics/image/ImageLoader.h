#pragma once
// Loading pictures by name: the decoder is chosen by the extension, a name
// without one tries every format in turn, and a separate alpha picture
// ("_" before the file name, or after the base name) can give the alpha.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/graphics/image/ImageLibImage.h"

namespace ImageLib {

// Process-wide settings, fixed at start-up.
// Off: no alpha pictures are looked for, whatever the caller asks.
extern bool AlphaImageLookup;
// The colour (0xRRGGBB) of a picture made from an alpha picture alone.
extern std::uint32_t AlphaOnlyColor;
// Every JPEG 2000 pixel gets alpha 255.
extern bool J2kForceOpaque;

struct ImageFileNames {
    std::string mImagePath; // empty: no picture file
    std::string mAlphaPath; // empty: no alpha picture file
};

// The decoded picture, or null when nothing could be loaded. Never throws.
std::unique_ptr<Image> LoadImageFile(const std::string& name, bool lookForAlpha);
// The files LoadImageFile would read, found without decoding.
ImageFileNames FindImageFiles(const std::string& name, bool lookForAlpha);

} // namespace ImageLib
