#pragma once
// Four pixels at a time for the scan-line fillers (SSE2). Every routine
// gives exactly the results of the scalar rules in TriangleWalker.h; channel
// arithmetic stays within 16-bit lanes. Private to the rasteriser.

#if defined(__SSE2__)
#include <emmintrin.h>

#include <cstdint>

#include "framework/rasterizer/TriangleWalker.h"

namespace Kiln::raster::simd {

using pixel::simd::AlphaBits;
using pixel::simd::Compose4;
using pixel::simd::Hi16;
using pixel::simd::Lo16;
using pixel::simd::Mul16;
using pixel::simd::Select;

// Each 16-bit lane of a pixel pair gets that pixel's alpha.
inline __m128i Alpha16(__m128i p16) { return pixel::simd::BroadcastAlpha(p16); }

// (a * b) / 256 per byte channel of four pixels.
inline __m128i MulBytes(__m128i a, __m128i b) { return _mm_packus_epi16(Mul16(Lo16(a), Lo16(b)), Mul16(Hi16(a), Hi16(b))); }

// 32-bit lanes held within 0 .. 0xFFFFFF.
inline __m128i Hold816(__m128i v)
{
    const __m128i top = _mm_set1_epi32(0xFFFFFF);
    v = Select(_mm_cmpgt_epi32(v, top), top, v);
    return _mm_andnot_si128(_mm_cmplt_epi32(v, _mm_setzero_si128()), v);
}

// Four packed pixels from the integer parts of held 8.16 channels.
inline __m128i PackChannels(__m128i a, __m128i r, __m128i g, __m128i b)
{
    const __m128i ia = _mm_slli_epi32(_mm_srli_epi32(a, 16), 24);
    const __m128i ir = _mm_and_si128(r, _mm_set1_epi32(0xFF0000));
    const __m128i ig = _mm_and_si128(_mm_srli_epi32(g, 8), _mm_set1_epi32(0xFF00));
    const __m128i ib = _mm_srli_epi32(b, 16);
    return _mm_or_si128(_mm_or_si128(ia, ir), _mm_or_si128(ig, ib));
}

// The combined factor (t * V) >> 24 of one held channel per lane, V split
// into its integer part and fraction so every product fits its lane.
inline __m128i TintTimes(__m128i held, __m128i tint)
{
    const __m128i fraction = _mm_and_si128(held, _mm_set1_epi32(0xFFFF));
    const __m128i whole = _mm_srli_epi32(held, 16);
    const __m128i fracLo = _mm_and_si128(_mm_mullo_epi16(fraction, tint), _mm_set1_epi32(0xFFFF));
    const __m128i fracHi = _mm_slli_epi32(_mm_mulhi_epu16(fraction, tint), 16);
    const __m128i wholePart = _mm_slli_epi32(_mm_mullo_epi16(whole, tint), 16);
    return _mm_srli_epi32(_mm_add_epi32(wholePart, _mm_add_epi32(fracLo, fracHi)), 24);
}

// Interpolated vertex channels of four consecutive pixels.
struct ColorLanes {
    __m128i a, r, g, b;
    __m128i da, dr, dg, db; // four pixels' steps

