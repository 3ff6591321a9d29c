/*
 * Draws primitives in software into a render target: vertices are decoded by a layout derived from
 * their format code, brought to screen space, clipped, turned into attribute planes and handed to
 * the span and rectangle shaders. pipeline::draw drives this in a fixed order: the layout first,
 * then the configuration that depends on it, then the vertices. A two-triangle screen-space quad
 * is first offered to a short path that reads the vertex memory directly; what that path refuses
 * goes through the general one. The configuration, the layout and the working vectors live in impl
 * and are reused from draw to draw, so one pipeline object can serve one draw at a time.
 */
#include "platform/d3d9/pipeline.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "platform/d3d9/formats.h"
#include "platform/d3d9/pipeline_internal.h"

namespace platform::d3d9 {

using namespace pipe;

namespace {

// Screen positions are snapped to 1/256 pixel; beyond the guard band
// (in pixels) triangles are clipped first.
constexpr std::int64_t subpixel = 256;
// 2^20 pixels. Snapped positions stay within 2^28, their differences within 2^29 and the products
// of the edge equations near 2^58, so the rasteriser's 64-bit integers cannot overflow. Raising
// this bound uses up that margin, and rectangle_pixels also relies on snapped edges fitting 32
// bits.
constexpr float guard = 1 << 20;

// Rounds towards minus infinity, where C++ division rounds towards zero. Positions left of or
// above the target are negative, and truncation would pull them one pixel inwards.
std::int64_t floor_div(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    // With a remainder and differing signs the truncated quotient is one too high: -7 / 256 gives
    // 0 with remainder -7, so the result becomes -1. Exact quotients such as -512 / 256 stay as
    // they are.
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Rounding up is rounding down mirrored: for 257 / 256, floor_div(-257, 256) is -2, which gives 2.
std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return -floor_div(-a, b); }

// Vertex strides need not keep floats aligned, and the bytes are not float objects, so the value
// is copied out and not read through a cast pointer.
float read_float(const std::uint8_t* p)
{
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

std::uint32_t read_dword(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

// Where the parts of a vertex of a flexible vertex format lie.
struct vertex_layout {
    // Offsets are in bytes from the start of the vertex. A colour offset of -1 means the format
    // lacks that colour and the fetchers use a default; tex and tex_dim are meaningful below
    // tex_count.
    bool pretransformed = false;
    bool has_w = false;
    int diffuse = -1;
    int specular = -1;
    int tex_count = 0;
    int tex[8] = {};
    int tex_dim[8] = {};
};

namespace {

// Walks the format code in the fixed order in which the parts follow each other, adding the size
// of each part that is present. A pretransformed position with diffuse, specular and one two-float
// coordinate set gives diffuse at 16, specular at 20 and the coordinates at 24, 32 bytes in all.
vertex_layout layout_of(std::uint32_t fvf)
{
    vertex_layout l;
    int offset = 0;
    const std::uint32_t position = fvf & fvf_position_mask;
    if (position == fvf_xyzrhw) {
        l.pretransformed = true;
        offset = 16;
    } else if (position == fvf_xyzw) {
        l.has_w = true;
        offset = 16;
    } else if (position >= fvf_xyzb1 && position <= fvf_xyzb5) {
        // Three floats of position plus one four-byte blend value per step of two in the code:
        // code 6 gives 16 bytes, code 14 gives 32. The blend values are stepped over so that later
        // parts are found; the fetchers don't read them.
        offset = 12 + 4 * int((position - 4) / 2);
    } else {
        offset = 12;
    }
    if (fvf & fvf_normal)
        offset += 12;
    if (fvf & fvf_psize)
        offset += 4;
    if (fvf & fvf_diffuse) {
        l.diffuse = offset;
        offset += 4;
    }
    if (fvf & fvf_specular) {
        l.specular = offset;
        offset += 4;
    }
    l.tex_count = int((fvf & fvf_tex_count_mask) >> fvf_tex_count_shift);
    // The format field can count higher than the eight entries of tex and tex_dim, so the count is
    // cut before the loop writes to them.
    l.tex_count = std::min(l.tex_count, 8);
    for (int i = 0; i < l.tex_count; ++i) {
        // Two bits per coordinate set, starting at bit 16, choose the number of floats, and the
        // codes aren't in order of size: 0 means two, 1 three, 2 four and 3 one. A set with code 3
        // therefore moves the offset by 4 bytes, one with code 0 by 8.
        static constexpr int dims[4] = {2, 3, 4, 1};
        l.tex_dim[i] = dims[(fvf >> (16 + 2 * i)) & 3];
        l.tex[i] = offset;
        offset += 4 * l.tex_dim[i];
    }
    return l;
}

// Splits a packed colour into floats from the lowest byte up, with alpha last. The values keep the
// range 0 to 255 and are whole numbers, which lean_rectangle relies on when it compares colour
// sums exactly.
void unpack(std::uint32_t c, float* out)
{
    out[0] = float(c & 0xFF);
    out[1] = float((c >> 8) & 0xFF);
    out[2] = float((c >> 16) & 0xFF);
    out[3] = float(c >> 24);
}

// The inverse of unpack: each channel is rounded and held to 0..255 before it is shifted, because
// an interpolated value slightly outside the range would otherwise spill into the neighbouring
// channel.
std::uint32_t pack(const float* c)
{
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k)
        v |= std::uint32_t(std::clamp(lround_exact(c[k]), 0L, 255L)) << (8 * k);
    return v;
}

// Vectors are rows here (see transform), so the product applies a first and b second:
// multiply(world, view) takes a position through the world matrix and then the view matrix.
// Swapping the arguments changes the result.
matrix multiply(const matrix& a, const matrix& b)
{
    matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

// Row vector times matrix: component j is the dot product of v with column j, so a translation
// sits in the fourth row and takes effect through v[3].
std::array<float, 4> transform(const float* v, const matrix& m)
{
    std::array<float, 4> r{};
    for (int j = 0; j < 4; ++j)
        r[j] = v[0] * m.m[0][j] + v[1] * m.m[1][j] + v[2] * m.m[2][j] + v[3] * m.m[3][j];
    return r;
}

float fog_factor(std::uint32_t mode, float d, float density, float start, float end)
{
    switch (mode) {
    case fog_exp:
        return std::exp(-density * d);
    case fog_exp2:
        return std::exp(-(density * d) * (density * d));
    case fog_linear:
        // A range of no length would divide by zero; it counts as no fog.
        return end == start ? 1.0f : (end - d) / (end - start);
    default:
        return 1.0f;
    }
}

// Every float of a vertex, for interpolation.
constexpr int float_count = sizeof(svert) / sizeof(float);
// The interpolation and the corner test walk a vertex as a plain array of floats. The assertion
// refuses a size that is no whole number of floats; a member of another type added to svert would
// still be interpolated as if its bits were a float.
static_assert(sizeof(svert) == float_count * sizeof(float));

// Plain linear interpolation of position and attributes together. It is right in clip space, where
// attributes are linear along an edge, and so it serves the clipping done before the division by
// w.
svert lerp(const svert& a, const svert& b, float t)
{
    svert r;
    const float* pa = reinterpret_cast<const float*>(&a);
    const float* pb = reinterpret_cast<const float*>(&b);
    float* pr = reinterpret_cast<float*>(&r);
    for (int i = 0; i < float_count; ++i)
        pr[i] = pa[i] + (pb[i] - pa[i]) * t;
    return r;
}

// Interpolation along a screen-space edge: attributes follow rhw.
svert lerp_screen(const svert& a, const svert& b, float t)
{
    // With equal rhw the perspective correction cancels out, so the cheaper linear form gives the
    // same answer.
    if (a.rhw == b.rhw)
        return lerp(a, b, t);
    // Along a screen edge rhw and attribute times rhw are linear, but the attribute itself is not.
    // With rhw 1 and 0.5 and an attribute going from 0 to 1, the middle of the edge gives 0.25 /
    // 0.75, a third and not a half.
    const float rhw = a.rhw + (b.rhw - a.rhw) * t;
    svert r = lerp(a, b, t);
    const float* pa = reinterpret_cast<const float*>(&a);
    const float* pb = reinterpret_cast<const float*>(&b);
    float* pr = reinterpret_cast<float*>(&r);
    // The floats ahead of diffuse hold the position and keep their linear values; from diffuse to
    // the end of the vertex the corrected ones replace them. Attributes therefore have to stay
    // behind diffuse in svert.
    constexpr int first = offsetof(svert, diffuse) / sizeof(float);
    for (int i = first; i < float_count; ++i)
        pr[i] = (pa[i] * a.rhw + (pb[i] * b.rhw - pa[i] * a.rhw) * t) / rhw;
    r.rhw = rhw;
    return r;
}

// Whether the attributes at the corners of a parallelogram, a and b
// opposite, c and d opposite, are affine: a + b = c + d for every float of
// the vertices, within a millionth of their size. Four floats at a time.
bool affine_corners(const float* a, const float* b, const float* c, const float* d)
{
    typedef float F4 __attribute__((vector_size(16)));
    typedef std::int32_t I4 __attribute__((vector_size(16)));
    const auto load = [](const float* p) {
        F4 v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    const auto abs4 = [](F4 x) { return (F4)((I4)x & 0x7FFFFFFF); };
    // std::max: the first unless it is less than the second.
    const auto max4 = [](F4 x, F4 y) { return x < y ? y : x; };
    // Collects the failures of all groups: a vector comparison sets a lane to all ones where it
    // holds, so a single bad float leaves a mark that later groups cannot clear.
    I4 off = {};
    int i = 0;
    for (; i + 4 <= float_count; i += 4) {
        const F4 va = load(a + i), vb = load(b + i), vc = load(c + i), vd = load(d + i);
        // The tolerance grows with the largest of the four values but never falls below that of 1,
        // so values near zero aren't held to an impossible precision: a corner of 200 allows a
        // difference of about 0.0002.
        const F4 scale = max4(max4(max4(abs4(va), abs4(vb)), max4(abs4(vc), abs4(vd))), F4{} + 1.0f);
        off |= abs4((va + vb) - (vc + vd)) > scale * 1e-6f;
    }
    bool affine = !(off[0] | off[1] | off[2] | off[3]);
    // The floats left over when the count is no multiple of four get the same test one at a time.
    for (; i < float_count; ++i) {
        const float s1 = a[i] + b[i], s2 = c[i] + d[i];
        const float scale =
            std::max(std::max(std::max(std::abs(a[i]), std::abs(b[i])), std::max(std::abs(c[i]), std::abs(d[i]))), 1.0f);
        affine &= !(std::abs(s1 - s2) > scale * 1e-6f);
    }
    return affine;
}

// A positive rhw is part of the test, because later steps divide by it and a point at or behind
// the eye has no screen position. NaN fails as well.
bool finite(const svert& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.rhw) && v.rhw > 0;
}

// Sutherland-Hodgman clipping of a polygon by d(v) >= 0.
template <class D, class L>
void clip(std::vector<svert>& poly, std::vector<svert>& scratch, D distance, L interpolate)
{
    // The result is built in scratch and swapped in at the end, because the loop holds references
    // into poly that growing it would invalidate. Both vectors keep their memory for the next
    // plane. An empty polygon stays empty, and a convex one gains at most one vertex.
    scratch.clear();
    const std::size_t n = poly.size();
    for (std::size_t i = 0; i < n; ++i) {
        const svert& a = poly[i];
        const svert& b = poly[(i + 1) % n];
        const float da = distance(a), db = distance(b);
        // Vertices exactly on the plane are kept. A new vertex arises where just one end of the
        // edge is inside, so da - db is never zero there: distances of 3 and -1 cross at t = 0.75.
        if (da >= 0)
            scratch.push_back(a);
        if ((da >= 0) != (db >= 0))
            scratch.push_back(interpolate(a, b, da / (da - db)));
    }
    poly.swap(scratch);
}

} // namespace

// Attribute planes of a triangle.

namespace pipe {

namespace {

} // namespace

namespace {

plane plane_of(const svert& a, const svert& b, const svert& c, double area, double fa, double fb, double fc)
{
    return plane_through(a.x, a.y, b.x, b.y, c.x, c.y, area, fa, fb, fc);
}

plane constant(double v) { return {v, 0, 0}; }

// Compares bits and not values. Should two equal numbers differ in their bits, as +0 and -0 do,
// the colour merely goes through planes in place of the constant shortcut.
bool equal4(const float* a, const float* b) { return std::memcmp(a, b, 4 * sizeof(float)) == 0; }

} // namespace

// Fills the parts of out that this configuration reads and leaves the others as they were, so a
// reused prim may hold stale values elsewhere. Returns false when the corners span no area or the
// numbers overflow; nothing is to be drawn then. The winding may be either way, since culling is
// done before.
bool setup_prim(const draw_cfg& cfg, const svert& a, const svert& b, const svert& c, prim& out)
{
    const double area = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
    if (area == 0 || !std::isfinite(area))
        return false;
    // With three equal rhw the planes hold the attributes themselves. Otherwise they hold
    // attribute times rhw, which is linear on the screen, and out.w holds the plane of rhw by
    // which a pixel's value must be divided.
    out.perspective = !(a.rhw == b.rhw && b.rhw == c.rhw);
    const bool p = out.perspective;
    const auto attr = [&](float fa, float fb, float fc) {
        if (!p)
            return plane_of(a, b, c, area, fa, fb, fc);
        return plane_of(a, b, c, area, double(fa) * a.rhw, double(fb) * b.rhw, double(fc) * c.rhw);
    };
    if (p)
        out.w = plane_of(a, b, c, area, a.rhw, b.rhw, c.rhw);

    // Flat shading gives the whole triangle the colour of a, so the caller's vertex order matters
    // here. Three equal colours take the same shortcut and save four planes.
    out.const_diffuse = cfg.flat || (equal4(a.diffuse, b.diffuse) && equal4(a.diffuse, c.diffuse));
    if (out.const_diffuse)
        out.diffuse = pack(a.diffuse);
    else
        for (int k = 0; k < 4; ++k)
            out.dif[k] = attr(a.diffuse[k], b.diffuse[k], c.diffuse[k]);
    if (cfg.needs_specular) {
        out.const_specular = cfg.flat || (equal4(a.specular, b.specular) && equal4(a.specular, c.specular));
        if (out.const_specular)
            out.specular = pack(a.specular);
        else
            for (int k = 0; k < 4; ++k)
                out.spc[k] = attr(a.specular[k], b.specular[k], c.specular[k]);
    }
    if (cfg.fog) {
        out.const_fog = a.fog == b.fog && a.fog == c.fog;
        if (out.const_fog)
            out.fog = std::uint32_t(std::clamp(lround_exact(a.fog), 0L, 255L));
        else
            out.fogp = attr(a.fog, b.fog, c.fog);
    }
    for (int s = 0; s < cfg.stages; ++s) {
        const stage_cfg& sc = cfg.stage[s];
        if (!sc.sampled || !sc.bound)
            continue;
        // Coordinates are turned into texels before the planes are made, so the gradients below
        // count texels per pixel: a step of 0.01 across a texture 256 wide is 2.56 texels.
        const float w = float(sc.sampler.tex.width), h = float(sc.sampler.tex.height);
        out.u[s] = attr(a.tex[s][0] * w, b.tex[s][0] * w, c.tex[s][0] * w);
        out.v[s] = attr(a.tex[s][1] * h, b.tex[s][1] * h, c.tex[s][1] * h);
        // Texels per pixel decide between the magnifying and minifying
        // filters.
        double dudx = out.u[s].dx, dudy = out.u[s].dy, dvdx = out.v[s].dx, dvdy = out.v[s].dy;
        // The planes hold u times rhw here, so the true gradient follows from the quotient rule,
        // (U' - u W') / W, taken at corner a. One corner decides for the whole triangle, which
        // thus uses a single filter per stage.
        if (p) {
            const double w0 = a.rhw;
            dudx = (dudx - a.tex[s][0] * w * out.w.dx) / w0;
            dudy = (dudy - a.tex[s][0] * w * out.w.dy) / w0;
            dvdx = (dvdx - a.tex[s][1] * h * out.w.dx) / w0;
            dvdy = (dvdy - a.tex[s][1] * h * out.w.dy) / w0;
        }
        out.linear[s] = minifies(dudx, dudy, dvdx, dvdy) ? sc.sampler.min_linear : sc.sampler.mag_linear;
    }
    // Depth has already been divided by w and is linear on the screen, so its plane is made from z
    // directly, without the rhw weighting of attr.
    if (cfg.z_test)
        out.z = plane_of(a, b, c, area, a.z, b.z, c.z);
    return true;
}

// Gives a prim whose planes have no slope, for a point or for one pixel of a line. Unlike
// setup_prim it clears out first, so a fresh or a used prim will do.
void setup_const_prim(const draw_cfg& cfg, const svert& v, prim& out)
{
    out = prim{};
    out.const_diffuse = true;
    out.diffuse = pack(v.diffuse);
    out.const_specular = true;
    out.specular = pack(v.specular);
    out.const_fog = true;
    out.fog = std::uint32_t(std::clamp(lround_exact(v.fog), 0L, 255L));
    for (int s = 0; s < cfg.stages; ++s) {
        const stage_cfg& sc = cfg.stage[s];
        if (!sc.sampled || !sc.bound)
            continue;
        out.u[s] = constant(double(v.tex[s][0]) * sc.sampler.tex.width);
        out.v[s] = constant(double(v.tex[s][1]) * sc.sampler.tex.height);
        // A single pixel has no gradient to measure, so it counts as magnified.
        out.linear[s] = sc.sampler.mag_linear;
    }
    out.z = constant(v.z);
}

} // namespace pipe

struct pipeline::impl {
    shade_buffers buf;
    std::vector<svert> verts;
    // Working polygons of the clipping steps. triangle_clip_space and fill_triangle both use them,
    // so a caller that goes on reading its polygon across a call to fill_triangle needs a copy.
    std::vector<svert> poly, scratch;
    prim rect_prim;
    bool baseline = false;

    draw_cfg cfg;
    // Borrowed from the draw call and set anew by configure; culled, fill_triangle and the
    // viewport mapping read it during that draw.
    const device_state* state = nullptr;
    vertex_layout layout;
    std::uint32_t layout_fvf = 0xFFFFFFFFu; // the format layout was made for
    // Fog of transformed vertices and the projection's kind.
    bool w_fog = false;
    // Set for formats that need transforming; with pretransformed vertices both matrices keep
    // whatever an earlier draw left. The first serves the eye distance of vertex fog, the second
    // the clip-space position.
    matrix world_view;
    matrix world_view_projection;

    // The draw's configuration: kept from the last draw while the device
    // state keeps its version, with the textures bound afresh every draw.
    bool configure(const draw_call& call);
    bool configure_states(const draw_call& call);
    void bind_textures(const device_state& st);
    struct configuration_key {
        // A refusal is remembered like a success: while the key matches, a draw that cannot show
        // anything is turned away again without working through the states. The key depends on the
        // device state raising its version when a state changes; a change without a new version
        // would go unseen.
        bool ok_known = false;
        bool ok = false;
        const device_state* state = nullptr;
        std::uint64_t version = 0;
        const surface* target = nullptr;
        std::uint32_t fvf = 0;
        bool baseline = false;
    } configured;
    // The states allow the lean case (draw_cfg::lean) once a texture is bound.
    bool lean_states = false;
    // Screen-space quads of the lean case may be drawn by lean_rectangle,
    // which reads of each vertex its position and these (offsets into the
    // vertex, -1 when absent).
    bool lean_quads = false;
    struct {
        int diffuse = -1, specular = -1, u = -1, v = -1;
        // Every one of them present.
        bool all = false;
        std::uint32_t cull = 0;
    } lean_reads;
    void process_vertices(const draw_call& call);
    // The vertex at v in r; transformed vertices give their clip-space
    // position in clip.
    void fetch(const std::uint8_t* v, svert& r, std::array<float, 4>& clip) const;
    // The same for screen-space vertices without fog.
    void fetch_screen(const std::uint8_t* v, svert& r) const;
    void draw_triangle(const svert& a, const svert& b, const svert& c);
    void triangle_clip_space(const svert& a, const svert& b, const svert& c);
    bool culled(const svert& a, const svert& b, const svert& c) const;
    void fill_triangle(const svert& a, const svert& b, const svert& c);
    void raster_triangle(const svert& a, const svert& b, const svert& c);
    bool try_rectangle(const svert* v, int d0, int d1, int c0, int c1);
    // The rectangle with diagonal a-b and corner c, once known to be one.
    bool fill_rectangle(const svert& a, const svert& b, const svert& c);
    // The pixels of the rectangle with opposite corners (ax, ay) and (bx, by)
    // inside the draw's clip.
    struct pixel_box {
        // left and top are the first pixels inside, right and bottom the first ones outside, so
        // 2..5 covers three pixels.
        std::int32_t left, top, right, bottom;
        bool empty() const { return left >= right || top >= bottom; }
    };
    pixel_box rectangle_pixels(float ax, float ay, float bx, float by) const;
    // Shades the pixels of that rectangle with the planes p.
    void draw_rectangle(const prim& p, float ax, float ay, float bx, float by);
    // A two-triangle strip or fan of the lean case (one texture modulated
    // by the diffuse colour) read straight from the vertices: true when it
    // was drawn as the rectangle that try_rectangle would draw, false (with
    // nothing drawn) for the general path.
    bool lean_rectangle(const draw_call& call);
    void draw_line(const svert& a, const svert& b);
    void draw_point(const svert& v);
    void shade_pixel(const svert& v, std::int32_t x, std::int32_t y);
};

pipeline::pipeline() : impl_(std::make_unique<impl>()) {}
pipeline::~pipeline() = default;

// Takes effect with the next draw: the flag is part of the configuration key, so changing it
// forces configure_states to choose the kernels again.
void pipeline::use_baseline_kernels(bool on) { impl_->baseline = on; }

const char* pipeline::kernel_set() const { return impl_->baseline ? baseline_kernels().name : active_kernels().name; }

namespace {

// Decides whether a stage has to fetch texels at all. The low four bits of an argument name its
// source and the bits above them modify it, so they are masked off before the comparison. An
// argument that the operation does not read does not count, even if it names the texture.
bool uses_texture(std::uint32_t op, std::uint32_t a1, std::uint32_t a2, std::uint32_t a0)
{
    const auto tex = [](std::uint32_t a) { return (a & 0xF) == ta_texture; };
    switch (op) {
    case top_disable:
        return false;
    case top_select_arg1:
        return tex(a1);
    case top_select_arg2:
        return tex(a2);
    case 13:
    case 15:
        return true; // blend by texture alpha
    case 25:
    // These two operations read a third argument; for the others a0 is ignored, since it may hold
    // a setting without effect.
    case 26:
        return tex(a1) || tex(a2) || tex(a0);
    default:
        return tex(a1) || tex(a2);
    }
}

bool uses_arg(std::uint32_t op, std::uint32_t a1, std::uint32_t a2, std::uint32_t a0, std::uint32_t which)
{
    const auto is = [which](std::uint32_t a) { return (a & 0xF) == which; };
    switch (op) {
    case top_disable:
        return false;
    case top_select_arg1:
        return is(a1);
    case top_select_arg2:
        return is(a2);
    case 25:
    case 26:
        return is(a1) || is(a2) || is(a0);
    default:
        return is(a1) || is(a2);
    }
}

bool has_alpha(format fmt)
{
    switch (fmt) {
    case fmt_a8r8g8b8:
    case fmt_a1r5g5b5:
    case fmt_a4r4g4b4:
    case fmt_a8r3g3b2:
    case fmt_a2b10g10r10:
    case fmt_a8b8g8r8:
    case fmt_a2r10g10b10:
    case fmt_a8:
    case fmt_a8l8:
    case fmt_a4l4:
        return true;
    default:
        return false;
    }
}

// Maps a pair of colour blend factors to a kind with its own short formula; what has none is
// generic and computed from the factors. Separate alpha factors are not looked at here, so callers
// have to check separate_alpha beside the result.
blend_kind classify(std::uint32_t src, std::uint32_t dst, std::uint32_t op)
{
    if (op != blend_op_add)
        return blend_kind::generic;
    if (src == blend_one && dst == blend_zero)
        return blend_kind::copy;
    if (src == blend_src_alpha && dst == blend_inv_src_alpha)
        return blend_kind::alpha;
    if (src == 12)
        return blend_kind::alpha; // both source alpha
    if (src == blend_one && dst == blend_inv_src_alpha)
        return blend_kind::premul;
    if (src == blend_src_alpha && dst == blend_one)
        return blend_kind::add;
    if (src == blend_one && dst == blend_one)
        return blend_kind::add_one;
    // Both pairs mean source times target: zero * source + target * source, and source * target +
    // target * zero.
    if ((src == blend_zero && dst == blend_src_color) || (src == blend_dest_color && dst == blend_zero))
        return blend_kind::mul;
    if (src == blend_zero && dst == blend_one)
        return blend_kind::keep;
    return blend_kind::generic;
}

} // namespace

// Has to run after draw has brought the layout up to date, because the quad offsets and the
// matrices are derived from it. On false nothing has been bound and the draw ends.
bool pipeline::impl::configure(const draw_call& call)
{
    const device_state& st = *call.state;
    state = &st;
    // The vertex format belongs to the key beside the state's version: the same states with
    // another format read other offsets and may need matrices that were not built before.
    const bool same = configured.ok_known && configured.state == &st && configured.version == st.version &&
                      configured.target == call.render_target && configured.fvf == layout_fvf &&
                      configured.baseline == baseline;
    if (!same) {
        configured.ok = configure_states(call);
        configured = {true, configured.ok, &st, st.version, call.render_target, layout_fvf, baseline};
    }
    if (!configured.ok)
        return false;
    // Between draws the target's texels may move and the textures may
    // change, be bound anew or be written. A deferred fill of the target is
    // settled or dropped before the draw writes.
    texels& t = call.render_target->stored_pixels();
    cfg.bits = t.bytes.data();
    bind_textures(st);
    return true;
}

void pipeline::impl::bind_textures(const device_state& st)
{
    for (int s = 0; s < cfg.stages; ++s) {
        stage_cfg& sc = cfg.stage[s];
        // Cleared at every draw, so a stage whose texture was taken away or has no texels does not
        // go on with the pointer of an earlier draw.
        sc.bound = false;
        const texture* tex = st.textures[std::size_t(s)];
        const surface* level = tex ? tex->level(0) : nullptr;
        if (sc.sampled && level && level->width() > 0 && level->height() > 0) {
            sc.bound = true;
            sampler_cfg& sm = sc.sampler;
            const texels& stored_texels = level->pixels();
            const fetch_kind stored = fetch_kind_of(stored_texels.fmt);
            // Judged by the stored format, before any conversion: a sampling view may be in a
            // format with an alpha channel although its source has none.
            sm.opaque = stored == fetch_kind::xrgb8888 || stored == fetch_kind::rgb565 || stored == fetch_kind::xrgb1555;
            if (stored == fetch_kind::argb8888) {
                // Texels in this format are sampled where they lie, without a view. The pointer
                // holds only as long as the surface's storage stays put, which is why it is taken
                // again for each draw.
                sm.tex = {stored_texels.bytes.data(),
                          stored_texels.fmt,
                          stored_texels.pitch,
                          std::int32_t(stored_texels.width),
                          std::int32_t(stored_texels.height),
                          stored_texels.bytes_per_texel};
                sm.kind = fetch_kind::argb8888;
            } else {
                sm.tex = sampling_view(*level);
                sm.kind = fetch_kind_of(sm.tex.fmt);
            }
        }
    }
    const stage_cfg& s0 = cfg.stage[0];
    // lean_states implies exactly one stage, so stage 0 went through the loop above. With no
    // stages, entry 0 may still hold an earlier configuration, and lean_states is false then.
    cfg.lean = lean_states && s0.bound;
}

// Turns the device states into the flat settings that the shaders read. Returns false as soon as
// the states show that there is nothing to draw, for instance with an unsupported target format or
// an empty clip; the settings are then only partly filled and must not be used.
bool pipeline::impl::configure_states(const draw_call& call)
{
    const device_state& st = *call.state;
    texels& t = call.render_target->stored_pixels();
    // The stages are reset one by one as they are configured below.
    static_cast<draw_settings&>(cfg) = draw_settings{};
    lean_states = false;
    cfg.k = baseline ? &baseline_kernels() : &active_kernels();
    cfg.fmt = t.fmt;
    cfg.bits = t.bytes.data();
    cfg.pitch = t.pitch;
    cfg.argb32 = t.fmt == fmt_a8r8g8b8 || t.fmt == fmt_x8r8g8b8;
    cfg.target_alpha = has_alpha(t.fmt);
    if (!cfg.argb32 && !is_color_format(t.fmt))
        return false;

    const auto rs = [&](render_state s) { return st.render[s]; };
    cfg.x0 = std::int32_t(std::min<std::uint32_t>(st.view.x, t.width));
    cfg.y0 = std::int32_t(std::min<std::uint32_t>(st.view.y, t.height));
    // The sum is made in 64 bits before it is cut to the target: x = 10 with a width of 0xFFFFFFFF
    // would wrap to 9 in 32 bits and leave an empty clip, while here it gives the target's right
    // edge.
    cfg.x1 = std::int32_t(std::min<std::uint64_t>(std::uint64_t(st.view.x) + st.view.width, t.width));
    cfg.y1 = std::int32_t(std::min<std::uint64_t>(std::uint64_t(st.view.y) + st.view.height, t.height));
    // The scissor can only shrink the viewport's rectangle, so negative or oversized scissor edges
    // cannot lead outside the target.
    if (rs(rs_scissor_test_enable)) {
        cfg.x0 = std::max(cfg.x0, st.scissor.left);
        cfg.y0 = std::max(cfg.y0, st.scissor.top);
        cfg.x1 = std::min(cfg.x1, st.scissor.right);
        cfg.y1 = std::min(cfg.y1, st.scissor.bottom);
    }
    if (cfg.x0 >= cfg.x1 || cfg.y0 >= cfg.y1)
        return false;

    // Texture stages up to the first disabled colour operation.
    for (int s = 0; s < max_stages; ++s) {
        const auto& ss = st.stage[std::size_t(s)];
        // A disabled stage ends the chain: stages behind it have no effect even when they are set
        // up, so the count covers the enabled ones at the front.
        if (ss[tss_color_op] == top_disable)
            break;
        stage_cfg& sc = cfg.stage[s];
        sc = stage_cfg{};
        sc.color_op = ss[tss_color_op];
        sc.color_arg1 = ss[tss_color_arg1];
        sc.color_arg2 = ss[tss_color_arg2];
        sc.color_arg0 = ss[tss_color_arg0];
        sc.alpha_op = ss[tss_alpha_op];
        sc.alpha_arg1 = ss[tss_alpha_arg1];
        sc.alpha_arg2 = ss[tss_alpha_arg2];
        sc.alpha_arg0 = ss[tss_alpha_arg0];
        sc.constant = ss[tss_constant];
        // The low half holds the number of the coordinate set; the upper half carries other flags
        // and would make the index far too large.
        sc.coord_set = ss[tss_tex_coord_index] & 0xFFFF;
        sc.transform_flags = ss[tss_texture_transform_flags];
        const int slot = device_state::transform_slot(ts_texture0 + std::uint32_t(s));
        if (slot >= 0)
            sc.transform = st.transforms[std::size_t(slot)];
        sc.sampled = uses_texture(sc.color_op, sc.color_arg1, sc.color_arg2, sc.color_arg0) ||
                     uses_texture(sc.alpha_op, sc.alpha_arg1, sc.alpha_arg2, sc.alpha_arg0);
        // The sampler's states; its texels come with each draw (bind_textures).
        sampler_cfg& sm = sc.sampler;
        sm.k = cfg.k;
        const auto& samp = st.sampler[std::size_t(s)];
        sm.address_u = samp[samp_address_u];
        sm.address_v = samp[samp_address_v];
        sm.border = samp[samp_border_color];
        // Every filter code from linear upwards counts as linear; the codes below it count as
        // nearest.
        sm.mag_linear = samp[samp_mag_filter] >= texf_linear;
        sm.min_linear = samp[samp_min_filter] >= texf_linear;
        if (uses_arg(sc.color_op, sc.color_arg1, sc.color_arg2, sc.color_arg0, ta_specular) ||
            uses_arg(sc.alpha_op, sc.alpha_arg1, sc.alpha_arg2, sc.alpha_arg0, ta_specular))
            cfg.needs_specular = true;
        cfg.stages = s + 1;
    }
    cfg.tfactor = rs(rs_texture_factor);
    cfg.specular_add = rs(rs_specular_enable) != 0;
    cfg.needs_specular = cfg.needs_specular || cfg.specular_add;
    cfg.flat = rs(rs_shade_mode) == shade_flat;
    cfg.fog = rs(rs_fog_enable) != 0;
    cfg.fog_color = rs(rs_fog_color);
    cfg.fog_table = rs(rs_fog_table_mode);
    cfg.fog_vertex = rs(rs_fog_vertex_mode);
    // Render states are 32-bit integers; these three carry the bits of a float, so they are
    // reinterpreted and not converted.
    cfg.fog_density = std::bit_cast<float>(rs(rs_fog_density));
    cfg.fog_start = std::bit_cast<float>(rs(rs_fog_start));
    cfg.fog_end = std::bit_cast<float>(rs(rs_fog_end));
    cfg.range_fog = rs(rs_range_fog_enable) != 0;

    cfg.alpha_test = rs(rs_alpha_test_enable) != 0;
    cfg.alpha_ref = rs(rs_alpha_ref) & 0xFF;
    cfg.alpha_func = rs(rs_alpha_func);
    if (cfg.alpha_test && cfg.alpha_func == cmp_never)
        return false;

    cfg.blending = rs(rs_alpha_blend_enable) != 0;
    cfg.src_blend = rs(rs_src_blend);
    cfg.dest_blend = rs(rs_dest_blend);
    cfg.blend_op = rs(rs_blend_op);
    cfg.blend_factor = rs(rs_blend_factor);
    cfg.separate_alpha = cfg.blending && rs(rs_separate_alpha_blend_enable) != 0;
    cfg.src_blend_alpha = rs(rs_src_blend_alpha);
    cfg.dest_blend_alpha = rs(rs_dest_blend_alpha);
    cfg.blend_op_alpha = rs(rs_blend_op_alpha);
    cfg.blend = cfg.blending ? classify(cfg.src_blend, cfg.dest_blend, cfg.blend_op) : blend_kind::copy;
    if (cfg.blend == blend_kind::keep && !cfg.separate_alpha)
        return false;

    const std::uint32_t enable = rs(rs_color_write_enable);
    // The enable bits run red, green, blue, alpha from the lowest, while the pixel has blue
    // lowest, so they cannot simply be widened. An enable of 7 gives 0x00FFFFFF, which protects
    // the target's alpha.
    cfg.write_mask = ((enable & 1) ? 0x00FF0000u : 0) | ((enable & 2) ? 0x0000FF00u : 0) | ((enable & 4) ? 0x000000FFu : 0) |
                     ((enable & 8) ? 0xFF000000u : 0);
    if (cfg.write_mask == 0)
        return false;
    cfg.in_place = cfg.argb32 && !cfg.separate_alpha && cfg.write_mask == 0xFFFFFFFFu && cfg.blend != blend_kind::generic;

    // The depth buffer has to reach the clip's right and lower edge, or shading would touch depth
    // values beyond its end. When it is smaller or no depth format, the draw goes on without a
    // depth test.
    if (rs(rs_zenable) && call.depth_stencil && is_depth_format(call.depth_stencil->fmt()) &&
        call.depth_stencil->width() >= std::uint32_t(cfg.x1) && call.depth_stencil->height() >= std::uint32_t(cfg.y1)) {
        cfg.depth = &call.depth_stencil->pixels();
        cfg.z_test = true;
        cfg.z_write = rs(rs_zwrite_enable) != 0;
        cfg.z_func = rs(rs_zfunc);
    }

    // An alpha test that only rejects pixels the blend would leave as they
    // are costs a pass and changes nothing.
    if (cfg.alpha_test) {
        const bool always = cfg.alpha_func == cmp_always || (cfg.alpha_func == cmp_greater_equal && cfg.alpha_ref == 0);
        // With the test alpha > 0 only pixels of alpha 0 are rejected, and for these both blends
        // give 0 * source + target, the target unchanged. A separate maximum of alphas keeps it
        // too. With depth writes the test has to stay, as a rejected pixel must not leave its
        // depth.
        const bool zero_kept = cfg.alpha_func == cmp_greater && cfg.alpha_ref == 0 &&
                               (cfg.blend == blend_kind::alpha || cfg.blend == blend_kind::add) &&
                               (!cfg.separate_alpha || cfg.blend_op_alpha == blend_op_max) && !cfg.z_write;
        if (always || zero_kept)
            cfg.alpha_test = false;
    }

    const stage_cfg& s0 = cfg.stage[0];
    const auto modulates = [](std::uint32_t op, std::uint32_t a1, std::uint32_t a2) {
        return op == top_modulate && ((a1 == ta_texture && a2 == ta_diffuse) || (a1 == ta_diffuse && a2 == ta_texture));
    };
    // The rest of the lean case is a bound texture (bind_textures).
    lean_states = cfg.stages == 1 && modulates(s0.color_op, s0.color_arg1, s0.color_arg2) &&
                  modulates(s0.alpha_op, s0.alpha_arg1, s0.alpha_arg2) && !cfg.specular_add && !cfg.fog && !cfg.alpha_test &&
                  !cfg.z_test;

    lean_quads = false;
    const std::uint32_t fill = rs(rs_fill_mode);
    if (lean_states && layout.pretransformed && (fill == fill_solid || fill == 0)) {
        lean_quads = true;
        lean_reads.diffuse = layout.diffuse;
        lean_reads.specular = layout.specular;
        const bool coords = int(s0.coord_set) < layout.tex_count;
        lean_reads.u = coords ? layout.tex[s0.coord_set] : -1;
        // A missing set or a one-float set leaves the offset at -1, which the reader turns into 0,
        // the value that fetch_screen leaves there. Both paths must agree, because the same quad
        // may take either.
        lean_reads.v = coords && layout.tex_dim[s0.coord_set] >= 2 ? layout.tex[s0.coord_set] + 4 : -1;
        lean_reads.all = lean_reads.diffuse >= 0 && lean_reads.specular >= 0 && lean_reads.u >= 0 && lean_reads.v >= 0;
        lean_reads.cull = rs(rs_cull_mode);
    }

    // Transforms and fog of transformed vertices.
    const int projection = device_state::transform_slot(ts_projection);
    const matrix& proj = st.transforms[std::size_t(projection)];
    // A nonzero entry here makes w depend on z, which marks a perspective projection; fog
    // distances are then taken from w, otherwise from z. It is needed for pretransformed vertices
    // as well, so it is set ahead of the branch.
    w_fog = proj.m[2][3] != 0.0f;
    if (!layout.pretransformed) {
        const int world = device_state::transform_slot(ts_world);
        const int view = device_state::transform_slot(ts_view);
        world_view = multiply(st.transforms[std::size_t(world)], st.transforms[std::size_t(view)]);
        world_view_projection = multiply(world_view, proj);
    }
    return true;
}

// Requires a pretransformed format and no fog, which process_vertices checks. Clearing the vertex
// first gives stages without coordinates the same zeros in all vertices, so they cannot make the
// rectangle test fail. A missing diffuse reads as opaque white, a missing specular as zero.
void pipeline::impl::fetch_screen(const std::uint8_t* v, svert& r) const
{
    r = svert{};
    std::memcpy(&r.x, v, 4 * sizeof(float)); // x, y, z, rhw
    unpack(layout.diffuse >= 0 ? read_dword(v + layout.diffuse) : 0xFFFFFFFFu, r.diffuse);
    unpack(layout.specular >= 0 ? read_dword(v + layout.specular) : 0u, r.specular);
    for (int s = 0; s < cfg.stages; ++s) {
        const stage_cfg& sc = cfg.stage[s];
        if (!sc.sampled || int(sc.coord_set) >= layout.tex_count)
            continue;
        const std::uint8_t* t = v + layout.tex[sc.coord_set];
        r.tex[s][0] = read_float(t);
        if (layout.tex_dim[sc.coord_set] >= 2)
            r.tex[s][1] = read_float(t + 4);
    }
}

// Handles every format. Texture coordinates are reduced to the two that are sampled, and fog is
// worked out per vertex and stored as 0..255. A pretransformed vertex is complete on return and
// leaves clip untouched; for the others the caller has to take the position from clip.
void pipeline::impl::fetch(const std::uint8_t* v, svert& r, std::array<float, 4>& clip) const
{
    r = svert{};
    float pos[4] = {read_float(v), read_float(v + 4), read_float(v + 8), 1.0f};
    if (layout.pretransformed || layout.has_w)
        pos[3] = read_float(v + 12);
    unpack(layout.diffuse >= 0 ? read_dword(v + layout.diffuse) : 0xFFFFFFFFu, r.diffuse);
    const std::uint32_t specular = layout.specular >= 0 ? read_dword(v + layout.specular) : 0u;
    unpack(specular, r.specular);

    for (int s = 0; s < cfg.stages; ++s) {
        const stage_cfg& sc = cfg.stage[s];
        if (!sc.sampled)
            continue;
        float in[4] = {0, 0, 0, 0};
        // A set that the format lacks counts as the two coordinates (0, 0), so a texture matrix
        // can still move it.
        int dim = 2;
        if (int(sc.coord_set) < layout.tex_count) {
            dim = layout.tex_dim[sc.coord_set];
            for (int k = 0; k < dim; ++k)
                in[k] = read_float(v + layout.tex[sc.coord_set] + 4 * k);
        }
        const std::uint32_t count = sc.transform_flags & 0xFF;
        if (!layout.pretransformed && count != ttff_disable) {
            // A missing component after the last one given reads 1.
            if (dim < 4)
                in[dim] = 1.0f;
            const std::array<float, 4> t = transform(in, sc.transform);
            float u = t[0], w = t[1];
            // Projected coordinates are divided by the last component asked for: with a count of 3
            // both u and v are divided by the third. With a count of 2 the second is itself the
            // divisor and stays undivided. A zero divisor skips the step. The local w is the
            // second coordinate, not a homogeneous one.
            if ((sc.transform_flags & ttff_projected) && count >= 2 && t[count - 1] != 0.0f) {
                u /= t[count - 1];
                w = count > 2 ? w / t[count - 1] : w;
            }
            in[0] = u;
            in[1] = w;
        }
        r.tex[s][0] = in[0];
        r.tex[s][1] = in[1];
    }

    const std::uint32_t fog_table = cfg.fog_table, fog_vertex = cfg.fog_vertex;
    const float density = cfg.fog_density, start = cfg.fog_start, end = cfg.fog_end;

    if (layout.pretransformed) {
        r.x = pos[0];
        r.y = pos[1];
        r.z = pos[2];
        r.rhw = pos[3];
        if (cfg.fog) {
            // Without a fog mode the factor comes ready-made in the specular alpha: 255 is no fog,
            // 0 full fog.
            float f = float(specular >> 24) / 255.0f;
            if (fog_table != fog_none) {
                const float depth = w_fog ? (r.rhw != 0 ? 1.0f / r.rhw : 0.0f) : r.z;
                f = fog_factor(fog_table, depth, density, start, end);
            }
            r.fog = std::clamp(f, 0.0f, 1.0f) * 255.0f;
        }
        return;
    }
    const std::array<float, 4> c = transform(pos, world_view_projection);
    clip = c;
    if (cfg.fog) {
        float f = float(specular >> 24) / 255.0f;
        if (fog_table != fog_none) {
            // Table fog goes before vertex fog when both are set. Its depth is w under a
            // perspective projection and z / w otherwise, matching what the pretransformed branch
            // takes from 1 / rhw and z.
            const float depth = w_fog ? c[3] : (c[3] != 0 ? c[2] / c[3] : 0.0f);
            f = fog_factor(fog_table, depth, density, start, end);
        } else if (fog_vertex != fog_none) {
            const std::array<float, 4> eye = transform(pos, world_view);
            // Range fog uses the straight distance to the eye, the plain form only the depth along
            // the view: an eye position of (3, 0, 4) gives 5 against 4.
            const float depth =
                cfg.range_fog ? std::sqrt(eye[0] * eye[0] + eye[1] * eye[1] + eye[2] * eye[2]) : std::abs(eye[2]);
            f = fog_factor(fog_vertex, depth, density, start, end);
        }
        r.fog = std::clamp(f, 0.0f, 1.0f) * 255.0f;
    }
}

// Decodes the whole vertex array once, so vertices shared by neighbouring triangles are
// transformed a single time. For transformed formats the field rhw holds w, not its inverse, until
// the primitive is projected.
void pipeline::impl::process_vertices(const draw_call& call)
{
    verts.resize(call.vertex_count);
    if (layout.pretransformed && !cfg.fog) {
        for (std::uint32_t i = 0; i < call.vertex_count; ++i)
            fetch_screen(call.vertices + std::size_t(i) * call.stride, verts[i]);
        return;
    }
    for (std::uint32_t i = 0; i < call.vertex_count; ++i) {
        std::array<float, 4> c{};
        fetch(call.vertices + std::size_t(i) * call.stride, verts[i], c);
        if (!layout.pretransformed) {
            // Clip-space position until the triangle is clipped.
            verts[i].x = c[0];
            verts[i].y = c[1];
            verts[i].z = c[2];
            verts[i].rhw = c[3];
        }
    }
}

// Takes screen positions, because the winding isn't known before projection. With y pointing down,
// (0,0), (1,0), (0,1) has area 1 and runs clockwise. A triangle without area passes here and is
// dropped by setup_prim or the snapped area test.
bool pipeline::impl::culled(const svert& a, const svert& b, const svert& c) const
{
    const std::uint32_t mode = state->render[rs_cull_mode];
    if (mode != cull_cw && mode != cull_ccw)
        return false;
    const double area = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
    // Positive area: clockwise on the screen.
    return mode == cull_ccw ? area < 0 : area > 0;
}

void pipeline::impl::draw_triangle(const svert& a, const svert& b, const svert& c)
{
    if (!layout.pretransformed) {
        triangle_clip_space(a, b, c);
        return;
    }
    if (!finite(a) || !finite(b) || !finite(c))
        return;
    if (culled(a, b, c))
        return;
    fill_triangle(a, b, c);
}

void pipeline::impl::triangle_clip_space(const svert& a, const svert& b, const svert& c)
{
    // Clipping comes before the division by w, while attributes are still linear, so plain lerp is
    // exact. After the near and far planes, w is kept at 1e-6 or more so that its inverse stays
    // finite.
    poly.assign({a, b, c});
    // The view volume (rhw holds w here), with a guard band on x and y.
    static constexpr float band = 64.0f;
    clip(
        poly, scratch, [](const svert& v) { return v.z; }, lerp);
    clip(
        poly, scratch, [](const svert& v) { return v.rhw - v.z; }, lerp);
    clip(
        poly, scratch, [](const svert& v) { return v.rhw - 1e-6f; }, lerp);
    clip(
        poly, scratch, [](const svert& v) { return band * v.rhw - v.x; }, lerp);
    clip(
        poly, scratch, [](const svert& v) { return band * v.rhw + v.x; }, lerp);
    clip(
        poly, scratch, [](const svert& v) { return band * v.rhw - v.y; }, lerp);
    clip(
        poly, scratch, [](const svert& v) { return band * v.rhw + v.y; }, lerp);
    if (poly.size() < 3)
        return;
    const viewport& vp = state->view;
    for (svert& v : poly) {
        // Projects to the viewport: x from -1 to 1 runs left to right, while y is flipped because
        // rows count downwards. From here on rhw really is 1 / w, as the rasteriser expects.
        const float inv = 1.0f / v.rhw;
        v.x = float(vp.x) + (1.0f + v.x * inv) * float(vp.width) * 0.5f;
        v.y = float(vp.y) + (1.0f - v.y * inv) * float(vp.height) * 0.5f;
        v.z = vp.min_z + v.z * inv * (vp.max_z - vp.min_z);
        v.rhw = inv;
    }
    // fill_triangle may clip again and overwrite poly, so the fan walks a copy. A clipped triangle
    // is convex, so a fan from its first vertex covers it exactly.
    const std::vector<svert> fan = poly;
    for (std::size_t i = 1; i + 1 < fan.size(); ++i) {
        if (!finite(fan[0]) || !finite(fan[i]) || !finite(fan[i + 1]))
            continue;
        if (culled(fan[0], fan[i], fan[i + 1]))
            continue;
        fill_triangle(fan[0], fan[i], fan[i + 1]);
    }
}

void pipeline::impl::fill_triangle(const svert& a, const svert& b, const svert& c)
{
    switch (state->render[rs_fill_mode]) {
    case fill_point:
        draw_point(a);
        draw_point(b);
        draw_point(c);
        return;
    case fill_wireframe:
        draw_line(a, b);
        draw_line(b, c);
        draw_line(c, a);
        return;
    default:
        break;
    }
    const auto outside = [](const svert& v) { return std::abs(v.x) > guard || std::abs(v.y) > guard; };
    if (!outside(a) && !outside(b) && !outside(c)) {
        raster_triangle(a, b, c);
        return;
    }
    poly.assign({a, b, c});
    // Clipping goes to half the guard band, so the rounding of the new vertices cannot push them
    // past the full band that raster_triangle insists on. These vertices are on the screen
    // already, hence lerp_screen and not lerp.
    constexpr float edge = guard / 2;
    clip(
        poly, scratch, [](const svert& v) { return edge - v.x; }, lerp_screen);
    clip(
        poly, scratch, [](const svert& v) { return edge + v.x; }, lerp_screen);
    clip(
        poly, scratch, [](const svert& v) { return edge - v.y; }, lerp_screen);
    clip(
        poly, scratch, [](const svert& v) { return edge + v.y; }, lerp_screen);
    const std::vector<svert> fan = poly;
    for (std::size_t i = 1; i + 1 < fan.size(); ++i)
        raster_triangle(fan[0], fan[i], fan[i + 1]);
}

void pipeline::impl::raster_triangle(const svert& a, const svert& b, const svert& c)
{
    // Clipping vertices near the float range's end can leave a piece where
    // no pixel grid holds it (its numbers overflow): it is left out.
    const auto held = [](const svert& v) { return std::abs(v.x) <= guard && std::abs(v.y) <= guard; };
    if (!held(a) || !held(b) || !held(c))
        return;
    prim p;
    // The attribute planes use the unsnapped positions, and the edges below the snapped ones. The
    // planes are made before the corners may be swapped, so the swap does not disturb them.
    if (!setup_prim(cfg, a, b, c, p))
        return;
    std::int64_t X[3] = {llround_exact(double(a.x) * subpixel), llround_exact(double(b.x) * subpixel),
                         llround_exact(double(c.x) * subpixel)};
    std::int64_t Y[3] = {llround_exact(double(a.y) * subpixel), llround_exact(double(b.y) * subpixel),
                         llround_exact(double(c.y) * subpixel)};
    // Computed in exact integers: a sliver can have area as floats yet collapse once its corners
    // are snapped, and then it covers no pixel.
    const std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0)
        return;
    // Swapping two corners makes the triangle clockwise, so the inside test and the top-left rule
    // below need just one sign convention.
    if (area < 0) {
        std::swap(X[1], X[2]);
        std::swap(Y[1], Y[2]);
    }
    struct edge {
        std::int64_t x, y, dx, dy;
        std::int64_t bias;
    } edges[3];
    for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        edge& e = edges[i];
        e.x = X[i];
        e.y = Y[i];
        e.dx = X[j] - X[i];
        e.dy = Y[j] - Y[i];
        // Pixel centres on a top or left edge belong to the triangle.
        const bool top_left = e.dy < 0 || (e.dy == 0 && e.dx > 0);
        // In whole numbers a bias of 1 turns "at most" into "less than". Two triangles that share
        // an edge run along it in opposite directions, so a pixel centre on it goes to one of
        // them, neither twice nor to none.
        e.bias = top_left ? 0 : 1;
    }
    const std::int64_t ymin = std::min({Y[0], Y[1], Y[2]}), ymax = std::max({Y[0], Y[1], Y[2]});
    // Pixel centres lie at whole coordinates, so the first row is the top edge rounded up: 2.5 is
    // 640 when snapped and starts at row 3, while 3.0 starts at row 3 as well.
    const std::int64_t row0 = std::max<std::int64_t>(ceil_div(ymin, subpixel), cfg.y0);
    const std::int64_t row1 = std::min<std::int64_t>(floor_div(ymax, subpixel), cfg.y1 - 1);
    for (std::int64_t py = row0; py <= row1; ++py) {
        const std::int64_t Py = py * subpixel;
        std::int64_t left = cfg.x0, right = cfg.x1 - 1;
        for (const edge& e : edges) {
            // Pixel px is inside when px * 256 * dy <= C.
            const std::int64_t C = e.dx * (Py - e.y) + e.x * e.dy - e.bias;
            // Dividing by a positive k bounds the row from the right, by a negative one from the
            // left. For a right edge at x = 4 running 4 pixels down, C is 1048575 and k is 262144,
            // so the last pixel is 3. A horizontal edge bounds no pixel but can rule out the whole
            // row, which is then made empty.
            const std::int64_t k = e.dy * subpixel;
            if (k > 0)
                right = std::min(right, floor_div(C, k));
            else if (k < 0)
                left = std::max(left, ceil_div(C, k));
            else if (C < 0)
                left = right + 1;
        }
        if (left <= right)
            shade_span(cfg, p, buf, std::int32_t(py), std::int32_t(left), std::int32_t(right + 1));
    }
}

// Tries to draw the two triangles of a quad in one go; d0 and d1 index the ends of the shared
// diagonal, c0 and c1 the other corners. False means that nothing was drawn and the caller has to
// draw the triangles. Culling is left to the caller.
bool pipeline::impl::try_rectangle(const svert* v, int d0, int d1, int c0, int c1)
{
    const svert &a = v[d0], &b = v[d1], &c = v[c0], &d = v[c1];
    for (int i = 0; i < 4; ++i)
        if (!finite(v[i]) || std::abs(v[i].x) > guard || std::abs(v[i].y) > guard)
            return false;
    // The diagonal joins opposite corners; the other two corners share one
    // coordinate with each end.
    if (a.x == b.x || a.y == b.y)
        return false;
    // The outline must run along the axes, compared exactly: with a = (0,0) and b = (4,4) the
    // others have to be (0,4) and (4,0), in either order. Otherwise the pixels would differ from
    // those of the two triangles.
    const bool c_first = c.x == a.x && c.y == b.y && d.x == b.x && d.y == a.y;
    const bool c_second = c.x == b.x && c.y == a.y && d.x == a.x && d.y == b.y;
    if (!c_first && !c_second)
        return false;
    // One rhw for all corners means no perspective, so a single set of plain planes can serve both
    // triangles.
    if (!(a.rhw == b.rhw && a.rhw == c.rhw && a.rhw == d.rhw))
        return false;
    if (state->render[rs_fill_mode] != fill_solid && state->render[rs_fill_mode] != 0)
        return false;
    // Attributes must be affine over the rectangle: opposite corners sum
    // alike.
    const float* pa = reinterpret_cast<const float*>(&a);
    const float* pb = reinterpret_cast<const float*>(&b);
    const float* pc = reinterpret_cast<const float*>(&c);
    const float* pd = reinterpret_cast<const float*>(&d);
    // When a + b = c + d, the planes through a, b and c also pass through d. The second triangle
    // would get the same planes, so setting up one triangle is enough.
    if (!affine_corners(pa, pb, pc, pd))
        return false;
    return fill_rectangle(a, b, c);
}

bool pipeline::impl::fill_rectangle(const svert& a, const svert& b, const svert& c)
{
    // Reused without clearing: setup_prim sets every part that the shading
    // of this configuration reads.
    prim& p = rect_prim;
    // The corner c goes between the ends of the diagonal; with flat shading the colour is that of
    // a.
    if (!setup_prim(cfg, a, c, b, p))
        return false;
    draw_rectangle(p, a.x, a.y, b.x, b.y);
    return true;
}

[[gnu::always_inline]] inline pipeline::impl::pixel_box pipeline::impl::rectangle_pixels(float ax, float ay, float bx,
                                                                                         float by) const
{
    // Pixel centres on the top and left edges belong to the rectangle: the
    // first pixel is at the edge rounded up (snapped to subpixels). Edges
    // lie within the guard band, where a float times 256 and a half are
    // exact in a double, so round_int rounds as llround does.
    // The four edges at once: left, right, top, bottom. Snapped edges lie
    // below 2^28 in magnitude, so they fit 32-bit lanes.
    static_assert(subpixel == 1 << 8 && guard * subpixel < float(1 << 30));
    const __m128 a = _mm_setr_ps(ax, ay, 0, 0), b = _mm_setr_ps(bx, by, 0, 0);
    // Sorts the corners so that either diagonal direction works, and lays the edges out as left,
    // right, top, bottom, the order that the bounds below follow.
    const __m128 edges = _mm_unpacklo_ps(_mm_min_ps(a, b), _mm_max_ps(a, b));
    // round_int(edge x 256): a half of the product's sign added, truncated.
    const __m128d scale = _mm_set1_pd(double(subpixel)), sign = _mm_set1_pd(-0.0), half = _mm_set1_pd(0.5);
    const auto snapped = [&](__m128 two) {
        const __m128d e = _mm_mul_pd(_mm_cvtps_pd(two), scale);
        return _mm_cvttpd_epi32(_mm_add_pd(e, _mm_or_pd(_mm_and_pd(e, sign), half)));
    };
    const __m128i snaps = _mm_unpacklo_epi64(snapped(edges), snapped(_mm_movehl_ps(edges, edges)));
    // The first pixel at or after each edge: -(-snap >> 8).
    const __m128i zero = _mm_setzero_si128();
    // The arithmetic shift rounds down, so negating before and after rounds up: an edge at 1.5
    // snaps to 384, -384 >> 8 is -2, and the first pixel is 2. A right edge at 4.0 gives 4, the
    // first pixel outside.
    const __m128i first = _mm_sub_epi32(zero, _mm_srai_epi32(_mm_sub_epi32(zero, snaps), 8));
    // Within the draw's pixels: the larger of left and x0, the smaller of
    // right and x1, and so on.
    const __m128i bounds = _mm_setr_epi32(cfg.x0, cfg.x1, cfg.y0, cfg.y1);
    // The comparison picks the larger value; flipping it in the second and fourth lane picks the
    // smaller one for right and bottom. The result may have left beyond right, which empty()
    // reports.
    const __m128i keep = _mm_xor_si128(_mm_cmpgt_epi32(first, bounds), _mm_setr_epi32(0, -1, 0, -1));
    const __m128i clipped = _mm_or_si128(_mm_and_si128(keep, first), _mm_andnot_si128(keep, bounds));
    std::int32_t lanes[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), clipped);
    // The lanes run left, right, top, bottom, but the box is declared left, top, right, bottom.
    return {lanes[0], lanes[2], lanes[1], lanes[3]};
}

void pipeline::impl::draw_rectangle(const prim& p, float ax, float ay, float bx, float by)
{
    const pixel_box r = rectangle_pixels(ax, ay, bx, by);
    if (!r.empty())
        shade_rect(cfg, p, buf, r.left, r.top, r.right, r.bottom);
}

// Repeats the decisions of culled, try_rectangle and setup_prim for the one configuration that
// needs few of their parts, without building whole vertices. Its answers have to match theirs: a
// change to a test or a default there belongs here too. Returning true also covers a rectangle
// that lies wholly outside the clip.
bool pipeline::impl::lean_rectangle(const draw_call& call)
{
    if (!lean_quads || !cfg.lean || (call.type != pt_triangle_strip && call.type != pt_triangle_fan) ||
        call.primitive_count != 2 || call.vertex_count < 4)
        return false;
    // What fetch_screen reads of the four vertices for this configuration.
    struct corner {
        // The order of the members is relied on: the position is stored as four floats from x, the
        // sums below load z, rhw, u and v in one go, and the two colours are loaded as one 64-bit
        // value.
        float x, y, z, rhw;
        float u, v;
        std::uint32_t diffuse, specular;
    } q[4];
    // finite() and the guard band of try_rectangle, four floats at a time:
    // |x| and |y| lie within the band and |z| and |rhw| below infinity
    // (which no infinity and no NaN does), and rhw > 0.
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 high = _mm_setr_ps(guard, guard, FLT_MAX, FLT_MAX);
    const __m128 low = _mm_setr_ps(-INFINITY, -INFINITY, -INFINITY, 0.0f);
    __m128 inside = _mm_castsi128_ps(_mm_set1_epi32(-1));
    __m128 position[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t* v = call.vertices + std::size_t(i) * call.stride;
        position[i] = _mm_loadu_ps(reinterpret_cast<const float*>(v));
        _mm_storeu_ps(&q[i].x, position[i]);
        inside = _mm_and_ps(
            inside, _mm_and_ps(_mm_cmple_ps(_mm_and_ps(position[i], magnitude), high), _mm_cmpgt_ps(position[i], low)));
    }
    if (_mm_movemask_ps(inside) != 0xF)
        return false;
    const bool strip = call.type == pt_triangle_strip;
    // A strip's triangles share the edge from vertex 1 to 2, a fan's the edge from 0 to 2. So b is
    // vertex 2 and d is vertex 3 in both cases, and only a and c change places.
    const int ia = strip ? 1 : 0, ic = strip ? 0 : 1;
    // The pixels between corners a and b (the rectangle's, when the checks
    // below find one): the target's first rows are asked for now, while the
    // vertices are checked and the planes made.
    const auto corner_xy = [&](int i, float& x, float& y) {
        x = _mm_cvtss_f32(position[i]);
        y = _mm_cvtss_f32(_mm_shuffle_ps(position[i], position[i], _MM_SHUFFLE(1, 1, 1, 1)));
    };
    float ax, ay, bx, by;
    corner_xy(ia, ax, ay);
    corner_xy(2, bx, by);
    const pixel_box box = rectangle_pixels(ax, ay, bx, by);
    // The address below counts four bytes per pixel, so other target formats ask for no rows, and
    // the count handed to shade_rect is then 0.
    const std::int32_t fetched = cfg.argb32 && !box.empty() ? std::min(box.bottom - box.top, 4) : 0;
    for (std::int32_t y = box.top; y < box.top + fetched; ++y)
        fetch_pixels(cfg.bits + std::ptrdiff_t(y) * cfg.pitch + std::ptrdiff_t(box.left) * 4, (box.right - box.left) * 4);
    if (lean_reads.all) {
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t* v = call.vertices + std::size_t(i) * call.stride;
            q[i].diffuse = read_dword(v + lean_reads.diffuse);
            q[i].specular = read_dword(v + lean_reads.specular);
            q[i].u = read_float(v + lean_reads.u);
            q[i].v = read_float(v + lean_reads.v);
        }
    } else {
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t* v = call.vertices + std::size_t(i) * call.stride;
            q[i].diffuse = lean_reads.diffuse >= 0 ? read_dword(v + lean_reads.diffuse) : 0xFFFFFFFFu;
            q[i].specular = lean_reads.specular >= 0 ? read_dword(v + lean_reads.specular) : 0u;
            q[i].u = lean_reads.u >= 0 ? read_float(v + lean_reads.u) : 0.0f;
            q[i].v = lean_reads.v >= 0 ? read_float(v + lean_reads.v) : 0.0f;
        }
    }
    // culled() of the first triangle.
    const std::uint32_t cull = lean_reads.cull;
    if (cull == cull_cw || cull == cull_ccw) {
        const corner &p0 = q[0], &p1 = q[1], &p2 = q[2];
        const double area = (double(p1.x) - p0.x) * (double(p2.y) - p0.y) - (double(p2.x) - p0.x) * (double(p1.y) - p0.y);
        // Culled quads go back to the general path, which judges each triangle by itself.
        if (cull == cull_ccw ? area < 0 : area > 0)
            return false;
    }
    const corner &a = q[ia], &b = q[2], &c = q[ic], &d = q[3];
    // The checks of try_rectangle. Of the vertices' floats, positions pass
    // the affine test by the shape; colours are whole numbers below 256, so
    // they pass exactly when the sums are equal; fog and the other stages'
    // coordinates are the same everywhere. Equal positions and rhw are
    // compared by their bits, which may send a rectangle with +0 against -0
    // to the general path, which draws it alike.
    {
        const __m128 pa = position[ia], pb = position[2], pc = position[ic], pd = position[3];
        const __m128i cd = _mm_castps_si128(_mm_movelh_ps(pc, pd)); // c.x c.y d.x d.y
        const __m128 ab = _mm_movelh_ps(pa, pb);                    // a.x a.y b.x b.y
        // c = (a.x, b.y) and d = (b.x, a.y), or c = (b.x, a.y) and d = (a.x, b.y).
        const __m128i first = _mm_castps_si128(_mm_shuffle_ps(ab, ab, _MM_SHUFFLE(1, 2, 3, 0)));
        const __m128i second = _mm_castps_si128(_mm_shuffle_ps(ab, ab, _MM_SHUFFLE(3, 0, 1, 2)));
        const bool c_first = _mm_movemask_epi8(_mm_cmpeq_epi32(cd, first)) == 0xFFFF;
        const bool c_second = _mm_movemask_epi8(_mm_cmpeq_epi32(cd, second)) == 0xFFFF;
        // rhw of the four, against a's.
        const __m128 w = _mm_shuffle_ps(_mm_movehl_ps(pb, pa), _mm_movehl_ps(pd, pc), _MM_SHUFFLE(3, 1, 3, 1));
        const bool same_w =
            _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_castps_si128(w), _mm_shuffle_epi32(_mm_castps_si128(w), 0))) == 0xFFFF;
        // a.x == b.x or a.y == b.y, as floats.
        const bool flat = (_mm_movemask_ps(_mm_cmpeq_ps(pa, pb)) & 3) != 0;
        if (flat || !(c_first || c_second) || !same_w)
            return false;
    }
    const auto affine = [](float fa, float fb, float fc, float fd) {
        const float s1 = fa + fb, s2 = fc + fd;
        // Exactly equal sums, the common case, skip the scale. The tolerance is the one of
        // affine_corners.
        if (s1 == s2)
            return true;
        const float scale =
            std::max(std::max(std::max(std::abs(fa), std::abs(fb)), std::max(std::abs(fc), std::abs(fd))), 1.0f);
        return !(std::abs(s1 - s2) > scale * 1e-6f);
    };
    // Equal colours have equal sums.
    const auto channel_sums_equal = [](std::uint32_t w, std::uint32_t x, std::uint32_t y, std::uint32_t z) -> bool {
        if ((w == x) & (w == y) & (w == z))
            return true;
        // Adds two channels at a time: the mask leaves eight free bits above each, and 255 + 255 =
        // 510 needs just one of them, so no sum carries into its neighbour. The shifted pair
        // covers the other two channels.
        const std::uint32_t lo = 0x00FF00FFu;
        return ((w & lo) + (x & lo) == (y & lo) + (z & lo)) &
               (((w >> 8) & lo) + ((x >> 8) & lo) == ((y >> 8) & lo) + ((z >> 8) & lo));
    };
    // At once first: the sums a + b and c + d of z, u and v equal as floats
    // (rhw is the same everywhere), and one diffuse and one specular colour.
    // (z, rhw, u and v follow each other in a corner.)
    const __m128 sum_ab = _mm_add_ps(_mm_loadu_ps(&a.z), _mm_loadu_ps(&b.z));
    const __m128 sum_cd = _mm_add_ps(_mm_loadu_ps(&c.z), _mm_loadu_ps(&d.z));
    const auto colours = [](const corner& k) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&k.diffuse)); };
    const __m128i ca = colours(a);
    const bool sums_equal = _mm_movemask_ps(_mm_cmpeq_ps(sum_ab, sum_cd)) == 0xF;
    const bool one_colour =
        _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(ca, colours(b)), _mm_cmpeq_epi32(ca, colours(c))),
                                        _mm_cmpeq_epi32(ca, colours(d)))) == 0xFFFF;
    // The exact test settles plain quads in a few instructions; the slower one is tried only when
    // it fails, and decides on its own.
    if (!(sums_equal && one_colour) &&
        !(affine(a.z, b.z, c.z, d.z) && affine(a.u, b.u, c.u, d.u) && affine(a.v, b.v, c.v, d.v) &&
          channel_sums_equal(a.diffuse, b.diffuse, c.diffuse, d.diffuse) &&
          channel_sums_equal(a.specular, b.specular, c.specular, d.specular)))
        return false;
    // The same three corners that setup_prim compares decide whether the colour is constant, so
    // both paths make the same choice.
    if (!cfg.flat && !(a.diffuse == b.diffuse && a.diffuse == c.diffuse)) {
        // Shaded colours: the general rectangle.
        const auto vertex = [](const corner& k) {
            svert s;
            // Fills the parts that setup_prim reads in the lean case: position, colours and the
            // coordinates of stage 0. Depth and fog planes are not made in that configuration.
            std::memcpy(&s.x, &k.x, 4 * sizeof(float));
            unpack(k.diffuse, s.diffuse);
            unpack(k.specular, s.specular);
            s.tex[0][0] = k.u;
            s.tex[0][1] = k.v;
            return s;
        };
        // draw settles the fill only after this function has declined, so it has to be done here
        // before pixels are written.
        call.render_target->settle_fill();
        return fill_rectangle(vertex(a), vertex(b), vertex(c));
    }
    // What fill_rectangle and setup_prim make of the triangle (a, c, b) for
    // this configuration: one colour and the texture's planes.
    const double area = (double(c.x) - a.x) * (double(b.y) - a.y) - (double(b.x) - a.x) * (double(c.y) - a.y);
    if (area == 0 || !std::isfinite(area))
        return false;
    if (box.empty())
        return true;
    prim& p = rect_prim;
    // Equal rhw at the corners lets the planes hold texel coordinates directly. Specular and fog
    // are left unset, as the lean case uses neither. The packed colour is taken over as it is,
    // since unpacking and packing whole numbers gives it back.
    p.perspective = false;
    p.const_diffuse = true;
    p.diffuse = a.diffuse;
    const sampler_cfg& sampler = cfg.stage[0].sampler;
    const float w = float(sampler.tex.width), h = float(sampler.tex.height);
    p.u[0] = plane_through(a.x, a.y, c.x, c.y, b.x, b.y, area, a.u * w, c.u * w, b.u * w);
    p.v[0] = plane_through(a.x, a.y, c.x, c.y, b.x, b.y, area, a.v * h, c.v * h, b.v * h);
    p.linear[0] = minifies(p.u[0].dx, p.u[0].dy, p.v[0].dx, p.v[0].dy) ? sampler.min_linear : sampler.mag_linear;
    surface& target = *call.render_target;
    if (target.fill_deferred()) {
        // A draw that replaces the whole target makes its deferred fill moot.
        const bool replaces = box.left == 0 && box.top == 0 && box.right == std::int32_t(target.width()) &&
                              box.bottom == std::int32_t(target.height()) &&
                              rect_replaces_pixels(cfg, p, box.left, box.top, box.right, box.bottom);
        if (replaces)
            target.drop_deferred_fill();
        else
            target.settle_fill();
    }
    shade_rect(cfg, p, buf, box.left, box.top, box.right, box.bottom, fetched);
    return true;
}

