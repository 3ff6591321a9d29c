// Image blits, rectangles, polygons and lines drawn on the screen image.

#include <algorithm>
#include <cmath>

#include "support/framework/d3d_interface/d3ddraw_fixture.h"

namespace d3ddraw_blit_test {

using namespace d3ddraw_test;

namespace {

// Draws images, rectangles, polygons and lines on the screen image and checks the outcome from two
// sides. The recorded draw calls show the primitive type, blend mode and vertices, and the
// presented frame shows which pixels changed. Tests that count calls empty the record once the
// screen is set up, so that the setup is not counted. Most drawing sits in a block that ends the
// graphics object before the frame is presented. Pixel checks pair the outermost covered pixels
// with the first ones outside.
class D3dBlit : public D3dDrawTest {};
class D3dFill : public D3dDrawTest {};

// Keeps the calls that had a texture on stage 0, which leaves image quads and drops plain fills.
// The calls are copied, so the result stays valid when the record is cleared for the next step.
std::vector<DrawnCall> Textured(const std::vector<DrawnCall>& calls)
{
    std::vector<DrawnCall> out;
    for (const DrawnCall& c : calls)
        if (c.texture0)
            out.push_back(c);
    return out;
}

TEST_F(D3dBlit, AnImageIsDrawnAsOneQuadPerTexturePiece)
{
    // The machine is set up before the screen starts, because the limit to powers of two is what
    // splits the 300-pixel image into textures 256 and 64 wide.
    d3d9::configure(PowerOfTwoMachine());
    StartScreen(400, 120, 400, 120);
    ClearScreen(Kiln::Color(0, 0, 0));
    // 300 pixels wide: a piece of 256 and a last one holding 44.
    auto image = MakeSplitImage(300, 100, 200, kRed, kGreen);
    Calls().clear();
    {
        Kiln::ImageGraphics g(d3d->GetScreenImage());
        g.DrawImage(image.get(), 20, 10);
    }
    const std::vector<DrawnCall> quads = Textured(Calls());
    ASSERT_EQ(quads.size(), 2u);
    for (const DrawnCall& q : quads) {
        EXPECT_EQ(q.type, d3d9::pt_triangle_strip);
        EXPECT_EQ(q.primitives, 2u);
        ASSERT_EQ(q.screenVertices.size(), 4u);
    }
    // The pieces must not share a texture.
    EXPECT_NE(quads[0].texture0, quads[1].texture0);
    // Direct3D 9 puts pixel centres on whole coordinates, so a quad meant to cover pixel 20
    // onwards starts half a pixel earlier, at 19.5. This lines texels up with pixels.
    EXPECT_FLOAT_EQ(quads[0].screenVertices[0].x, 19.5f);
    EXPECT_FLOAT_EQ(quads[0].screenVertices[0].y, 9.5f);
    EXPECT_FLOAT_EQ(quads[0].screenVertices[1].x, 19.5f + 256.0f);
    // The strip runs top left, top right, bottom left, bottom right, so vertex 3 holds the lower
    // edge: 10 + 100 - 0.5.
    EXPECT_FLOAT_EQ(quads[0].screenVertices[3].y, 109.5f);
    // The second piece starts exactly where the first one ends, at 275.5. A difference would show
    // as a gap or a doubled column.
    EXPECT_FLOAT_EQ(quads[1].screenVertices[0].x, 19.5f + 256.0f);
    EXPECT_FLOAT_EQ(quads[1].screenVertices[1].x, 19.5f + 300.0f);
    // The last piece's texture is 64 wide: 44 texels of it are used.
    EXPECT_FLOAT_EQ(quads[1].screenVertices[1].tu, 44.0f / 64.0f);
    EXPECT_FLOAT_EQ(quads[1].screenVertices[1].tu2, 44.0f / 64.0f);
    EXPECT_EQ(quads[0].screenVertices[0].diffuse, kWhite);

    const d3d9::frame f = Present();
    EXPECT_EQ(Rgb(f, 20, 10), kRed & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 219, 109), kRed & 0xFFFFFF);
    // The colour changes at image column 200, screen column 220, inside the first piece. The seam
    // between the pieces is at 276, so a misplaced texture and a misplaced colour border can be
    // told apart.
    EXPECT_EQ(Rgb(f, 220, 10), kGreen & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 276, 50), kGreen & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 319, 109), kGreen & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 320, 50), 0u);
    EXPECT_EQ(Rgb(f, 19, 50), 0u);
    EXPECT_EQ(Rgb(f, 100, 110), 0u);
}

