// The scan-line fillers: which pixels a triangle covers, how each member
// samples, modulates and composes, for ARGB and XRGB destinations.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/rasterizer/SoftwareRasterizer.h"
#include "support/framework/rasterizer/RasterTestUtil.h"

namespace triangle_fill_test {

using raster_test::Canvas;
using raster_test::Coverage;
using raster_test::Fixed;
using namespace Kiln;

namespace {

const TriFillTint kWhite{255, 255, 255, 255};

// The canvas's upper-left half triangle, with the texture coordinates
// constant at (u, v) texels.
void FillConstant(TriangleFiller filler, Canvas& canvas, const TriFillTexture* texture, const TriFillTint& tint, double u,
                  double v, std::uint32_t color = 0xFFFFFFFF)
{
    const TriFillVertex tri[3] = {Fixed(0, 0, color, u, v), Fixed(canvas.width, 0, color, u, v),
                                  Fixed(0, canvas.height, color, u, v)};
    filler(tri, canvas.bits(), canvas.pitch, texture, &tint);
}

// A texture of one texel value.
struct Uniform {
    std::vector<std::uint32_t> texels;
    TriFillTexture description;
    Uniform(std::uint32_t value, int w = 4, int h = 4)
        : texels(static_cast<std::size_t>(w) * h, value), description{texels.data(), w, w * h}
    {
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Coverage

TEST(TriangleWalker, RightAndBottomEdgesDrawNothing)
{
    Canvas canvas(6, 6);
    const TriFillVertex tri[3] = {Fixed(0, 0, 0xFFFFFFFF), Fixed(4, 0, 0xFFFFFFFF), Fixed(0, 4, 0xFFFFFFFF)};
    FillTriVColorARGB(tri, canvas.bits(), canvas.pitch, nullptr, &kWhite);
    const std::vector<std::string> expected = {"####..", "###...", "##....", "#.....", "......", "......"};
    EXPECT_EQ(Coverage(canvas, 0), expected);
}

TEST(TriangleWalker, VertexOrderDoesNotChangeTheCoverage)
{
    const TriFillVertex a = Fixed(1.25, 0.5, 0xFFFFFFFF), b = Fixed(7.5, 2.75, 0xFFFFFFFF), c = Fixed(2.5, 6.25, 0xFFFFFFFF);
    const TriFillVertex orders[6][3] = {{a, b, c}, {a, c, b}, {b, a, c}, {b, c, a}, {c, a, b}, {c, b, a}};
    Canvas first(10, 8);
    FillTriVColorARGB(orders[0], first.bits(), first.pitch, nullptr, &kWhite);
    for (const auto& order : orders) {
        Canvas canvas(10, 8);
        FillTriVColorARGB(order, canvas.bits(), canvas.pitch, nullptr, &kWhite);
        EXPECT_EQ(Coverage(canvas, 0), Coverage(first, 0));
    }
}

TEST(TriangleWalker, TrianglesWithoutAScanLineOrWidthDrawNothing)
{
    struct Case {
        const char* name;
        TriFillVertex tri[3];
    };
    const Case cases[] = {
        {"between two rows", {Fixed(0, 0.25, 0xFFFFFFFF), Fixed(8, 0.5, 0xFFFFFFFF), Fixed(2, 0.9, 0xFFFFFFFF)}},
        {"flat", {Fixed(0, 2, 0xFFFFFFFF), Fixed(8, 2, 0xFFFFFFFF), Fixed(4, 2, 0xFFFFFFFF)}},
        {"middle on the long edge", {Fixed(0, 0, 0xFFFFFFFF), Fixed(2, 2, 0xFFFFFFFF), Fixed(4, 4, 0xFFFFFFFF)}},
    };
    for (const Case& c : cases) {
        Canvas canvas(10, 6);
        FillTriVColorARGB(c.tri, canvas.bits(), canvas.pitch, nullptr, &kWhite);
        EXPECT_EQ(Coverage(canvas, 0), Coverage(Canvas(10, 6), 0)) << c.name;
    }
}

TEST(TriangleWalker, AdjacentTrianglesShareTheirEdgeWithoutOverlapOrGap)
{
    // Two halves of a quad with fractional corners: every pixel of the quad
    // is drawn exactly once.
    const TriFillVertex p0 = Fixed(0.3, 0.7, 0x20000000), p1 = Fixed(9.6, 1.2, 0x20000000), p2 = Fixed(1.1, 8.9, 0x20000000),
                        p3 = Fixed(8.8, 9.4, 0x20000000);
    const TriFillVertex first[3] = {p0, p1, p2}, second[3] = {p1, p3, p2};
    Canvas once(12, 12), both(12, 12);
    std::vector<int> hits(12 * 12, 0);
    for (const auto* tri : {first, second}) {
        Canvas canvas(12, 12);
        FillTriVColorARGB(tri, canvas.bits(), canvas.pitch, nullptr, &kWhite);
        for (int i = 0; i < 144; ++i)
            hits[static_cast<std::size_t>(i)] += canvas.pixels[static_cast<std::size_t>(i)] != 0;
    }
    EXPECT_EQ(*std::max_element(hits.begin(), hits.end()), 1);
    EXPECT_GT(std::count(hits.begin(), hits.end(), 1), 60);
}

TEST(TriangleWalker, ColumnsStayInsideTheRow)
{
    // A triangle reaching beyond both sides of the rows: what lies past a
    // row's end is not written into the next row (nor past the buffer).
    Canvas canvas(4, 4);
    const TriFillVertex tri[3] = {Fixed(-3, 0, 0xFFFFFFFF), Fixed(9, 0, 0xFFFFFFFF), Fixed(3, 4, 0xFFFFFFFF)};
    FillTriVColorARGB(tri, canvas.bits(), canvas.pitch, nullptr, &kWhite);
    const std::vector<std::string> expected = {"####", "####", "####", "..##"};
    EXPECT_EQ(Coverage(canvas, 0), expected);
}

// ---------------------------------------------------------------------------
// ARGB members

TEST(ArgbFillers, TexelAlphaDecidesSkipComposeOrOpaqueWrite)
{
    struct Case {
        std::uint32_t texel;
        std::uint32_t expected; // over 0xFF000000
    };
    const Case cases[] = {
        {0x08FFFFFF, 0xFF000000}, // 8: unchanged
        {0x09FFFFFF, 0xFF080808}, // 9: composed
        {0xEFFFFFFF, 0xFFEEEEEE}, // 239: composed
        {0xF0123456, 0xFF123456}, // 240: written with alpha 255
    };
    for (const Case& c : cases) {
        Uniform texture(c.texel);
        Canvas canvas(4, 4, 0xFF000000);
        FillConstant(FillTriTexAlphaARGB, canvas, &texture.description, kWhite, 0.5, 0.5);
        EXPECT_EQ(canvas.at(1, 1), c.expected) << std::hex << c.texel;
    }
}

TEST(ArgbFillers, TintAlphaOf241IsTheFirstOpaqueWrite)
{
    Uniform texture(0xFF808080);
    Canvas composed(4, 4, 0xFF000000), opaque(4, 4, 0xFF000000);
    FillConstant(FillTriTexTintARGB, composed, &texture.description, {240, 255, 255, 255}, 0.5, 0.5);
    FillConstant(FillTriTexTintARGB, opaque, &texture.description, {241, 255, 255, 255}, 0.5, 0.5);
    // A = 239: 0x7F * 239 / 256 composed over black with T = 256.
    EXPECT_EQ(composed.at(1, 1), 0xFF767676u);
    EXPECT_EQ(opaque.at(1, 1), 0xFF7F7F7Fu);
}

TEST(ArgbFillers, UntexturedAlphaAbove240IsOpaque)
{
    struct Case {
        std::uint32_t color;
        std::uint32_t expected; // over 0xFF000000
    };
    const Case cases[] = {
        {0x08FFFFFF, 0xFF000000}, // 8.0: unchanged
        {0xF0FFFFFF, 0xFFEFEFEF}, // 240.0: composed, A = 240
        {0xFF336699, 0xFF336699}, // opaque
    };
    for (const Case& c : cases) {
        Canvas canvas(4, 4, 0xFF000000);
        FillConstant(FillTriVColorARGB, canvas, nullptr, kWhite, 0, 0, c.color);
        EXPECT_EQ(canvas.at(1, 1), c.expected) << std::hex << c.color;
    }
}

TEST(ArgbFillers, CompositionTakesTheDestinationAlphaIntoAccount)
{
    Uniform texture(0x80C8C8C8); // alpha 128, colour 200
    Canvas clear(4, 4, 0x00000000), opaque(4, 4, 0xFF000000);
    FillConstant(FillTriTexAlphaARGB, clear, &texture.description, kWhite, 0.5, 0.5);
    FillConstant(FillTriTexAlphaARGB, opaque, &texture.description, kWhite, 0.5, 0.5);
    EXPECT_EQ(clear.at(1, 1), 0x7FC8C8C8u);
    EXPECT_EQ(opaque.at(1, 1) >> 24, 0xFFu);
    EXPECT_EQ(opaque.at(1, 1), 0xFF646464u);
}

TEST(ArgbFillers, ZeroAlphaOverZeroAlphaClearsThePixel)
{
    Uniform texture(0xFF808080);
    Canvas canvas(4, 4, 0x00123456);
    FillConstant(FillTriTexTintARGB, canvas, &texture.description, {0, 255, 255, 255}, 0.5, 0.5);
    EXPECT_EQ(canvas.at(1, 1), 0u);
}

TEST(ArgbFillers, TheNearestTexelIsHeldInsideTheTexture)
{
    // 2 x 2 texels 1, 2 / 3, 4. Coordinates past an edge take the edge's
    // texel, as the device's clamped addressing does: u = 1.0 (a column
    // equal to the width) reads that row's last texel, never the next row's
    // first; past the last row, or before the first column, the nearest
    // texel of the texture.
    const std::vector<std::uint32_t> texels = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004};
    const TriFillTexture texture{texels.data(), 2, 4};
    const struct {
        double u, v;
        std::uint32_t expected;
    } cases[] = {
        {2.0, 0.5, 0xFF000002u},  {2.0, 1.5, 0xFF000004u},  {0.5, 2.0, 0xFF000003u}, {-1.0, 0.5, 0xFF000001u},
        {-1.0, 1.5, 0xFF000003u}, {0.5, -1.0, 0xFF000001u}, {9.0, 9.0, 0xFF000004u},
    };
    for (const auto& c : cases) {
        for (const TriangleFiller filler : {FillTriTex, FillTriTexAlphaARGB}) {
            Canvas canvas(4, 4, 0xFF102030);
            FillConstant(filler, canvas, &texture, kWhite, c.u, c.v);
            EXPECT_EQ(canvas.at(1, 1), c.expected) << c.u << "," << c.v;
        }
    }
}

TEST(ArgbFillers, BilinearSamplingAtAnEdgeWeighsInOnlyTheEdgesTexels)
{
    // Texels: row 0 red, row 1 blue. Sampling at u = 0 reaches half a texel
    // before the row start, which reads the row's own first texel: no
    // transparency from outside the texture and no colour from the other
    // row.
    const std::vector<std::uint32_t> texels = {0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF};
    const TriFillTexture texture{texels.data(), 2, 4};
    Canvas firstRow(4, 4, 0xFF000000), secondRow(4, 4, 0xFF000000), corner(4, 4, 0xFF000000);
    FillConstant(FillTriTexAlphaLinearARGB, firstRow, &texture, kWhite, 0.0, 0.5);
    FillConstant(FillTriTexAlphaLinearARGB, secondRow, &texture, kWhite, 0.0, 1.5);
    FillConstant(FillTriTexAlphaLinearARGB, corner, &texture, kWhite, 0.0, 0.0);
    // Opaque samples (alpha 252 .. 254) are written opaque.
    EXPECT_EQ(firstRow.at(1, 1), 0xFFFD0000u);
    EXPECT_EQ(secondRow.at(1, 1), 0xFF0000FDu);
    EXPECT_EQ(corner.at(1, 1), 0xFFFB0000u) << "the corner of an opaque texture is opaque";
}

TEST(ArgbFillers, BilinearSamplesOfOpaqueWhiteAreWrittenAs253)
{
    Uniform texture(0xFFFFFFFF, 8, 8);
    Canvas canvas(4, 4);
    FillConstant(FillTriTexAlphaLinearARGB, canvas, &texture.description, kWhite, 2.5, 3.5);
    EXPECT_EQ(canvas.at(0, 0), 0xFFFDFDFDu);
    // Between texel centres the sample is still opaque (alpha 252 .. 254)
    // and its colour 251 .. 253.
    for (double u : {2.6, 2.75, 3.0, 3.3}) {
        Canvas between(4, 4);
        FillConstant(FillTriTexAlphaLinearARGB, between, &texture.description, kWhite, u, 3.9);
        const std::uint32_t p = between.at(0, 0);
        EXPECT_EQ(p >> 24, 0xFFu) << u;
        EXPECT_GE(p & 0xFF, 251u) << u;
        EXPECT_LE(p & 0xFF, 253u) << u;
    }
}

TEST(ArgbFillers, TintedVertexColoursCombineIntoOneFactor)
{
    // White vertices with a grey tint: k = 128 * 255 / 256 = 127 per channel.
    Uniform texture(0xFFC86432);
    Canvas canvas(4, 4);
    FillConstant(FillTriTexVColorTintARGB, canvas, &texture.description, {255, 128, 128, 128}, 0.5, 0.5);
    EXPECT_EQ(canvas.at(1, 1), 0xFF000000u | ((200u * 127 / 256) << 16) | ((100u * 127 / 256) << 8) | (50u * 127 / 256));
}

TEST(ArgbFillers, InterpolatedColoursNeverLeaveTheirRange)
{
    // A fade from opaque blue to transparent black over 199 rows whose last
    // row lies just above the bottom vertex: the steps' rounding carries
    // alpha and blue there below 0, which must not become an opaque white
    // pixel.
    Canvas canvas(64, 200, 0xFF000000);
    const TriFillVertex tri[3] = {Fixed(0, 0, 0xFF0000FF), Fixed(63, 0, 0xFF0000FF), Fixed(0, 199.0001, 0)};
    FillTriVColorARGB(tri, canvas.bits(), canvas.pitch, nullptr, &kWhite);
    for (std::uint32_t p : canvas.pixels)
        ASSERT_EQ(p & 0x00FFFF00u, 0u) << std::hex << p;
    EXPECT_EQ(canvas.at(0, 199), 0xFF000000u);
}

// ---------------------------------------------------------------------------
// XRGB members

TEST(XrgbFillers, WrittenPixelsGetAFullTopByteAndKeepOtherwise)
{
    Uniform texture(0x80C8C8C8);
    for (std::uint32_t top : {0x00u, 0x12u, 0xFFu}) {
        Canvas canvas(20, 20, (top << 24) | 0x404040);
        FillConstant(FillTriTexAlphaXRGB, canvas, &texture.description, kWhite, 0.5, 0.5);
        EXPECT_EQ(canvas.at(1, 1), 0xFF000000u | (200u * 128 / 256 + 64u * 127 / 256) * 0x010101u) << top;
        EXPECT_EQ(canvas.at(19, 19), (top << 24) | 0x404040u) << top;
    }
}

TEST(XrgbFillers, TheDestinationTopByteHasNoInfluence)
{
    const std::vector<std::uint32_t> texels = {0x40FF8000, 0xC00080FF, 0x90123456, 0xFF654321};
    const TriFillTexture texture{texels.data(), 2, 4};
    const TriFillVertex tri[3] = {Fixed(0.5, 0.2, 0xC08040FF, 0, 0), Fixed(11.5, 3.1, 0x40FF8000, 2, 0.3),
                                  Fixed(2.2, 11.7, 0x8033CC66, 0.7, 2)};
    const TriangleFiller xrgb[] = {FillTriVColorXRGB,
                                   FillTriVColorTintXRGB,
                                   FillTriTexTintXRGB,
                                   FillTriTexVColorXRGB,
                                   FillTriTexAlphaXRGB,
                                   FillTriTexAlphaLinearXRGB,
                                   FillTriTexAlphaVColorTintXRGB,
                                   FillTriTexAlphaVColorTintLinearXRGB};
    for (TriangleFiller filler : xrgb) {
        Canvas a(12, 12, 0x00406080), b(12, 12, 0xA7406080);
        filler(tri, a.bits(), a.pitch, &texture, &kWhite);
        filler(tri, b.bits(), b.pitch, &texture, &kWhite);
        for (std::size_t i = 0; i < a.pixels.size(); ++i)
            ASSERT_EQ(a.pixels[i] & 0xFFFFFF, b.pixels[i] & 0xFFFFFF) << i;
    }
}

TEST(XrgbFillers, OpaqueWritesAreTheSameInBothBanks)
{
    const std::vector<std::uint32_t> texels = {0xFFFF8000, 0xFF0080FF, 0xFF123456, 0xFF654321};
    const TriFillTexture texture{texels.data(), 2, 4};
    const TriFillVertex tri[3] = {Fixed(0, 0, 0, 0, 0), Fixed(8, 0, 0, 2, 0), Fixed(0, 8, 0, 0, 2)};
    Canvas argb(8, 8, 0x11223344), xrgb(8, 8, 0x11223344);
    FillTriTexAlphaARGB(tri, argb.bits(), argb.pitch, &texture, &kWhite);
    FillTriTexAlphaXRGB(tri, xrgb.bits(), xrgb.pitch, &texture, &kWhite);
    EXPECT_EQ(argb.pixels, xrgb.pixels);
}

TEST(XrgbFillers, StraightCompositionWeighsBy255MinusAlpha)
{
    struct Case {
        std::uint32_t colour, dest, expected;
    };
    const Case cases[] = {{255, 0, 127}, {0, 255, 126}, {255, 255, 253}};
    for (const Case& c : cases) {
        Uniform texture(0x80000000u | c.colour);
        Canvas canvas(4, 4, c.dest);
        FillConstant(FillTriTexAlphaXRGB, canvas, &texture.description, kWhite, 0.5, 0.5);
        EXPECT_EQ(canvas.at(1, 1), 0xFF000000u | c.expected) << c.colour << " over " << c.dest;
    }
}

TEST(XrgbFillers, PremultipliedCompositionAddsTheSample)
{
    // Alpha 129 and colour 128 sampled at a texel centre: A = 128, P = 64.
    Uniform texture(0x81808080);
    Canvas canvas(4, 4, 0x00FFFFFF);
    FillConstant(FillTriTexAlphaLinearXRGB, canvas, &texture.description, kWhite, 1.5, 1.5);
    EXPECT_EQ(canvas.at(1, 1), 0xFFBEBEBEu);
}

TEST(XrgbFillers, OpaqueTextureMembersComposeEvenAtAlphaZero)
{
    Uniform texture(0xFF808080);
    const TriangleFiller fillers[] = {FillTriTexTintXRGB, FillTriTexVColorXRGB, FillTriTexVColorTintXRGB};
    for (TriangleFiller filler : fillers) {
        Canvas canvas(4, 4, 0x00FF0100);
        FillConstant(filler, canvas, &texture.description, {0, 255, 255, 255}, 0.5, 0.5, 0x01FFFFFF);
        EXPECT_EQ(canvas.at(1, 1), 0xFFFE0000u);
    }
}

TEST(XrgbFillers, UntexturedAlphaTestsMatchTheArgbBank)
{
    struct Case {
        std::uint32_t color;
        std::uint32_t expected; // over 0x00FFFFFF
    };
    const Case cases[] = {
        {0x08000000, 0x00FFFFFF}, // 8.0: unchanged, top byte kept
        {0xF0000000, 0xFF0E0E0E}, // 240.0: composed with A = 240
        {0xF1000000, 0xFF000000}, // above: opaque
    };
    for (const Case& c : cases) {
        Canvas canvas(4, 4, 0x00FFFFFF);
        FillConstant(FillTriVColorXRGB, canvas, nullptr, kWhite, 0, 0, c.color);
        EXPECT_EQ(canvas.at(1, 1), c.expected) << std::hex << c.color;
    }
}

} // namespace triangle_fill_test
