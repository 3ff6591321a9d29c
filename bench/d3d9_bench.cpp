// The software Direct3D 9 pipeline drawing blended, textured, screen-aligned
// quads over a 1024 x 768 back buffer, against pixman compositing the same
// image with OVER, and with the baseline kernels against the AVX2 ones.

#include <benchmark/benchmark.h>

#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "peer_support.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/pipeline.h"

namespace {

namespace d3d9 = platform::d3d9;

// Draws one generated picture over a 1024 x 768 target through the software device and through
// pixman, as a full blit, a 2x stretch and 32 x 32 sprites, and also compares two ways of
// enlarging it to 1280 x 960. The scene struct sets up device, texture and states once, and the
// timed loops then only draw. Targets are not cleared between iterations, so blending goes on over
// the previous result. Both sides start from the same background colour and read the same picture,
// premultiplied for pixman's OVER.
constexpr int width = 1024, height = 768;

// One vertex as handed to draw_primitive_up: ten 4-byte fields, 40 bytes. sizeof(tl_vertex) is the
// stride, so the field order and size must agree with the format given to set_fvf.
struct tl_vertex {
    float x, y, z, rhw;
    std::uint32_t diffuse, specular;
    float u, v, u2, v2;
};

// A picture like the engine's sprites and screens: opaque tiles, empty
// tiles and tiles with soft alpha, in straight (not premultiplied) alpha.
std::vector<std::uint32_t> picture(int w, int h)
{
    // Widening w first makes the product a size_t rather than an int.
    std::vector<std::uint32_t> p(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Gives each 32 x 32 tile a number from 0 to 19: 0 to 4 are empty, 5 to 7 soft, the
            // other twelve opaque. The tile at the origin gets 0 and is empty; its right neighbour
            // gets 7919 % 20 = 19 and is opaque. In a soft tile alpha rises with x and y and wraps
            // at 256; for w = 1024, x = 416, y = 0 it is 103. The picture must be wider than one
            // pixel, since w - 1 is a divisor.
            const std::uint32_t tile = std::uint32_t((x / 32) * 7919 + (y / 32) * 104729) % 20;
            std::uint32_t a = 255;
            if (tile < 5)
                a = 0;
            else if (tile < 8)
                a = std::uint32_t((x * 255) / (w - 1) + y) & 0xFF;
            const std::uint32_t r = std::uint32_t(x) & 0xFF, g = std::uint32_t(y) & 0xFF, b = std::uint32_t(x ^ y) & 0xFF;
            p[std::size_t(y) * w + x] = a << 24 | r << 16 | g << 8 | b;
        }
    return p;
}

// pixman's OVER expects colours already multiplied by alpha. Adding 127 before dividing by 255
// rounds to nearest: colour 200 at alpha 128 gives 25727 / 255 = 100. The result stays within 255,
// so it cannot spill into the next channel.
std::vector<std::uint32_t> premultiplied(const std::vector<std::uint32_t>& p)
{
    std::vector<std::uint32_t> out(p.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
        const std::uint32_t a = p[i] >> 24;
        std::uint32_t v = a << 24;
        for (int k = 0; k < 24; k += 8)
            v |= (((p[i] >> k) & 0xFF) * a + 127) / 255 << k;
        out[i] = v;
    }
    return out;
}

// A device whose back buffer the pipeline draws into.
struct scene {
    d3d9::direct3d* factory = nullptr;
    d3d9::device* device = nullptr;
    d3d9::texture* texture = nullptr;
    // The device keeps using this object through set_rasterizer, so the destructor detaches it
    // before the members go away.
    d3d9::pipeline pipe;