TEST_F(D3dBlit, PremultipliedImagesInOpaqueWhiteBlendWithSourceOne)
{
    StartScreen();
    ClearScreen(Kiln::Color(0, 0, 0));
    // Half-transparent red, premultiplied.
    auto image = MakeImage(8, 8, 0x80800000);
    image->SetPremultipliedAlpha(true);
    Calls().clear();
    {
        Kiln::ImageGraphics g(d3d->GetScreenImage());
        g.DrawImage(image.get(), 10, 10);
        // The blend state is back to source alpha right after the draw. If source one remained
        // set, the next ordinary image would come out too bright.
        EXPECT_EQ(Device().render_state(d3d9::rs_src_blend), static_cast<std::uint32_t>(d3d9::blend_src_alpha));
        g.SetColorizeImages(true);
        // The drawing colour is now half transparent, so the shortcut for opaque white no longer
        // applies and the second quad uses source alpha.
        g.SetColor(Kiln::Color(255, 255, 255, 128));
        g.DrawImage(image.get(), 30, 10);
    }
    const std::vector<DrawnCall> quads = Textured(Calls());
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].srcBlend, static_cast<std::uint32_t>(d3d9::blend_one));
    EXPECT_EQ(quads[1].srcBlend, static_cast<std::uint32_t>(d3d9::blend_src_alpha));

    // One x red + (1 - 0.5) x black: the premultiplied red shows as it is.
    const d3d9::frame f = Present();
    // Source alpha would multiply the stored red of 128 by one half again and give about 64, so a
    // result near 128 shows that the alpha was applied once.
    const std::uint32_t red = (Rgb(f, 12, 12) >> 16) & 0xFF;
    EXPECT_NEAR(static_cast<int>(red), 128, 2);
}

TEST_F(D3dFill, FillRectCoversItsPixelsWithHalfPixelShiftedVertices)
{
    StartScreen();
    ClearScreen(Kiln::Color(0, 0, 0));
    Calls().clear();
    {
        Kiln::ImageGraphics g(d3d->GetScreenImage());
        g.SetColor(Kiln::Color(0, 0, 255));
        g.FillRect(10, 20, 5, 5);
    }
    ASSERT_EQ(Calls().size(), 1u);
    const DrawnCall& c = Calls()[0];
    EXPECT_EQ(c.type, d3d9::pt_triangle_strip);
    EXPECT_EQ(c.texture0, nullptr);
    ASSERT_EQ(c.screenVertices.size(), 4u);
    // The edges run from 9.5 to 14.5, which takes in the pixel centres 10 to 14: five columns for
    // a width of 5. The rows work the same way, from 19.5 to 24.5.
    EXPECT_FLOAT_EQ(c.screenVertices[0].x, 9.5f);
    EXPECT_FLOAT_EQ(c.screenVertices[0].y, 19.5f);
    EXPECT_FLOAT_EQ(c.screenVertices[3].x, 14.5f);
    EXPECT_FLOAT_EQ(c.screenVertices[3].y, 24.5f);
    EXPECT_EQ(c.screenVertices[0].diffuse, kBlue);

    const d3d9::frame f = Present();
    EXPECT_EQ(Rgb(f, 10, 20), 0x0000FFu);
    EXPECT_EQ(Rgb(f, 14, 24), 0x0000FFu);
    EXPECT_EQ(Rgb(f, 9, 20), 0u);
    EXPECT_EQ(Rgb(f, 15, 22), 0u);
    EXPECT_EQ(Rgb(f, 12, 25), 0u);
}

