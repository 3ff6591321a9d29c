// Clears of the whole render target are written when the target is next
// used, or not at all when a draw replaces every pixel first: whatever reads
// or draws afterwards sees the cleared pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "support/platform/d3d9/d3d9_pipeline_fixture.h"

namespace d3d9_pipeline_clear_test {

using namespace d3d9_pipeline_test;

namespace {

constexpr std::uint32_t cleared = 0xFF0A141E;

class PipelineClearTest : public PipelineTest {
protected:
    // An opaque picture of the back buffer's size.
    std::vector<std::uint32_t> opaque_picture() const
    {
        std::vector<std::uint32_t> p(std::size_t(back->width()) * back->height());
        for (std::size_t i = 0; i < p.size(); ++i)
            p[i] = 0xFF000000u | std::uint32_t(i * 2654435761u) >> 8;
        return p;
    }
    void clear_all() { ASSERT_EQ(dev->clear(0, nullptr, clear_target, cleared, 1.0f, 0), ok); }
    void expect_all(std::uint32_t argb)
    {
        for (std::uint32_t y = 0; y < back->height(); ++y)
            for (std::uint32_t x = 0; x < back->width(); ++x)
                ASSERT_EQ(pixel(x, y), argb) << x << "," << y;
    }
};

// Every way of reading the target sees the clear.
TEST_F(PipelineClearTest, EveryReadOfTheTargetSeesTheClear)
{
    const std::uint32_t w = back->width(), h = back->height();
    struct read_case {
        const char* name;
        std::function<std::uint32_t(std::uint32_t x, std::uint32_t y)> read;
    };
    const read_case reads[] = {
        {"read_pixel", [this](std::uint32_t x, std::uint32_t y) { return pixel(x, y); }},
        {"texels",
         [this](std::uint32_t x, std::uint32_t y) {
             const surface& s = *back.get();
             std::uint32_t v = 0;
             decode_texel(s.pixels().fmt, s.pixels().at(x, y), v);
             return v;
         }},
        {"present",
         [this](std::uint32_t x, std::uint32_t y) {
             EXPECT_EQ(dev->present(nullptr, nullptr, nullptr, nullptr), ok);
             const frame f = dev->last_presented();
             return f.pixels[std::size_t(y) * f.width + x];
         }},
        {"render target data",
         [this](std::uint32_t x, std::uint32_t y) {
             held<surface> copy;
             EXPECT_EQ(dev->create_offscreen_plain_surface(back->width(), back->height(), back->fmt(), pool_system_mem,
                                                           copy.out(), nullptr),
                       ok);
             EXPECT_EQ(dev->get_render_target_data(back.get(), copy.get()), ok);
             return copy->read_pixel(x, y);
         }},
    };
    for (const read_case& c : reads) {
        SCOPED_TRACE(c.name);
        make_texture(2, 2, {0xFF112233, 0xFF112233, 0xFF112233, 0xFF112233});
        draw(blit_quad(0, 0, 2, 2));
        clear_all();
        EXPECT_EQ(c.read(0, 0), cleared);
        EXPECT_EQ(c.read(w - 1, h - 1), cleared);
    }
}

// A draw that covers part of the target, or all of it without replacing
// every pixel, draws over the cleared pixels.
TEST_F(PipelineClearTest, DrawsThatKeepSomePixelsDrawOverTheClear)
{
    const std::uint32_t w = back->width(), h = back->height();
    struct draw_case {
        const char* name;
        std::uint32_t texel;
        float x, y, width, height;
        std::uint32_t diffuse;
    };
    const draw_case cases[] = {
        {"part of the target", 0xFF336699, 4, 4, 8, 8, 0xFFFFFFFF},
        {"translucent over all of it", 0x80336699, 0, 0, float(w), float(h), 0xFFFFFFFF},
        {"opaque but tinted over all of it", 0xFF336699, 0, 0, float(w), float(h), 0x80FFFFFF},
        {"opaque, one pixel short", 0xFF336699, 0, 0, float(w - 1), float(h), 0xFFFFFFFF},
    };
    for (const draw_case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stale pixels that the clear replaces.
        make_texture(1, 1, {0xFFF0F0F0});
        draw(blit_quad(0, 0, float(w), float(h)));
        clear_all();
        make_texture(1, 1, {c.texel});
        draw(blit_quad(c.x, c.y, c.width, c.height, 0, 0, 1, 1, c.diffuse));
        const std::uint32_t a = ((c.texel >> 24) * (c.diffuse >> 24) + 127) / 255;
        const std::uint32_t drawn = over((a << 24) | (c.texel & 0xFFFFFF), cleared);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                const bool inside = x >= c.x && x < c.x + c.width && y >= c.y && y < c.y + c.height;
                ASSERT_EQ(pixel(x, y), inside ? drawn : cleared) << x << "," << y;
            }
    }
}

// An opaque picture drawn over the whole target replaces every pixel: the
// clear before it is never seen, whatever is drawn or read afterwards.
TEST_F(PipelineClearTest, AnOpaquePictureOverTheWholeTargetReplacesTheClear)
{
    const std::uint32_t w = back->width(), h = back->height();
    const std::vector<std::uint32_t> picture = opaque_picture();
    for (format fmt : {fmt_a8r8g8b8, fmt_x8r8g8b8, fmt_r5g6b5}) {
        SCOPED_TRACE(fmt);
        clear_all();
        make_texture(w, h, picture, fmt);
        draw(blit_quad(0, 0, float(w), float(h)));
        EXPECT_FALSE(back->fill_deferred());
        make_texture(1, 1, {0x80FFFFFF});
        draw(blit_quad(2, 3, 1, 1));
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                std::uint8_t stored[4] = {};
                std::uint32_t texel = 0;
                encode_texel(fmt, picture[std::size_t(y) * w + x], stored);
                decode_texel(fmt, stored, texel);
                const std::uint32_t expect = x == 2 && y == 3 ? over(0x80FFFFFF, texel) : (texel | 0xFF000000u);
                ASSERT_EQ(pixel(x, y), expect) << x << "," << y;
            }
    }
}