    // Takes the texture size, the filter (linear or point) and whether to use the baseline
    // kernels. Throws if the device or the texture cannot be created.
    scene(int tw, int th, bool linear, bool baseline)
    {
        d3d9::reset_environment();
        factory = d3d9::create_direct3d(d3d9::sdk_version);
        d3d9::present_parameters p;
        p.back_buffer_width = width;
        p.back_buffer_height = height;
        p.back_buffer_count = 1;
        p.swap = d3d9::swap_effect_discard;
        // No window is created for this benchmark; the handle is just a non-null constant.
        p.device_window = reinterpret_cast<d3d9::window_handle>(std::uintptr_t{0x1000});
        p.windowed = true;
        if (!factory || factory->create_device(0, d3d9::devtype_hal, p.device_window,
                                               d3d9::create_hardware_vertex_processing, &p, &device) != d3d9::ok)
            throw std::runtime_error("no device");
        pipe.use_baseline_kernels(baseline);
        device->set_rasterizer(&pipe);
        if (device->create_texture(std::uint32_t(tw), std::uint32_t(th), 1, 0, d3d9::fmt_a8r8g8b8, d3d9::pool_managed,
                                   &texture, nullptr) != d3d9::ok)
            throw std::runtime_error("no texture");
        const std::vector<std::uint32_t> texels = picture(tw, th);
        d3d9::texels& t = texture->level(0)->pixels();
        // Copied row by row, with at() giving the start of each row, so the texture's rows need
        // not be packed as tightly as the picture's.
        for (int y = 0; y < th; ++y)
            std::memcpy(t.at(0, std::uint32_t(y)), &texels[std::size_t(y) * tw], std::size_t(tw) * 4);

        // The states of the 3-D interface's frame and a Graphics' defaults.
        device->set_render_state(d3d9::rs_alpha_blend_enable, 1);
        device->set_render_state(d3d9::rs_lighting, 0);
        device->set_render_state(d3d9::rs_cull_mode, d3d9::cull_none);
        // Blending for straight alpha: source times alpha plus target times one minus alpha.
        // Colour 200 at alpha 128 over 51 gives about 126.
        device->set_render_state(d3d9::rs_src_blend, d3d9::blend_src_alpha);
        device->set_render_state(d3d9::rs_dest_blend, d3d9::blend_inv_src_alpha);
        // Together with the two states below, this drops pixels whose alpha is 0, so the empty
        // tiles leave the target as it was.
        device->set_render_state(d3d9::rs_alpha_test_enable, 1);
        device->set_render_state(d3d9::rs_alpha_ref, 0);
        device->set_render_state(d3d9::rs_alpha_func, d3d9::cmp_greater);
        device->set_texture_stage_state(0, d3d9::tss_color_arg2, d3d9::ta_diffuse);
        device->set_texture_stage_state(0, d3d9::tss_alpha_arg2, d3d9::ta_diffuse);
        // Texture alpha times diffuse alpha; the quads' diffuse is 0xFFFFFFFF, so the texel's
        // alpha passes unchanged.
        device->set_texture_stage_state(0, d3d9::tss_alpha_op, d3d9::top_modulate);
        // Clamping keeps linear filtering at the border from mixing in texels of the opposite
        // edge.
        device->set_sampler_state(0, d3d9::samp_address_u, d3d9::taddress_clamp);
        device->set_sampler_state(0, d3d9::samp_address_v, d3d9::taddress_clamp);
        const std::uint32_t filter = linear ? d3d9::texf_linear : d3d9::texf_point;
        device->set_sampler_state(0, d3d9::samp_min_filter, filter);
        device->set_sampler_state(0, d3d9::samp_mag_filter, filter);
        device->set_texture(0, texture);
        device->set_fvf(0x2C4);
        // The only clear in the scene's life; later draws blend onto what is already there.
        device->clear(0, nullptr, d3d9::clear_target, 0xFF336699, 1.0f, 0);
    }

    ~scene()
    {
        // The texture is unbound and the rasterizer detached while the device still exists. The
        // releases then run in the reverse order of creation.
        if (device) {
            device->set_texture(0, nullptr);
            device->set_rasterizer(nullptr);
        }
        if (texture)
            texture->release();
        if (device)
            device->release();
        if (factory)
            factory->release();
    }

