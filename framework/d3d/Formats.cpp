/*
 * Names Direct3D formats, gives their sizes and library equivalents, and decides which format a
 * device really uses for one it is asked for. build_format_map tries each requested format and
 * then its substitutes against the device, for one resource type and usage. update_pel_equs fills
 * the seven maps of a BackBufferCaps that way, and find_texture_format reads the three that belong
 * to plain textures. The maps must therefore be built before a lookup can give a useful answer.
 */
#include "framework/d3d/Formats.h"

#include <charconv>
#include <initializer_list>
#include <vector>

#include "platform/d3d9/formats.h"
#include "raster/Pixel.h"

namespace talvo::g::d3d {

using namespace platform::d3d9;

namespace {

struct FormatName {
  D3dFormat format;
  const char* name;
};

// Searched from the top by format_name; a format without an entry is shown as its number instead.
constexpr FormatName format_names[] = {
    {fmt_unknown, "D3DFMT_UNKNOWN"},
    {fmt_r8g8b8, "D3DFMT_R8G8B8"},
    {fmt_a8r8g8b8, "D3DFMT_A8R8G8B8"},
    {fmt_x8r8g8b8, "D3DFMT_X8R8G8B8"},
    {fmt_r5g6b5, "D3DFMT_R5G6B5"},
    {fmt_x1r5g5b5, "D3DFMT_X1R5G5B5"},
    {fmt_a1r5g5b5, "D3DFMT_A1R5G5B5"},
    {fmt_a4r4g4b4, "D3DFMT_A4R4G4B4"},
    {fmt_r3g3b2, "D3DFMT_R3G3B2"},
    {fmt_a8, "D3DFMT_A8 "},
    {fmt_a8r3g3b2, "D3DFMT_A8R3G3B2"},
    {fmt_x4r4g4b4, "D3DFMT_X4R4G4B4"},
    {fmt_a2b10g10r10, "D3DFMT_A2B10G10R10"},
    {fmt_a8b8g8r8, "D3DFMT_A8B8G8R8"},
    {fmt_x8b8g8r8, "D3DFMT_X8B8G8R8"},
    {fmt_g16r16, "D3DFMT_G16R16"},
    {fmt_a2r10g10b10, "D3DFMT_A2R10G10B10"},
    {fmt_a16b16g16r16, "D3DFMT_A16B16G16R16"},
    {fmt_a8p8, "D3DFMT_A8P8"},
    {fmt_p8, "D3DFMT_P8 "},
    {fmt_l8, "D3DFMT_L8 "},
    {fmt_a8l8, "D3DFMT_A8L8"},
    {fmt_a4l4, "D3DFMT_A4L4"},
    {fmt_v8u8, "D3DFMT_V8U8"},
    {fmt_l6v5u5, "D3DFMT_L6V5U5"},
    {fmt_x8l8v8u8, "D3DFMT_X8L8V8U8"},
    {fmt_q8w8v8u8, "D3DFMT_Q8W8V8U8"},
    {fmt_v16u16, "D3DFMT_V16U16"},
    {fmt_a2w10v10u10, "D3DFMT_A2W10V10U10"},
    {fmt_d16_lockable, "D3DFMT_D16_LOCKABLE"},
    {fmt_d32, "D3DFMT_D32"},
    {fmt_d15s1, "D3DFMT_D15S1"},
    {fmt_d24s8, "D3DFMT_D24S8"},
    {fmt_d24x8, "D3DFMT_D24X8"},
    {fmt_d24x4s4, "D3DFMT_D24X4S4"},
    {fmt_d16, "D3DFMT_D16"},
    {fmt_l16, "D3DFMT_L16"},
    {fmt_d32f_lockable, "D3DFMT_D32F_LOCKABLE"},
    {fmt_d24fs8, "D3DFMT_D24FS8"},
    {fmt_vertexdata, "D3DFMT_VERTEXDATA"},
    {fmt_index16, "D3DFMT_INDEX16"},
    {fmt_index32, "D3DFMT_INDEX32"},
    {fmt_q16w16v16u16, "D3DFMT_Q16W16V16U16"},
    {fmt_r16f, "D3DFMT_R16F"},
    {fmt_g16r16f, "D3DFMT_G16R16F"},
    {fmt_a16b16g16r16f, "D3DFMT_A16B16G16R16F"},
    {fmt_r32f, "D3DFMT_R32F"},
    {fmt_g32r32f, "D3DFMT_G32R32F"},
    {fmt_a32b32g32r32f, "D3DFMT_A32B32G32R32F"},
    {fmt_cxv8u8, "D3DFMT_CxV8U8"},
    {fmt_multi2_argb8, "D3DFMT_MULTI2_ARGB8"},
    {fmt_dxt1, "D3DFMT_DXT1"},
    {fmt_dxt2, "D3DFMT_DXT2"},
    {fmt_dxt3, "D3DFMT_DXT3"},
    {fmt_dxt4, "D3DFMT_DXT4"},
    {fmt_dxt5, "D3DFMT_DXT5"},
    {fmt_yuy2, "D3DFMT_YUY2"},
    {fmt_uyvy, "D3DFMT_UYVY"},
    {fmt_r8g8_b8g8, "D3DFMT_R8G8_B8G8"},
    {fmt_g8r8_g8b8, "D3DFMT_G8R8_G8B8"},
};

// Candidates after the requested format.
struct Candidates {
  // Tried before the others, so a supported format maps to itself.
  D3dFormat requested;
  std::initializer_list<D3dFormat> others;
};

// Substitutes are in order of preference, and an empty list means the format is used as it is or
// not at all. fmt_dxt1 falls back first to fmt_a1r5g5b5 and the other compressed formats to
// fmt_a8r8g8b8, the same uncompressed layouts that pel_fmt_id gives for them.
const Candidates colour_lists[] = {
    {fmt_r8g8b8, {fmt_x8r8g8b8, fmt_r5g6b5, fmt_x1r5g5b5}},
    {fmt_a8r8g8b8, {fmt_a4r4g4b4, fmt_a8r3g3b2, fmt_a2b10g10r10, fmt_a1r5g5b5}},
    {fmt_x8r8g8b8, {fmt_r8g8b8, fmt_r5g6b5, fmt_x1r5g5b5}},
    {fmt_r5g6b5, {fmt_x1r5g5b5, fmt_r8g8b8, fmt_x8r8g8b8}},
    {fmt_x1r5g5b5, {fmt_r5g6b5, fmt_x4r4g4b4, fmt_r8g8b8, fmt_x8r8g8b8}},
    {fmt_a1r5g5b5, {fmt_a4r4g4b4, fmt_a8r8g8b8, fmt_a8r3g3b2, fmt_a2b10g10r10}},
    {fmt_a4r4g4b4, {fmt_a8r8g8b8, fmt_a8r3g3b2, fmt_a2b10g10r10, fmt_a1r5g5b5}},
    {fmt_r3g3b2, {fmt_x4r4g4b4, fmt_x1r5g5b5, fmt_r5g6b5, fmt_r8g8b8, fmt_x8r8g8b8}},
    {fmt_a8, {}},
    {fmt_a8r3g3b2, {fmt_a8r8g8b8, fmt_a4r4g4b4, fmt_a2b10g10r10, fmt_a1r5g5b5}},
    {fmt_x4r4g4b4, {fmt_x1r5g5b5, fmt_r5g6b5, fmt_r8g8b8, fmt_x8r8g8b8, fmt_r3g3b2}},
    {fmt_a2b10g10r10, {fmt_a8r8g8b8, fmt_a4r4g4b4, fmt_a1r5g5b5}},
    {fmt_g16r16, {fmt_x8r8g8b8, fmt_r8g8b8}},
    {fmt_a8p8, {fmt_a8r8g8b8, fmt_a4r4g4b4, fmt_a1r5g5b5}},
    {fmt_p8, {fmt_x8r8g8b8, fmt_r8g8b8, fmt_r5g6b5, fmt_x1r5g5b5}},
    {fmt_l8, {}},
    {fmt_a8l8, {fmt_a4l4}},
    {fmt_a4l4, {fmt_a8l8}},
    {fmt_v8u8, {fmt_v16u16, fmt_q8w8v8u8}},
    {fmt_q8w8v8u8, {}},
    {fmt_v16u16, {fmt_v8u8, fmt_q8w8v8u8}},
    {fmt_l6v5u5, {fmt_x8l8v8u8}},
    {fmt_x8l8v8u8, {fmt_l6v5u5}},
    {fmt_a2w10v10u10, {}},
    {fmt_uyvy, {}},
    {fmt_yuy2, {}},
    {fmt_dxt1, {fmt_a1r5g5b5, fmt_a4r4g4b4, fmt_a8r8g8b8, fmt_x1r5g5b5, fmt_x8r8g8b8}},
    {fmt_dxt2, {fmt_a8r8g8b8, fmt_a4r4g4b4, fmt_x1r5g5b5, fmt_x8r8g8b8}},
    {fmt_dxt3, {fmt_a8r8g8b8, fmt_a4r4g4b4, fmt_x1r5g5b5, fmt_x8r8g8b8}},
    {fmt_dxt4, {fmt_a8r8g8b8, fmt_a4r4g4b4, fmt_x1r5g5b5, fmt_x8r8g8b8}},
    {fmt_dxt5, {fmt_a8r8g8b8, fmt_a4r4g4b4, fmt_x1r5g5b5, fmt_x8r8g8b8}},
};

// These get an entry in each map, with or without depth usage, but are still checked against the
// device and can end up as fmt_unknown.
const Candidates always_present[] = {
    {fmt_vertexdata, {}},
    {fmt_index16, {}},
    {fmt_index32, {}},
};

// Formats with stencil bits fall back only to others with stencil bits, so a stencil request never
// silently loses them. fmt_d16, fmt_d32 and fmt_d24x8 have no stencil and may be replaced by
// formats that do.
const Candidates depth_lists[] = {
    {fmt_d16_lockable, {}},
    {fmt_d32, {fmt_d24x8, fmt_d24s8, fmt_d24x4s4, fmt_d16, fmt_d15s1}},
    {fmt_d15s1, {fmt_d24x4s4, fmt_d24s8}},
    {fmt_d24s8, {fmt_d24x4s4, fmt_d15s1}},
    {fmt_d16, {fmt_d32, fmt_d24x8, fmt_d24s8, fmt_d24x4s4, fmt_d15s1}},
    {fmt_d24x8, {fmt_d32, fmt_d24s8, fmt_d24x4s4, fmt_d16, fmt_d15s1}},
    {fmt_d24x4s4, {fmt_d24s8, fmt_d15s1}},
};

}  // namespace

const char* format_name(D3dFormat format) {
  for (const FormatName& f : format_names)
    if (f.format == format) return f.name;
  // The returned text lives in a buffer shared by all unnamed formats on this thread, so the next
  // such call overwrites it; copy it to keep it. A 32-bit number has at most 10 digits, which
  // leaves room for the terminator in 16 bytes. Named formats return string literals, which stay
  // valid.
  thread_local char buffer[16];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer - 1, static_cast<std::uint32_t>(format)).ptr;
  *end = '\0';
  return buffer;
}

