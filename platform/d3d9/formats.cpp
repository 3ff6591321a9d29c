/*
 * Describes how formats are laid out in memory and converts single texels between that storage and
 * plain values. Colour and depth each have a constant table of bit positions; a lookup finds the
 * row, load gathers the bytes into one integer, and shifts and masks pick out the parts. Writing
 * ends in store, the reverse of load. The remaining functions work out sizes and counts from
 * format codes and primitive types. Nothing here keeps mutable state.
 */
#include "platform/d3d9/formats.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace platform::d3d9 {

namespace {

// Assembles the value with the lowest byte first, whatever the host's byte order: bytes 0x34, 0x12
// give 0x1234. n must not exceed 4, or the shift would reach the width of the integer. p needs no
// alignment.
std::uint32_t load(const std::uint8_t* p, std::uint32_t n)
{
    std::uint32_t v = 0;
    for (std::uint32_t i = 0; i < n; ++i)
        v |= std::uint32_t(p[i]) << (8 * i);
    return v;
}

// Writes exactly n bytes, lowest first, and drops higher bits of v, so a 3-byte texel leaves its
// neighbour untouched.
void store(std::uint8_t* p, std::uint32_t n, std::uint32_t v)
{
    for (std::uint32_t i = 0; i < n; ++i)
        p[i] = std::uint8_t(v >> (8 * i));
}

// Widens an n-bit channel to 8 bits by repeating its bits.
std::uint32_t widen(std::uint32_t v, int bits)
{
    // Wider channels lose their low bits: the 10-bit value 0x3FF becomes 0xFF.
    if (bits >= 8)
        return v >> (bits - 8);
    std::uint32_t r = 0;
    int filled = 0;
    // Repeating the bits maps full scale to full scale, which a plain shift would not. The 5-bit
    // value 10101 becomes 1010110101 after two rounds, and dropping the extra two bits gives
    // 10101101, or 0xAD. A width of 0 would never end this loop, so callers must skip absent
    // channels.
    while (filled < 8) {
        r = (r << bits) | v;
        filled += bits;
    }
    return r >> (filled - 8);
}

std::uint32_t narrow(std::uint32_t v8, int bits) { return v8 >> (8 - bits); }

// Values follow the declaration order of texel_codec's data members, so reordering those members
// would silently change each row. For fmt_r5g6b5 the row reads: 2 bytes, no alpha, red 5 bits at
// 11, green 6 bits at 5, blue 5 bits at 0.
constexpr texel_codec color_layouts[] = {
    {fmt_a8r8g8b8, 4, 24, 8, 16, 8, 8, 8, 0, 8, false},
    {fmt_x8r8g8b8, 4, 0, 0, 16, 8, 8, 8, 0, 8, false},
    {fmt_r8g8b8, 3, 0, 0, 16, 8, 8, 8, 0, 8, false},
    {fmt_r5g6b5, 2, 0, 0, 11, 5, 5, 6, 0, 5, false},
    {fmt_x1r5g5b5, 2, 0, 0, 10, 5, 5, 5, 0, 5, false},
    {fmt_a1r5g5b5, 2, 15, 1, 10, 5, 5, 5, 0, 5, false},
    {fmt_a4r4g4b4, 2, 12, 4, 8, 4, 4, 4, 0, 4, false},
    {fmt_x4r4g4b4, 2, 0, 0, 8, 4, 4, 4, 0, 4, false},
    {fmt_r3g3b2, 1, 0, 0, 5, 3, 2, 3, 0, 2, false},
    {fmt_a8r3g3b2, 2, 8, 8, 5, 3, 2, 3, 0, 2, false},
    {fmt_a8b8g8r8, 4, 24, 8, 0, 8, 8, 8, 16, 8, false},
    {fmt_x8b8g8r8, 4, 0, 0, 0, 8, 8, 8, 16, 8, false},
    {fmt_a2r10g10b10, 4, 30, 2, 20, 10, 10, 10, 0, 10, false},
    {fmt_a2b10g10r10, 4, 30, 2, 0, 10, 10, 10, 20, 10, false},
    {fmt_a8, 1, 0, 8, 0, 0, 0, 0, 0, 0, false},
    {fmt_l8, 1, 0, 0, 0, 8, 0, 0, 0, 0, true},
    {fmt_a8l8, 2, 8, 8, 0, 8, 0, 0, 0, 0, true},
    {fmt_a4l4, 1, 4, 4, 0, 4, 0, 0, 0, 0, true},
};

// Works only for widths below 32, where the shift in the mask is defined.
std::uint32_t field(std::uint32_t v, int shift, int bits) { return (v >> shift) & ((1u << bits) - 1u); }

} // namespace

