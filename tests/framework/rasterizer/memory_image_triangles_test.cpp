// Matrix and textured-triangle blits of memory images, drawn by the
// rasteriser, directly and through the drawing context.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/core/util/AffineTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "support/GraphicsTestUtil.h"
#include "talvo/Exception.h"

namespace memory_image_triangles_test {

using graphics_test::MakeFilled;
using graphics_test::MakeImage;
using graphics_test::PixelAt;
using graphics_test::Pixels;
using Kiln::Color;
using Kiln::IntRect;
using Kiln::Matrix3x3;
using Kiln::MemoryImage;
using Kiln::TexturedTriangle;

namespace {

// The drawer is process-wide state that the blits look up when called, so each fixture test
// installs it first and does not depend on what ran before. There is no teardown, and the
// rasteriser stays installed afterwards.
class MemoryImageTriangles : public ::testing::Test {
protected:
    void SetUp() override { Kiln::InstallSoftwareRasterizer(); }
};

// 4 x 4 opaque texels, all different.
std::vector<std::uint32_t> Checker()
{
    std::vector<std::uint32_t> pixels;
    // Red rises by 16 while green falls by 16 and blue rises by 7, so a texel's value tells its
    // index. For i = 5 the channels are 80, 175 and 35, giving 0xFF50AF23. At i = 15 they are 240,
    // 15 and 105, so no channel spills into its neighbour.
    for (std::uint32_t i = 0; i < 16; ++i)
        pixels.push_back(0xFF000000u | (i * 16) << 16 | (255 - i * 16) << 8 | (i * 7));
    return pixels;
}

// The block of dest from (x, y), width x height.
std::vector<std::uint32_t> Block(MemoryImage& image, int x, int y, int width, int height)
{
    std::vector<std::uint32_t> out;
    // Rows form the outer loop, so the result has the same order as Checker() and the two can be
    // compared directly.
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            out.push_back(PixelAt(image, x + i, y + j));
    return out;
}

// The parameter w is the texture coordinate v, since v already names the vertex. Texture
// coordinates run from 0 to 1 across the source, and positions are in pixels. Leaving out the
// colour stores 0, which counts as no vertex colour as long as the whole triangle has 0.
void Corner(Kiln::TriangleVertex& v, float x, float y, float u, float w, std::uint32_t color = 0)
{
    v.x = x;
    v.y = y;
    v.u = u;
    v.v = w;
    v.color = color;
}

} // namespace

TEST(MemoryImageTrianglesFace, WithoutARasteriserTheBlitsThrow)
{
    // This test is outside the fixture because it needs the drawer to be absent, and it must put
    // the drawer back itself.
    Kiln::SetSoftwareTriangleDrawer(nullptr);
    auto source = MakeImage(4, 4, Checker());
    auto dest = MakeFilled(16, 16, 0xFF000000u);
    Matrix3x3 identity;
    EXPECT_THROW(dest->BltImageMatrix(source.get(), 8, 8, identity, IntRect(0, 0, 16, 16), Color::White, 0,
                                      IntRect(0, 0, 4, 4), false),
                 talvo::Exception);
    // All three corners coincide at (0, 0), so the triangle has no area. The outcome of both calls
    // below depends on the drawer alone and not on any pixels.
    TexturedTriangle tri{};
    EXPECT_THROW(dest->BltTexturedTriangles(source.get(), &tri, 1, IntRect(0, 0, 16, 16), Color::White, 0, 0, 0, false),
                 talvo::Exception);
    // The call that threw is repeated with the same arguments, which ties the exception to the
    // missing drawer.
    Kiln::InstallSoftwareRasterizer();
    EXPECT_NO_THROW(dest->BltTexturedTriangles(source.get(), &tri, 1, IntRect(0, 0, 16, 16), Color::White, 0, 0, 0, false));
}

TEST_F(MemoryImageTriangles, TheIdentityMatrixCentresTheSourceOnThePosition)
{
    auto source = MakeImage(4, 4, Checker());
    auto dest = MakeFilled(16, 16, 0xFF000000u);
    const int changes = dest->GetChangeCount();
    Matrix3x3 identity;
    // The position names the centre: 10 - 4 / 2 = 8, less half a pixel, gives the left edge 7.5.
    // Pixel 8 then samples at 8 - 7.5 = 0.5, the middle of texel 0, so each texel lands on exactly
    // one pixel.
    dest->BltImageMatrix(source.get(), 10.0f, 10.0f, identity, IntRect(0, 0, 16, 16), Color::White, 0, IntRect(0, 0, 4, 4),
                         false);
    // Corners at 7.5 .. 11.5: pixels 8 .. 11 show the texels unchanged.
    EXPECT_EQ(Block(*dest, 8, 8, 4, 4), Checker());
    EXPECT_EQ(PixelAt(*dest, 7, 8), 0xFF000000u);
    EXPECT_EQ(PixelAt(*dest, 12, 8), 0xFF000000u);
    // A blit counts as one change, however many pixels it wrote.
    EXPECT_EQ(dest->GetChangeCount(), changes + 1);
}

TEST_F(MemoryImageTriangles, MatrixBlitsOfSubImagesAndSourceRectangles)
{
    std::shared_ptr<MemoryImage> atlas = MakeImage(8, 4, [] {
        // The left half is magenta and the right half holds the checker texels. A blit that forgot
        // the sub-image's offset of four columns would show magenta.
        std::vector<std::uint32_t> p(32, 0xFFFF00FFu);
        const std::vector<std::uint32_t> c = Checker();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                p[static_cast<std::size_t>(y * 8 + 4 + x)] = c[static_cast<std::size_t>(y * 4 + x)];
        return p;
    }());
    MemoryImage sub(nullptr);
    sub.SetLink(atlas, IntRect(4, 0, 4, 4));
    auto dest = MakeFilled(16, 16, 0xFF000000u);
    Matrix3x3 identity;
    // The source rectangle is relative to the sub-image, not to the atlas. Its 2 x 2 texels
    // centred on 6 span 4.5 to 6.5, so they fill pixels 5 and 6 in both directions.
    dest->BltImageMatrix(&sub, 6.0f, 6.0f, identity, IntRect(0, 0, 16, 16), Color::White, 0, IntRect(1, 1, 2, 2), false);
    const std::vector<std::uint32_t> c = Checker();
    // Texel (1, 1) has index 1 * 4 + 1 = 5, and the next row of the rectangle starts four further
    // on, at 9.
    EXPECT_EQ(Block(*dest, 5, 5, 2, 2), (std::vector<std::uint32_t>{c[5], c[6], c[9], c[10]}));
}

TEST_F(MemoryImageTriangles, NonZeroDrawModesAndOtherSourcesDrawNothingButMark)
{
    auto source = MakeImage(4, 4, Checker());
    // A plain Image has no texels for the matrix blit to read, although the call itself is
    // allowed.
    Kiln::Image other;
    auto dest = MakeFilled(16, 16, 0xFF000000u);
    const std::vector<std::uint32_t> before = Pixels(*dest);
    Matrix3x3 identity;
    const int changes = dest->GetChangeCount();
    dest->BltImageMatrix(source.get(), 8, 8, identity, IntRect(0, 0, 16, 16), Color::White, 1, IntRect(0, 0, 4, 4), false);
    dest->BltImageMatrix(&other, 8, 8, identity, IntRect(0, 0, 16, 16), Color::White, 0, IntRect(0, 0, 4, 4), false);
    EXPECT_EQ(Pixels(*dest), before);
    // Both calls raise the count although no pixel changed, so a higher count does not prove that
    // the contents differ.
    EXPECT_EQ(dest->GetChangeCount(), changes + 2);
}

TEST_F(MemoryImageTriangles, VertexColoursSwitchOnPerTriangle)
{
    auto source = MakeImage(4, 4, std::vector<std::uint32_t>(16, 0xFF808080u));
    TexturedTriangle tris[2];
    // The left half with colours 0 (none), the right half with one red vertex.
    Corner(tris[0][0], 0, 0, 0, 0);
    Corner(tris[0][1], 8, 0, 1, 0);
    Corner(tris[0][2], 0, 8, 0, 1);
    // One colour other than 0 turns on vertex colours for this whole triangle. The 0 in its other
    // two corners then means transparent black, not "no colour".
    Corner(tris[1][0], 16, 8, 1, 1, 0xFFFF0000);
    Corner(tris[1][1], 16, 0, 1, 0);
    Corner(tris[1][2], 8, 8, 0, 1);
    auto dest = MakeFilled(16, 8, 0xFF000000u);
    dest->BltTexturedTriangles(source.get(), tris, 2, IntRect(0, 0, 16, 8), Color::White, 0, 0.0f, 0.0f, false);
    EXPECT_EQ(PixelAt(*dest, 1, 1), 0xFF808080u);
    // Near the red corner the texel is modulated, elsewhere transparent
    // black vertices leave the pixel nearly unchanged.
    EXPECT_GT(PixelAt(*dest, 14, 6) & 0x00FF0000u, 0u);
    // The red corner's weight at (14, 6) is about 1 - 2/8 - 2/8 = 0.5, enough to leave visible
    // red. Green and blue are 0 in all three corners and in the destination, so they stay 0.
    EXPECT_EQ(PixelAt(*dest, 14, 6) & 0x0000FFFFu, 0u);
}

TEST_F(MemoryImageTriangles, TrianglesTakeTheOffsetAndMapSubImageCoordinates)
{
    std::shared_ptr<MemoryImage> atlas = MakeImage(8, 4, [] {
        std::vector<std::uint32_t> p(32, 0xFFFF00FFu);
        for (int y = 0; y < 4; ++y)
            for (int x = 4; x < 8; ++x)
                p[static_cast<std::size_t>(y * 8 + x)] = 0xFF00FF00u;
        return p;
    }());
    MemoryImage sub(nullptr);
    sub.SetLink(atlas, IntRect(4, 0, 4, 4));
    TexturedTriangle tri;
    Corner(tri[0], 0, 0, 0, 0);
    Corner(tri[1], 8, 0, 1, 0);
    Corner(tri[2], 0, 8, 0, 1);
    auto dest = MakeFilled(16, 16, 0xFF000000u);
    // The offset is added to the positions only, which moves the corners to (4, 5), (12, 5) and
    // (4, 13). The texture coordinates still span the sub-image, so magenta from the atlas's left
    // half must not appear.
    dest->BltTexturedTriangles(&sub, &tri, 1, IntRect(0, 0, 16, 16), Color::White, 0, 4.0f, 5.0f, false);
    EXPECT_EQ(PixelAt(*dest, 3, 5), 0xFF000000u);
    EXPECT_EQ(PixelAt(*dest, 4, 5), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(*dest, 10, 5), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(*dest, 4, 12), 0xFF00FF00u);

    // Without a memory image as source the triangles are drawn from their
    // vertex colours alone.
    Kiln::Image other;
    for (auto& v : tri)
        v.color = 0xFF0000FFu;
    // A source of this kind makes BltImageMatrix draw nothing, whereas here the opaque blue
    // replaces the green drawn above.
    dest->BltTexturedTriangles(&other, &tri, 1, IntRect(0, 0, 16, 16), Color::White, 0, 4.0f, 5.0f, false);
    EXPECT_EQ(PixelAt(*dest, 4, 5), 0xFF0000FFu);
}

TEST_F(MemoryImageTriangles, TheDestinationsAlphaFlagsPickTheFormat)
{
    // Without forced flags the format is ARGB, even though every pixel here is opaque.
    auto loose = MakeFilled(8, 8, 0xFF000000u);
    EXPECT_EQ(loose->SoftwareTriangleFormat(), Kiln::kSoftTriFormatARGB);
    auto fixedOpaque = MakeFilled(8, 8, 0x00000000u);
    // The forced flags decide, not the pixels, whose alpha bytes are all 0.
    fixedOpaque->ForceAlphaFlags(false, false);
    EXPECT_EQ(fixedOpaque->SoftwareTriangleFormat(), Kiln::kSoftTriFormatXRGB);
    auto fixedTranslucent = MakeFilled(8, 8, 0xFF000000u);
    fixedTranslucent->ForceAlphaFlags(false, true);
    EXPECT_EQ(fixedTranslucent->SoftwareTriangleFormat(), Kiln::kSoftTriFormatARGB);

    // The XRGB bank writes its pixels opaque over a destination whose alpha
    // bytes are 0; the ARGB bank composes with them.
    auto source = MakeImage(4, 4, std::vector<std::uint32_t>(16, 0x80FFFFFFu));
    Matrix3x3 identity;
    fixedOpaque->BltImageMatrix(source.get(), 4, 4, identity, IntRect(0, 0, 8, 8), Color::White, 0, IntRect(0, 0, 4, 4),
                                false);
    // This image has the same zero pixels as fixedOpaque but no forced flags, so the two results
    // differ only through the format.
    auto clear = MakeFilled(8, 8, 0x00000000u);
    clear->BltImageMatrix(source.get(), 4, 4, identity, IntRect(0, 0, 8, 8), Color::White, 0, IntRect(0, 0, 4, 4), false);
    // White at alpha 128 over black gives 255 * 128 / 256 = 127, or 0x7F, with the top byte set to
    // 255.
    EXPECT_EQ(PixelAt(*fixedOpaque, 3, 3), 0xFF7F7F7Fu);
    // Over a clear pixel the colour stays almost full and the alpha byte carries the translucency
    // instead.
    EXPECT_EQ(PixelAt(*clear, 3, 3), 0x7FFEFEFEu);
}

// ---------------------------------------------------------------------------
// Through the drawing context

TEST_F(MemoryImageTriangles, ContextMatrixAndTriangleDrawsLandOnPixels)
{
    auto source = MakeImage(4, 4, Checker());
    auto dest = MakeFilled(32, 32, 0xFF000000u);
    {
        Kiln::ImageGraphics g(dest.get());
        // The translation applies to both draws: the image centre (8, 7) becomes (10, 10), and the
        // triangle's first corner (16, 16) becomes (18, 19).
        g.TranslateF(2.0f, 3.0f);
        // Without linear blending each pixel takes a single texel unchanged, which the exact
        // comparisons below need.
        g.SetLinearBlend(false);
        Kiln::AffineTransform t; // identity, drawn through the matrix blit
        g.DrawImageMatrix(source.get(), t, IntRect(0, 0, 4, 4), 8.0f, 7.0f);

        TexturedTriangle tri;
        Corner(tri[0], 16, 16, 0, 0);
        Corner(tri[1], 20, 16, 1, 0);
        Corner(tri[2], 16, 20, 0, 1);
        g.DrawTrianglesTex(source.get(), &tri, 1);
    }
    EXPECT_EQ(Block(*dest, 8, 8, 4, 4), Checker());
    const std::vector<std::uint32_t> c = Checker();
    EXPECT_EQ(PixelAt(*dest, 18, 19), c[0]);
    // The triangle is four pixels wide for four texels, so columns 18 to 21 show texel columns 0
    // to 3. Column 17 lies outside it.
    EXPECT_EQ(PixelAt(*dest, 21, 19), c[3]);
    EXPECT_EQ(PixelAt(*dest, 18, 22), c[12]);
    EXPECT_EQ(PixelAt(*dest, 17, 19), 0xFF000000u);
}

TEST_F(MemoryImageTriangles, ContextGeneralTransformsUseTheMatrixBlit)
{
    // A half turn about the image centre flips the texels both ways.
    auto source = MakeImage(4, 4, Checker());
    auto dest = MakeFilled(16, 16, 0xFF000000u);
    {
        Kiln::ImageGraphics g(dest.get());
        g.SetLinearBlend(false);
        Kiln::AffineTransform t;
        // The angle is in radians. Texel i ends up where texel 15 - i would be without the turn.
        t.Rotate(3.14159265f);
        t.Scale(1.0f, 1.0f);
        g.DrawImageTransform(source.get(), t, 8.0f, 8.0f);
    }
    const std::vector<std::uint32_t> c = Checker();
    // Centred on 8, the image covers pixels 6 to 9, so the last texel appears in the first corner
    // and the first texel in the last.
    EXPECT_EQ(PixelAt(*dest, 6, 6), c[15]);
    EXPECT_EQ(PixelAt(*dest, 9, 9), c[0]);
}

} // namespace memory_image_triangles_test