// Gives a size for formats the wrapper counts and throws for the rest, including those
// storage_bytes reports as 0. For compressed formats the 1 matches the 16 bytes of a 4x4 block in
// fmt_dxt2 to fmt_dxt5, while fmt_dxt1 blocks take 8, so it is not an exact size for all of them.
std::uint32_t n_bytes(D3dFormat format) {
  switch (format) {
    // Compressed: one byte, which the device's table does not give.
    case fmt_dxt1:
    case fmt_dxt2:
    case fmt_dxt3:
    case fmt_dxt4:
    case fmt_dxt5:
      return 1;
    // Stored by the device, but never counted by the wrapper.
    case fmt_a8b8g8r8:
    // Leaving the switch leads to the throw below, so these fail even though the default branch
    // might find a size for them.
    case fmt_x8b8g8r8:
    case fmt_a2r10g10b10:
    case fmt_a16b16g16r16:
    case fmt_l16:
    case fmt_q16w16v16u16:
      break;
    default:
      if (const std::uint32_t bytes = storage_bytes(format)) return bytes;
      break;
  }
  TALVO_THROW(Exception("d3d::n_bytes(unknown format)"));
}

// Several formats share one result, so the mapping cannot be reversed: fmt_a1r5g5b5 and fmt_dxt1
// both give fmt_rgba5551. Formats without an equivalent, such as fmt_a8, give fmt_none, which
// callers must be ready for.
std::int32_t pel_fmt_id(D3dFormat format) {
  switch (format) {
    case fmt_r8g8b8:
      return g::fmt_rgb888;
    case fmt_x8r8g8b8:
      return g::fmt_rgbx8888;
    case fmt_a8r8g8b8:
      return g::fmt_rgba8888;
    case fmt_r5g6b5:
      return g::fmt_rgb565;
    case fmt_x1r5g5b5:
      return g::fmt_rgbx5551;
    case fmt_a1r5g5b5:
      return g::fmt_rgba5551;
    case fmt_x4r4g4b4:
      return g::fmt_rgbx4444;
    case fmt_a4r4g4b4:
      return g::fmt_rgba4444;
    case fmt_p8:
      return g::fmt_index8;
    // Compressed formats report the uncompressed layout that stands for their pixels, not the way
    // their blocks are stored.
    case fmt_dxt1:
      return g::fmt_rgba5551;
    case fmt_dxt2:
    case fmt_dxt3:
    case fmt_dxt4:
    case fmt_dxt5:
      return g::fmt_rgba8888;
    default:
      return g::fmt_none;
  }
}

