// Texture sampling of the software pipeline: point and bilinear filtering
// with wrap, mirror, clamp and border addressing. Texel coordinates are
// 32.32 fixed point in texels; texel i covers [i, i + 1), so its centre is
// i + 0.5.
#include <algorithm>
#include <cstring>

#include "platform/d3d9/formats.h"
#include "platform/d3d9/pipeline_internal.h"

namespace platform::d3d9::pipe {

namespace {

// One texel in 32.32 fixed point; as a step it means one texel per pixel.
constexpr std::int64_t one = std::int64_t(1) << 32;
constexpr std::int64_t half = std::int64_t(1) << 31;

// The format is a template parameter, so loops over a row carry no format switch. row is the start
// of the texel row and x must already lie inside it, since nothing here checks the range.
template <fetch_kind K>
inline std::uint32_t fetch(const tex_view& t, const std::uint8_t* row, std::int64_t x)
{
    if constexpr (K == fetch_kind::argb8888 || K == fetch_kind::xrgb8888) {
        std::uint32_t v;
        std::memcpy(&v, row + x * 4, 4);
        // The stored top byte has no meaning in this format, so the texel is made opaque.
        if constexpr (K == fetch_kind::xrgb8888)
            v |= 0xFF000000u;
        return v;
    } else if constexpr (K == fetch_kind::rgb565) {
        std::uint16_t v;
        std::memcpy(&v, row + x * 2, 2);
        const std::uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
        // Repeating a channel's top bits in its low bits spreads it over 0..255: for five bits 31
        // becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132; for six bits 63 becomes 252 | 3 =
        // 255.
        return 0xFF000000u | ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    } else if constexpr (K == fetch_kind::argb4444) {
        std::uint16_t v;
        std::memcpy(&v, row + x * 2, 2);
        // Multiplying a four-bit value by 0x11 doubles its digit, so 0xA becomes 0xAA and 15
        // becomes 255.
        return ((v >> 12) & 15) * 0x11000000u | ((v >> 8) & 15) * 0x110000u | ((v >> 4) & 15) * 0x1100u | (v & 15) * 0x11u;
    } else if constexpr (K == fetch_kind::argb1555 || K == fetch_kind::xrgb1555) {
        std::uint16_t v;
        std::memcpy(&v, row + x * 2, 2);
        const std::uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        std::uint32_t a = 0xFF000000u;
        // The single alpha bit selects fully opaque or fully clear; without an alpha bit the texel
        // stays opaque.
        if constexpr (K == fetch_kind::argb1555)
            a = (v & 0x8000) ? 0xFF000000u : 0;
        return a | ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
    } else {
        std::uint32_t v = 0;
        // A texel that cannot be decoded reads as transparent black.
        if (!decode_texel(t.fmt, row + x * t.bytes, v))
            v = 0;
        return v;
    }
}

// Index of a texel along one axis, or -1 for the border colour.
inline std::int64_t address(std::int64_t i, std::int64_t size, std::uint32_t mode)
{
    if (i >= 0 && i < size)
        return i;
    switch (mode) {
    case taddress_wrap: {
        // The remainder takes the sign of i, so a negative one is moved up by size: with size 4,
        // index -1 gives 3.
        const std::int64_t m = i % size;
        return m < 0 ? m + size : m;
    }
    case taddress_mirror: {
        // The pattern repeats every two sizes, its second half reversed. With size 4, index 4
        // gives 3, and index -1 becomes 7 and then 0.
        std::int64_t m = i % (2 * size);
        if (m < 0)
            m += 2 * size;
        return m < size ? m : 2 * size - 1 - m;
    }
    case taddress_mirror_once: {
        // Reflects once about 0 and then holds the last texel: with size 4, index -2 gives 1 and
        // index -6 gives 3.
        const std::int64_t m = i < 0 ? -i - 1 : i;
        return std::min(m, size - 1);
    }
    case taddress_border:
        // The only mode that yields a negative index, which callers take as the sign to use the
        // border colour.
        return -1;
    default:
        return i < 0 ? 0 : size - 1;
    }
}

// Weight 0..256 of the next texel for a coordinate already shifted by half
// a texel.
inline std::uint32_t weight(std::int64_t x)
{
    // The result can be 256 as well as 0: a fraction of 0.999 rounds to 256, the next texel alone.
    // The row paths in run test for both ends.
    return static_cast<std::uint32_t>(((std::uint64_t(x) & 0xFFFFFFFFu) + (1u << 23)) >> 24);
}

template <fetch_kind K>
inline std::uint32_t texel(const sampler_cfg& s, std::int64_t x, std::int64_t y)
{
    // One axis outside is enough to give the border colour.
    if (x < 0 || y < 0)
        return s.border;
    return fetch<K>(s.tex, s.tex.row(static_cast<std::int32_t>(y)), x);
}

template <fetch_kind K>
inline std::uint32_t point_at(const sampler_cfg& s, std::int64_t u, std::int64_t v)
{
    // The shift rounds down, so a coordinate of -0.5 texel is index -1 and goes through the
    // addressing mode instead of falling on texel 0.
    return texel<K>(s, address(u >> 32, s.tex.width, s.address_u), address(v >> 32, s.tex.height, s.address_v));
}

template <fetch_kind K>
inline std::uint32_t linear_at(const sampler_cfg& s, std::int64_t u, std::int64_t v)
{
    // Shifting by half a texel puts centres on whole numbers: u = 2.5 gives index 2 with weight 0,
    // that is texel 2 alone.
    const std::int64_t x = u - half, y = v - half;
    const std::int64_t ix = x >> 32, iy = y >> 32;
    const std::uint32_t fx = weight(x), fy = weight(y);
    const std::int64_t x0 = address(ix, s.tex.width, s.address_u);
    // The neighbour is addressed on its own, so it may lie across the edge. With width 4 and
    // wrapping, u = 3.75 mixes texels 3 and 0 with weight 64.
    const std::int64_t x1 = address(ix + 1, s.tex.width, s.address_u);
    const std::int64_t y0 = address(iy, s.tex.height, s.address_v);
    const std::int64_t y1 = address(iy + 1, s.tex.height, s.address_v);
    // Columns first, then across: the order of the row paths.
    const std::uint32_t left = lerp_px(texel<K>(s, x0, y0), texel<K>(s, x0, y1), fy);
    const std::uint32_t right = lerp_px(texel<K>(s, x1, y0), texel<K>(s, x1, y1), fy);
    // Every lerp_px rounds, so mixing across first could change the lowest bits and make pixels
    // differ from those of the row paths.
    return lerp_px(left, right, fx);
}

template <fetch_kind K>
void convert_row(const sampler_cfg& s, const std::uint8_t* row, std::int64_t x, int n, std::uint32_t* out)
{
    // No addressing happens here: [x, x + n) must lie within the row.
    for (int i = 0; i < n; ++i)
        out[i] = fetch<K>(s.tex, row, x + i);
}

// A whole row of texels [x, x + n) in 0xAARRGGBB: the texture's memory when
// it is stored so, otherwise converted into out.
template <fetch_kind K>
const std::uint32_t* row_texels(const sampler_cfg& s, std::int64_t y, std::int64_t x, int n, std::uint32_t* out)
{
    // A negative y is the border mark from address.
    if (y < 0) {
        std::fill(out, out + n, s.border);
        return out;
    }
    const std::uint8_t* row = s.tex.row(static_cast<std::int32_t>(y));
    // Only this format can be handed out as stored. The result then points into the texture, and
    // out is left unwritten.
    if constexpr (K == fetch_kind::argb8888)
        return reinterpret_cast<const std::uint32_t*>(row) + x;
    convert_row<K>(s, row, x, n, out);
    return out;
}

// Texels [lo, lo + count) of row y with the sampler's addressing.
template <fetch_kind K>
const std::uint32_t* addressed_row(const sampler_cfg& s, std::int64_t y, std::int64_t lo, int count, std::uint32_t* out)
{
    // A range wholly inside needs no addressing and may come back as the texture's own memory.
    if (lo >= 0 && lo + count <= s.tex.width)
        return row_texels<K>(s, y, lo, count, out);
    if (y < 0) {
        std::fill(out, out + count, s.border);
        return out;
    }
    const std::uint8_t* row = s.tex.row(static_cast<std::int32_t>(y));
    // The texels inside the texture in one run, the ends addressed.
    const std::int64_t in0 = std::clamp<std::int64_t>(-lo, 0, count);
    // With width 4, lo -2 and count 8 the inside run is [2, 6), and entries 0, 1, 6 and 7 are
    // addressed. A range wholly outside gives in0 == in1, so every entry is addressed.
    const std::int64_t in1 = std::clamp<std::int64_t>(s.tex.width - lo, in0, count);
    for (std::int64_t j = 0; j < count; ++j) {
        if (j == in0 && in1 > in0) {
            convert_row<K>(s, row, lo + j, int(in1 - in0), out + j);
            // The loop's own increment then moves on to in1, the first entry past the run.
            j = in1 - 1;
            continue;
        }
        const std::int64_t x = address(lo + j, s.tex.width, s.address_u);
        out[j] = x < 0 ? s.border : fetch<K>(s.tex, row, x);
    }
    return out;
}

// Tries the cheapest reading first: a row taken as it lies, then one row of points or two mixed
// rows when v is constant, and last each pixel on its own. The result may be out or texture
// memory, so callers must use the returned pointer.
template <fetch_kind K>
const std::uint32_t* run(const sampler_cfg& s, bool linear, std::int64_t u, std::int64_t du, std::int64_t v, std::int64_t dv,
                         int n, std::uint32_t* out, std::vector<std::uint32_t>* rows)
{
    const std::int64_t w = s.tex.width, h = s.tex.height;
    if (dv == 0 && !linear) {
        const std::int64_t iy = address(v >> 32, h, s.address_v);
        const std::int64_t ix = u >> 32;
        // At one texel per pixel the fraction of u never changes which texel is hit, so a
        // point-sampled run is simply consecutive texels.
        if (du == one && ix >= 0 && ix + n <= w)
            return row_texels<K>(s, iy, ix, n, out);
        if (iy < 0) {
            std::fill(out, out + n, s.border);
            return out;
        }
        const std::uint8_t* row = s.tex.row(static_cast<std::int32_t>(iy));
        const std::int64_t last = (u + du * (n - 1)) >> 32;
        // u moves in one direction, so if the first and last texels are inside, all between them
        // are too and addressing can be skipped.
        if (ix >= 0 && ix < w && last >= 0 && last < w) {
            for (int i = 0; i < n; ++i, u += du)
                out[i] = fetch<K>(s.tex, row, u >> 32);
        } else {
            for (int i = 0; i < n; ++i, u += du) {
                const std::int64_t x = address(u >> 32, w, s.address_u);
                out[i] = x < 0 ? s.border : fetch<K>(s.tex, row, x);
            }
        }
        return out;
    }
    if (dv == 0) {
        const std::int64_t y = v - half;
        const std::uint32_t fy = weight(y);
        // The two rows are addressed separately, so either may wrap, mirror or be border.
        const std::int64_t y0 = address(y >> 32, h, s.address_v), y1 = address((y >> 32) + 1, h, s.address_v);
        const std::int64_t x = u - half;
        const std::uint32_t fx = weight(x);
        // A weight of 256 reads the next texel alone.
        const std::int64_t ix = (x >> 32) + (fx == 256 ? 1 : 0);
        // With u on texel centres the horizontal weights are 0 or 256 throughout, leaving no
        // mixing across.
        if (du == one && (fx == 0 || fx == 256) && ix >= 0 && ix + n <= w) {
            // Texel centres: only the rows mix.
            if (fy == 0)
                return row_texels<K>(s, y0, ix, n, out);
            if (fy == 256)
                return row_texels<K>(s, y1, ix, n, out);
            // Both buffers are sized before their data is taken, as a later resize could move it.
            rows[0].resize(std::size_t(n));
            rows[1].resize(std::size_t(n));
            const std::uint32_t* r0 = row_texels<K>(s, y0, ix, n, rows[0].data());
            const std::uint32_t* r1 = row_texels<K>(s, y1, ix, n, rows[1].data());
            s.k->lerp_const(out, r0, r1, fy, std::size_t(n));
            return out;
        }
        // Up to about two texels a pixel: mix the two rows once, then each
        // pixel from its two neighbours in the mixed row.
        const std::int64_t end = x + du * (n - 1);
        // The step may be negative, hence the smaller and larger end. hi includes the right
        // neighbour of the last position: positions 1.5 to 3.0 need texels 1 to 4.
        const std::int64_t lo = std::min(x, end) >> 32, hi = (std::max(x, end) >> 32) + 1;
        // Beyond this, mixing whole rows would mostly produce texels that no pixel reads, so the
        // run falls through to the per-pixel loop. For n up to chunk_limit it also keeps positions
        // within the range lerp_positions accepts.
        if (hi - lo + 1 <= 2 * std::int64_t(n) + 2) {
            const int count = int(hi - lo + 1);
            for (auto* r : {&rows[0], &rows[1], &rows[2]})
                if (r->size() < std::size_t(count))
                    r->resize(std::size_t(count));
            // A weight of 256 means the lower row alone, so y1 is read directly and the mixing
            // below is skipped.
            const std::uint32_t* line = addressed_row<K>(s, fy == 256 ? y1 : y0, lo, count, rows[0].data());
            if (fy != 0 && fy != 256) {
                const std::uint32_t* next = addressed_row<K>(s, y1, lo, count, rows[1].data());
                s.k->lerp_const(rows[2].data(), line, next, fy, std::size_t(count));
                line = rows[2].data();
            }
            // Positions are made relative to lo, the first texel in line, so they start at zero or
            // above even where x is negative.
            s.k->lerp_positions(out, line, x - (lo << 32), du, std::size_t(n));
            return out;
        }
    }
    // Reached when v changes along the run, or when a bilinear run skips over too many texels.
    for (int i = 0; i < n; ++i, u += du, v += dv)
        out[i] = linear ? linear_at<K>(s, u, v) : point_at<K>(s, u, v);
    return out;
}

// Unlike run, nothing links one pixel's coordinates to the next, so every pixel is addressed in
// full.
template <fetch_kind K>
void each(const sampler_cfg& s, bool linear, const std::int64_t* u, const std::int64_t* v, int n, std::uint32_t* out)
{
    if (linear) {
        for (int i = 0; i < n; ++i)
            out[i] = linear_at<K>(s, u[i], v[i]);
    } else {
        for (int i = 0; i < n; ++i)
            out[i] = point_at<K>(s, u[i], v[i]);
    }
}

} // namespace

namespace {

// The copy has the level's width as its row length, without padding, while the source rows are
// found by pitch. Texels outside r keep their earlier conversion.
template <fetch_kind K>
void convert_area(const tex_view& t, const rect& r, std::uint32_t* copy)
{
    sampler_cfg s;
    s.tex = t;
    const int n = r.right - r.left;
    for (std::int32_t y = r.top; y < r.bottom; ++y)
        convert_row<K>(s, t.row(y), r.left, n, copy + std::ptrdiff_t(y) * t.width + r.left);
}

} // namespace

// Brings the level's converted copy up to date as a side effect, although the level is passed as
// const. The returned view only points at texels; it owns none.
tex_view sampling_view(const surface& level)
{
    const texels& tx = level.pixels();
    const tex_view own{tx.bytes.data(),   tx.fmt, tx.pitch, std::int32_t(tx.width), std::int32_t(tx.height),
                       tx.bytes_per_texel};
    const fetch_kind kind = fetch_kind_of(tx.fmt);
    // Texels already in the wanted form need no copy.
    if (kind == fetch_kind::argb8888)
        return own;
    argb_copy& c = level.sampling_copy();
    const std::size_t count = std::size_t(tx.width) * tx.height;
    rect r{0, 0, std::int32_t(tx.width), std::int32_t(tx.height)};
    // On first use, or when the texel count has changed, the old copy is of no use: r stays the
    // whole level and everything is converted.
    if (c.pixels.size() != count) {
        c.pixels.assign(count, 0);
        c.stale = true;
    } else if (c.stale) {
        // The stale area is cut to the level. Left and top are bounded first, against the full
        // size; right and bottom then cannot fall below them, so an inverted area ends up empty.
        r.left = std::clamp(c.stale_area.left, 0, r.right);
        r.top = std::clamp(c.stale_area.top, 0, r.bottom);
        r.right = std::clamp(c.stale_area.right, r.left, r.right);
        r.bottom = std::clamp(c.stale_area.bottom, r.top, r.bottom);
    }
    if (c.stale && r.left < r.right && r.top < r.bottom) {
        switch (kind) {
        case fetch_kind::xrgb8888:
            convert_area<fetch_kind::xrgb8888>(own, r, c.pixels.data());
            break;
        case fetch_kind::rgb565:
            convert_area<fetch_kind::rgb565>(own, r, c.pixels.data());
            break;
        case fetch_kind::argb4444:
            convert_area<fetch_kind::argb4444>(own, r, c.pixels.data());
            break;
        case fetch_kind::argb1555:
            convert_area<fetch_kind::argb1555>(own, r, c.pixels.data());
            break;
        case fetch_kind::xrgb1555:
            convert_area<fetch_kind::xrgb1555>(own, r, c.pixels.data());
            break;
        default:
            convert_area<fetch_kind::generic>(own, r, c.pixels.data());
            break;
        }
    }
    // Cleared only after the conversion, so the next call reuses the copy until it is marked stale
    // again.
    c.stale = false;
    // The view describes the copy, not the level: its format is a8r8g8b8 and its pitch four bytes
    // per texel of width. A sampler's kind must therefore come from this view's format.
    return {reinterpret_cast<const std::uint8_t*>(c.pixels.data()),
            fmt_a8r8g8b8,
            std::int32_t(tx.width) * 4,
            std::int32_t(tx.width),
            std::int32_t(tx.height),
            4};
}

const std::uint32_t* sample_run(const sampler_cfg& s, bool linear, std::int64_t u, std::int64_t du, std::int64_t v,
                                std::int64_t dv, int n, std::uint32_t* out, std::vector<std::uint32_t>* rows)
{
    // The format is resolved once per run. s.kind must match the texels in s.tex, because fetch
    // takes the texel size and layout from it.
    switch (s.kind) {
    case fetch_kind::argb8888:
        return run<fetch_kind::argb8888>(s, linear, u, du, v, dv, n, out, rows);
    case fetch_kind::xrgb8888:
        return run<fetch_kind::xrgb8888>(s, linear, u, du, v, dv, n, out, rows);
    case fetch_kind::rgb565:
        return run<fetch_kind::rgb565>(s, linear, u, du, v, dv, n, out, rows);
    case fetch_kind::argb4444:
        return run<fetch_kind::argb4444>(s, linear, u, du, v, dv, n, out, rows);
    case fetch_kind::argb1555:
        return run<fetch_kind::argb1555>(s, linear, u, du, v, dv, n, out, rows);
    case fetch_kind::xrgb1555:
        return run<fetch_kind::xrgb1555>(s, linear, u, du, v, dv, n, out, rows);
    default:
        return run<fetch_kind::generic>(s, linear, u, du, v, dv, n, out, rows);
    }
}

void sample_each(const sampler_cfg& s, bool linear, const std::int64_t* u, const std::int64_t* v, int n, std::uint32_t* out)
{
    // The same choice as in sample_run, made once for the whole set of coordinates.
    switch (s.kind) {
    case fetch_kind::argb8888:
        return each<fetch_kind::argb8888>(s, linear, u, v, n, out);
    case fetch_kind::xrgb8888:
        return each<fetch_kind::xrgb8888>(s, linear, u, v, n, out);
    case fetch_kind::rgb565:
        return each<fetch_kind::rgb565>(s, linear, u, v, n, out);
    case fetch_kind::argb4444:
        return each<fetch_kind::argb4444>(s, linear, u, v, n, out);
    case fetch_kind::argb1555:
        return each<fetch_kind::argb1555>(s, linear, u, v, n, out);
    case fetch_kind::xrgb1555:
        return each<fetch_kind::xrgb1555>(s, linear, u, v, n, out);
    default:
        return each<fetch_kind::generic>(s, linear, u, v, n, out);
    }
}

} // namespace platform::d3d9::pipe
