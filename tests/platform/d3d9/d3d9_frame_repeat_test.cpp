// Frames that repeat the last still frame are not drawn: each script runs on
// a device that repeats frames and on one that draws every frame, and every
// presented frame, every pixel read on the way and every answer to "did the
// picture change" must be the same on both.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/platform/d3d9/d3d9_pipeline_fixture.h"

namespace d3d9_frame_repeat_test {

using namespace d3d9_pipeline_test;

namespace {

// One device with the textures a script draws from.
struct scene {
    held<device> dev;
    held<texture> picture; // 4 x 4, managed
    held<texture> other;   // 4 x 4, managed
    held<texture> target;  // 16 x 16 render target
    held<surface> back;
    std::vector<std::uint32_t> reads;

    void make(direct3d* factory, bool repeat)
    {
        present_parameters p = windowed(48, 32);
        ASSERT_EQ(factory->create_device(0, devtype_hal, fake_window(), create_hardware_vertex_processing, &p, dev.out()),
                  ok);
        dev->set_frame_repeat(repeat);
        dev->get_back_buffer(0, 0, back_buffer_mono, back.out());
        ASSERT_EQ(dev->create_texture(4, 4, 1, 0, fmt_a8r8g8b8, pool_managed, picture.out(), nullptr), ok);
        ASSERT_EQ(dev->create_texture(4, 4, 1, 0, fmt_a8r8g8b8, pool_managed, other.out(), nullptr), ok);
        ASSERT_EQ(dev->create_texture(16, 16, 1, usage_render_target, fmt_x8r8g8b8, pool_default, target.out(), nullptr),
                  ok);
        for (std::uint32_t i = 0; i < 16; ++i) {
            write(picture.get(), i, 0xFF000000u | (i * 0x0F0F0F));
            write(other.get(), i, 0x80FF0000u + i);
        }
        dev->set_render_state(rs_alpha_blend_enable, 1);
        dev->set_render_state(rs_lighting, 0);
        dev->set_render_state(rs_src_blend, blend_src_alpha);
        dev->set_render_state(rs_dest_blend, blend_inv_src_alpha);
        dev->set_render_state(rs_cull_mode, cull_none);
        dev->set_texture_stage_state(0, tss_color_op, top_modulate);
        dev->set_texture_stage_state(0, tss_alpha_op, top_modulate);
        dev->set_fvf(tl_fvf);
    }

