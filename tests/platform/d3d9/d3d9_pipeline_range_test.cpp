// Vertex numbers that are not finite or lie far out of range: every draw
// path gives a defined picture (the primitive left out, or its coordinates
// held at a limit).

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "platform/d3d9/pipeline_internal.h"
#include "support/platform/d3d9/d3d9_pipeline_fixture.h"

namespace d3d9_pipeline_range_test {

using namespace d3d9_pipeline_test;

namespace {

// Puts NaN, infinities and very large numbers into vertices and checks that the picture stays a
// defined one. The draw tests replace one coordinate at a time, draw through the device, and then
// look for pixels that are neither background nor a colour of the small texture, so both leaving a
// primitive out and drawing it at a limit can pass. The last test goes below the device and hands
// hand-made planes to the span shader, where exact results are expected. Frames are cleared
// between cases, since leftovers of one case would hide faults in the next.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float huge = std::numeric_limits<float>::max();
const float values[] = {nan, inf, -inf, 6e8f, -6e8f, huge, -huge};

// The order carries meaning: field_names is indexed by it, and the screen vertex test takes f_x
// and the values after it as positions, with f_u and f_v as texture coordinates.
enum field { f_u, f_v, f_x, f_y, f_z, f_rhw };
const char* const field_names[] = {"u", "v", "x", "y", "z", "rhw"};

float& member(tl_vertex& v, field f)
{
    switch (f) {
    case f_u:
        return v.u;
    case f_v:
        return v.v;
    case f_x:
        return v.x;
    case f_y:
        return v.y;
    case f_z:
        return v.z;
    default:
        return v.rhw;
    }
}

// This vertex has no rhw here, so f_rhw would fall to the default and change z; the loop over
// these vertices leaves f_rhw out.
float& member(xyz_vertex& v, field f)
{
    switch (f) {
    case f_u:
        return v.u;
    case f_v:
        return v.v;
    case f_x:
        return v.x;
    case f_y:
        return v.y;
    default:
        return v.z;
    }
}

// Which vertices hold the value.
enum spread { all_vertices, last_vertex, last_vertex_perspective };

class PipelineRangeTest : public PipelineTest {
protected:
    static constexpr std::uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};

    // Every pixel is the background or one of the texels (a filtered draw
    // reads a texture of one colour).
    ::testing::AssertionResult sane(bool filtered) const
    {
        for (std::uint32_t y = 0; y < back->height(); ++y)
            for (std::uint32_t x = 0; x < back->width(); ++x) {
                // Background passes, so a primitive left out is accepted. What fails is a colour
                // that no texel holds, such as a blend made with a broken weight.
                const std::uint32_t p = pixel(x, y);
                const bool known =
                    p == background || p == texels[0] || (!filtered && (p == texels[1] || p == texels[2] || p == texels[3]));
                if (!known)
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << p;
            }
        return ::testing::AssertionSuccess();
    }

    // The 16 pixels of the quad at (8, 8) are one texel (u the same
    // everywhere), or every row reads the four texels (v the same
    // everywhere: the one row of the texture).
    bool one_texel() const
    {
        // Any texel will do, because the test does not fix the limit at which a bad u is held; the
        // 16 pixels just have to agree with each other.
        for (std::uint32_t y = 8; y < 12; ++y)
            for (std::uint32_t x = 8; x < 12; ++x)
                if (pixel(x, y) != pixel(8, 8))
                    return false;
        return true;
    }
    bool texel_columns() const
    {
        for (std::uint32_t y = 8; y < 12; ++y)
            for (std::uint32_t x = 8; x < 12; ++x)
                if (pixel(x, y) != texels[x - 8])
                    return false;
        return true;
    }

