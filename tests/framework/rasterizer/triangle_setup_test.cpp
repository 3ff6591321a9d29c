// The rasteriser's entry: strips, clipping, conversion to fixed point and
// the choice of filler.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "support/framework/rasterizer/RasterTestUtil.h"

namespace triangle_setup_test {

using raster_test::Canvas;
using raster_test::Coverage;
using namespace Kiln;

namespace {

// One filler call as a recording filler saw it.
struct Call {
    int index;
    // Positions and texture coordinates are in 16.16 fixed point, and the colour channels are
    // bytes shifted left by 16.
    TriFillVertex v[3];
    const TriFillTexture* texture;
    TriFillTint tint;
};
// The fillers are plain function pointers without a context argument, so the recorders can report
// only through a global. Calls accumulate until a test or SetUp clears them.
std::vector<Call> gCalls;

template <int I>
void Record(const TriFillVertex* v, std::uint32_t*, int, const TriFillTexture* texture, const TriFillTint* tint)
{
    gCalls.push_back({I, {v[0], v[1], v[2]}, texture, *tint});
}

// The fold expression expands into one assignment per index, since a template argument cannot come
// from a run-time loop.
template <int... I>
void InstallRecorders(std::integer_sequence<int, I...>)
{
    ((TriangleFillerTable[I] = Record<I>), ...);
}

// Every table entry records its calls while a test runs.
class RecordingFillers : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallRecorders(std::make_integer_sequence<int, 64>());
        gCalls.clear();
    }
    // The table is global, so the real fillers must go back in or later tests would record instead
    // of draw.
    void TearDown() override { InitTriangleFillers(); }
};

// The fillers themselves.
class RealFillers : public ::testing::Test {
protected:
    void SetUp() override { InitTriangleFillers(); }
};

// The colour comes before u and v here because most tests set only position and colour.
// SoftTriVertex itself holds it last.
SoftTriVertex V(float x, float y, std::uint32_t color = 0xFFFFFFFF, float u = 0, float v = 0) { return {x, y, u, v, color}; }

std::unique_ptr<MemoryImage> Texture(std::uint32_t value, int w = 4, int h = 4)
{
    auto image = std::make_unique<MemoryImage>(nullptr);
    // The width is widened before multiplying, so the product is computed in size_t.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h, value);
    image->SetBits(pixels.data(), w, h);
    return image;
}

// Every triangle with finite positions that is drawn with this clip lies inside it, so its
// vertices reach the recorder uncut and one triangle makes one call.
const IntRect kClip(0, 0, 100, 100);

