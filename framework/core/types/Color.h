#pragma once
// Colours and aspect ratios: the small value types of drawing.

#include <cstdint>

namespace Kiln {

// A colour of four signed channels, nominally 0..255 each. Nothing clamps
// them; the drawing operations clamp their own copy.
class Color {
public:
    int mRed = 0;
    int mGreen = 0;
    int mBlue = 0;
    int mAlpha = 255;

    // Opaque white; the tint of image blits when colorizing is off.
    static const Color White;

    constexpr Color() = default;
    constexpr Color(int red, int green, int blue) : mRed(red), mGreen(green), mBlue(blue) {}
    constexpr Color(int red, int green, int blue, int alpha) : mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha) {}
    // From a packed 0xAARRGGBB value; an alpha byte of 0 stays 0.
    explicit constexpr Color(std::uint32_t packed)
        : mRed(static_cast<int>((packed >> 16) & 0xFF)), mGreen(static_cast<int>((packed >> 8) & 0xFF)),
          mBlue(static_cast<int>(packed & 0xFF)), mAlpha(static_cast<int>(packed >> 24))
    {
    }
    // From red, green and blue in elements[0..2], opaque.
    explicit constexpr Color(const int* elements) : mRed(elements[0]), mGreen(elements[1]), mBlue(elements[2]) {}

    // The red, green and blue of another colour, opaque.
    static constexpr Color Opaque(const Color& other) { return Color(other.mRed, other.mGreen, other.mBlue); }

    int GetRed() const { return mRed; }
    int GetGreen() const { return mGreen; }
    int GetBlue() const { return mBlue; }
    int GetAlpha() const { return mAlpha; }

    // (alpha << 24) | (red << 16) | (green << 8) | blue, unmasked: channels
    // outside 0..255 overlap their neighbours.
    constexpr std::uint32_t ToInt() const
    {
        return (static_cast<std::uint32_t>(mAlpha) << 24) | (static_cast<std::uint32_t>(mRed) << 16) |
               (static_cast<std::uint32_t>(mGreen) << 8) | static_cast<std::uint32_t>(mBlue);
    }

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

// A width-to-height ratio in lowest terms; 1/1 when new.
class AspectRatio {
public:
    int mNumerator = 1;
    int mDenominator = 1;

    constexpr AspectRatio() = default;
    AspectRatio(int numerator, int denominator) { Set(numerator, denominator); }

    // Stores numerator / denominator reduced by their greatest common
    // divisor (truncating remainders); a denominator of 0 gives 1/0. Both 0
    // is not allowed.
    AspectRatio& Set(int numerator, int denominator);

    friend constexpr bool operator==(const AspectRatio&, const AspectRatio&) = default;
};

} // namespace Kiln
