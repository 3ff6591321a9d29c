/*
 * Checks fills, coverage spans and lines on small memory images against exact pixel values. Tests
 * of shape collect the touched positions with Changed and compare them as sets; tests of colour
 * read single pixels or compare the whole buffer with a rule written out beside them. Where a call
 * may draw nothing, the change count is compared too, because these drawing calls mark a change
 * even when no pixel is touched.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "support/GraphicsTestUtil.h"

namespace memory_image_draw_test {

using graphics_test::MakeFilled;
using graphics_test::MakeImage;
using graphics_test::PixelAt;
using graphics_test::Pixels;
using Kiln::Color;
using Kiln::IntRect;

namespace {

using PixelSet = std::set<std::pair<int, int>>;

// The pixels that differ from the background value.
PixelSet Changed(Kiln::MemoryImage& image, std::uint32_t background)
{
    // A pixel drawn in exactly the background value is not seen, so callers need a colour that
    // alters the background.
    PixelSet out;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (PixelAt(image, x, y) != background)
                out.insert({x, y});
    return out;
}

} // namespace

TEST(MemoryImageFill, OpaqueColoursAreStoredExactly)
{
    auto image = MakeFilled(4, 3, 0x00000000u);
    image->FillRectangle(IntRect(1, 1, 2, 2), Color(18, 52, 86), 0);
    // 18, 52 and 86 are 0x12, 0x34 and 0x56. An opaque fill stores them as they are, without the
    // loss of the blend formula, which would turn 255 into 254.
    EXPECT_EQ(PixelAt(*image, 1, 1), 0xFF123456u);
    EXPECT_EQ(PixelAt(*image, 2, 2), 0xFF123456u);
    EXPECT_EQ(PixelAt(*image, 0, 1), 0u);
    EXPECT_EQ(PixelAt(*image, 3, 2), 0u);
}

TEST(MemoryImageFill, TranslucentColoursBlendByTheFillRule)
{
    struct Case {
        std::uint32_t before;
        Color color;
        std::uint32_t after;
    };
    const Case cases[] = {
        // A = 255, sw = 128: red (255 x 128) >> 8, blue (255 x 128) >> 8.
        {0xFF0000FFu, Color(255, 0, 0, 128), 0xFF7F007Fu},
        // A = 128, sw = 255: red (255 x 255) >> 8 = 254.
        {0x00000000u, Color(255, 0, 0, 128), 0x80FE0000u},
        // Alpha 0: transparent pixels become 0, others stay.
        {0x00ABCDEFu, Color(255, 255, 255, 0), 0x00000000u},
        {0xFFABCDEFu, Color(255, 255, 255, 0), 0xFFABCDEFu},
        {0x80ABCDEFu, Color(1, 2, 3, 0), 0x80ABCDEFu},
        // A = 64 + 191 x 64 / 255 = 111, sw = 64 x 255 / 111 = 147.
        {0x40102030u, Color(200, 100, 50, 64),
         (111u << 24) | (((200 * 147 + 0x10 * 109) >> 8) << 16) | (((100 * 147 + 0x20 * 109) >> 8) << 8) |
             ((50 * 147 + 0x30 * 109) >> 8)},
    };
    for (const Case& c : cases) {
        // The fill rule does not depend on the draw mode: mode 1 must blend like mode 0 and not
        // add.
        for (int mode : {0, 1}) {
            auto image = MakeFilled(2, 2, c.before);
            image->FillRectangle(IntRect(0, 0, 2, 2), c.color, mode);
            EXPECT_EQ(Pixels(*image), std::vector<std::uint32_t>(4, c.after)) << std::hex << c.before << " mode " << mode;
        }
    }
}

TEST(MemoryImageFill, WideFillsOverMixedAlphasFollowTheRule)
{
    // The rule written out: A, sw, then each channel.
    auto blend = [](std::uint32_t d, const Color& c) {
        const std::uint32_t da = d >> 24, a = c.mAlpha;
        const std::uint32_t A = da + ((255 - da) * a) / 255;
        // A is 0 only when both alphas are 0; the pixel then becomes 0 and the division below is
        // avoided.
        if (A == 0)
            return 0u;
        const std::uint32_t sw = a * 255 / A, dw = 256 - sw;
        // Both products are added before the shift, so their fractions can carry: with c = d = 1
        // and sw = 128 the result is 256 >> 8 = 1.
        auto ch = [&](std::uint32_t cc, int shift) { return ((cc * sw + ((d >> shift) & 0xFF) * dw) >> 8) << shift; };
        return (A << 24) | ch(c.mRed, 16) | ch(c.mGreen, 8) | ch(c.mBlue, 0);
    };
    graphics_test::Noise noise(31);
    std::vector<std::uint32_t> pixels(37 * 5);
    for (auto& p : pixels)
        p = (noise.Next() % 3 != 0) ? (0xFF000000u | noise.Next()) : noise.MixedAlphaPixel();
    for (const Color& colour : {Color(200, 100, 50, 128), Color(255, 255, 255, 1), Color(0, 0, 0, 254)}) {
        auto image = MakeImage(37, 5, pixels);
        // Covers columns 1 to 35 and rows 1 to 3. The border stays as it was and is compared too,
        // since want starts as a copy of the input.
        image->FillRectangle(IntRect(1, 1, 35, 3), colour, 0);
        std::vector<std::uint32_t> want = pixels;
        for (int y = 1; y < 4; ++y)
            for (int x = 1; x < 36; ++x)
                want[y * 37 + x] = blend(want[y * 37 + x], colour);
        EXPECT_EQ(Pixels(*image), want) << colour.mAlpha;
    }
}

TEST(MemoryImageFill, RectanglesAreCutToTheImage)
{
    auto image = MakeFilled(4, 4, 0u);
    // Columns -2 to 1 and rows 3 to 11 are asked for, which leaves (0, 3) and (1, 3).
    image->FillRectangle(IntRect(-2, 3, 4, 9), Color(1, 1, 1), 0);
    EXPECT_EQ(Changed(*image, 0u), (PixelSet{{0, 3}, {1, 3}}));

    const int before = image->GetChangeCount();
    // Position plus size overflows an int here, and in the next call it ends at -1, left of the
    // image. Neither may touch a pixel, yet both count as changes, as does the clear.
    image->FillRectangle(IntRect(INT_MAX, INT_MAX, INT_MAX, INT_MAX), Color(2, 2, 2), 0);
    image->FillRectangle(IntRect(INT_MIN, 0, INT_MAX, 4), Color(2, 2, 2), 0);
    image->ClearRectangle(IntRect(-10, -10, 5, 5));
    EXPECT_EQ(Changed(*image, 0u), (PixelSet{{0, 3}, {1, 3}}));
    EXPECT_EQ(image->GetChangeCount(), before + 3);

    image->ClearRectangle(IntRect(1, 2, 10, 10));
    EXPECT_EQ(Changed(*image, 0u), (PixelSet{{0, 3}}));
}

TEST(MemoryImageFill, CoverageWeightsTheAlphaPerPixel)
{
    auto image = MakeFilled(4, 2, 0xFF000000u);
    const std::uint8_t coverage[] = {255, 0, 255, 127};
    // A span is row, first column, width. The last four arguments of the call place the coverage
    // map: column 0, row 1, 4 wide, 1 high.
    const Kiln::Span span{1, 0, 4};
    image->FillSpansCoverage(&span, 1, Color(255, 255, 255), 0, coverage, 0, 1, 4, 1);
    // a = (255 x (byte + 1)) >> 8: 255, 0 (left alone), 255, 127.
    EXPECT_EQ(PixelAt(*image, 0, 1), 0xFFFEFEFEu);
    EXPECT_EQ(PixelAt(*image, 1, 1), 0xFF000000u);
    EXPECT_EQ(PixelAt(*image, 2, 1), 0xFFFEFEFEu);
    EXPECT_EQ(PixelAt(*image, 3, 1), 0xFF7E7E7Eu);
    EXPECT_EQ(Changed(*image, 0xFF000000u).count({0, 0}), 0u);
}

TEST(MemoryImageFill, CoverageSpansAreCutToTheImageAndTheMap)
{
    auto image = MakeFilled(6, 3, 0xFF000000u);
    // A 3 x 1 map at (2, 1); spans reach past it and past the image.
    const std::uint8_t coverage[] = {255, 255, 255};
    // The first span runs past both sides of the map, the next two lie in rows the map does not
    // cover, and the last is below the image.
    const Kiln::Span spans[] = {{1, -5, 20}, {0, 0, 6}, {2, 0, 6}, {7, 0, 3}};
    image->FillSpansCoverage(spans, 4, Color(255, 0, 0), 0, coverage, 2, 1, 3, 1);
    EXPECT_EQ(Changed(*image, 0xFF000000u), (PixelSet{{2, 1}, {3, 1}, {4, 1}}));
    // An empty map without data must be accepted without being read.
    image->FillSpansCoverage(spans, 1, Color(255, 0, 0), 0, nullptr, 0, 0, 0, 0);
}

TEST(MemoryImageLine, StraightLinesAreFills)
{
    auto image = MakeFilled(12, 12, 0u);
    // Both ends are truncated and included: 2.7 to 9.2 covers columns 2 to 9. The opaque colour is
    // stored exactly, as by a fill.
    image->DrawLineSegment(2.7, 5.0, 9.2, 5.0, Color(9, 9, 9), 0);
    PixelSet row;
    for (int x = 2; x <= 9; ++x)
        row.insert({x, 5});
    EXPECT_EQ(Changed(*image, 0u), row);
    EXPECT_EQ(PixelAt(*image, 2, 5), 0xFF090909u);

    auto column = MakeFilled(12, 12, 0u);
    // The anti-aliased call takes the same path for a vertical line, even with its ends reversed
    // and in mode 1, which draws no sloped anti-aliased line.
    column->DrawLineSegmentAA(3.0, 8.9, 3.0, 1.2, Color(9, 9, 9), 1);
    PixelSet col;
    for (int y = 1; y <= 8; ++y)
        col.insert({3, y});
    EXPECT_EQ(Changed(*column, 0u), col);

    // A row far past both sides fills just the image's row.
    auto wide = MakeFilled(5, 2, 0u);
    // The ends do not fit an int, so they must be limited to the image before they are converted.
    wide->DrawLineSegment(-1e30, 1.0, std::numeric_limits<double>::infinity(), 1.0, Color(1, 1, 1), 0);
    EXPECT_EQ(Changed(*wide, 0u).size(), 5u);
}

TEST(MemoryImageLine, NormalLinesWalkBresenham)
{
    auto image = MakeFilled(6, 4, 0u);
    image->DrawLineSegment(0, 0, 4, 2, Color(255, 255, 255), 0);
    // The line rises half a pixel per column. The ties at x = 1 (0.5) and x = 3 (1.5) stay on the
    // lower row number, so y steps at x = 2 and x = 4.
    EXPECT_EQ(Changed(*image, 0u), (PixelSet{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));
    // Opaque white is written as 254 with alpha 255.
    EXPECT_EQ(PixelAt(*image, 2, 1), 0xFFFEFEFEu);

    // Reversed end points walk the same pixels.
    auto reversed = MakeFilled(6, 4, 0u);
    reversed->DrawLineSegment(4, 2, 0, 0, Color(255, 255, 255), 0);
    EXPECT_EQ(Changed(*reversed, 0u), Changed(*image, 0u));

    // With the longer side vertical, the walk goes by rows and x follows with the same tie rule.
    auto steep = MakeFilled(4, 6, 0u);
    steep->DrawLineSegment(0, 0, 2, 4, Color(1, 1, 1), 0);
    EXPECT_EQ(Changed(*steep, 0u), (PixelSet{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}));
}

TEST(MemoryImageLine, TranslucentNormalLinesAreOpaque)
{
    auto image = MakeFilled(3, 3, 0x00204060u);
    image->DrawLineSegment(0, 0, 2, 2, Color(200, 100, 50, 128), 0);
    auto channel = [](std::uint32_t c, std::uint32_t d) {
        // The colour is scaled by its alpha, then by 255, with rounding each time. For 200 over
        // 0x20: 25728 >> 8 = 100, then 25627 >> 8 = 100, plus 4223 >> 8 = 16 from the destination,
        // gives 116.
        const std::uint32_t pre = ((((c * 128 + 128) >> 8) * 255) + 127) >> 8;
        return pre + ((d * 128 + 127) >> 8);
    };
    const std::uint32_t want = 0xFF000000u | (channel(200, 0x20) << 16) | (channel(100, 0x40) << 8) | channel(50, 0x60);
    EXPECT_EQ(PixelAt(*image, 1, 1), want);
    EXPECT_EQ(PixelAt(*image, 1, 0), 0x00204060u);
}

TEST(MemoryImageLine, AdditiveLinesSaturate)
{
    // The background alpha 0x10 becomes 0xFF, whereas an additive blit keeps the destination's
    // alpha. The slope of the line keeps it from being drawn as a fill.
    auto image = MakeFilled(3, 3, 0x10F08010u);
    image->DrawLineSegment(0, 0, 2, 1.5, Color(100, 100, 100, 255), 1);
    // rs = 100: red 240 + 100 saturates, green 128 + 100, blue 16 + 100.
    EXPECT_EQ(PixelAt(*image, 0, 0), 0xFFFFE474u);
}

TEST(MemoryImageLine, AntiAliasedLinesWeighTwoPixelsPerStep)
{
    auto image = MakeFilled(6, 6, 0xFF000000u);
    image->DrawLineSegmentAA(0, 0, 4, 4, Color(255, 0, 0), 0);
    // A 45 degree line between integer points: full weight on the diagonal,
    // weight 0 (no change on opaque pixels) beside it.
    for (int i = 0; i <= 4; ++i)
        EXPECT_EQ(PixelAt(*image, i, i), 0xFFFE0000u) << i;
    // Exactly five changed pixels means that the neighbours of weight 0 were left as they were.
    EXPECT_EQ(Changed(*image, 0xFF000000u).size(), 5u);

    // Drawing mode 1 draws no sloped anti-aliased line, but marks the change.
    const int before = image->GetChangeCount();
    image->DrawLineSegmentAA(0, 5, 5, 0, Color(0, 255, 0), 1);
    EXPECT_EQ(image->GetChangeCount(), before + 1);
    EXPECT_EQ(Changed(*image, 0xFF000000u).size(), 5u);
}

TEST(MemoryImageLine, AntiAliasedNeighboursShareTheWeight)
{
    auto image = MakeFilled(6, 4, 0xFF000000u);
    // From (0.5, 0.5): E starts at 0.25 x 65536; each x step adds 65536 / 4.
    image->DrawLineSegmentAA(0.5, 0.5, 4.5, 1.5, Color(255, 255, 255), 0);
    // Step 1: E = 32768, k = 128: main 127, neighbour 128.
    EXPECT_EQ(PixelAt(*image, 1, 0), 0xFF7E7E7Eu);
    EXPECT_EQ(PixelAt(*image, 1, 1), 0xFF7F7F7Fu);
    // Start: k = 64, weight 191.
    EXPECT_EQ(PixelAt(*image, 0, 0), 0xFFBEBEBEu);
}

TEST(MemoryImageLine, LinesLeavingTheImageTouchOnlyItsPixels)
{
    for (int mode : {0, 1}) {
        auto image = MakeFilled(4, 4, 0u);
        // Both ends lie outside, yet the visible part must be the same diagonal the whole line
        // would cross.
        image->DrawLineSegment(-5, -5, 9, 9, Color(255, 255, 255), mode);
        EXPECT_EQ(Changed(*image, 0u), (PixelSet{{0, 0}, {1, 1}, {2, 2}, {3, 3}})) << mode;
    }
    auto aa = MakeFilled(4, 4, 0u);
    // Sloped lines with fractional ends beyond the image, in both directions: some pixels must be
    // drawn, and the walk must stay inside the 4 x 4 buffer.
    aa->DrawLineSegmentAA(-7.5, -3.25, 9.5, 11.75, Color(255, 255, 255), 0);
    aa->DrawLineSegmentAA(9.5, 0.5, -7.25, 3.5, Color(255, 255, 255), 0);
    EXPECT_FALSE(Changed(*aa, 0u).empty());

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto quiet = MakeFilled(4, 4, 0u);
    const int before = quiet->GetChangeCount();
    // A sloped line with a NaN, infinite or huge end point has no usable slope and draws nothing,
    // unlike the infinite horizontal line, which is a fill. The four calls still mark a change
    // each.
    quiet->DrawLineSegment(nan, 0, 3, 3, Color(), 0);
    quiet->DrawLineSegment(0, 0, inf, 3, Color(), 0);
    quiet->DrawLineSegmentAA(0, nan, 3, 3, Color(), 0);
    quiet->DrawLineSegmentAA(-1e300, 0, 1e300, 3, Color(), 0);
    EXPECT_TRUE(Changed(*quiet, 0u).empty());
    EXPECT_EQ(quiet->GetChangeCount(), before + 4);
}

} // namespace memory_image_draw_test
