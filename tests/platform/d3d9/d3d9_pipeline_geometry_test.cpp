// Transformed vertices, texture transforms, clipping and vertex buffers of
// the software pipeline.

#include <limits>

#include "support/platform/d3d9/d3d9_pipeline_fixture.h"

namespace d3d9_pipeline_geometry_test {

using namespace d3d9_pipeline_test;

namespace {

// Draws small scenes through the device and reads the back buffer to check which pixels they
// reached and in what colour. Untransformed vertices go through draw_xyz, which sets their vertex
// format for one draw and then puts the pre-transformed one back, so a test can mix both kinds.
// Expected numbers follow from a 64 x 48 back buffer, except in the depth test, which builds a
// smaller device. States, transforms and textures stay set between the draws of a test, so the
// order of calls matters.
class PipelineGeometryTest : public PipelineTest {
protected:
    // A failed assertion leaves this helper at once while the calling test goes on, with xyz_fvf
    // still set. The vertex count is not checked against primitives: a triangle list needs three
    // vertices for each.
    void draw_xyz(primitive_type type, const std::vector<xyz_vertex>& v, std::uint32_t primitives)
    {
        dev->set_fvf(xyz_fvf);
        ASSERT_EQ(dev->begin_scene(), ok);
        ASSERT_EQ(dev->draw_primitive_up(type, primitives, v.data(), sizeof(xyz_vertex)), ok);
        ASSERT_EQ(dev->end_scene(), ok);
        dev->set_fvf(tl_fvf);
    }

    // Two triangles of a rectangle in the view volume (identity transforms:
    // x and y from -1 to 1 span the viewport, y up).
    static std::vector<xyz_vertex> square(float x0, float y0, float x1, float y1, float z = 0.5f,
                                          std::uint32_t color = 0xFFFFFFFF)
    {
        // Both triangles run clockwise on the screen, so culling treats them alike. The texture's
        // origin falls on the top left corner, (x0, y1), because y points up.
        return {{x0, y1, z, color, 0, 0, 0}, {x1, y1, z, color, 0, 1, 0}, {x0, y0, z, color, 0, 0, 1},
                {x1, y1, z, color, 0, 1, 0}, {x1, y0, z, color, 0, 1, 1}, {x0, y0, z, color, 0, 0, 1}};
    }

