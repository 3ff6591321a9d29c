// Memory image fills and lines. Every operation cuts what it is given to the
// image, so nothing outside the pixel buffer is touched, and ends by marking
// the pixels changed.

#include <algorithm>
#include <cmath>

#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/PixelMath.h"

namespace Kiln {

namespace {

// Line end points beyond this many pixels are not walked: the walks' integer
// arithmetic stays exact and their length bounded.
constexpr double kLineLimit = 16777216.0;

int Trunc(double v) { return static_cast<int>(v); }

bool Walkable(double x1, double y1, double x2, double y2)
{
    for (double v : {x1, y1, x2, y2})
        if (!(std::fabs(v) <= kLineLimit))
            return false;
    return true;
}

// Bresenham walk on double end points; plot(x, y) gets every pixel drawn.
// With fractionalStart the start point's fractional minor coordinate enters
// the first decision.
template <class Plot>
void WalkLine(double x1, double y1, double x2, double y2, bool fractionalStart, Plot plot)
{
    const double minX = std::min(x1, x2);
    const double maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2);
    const double maxY = std::max(y1, y2);
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const bool xMajor = std::fabs(dx) > std::fabs(dy);

    // Walk towards increasing major coordinate.
    const bool fromSecond = (xMajor ? dx : dy) < 0;
    const double sx = fromSecond ? x2 : x1;
    const double sy = fromSecond ? y2 : y1;
    const double ex = fromSecond ? x1 : x2;
    const double ey = fromSecond ? y1 : y2;
    const double us = xMajor ? sx : sy;
    const double vs = xMajor ? sy : sx;
    const double ue = xMajor ? ex : ey;
    const double ve = xMajor ? ey : ex;

    const double DU = std::fabs(ue - us);
    double DV = ve - vs;
    int vstep = 1;
    if (DV < 0) {
        vstep = -1;
        DV = -DV;
    }

    auto draw = [&](int u, int v) {
        if (xMajor)
            plot(u, v);
        else
            plot(v, u);
    };

    int V = Trunc(vs);
    draw(Trunc(us), V);

    const int incE = Trunc(2 * DV);
    const int incNE = Trunc(2 * (DV - DU));
    int err = fractionalStart ? Trunc((vs - V) * incE + Trunc(2 * DV - DU)) : Trunc(2 * DV - DU);

    for (int Un = Trunc(us + 1); Un <= ue; ++Un) {
        if (err > 0) {
            V += vstep;
            err += incNE;
            const double px = xMajor ? Un : V;
            const double py = xMajor ? V : Un;
            if (px < minX || px > maxX || py < minY || py > maxY)
                break;
        } else {
            err += incE;
        }
        draw(Un, V);
    }
}

// Stores one value into count pixels.
void StoreRow(std::uint32_t* p, std::size_t count, std::uint32_t value)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i v = _mm_set1_epi32(static_cast<int>(value));
    for (; i + 8 <= count; i += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i + 4), v);
    }
#endif
    for (; i < count; ++i)
        p[i] = value;
}

// Blends the colour over count pixels with the fill rule.
void BlendRow(std::uint32_t* p, int count, const pixel::Channels& c)
{
    int i = 0;
#if defined(__SSE2__)
    // Opaque pixels, four at a time: A = 255 and sw = the colour's alpha.
    const auto w = static_cast<short>(c.a);
    const __m128i colourTimesWeight =
        _mm_set_epi16(0, static_cast<short>(c.r * c.a), static_cast<short>(c.g * c.a), static_cast<short>(c.b * c.a), 0,
                      static_cast<short>(c.r * c.a), static_cast<short>(c.g * c.a), static_cast<short>(c.b * c.a));
    const __m128i destWeight = _mm_set1_epi16(static_cast<short>(256 - w));
    for (; i + 4 <= count; i += 4) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        if (pixel::simd::AllOpaque(d)) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i),
                             pixel::simd::FillOverOpaque(d, colourTimesWeight, destWeight));
        } else {
            for (int k = i; k < i + 4; ++k)
                p[k] = pixel::Blend(p[k], c.r, c.g, c.b, c.a);
        }
    }
#endif
    for (; i < count; ++i)
        p[i] = pixel::Blend(p[i], c.r, c.g, c.b, c.a);
}

} // namespace

