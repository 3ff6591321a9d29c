#include "framework/graphics/image/ImageLibImage.h"

#include <new>

namespace ImageLib {

bool ImageSizeAllowed(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide && width * height <= kMaxImagePixels;
}

bool Image::Allocate(int width, int height)
{
    if (!ImageSizeAllowed(width, height))
        return false;
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::unique_ptr<std::uint32_t[]> bits(new (std::nothrow) std::uint32_t[count]());
    if (!bits)
        return false;
    mBits = std::move(bits);
    mWidth = width;
    mHeight = height;
    return true;
}

} // namespace ImageLib
