// The span shader of the software pipeline: texture stages, specular, fog,
// alpha and depth tests, blending and the write into the target, a run of
// up to `chunk` pixels at a time.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3d9/formats.h"
#include "platform/d3d9/pipeline_internal.h"

namespace platform::d3d9::pipe {

namespace {

// Opaque white, used both as a colour that leaves the other factor of a modulate unchanged and as
// an all-ones word: the full write mask, and the mask lane of a rejected pixel.
constexpr std::uint32_t white = 0xFFFFFFFF;

// A stage argument: a run of pixels, or one value for all of them.
struct operand {
    // A null pointer marks a constant, held in c. When p is set, c is ignored by at().
    const std::uint32_t* p;
    std::uint32_t c;
};

inline operand value(std::uint32_t c) { return {nullptr, c}; }
inline operand run(const std::uint32_t* p) { return {p, 0}; }
inline std::uint32_t at(const operand& o, int i) { return o.p ? o.p[i] : o.c; }
// Runs are compared by address, not by content, so two equal runs in different buffers count as
// different. That only costs a merge loop; it does not change the result.
inline bool same(const operand& a, const operand& b) { return a.p == b.p && (a.p || a.c == b.c); }

// k is a bit offset (0, 8, 16 or 24), not a channel index. Offset 24 is alpha.
inline std::uint32_t channel(std::uint32_t v, int k) { return (v >> k) & 0xFF; }
// Rounds to nearest: 127 gives 254 / 255 = 0, while 128 gives 255 / 255 = 1.
inline std::uint32_t div255(std::uint32_t x) { return (x + 127) / 255; }

// The state of one chunk while its stages run. It refers to the configuration and scratch buffers
// without owning them, so operands taken from it are valid only until those buffers are written
// again.
struct span {
    const draw_cfg& cfg;
    shade_buffers& buf;
    int n;
    // Until shade_chunk fills them in, diffuse reads as opaque white and specular as zero, so
    // stages may name either when the configuration does not ask for it.
    operand diffuse = {nullptr, white};
    operand specular = {nullptr, 0};
    operand tex[max_stages]; // set for the sampled stages
    // First temporary of the current operation: 0 for a stage's colour operation and 3 for its
    // alpha operation. An operation resolves at most three arguments, each taking at most one
    // temporary, so the two groups do not overlap.
    int temp_base = 0;
    int temp_used = 0;

    span(const draw_cfg& c, shade_buffers& b, int count) : cfg(c), buf(b), n(count) {}