    static void write(texture* t, std::uint32_t texel, std::uint32_t argb)
    {
        locked_rect locked;
        ASSERT_EQ(t->lock_rect(0, &locked, nullptr, 0), ok);
        auto* row = static_cast<std::uint8_t*>(locked.bits) + std::size_t(texel / 4) * std::size_t(locked.pitch);
        reinterpret_cast<std::uint32_t*>(row)[texel % 4] = argb;
        ASSERT_EQ(t->unlock_rect(0), ok);
    }
};

using step = std::function<void(scene&)>;

step clear(std::uint32_t color)
{
    return [color](scene& s) { ASSERT_EQ(s.dev->clear(0, nullptr, clear_target, color, 1.0f, 0), ok); };
}

step quad(float x, float y, float w, float h, std::uint32_t color = 0xFFFFFFFF, held<texture> scene::*from = &scene::picture)
{
    return [=](scene& s) {
        ASSERT_EQ(s.dev->set_texture(0, (s.*from).get()), ok);
        const std::vector<tl_vertex> v = blit_quad(x, y, w, h, 0, 0, 1, 1, color);
        ASSERT_EQ(s.dev->begin_scene(), ok);
        ASSERT_EQ(s.dev->draw_primitive_up(pt_triangle_strip, 2, v.data(), sizeof(tl_vertex)), ok);
        ASSERT_EQ(s.dev->end_scene(), ok);
    };
}

step to_target()
{
    return [](scene& s) {
        held<surface> level;
        ASSERT_EQ(s.target->get_surface_level(0, level.out()), ok);
        ASSERT_EQ(s.dev->set_render_target(0, level.get()), ok);
    };
}

step to_back()
{
    return [](scene& s) { ASSERT_EQ(s.dev->set_render_target(0, s.back.get()), ok); };
}

step write_texel(held<texture> scene::*which, std::uint32_t texel, std::uint32_t argb)
{
    return [=](scene& s) { scene::write((s.*which).get(), texel, argb); };
}

step read(std::uint32_t x, std::uint32_t y)
{
    return [=](scene& s) { s.reads.push_back(s.back->read_pixel(x, y)); };
}

step linear_filter()
{
    return [](scene& s) {
        for (auto f : {samp_min_filter, samp_mag_filter})
            s.dev->set_sampler_state(0, f, texf_linear);
    };
}

step point_filter()
{
    return [](scene& s) {
        for (auto f : {samp_min_filter, samp_mag_filter})
            s.dev->set_sampler_state(0, f, texf_point);
    };
}

// A new texture holding one colour, drawn and let go (a text remade for
// every frame).
step fresh_quad(float x, float y, std::uint32_t argb)
{
    return [=](scene& s) {
        held<texture> t;
        ASSERT_EQ(s.dev->create_texture(4, 4, 1, 0, fmt_a8r8g8b8, pool_managed, t.out(), nullptr), ok);
        for (std::uint32_t i = 0; i < 16; ++i)
            scene::write(t.get(), i, argb);
        ASSERT_EQ(s.dev->set_texture(0, t.get()), ok);
        const std::vector<tl_vertex> v = blit_quad(x, y, 8, 8);
        ASSERT_EQ(s.dev->begin_scene(), ok);
        ASSERT_EQ(s.dev->draw_primitive_up(pt_triangle_strip, 2, v.data(), sizeof(tl_vertex)), ok);
        ASSERT_EQ(s.dev->end_scene(), ok);
    };
}

// The scene lets its texture go while the device still has it bound.
step drop(held<texture> scene::*which)
{
    return [=](scene& s) { (s.*which).reset(); };
}

// The scene lets its render target go and makes one of the same size and
// format, which the allocator may place where the old one was.
step remake_target()
{
    return [](scene& s) {
        s.target.reset();
        ASSERT_EQ(s.dev->create_texture(16, 16, 1, usage_render_target, fmt_x8r8g8b8, pool_default, s.target.out(), nullptr),
                  ok);
    };
}

using frame_steps = std::vector<step>;

struct script {
    std::string name;
    std::vector<frame_steps> frames;
    // The repeating device draws at least this many frames without drawing.
    std::uint32_t repeats = 0;
};

std::vector<frame_steps> times(const frame_steps& f, int n) { return std::vector<frame_steps>(std::size_t(n), f); }

std::vector<frame_steps> then(std::vector<frame_steps> a, const std::vector<frame_steps>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class FrameRepeat : public D3d9Test {
protected:
    void SetUp() override
    {
        D3d9Test::SetUp();
        d3d9::the_journal().enable(false);
    }

    void run(const script& s)
    {
        SCOPED_TRACE(s.name);
        scene repeating;
        scene drawing;
        repeating.make(factory(), true);
        drawing.make(factory(), false);
        for (std::size_t f = 0; f < s.frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            for (const step& st : s.frames[f]) {
                st(repeating);
                st(drawing);
            }
            ASSERT_EQ(repeating.dev->present(nullptr, nullptr, nullptr, nullptr), ok);
            ASSERT_EQ(drawing.dev->present(nullptr, nullptr, nullptr, nullptr), ok);
            ASSERT_EQ(repeating.dev->last_presented().pixels, drawing.dev->last_presented().pixels);
            ASSERT_EQ(repeating.dev->last_present_changed(), drawing.dev->last_present_changed());
            ASSERT_EQ(repeating.reads, drawing.reads);
        }
        EXPECT_GE(repeating.dev->repeated_presents(), s.repeats);
        EXPECT_EQ(drawing.dev->repeated_presents(), 0u);
    }
};

TEST_F(FrameRepeat, RepeatedFramesShowWhatDrawingThemShows)
{
    const frame_steps still{clear(0xFF102030), quad(2, 2, 20, 12), quad(10, 6, 8, 8, 0x80FFFFFF, &scene::other)};
    const frame_steps moved{clear(0xFF102030), quad(3, 2, 20, 12), quad(10, 6, 8, 8, 0x80FFFFFF, &scene::other)};
    frame_steps with_more = still;
    with_more.push_back(quad(30, 20, 4, 4));
    frame_steps shorter(still.begin(), still.end() - 1);
    frame_steps linear = still;
    linear.insert(linear.begin() + 1, linear_filter());
    linear.push_back(point_filter());
    frame_steps rewritten_mid = still;
    rewritten_mid.insert(rewritten_mid.begin() + 2, write_texel(&scene::picture, 5, 0xFF00FF00));
    frame_steps read_mid = still;
    read_mid.insert(read_mid.begin() + 2, read(5, 5));
    const frame_steps through_target{to_target(), clear(0xFF000000), quad(0, 0, 16, 16),
                                     to_back(),   clear(0xFF203040), quad(4, 4, 16, 16, 0xFFFFFFFF, &scene::target)};
    // No clear: each frame blends onto the one before until the sums settle.
    const frame_steps blending{quad(0, 0, 48, 32, 0x40FFFFFF, &scene::other)};
    const frame_steps uses_then_drops{clear(0), quad(0, 0, 10, 10, 0xFFFFFFFF, &scene::other), quad(12, 0, 10, 10)};
    const frame_steps drops_then_differs{clear(0), quad(0, 0, 10, 10, 0xFFFFFFFF, &scene::other), drop(&scene::other),
                                         quad(12, 0, 10, 10, 0xFF808080)};

    // The back buffer's picture stays the same while a target it does not
    // show changes; then the target shows.
    const frame_steps hidden{to_target(), quad(0, 0, 16, 16, 0x20FFFFFF, &scene::other), to_back(), clear(0xFF000000),
                             quad(2, 2, 8, 8)};
    frame_steps shown = hidden;
    shown.push_back(quad(20, 4, 16, 16, 0xFFFFFFFF, &scene::target));
    const frame_steps remade{clear(0xFF000000), fresh_quad(2, 2, 0xFF336699), quad(20, 2, 8, 8)};
    const frame_steps remade_other{clear(0xFF000000), fresh_quad(2, 2, 0xFF336698), quad(20, 2, 8, 8)};

    const std::vector<script> scripts{
        {"a texture remade for every frame with the same texels", times(remade, 8), 4},
        {"a texture remade with other texels", then(times(remade, 6), {remade_other, remade_other}), 2},
        {"still", times(still, 8), 4},
        // A frame that differs makes the device wait for more still frames
        // before it records one again.
        {"moved and back", then(then(times(still, 5), {moved}), times(still, 6)), 3},
        {"a call more, a call fewer",
         then(then(then(times(still, 5), {with_more, with_more}), times(still, 4)), then({shorter}, times(still, 5))), 2},
        {"states differ", then(then(times(still, 5), {linear}), times(still, 3)), 2},
        {"texture rewritten between frames",
         then(then(times(still, 5), {{write_texel(&scene::picture, 3, 0xFFFF00FF)}}), times(still, 5)), 3},
        {"texture rewritten after it is drawn", then(times(still, 5), {rewritten_mid, still, still}), 2},
        {"picture read while the calls wait", then(times(still, 5), {read_mid, read_mid, still, read_mid}), 2},
        {"drawn through a render target",
         then(then(times(through_target, 5), {{write_texel(&scene::picture, 0, 0)}}), times(through_target, 5)), 4},
        {"blended onto the frame before", times(blending, 100), 1},
        {"a target that is not shown changes", then(times(hidden, 12), {shown}), 0},
        {"a drawn texture let go", then(times(uses_then_drops, 5), {drops_then_differs, uses_then_drops}), 2},
    };
    for (const script& s : scripts)
        run(s);
}

// A render target made after a still frame that drew into the one before is
// another surface, wherever it lies: the drawing into it is not dropped.
// The allocator hands the old target's memory to the new one unless a
// sanitizer holds freed memory back (ctest runs this with that off too).
TEST_F(FrameRepeat, ATargetMadeAnewIsNotTheOldOne)
{
    const frame_steps fill{to_target(), clear(0xFF00FF00), to_back(), clear(0xFF203040), quad(2, 2, 8, 8)};
    frame_steps remade = fill;
    remade.insert(remade.begin(), remake_target());
    const frame_steps shown{to_back(), clear(0xFF203040), quad(4, 4, 16, 16, 0xFFFFFFFF, &scene::target)};
    run({"a render target remade", then(times(fill, 6), {remade, shown}), 2});
}

// Runs of still frames broken by every kind of change, in an order drawn
// from a fixed seed.
TEST_F(FrameRepeat, MixedRunsShowWhatDrawingThemShows)
{
    const std::vector<frame_steps> kinds{
        {clear(0xFF102030), quad(2, 2, 20, 12), quad(10, 6, 8, 8, 0x80FFFFFF, &scene::other)},
        {clear(0xFF102030), quad(2, 3, 20, 12), quad(10, 6, 8, 8, 0x80FFFFFF, &scene::other)},
        {clear(0xFF102030), quad(2, 2, 20, 12), read(4, 4), quad(10, 6, 8, 8, 0x80FFFFFF, &scene::other), read(12, 8)},
        {clear(0xFF102030), linear_filter(), quad(2, 2, 20, 12), point_filter()},
        {quad(0, 0, 48, 32, 0x30FFFFFF, &scene::other)},
        {clear(0), fresh_quad(2, 2, 0xFF336699), quad(20, 2, 8, 8)},
        {clear(0), fresh_quad(2, 2, 0xFF336699), write_texel(&scene::picture, 7, 0xFF00FF00), quad(20, 2, 8, 8)},
        {to_target(), clear(0xFF000000), quad(0, 0, 16, 16), to_back(), clear(0xFF203040),
         quad(4, 4, 16, 16, 0xFFFFFFFF, &scene::target)},
        {write_texel(&scene::other, 3, 0x40FFFFFF), clear(0xFF102030), quad(10, 6, 8, 8, 0xFFFFFFFF, &scene::other)},
    };
    std::mt19937 random(20261228);
    script s{"mixed", {}, 10};
    std::size_t now = 0;
    for (int f = 0; f < 400; ++f) {
        if (random() % 10 == 0)
            now = random() % kinds.size();
        s.frames.push_back(kinds[now]);
    }
    run(s);
}

TEST_F(FrameRepeat, OnlyTheDevicesOwnRasterizerRepeats)
{
    scene s;
    s.make(factory(), true);
    pipeline other;
    s.dev->set_rasterizer(&other);
    for (int i = 0; i < 6; ++i) {
        clear(0xFF000000)(s);
        quad(0, 0, 8, 8)(s);
        ASSERT_EQ(s.dev->present(nullptr, nullptr, nullptr, nullptr), ok);
    }
    EXPECT_EQ(s.dev->repeated_presents(), 0u);
    EXPECT_FALSE(s.dev->last_present_changed());
    s.dev->set_rasterizer(s.dev->default_rasterizer());
}

} // namespace

} // namespace d3d9_frame_repeat_test
