#pragma once
// A decoded picture: 32-bit 0xAARRGGBB pixels, rows top to bottom without gaps.

#include <cstdint>
#include <memory>

namespace ImageLib {

// Largest picture a decoder accepts: headers are checked against these before
// any allocation, so a forged size never reaches the allocator.
inline constexpr int kMaxImageSide = 16384;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 24;

class Image {
public:
    Image() = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    virtual ~Image() = default;

    // Gives the picture zeroed pixels of the given size; false (and the
    // picture unchanged) when the size is empty or over the limits.
    bool Allocate(int width, int height);

    std::uint32_t* Bits() { return mBits.get(); }
    const std::uint32_t* Bits() const { return mBits.get(); }

    int mWidth = 0;
    int mHeight = 0;
    std::unique_ptr<std::uint32_t[]> mBits;
};

// True when a picture of this size may be allocated.
bool ImageSizeAllowed(std::int64_t width, std::int64_t height);

} // namespace ImageLib