    // One quad covering the back buffer, with the wrapper's half-pixel shift.
    void draw()
    {
        // Direct3D 9 has pixel centres at whole coordinates. Starting at -0.5 puts pixel 0 at u =
        // 0.5 / 1024, the middle of texel 0 in a texture as wide as the target, so a same-size
        // blit maps texel to pixel.
        const float X = -0.5f, Y = -0.5f, W = width, H = height;
        // Top left, top right, bottom left, bottom right: the order in which a strip of four
        // vertices forms the two triangles of a rectangle.
        const tl_vertex quad[4] = {{X, Y, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                                   {X + W, Y, 0, 1, 0xFFFFFFFF, 0, 1, 0, 1, 0},
                                   {X, Y + H, 0, 1, 0xFFFFFFFF, 0, 0, 1, 0, 1},
                                   {X + W, Y + H, 0, 1, 0xFFFFFFFF, 0, 1, 1, 1, 1}};
        device->begin_scene();
        device->draw_primitive_up(d3d9::pt_triangle_strip, 2, quad, sizeof(tl_vertex));
        device->end_scene();
    }
};

// The same area drawn as 32 x 32 sprites, one draw call each.
void sprites(benchmark::State& state)
{
    scene s(width, height, false, false);
    constexpr int size = 32;
    std::vector<tl_vertex> quads;
    for (int y = 0; y < height; y += size)
        for (int x = 0; x < width; x += size) {
            // Each sprite takes the part of the texture that lies at its own screen position, so
            // together the sprites draw the same image as the single quad.
            const float X = float(x) - 0.5f, Y = float(y) - 0.5f, u0 = float(x) / width, v0 = float(y) / height;
            const float u1 = float(x + size) / width, v1 = float(y + size) / height;
            quads.push_back({X, Y, 0, 1, 0xFFFFFFFF, 0, u0, v0, u0, v0});
            quads.push_back({X + size, Y, 0, 1, 0xFFFFFFFF, 0, u1, v0, u1, v0});
            quads.push_back({X, Y + size, 0, 1, 0xFFFFFFFF, 0, u0, v1, u0, v1});
            quads.push_back({X + size, Y + size, 0, 1, 0xFFFFFFFF, 0, u1, v1, u1, v1});
        }
    for (auto _ : state) {
        s.device->begin_scene();
        // Four vertices per sprite; 32 columns by 24 rows make 768 draw calls per iteration.
        for (std::size_t i = 0; i < quads.size(); i += 4)
            s.device->draw_primitive_up(d3d9::pt_triangle_strip, 2, &quads[i], sizeof(tl_vertex));
        s.device->end_scene();
        benchmark::ClobberMemory();
    }
    // Items are target pixels, so the rate can be compared with the other benchmarks of this size.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * width * height);
    state.counters["draws"] = double(quads.size() / 4);
}

void run_scene(benchmark::State& state, int tw, int th, bool linear, bool baseline)
{
    scene s(tw, th, linear, baseline);
    for (auto _ : state) {
        s.draw();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * width * height);
    // Reports the kernel set the pipeline names as in use, which depends on the processor as well
    // as on the baseline flag.
    state.SetLabel(s.pipe.kernel_set());
}

// The blit with the baseline x86-64 kernels against the same blit with the
// AVX2 ones, one after the other in each iteration.
void BM_d3d9_blit_baseline_vs_avx2(benchmark::State& state)
{
    scene s(width, height, false, false);
    // The scene was made without forcing the baseline, so any name other than avx2 means there is
    // nothing to compare with.
    if (std::string(s.pipe.kernel_set()) != "avx2") {
        state.SkipWithError("no AVX2 on this processor");
        return;
    }
    // Kernels are switched before every draw, because both sides share one scene and one pipeline.
    const auto blit = [&](bool baseline) {
        s.pipe.use_baseline_kernels(baseline);
        s.draw();
    };
    bench::run_against_peer(state, {[&] { blit(true); }, [&] { blit(false); }, {}});
    state.SetItemsProcessed(std::int64_t(state.iterations()) * width * height);
    state.SetLabel("baseline vs avx2");
}

void BM_d3d9_blit_point(benchmark::State& state) { run_scene(state, width, height, false, false); }
void BM_d3d9_blit_linear(benchmark::State& state) { run_scene(state, width, height, true, false); }
void BM_d3d9_blit_point_baseline(benchmark::State& state) { run_scene(state, width, height, false, true); }
// A 512 x 384 texture under the same full-size quad, so each texel covers 2 x 2 pixels.
void BM_d3d9_stretch2x_point(benchmark::State& state) { run_scene(state, width / 2, height / 2, false, false); }
void BM_d3d9_stretch2x_linear(benchmark::State& state) { run_scene(state, width / 2, height / 2, true, false); }

// pixman: the same picture, premultiplied, OVER an opaque target.
void run_pixman(benchmark::State& state, int sw, int sh, pixman_filter_t filter)
{
    // pixman works directly on these two buffers, so they must outlive the images, which are
    // released at the end of the function.
    std::vector<std::uint32_t> src = premultiplied(picture(sw, sh));
    std::vector<std::uint32_t> dst(std::size_t(width) * height, 0xFF336699);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, sw, sh, src.data(), sw * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, dst.data(), width * 4);
    // At equal size the image keeps no transform, which leaves pixman its plain unscaled path.
    if (sw != width || sh != height) {
        pixman_transform_t t;
        // pixman's transform maps target positions to source positions, so a 2x enlargement is a
        // scale of 0.5: target column 100 reads near source column 50.
        pixman_transform_init_scale(&t, pixman_double_to_fixed(double(sw) / width),
                                    pixman_double_to_fixed(double(sh) / height));
        pixman_image_set_transform(s, &t);
        pixman_image_set_filter(s, filter, nullptr, 0);
        // Repeats the edge pixels outward, the counterpart of the clamp addressing in scene.
        pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
    }
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, width, height);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * width * height);
    pixman_image_unref(s);
    pixman_image_unref(d);
}

