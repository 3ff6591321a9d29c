// Memory image blits at fractional positions, rotated and stretched.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "support/GraphicsTestUtil.h"

namespace memory_image_transform_test {

using graphics_test::MakeFilled;
using graphics_test::MakeImage;
using graphics_test::Noise;
using graphics_test::PixelAt;
using graphics_test::Pixels;
using Kiln::Color;
using Kiln::DoubleRect;
using Kiln::IntRect;
using Kiln::MemoryImage;

namespace {

// Picks one 8-bit channel: shift 24 is alpha, 16 red, 8 green and 0 blue.
std::uint32_t Ch(std::uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// The rotated blit's rules written out pixel by pixel.
struct Rotation {
    // Where the top-left corner of the unrotated source rectangle lands on the destination.
    float x, y;
    IntRect src;
    IntRect clip;
    Color color;
    // In the reference, 0 composites over the destination and any other value adds to it.
    int mode;
    // In radians; positive angles turn counter-clockwise on the screen.
    double angle;
    // Centre of rotation, measured from the top-left corner of src and not from the destination.
    float cx, cy;
};

// Changes dest in place. It first finds the rotated rectangle's bounds within the clip, then for
// each row works out which pixels map inside the source, and finally blends four source neighbours
// for each pixel. The tests compare results bit for bit, so the order of multiplications,
// divisions and shifts is part of the rules and must not be tidied up.
void ReferenceRotated(std::vector<std::uint32_t>& dest, int destWidth, const std::vector<std::uint32_t>& source,
                      int sourceWidth, const Rotation& r)
{
    // The bounds use the angle narrowed to float, while the stepping below uses the full double.
    // Using one precision for both could move an edge by a pixel.
    const float fc = static_cast<float>(std::cos(static_cast<double>(static_cast<float>(r.angle))));
    const float fs = static_cast<float>(std::sin(static_cast<double>(static_cast<float>(r.angle))));
    double minX = 1e7, minY = 1e7, maxX = -1e7, maxY = -1e7;
    const float w = static_cast<float>(r.src.width), h = static_cast<float>(r.src.height);
    for (auto [cxr, cyr] : {std::pair{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}}) {
        const float px = cxr - r.cx, py = cyr - r.cy;
        // Turns a corner about the centre. With y pointing down, a quarter turn takes (10, 0) to
        // (0, -10), which is upwards on the screen.
        const float X = r.x + r.cx + px * fc + py * fs, Y = r.y + r.cy + py * fc - px * fs;
        minX = std::min<double>(minX, X), maxX = std::max<double>(maxX, X);
        minY = std::min<double>(minY, Y), maxY = std::max<double>(maxY, Y);
    }
    const DoubleRect b = DoubleRect(minX, minY, maxX - minX, maxY - minY)
                             .Intersection(DoubleRect(r.clip.x, r.clip.y, r.clip.width, r.clip.height));
    if (!(b.width > 0 && b.height > 0))
        return;
    const double c = std::cos(r.angle), s = std::sin(r.angle);
    // Source movement for one destination pixel to the right, in 16.16 fixed point and cut towards
    // zero. Angle 0 gives 65536 and 0; at a quarter turn the tiny cosine becomes exactly 0 and
    // takes the branch for no movement.
    const std::int64_t dxs = static_cast<int>(c * 65536), dys = static_cast<int>(s * 65536);
    const std::int64_t W = r.src.width, H = r.src.height;
    // The last index is cut down: a width of 5 gives 4 and a width of 4.5 gives 3. The row loop
    // compares with the uncut height instead, so a height of 3.5 still visits four rows.
    const int bx = static_cast<int>(b.x), by = static_cast<int>(b.y), last = static_cast<int>(b.width - 1);
    const std::uint32_t ca = r.color.mAlpha, cr = r.color.mRed, cg = r.color.mGreen, cb = r.color.mBlue;
    const bool white = r.color == Color::White;
    for (int j = 0; j < b.height; ++j) {
        // Position of the row's first pixel relative to the rotation centre. The next two lines
        // rotate it back into the source and scale it to 16.16.
        const float X0 = static_cast<float>(bx) - r.cx - r.x, Y0 = static_cast<float>(by + j) - r.cy - r.y;
        const std::int64_t sx0 = static_cast<std::int64_t>((X0 * c - Y0 * s + r.cx) * 65536);
        const std::int64_t sy0 = static_cast<std::int64_t>((X0 * s + Y0 * c + r.cy) * 65536);
        // The row's span.
        std::int64_t start = 0, end = last;
        bool skip = false;
        // The source position moves left along the row. A row that starts left of the source can
        // only get further away, so it is skipped; otherwise start waits until the right-hand
        // neighbour exists.
        if (dxs < 0) {
            skip = sx0 < 0;
            if ((W * 65536 - sx0 - 0x27FFF) / dxs >= 0)
                start = (W * 65536 - sx0 - 0x27FFF) / dxs;
            end = std::min(end, (0x7FFF - sx0) / dxs);
        } else if (dxs > 0) {
            skip = (sx0 >> 16) >= W - 1;
            // For an unrotated source 5 wide with sx0 = 0, start is 65536 / 65536 = 1 and end is
            // (327680 - 98303) / 65536 = 3. Columns 1 to 3 are drawn and both outer columns are
            // left out.
            if ((0x10000 - sx0) / dxs > 0)
                start = (0x10000 - sx0) / dxs;
            end = std::min(end, (W * 65536 - sx0 - 0x17FFF) / dxs);
        } else {
            // The column is the same for the whole row, so the row is either drawn or dropped. It
            // must be at most W - 2, because the blend also reads the column to its right.
            skip = sx0 < 0 || sx0 >= W * 65536 - 0x10000;
        }
        // The vertical limits work the same way and can only narrow the span already found for the
        // columns.
        if (dys < 0) {
            skip = skip || sy0 < 0;
            start = std::max(start, (H * 65536 - sy0 - 0x27FFF) / dys);
            end = std::min(end, -(sy0 / dys));
        } else if (dys > 0) {
            skip = skip || (sy0 >> 16) >= H - 1;
            start = std::max(start, (0x10000 - sy0) / dys);
            end = std::min(end, (H * 65536 - sy0 - 0x17FFF) / dys);
        } else {
            skip = skip || sy0 < 0 || sy0 >= H * 65536 - 0x10000;
        }
        if (skip)
            continue;
        for (std::int64_t i = start; i <= end; ++i) {
            const std::int64_t sx = sx0 + i * dxs, sy = sy0 + i * dys;
            // Index of the top-left pixel of a 2 x 2 block. The limits above keep the right and
            // lower neighbours inside the source rectangle too.
            const std::size_t at = static_cast<std::size_t>((r.src.y + (sy >> 16)) * sourceWidth + r.src.x + (sx >> 16));
            const std::uint32_t p[4] = {source[at], source[at + 1], source[at + sourceWidth], source[at + sourceWidth + 1]};
            // Clearing the lowest bit and adding 1 keeps the fraction between 1 and 65535. Neither
            // it nor its complement reaches 65536, so their product fits in 32 bits.
            const std::uint32_t fx = (sx & 0xFFFE) + 1, fy = (sy & 0xFFFE) + 1;
            // Each weight is the pixel's share of the area times its alpha. At a whole position
            // over opaque pixels the first is 65535 * 65535 >> 16 = 65534, times 255 and shifted
            // gives 254, and the other three are 0. So even an exact hit stays just below 255.
            std::uint32_t wt[4] = {((((0x10000 - fx) * (0x10000 - fy)) >> 16) * (p[0] >> 24)) >> 16,
                                   ((((0x10000 - fy) * fx) >> 16) * (p[1] >> 24)) >> 16,
                                   ((((0x10000 - fx) * fy) >> 16) * (p[2] >> 24)) >> 16,
                                   (((fx * fy) >> 16) * (p[3] >> 24)) >> 16};
            // Only compositing scales the weights by the colour's alpha; the additive branch puts
            // that alpha into its channel factors instead.
            if (r.mode == 0 && !white)
                for (auto& v : wt)
                    v = (v * ca) >> 8;
            // The sum is the blended alpha. Skipping 0 also protects the division below: with A =
            // 0 over a destination alpha of 0, D would be 0.
            const std::uint32_t A = wt[0] + wt[1] + wt[2] + wt[3];
            if (A == 0)
                continue;
            std::uint32_t S[3] = {0, 0, 0};
            for (int k = 0; k < 4; ++k)
                for (int ch = 0; ch < 3; ++ch)
                    S[ch] += Ch(p[k], 16 - 8 * ch) * wt[k];
            std::uint32_t& d = dest[static_cast<std::size_t>((by + j) * destWidth + bx + i)];
            if (r.mode == 0) {
                std::uint32_t V[3];
                if (white) {
                    V[0] = S[0] / 256, V[1] = S[1] / 256, V[2] = S[2] / 256;
                } else {
                    // Red is multiplied before its only division, while green and blue drop their
                    // low bits first. With a sum of 511 and a channel value of 128, red gives 511
                    // * 129 / 65536 = 1 but green gives 1 * 129 / 256 = 0.
                    V[0] = (S[0] * (cr + 1)) / 65536;
                    V[1] = ((S[1] / 256) * (cg + 1)) / 256;
                    V[2] = ((S[2] / 256) * (cb + 1)) / 256;
                }
                // Full coverage reaches only 254, so anything above 250 counts as opaque and
                // replaces the destination.
                if (A > 250) {
                    d = 0xFF000000u | (V[0] << 16) | (V[1] << 8) | V[2];
                } else {
                    const std::uint32_t da = d >> 24;
                    // D is the resulting alpha plus one. Over an opaque destination with A = 128,
                    // (1 * 128) >> 8 is 0, so D is 256 and the stored alpha is 255.
                    const std::uint32_t D = 256 - (((256 - da) * (256 - A)) >> 8);
                    // Built in a separate variable because the loop still reads the old channels
                    // of d.
                    std::uint32_t out = (D - 1) << 24;
                    for (int ch = 0; ch < 3; ++ch)
                        out |= (((((Ch(d, 16 - 8 * ch) * da) >> 8) * (256 - A) + 256 * V[ch]) / D) & 0xFF) << (16 - 8 * ch);
                    d = out;
                }
            } else {
                auto T = [](std::uint32_t v) { return std::min<std::uint32_t>(v, 255); };
                std::uint32_t add[3];
                if (white) {
                    add[0] = S[0] / 256, add[1] = S[1] / 256, add[2] = S[2] / 256;
                } else {
                    // Here it is red that drops its low bits before the multiplication, the
                    // reverse of the compositing branch.
                    add[0] = ((S[0] / 256) * (cr * ca / 255)) / 256;
                    add[1] = (S[1] * (cg * ca / 255)) / 65536;
                    add[2] = (S[2] * (cb * ca / 255)) / 65536;
                }
                // Adding leaves the destination's alpha alone and stops each channel at 255 so
                // that it cannot carry into the next one.
                d = (d & 0xFF000000u) | (T(Ch(d, 16) + add[0]) << 16) | (T(Ch(d, 8) + add[1]) << 8) | T(Ch(d, 0) + add[2]);
            }
        }
    }
}

// Each call moves the shared noise on, so changing the order of calls changes all the data that
// follows.
std::vector<std::uint32_t> RandomPixels(Noise& noise, int count, bool opaque)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(count));
    for (auto& p : pixels)
        p = opaque ? (noise.Next() | 0xFF000000u) : noise.MixedAlphaPixel();
    return pixels;
}

// 5 x 4 opaque pixels, each channel distinct.
std::vector<std::uint32_t> Ramp(int width, int height)
{
    // Red grows by 40 for each column and green by 50 for each row, up to 175 and 170 for 5 x 4,
    // so a pixel's colour tells where it came from. Blue is constant at 255 and shows the scaling
    // directly.
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(40 * x + 15) << 16 |
                             static_cast<std::uint32_t>(50 * y + 20) << 8 | 255u);
    return pixels;
}

} // namespace