TEST_F(D3dBlit, TransformedQuadsAreStripsInsideTheClipClippedFansAcrossItAndNothingOutside)
{
    Kiln::D3dScreenImage& screen = StartScreen();
    auto image = MakeImage(16, 16, kGreen);
    struct Case {
        const char* name;
        Kiln::IntRect clip;
        std::size_t calls;
        d3d9::primitive_type type;
    };
    // The turned 16 x 16 quad lies roughly between x 40 and 56. The first clip holds all of it, an
    // edge at 48 cuts through it, and a clip ending at 10 misses it. A cut quad can have more than
    // four corners, which is why it becomes a fan.
    const Case cases[] = {
        {"inside", Kiln::IntRect(0, 0, 160, 120), 1, d3d9::pt_triangle_strip},
        {"across", Kiln::IntRect(0, 0, 48, 120), 1, d3d9::pt_triangle_fan},
        {"outside", Kiln::IntRect(0, 0, 10, 10), 0, d3d9::pt_triangle_strip},
    };
    for (const Case& c : cases) {
        Kiln::ImageGraphics g(&screen);
        Calls().clear();
        screen.BltImageRotated(image.get(), 40.0f, 40.0f, Kiln::IntRect(0, 0, 16, 16), c.clip, Kiln::Color::White, 0, 0.3,
                               8.0f, 8.0f);
        const std::vector<DrawnCall> drawn = Textured(Calls());
        ASSERT_EQ(drawn.size(), c.calls) << c.name;
        // Nothing was drawn in the outside case, so there is no call to look at and the type in
        // its row is never read.
        if (c.calls == 0)
            continue;
        EXPECT_EQ(drawn[0].type, c.type) << c.name;
        // Clipping computes new corners in floating point; the small tolerance accepts rounding at
        // the clip edge.
        for (const _D3DTLVERTEX& v : drawn[0].screenVertices) {
            EXPECT_GE(v.x, static_cast<float>(c.clip.x) - 0.001f) << c.name;
            EXPECT_LE(v.x, static_cast<float>(c.clip.x + c.clip.width) + 0.001f) << c.name;
        }
    }
    EXPECT_TRUE(image->mDrawn);
}

TEST_F(D3dBlit, FractionalBlitsDrawPlainlyWhenUnclippedAndThroughTheClipOtherwise)
{
    Kiln::D3dScreenImage& screen = StartScreen();
    auto image = MakeImage(8, 8, kGreen);
    Kiln::ImageGraphics g(&screen);

    Calls().clear();
    // The clip is the full screen and cuts nothing, so the quad remains a strip. Its left edge is
    // 10.5 - 0.5 = 10.0: the half-pixel shift applies to fractional positions too.
    screen.BltImageF(image.get(), 10.5f, 10.0f, Kiln::IntRect(0, 0, 8, 8), Kiln::IntRect(0, 0, 160, 120), Kiln::Color::White,
                     0);
    std::vector<DrawnCall> drawn = Textured(Calls());
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].type, d3d9::pt_triangle_strip);
    EXPECT_FLOAT_EQ(drawn[0].screenVertices[0].x, 10.0f);
    EXPECT_TRUE(Kiln::D3DInterfaceImpl::GetLinearFilter());

    Calls().clear();
    // The image now spans about 10 to 18 and the clip ends at 14, so the quad goes through the
    // clipper and comes out as a fan.
    screen.BltImageF(image.get(), 10.5f, 10.0f, Kiln::IntRect(0, 0, 8, 8), Kiln::IntRect(0, 0, 14, 120), Kiln::Color::White,
                     0);
    drawn = Textured(Calls());
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].type, d3d9::pt_triangle_fan);
    for (const _D3DTLVERTEX& v : drawn[0].screenVertices)
        EXPECT_LE(v.x, 14.0f);

    Calls().clear();
    // The image starts at 100, far beyond the clip's edge at 14, so no corners are left and no
    // call may be made.
    screen.BltImageF(image.get(), 100.0f, 10.0f, Kiln::IntRect(0, 0, 8, 8), Kiln::IntRect(0, 0, 14, 120), Kiln::Color::White,
                     0);
    EXPECT_TRUE(Textured(Calls()).empty());
}

TEST_F(D3dBlit, MatrixBlitsAreCentredOnTheirPositionWithoutHalfPixelShift)
{
    Kiln::D3dScreenImage& screen = StartScreen();
    ClearScreen(Kiln::Color(0, 0, 0));
    auto image = MakeImage(4, 4, kGreen);
    {
        Kiln::ImageGraphics g(&screen);
        // Without linear blending the edge pixels keep the pure colour, which the exact
        // comparisons below depend on.
        g.SetLinearBlend(false);
        Kiln::AffineTransform t;
        t.Scale(2.0f, 2.0f);
        // The position names the centre, not the top-left corner. Scaled by 2, the 4 x 4 image
        // reaches 4 pixels to each side, from 36 to 44 across and from 26 to 34 down. Direct3D
        // counts a centre on the left or top edge as inside and one on the right or bottom edge as
        // outside, so pixels 36 to 43 are covered even without the half-pixel shift.
        g.DrawImageMatrix(image.get(), t, Kiln::IntRect(0, 0, 4, 4), 40.0f, 30.0f);
    }
    const d3d9::frame f = Present();
    // 8 x 8 pixels centred on (40, 30).
    EXPECT_EQ(Rgb(f, 36, 26), kGreen & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 43, 33), kGreen & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 35, 30), 0u);
    EXPECT_EQ(Rgb(f, 44, 30), 0u);
    EXPECT_EQ(Rgb(f, 40, 25), 0u);
    EXPECT_EQ(Rgb(f, 40, 34), 0u);
}