    ColorLanes() : a(), r(), g(), b(), da(), dr(), dg(), db() {}
    ColorLanes(const Attributes& q, const Attributes& step)
    {
        auto lanes = [](std::uint32_t start, std::uint32_t s) {
            return _mm_setr_epi32(static_cast<int>(start), static_cast<int>(start + s), static_cast<int>(start + 2 * s),
                                  static_cast<int>(start + 3 * s));
        };
        a = lanes(q.q[kA], step.q[kA]);
        r = lanes(q.q[kR], step.q[kR]);
        g = lanes(q.q[kG], step.q[kG]);
        b = lanes(q.q[kB], step.q[kB]);
        da = _mm_set1_epi32(static_cast<int>(4 * step.q[kA]));
        dr = _mm_set1_epi32(static_cast<int>(4 * step.q[kR]));
        dg = _mm_set1_epi32(static_cast<int>(4 * step.q[kG]));
        db = _mm_set1_epi32(static_cast<int>(4 * step.q[kB]));
    }
    void Advance()
    {
        a = _mm_add_epi32(a, da);
        r = _mm_add_epi32(r, dr);
        g = _mm_add_epi32(g, dg);
        b = _mm_add_epi32(b, db);
    }
};

// A bilinear sample as one packed pixel in the low lane: the sample alpha
// over the premultiplied colour. Inside: all four texels are known to lie in
// the texture; otherwise each coordinate is held inside it.
template <bool Inside = false>
inline __m128i BilinearPacked(const TriFillTexture& t, std::uint32_t u, std::uint32_t v)
{
    const std::uint32_t us = u - 0x8000;
    const std::uint32_t vs = v - 0x8000;
    const std::int32_t column = static_cast<std::int32_t>(us) >> 16;
    const std::int32_t row = static_cast<std::int32_t>(vs) >> 16;
    const std::uint32_t width = static_cast<std::uint32_t>(t.width);
    const std::uint32_t index = static_cast<std::uint32_t>(row) * width + static_cast<std::uint32_t>(column);
    const std::uint32_t fx = (us & 0xFFFE) + 1;
    const std::uint32_t fy = (vs & 0xFFFE) + 1;
    __m128i top, bottom;
    // Both columns and both rows inside: the second row ends before the
    // texel count exactly when it is not past the last row.
    if (Inside || (column >= 0 && static_cast<std::uint32_t>(column) + 1 < width && row >= 0 &&
                   static_cast<std::uint64_t>(row) * width + static_cast<std::uint32_t>(column) + width + 1 <
                       static_cast<std::uint64_t>(t.texelCount))) {
        top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t.bits + index));
        bottom = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(t.bits + index + width));
    } else {
        const std::int64_t right = std::int64_t{column} + 1, below = std::int64_t{row} + 1;
        top = _mm_setr_epi32(static_cast<int>(ClampedTexel(t, column, row)), static_cast<int>(ClampedTexel(t, right, row)),
                             0, 0);
        bottom = _mm_setr_epi32(static_cast<int>(ClampedTexel(t, column, below)),
                                static_cast<int>(ClampedTexel(t, right, below)), 0, 0);
    }
    const __m128i top16 = Lo16(top), bottom16 = Lo16(bottom);
    // Lanes of 65536 - fx for the left texels and fx for the right ones;
    // 65536 - fy weighs the top row, fy the bottom one.
    const __m128i xPair = _mm_cvtsi32_si128(static_cast<int>((65536 - fx) | fx << 16));
    const __m128i xPairs = _mm_unpacklo_epi16(xPair, xPair);
    const __m128i across = _mm_unpacklo_epi32(xPairs, xPairs);
    const __m128i yPair = _mm_cvtsi32_si128(static_cast<int>((65536 - fy) | fy << 16));
    const __m128i up = _mm_shufflelo_epi16(yPair, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128i down = _mm_shufflelo_epi16(yPair, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128i wTop = _mm_mulhi_epu16(across, _mm_unpacklo_epi64(up, up));
    const __m128i wBottom = _mm_mulhi_epu16(across, _mm_unpacklo_epi64(down, down));
    const __m128i WTop = _mm_mulhi_epu16(Alpha16(top16), wTop);
    const __m128i WBottom = _mm_mulhi_epu16(Alpha16(bottom16), wBottom);
    // Alpha lanes of 256 make the sum of 256 W: the sample alpha after >> 8.
    const __m128i colour = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    const __m128i unit = _mm_setr_epi16(0, 0, 0, 256, 0, 0, 0, 256);
    const __m128i a = _mm_or_si128(_mm_and_si128(top16, colour), unit);
    const __m128i b = _mm_or_si128(_mm_and_si128(bottom16, colour), unit);
    __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, WTop), _mm_mullo_epi16(b, WBottom));
    sum = _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
    return _mm_packus_epi16(_mm_srli_epi16(sum, 8), _mm_setzero_si128());
}

} // namespace Kiln::raster::simd
#endif
