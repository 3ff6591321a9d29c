/*
 * Keeps the table that maps file extensions to decoder functions and searches it without regard to
 * case.
 */
#include "framework/graphics/image/ImageDecoders.h"

#include <array>
#include <cctype>

namespace ImageLib {
namespace {

// The order matters, as ImageDecoders() hands it out as it stands. Formats with two extensions
// have two rows with the same functions.
constexpr std::array kDecoders{
    ImageDecoder{".tga", &DecodeTgaFile, &DecodeTgaMemory},    ImageDecoder{".jpg", &DecodeJpegFile, &DecodeJpegMemory},
    ImageDecoder{".gif", &DecodeGifFile, &DecodeGifMemory},    ImageDecoder{".png", &DecodePngFile, &DecodePngMemory},
    ImageDecoder{".webp", &DecodeWebpFile, &DecodeWebpMemory}, ImageDecoder{".wep", &DecodeWebpFile, &DecodeWebpMemory},
    ImageDecoder{".j2k", &DecodeJ2kFile, &DecodeJ2kMemory},    ImageDecoder{".jp2", &DecodeJ2kFile, &DecodeJ2kMemory},
};

bool SameExtension(std::string_view lower, std::string_view other)
{
    // For "TGA" the dot of ".tga" is dropped before comparing. An empty extension keeps the dot,
    // so the sizes differ and nothing matches.
    if (!other.empty() && other.front() != '.')
        lower.remove_prefix(1);
    if (lower.size() != other.size())
        return false;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        // Only the caller's side is lowered, so table entries must be lower case.
        if (lower[i] != std::tolower(static_cast<unsigned char>(other[i])))
            return false;
    }
    return true;
}

} // namespace

std::span<const ImageDecoder> ImageDecoders() { return kDecoders; }

const ImageDecoder* FindImageDecoder(std::string_view extension)
{
    for (const ImageDecoder& decoder : kDecoders) {
        if (SameExtension(decoder.mExtension, extension))
            return &decoder;
    }
    return nullptr;
}

} // namespace ImageLib