// ---------------------------------------------------------------------------
// Fractional and rotated blits

TEST(MemoryImageRotated, IntegerPositionsDrawTheInnerColumnsScaledBy254)
{
    auto source = MakeImage(5, 4, Ramp(5, 4));
    auto dest = MakeFilled(12, 10, 0xFF000000u);
    dest->BltImageF(source.get(), 3.0f, 2.0f, IntRect(0, 0, 5, 4), IntRect(0, 0, 12, 10), Color::White, 0);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            // The 5 x 4 source at (3, 2) covers x 3 to 7 and y 2 to 5. The outer columns and the
            // bottom row drop out because each drawn pixel needs a neighbour to the right and
            // below.
            const bool drawn = x >= 4 && x <= 6 && y >= 2 && y <= 4;
            std::uint32_t expected = 0xFF000000u;
            if (drawn) {
                const std::uint32_t s = PixelAt(*source, x - 3, y - 2);
                expected |= (Ch(s, 16) * 254 / 256) << 16 | (Ch(s, 8) * 254 / 256) << 8 | (Ch(s, 0) * 254 / 256);
            }
            EXPECT_EQ(PixelAt(*dest, x, y), expected) << x << "," << y;
        }
    }
    // 255 * 254 / 256 = 253, worked out by hand so that the loop's own formula is checked as well.
    EXPECT_EQ(PixelAt(*dest, 5, 3) & 0xFF, 253u);
}

