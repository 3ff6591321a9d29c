// Inner parts of the software pipeline shared by its source files: the
// per-draw configuration, screen-space vertices, attribute planes of a
// primitive and the span shader.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/d3d9/pipeline_kernels.h"
#include "platform/d3d9/resources.h"
#include "platform/d3d9/states.h"
#include "platform/d3d9/types.h"

namespace platform::d3d9::pipe {

inline constexpr int max_stages = 8;
// Pixels shaded per pass of the span shader.
inline constexpr int chunk = 1024;

// Texels of one texture level, read-only.
struct tex_view {
    const std::uint8_t* bits = nullptr;
    format fmt = fmt_unknown;
    std::int32_t pitch = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t bytes = 0;

    const std::uint8_t* row(std::int32_t y) const { return bits + std::ptrdiff_t(y) * pitch; }
};

enum class fetch_kind { argb8888, xrgb8888, rgb565, argb4444, argb1555, xrgb1555, generic };

inline fetch_kind fetch_kind_of(format fmt)
{
    switch (fmt) {
    case fmt_a8r8g8b8:
        return fetch_kind::argb8888;
    case fmt_x8r8g8b8:
        return fetch_kind::xrgb8888;
    case fmt_r5g6b5:
        return fetch_kind::rgb565;
    case fmt_a4r4g4b4:
        return fetch_kind::argb4444;
    case fmt_a1r5g5b5:
        return fetch_kind::argb1555;
    case fmt_x1r5g5b5:
        return fetch_kind::xrgb1555;
    default:
        return fetch_kind::generic;
    }
}

// The texels of a texture level as the samplers read them: the level's own
// when stored as 0xAARRGGBB, otherwise its converted copy (argb_copy), whose
// stale part is converted first. Reading the copy gives the texel values
// that converting each texel as it is read would give.
tex_view sampling_view(const surface& level);

struct sampler_cfg {
    tex_view tex;
    const kernels* k = nullptr;
    fetch_kind kind = fetch_kind::generic;
    std::uint32_t address_u = taddress_wrap;
    std::uint32_t address_v = taddress_wrap;
    std::uint32_t border = 0;
    bool mag_linear = false;
    bool min_linear = false;
    // Every texel is opaque (the stored format has no alpha).
    bool opaque = false;
};

struct stage_cfg {
    std::uint32_t color_op = top_disable, color_arg1 = ta_texture, color_arg2 = ta_current, color_arg0 = ta_current;
    std::uint32_t alpha_op = top_disable, alpha_arg1 = ta_texture, alpha_arg2 = ta_current, alpha_arg0 = ta_current;
    std::uint32_t constant = 0;
    // The stage reads its texture.
    bool sampled = false;
    // A texture is bound (else the texture argument reads opaque white).
    bool bound = false;
    sampler_cfg sampler;
    // Texture coordinate set of the vertex and its transform.
    std::uint32_t coord_set = 0;
    std::uint32_t transform_flags = ttff_disable;
    matrix transform = matrix::identity();
};

enum class blend_kind { copy, alpha, premul, add, add_one, mul, keep, generic };

// Everything of a draw's configuration but its texture stages.
struct draw_settings {
    // Target texels; 32-bit targets are blended in place.
    std::uint8_t* bits = nullptr;
    format fmt = fmt_unknown;
    std::int32_t pitch = 0;
    bool argb32 = false;
    bool target_alpha = true;
    // Pixels that may be written: [x0, x1) x [y0, y1).
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    // Texture stages in use: stage[0, stages) of the draw_cfg.
    int stages = 0;
    bool needs_diffuse = true;
    bool needs_specular = false;
    std::uint32_t tfactor = 0xFFFFFFFF;
    bool specular_add = false;
    bool flat = false;

    bool fog = false;
    std::uint32_t fog_color = 0;
    std::uint32_t fog_table = fog_none, fog_vertex = fog_none;
    float fog_density = 1, fog_start = 0, fog_end = 1;
    bool range_fog = false;