// Covers more formats than the conversion tables do. Palette, bump-map and index formats have a
// size here but no texel_codec, so a non-zero size does not mean that a texel can be decoded.
std::uint32_t storage_bytes(format fmt)
{
    switch (fmt) {
    case fmt_a8r8g8b8:
    case fmt_x8r8g8b8:
    case fmt_a2b10g10r10:
    case fmt_a8b8g8r8:
    case fmt_x8b8g8r8:
    case fmt_g16r16:
    case fmt_a2r10g10b10:
    case fmt_x8l8v8u8:
    case fmt_q8w8v8u8:
    case fmt_v16u16:
    case fmt_a2w10v10u10:
    case fmt_d32:
    case fmt_d24s8:
    case fmt_d24x8:
    case fmt_d24x4s4:
    case fmt_index32:
        return 4;
    case fmt_r8g8b8:
        return 3;
    case fmt_r5g6b5:
    case fmt_x1r5g5b5:
    case fmt_a1r5g5b5:
    case fmt_a4r4g4b4:
    case fmt_a8r3g3b2:
    case fmt_x4r4g4b4:
    case fmt_a8p8:
    case fmt_a8l8:
    case fmt_v8u8:
    case fmt_l6v5u5:
    case fmt_d16_lockable:
    case fmt_d15s1:
    case fmt_d16:
    case fmt_l16:
    case fmt_index16:
        return 2;
    case fmt_r3g3b2:
    case fmt_a8:
    case fmt_p8:
    case fmt_l8:
    case fmt_a4l4:
        return 1;
    case fmt_a16b16g16r16:
    case fmt_q16w16v16u16:
        return 8;
    default:
        return 0;
    }
}

// Wider than the set encode_depth can write: fmt_d32f_lockable and fmt_d24fs8 are depth formats
// here, yet have no row in depth_layouts and a storage size of 0.
bool is_depth_format(format fmt)
{
    switch (fmt) {
    case fmt_d16_lockable:
    case fmt_d32:
    case fmt_d15s1:
    case fmt_d24s8:
    case fmt_d24x8:
    case fmt_d24x4s4:
    case fmt_d16:
    case fmt_d32f_lockable:
    case fmt_d24fs8:
        return true;
    default:
        return false;
    }
}

bool has_stencil(format fmt) { return fmt == fmt_d15s1 || fmt == fmt_d24s8 || fmt == fmt_d24x4s4 || fmt == fmt_d24fs8; }

bool is_lockable_depth_format(format fmt) { return fmt == fmt_d16_lockable || fmt == fmt_d32f_lockable; }

bool is_color_format(format fmt) { return texel_codec::find(fmt) != nullptr; }

// The result points into a constant table and stays valid for the whole run, so it may be kept and
// must not be freed.
const texel_codec* texel_codec::find(format fmt)
{
    for (const auto& l : color_layouts)
        if (l.fmt == fmt)
            return &l;
    return nullptr;
}

// Reads `size` bytes from p. For fmt_r5g6b5 the value 0xF800 has red 31, which widens to 0xFF, and
// the result is 0xFFFF0000 because absent alpha counts as opaque.
std::uint32_t texel_codec::decode(const std::uint8_t* p) const
{
    const std::uint32_t v = load(p, size);
    const std::uint32_t a = a_bits ? widen(field(v, a_shift, a_bits), a_bits) : 0xFFu;
    std::uint32_t r = 0, g = 0, b = 0;
    if (luminance) {
        r = g = b = widen(field(v, r_shift, r_bits), r_bits);
    } else {
        // An absent colour channel stays 0. The test is also needed because widen cannot take a
        // width of 0, as fmt_a8 would give it for all three colours.
        if (r_bits)
            r = widen(field(v, r_shift, r_bits), r_bits);
        if (g_bits)
            g = widen(field(v, g_shift, g_bits), g_bits);
        if (b_bits)
            b = widen(field(v, b_shift, b_bits), b_bits);
    }
    return (a << 24) | (r << 16) | (g << 8) | b;
}

