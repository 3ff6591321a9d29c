#pragma once
// Pixel arithmetic and clipping shared by the memory image's software
// drawing. Pixels are 0xAARRGGBB words, not premultiplied.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "framework/core/types/Color.h"
#include "framework/core/types/IntRect.h"

namespace Kiln::pixel {

// A colour with its channels clamped to 0..255 (drawing code only trusts
// colours within range).
struct Channels {
    std::uint32_t r, g, b, a;

    explicit Channels(const Color& c) : r(Clamp(c.mRed)), g(Clamp(c.mGreen)), b(Clamp(c.mBlue)), a(Clamp(c.mAlpha)) {}
    static std::uint32_t Clamp(int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); }
    std::uint32_t Packed() const { return (a << 24) | (r << 16) | (g << 8) | b; }
    bool IsWhite() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};

// Alpha of source alpha a (0..255) over destination alpha da:
// A = da + (255 - da) * a / 255 and the source weight w = a * 255 / A.
// The two common destination alphas skip the divisions (same results).
inline void Compose(std::uint32_t da, std::uint32_t a, std::uint32_t& A, std::uint32_t& w)
{
    if (da == 255) {
        A = 255;
        w = a;
    } else if (da == 0) {
        A = a;
        w = a != 0 ? 255 : 0;
    } else {
        A = da + ((255 - da) * a) / 255;
        w = (a * 255) / A;
    }
}

// The white-colour composite of a source pixel s over d: the source alpha
// composed with the destination's; alpha 0 leaves d unchanged.
inline std::uint32_t WhiteComposite(std::uint32_t d, std::uint32_t s)
{
    const std::uint32_t a = s >> 24;
    if (a == 0)
        return d;
    std::uint32_t A, w;
    Compose(d >> 24, a, A, w);
    const std::uint32_t rb = ((((d & 0x00FF00FFu) * (256 - w)) >> 8) + (((s & 0x00FF00FFu) * w) >> 8)) & 0x00FF00FFu;
    const std::uint32_t g = ((((d & 0x0000FF00u) * (256 - w)) >> 8) + (((s & 0x0000FF00u) * w) >> 8)) & 0x0000FF00u;
    return rb | g | (A << 24);
}

// Fills, coverage spans and anti-aliased lines: the colour (r, g, b) with
// source alpha a over d; a pixel whose alpha would be 0 becomes 0.
inline std::uint32_t Blend(std::uint32_t d, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a)
{
    std::uint32_t A, sw;
    Compose(d >> 24, a, A, sw);
    if (A == 0)
        return 0;
    const std::uint32_t dw = 256 - sw;
    const std::uint32_t outR = (r * sw + ((d >> 16) & 0xFF) * dw) >> 8;
    const std::uint32_t outG = (g * sw + ((d >> 8) & 0xFF) * dw) >> 8;
    const std::uint32_t outB = (b * sw + (d & 0xFF) * dw) >> 8;
    return (A << 24) | (outR << 16) | (outG << 8) | outB;
}

// n / d for 0 <= n < 2^17 and 1 <= d <= 256, by one multiplication: the
// compositions divide by a resulting alpha per pixel. m[d] = 2^31 / d + 1
// is exact over that range (n * (m[d] - 2^31 / d) < 2^31 / d).
struct SmallDivisors {
    std::uint32_t m[257];
    constexpr SmallDivisors() : m()
    {
        for (std::uint32_t d = 1; d <= 256; ++d)
            m[d] = static_cast<std::uint32_t>((std::uint64_t{1} << 31) / d + 1);
    }
};
inline constexpr SmallDivisors kSmallDivisors{};

inline std::uint32_t DivideSmall(std::uint32_t n, std::uint32_t d)
{
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(n) * kSmallDivisors.m[d]) >> 31);
}

// Premultiplied channels p with source alpha A over d, the destination's
// alpha composed: T = 256 - ((256 - d.a)(256 - A) >> 8) is the resulting
// alpha plus one, each channel (256 p + (256 - A)(d.c d.a / 256)) / T kept to
// 8 bits. A and d.a both 0 give 0. Numerators stay below 2^17.
inline std::uint32_t OverPremultiplied(std::uint32_t d, std::uint32_t A, std::uint32_t pr, std::uint32_t pg,
                                       std::uint32_t pb)
{
    const std::uint32_t da = d >> 24;
    const std::uint32_t T = 256 - (((256 - da) * (256 - A)) >> 8);
    if (T == 0)
        return 0;
    auto channel = [&](int shift, std::uint32_t p) {
        return DivideSmall(256 * p + (256 - A) * ((((d >> shift) & 0xFF) * da) / 256), T) & 0xFF;
    };
    return ((T - 1) << 24) | (channel(16, pr) << 16) | (channel(8, pg) << 8) | channel(0, pb);
}

