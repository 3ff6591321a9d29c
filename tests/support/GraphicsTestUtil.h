#pragma once
// Helpers for the graphics tests: memory images from pixel lists, pixel
// access, and a deterministic pixel generator.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/graphics/MemoryImage.h"

namespace graphics_test {

// A memory image outside any application, holding the given pixels.
inline std::unique_ptr<Kiln::MemoryImage> MakeImage(int width, int height, const std::vector<std::uint32_t>& pixels,
                                                    bool analyse = true)
{
    auto image = std::make_unique<Kiln::MemoryImage>(nullptr);
    image->SetBits(pixels.data(), width, height, analyse);
    return image;
}

inline std::unique_ptr<Kiln::MemoryImage> MakeFilled(int width, int height, std::uint32_t value, bool analyse = true)
{
    return MakeImage(width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, value), analyse);
}

inline std::vector<std::uint32_t> Pixels(Kiln::MemoryImage& image)
{
    const std::uint32_t* bits = image.GetBits();
    return std::vector<std::uint32_t>(bits, bits + static_cast<std::size_t>(image.GetWidth()) * image.GetHeight());
}

inline std::uint32_t PixelAt(Kiln::MemoryImage& image, int x, int y)
{
    return image.GetBits()[static_cast<std::size_t>(y) * image.GetWidth() + x];
}

// xorshift32: the same sequence on every run.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : mState(seed ? seed : 1) {}
    std::uint32_t Next()
    {
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return mState;
    }
    // A pixel whose alpha is 0, 255 or between, each about a third of the time.
    std::uint32_t MixedAlphaPixel()
    {
        const std::uint32_t v = Next();
        const std::uint32_t pick = Next() % 3;
        const std::uint32_t a = pick == 0 ? 0u : (pick == 1 ? 255u : 1 + Next() % 254);
        return (a << 24) | (v & 0x00FFFFFF);
    }

private:
    std::uint32_t mState;
};

} // namespace graphics_test