TEST(MemoryImageRotated, HalfPixelPositionsBlendNeighboursEvenly)
{
    auto source = MakeImage(4, 3,
                            {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF,
                             0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF});
    auto dest = MakeFilled(10, 6, 0xFF000000u);
    // At x = 2.5 the drawn pixels sit halfway between a black and a white column. By the reference
    // rules each neighbour weighs 127, and 255 * 127 / 256 gives 126, inside the tolerance below.
    dest->BltImageF(source.get(), 2.5f, 1.0f, IntRect(0, 0, 4, 3), IntRect(0, 0, 10, 6), Color::White, 0);
    for (int x = 3; x <= 5; ++x) {
        const std::uint32_t p = PixelAt(*dest, x, 1);
        EXPECT_GE(p & 0xFF, 125u) << x;
        EXPECT_LE(p & 0xFF, 129u) << x;
    }
}

TEST(MemoryImageRotated, BoundsOfQuarterTurns)
{
    auto dest = MakeFilled(100, 100, 0);
    const double quarter = std::acos(-1.0) / 2;
    DoubleRect b;
    // A square turned a quarter about its own centre covers the same place. The tolerance is
    // needed because the corners are computed in float.
    ASSERT_TRUE(dest->RotatedDestBounds(20, 20, IntRect(0, 0, 10, 10), IntRect(0, 0, 100, 100), quarter, 5, 5, b));
    EXPECT_NEAR(b.x, 20, 1e-4);
    EXPECT_NEAR(b.y, 20, 1e-4);
    EXPECT_NEAR(b.width, 10, 1e-4);
    EXPECT_NEAR(b.height, 10, 1e-4);
    // About the top-left corner: counter-clockwise on the screen.
    ASSERT_TRUE(dest->RotatedDestBounds(20, 20, IntRect(0, 0, 10, 10), IntRect(0, 0, 100, 100), quarter, 0, 0, b));
    EXPECT_NEAR(b.x, 20, 1e-4);
    EXPECT_NEAR(b.y, 10, 1e-4);
    EXPECT_NEAR(b.width, 10, 1e-4);
    EXPECT_NEAR(b.height, 10, 1e-4);
    // Cut to the clip; nothing left is false.
    ASSERT_TRUE(dest->RotatedDestBounds(20, 20, IntRect(0, 0, 10, 10), IntRect(0, 0, 25, 100), 0.0, 0, 0, b));
    // The square spans x 20 to 30 and the clip ends at 25, which leaves a width of 5.
    EXPECT_EQ(b, DoubleRect(20, 20, 5, 10));
    EXPECT_FALSE(dest->RotatedDestBounds(20, 20, IntRect(0, 0, 10, 10), IntRect(50, 0, 25, 100), 0.3, 0, 0, b));
}

