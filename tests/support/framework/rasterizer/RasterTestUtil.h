/*
 * Paints a triangle into a memory canvas with slow, literal integer arithmetic, giving the pixels
 * that a filler's own output can be compared with. The reference Fill passes its three vertices to
 * Walk, which lists the covered pixels with six interpolated attributes each; Pixel then combines
 * those with the pixel already in the canvas, so list order and earlier contents both matter. The
 * bits of one filler index choose between texture, tint, vertex colours, alpha and destination
 * format along the way. Positions, colour channels and texel coordinates carry 16 fraction bits
 * until they are cut to integers, and the order of the cuts is part of the expected result.
 */
#pragma once
// Helpers for the rasteriser tests: destination canvases, fixed-point
// vertices, a recording filler, and the fill rules written out pixel by
// pixel as plainly as possible to check the optimised fillers against.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/rasterizer/SoftwareRasterizer.h"

namespace raster_test {

// A destination of width x height pixels, rows pitch bytes apart.
struct Canvas {
    int width;
    int height;
    // In bytes, so the accessors divide it by 4 to step through 32-bit pixels.
    int pitch;
    std::vector<std::uint32_t> pixels;

    // A rowPixels above w leaves spare pixels at the end of each row, holding the same fill: w 10
    // with rowPixels 16 gives a pitch of 64 bytes. Zero means rows without a gap.
    Canvas(int w, int h, std::uint32_t fill = 0, int rowPixels = 0)
        : width(w), height(h), pitch((rowPixels ? rowPixels : w) * 4),
          pixels(static_cast<std::size_t>(rowPixels ? rowPixels : w) * h, fill)
    {
    }
    std::uint32_t* bits() { return pixels.data(); }
    // There is no bounds check; x and y must lie inside the canvas, which the reference Fill tests
    // before it calls this.
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * (pitch / 4) + x]; }
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * (pitch / 4) + x]; }
};

// A fixed-point vertex from pixel positions, a colour and texel coordinates.
inline Kiln::TriFillVertex Fixed(double x, double y, std::uint32_t color = 0, double u = 0, double v = 0)
{
    Kiln::TriFillVertex f{};
    // The cast drops what is left below 1/65536, towards zero: 1.5 becomes 98304.
    f.x = static_cast<std::int32_t>(x * 65536);
    f.y = static_cast<std::int32_t>(y * 65536);
    // Channels become 8.16 values, so an alpha byte of 0xFF is stored as 0xFF0000.
    f.alpha = static_cast<std::int32_t>((color >> 24) << 16);
    f.red = static_cast<std::int32_t>(((color >> 16) & 0xFF) << 16);
    f.green = static_cast<std::int32_t>(((color >> 8) & 0xFF) << 16);
    f.blue = static_cast<std::int32_t>((color & 0xFF) << 16);
    f.u = static_cast<std::int32_t>(u * 65536);
    f.v = static_cast<std::int32_t>(v * 65536);
    return f;
}

