#pragma once
// The edge walker that every scan-line filler shares, the texel samplers and
// the composition rules. Private to the rasteriser.
//
// Attributes (colour channels 8.16, texture coordinates 16.16) step with
// 32-bit wrap-around, as the fixed-point rules define them; positions step in
// 64 bits so that no edge can wrap.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "framework/graphics/PixelMath.h"
#include "framework/rasterizer/SoftwareRasterizer.h"

namespace Kiln::raster {

// Attribute slots of a vertex.
enum Slot : int { kA, kR, kG, kB, kU, kV, kSlots };

inline constexpr std::int32_t TriFillVertex::*kSlotField[kSlots] = {&TriFillVertex::alpha, &TriFillVertex::red,
                                                                    &TriFillVertex::green, &TriFillVertex::blue,
                                                                    &TriFillVertex::u,     &TriFillVertex::v};

struct Attributes {
    std::uint32_t q[kSlots];
};

// ceil of a 16.16 value: (q + 0xFFFF) >> 16.
inline std::int64_t Ceil16(std::int64_t q) { return (q + 0xFFFF) >> 16; }

// 2^48 / d, truncated toward zero.
inline std::int64_t Inverse(std::int64_t d) { return (std::int64_t{1} << 48) / d; }

// (a * b) >> 16 without overflow.
inline std::int64_t MulShift16(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>((static_cast<__int128>(a) * b) >> 16);
}

// The step of a position along an edge, (delta * inverse) >> 32, exact.
inline std::int64_t EdgeStep(std::int64_t delta, std::int64_t inverse)
{
    return static_cast<std::int64_t>((static_cast<__int128>(delta) * inverse) >> 32);
}

// The step of an attribute: the 32-bit result of (delta * inverse) >> 32
// with a 64-bit product.
inline std::uint32_t AttributeStep(std::int64_t delta, std::int64_t inverse)
{
    const std::uint64_t product = static_cast<std::uint64_t>(delta) * static_cast<std::uint64_t>(inverse);
    return static_cast<std::uint32_t>(product >> 32);
}

// (step * distance) >> 16 in 64 bits, as a 32-bit attribute increment.
inline std::uint32_t AttributeAdvance(std::uint32_t step, std::int64_t distance)
{
    return static_cast<std::uint32_t>((static_cast<std::int64_t>(static_cast<std::int32_t>(step)) * distance) >> 16);
}

// Walks the triangle's scan lines. span(row + first, count, attributes at
// the first pixel, per-pixel steps) is called for every line with pixels;
// only the slots First .. Last - 1 are interpolated. Columns are held inside
// the row (pitch / 4 pixels).
template <int First, int Last, class Span>
void WalkTriangle(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const Span& span)
{
    const TriFillVertex* A = &vertices[0];
    const TriFillVertex* B = &vertices[1];
    const TriFillVertex* C = &vertices[2];
    if (A->y > B->y)
        std::swap(A, B);
    if (B->y > C->y)
        std::swap(B, C);
    if (A->y > B->y)
        std::swap(A, B);

    const std::int64_t y0 = Ceil16(A->y);
    const std::int64_t y1 = Ceil16(B->y);
    const std::int64_t y2 = Ceil16(C->y);
    if (y0 == y2)
        return;

    const std::int64_t longInverse = Inverse(std::int64_t{C->y} - A->y);
    const std::int64_t longStepX = EdgeStep(std::int64_t{C->x} - A->x, longInverse);
    const std::int64_t middleDy = std::int64_t{B->y} - A->y;
    const std::int64_t longXAtB = A->x + MulShift16(longStepX, middleDy);
    if (longXAtB == B->x)
        return;
    const bool longLeft = longXAtB < B->x;
    const std::int64_t middleInverse = Inverse(B->x - longXAtB);
    const std::int64_t py = (y0 << 16) - A->y;

    Attributes longQ{}, longStep{}, pixelStep{};
    for (int k = First; k < Last; ++k) {
        const std::int32_t a = A->*kSlotField[k];
        longStep.q[k] = AttributeStep(std::int64_t{C->*kSlotField[k]} - a, longInverse);
        const std::int32_t atB =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + AttributeAdvance(longStep.q[k], middleDy));
        pixelStep.q[k] = AttributeStep(std::int64_t{B->*kSlotField[k]} - atB, middleInverse);
        longQ.q[k] = static_cast<std::uint32_t>(a) + AttributeAdvance(longStep.q[k], py);
    }
    std::int64_t longX = A->x + MulShift16(longStepX, py);

    const std::int64_t rowWidth = pitch > 0 ? pitch / 4 : 0;
    std::uint32_t* row = bits + static_cast<std::ptrdiff_t>(y0 * rowWidth);
    auto lines = [&](std::int64_t from, std::int64_t to, std::int64_t shortX, std::int64_t shortStep) {
        for (std::int64_t y = from; y < to; ++y) {
            const std::int64_t xl = longLeft ? longX : shortX;
            const std::int64_t xr = longLeft ? shortX : longX;
            const std::int64_t first = std::max<std::int64_t>(Ceil16(xl), 0);
            const std::int64_t end = std::min(Ceil16(xr), rowWidth);
            if (end > first) {
                const std::int64_t px = (first << 16) - longX;
                Attributes start{};
                for (int k = First; k < Last; ++k)
                    start.q[k] = longQ.q[k] + AttributeAdvance(pixelStep.q[k], px);
                span(row + first, static_cast<int>(end - first), start, pixelStep);
            }
            longX += longStepX;
            for (int k = First; k < Last; ++k)
                longQ.q[k] += longStep.q[k];
            shortX += shortStep;
            row += rowWidth;
        }
    };
    if (y1 != y0) {
        const std::int64_t s1 = EdgeStep(std::int64_t{B->x} - A->x, Inverse(middleDy));
        lines(y0, y1, A->x + MulShift16(s1, py), s1);
    }
    if (y2 != y1) {
        const std::int64_t s2 = EdgeStep(std::int64_t{C->x} - B->x, Inverse(std::int64_t{C->y} - B->y));
        lines(y1, y2, B->x + MulShift16(s2, (y1 << 16) - B->y), s2);
    }
}