TEST(MemoryImageRotated, NothingOutsideTheClipAndNothingMarked)
{
    auto source = MakeImage(5, 4, Ramp(5, 4));
    auto dest = MakeFilled(20, 20, 0xFF000000u);
    const int changes = dest->GetChangeCount();
    dest->BltImageRotated(source.get(), 30.0f, 2.0f, IntRect(0, 0, 5, 4), IntRect(0, 0, 20, 20), Color::White, 0, 0.4, 2.0f,
                          2.0f);
    // An early exit for empty bounds must not count as a change, since a higher count would make
    // an untouched image look modified.
    EXPECT_EQ(dest->GetChangeCount(), changes);
    // Inside the clip the blit marks the destination, drawn or not.
    dest->BltImageRotated(source.get(), 3.0f, 2.0f, IntRect(0, 0, 5, 4), IntRect(0, 0, 20, 20), Color::White, 0, 0.4, 2.0f,
                          2.0f);
    EXPECT_EQ(dest->GetChangeCount(), changes + 1);
}

TEST(MemoryImageRotated, AtlasSubImagesReadRowsOfTheAtlas)
{
    std::shared_ptr<MemoryImage> atlas = MakeImage(9, 6, Ramp(9, 6));
    MemoryImage sub(nullptr);
    // The link has no pixels of its own. The step from row to row must therefore be the atlas's 9
    // pixels and not the link's 5.
    sub.SetLink(atlas, IntRect(3, 1, 5, 4));
    auto viaSub = MakeFilled(16, 16, 0xFF000000u);
    auto direct = MakeFilled(16, 16, 0xFF000000u);
    viaSub->BltImageRotated(&sub, 4.5f, 3.25f, IntRect(0, 0, 5, 4), IntRect(0, 0, 16, 16), Color::White, 0, 0.7, 2.5f, 2.0f);
    direct->BltImageRotated(atlas.get(), 4.5f, 3.25f, IntRect(3, 1, 5, 4), IntRect(0, 0, 16, 16), Color::White, 0, 0.7, 2.5f,
                            2.0f);
    EXPECT_EQ(Pixels(*viaSub), Pixels(*direct));
    // Without this the test would also pass if both blits drew nothing.
    EXPECT_NE(Pixels(*viaSub), Pixels(*MakeFilled(16, 16, 0xFF000000u)));
}