    void use_texture(bool filtered)
    {
        // With linear filtering, four different texels would blend to colours that sane() cannot
        // list. Four equal ones blend to themselves, so any other colour points to a bad weight or
        // a read from elsewhere.
        if (filtered)
            make_texture(4, 1, {texels[0], texels[0], texels[0], texels[0]});
        else
            make_texture(4, 1, {texels[0], texels[1], texels[2], texels[3]});
        linear(filtered);
    }
};

TEST_F(PipelineRangeTest, ScreenVerticesOutOfRangeDrawDefinedPictures)
{
    for (const bool filtered : {false, true})
        for (const std::uint32_t address : {taddress_clamp, taddress_wrap})
            for (const std::uint32_t fill : {fill_solid, fill_wireframe, fill_point})
                for (const field f : {f_u, f_v, f_x, f_y, f_z, f_rhw})
                    for (const spread s : {all_vertices, last_vertex, last_vertex_perspective})
                        for (const float value : values) {
                            const bool position = f >= f_x;
                            // Texture coordinates are tried with solid fill alone. Of the 2 * 2 *
                            // 3 * 6 * 3 * 7 = 1512 combinations this skips 336 and draws 1176.
                            if (fill != fill_solid && !position)
                                continue;
                            SCOPED_TRACE(std::string(field_names[f]) + " = " + std::to_string(value) + ", spread " +
                                         std::to_string(int(s)) + ", fill " + std::to_string(fill) + ", address " +
                                         std::to_string(address) + (filtered ? ", filtered" : ""));
                            dev->clear(0, nullptr, clear_target, background, 1.0f, 0);
                            use_texture(filtered);
                            dev->set_sampler_state(0, samp_address_u, address);
                            dev->set_sampler_state(0, samp_address_v, address);
                            dev->set_render_state(rs_fill_mode, fill);
                            // A 16-pixel quad over the 4 texels.
                            std::vector<tl_vertex> q = blit_quad(8, 8, 4, 4);
                            // An rhw that differs from the other corners makes the interpolation a
                            // perspective one. When f is f_rhw, the loop below overwrites this 2,
                            // and the case equals last_vertex.
                            if (s == last_vertex_perspective)
                                q[3].rhw = 2;
                            for (std::size_t i = s == all_vertices ? 0 : 3; i < 4; ++i)
                                member(q[i], f) = value;
                            draw(q);
                            EXPECT_TRUE(sane(filtered));
                            // With a bad u in all four vertices, the whole quad reads one column
                            // of the texture. With a bad v, u still runs across it, and the single
                            // row can give nothing but texels 0 to 3 from left to right.
                            if (fill == fill_solid && s == all_vertices && !position && !filtered) {
                                EXPECT_TRUE(f == f_u ? one_texel() : texel_columns()) << "one coordinate everywhere";
                            }
                            // Vertex 3 belongs to the second triangle alone, so the first, which
                            // holds pixel (8, 8), must still show texel 0. A failure here means
                            // that one vertex's bad coordinate spoiled its neighbour triangle.
                            if (fill == fill_solid && s != all_vertices && !position) {
                                EXPECT_EQ(pixel(8, 8), texels[0]) << "the first triangle as drawn without the value";
                            }
                        }
}

// Triangles the fuzzer found: clipped at the guard band, their far vertices
// (x or y near the float range's end) came back where no pixel grid holds
// them.
TEST_F(PipelineRangeTest, TrianglesClippedFromNearTheFloatRangesEndAreLeftOutOrDrawn)
{
    // Each row holds x and y of three vertices in turn, and the third is the origin. The values
    // are finite, but products of them are not: 2^121 times 2^122 is 2^243, far above the float
    // limit near 2^128.
    const float cases[][6] = {
        {std::ldexp(0x1.f8f9f8p0f, 121), std::ldexp(0x1.04022p0f, -111), -std::ldexp(0x1.fdf21p0f, 122), 0, 0, 0},
        {std::ldexp(0x1.06p0f, 23), std::ldexp(0x1.05febep0f, 63), 0, -std::ldexp(0x1.be80bep0f, 127), 0, 0},
    };
    for (const auto& c : cases) {
        dev->clear(0, nullptr, clear_target, background, 1.0f, 0);
        use_texture(false);
        std::vector<tl_vertex> v(3);
        for (int i = 0; i < 3; ++i) {
            v[i].x = c[2 * i];
            v[i].y = c[2 * i + 1];
        }
        draw(pt_triangle_list, v, 1);
        EXPECT_TRUE(sane(false));
    }
}

TEST_F(PipelineRangeTest, TransformedVerticesOutOfRangeDrawDefinedPictures)
{
    // Identity transforms: a square in the middle of the view volume.
    const std::vector<xyz_vertex> square = {
        {-0.5f, 0.5f, 0.5f, 0xFFFFFFFF, 0, 0, 0},  {0.5f, 0.5f, 0.5f, 0xFFFFFFFF, 0, 1, 0},
        {-0.5f, -0.5f, 0.5f, 0xFFFFFFFF, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 0xFFFFFFFF, 0, 1, 0},
        {0.5f, -0.5f, 0.5f, 0xFFFFFFFF, 0, 1, 1},  {-0.5f, -0.5f, 0.5f, 0xFFFFFFFF, 0, 0, 1}};
    dev->set_fvf(xyz_fvf);
    for (const bool filtered : {false, true})
        for (const std::uint32_t fill : {fill_solid, fill_wireframe, fill_point})
            for (const field f : {f_u, f_v, f_x, f_y, f_z})
                for (const float value : values) {
                    SCOPED_TRACE(std::string(field_names[f]) + " = " + std::to_string(value) + ", fill " +
                                 std::to_string(fill) + (filtered ? ", filtered" : ""));
                    dev->clear(0, nullptr, clear_target, background, 1.0f, 0);
                    use_texture(filtered);
                    dev->set_render_state(rs_fill_mode, fill);
                    for (const primitive_type type : {pt_triangle_list, pt_line_list, pt_point_list}) {
                        std::vector<xyz_vertex> v = square;
                        // Vertex 4 is in the second triangle (3 to 5), the third line (4 and 5)
                        // and is the fifth point, so in each type the other primitives stay sound.
                        // v is copied afresh for each type.
                        member(v[4], f) = value;
                        // Six vertices make 6 / 3 = 2 triangles, 6 / 2 = 3 lines or 6 points.
                        const std::uint32_t count = type == pt_triangle_list ? 2 : type == pt_line_list ? 3 : 6;
                        ASSERT_EQ(dev->begin_scene(), ok);
                        ASSERT_EQ(dev->draw_primitive_up(type, count, v.data(), sizeof(xyz_vertex)), ok);
                        ASSERT_EQ(dev->end_scene(), ok);
                    }
                    EXPECT_TRUE(sane(filtered));
                }
}

// The span shader with planes that no sane triangle makes: colours and fog
// far out of range, steep, or divided by a w of 0, are held at 0..255.
TEST(PipelineRangeSpanTest, ColourAndFogPlanesAreHeldInRange)
{
    namespace pipe = platform::d3d9::pipe;
    constexpr int n = 1024;
    constexpr std::uint32_t fog_color = 0xFF102030;
    const double nan_d = std::numeric_limits<double>::quiet_NaN(), inf_d = std::numeric_limits<double>::infinity();
    struct span_case {
        const char* name;
        bool perspective;
        bool fog;
        pipe::plane channel;
        pipe::plane fog_plane;
        // Pixel 0 and the pixels after it.
        std::uint32_t first, rest;
    };
    // A plane is its value at pixel 0, then its step for each pixel in x. Climbing gives 0, then
    // 1000, held at 255; falling gives 255, then -745, held at 0. Over a w of 0, a colour of 1
    // becomes infinite and is held at 255, while 0 / 0 is not a number and counts as 0. Fog held
    // at 0 shows the fog colour alone, and at its top leaves the pixel's own colour.
    const span_case cases[] = {
        {"a colour climbing 1000 a pixel", false, false, {0, 1000, 0}, {}, 0x00000000, 0xFFFFFFFF},
        {"a colour falling 1000 a pixel", false, false, {255, -1000, 0}, {}, 0xFFFFFFFF, 0x00000000},
        {"a colour that is not a number", false, false, {nan_d, 0, 0}, {}, 0x00000000, 0x00000000},
        {"a colour over a w of 0", true, false, {1, 0, 0}, {}, 0xFFFFFFFF, 0xFFFFFFFF},
        {"no colour over a w of 0", true, false, {0, 0, 0}, {}, 0x00000000, 0x00000000},
        {"fog that is not a number", false, true, {255, 0, 0}, {nan_d, 0, 0}, fog_color, fog_color},
        {"infinite fog", false, true, {255, 0, 0}, {inf_d, 0, 0}, 0xFFFFFFFF, 0xFFFFFFFF},
        {"fog over a w of 0", true, true, {1, 0, 0}, {1, 0, 0}, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    std::vector<std::uint32_t> target(n);
    const auto buf = std::make_unique<pipe::shade_buffers>();
    for (const span_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target is described by hand as one row of n pixels of four bytes, with x1 and y1 one
        // past the last pixel and row.
        pipe::draw_cfg cfg;
        cfg.bits = reinterpret_cast<std::uint8_t*>(target.data());
        cfg.fmt = fmt_a8r8g8b8;
        cfg.pitch = n * 4;
        cfg.argb32 = true;
        cfg.x1 = n;
        cfg.y1 = 1;
        cfg.k = &pipe::active_kernels();
        cfg.fog = c.fog;
        cfg.fog_color = fog_color;
        pipe::prim p;
        p.perspective = c.perspective;
        // w is 0 at each pixel, which matters just in the cases that set perspective.
        p.w = {0, 0, 0};
        p.const_diffuse = false;
        // The colour channels share one plane, so the bytes of a pixel come out equal: all 0x00 or
        // all 0xFF before fog.
        for (pipe::plane& d : p.dif)
            d = c.channel;
        p.const_fog = false;
        p.fogp = c.fog_plane;
        // The filler is none of the expected colours, so a pixel that the span skips fails the
        // check.
        std::fill(target.begin(), target.end(), 0x12345678u);
        pipe::shade_span(cfg, p, *buf, 0, 0, n);
        EXPECT_EQ(target[0], c.first);
        EXPECT_EQ(std::count(target.begin() + 1, target.end(), c.rest), n - 1);
    }
}

} // namespace

} // namespace d3d9_pipeline_range_test