    int count_color(std::uint32_t c) const
    {
        int n = 0;
        for (std::uint32_t y = 0; y < back->height(); ++y)
            for (std::uint32_t x = 0; x < back->width(); ++x)
                n += pixel(x, y) == c;
        return n;
    }
};

TEST_F(PipelineGeometryTest, TransformedVerticesMapThroughTheViewport)
{
    dev->set_texture(0, nullptr);
    // The back buffer is 64 x 48: x -0.5..0.5 covers 16..48, y 0.5..-0.5 covers 12..36.
    draw_xyz(pt_triangle_list, square(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 0xFFFF0000), 2);
    EXPECT_EQ(count_color(0xFFFF0000), 32 * 24);
    EXPECT_EQ(pixel(16, 12), 0xFFFF0000u);
    EXPECT_EQ(pixel(47, 35), 0xFFFF0000u);
    EXPECT_EQ(pixel(48, 35), background);
    EXPECT_EQ(pixel(16, 36), background);

    // World, view and projection apply in that order: scale by 2, then move
    // right by half the view volume.
    matrix world = matrix::identity(), view = matrix::identity();
    // Corners at -0.25 and 0.25 scale to -0.5 and 0.5 before the move. In the other order x would
    // start at (-0.25 + 0.5) * 2 = 0.5, which is pixel 48, so the checks tell the two apart. The
    // translation sits in the fourth row, as for row vectors.
    world.m[0][0] = world.m[1][1] = 2.0f;
    view.m[3][0] = 0.5f;
    dev->set_transform(ts_world, &world);
    dev->set_transform(ts_view, &view);
    dev->clear(0, nullptr, clear_target, background, 1.0f, 0);
    draw_xyz(pt_triangle_list, square(-0.25f, -0.25f, 0.25f, 0.25f, 0.5f, 0xFF00FF00), 2);
    // x -0.5 + 0.5 .. 0.5 + 0.5 = 0..1: pixels 32..64.
    EXPECT_EQ(count_color(0xFF00FF00), 32 * 24);
    EXPECT_EQ(pixel(32, 12), 0xFF00FF00u);
    EXPECT_EQ(pixel(31, 12), background);
}

TEST_F(PipelineGeometryTest, TrianglesOutsideTheDepthRangeAreClipped)
{
    dev->set_texture(0, nullptr);
    draw_xyz(pt_triangle_list, square(-0.5f, -0.5f, 0.5f, 0.5f, -0.5f), 2);
    draw_xyz(pt_triangle_list, square(-0.5f, -0.5f, 0.5f, 0.5f, 1.5f), 2);
    EXPECT_EQ(touched(), 0) << "in front of the near and behind the far plane";

    // A rectangle through the near plane from x 0 (z -1) to x 1 (z 1) keeps
    // the part with z >= 0: x 0.5 to 1, pixels 48 to 64.
    const std::vector<xyz_vertex> through = {{0.0f, 1.0f, -1.0f, 0xFF0000FF},  {1.0f, 1.0f, 1.0f, 0xFF0000FF},
                                             {0.0f, -1.0f, -1.0f, 0xFF0000FF}, {1.0f, 1.0f, 1.0f, 0xFF0000FF},
                                             {1.0f, -1.0f, 1.0f, 0xFF0000FF},  {0.0f, -1.0f, -1.0f, 0xFF0000FF}};
    // The first triangle has one corner with z >= 0 and is cut to a smaller triangle; the second
    // has two and leaves a four-sided piece, so both shapes of clipping are drawn.
    draw_xyz(pt_triangle_list, through, 2);
    EXPECT_EQ(pixel(48, 20), 0xFF0000FFu);
    EXPECT_EQ(pixel(63, 40), 0xFF0000FFu);
    EXPECT_EQ(pixel(47, 20), background) << "z < 0 left of x 0.5";
    EXPECT_EQ(count_color(0xFF0000FF), 16 * 48);
}

TEST_F(PipelineGeometryTest, TextureTransformMovesCoordinates)
{
    make_texture(2, 1, {0xFF0000FF, 0xFF00FF00});
    // The shifted coordinates further down run from 0.5 to 1.5. Near pixel 50, u is about 0.78 +
    // 0.5 = 1.28, which wraps to 0.28 and reads the first texel; clamping would stay on the
    // second.
    dev->set_sampler_state(0, samp_address_u, taddress_wrap);
    draw_xyz(pt_triangle_list, square(-1, -1, 1, 1), 2);
    EXPECT_EQ(pixel(10, 10), 0xFF0000FFu);
    EXPECT_EQ(pixel(50, 10), 0xFF00FF00u);

    // Two-dimensional coordinates move by the third row of the matrix.
    matrix shift = matrix::identity();
    shift.m[2][0] = 0.5f;
    dev->set_transform(ts_texture0, &shift);
    dev->set_texture_stage_state(0, tss_texture_transform_flags, ttff_count3);
    draw_xyz(pt_triangle_list, square(-1, -1, 1, 1), 2);
    EXPECT_EQ(pixel(10, 10), 0xFF00FF00u);
    EXPECT_EQ(pixel(50, 10), 0xFF0000FFu);

    // Pre-transformed vertices keep their coordinates.
    draw(blit_quad(0, 0, 2, 1));
    EXPECT_EQ(pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(pixel(1, 0), 0xFF00FF00u);
}

TEST_F(PipelineGeometryTest, VertexBufferStreamsAndColourInterpolation)
{
    dev->set_texture(0, nullptr);
    held<vertex_buffer> vb;
    ASSERT_EQ(dev->create_vertex_buffer(6 * sizeof(tl_vertex), usage_dynamic | usage_write_only, 0, pool_default, vb.out(),
                                        nullptr),
              ok);
    void* data = nullptr;
    ASSERT_EQ(vb->lock(0, 0, &data, lock_discard), ok);
    // A horizontal gradient from black to white, 0..32 wide.
    const tl_vertex v[6] = {{0, 0, 0, 1, 0xFF000000},  {32, 0, 0, 1, 0xFFFFFFFF}, {0, 8, 0, 1, 0xFF000000},
                            {32, 0, 0, 1, 0xFFFFFFFF}, {32, 8, 0, 1, 0xFFFFFFFF}, {0, 8, 0, 1, 0xFF000000}};
    std::memcpy(data, v, sizeof v);
    vb->unlock();
    dev->set_stream_source(0, vb.get(), 0, sizeof(tl_vertex));
    dev->set_render_state(rs_alpha_blend_enable, 0);
    ASSERT_EQ(dev->begin_scene(), ok);
    ASSERT_EQ(dev->draw_primitive(pt_triangle_list, 0, 2), ok);
    ASSERT_EQ(dev->end_scene(), ok);
    // Row 4 crosses the shared diagonal at x 16, so the loop reads both triangles. At x 16 the
    // expected value is 16 * 255 / 32 + 0.5 = 128; the tolerance leaves room for rounding.
    for (std::uint32_t x = 0; x < 32; ++x) {
        const std::uint32_t expect = std::uint32_t(x * 255.0 / 32.0 + 0.5);
        EXPECT_NEAR(double(pixel(x, 4) & 0xFF), double(expect), 1.0) << x;
    }
    // Flat shading takes the first vertex's colour.
    dev->set_render_state(rs_shade_mode, shade_flat);
    ASSERT_EQ(dev->begin_scene(), ok);
    ASSERT_EQ(dev->draw_primitive(pt_triangle_list, 0, 1), ok);
    ASSERT_EQ(dev->end_scene(), ok);
    // At row 1 the diagonal is at x 28, so x 20 is inside the one triangle drawn. The smooth draw
    // left about 159 here, so black shows that the flat draw wrote the pixel.
    EXPECT_EQ(pixel(20, 1), 0xFF000000u);
    dev->set_stream_source(0, nullptr, 0, 0);
}

TEST_F(PipelineGeometryTest, PointsAndHugeCoordinatesStayInside)
{
    dev->set_texture(0, nullptr);
    // Points round to the nearest pixel: (3.2, 4.7) lands on (3, 5) and (63.4, 47.4) on the last
    // pixel, (63, 47). The point at (-5, -5) is off the screen, which leaves two.
    draw(pt_point_list, {{3.2f, 4.7f, 0, 1, 0xFF00FF00}, {-5, -5, 0, 1, 0xFF00FF00}, {63.4f, 47.4f, 0, 1, 0xFF00FF00}});
    EXPECT_EQ(pixel(3, 5), 0xFF00FF00u);
    EXPECT_EQ(pixel(63, 47), 0xFF00FF00u);
    EXPECT_EQ(touched(), 2);
    // Far beyond any guard band, with junk rhw and NaN in other triangles.
    dev->clear(0, nullptr, clear_target, background, 1.0f, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The blue triangle comes first, so a red pixel from the zero-rhw or NaN triangles would cover
    // it and lower the count.
    draw(pt_triangle_list, {{-1e9f, -1e9f, 0, 1, 0xFF0000FF},
                            {1e9f, -1e9f, 0, 1, 0xFF0000FF},
                            {0, 1e9f, 0, 1, 0xFF0000FF},
                            {0, 0, 0, 0, 0xFFFF0000},
                            {10, 0, 0, 0, 0xFFFF0000},
                            {0, 10, 0, 0, 0xFFFF0000},
                            {nan, 0, 0, 1, 0xFFFF0000},
                            {10, 0, 0, 1, 0xFFFF0000},
                            {0, 10, 0, 1, 0xFFFF0000}});
    EXPECT_EQ(count_color(0xFF0000FF), 64 * 48) << "the huge triangle covers the screen";
}

TEST_F(PipelineGeometryTest, DepthTestKeepsTheNearerSurface)
{
    present_parameters p = windowed(16, 16);
    p.enable_auto_depth_stencil = true;
    p.auto_depth_stencil_format = fmt_d24s8;
    // The old device lets go of the pipeline and its back buffer is released before the new device
    // replaces it. The new one then needs the pipeline, its own back buffer and the frame states
    // set again.
    dev->set_rasterizer(nullptr);
    back.reset();
    dev = make_device(p);
    dev->set_rasterizer(&pipe);
    dev->get_back_buffer(0, 0, back_buffer_mono, back.out());
    frame_states();
    dev->set_texture(0, nullptr);
    dev->set_render_state(rs_zenable, zb_true);
    dev->set_render_state(rs_zwrite_enable, 1);
    dev->set_render_state(rs_zfunc, cmp_less_equal);
    dev->clear(0, nullptr, clear_target | clear_zbuffer, background, 1.0f, 0);
    auto near_quad = blit_quad(0, 0, 8, 8, 0, 0, 0, 0, 0xFFFF0000);
    for (auto& v : near_quad)
        v.z = 0.25f;
    auto far_quad = blit_quad(4, 4, 8, 8, 0, 0, 0, 0, 0xFF00FF00);
    for (auto& v : far_quad)
        v.z = 0.75f;
    // The quads overlap from 4 to 8. There the far one, drawn second, fails 0.75 <= 0.25; at (10,
    // 10) it meets the cleared depth of 1 and passes. Without the depth test it would win at (5,
    // 5).
    draw(near_quad);
    draw(far_quad);
    EXPECT_EQ(pixel(5, 5), 0xFFFF0000u) << "the nearer quad stays in front";
    EXPECT_EQ(pixel(10, 10), 0xFF00FF00u);
}

} // namespace

} // namespace d3d9_pipeline_geometry_test