TEST(MemoryImageRotated, EveryModeAndColourFollowsTheRules)
{
    Noise noise(77);
    const Color colours[] = {Color::White, Color(255, 255, 255, 128), Color(200, 100, 50, 255), Color(12, 200, 77, 31)};
    for (int round = 0; round < 48; ++round) {
        const int sw = 3 + static_cast<int>(noise.Next() % 30), sh = 3 + static_cast<int>(noise.Next() % 24);
        const std::vector<std::uint32_t> src = RandomPixels(noise, sw * sh, round % 4 == 0);
        const int dw = 48, dh = 40;
        const std::vector<std::uint32_t> base = RandomPixels(noise, dw * dh, round % 3 == 0);
        Rotation r;
        // The rectangle is one smaller than the source and starts at 0 or 1, so it stays inside,
        // while an offset of 1 still exercises the rectangle's origin.
        r.src = IntRect(static_cast<int>(noise.Next() % 2), static_cast<int>(noise.Next() % 2), sw - 1, sh - 1);
        r.x = static_cast<float>(noise.Next() % 4000) / 100.0f - 5.0f;
        r.y = static_cast<float>(noise.Next() % 3000) / 100.0f - 5.0f;
        // The clip reaches at most x = 47 and y = 39, inside the 48 x 40 destination. The
        // reference has no destination check of its own and relies on that.
        r.clip = IntRect(static_cast<int>(noise.Next() % 8), static_cast<int>(noise.Next() % 8), 40, 32);
        r.color = colours[round % 4];
        // The colour changes each round and the mode every four rounds, so eight rounds cover each
        // pairing and 48 rounds repeat them six times with new geometry.
        r.mode = (round / 4) % 2;
        // Angles run from about -6.67 to 6.67 radians, a little more than a full turn each way.
        // Every fifth round uses exactly 0, which random values would seldom hit.
        r.angle = static_cast<double>(static_cast<int>(noise.Next() % 2000) - 1000) / 150.0;
        if (round % 5 == 0)
            r.angle = 0.0;
        r.cx = static_cast<float>(noise.Next() % 100) / 10.0f;
        r.cy = static_cast<float>(noise.Next() % 100) / 10.0f;

        auto source = MakeImage(sw, sh, src);
        auto dest = MakeImage(dw, dh, base);
        dest->BltImageRotated(source.get(), r.x, r.y, r.src, r.clip, r.color, r.mode, r.angle, r.cx, r.cy);
        std::vector<std::uint32_t> expected = base;
        ReferenceRotated(expected, dw, src, sw, r);
        ASSERT_EQ(Pixels(*dest), expected) << "round " << round;

        // A palettised source draws the same.
        if (source->BuildPalette()) {
            // Sources with more than 256 colours cannot be palettised and skip this part; those
            // with at most 256 pixels always get here.
            auto again = MakeImage(dw, dh, base);
            again->BltImageRotated(source.get(), r.x, r.y, r.src, r.clip, r.color, r.mode, r.angle, r.cx, r.cy);
            ASSERT_EQ(Pixels(*again), expected) << "round " << round;
        }
    }
}

TEST(MemoryImageRotated, SourceRectanglesOutsideTheSourceDrawNothing)
{
    auto source = MakeImage(5, 4, Ramp(5, 4));
    auto dest = MakeFilled(20, 20, 0xFF000000u);
    // The three rectangles pass the right, top and bottom edge by one pixel. The blit is dropped
    // whole instead of being trimmed to the part that fits.
    for (const IntRect& src : {IntRect(1, 0, 5, 4), IntRect(0, -1, 5, 4), IntRect(0, 0, 5, 5)})
        dest->BltImageF(source.get(), 3.0f, 3.0f, src, IntRect(0, 0, 20, 20), Color::White, 0);
    EXPECT_EQ(Pixels(*dest), Pixels(*MakeFilled(20, 20, 0xFF000000u)));
}

// ---------------------------------------------------------------------------
// Stretched blits