// The vertices of a call as pixel positions (x, y) in call order.
std::vector<std::pair<double, double>> Positions(const Call& call)
{
    std::vector<std::pair<double, double>> out;
    // Dividing by 65536 undoes the fixed-point conversion. The strip's whole-number positions come
    // back exactly, so they can be compared with ==.
    for (const TriFillVertex& v : call.v)
        out.emplace_back(v.x / 65536.0, v.y / 65536.0);
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Strips and dispatch

TEST_F(RecordingFillers, AStripIsSplitWithAlternatingWinding)
{
    const SoftTriVertex strip[5] = {V(0, 0), V(10, 0), V(0, 10), V(10, 10), V(0, 20)};
    Canvas canvas(100, 100);
    // Two vertices do not make a triangle, so this must return without a filler call.
    DrawSoftwareTriangle(strip, 2, nullptr, Color::White, 0, kClip, canvas.bits(), canvas.pitch, 0x8888, false, true);
    EXPECT_TRUE(gCalls.empty());

    // A strip of n vertices gives n - 2 triangles, here 0-1-2 and 1-3-2. The second swaps its last
    // two vertices, which keeps both turning the same way.
    DrawSoftwareTriangle(strip, 4, nullptr, Color::White, 0, kClip, canvas.bits(), canvas.pitch, 0x8888, false, true);
    ASSERT_EQ(gCalls.size(), 2u);
    using P = std::vector<std::pair<double, double>>;
    EXPECT_EQ(Positions(gCalls[0]), (P{{0, 0}, {10, 0}, {0, 10}}));
    EXPECT_EQ(Positions(gCalls[1]), (P{{10, 0}, {10, 10}, {0, 10}}));

    gCalls.clear();
    DrawSoftwareTriangle(strip, 5, nullptr, Color::White, 0, kClip, canvas.bits(), canvas.pitch, 0x8888, false, true);
    ASSERT_EQ(gCalls.size(), 3u);
    // The third triangle takes its vertices in strip order again, as 2-3-4. Only every second
    // triangle is swapped.
    EXPECT_EQ(Positions(gCalls[2]), (P{{0, 10}, {10, 10}, {0, 20}}));
}

TEST_F(RecordingFillers, NonZeroDrawModesDrawNothing)
{
    auto texture = Texture(0xFFFFFFFF);
    const SoftTriVertex tri[3] = {V(0, 0, 0xFFFFFFFF, 0, 0), V(10, 0, 0xFFFFFFFF, 1, 0), V(0, 10, 0xFFFFFFFF, 0, 1)};
    Canvas canvas(100, 100);
    // A negative mode is rejected like a positive one, so 0 is the only one of these values that
    // draws.
    for (int mode : {1, 2, -1})
        DrawSoftwareTriangle(tri, 3, texture.get(), Color::White, mode, kClip, canvas.bits(), canvas.pitch, 0x8888, false,
                             false);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(RecordingFillers, TheFeaturesFormTheFillerIndex)
{
    auto opaque = Texture(0xFF808080);
    auto translucent = Texture(0x80808080);
    auto transparent = Texture(0x00808080);
    auto fixedOpaque = Texture(0x80808080);
    // The texels have alpha 128, but the forced flags make the image count as opaque.
    fixedOpaque->ForceAlphaFlags(false, false);
    struct Case {
        const char* name;
        MemoryImage* texture;
        Color tint;
        int format;
        bool linear;
        bool colors;
        // The index is a sum of features: 1 linear, 2 tinted, 4 vertex colours, 8 texture with
        // alpha, 16 textured and 32 XRGB. An alpha texture drawn to XRGB gives 32 + 16 + 8 = 56.
        int index;
    };
    // An opaque texture with linear sampling gives 25 = 16 + 8 + 1, so filtering selects the alpha
    // member even for opaque texels. A tint counts as soon as one of its four channels is not 255.
    const Case cases[] = {
        {"nothing", nullptr, Color::White, 0x8888, false, false, 0},
        {"nothing, tinted and linear", nullptr, Color(1, 2, 3, 4), 0x8888, true, false, 3},
        {"vertex colours", nullptr, Color::White, 0x8888, false, true, 4},
        {"vertex colours, linear", nullptr, Color::White, 0x8888, true, true, 5},
        {"vertex colours, tinted", nullptr, Color(255, 255, 255, 254), 0x8888, false, true, 6},
        {"opaque texture", opaque.get(), Color::White, 0x8888, false, false, 16},
        {"opaque texture, tinted", opaque.get(), Color(255, 254, 255, 255), 0x8888, false, false, 18},
        {"opaque texture, linear", opaque.get(), Color::White, 0x8888, true, false, 25},
        {"translucent texture", translucent.get(), Color::White, 0x8888, false, false, 24},
        {"transparent texture, colours", transparent.get(), Color::White, 0x8888, false, true, 28},
        {"fixed flags win", fixedOpaque.get(), Color::White, 0x8888, false, false, 16},
        {"everything", translucent.get(), Color(1, 2, 3, 4), 0x8888, true, true, 31},
        {"XRGB with an alpha texture", translucent.get(), Color::White, 0x888, false, false, 56},
        {"XRGB vertex colours", nullptr, Color::White, 0x888, false, true, 36},
        {"other formats are ARGB", opaque.get(), Color::White, 0x1234, false, false, 16},
    };
    const SoftTriVertex tri[3] = {V(0, 0), V(10, 0), V(0, 10)};
    for (const Case& c : cases) {
        gCalls.clear();
        Canvas canvas(100, 100);
        DrawSoftwareTriangle(tri, 3, c.texture, c.tint, 0, kClip, canvas.bits(), canvas.pitch, c.format, c.linear, c.colors);
        // This is an ASSERT because the next line reads gCalls[0], which does not exist if nothing
        // was called.
        ASSERT_EQ(gCalls.size(), 1u) << c.name;
        EXPECT_EQ(gCalls[0].index, c.index) << c.name;
    }
}

TEST_F(RecordingFillers, VerticesAreConvertedToFixedPoint)
{
    // Width and height differ so that exchanging the scales of u and v would show in the results.
    auto texture = Texture(0xFFFFFFFF, 3, 5);
    const SoftTriVertex tri[3] = {V(1.5f, 2.25f, 0x80402010, 0.5f, 0.25f), V(10.0f, 2.0f, 0xFF00FF00, 1.0f, 0.0f),
                                  V(1.0f, 9.75f, 0x01020304, 0.1f, 1.0f)};
    Canvas canvas(100, 100);
    DrawSoftwareTriangle(tri, 3, texture.get(), Color(10, 20, 30, 40), 0, kClip, canvas.bits(), canvas.pitch, 0x8888, false,
                         true);
    ASSERT_EQ(gCalls.size(), 1u);
    const TriFillVertex& a = gCalls[0].v[0];
    // 1.5 * 65536 = 98304, and likewise 2.25 * 65536 = 147456 for y.
    EXPECT_EQ(a.x, 98304);
    EXPECT_EQ(a.y, 147456);
    // A colour byte becomes the whole part of the fixed-point value, with a fraction of 0.
    EXPECT_EQ(a.alpha, 0x80 << 16);
    EXPECT_EQ(a.red, 0x40 << 16);
    EXPECT_EQ(a.green, 0x20 << 16);
    EXPECT_EQ(a.blue, 0x10 << 16);
    EXPECT_EQ(a.u, 98304); // 0.5 x 3 texels
    EXPECT_EQ(a.v, 81920); // 0.25 x 5 texels
    const TriFillVertex& c = gCalls[0].v[2];
    // The product is about 19660.8 and is truncated to 19660, not rounded up.
    EXPECT_EQ(c.u, static_cast<std::int32_t>(0.1f * 3.0f * 65536.0f));
    // A coordinate of 1.0 becomes 5.0, one past the last texel row. Setup passes it on as it is,
    // and holding the sample inside the texture is left to the filler.
    EXPECT_EQ(c.v, 5 * 65536);
    ASSERT_NE(gCalls[0].texture, nullptr);
    EXPECT_EQ(gCalls[0].texture->width, 3);
    EXPECT_EQ(gCalls[0].texture->texelCount, 15);
    // Color takes its arguments as red, green, blue, alpha, so the fourth one arrives here.
    EXPECT_EQ(gCalls[0].tint.alpha, 40);
    EXPECT_EQ(gCalls[0].tint.red, 10);
    EXPECT_EQ(gCalls[0].tint.blue, 30);
}

// ---------------------------------------------------------------------------
// Clipping

TEST(TriangleClipping, VerticesOnAnEdgeAreKeptAsTheyAre)
{
    const SoftTriVertex a = V(0, 0), b = V(9, 0), c = V(0, 9);
    ClipPool pool;
    const SoftTriVertex* out[kMaxClipVertices];
    // The box edges belong to the box: b at x = 9 and c at y = 9 count as inside and need no cut.
    EXPECT_EQ(ClipTrianglePolygon(&a, &b, &c, 0, 9, 0, 9, pool, out), 3);
    // Kept vertices are returned as pointers to the caller's own objects, which must therefore
    // outlive the use of out. Only vertices made by a cut take space in the pool.
    EXPECT_EQ(out[0], &a);
    EXPECT_EQ(out[1], &b);
    EXPECT_EQ(out[2], &c);
    // The list ends with a null pointer after the last vertex, so out needs room for one more
    // entry than the count.
    EXPECT_EQ(out[3], nullptr);
    EXPECT_EQ(pool.used, 0);
}

TEST(TriangleClipping, ACornerBeyondTwoEdgesMakesAPentagon)
{
    // c lies beyond the right and the bottom edge; the box corner (9, 9)
    // lies inside the triangle.
    const SoftTriVertex a = V(2, 5), b = V(5, 2), c = V(20, 20);
    ClipPool pool;
    const SoftTriVertex* out[kMaxClipVertices];
    ASSERT_EQ(ClipTrianglePolygon(&a, &b, &c, 0, 9, 0, 9, pool, out), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_GE(out[i]->x, 0.0f);
        EXPECT_LE(out[i]->x, 9.0f);
        EXPECT_GE(out[i]->y, 0.0f);
        EXPECT_LE(out[i]->y, 9.0f);
    }
    EXPECT_EQ(out[5], nullptr);
}

TEST(TriangleClipping, TrianglesOutsideTheBoxVanish)
{
    // This triangle lies wholly beyond the right edge and the next one wholly above the top edge.
    // Both must come back as 0 vertices, not as a polygon squeezed onto the edge.
    const SoftTriVertex a = V(20, 0), b = V(30, 0), c = V(20, 9);
    ClipPool pool;
    const SoftTriVertex* out[kMaxClipVertices];
    EXPECT_EQ(ClipTrianglePolygon(&a, &b, &c, 0, 9, 0, 9, pool, out), 0);
    const SoftTriVertex d = V(0, -20), e = V(9, -20), f = V(0, -1);
    EXPECT_EQ(ClipTrianglePolygon(&d, &e, &f, 0, 9, 0, 9, pool, out), 0);
}

TEST(TriangleClipping, IntersectionsInterpolateFromTheOutsideVertex)
{
    // The left edge halfway between x = -10 and x = 10: t = 0.5 from the
    // outside vertex, colour bytes truncated (127, not 128).
    const SoftTriVertex outside = V(-10, 0, 0x00000000, 0.0f, 1.0f), inside = V(10, 0, 0xFFFFFFFF, 1.0f, 0.0f),
                        third = V(10, 10, 0xFFFFFFFF);
    ClipPool pool;
    const SoftTriVertex* out[kMaxClipVertices];
    // The edge x = 0 cuts two sides, at (0, 0) and at (0, 5). One vertex is lost and two are
    // gained, which makes four.
    ASSERT_EQ(ClipTrianglePolygon(&outside, &inside, &third, 0, 99, 0, 99, pool, out), 4);
    const SoftTriVertex* made = nullptr;
    // The cut on the lower side of the list is found by its y of 0. The kept vertex has y = 0 too
    // and is told apart by its address, which works because kept vertices are not copied.
    for (int i = 0; i < 4; ++i)
        if (out[i]->y == 0.0f && out[i] != &inside)
            made = out[i];
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->x, 0.0f);
    EXPECT_EQ(made->u, 0.5f);
    EXPECT_EQ(made->v, 0.5f);
    // Each byte is 255 * 0.5 = 127.5, cut down to 127, or 0x7F. Alpha is interpolated in the same
    // way as the colours.
    EXPECT_EQ(made->color, 0x7F7F7F7Fu);
}

TEST_F(RecordingFillers, ClippedPolygonsAreFannedFromTheirFirstVertex)
{
    const SoftTriVertex tri[3] = {V(2, 5), V(5, 2), V(20, 20)};
    Canvas canvas(100, 100);
    // A clip ten pixels wide and high gives the clipper a box from 0 to 9, so this is the pentagon
    // of the earlier test.
    DrawSoftwareTriangle(tri, 3, nullptr, Color::White, 0, IntRect(0, 0, 10, 10), canvas.bits(), canvas.pitch, 0x8888, false,
                         true);
    // A polygon of n vertices is drawn as n - 2 triangles, here 0-1-2, 0-2-3 and 0-3-4.
    ASSERT_EQ(gCalls.size(), 3u);
    for (const Call& call : gCalls) {
        EXPECT_EQ(call.v[0].x, gCalls[0].v[0].x);
        EXPECT_EQ(call.v[0].y, gCalls[0].v[0].y);
    }
    // Each fan triangle starts its outer side where the previous one ended, so the two share an
    // edge and leave no gap.
    EXPECT_EQ(gCalls[1].v[1].x, gCalls[0].v[2].x);
    EXPECT_EQ(gCalls[2].v[1].x, gCalls[1].v[2].x);
}

TEST_F(RecordingFillers, PositionsThatAreNotNumbersDrawNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN compares false with everything, so a test for lying beyond an edge would not drop it. An
    // infinite position makes the cut ratio infinity divided by infinity, which is NaN again.
    const SoftTriVertex cases[][3] = {
        {V(nan, 0), V(10, 0), V(0, 10)},
        {V(0, 0), V(10, nan), V(0, 10)},
        {V(-inf, 0), V(10, 0), V(0, 10)},
    };
    Canvas canvas(100, 100);
    for (const auto& tri : cases)
        DrawSoftwareTriangle(tri, 3, nullptr, Color::White, 0, kClip, canvas.bits(), canvas.pitch, 0x8888, false, true);
    EXPECT_TRUE(gCalls.empty());
}

// ---------------------------------------------------------------------------
// Pixels

TEST_F(RealFillers, ATriangleOverTheWholeClipLeavesItsLastColumnAndRow)
{
    Canvas canvas(12, 10);
    // The long side runs along x + y = 150, far from the clip, so the clipped shape is the whole
    // clip box.
    const SoftTriVertex tri[3] = {V(-50, -50), V(200, -50), V(-50, 200)};
    // The clip covers columns 2 to 7 and rows 3 to 7. The polygon ends at 7 in both directions,
    // and right and bottom edges draw nothing, so columns 2 to 6 and rows 3 to 6 are filled.
    DrawSoftwareTriangle(tri, 3, nullptr, Color::White, 0, IntRect(2, 3, 6, 5), canvas.bits(), canvas.pitch, 0x8888, false,
                         true);
    const std::vector<std::string> expected = {
        "............", "............", "............", "..#####.....", "..#####.....",
        "..#####.....", "..#####.....", "............", "............", "............",
    };
    EXPECT_EQ(Coverage(canvas, 0), expected);
}

TEST_F(RealFillers, HugeAndFarTrianglesStayInsideTheClip)
{
    const std::uint32_t fill = 0x12345678;
    // In 16.16 a 32-bit value reaches just under 32768, so 40000 and 1e9 fit only if clipping
    // comes before conversion. The last two cases are slivers, whose tiny width or height makes
    // the slopes extreme.
    const SoftTriVertex cases[][3] = {
        {V(-1e9f, -1e9f), V(1e9f, -3e8f), V(5, 1e9f)},
        {V(-40000, 5), V(40000, 6), V(7, 40000)},
        {V(3.5f, 2.0f), V(3.5f + 1e-6f, 9.0f), V(3.5f, 9.0f + 1e-6f)},
        {V(0.5f, 3.99999f), V(1e7f, 4.00001f), V(0.5f, 4.00002f)},
    };
    for (const auto& tri : cases) {
        Canvas canvas(40, 30, fill);
        const IntRect clip(5, 4, 20, 15);
        DrawSoftwareTriangle(tri, 3, nullptr, Color::White, 0, clip, canvas.bits(), canvas.pitch, 0x8888, false, true);
        for (int y = 0; y < canvas.height; ++y) {
            for (int x = 0; x < canvas.width; ++x) {
                // The clip includes its first column and row and excludes x + width and y +
                // height. Pixels inside are not checked, as only stray writes matter here.
                if (x < clip.x || y < clip.y || x >= clip.x + clip.width || y >= clip.y + clip.height) {
                    ASSERT_EQ(canvas.at(x, y), fill) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(RealFillers, WithoutTextureOrColoursNothingIsDrawnWhateverTheTint)
{
    Canvas canvas(20, 20);
    const SoftTriVertex tri[3] = {V(0, 0), V(20, 0), V(0, 20)};
    // A tint alone supplies no colour to draw: it only scales a texture or vertex colours.
    for (const Color& tint : {Color::White, Color(1, 2, 3, 4)})
        DrawSoftwareTriangle(tri, 3, nullptr, tint, 0, IntRect(0, 0, 20, 20), canvas.bits(), canvas.pitch, 0x8888, false,
                             false);
    EXPECT_EQ(Coverage(canvas, 0), Coverage(Canvas(20, 20), 0));
}

TEST_F(RealFillers, UntexturedTrianglesIgnoreLinearBlending)
{
    // The alphas differ and the corners are fractional, so interpolated colours and partly covered
    // rows go into the comparison.
    const SoftTriVertex tri[3] = {V(0.3f, 0.2f, 0x80FF0000), V(17.0f, 1.5f, 0xF000FF00), V(2.0f, 18.7f, 0x300000FF)};
    Canvas plain(20, 20, 0xFF404040), linear(20, 20, 0xFF404040);
    DrawSoftwareTriangle(tri, 3, nullptr, Color::White, 0, IntRect(0, 0, 20, 20), plain.bits(), plain.pitch, 0x8888, false,
                         true);
    DrawSoftwareTriangle(tri, 3, nullptr, Color::White, 0, IntRect(0, 0, 20, 20), linear.bits(), linear.pitch, 0x8888, true,
                         true);
    // Linear mode selects another table entry, 5 instead of 4, but with no texture to filter every
    // pixel must match exactly.
    EXPECT_EQ(plain.pixels, linear.pixels);
}

TEST_F(RealFillers, TheTintEntersOnceInEveryFanTriangle)
{
    // A clipped textured triangle with white vertex colours and a grey tint:
    // every drawn pixel is the texel times 127 / 256.
    auto texture = Texture(0xFFC8C8C8);
    Canvas canvas(30, 30, 0xFF000000);
    // The long side runs along x + y = 55, beyond the clip box's far corner (24, 24). The clipped
    // shape is thus a square, drawn as more than one fan triangle.
    const SoftTriVertex tri[3] = {V(-5, -5, 0xFFFFFFFF, 0, 0), V(60, -5, 0xFFFFFFFF, 1, 0), V(-5, 60, 0xFFFFFFFF, 0, 1)};
    DrawSoftwareTriangle(tri, 3, texture.get(), Color(128, 128, 128, 255), 0, IntRect(0, 0, 25, 25), canvas.bits(),
                         canvas.pitch, 0x8888, false, true);
    int drawn = 0;
    for (std::uint32_t p : canvas.pixels) {
        // Pixels that still hold the background were not drawn. A drawn one has 99 in each channel
        // and cannot be mistaken for it.
        if (p == 0xFF000000u)
            continue;
        ++drawn;
        // The factor is 128 * 255 / 256 = 127, and 200 * 127 / 256 = 99. A tint applied twice
        // would give about half of that. Multiplying by 0x010101 copies the value into all three
        // channels.
        EXPECT_EQ(p, 0xFF000000u | (200u * 127 / 256) * 0x010101u);
    }
    // The clip is 25 pixels wide and high, and its last column and row stay empty. A pixel missed
    // along the edge between fan triangles would lower the count.
    EXPECT_EQ(drawn, 24 * 24);
}

} // namespace triangle_setup_test