void MemoryImage::FillRectangle(const IntRect& rect, const Color& color, int)
{
    std::uint32_t* bits = GetBits();
    const IntRect r = pixel::ClipToBounds(rect.x, rect.y, rect.width, rect.height, mWidth, mHeight);
    const pixel::Channels c(color);
    const std::size_t pitch = static_cast<std::size_t>(mWidth);

    if (r.width > 0 && r.height > 0) {
        if (c.a == 255) {
            const std::uint32_t packed = c.Packed();
            if (r.width == mWidth)
                StoreRow(bits + static_cast<std::size_t>(r.y) * pitch, pitch * static_cast<std::size_t>(r.height), packed);
            else
                for (int y = r.y; y < r.y + r.height; ++y)
                    StoreRow(bits + static_cast<std::size_t>(y) * pitch + r.x, static_cast<std::size_t>(r.width), packed);
        } else {
            for (int y = r.y; y < r.y + r.height; ++y)
                BlendRow(bits + static_cast<std::size_t>(y) * pitch + r.x, r.width, c);
        }
    }
    MarkBitsChanged();
}

void MemoryImage::ClearRectangle(const IntRect& rect)
{
    std::uint32_t* bits = GetBits();
    const IntRect r = pixel::ClipToBounds(rect.x, rect.y, rect.width, rect.height, mWidth, mHeight);
    for (int y = r.y; y < r.y + r.height; ++y)
        StoreRow(bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(mWidth) + r.x,
                 static_cast<std::size_t>(r.width), 0u);
    MarkBitsChanged();
}

void MemoryImage::FillSpansCoverage(const Span* spans, int count, const Color& color, int, const std::uint8_t* coverage,
                                    int coverX, int coverY, int coverWidth, int coverHeight)
{
    std::uint32_t* bits = GetBits();
    const pixel::Channels c(color);
    if (spans && coverage && coverWidth > 0 && coverHeight > 0) {
        for (int i = 0; i < count; ++i) {
            const Span& span = spans[i];
            // Cut the span to the image and to the coverage map.
            IntRect r = pixel::ClipToBounds(span.x, span.y, span.width, 1, mWidth, mHeight);
            const IntRect inMap =
                pixel::ClipToBounds(static_cast<std::int64_t>(r.x) - coverX, static_cast<std::int64_t>(r.y) - coverY,
                                    r.width, r.height, coverWidth, coverHeight);
            if (r.width <= 0 || inMap.width <= 0)
                continue;
            const int x0 = inMap.x + coverX;
            const std::uint8_t* cov =
                coverage + static_cast<std::size_t>(inMap.y) * static_cast<std::size_t>(coverWidth) + inMap.x;
            std::uint32_t* p = bits + static_cast<std::size_t>(r.y) * static_cast<std::size_t>(mWidth) + x0;
            for (int k = 0; k < inMap.width; ++k) {
                const std::uint32_t a = (c.a * (static_cast<std::uint32_t>(cov[k]) + 1)) >> 8;
                if (a != 0)
                    p[k] = pixel::Blend(p[k], c.r, c.g, c.b, a);
            }
        }
    }
    MarkBitsChanged();
}

void MemoryImage::DrawLineSegment(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) {
        MarkBitsChanged();
        return;
    }
    // Straight lines are fills; far ends are cut to a range that clips the
    // same way.
    static constexpr double kFar = 536870912.0;
    auto near = [](double v) { return Trunc(std::clamp(v, -kFar, kFar)); };
    if (y1 == y2) {
        const int left = near(std::min(x1, x2));
        const int right = near(std::max(x1, x2));
        FillRectangle(IntRect(left, near(y1), right - left + 1, 1), color, drawMode);
        return;
    }
    if (x1 == x2) {
        const int top = near(std::min(y1, y2));
        const int bottom = near(std::max(y1, y2));
        FillRectangle(IntRect(near(x1), top, 1, bottom - top + 1), color, drawMode);
        return;
    }
    if (Walkable(x1, y1, x2, y2)) {
        if (drawMode == 0)
            DrawLineNormal(x1, y1, x2, y2, color);
        else if (drawMode == 1)
            DrawLineAdditive(x1, y1, x2, y2, color);
    }
    MarkBitsChanged();
}

void MemoryImage::DrawLineSegmentAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (!std::isnan(x1) && !std::isnan(y1) && !std::isnan(x2) && !std::isnan(y2) && (y1 == y2 || x1 == x2)) {
        DrawLineSegment(x1, y1, x2, y2, color, drawMode);
        return;
    }
    if (drawMode == 0 && Walkable(x1, y1, x2, y2))
        DrawLineAntiAliased(x1, y1, x2, y2, color);
    MarkBitsChanged();
}