TEST(MemoryImageStretch, ClippingMovesTheFractionalSourceStart)
{
    auto dest = MakeFilled(100, 100, 0);
    IntRect clipped;
    DoubleRect src;
    ASSERT_TRUE(dest->MapStretchRects(IntRect(10, 20, 30, 40), IntRect(1, 2, 9, 8), IntRect(13, 0, 100, 100), clipped, src));
    // The clip cuts 3 of the 30 destination columns on the left. Each stands for 9 / 30 = 0.3
    // source pixels, so the source start moves from 1 to 1.9 and the width shrinks from 9 to 8.1.
    // The rows are not cut and keep their range.
    EXPECT_EQ(clipped, IntRect(13, 20, 27, 40));
    EXPECT_DOUBLE_EQ(src.x, 1 + 3 * (9.0 / 30));
    EXPECT_DOUBLE_EQ(src.y, 2.0);
    EXPECT_DOUBLE_EQ(src.width, 9 - 3 * (9.0 / 30));
    EXPECT_DOUBLE_EQ(src.height, 8.0);
    EXPECT_FALSE(dest->MapStretchRects(IntRect(10, 20, 30, 40), IntRect(1, 2, 9, 8), IntRect(50, 0, 10, 10), clipped, src));
}

TEST(MemoryImageStretch, FastStretchRepeatsPixelsAndNeverReadsPastTheRectangle)
{
    const std::uint32_t A = 0xFF112233, B = 0xFF445566, C = 0xFF778899, D = 0xFFAABBCC;
    // The third column is white and lies outside the 2 x 2 source rectangle, so any read past the
    // rectangle would show in the result.
    auto source = MakeImage(3, 2, {A, B, 0xFFFFFFFF, C, D, 0xFFFFFFFF});
    auto dest = MakeFilled(4, 4, 0xFF000000u);
    dest->BltImageStretched(source.get(), IntRect(0, 0, 4, 4), IntRect(0, 0, 2, 2), IntRect(0, 0, 4, 4), Color::White, 0,
                            true);
    // Each through the white composite: an opaque pixel over an opaque one
    // keeps 255/256 of each channel.
    auto over = [](std::uint32_t p) {
        return 0xFF000000u | (Ch(p, 16) * 255 / 256) << 16 | (Ch(p, 8) * 255 / 256) << 8 | (Ch(p, 0) * 255 / 256);
    };
    const std::uint32_t a = over(A), b = over(B), c = over(C), d = over(D);
    EXPECT_EQ(Pixels(*dest), (std::vector<std::uint32_t>{a, a, b, b, a, a, b, b, c, c, d, d, c, c, d, d}));
}

TEST(MemoryImageStretch, FastStretchDrawsOnlyWhiteButAlwaysMarks)
{
    auto source = MakeImage(2, 2, {0xFF112233, 0xFF445566, 0xFF778899, 0x80AABBCC});
    auto dest = MakeFilled(4, 4, 0xFF000000u);
    const int changes = dest->GetChangeCount();
    // An alpha of 254 is enough to make the colour something other than white, so no pixel is
    // drawn, yet the change count still rises.
    dest->BltImageStretched(source.get(), IntRect(0, 0, 4, 4), IntRect(0, 0, 2, 2), IntRect(0, 0, 4, 4),
                            Color(255, 255, 255, 254), 0, true);
    EXPECT_EQ(Pixels(*dest), Pixels(*MakeFilled(4, 4, 0xFF000000u)));
    EXPECT_EQ(dest->GetChangeCount(), changes + 1);
    // The white composite for translucent pixels; draw modes are not read.
    dest->BltImageStretched(source.get(), IntRect(0, 0, 4, 4), IntRect(0, 0, 2, 2), IntRect(0, 0, 4, 4), Color::White, 1,
                            true);
    // Alpha 0x80 over black halves the channels: 170 gives 85 (55), 187 gives 93 (5D) and 204
    // gives 102 (66).
    EXPECT_EQ(PixelAt(*dest, 3, 3), 0xFF555D66u);
}

TEST(MemoryImageStretch, FilteredEnlargingInterpolatesBetweenNeighbours)
{
    const std::uint32_t s0 = 0xFF1080F0, s1 = 0xFFF08010;
    auto source = MakeImage(2, 1, {s0, s1});
    auto dest = MakeFilled(3, 1, 0);
    dest->BltImageStretched(source.get(), IntRect(0, 0, 3, 1), IntRect(0, 0, 2, 1), IntRect(0, 0, 3, 1), Color::White, 3,
                            false);
    // The middle pixel lies between both sources with weights 128 and 129, which add up to 257.
    // Red is (16 * 128 + 240 * 129) * 256 >> 16 = 128.
    auto mid = [&](int shift) { return (((Ch(s0, shift) * 128 + Ch(s1, shift) * 129) * 256) >> 16); };
    auto edge = [&](std::uint32_t s, int shift) { return ((Ch(s, shift) * 257 * 256) >> 16); };
    auto pixel = [](std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        return (a << 24) | (r << 16) | (g << 8) | b;
    };
    EXPECT_EQ(PixelAt(*dest, 0, 0), pixel(edge(s0, 24), edge(s0, 16), edge(s0, 8), edge(s0, 0)));
    EXPECT_EQ(PixelAt(*dest, 1, 0), pixel(mid(24), mid(16), mid(8), mid(0)));
    EXPECT_EQ(PixelAt(*dest, 2, 0), pixel(edge(s1, 24), edge(s1, 16), edge(s1, 8), edge(s1, 0)));
    // The factor 257 / 256 adds less than one to an 8-bit value, so after the shift the outer
    // pixels equal their source exactly.
    EXPECT_EQ(PixelAt(*dest, 0, 0), s0);
}

