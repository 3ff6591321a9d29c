/*
 * Draws small scenes through the software pipeline and reads the resulting pixels back. SetUp
 * builds a 64 x 48 windowed device, attaches the pipeline as its rasterizer, sets the frame states
 * and clears the back buffer to a known background. A test then makes textures, draws vertices
 * directly from memory and compares pixel() with values such as those from over(), or counts
 * changes with touched(). The states persist between draws, so a test that changes one affects its
 * later draws.
 */
#pragma once

// A device drawing through the software pipeline, with the states the 3-D
// interface sets at the start of each frame, screen-space vertices and
// textures filled from pixel lists.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <vector>

#include "platform/d3d9/pipeline.h"
#include "support/platform/d3d9/d3d9_fixture.h"

namespace d3d9_pipeline_test {

using namespace d3d9_test;
using namespace platform::d3d9;

// Ten 4-byte members make the 40 bytes that draw() passes as the stride. Order and size must stay
// in step with tl_fvf, which tells the device how to read them.
struct tl_vertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    std::uint32_t diffuse = 0xFFFFFFFF;
    std::uint32_t specular = 0;
    float u = 0, v = 0, u2 = 0, v2 = 0;
};
static_assert(sizeof(tl_vertex) == 40);
inline constexpr std::uint32_t tl_fvf = 0x2C4;

// Without rhw a vertex is four bytes shorter. A test using this layout has to set xyz_fvf itself,
// because frame_states() selects tl_fvf.
struct xyz_vertex {
    float x = 0, y = 0, z = 0;
    std::uint32_t diffuse = 0xFFFFFFFF;
    std::uint32_t specular = 0;
    float u = 0, v = 0, u2 = 0, v2 = 0;
};
static_assert(sizeof(xyz_vertex) == 36);
inline constexpr std::uint32_t xyz_fvf = 0x2C2;

// The four corners of a screen-aligned blit of w x h pixels at (x, y), in
// strip order, with the half-pixel shift of the wrapper.
inline std::vector<tl_vertex> blit_quad(float x, float y, float w, float h, float u0 = 0, float v0 = 0, float u1 = 1,
                                        float v1 = 1, std::uint32_t color = 0xFFFFFFFF)
{
    // Direct3D 9 puts pixel centres at whole coordinates. With x = 10 and w = 4 the quad spans 9.5
    // to 13.5 and covers exactly the centres 10 to 13.
    const float X = x - 0.5f, Y = y - 0.5f;
    std::vector<tl_vertex> q(4);
    q[0] = {X, Y, 0, 1, color, 0, u0, v0, u0, v0};
    q[1] = {X + w, Y, 0, 1, color, 0, u1, v0, u1, v0};
    q[2] = {X, Y + h, 0, 1, color, 0, u0, v1, u0, v1};
    q[3] = {X + w, Y + h, 0, 1, color, 0, u1, v1, u1, v1};
    return q;
}

class PipelineTest : public D3d9Test {
protected:
    void SetUp() override
    {
        D3d9Test::SetUp();
        // This has to follow the base SetUp, which switches the journal on.
        d3d9::the_journal().enable(false);
        dev = make_device(windowed(64, 48));
        dev->set_rasterizer(&pipe);
        dev->get_back_buffer(0, 0, back_buffer_mono, back.out());
        frame_states();
        dev->clear(0, nullptr, clear_target, background, 1.0f, 0);
    }
    void TearDown() override
    {
        // Textures and back buffer give up their references while the fixture still holds the
        // device. The pipeline is a member of this class, so it is detached before the base class
        // lets the device go.
        textures.clear();
        back.reset();
        if (dev)
            dev->set_rasterizer(nullptr);
        D3d9Test::TearDown();
    }

    // The frame-wide states of the 3-D interface, a Graphics' defaults and no
    // culling.
    void frame_states()
    {
        dev->set_render_state(rs_alpha_blend_enable, 1);
        dev->set_render_state(rs_lighting, 0);
        for (auto s : {samp_min_filter, samp_mag_filter, samp_mip_filter})
            dev->set_sampler_state(0, s, texf_point);
        dev->set_texture_stage_state(0, tss_color_arg1, ta_texture);
        dev->set_texture_stage_state(0, tss_color_arg2, ta_diffuse);
        dev->set_texture_stage_state(0, tss_alpha_arg1, ta_texture);
        dev->set_texture_stage_state(0, tss_alpha_arg2, ta_diffuse);
        // Modulation multiplies texture by vertex colour, so the default white diffuse leaves a
        // texel unchanged.
        dev->set_texture_stage_state(0, tss_color_op, top_modulate);
        dev->set_texture_stage_state(0, tss_alpha_op, top_modulate);
        for (std::uint32_t s = 0; s < 2; ++s) {
            dev->set_sampler_state(s, samp_address_u, taddress_clamp);
            dev->set_sampler_state(s, samp_address_v, taddress_clamp);
        }
        dev->set_render_state(rs_fill_mode, fill_solid);
        // With reference 0 and a greater-than test, a pixel of alpha 0 is dropped and one of alpha
        // 1 still reaches the blend.
        dev->set_render_state(rs_alpha_test_enable, 1);
        dev->set_render_state(rs_alpha_ref, 0);
        dev->set_render_state(rs_alpha_func, cmp_greater);
        dev->set_render_state(rs_src_blend, blend_src_alpha);
        dev->set_render_state(rs_dest_blend, blend_inv_src_alpha);
        dev->set_render_state(rs_cull_mode, cull_none);
        dev->set_fvf(tl_fvf);
    }