    // One sampled stage modulating its texture by the diffuse colour, and
    // nothing between it and the blend.
    bool lean = false;

    bool alpha_test = false;
    std::uint32_t alpha_ref = 0, alpha_func = cmp_always;

    bool blending = false;
    blend_kind blend = blend_kind::copy;
    std::uint32_t src_blend = blend_one, dest_blend = blend_zero, blend_op = blend_op_add;
    bool separate_alpha = false;
    std::uint32_t src_blend_alpha = blend_one, dest_blend_alpha = blend_zero, blend_op_alpha = blend_op_add;
    std::uint32_t blend_factor = 0xFFFFFFFF;
    std::uint32_t write_mask = 0xFFFFFFFF;
    // A 32-bit target whose every channel is written with one of the row
    // kernels' blends: rows are blended where they lie.
    bool in_place = false;

    texels* depth = nullptr;
    bool z_test = false, z_write = false;
    std::uint32_t z_func = cmp_less_equal;

    const kernels* k = nullptr;
};

struct draw_cfg : draw_settings {
    // Only the first `stages` entries belong to the draw.
    stage_cfg stage[max_stages];
};

// A vertex in screen space. Colours are 0..255 per channel (b, g, r, a),
// texture coordinates are per stage, fog is the factor 0..255 kept of the
// colour.
struct svert {
    float x = 0, y = 0, z = 0, rhw = 1;
    float diffuse[4] = {255, 255, 255, 255};
    float specular[4] = {0, 0, 0, 0};
    float fog = 255;
    float tex[max_stages][2] = {};
};

// Nearest integer, halves away from zero, without a library call (a half
// of x's sign added and the sum truncated).
// x must lie well within the range of std::int64_t.
inline std::int64_t round_int(double x) { return std::int64_t(x + std::copysign(0.5, x)); }

// x held within [lo, hi], NaN at lo (std::clamp passes NaN through). As
// cheap as std::clamp: a max and a min.
inline double bounded(double x, double lo, double hi) { return std::min(hi, std::max(lo, x)); }

// std::lround and std::llround, without the library call where the
// fraction can be read exactly (every value below 2^23 or 2^52).
inline long lround_exact(float x)
{
    if (!(std::abs(x) < 8388608.0f))
        return std::lround(x);
    const long t = long(x);
    const float fraction = x - float(t);
    return fraction >= 0.5f ? t + 1 : fraction <= -0.5f ? t - 1 : t;
}

inline long long llround_exact(double x)
{
    if (!(std::abs(x) < 4503599627370496.0))
        return std::llround(x);
    const long long t = static_cast<long long>(x);
    const double fraction = x - double(t);
    return fraction >= 0.5 ? t + 1 : fraction <= -0.5 ? t - 1 : t;
}

// f(x, y) = a + dx * x + dy * y in screen coordinates.
struct plane {
    double a = 0, dx = 0, dy = 0;
    double at(double x, double y) const { return a + dx * x + dy * y; }
};

// Attributes of one primitive over the screen. With perspective every
// plane holds the attribute times rhw, and w is the rhw plane.
struct prim {
    bool perspective = false;
    plane w;
    bool const_diffuse = true;
    std::uint32_t diffuse = 0xFFFFFFFF;
    plane dif[4];
    bool const_specular = true;
    std::uint32_t specular = 0;
    plane spc[4];
    bool const_fog = true;
    std::uint32_t fog = 255;
    plane fogp;
    // Texture coordinates in texels of each sampled stage.
    plane u[max_stages], v[max_stages];
    // Bilinear filtering of each sampled stage (magnifying or minifying).
    bool linear[max_stages] = {};
    plane z;
};

// The plane through the values fa, fb, fc at (ax, ay), (bx, by), (cx, cy),
// of a triangle of twice the signed area `area`.
inline plane plane_through(float ax0, float ay0, float bx, float by, float cx, float cy, double area, double fa, double fb,
                           double fc)
{
    plane p;
    const double ax = ax0, ay = ay0;
    p.dx = ((fb - fa) * (double(cy) - ay) - (fc - fa) * (double(by) - ay)) / area;
    p.dy = ((fc - fa) * (double(bx) - ax) - (fb - fa) * (double(cx) - ax)) / area;
    p.a = fa - p.dx * ax - p.dy * ay;
    return p;
}

// Whether texels per pixel (the texture coordinates' steps along x and y)
// call for the minifying filter rather than the magnifying one.
inline bool minifies(double dudx, double dudy, double dvdx, double dvdy)
{
    // Squared texels per pixel along x and y.
    const double footprint = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
    return footprint > 1.0002;
}

// Builds the planes of a triangle; false when it covers no area. Sets every
// part of out that shading with cfg reads (out may hold an earlier
// primitive).
bool setup_prim(const draw_cfg& cfg, const svert& a, const svert& b, const svert& c, prim& out);
// Planes that hold one vertex's attributes everywhere (lines and points).
void setup_const_prim(const draw_cfg& cfg, const svert& v, prim& out);

// Scratch memory of the span shader.
struct shade_buffers {
    alignas(32) std::uint32_t tex[max_stages][chunk];
    alignas(32) std::uint32_t diffuse[chunk];
    alignas(32) std::uint32_t specular[chunk];
    alignas(32) std::uint32_t work[2][chunk];
    alignas(32) std::uint32_t alpha[chunk];
    alignas(32) std::uint32_t temp[6][chunk];
    alignas(32) std::uint32_t fog[chunk];
    alignas(32) std::uint32_t mask[chunk];
    alignas(32) std::uint32_t dest[chunk];
    alignas(32) std::uint32_t old[chunk];
    alignas(32) std::int64_t u[chunk];
    alignas(32) std::int64_t v[chunk];
    alignas(32) double inv_w[chunk];
    std::vector<std::uint32_t> rows[3];
};

// Asks for the cache lines of a run of pixels of the target ahead of their
// blending (a read prefetch: baseline x86-64 has no write prefetch).
inline void fetch_pixels(const std::uint8_t* first, std::int32_t bytes)
{
    for (std::int32_t b = 0; b < bytes; b += 64)
        __builtin_prefetch(first + b, 0, 3);
    __builtin_prefetch(first + bytes - 1, 0, 3);
}

// Shades and writes the pixels [x0, x1) of row y.
void shade_span(const draw_cfg& cfg, const prim& p, shade_buffers& buf, std::int32_t y, std::int32_t x0, std::int32_t x1);

// Shades and writes the rectangle [x0, x1) x [y0, y1) of a primitive that
// covers it; the target's pixels of its first `fetched` rows were asked for
// already.
void shade_rect(const draw_cfg& cfg, const prim& p, shade_buffers& buf, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                std::int32_t y1, std::int32_t fetched = 0);

// Whether shade_rect writes every pixel of the rectangle with texels alone,
// whatever the pixels held before.
bool rect_replaces_pixels(const draw_cfg& cfg, const prim& p, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                          std::int32_t y1);

// Texels of a run of pixels whose texel coordinates (32.32 fixed point)
// start at (u, v) and step by (du, dv). Returns the texels: `out`, or the
// texture's own memory when a row can be read as it is. `rows` are three
// scratch rows.
const std::uint32_t* sample_run(const sampler_cfg& s, bool linear, std::int64_t u, std::int64_t du, std::int64_t v,
                                std::int64_t dv, int n, std::uint32_t* out, std::vector<std::uint32_t>* rows);
// Texels at separate coordinates.
void sample_each(const sampler_cfg& s, bool linear, const std::int64_t* u, const std::int64_t* v, int n, std::uint32_t* out);

} // namespace platform::d3d9::pipe