void MemoryImage::DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color)
{
    if (!Walkable(x1, y1, x2, y2))
        return;
    std::uint32_t* bits = GetBits();
    const pixel::Channels c(color);
    const int width = mWidth;
    const int height = mHeight;

    if (c.a == 255) {
        const std::uint32_t value =
            0xFF000000u | (((c.r * 255 + 127) >> 8) << 16) | (((c.g * 255 + 127) >> 8) << 8) | ((c.b * 255 + 127) >> 8);
        WalkLine(x1, y1, x2, y2, true, [&](int x, int y) {
            if (x >= 0 && y >= 0 && x < width && y < height)
                bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x] = value;
        });
        return;
    }
    auto premultiplied = [&](std::uint32_t ch) { return ((((ch * c.a + 128) >> 8) * 255) + 127) >> 8; };
    const std::uint32_t r = premultiplied(c.r);
    const std::uint32_t g = premultiplied(c.g);
    const std::uint32_t b = premultiplied(c.b);
    const std::uint32_t keep = 256 - c.a;
    WalkLine(x1, y1, x2, y2, true, [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        std::uint32_t& d = bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x];
        const std::uint32_t outR = r + ((((d >> 16) & 0xFF) * keep + 127) >> 8);
        const std::uint32_t outG = g + ((((d >> 8) & 0xFF) * keep + 127) >> 8);
        const std::uint32_t outB = b + (((d & 0xFF) * keep + 127) >> 8);
        d = 0xFF000000u | (outR << 16) | (outG << 8) | outB;
    });
}

void MemoryImage::DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color)
{
    if (!Walkable(x1, y1, x2, y2))
        return;
    std::uint32_t* bits = GetBits();
    const pixel::Channels c(color);
    const std::uint8_t* T = AdditiveTable();
    const std::uint32_t rs = c.r * c.a / 255;
    const std::uint32_t gs = c.g * c.a / 255;
    const std::uint32_t bs = c.b * c.a / 255;
    const int width = mWidth;
    const int height = mHeight;
    WalkLine(x1, y1, x2, y2, false, [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        std::uint32_t& d = bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x];
        d = 0xFF000000u | (static_cast<std::uint32_t>(T[rs + ((d >> 16) & 0xFF)]) << 16) |
            (static_cast<std::uint32_t>(T[gs + ((d >> 8) & 0xFF)]) << 8) | T[bs + (d & 0xFF)];
    });
}

void MemoryImage::DrawLineAntiAliased(double x1, double y1, double x2, double y2, const Color& color)
{
    if (!Walkable(x1, y1, x2, y2))
        return;
    std::uint32_t* bits = GetBits();
    const pixel::Channels c(color);
    const int width = mWidth;
    const int height = mHeight;

    // Start at the end point with the smaller integer y.
    const bool fromSecond = Trunc(y1) > Trunc(y2);
    const double xs = fromSecond ? x2 : x1;
    const double ys = fromSecond ? y2 : y1;
    const double xe = fromSecond ? x1 : x2;
    const double ye = fromSecond ? y1 : y2;
    const int Xs = Trunc(xs);
    const int Ys = Trunc(ys);
    const int Xe = Trunc(xe);
    const int Ye = Trunc(ye);

    int DXi = Xe - Xs;
    const int DYi = Ye - Ys;
    int xstep = 1;
    double dxf = xe - xs;
    const double dyf = ye - ys;
    if (DXi < 0) {
        xstep = -1;
        DXi = -DXi;
        dxf = -dxf;
    }

    // 16.16 error, seeded with the product of the start's fractional parts.
    std::uint32_t E = static_cast<std::uint32_t>(Trunc(std::fabs(ys - Trunc(ys)) * std::fabs(xs - Trunc(xs)) * 65536));
    const bool xMajor = DXi >= DYi;
    const int N = xMajor ? DXi : DYi;
    // With two or more steps the divisor is above 1 and the step small.
    std::uint32_t S = 0;
    if (N > 1)
        S = static_cast<std::uint32_t>(xMajor ? Trunc(65536 * dyf / dxf) : Trunc(65536 * dxf / dyf));

    auto draw = [&](int x, int y, std::uint32_t weight) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        const std::uint32_t a = c.a == 255 ? weight : ((c.a + 1) * weight) >> 8;
        std::uint32_t& d = bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x];
        d = pixel::Blend(d, c.r, c.g, c.b, a);
    };
    auto coverage = [&] { return (E >> 8) & 255; };

    draw(Xs, Ys, 255 - coverage());
    int X = Xs;
    int Y = Ys;
    for (int i = 1; i < N; ++i) {
        E += S;
        if (xMajor) {
            if (E >= 65536) {
                E &= 0xFFFF;
                ++Y;
            }
            X += xstep;
            const std::uint32_t k = coverage();
            draw(X, Y, 255 - k);
            if (Y < height - 1)
                draw(X, Y + 1, k);
        } else {
            if (E >= 65536) {
                E &= 0xFFFF;
                X += xstep;
            }
            ++Y;
            const std::uint32_t k = coverage();
            draw(X, Y, 255 - k);
            if (X < width - 1 && (xstep > 0 || X > 0))
                draw(X + xstep, Y, k);
        }
    }
    draw(Xe, Ye, 255 - coverage());
}

} // namespace Kiln