void BM_pixman_over(benchmark::State& state) { run_pixman(state, width, height, PIXMAN_FILTER_NEAREST); }

void BM_d3d9_sprites32(benchmark::State& state) { sprites(state); }

void BM_pixman_over_sprites32(benchmark::State& state)
{
    std::vector<std::uint32_t> src = premultiplied(picture(width, height));
    std::vector<std::uint32_t> dst(std::size_t(width) * height, 0xFF336699);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, src.data(), width * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, dst.data(), width * 4);
    for (auto _ : state) {
        // The same x and y serve as source and target position, which gives the 768 pieces that
        // sprites() draws.
        for (int y = 0; y < height; y += 32)
            for (int x = 0; x < width; x += 32)
                pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, x, y, 0, 0, x, y, 32, 32);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * width * height);
    pixman_image_unref(s);
    pixman_image_unref(d);
}
void BM_pixman_over_stretch2x_nearest(benchmark::State& state)
{
    run_pixman(state, width / 2, height / 2, PIXMAN_FILTER_NEAREST);
}
void BM_pixman_over_stretch2x_bilinear(benchmark::State& state)
{
    run_pixman(state, width / 2, height / 2, PIXMAN_FILTER_BILINEAR);
}

// The off-screen picture stretched into a larger back buffer once a frame
// (StretchRect with linear filtering), against pixman's bilinear SRC.
void BM_d3d9_stretch_rect_1024_to_1280(benchmark::State& state)
{
    // stretch_texels works on plain texel buffers, so no device is needed; size, pitch and format
    // are filled in by hand.
    d3d9::texels src, dst;
    for (auto* t : {&src, &dst}) {
        t->fmt = d3d9::fmt_x8r8g8b8;
        t->bytes_per_texel = 4;
    }
    src.width = width;
    src.height = height;
    src.pitch = width * 4;
    src.bytes.resize(std::size_t(src.pitch) * height);
    const std::vector<std::uint32_t> p = picture(width, height);
    // The byte count comes from the target buffer: 1024 x 4 x 768 bytes, exactly the size of the
    // picture.
    std::memcpy(src.bytes.data(), p.data(), src.bytes.size());
    dst.width = 1280;
    dst.height = 960;
    dst.pitch = 1280 * 4;
    dst.bytes.resize(std::size_t(dst.pitch) * dst.height);
    for (auto _ : state) {
        d3d9::stretch_texels(src, {0, 0, width, height}, dst, {0, 0, 1280, 960}, d3d9::texf_linear);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 1280 * 960);
}

void BM_pixman_src_bilinear_1024_to_1280(benchmark::State& state)
{
    std::vector<std::uint32_t> src = picture(width, height), dst(1280 * 960);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, src.data(), width * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_x8r8g8b8, 1280, 960, dst.data(), 1280 * 4);
    pixman_transform_t t;
    // Both ratios are 0.8, so the enlargement is 1.25 times in each direction, as in the
    // stretch_texels case.
    pixman_transform_init_scale(&t, pixman_double_to_fixed(width / 1280.0), pixman_double_to_fixed(height / 960.0));
    pixman_image_set_transform(s, &t);
    pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(s, PIXMAN_REPEAT_PAD);
    for (auto _ : state) {
        // SRC replaces the target instead of blending, so the zeros dst starts with do not matter,
        // and the straight-alpha picture needs no premultiplying.
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, 1280, 960);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 1280 * 960);
    pixman_image_unref(s);
    pixman_image_unref(d);
}

// Registered so that most pipeline cases stand next to the pixman case they are measured against
// in the report.
BENCHMARK(BM_d3d9_blit_point)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_d3d9_blit_linear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_d3d9_blit_point_baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_d3d9_blit_baseline_vs_avx2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_pixman_over)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_d3d9_sprites32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_pixman_over_sprites32)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_d3d9_stretch2x_point)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_pixman_over_stretch2x_nearest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_d3d9_stretch2x_linear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_pixman_over_stretch2x_bilinear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_d3d9_stretch_rect_1024_to_1280)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_pixman_src_bilinear_1024_to_1280)->Unit(benchmark::kMicrosecond);

} // namespace