TEST(MemoryImageStretch, FilteredReducingAveragesRoundingDown)
{
    const std::vector<std::uint32_t> src = {0xFF0A1403, 0xFF0B1504, 0xC8646400, 0x64C800FF};
    auto source = MakeImage(4, 1, src);
    auto dest = MakeFilled(2, 1, 0);
    dest->BltImageStretched(source.get(), IntRect(0, 0, 2, 1), IntRect(0, 0, 4, 1), IntRect(0, 0, 2, 1), Color::White, 3,
                            false);
    for (int k = 0; k < 2; ++k) {
        std::uint32_t expected = 0;
        // Alpha is averaged like any other channel and does not weight the colours: the second
        // pair has alpha (200 + 100) / 2 = 150 and blue (0 + 255) / 2 = 127, rounded down.
        for (int shift = 0; shift < 32; shift += 8)
            expected |= ((Ch(src[2 * k], shift) + Ch(src[2 * k + 1], shift)) / 2) << shift;
        EXPECT_EQ(PixelAt(*dest, k, 0), expected) << k;
    }
}

TEST(MemoryImageStretch, FilteredModesReplaceOrComposeAndIgnoreTheColour)
{
    auto source = MakeImage(2, 2, {0x00000000, 0x00000000, 0x80FF0000, 0x80FF0000});
    struct Case {
        int mode;
        Color color;
        std::uint32_t top, bottom; // pixels (0, 0) and (0, 3) over 0xFF0000FF
    };
    // Mode 3 copies the filtered pixel, alpha included. Modes 0 and 1 both composite:
    // half-transparent red over blue gives 255 * 128 / 256 = 127 in each of the two channels. The
    // tinted row must match the white one.
    const Case cases[] = {
        {3, Color::White, 0x00000000, 0x80FF0000},
        {0, Color::White, 0xFF0000FF, 0xFF7F007F},
        {1, Color::White, 0xFF0000FF, 0xFF7F007F},
        {0, Color(10, 20, 30, 40), 0xFF0000FF, 0xFF7F007F},
    };
    for (const Case& c : cases) {
        auto dest = MakeFilled(4, 4, 0xFF0000FFu);
        dest->BltImageStretched(source.get(), IntRect(0, 0, 4, 4), IntRect(0, 0, 2, 2), IntRect(0, 0, 4, 4), c.color, c.mode,
                                false);
        EXPECT_EQ(PixelAt(*dest, 0, 0), c.top) << c.mode;
        EXPECT_EQ(PixelAt(*dest, 0, 3), c.bottom) << c.mode;
    }
}

TEST(MemoryImageStretch, PalettisedSourcesStretchLikeTheirPixels)
{
    Noise noise(5);
    std::vector<std::uint32_t> pixels(7 * 5);
    const std::uint32_t palette[3] = {0xFF102030, 0x80405060, 0x00000000};
    for (auto& p : pixels)
        p = palette[noise.Next() % 3];
    auto plain = MakeImage(7, 5, pixels);
    auto indexed = MakeImage(7, 5, pixels);
    ASSERT_TRUE(indexed->BuildPalette());
    // One rectangle enlarges the 7 x 5 source and the other reduces it, and both run through the
    // fast and the filtered path. The palette includes a translucent and a transparent colour.
    for (const IntRect& dest : {IntRect(1, 2, 17, 13), IntRect(0, 0, 3, 2)}) {
        for (bool fast : {false, true}) {
            auto a = MakeFilled(20, 16, 0xFF336699u), b = MakeFilled(20, 16, 0xFF336699u);
            a->BltImageStretched(plain.get(), dest, IntRect(0, 0, 7, 5), IntRect(0, 0, 20, 16), Color::White, 0, fast);
            b->BltImageStretched(indexed.get(), dest, IntRect(0, 0, 7, 5), IntRect(0, 0, 20, 16), Color::White, 0, fast);
            EXPECT_EQ(Pixels(*a), Pixels(*b)) << fast;
        }
    }
}

