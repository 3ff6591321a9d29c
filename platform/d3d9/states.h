// Render, texture-stage and sampler states of the Direct3D 9 stand-in, with
// the values Direct3D 9 documents as their defaults.
#pragma once

#include <bit>
#include <cstdint>
#include <span>

namespace platform::d3d9 {

// The numbers are those of Direct3D 9 and have gaps, so they must not be renumbered or assumed to
// be continuous. The fixed 32-bit underlying type lets numbers without a name, such as 129, be
// held in the enum too.
enum render_state : std::uint32_t {
    // Takes one of the zb_ values rather than a plain on or off: zb_use_w selects w-buffering.
    rs_zenable = 7,
    rs_fill_mode = 8,
    rs_shade_mode = 9,
    rs_zwrite_enable = 14,
    rs_alpha_test_enable = 15,
    rs_last_pixel = 16,
    rs_src_blend = 19,
    rs_dest_blend = 20,
    rs_cull_mode = 22,
    rs_zfunc = 23,
    rs_alpha_ref = 24,
    rs_alpha_func = 25,
    rs_dither_enable = 26,
    rs_alpha_blend_enable = 27,
    rs_fog_enable = 28,
    rs_specular_enable = 29,
    rs_fog_color = 34,
    rs_fog_table_mode = 35,
    // Start, end and density are floats passed as their bits; see float_bits.
    rs_fog_start = 36,
    rs_fog_end = 37,
    rs_fog_density = 38,
    rs_range_fog_enable = 48,
    rs_stencil_enable = 52,
    rs_stencil_fail = 53,
    rs_stencil_zfail = 54,
    rs_stencil_pass = 55,
    rs_stencil_func = 56,
    rs_stencil_ref = 57,
    rs_stencil_mask = 58,
    rs_stencil_write_mask = 59,
    rs_texture_factor = 60,
    // Only the first and last of the eight are named; the state for texture coordinate set n is
    // rs_wrap0 + n, so set 3 is 131. The sets 8 to 15 continue at rs_wrap8, not after 135, where
    // rs_clipping follows.
    rs_wrap0 = 128,
    rs_wrap7 = 135,
    rs_clipping = 136,
    rs_lighting = 137,
    rs_ambient = 139,
    rs_fog_vertex_mode = 140,
    rs_color_vertex = 141,
    rs_local_viewer = 142,
    rs_normalize_normals = 143,
    rs_diffuse_material_source = 145,
    rs_specular_material_source = 146,
    rs_ambient_material_source = 147,
    rs_emissive_material_source = 148,
    rs_vertex_blend = 151,
    rs_clip_plane_enable = 152,
    rs_point_size = 154,
    rs_point_size_min = 155,
    rs_point_sprite_enable = 156,
    rs_point_scale_enable = 157,
    rs_point_scale_a = 158,
    rs_point_scale_b = 159,
    rs_point_scale_c = 160,
    rs_multisample_antialias = 161,
    rs_multisample_mask = 162,
    rs_patch_edge_style = 163,
    rs_debug_monitor_token = 165,
    rs_point_size_max = 166,
    rs_indexed_vertex_blend_enable = 167,
    // A bit mask of the channels written: 1 red, 2 green, 4 blue, 8 alpha. The default 0xF writes
    // all four; 7 leaves the stored alpha alone.
    rs_color_write_enable = 168,
    rs_tween_factor = 170,
    rs_blend_op = 171,
    rs_position_degree = 172,
    rs_normal_degree = 173,
    rs_scissor_test_enable = 174,
    rs_slope_scale_depth_bias = 175,
    rs_antialiased_line_enable = 176,
    rs_min_tessellation_level = 178,
    rs_max_tessellation_level = 179,
    rs_adaptive_tess_x = 180,
    rs_adaptive_tess_y = 181,
    rs_adaptive_tess_z = 182,
    rs_adaptive_tess_w = 183,
    rs_enable_adaptive_tessellation = 184,
    rs_two_sided_stencil_mode = 185,
    rs_ccw_stencil_fail = 186,
    rs_ccw_stencil_zfail = 187,
    rs_ccw_stencil_pass = 188,
    rs_ccw_stencil_func = 189,
    rs_color_write_enable1 = 190,
    rs_color_write_enable2 = 191,
    rs_color_write_enable3 = 192,
    rs_blend_factor = 193,
    rs_srgb_write_enable = 194,
    // Read as float bits, like rs_slope_scale_depth_bias; an integer 1 here would be a vanishingly
    // small bias, not one depth step.
    rs_depth_bias = 195,
    rs_wrap8 = 198,
    rs_wrap15 = 205,
    rs_separate_alpha_blend_enable = 206,
    rs_src_blend_alpha = 207,
    rs_dest_blend_alpha = 208,
    rs_blend_op_alpha = 209,
};

// The third arguments (arg0) come long after arg1 and arg2 in number, so an argument's state
// cannot be computed from its position.
enum texture_stage_state : std::uint32_t {
    tss_color_op = 1,
    tss_color_arg1 = 2,
    tss_color_arg2 = 3,
    tss_alpha_op = 4,
    tss_alpha_arg1 = 5,
    tss_alpha_arg2 = 6,
    tss_bump_env_mat00 = 7,
    tss_bump_env_mat01 = 8,
    tss_bump_env_mat10 = 9,
    tss_bump_env_mat11 = 10,
    tss_tex_coord_index = 11,
    tss_bump_env_lscale = 22,
    tss_bump_env_loffset = 23,
    tss_texture_transform_flags = 24,
    tss_color_arg0 = 26,
    tss_alpha_arg0 = 27,
    tss_result_arg = 28,
    tss_constant = 32,
};

enum sampler_state : std::uint32_t {
    samp_address_u = 1,
    samp_address_v = 2,
    samp_address_w = 3,
    samp_border_color = 4,
    samp_mag_filter = 5,
    samp_min_filter = 6,
    samp_mip_filter = 7,
    samp_mipmap_lod_bias = 8,
    samp_max_mip_level = 9,
    samp_max_anisotropy = 10,
    samp_srgb_texture = 11,
    samp_element_index = 12,
    samp_dmap_offset = 13,
};

// Values of the states.
inline constexpr std::uint32_t zb_false = 0, zb_true = 1, zb_use_w = 2;
// Most groups below start at 1, so a zeroed variable is not a valid fill, shade, blend, cull or
// compare value.
inline constexpr std::uint32_t fill_point = 1, fill_wireframe = 2, fill_solid = 3;
inline constexpr std::uint32_t shade_flat = 1, shade_gouraud = 2;
// Factors for the source and the destination. The usual transparency pairs blend_src_alpha with
// blend_inv_src_alpha: with alpha 0.25, a quarter of the new colour joins three quarters of the
// old.
inline constexpr std::uint32_t blend_zero = 1, blend_one = 2, blend_src_color = 3, blend_inv_src_color = 4,
                               blend_src_alpha = 5, blend_inv_src_alpha = 6, blend_dest_alpha = 7, blend_inv_dest_alpha = 8,
                               blend_dest_color = 9, blend_inv_dest_color = 10;
// Subtract is source minus destination and rev_subtract the reverse; min and max ignore the blend
// factors.
inline constexpr std::uint32_t blend_op_add = 1, blend_op_subtract = 2, blend_op_rev_subtract = 3, blend_op_min = 4,
                               blend_op_max = 5;
// Names the winding that is discarded, not the one that is drawn.
inline constexpr std::uint32_t cull_none = 1, cull_cw = 2, cull_ccw = 3;
// The value less 1 is a mask of accepted outcomes: 1 for less, 2 for equal, 4 for greater. So
// cmp_less_equal is 4, and 4 - 1 = 3 accepts less and equal. Renumbering would break code that
// uses this pattern.
inline constexpr std::uint32_t cmp_never = 1, cmp_less = 2, cmp_equal = 3, cmp_less_equal = 4, cmp_greater = 5,
                               cmp_not_equal = 6, cmp_greater_equal = 7, cmp_always = 8;
inline constexpr std::uint32_t fog_none = 0, fog_exp = 1, fog_exp2 = 2, fog_linear = 3;
inline constexpr std::uint32_t stencil_op_keep = 1;
inline constexpr std::uint32_t mcs_material = 0, mcs_color1 = 1, mcs_color2 = 2;
// As a colour operation, top_disable also ends the cascade: later stages do not run, whatever they
// are set to.
inline constexpr std::uint32_t top_disable = 1, top_select_arg1 = 2, top_select_arg2 = 3, top_modulate = 4,
                               top_modulate2x = 5, top_modulate4x = 6, top_add = 7;
inline constexpr std::uint32_t ta_diffuse = 0, ta_current = 1, ta_texture = 2, ta_tfactor = 3, ta_specular = 4, ta_temp = 5,
                               ta_constant = 6;
// The counts are exclusive values, while ttff_projected is a flag added to one of them:
// ttff_count3 | ttff_projected is 259. Mask the flag off before comparing a count.
inline constexpr std::uint32_t ttff_disable = 0, ttff_count1 = 1, ttff_count2 = 2, ttff_count3 = 3, ttff_count4 = 4,
                               ttff_projected = 256;
inline constexpr std::uint32_t taddress_wrap = 1, taddress_mirror = 2, taddress_clamp = 3, taddress_border = 4,
                               taddress_mirror_once = 5;
inline constexpr std::uint32_t degree_linear = 1, degree_cubic = 3;

// Keeps the bit pattern instead of converting the number: 1.0f gives 0x3F800000, where a cast
// would give 1. Being constexpr, it can be used in constant tables.
constexpr std::uint32_t float_bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// The state is a plain number rather than a render_state, so that a table can list states the enum
// does not name. How the value is read, as a number, flag, colour or float bits, depends on the
// state.
struct state_value {
    std::uint32_t state;
    std::uint32_t value;
};

// Every render state of Direct3D 9 in ascending order (103 states), with its
// documented default; depth testing is listed on (a device without a depth
// buffer starts with it off).
std::span<const state_value> render_state_defaults();

// The 18 texture-stage states in ascending order.
std::span<const texture_stage_state> texture_stage_states();
// The documented default of a stage state (the texture coordinate index is
// the stage number).
std::uint32_t texture_stage_default(std::uint32_t stage, texture_stage_state type);

// The 13 sampler states in ascending order.
std::span<const sampler_state> sampler_states();
// Takes no sampler number because the defaults are the same for each sampler. A type outside the
// list gives 0.
std::uint32_t sampler_default(sampler_state type);

// Highest state numbers the device accepts.
inline constexpr std::uint32_t max_render_state = 209;
// An upper bound only: 12 lies below it and is still no stage state. The list from
// texture_stage_states() tells which numbers exist.
inline constexpr std::uint32_t max_texture_stage_state = 32;
inline constexpr std::uint32_t max_sampler_state = 13;
// Texture stages and samplers: 0..15 for pixels, the displacement-map sampler
// and four vertex samplers above it.
inline constexpr std::uint32_t texture_stages = 8;
// Twice the number of texture stages, so a loop over samplers must not use a stage as its limit:
// samplers 8 to 15 have no stage state.
inline constexpr std::uint32_t pixel_samplers = 16;
// Numbers 16 to 255 name no sampler, so a sampler number cannot directly index a packed array of
// the 16 + 1 + 4 = 21 samplers.
inline constexpr std::uint32_t dmap_sampler = 256;
inline constexpr std::uint32_t vertex_sampler0 = 257;
// The vertex samplers are 257 to 260; 261 is the first number past them.
inline constexpr std::uint32_t vertex_samplers = 4;

} // namespace platform::d3d9