// Points and lines reach the target through this function, so this test is what keeps them inside
// the clip.
void pipeline::impl::shade_pixel(const svert& v, std::int32_t x, std::int32_t y)
{
    if (x < cfg.x0 || x >= cfg.x1 || y < cfg.y0 || y >= cfg.y1)
        return;
    prim p;
    setup_const_prim(cfg, v, p);
    shade_span(cfg, p, buf, y, x, x + 1);
}

void pipeline::impl::draw_point(const svert& v)
{
    // A point beyond the guard band lies off every target.
    if (!finite(v) || std::abs(v.x) > guard || std::abs(v.y) > guard)
        return;
    // The nearest pixel, with halves going to the lower one: 2.5 gives 2 and 2.6 gives 3. The
    // guard test above keeps the value within 32 bits.
    shade_pixel(v, std::int32_t(std::ceil(v.x - 0.5f)), std::int32_t(std::ceil(v.y - 0.5f)));
}

// Draws one pixel for each step along the axis on which the line is longer, so it has no gaps. A
// line without length draws nothing.
void pipeline::impl::draw_line(const svert& a0, const svert& b0)
{
    if (!finite(a0) || !finite(b0))
        return;
    const double dx = double(b0.x) - a0.x, dy = double(b0.y) - a0.y;
    const bool x_major = std::abs(dx) >= std::abs(dy);
    const double major = x_major ? dx : dy;
    if (major == 0)
        return;
    // Walking from the lower end: the pixels whose centre the line passes
    // on the major axis, the first end included and the last excluded.
    const bool reverse = major < 0;
    const svert& a = reverse ? b0 : a0;
    const svert& b = reverse ? a0 : b0;
    const double from = x_major ? a.x : a.y, to = x_major ? b.x : b.y;
    const double length = to - from;
    // Ends beyond the guard band are held at it for the pixel walk, which
    // stops at the draw's pixels.
    constexpr double band = guard;
    // A line from 2.0 to 5.0 gives first = 2 and last = 4, so one that goes on from 5.0 starts
    // with pixel 5 and none is drawn twice.
    const auto first = std::int64_t(std::floor(bounded(from, -band, band) - 0.5)) + 1;
    const auto last = std::int64_t(std::floor(bounded(to, -band, band) - 0.5));
    const std::int64_t lo = x_major ? cfg.x0 : cfg.y0, hi = (x_major ? cfg.x1 : cfg.y1) - 1;
    for (std::int64_t i = std::max(first, lo); i <= std::min(last, hi); ++i) {
        // Measured from the true ends and not the held ones, so attributes stay right on very long
        // lines. The first centre may lie up to half a pixel before the end: from 2.4 the walk
        // starts at 2, where t is negative and is held at 0.
        const float t = float((double(i) - from) / length);
        const svert v = lerp_screen(a, b, std::clamp(t, 0.0f, 1.0f));
        const double minor = x_major ? v.y : v.x;
        // The other coordinate is rounded to the nearest pixel. It is bounded before the
        // conversion so that it fits 32 bits; shade_pixel drops what lies outside the clip.
        const auto m = std::int32_t(std::floor(bounded(minor, -band, band) + 0.5));
        if (x_major)
            shade_pixel(v, std::int32_t(i), m);
        else
            shade_pixel(v, m, std::int32_t(i));
    }
}