    // There is no bounds check. The count stays in range because apply resets temp_used at the
    // start of each operation.
    std::uint32_t* temp() { return buf.temp[temp_base + temp_used++]; }
};

// Finds the pixels a stage argument names without copying them; the result usually points at the
// source run itself. Only a modifier on a run needs storage of its own, and that comes from
// temp().
operand resolve(span& s, int stage, std::uint32_t arg, const operand& current)
{
    operand o = value(0);
    // The low four bits select the source; bits 0x10 and 0x20 are modifiers handled below.
    switch (arg & 0xF) {
    case ta_diffuse:
        o = s.diffuse;
        break;
    case ta_current:
        o = current;
        break;
    case ta_texture:
        o = s.tex[stage];
        break;
    case ta_tfactor:
        o = value(s.cfg.tfactor);
        break;
    case ta_specular:
        o = s.specular;
        break;
    case ta_constant:
        o = value(s.cfg.stage[stage].constant);
        break;
    default:
        o = value(0);
        break; // the temporary register is not kept
    }
    // Alpha replication comes before the complement. With both bits set, 0x80402010 becomes
    // 0x80808080 and then 0x7F7F7F7F.
    if (arg & 0x30) {
        const auto modify = [arg](std::uint32_t v) {
            if (arg & 0x20)
                v = (v >> 24) * 0x01010101u;
            if (arg & 0x10)
                v = ~v;
            return v;
        };
        if (!o.p) {
            o.c = modify(o.c);
        } else {
            // The source run may be read again by another argument or a later stage, so the
            // modified pixels go into a temporary instead of over it.
            std::uint32_t* t = s.temp();
            for (int i = 0; i < s.n; ++i)
                t[i] = modify(o.p[i]);
            o.p = t;
        }
    }
    return o;
}

// Weighs x by a and y by 255 - a. The weights sum to 255, so no channel can exceed 255 or spill
// into its neighbour. For x = 200, y = 100, a = 64: 12800 + 19100 = 31900, which div255 turns into
// 125.
std::uint32_t blend_channels(std::uint32_t x, std::uint32_t y, std::uint32_t a)
{
    std::uint32_t r = 0;
    for (int k = 0; k < 32; k += 8)
        r |= div255(channel(x, k) * a + channel(y, k) * (255 - a)) << k;
    return r;
}

// One pixel of a texture operation that has no row kernel.
std::uint32_t op_px(std::uint32_t op, std::uint32_t x, std::uint32_t y, std::uint32_t z, std::uint32_t a)
{
    // All four channels go through the operation, whichever half of the stage asked for it.
    // shade_chunk afterwards takes the colour bytes from one result and the alpha byte from the
    // other.
    std::uint32_t r = 0;
    switch (op) {
    case top_modulate2x:
    case top_modulate4x: {
        const std::uint32_t shift = op == top_modulate2x ? 1 : 2;
        // The clamp has to come before the shift into place, otherwise a product above 255 would
        // carry into the next channel.
        for (int k = 0; k < 32; k += 8)
            r |= std::min<std::uint32_t>(mul8(channel(x, k), channel(y, k)) << shift, 255) << k;
        return r;
    }
    case top_add:
        for (int k = 0; k < 32; k += 8)
            r |= std::min<std::uint32_t>(channel(x, k) + channel(y, k), 255) << k;
        return r;
    case 8: // add signed
    case 9: // add signed 2x
        for (int k = 0; k < 32; k += 8) {
            // Signed arithmetic, since the sum can fall below zero. Channels 100 and 50 give 22,
            // or 44 for operation 9; 20 and 30 give -78, which clamps to 0. Doubling before the
            // clamp keeps the full range of the sum.
            int v = int(channel(x, k)) + int(channel(y, k)) - 128;
            if (op == 9)
                v *= 2;
            r |= std::uint32_t(std::clamp(v, 0, 255)) << k;
        }
        return r;
    case 10: // subtract
        for (int k = 0; k < 32; k += 8)
            r |= std::uint32_t(std::max(int(channel(x, k)) - int(channel(y, k)), 0)) << k;
        return r;
    case 11: // add smooth
        for (int k = 0; k < 32; k += 8)
            r |= std::min<std::uint32_t>(channel(x, k) + mul8(255 - channel(x, k), channel(y, k)), 255) << k;
        return r;
    case 12: // blend diffuse alpha
    case 13: // blend texture alpha
    case 14: // blend factor alpha
    case 16: // blend current alpha
        return blend_channels(x, y, a);
    case 15: // blend texture alpha, premultiplied
        for (int k = 0; k < 32; k += 8)
            r |= std::min<std::uint32_t>(channel(x, k) + mul8(channel(y, k), 255 - a), 255) << k;
        return r;
    case 25: // multiply-add
        for (int k = 0; k < 32; k += 8)
            r |= std::min<std::uint32_t>(channel(z, k) + mul8(channel(x, k), channel(y, k)), 255) << k;
        return r;
    case 26: // lerp
        // Each channel of z is its own weight: 255 selects x and 0 selects y. The alpha blends
        // above use a single weight for the whole pixel instead.
        for (int k = 0; k < 32; k += 8)
            r |= div255(channel(z, k) * channel(x, k) + (255 - channel(z, k)) * channel(y, k)) << k;
        return r;
    // An operation without a case passes its first argument through.
    default:
        return x;
    }
}

// The result of one colour or alpha operation of a stage.
operand apply(span& s, int stage, std::uint32_t op, std::uint32_t a1, std::uint32_t a2, std::uint32_t a0,
              const operand& current, std::uint32_t* out)
{
    // Restarts the temporaries within the group chosen by temp_base. A result of an earlier
    // operation in the same group may be overwritten from here on.
    s.temp_used = 0;
    switch (op) {
    // Selecting returns the operand itself and leaves `out` untouched, so the caller must follow
    // the returned pointer and not assume the result is in `out`.
    case top_select_arg1:
        return resolve(s, stage, a1, current);
    case top_select_arg2:
        return resolve(s, stage, a2, current);
    case top_modulate: {
        operand x = resolve(s, stage, a1, current), y = resolve(s, stage, a2, current);
        // Two constants give a constant, which lets later stages stay free of pixel loops too.
        if (!x.p && !y.p)
            return value(mul_px(x.c, y.c));
        // Multiplication commutes, so the run is moved into x and only y can be the constant
        // below.
        if (!x.p)
            std::swap(x, y);
        if (!y.p) {
            // White is the neutral factor, so the run is handed on without being copied.
            if (y.c == white)
                return x;
            s.cfg.k->modulate_const(out, x.p, y.c, std::size_t(s.n));
            return run(out);
        }
        s.cfg.k->modulate(out, x.p, y.p, std::size_t(s.n));
        return run(out);
    }
    default:
        break;
    }
    const operand x = resolve(s, stage, a1, current), y = resolve(s, stage, a2, current);
    // Only operations 25 and 26 read the third argument. The others get zero, so no temporary is
    // spent on modifying an argument that has no effect.
    const operand z = (op == 25 || op == 26) ? resolve(s, stage, a0, current) : value(0);
    // The weight for the alpha blends comes from the unmodified source, not from the stage's
    // arguments: a complement on an argument does not reach it. `current` here is the stage's
    // input, not its result.
    operand alpha_source = value(0);
    switch (op) {
    case 12:
        alpha_source = s.diffuse;
        break;
    case 13:
    case 15:
        alpha_source = s.tex[stage];
        break;
    case 14:
        alpha_source = value(s.cfg.tfactor);
        break;
    case 16:
        alpha_source = current;
        break;
    default:
        break;
    }
    // The weight is reduced to its alpha byte here, so op_px receives 0..255.
    for (int i = 0; i < s.n; ++i)
        out[i] = op_px(op, at(x, i), at(y, i), at(z, i), at(alpha_source, i) >> 24);
    return run(out);
}

bool alpha_passes(std::uint32_t func, std::uint32_t a, std::uint32_t ref)
{
    switch (func) {
    case cmp_never:
        return false;
    case cmp_less:
        return a < ref;
    case cmp_equal:
        return a == ref;
    case cmp_less_equal:
        return a <= ref;
    case cmp_greater:
        return a > ref;
    case cmp_not_equal:
        return a != ref;
    case cmp_greater_equal:
        return a >= ref;
    // Any function value not listed above, not just the one for "always pass", accepts the pixel.
    // depth_passes follows the same rule.
    default:
        return true;
    }
}

// The new depth is on the left and the stored one on the right, so "less" passes when the new
// value is smaller.
bool depth_passes(std::uint32_t func, float z, float stored)
{
    switch (func) {
    case cmp_never:
        return false;
    case cmp_less:
        return z < stored;
    case cmp_equal:
        return z == stored;
    case cmp_less_equal:
        return z <= stored;
    case cmp_greater:
        return z > stored;
    case cmp_not_equal:
        return z != stored;
    case cmp_greater_equal:
        return z >= stored;
    default:
        return true;
    }
}

// Returns a blend factor as 0..255, where 255 stands for one. k matters for the colour factors: at
// k = 24 they yield the alpha of that colour, so the same function serves colour and alpha.
std::uint32_t factor(std::uint32_t f, int k, std::uint32_t s, std::uint32_t d, std::uint32_t bf)
{
    const std::uint32_t sa = s >> 24, da = d >> 24;
    switch (f) {
    case blend_zero:
        return 0;
    case blend_one:
        return 255;
    case blend_src_color:
        return channel(s, k);
    case blend_inv_src_color:
        return 255 - channel(s, k);
    case blend_src_alpha:
        return sa;
    case blend_inv_src_alpha:
        return 255 - sa;
    case blend_dest_alpha:
        return da;
    case blend_inv_dest_alpha:
        return 255 - da;
    case blend_dest_color:
        return channel(d, k);
    case blend_inv_dest_color:
        return 255 - channel(d, k);
    case 11:
        // With source alpha 200 and destination alpha 100 the colour channels get min(200, 155) =
        // 155, while alpha itself uses a factor of one.
        return k == 24 ? 255 : std::min(sa, 255 - da); // source alpha saturated
    case 14:
        return channel(bf, k); // blend factor
    case 15:
        return 255 - channel(bf, k); // inverse blend factor
    default:
        return 255;
    }
}

std::uint32_t blend_channel(std::uint32_t src_f, std::uint32_t dst_f, std::uint32_t op, int k, std::uint32_t s,
                            std::uint32_t d, std::uint32_t bf)
{
    // These two source factors fix both sides of the equation, so the destination factor passed in
    // is replaced. This must happen before either factor is evaluated.
    if (src_f == 12) { // both source alpha
        src_f = blend_src_alpha;
        dst_f = blend_inv_src_alpha;
    } else if (src_f == 13) { // both inverse source alpha
        src_f = blend_inv_src_alpha;
        dst_f = blend_src_alpha;
    }
    const std::uint32_t sc = channel(s, k), dc = channel(d, k);
    // Minimum and maximum compare the raw channels and return before any factor is applied.
    switch (op) {
    case blend_op_min:
        return std::min(sc, dc);
    case blend_op_max:
        return std::max(sc, dc);
    default:
        break;
    }
    // Each product is at most 255 * 255 = 65025, so the sum and both differences fit an int.
    const int x = int(sc * factor(src_f, k, s, d, bf)), y = int(dc * factor(dst_f, k, s, d, bf));
    int v;
    switch (op) {
    case blend_op_subtract:
        v = x - y;
        break;
    case blend_op_rev_subtract:
        v = y - x;
        break;
    default:
        v = x + y;
        break;
    }
    // A negative difference is raised to 0 before the conversion to unsigned, where it would turn
    // into a huge value. The upper clamp handles sums: 200 and 100 with both factors one give
    // 76500, then 300, then 255.
    return std::min<std::uint32_t>(div255(std::uint32_t(std::max(v, 0))), 255);
}

// Writes a run of shaded pixels into row y, [x, x + n).
void output(const draw_cfg& cfg, shade_buffers& buf, int n, const std::uint32_t* src, bool masked, std::int32_t y,
            std::int32_t x)
{
    // The row offset is widened before the multiplication, so a large surface cannot overflow 32
    // bits.
    std::uint8_t* row = cfg.bits + std::ptrdiff_t(y) * cfg.pitch;
    // Points straight into the target for 32-bit ARGB, and at a decoded copy otherwise. The steps
    // below work on d either way, and the copy is encoded back at the end.
    std::uint32_t* d;
    const std::uint32_t bytes = cfg.argb32 ? 4 : storage_bytes(cfg.fmt);
    if (cfg.argb32) {
        d = reinterpret_cast<std::uint32_t*>(row) + x;
    } else {
        d = buf.dest;
        for (int i = 0; i < n; ++i)
            decode_texel(cfg.fmt, row + std::size_t(x + i) * bytes, d[i]);
    }
    const bool full_mask = cfg.write_mask == white;
    // The blends write over d in place, so the old pixels are saved first whenever a later step
    // needs them: the generic blend, separate alpha, a partial write mask or the per-pixel mask.
    // Any new step reading buf.old must be added to this condition.
    const bool need_old = masked || cfg.separate_alpha || !full_mask || cfg.blend == blend_kind::generic;
    if (need_old)
        std::memcpy(buf.old, d, std::size_t(n) * 4);

    const kernels& k = *cfg.k;
    switch (cfg.blend) {
    case blend_kind::copy:
        std::memcpy(d, src, std::size_t(n) * 4);
        break;
    case blend_kind::alpha:
        k.blend_alpha(d, src, std::size_t(n));
        break;
    case blend_kind::premul:
        k.blend_premul(d, src, std::size_t(n));
        break;
    case blend_kind::add:
        k.blend_add(d, src, std::size_t(n));
        break;
    case blend_kind::add_one:
        k.blend_add_one(d, src, std::size_t(n));
        break;
    case blend_kind::mul:
        k.blend_mul(d, src, std::size_t(n));
        break;
    // Colour stays as it was, but the alpha step below can still replace the alpha byte.
    case blend_kind::keep:
        break;
    case blend_kind::generic:
        for (int i = 0; i < n; ++i) {
            const std::uint32_t sp = src[i];
            std::uint32_t dp = buf.old[i];
            // A target without alpha reads as opaque, so destination alpha factors see 255
            // whatever the stored byte holds.
            if (!cfg.target_alpha)
                dp |= 0xFF000000u;
            std::uint32_t r = 0;
            for (int c = 0; c < 32; c += 8)
                r |= blend_channel(cfg.src_blend, cfg.dest_blend, cfg.blend_op, c, sp, dp, cfg.blend_factor) << c;
            d[i] = r;
        }
        break;
    }
    // Runs after the colour blend because it overwrites the alpha byte that blend produced. The
    // inputs come from src and buf.old, since d no longer holds the old alpha.
    if (cfg.separate_alpha) {
        // The maximum uses no blend factors, so one row kernel covers it.
        if (cfg.blend_op_alpha == blend_op_max) {
            k.max_alpha(d, src, buf.old, std::size_t(n));
        } else {
            for (int i = 0; i < n; ++i) {
                std::uint32_t dp = buf.old[i];
                if (!cfg.target_alpha)
                    dp |= 0xFF000000u;
                const std::uint32_t a = blend_channel(cfg.src_blend_alpha, cfg.dest_blend_alpha, cfg.blend_op_alpha, 24,
                                                      src[i], dp, cfg.blend_factor);
                d[i] = (d[i] & 0x00FFFFFFu) | (a << 24);
            }
        }
    }
    // The mask works on single bits: 0x00FFFFFF keeps the new colour and puts the old alpha back.
    // It has to follow both blends, which write whole pixels.
    if (!full_mask)
        for (int i = 0; i < n; ++i)
            d[i] = (d[i] & cfg.write_mask) | (buf.old[i] & ~cfg.write_mask);
    // Comes last so that rejected pixels regain their old value in full, whatever the steps above
    // made of them.
    if (masked)
        k.select(d, buf.old, buf.mask, std::size_t(n));
    if (!cfg.argb32)
        for (int i = 0; i < n; ++i)
            encode_texel(cfg.fmt, d[i], row + std::size_t(x + i) * bytes);
}

// Texel coordinates in 32.32 fixed point are held within a billion texels
// and their steps along a run within 2^20 texels a pixel (NaN at the low
// end), so that a coordinate plus a run's steps stays within 64 bits.
constexpr double coord_limit = 1e9, step_limit = 1048576.0;
// 9.2e18 lies just under 2^63. With these limits chunk can grow to 1088 before the assertion
// fails.
static_assert((coord_limit + step_limit * (chunk + 1)) * 4294967296.0 < 9.2e18);

// One texel is 2^32, so 1.5 texels become 6442450944. Bounding comes before scaling because the
// scaled value must fit the 64-bit result.
std::int64_t to_fixed(double texels) { return round_int(bounded(texels, -coord_limit, coord_limit) * 4294967296.0); }

std::int64_t step_to_fixed(double texels) { return round_int(bounded(texels, -step_limit, step_limit) * 4294967296.0); }

// Packs four per-channel values of 0..255 (b, g, r, a) at each pixel.
void interpolate_color(const prim& p, const plane* ch, shade_buffers& buf, std::int32_t y, std::int32_t x, int n,
                       std::uint32_t* out)
{
    // The planes hold values already divided by w, so each pixel is multiplied by its entry in
    // buf.inv_w. shade_chunk must have filled that row for the same x, y and n.
    if (p.perspective) {
        for (int i = 0; i < n; ++i) {
            std::uint32_t v = 0;
            for (int c = 0; c < 4; ++c) {
                const double f = ch[c].at(x + i, y) * buf.inv_w[i];
                v |= std::uint32_t(round_int(bounded(f, 0, 255))) << (8 * c);
            }
            out[i] = v;
        }
        return;
    }
    std::int32_t start[4], step[4];
    // 16.16 values: a start within 1024 and a run's steps within 16384 sum
    // within 32 bits; steeper planes (far beyond 0..255 within the run) sum
    // in 64 bits.
    bool wide = false;
    for (int c = 0; c < 4; ++c) {
        // The added 32768 is one half in 16.16, which makes the later shift by 16 round to
        // nearest: 99.6 is held as 6560154 and comes out as 100.
        start[c] = std::int32_t(round_int(bounded(ch[c].at(x, y), -1024.0, 1024.0) * 65536.0)) + 32768;
        step[c] = std::int32_t(round_int(bounded(ch[c].dx, -1024.0, 1024.0) * 65536.0));
        // Staying at or below 2^30 / n keeps step * n within 2^30, which leaves room for the start
        // in 32 bits. For n = 64 the limit is 256 levels a pixel. One steep channel switches all
        // four to the 64-bit sum.
        wide |= std::abs(step[c]) > (std::int32_t(1) << 30) / n;
    }
    // The argument serves only to choose the type of the sum. Clamping follows the shift, so
    // values that run below 0 or above 255 inside the run saturate instead of wrapping.
    const auto pack_run = [&](auto zero) {
        using sum = decltype(zero);
        for (int i = 0; i < n; ++i) {
            std::uint32_t v = 0;
            for (int c = 0; c < 4; ++c)
                v |= std::uint32_t(std::clamp<sum>((sum(start[c]) + sum(step[c]) * i) >> 16, 0, 255)) << (8 * c);
            out[i] = v;
        }
    };
    if (wide)
        pack_run(std::int64_t{});
    else
        pack_run(std::int32_t{});
}

// Texel coordinates of an affine run: steps within 1/1024 texel over the
// run read whole texels.
void affine_run(const plane& u, const plane& v, std::int32_t y, std::int32_t x, int n, std::int64_t& u0, std::int64_t& du,
                std::int64_t& v0, std::int64_t& dv)
{
    // The total drift is tested, not the single step: at n = 256 a horizontal step within 1/262144
    // of one counts as exactly one. Without this, rounding noise in the planes would leave du
    // slightly off one texel, or let the run creep off its texel row.
    double su = u.dx, sv = v.dx;
    if (std::abs(su - 1.0) * n < 1.0 / 1024)
        su = 1.0;
    if (std::abs(sv) * n < 1.0 / 1024)
        sv = 0.0;
    u0 = to_fixed(u.at(x, y));
    du = step_to_fixed(su);
    v0 = to_fixed(v.at(x, y));
    dv = step_to_fixed(sv);
}

// Shades n pixels starting at x, with n from 1 to chunk since the scratch rows hold no more.
// Textures and vertex colours are gathered first, the stages combine them, then come specular,
// fog, the tests and output. The inverse of w is computed ahead of all of these because the
// perspective paths share it.
void shade_chunk(const draw_cfg& cfg, const prim& p, shade_buffers& buf, std::int32_t y, std::int32_t x, int n)
{
    if (cfg.lean && !p.perspective && p.const_diffuse) {
        // One texture modulated by one colour.
        std::int64_t u0, du, v0, dv;
        affine_run(p.u[0], p.v[0], y, x, n, u0, du, v0, dv);
        // The texels are read through the returned pointer, not from buf.tex[0], which is only
        // offered as room for them.
        const std::uint32_t* src = sample_run(cfg.stage[0].sampler, p.linear[0], u0, du, v0, dv, n, buf.tex[0], buf.rows);
        if (p.diffuse != white) {
            cfg.k->modulate_const(buf.work[0], src, p.diffuse, std::size_t(n));
            src = buf.work[0];
        }
        // No test runs on this path, so buf.mask is not filled and `masked` has to be false.
        output(cfg, buf, n, src, false, y, x);
        return;
    }
    span s{cfg, buf, n};
    if (p.perspective)
        for (int i = 0; i < n; ++i)
            buf.inv_w[i] = 1.0 / p.w.at(x + i, y);

    // Textures.
    for (int st = 0; st < cfg.stages; ++st) {
        const stage_cfg& sc = cfg.stage[st];
        if (!sc.sampled)
            continue;
        // A sampled stage with no texture reads opaque white, so modulating by it leaves the other
        // argument as it is.
        if (!sc.bound) {
            s.tex[st] = value(white);
            continue;
        }
        const bool linear = p.linear[st];
        if (!p.perspective) {
            std::int64_t u0, du, v0, dv;
            affine_run(p.u[st], p.v[st], y, x, n, u0, du, v0, dv);
            s.tex[st] = run(sample_run(sc.sampler, linear, u0, du, v0, dv, n, buf.tex[st], buf.rows));
        } else {
            for (int i = 0; i < n; ++i) {
                // Where w is zero the product is infinite or NaN; to_fixed bounds both before the
                // conversion to an integer.
                buf.u[i] = to_fixed(p.u[st].at(x + i, y) * buf.inv_w[i]);
                buf.v[i] = to_fixed(p.v[st].at(x + i, y) * buf.inv_w[i]);
            }
            sample_each(sc.sampler, linear, buf.u, buf.v, n, buf.tex[st]);
            s.tex[st] = run(buf.tex[st]);
        }
    }

    // Vertex colours.
    if (cfg.needs_diffuse) {
        // A single colour stays a constant operand, which keeps the cheap constant paths in apply
        // open.
        if (p.const_diffuse) {
            s.diffuse = value(p.diffuse);
        } else {
            interpolate_color(p, p.dif, buf, y, x, n, buf.diffuse);
            s.diffuse = run(buf.diffuse);
        }
    }
    if (cfg.needs_specular) {
        if (p.const_specular) {
            s.specular = value(p.specular);
        } else {
            interpolate_color(p, p.spc, buf, y, x, n, buf.specular);
            s.specular = run(buf.specular);
        }
    }

    // Texture stages.
    operand current = s.diffuse;
    int next = 0;
    for (int st = 0; st < cfg.stages; ++st) {
        const stage_cfg& sc = cfg.stage[st];
        std::uint32_t* out = buf.work[next];
        // A stage must not write over its own input: the alpha operation still reads `current`
        // after the colour operation has filled `out`. The two work rows therefore alternate.
        if (current.p == out) {
            next ^= 1;
            out = buf.work[next];
        }
        s.temp_base = 0;
        const operand color = apply(s, st, sc.color_op, sc.color_arg1, sc.color_arg2, sc.color_arg0, current, out);
        // With the alpha operation disabled, the alpha of the stage's input passes through.
        operand alpha = current;
        if (sc.alpha_op != top_disable) {
            // The colour result may still lie in one of the first three temporaries, so the alpha
            // operation takes the next three and writes to buf.alpha, not to `out`.
            s.temp_base = 3;
            alpha = apply(s, st, sc.alpha_op, sc.alpha_arg1, sc.alpha_arg2, sc.alpha_arg0, current, buf.alpha);
        }
        // Both halves came from the same pixels, so that run already has the right colour and
        // alpha and needs no merge.
        if (same(color, alpha)) {
            current = color;
        } else if (!color.p && !alpha.p) {
            current = value((color.c & 0x00FFFFFFu) | (alpha.c & 0xFF000000u));
        } else {
            // `out` may itself be the colour run. That works because each pixel is read before it
            // is written at the same index.
            for (int i = 0; i < n; ++i)
                out[i] = (at(color, i) & 0x00FFFFFFu) | (at(alpha, i) & 0xFF000000u);
            current = run(out);
        }
        // The next stage reuses the temporaries.
        const auto at_address = reinterpret_cast<std::uintptr_t>(current.p);
        // The range test is done on integers because ordering pointers into unrelated arrays is
        // unspecified in C++.
        const auto temps = reinterpret_cast<std::uintptr_t>(&buf.temp);
        if (current.p && at_address >= temps && at_address < temps + sizeof buf.temp) {
            std::memcpy(out, current.p, std::size_t(n) * 4);
            current = run(out);
        }
        // Switch rows only if this stage's result lies in `out`. A result that merely points
        // elsewhere leaves the row free for the next stage.
        if (current.p == out)
            next ^= 1;
    }

    // The shaded colour in a writable run.
    std::uint32_t* color = buf.work[next];
    if (current.p == color) {
        next ^= 1;
        color = buf.work[next];
    }
    // Specular and fog change pixels in place, but `current` may point at texels or another shared
    // run. They get a copy; without them the run is read where it is.
    const bool modify = cfg.specular_add || cfg.fog;
    if (!current.p)
        cfg.k->fill(color, current.c, std::size_t(n));
    else if (modify)
        std::memcpy(color, current.p, std::size_t(n) * 4);
    const std::uint32_t* src = (current.p && !modify) ? current.p : color;

    if (cfg.specular_add)
        for (int i = 0; i < n; ++i) {
            const std::uint32_t a = color[i], b = at(s.specular, i);
            // Specular adds to the three colour channels only, so the later alpha test and blend
            // see the alpha the stages produced.
            std::uint32_t r = a & 0xFF000000u;
            for (int c = 0; c < 24; c += 8)
                r |= std::min<std::uint32_t>(channel(a, c) + channel(b, c), 255) << c;
            color[i] = r;
        }
    if (cfg.fog) {
        if (p.const_fog) {
            // A fog value of 255 leaves the colour unchanged, so a constant one skips the kernel.
            if (p.fog < 255) {
                cfg.k->fill(buf.fog, p.fog, std::size_t(n));
                cfg.k->fog(color, buf.fog, cfg.fog_color, std::size_t(n));
            }
        } else {
            for (int i = 0; i < n; ++i) {
                double f = p.fogp.at(x + i, y);
                if (p.perspective)
                    f *= buf.inv_w[i];
                buf.fog[i] = std::uint32_t(round_int(bounded(f, 0, 255)));
            }
            cfg.k->fog(color, buf.fog, cfg.fog_color, std::size_t(n));
        }
    }

    // Alpha and depth tests: mask lanes are all ones where the pixel is kept
    // as it was.
    bool masked = false;
    // Without either test the mask keeps whatever an earlier chunk left in it. That is harmless
    // only while `masked` stays false, as output reads the mask solely when told to.
    if (cfg.alpha_test) {
        for (int i = 0; i < n; ++i) {
            const bool fail = !alpha_passes(cfg.alpha_func, src[i] >> 24, cfg.alpha_ref);
            buf.mask[i] = fail ? white : 0;
            masked |= fail;
        }
    }
    if (cfg.z_test) {
        if (!cfg.alpha_test)
            std::memset(buf.mask, 0, std::size_t(n) * 4);
        texels& depth = *cfg.depth;
        for (int i = 0; i < n; ++i) {
            // A pixel rejected by the alpha test skips the depth test as well, so it cannot update
            // the depth surface.
            if (buf.mask[i])
                continue;
            std::uint8_t* texel = depth.at(std::uint32_t(x + i), std::uint32_t(y));
            // Depth is linear across the screen even under perspective, so it is not multiplied by
            // inv_w as the other attributes are.
            const float z = float(std::clamp(p.z.at(x + i, y), 0.0, 1.0));
            float stored = 1.0f;
            decode_depth(depth.fmt, texel, stored);
            if (!depth_passes(cfg.z_func, z, stored)) {
                buf.mask[i] = white;
                masked = true;
            } else if (cfg.z_write) {
                encode_depth(depth.fmt, true, z, false, 0, texel);
            }
        }
    }
    // Nothing survived, so the target is left alone. Depth needs no further work, as it was
    // written pixel by pixel above.
    if (masked && std::all_of(buf.mask, buf.mask + n, [](std::uint32_t m) { return m != 0; }))
        return;
    output(cfg, buf, n, src, masked, y, x);
}

} // namespace

// Shades [x0, x1) of row y in pieces of at most chunk pixels; an empty range does nothing. Each
// piece evaluates the planes at its own x, so stepping error does not build up across a long span.
void shade_span(const draw_cfg& cfg, const prim& p, shade_buffers& buf, std::int32_t y, std::int32_t x0, std::int32_t x1)
{
    for (std::int32_t x = x0; x < x1; x += chunk)
        shade_chunk(cfg, p, buf, y, x, std::min<std::int32_t>(chunk, x1 - x));
}

namespace {

constexpr std::int64_t fixed_one = std::int64_t(1) << 32;

// How shade_rect reads the texels of a rectangle.
struct rect_plan {
    // A screen-aligned textured rectangle: the texel columns are the same
    // on every row.
    bool aligned = false;
    int n = 0;
    std::int64_t u0 = 0, du = 0;
    bool in_place = false;
    bool linear = false;
    std::int64_t shift = 0;
    // Column of the first texel in each row. It is usable as an index only when whole_columns is
    // set, as that is where its range is checked.
    std::int64_t ix = 0;
    // Every row's texels are whole texels of a stored 0xAARRGGBB row.
    bool whole_columns = false;
    // Whole rows are copied.
    bool copies = false;
    bool modulated = false;
    // Rows step one texel down from v_first.
    bool stepping = false;
    // Coordinate of the top row; it stays zero unless stepping is set.
    std::int64_t v_first = 0;
    std::int64_t iy_first = 0;
    // Every row is whole and lies in the texture: the rectangle is read
    // where it lies.
    bool every_row_whole = false;