constexpr std::uint32_t Ch(std::uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// The integer part of an interpolated 8.16 channel. Rounding of the steps
// can carry a channel a little below 0 or above 255; it is held there.
inline std::uint32_t ChannelOf(std::uint32_t v)
{
    return static_cast<std::uint32_t>(std::clamp(static_cast<std::int32_t>(v), 0, 0xFFFFFF)) >> 16;
}
// The 8.16 value itself, held the same way.
inline std::uint32_t Channel816(std::uint32_t v)
{
    return static_cast<std::uint32_t>(std::clamp(static_cast<std::int32_t>(v), 0, 0xFFFFFF));
}

// Texel (x, y) with each coordinate held inside the texture, as the device
// addresses a clamped texture: a sample never reaches across an edge into
// another row or outside the texels. 0 for a texture without texels.
inline std::uint32_t ClampedTexel(const TriFillTexture& t, std::int64_t x, std::int64_t y)
{
    const std::int64_t width = t.width;
    if (width <= 0 || t.texelCount < width)
        return 0u;
    const std::int64_t column = std::clamp<std::int64_t>(x, 0, width - 1);
    const std::int64_t rowStart = std::clamp<std::int64_t>(y * width, 0, t.texelCount - width);
    return t.bits[rowStart + column];
}

// The nearest texel: column u >> 16, row v >> 16 (the integer parts, also
// below 0), each held inside the texture.
inline std::uint32_t NearestTexel(const TriFillTexture& t, std::uint32_t u, std::uint32_t v)
{
    return ClampedTexel(t, static_cast<std::int32_t>(u) >> 16, static_cast<std::int32_t>(v) >> 16);
}

// A bilinear sample, premultiplied by its alpha.
struct Sample {
    std::uint32_t a, r, g, b;
};

inline Sample BilinearSample(const TriFillTexture& t, std::uint32_t u, std::uint32_t v)
{
    const std::uint32_t us = u - 0x8000;
    const std::uint32_t vs = v - 0x8000;
    const std::int32_t column = static_cast<std::int32_t>(us) >> 16;
    const std::int32_t row = static_cast<std::int32_t>(vs) >> 16;
    const std::uint32_t fx = (us & 0xFFFE) + 1;
    const std::uint32_t fy = (vs & 0xFFFE) + 1;
    const std::uint32_t t00 = ClampedTexel(t, column, row);
    const std::uint32_t t01 = ClampedTexel(t, std::int64_t{column} + 1, row);
    const std::uint32_t t10 = ClampedTexel(t, column, std::int64_t{row} + 1);
    const std::uint32_t t11 = ClampedTexel(t, std::int64_t{column} + 1, std::int64_t{row} + 1);
    const std::uint32_t w00 = ((65536 - fx) * (65536 - fy)) >> 16;
    const std::uint32_t w01 = (fx * (65536 - fy)) >> 16;
    const std::uint32_t w10 = ((65536 - fx) * fy) >> 16;
    const std::uint32_t w11 = (fx * fy) >> 16;
    const std::uint32_t W00 = ((t00 >> 24) * w00) >> 16;
    const std::uint32_t W01 = ((t01 >> 24) * w01) >> 16;
    const std::uint32_t W10 = ((t10 >> 24) * w10) >> 16;
    const std::uint32_t W11 = ((t11 >> 24) * w11) >> 16;
    auto channel = [&](int shift) {
        return (Ch(t00, shift) * W00 + Ch(t01, shift) * W01 + Ch(t10, shift) * W10 + Ch(t11, shift) * W11) / 256;
    };
    return {W00 + W01 + W10 + W11, channel(16), channel(8), channel(0)};
}

// Premultiplied channels p with source alpha A (0 .. 239) over an ARGB
// destination: its alpha is composed and the colour divided by the result.
inline std::uint32_t OverARGB(std::uint32_t d, std::uint32_t A, std::uint32_t pr, std::uint32_t pg, std::uint32_t pb)
{
    return pixel::OverPremultiplied(d, A, pr, pg, pb);
}

// Over an XRGB destination, whose alpha byte is ignored and written 0xFF.
inline std::uint32_t StraightXRGB(std::uint32_t d, std::uint32_t A, std::uint32_t cr, std::uint32_t cg, std::uint32_t cb)
{
    const std::uint32_t k = 255 - A;
    return 0xFF000000u | (((cr * A) / 256 + (Ch(d, 16) * k) / 256) << 16) | (((cg * A) / 256 + (Ch(d, 8) * k) / 256) << 8) |
           ((cb * A) / 256 + (Ch(d, 0) * k) / 256);
}

inline std::uint32_t PremultipliedXRGB(std::uint32_t d, std::uint32_t A, std::uint32_t pr, std::uint32_t pg,
                                       std::uint32_t pb)
{
    const std::uint32_t k = 255 - A;
    return 0xFF000000u | ((pr + (Ch(d, 16) * k) / 256) << 16) | ((pg + (Ch(d, 8) * k) / 256) << 8) |
           (pb + (Ch(d, 0) * k) / 256);
}

} // namespace Kiln::raster
