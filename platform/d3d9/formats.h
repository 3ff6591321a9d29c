// Pixel storage of the Direct3D 9 stand-in: bytes per texel and conversion
// between a stored texel and 0xAARRGGBB.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d9/types.h"

namespace platform::d3d9 {

// Bytes one texel of the format takes in storage; 0 for formats the
// software device cannot store (block-compressed, video and floating point).
std::uint32_t storage_bytes(format fmt);

bool is_depth_format(format fmt);
bool has_stencil(format fmt);
// Depth formats whose content can be locked.
bool is_lockable_depth_format(format fmt);

// Colour formats whose texels convert to and from 0xAARRGGBB.
bool is_color_format(format fmt);

// The conversion of one colour format, looked up once and used per texel.
class texel_codec {
public:
    // Null for a format that is not a colour format.
    static const texel_codec* find(format fmt);

    std::uint32_t decode(const std::uint8_t* p) const;
    // n texels from p, packed one after another.
    void decode_row(const std::uint8_t* p, std::uint32_t* out, std::size_t n) const;
    void encode(std::uint32_t argb, std::uint8_t* p) const;

    format fmt;
    std::uint8_t size;
    // Channel positions and widths (width 0: absent): a, r, g, b.
    std::uint8_t a_shift, a_bits, r_shift, r_bits, g_shift, g_bits, b_shift, b_bits;
    // One grey channel in the red slot.
    bool luminance;
};

// Reads one texel at p; formats without alpha read as opaque. False for a
// format that is not a colour format.
bool decode_texel(format fmt, const std::uint8_t* p, std::uint32_t& argb);
// Writes 0xAARRGGBB at p, quantised to the format. False for a format that
// is not a colour format.
bool encode_texel(format fmt, std::uint32_t argb, std::uint8_t* p);

// Writes a depth value (0..1, clamped) and a stencil value into a texel of a
// depth format; keeps the part the flags leave out. False for other formats.
bool encode_depth(format fmt, bool write_depth, float z, bool write_stencil, std::uint32_t stencil, std::uint8_t* p);
// Reads the depth (0..1) of a depth texel.
bool decode_depth(format fmt, const std::uint8_t* p, float& z);

// Size in bytes of one vertex of a flexible vertex format; 0 when the format
// has no position.
std::uint32_t fvf_vertex_size(std::uint32_t fvf);

// Vertices used by a primitive count of a primitive type; 0 for an unknown
// type.
std::uint64_t vertex_count(primitive_type type, std::uint32_t primitives);

} // namespace platform::d3d9