// The entry point. A call without state, target or vertices draws nothing. If primitive_count asks
// for more vertices than vertex_count provides, the loops below stop at the last whole primitive.
void pipeline::draw(const draw_call& call)
{
    if (!call.state || !call.render_target || !call.vertices || call.vertex_count == 0)
        return;
    impl& m = *impl_;
    // The layout has to be renewed before configure, which compares its format with the key and
    // derives offsets from it.
    if (call.fvf != m.layout_fvf) {
        m.layout = layout_of(call.fvf);
        m.layout_fvf = call.fvf;
    }
    if (!m.configure(call))
        return;
    // Comes before the fill is settled, because this path may find that the fill is not needed at
    // all.
    if (m.lean_rectangle(call))
        return;
    call.render_target->settle_fill();
    m.process_vertices(call);
    const std::vector<svert>& v = m.verts;
    const std::uint32_t n = call.primitive_count;
    const std::size_t count = v.size();
    switch (call.type) {
    case pt_point_list:
        for (std::uint32_t i = 0; i < n && i < count; ++i) {
            if (m.layout.pretransformed) {
                m.draw_point(v[i]);
            } else {
                // A point of the view volume.
                svert p = v[i];
                // The vertex is still in clip space, where rhw holds w. Written as !(w > 0), the
                // test also turns away NaN. x and y need no test here, since draw_point and
                // shade_pixel drop what lies outside.
                if (!(p.rhw > 0) || p.z < 0 || p.z > p.rhw)
                    continue;
                const viewport& vp = m.state->view;
                const float inv = 1.0f / p.rhw;
                p.x = float(vp.x) + (1.0f + p.x * inv) * float(vp.width) * 0.5f;
                p.y = float(vp.y) + (1.0f - p.y * inv) * float(vp.height) * 0.5f;
                p.z = vp.min_z + p.z * inv * (vp.max_z - vp.min_z);
                p.rhw = inv;
                m.draw_point(p);
            }
        }
        return;
    case pt_line_list:
    case pt_line_strip:
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::size_t a = call.type == pt_line_list ? 2 * std::size_t(i) : i;
            if (a + 1 >= count)
                break;
            if (m.layout.pretransformed) {
                m.draw_line(v[a], v[a + 1]);
            } else {
                // Ends outside the near, far or w > 0 planes move onto them.
                svert p[2] = {v[a], v[a + 1]};
                bool visible = true;
                // Handles one plane at a time and leaves the moved end in p for the next plane.
                // Distances of -1 and 3 move the first end a quarter of the way. Both ends outside
                // one plane hide the line. The sides need no clipping, because draw_line bounds
                // its walk.
                const auto clip_end = [&](auto distance) {
                    const float da = distance(p[0]), db = distance(p[1]);
                    if (da < 0 && db < 0)
                        visible = false;
                    else if (da < 0)
                        p[0] = lerp(p[0], p[1], da / (da - db));
                    else if (db < 0)
                        p[1] = lerp(p[1], p[0], db / (db - da));
                };
                clip_end([](const svert& s) { return s.z; });
                clip_end([](const svert& s) { return s.rhw - s.z; });
                clip_end([](const svert& s) { return s.rhw - 1e-6f; });
                if (!visible)
                    continue;
                const viewport& vp = m.state->view;
                for (svert& s : p) {
                    const float inv = 1.0f / s.rhw;
                    s.x = float(vp.x) + (1.0f + s.x * inv) * float(vp.width) * 0.5f;
                    s.y = float(vp.y) + (1.0f - s.y * inv) * float(vp.height) * 0.5f;
                    s.z = vp.min_z + s.z * inv * (vp.max_z - vp.min_z);
                    s.rhw = inv;
                }
                m.draw_line(p[0], p[1]);
            }
        }
        return;
    case pt_triangle_list:
        for (std::uint32_t i = 0; i < n && 3 * std::size_t(i) + 2 < count; ++i)
            m.draw_triangle(v[3 * i], v[3 * i + 1], v[3 * i + 2]);
        return;
    case pt_triangle_strip:
        // Catches quads that the lean path refused, for instance because of fog or several stages.
        // The rectangle test needs screen positions, hence pretransformed vertices only. If the
        // first triangle is culled, the loop below judges both separately.
        if (n == 2 && count >= 4 && m.layout.pretransformed && !m.culled(v[0], v[1], v[2]) &&
            m.try_rectangle(v.data(), 1, 2, 0, 3))
            return;
        for (std::uint32_t i = 0; i < n && std::size_t(i) + 2 < count; ++i) {
            // Neighbouring triangles of a strip wind in opposite directions; exchanging the first
            // two vertices of the odd ones gives them the same winding, so culling treats the
            // whole strip alike.
            if (i % 2 == 0)
                m.draw_triangle(v[i], v[i + 1], v[i + 2]);
            else
                m.draw_triangle(v[i + 1], v[i], v[i + 2]);
        }
        return;
    case pt_triangle_fan:
        if (n == 2 && count >= 4 && m.layout.pretransformed && !m.culled(v[0], v[1], v[2]) &&
            m.try_rectangle(v.data(), 0, 2, 1, 3))
            return;
        // All triangles share vertex 0 and keep their winding, so no exchange is needed: triangle
        // i uses vertices 0, i + 1 and i + 2.
        for (std::uint32_t i = 0; i < n && std::size_t(i) + 2 < count; ++i)
            m.draw_triangle(v[0], v[i + 1], v[i + 2]);
        return;
    default:
        return;
    }
}

} // namespace platform::d3d9
