// Textured triangle lists: one pass for an image in one texture, clipped
// and regrouped per piece for an image in several, untextured without an
// image, and placed by the 3-D transforms in the list flavour.

#include <algorithm>
#include <array>
#include <utility>

#include "support/framework/d3d_interface/d3ddraw_fixture.h"

namespace d3ddraw_triangles_test {

using namespace d3ddraw_test;

namespace {

// The tests build their input as plain vertex triples, hand it to the drawing calls through Data,
// and judge the result twice: by the recorded triangle lists, which show batching, textures and
// states, and in several tests also by pixels of the presented frame.
class D3dTriangles : public D3dDrawTest {
protected:
    struct Triangle {
        Kiln::TriangleVertex v[3];
    };
    // Data reinterprets an array of Triangle as an array of TexturedTriangle, so both must have
    // the same size. Otherwise every triangle after the first would be read from the wrong offset.
    static_assert(sizeof(Triangle) == sizeof(Kiln::TexturedTriangle));

    // Both texture coordinate sets get the same values, so a test can tell whether the second set
    // was passed on or zeroed. z is not set here; a test that depends on depth has to fill it in.
    // A colour of 0 makes the vertex take the draw colour.
    static Kiln::TriangleVertex V(float x, float y, float u, float v, std::uint32_t color = 0)
    {
        Kiln::TriangleVertex out;
        out.x = x;
        out.y = y;
        out.u = out.u2 = u;
        out.v = out.v2 = v;
        out.color = color;
        return out;
    }

    // Two triangles covering a screen rectangle with a texture rectangle.
    static void AddQuad(std::vector<Triangle>& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                        float v1, std::uint32_t color = 0)
    {
        // The two triangles share the diagonal from (x0, y0) to (x1, y1) and run in the same
        // winding. Each call therefore adds two triangles, which is why the counts passed to the
        // drawing calls are twice the number of quads.
        out.push_back({{V(x0, y0, u0, v0, color), V(x1, y0, u1, v0, color), V(x1, y1, u1, v1, color)}});
        out.push_back({{V(x0, y0, u0, v0, color), V(x1, y1, u1, v1, color), V(x0, y1, u0, v1, color)}});
    }

    // The pointer carries no length and is valid only until the vector grows, so callers take it
    // after the last AddQuad and pass the triangle count themselves.
    static const Kiln::TexturedTriangle* Data(const std::vector<Triangle>& triangles)
    {
        return reinterpret_cast<const Kiln::TexturedTriangle*>(triangles.data());
    }

    // Keeps the recorded order, so an index into the result is the order of drawing. Other
    // primitive types are left out.
    std::vector<DrawnCall> TriangleLists() const
    {
        std::vector<DrawnCall> out;
        for (const DrawnCall& c : recorder->calls)
            if (c.type == d3d9::pt_triangle_list)
                out.push_back(c);
        return out;
    }
};

TEST_F(D3dTriangles, ManyTrianglesOfOneTextureGoInBatchesOfAHundred)
{
    StartScreen();
    auto image = MakeImage(16, 16, kGreen);
    std::vector<Triangle> triangles;
    // 125 quads make 250 triangles, which gives two full batches of 100 and a last one of 50.
    for (int i = 0; i < 125; ++i)
        AddQuad(triangles, 10, 10, 20, 20, 0, 0, 1, 1);
    Calls().clear();
    {
        Kiln::ImageGraphics g(d3d->GetScreenImage());
        g.DrawTrianglesTex(image.get(), Data(triangles), 250);
    }
    const std::vector<DrawnCall> lists = TriangleLists();
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].primitives, 100u);
    EXPECT_EQ(lists[1].primitives, 100u);
    EXPECT_EQ(lists[2].primitives, 50u);
    for (const DrawnCall& c : lists) {
        EXPECT_EQ(c.fvf, _D3DTLVERTEX::fvf);
        EXPECT_NE(c.texture0, nullptr);
    }
    EXPECT_TRUE(image->mDrawn);
}