void texel_codec::decode_row(const std::uint8_t* p, std::uint32_t* out, std::size_t n) const
{
    // The 32-bit ARGB layouts are the texels themselves (little-endian).
    if (std::endian::native == std::endian::little && (fmt == fmt_a8r8g8b8 || fmt == fmt_x8r8g8b8)) {
        // The ranges must not overlap, as memcpy requires. Copying bytes also allows a source row
        // that is not aligned for 32-bit access.
        std::memcpy(out, p, n * 4);
        // The unused top byte may hold anything in storage, so it is forced to opaque to match
        // what decode returns.
        if (fmt == fmt_x8r8g8b8)
            for (std::size_t i = 0; i < n; ++i)
                out[i] |= 0xFF000000u;
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        out[i] = decode(p + i * size);
}

void texel_codec::encode(std::uint32_t argb, std::uint8_t* p) const
{
    const std::uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    std::uint32_t v = 0;
    if (a_bits)
        v |= narrow(a, a_bits) << a_shift;
    // Grey formats store one weighted sum in the red slot. Pure red 255 gives (76245 + 500) / 1000
    // = 76, and the weights add up to 1000, so white stays 255.
    if (luminance) {
        // Rec. 601 luma, rounded.
        const std::uint32_t lum = (299 * r + 587 * g + 114 * b + 500) / 1000;
        v |= narrow(lum, r_bits) << r_shift;
    } else {
        if (r_bits)
            v |= narrow(r, r_bits) << r_shift;
        if (g_bits)
            v |= narrow(g, g_bits) << g_shift;
        if (b_bits)
            v |= narrow(b, b_bits) << b_shift;
    }
    store(p, size, v);
}

// Searches the table on each call, so loops over many texels do better with one texel_codec::find.
// On failure argb is left as it was.
bool decode_texel(format fmt, const std::uint8_t* p, std::uint32_t& argb)
{
    const texel_codec* c = texel_codec::find(fmt);
    if (!c)
        return false;
    argb = c->decode(p);
    return true;
}

bool encode_texel(format fmt, std::uint32_t argb, std::uint8_t* p)
{
    const texel_codec* c = texel_codec::find(fmt);
    if (!c)
        return false;
    c->encode(argb, p);
    return true;
}

namespace {

// Placement of depth and stencil inside the loaded integer. A stencil width of 0 means that the
// format has no stencil.
struct depth_layout {
    format fmt;
    std::uint8_t bytes;
    std::uint8_t depth_shift, depth_bits, stencil_shift, stencil_bits;
};

constexpr depth_layout depth_layouts[] = {
    {fmt_d16_lockable, 2, 0, 16, 0, 0}, {fmt_d16, 2, 0, 16, 0, 0},   {fmt_d15s1, 2, 1, 15, 0, 1},
    {fmt_d32, 4, 0, 32, 0, 0},          {fmt_d24s8, 4, 8, 24, 0, 8}, {fmt_d24x8, 4, 8, 24, 0, 0},
    {fmt_d24x4s4, 4, 8, 24, 0, 4},
};

const depth_layout* find_depth_layout(format fmt)
{
    for (const auto& l : depth_layouts)
        if (l.fmt == fmt)
            return &l;
    return nullptr;
}

// 32 bits need their own case, because shifting a 32-bit value by 32 is undefined.
std::uint32_t mask_of(int bits) { return bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1u); }

} // namespace

