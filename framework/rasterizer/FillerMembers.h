/*
 * Draws triangles span by span, with the choice of texel, factor and destination made at compile
 * time so that the pixel loops carry no tests for it. The Fill functions build a member, and
 * WalkTriangle calls its Span for each run of pixels with the attributes at the start and their
 * step per pixel. With SSE2, Span draws groups of four and leaves the rest to Pixel; without it,
 * Pixel draws everything. Both paths hold the same thresholds and arithmetic, so a change to one
 * needs the same change in the other, or the last pixels of a span will differ from their
 * neighbours.
 */
#pragma once
// The scan-line filler members, written once over their features: what the
// texel is (none, opaque nearest, nearest with alpha, bilinear), what
// modulates it (nothing, the tint, vertex colours, both) and how a pixel is
// composed with the destination (ARGB or XRGB). Private to the rasteriser.

#include <cstdint>

#include "framework/rasterizer/FillerSimd.h"
#include "framework/rasterizer/TriangleWalker.h"

namespace Kiln::raster {

// Opaque ignores the alpha stored in the texture. Alpha and Linear leave the destination alone
// where the sampled alpha is 8 or less, and Linear treats its samples as premultiplied.
enum class Texel { Opaque, Alpha, Linear };
enum class Factor { None, Tint, VColor, VColorTint };
enum class Dest { ARGB, XRGB };

// Straight colour c with alpha A (0 .. 239) over the destination.
template <Dest D>
inline std::uint32_t ComposeStraight(std::uint32_t d, std::uint32_t A, std::uint32_t cr, std::uint32_t cg, std::uint32_t cb)
{
    // OverARGB gets the colour already multiplied by alpha, StraightXRGB the plain one. With
    // colour 200 and A 128 the first is passed 100.
    if constexpr (D == Dest::ARGB)
        return OverARGB(d, A, (cr * A) / 256, (cg * A) / 256, (cb * A) / 256);
    else
        return StraightXRGB(d, A, cr, cg, cb);
}

// Premultiplied colour p with alpha A (0 .. 239) over the destination.
template <Dest D>
inline std::uint32_t ComposePremultiplied(std::uint32_t d, std::uint32_t A, std::uint32_t pr, std::uint32_t pg,
                                          std::uint32_t pb)
{
    // No multiplication here: the colour already contains its alpha and would come out too dark.
    if constexpr (D == Dest::ARGB)
        return OverARGB(d, A, pr, pg, pb);
    else
        return PremultipliedXRGB(d, A, pr, pg, pb);
}

// The channels must be 0 to 255; nothing is masked, so a larger value would spill into the channel
// above.
inline std::uint32_t Opaque(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// The per-pixel factor of the modulated members: k = (t * V) >> 24 when
// tint and vertex colours are combined.
struct FactorValue {
    std::uint32_t a, r, g, b;
};

template <Factor F>
inline FactorValue FactorAt(const TriFillTint& t, const Attributes& q)
{
    // Factor::None would land in the last branch, so callers ask for a factor only when F is
    // something else.
    if constexpr (F == Factor::Tint) {
        return {static_cast<std::uint32_t>(t.alpha), static_cast<std::uint32_t>(t.red), static_cast<std::uint32_t>(t.green),
                static_cast<std::uint32_t>(t.blue)};
    } else if constexpr (F == Factor::VColor) {
        return {ChannelOf(q.q[kA]), ChannelOf(q.q[kR]), ChannelOf(q.q[kG]), ChannelOf(q.q[kB])};
    } else {
        // The shift removes the 16 fraction bits and divides by 256: tint 128 with a vertex
        // channel of 200.0 (0xC80000) gives 100.
        auto k = [](int tint, std::uint32_t v) {
            return static_cast<std::uint32_t>((static_cast<std::uint64_t>(tint) * Channel816(v)) >> 24);
        };
        return {k(t.alpha, q.q[kA]), k(t.red, q.q[kR]), k(t.green, q.q[kG]), k(t.blue, q.q[kB])};
    }
}

// A textured member. kFirst..kLast are the interpolated slots.
template <Texel X, Factor F, Dest D>
struct TexturedMember {
    static constexpr bool kColors = F == Factor::VColor || F == Factor::VColorTint;
    // Without vertex colours the walk starts at kU, so the colour slots are neither stepped nor
    // read. kLast is one past the last slot used.
    static constexpr int kFirst = kColors ? kA : kU;
    static constexpr int kLast = kSlots;

    // A copy of the description only; the texels it points to must stay valid while the triangle
    // is drawn.
    TriFillTexture texture;
    TriFillTint tint;

    std::uint32_t Pixel(std::uint32_t d, const Attributes& q) const
    {
        if constexpr (X == Texel::Linear) {
            const Sample s = BilinearSample(texture, q.q[kU], q.q[kV]);
            // Tested on the sample before the factor is applied, so a faint tint does not make a
            // pixel count as empty.
            if (s.a <= 8)
                return d;
            std::uint32_t A = s.a, pr = s.r, pg = s.g, pb = s.b;
            if constexpr (F != Factor::None) {
                const FactorValue f = FactorAt<F>(tint, q);
                // The colour is multiplied by the factor's alpha as well, to stay premultiplied
                // for the new A. With pr 200, f.r 128 and f.a 128 it goes to 100 and then to 50.
                pr = ((pr * f.r) / 256) * f.a / 256;
                pg = ((pg * f.g) / 256) * f.a / 256;
                pb = ((pb * f.b) / 256) * f.a / 256;
                A = f.a * s.a / 256;
            }
            if (A >= 240)
                return Opaque(pr, pg, pb);
            return ComposePremultiplied<D>(d, A, pr, pg, pb);
        } else {
            const std::uint32_t s = NearestTexel(texture, q.q[kU], q.q[kV]);
            if constexpr (X == Texel::Opaque && F == Factor::None) {
                return s | 0xFF000000u;
            } else {
                const std::uint32_t sa = s >> 24;
                if constexpr (X == Texel::Alpha) {
                    if (sa <= 8)
                        return d;
                }
                std::uint32_t A = sa, cr = Ch(s, 16), cg = Ch(s, 8), cb = Ch(s, 0);
                if constexpr (F != Factor::None) {
                    const FactorValue f = FactorAt<F>(tint, q);
                    cr = cr * f.r / 256;
                    cg = cg * f.g / 256;
                    cb = cb * f.b / 256;
                    // An opaque texel counts as 255. A factor alpha of 241 gives 240, drawn opaque
                    // below, while 240 gives 239 and is blended.
                    A = f.a * (X == Texel::Opaque ? 255 : sa) / 256;
                }
                // From 240 up the destination is not mixed in at all; the compose functions expect
                // at most 239.
                if (A >= 240)
                    return Opaque(cr, cg, cb);
                return ComposeStraight<D>(d, A, cr, cg, cb);
            }
        }
    }

    void Span(std::uint32_t* dst, int count, Attributes q, const Attributes& step) const
    {
        int i = 0;
#if defined(__SSE2__)
        if (count >= 4) {
            // Only whole groups of four are checked, as Span4 draws no others: of 11 pixels the
            // first 8 count, and the last 3 go through Pixel.
            if (SamplesInside(q, step, count & ~3))
                i = Span4<true>(dst, count, q, step);
            else
                i = Span4<false>(dst, count, q, step);
            // Moves the attributes past the pixels already drawn. Unsigned arithmetic wraps, so
            // one product equals i single steps, for negative steps too.
            for (int k = kFirst; k < kLast; ++k)
                q.q[k] += static_cast<std::uint32_t>(i) * step.q[k];
        }
#endif
        for (; i < count; ++i) {
            dst[i] = Pixel(dst[i], q);
            for (int k = kFirst; k < kLast; ++k)
                q.q[k] += step.q[k];
        }
    }

#if defined(__SSE2__)
    // Whether the first n pixels all sample texels inside the texture (the
    // nearest one, or all four bilinear ones): then neither the bounds nor
    // the right edge need a test. Coordinates change linearly, so the first
    // and the last pixel decide.
    bool SamplesInside(const Attributes& q, const Attributes& step, int n) const
    {
        // Also keeps the division by the width below from dividing by zero.
        if (texture.width <= 0)
            return false;
        // Bilinear samples start half a texel up and left and reach one
        // texel further.
        constexpr std::int64_t shift = X == Texel::Linear ? 0x8000 : 0;
        constexpr std::int64_t reach = X == Texel::Linear ? 1 : 0;
        // Limits in 16.16. For bilinear sampling at width 64 the limit is 63.0 after the
        // half-texel shift, so u may run from 0.5 to just below 63.5; at 63.5 the right neighbour
        // would be column 64.
        const std::int64_t w = (std::int64_t{texture.width} - reach) << 16;
        const std::int64_t h = (std::int64_t{texture.texelCount / texture.width} - reach) << 16;
        auto inside = [&](int slot, std::int64_t limit) {
            // Read as signed, so a coordinate left of or above the texture is negative and fails
            // the test; 64 bits keep the product with the step from overflowing.
            const std::int64_t first = std::int64_t{static_cast<std::int32_t>(q.q[slot])} - shift;
            const std::int64_t last = first + std::int64_t{n - 1} * static_cast<std::int32_t>(step.q[slot]);
            return first >= 0 && first < limit && last >= 0 && last < limit;
        };
        return inside(kU, w) && inside(kV, h);
    }

    // Groups of four pixels; returns how many pixels were drawn.
    template <bool Inside>
    int Span4(std::uint32_t* dst, int count, const Attributes& q, const Attributes& step) const
    {
        using namespace simd;
        const TriFillTexture tex = texture; // kept in registers across the stores
        std::uint32_t u = q.q[kU], v = q.q[kV];
        const std::uint32_t du = step.q[kU], dv = step.q[kV];
        ColorLanes colors = kColors ? ColorLanes(q, step) : ColorLanes();
        // Packed in the texel's order, alpha in the top byte, so that factor and texel can be
        // multiplied byte by byte.
        const __m128i tintPacked = _mm_set1_epi32(
            static_cast<int>(static_cast<std::uint32_t>(tint.alpha) << 24 | static_cast<std::uint32_t>(tint.red) << 16 |
                             static_cast<std::uint32_t>(tint.green) << 8 | static_cast<std::uint32_t>(tint.blue)));
        const __m128i ta = _mm_set1_epi32(tint.alpha), tr = _mm_set1_epi32(tint.red), tg = _mm_set1_epi32(tint.green),
                      tb = _mm_set1_epi32(tint.blue);
        int i = 0;
        for (; i + 4 <= count; i += 4) {
            // Four texels built in a register (four stores and a wide load
            // would stall on store forwarding).
            auto fetch = [&]() {
                // With Inside the texel is read without a bounds test, which SamplesInside has
                // earned: u 5.5 and v 2.0 at width 64 read index 2 * 64 + 5 = 133.
                __m128i t;
                if constexpr (X == Texel::Linear)
                    t = BilinearPacked<Inside>(tex, u, v);
                else if constexpr (Inside)
                    t = _mm_cvtsi32_si128(
                        static_cast<int>(tex.bits[(v >> 16) * static_cast<std::uint32_t>(tex.width) + (u >> 16)]));
                else
                    t = _mm_cvtsi32_si128(static_cast<int>(NearestTexel(tex, u, v)));
                u += du;
                v += dv;
                return t;
            };
            // Each fetch moves u and v on, so the order counts. Separate declarators run from left
            // to right; as arguments of one call the order would be open.
            const __m128i t0 = fetch(), t1 = fetch(), t2 = fetch(), t3 = fetch();
            // t0 ends in the lowest lane, which is the first pixel in memory.
            __m128i s = _mm_unpacklo_epi64(_mm_unpacklo_epi32(t0, t1), _mm_unpacklo_epi32(t2, t3));
            __m128i* out = reinterpret_cast<__m128i*>(dst + i);
            // Nothing to blend, so the destination is not even read. The coordinates were already
            // stepped by fetch.
            if constexpr (X == Texel::Opaque && F == Factor::None) {
                _mm_storeu_si128(out, _mm_or_si128(s, AlphaBits()));
                continue;
            }
            // Marks the pixels that keep their destination. Below 9 is the same test as "<= 8" in
            // Pixel; opaque texels skip none.
            __m128i skip = _mm_setzero_si128();
            if constexpr (X == Texel::Opaque)
                s = _mm_or_si128(s, AlphaBits());
            else
                skip = _mm_cmplt_epi32(_mm_srli_epi32(s, 24), _mm_set1_epi32(9));
            __m128i m = s;
            if constexpr (F != Factor::None) {
                __m128i f = tintPacked;
                if constexpr (F == Factor::VColor) {
                    f = PackChannels(Hold816(colors.a), Hold816(colors.r), Hold816(colors.g), Hold816(colors.b));
                } else if constexpr (F == Factor::VColorTint) {
                    f = _mm_or_si128(
                        _mm_or_si128(_mm_slli_epi32(TintTimes(Hold816(colors.a), ta), 24),
                                     _mm_slli_epi32(TintTimes(Hold816(colors.r), tr), 16)),
                        _mm_or_si128(_mm_slli_epi32(TintTimes(Hold816(colors.g), tg), 8), TintTimes(Hold816(colors.b), tb)));
                }
                // Moves on to the next four pixels, so it must come after the lanes were read for
                // this group.
                if constexpr (kColors)
                    colors.Advance();
                m = MulBytes(s, f);
                if constexpr (X == Texel::Linear) {
                    // The colour once more by the factor's alpha.
                    const __m128i keep = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
                    const __m128i unit = _mm_setr_epi16(0, 0, 0, 256, 0, 0, 0, 256);
                    auto byAlpha = [&](__m128i m16, __m128i f16) {
                        return Mul16(m16, _mm_or_si128(_mm_and_si128(Alpha16(f16), keep), unit));
                    };
                    m = _mm_packus_epi16(byAlpha(Lo16(m), Lo16(f)), byAlpha(Hi16(m), Hi16(f)));
                }
            }
            // The shift leaves 0 to 255, so the signed comparison is correct; above 239 is the ">=
            // 240" of Pixel.
            const __m128i opaque = _mm_cmpgt_epi32(_mm_srli_epi32(m, 24), _mm_set1_epi32(239));
            const __m128i d = _mm_loadu_si128(out);
            // Bilinear colours are premultiplied, the others straight, and the first template
            // argument says which. All four pixels are written back, the skipped ones too. The
            // load and store are unaligned because a span can start at any pixel.
            _mm_storeu_si128(out, Compose4<X != Texel::Linear, D == Dest::XRGB>(d, m, skip, opaque));
        }
        return i;
    }
#endif
};

// The untextured member: interpolated colours, skipped at alpha 8.0 or
// less, opaque above 240.0.
template <Dest D>
struct VertexColorMember {
    // Only the colour slots, from kA up to but not including kU, are walked.
    static constexpr int kFirst = kA;
    static constexpr int kLast = kU;

    std::uint32_t Pixel(std::uint32_t d, const Attributes& q) const
    {
        // The limit is tested with its fraction: 8.0 (0x80000) is skipped, while the next larger
        // value is drawn.
        const std::uint32_t va = Channel816(q.q[kA]);
        if (va <= 0x80000)
            return d;
        const std::uint32_t r = ChannelOf(q.q[kR]), g = ChannelOf(q.q[kG]), b = ChannelOf(q.q[kB]);
        if (va > 0xF00000)
            return Opaque(r, g, b);
        return ComposeStraight<D>(d, va >> 16, r, g, b);
    }

    void Span(std::uint32_t* dst, int count, Attributes q, const Attributes& step) const
    {
        int i = 0;
#if defined(__SSE2__)
        using namespace simd;
        if (count >= 4) {
            ColorLanes colors(q, step);
            for (; i + 4 <= count; i += 4) {
                const __m128i a = Hold816(colors.a);
                const __m128i m = PackChannels(a, Hold816(colors.r), Hold816(colors.g), Hold816(colors.b));
                colors.Advance();
                // SSE2 compares only for less, equal or greater, so "<= 0x80000" becomes "<
                // 0x80001". Both masks use the lanes before packing, whose fraction the limits
                // need.
                const __m128i skip = _mm_cmplt_epi32(a, _mm_set1_epi32(0x80001));
                const __m128i opaque = _mm_cmpgt_epi32(a, _mm_set1_epi32(0xF00000));
                __m128i* out = reinterpret_cast<__m128i*>(dst + i);
                _mm_storeu_si128(out, Compose4<true, D == Dest::XRGB>(_mm_loadu_si128(out), m, skip, opaque));
            }
            for (int k = kFirst; k < kLast; ++k)
                q.q[k] += static_cast<std::uint32_t>(i) * step.q[k];
        }
#endif
        // Draws the up to three pixels left over from the groups, or the whole span without SSE2.
        for (; i < count; ++i) {
            dst[i] = Pixel(dst[i], q);
            for (int k = kFirst; k < kLast; ++k)
                q.q[k] += step.q[k];
        }
    }
};

// Ties a member to the walk: its kFirst and kLast tell WalkTriangle which slots to interpolate, so
// they must cover every slot that Pixel and Span read.
template <class Member>
inline void Fill(const Member& member, const TriFillVertex* vertices, std::uint32_t* bits, int pitch)
{
    WalkTriangle<Member::kFirst, Member::kLast>(vertices, bits, pitch,
                                                [&member](std::uint32_t* dst, int count, const Attributes& start,
                                                          const Attributes& step) { member.Span(dst, count, start, step); });
}

template <Texel X, Factor F, Dest D>
inline void FillTextured(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTexture* texture,
                         const TriFillTint* tint)
{
    // Without a texture or its texels nothing is drawn.
    if (!texture || !texture->bits)
        return;
    // A missing tint becomes 255 in each channel. Since products are divided by 256 this is not
    // quite neutral: a channel of 200 comes out as 199.
    const TexturedMember<X, F, D> member{*texture, tint ? *tint : TriFillTint{255, 255, 255, 255}};
    Fill(member, vertices, bits, pitch);
}

template <Dest D>
inline void FillVertexColors(const TriFillVertex* vertices, std::uint32_t* bits, int pitch)
{
    Fill(VertexColorMember<D>{}, vertices, bits, pitch);
}

// The tinted untextured member multiplies its own copies of the vertices'
// channels by the tint (c * t >> 8 on the 8.16 values) before walking.
template <Dest D>
inline void FillVertexColorsTinted(const TriFillVertex* vertices, std::uint32_t* bits, int pitch, const TriFillTint* tint)
{
    const TriFillTint t = tint ? *tint : TriFillTint{255, 255, 255, 255};
    TriFillVertex tinted[3];
    for (int i = 0; i < 3; ++i) {
        tinted[i] = vertices[i];
        // Uses 64 bits because 255.0 (0xFF0000) times 255 does not fit in 32 signed bits. A
        // channel of 200.0 with factor 128 becomes 100.0.
        auto scale = [](std::int32_t c, int factor) {
            return static_cast<std::int32_t>((static_cast<std::int64_t>(c) * factor) >> 8);
        };
        // The tint goes in before the walk, so the alpha limits see the tinted value: 255.0 with a
        // tint alpha of 8 becomes about 7.97, and the pixel is skipped.
        tinted[i].alpha = scale(vertices[i].alpha, t.alpha);
        tinted[i].red = scale(vertices[i].red, t.red);
        tinted[i].green = scale(vertices[i].green, t.green);
        tinted[i].blue = scale(vertices[i].blue, t.blue);
    }
    FillVertexColors<D>(tinted, bits, pitch);
}

} // namespace Kiln::raster
