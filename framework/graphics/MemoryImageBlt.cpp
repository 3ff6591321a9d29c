// Memory image blits: a rectangle of another memory image copied in at an
// integer position, straight or mirrored, alpha-blended or added, tinted by
// a colour. The rectangle is cut to the source and to this image once per
// call, so no pixel outside either is read or written.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/PixelMath.h"

namespace Kiln {

namespace {

constexpr std::uint32_t RB(std::uint32_t p) { return p & 0x00FF00FFu; }
constexpr std::uint32_t G(std::uint32_t p) { return p & 0x0000FF00u; }

bool FitsInt(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Cuts (sx, sy, sw, sh) to (0, 0, boundsWidth, boundsHeight) and moves the
// destination position (px, py) along, so every destination pixel keeps its
// source pixel (mirrored: a cut on the right moves the position).
bool ClipSource(std::int64_t& sx, std::int64_t& sy, std::int64_t& sw, std::int64_t& sh, std::int64_t& px, std::int64_t& py,
                int boundsWidth, int boundsHeight, bool mirror)
{
    const IntRect b = pixel::ClipToBounds(sx, sy, sw, sh, boundsWidth, boundsHeight);
    if (b.width <= 0 || b.height <= 0)
        return false;
    if (mirror)
        px += (sx + sw) - (static_cast<std::int64_t>(b.x) + b.width);
    else
        px += b.x - sx;
    py += b.y - sy;
    sx = b.x;
    sy = b.y;
    sw = b.width;
    sh = b.height;
    return true;
}

// Atlas redirection, one level: the rectangle is cut to the sub-image, moved
// into its parent, and the parent becomes the source.
bool ResolveAtlas(Image*& source, IntRect& srcRect, int& x, int& y, bool mirror)
{
    if (!source)
        return false;
    const std::shared_ptr<Image>& parent = source->GetParent();
    if (!parent)
        return true;
    std::int64_t sx = srcRect.x, sy = srcRect.y, sw = srcRect.width, sh = srcRect.height, px = x, py = y;
    if (!ClipSource(sx, sy, sw, sh, px, py, source->GetWidth(), source->GetHeight(), mirror))
        return false;
    sx += source->GetAtlasX();
    sy += source->GetAtlasY();
    if (!FitsInt(sx) || !FitsInt(sy) || !FitsInt(px) || !FitsInt(py))
        return false;
    srcRect = IntRect(static_cast<int>(sx), static_cast<int>(sy), static_cast<int>(sw), static_cast<int>(sh));
    x = static_cast<int>(px);
    y = static_cast<int>(py);
    source = parent.get();
    return true;
}

// Where a clipped blit reads and writes: indices of the first pixel of the
// first row in both buffers (the destination's right-most column when
// mirrored) and the row strides.
struct Placement {
    int width = 0;
    int height = 0;
    std::size_t srcStart = 0;
    std::size_t srcStride = 0;
    std::ptrdiff_t dstStart = 0;
    std::ptrdiff_t dstStride = 0;
};

bool Place(const Image& source, const IntRect& srcRect, int x, int y, bool mirror, int destWidth, int destHeight,
           Placement& out)
{
    std::int64_t sx = srcRect.x, sy = srcRect.y, sw = srcRect.width, sh = srcRect.height, px = x, py = y;
    if (!ClipSource(sx, sy, sw, sh, px, py, source.GetWidth(), source.GetHeight(), mirror))
        return false;
    const IntRect c = pixel::ClipToBounds(px, py, sw, sh, destWidth, destHeight);
    if (c.width <= 0 || c.height <= 0)
        return false;
    // Mirrored, destination column px + i shows source column
    // sx + sw - 1 - i; the pass starts at the clipped right-most column.
    const std::int64_t srcX = mirror ? sx + (px + sw) - (static_cast<std::int64_t>(c.x) + c.width) : sx + (c.x - px);
    const std::int64_t srcY = sy + (c.y - py);
    const std::int64_t dstX = mirror ? static_cast<std::int64_t>(c.x) + c.width - 1 : c.x;
    out.width = c.width;
    out.height = c.height;
    out.srcStride = static_cast<std::size_t>(source.GetWidth());
    out.srcStart = static_cast<std::size_t>(srcY) * out.srcStride + static_cast<std::size_t>(srcX);
    out.dstStride = destWidth;
    out.dstStart = static_cast<std::ptrdiff_t>(c.y) * destWidth + static_cast<std::ptrdiff_t>(dstX);
    return true;
}

// The memory image a rectangle blit reads, with its placement on a
// destination of the given size; null when nothing is to be drawn.
MemoryImage* PlaceRectBlit(Image* source, const IntRect& srcRect, int x, int y, bool mirror, int destWidth, int destHeight,
                           Placement& pl)
{
    IntRect rect = srcRect;
    if (!ResolveAtlas(source, rect, x, y, mirror) || !Place(*source, rect, x, y, mirror, destWidth, destHeight, pl))
        return nullptr;
    return dynamic_cast<MemoryImage*>(source);
}

#if defined(__SSE2__)
// Ops with a four-pixel form.
template <class Op>
concept FourWide = requires(const Op& op, __m128i v)
{
    op.Four(v, v);
};

// The scalar op over four lanes, for groups the four-pixel form cannot take.
template <class Op>
__m128i ScalarFour(const Op& op, __m128i d, __m128i s)
{
    alignas(16) std::uint32_t dl[4], sl[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(dl), d);
    _mm_store_si128(reinterpret_cast<__m128i*>(sl), s);
    for (int i = 0; i < 4; ++i)
        dl[i] = op(dl[i], sl[i]);
    return _mm_load_si128(reinterpret_cast<const __m128i*>(dl));
}
#endif

// Red and blue together, then green, by the source weight w of 256.
inline std::uint32_t Mix(std::uint32_t d, std::uint32_t s, std::uint32_t w)
{
    return ((((RB(d) * (256 - w)) >> 8) + ((RB(s) * w) >> 8)) & 0x00FF00FFu) |
           ((((G(d) * (256 - w)) >> 8) + ((G(s) * w) >> 8)) & 0x0000FF00u);
}

// Fast method: opaque destination, white colour. Opaque runs are copied,
// transparent runs skipped, translucent runs blended pixel by pixel.
template <int Dir, class Src>
void FastRows(const Src& src, const std::uint8_t* runs, const Placement& pl, std::uint32_t* dst)
{
    for (int row = 0; row < pl.height; ++row) {
        std::size_t si = pl.srcStart + static_cast<std::size_t>(row) * pl.srcStride;
        std::ptrdiff_t di = pl.dstStart + static_cast<std::ptrdiff_t>(row) * pl.dstStride;
        int left = pl.width;
        while (left > 0) {
            const int n = std::min<int>(runs[si], left);
            const std::uint32_t a = src[si] >> 24;
            if (a == 255) {
                for (int k = 0; k < n; ++k)
                    dst[di + Dir * k] = src[si + static_cast<std::size_t>(k)];
            } else if (a != 0) {
                int k = 0;
#if defined(__SSE2__)
                for (; k + 4 <= n; k += 4) {
                    const __m128i d = pixel::simd::LoadDest<Dir>(dst, di + Dir * k);
                    pixel::simd::StoreDest<Dir>(dst, di + Dir * k, pixel::simd::MixBySourceAlpha(d, src.Load4(si + k)));
                }
#endif
                for (; k < n; ++k) {
                    const std::uint32_t s = src[si + static_cast<std::size_t>(k)];
                    std::uint32_t& d = dst[di + Dir * k];
                    d = Mix(d, s, s >> 24) | 0xFF000000u;
                }
            }
            si += static_cast<std::size_t>(n);
            di += Dir * n;
            left -= n;
        }
    }
}

// Every pixel of the clipped rectangle through op(destination, source).
template <int Dir, class Src, class Op>
void PixelRows(const Src& src, const Placement& pl, std::uint32_t* dst, const Op& op)
{
    for (int row = 0; row < pl.height; ++row) {
        const std::size_t si = pl.srcStart + static_cast<std::size_t>(row) * pl.srcStride;
        const std::ptrdiff_t di = pl.dstStart + static_cast<std::ptrdiff_t>(row) * pl.dstStride;
        int k = 0;
#if defined(__SSE2__)
        if constexpr (FourWide<Op>) {
            for (; k + 4 <= pl.width; k += 4) {
                const __m128i d = pixel::simd::LoadDest<Dir>(dst, di + Dir * k);
                pixel::simd::StoreDest<Dir>(dst, di + Dir * k, op.Four(d, src.Load4(si + k)));
            }
        }
#endif
        for (; k < pl.width; ++k) {
            std::uint32_t& d = dst[di + Dir * k];
            d = op(d, src[si + static_cast<std::size_t>(k)]);
        }
    }
}

template <class Op>
void RunPixels(MemoryImage& source, bool mirror, const Placement& pl, std::uint32_t* dst, const Op& op)
{
    if (const std::uint32_t* table = source.GetColorTable()) {
        const pixel::Indexed src{table, source.GetColorIndices()};
        if (mirror)
            PixelRows<-1>(src, pl, dst, op);
        else
            PixelRows<1>(src, pl, dst, op);
    } else {
        const pixel::Bits32 src{source.GetBits()};
        if (mirror)
            PixelRows<-1>(src, pl, dst, op);
        else
            PixelRows<1>(src, pl, dst, op);
    }
}

// s.a x colour alpha / 255 for every source alpha.
struct AlphaScale {
    std::uint8_t scaled[256];
    explicit AlphaScale(std::uint32_t colorAlpha)
    {
        for (std::uint32_t a = 0; a < 256; ++a)
            scaled[a] = static_cast<std::uint8_t>(a * colorAlpha / 255);
    }
};

// Composite, white colour.
struct WhiteComposite {
    std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const { return pixel::WhiteComposite(d, s); }
#if defined(__SSE2__)
    // Over opaque pixels A is 255 and w the source alpha.
    __m128i Four(__m128i d, __m128i s) const
    {
        return pixel::simd::AllOpaque(d) ? pixel::simd::MixBySourceAlpha(d, s) : ScalarFour(*this, d, s);
    }
#endif
};

// Composite, grey colour (k, k, k): red and blue scaled in packed form.
struct GreyComposite {
    const AlphaScale& alpha;
    std::uint32_t k;
    std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const
    {
        const std::uint32_t a = alpha.scaled[s >> 24];
        if (a == 0)
            return d;
        std::uint32_t A, w;
        pixel::Compose(d >> 24, a, A, w);
        const std::uint32_t rb2 = ((RB(s) * k) >> 8) & 0x00FF00FFu;
        return ((((RB(d) * (256 - w)) >> 8) + ((rb2 * w) >> 8)) & 0x00FF00FFu) |
               ((((G(d) * (256 - w)) >> 8) + ((G(s) * w * k) >> 16)) & 0x0000FF00u) | (A << 24);
    }
};

// Composite, any other colour: each channel separately.
struct ColorComposite {
    const AlphaScale& alpha;
    std::uint32_t r, g, b;
    std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const
    {
        const std::uint32_t a = alpha.scaled[s >> 24];
        if (a == 0)
            return d;
        std::uint32_t A, w;
        pixel::Compose(d >> 24, a, A, w);
        const std::uint32_t outR =
            ((((((s & 0x00FF0000u) * w) >> 8) * r) >> 8) + (((d & 0x00FF0000u) * (256 - w)) >> 8)) & 0x00FF0000u;
        const std::uint32_t outG =
            ((((s & 0x0000FF00u) * w * g) >> 16) + (((d & 0x0000FF00u) * (256 - w)) >> 8)) & 0x0000FF00u;
        const std::uint32_t outB = ((((s & 0xFFu) * w * b) >> 16) + (((d & 0xFFu) * (256 - w)) >> 8)) & 0xFFu;
        return outR | outG | outB | (A << 24);
    }
};

// Additive: each colour channel a saturating table look-up, alpha kept.
inline std::uint32_t AddChannels(std::uint32_t d, const std::uint8_t* T, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return (d & 0xFF000000u) | (static_cast<std::uint32_t>(T[((d >> 16) & 0xFF) + r]) << 16) |
           (static_cast<std::uint32_t>(T[((d >> 8) & 0xFF) + g]) << 8) | T[(d & 0xFF) + b];
}

struct AddWhiteTranslucent {
    const std::uint8_t* T;
    std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const
    {
        const std::uint32_t a = s >> 24;
        return AddChannels(d, T, (((s >> 16) & 0xFF) * a) >> 8, (((s >> 8) & 0xFF) * a) >> 8, ((s & 0xFF) * a) >> 8);
    }
#if defined(__SSE2__)
    // The table saturates like an unsigned saturating byte add.
    __m128i Four(__m128i d, __m128i s) const { return pixel::simd::AddSaturatedByAlpha(d, s); }
#endif
};

struct AddWhite {
    const std::uint8_t* T;
    std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const
    {
        return AddChannels(d, T, (s >> 16) & 0xFF, (s >> 8) & 0xFF, s & 0xFF);
    }
#if defined(__SSE2__)
    __m128i Four(__m128i d, __m128i s) const { return pixel::simd::AddSaturated(d, s); }
#endif
};

struct AddColorTranslucent {
    const std::uint8_t* T;
    std::uint32_t fR, fG, fB;
    std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const
    {
        const std::uint32_t a = s >> 24;
        return AddChannels(d, T, (((s >> 16) & 0xFF) * fR * a) >> 16, (((s >> 8) & 0xFF) * fG * a) >> 16,
                           ((((s & 0xFF) * fB) >> 8) * a) >> 8);
    }
};

struct AddColor {
    const std::uint8_t* T;
    std::uint32_t fR, fG, fB;
    std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const
    {
        return AddChannels(d, T, (((s >> 16) & 0xFF) * fR) >> 8, (((s >> 8) & 0xFF) * fG) >> 8, ((s & 0xFF) * fB) >> 8);
    }
};

// An op without its four-pixel form.
template <class Op>
struct ScalarOnly {
    Op op;
    std::uint32_t operator()(std::uint32_t d, std::uint32_t s) const { return op(d, s); }
};

// Whether T is the plain saturating table min(i, 255), which the four-pixel
// additive forms stand in for.
bool IsSaturatingTable(const std::uint8_t* T)
{
    static const std::uint8_t* const standard = [] {
        static std::uint8_t table[512];
        for (int i = 0; i < 512; ++i)
            table[i] = static_cast<std::uint8_t>(std::min(i, 255));
        return table;
    }();
    return std::equal(T, T + 512, standard);
}

template <class Op>
void RunAdditive(MemoryImage& source, bool mirror, const Placement& pl, std::uint32_t* dst, const Op& op, bool saturating)
{
    if (saturating)
        RunPixels(source, mirror, pl, dst, op);
    else
        RunPixels(source, mirror, pl, dst, ScalarOnly<Op>{op});
}

} // namespace

void MemoryImage::BltImage(Image* source, int x, int y, const IntRect& srcRect, const Color& color, int drawMode)
{
    IntRect rect = srcRect;
    if (!ResolveAtlas(source, rect, x, y, false))
        return;
    if (drawMode == 0)
        BlendRect(source, x, y, rect, color, false);
    else if (drawMode == 1)
        AddRect(source, x, y, rect, color, false);
}

void MemoryImage::BltImageMirror(Image* source, int x, int y, const IntRect& srcRect, const Color& color, int drawMode)
{
    IntRect rect = srcRect;
    if (!ResolveAtlas(source, rect, x, y, true))
        return;
    if (drawMode == 0)
        BlendRect(source, x, y, rect, color, true);
    else if (drawMode == 1)
        AddRect(source, x, y, rect, color, true);
}

void MemoryImage::BlendRect(Image* source, int x, int y, const IntRect& srcRect, const Color& color, bool mirror)
{
    Placement pl;
    MemoryImage* src = PlaceRectBlit(source, srcRect, x, y, mirror, mWidth, mHeight, pl);
    if (!src)
        return;

    std::uint32_t* dst = GetBits();
    const pixel::Channels c(color);

    if (!mHasAlpha && !mHasTrans && c.IsWhite()) {
        const std::uint8_t* runs = src->GetAlphaRuns();
        if (const std::uint32_t* table = src->GetColorTable()) {
            const pixel::Indexed s{table, src->GetColorIndices()};
            mirror ? FastRows<-1>(s, runs, pl, dst) : FastRows<1>(s, runs, pl, dst);
        } else {
            const pixel::Bits32 s{src->GetBits()};
            mirror ? FastRows<-1>(s, runs, pl, dst) : FastRows<1>(s, runs, pl, dst);
        }
    } else if (c.IsWhite()) {
        RunPixels(*src, mirror, pl, dst, WhiteComposite{});
    } else {
        const AlphaScale alpha(c.a);
        if (c.r == c.g && c.g == c.b)
            RunPixels(*src, mirror, pl, dst, GreyComposite{alpha, c.r});
        else
            RunPixels(*src, mirror, pl, dst, ColorComposite{alpha, c.r, c.g, c.b});
    }
    MarkBitsChanged();
}

void MemoryImage::AddRect(Image* source, int x, int y, const IntRect& srcRect, const Color& color, bool mirror)
{
    Placement pl;
    MemoryImage* src = PlaceRectBlit(source, srcRect, x, y, mirror, mWidth, mHeight, pl);
    if (!src)
        return;

    std::uint32_t* dst = GetBits();
    const pixel::Channels c(color);
    const std::uint8_t* T = AdditiveTable();
    const bool translucent = src->HasTranslucentPixels();
    const bool saturating = IsSaturatingTable(T);

    if (c.IsWhite()) {
        if (translucent)
            RunAdditive(*src, mirror, pl, dst, AddWhiteTranslucent{T}, saturating);
        else
            RunAdditive(*src, mirror, pl, dst, AddWhite{T}, saturating);
    } else {
        const std::uint32_t fR = c.a * c.r / 255;
        const std::uint32_t fG = c.a * c.g / 255;
        const std::uint32_t fB = c.a * c.b / 255;
        if (translucent)
            RunPixels(*src, mirror, pl, dst, AddColorTranslucent{T, fR, fG, fB});
        else
            RunPixels(*src, mirror, pl, dst, AddColor{T, fR, fG, fB});
    }
    MarkBitsChanged();
}

} // namespace Kiln
