// Values and records of the software Direct3D 9 stand-in. The numbers are
// those of Direct3D 9, so values written by the engine (logs, saved states)
// keep their meaning; the names are our own.
#pragma once

#include <cstdint>

#include "platform/posix/geometry.h"

namespace platform::d3d9 {

using window_handle = void*;

// Pixel and data formats.
enum format : std::uint32_t {
    // Channel names run from the high bits to the low ones: fmt_a8r8g8b8 is a 32-bit word with
    // alpha in bits 24 to 31, so in little-endian memory its bytes lie blue, green, red, alpha.
    fmt_unknown = 0,
    fmt_r8g8b8 = 20,
    fmt_a8r8g8b8 = 21,
    fmt_x8r8g8b8 = 22,
    fmt_r5g6b5 = 23,
    fmt_x1r5g5b5 = 24,
    fmt_a1r5g5b5 = 25,
    fmt_a4r4g4b4 = 26,
    fmt_r3g3b2 = 27,
    fmt_a8 = 28,
    fmt_a8r3g3b2 = 29,
    fmt_x4r4g4b4 = 30,
    fmt_a2b10g10r10 = 31,
    fmt_a8b8g8r8 = 32,
    fmt_x8b8g8r8 = 33,
    fmt_g16r16 = 34,
    fmt_a2r10g10b10 = 35,
    fmt_a16b16g16r16 = 36,
    fmt_a8p8 = 40,
    fmt_p8 = 41,
    fmt_l8 = 50,
    fmt_a8l8 = 51,
    fmt_a4l4 = 52,
    fmt_v8u8 = 60,
    fmt_l6v5u5 = 61,
    fmt_x8l8v8u8 = 62,
    fmt_q8w8v8u8 = 63,
    fmt_v16u16 = 64,
    fmt_a2w10v10u10 = 67,
    fmt_d16_lockable = 70,
    fmt_d32 = 71,
    fmt_d15s1 = 73,
    fmt_d24s8 = 75,
    fmt_d24x8 = 77,
    fmt_d24x4s4 = 79,
    fmt_d16 = 80,
    fmt_l16 = 81,
    fmt_d32f_lockable = 82,
    fmt_d24fs8 = 83,
    // The next three describe buffer contents, not pixels: raw vertex bytes, and indices of two or
    // four bytes each.
    fmt_vertexdata = 100,
    fmt_index16 = 101,
    fmt_index32 = 102,
    fmt_q16w16v16u16 = 110,
    fmt_r16f = 111,
    fmt_g16r16f = 112,
    fmt_a16b16g16r16f = 113,
    fmt_r32f = 114,
    fmt_g32r32f = 115,
    fmt_a32b32g32r32f = 116,
    fmt_cxv8u8 = 117,
    // Four-character codes, first character in the lowest byte.
    fmt_uyvy = 0x59565955,      // "UYVY"
    fmt_r8g8_b8g8 = 0x47424752, // "RGBG"
    fmt_yuy2 = 0x32595559,      // "YUY2"
    fmt_g8r8_g8b8 = 0x42475247, // "GRGB"
    // Block-compressed formats store 4x4 pixel blocks, 8 bytes each for DXT1 and 16 for the
    // others, so sizes count blocks, not pixels. DXT2 and DXT4 hold colour already multiplied by
    // alpha.
    fmt_dxt1 = 0x31545844,      // "DXT1"
    fmt_dxt2 = 0x32545844,
    fmt_dxt3 = 0x33545844,
    fmt_dxt4 = 0x34545844,
    fmt_dxt5 = 0x35545844,
    fmt_multi2_argb8 = 0x3154454D, // "MET1"
};

enum device_type : std::uint32_t {
    devtype_hal = 1,
    devtype_ref = 2,
    devtype_sw = 3,
    devtype_nullref = 4,
};

enum resource_type : std::uint32_t {
    rtype_surface = 1,
    rtype_volume = 2,
    rtype_texture = 3,
    rtype_volume_texture = 4,
    rtype_cube_texture = 5,
    rtype_vertex_buffer = 6,
    rtype_index_buffer = 7,
};

// In Direct3D 9 default-pool resources must be released before a device reset, while managed ones
// are restored from a system memory copy.
enum pool : std::uint32_t {
    pool_default = 0,
    pool_managed = 1,
    pool_system_mem = 2,
    pool_scratch = 3,
};

// From 2 up to 16 the value is the sample count itself; 1 is not a count but a mode whose level
// the separate quality field picks. The fixed underlying type lets unnamed counts such as 4 be
// stored too.
enum multisample_type : std::uint32_t {
    multisample_none = 0,
    multisample_nonmaskable = 1,
    multisample_2_samples = 2,
    multisample_16_samples = 16,
};

// Numbering starts at 1, so an all-zero record names no swap effect; present_parameters therefore
// sets its default explicitly.
enum swap_effect : std::uint32_t {
    swap_effect_discard = 1,
    swap_effect_flip = 2,
    swap_effect_copy = 3,
};

// Draw calls count primitives, not vertices: four triangles take 12 vertices as a list (3 * 4) but
// 6 as a strip or fan (4 + 2).
enum primitive_type : std::uint32_t {
    pt_point_list = 1,
    pt_line_list = 2,
    pt_line_strip = 3,
    pt_triangle_list = 4,
    pt_triangle_strip = 5,
    pt_triangle_fan = 6,
    pt_force_dword = 0x7FFFFFFF,
};

enum back_buffer_type : std::uint32_t {
    back_buffer_mono = 0,
};

enum texture_filter : std::uint32_t {
    texf_none = 0,
    texf_point = 1,
    texf_linear = 2,
    texf_anisotropic = 3,
};

// Usage bits.
inline constexpr std::uint32_t usage_render_target = 0x1;
// Usage bits combine with a bitwise or: a dynamic write-only buffer is 0x200 | 0x8 = 0x208.
inline constexpr std::uint32_t usage_depth_stencil = 0x2;
inline constexpr std::uint32_t usage_write_only = 0x8;
inline constexpr std::uint32_t usage_software_processing = 0x10;
inline constexpr std::uint32_t usage_do_not_clip = 0x20;
inline constexpr std::uint32_t usage_points = 0x40;
inline constexpr std::uint32_t usage_dynamic = 0x200;
inline constexpr std::uint32_t usage_autogen_mipmap = 0x400;
inline constexpr std::uint32_t usage_dmap = 0x4000;
// Asks whether a format can be filtered; in Direct3D 9 it belongs to format queries, not to
// resource creation.
inline constexpr std::uint32_t usage_query_filter = 0x20000;

// Lock flags.
inline constexpr std::uint32_t lock_read_only = 0x10;
inline constexpr std::uint32_t lock_no_sys_lock = 0x800;
// The caller promises to leave alone any data that earlier draws still use, so the lock need not
// wait for them.
inline constexpr std::uint32_t lock_no_overwrite = 0x1000;
// Gives up the whole old contents, so the caller must write again everything it later draws from.
inline constexpr std::uint32_t lock_discard = 0x2000;
inline constexpr std::uint32_t lock_do_not_wait = 0x4000;
inline constexpr std::uint32_t lock_no_dirty_update = 0x8000;

// Device creation (behaviour) flags.
inline constexpr std::uint32_t create_fpu_preserve = 0x2;
inline constexpr std::uint32_t create_multithreaded = 0x4;
inline constexpr std::uint32_t create_pure_device = 0x10;
// Direct3D 9 expects exactly one of the three vertex processing flags; the pure device flag goes
// only with the hardware one.
inline constexpr std::uint32_t create_software_vertex_processing = 0x20;
inline constexpr std::uint32_t create_hardware_vertex_processing = 0x40;
inline constexpr std::uint32_t create_mixed_vertex_processing = 0x80;

// Clear flags.
inline constexpr std::uint32_t clear_target = 0x1;
inline constexpr std::uint32_t clear_zbuffer = 0x2;
inline constexpr std::uint32_t clear_stencil = 0x4;

// Presentation flags and intervals.
inline constexpr std::uint32_t present_flag_lockable_back_buffer = 0x1;
inline constexpr std::uint32_t present_flag_discard_depth_stencil = 0x2;
inline constexpr std::uint32_t present_interval_default = 0;
inline constexpr std::uint32_t present_interval_one = 0x1;
inline constexpr std::uint32_t present_interval_two = 0x2;
// Intervals are single bits, not counts (three is 0x4, four is 0x8), so that
// caps::presentation_intervals can hold a set of them.
inline constexpr std::uint32_t present_interval_three = 0x4;
inline constexpr std::uint32_t present_interval_four = 0x8;
inline constexpr std::uint32_t present_interval_immediate = 0x80000000;
inline constexpr std::uint32_t max_back_buffers = 3;

// Device capability bits (caps::dev_caps).
inline constexpr std::uint32_t devcaps_execute_system_memory = 0x10;
inline constexpr std::uint32_t devcaps_tl_vertex_system_memory = 0x40;
inline constexpr std::uint32_t devcaps_texture_system_memory = 0x100;
inline constexpr std::uint32_t devcaps_texture_video_memory = 0x200;
inline constexpr std::uint32_t devcaps_draw_primitives2_ex = 0x8000;
inline constexpr std::uint32_t devcaps_hw_transform_and_light = 0x10000;
inline constexpr std::uint32_t devcaps_hw_rasterization = 0x80000;
inline constexpr std::uint32_t devcaps_pure_device = 0x100000;

// Texture capability bits (caps::texture_caps).
inline constexpr std::uint32_t ptexturecaps_perspective = 0x1;
inline constexpr std::uint32_t ptexturecaps_pow2 = 0x2;
inline constexpr std::uint32_t ptexturecaps_alpha = 0x4;
inline constexpr std::uint32_t ptexturecaps_square_only = 0x20;
inline constexpr std::uint32_t ptexturecaps_alpha_palette = 0x80;
// Changes the meaning of ptexturecaps_pow2: that bit alone demands power-of-two sizes, while both
// together allow other sizes under restrictions. Test the two as a pair.
inline constexpr std::uint32_t ptexturecaps_nonpow2_conditional = 0x100;
inline constexpr std::uint32_t ptexturecaps_cube_map = 0x800;
inline constexpr std::uint32_t ptexturecaps_volume_map = 0x2000;
inline constexpr std::uint32_t ptexturecaps_mip_map = 0x4000;

// Flexible vertex format bits.
inline constexpr std::uint32_t fvf_xyz = 0x2;
inline constexpr std::uint32_t fvf_xyzrhw = 0x4;
// Position kinds are values of one field, not independent bits: 0x6 contains both 0x2 and 0x4.
// Compare (fvf & fvf_position_mask) with a kind; testing fvf & fvf_xyz would also accept blended
// and xyzw positions.
inline constexpr std::uint32_t fvf_xyzb1 = 0x6;
inline constexpr std::uint32_t fvf_xyzb5 = 0xE;
inline constexpr std::uint32_t fvf_xyzw = 0x4002;
inline constexpr std::uint32_t fvf_position_mask = 0x400E;
inline constexpr std::uint32_t fvf_normal = 0x10;
inline constexpr std::uint32_t fvf_psize = 0x20;
inline constexpr std::uint32_t fvf_diffuse = 0x40;
inline constexpr std::uint32_t fvf_specular = 0x80;
// The number of texture coordinate sets is (fvf & mask) >> shift. For position, normal, diffuse
// and one set, 0x2 | 0x10 | 0x40 | 0x100 = 0x152, which gives 1.
inline constexpr std::uint32_t fvf_tex_count_mask = 0xF00;
inline constexpr std::uint32_t fvf_tex_count_shift = 8;
// Counts rather than flags: joining fvf_tex1 and fvf_tex2 gives 0x300, which means three sets.
inline constexpr std::uint32_t fvf_tex1 = 0x100;
inline constexpr std::uint32_t fvf_tex2 = 0x200;

// Shader version words.
constexpr std::uint32_t vs_version(std::uint32_t major, std::uint32_t minor) { return 0xFFFE0000u | (major << 8) | minor; }
// The high half tells pixel from vertex shaders, so words order by version only within one kind:
// ps_version(2, 0) is 0xFFFF0200, below ps_version(3, 0). The minor number must fit in 8 bits or
// it spills into the major.
constexpr std::uint32_t ps_version(std::uint32_t major, std::uint32_t minor) { return 0xFFFF0000u | (major << 8) | minor; }

// Transform states.
enum transform_state : std::uint32_t {
    ts_view = 2,
    ts_projection = 3,
    // Texture stage n uses 16 + n, so stage 7 is 23.
    ts_texture0 = 16,
    ts_texture7 = 23,
    // World matrix n uses 256 + n; the 256 matrices of indexed vertex blending end at 511.
    ts_world = 256,
    ts_world_last = 511,
};

using platform::rect;

// A rectangle of a clear call (x1, y1 inclusive, x2, y2 exclusive).
struct clear_rect {
    // Width is x2 - x1 and height y2 - y1, so the default rectangle is empty.
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

using platform::point;

struct locked_rect {
    // Bytes from one row to the next, which can exceed width times pixel size. Row y starts y *
    // pitch bytes after bits; for block-compressed formats a row is a row of blocks.
    std::int32_t pitch = 0;
    void* bits = nullptr;
};

struct display_mode {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refresh_rate = 0;
    format fmt = fmt_unknown;
};

// The texts are fixed arrays that start zeroed; a writer must leave room for the terminating zero,
// so a device name holds at most 31 characters.
struct adapter_identifier {
    char driver[512] = {};
    char description[512] = {};
    char device_name[32] = {};
    // Direct3D 9 packs four 16-bit version parts here, the most significant one highest.
    std::int64_t driver_version = 0;
    std::uint32_t vendor_id = 0;
    std::uint32_t device_id = 0;
    std::uint32_t sub_sys_id = 0;
    std::uint32_t revision = 0;
    std::uint8_t device_identifier[16] = {};
    std::uint32_t whql_level = 0;
};

struct present_parameters {
    // In Direct3D 9 a zero size in windowed mode means the size of the window's client area; full
    // screen needs a real display mode.
    std::uint32_t back_buffer_width = 0;
    std::uint32_t back_buffer_height = 0;
    format back_buffer_format = fmt_unknown;
    std::uint32_t back_buffer_count = 0;
    multisample_type multisample = multisample_none;
    std::uint32_t multisample_quality = 0;
    swap_effect swap = swap_effect_discard;
    window_handle device_window = nullptr;
    bool windowed = true;
    bool enable_auto_depth_stencil = false;
    // Read together with enable_auto_depth_stencil; without that switch the format has no effect
    // in Direct3D 9.
    format auto_depth_stencil_format = fmt_unknown;
    std::uint32_t flags = 0;
    std::uint32_t fullscreen_refresh_rate = 0;
    std::uint32_t presentation_interval = present_interval_default;
};

// Capabilities of a device kind on an adapter (the fields the engine reads,
// and those that describe what the software device does).
struct caps {
    // Apart from the kind, every field starts at zero, which claims no ability at all; whoever
    // fills the record must set each limit and bit it supports.
    device_type type = devtype_hal;
    std::uint32_t adapter_ordinal = 0;
    std::uint32_t caps1 = 0;
    std::uint32_t caps2 = 0;
    std::uint32_t caps3 = 0;
    std::uint32_t presentation_intervals = 0;
    std::uint32_t dev_caps = 0;
    std::uint32_t primitive_misc_caps = 0;
    std::uint32_t raster_caps = 0;
    std::uint32_t z_cmp_caps = 0;
    std::uint32_t src_blend_caps = 0;
    std::uint32_t dest_blend_caps = 0;
    std::uint32_t alpha_cmp_caps = 0;
    std::uint32_t shade_caps = 0;
    std::uint32_t texture_caps = 0;
    std::uint32_t texture_filter_caps = 0;
    std::uint32_t texture_address_caps = 0;
    std::uint32_t stretch_rect_filter_caps = 0;
    std::uint32_t max_texture_width = 0;
    std::uint32_t max_texture_height = 0;
    std::uint32_t max_texture_repeat = 0;
    std::uint32_t max_texture_aspect_ratio = 0;
    std::uint32_t max_anisotropy = 0;
    std::uint32_t texture_op_caps = 0;
    std::uint32_t max_texture_blend_stages = 0;
    std::uint32_t max_simultaneous_textures = 0;
    std::uint32_t vertex_processing_caps = 0;
    std::uint32_t max_active_lights = 0;
    std::uint32_t max_user_clip_planes = 0;
    std::uint32_t max_vertex_blend_matrices = 0;
    std::uint32_t max_vertex_blend_matrix_index = 0;
    float max_point_size = 0.0f;
    std::uint32_t max_primitive_count = 0;
    std::uint32_t max_vertex_index = 0;
    std::uint32_t max_streams = 0;
    std::uint32_t max_stream_stride = 0;
    // A word in the form vs_version builds, so a check compares it with vs_version(major, minor).
    // Zero lies below every such word and means no shader support.
    std::uint32_t vertex_shader_version = 0;
    std::uint32_t max_vertex_shader_const = 0;
    std::uint32_t pixel_shader_version = 0;
    std::uint32_t num_simultaneous_rts = 0;
};

struct surface_desc {
    format fmt = fmt_unknown;
    resource_type type = rtype_surface;
    std::uint32_t usage = 0;
    pool pool_kind = pool_default;
    multisample_type multisample = multisample_none;
    std::uint32_t multisample_quality = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct vertex_buffer_desc {
    format fmt = fmt_vertexdata;
    resource_type type = rtype_vertex_buffer;
    std::uint32_t usage = 0;
    pool pool_kind = pool_default;
    // Size in bytes, not in vertices.
    std::uint32_t size = 0;
    std::uint32_t fvf = 0;
};

struct viewport {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    // Depth z from 0 to 1 maps to min_z + z * (max_z - min_z), so the defaults leave it unchanged;
    // with 0.5 and 1.0, a z of 0.5 becomes 0.75.
    float min_z = 0.0f, max_z = 1.0f;
};

// 4x4 row-major matrix; points are row vectors multiplied on the left.
struct matrix {
    // Starts as all zeros, not as the identity. With row vectors a translation sits in m[3][0] to
    // m[3][2], and in a product A * B the transform A applies first.
    float m[4][4] = {};