// Clears of part of the target (by rectangles or the scissor) are written at
// once over what was drawn; a later whole clear replaces them.
TEST_F(PipelineClearTest, ClearsOfPartOfTheTargetKeepTheRest)
{
    const std::uint32_t w = back->width(), h = back->height();
    clear_all();
    const clear_rect part{0, 0, std::int32_t(w), 2};
    ASSERT_EQ(dev->clear(1, &part, clear_target, 0xFF00FF00, 1.0f, 0), ok);
    ASSERT_EQ(dev->set_render_state(rs_scissor_test_enable, 1), ok);
    const rect scissor{0, 2, 4, 4};
    ASSERT_EQ(dev->set_scissor_rect(&scissor), ok);
    ASSERT_EQ(dev->clear(0, nullptr, clear_target, 0xFF0000FF, 1.0f, 0), ok);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            ASSERT_EQ(pixel(x, y), y < 2 ? 0xFF00FF00u : (y < 4 && x < 4) ? 0xFF0000FFu : cleared) << x << "," << y;
    ASSERT_EQ(dev->set_render_state(rs_scissor_test_enable, 0), ok);
    ASSERT_EQ(dev->clear(0, nullptr, clear_target, 0xFFFFFFFF, 1.0f, 0), ok);
    expect_all(0xFFFFFFFF);
}

// A back buffer locked after a clear shows the cleared pixels, and what is
// written through the lock stays.
TEST_F(PipelineClearTest, ALockedTargetHoldsTheClear)
{
    back.reset();
    dev->set_rasterizer(nullptr);
    present_parameters p = windowed(8, 8);
    p.flags = present_flag_lockable_back_buffer;
    dev = make_device(p);
    dev->set_rasterizer(&pipe);
    ASSERT_EQ(dev->get_back_buffer(0, 0, back_buffer_mono, back.out()), ok);
    clear_all();
    locked_rect locked{};
    ASSERT_EQ(back->lock_rect(&locked, nullptr, 0), ok);
    auto* first = static_cast<std::uint32_t*>(locked.bits);
    EXPECT_EQ(first[0] | 0xFF000000u, cleared);
    first[1] = 0xFF123456;
    ASSERT_EQ(back->unlock_rect(), ok);
    EXPECT_EQ(pixel(0, 0), cleared);
    EXPECT_EQ(pixel(1, 0), 0xFF123456u);
    EXPECT_EQ(pixel(7, 7), cleared);
}

} // namespace

} // namespace d3d9_pipeline_clear_test