TEST_F(D3dTriangles, VertexColoursOfZeroTakeTheDrawColourAndOthersAreKept)
{
    StartScreen();
    auto image = MakeImage(16, 16, kWhite);
    std::vector<Triangle> triangles;
    // Only a colour that is 0 as a whole is replaced. The second vertex has zero alpha but a
    // nonzero value, so it has to come through unchanged.
    triangles.push_back({{V(10, 10, 0, 0, 0), V(20, 10, 1, 0, 0x00FFFFFF), V(20, 20, 1, 1, 0xFF102030)}});
    Calls().clear();
    {
        Kiln::ImageGraphics g(d3d->GetScreenImage());
        g.SetColorizeImages(true);
        g.SetColor(Kiln::Color(1, 2, 3, 200));
        g.Translate(5, 7);
        g.DrawTrianglesTex(image.get(), Data(triangles), 1);
    }
    const std::vector<DrawnCall> lists = TriangleLists();
    ASSERT_EQ(lists.size(), 1u);
    ASSERT_EQ(lists[0].screenVertices.size(), 3u);
    // Alpha 200 is 0xC8, so the draw colour (1, 2, 3, 200) packs to 0xC8010203.
    EXPECT_EQ(lists[0].screenVertices[0].diffuse, 0xC8010203u);
    EXPECT_EQ(lists[0].screenVertices[1].diffuse, 0x00FFFFFFu);
    EXPECT_EQ(lists[0].screenVertices[2].diffuse, 0xFF102030u);
    // The Graphics' translation is the screen offset.
    EXPECT_FLOAT_EQ(lists[0].screenVertices[0].x, 15.0f);
    EXPECT_FLOAT_EQ(lists[0].screenVertices[0].y, 17.0f);
    EXPECT_FLOAT_EQ(lists[0].screenVertices[2].tu, 1.0f);
    // With an image in one texture the second coordinate set is kept: v was 1, and V copied it
    // into v2.
    EXPECT_FLOAT_EQ(lists[0].screenVertices[2].tv2, 1.0f);
}

// A premultiplied image (a render target, such as the game's picture of the
// screen) drawn through vertices of a translucent white of their own blends
// by that alpha, as it does in a draw colour of that alpha: its colour is
// not added whole over what lies beneath. In opaque white it blends with
// source one.
TEST_F(D3dTriangles, APremultipliedImageInTranslucentVertexColoursBlendsByTheirAlpha)
{
    StartScreen();
    ClearScreen(Kiln::Color(0, 0, 255));
    auto image = MakeImage(16, 16, kRed);
    image->SetPremultipliedAlpha(true);
    // The same image is drawn three ways: in translucent white, in opaque white, and with colour
    // 0, which falls back to the draw colour.
    std::vector<Triangle> translucent, opaque, taking;
    AddQuad(translucent, 10, 10, 30, 30, 0, 0, 1, 1, 0x80FFFFFF);
    AddQuad(opaque, 40, 10, 60, 30, 0, 0, 1, 1, 0xFFFFFFFF);
    AddQuad(taking, 70, 10, 90, 30, 0, 0, 1, 1, 0);
    Calls().clear();
    {
        Kiln::ImageGraphics g(d3d->GetScreenImage());
        g.DrawTrianglesTex(image.get(), Data(translucent), 2);
        g.DrawTrianglesTex(image.get(), Data(opaque), 2);
        g.DrawTrianglesTex(image.get(), Data(taking), 2);
    }
    const std::vector<DrawnCall> lists = TriangleLists();
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].srcBlend, static_cast<std::uint32_t>(d3d9::blend_src_alpha));
    EXPECT_EQ(lists[1].srcBlend, static_cast<std::uint32_t>(d3d9::blend_one));
    EXPECT_EQ(lists[2].srcBlend, static_cast<std::uint32_t>(d3d9::blend_one)) << "the draw colour, opaque white";
    const d3d9::frame f = Present();
    const std::uint32_t half = Rgb(f, 20, 20);
    // Alpha 0x80 is 128/255, about 0.502. Red gives 255 * 0.502 = 128 and the blue beneath keeps
    // 255 * 0.498 = 127. With source one, red would have stayed at 255.
    EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 128, 2) << std::hex << half;
    EXPECT_NEAR(static_cast<int>(half & 0xFF), 127, 2) << std::hex << half;
    EXPECT_EQ(Rgb(f, 50, 20), 0xFF0000u);
    EXPECT_EQ(Rgb(f, 80, 20), 0xFF0000u);
}

