// Memory image transformed blits: at a fractional position, rotated about a
// centre, stretched (point-sampled or filtered), through a 3x3 matrix and as
// textured triangles. The rotated and stretched blits do their per-pixel work
// here; the matrix and triangle blits go to the software rasteriser through
// its installed face.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/PixelMath.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "talvo/Exception.h"

namespace Kiln {

namespace {

// The blits swap an atlas image for its parent and cut the clip to the target's bounds before
// touching pixels. Rotation walks the source backwards from the destination in 16.16 steps,
// solving for each row which columns it may draw, so the row loops carry no bounds tests.
// Stretching maps the cut destination back to a fractional source rectangle, then either looks up
// single pixels or runs a horizontal and a vertical pass over accumulators. The matrix and
// triangle routes build vertices and need this pointer set beforehand, since fetching it while
// empty throws.
std::atomic<SoftwareTriangleDrawer> gTriangleDrawer{nullptr};

// Atlas redirection, one level: the rectangle moves into the parent, which
// becomes the source. False when the moved rectangle leaves the int range.
bool ResolveAtlas(Image*& source, IntRect& rect)
{
    Image* parent = source->GetParent().get();
    if (!parent)
        return true;
    // The sums are made in 64 bits, so a position of 2147483647 moved by 1 shows up as out of
    // range instead of overflowing an int.
    const std::int64_t x = std::int64_t{rect.x} + source->GetAtlasX();
    const std::int64_t y = std::int64_t{rect.y} + source->GetAtlasY();
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX)
        return false;
    // Both arguments change only once the range test has passed; after a false return they are as
    // the caller gave them.
    rect.x = static_cast<int>(x);
    rect.y = static_cast<int>(y);
    source = parent;
    return true;
}

// Whether rect is a non-empty part of a width x height image.
bool LiesInside(const IntRect& rect, int width, int height)
{
    // Adding in 64 bits keeps x + width from wrapping, so a huge x with a small width cannot
    // appear to lie inside.
    return rect.x >= 0 && rect.y >= 0 && rect.width > 0 && rect.height > 0 && std::int64_t{rect.x} + rect.width <= width &&
           std::int64_t{rect.y} + rect.height <= height;
}

// (int64)v truncated, false when v is not a number or out of range.
bool TruncToInt64(double v, std::int64_t& out)
{
    // Comparisons with not-a-number are false, so the negated form rejects it as well. The limits
    // lie a little inside the 64-bit range, about 9.22e18, which keeps the cast below defined.
    if (!(v > -9.0e18 && v < 9.0e18))
        return false;
    out = static_cast<std::int64_t>(v);
    return true;
}

// (int)v truncated and clamped to 0 .. limit - 1 (0 for not a number).
int ClampedIndex(double v, int limit)
{
    // The limit must be at least 1, or the result would be -1. With a limit of 10, 3.9 gives 3,
    // while 9.7 and infinity both give 9.
    if (!(v >= 0.0))
        return 0;
    if (v >= static_cast<double>(limit - 1))
        return limit - 1;
    return static_cast<int>(v);
}

// Runs f with the reader of the source's pixels.
template <class F>
void WithSource(MemoryImage& source, F&& f)
{
    // The colour table is tested once per blit; f is instantiated for each reader type, so its
    // loops need no format test per pixel.
    if (const std::uint32_t* table = source.GetColorTable())
        f(pixel::Indexed{table, source.GetColorIndices()});
    else
        f(pixel::Bits32{source.GetBits()});
}

// A pixel holds alpha at shift 24, red at 16, green at 8 and blue at 0.
constexpr std::uint32_t Ch(std::uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// ---------------------------------------------------------------------------
// Rotated blit: one pixel from its four source pixels.

struct Quad {
    std::uint32_t p00, p10, p01, p11; // p10 right of p00, p01 below it
};

// Alpha is already multiplied in, so the four together add up to the sampled alpha, at most 255.
struct Weights {
    std::uint32_t w00, w10, w01, w11;
};

// Bilinear weights of 16-bit fractions (odd, 1 .. 65535), each with its
// pixel's alpha.
inline Weights RotatedWeights(std::uint32_t fx, std::uint32_t fy, const Quad& q)
{
    // Odd fractions are at least 1 and at most 65535, so the largest product, 65535 * 65535, still
    // fits 32 bits; a fraction of 0 would make it 65536 * 65536 and wrap. With fx = fy = 1 and an
    // opaque p00, the weight is 65534 * 255 >> 16 = 254 and the other three are 0.
    return {((((0x10000 - fx) * (0x10000 - fy)) >> 16) * (q.p00 >> 24)) >> 16,
            ((((0x10000 - fy) * fx) >> 16) * (q.p10 >> 24)) >> 16, ((((0x10000 - fx) * fy) >> 16) * (q.p01 >> 24)) >> 16,
            (((fx * fy) >> 16) * (q.p11 >> 24)) >> 16};
}

// The weights add up to at most 255, so the sum is at most 255 * 255 = 65025. That fits an
// unsigned 16-bit lane, which the vector version relies on. The result is colour times alpha,
// scaled by about 256.
inline std::uint32_t WeightedSum(const Quad& q, const Weights& w, int shift)
{
    return Ch(q.p00, shift) * w.w00 + Ch(q.p10, shift) * w.w10 + Ch(q.p01, shift) * w.w01 + Ch(q.p11, shift) * w.w11;
}

// Source alpha A (1 .. 255) and colour v over d: opaque above 250, else
// composed with the destination's alpha, D = 256 - ((256 - d.a)(256 - A)
// >> 8) and each channel (((d.c d.a) >> 8)(256 - A) + 256 v) / D.
inline std::uint32_t RotatedOver(std::uint32_t d, std::uint32_t A, std::uint32_t vr, std::uint32_t vg, std::uint32_t vb)
{
    // Truncation in the four weights means that opaque pixels do not reach 255, but they do reach
    // at least 251: halfway between four opaque pixels each weight is 63 and A is 252. The
    // threshold lets such samples replace the destination outright.
    if (A > 250)
        return 0xFF000000u | (vr << 16) | (vg << 8) | vb;
    return pixel::OverPremultiplied(d, A, vr, vg, vb);
}

struct RotatedNormalWhite {
    std::uint32_t operator()(std::uint32_t d, const Quad& q, const Weights& w) const
    {
        const std::uint32_t A = w.w00 + w.w10 + w.w01 + w.w11;
        // A sample without alpha leaves the destination as it is, including the destination's own
        // alpha.
        if (A == 0)
            return d;
        return RotatedOver(d, A, WeightedSum(q, w, 16) / 256, WeightedSum(q, w, 8) / 256, WeightedSum(q, w, 0) / 256);
    }
};

// The tint's alpha scales the weights, so it lowers coverage and colour together; its colour
// channels then scale the weighted sums.
struct RotatedNormalColor {
    pixel::Channels c;
    std::uint32_t operator()(std::uint32_t d, const Quad& q, Weights w) const
    {
        // The weights arrive by value because they are scaled in place. Each is rounded down by
        // itself: with an alpha of 255, a weight of 254 becomes 253.
        w = {(w.w00 * c.a) >> 8, (w.w10 * c.a) >> 8, (w.w01 * c.a) >> 8, (w.w11 * c.a) >> 8};
        const std::uint32_t A = w.w00 + w.w10 + w.w01 + w.w11;
        if (A == 0)
            return d;
        // Red multiplies before it divides, while green and blue drop their low byte first. A sum
        // of 383 with a factor of 200 gives 1 for red and 0 for the others. The vector version
        // keeps the same orders, so changing one here would make the last pixels of a row differ
        // from the rest.
        const std::uint32_t vr = (WeightedSum(q, w, 16) * (c.r + 1)) / 65536;
        const std::uint32_t vg = ((WeightedSum(q, w, 8) / 256) * (c.g + 1)) / 256;
        const std::uint32_t vb = ((WeightedSum(q, w, 0) / 256) * (c.b + 1)) / 256;
        return RotatedOver(d, A, vr, vg, vb);
    }
};

// Each channel looks up destination plus weighted source, so the table is indexed up to 255 + 254
// = 509. The destination's alpha is kept.
struct RotatedAddWhite {
    const std::uint8_t* T;
    std::uint32_t operator()(std::uint32_t d, const Quad& q, const Weights& w) const
    {
        if (w.w00 + w.w10 + w.w01 + w.w11 == 0)
            return d;
        return (d & 0xFF000000u) | (std::uint32_t{T[Ch(d, 16) + WeightedSum(q, w, 16) / 256]} << 16) |
               (std::uint32_t{T[Ch(d, 8) + WeightedSum(q, w, 8) / 256]} << 8) | T[Ch(d, 0) + WeightedSum(q, w, 0) / 256];
    }
};

struct RotatedAddColor {
    const std::uint8_t* T;
    // Tint channels with the tint's alpha folded in beforehand, so the weights need no scaling per
    // pixel.
    std::uint32_t fR, fG, fB;
    std::uint32_t operator()(std::uint32_t d, const Quad& q, const Weights& w) const
    {
        if (w.w00 + w.w10 + w.w01 + w.w11 == 0)
            return d;
        // Here red drops its low byte before the multiplication and the other two after it, the
        // reverse of the normal mode's tint.
        const std::uint32_t r = ((WeightedSum(q, w, 16) / 256) * fR) / 256;
        const std::uint32_t g = (WeightedSum(q, w, 8) * fG) / 65536;
        const std::uint32_t b = (WeightedSum(q, w, 0) * fB) / 65536;
        return (d & 0xFF000000u) | (std::uint32_t{T[Ch(d, 16) + r]} << 16) | (std::uint32_t{T[Ch(d, 8) + g]} << 8) |
               T[Ch(d, 0) + b];
    }
};

// One row of the rotated blit: count pixels from dst, the source position
// (sx, sy) in 16.16 relative to origin, moving by (dxs, dys) per pixel.
// Every 2x2 neighbourhood read lies inside the source rectangle.
template <class Src, class Op>
void RotatedRow(const Src& src, std::size_t origin, std::size_t stride, std::uint32_t* dst, int count, std::int32_t sx,
                std::int32_t sy, std::int32_t dxs, std::int32_t dys, const Op& op)
{
    for (int i = 0; i < count; ++i, sx += dxs, sy += dys) {
        // The shift takes the whole pixel out of 16.16, so sx = 0x28000 means column 2 and a half.
        // Both positions must be non-negative, since they are cast to an unsigned index; the span
        // solver sees to that.
        const std::size_t at = origin + static_cast<std::size_t>(sy >> 16) * stride + static_cast<std::size_t>(sx >> 16);
        const Quad q{src[at], src[at + 1], src[at + stride], src[at + stride + 1]};
        // Clearing the lowest bit and adding 1 yields the odd fraction RotatedWeights needs:
        // 0x8000 becomes 0x8001 and 0 becomes 1.
        const std::uint32_t fx = (static_cast<std::uint32_t>(sx) & 0xFFFE) + 1;
        const std::uint32_t fy = (static_cast<std::uint32_t>(sy) & 0xFFFE) + 1;
        dst[i] = op(dst[i], q, RotatedWeights(fx, fy, q));
    }
}

#if defined(__SSE2__)
// The normal-mode result of one pixel in the low lane: A in the alpha byte
// over the colour V, from the 2x2 neighbourhood at `at`. colorAlpha and the
// factors take part only for a colour other than white.
template <bool White, class Src>
[[gnu::always_inline]] inline __m128i RotatedSample(const Src& src, std::size_t at, std::size_t stride, std::uint32_t fx,
                                                    std::uint32_t fy, __m128i colorAlpha, __m128i factors, __m128i redFactor)
{
    using namespace pixel::simd;
    // The two upper pixels share one register and the two lower ones another, one 16-bit lane per
    // channel, so each weight step below handles two pixels at once.
    const __m128i top16 = Lo16(src.Pair(at));
    const __m128i bottom16 = Lo16(src.Pair(at + stride));
    // Both the fraction and its complement fit an unsigned 16-bit lane because fx is never 0:
    // 0x4001 pairs with 0xBFFF. The two unpacks spread the complement over the left pixel's four
    // lanes and fx over the right pixel's.
    const __m128i xPair = _mm_cvtsi32_si128(static_cast<int>((0x10000 - fx) | fx << 16));
    const __m128i xPairs = _mm_unpacklo_epi16(xPair, xPair);
    const __m128i across = _mm_unpacklo_epi32(xPairs, xPairs);
    const __m128i yPair = _mm_cvtsi32_si128(static_cast<int>((0x10000 - fy) | fy << 16));
    // The upper row takes the complement of fy in its lanes and the lower row fy itself.
    const __m128i up = _mm_shufflelo_epi16(yPair, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128i down = _mm_shufflelo_epi16(yPair, _MM_SHUFFLE(1, 1, 1, 1));
    // The high half of a 16-bit product is the scalar code's >> 16. Position weights are
    // multiplied first and alpha second, as in RotatedWeights, so the truncations agree.
    __m128i wTop = _mm_mulhi_epu16(BroadcastAlpha(top16), _mm_mulhi_epu16(across, _mm_unpacklo_epi64(up, up)));
    __m128i wBottom = _mm_mulhi_epu16(BroadcastAlpha(bottom16), _mm_mulhi_epu16(across, _mm_unpacklo_epi64(down, down)));
    if constexpr (!White) {
        wTop = Mul16(wTop, colorAlpha);
        wBottom = Mul16(wBottom, colorAlpha);
    }
    // Alpha lanes of 256 sum to 256 A.
    const __m128i colour = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    // Putting 256 in place of the alpha byte makes that lane sum 256 times the weights. Weights
    // adding up to 252 give 64512, and the later shift by 8 turns this back into 252, so A travels
    // along with the colours.
    const __m128i unit = _mm_setr_epi16(0, 0, 0, 256, 0, 0, 0, 256);
    __m128i sum = _mm_add_epi16(_mm_mullo_epi16(_mm_or_si128(_mm_and_si128(top16, colour), unit), wTop),
                                _mm_mullo_epi16(_mm_or_si128(_mm_and_si128(bottom16, colour), unit), wBottom));
    // The right pixel's half is folded onto the left one; from here on only the low four lanes
    // matter.
    sum = _mm_add_epi16(sum, _mm_srli_si128(sum, 8));
    __m128i v;
    if constexpr (White) {
        v = _mm_srli_epi16(sum, 8);
    } else {
        // Red (S (c.r + 1)) >> 16; green and blue ((S >> 8)(c + 1)) >> 8.
        const __m128i redLane = _mm_setr_epi16(0, 0, -1, 0, 0, 0, 0, 0);
        // A factor can be as large as 256, which still fits a lane. Red needs the whole 32-bit
        // product, so it takes the high half of its undivided sum.
        v = Select(redLane, _mm_mulhi_epu16(sum, redFactor), Mul16(_mm_srli_epi16(sum, 8), factors));
    }
    // The lanes are at most 255 by now, so the saturating pack only narrows them.
    return _mm_packus_epi16(v, _mm_setzero_si128());
}

// A row of the normal mode, four pixels at a time.
template <bool White, class Src>
void RotatedRowNormal(const Src& src, std::size_t origin, std::size_t stride, std::uint32_t* dst, int count, std::int32_t sx,
                      std::int32_t sy, std::int32_t dxs, std::int32_t dys, const pixel::Channels& c)
{
    using namespace pixel::simd;
    const __m128i colorAlpha = _mm_set1_epi16(static_cast<short>(c.a));
    // Lanes run blue, green, red, alpha. Red is 0 here since it has its own factor, and alpha is
    // 256 so that multiplying and shifting by 8 returns it unchanged.
    const __m128i factors = _mm_setr_epi16(static_cast<short>(c.b + 1), static_cast<short>(c.g + 1), 0, 256, 0, 0, 0, 0);
    const __m128i redFactor = _mm_setr_epi16(0, 0, static_cast<short>(c.r + 1), 0, 0, 0, 0, 0);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        // Each call moves sx and sy on by one pixel, so the four calls below must stay in
        // left-to-right order for sample k to land in dst[i + k].
        auto next = [&]() {
            const std::size_t at = origin + static_cast<std::size_t>(sy >> 16) * stride + static_cast<std::size_t>(sx >> 16);
            const __m128i sample =
                RotatedSample<White>(src, at, stride, (static_cast<std::uint32_t>(sx) & 0xFFFE) + 1,
                                     (static_cast<std::uint32_t>(sy) & 0xFFFE) + 1, colorAlpha, factors, redFactor);
            sx += dxs;
            sy += dys;
            return sample;
        };
        const __m128i s0 = next(), s1 = next(), s2 = next(), s3 = next();
        const __m128i m = _mm_unpacklo_epi64(_mm_unpacklo_epi32(s0, s1), _mm_unpacklo_epi32(s2, s3));
        const __m128i A = _mm_srli_epi32(m, 24);
        // These masks repeat the scalar tests: zero alpha is skipped, and above 250 counts as
        // opaque.
        const __m128i skip = _mm_cmpeq_epi32(A, _mm_setzero_si128());
        const __m128i opaque = _mm_cmpgt_epi32(A, _mm_set1_epi32(250));
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(out, Compose4<false, false>(_mm_loadu_si128(out), m, skip, opaque));
    }
    // Up to three pixels remain, 2 of them for a count of 10. sx and sy have already moved past
    // the finished ones, so the scalar row carries on from there.
    if (i < count) {
        if constexpr (White)
            RotatedRow(src, origin, stride, dst + i, count - i, sx, sy, dxs, dys, RotatedNormalWhite{});
        else
            RotatedRow(src, origin, stride, dst + i, count - i, sx, sy, dxs, dys, RotatedNormalColor{c});
    }
}
#endif

// A row of the rotated blit after its span is known.
struct RotatedSpan {
    // The first pixel to draw; sx and sy are already advanced to it. They fit 32 bits because the
    // rectangle's sides stay below 32768.
    std::uint32_t* dst;
    int count;
    std::int32_t sx, sy;
};

// ---------------------------------------------------------------------------
// Filtered stretch

// The four channel accumulators of one pixel: blue, green, red, alpha.
struct Acc {
    // Sums stay signed and unshifted through both passes. A byte of 255 under full weights reaches
    // 255 * 257 * 256 = 16776960, far below the 32-bit limit.
    std::int32_t b = 0, g = 0, r = 0, a = 0;
    void Add(std::uint32_t p, std::int32_t w)
    {
        b += static_cast<std::int32_t>(Ch(p, 0)) * w;
        g += static_cast<std::int32_t>(Ch(p, 8)) * w;
        r += static_cast<std::int32_t>(Ch(p, 16)) * w;
        a += static_cast<std::int32_t>(Ch(p, 24)) * w;
    }
    void Add(const Acc& o, std::int32_t w)
    {
        b += o.b * w;
        g += o.g * w;
        r += o.r * w;
        a += o.a * w;
    }
};

// Full weights multiply to 257 * 256 = 65792, slightly above 65536. That surplus offsets truncated
// weights, and 255 still comes out as 255 after the shift; the clamp holds the result to a byte.
std::uint32_t Channel16(std::int32_t acc) { return static_cast<std::uint32_t>(std::clamp(acc >> 16, 0, 255)); }

// How one axis of the filtered stretch is resampled. Enlarging: output k
// samples position base + k * step between two inputs. Reducing: input i
// covers the output interval from (first + i - start) * scale on.
struct Axis {
    bool enlarging = false;
    double start = 0.0; // fractional source position of the first output
    double step = 0.0;
    double scale = 0.0;
    int outputs = 0;

    Axis(double srcPos, double srcSize, int outCount) : start(srcPos), outputs(outCount)
    {
        // Equal sizes count as reducing, with a scale of 1. Only one of step and scale is set, so
        // readers must check enlarging first.
        enlarging = srcSize < outCount;
        // Dividing by the gaps between samples puts the first and last outputs on the first and
        // last inputs: 4 inputs over 7 outputs step by 3 / 6 = 0.5. A single output has no gap, so
        // it is handled apart to avoid dividing by zero.
        if (enlarging)
            step = outCount == 1 ? srcSize / outCount : (srcSize - 1) / (outCount - 1);
        else
            scale = outCount / srcSize;
    }
};

// Splits input position index (absolute, like the source start) over the
// outputs it covers when reducing: f(output, weight) for each, with weights
// of `unit` per whole output; outputs outside 0 .. outputs - 1 are dropped.
template <class F>
void ReduceCover(const Axis& axis, std::int64_t index, int unit, F&& f)
{
    // Where the input's near edge falls, measured in outputs. The scale is at most 1 when
    // reducing, so an input touches at most two neighbouring outputs.
    const double t = (static_cast<double>(index) - axis.start) * axis.scale;
    const double ka = std::floor(t);
    const double kb = std::floor(t + axis.scale);
    std::int64_t k = 0;
    if (!TruncToInt64(ka, k))
        return;
    auto emit = [&](std::int64_t out, std::int32_t weight) {
        // A fractional start makes the first input begin before output 0. With start 2.5 and scale
        // 0.5, input 2 begins at -0.25: its share for output -1 is dropped and output 0 gets 0.25
        // of a unit.
        if (out >= 0 && out < axis.outputs)
            f(static_cast<int>(out), weight);
    };
    if (ka == kb) {
        emit(k, static_cast<std::int32_t>(axis.scale * unit));
    } else {
        // The input straddles the border at kb, so its weight is split there. Ten inputs over four
        // outputs have scale 0.4; input 2 covers 0.8 to 1.2 and, with unit 257, gives 51 to output
        // 0 and 51 to output 1.
        emit(k, static_cast<std::int32_t>((kb - t) * unit));
        emit(k + 1, static_cast<std::int32_t>((t + axis.scale - kb) * unit));
    }
}

} // namespace

// ---------------------------------------------------------------------------
// The rasteriser's face

void SetSoftwareTriangleDrawer(SoftwareTriangleDrawer drawer) { gTriangleDrawer = drawer; }

// One atomic load serves both the test and the result, so a concurrent change cannot turn a tested
// pointer into null. The result is therefore non-null, or the call throws.
SoftwareTriangleDrawer GetSoftwareTriangleDrawer()
{
    if (SoftwareTriangleDrawer drawer = gTriangleDrawer.load())
        return drawer;
    TALVO_THROW(talvo::Exception("No software triangle rasteriser is installed"));
}

// The target counts as having no alpha only if its alpha flags are settled and both are clear; in
// any other case the rasteriser is told to handle alpha.
int MemoryImage::SoftwareTriangleFormat() const
{
    return (mAlphaFixed && !mHasTrans && !mHasAlpha) ? kSoftTriFormatXRGB : kSoftTriFormatARGB;
}

// ---------------------------------------------------------------------------
// Fractional and rotated blits

void MemoryImage::BltImageF(Image* source, float x, float y, const IntRect& srcRect, const IntRect& clip, const Color& color,
                            int drawMode)
{
    if (!source)
        return;
    // A copy is needed because the atlas step moves the rectangle.
    IntRect rect = srcRect;
    if (!ResolveAtlas(source, rect))
        return;
    // An angle of zero makes the source step 65536 across and 0 down, so the fractions are the
    // same for the whole image. At x = 10.25, destination column 11 samples source position 0.75.
    BltImageRotated(source, x, y, rect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
}

// Turns the rectangle's corners about the centre and intersects their bounding box with the clip.
// With y growing downwards a positive angle turns counter-clockwise: about (0, 0), a quarter turn
// takes (w, 0) to (0, -w). False means nothing is left to draw.
bool MemoryImage::RotatedDestBounds(float x, float y, const IntRect& srcRect, const IntRect& clip, double angle,
                                    float centerX, float centerY, DoubleRect& bounds) const
{
    const double a = static_cast<float>(angle);
    const float c = static_cast<float>(std::cos(a));
    const float s = static_cast<float>(std::sin(a));
    const float w = static_cast<float>(srcRect.width);
    const float h = static_cast<float>(srcRect.height);
    const float corners[4][2] = {{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}};
    // The seeds are inverted extremes, so the first corner within ten million of the origin
    // replaces them.
    double minX = 10000000.0, minY = 10000000.0, maxX = -10000000.0, maxY = -10000000.0;
    for (const auto& corner : corners) {
        const float px = corner[0] - centerX;
        const float py = corner[1] - centerY;
        const float X = x + centerX + px * c + py * s;
        const float Y = y + centerY + py * c - px * s;
        minX = std::min<double>(minX, X);
        minY = std::min<double>(minY, Y);
        maxX = std::max<double>(maxX, X);
        maxY = std::max<double>(maxY, Y);
    }
    const DoubleRect all(minX, minY, maxX - minX, maxY - minY);
    bounds = all.Intersection(DoubleRect(clip.x, clip.y, clip.width, clip.height));
    return bounds.width > 0.0 && bounds.height > 0.0;
}

void MemoryImage::BltImageRotated(Image* source, float x, float y, const IntRect& srcRect, const IntRect& clip,
                                  const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    if (!source)
        return;
    IntRect rect = srcRect;
    if (!ResolveAtlas(source, rect))
        return;
    // Cutting to the target here is what keeps the row pointers computed below inside its bits.
    const IntRect area = clip.Intersection(IntRect(0, 0, mWidth, mHeight));
    DoubleRect bounds;
    if (!RotatedDestBounds(x, y, rect, area, angle, centerX, centerY, bounds))
        return;
    // A source that is not a memory image becomes null and nothing is drawn.
    auto* src = dynamic_cast<MemoryImage*>(source);
    // Positions are 16.16, so the rectangle must be addressable that way;
    // it must also lie in the source so no read leaves it.
    if (!src || !LiesInside(rect, src->GetWidth(), src->GetHeight()) || rect.width >= 32768 || rect.height >= 32768) {
        return;
    }

    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // Steps are truncated to 16.16 and held in 64 bits, so that the span arithmetic below cannot
    // overflow. Neither exceeds 65536 in size, a fact the span limits depend on.
    const std::int64_t dxs = static_cast<std::int32_t>(c * 65536);
    const std::int64_t dys = static_cast<std::int32_t>(s * 65536);
    const std::int64_t W = rect.width;
    const std::int64_t H = rect.height;
    // The bounds are not negative after clipping, so the cast rounds down to the pixel that holds
    // the edge.
    const int bx = static_cast<int>(bounds.x);
    const int by = static_cast<int>(bounds.y);
    // Counted from bx. A width of 10.5 gives 9, and a width below 1 truncates to 0, which leaves
    // one column to try.
    const std::int64_t lastColumn = static_cast<int>(bounds.width - 1);
    std::uint32_t* bits = GetBits();

    // Calls draw(span) for every row with pixels to draw.
    auto forEachSpan = [&](auto&& draw) {
        for (int j = 0; j < bounds.height; ++j) {
            // The destination pixel relative to the turned centre. The expressions below apply the
            // inverse of the rotation in RotatedDestBounds and then add the centre back in source
            // terms.
            const float X0 = static_cast<float>(bx) - centerX - x;
            const float Y0 = static_cast<float>(by + j) - centerY - y;
            std::int64_t sx = 0, sy = 0;
            if (!TruncToInt64((X0 * c - Y0 * s + centerX) * 65536, sx) ||
                !TruncToInt64((X0 * s + Y0 * c + centerY) * 65536, sy)) {
                continue;
            }
            // The columns whose whole 2x2 neighbourhood lies in the rectangle.
            std::int64_t start = 0, end = lastColumn;
            // Moving left through the source: the row starts once the position has come far enough
            // inside the right edge, and ends before it falls below zero. A row already left of
            // the rectangle can only move further away.
            if (dxs < 0) {
                if (sx < 0)
                    continue;
                const std::int64_t first = (W * 65536 - sx - 0x27FFF) / dxs;
                if (first >= 0)
                    start = first;
                end = std::min(end, (0x7FFF - sx) / dxs);
            } else if (dxs > 0) {
                // This test is needed because the divisions round towards zero. With W = 8 and sx
                // at 7.25, the limit below would come out as 0, not negative, and column 0 would
                // read past the right edge.
                if ((sx >> 16) >= W - 1)
                    continue;
                // The position reached at this column is greater than 0x10000 - dxs, and so not
                // negative, because dxs is at most 0x10000.
                const std::int64_t first = (0x10000 - sx) / dxs;
                if (first > 0)
                    start = first;
                // Stops about a pixel and a half before the right edge, which leaves room for the
                // neighbour at + 1.
                end = std::min(end, (W * 65536 - sx - 0x17FFF) / dxs);
            } else if (sx < 0 || sx >= W * 65536 - 0x10000) {
                // The source column does not change along the row, so the row is either drawable
                // as a whole or skipped.
                continue;
            }
            if (dys < 0) {
                if (sy < 0)
                    continue;
                // Both axes must hold at once: the later start and the earlier end win. The
                // vertical limits use the same reasoning as the horizontal ones.
                start = std::max(start, (H * 65536 - sy - 0x27FFF) / dys);
                end = std::min(end, -(sy / dys));
            } else if (dys > 0) {
                if ((sy >> 16) >= H - 1)
                    continue;
                start = std::max(start, (0x10000 - sy) / dys);
                end = std::min(end, (H * 65536 - sy - 0x17FFF) / dys);
            } else if (sy < 0 || sy >= H * 65536 - 0x10000) {
                continue;
            }
            // The two axes may leave no common column, as when a row only passes near a corner of
            // the turned rectangle.
            if (start > end)
                continue;
            std::uint32_t* row = bits + static_cast<std::size_t>(by + j) * static_cast<std::size_t>(mWidth) +
                                 static_cast<std::size_t>(bx + start);
            // The casts down to 32 bits lose nothing, since positions inside the span lie within
            // the rectangle.
            draw(RotatedSpan{row, static_cast<int>(end - start + 1), static_cast<std::int32_t>(sx + start * dxs),
                             static_cast<std::int32_t>(sy + start * dys)});
        }
    };

    // The stride is that of the whole source image, not of the rectangle, so that + stride reaches
    // the pixel directly below.
    const std::size_t stride = static_cast<std::size_t>(src->GetWidth());
    const std::size_t origin = static_cast<std::size_t>(rect.y) * stride + static_cast<std::size_t>(rect.x);
    const pixel::Channels tint(color);
    // The pixel reader is chosen once, outside the span loop, and then each span runs the same op.
    auto run = [&](const auto& op) {
        WithSource(*src, [&](const auto& pixels) {
            forEachSpan([&](const RotatedSpan& span) {
                RotatedRow(pixels, origin, stride, span.dst, span.count, span.sx, span.sy, static_cast<std::int32_t>(dxs),
                           static_cast<std::int32_t>(dys), op);
            });
        });
    };
    // Mode 0 is the normal blend; any other value takes the additive branches below.
    if (drawMode == 0) {
#if defined(__SSE2__)
        WithSource(*src, [&](const auto& pixels) {
            forEachSpan([&](const RotatedSpan& span) {
                if (tint.IsWhite())
                    RotatedRowNormal<true>(pixels, origin, stride, span.dst, span.count, span.sx, span.sy,
                                           static_cast<std::int32_t>(dxs), static_cast<std::int32_t>(dys), tint);
                else
                    RotatedRowNormal<false>(pixels, origin, stride, span.dst, span.count, span.sx, span.sy,
                                            static_cast<std::int32_t>(dxs), static_cast<std::int32_t>(dys), tint);
            });
        });
#else
        if (tint.IsWhite())
            run(RotatedNormalWhite{});
        else
            run(RotatedNormalColor{tint});
#endif
    } else if (tint.IsWhite()) {
        run(RotatedAddWhite{AdditiveTable()});
    } else {
        // Folding alpha in once per blit: a channel of 128 with alpha 128 becomes 16384 / 255 =
        // 64.
        run(RotatedAddColor{AdditiveTable(), tint.r * tint.a / 255, tint.g * tint.a / 255, tint.b * tint.a / 255});
    }
    // Reached even if every row was skipped, but not after the early returns above.
    MarkBitsChanged();
}

// ---------------------------------------------------------------------------
// Stretched blits

bool MemoryImage::MapStretchRects(const IntRect& destRect, const IntRect& srcRect, const IntRect& clip, IntRect& clippedDest,
                                  DoubleRect& source) const
{
    // Cuts the destination and takes the matching share off the source. A destination 0 to 100
    // showing source 10 to 60 has a ratio of 0.5; clipped to 20 to 60, its source starts at 10 +
    // 20 * 0.5 = 20 and is 50 - 60 * 0.5 = 20 wide.
    clippedDest = destRect.Intersection(clip);
    // The division is in double, so the source part keeps its fraction and a clipped edge does not
    // shift the picture by up to a pixel.
    const double kx = static_cast<double>(srcRect.width) / destRect.width;
    const double ky = static_cast<double>(srcRect.height) / destRect.height;
    source.x = (static_cast<double>(clippedDest.x) - destRect.x) * kx + srcRect.x;
    source.y = (static_cast<double>(clippedDest.y) - destRect.y) * ky + srcRect.y;
    source.width = srcRect.width + (static_cast<double>(clippedDest.width) - destRect.width) * kx;
    source.height = srcRect.height + (static_cast<double>(clippedDest.height) - destRect.height) * ky;
    return source.width > 0.0 && source.height > 0.0;
}

void MemoryImage::BltImageStretched(Image* source, const IntRect& destRect, const IntRect& srcRect, const IntRect& clip,
                                    const Color& color, int drawMode, bool fastStretch)
{
    BltStretched(source, destRect, srcRect, clip, color, drawMode, fastStretch, false);
}

void MemoryImage::BltImageStretchedMirror(Image* source, const IntRect& destRect, const IntRect& srcRect,
                                          const IntRect& clip, const Color& color, int drawMode, bool fastStretch)
{
    BltStretched(source, destRect, srcRect, clip, color, drawMode, fastStretch, true);
}

void MemoryImage::BltStretched(Image* source, const IntRect& destRect, const IntRect& srcRect, const IntRect& clip,
                               const Color& color, int drawMode, bool fastStretch, bool mirror)
{
    if (!source)
        return;
    IntRect rect = srcRect;
    if (!ResolveAtlas(source, rect))
        return;
    IntRect dest;
    DoubleRect src;
    const IntRect area = clip.Intersection(IntRect(0, 0, mWidth, mHeight));
    // Both rectangles must be non-empty: the destination sizes are used as divisors and buffer
    // lengths further on.
    if (!MapStretchRects(destRect, rect, area, dest, src) || dest.width <= 0 || dest.height <= 0)
        return;
    if (mirror) {
        // Mirrored, the cut part shows the source of its reflection across
        // the destination's middle.
        const std::int64_t reflectedX = std::int64_t{destRect.x} + destRect.x + destRect.width - dest.x - dest.width;
        if (reflectedX < INT32_MIN || reflectedX > INT32_MAX)
            return;
        // Only src is wanted from this second mapping; dest keeps the unreflected cut, which is
        // where the pixels go.
        IntRect reflected;
        if (!MapStretchRects(destRect, rect, IntRect(static_cast<int>(reflectedX), dest.y, dest.width, dest.height),
                             reflected, src))
            return;
    }
    if (fastStretch)
        PointSampleStretch(source, dest, src, color, drawMode, mirror);
    else
        ResampleStretch(source, dest, src, color, drawMode, mirror);
}

void MemoryImage::PointSampleStretch(Image* source, const IntRect& dest, const DoubleRect& src, const Color& color, int,
                                     bool mirror)
{
    auto* image = dynamic_cast<MemoryImage*>(source);
    const int sw = image ? image->GetWidth() : 0;
    const int sh = image ? image->GetHeight() : 0;
    if (image && pixel::Channels(color).IsWhite() && sw > 0 && sh > 0) {
        const std::uint32_t* from = image->GetBits();
        std::uint32_t* bits = GetBits();
        const double stepX = src.width / dest.width;
        const double stepY = src.height / dest.height;
        // Source columns, kept inside the source image.
        std::vector<int> columns(static_cast<std::size_t>(dest.width));
        // Columns are worked out once and reused for each row. Three source pixels over six
        // outputs step by 0.5 and give 0, 0, 1, 1, 2, 2.
        double position = src.x;
        for (int& column : columns) {
            column = ClampedIndex(position, sw);
            position += stepX;
        }
        double rowPosition = src.y;
        for (int j = 0; j < dest.height; ++j, rowPosition += stepY) {
            const std::uint32_t* line =
                from + static_cast<std::size_t>(ClampedIndex(rowPosition, sh)) * static_cast<std::size_t>(sw);
            std::uint32_t* out = bits + static_cast<std::size_t>(dest.y + j) * static_cast<std::size_t>(mWidth) +
                                 static_cast<std::size_t>(dest.x);
            for (int i = 0; i < dest.width; ++i) {
                // Mirroring reverses only the place written to; the source columns are still read
                // from left to right.
                std::uint32_t& d = out[mirror ? dest.width - 1 - i : i];
                d = pixel::WhiteComposite(d, line[columns[static_cast<std::size_t>(i)]]);
            }
        }
    }
    MarkBitsChanged();
}

void MemoryImage::ResampleStretch(Image* source, const IntRect& dest, const DoubleRect& src, const Color&, int drawMode,
                                  bool mirror)
{
    auto* image = dynamic_cast<MemoryImage*>(source);
    if (!image)
        return;
    const int imageWidth = image->GetWidth();
    const int imageHeight = image->GetHeight();
    // The whole pixels touched by the fractional rectangle: a start of 2.5 and a width of 3 give
    // first pixel 2 and a count of ceil(0.5 + 3) = 4.
    const double fx = std::floor(src.x);
    const double fy = std::floor(src.y);
    std::int64_t ix = 0, iy = 0, iw = 0, ih = 0;
    if (!TruncToInt64(fx, ix) || !TruncToInt64(fy, iy) || !TruncToInt64(std::ceil(src.x - fx + src.width), iw) ||
        !TruncToInt64(std::ceil(src.y - fy + src.height), ih)) {
        return;
    }
    // The range is held inside the image, so the passes can read their rows and columns without
    // testing them against it.
    ix = std::max<std::int64_t>(ix, 0);
    iy = std::max<std::int64_t>(iy, 0);
    iw = std::min<std::int64_t>(iw, imageWidth - ix);
    ih = std::min<std::int64_t>(ih, imageHeight - iy);
    if (iw < 1 || ih < 1)
        return;

    const int dw = dest.width;
    const int dh = dest.height;
    // The axes keep the fractional start and size; only the reads are limited to the whole-pixel
    // range.
    const Axis across(src.x, src.width, dw);
    const Axis down(src.y, src.height, dh);
    const std::int64_t lastColumn = ix + iw - 1;
    // Mode 3 overwrites the target, transparent pixels included, but only if the source has no
    // colour table; otherwise the result is blended.
    const bool replace = drawMode == 3 && !image->GetColorTable();
    std::uint32_t* bits = GetBits();

    WithSource(*image, [&](const auto& pixels) {
        // The horizontal pass of source row iy + r into dw accumulators.
        auto horizontal = [&](std::int64_t r, std::vector<Acc>& out) {
            // The callers reuse the same buffers for different rows, and Add accumulates, so old
            // sums have to go first.
            std::fill(out.begin(), out.end(), Acc{});
            const std::size_t line = static_cast<std::size_t>(iy + r) * static_cast<std::size_t>(imageWidth);
            if (across.enlarging) {
                for (int k = 0; k < dw; ++k) {
                    const double p = across.start + k * across.step;
                    std::int64_t ip = 0;
                    TruncToInt64(p, ip);
                    // The nearer pixel gets the larger share: at position 2.25 the left one gets
                    // 0.75 * 257, truncated to 192, and the right one the remaining 65. Taking the
                    // remainder keeps the total at exactly 257.
                    const std::int32_t f = static_cast<std::int32_t>((1 - (p - static_cast<double>(ip))) * 257);
                    // The right neighbour stays in the source range.
                    const std::int64_t left = std::clamp(ip, ix, lastColumn);
                    const std::int64_t right = std::clamp(ip + 1, ix, lastColumn);
                    out[static_cast<std::size_t>(k)].Add(pixels[line + static_cast<std::size_t>(left)], f);
                    out[static_cast<std::size_t>(k)].Add(pixels[line + static_cast<std::size_t>(right)], 257 - f);
                }
            } else {
                for (std::int64_t i = 0; i < iw; ++i) {
                    const std::uint32_t p = pixels[line + static_cast<std::size_t>(ix + i)];
                    // The absolute index is passed because the axis start is an absolute position
                    // too.
                    ReduceCover(across, ix + i, 257,
                                [&](int k, std::int32_t w) { out[static_cast<std::size_t>(k)].Add(p, w); });
                }
            }
        };

        auto write = [&](int j, const std::vector<Acc>& row) {
            std::uint32_t* out = bits + static_cast<std::size_t>(dest.y + j) * static_cast<std::size_t>(mWidth) +
                                 static_cast<std::size_t>(dest.x);
            for (int k = 0; k < dw; ++k) {
                const Acc& acc = row[static_cast<std::size_t>(k)];
                const std::uint32_t A = Channel16(acc.a), R = Channel16(acc.r), G = Channel16(acc.g), B = Channel16(acc.b);
                // As in the point-sampled stretch, only the target column is reversed.
                std::uint32_t& d = out[mirror ? dw - 1 - k : k];
                if (replace) {
                    d = (A << 24) | (R << 16) | (G << 8) | B;
                } else if (A != 0) {
                    // Colours are mixed by A out of 256, while alpha grows towards 255: a clear
                    // target under A = 128 ends at 128, and an opaque one stays at 255.
                    const std::uint32_t da = d >> 24;
                    const std::uint32_t r = (R * A) / 256 + (Ch(d, 16) * (256 - A)) / 256;
                    const std::uint32_t g = (G * A) / 256 + (Ch(d, 8) * (256 - A)) / 256;
                    const std::uint32_t b = (B * A) / 256 + (Ch(d, 0) * (256 - A)) / 256;
                    d = ((da + (255 - da) * A / 255) << 24) | (r << 16) | (g << 8) | b;
                }
            }
        };

        const std::size_t n = static_cast<std::size_t>(dw);
        std::vector<Acc> sum(n);
        if (down.enlarging) {
            // Two horizontal rows at a time, each made once per change.
            std::vector<Acc> upper(n), lower(n);
            // No source row has the number -1, so both buffers are filled on the first output row.
            std::int64_t upperRow = -1, lowerRow = -1;
            // Rows are counted from iy here, since horizontal adds iy itself; only the fraction of
            // the start remains.
            const double base = src.y - static_cast<double>(static_cast<std::int64_t>(src.y));
            for (int j = 0; j < dh; ++j) {
                const double q = base + j * down.step;
                std::int64_t iq = 0;
                TruncToInt64(q, iq);
                // The vertical unit is 256 against the horizontal 257, and together they give the
                // scale Channel16 shifts away.
                const std::int32_t f = static_cast<std::int32_t>((1 - (q - static_cast<double>(iq))) * 256);
                const std::int64_t first = std::clamp<std::int64_t>(iq, 0, ih - 1);
                // The last source row has no row below it and serves as its own neighbour.
                const std::int64_t second = std::min<std::int64_t>(first + 1, ih - 1);
                if (upperRow != first) {
                    // Moving down by one source row, from 3 to 4, the lower buffer already holds
                    // row 4. It is swapped into place and only row 5 has to be computed.
                    if (lowerRow == first) {
                        std::swap(upper, lower);
                        std::swap(upperRow, lowerRow);
                    } else {
                        horizontal(first, upper);
                        upperRow = first;
                    }
                }
                if (lowerRow != second) {
                    horizontal(second, lower);
                    lowerRow = second;
                }
                for (std::size_t k = 0; k < n; ++k) {
                    sum[k] = Acc{};
                    sum[k].Add(upper[k], f);
                    sum[k].Add(lower[k], 256 - f);
                }
                write(j, sum);
            }
        } else {
            // Source rows add into output rows in order; a row is written
            // once no later source row can reach it.
            std::vector<Acc> line(n), next(n);
            int current = 0; // sum holds row current, next row current + 1
            // A source row touches at most two adjacent output rows and the rows come in order, so
            // two accumulator rows are enough.
            for (std::int64_t r = 0; r < ih; ++r) {
                horizontal(r, line);
                ReduceCover(down, iy + r, 256, [&](int k, std::int32_t w) {
                    // Reaching row k means that rows before k - 1 are finished. When output 2
                    // first appears, row 0 is written, the sums of row 1 move up, and the old
                    // buffer is cleared to collect row 2.
                    while (current < k - 1) {
                        write(current, sum);
                        std::swap(sum, next);
                        std::fill(next.begin(), next.end(), Acc{});
                        ++current;
                    }
                    // A row already written cannot take more weight; this return leaves only the
                    // callback.
                    if (k < current)
                        return;
                    std::vector<Acc>& target = k == current ? sum : next;
                    for (std::size_t i = 0; i < n; ++i)
                        target[i].Add(line[i], w);
                });
            }
            // Flushes the rows still held. An output row that no source row reached has zero sums,
            // which leaves the target alone when blending and clears it when replacing.
            for (; current < dh; ++current) {
                write(current, sum);
                std::swap(sum, next);
                std::fill(next.begin(), next.end(), Acc{});
            }
        }
    });
    MarkBitsChanged();
}

// ---------------------------------------------------------------------------
// Matrix and triangle blits

void MemoryImage::BltImageMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const IntRect& clip,
                                 const Color& color, int drawMode, const IntRect& srcRect, bool linearBlend)
{
    RasteriseTransformedQuad(source, x, y, matrix, clip, color, drawMode, srcRect, linearBlend);
}

void MemoryImage::RasteriseTransformedQuad(Image* source, float x, float y, const Matrix3x3& matrix, const IntRect& clip,
                                           const Color& color, int drawMode, const IntRect& srcRect, bool linearBlend)
{
    // Fetched before anything else, so a missing rasteriser throws even for a null source and
    // before the target is marked as changed.
    const SoftwareTriangleDrawer draw = GetSoftwareTriangleDrawer();
    IntRect rect = srcRect;
    // The condition runs first, so the cast sees the parent if the atlas step swapped it in.
    auto* texture = source && ResolveAtlas(source, rect) ? dynamic_cast<MemoryImage*>(source) : nullptr;
    std::uint32_t* bits = GetBits();
    if (texture && texture->GetWidth() > 0 && texture->GetHeight() > 0) {
        const float imageWidth = static_cast<float>(texture->GetWidth());
        const float imageHeight = static_cast<float>(texture->GetHeight());
        // The corners lie around (0, 0), so the matrix turns and scales the rectangle about its
        // middle, and (x, y) is where that middle goes before the half-pixel shift.
        const float hw = static_cast<float>(rect.width) * 0.5f;
        const float hh = static_cast<float>(rect.height) * 0.5f;
        // Texture coordinates are fractions of the whole resolved image, which is why the
        // rectangle must be moved into the parent first.
        const float uLeft = static_cast<float>(rect.x) / imageWidth;
        const float uRight = static_cast<float>(std::int64_t{rect.x} + rect.width) / imageWidth;
        const float vTop = static_cast<float>(rect.y) / imageHeight;
        const float vBottom = static_cast<float>(std::int64_t{rect.y} + rect.height) / imageHeight;
        SoftTriVertex quad[4] = {{-hw, -hh, uLeft, vTop, 0xFFFFFFFFu},
                                 {hw, -hh, uRight, vTop, 0xFFFFFFFFu},
                                 {-hw, hh, uLeft, vBottom, 0xFFFFFFFFu},
                                 {hw, hh, uRight, vBottom, 0xFFFFFFFFu}};
        for (SoftTriVertex& v : quad) {
            const float in[3] = {v.x, v.y, 1.0f};
            float out[3];
            matrix.Apply(in, out);
            // The third output is not used, so there is no perspective division. Under an identity
            // matrix a rectangle 10 wide at x = 20 runs from 14.5 to 24.5.
            v.x = out[0] + (x - 0.5f);
            v.y = out[1] + (y - 0.5f);
        }
        // The row length is passed in bytes, four per pixel. The final false corresponds to the
        // vertex colour flag of the triangle list.
        draw(quad, 4, texture, color, drawMode, clip.Intersection(IntRect(0, 0, mWidth, mHeight)), bits, mWidth * 4,
             SoftwareTriangleFormat(), linearBlend, false);
    }
    MarkBitsChanged();
}

void MemoryImage::BltTexturedTriangles(Image* source, const TexturedTriangle* triangles, int count, const IntRect& clip,
                                       const Color& color, int drawMode, float tx, float ty, bool linearBlend)
{
    RasteriseTriangleList(source, triangles, count, clip, color, drawMode, tx, ty, linearBlend);
}

void MemoryImage::RasteriseTriangleList(Image* source, const TexturedTriangle* triangles, int count, const IntRect& clip,
                                        const Color& color, int drawMode, float tx, float ty, bool linearBlend)
{
    const SoftwareTriangleDrawer draw = GetSoftwareTriangleDrawer();
    // The defaults leave coordinates unchanged for an image without a parent.
    float uOffset = 0.0f, vOffset = 0.0f, uScale = 1.0f, vScale = 1.0f;
    if (source && source->GetParent()) {
        const Image& parent = *source->GetParent();
        const float pw = static_cast<float>(parent.GetWidth());
        const float ph = static_cast<float>(parent.GetHeight());
        // Maps the child's 0 to 1 range onto its place in the parent. A child 64 wide at atlas
        // column 128 of a 512-wide parent turns u = 0.5 into 0.5 * 0.125 + 0.25 = 0.3125, which is
        // column 160.
        uOffset = static_cast<float>(source->GetAtlasX()) / pw;
        vOffset = static_cast<float>(source->GetAtlasY()) / ph;
        uScale = static_cast<float>(source->GetWidth()) / pw;
        vScale = static_cast<float>(source->GetHeight()) / ph;
        // This comes last because the lines above still read the atlas position and size from the
        // child.
        source = source->GetParent().get();
    }
    std::uint32_t* bits = GetBits();
    const int format = SoftwareTriangleFormat();
    const IntRect area = clip.Intersection(IntRect(0, 0, mWidth, mHeight));
    // A null source, or one of another kind, gives a null texture, and the triangles are still
    // handed to the rasteriser with it.
    auto* texture = dynamic_cast<MemoryImage*>(source);
    // A null list or a count of zero or less draws nothing.
    for (int t = 0; triangles && t < count; ++t) {
        SoftTriVertex corners[3];
        bool vertexColors = false;
        for (int k = 0; k < 3; ++k) {
            const TriangleVertex& in = triangles[t][k];
            corners[k] = {in.x + tx, in.y + ty, in.u * uScale + uOffset, in.v * vScale + vOffset, in.color};
            // One corner with a non-zero colour turns vertex colours on for its whole triangle; if
            // all three are 0, the flag stays off. The flag starts afresh for each triangle.
            vertexColors = vertexColors || in.color != 0;
        }
        draw(corners, 3, texture, color, drawMode, area, bits, mWidth * 4, format, linearBlend, vertexColors);
    }
    MarkBitsChanged();
}

} // namespace Kiln