// The part of (x, y, width, height) inside (0, 0, boundsWidth,
// boundsHeight), computed without overflow; width or height 0 when nothing
// is left.
inline IntRect ClipToBounds(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height, int boundsWidth,
                            int boundsHeight)
{
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t right = std::min<std::int64_t>(x + width, boundsWidth);
    const std::int64_t bottom = std::min<std::int64_t>(y + height, boundsHeight);
    if (right <= left || bottom <= top)
        return IntRect(0, 0, 0, 0);
    return IntRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                   static_cast<int>(bottom - top));
}

} // namespace Kiln::pixel

#if defined(__SSE2__)
#include <emmintrin.h>

namespace Kiln::pixel::simd {

// Four pixels at a time. Every routine here gives exactly the results of the
// scalar rules it stands in for; values stay within 16-bit lanes.

// Four destination pixels walked in direction Dir from index i: lane n holds
// pixel i + Dir * n.
template <int Dir>
inline __m128i LoadDest(const std::uint32_t* p, std::ptrdiff_t i)
{
    if constexpr (Dir > 0)
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 3));
    return _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
}

template <int Dir>
inline void StoreDest(std::uint32_t* p, std::ptrdiff_t i, __m128i v)
{
    if constexpr (Dir > 0)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
    else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i - 3), _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3)));
}

inline bool AllOpaque(__m128i d)
{
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, alpha), alpha)) == 0xFFFF;
}

// Each 16-bit lane of a pixel pair gets that pixel's alpha.
inline __m128i BroadcastAlpha(__m128i pair16)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pair16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// Mix of two pixels in 16-bit lanes by weight w: red and green
// (d(256 - w) + s w) >> 8, blue (d(256 - w) >> 8) + (s w >> 8), as the
// packed red-blue arithmetic gives them.
inline __m128i MixPair(__m128i d16, __m128i s16, __m128i w16)
{
    const __m128i dp = _mm_mullo_epi16(d16, _mm_sub_epi16(_mm_set1_epi16(256), w16));
    const __m128i sp = _mm_mullo_epi16(s16, w16);
    const __m128i combined = _mm_srli_epi16(_mm_add_epi16(dp, sp), 8);
    const __m128i separate = _mm_add_epi16(_mm_srli_epi16(dp, 8), _mm_srli_epi16(sp, 8));
    const __m128i blue = _mm_set_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    return _mm_or_si128(_mm_and_si128(blue, separate), _mm_andnot_si128(blue, combined));
}

// Mix(d, s, s alpha) | opaque for four pixels.
inline __m128i MixBySourceAlpha(__m128i d, __m128i s)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i sLo = _mm_unpacklo_epi8(s, zero), sHi = _mm_unpackhi_epi8(s, zero);
    const __m128i lo = MixPair(_mm_unpacklo_epi8(d, zero), sLo, BroadcastAlpha(sLo));
    const __m128i hi = MixPair(_mm_unpackhi_epi8(d, zero), sHi, BroadcastAlpha(sHi));
    return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}

// The fill blend over opaque pixels: each channel (c sw + d (256 - sw)) >> 8,
// alpha 255. colourTimesWeight holds c sw per lane of a pixel pair.
inline __m128i FillOverOpaque(__m128i d, __m128i colourTimesWeight, __m128i destWeight)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo =
        _mm_srli_epi16(_mm_add_epi16(colourTimesWeight, _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), destWeight)), 8);
    const __m128i hi =
        _mm_srli_epi16(_mm_add_epi16(colourTimesWeight, _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), destWeight)), 8);
    return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}