TEST_F(D3dTriangles, TrianglesAcrossPiecesAreSplitAndDrawnWithEachPiecesTexture)
{
    d3d9::configure(PowerOfTwoMachine());
    StartScreen(400, 120, 400, 120);
    ClearScreen(Kiln::Color(0, 0, 0));
    // Pieces of 256 and 64 (holding 44): red up to 256, green after.
    auto image = MakeSplitImage(300, 100, 256, kRed, kGreen);
    std::vector<Triangle> triangles;
    // The quad is 100 pixels wide for 100 texels and 80 high for 80, so a texel covers exactly one
    // pixel and the seam at texel 256 falls on screen x 256.
    AddQuad(triangles, 200, 10, 300, 90, 200.0f / 300.0f, 0.1f, 1.0f, 0.9f);
    Calls().clear();
    {
        Kiln::ImageGraphics g(d3d->GetScreenImage());
        // Without filtering, the pixels near the seam keep pure red or green and can be compared
        // exactly.
        g.SetLinearBlend(false);
        g.DrawTrianglesTex(image.get(), Data(triangles), 2);
    }
    const std::vector<DrawnCall> lists = TriangleLists();
    // Both triangles cross the seam, yet there are two calls and not four: the clipped parts are
    // grouped by piece, and each group goes out in one list.
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_NE(lists[0].texture0, lists[1].texture0);
    // u 200/300 .. 1 is 0.78125 .. 1.171875 pieces: the first piece from
    // 0.78125 to its edge, the last one (64 texels, 44 used) from 0 to 44/64.
    const auto range = [](const DrawnCall& c) {
        // The start values lie outside the coordinates expected here, so the first vertex replaces
        // both.
        float lo = 10.0f;
        float hi = -10.0f;
        for (const _D3DTLVERTEX& v : c.screenVertices) {
            lo = std::min(lo, v.tu);
            hi = std::max(hi, v.tu);
        }
        return std::pair<float, float>(lo, hi);
    };
    EXPECT_NEAR(range(lists[0]).first, 0.78125f, 1e-4f);
    EXPECT_NEAR(range(lists[0]).second, 1.0f, 1e-4f);
    EXPECT_NEAR(range(lists[1]).first, 0.0f, 1e-4f);
    // The right edge is 300/256 = 1.171875 pieces, which is 0.171875 * 256 = 44 texels into the
    // last piece, or 44/64 = 0.6875 of its 64-texel texture.
    EXPECT_NEAR(range(lists[1]).second, 44.0f / 64.0f, 1e-4f);
    for (const DrawnCall& c : lists) {
        for (const _D3DTLVERTEX& v : c.screenVertices) {
            // Rebased into the piece and clipped to it; no mask coordinates.
            EXPECT_GE(v.tu, -0.0001f);
            EXPECT_LE(v.tu, 1.0001f);
            EXPECT_EQ(v.tu2, 0.0f);
            EXPECT_EQ(v.tv2, 0.0f);
        }
    }
    const d3d9::frame f = Present();
    EXPECT_EQ(Rgb(f, 210, 50), kRed & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 250, 20), kRed & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 262, 50), kGreen & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 295, 80), kGreen & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 305, 50), 0u);
}