// With depth usage the keys come from the depth lists, otherwise from the colour lists, so asking
// a depth map for a colour format finds no entry. The answers hold only for the adapter, device
// kind and back buffer format in caps.
FormatMap build_format_map(const BackBufferCaps& caps, resource_type resource,
                           std::uint32_t usage) {
  const bool depth = (usage & usage_depth_stencil) != 0;
  // Holds pointers to the static tables above rather than copies. A format listed twice would keep
  // the later entry.
  std::map<D3dFormat, const Candidates*> lists;
  if (!depth)
    for (const Candidates& c : colour_lists) lists[c.requested] = &c;
  for (const Candidates& c : always_present) lists[c.requested] = &c;
  if (depth)
    for (const Candidates& c : depth_lists) lists[c.requested] = &c;

  FormatMap result;
  for (const auto& [requested, candidates] : lists) {
    D3dFormat& chosen = result[requested];
    // Stays this way if every candidate is refused, so the map still has the key and marks the
    // format as unavailable.
    chosen = fmt_unknown;
    std::vector<D3dFormat> order{requested};
    order.insert(order.end(), candidates->others.begin(), candidates->others.end());
    for (D3dFormat candidate : order) {
      // The first accepted candidate ends the search. If the device refuses fmt_r8g8b8 but takes
      // fmt_x8r8g8b8, the entry for fmt_r8g8b8 becomes fmt_x8r8g8b8 and the 16-bit substitutes are
      // never asked about.
      if (check_device_format(caps.m_adapter, caps.m_device_kind, caps.m_format, usage, resource,
                              candidate)) {
        chosen = candidate;
        break;
      }
    }
  }
  return result;
}

