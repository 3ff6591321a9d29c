// Row kernels of the software pipeline: whole rows of 0xAARRGGBB pixels at a
// time, written once and compiled twice (baseline x86-64 and AVX2); the
// variant is chosen at run time.
//
// Channel arithmetic: a product of two 8-bit channels is x * y / 255
// rounded to nearest; interpolation weights run from 0 to 256 and round to
// nearest.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::d3d9::pipe {

struct kernels {
    const char* name;
    // d = s * sa + d * (1 - sa), every channel.
    void (*blend_alpha)(std::uint32_t* d, const std::uint32_t* s, std::size_t n);
    // d = s + d * (1 - sa), saturated.
    void (*blend_premul)(std::uint32_t* d, const std::uint32_t* s, std::size_t n);
    // d = d + s * sa, saturated.
    void (*blend_add)(std::uint32_t* d, const std::uint32_t* s, std::size_t n);
    // blend_alpha, blend_premul and blend_add over `rows` rows of n pixels,
    // the rows of d and s `d_pitch` and `s_pitch` pixels apart; the target's
    // rows are asked for a few rows ahead.
    void (*blend_alpha_rows)(std::uint32_t* d, std::ptrdiff_t d_pitch, const std::uint32_t* s, std::ptrdiff_t s_pitch,
                             std::size_t n, std::size_t rows);
    void (*blend_premul_rows)(std::uint32_t* d, std::ptrdiff_t d_pitch, const std::uint32_t* s, std::ptrdiff_t s_pitch,
                              std::size_t n, std::size_t rows);
    void (*blend_add_rows)(std::uint32_t* d, std::ptrdiff_t d_pitch, const std::uint32_t* s, std::ptrdiff_t s_pitch,
                           std::size_t n, std::size_t rows);
    // d = d + s, saturated.
    void (*blend_add_one)(std::uint32_t* d, const std::uint32_t* s, std::size_t n);
    // d = d * s.
    void (*blend_mul)(std::uint32_t* d, const std::uint32_t* s, std::size_t n);
    // out = a * b per channel.
    void (*modulate)(std::uint32_t* out, const std::uint32_t* a, const std::uint32_t* b, std::size_t n);
    // out = a * c per channel.
    void (*modulate_const)(std::uint32_t* out, const std::uint32_t* a, std::uint32_t c, std::size_t n);
    // out = a + (b - a) * w / 256 per channel, w in 0..256.
    void (*lerp_const)(std::uint32_t* out, const std::uint32_t* a, const std::uint32_t* b, std::uint32_t w, std::size_t n);
    // Colour channels of c move towards `color` by (255 - f[i]) / 255; alpha is kept.
    void (*fog)(std::uint32_t* c, const std::uint32_t* f, std::uint32_t color, std::size_t n);
    // d = m ? s : d (m is 0 or all ones).
    void (*select)(std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* m, std::size_t n);
    // Alpha of d := max(alpha of s, alpha of old).
    void (*max_alpha)(std::uint32_t* d, const std::uint32_t* s, const std::uint32_t* old, std::size_t n);
    // d = s | bits.
    void (*or_bits)(std::uint32_t* d, const std::uint32_t* s, std::uint32_t bits, std::size_t n);
    // Fills d with a value.
    void (*fill)(std::uint32_t* d, std::uint32_t value, std::size_t n);
    // out[i] = line[j] + (line[j + 1] - line[j]) * w / 256, where j and the
    // weight w (0..256, rounded) come from the 32.32 fixed-point position
    // p + i * dp; positions stay within [0, 2^15) texels and n is at most
    // 1024.
    void (*lerp_positions)(std::uint32_t* out, const std::uint32_t* line, std::int64_t p, std::int64_t dp, std::size_t n);
};

// Most pixels lerp_positions takes in one call.
inline constexpr std::int32_t chunk_limit = 1024;

// The kernels for this processor.
const kernels& active_kernels();
// The baseline x86-64 kernels.
const kernels& baseline_kernels();
// The AVX2 kernels, or null when the processor lacks AVX2.
const kernels* avx2_kernels();

// Scalar forms shared by the kernels and the per-pixel paths.
inline std::uint32_t mul8(std::uint32_t x, std::uint32_t y)
{
    const std::uint32_t t = x * y + 128;
    return (t + (t >> 8)) >> 8;
}

inline std::uint32_t mul_px(std::uint32_t a, std::uint32_t b)
{
    return mul8(a >> 24, b >> 24) << 24 | mul8((a >> 16) & 0xFF, (b >> 16) & 0xFF) << 16 |
           mul8((a >> 8) & 0xFF, (b >> 8) & 0xFF) << 8 | mul8(a & 0xFF, b & 0xFF);
}

// a + (b - a) * w / 256, w in 0..256, per channel.
inline std::uint32_t lerp_px(std::uint32_t a, std::uint32_t b, std::uint32_t w)
{
    const std::uint32_t iw = 256 - w;
    const std::uint32_t rb = (((a & 0x00FF00FF) * iw + (b & 0x00FF00FF) * w + 0x00800080) >> 8) & 0x00FF00FF;
    const std::uint32_t ag = ((((a >> 8) & 0x00FF00FF) * iw + ((b >> 8) & 0x00FF00FF) * w + 0x00800080) >> 8) & 0x00FF00FF;
    return rb | (ag << 8);
}

} // namespace platform::d3d9::pipe