TEST_F(D3dTriangles, APieceWithMoreTrianglesThanOneLockHoldsIsDrawnInChunks)
{
    d3d9::configure(PowerOfTwoMachine());
    StartScreen(400, 120, 400, 120);
    auto image = MakeSplitImage(300, 100, 256, kRed, kGreen);
    // 25000 triangles in the first piece: 75000 vertices.
    std::vector<Triangle> triangles;
    // u from 0.1 to 0.2 is texel 30 to 60 of 300, well inside the first piece. Nothing is clipped,
    // so the number of triangles drawn must equal the number passed in.
    for (int i = 0; i < 12500; ++i)
        AddQuad(triangles, 10, 10, 12, 12, 0.1f, 0.1f, 0.2f, 0.2f);
    Calls().clear();
    {
        Kiln::ImageGraphics g(d3d->GetScreenImage());
        g.DrawTrianglesTex(image.get(), Data(triangles), 25000);
    }
    const std::vector<DrawnCall> lists = TriangleLists();
    ASSERT_GE(lists.size(), 2u);
    std::uint32_t drawn = 0;
    for (const DrawnCall& c : lists) {
        EXPECT_EQ(c.texture0, lists[0].texture0);
        // 65534 / 3 is 21844 whole triangles, so 25000 need at least two calls. The exact chunk
        // size is left open.
        EXPECT_LE(c.primitives, 65534u / 3);
        drawn += c.primitives;
    }
    // The sum shows that no triangle is lost or drawn twice where one chunk ends and the next
    // begins.
    EXPECT_EQ(drawn, 25000u);
}

TEST_F(D3dTriangles, TheDeveloperToggleDrawsWireframeUntilTheNextFrame)
{
    StartScreen();
    auto image = MakeImage(16, 16, kGreen);
    std::vector<Triangle> triangles;
    AddQuad(triangles, 10, 10, 40, 40, 0, 0, 1, 1);
    app->mWireframe = true;
    Calls().clear();
    {
        Kiln::ImageGraphics g(d3d->GetScreenImage());
        g.DrawTrianglesTex(image.get(), Data(triangles), 2);
        g.SetColor(Kiln::Color(255, 0, 0));
        g.FillRect(50, 50, 4, 4);
    }
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[0].fillMode, static_cast<std::uint32_t>(d3d9::fill_wireframe));
    // The mode holds for the whole frame, so the untextured fill is in wireframe too.
    EXPECT_EQ(Calls()[1].fillMode, static_cast<std::uint32_t>(d3d9::fill_wireframe));
    // The frame is ended before the toggle is cleared, so that the fill below belongs to a new
    // frame and has to be solid.
    Present();

    app->mWireframe = false;
    Calls().clear();
    {
        Kiln::ImageGraphics g(d3d->GetScreenImage());
        g.SetColor(Kiln::Color(255, 0, 0));
        g.FillRect(50, 50, 4, 4);
    }
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].fillMode, static_cast<std::uint32_t>(d3d9::fill_solid));
}

TEST_F(D3dTriangles, TrianglesWithoutASourceImageAreDrawnUntextured)
{
    Kiln::D3dScreenImage& screen = StartScreen();
    ClearScreen(Kiln::Color(0, 0, 0));
    std::vector<Triangle> triangles;
    AddQuad(triangles, 10, 10, 30, 30, 0, 0, 1, 1, 0xFF0000FF);
    Calls().clear();
    {
        Kiln::ImageGraphics g(&screen);
        screen.BltTexturedTriangles(nullptr, Data(triangles), 2, g.GetClipRect(), Kiln::Color::White, 0, 0.0f, 0.0f, false);
        // The list call takes an array of pointers to triangles. The 2 passed with it counts the
        // triangles behind the single entry, not the entries.
        const Kiln::TexturedTriangle* list[1] = {Data(triangles)};
        screen.BltTexturedTriangleList(nullptr, list, 2, g.GetClipRect(), Kiln::Color::White, 0, 0.0f, 0.0f, false);
    }
    const std::vector<DrawnCall> lists = TriangleLists();
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0].texture0, nullptr);
    EXPECT_EQ(lists[1].texture0, nullptr);
    const d3d9::frame f = Present();
    EXPECT_EQ(Rgb(f, 20, 20), 0x0000FFu);
    EXPECT_EQ(Rgb(f, 35, 20), 0u);
}