// m_adapter, m_device_kind and m_format must be filled in first, since each check depends on them.
// Volume textures get a map for plain usage only. Calling this again replaces all seven maps.
void update_pel_equs(BackBufferCaps& caps) {
  caps.m_texture_formats = build_format_map(caps, rtype_texture, 0);
  caps.m_rt_texture_formats = build_format_map(caps, rtype_texture, usage_render_target);
  caps.m_ds_texture_formats = build_format_map(caps, rtype_texture, usage_depth_stencil);
  caps.m_cube_texture_formats = build_format_map(caps, rtype_cube_texture, 0);
  caps.m_rt_cube_texture_formats = build_format_map(caps, rtype_cube_texture, usage_render_target);
  caps.m_ds_cube_texture_formats = build_format_map(caps, rtype_cube_texture, usage_depth_stencil);
  caps.m_volume_texture_formats = build_format_map(caps, rtype_volume_texture, 0);
}

D3dFormat find_texture_format(BackBufferCaps& caps, D3dFormat requested, std::uint32_t usage) {
  // Dynamic textures are turned away before the maps are read, because the maps were built without
  // that usage and say nothing about it.
  if (usage & usage_dynamic) return fmt_unknown;
  // Render target is tested first and wins if both usage bits are set. Cube and volume maps are
  // not consulted here.
  FormatMap& map = (usage & usage_render_target)   ? caps.m_rt_texture_formats
                   : (usage & usage_depth_stencil) ? caps.m_ds_texture_formats
                                                   : caps.m_texture_formats;
  // Indexing adds an entry for a format the map does not hold, which is why caps cannot be const.
  // The new entry is zero, which is fmt_unknown in Direct3D 9, so an unlisted format reads as
  // unsupported.
  return map[requested];
}

}  // namespace talvo::g::d3d
