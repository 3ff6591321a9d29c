#include "framework/graphics/image/ImageDecoders.h"

#include <array>
#include <cctype>

namespace ImageLib {
namespace {

constexpr std::array kDecoders{
    ImageDecoder{".tga", &DecodeTgaFile, &DecodeTgaMemory},
    ImageDecoder{".gif", &DecodeGifFile, &DecodeGifMemory},
};

bool SameExtension(std::string_view lower, std::string_view other)
{
    if (!other.empty() && other.front() != '.')
        lower.remove_prefix(1);
    if (lower.size() != other.size())
        return false;
    for (std::size_t i = 0; i < lower.size(); ++i) {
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