// The pixels that differ from fill, as a mask of '#' and '.' rows.
inline std::vector<std::string> Coverage(const Canvas& c, std::uint32_t fill)
{
    // A pixel painted in exactly the fill colour shows as '.', so a test has to draw in another
    // colour. Spare pixels beyond the width are left out.
    std::vector<std::string> rows;
    for (int y = 0; y < c.height; ++y) {
        std::string row;
        for (int x = 0; x < c.width; ++x)
            row += c.at(x, y) == fill ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

// ---------------------------------------------------------------------------
// The reference rules

namespace ref {

inline std::uint32_t Ch(std::uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// A covered pixel and its attributes (alpha, red, green, blue, u, v).
struct Covered {
    int x, y;
    std::int64_t q[6];
};

// Rounds a 16.16 value up to a whole number: 1.5 gives 2, while 1.0 stays 1. Used for both ends of
// a span, with the end excluded, it gives a pixel on an edge shared by two spans to just one of
// them.
inline std::int64_t Ceil(std::int64_t v) { return (v + 0xFFFF) >> 16; }
// A reciprocal with 32 fraction bits for a 16.16 divisor, which must not be zero. Prod32 takes
// those bits off again: 4.0 / 2.0 is 0x40000 times 2^31, shifted right by 32, or 0x20000, which is
// 2.0.
inline std::int64_t Inv(std::int64_t d) { return (std::int64_t{1} << 48) / d; }
inline std::int64_t Prod32(std::int64_t a, std::int64_t b)
{
    // The product of a difference and a reciprocal can pass 64 bits, hence the 128-bit step.
    return static_cast<std::int64_t>((static_cast<__int128>(a) * b) >> 32);
}
inline std::int64_t Prod16(std::int64_t a, std::int64_t b)
{
    return static_cast<std::int64_t>((static_cast<__int128>(a) * b) >> 16);
}
// Keeps the low 32 bits as a signed number, so attributes wrap as they would in a 32-bit register
// even though the sums here are 64 bits wide.
inline std::int64_t Wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

inline std::int64_t Attr(const Kiln::TriFillVertex& v, int k)
{
    // This order fixes the meaning of q everywhere else: 0 is alpha, 1 to 3 are the colours, 4 and
    // 5 the texel coordinates.
    const std::int32_t a[6] = {v.alpha, v.red, v.green, v.blue, v.u, v.v};
    return a[k];
}

// Every pixel the walker covers, in scan order, with the attributes the
// fixed-point stepping gives it.
inline std::vector<Covered> Walk(const Kiln::TriFillVertex* in)
{
    // Three compare-and-swap steps on a copy sort the vertices by y, leaving the caller's array as
    // it was.
    Kiln::TriFillVertex v[3] = {in[0], in[1], in[2]};
    if (v[0].y > v[1].y)
        std::swap(v[0], v[1]);
    if (v[1].y > v[2].y)
        std::swap(v[1], v[2]);
    if (v[0].y > v[1].y)
        std::swap(v[0], v[1]);
    const Kiln::TriFillVertex &A = v[0], &B = v[1], &C = v[2];
    std::vector<Covered> out;
    const std::int64_t y0 = Ceil(A.y), y1 = Ceil(B.y), y2 = Ceil(C.y);
    // No whole row lies between top and bottom. Leaving here also keeps the height below from
    // being zero.
    if (y0 == y2)
        return out;
    const std::int64_t inv = Inv(std::int64_t{C.y} - A.y);
    const std::int64_t sx = Prod32(std::int64_t{C.x} - A.x, inv);
    // Where the long edge A to C stands at the height of B. If that is B's own x, the triangle has
    // no width and the division for hq would be by zero.
    const std::int64_t xB = A.x + Prod16(sx, std::int64_t{B.y} - A.y);
    if (xB == B.x)
        return out;
    const bool longLeft = xB < B.x;
    std::int64_t sq[6], hq[6], lq[6];
    for (int k = 0; k < 6; ++k) {
        sq[k] = Wrap32(Prod32(Attr(C, k) - Attr(A, k), inv));
        const std::int64_t qB = Wrap32(Attr(A, k) + Prod16(sq[k], std::int64_t{B.y} - A.y));
        // The change per pixel along a row, measured from the long edge to B. The width is signed,
        // so the same formula serves whichever side the long edge is on.
        hq[k] = Wrap32(Prod32(Attr(B, k) - qB, Inv(B.x - xB)));
    }
    // The distance from A down to the first whole row, less than one pixel; edge and attributes
    // are moved by it before the first row is read.
    const std::int64_t py = (y0 << 16) - A.y;
    std::int64_t lx = A.x + Prod16(sx, py);
    for (int k = 0; k < 6; ++k)
        lq[k] = Wrap32(Attr(A, k) + Prod16(sq[k], py));
    std::int64_t shortX = 0, shortStep = 0;
    for (std::int64_t y = y0; y < y2; ++y) {
        // Skipped when A and B round up to the same row: the upper short edge then has no row of
        // its own, and its height may be zero.
        if (y == y0 && y1 != y0) {
            shortStep = Prod32(std::int64_t{B.x} - A.x, Inv(std::int64_t{B.y} - A.y));
            shortX = A.x + Prod16(shortStep, py);
        }
        // From B's row on, the short edge restarts from B itself, so rounding gathered on the
        // upper part is not carried over.
        if (y == y1) {
            shortStep = Prod32(std::int64_t{C.x} - B.x, Inv(std::int64_t{C.y} - B.y));
            shortX = B.x + Prod16(shortStep, (y1 << 16) - B.y);
        }
        const std::int64_t xl = longLeft ? lx : shortX, xr = longLeft ? shortX : lx;
        const std::int64_t first = Ceil(xl), end = Ceil(xr);
        for (std::int64_t x = first; x < end; ++x) {
            Covered c{static_cast<int>(x), static_cast<int>(y), {}};
            // The values start at the long edge, even when that is the right one and the offset to
            // the first pixel is negative. Only the offset product is rounded; the steps after it
            // are whole multiples of hq.
            for (int k = 0; k < 6; ++k)
                c.q[k] = Wrap32(lq[k] + Prod16(hq[k], (first << 16) - lx) + (x - first) * hq[k]);
            out.push_back(c);
        }
        lx += sx;
        for (int k = 0; k < 6; ++k)
            lq[k] = Wrap32(lq[k] + sq[k]);
        shortX += shortStep;
    }
    return out;
}

// An interpolated 8.16 channel held within 0 .. 255.99.
inline std::uint32_t Held(std::int64_t v) { return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, 0xFFFFFF)); }

// Texel (x, y), each coordinate held between 0 and the last column or row.
inline std::uint32_t Texel(const Kiln::TriFillTexture& t, std::int64_t x, std::int64_t y)
{
    // The height is derived from the texel count, so width must not be zero and at least one full
    // row must exist.
    const std::int64_t rows = t.texelCount / t.width;
    return t.bits[std::clamp<std::int64_t>(y, 0, rows - 1) * t.width + std::clamp<std::int64_t>(x, 0, t.width - 1)];
}

// The texel under 16.16 coordinates (their 32-bit values, signed).
inline std::uint32_t Nearest(const Kiln::TriFillTexture& t, std::int64_t u, std::int64_t v)
{
    // The shift rounds down, so -0.5 becomes texel -1, which Texel then holds at 0.
    return Texel(t, Wrap32(u) >> 16, Wrap32(v) >> 16);
}

// Colours here are already multiplied by alpha.
struct Premul {
    std::uint32_t a, r, g, b;
};

inline Premul Bilinear(const Kiln::TriFillTexture& t, std::int64_t u, std::int64_t v)
{
    // Moves by half a texel, so that a coordinate at a texel's centre leans on that texel alone.
    const std::int64_t us = u - 0x8000, vs = v - 0x8000;
    // The fractions are odd, from 1 to 65535. At an exact centre the main weight is 65534, so an
    // opaque white texel comes out as alpha 254 and colour 253, not 255.
    const std::int64_t fx = (us & 0xFFFE) + 1, fy = (vs & 0xFFFE) + 1;
    const std::int64_t x = us >> 16, y = vs >> 16;
    const std::uint32_t p[4] = {Texel(t, x, y), Texel(t, x + 1, y), Texel(t, x, y + 1), Texel(t, x + 1, y + 1)};
    const std::int64_t w[4] = {((65536 - fx) * (65536 - fy)) >> 16, (fx * (65536 - fy)) >> 16, ((65536 - fx) * fy) >> 16,
                               (fx * fy) >> 16};
    Premul s{0, 0, 0, 0};
    std::uint32_t sum[3] = {0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t W = static_cast<std::uint32_t>(((p[i] >> 24) * w[i]) >> 16);
        s.a += W;
        sum[0] += Ch(p[i], 16) * W;
        sum[1] += Ch(p[i], 8) * W;
        sum[2] += Ch(p[i], 0) * W;
    }
    s.r = sum[0] / 256;
    s.g = sum[1] / 256;
    s.b = sum[2] / 256;
    return s;
}

// Composition of premultiplied p with alpha A over d.
inline std::uint32_t Over(std::uint32_t d, std::uint32_t A, const std::uint32_t p[3], bool xrgb)
{
    if (xrgb) {
        std::uint32_t out = 0xFF000000u;
        for (int c = 0; c < 3; ++c)
            out |= (p[c] + Ch(d, 16 - 8 * c) * (255 - A) / 256) << (16 - 8 * c);
        return out;
    }
    // T is the joint coverage on a scale of 256, and dividing by it turns the premultiplied sum
    // back into a straight colour. Over an empty pixel, A 128 and p 64 give T 128, stored alpha
    // 127 and colour 128. T is zero only when both alphas are, and the early return avoids that
    // division.
    const std::uint32_t da = d >> 24;
    const std::uint32_t T = 256 - (((256 - da) * (256 - A)) >> 8);
    if (T == 0)
        return 0;
    std::uint32_t out = (T - 1) << 24;
    for (int c = 0; c < 3; ++c)
        out |= ((256 * p[c] + (256 - A) * (Ch(d, 16 - 8 * c) * da / 256)) / T & 0xFF) << (16 - 8 * c);
    return out;
}

// The straight colour c with alpha A over d.
inline std::uint32_t OverStraight(std::uint32_t d, std::uint32_t A, const std::uint32_t c[3], bool xrgb)
{
    if (xrgb) {
        std::uint32_t out = 0xFF000000u;
        for (int k = 0; k < 3; ++k)
            out |= (c[k] * A / 256 + Ch(d, 16 - 8 * k) * (255 - A) / 256) << (16 - 8 * k);
        return out;
    }
    const std::uint32_t p[3] = {c[0] * A / 256, c[1] * A / 256, c[2] * A / 256};
    return Over(d, A, p, false);
}

inline std::uint32_t Packed(const std::uint32_t c[3]) { return 0xFF000000u | (c[0] << 16) | (c[1] << 8) | c[2]; }

// One pixel of the filler at table index (0 .. 63) with attributes q.
inline std::uint32_t Pixel(int index, std::uint32_t d, const std::int64_t q[6], const Kiln::TriFillTexture* tex,
                           const Kiln::TriFillTint& t)
{
    // Index 29, for example, is 16 + 8 + 4 + 1: textured, with alpha, vertex colours and linear
    // sampling.
    const bool linear = index & 1, tinted = index & 2, colors = index & 4, alpha = index & 8, textured = index & 16,
               xrgb = index & 32;
    // The tint is not read in this branch, because Fill has already multiplied it into the
    // vertices.
    if (!textured) {
        if (!colors)
            return d;
        const std::uint32_t va = Held(q[0]);
        // The limits are 8.0 and 240.0 in 8.16 form. Exactly 240.0 still blends here, whereas the
        // textured branches, working on integers, store 240 as opaque.
        if (va <= 0x80000)
            return d;
        const std::uint32_t c[3] = {Held(q[1]) >> 16, Held(q[2]) >> 16, Held(q[3]) >> 16};
        if (va > 0xF00000)
            return Packed(c);
        return OverStraight(d, va >> 16, c, xrgb);
    }
    // The factor: tint, integer vertex channels, or both combined.
    const std::uint32_t tint[4] = {static_cast<std::uint32_t>(t.alpha), static_cast<std::uint32_t>(t.red),
                                   static_cast<std::uint32_t>(t.green), static_cast<std::uint32_t>(t.blue)};
    std::uint32_t f[4] = {255, 255, 255, 255};
    for (int k = 0; k < 4; ++k) {
        // A tint of 128 with a channel of 200.0 gives 100; a tint of 256 would leave the channel
        // unchanged.
        if (tinted && colors)
            f[k] = static_cast<std::uint32_t>((static_cast<std::uint64_t>(tint[k]) * Held(q[k])) >> 24);
        else if (colors)
            f[k] = Held(q[k]) >> 16;
        else if (tinted)
            f[k] = tint[k];
    }
    const bool factor = tinted || colors;
    if (linear) {
        const Premul s = Bilinear(*tex, q[4], q[5]);
        if (s.a <= 8)
            return d;
        std::uint32_t p[3] = {s.r, s.g, s.b};
        std::uint32_t A = s.a;
        // Skipped without a factor, since multiplying by the neutral 255 and dividing by 256 would
        // still darken: 200 would become 199.
        if (factor) {
            // The sample is premultiplied, so each colour takes the alpha factor as well as its
            // own. The two divisions round separately.
            for (int k = 0; k < 3; ++k)
                p[k] = (p[k] * f[k + 1] / 256) * f[0] / 256;
            A = f[0] * s.a / 256;
        }
        return A >= 240 ? Packed(p) : Over(d, A, p, xrgb);
    }
    const std::uint32_t s = Nearest(*tex, q[4], q[5]);
    if (!alpha && !factor)
        return s | 0xFF000000u;
    const std::uint32_t sa = s >> 24;
    if (alpha && sa <= 8)
        return d;
    std::uint32_t c[3] = {Ch(s, 16), Ch(s, 8), Ch(s, 0)};
    std::uint32_t A = sa;
    if (factor) {
        for (int k = 0; k < 3; ++k)
            c[k] = c[k] * f[k + 1] / 256;
        // Without the alpha bit the texel's own alpha is ignored and 255 stands in for it.
        A = f[0] * (alpha ? sa : 255) / 256;
    }
    return A >= 240 ? Packed(c) : OverStraight(d, A, c, xrgb);
}

// The whole triangle through the reference rules into canvas.
inline void Fill(int index, const Kiln::TriFillVertex* v, Canvas& canvas, const Kiln::TriFillTexture* tex,
                 const Kiln::TriFillTint& t)
{
    Kiln::TriFillVertex copy[3] = {v[0], v[1], v[2]};
    if (!(index & 16) && (index & 6) == 6) {
        // The tinted untextured member walks tinted copies.
        for (auto& c : copy) {
            // Widened to 64 bits because 255.0 in 8.16 times 256 no longer fits in 32.
            c.alpha = static_cast<std::int32_t>((std::int64_t{c.alpha} * t.alpha) >> 8);
            c.red = static_cast<std::int32_t>((std::int64_t{c.red} * t.red) >> 8);
            c.green = static_cast<std::int32_t>((std::int64_t{c.green} * t.green) >> 8);
            c.blue = static_cast<std::int32_t>((std::int64_t{c.blue} * t.blue) >> 8);
        }
    }
    for (const Covered& c : Walk(copy)) {
        // Clipping comes after the walk, so pixels outside the canvas do not change the attributes
        // of those inside.
        if (c.x < 0 || c.y < 0 || c.x >= canvas.width || c.y >= canvas.height)
            continue;
        canvas.at(c.x, c.y) = Pixel(index, canvas.at(c.x, c.y), c.q, tex, t);
    }
}

} // namespace ref

} // namespace raster_test
