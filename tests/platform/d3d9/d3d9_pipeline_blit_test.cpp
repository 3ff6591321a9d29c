// Screen-aligned blits, blending, sampling and clipping of the software
// pipeline, checked pixel by pixel.

#include <cmath>

#include "platform/d3d9/pipeline_internal.h"
#include "support/platform/d3d9/d3d9_pipeline_fixture.h"

namespace d3d9_pipeline_blit_test {

using namespace d3d9_pipeline_test;

namespace {

// Makes a row-major w x h image whose colour bytes are computed from the texel's index, so a texel
// read from the wrong place shows as a wrong colour. Texel 7 is 0xFF010E23: 7 * 37 + 11 = 270 =
// 0x10E goes into red and green, 7 * 5 = 35 = 0x23 into blue. Blue alone tells 32 texels apart.
std::vector<std::uint32_t> numbered(std::uint32_t w, std::uint32_t h, std::uint32_t alpha = 0xFF)
{
    std::vector<std::uint32_t> p(w * h);
    for (std::uint32_t i = 0; i < p.size(); ++i)
        p[i] = (alpha << 24) | (((i * 37 + 11) << 8) & 0xFFFF00) | ((i * 5) & 0xFF);
    return p;
}

// At one texel per pixel the pixel centres land on texel centres, so linear filtering has no
// neighbour to mix in and must give the same bytes as point sampling. That is why both filters
// share one expectation.
TEST_F(PipelineTest, AxisAlignedBlitCopiesTexelsExactly)
{
    for (bool filter : {false, true}) {
        SCOPED_TRACE(filter ? "linear" : "point");
        // Each filter starts from the plain background, so touched() counts the pixels of this
        // draw and not those of the round before.
        dev->clear(0, nullptr, clear_target, background, 1.0f, 0);
        linear(filter);
        const auto texels = numbered(8, 4);
        make_texture(8, 4, texels);
        // The 5 x 3 texels from (2, 1) of an 8 x 4 texture, drawn at (10, 20).
        draw(blit_quad(10, 20, 5, 3, 2 / 8.0f, 1 / 4.0f, 7 / 8.0f, 4 / 4.0f));
        // Pixel (10, 20) takes texel index (1 + 0) * 8 + 2 = 10, the texel at column 2 of row 1,
        // and each further pixel moves one texel on.
        for (std::uint32_t y = 0; y < 3; ++y)
            for (std::uint32_t x = 0; x < 5; ++x)
                ASSERT_EQ(pixel(10 + x, 20 + y), texels[(1 + y) * 8 + 2 + x] | 0xFF000000u) << x << "," << y;
        EXPECT_EQ(touched(), 15) << "nothing outside the destination rectangle";
    }
}

TEST_F(PipelineTest, BlendFactorPairsGiveExactResults)
{
    struct blend_case {
        const char* name;
        std::uint32_t src, dst;
        // A plain function pointer, so the lambdas stored here must not capture anything.
        std::uint32_t (*expect)(std::uint32_t s, std::uint32_t d);
    };
    // Applies f to the blue, green and red bytes in turn, handing it the source alpha as well. The
    // minimum with 255 models saturation, which the additive and premultiplied sums need: 240 +
    // 100 becomes 255. Alpha is fixed at 0xFF, as pixel() reads it back.
    const auto channels = [](std::uint32_t s, std::uint32_t d, auto f) {
        std::uint32_t r = 0xFF000000u;
        for (int k = 0; k < 24; k += 8)
            r |= std::min<std::uint32_t>(f((s >> k) & 0xFF, (d >> k) & 0xFF, s >> 24), 255) << k;
        return r;
    };
    // A static local can be named in a lambda without being captured. With channels itself the
    // lambdas below would need a capture and would no longer convert to the function pointer in
    // blend_case.
    static auto ch = channels;
    const blend_case cases[] = {
        {"source alpha", blend_src_alpha, blend_inv_src_alpha, [](std::uint32_t s, std::uint32_t d) { return over(s, d); }},
        {"premultiplied", blend_one, blend_inv_src_alpha,
         [](std::uint32_t s, std::uint32_t d) {
             return ch(s, d, [](std::uint32_t sc, std::uint32_t dc, std::uint32_t a) {
                 return sc + (dc * (255 - a) + 127) / 255;
             });
         }},
        {"additive", blend_src_alpha, blend_one,
         [](std::uint32_t s, std::uint32_t d) {
             return ch(s, d, [](std::uint32_t sc, std::uint32_t dc, std::uint32_t a) { return dc + (sc * a + 127) / 255; });
         }},
        {"multiplying", blend_zero, blend_src_color,
         [](std::uint32_t s, std::uint32_t d) {
             return ch(s, d, [](std::uint32_t sc, std::uint32_t dc, std::uint32_t) { return (sc * dc + 127) / 255; });
         }},
        {"opaque copy", blend_one, blend_zero, [](std::uint32_t s, std::uint32_t) { return s | 0xFF000000u; }},
        {"inverse destination colour (generic)", blend_inv_dest_color, blend_zero,
         [](std::uint32_t s, std::uint32_t d) {
             return ch(s, d,
                       [](std::uint32_t sc, std::uint32_t dc, std::uint32_t) { return (sc * (255 - dc) + 127) / 255; });
         }},
    };
    // A row of 19 texels with every kind of alpha, wider than one vector.
    std::vector<std::uint32_t> row;
    // The first seven texels mix clear, partial and nearly opaque alpha. Eleven opaque ones follow
    // at columns 7 to 17, and a clear one ends the row, so a shortcut for opaque runs has to stop
    // in time.
    for (std::uint32_t a :
         {0u, 1u, 64u, 127u, 128u, 200u, 254u, 255u, 255u, 255u, 255u, 255u, 255u, 255u, 255u, 255u, 255u, 255u, 0u})
        row.push_back(a << 24 | 0x00F08010u);
    make_texture(19, 1, row);
    // With the alpha test on, the texels of alpha 0 would be dropped before blending. The
    // multiplying, premultiplied and copying cases change the target even at alpha 0, so columns 0
    // and 18 would then keep the background and fail.
    dev->set_render_state(rs_alpha_test_enable, 0);
    for (const blend_case& c : cases) {
        SCOPED_TRACE(c.name);
        dev->clear(0, nullptr, clear_target, background, 1.0f, 0);
        dev->set_render_state(rs_src_blend, c.src);
        dev->set_render_state(rs_dest_blend, c.dst);
        // Nineteen pixels for nineteen texels, so pixel 3 + x blends exactly row[x] over the
        // background.
        draw(blit_quad(3, 5, 19, 1));
        for (std::uint32_t x = 0; x < 19; ++x)
            ASSERT_EQ(pixel(3 + x, 5), c.expect(row[x], background)) << x;
    }
}

// Compares the two kernel sets with each other instead of with computed values, which allows
// random texels and a stretched quad without a model of the filtering.
TEST_F(PipelineTest, BaselineAndAvx2KernelsDrawTheSame)
{
    // 37 is not a multiple of 4 or 8 (37 = 4 * 8 + 5), so a row processed in groups of either size
    // leaves a remainder.
    std::vector<std::uint32_t> texels(37 * 9);
    // A fixed seed keeps the texels the same from run to run. The unsigned product wraps modulo
    // 2^32 by definition, and the top byte gives varied alphas.
    std::uint32_t seed = 12345;
    for (auto& t : texels)
        t = seed = seed * 1103515245u + 12345u;
    make_texture(37, 9, texels);
    dev->set_render_state(rs_alpha_test_enable, 0);
    std::vector<std::uint32_t> results[2];
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 uses the baseline kernels, pass 1 whatever the pipeline uses without that switch.
        pipe.use_baseline_kernels(pass == 0);
        dev->clear(0, nullptr, clear_target, background, 1.0f, 0);
        // There is no clear between the two source factors: the second round blends over what the
        // first one left, so the destination colours vary too.
        for (std::uint32_t src : {blend_src_alpha, blend_one}) {
            dev->set_render_state(rs_src_blend, src);
            draw(blit_quad(1, 2, 37, 9, 0, 0, 1, 1, 0xC0FFA0FF));
            // 37 texels over 55.5 pixels, so neighbouring pixels do not step by whole texels as
            // they do in the quad before. It starts at row 30, clear of the first quad's rows 2 to
            // 10.
            draw(blit_quad(5, 30, 37 * 1.5f, 9, 0, 0, 1, 1));
        }
        for (std::uint32_t y = 0; y < 48; ++y)
            for (std::uint32_t x = 0; x < 64; ++x)
                results[pass].push_back(pixel(x, y));
    }
    // Switched back before the comparison, so kernel_set() in the failure message names the set
    // that pass 1 used.
    pipe.use_baseline_kernels(false);
    EXPECT_EQ(results[0], results[1]) << "kernels in use: " << pipe.kernel_set();
}

TEST_F(PipelineTest, RowsOfFewPixelsBlendAlikeInEitherKernelSet)
{
    // Rows of one to four pixels, an odd and an even number of them (the
    // AVX2 kernels blend two such rows at once), over a background that
    // differs from row to row.
    dev->set_render_state(rs_alpha_test_enable, 0);
    // The seed runs on through both passes, so the two kernel sets see different texels. Each is
    // checked against over(), not against the other.
    std::uint32_t seed = 777;
    for (int pass = 0; pass < 2; ++pass) {
        pipe.use_baseline_kernels(pass == 0);
        SCOPED_TRACE(pipe.kernel_set());
        for (std::uint32_t w = 1; w <= 4; ++w)
            for (std::uint32_t h = 1; h <= 6; ++h) {
                SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
                std::vector<std::uint32_t> texels(w * h);
                for (std::uint32_t i = 0; i < texels.size(); ++i) {
                    // One step of the generator gives both the colour, from the low 24 bits, and
                    // the partial alpha, from the top byte.
                    seed = seed * 1103515245u + 12345u;
                    // Opaque, clear and partly covering texels, and rows of each.
                    const std::uint32_t kind = (i / w + h) % 4;
                    const std::uint32_t a = kind == 0 ? 0xFFu : kind == 1 ? 0u : (seed >> 24);
                    texels[i] = a << 24 | (seed & 0xFFFFFFu);
                }
                dev->clear(0, nullptr, clear_target, background, 1.0f, 0);
                // The background strips must show their own colour, so the texture of the previous
                // size is taken out first.
                dev->set_texture(0, nullptr);
                // Row y gets y * 0x112233 as its colour. At the last row, 5, that is 0x55AAFF: no
                // byte overflows into the next. The strips span x 3 to 8, so for w = 4 the pixel
                // after the texels, x 8, still lies on one.
                for (std::uint32_t y = 0; y < h; ++y)
                    draw(blit_quad(3, 7 + float(y), 6, 1, 0, 0, 0, 0, 0xFF000000u | (y * 0x00112233u)));
                make_texture(w, h, texels);
                draw(blit_quad(4, 7, float(w), float(h)));
                for (std::uint32_t y = 0; y < h; ++y)
                    for (std::uint32_t x = 0; x < w; ++x)
                        ASSERT_EQ(pixel(4 + x, 7 + y), over(texels[y * w + x], 0xFF000000u | (y * 0x00112233u)))
                            << x << "," << y;
                // Row 7 is strip y = 0, whose colour is opaque black, so a kernel that writes one
                // pixel too many shows here.
                EXPECT_EQ(pixel(4 + w, 7), 0xFF000000u) << "nothing beyond the row";
            }
    }
    pipe.use_baseline_kernels(false);
}

// Checks the product of texel and diffuse colour per channel, with the result written straight to
// the target.
TEST_F(PipelineTest, DiffuseColourModulatesTexels)
{
    make_texture(2, 1, {0xFF804020, 0x80FFFFFF});
    // Without this the product would be mixed with the background by its alpha, and the exact
    // channels could not be read.
    dev->set_render_state(rs_alpha_blend_enable, 0);
    draw(blit_quad(0, 0, 2, 1, 0, 0, 1, 1, 0x80FF8000));
    // Alpha 0x80 * 0xFF, red 0x80 * 0xFF, green 0x40 * 0x80, blue 0.
    EXPECT_EQ(pixel(0, 0), 0xFF802000u);
    // White takes on the diffuse colour: red 0xFF, green 0x80, blue 0. The alpha product of about
    // 0x40 does not show, since the pixel reads back as opaque.
    EXPECT_EQ(pixel(1, 0), 0xFFFF8000u);
}

// Pixel centres lie at whole coordinates, so edges at 9.5 and 14.5 enclose the centres 10 to 14.
// The two corners and the count of 25 together fix the rectangle.
TEST_F(PipelineTest, FillWithoutTextureDrawsTheDiffuseColour)
{
    dev->set_texture(0, nullptr);
    // A rectangle of 5 x 5 at (10, 20): vertices (9.5, 19.5) to (14.5, 24.5).
    draw(blit_quad(10, 20, 5, 5, 0, 0, 0, 0, 0xFF00FF00));
    EXPECT_EQ(pixel(10, 20), 0xFF00FF00u);
    EXPECT_EQ(pixel(14, 24), 0xFF00FF00u);
    EXPECT_EQ(touched(), 25);
}

TEST_F(PipelineTest, ScissorAndViewportClip)
{
    dev->set_texture(0, nullptr);
    dev->set_render_state(rs_scissor_test_enable, 1);
    // Left, top, right, bottom, with right and bottom excluded: 22 to 23 is the single row 22. On
    // the right the quad ends at column 14, well before the scissor's 40.
    rect scissor{12, 22, 40, 23};
    dev->set_scissor_rect(&scissor);
    draw(blit_quad(10, 20, 5, 5, 0, 0, 0, 0, 0xFF00FF00));
    EXPECT_EQ(touched(), 3) << "x 12..14 of row 22";
    EXPECT_EQ(pixel(12, 22), 0xFF00FF00u);

    dev->clear(0, nullptr, clear_target, background, 1.0f, 0);
    // The scissor has to be off for the viewport check: its rectangle holds row 22 alone and would
    // reject the rows 0 and 1 drawn below.
    dev->set_render_state(rs_scissor_test_enable, 0);
    // Four columns from x 30. The quad spans columns 28 to 37, so it is cut on both sides and must
    // keep its two rows unmoved.
    viewport vp{30, 0, 4, 48, 0, 1};
    dev->set_viewport(&vp);
    draw(blit_quad(28, 0, 10, 2, 0, 0, 0, 0, 0xFF00FF00));
    EXPECT_EQ(touched(), 8) << "columns 30..33 of two rows";
}

TEST_F(PipelineTest, TopLeftRuleCoversSharedEdgesOnce)
{
    // Additive quads of one unit each: a pixel covered twice would read 2.
    dev->set_texture(0, nullptr);
    // Opaque black instead of the usual background, so that with source and destination both added
    // in full the blue byte of a pixel is the number of times it was covered.
    dev->clear(0, nullptr, clear_target, 0xFF000000, 1.0f, 0);
    dev->set_render_state(rs_src_blend, blend_one);
    dev->set_render_state(rs_dest_blend, blend_one);
    dev->set_render_state(rs_alpha_test_enable, 0);
    const std::uint32_t unit = 0xFF010101;
    // Edges exactly on pixel centres: x 2..5, y 2..4; then a neighbour that
    // starts at x 5 and one below.
    const auto quad = [&](float x0, float y0, float x1, float y1) {
        draw({{x0, y0, 0, 1, unit}, {x1, y0, 0, 1, unit}, {x0, y1, 0, 1, unit}, {x1, y1, 0, 1, unit}});
    };
    // With left and top edges included and right and bottom excluded, the three quads cover 3 x 2,
    // 4 x 2 and 7 x 2 pixels: 6 + 8 + 14 = 28.
    quad(2, 2, 5, 4);
    quad(5, 2, 9, 4);
    quad(2, 4, 9, 6);
    // A rotated square split along its diagonal, away from the others.
    draw(pt_triangle_list, {{30, 10, 0, 1, unit},
                            {40, 20, 0, 1, unit},
                            {30, 30, 0, 1, unit},
                            {30, 10, 0, 1, unit},
                            {20, 20, 0, 1, unit},
                            {30, 30, 0, 1, unit}});
    int covered = 0;
    for (std::uint32_t y = 0; y < 48; ++y)
        for (std::uint32_t x = 0; x < 64; ++x) {
            const std::uint32_t v = pixel(x, y) & 0xFF;
            // Catches a pixel drawn twice anywhere; the check below and the total catch pixels
            // left out.
            ASSERT_LE(v, 1u) << x << "," << y;
            covered += int(v);
            // Columns 2 to 8 and rows 2 to 5, the union of the three quads. A gap along the shared
            // edges x = 5 or y = 4 would read 0 here.
            if (x >= 2 && x < 9 && y >= 2 && y < 6) {
                ASSERT_EQ(v, 1u) << x << "," << y;
            }
        }
    // 7 x 4 rectangle and a diamond of 2 * 10 * 10 / 2 = 200 pixel centres.
    EXPECT_EQ(covered, 28 + 200);
    EXPECT_EQ(pixel(1, 2) & 0xFF, 0u) << "left of the left edge";
    EXPECT_EQ(pixel(9, 2) & 0xFF, 0u) << "right edge excluded";
    EXPECT_EQ(pixel(2, 6) & 0xFF, 0u) << "bottom edge excluded";
}

// A rectangle drawn as a strip of two triangles (the rectangle paths, lean
// with a texture and general without) covers exactly the pixels its two
// triangles cover drawn as a list (the triangle rasteriser): edges on and
// near pixel centres and 1/256 subpixel steps, off the target, and past the
// viewport's edges.
TEST_F(PipelineTest, RectanglesCoverWhatTheirTwoTrianglesCover)
{
    // One subpixel step. The edge list also uses s / 2, which lies between two steps, so both
    // paths have to round it the same way.
    const float s = 1.0f / 256;
    // Each row is x0, y0, x1, y1. The sliver from (10, 11), 3/256 wide, still owns pixel (10, 11),
    // because its left and top edges pass through that centre and count as inside.
    const float edges[][4] = {
        {2.5f, 3.5f, 9.5f, 7.5f},
        {2.5f - s, 3.5f + s, 9.5f + s, 7.5f - s},
        {2.5f - s / 2, 3.5f + s / 2, 9.5f + s / 2, 7.5f - s / 2},
        {5 + s / 2, 6 - s / 2, 12 + s / 2, 9 - s / 2},
        {5 - s / 2, 6 + s / 2, 12 - s / 2, 9 + s / 2},
        {-3.25f, -1.75f, 4.125f, 2.875f},
        {60.4f, 44.6f, 70.2f, 50.3f},
        {-0.5f, -0.5f, 63.5f, 47.5f},
        {10.0f, 11.0f, 10.0f + 3 * s, 11.0f + 200 * s},
        {17.996f, 20.004f, 31.498f, 30.502f},
        {-1e5f, 5.5f, 1e5f, 6.5f},
        {40.5f, 30.5f, 33.25f, 21.75f}, // corners given right to left, bottom to top
    };
    const std::uint32_t unit = 0xFF010101;
    // A white texel leaves the diffuse colour unchanged, so the textured and the plain rounds both
    // add one unit per covering.
    make_texture(1, 1, {0xFFFFFFFF});
    dev->set_render_state(rs_src_blend, blend_one);
    dev->set_render_state(rs_dest_blend, blend_one);
    dev->set_render_state(rs_alpha_test_enable, 0);
    for (const bool textured : {true, false}) {
        // The texture just made is the last in textures. Unbinding it is what sends the second
        // round down the untextured path.
        dev->set_texture(0, textured ? textures.back().get() : nullptr);
        for (const auto& e : edges) {
            SCOPED_TRACE(testing::Message()
                         << (textured ? "textured " : "plain ") << e[0] << "," << e[1] << " to " << e[2] << "," << e[3]);
            // a and b are the upper corners, c and d the lower ones, in the order a strip takes
            // them.
            const tl_vertex a{e[0], e[1], 0, 1, unit}, b{e[2], e[1], 0, 1, unit}, c{e[0], e[3], 0, 1, unit},
                d{e[2], e[3], 0, 1, unit};
            std::vector<std::uint32_t> covered[2];
            for (int pass = 0; pass < 2; ++pass) {
                dev->clear(0, nullptr, clear_target, 0xFF000000, 1.0f, 0);
                // The strip a, b, c, d stands for the triangles a b c and b d c. The list names
                // these two, with the same diagonal from b to c.
                if (pass == 0)
                    draw({a, b, c, d});
                else
                    draw(pt_triangle_list, {a, b, c, b, d, c});
                for (std::uint32_t y = 0; y < 48; ++y)
                    for (std::uint32_t x = 0; x < 64; ++x)
                        covered[pass].push_back(pixel(x, y) & 0xFF);
            }
            // The values are counts, not flags: a diagonal drawn twice reads 2 in one pass against
            // 1 in the other and fails.
            EXPECT_EQ(covered[0], covered[1]);
        }
    }
}

// Four pixels over two texels put the pixel centres at 0.25, 0.75, 1.25 and 1.75 texels. Point
// sampling takes the whole part, giving texels 0, 0, 1, 1.
TEST_F(PipelineTest, StretchedBlitsSamplePointAndLinear)
{
    make_texture(2, 1, {0xFF000000, 0xFFFFFFFF});
    draw(blit_quad(0, 0, 4, 1));
    EXPECT_EQ(pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(pixel(1, 0), 0xFF000000u);
    EXPECT_EQ(pixel(2, 0), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(3, 0), 0xFFFFFFFFu);

    linear(true);
    draw(blit_quad(0, 1, 4, 1));
    // Centres at texel 0.25, 0.75, 1.25, 1.75, clamped at the ends.
    EXPECT_EQ(pixel(0, 1), 0xFF000000u);
    // Linear filtering measures from texel centres: 0.75 - 0.5 = 0.25 of the way from black to
    // white, 255 * 0.25 = 63.75, rounded to 64 = 0x40. The next pixel is 0.75 of the way, 191 =
    // 0xBF.
    EXPECT_EQ(pixel(1, 1), 0xFF404040u);
    EXPECT_EQ(pixel(2, 1), 0xFFBFBFBFu);
    EXPECT_EQ(pixel(3, 1), 0xFFFFFFFFu);
}

// The u coordinate runs from 1 to 0, so the step per pixel is negative and the centres fall at
// 1.75, 1.25, 0.75 and 0.25 texels. The expected rows are those of the unmirrored stretch read
// backwards.
TEST_F(PipelineTest, MirroredBlitsRunTheTexelsBackwards)
{
    make_texture(2, 1, {0xFF000000, 0xFFFFFFFF});
    draw(blit_quad(0, 0, 4, 1, 1, 0, 0, 1));
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(2, 0), 0xFF000000u);
    linear(true);
    draw(blit_quad(0, 1, 4, 1, 1, 0, 0, 1));
    EXPECT_EQ(pixel(0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(1, 1), 0xFFBFBFBFu);
    EXPECT_EQ(pixel(2, 1), 0xFF404040u);
    EXPECT_EQ(pixel(3, 1), 0xFF000000u);
}

// Draws with the rasteriser a new device brings along instead of the fixture's pipe, then without
// any.
TEST_F(PipelineTest, NewDeviceDrawsWithItsOwnPipeline)
{
    // The old device lets go of the fixture's pipeline before it is replaced.
    dev->set_rasterizer(nullptr);
    // The back buffer belongs to the old device, so it is released first and fetched again from
    // the new one below.
    back.reset();
    dev = make_device(windowed(16, 16));
    ASSERT_NE(dev->default_rasterizer(), nullptr);
    dev->get_back_buffer(0, 0, back_buffer_mono, back.out());
    // The states set on the old device do not carry over, so the new one gets the fixture's frame
    // states before it draws.
    frame_states();
    dev->clear(0, nullptr, clear_target, background, 1.0f, 0);
    dev->set_texture(0, nullptr);
    draw(blit_quad(2, 2, 3, 3, 0, 0, 0, 0, 0xFF00FF00));
    EXPECT_EQ(pixel(3, 3), 0xFF00FF00u);
    EXPECT_EQ(touched(), 9);
    // Taking the rasteriser away must turn the draw into a no-op. The count stays at the 3 x 3
    // pixels of the first quad.
    dev->set_rasterizer(nullptr);
    draw(blit_quad(8, 8, 3, 3, 0, 0, 0, 0, 0xFF00FF00));
    EXPECT_EQ(touched(), 9) << "without a rasteriser nothing is drawn";
}

// u runs from 0 to 3 over six pixels of a two-texel texture, one texel per pixel, so pixel x asks
// for texel x. Texels 2 to 5 lie outside, and the address mode decides what they read.
TEST_F(PipelineTest, AddressModesWrapMirrorAndClamp)
{
    make_texture(2, 1, {0xFF0000FF, 0xFF00FF00});
    // Red occurs in neither texel, so it can only come from the border mode.
    dev->set_sampler_state(0, samp_border_color, 0xFFFF0000);
    const struct {
        std::uint32_t mode;
        std::uint32_t expect[6];
    } cases[] = {
        {taddress_wrap, {0xFF0000FF, 0xFF00FF00, 0xFF0000FF, 0xFF00FF00, 0xFF0000FF, 0xFF00FF00}},
        {taddress_mirror, {0xFF0000FF, 0xFF00FF00, 0xFF00FF00, 0xFF0000FF, 0xFF0000FF, 0xFF00FF00}},
        {taddress_clamp, {0xFF0000FF, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00}},
        {taddress_border, {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // Only u leaves the range 0 to 1 in this quad, so the mode for v does not matter.
        dev->set_sampler_state(0, samp_address_u, c.mode);
        draw(blit_quad(0, 0, 6, 1, 0, 0, 3, 1));
        for (std::uint32_t x = 0; x < 6; ++x)
            EXPECT_EQ(pixel(x, 0), c.expect[x]) << x;
    }
}

// The comparison is strict: a pixel passes when its alpha is greater than the reference.
TEST_F(PipelineTest, AlphaTestRejectsPixels)
{
    // 0x64 lies below the reference 0x80, 0x81 one above it, and 0xFF far above.
    make_texture(3, 1, {0x64FFFFFF, 0x81FFFFFF, 0xFFFFFFFF});
    // Without blending a pixel is either left alone or written whole, so background and full white
    // tell the two outcomes apart.
    dev->set_render_state(rs_alpha_blend_enable, 0);
    dev->set_render_state(rs_alpha_ref, 0x80);
    draw(blit_quad(0, 0, 3, 1));
    EXPECT_EQ(pixel(0, 0), background);
    EXPECT_EQ(pixel(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(pixel(2, 0), 0xFFFFFFFFu);
    // The first draw's reference 0 and GREATER drops fully transparent
    // texels even without blending.
    dev->set_render_state(rs_alpha_ref, 0);
    make_texture(2, 1, {0x00FFFFFF, 0x01FFFFFF});
    draw(blit_quad(0, 1, 2, 1));
    EXPECT_EQ(pixel(0, 1), background);
    EXPECT_EQ(pixel(1, 1), 0xFFFFFFFFu);
}

// Stage 0 gives red, stage 1 keeps that colour and multiplies the alpha by the second texture's,
// as a mask does.
TEST_F(PipelineTest, MaskStageMultipliesAlphaBySecondTexture)
{
    make_texture(2, 1, {0xFFFF0000, 0xFFFF0000});
    // The mask differs in alpha alone, 0xFF and 0. Its colour is black, so a stage that let the
    // mask's colour through would not give red.
    make_texture(2, 1, {0xFF000000, 0x00000000}, fmt_a8r8g8b8, 1);
    dev->set_texture_stage_state(1, tss_tex_coord_index, 1);
    dev->set_texture_stage_state(1, tss_color_arg1, ta_texture);
    dev->set_texture_stage_state(1, tss_color_arg2, ta_current);
    // Passes the colour of stage 0 on unchanged; only the alpha operation below reads the mask.
    dev->set_texture_stage_state(1, tss_color_op, top_select_arg2);
    dev->set_texture_stage_state(1, tss_alpha_arg1, ta_current);
    dev->set_texture_stage_state(1, tss_alpha_arg2, ta_texture);
    dev->set_texture_stage_state(1, tss_alpha_op, top_modulate);
    draw(blit_quad(0, 0, 2, 1));
    EXPECT_EQ(pixel(0, 0), 0xFFFF0000u);
    // 0xFF * 0 = 0: a fully transparent pixel leaves the target as it was.
    EXPECT_EQ(pixel(1, 0), background);
}

TEST_F(PipelineTest, SixteenBitTargetsBlendInTheirFormat)
{
    held<texture> target;
    if (dev->create_texture(4, 1, 1, usage_render_target, fmt_r5g6b5, pool_default, target.out(), nullptr) != ok)
        GTEST_SKIP() << "no 16-bit render targets on this machine";
    held<surface> level;
    target->get_surface_level(0, level.out());
    dev->set_render_target(0, level.get());
    dev->clear(0, nullptr, clear_target, 0xFF808080, 1.0f, 0);
    // The clear colour is read back because grey 0x80 is rounded to five or six bits when stored.
    // Blending starts from the stored value, so the expectation must as well.
    const std::uint32_t before = level->read_pixel(0, 0);
    // Half-covering red, opaque green, and a clear texel that must leave the target's stored value
    // alone. Full green survives the format exactly.
    make_texture(4, 1, {0x80FF0000, 0x80FF0000, 0xFF00FF00, 0x00FFFFFF});
    draw(blit_quad(0, 0, 4, 1, 0, 0, 1, 1, 0xFFFFFFFF));
    std::uint8_t texel[2];
    std::uint32_t expect = 0;
    // The blend is worked out in eight bits per channel, then encoded and decoded once, so the
    // expected value has the target format's rounding.
    encode_texel(fmt_r5g6b5, over(0x80FF0000, before), texel);
    decode_texel(fmt_r5g6b5, texel, expect);
    EXPECT_EQ(level->read_pixel(0, 0), expect);
    EXPECT_EQ(level->read_pixel(2, 0), 0xFF00FF00u);
    EXPECT_EQ(level->read_pixel(3, 0), before);
    // The back buffer goes back in as the target before level and target are released at the end
    // of the test.
    dev->set_render_target(0, back.get());
}

// Runs stage 0 through a table of operations with one texel T and one diffuse colour D. The target
// keeps its alpha channel, so all four channels of the result can be compared.
TEST_F(PipelineTest, TextureStageOperationsCombineTexelAndDiffuse)
{
    held<texture> target;
    ASSERT_EQ(dev->create_texture(4, 4, 1, usage_render_target, fmt_a8r8g8b8, pool_default, target.out(), nullptr), ok);
    held<surface> level;
    target->get_surface_level(0, level.out());
    dev->set_render_target(0, level.get());
    // Blending and the alpha test are off so that the stage's output reaches the target unchanged,
    // whatever its alpha.
    dev->set_render_state(rs_alpha_blend_enable, 0);
    dev->set_render_state(rs_alpha_test_enable, 0);
    const std::uint32_t T = 0x80C04020, D = 0x40FF8000;
    make_texture(1, 1, {T});
    // Multiplies all four channels, rounded to nearest. mul(T, D) is 0x20C02000: alpha 128 * 64 /
    // 255 = 32, red kept by 0xFF, green 64 * 128 / 255 = 32, blue 0.
    const auto mul = [](std::uint32_t a, std::uint32_t b) {
        std::uint32_t r = 0;
        for (int k = 0; k < 32; k += 8)
            r |= ((((a >> k) & 0xFF) * ((b >> k) & 0xFF) + 127) / 255) << k;
        return r;
    };
    // Mixes a and b by the diffuse alpha, 0x40 = 64 of 255, on a. For T and D red is (192 * 64 +
    // 255 * 191 + 127) / 255 = 239, and the whole result is 0x50EF7008.
    const auto by_diffuse_alpha = [](std::uint32_t a, std::uint32_t b) {
        const std::uint32_t w = D >> 24;
        std::uint32_t r = 0;
        for (int k = 0; k < 32; k += 8)
            r |= ((((a >> k) & 0xFF) * w + ((b >> k) & 0xFF) * (255 - w) + 127) / 255) << k;
        return r;
    };
    // Colour and alpha have their own operation and arguments, so a case can treat them
    // differently. In the sum, red 0xC0 + 0xFF saturates at 0xFF, while green 0x40 + 0x80 = 0xC0
    // and blue 0x20 + 0 do not.
    const struct {
        const char* name;
        std::uint32_t color_op, color_arg1, color_arg2, alpha_op, alpha_arg1, alpha_arg2;
        std::uint32_t expect;
    } cases[] = {
        {"texture", top_select_arg1, ta_texture, ta_diffuse, top_select_arg1, ta_texture, ta_diffuse, T},
        {"diffuse", top_select_arg2, ta_texture, ta_diffuse, top_select_arg2, ta_texture, ta_diffuse, D},
        {"modulate", top_modulate, ta_texture, ta_diffuse, top_modulate, ta_texture, ta_diffuse, mul(T, D)},
        {"colorize", top_select_arg2, ta_texture, ta_diffuse, top_modulate, ta_texture, ta_diffuse,
         (D & 0xFFFFFF) | (mul(T, D) & 0xFF000000)},
        {"add", top_add, ta_texture, ta_diffuse, top_select_arg1, ta_texture, ta_diffuse, 0x80FFC020},
        {"blend by diffuse alpha", 12, ta_texture, ta_diffuse, 12, ta_texture, ta_diffuse, by_diffuse_alpha(T, D)},
        {"complemented texture", top_select_arg1, ta_texture | 0x10, ta_diffuse, top_select_arg1, ta_texture, ta_diffuse,
         (~T & 0xFFFFFF) | (T & 0xFF000000)},
        {"alpha replicated", top_select_arg1, ta_texture | 0x20, ta_diffuse, top_select_arg1, ta_texture, ta_diffuse,
         0x80808080},
        {"first stage disabled: diffuse", top_disable, ta_texture, ta_diffuse, top_disable, ta_texture, ta_diffuse, D},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets all six states of the stage, so nothing is left over from the case
        // before.
        dev->set_texture_stage_state(0, tss_color_op, c.color_op);
        dev->set_texture_stage_state(0, tss_color_arg1, c.color_arg1);
        dev->set_texture_stage_state(0, tss_color_arg2, c.color_arg2);
        dev->set_texture_stage_state(0, tss_alpha_op, c.alpha_op);
        dev->set_texture_stage_state(0, tss_alpha_arg1, c.alpha_arg1);
        dev->set_texture_stage_state(0, tss_alpha_arg2, c.alpha_arg2);
        dev->clear(0, nullptr, clear_target, 0, 1.0f, 0);
        draw(blit_quad(0, 0, 4, 4, 0, 0, 1, 1, D));
        EXPECT_EQ(level->read_pixel(1, 2), c.expect) << std::hex << level->read_pixel(1, 2);
    }
    dev->set_render_target(0, back.get());
}

// Both stages complement their texel, which shows that the modifier belongs to the argument it is
// set on and that stage 1 starts from stage 0's finished result.
TEST_F(PipelineTest, SecondStageReadsTheFirstStagesModifiedResult)
{
    make_texture(1, 1, {0xFF102030});
    make_texture(1, 1, {0xFF808080}, fmt_a8r8g8b8, 1);
    dev->set_render_state(rs_alpha_blend_enable, 0);
    // Stage 0: the complemented texel; stage 1: the complemented second
    // texel times that.
    dev->set_texture_stage_state(0, tss_color_op, top_select_arg1);
    dev->set_texture_stage_state(0, tss_color_arg1, ta_texture | 0x10);
    dev->set_texture_stage_state(0, tss_alpha_op, top_select_arg1);
    dev->set_texture_stage_state(0, tss_alpha_arg1, ta_texture);
    dev->set_texture_stage_state(1, tss_color_op, top_modulate);
    dev->set_texture_stage_state(1, tss_color_arg1, ta_texture | 0x10);
    dev->set_texture_stage_state(1, tss_color_arg2, ta_current);
    // Passes on stage 0's alpha, so the second texture affects the colour alone.
    dev->set_texture_stage_state(1, tss_alpha_op, top_select_arg2);
    dev->set_texture_stage_state(1, tss_alpha_arg2, ta_current);
    draw(blit_quad(0, 0, 2, 2));
    // ~0x102030 = 0xEFDFCF, times ~0x80 = 0x7F: round(c * 127 / 255).
    const auto half = [](std::uint32_t c) { return (c * 127 + 127) / 255; };
    EXPECT_EQ(pixel(1, 1), 0xFF000000u | half(0xEF) << 16 | half(0xDF) << 8 | half(0xCF));
}

TEST_F(PipelineTest, LinearFilteringMixesRowsAndColumns)
{
    // A 2 x 2 texture over 4 x 4 pixels: the middle pixels mix all four.
    make_texture(2, 2, {0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000});
    linear(true);
    draw(blit_quad(8, 8, 4, 4));
    EXPECT_EQ(pixel(8, 8), 0xFF000000u) << "clamped corner";
    EXPECT_EQ(pixel(11, 11), 0xFFFF0000u);
    // Mixes two colours with a weight in 256ths and rounds each channel. Because each mix rounds,
    // the order of the mixes below is part of the expected result.
    const auto lerp = [](std::uint32_t a, std::uint32_t b, std::uint32_t w) {
        std::uint32_t r = 0;
        for (int k = 0; k < 32; k += 8)
            r |= ((((a >> k) & 0xFF) * (256 - w) + ((b >> k) & 0xFF) * w + 128) >> 8) << k;
        return r;
    };
    // Pixel (9, 9): texel position 0.75 - 0.5 = 0.25 on both axes; columns
    // mix first, then the row.
    const std::uint32_t left = lerp(0xFF000000, 0xFF00FF00, 64), right = lerp(0xFF0000FF, 0xFFFF0000, 64);
    EXPECT_EQ(pixel(9, 9), lerp(left, right, 64));
    // One pixel to the right the position is 0.75 across and still 0.25 down, so the same two
    // columns are mixed with weight 0.75 * 256 = 192.
    EXPECT_EQ(pixel(10, 9), lerp(left, right, 192));
}

TEST_F(PipelineTest, SixteenBitTexturesSampleAsTheirFormatDecodes)
{
    // The texture formats the standard machine accepts besides A8R8G8B8.
    for (format fmt : {fmt_r5g6b5, fmt_a4r4g4b4, fmt_x8r8g8b8}) {
        SCOPED_TRACE(fmt);
        dev->clear(0, nullptr, clear_target, 0xFF000000, 1.0f, 0);
        // The first two colours do not fit the five-, six- or four-bit channels exactly, so
        // storing them in the narrow formats changes them.
        const std::vector<std::uint32_t> argb = {0xFF10F0C0, 0xFF7F3F1F, 0xFFFFFFFF};
        texture* t = make_texture(3, 1, argb, fmt);
        ASSERT_TRUE(t);
        dev->set_render_state(rs_alpha_blend_enable, 0);
        draw(blit_quad(0, 0, 3, 1));
        for (std::uint32_t x = 0; x < 3; ++x) {
            std::uint32_t expect = 0;
            // The expectation is decoded from the bytes the texture really holds, not taken from
            // argb, so the loss in storing does not count as a sampling error.
            decode_texel(fmt, t->level(0)->pixels().at(x, 0), expect);
            EXPECT_EQ(pixel(x, 0), expect | 0xFF000000u) << x;
        }
    }
}

// A texture stored in another format is sampled through a copy converted
// to 0xAARRGGBB: every way its texels change shows in the next draw, and
// what did not change stays as it was.
TEST_F(PipelineTest, ConvertedTexturesFollowEveryChangeOfTheirTexels)
{
    dev->set_render_state(rs_alpha_blend_enable, 0);
    // A dynamic texture: it can be locked and updated from another.
    texture* t = nullptr;
    ASSERT_EQ(dev->create_texture(8, 4, 1, usage_dynamic, fmt_r5g6b5, pool_default, &t, nullptr), ok);
    // From here the list owns the texture; t and level stay usable as plain pointers while it
    // lives there.
    textures.emplace_back(t);
    dev->set_texture(0, t);
    surface* level = t->level(0);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
            encode_texel(fmt_r5g6b5, 0xFF102030, level->pixels().at(x, y));
    // Draws the texture one to one and compares it with what the level holds now. The steps are
    // cumulative: a stale copy fails at the changed texels, a copy rebuilt wrongly at the others.
    const auto expect_drawn = [&](const char* step) {
        SCOPED_TRACE(step);
        draw(blit_quad(0, 0, 8, 4));
        for (std::uint32_t y = 0; y < 4; ++y)
            for (std::uint32_t x = 0; x < 8; ++x)
                ASSERT_EQ(pixel(x, y), level->read_pixel(x, y) | 0xFF000000u) << x << "," << y;
    };
    // Copies the two bytes instead of writing through a cast pointer, which needs neither
    // alignment nor a matching type.
    const auto write565 = [](std::uint8_t* p, std::uint16_t v) { std::memcpy(p, &v, 2); };
    expect_drawn("first");

    locked_rect lr;
    // Columns 2 to 4 and rows 1 to 2, right and bottom excluded, which gives the 3 x 2 loop below.
    const rect part{2, 1, 5, 3};
    ASSERT_EQ(level->lock_rect(&lr, &part, 0), ok);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            write565(static_cast<std::uint8_t*>(lr.bits) + y * lr.pitch + x * 2, 0xF800);
    ASSERT_EQ(level->unlock_rect(), ok);
    // expect_drawn compares against the same stored texels and would not notice a write in the
    // wrong place, so the position is checked here.
    EXPECT_EQ(level->read_pixel(2, 1), 0xFFFF0000u);
    expect_drawn("part locked");

    // This time the lock goes through the texture, not its surface, and covers the whole level; a
    // single texel, the last of row 0, changes.
    ASSERT_EQ(t->lock_rect(0, &lr, nullptr, 0), ok);
    write565(static_cast<std::uint8_t*>(lr.bits) + 7 * 2, 0x07E0);
    ASSERT_EQ(t->unlock_rect(0), ok);
    expect_drawn("all locked");

    // No lock or unlock announces this write, yet the next draw has to show it.
    write565(level->pixels().at(0, 3), 0x001F);
    expect_drawn("written directly");

    // The source lives in system memory and the bound texture in the default pool, the pairing
    // that update_texture needs.
    texture* source = nullptr;
    ASSERT_EQ(dev->create_texture(8, 4, 1, 0, fmt_r5g6b5, pool_system_mem, &source, nullptr), ok);
    held<texture> keep(source);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 8; ++x)
            write565(source->level(0)->pixels().at(x, y), std::uint16_t(x * 4099 + y * 31));
    ASSERT_EQ(dev->update_texture(source, t), ok);
    expect_drawn("updated from another texture");

    // A read-only lock changes nothing.
    ASSERT_EQ(level->lock_rect(&lr, nullptr, lock_read_only), ok);
    ASSERT_EQ(level->unlock_rect(), ok);
    expect_drawn("read");
}

// The pipeline's rounding without the library call gives the library's
// results, halves away from zero, at the edges of the exact range too.
TEST(PipelineRounding, ExactRoundingMatchesTheLibrary)
{
    // 0.49999997f is the float just below one half: adding 0.5 to it in float arithmetic gives 1,
    // so rounding by adding and truncating would fail. 8388607.5f is the last float with a
    // fraction; from 2^23 = 8388608 on, floats are whole numbers.
    const float floats[] = {0.0f,        -0.0f,       0.5f,         -0.5f,  1.5f,       2.5f,
                            -2.5f,       0.49999997f, -0.49999997f, 254.5f, 255.49998f, 8388607.5f,
                            -8388607.5f, 8388608.0f,  16777217.0f,  1e20f,  -1e20f};
    for (float f : floats)
        EXPECT_EQ(platform::d3d9::pipe::lround_exact(f), std::lround(f)) << f;
    // The same edges for double: the value just below one half, and 2^52 = 4503599627370496, from
    // which on there are no fractions.
    const double doubles[] = {0.0,
                              0.5,
                              -0.5,
                              1.5,
                              -1.5,
                              0.49999999999999994,
                              -0.49999999999999994,
                              4503599627370495.5,
                              -4503599627370495.5,
                              4503599627370496.0,
                              1e18,
                              -1e18,
                              123.456};
    for (double d : doubles)
        EXPECT_EQ(platform::d3d9::pipe::llround_exact(d), std::llround(d)) << d;
}

// The lean case (one texture modulated by the diffuse colour) reads its
// quads straight from the vertices and copies opaque texture rows; fog that
// keeps every colour takes the general path instead. Both draw the same
// pixels for rectangles and for shapes that only look like them.
TEST_F(PipelineTest, LeanQuadsDrawWhatTheGeneralPathDraws)
{
    // A fixed seed makes the same shapes in every run. The lowest byte is dropped because the low
    // bits of such a generator repeat after few steps.
    std::uint32_t seed = 77;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::vector<std::uint32_t> texels(16 * 8);
    for (auto& t : texels)
        t = next() | (next() % 3 == 0 ? 0xFF000000u : 0u);
    struct Quad {
        primitive_type type;
        std::vector<tl_vertex> v;
    };
    std::vector<Quad> quads;
    for (int i = 0; i < 60; ++i) {
        // Sizes reach 40 x 20 from corners up to (39, 29), so some quads run past the right and
        // bottom edges of the 64 x 48 target and are clipped.
        const float x = float(next() % 40), y = float(next() % 30), w = float(1 + next() % 40), h = float(1 + next() % 20);
        std::vector<tl_vertex> q = blit_quad(x, y, w, h, float(next() % 3) * 0.25f, 0, 1, 1 + float(next() % 2) * 0.5f,
                                             i % 4 == 0 ? 0x80FFFFFFu : 0xFFFFFFFFu);
        // Each kind of shape comes up ten times in the 60 rounds; the kind 0 leaves the rectangle
        // as it is.
        switch (i % 6) {
        case 1:
            q[3].diffuse = 0xFF00FF00;
            break; // colours not affine
        case 2:
            q[1].x += 0.25f;
            break; // not a rectangle
        case 3:
            for (auto& v : q)
                v.z = 0.25f;
            // Three corners at 0.25 and one at 0.5 do not lie in one plane, so the depth is not
            // affine over the rectangle.
            q[2].z = 0.5f;
            break;
        case 4:
            q[3].u += 0.5f;
            break; // coordinates not affine
        case 5:
            std::swap(q[0], q[1]);
            break; // the other winding
        default:
            break;
        }
        quads.push_back({pt_triangle_strip, q});
        // The same corners as a fan: 0, 1, 3, 2.
        quads.push_back({pt_triangle_fan, {q[0], q[1], q[3], q[2]}});
    }
    // Texture rows whose coordinates are not whole 32.32 fixed-point numbers.
    for (const float dv : {1e-9f, 1.0f / 3, 0.499999f}) {
        std::vector<tl_vertex> q = blit_quad(3, 4, 9, 7, 0, dv, 9 / 16.0f, dv + 7 / 8.0f);
        quads.push_back({pt_triangle_strip, q});
    }
    for (format fmt : {fmt_a8r8g8b8, fmt_r5g6b5}) {
        for (std::uint32_t cull : {cull_none, cull_ccw, cull_cw}) {
            SCOPED_TRACE(testing::Message() << "format " << fmt << " cull " << cull);
            std::vector<std::uint32_t> results[2];
            for (int pass = 0; pass < 2; ++pass) {
                // Each pass gets a texture of its own with the same texels, so neither draws from
                // anything the other left behind.
                make_texture(16, 8, texels, fmt);
                dev->set_render_state(rs_cull_mode, cull);
                // Fog from the specular alpha, 255 everywhere: no change.
                dev->set_render_state(rs_fog_enable, pass == 1 ? 1 : 0);
                // With both fog modes off the factor comes from the vertex's specular alpha rather
                // than from the depth.
                dev->set_render_state(rs_fog_table_mode, fog_none);
                dev->set_render_state(rs_fog_vertex_mode, fog_none);
                dev->clear(0, nullptr, clear_target, background, 1.0f, 0);
                for (const Quad& q : quads) {
                    // Works on a copy, since both passes, all formats and all cull modes draw the
                    // same list of quads. Specular alpha 0xFF keeps the whole colour, so pass 1
                    // differs in its path and not in its result.
                    std::vector<tl_vertex> v = q.v;
                    for (auto& c : v)
                        c.specular = 0xFF000000u;
                    draw(q.type, v, 2);
                }
                for (std::uint32_t y = 0; y < 48; ++y)
                    for (std::uint32_t x = 0; x < 64; ++x)
                        results[pass].push_back(pixel(x, y));
            }
            EXPECT_EQ(results[0], results[1]);
        }
    }
    dev->set_render_state(rs_fog_enable, 0);
}

// Each orientation is drawn with the mode that drops it and with a mode that keeps it. The culled
// draw comes first each time, because touched() counts everything since the last clear.
TEST_F(PipelineTest, CullingFollowsTheWinding)
{
    dev->set_texture(0, nullptr);
    // Clockwise on the screen (y down), then the same triangle reversed.
    const std::vector<tl_vertex> cw = {{10, 10, 0, 1, 0xFFFF0000}, {20, 10, 0, 1, 0xFFFF0000}, {10, 20, 0, 1, 0xFFFF0000}};
    // Swapping the last two corners reverses the winding and leaves the covered area the same.
    const std::vector<tl_vertex> ccw = {cw[0], cw[2], cw[1]};
    dev->set_render_state(rs_cull_mode, cull_ccw);
    draw(pt_triangle_list, ccw);
    EXPECT_EQ(touched(), 0);
    draw(pt_triangle_list, cw);
    EXPECT_GT(touched(), 0);
    dev->clear(0, nullptr, clear_target, background, 1.0f, 0);
    dev->set_render_state(rs_cull_mode, cull_cw);
    draw(pt_triangle_list, cw);
    EXPECT_EQ(touched(), 0);
    dev->set_render_state(rs_cull_mode, cull_none);
    draw(pt_triangle_list, ccw);
    EXPECT_GT(touched(), 0);
}

// The corners lie at 9.5 and 19.5, and the quad's two triangles share the edge from the upper
// right to the lower left corner, which is drawn as well.
TEST_F(PipelineTest, WireframeDrawsOnlyEdges)
{
    dev->set_texture(0, nullptr);
    dev->set_render_state(rs_fill_mode, fill_wireframe);
    draw(blit_quad(10, 10, 10, 10, 0, 0, 0, 0, 0xFF00FF00));
    EXPECT_EQ(pixel(15, 15), background) << "inside";
    // Edges through 9.5 light the pixels whose centres they pass nearest.
    EXPECT_EQ(pixel(12, 10), 0xFF00FF00u) << "top edge";
    EXPECT_EQ(pixel(10, 12), 0xFF00FF00u) << "left edge";
    // The diagonal runs along x + y = 29. Pixel (14, 15) lies on it, while (15, 15), checked
    // above, is a step off and stays empty.
    EXPECT_EQ(pixel(14, 15), 0xFF00FF00u) << "diagonal";
}

TEST_F(PipelineTest, LineStripLightsHalfOpenRuns)
{
    dev->set_texture(0, nullptr);
    // The interface's lines: no half-pixel shift.
    draw(pt_line_strip, {{2, 3, 0, 1, 0xFF0000FF}, {6, 3, 0, 1, 0xFF0000FF}});
    for (std::uint32_t x = 2; x < 6; ++x)
        EXPECT_EQ(pixel(x, 3), 0xFF0000FFu) << x;
    EXPECT_EQ(touched(), 4);
    draw(pt_line_strip, {{10, 10, 0, 1, 0xFF0000FF}, {10, 15, 0, 1, 0xFF0000FF}, {14, 15, 0, 1, 0xFF0000FF}});
    // The second strip adds rows 10 to 14 of column 10, then columns 10 to 13 of row 15. The
    // corner (10, 15) is lit once, as the start of the second line, and the final point (14, 15)
    // is not lit.
    EXPECT_EQ(touched(), 4 + 5 + 4);
}

TEST_F(PipelineTest, ExponentialFogMixesTheFogColour)
{
    dev->set_texture(0, nullptr);
    dev->set_render_state(rs_fog_enable, 1);
    dev->set_render_state(rs_fog_table_mode, fog_exp);
    dev->set_render_state(rs_fog_vertex_mode, fog_exp);
    dev->set_render_state(rs_fog_color, 0xFF0000FF);
    // Render states are 32-bit integers, so the density is passed as the bit pattern of the float.
    dev->set_render_state(rs_fog_density, float_bits(2.0f));
    auto quad = blit_quad(0, 0, 4, 4, 0, 0, 0, 0, 0xFFFF0000);
    // The same depth at every corner gives the whole quad one fog factor, so any pixel can be
    // checked.
    for (auto& v : quad)
        v.z = 0.5f;
    draw(quad);
    // exp(-2 * 0.5) of the colour is kept: 255 * 0.3679 = 93.8.
    const std::uint32_t p = pixel(1, 1);
    EXPECT_NEAR(double((p >> 16) & 0xFF), 94, 1);
    // Blue comes from the fog alone: 255 - 93.8 = 161.2. A tolerance of 1 leaves room for how the
    // exponential is rounded.
    EXPECT_NEAR(double(p & 0xFF), 161, 1);
    EXPECT_EQ(p >> 24, 0xFFu);
}

// Checks that u is interpolated over w and divided back per pixel, not stepped evenly across the
// screen.
TEST_F(PipelineTest, PerspectiveCorrectTextureCoordinates)
{
    std::vector<std::uint32_t> stripes;
    // Eight shades of blue, 0x20 apart, so the colour of a pixel names the texel it came from.
    for (std::uint32_t i = 0; i < 8; ++i)
        stripes.push_back(0xFF000000u | i * 0x20);
    make_texture(8, 1, stripes);
    // The right edge lies four times as far away as the left one.
    const float r = 0.25f;
    // Corners at whole coordinates without a half-pixel shift, so pixel x sits exactly at t = x /
    // 32. The fourth number of a vertex is 1 / w, hence r at the far side.
    std::vector<tl_vertex> q = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0, 0},
                                {32, 0, 0, r, 0xFFFFFFFF, 0, 1, 0},
                                {0, 4, 0, 1, 0xFFFFFFFF, 0, 0, 1},
                                {32, 4, 0, r, 0xFFFFFFFF, 0, 1, 1}};
    draw(q);
    for (std::uint32_t x = 0; x < 32; ++x) {
        const double t = x / 32.0;
        // u / w and 1 / w are linear on the screen. At x = 16, t is 0.5 and u = 0.125 / 0.625 =
        // 0.2, texel 1; even stepping would give texel 4.
        const double u = t * r / ((1 - t) + t * r);
        const auto texel = std::uint32_t(std::floor(u * 8));
        if (std::abs(u * 8 - std::round(u * 8)) < 0.01)
            continue; // too close to a texel edge
        EXPECT_EQ(pixel(x, 1), stripes[texel] | 0xFF000000u) << x;
    }
}

// Blends colours as usual but combines alpha by its maximum, so a translucent quad over an opaque
// one does not make the target translucent.
TEST_F(PipelineTest, RenderTargetKeepsOpaqueAlphaWithSeparateMax)
{
    held<texture> target;
    ASSERT_EQ(dev->create_texture(8, 8, 1, usage_render_target, fmt_a8r8g8b8, pool_default, target.out(), nullptr), ok);
    held<surface> level;
    target->get_surface_level(0, level.out());
    dev->set_render_target(0, level.get());
    // Cleared to transparent black, so that alpha written by the draws can be told from alpha that
    // was there before.
    dev->clear(0, nullptr, clear_target, 0, 1.0f, 0);
    dev->set_render_state(rs_separate_alpha_blend_enable, 1);
    dev->set_render_state(rs_blend_op_alpha, blend_op_max);
    dev->set_texture(0, nullptr);
    draw(blit_quad(0, 0, 4, 4, 0, 0, 0, 0, 0xFFFF0000));
    // The quads overlap at columns and rows 2 to 3. There red keeps 255 * 127 / 255 = 0x7F, blue
    // gains 0x80, and alpha is max(0xFF, 0x80) = 0xFF.
    draw(blit_quad(2, 2, 4, 4, 0, 0, 0, 0, 0x800000FF));
    EXPECT_EQ(level->read_pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(level->read_pixel(3, 3), 0xFF7F0080u) << "colour blended, alpha kept by MAX";
    EXPECT_EQ(level->read_pixel(5, 5) >> 24, 0x80u) << "over transparent black: alpha is the source's";
    EXPECT_EQ(level->read_pixel(7, 7), 0u);

    // Read back through a system-memory copy.
    held<surface> copy;
    // The copy has the size and format of the render target and lives in system memory, as
    // get_render_target_data needs.
    ASSERT_EQ(dev->create_offscreen_plain_surface(8, 8, fmt_a8r8g8b8, pool_system_mem, copy.out(), nullptr), ok);
    ASSERT_EQ(dev->get_render_target_data(level.get(), copy.get()), ok);
    EXPECT_EQ(copy->read_pixel(3, 3), 0xFF7F0080u);
    dev->set_render_target(0, back.get());
}

} // namespace

} // namespace d3d9_pipeline_blit_test