    void linear(bool on)
    {
        for (auto s : {samp_min_filter, samp_mag_filter})
            dev->set_sampler_state(0, s, on ? texf_linear : texf_point);
    }

    // A managed texture holding the pixels (rows of w, 0xAARRGGBB), bound to
    // the stage.
    texture* make_texture(std::uint32_t w, std::uint32_t h, const std::vector<std::uint32_t>& argb,
                          format fmt = fmt_a8r8g8b8, std::uint32_t stage = 0)
    {
        texture* t = nullptr;
        EXPECT_EQ(dev->create_texture(w, h, 1, 0, fmt, pool_managed, &t, nullptr), ok);
        if (!t)
            return nullptr;
        // The holder takes the creation reference, so the returned pointer is borrowed and stays
        // valid until TearDown clears the list.
        textures.emplace_back(t);
        texels& px = t->level(0)->pixels();
        // argb needs at least w * h entries. For w = 4 the texel at (1, 2) comes from argb[9].
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x)
                encode_texel(fmt, argb[y * w + x], px.at(x, y));
        dev->set_texture(stage, t);
        return t;
    }

    void draw(primitive_type type, const std::vector<tl_vertex>& v, std::uint32_t primitives = 0)
    {
        // Zero means the count follows from the vertices: six make two triangles as a list but
        // four as a strip. The last case serves strips and fans, which need at least three
        // vertices because the subtraction is unsigned.
        if (primitives == 0)
            primitives = type == pt_triangle_list ? std::uint32_t(v.size() / 3)
                         : type == pt_line_list   ? std::uint32_t(v.size() / 2)
                         : type == pt_line_strip  ? std::uint32_t(v.size() - 1)
                         : type == pt_point_list  ? std::uint32_t(v.size())
                                                  : std::uint32_t(v.size() - 2);
        ASSERT_EQ(dev->begin_scene(), ok);
        ASSERT_EQ(dev->draw_primitive_up(type, primitives, v.data(), sizeof(tl_vertex)), ok);
        ASSERT_EQ(dev->end_scene(), ok);
    }
    void draw(const std::vector<tl_vertex>& strip) { draw(pt_triangle_strip, strip); }

    std::uint32_t pixel(std::uint32_t x, std::uint32_t y) const { return back->read_pixel(x, y); }

    // Pixels of the back buffer whose value differs from the background.
    int touched() const
    {
        int n = 0;
        for (std::uint32_t y = 0; y < back->height(); ++y)
            for (std::uint32_t x = 0; x < back->width(); ++x)
                n += pixel(x, y) != background;
        return n;
    }

    static constexpr std::uint32_t background = 0xFF203040;
    pipeline pipe;
    // Borrowed from the base class's device_; after another make_device() call it must be assigned
    // again.
    device* dev = nullptr;
    held<surface> back;
    // A deque builds new elements in place without moving the old ones, which a vector could not
    // do with holders that can be neither copied nor moved.
    std::deque<held<texture>> textures;
};

// round((s * a + d * (255 - a)) / 255) per channel, the D3D blend of a
// non-premultiplied source over an opaque destination.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d)
{
    const std::uint32_t a = s >> 24;
    std::uint32_t r = 0;
    for (int k = 0; k < 24; k += 8) {
        // For s = 0x80FFFFFF over d = 0xFF203040 the blue sum is 255 * 128 + 64 * 127 = 40768.
        // Adding 127 before dividing by 255 rounds it to 160; ties cannot occur because 255 is
        // odd.
        const std::uint32_t v = ((s >> k) & 0xFF) * a + ((d >> k) & 0xFF) * (255 - a);
        r |= ((v + 127) / 255) << k;
    }
    return r | 0xFF000000u;
}

} // namespace d3d9_pipeline_test
