// Clears and stretched copies of texels (the device's clear and
// stretch-rect).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/d3d9/formats.h"
#include "platform/d3d9/pipeline.h"
#include "platform/d3d9/pipeline_kernels.h"

namespace platform::d3d9 {

namespace {

// Texels of both formats take four bytes with the colour channels placed as in 0xAARRGGBB, so
// write_row can copy a row to them raw. The top byte of an x8r8g8b8 texel then holds the row's
// alpha, which read_row covers with 0xFF when it reads the texel back.
bool argb32(format fmt) { return fmt == fmt_a8r8g8b8 || fmt == fmt_x8r8g8b8; }

bool inside(const rect& r, const texels& t)
{
    // The signs are tested first, so the casts to unsigned cannot turn a negative edge into a
    // large one. An empty or inverted rectangle fails too, which keeps the widths and heights in
    // stretch_texels at 1 or more.
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && std::uint32_t(r.right) <= t.width &&
           std::uint32_t(r.bottom) <= t.height;
}

// A row [left, left + n) of texels in 0xAARRGGBB.
const std::uint32_t* read_row(const texels& t, std::int32_t y, std::int32_t left, std::int32_t n,
                              std::vector<std::uint32_t>& scratch)
{
    // Returns the surface's own memory and leaves scratch untouched, so the caller must treat the
    // row as read-only.
    if (t.fmt == fmt_a8r8g8b8)
        return reinterpret_cast<const std::uint32_t*>(t.at(std::uint32_t(left), std::uint32_t(y)));
    // From here on the result points into scratch and lasts until the next call with the same
    // scratch.
    scratch.resize(std::size_t(n));
    if (t.fmt == fmt_x8r8g8b8) {
        // The unused top byte may hold anything; setting it makes the texel opaque, as 0x00123456
        // becomes 0xFF123456.
        pipe::active_kernels().or_bits(scratch.data(),
                                       reinterpret_cast<const std::uint32_t*>(t.at(std::uint32_t(left), std::uint32_t(y))),
                                       0xFF000000u, std::size_t(n));
        return scratch.data();
    }
    for (std::int32_t i = 0; i < n; ++i)
        decode_texel(t.fmt, t.at(std::uint32_t(left + i), std::uint32_t(y)), scratch[std::size_t(i)]);
    return scratch.data();
}

void write_row(texels& t, std::int32_t y, std::int32_t left, std::int32_t n, const std::uint32_t* argb)
{
    if (argb32(t.fmt)) {
        std::memcpy(t.at(std::uint32_t(left), std::uint32_t(y)), argb, std::size_t(n) * 4);
        return;
    }
    for (std::int32_t i = 0; i < n; ++i)
        encode_texel(t.fmt, argb[i], t.at(std::uint32_t(left + i), std::uint32_t(y)));
}

// Weight 0..256 of the next texel, from a 32.32 fixed-point position.
std::uint32_t weight(std::int64_t x)
{
    // Adding 2^23, half of one 1/256 step, rounds to nearest. A fraction of 0.5 gives 128, and one
    // within half a step of the next texel gives 256, which the 64-bit sum keeps from wrapping to
    // 0.
    return static_cast<std::uint32_t>(((std::uint64_t(x) & 0xFFFFFFFFu) + (1u << 23)) >> 24);
}

// Source texel and weight for each destination column (or row).
struct tap {
    // Indices count from the rectangle's own left or top edge, and both are clamped into the
    // rectangle.
    std::int32_t i0, i1;
    // Share of i1 in 0..256; 0 for point sampling, where i1 equals i0.
    std::uint32_t w;
};

// Maps the centre of each destination texel back to the source. With source 2 and dest 4 the
// centres fall at 0.25, 0.75, 1.25 and 1.75, so point sampling picks texels 0, 0, 1, 1.
std::vector<tap> taps(std::int32_t source, std::int32_t dest, bool linear)
{
    std::vector<tap> out(static_cast<std::size_t>(dest));
    for (std::int32_t i = 0; i < dest; ++i) {
        const double centre = (i + 0.5) * double(source) / double(dest);
        if (!linear) {
            const auto x = std::clamp<std::int32_t>(std::int32_t(std::floor(centre)), 0, source - 1);
            out[std::size_t(i)] = {x, x, 0};
            continue;
        }
        // Moves texel centres to whole numbers. In the example of 2 to 4 the positions are -0.25,
        // 0.25, 0.75 and 1.25. The shift below rounds down, so -0.25 becomes texel -1 with weight
        // 192; both its indices clamp to 0 and the weight has no effect.
        const std::int64_t f = std::llround((centre - 0.5) * 4294967296.0);
        const std::int64_t x = f >> 32;
        const std::uint32_t w = weight(f);
        out[std::size_t(i)] = {std::clamp<std::int32_t>(std::int32_t(x), 0, source - 1),
                               std::clamp<std::int32_t>(std::int32_t(x + 1), 0, source - 1), w};
    }
    return out;
}

} // namespace

void fill_texels(texels& target, const rect& area, std::uint32_t argb)
{
    const std::int32_t left = std::max(area.left, 0), top = std::max(area.top, 0);
    // The signed edge and the unsigned size are compared in 64 bits, where neither changes its
    // value.
    const auto right = std::int32_t(std::min<std::int64_t>(area.right, target.width));
    const auto bottom = std::int32_t(std::min<std::int64_t>(area.bottom, target.height));
    if (left >= right || top >= bottom)
        return;
    std::uint8_t texel[16] = {};
    // The colour is encoded once and its bytes repeated. A format that cannot be encoded leaves
    // the target unchanged.
    if (!encode_texel(target.fmt, argb, texel))
        return;
    const std::size_t bytes = target.bytes_per_texel;
    if (bytes == 4) {
        std::uint32_t value;
        std::memcpy(&value, texel, 4);
        for (std::int32_t y = top; y < bottom; ++y)
            pipe::active_kernels().fill(reinterpret_cast<std::uint32_t*>(target.at(std::uint32_t(left), std::uint32_t(y))),
                                        value, std::size_t(right - left));
        return;
    }
    for (std::int32_t y = top; y < bottom; ++y) {
        std::uint8_t* p = target.at(std::uint32_t(left), std::uint32_t(y));
        for (std::int32_t x = left; x < right; ++x, p += bytes)
            std::memcpy(p, texel, bytes);
    }
}

// Each destination row mixes its two source rows first and then its columns, so the vertical blend
// runs once per source column. On false nothing has been written.
bool stretch_texels(const texels& source, const rect& sr, texels& dest, const rect& dr, texture_filter filter)
{
    if (!inside(sr, source) || !inside(dr, dest) || !is_color_format(source.fmt) || !is_color_format(dest.fmt))
        return false;
    const std::int32_t sw = sr.right - sr.left, sh = sr.bottom - sr.top;
    const std::int32_t dw = dr.right - dr.left, dh = dr.bottom - dr.top;
    std::vector<std::uint32_t> scratch, scratch2, mixed, out(static_cast<std::size_t>(dw));

    // Equal sizes put every destination centre on a source centre, so the filter makes no
    // difference and rows are copied, or converted when the formats differ.
    if (sw == dw && sh == dh) {
        for (std::int32_t y = 0; y < dh; ++y) {
            if (source.fmt == dest.fmt)
                std::memcpy(dest.at(std::uint32_t(dr.left), std::uint32_t(dr.top + y)),
                            source.at(std::uint32_t(sr.left), std::uint32_t(sr.top + y)),
                            std::size_t(dw) * source.bytes_per_texel);
            else
                write_row(dest, dr.top + y, dr.left, dw, read_row(source, sr.top + y, sr.left, sw, scratch));
        }
        return true;
    }

    // Any filter other than linear is treated as point sampling.
    const bool linear = filter == texf_linear;
    const std::vector<tap> columns = taps(sw, dw, linear), rows = taps(sh, dh, linear);
    const pipe::kernels& k = pipe::active_kernels();
    mixed.resize(std::size_t(sw));
    // Column positions (32.32 fixed point, texel centres at whole numbers)
    // and the columns that read two texels inside the source.
    const double ratio = double(sw) / double(dw);
    // These give the same positions as taps, but by stepping. For sw 2 and dw 4, step is half a
    // texel and start is -0.25 texel.
    const std::int64_t step = std::llround(ratio * 4294967296.0);
    const std::int64_t start = std::llround((0.5 * ratio - 0.5) * 4294967296.0);
    // With both bounds at dw the first loop below handles every column, which is the fallback when
    // the row kernel cannot be used.
    std::int32_t inner_begin = dw, inner_end = dw;
    // The kernel reads texel pairs and takes positions below 2^15, hence both limits on sw.
    if (linear && sw > 1 && sw < (1 << 15)) {
        const auto column = [&](std::int32_t x) { return (start + std::int64_t(x) * step) >> 32; };
        std::int32_t b = 0;
        // For sw 2 and dw 4 the columns start at texels -1, 0, 0, 1, so the inner range becomes
        // [1, 3).
        while (b < dw && column(b) < 0)
            ++b;
        std::int32_t e = b;
        while (e < dw && column(e) + 1 <= sw - 1)
            ++e;
        inner_begin = b;
        inner_end = e;
    }
    for (std::int32_t y = 0; y < dh; ++y) {
        const tap& r = rows[std::size_t(y)];
        const std::uint32_t* line = read_row(source, sr.top + r.i0, sr.left, sw, scratch);
        if (r.w != 0 && r.i1 != r.i0) {
            // A second scratch is needed because line may still point into the first.
            const std::uint32_t* next = read_row(source, sr.top + r.i1, sr.left, sw, scratch2);
            k.lerp_const(mixed.data(), line, next, r.w, std::size_t(sw));
            line = mixed.data();
        }
        if (linear) {
            // The columns whose two texels lie inside the source take the
            // row kernel; those at the ends are clamped.
            std::int32_t x = 0;
            for (; x < inner_begin; ++x) {
                const tap& c = columns[std::size_t(x)];
                out[std::size_t(x)] = pipe::lerp_px(line[c.i0], line[c.i1], c.w);
            }
            for (; x < inner_end;) {
                const std::int32_t n = std::min(pipe::chunk_limit, inner_end - x);
                // The start is computed afresh for every piece, so splitting a wide row does not
                // shift its positions.
                k.lerp_positions(out.data() + x, line, start + std::int64_t(x) * step, step, std::size_t(n));
                x += n;
            }
            for (; x < dw; ++x) {
                const tap& c = columns[std::size_t(x)];
                out[std::size_t(x)] = pipe::lerp_px(line[c.i0], line[c.i1], c.w);
            }
        } else {
            for (std::int32_t x = 0; x < dw; ++x)
                out[std::size_t(x)] = line[columns[std::size_t(x)].i0];
        }
        write_row(dest, dr.top + y, dr.left, dw, out.data());
    }
    return true;
}

} // namespace platform::d3d9