TEST_F(D3dBlit, StretchedMirrorMapsTheSourcesLeftEdgeToTheRightEdge)
{
    StartScreen();
    ClearScreen(Kiln::Color(0, 0, 0));
    // One red column is followed by three blue ones. An uneven split makes the mirroring visible
    // in the widths as well as in the order.
    auto image = MakeSplitImage(4, 1, 1, kRed, kBlue);
    {
        Kiln::ImageGraphics g(d3d->GetScreenImage());
        g.SetFastStretch(true);
        // Four texels over 40 pixels give 10 pixels each. Mirrored, the single red one takes the
        // right end, 40 to 49, and blue takes 10 to 39.
        g.DrawImageMirrorToRect(image.get(), Kiln::IntRect(10, 10, 40, 10), Kiln::IntRect(0, 0, 4, 1), true);
    }
    const d3d9::frame f = Present();
    EXPECT_EQ(Rgb(f, 49, 15), kRed & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 40, 15), kRed & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 39, 15), kBlue & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 10, 15), kBlue & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 50, 15), 0u);
    EXPECT_EQ(Rgb(f, 9, 15), 0u);
}

TEST_F(D3dBlit, MirroredBlitsFlipTheSourceInPlace)
{
    StartScreen();
    ClearScreen(Kiln::Color(0, 0, 0));
    auto image = MakeSplitImage(8, 2, 2, kRed, kBlue);
    {
        Kiln::ImageGraphics g(d3d->GetScreenImage());
        // The mirrored image still covers columns 20 to 27. Its red source columns 0 and 1 land on
        // 27 and 26, so only the content turns and the position stays.
        g.DrawImageMirror(image.get(), 20, 20, Kiln::IntRect(0, 0, 8, 2), true);
    }
    const d3d9::frame f = Present();
    EXPECT_EQ(Rgb(f, 20, 20), kBlue & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 25, 21), kBlue & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 26, 20), kRed & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 27, 21), kRed & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 28, 20), 0u);
}

TEST_F(D3dBlit, BlitsOutsideTheScreenDrawNothingAndLeaveTheDrawnFlag)
{
    Kiln::D3dScreenImage& screen = StartScreen();
    auto image = MakeImage(8, 8, kGreen);
    Kiln::ImageGraphics g(&screen);
    Calls().clear();
    screen.BltImage(image.get(), 200, 10, Kiln::IntRect(0, 0, 8, 8), Kiln::Color::White, 0);
    // Eight pixels drawn from -8 end just before column 0. This is the edge case of an image that
    // touches the screen without covering a pixel of it.
    screen.BltImage(image.get(), -8, 10, Kiln::IntRect(0, 0, 8, 8), Kiln::Color::White, 0);
    // The full record is checked here, not just the textured calls, so no empty draw may slip
    // through.
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(image->mDrawn);

    // Partly outside: the visible part only.
    screen.BltImage(image.get(), -4, 10, Kiln::IntRect(0, 0, 8, 8), Kiln::Color::White, 0);
    const std::vector<DrawnCall> drawn = Textured(Calls());
    ASSERT_EQ(drawn.size(), 1u);
    // The four columns left of the screen are cut away: the quad runs from 0 - 0.5 to 4 - 0.5 and
    // its texture coordinate starts at 4 / 8 = 0.5. If only the position were cut, the image would
    // be squeezed instead of cropped.
    EXPECT_FLOAT_EQ(drawn[0].screenVertices[0].x, -0.5f);
    EXPECT_FLOAT_EQ(drawn[0].screenVertices[1].x, 3.5f);
    EXPECT_FLOAT_EQ(drawn[0].screenVertices[0].tu, 0.5f);
    EXPECT_TRUE(image->mDrawn);
}