    static constexpr matrix identity()
    {
        matrix r;
        for (int i = 0; i < 4; ++i)
            r.m[i][i] = 1.0f;
        return r;
    }
    // Compares element by element as floats: a matrix recomputed with different rounding is
    // unequal, and one holding a NaN is unequal even to itself.
    friend bool operator==(const matrix&, const matrix&) = default;
};

// Four bytes in memory order red, green, blue, flags, which is not the byte order of fmt_a8r8g8b8,
// so entries need swizzling for such a surface.
struct palette_entry {
    std::uint8_t red = 0, green = 0, blue = 0, flags = 0;
};

struct color_value {
    float r = 0, g = 0, b = 0, a = 0;
};

struct vector3 {
    float x = 0, y = 0, z = 0;
};

// Fixed-function light record.
struct light {
    // Direct3D 9 numbers point, spot and directional lights 1 to 3, so the default 0 is no kind of
    // light.
    std::uint32_t type = 0;
    color_value diffuse, specular, ambient;
    vector3 position, direction;
    float range = 0, falloff = 0;
    // Brightness at distance d is divided by a0 + a1 * d + a2 * d * d: with 1, 0 and 0.25, a
    // distance of 2 gives 1 / 2.
    float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
    // Full cone angles of a spotlight in radians, theta for the inner cone and phi for the outer,
    // so theta must not exceed phi.
    float theta = 0, phi = 0;
};

} // namespace platform::d3d9