    // Whether a coordinate reads whole texels.
    bool whole(std::int64_t c) const { return !linear || ((c + shift) & 0xFFFFFFFF) < (fixed_one >> 8); }
};

// Works out, without drawing, which shortcuts a rectangle allows. shade_rect and
// rect_replaces_pixels both use it and so cannot disagree. When `aligned` comes back false the
// other fields except n keep their defaults, so callers test it first.
[[gnu::always_inline]] inline rect_plan plan_rect(const draw_cfg& cfg, const prim& p, std::int32_t x0, std::int32_t y0,
                                                  std::int32_t x1, std::int32_t y1)
{
    rect_plan r;
    r.n = x1 - x0;
    // u must not change from row to row, nor v along a row. Then one set of columns serves the
    // whole rectangle and each row reads at a single v.
    r.aligned = cfg.lean && !p.perspective && p.const_diffuse && p.u[0].dy == 0 && p.v[0].dx == 0;
    if (!r.aligned)
        return r;
    const int n = r.n;
    // (The column steps of affine_run.)
    double su = p.u[0].dx;
    if (std::abs(su - 1.0) * n < 1.0 / 1024)
        su = 1.0;
    r.u0 = to_fixed(p.u[0].at(x0, y0));
    r.du = step_to_fixed(su);
    const sampler_cfg& sampler = cfg.stage[0].sampler;
    r.in_place = cfg.in_place;
    // Whole texels of a stored 0xAARRGGBB row are read where they lie. With
    // bilinear filtering a coordinate within 1/256 texel of a texel centre
    // reads that texel alone.
    constexpr std::int64_t half = fixed_one / 2;
    r.linear = p.linear[0];
    // Moves a texel centre to just above a whole number: 10.5 becomes 10 + 1/512, so the integer
    // part is texel 10 and the fraction passes the test in whole(). Coordinates within 1/512 of
    // the centre land in that window.
    r.shift = r.linear ? (fixed_one >> 9) - half : 0;
    const tex_view& t = sampler.tex;
    r.ix = (r.u0 + r.shift) >> 32;
    // The range check on the columns is what allows direct reads, since texture addressing is
    // bypassed. It relies on du being exactly one texel, hence the snapping above.
    r.whole_columns =
        sampler.kind == fetch_kind::argb8888 && r.du == fixed_one && r.ix >= 0 && r.ix + n <= t.width && r.whole(r.u0);
    // Whole rows of an opaque texture, unmodulated, replace what they cover
    // under these blends: they are copied (an opaque span needs no blend).
    r.copies = r.whole_columns && sampler.opaque && p.diffuse == white && r.in_place &&
               (cfg.blend == blend_kind::alpha || cfg.blend == blend_kind::premul || cfg.blend == blend_kind::copy);
    r.modulated = p.diffuse != white;
    // Rows step one texel down when the plane's rows are one apart and hold
    // texel coordinates that are exact in 32.32 fixed point: then every
    // row's coordinate, a + dx x0 + dy y = a + y, is exact, and v of a row
    // is v of the first plus whole texels.
    const plane& pv = p.v[0];
    constexpr double scale = 4294967296.0, limit = 1048576.0;
    // (Rows are not negative.)
    r.stepping = pv.dy == 1.0 && std::abs(pv.a) + double(y1) < limit && double(round_int(pv.a * scale)) == pv.a * scale;
    r.v_first = r.stepping ? to_fixed(pv.at(x0, y0)) : 0;
    r.iy_first = (r.v_first + r.shift) >> 32;
    // The first and last rows must both lie in the texture: starting at row 3, ten rows need a
    // height of at least 13. Both pitches must divide by 4 because the rectangle kernels count
    // them in pixels.
    r.every_row_whole = r.stepping && r.whole_columns && r.whole(r.v_first) && r.iy_first >= 0 &&
                        r.iy_first + (y1 - y0) <= t.height && cfg.pitch % 4 == 0 && t.pitch % 4 == 0;
    return r;
}

} // namespace

// Tells whether shade_rect will overwrite the rectangle by plain copies, so that its old pixels
// have no influence. False means only that this was not established.
bool rect_replaces_pixels(const draw_cfg& cfg, const prim& p, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                          std::int32_t y1)
{
    const rect_plan r = plan_rect(cfg, p, x0, y0, x1, y1);
    return r.aligned && r.every_row_whole && r.copies;
}

// Draws [x0, x1) by [y0, y1) by the cheapest route the plan allows: one call for the whole
// rectangle, whole rows read from the texture, sampled rows, or shade_span. `fetched` is the
// number of rows from y0 on that need no prefetch here.
void shade_rect(const draw_cfg& cfg, const prim& p, shade_buffers& buf, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                std::int32_t y1, std::int32_t fetched)
{
    const rect_plan plan = plan_rect(cfg, p, x0, y0, x1, y1);
    if (!plan.aligned) {
        for (std::int32_t y = y0; y < y1; ++y)
            shade_span(cfg, p, buf, y, x0, x1);
        return;
    }
    const int n = plan.n;
    const sampler_cfg& sampler = cfg.stage[0].sampler;
    const kernels& k = *cfg.k;
    const bool in_place = plan.in_place;
    const tex_view& t = sampler.tex;
    const std::int64_t ix = plan.ix;
    const bool copies = plan.copies;
    const bool modulated = plan.modulated;
    // Short rows of the target lie a pitch apart, where the processor does
    // not look ahead by itself: rows are fetched a few rows before they are
    // blended.
    constexpr std::int32_t ahead = 4;
    // Restricted to in-place targets, because fetch_row assumes four bytes a pixel.
    const bool fetch_ahead = in_place && n <= 256 && y1 - y0 > 1;
    // Column x0 of row 0, not of row y0: the uses below add y times the pitch themselves.
    std::uint8_t* const first = cfg.bits + std::ptrdiff_t(x0) * 4;
    const auto fetch_row = [&](std::int32_t y) { fetch_pixels(first + std::ptrdiff_t(y) * cfg.pitch, n * 4); };
    // Covers the rows the main loop does not reach, as that fetches row y + 4 while drawing row y.
    // With `fetched` = 1 these are rows y0 + 1 to y0 + 3.
    if (fetch_ahead)
        for (std::int32_t y = y0 + fetched; y < std::min(y1, y0 + ahead); ++y)
            fetch_row(y);
    // Every row whole and read where it lies, unmodulated: one call blends
    // the whole rectangle.
    if (plan.every_row_whole && !modulated && in_place) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(t.row(std::int32_t(plan.iy_first))) + ix;
        auto* d = reinterpret_cast<std::uint32_t*>(first + std::ptrdiff_t(y0) * cfg.pitch);
        const std::size_t rows = std::size_t(y1 - y0);
        using rows_blend =
            void (*)(std::uint32_t*, std::ptrdiff_t, const std::uint32_t*, std::ptrdiff_t, std::size_t, std::size_t);
        // Stays null for blends with no rectangle kernel; apart from plain copies, those fall
        // through to the row loop.
        rows_blend batch = nullptr;
        if (!copies && cfg.blend == blend_kind::alpha)
            batch = k.blend_alpha_rows;
        else if (!copies && cfg.blend == blend_kind::premul)
            batch = k.blend_premul_rows;
        else if (cfg.blend == blend_kind::add)
            batch = k.blend_add_rows;
        if (batch) {
            // The divisions are exact, because every_row_whole requires pitches divisible by 4.
            batch(d, cfg.pitch / 4, src, t.pitch / 4, std::size_t(n), rows);
            return;
        }
        if (copies || cfg.blend == blend_kind::copy) {
            for (std::size_t r = 0; r < rows; ++r)
                std::memcpy(reinterpret_cast<std::uint8_t*>(d) + std::ptrdiff_t(r) * cfg.pitch,
                            reinterpret_cast<const std::uint8_t*>(src) + std::ptrdiff_t(r) * t.pitch, std::size_t(n) * 4);
            return;
        }
    }
    const std::int64_t u0 = plan.u0, du = plan.du;
    constexpr std::int64_t one = fixed_one;
    const bool linear = plan.linear;
    const std::int64_t shift = plan.shift;
    const bool whole_columns = plan.whole_columns;
    using row_blend = void (*)(std::uint32_t*, const std::uint32_t*, std::size_t);
    // Left null for copy, which the end of the loop handles with memcpy.
    row_blend blend = nullptr;
    switch (cfg.blend) {
    case blend_kind::alpha:
        blend = k.blend_alpha;
        break;
    case blend_kind::premul:
        blend = k.blend_premul;
        break;
    case blend_kind::add:
        blend = k.blend_add;
        break;
    case blend_kind::add_one:
        blend = k.blend_add_one;
        break;
    case blend_kind::mul:
        blend = k.blend_mul;
        break;
    default:
        break;
    }
    const plane& pv = p.v[0];
    const bool stepping = plan.stepping;
    const std::int64_t v_first = plan.v_first;
    const auto whole = [&plan](std::int64_t c) { return plan.whole(c); };
    for (std::int32_t y = y0; y < y1; ++y) {
        if (fetch_ahead && y + ahead < y1)
            fetch_row(y + ahead);
        // When stepping, whole texels are added as integers, which gives the exact coordinate of
        // each row. Otherwise the plane is evaluated afresh, so rounding does not accumulate down
        // the rectangle.
        const std::int64_t v = stepping ? v_first + std::int64_t(y - y0) * one : to_fixed(pv.at(x0, y));
        const std::int64_t iy = (v + shift) >> 32;
        // Decided per row: a row outside the texture or between texel rows goes through the
        // sampler, while its neighbours can still be read directly.
        const bool whole_row = whole_columns && iy >= 0 && iy < t.height && whole(v);
        std::uint32_t* const d = reinterpret_cast<std::uint32_t*>(first + std::ptrdiff_t(y) * cfg.pitch);
        const std::uint32_t* src =
            whole_row ? reinterpret_cast<const std::uint32_t*>(t.row(std::int32_t(iy))) + ix : nullptr;
        // Comes before the length check because a copy uses no scratch row and so works for any
        // width.
        if (whole_row && copies) {
            std::memcpy(d, src, std::size_t(n) * 4);
            continue;
        }
        if (n > chunk) {
            // Longer than the scratch rows: the row as any span.
            shade_span(cfg, p, buf, y, x0, x1);
            continue;
        }
        // The vertical step is zero because an aligned rectangle has a constant v along each row.
        if (!whole_row)
            src = sample_run(sampler, linear, u0, du, v, 0, n, buf.tex[0], buf.rows);
        if (modulated) {
            // Written to a work row, since src may point into the texture itself.
            k.modulate_const(buf.work[0], src, p.diffuse, std::size_t(n));
            src = buf.work[0];
        }
        // Other targets go through output, which handles the format, write mask and separate
        // alpha; the direct blends below assume none of these is needed.
        if (!in_place)
            output(cfg, buf, n, src, false, y, x0);
        else if (blend)
            blend(d, src, std::size_t(n));
        else if (cfg.blend == blend_kind::copy)
            std::memcpy(d, src, std::size_t(n) * 4);
    }
}

} // namespace platform::d3d9::pipe