bool encode_depth(format fmt, bool write_depth, float z, bool write_stencil, std::uint32_t stencil, std::uint8_t* p)
{
    const depth_layout* l = find_depth_layout(fmt);
    if (!l)
        return false;
    // The old texel is read first so that bits outside the written part survive. Writing only
    // depth to fmt_d24s8 replaces the upper 24 bits and keeps the low stencil byte. The memory at
    // p must therefore be readable.
    std::uint32_t v = load(p, l->bytes);
    if (write_depth) {
        const double zc = std::clamp(static_cast<double>(z), 0.0, 1.0);
        const std::uint32_t dmask = mask_of(l->depth_bits);
        // Rounds to the nearest step: 0.5 in a 16-bit format is 32767.5, stored as 32768.
        const auto d = static_cast<std::uint32_t>(std::lround(zc * double(dmask)));
        v &= ~(dmask << l->depth_shift);
        v |= (d & dmask) << l->depth_shift;
    }
    // A stencil write to a format without stencil is ignored, and the call still returns true.
    if (write_stencil && l->stencil_bits) {
        const std::uint32_t smask = mask_of(l->stencil_bits);
        v &= ~(smask << l->stencil_shift);
        v |= (stencil & smask) << l->stencil_shift;
    }
    store(p, l->bytes, v);
    return true;
}

bool decode_depth(format fmt, const std::uint8_t* p, float& z)
{
    const depth_layout* l = find_depth_layout(fmt);
    if (!l)
        return false;
    const std::uint32_t v = load(p, l->bytes);
    const std::uint32_t dmask = mask_of(l->depth_bits);
    // Dividing by the largest stored value makes a full field read back as exactly 1.0. For 16
    // bits, 32768 / 65535 gives about 0.500008.
    z = static_cast<float>(double((v >> l->depth_shift) & dmask) / double(dmask));
    return true;
}

std::uint32_t fvf_vertex_size(std::uint32_t fvf)
{
    std::uint32_t size = 0;
    // Position kinds exclude one another, so this part is a choice and not a sum. The numeric
    // cases add one 4-byte blend value each, taking the size from 16 up to 32.
    switch (fvf & fvf_position_mask) {
    case fvf_xyz:
        size = 12;
        break;
    case fvf_xyzrhw:
        size = 16;
        break;
    case fvf_xyzw:
        size = 16;
        break;
    case 0x6:
        size = 16;
        break; // one blend weight
    case 0x8:
        size = 20;
        break;
    case 0xA:
        size = 24;
        break;
    case 0xC:
        size = 28;
        break;
    case 0xE:
        size = 32;
        break;
    default:
        return 0;
    }
    if (fvf & fvf_normal)
        size += 12;
    if (fvf & fvf_psize)
        size += 4;
    if (fvf & fvf_diffuse)
        size += 4;
    if (fvf & fvf_specular)
        size += 4;
    const std::uint32_t tex = (fvf & fvf_tex_count_mask) >> fvf_tex_count_shift;
    // Each coordinate set has a two-bit size code, starting at bit 16. Code 0 means two floats, 1
    // three, 2 four and 3 a single float. Position, normal and one set with code 0 make 12 + 12 +
    // 8 = 32 bytes. The limit of 8 keeps the shift within 32 bits when the count field holds more.
    for (std::uint32_t i = 0; i < tex && i < 8; ++i) {
        switch ((fvf >> (16 + 2 * i)) & 3u) {
        case 0:
            size += 8;
            break;
        case 1:
            size += 12;
            break;
        case 2:
            size += 16;
            break;
        case 3:
            size += 4;
            break;
        }
    }
    return size;
}

std::uint64_t vertex_count(primitive_type type, std::uint32_t primitives)
{
    // Widened first, since three times a large 32-bit count would wrap around. Two triangles take
    // 6 vertices as a list but 4 as a strip or fan. A count of 0 still gives 1 for a line strip
    // and 2 for a triangle strip or fan.
    const std::uint64_t n = primitives;
    switch (type) {
    case pt_point_list:
        return n;
    case pt_line_list:
        return n * 2;
    case pt_line_strip:
        return n + 1;
    case pt_triangle_list:
        return n * 3;
    case pt_triangle_strip:
    case pt_triangle_fan:
        return n + 2;
    default:
        return 0;
    }
}

} // namespace platform::d3d9