TEST_F(D3dTriangles, ListTrianglesArePlacedByTheGraphicsTransforms)
{
    StartScreen(160, 120, 160, 120);
    ClearScreen(Kiln::Color(0, 0, 0));
    auto image = MakeImage(16, 16, kGreen);
    // Identity transforms: clip space, the left half of the screen.
    std::vector<Triangle> triangles;
    // Clip space has y pointing up, so y runs from 1 at the top to -1 at the bottom. x from -1 to
    // 0 covers pixels 0 to 80 of 160.
    AddQuad(triangles, -1.0f, 1.0f, 0.0f, -1.0f, 0, 0, 1, 1);
    for (Triangle& t : triangles)
        for (Kiln::TriangleVertex& v : t.v)
            v.z = 0.5f;
    const Kiln::TexturedTriangle* list[1] = {Data(triangles)};
    Calls().clear();
    {
        Kiln::ImageGraphics g(d3d->GetScreenImage());
        g.DrawTrianglesTexList(image.get(), list, 2);
    }
    const std::vector<DrawnCall> lists = TriangleLists();
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].fvf, _D3DVERTEX::fvf);
    ASSERT_EQ(lists[0].vertices.size(), 6u);
    // The position reaches the device untransformed, unlike the screen coordinates of the plain
    // triangle call; the device's transforms place it.
    EXPECT_FLOAT_EQ(lists[0].vertices[0].x, -1.0f);
    EXPECT_EQ(lists[0].stage0TransformFlags, static_cast<std::uint32_t>(d3d9::ttff_count3));
    // Switched off again afterwards.
    EXPECT_EQ(Device().texture_stage_state(0, d3d9::tss_texture_transform_flags), 0u);

    const d3d9::frame f = Present();
    EXPECT_EQ(Rgb(f, 40, 60), kGreen & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 2, 2), kGreen & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 120, 60), 0u);
}

TEST_F(D3dTriangles, ASubImageMapsTheTrianglesOntoItsRectangleOfTheAtlas)
{
    Kiln::D3dScreenImage& screen = StartScreen();
    ClearScreen(Kiln::Color(0, 0, 0));
    std::shared_ptr<Kiln::MemoryImage> atlas = MakeQuarterAtlas();
    Kiln::MemoryImage sub;
    // The sub-image is the 4 x 4 square at (4, 0) of the atlas and shares its pixels, so drawing
    // it marks the atlas as drawn.
    sub.SetLink(atlas, Kiln::IntRect(4, 0, 4, 4));
    std::vector<Triangle> triangles;
    AddQuad(triangles, 10, 10, 50, 50, 0, 0, 1, 1);
    Calls().clear();
    {
        Kiln::ImageGraphics g(&screen);
        // Each texel is magnified to 10 pixels. Filtering would mix in the neighbouring quarters
        // along the edges, where the pixels below are read.
        g.SetLinearBlend(false);
        g.DrawTrianglesTex(&sub, Data(triangles), 2);
    }
    EXPECT_TRUE(atlas->mDrawn);
    const std::vector<DrawnCall> lists = TriangleLists();
    ASSERT_EQ(lists.size(), 1u);
    // The atlas is 8 texels wide, so u 0 becomes 4/8 = 0.5 and u 1 becomes 8/8 = 1. v 1 becomes
    // 4/8 = 0.5, because the square starts at the top.
    EXPECT_FLOAT_EQ(lists[0].screenVertices[0].tu, 0.5f);
    EXPECT_FLOAT_EQ(lists[0].screenVertices[1].tu, 1.0f);
    EXPECT_FLOAT_EQ(lists[0].screenVertices[2].tv, 0.5f);
    const d3d9::frame f = Present();
    EXPECT_EQ(Rgb(f, 11, 11), kGreen & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 48, 48), kGreen & 0xFFFFFF);
}

} // namespace

} // namespace d3ddraw_triangles_test