inline __m128i Lo16(__m128i v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
inline __m128i Hi16(__m128i v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }

// (a * b) >> 8 per 16-bit lane; products stay below 65536.
inline __m128i Mul16(__m128i a, __m128i b) { return _mm_srli_epi16(_mm_mullo_epi16(a, b), 8); }

inline __m128i AlphaBits() { return _mm_set1_epi32(static_cast<int>(0xFF000000u)); }

inline __m128i Select(__m128i mask, __m128i a, __m128i b)
{
    return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Four pixels m (alpha A over a straight or premultiplied colour) composed
// over d: skipped lanes keep d, opaque lanes get m | 0xFF000000, the others
// OverPremultiplied (the colour first times A / 256 when straight) or, with
// Xrgb, c A / 256 + d (255 - A) / 256 per channel (premultiplied: c + d
// (255 - A) / 256) and alpha 0xFF.
template <bool Straight, bool Xrgb>
[[gnu::always_inline]] inline __m128i Compose4(__m128i d, __m128i m, __m128i skip, __m128i opaque)
{
    const __m128i opaqueWrite = _mm_or_si128(m, AlphaBits());
    __m128i composed;
    if constexpr (Xrgb) {
        auto half = [](__m128i m16, __m128i d16) {
            const __m128i a16 = BroadcastAlpha(m16);
            const __m128i source = Straight ? Mul16(m16, a16) : m16;
            return _mm_add_epi16(source, Mul16(d16, _mm_sub_epi16(_mm_set1_epi16(255), a16)));
        };
        composed = _mm_or_si128(_mm_packus_epi16(half(Lo16(m), Lo16(d)), half(Hi16(m), Hi16(d))), AlphaBits());
    } else {
        const __m128i needed = _mm_andnot_si128(_mm_or_si128(skip, opaque), _mm_set1_epi32(-1));
        const __m128i opaqueDest = _mm_cmpeq_epi32(_mm_and_si128(d, AlphaBits()), AlphaBits());
        if (_mm_movemask_epi8(_mm_andnot_si128(opaqueDest, needed)) == 0) {
            // Over opaque pixels T is 256 (255 at A = 0), so the division is
            // a shift; d * 255 / 256 is d - 1 (0 stays 0).
            const __m128i kept = _mm_subs_epu8(d, _mm_set1_epi8(1));
            auto half = [](__m128i m16, __m128i kept16) {
                const __m128i a16 = BroadcastAlpha(m16);
                const __m128i p16 = Straight ? Mul16(m16, a16) : m16;
                return _mm_add_epi16(p16, Mul16(_mm_sub_epi16(_mm_set1_epi16(256), a16), kept16));
            };
            const __m128i colour = _mm_packus_epi16(half(Lo16(m), Lo16(kept)), half(Hi16(m), Hi16(kept)));
            const __m128i zeroAlpha = _mm_cmpeq_epi32(_mm_srli_epi32(m, 24), _mm_setzero_si128());
            const __m128i alpha = _mm_sub_epi32(AlphaBits(), _mm_and_si128(zeroAlpha, _mm_set1_epi32(0x01000000)));
            composed = _mm_or_si128(_mm_and_si128(colour, _mm_set1_epi32(0x00FFFFFF)), alpha);
        } else {
            alignas(16) std::uint32_t dl[4], ml[4], nl[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(dl), d);
            _mm_store_si128(reinterpret_cast<__m128i*>(ml), m);
            _mm_store_si128(reinterpret_cast<__m128i*>(nl), needed);
            for (int k = 0; k < 4; ++k) {
                if (!nl[k])
                    continue;
                const std::uint32_t A = ml[k] >> 24;
                const std::uint32_t r = (ml[k] >> 16) & 0xFF, g = (ml[k] >> 8) & 0xFF, b = ml[k] & 0xFF;
                if constexpr (Straight)
                    dl[k] = OverPremultiplied(dl[k], A, r * A / 256, g * A / 256, b * A / 256);
                else
                    dl[k] = OverPremultiplied(dl[k], A, r, g, b);
            }
            composed = _mm_load_si128(reinterpret_cast<const __m128i*>(dl));
        }
    }
    return Select(skip, d, Select(opaque, opaqueWrite, composed));
}

// Saturating add of the source's colour, alpha kept.
inline __m128i AddSaturated(__m128i d, __m128i s) { return _mm_adds_epu8(d, _mm_and_si128(s, _mm_set1_epi32(0x00FFFFFF))); }

// Saturating add of each colour channel times the source alpha >> 8.
inline __m128i AddSaturatedByAlpha(__m128i d, __m128i s)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i sLo = _mm_unpacklo_epi8(s, zero), sHi = _mm_unpackhi_epi8(s, zero);
    const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(sLo, BroadcastAlpha(sLo)), 8);
    const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(sHi, BroadcastAlpha(sHi)), 8);
    const __m128i add = _mm_and_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(0x00FFFFFF));
    return _mm_adds_epu8(d, add);
}

} // namespace Kiln::pixel::simd
#endif

namespace Kiln::pixel {

// Source pixel readers: 32-bit bits, or 8-bit indices into a colour table.
struct Bits32 {
    const std::uint32_t* bits;
    std::uint32_t operator[](std::size_t i) const { return bits[i]; }
#if defined(__SSE2__)
    // Pixels i to i + 3.
    __m128i Load4(std::size_t i) const { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bits + i)); }
    // Pixels i and i + 1 in the low two lanes.
    __m128i Pair(std::size_t i) const { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bits + i)); }
#endif
};
struct Indexed {
    const std::uint32_t* table;
    const std::uint8_t* indices;
    std::uint32_t operator[](std::size_t i) const { return table[indices[i]]; }
#if defined(__SSE2__)
    __m128i Load4(std::size_t i) const
    {
        return _mm_setr_epi32(static_cast<int>(table[indices[i]]), static_cast<int>(table[indices[i + 1]]),
                              static_cast<int>(table[indices[i + 2]]), static_cast<int>(table[indices[i + 3]]));
    }
    __m128i Pair(std::size_t i) const
    {
        return _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(table[indices[i]])),
                                  _mm_cvtsi32_si128(static_cast<int>(table[indices[i + 1]])));
    }
#endif
};

} // namespace Kiln::pixel