TEST_F(D3dBlit, ASubImageOfAnAtlasDrawsItsRectangleOfTheAtlas)
{
    Kiln::D3dScreenImage& screen = StartScreen();
    ClearScreen(Kiln::Color(0, 0, 0));
    // The top-right quarter of the atlas is green, the rest red.
    std::shared_ptr<Kiln::MemoryImage> atlas = MakeQuarterAtlas();
    Kiln::MemoryImage sub;
    // The linked image has no texture of its own; it names a 4 x 4 rectangle of the atlas,
    // starting at column 4.
    sub.SetLink(atlas, Kiln::IntRect(4, 0, 4, 4));
    {
        Kiln::ImageGraphics g(&screen);
        // The source rectangle is relative to the linked image. Its origin has to be moved by (4,
        // 0) within the atlas, or red would be drawn instead of green.
        screen.BltImage(&sub, 20, 20, Kiln::IntRect(0, 0, 4, 4), Kiln::Color::White, 0);
    }
    // The drawn mark goes to the atlas, since its texture is the one in use.
    EXPECT_TRUE(atlas->mDrawn);
    EXPECT_EQ(sub.GetTextureData(), nullptr);
    const d3d9::frame f = Present();
    EXPECT_EQ(Rgb(f, 20, 20), kGreen & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 23, 23), kGreen & 0xFFFFFF);
    EXPECT_EQ(Rgb(f, 24, 20), 0u);
    EXPECT_EQ(Rgb(f, 20, 24), 0u);
}

TEST_F(D3dFill, PolygonsNeedThreePointsAndFillTheirInside)
{
    StartScreen();
    ClearScreen(Kiln::Color(0, 0, 0));
    const Kiln::IntPoint two[2] = {{10, 10}, {50, 50}};
    const Kiln::IntPoint diamond[4] = {{40, 20}, {60, 40}, {40, 60}, {20, 40}};
    Calls().clear();
    {
        Kiln::ImageGraphics g(d3d->GetScreenImage());
        g.SetColor(Kiln::Color(255, 0, 0));
        // Two points enclose no area, so the call must return before it draws. It goes straight to
        // the fill function and hands over the point count itself.
        Kiln::FillPolygon(*d3d, two, 2, nullptr, Kiln::Color(255, 0, 0), 0, 0, 0, &g);
        EXPECT_TRUE(Calls().empty());
        g.FillPolygon(diamond, 4, true);
    }
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].type, d3d9::pt_triangle_fan);
    // A fan over four points makes 4 - 2 = 2 triangles.
    EXPECT_EQ(Calls()[0].primitives, 2u);

    const d3d9::frame f = Present();
    EXPECT_EQ(Rgb(f, 40, 40), 0xFF0000u);
    EXPECT_EQ(Rgb(f, 40, 22), 0xFF0000u);
    // Points (22, 22) and (58, 58) lie inside the diamond's bounding box but outside its slanted
    // edges, so filling the box would fail here.
    EXPECT_EQ(Rgb(f, 22, 22), 0u);
    EXPECT_EQ(Rgb(f, 58, 58), 0u);
}

TEST_F(D3dFill, LinesAreDrawnBetweenTheirEnds)
{
    StartScreen();
    ClearScreen(Kiln::Color(0, 0, 0));
    Calls().clear();
    {
        Kiln::ImageGraphics g(d3d->GetScreenImage());
        g.SetColor(Kiln::Color(0, 255, 0));
        g.DrawLine(10, 30, 50, 30);
    }
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].type, d3d9::pt_line_strip);
    EXPECT_EQ(Calls()[0].primitives, 1u);
    // A line's ends keep their whole coordinates, without the half-pixel shift that filled
    // rectangles get.
    EXPECT_FLOAT_EQ(Calls()[0].screenVertices[0].x, 10.0f);
    const d3d9::frame f = Present();
    EXPECT_EQ(Rgb(f, 30, 30), 0x00FF00u);
    // The row checked is two below the line, not the one next to it, so the test does not depend
    // on how a line is rounded to a row.
    EXPECT_EQ(Rgb(f, 30, 32), 0u);
    EXPECT_EQ(Rgb(f, 60, 30), 0u);
}

TEST_F(D3dFill, NothingIsDrawnWhileTheWindowIsMinimized)
{
    StartScreen();
    auto image = MakeImage(8, 8, kGreen);
    // The flag is set after the screen has started, so setup runs normally and only the drawing
    // meets the minimized state. Both a fill and an image are tried; each is dropped without an
    // error.
    app->mMinimized = true;
    Calls().clear();
    {
        Kiln::ImageGraphics g(d3d->GetScreenImage());
        g.SetColor(Kiln::Color(0, 255, 0));
        g.FillRect(0, 0, 10, 10);
        g.DrawImage(image.get(), 0, 0);
    }
    EXPECT_TRUE(Calls().empty());
    // The flag is put back so that the fixture does not take down an application that still counts
    // as minimized.
    app->mMinimized = false;
}

} // namespace

} // namespace d3ddraw_blit_test
