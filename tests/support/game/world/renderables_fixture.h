#pragma once
// Pixel tests of the scene renderables: memory images drawn through the
// software rasteriser, and on request the software Direct3D device for
// render targets; tiny pictures built in code.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "support/studio/a3d/a3d_device_fixture.h"
#include "support/studio/a3d/a3d_scene.h"

namespace renderables_test {

constexpr std::uint32_t red = 0xFFFF0000;
constexpr std::uint32_t green = 0xFF00FF00;
constexpr std::uint32_t blue = 0xFF0000FF;
constexpr std::uint32_t white = 0xFFFFFFFF;
constexpr float pi = 3.14159265f;

inline std::shared_ptr<Kiln::MemoryImage> picture(int width, int height, const std::function<std::uint32_t(int, int)>& pixel)
{
    return a3d_scene::texture(width, height, pixel);
}

inline std::shared_ptr<Kiln::MemoryImage> solid(int width, int height, std::uint32_t colour)
{
    return a3d_scene::texture(width, height, colour);
}

// A cleared canvas and a graphics drawing into it.
struct Canvas {
    Canvas(int width, int height)
    {
        image.Create(width, height);
        image.ClearBits();
        graphics = std::make_unique<Kiln::ImageGraphics>(&image);
        graphics->SetLinearBlend(false);
    }
    std::uint32_t at(int x, int y) { return image.GetBits()[y * image.GetWidth() + x]; }
    // How many pixels are not fully transparent.
    int covered()
    {
        int n = 0;
        for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i)
            n += (image.GetBits()[i] >> 24) != 0;
        return n;
    }

    Kiln::MemoryImage image;
    std::unique_ptr<Kiln::ImageGraphics> graphics;
};

// Every channel within a few steps.
inline ::testing::AssertionResult near_colour(std::uint32_t got, std::uint32_t expected, int tolerance = 6)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((got >> shift) & 0xFF);
        const int b = int((expected >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance)
            return ::testing::AssertionFailure() << std::hex << got << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}

using PixelTest = a3d_scene::A3dPixelTest;

} // namespace renderables_test