TEST(MemoryImageStretch, FilteredStretchKeepsItsReadsInsideTheSource)
{
    // The source's right and bottom edges, clipped so that the fractional
    // range ends exactly on them, and a range reaching past the image.
    auto source = MakeImage(3, 3, Ramp(3, 3));
    // All three clips contain the corner (9, 9), whose source position lies at the far end of the
    // image.
    for (const IntRect& clip : {IntRect(5, 0, 5, 10), IntRect(0, 5, 10, 5), IntRect(7, 7, 3, 3)}) {
        auto dest = MakeFilled(10, 10, 0xFF000000u);
        dest->BltImageStretched(source.get(), IntRect(0, 0, 10, 10), IntRect(0, 0, 3, 3), clip, Color::White, 3, false);
        EXPECT_NE(PixelAt(*dest, 9, 9), 0xFF000000u);
    }
    auto dest = MakeFilled(10, 10, 0xFF000000u);
    // The source rectangle reaches to 6 in an image of 3 x 3. No pixels are compared; both paths
    // just have to finish while keeping their reads inside the image.
    dest->BltImageStretched(source.get(), IntRect(0, 0, 10, 10), IntRect(1, 1, 5, 5), IntRect(0, 0, 10, 10), Color::White, 3,
                            false);
    dest->BltImageStretched(source.get(), IntRect(0, 0, 10, 10), IntRect(1, 1, 5, 5), IntRect(0, 0, 10, 10), Color::White, 3,
                            true);
}

TEST(MemoryImageStretch, MirroredStretchShowsTheStretchedPictureFromBehind)
{
    // Each mirrored row is the stretched row read from its right end; a
    // clip keeps the part it covers and shows what the plain blit shows in
    // the reflected part.
    Noise noise(11);
    std::vector<std::uint32_t> pixels(7 * 5);
    for (auto& p : pixels)
        p = 0xFF000000u | (noise.Next() & 0xFFFFFF);
    auto source = MakeImage(7, 5, pixels);
    const std::uint32_t ground = 0xFF336699u;
    struct Case {
        IntRect dest;
        IntRect clip;          // of the mirrored blit
        IntRect reflectedClip; // of the plain blit it is compared with
    };
    // Column x of the mirrored blit matches column 2 * dest.x + dest.width - 1 - x of the plain
    // one. In the second case the visible columns 6 to 18 reflect through 20 - x to 14 down to 2,
    // hence the plain clip from 2 with width 13. In the last case, columns 3 and 4 become 6 and 5.
    const Case cases[] = {
        {IntRect(2, 3, 17, 11), IntRect(0, 0, 24, 16), IntRect(0, 0, 24, 16)}, // enlarged, whole
        {IntRect(2, 3, 17, 11), IntRect(6, 0, 24, 16), IntRect(2, 3, 13, 11)}, // enlarged, left part cut
        {IntRect(3, 2, 4, 3), IntRect(0, 0, 24, 16), IntRect(0, 0, 24, 16)},   // reduced, whole
        {IntRect(3, 2, 4, 3), IntRect(0, 0, 5, 16), IntRect(5, 2, 2, 3)},      // reduced, right part cut
    };
    for (const Case& c : cases) {
        for (const bool fast : {true, false}) {
            for (const int mode : {0, 3}) {
                // The fast path does not read the draw mode, so a second mode would only repeat
                // the same check.
                if (fast && mode != 0)
                    continue;
                auto mirrored = MakeFilled(24, 16, ground), plain = MakeFilled(24, 16, ground);
                const int changes = mirrored->GetChangeCount();
                mirrored->BltImageStretchedMirror(source.get(), c.dest, IntRect(0, 0, 7, 5), c.clip, Color::White, mode,
                                                  fast);
                plain->BltImageStretched(source.get(), c.dest, IntRect(0, 0, 7, 5), c.reflectedClip, Color::White, mode,
                                         fast);
                EXPECT_GT(mirrored->GetChangeCount(), changes);
                // Outside this area the mirrored blit must leave the ground colour, which catches
                // pixels written on the wrong side of the clip.
                const IntRect shown = c.dest.Intersection(c.clip);
                for (int y = 0; y < 16; ++y) {
                    for (int x = 0; x < 24; ++x) {
                        const bool inside =
                            x >= shown.x && x < shown.x + shown.width && y >= shown.y && y < shown.y + shown.height;
                        const std::uint32_t expected =
                            inside ? PixelAt(*plain, 2 * c.dest.x + c.dest.width - 1 - x, y) : ground;
                        ASSERT_EQ(PixelAt(*mirrored, x, y), expected)
                            << x << "," << y << " dest " << c.dest.x << "," << c.dest.width << " clip " << c.clip.x
                            << " fast " << fast << " mode " << mode;
                    }
                }
            }
        }
    }
}

} // namespace memory_image_transform_test
