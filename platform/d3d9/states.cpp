/*
 * Holds the default values of the render, texture-stage and sampler states and the lists of state
 * numbers that exist. Render defaults are plain data, one pair per state, because they depend on
 * nothing else. Stage and sampler defaults are computed by a switch, and a stage default also
 * depends on the stage number. To initialise those two groups, a caller walks the list of states
 * and asks for the default of each entry. The tables are constants, so the functions share no
 * changing state and may be called in any order.
 */
#include "platform/d3d9/states.h"

namespace platform::d3d9 {

namespace {

// Sorted by state number, which the header promises to callers; a new row belongs at its numeric
// place. Values are raw 32-bit words, so settings that Direct3D reads as floats go through
// float_bits: 1.0f is stored as 0x3F800000, not as 1. The texture wrap states, 128 to 135 and 198
// to 205, are written as numbers because the enum names only the ends of each range.
constexpr state_value render_defaults[] = {
    {rs_zenable, zb_true},
    {rs_fill_mode, fill_solid},
    {rs_shade_mode, shade_gouraud},
    {rs_zwrite_enable, 1},
    {rs_alpha_test_enable, 0},
    {rs_last_pixel, 1},
    {rs_src_blend, blend_one},
    {rs_dest_blend, blend_zero},
    {rs_cull_mode, cull_ccw},
    {rs_zfunc, cmp_less_equal},
    {rs_alpha_ref, 0},
    {rs_alpha_func, cmp_always},
    {rs_dither_enable, 0},
    {rs_alpha_blend_enable, 0},
    {rs_fog_enable, 0},
    {rs_specular_enable, 0},
    {rs_fog_color, 0},
    {rs_fog_table_mode, fog_none},
    {rs_fog_start, float_bits(0.0f)},
    {rs_fog_end, float_bits(1.0f)},
    {rs_fog_density, float_bits(1.0f)},
    {rs_range_fog_enable, 0},
    {rs_stencil_enable, 0},
    {rs_stencil_fail, stencil_op_keep},
    {rs_stencil_zfail, stencil_op_keep},
    {rs_stencil_pass, stencil_op_keep},
    {rs_stencil_func, cmp_always},
    {rs_stencil_ref, 0},
    {rs_stencil_mask, 0xFFFFFFFFu},
    {rs_stencil_write_mask, 0xFFFFFFFFu},
    {rs_texture_factor, 0xFFFFFFFFu},
    {128, 0},
    {129, 0},
    {130, 0},
    {131, 0},
    {132, 0},
    {133, 0},
    {134, 0},
    {135, 0},
    {rs_clipping, 1},
    {rs_lighting, 1},
    {rs_ambient, 0},
    {rs_fog_vertex_mode, fog_none},
    {rs_color_vertex, 1},
    {rs_local_viewer, 1},
    {rs_normalize_normals, 0},
    {rs_diffuse_material_source, mcs_color1},
    {rs_specular_material_source, mcs_color2},
    {rs_ambient_material_source, mcs_material},
    {rs_emissive_material_source, mcs_material},
    {rs_vertex_blend, 0},
    {rs_clip_plane_enable, 0},
    {rs_point_size, float_bits(1.0f)},
    {rs_point_size_min, float_bits(1.0f)},
    {rs_point_sprite_enable, 0},
    {rs_point_scale_enable, 0},
    {rs_point_scale_a, float_bits(1.0f)},
    {rs_point_scale_b, float_bits(0.0f)},
    {rs_point_scale_c, float_bits(0.0f)},
    {rs_multisample_antialias, 1},
    {rs_multisample_mask, 0xFFFFFFFFu},
    {rs_patch_edge_style, 0},
    {rs_debug_monitor_token, 0},
    {rs_point_size_max, float_bits(64.0f)},
    {rs_indexed_vertex_blend_enable, 0},
    {rs_color_write_enable, 0xF},
    {rs_tween_factor, float_bits(0.0f)},
    {rs_blend_op, blend_op_add},
    {rs_position_degree, degree_cubic},
    {rs_normal_degree, degree_linear},
    {rs_scissor_test_enable, 0},
    {rs_slope_scale_depth_bias, 0},
    {rs_antialiased_line_enable, 0},
    {rs_min_tessellation_level, float_bits(1.0f)},
    {rs_max_tessellation_level, float_bits(1.0f)},
    {rs_adaptive_tess_x, float_bits(0.0f)},
    {rs_adaptive_tess_y, float_bits(0.0f)},
    {rs_adaptive_tess_z, float_bits(1.0f)},
    {rs_adaptive_tess_w, float_bits(0.0f)},
    {rs_enable_adaptive_tessellation, 0},
    {rs_two_sided_stencil_mode, 0},
    {rs_ccw_stencil_fail, stencil_op_keep},
    {rs_ccw_stencil_zfail, stencil_op_keep},
    {rs_ccw_stencil_pass, stencil_op_keep},
    {rs_ccw_stencil_func, cmp_always},
    {rs_color_write_enable1, 0xF},
    {rs_color_write_enable2, 0xF},
    {rs_color_write_enable3, 0xF},
    {rs_blend_factor, 0xFFFFFFFFu},
    {rs_srgb_write_enable, 0},
    {rs_depth_bias, 0},
    {198, 0},
    {199, 0},
    {200, 0},
    {201, 0},
    {202, 0},
    {203, 0},
    {204, 0},
    {205, 0},
    {rs_separate_alpha_blend_enable, 0},
    {rs_src_blend_alpha, blend_one},
    {rs_dest_blend_alpha, blend_zero},
    {rs_blend_op_alpha, blend_op_add},
};
// Catches a row lost or added by mistake, but only by count: a duplicate that replaces another
// state, or a wrong order, would still compile.
static_assert(std::size(render_defaults) == 103);

// The numbers have gaps (12 to 21, 25 and 29 to 31), so walking this list is not the same as
// counting from 1 to max_texture_stage_state.
constexpr texture_stage_state stage_list[] = {
    tss_color_op,         tss_color_arg1,
    tss_color_arg2,       tss_alpha_op,
    tss_alpha_arg1,       tss_alpha_arg2,
    tss_bump_env_mat00,   tss_bump_env_mat01,
    tss_bump_env_mat10,   tss_bump_env_mat11,
    tss_tex_coord_index,  tss_bump_env_lscale,
    tss_bump_env_loffset, tss_texture_transform_flags,
    tss_color_arg0,       tss_alpha_arg0,
    tss_result_arg,       tss_constant,
};
static_assert(std::size(stage_list) == 18);

// Unlike the stage states, these run from 1 to 13 without a gap.
constexpr sampler_state sampler_list[] = {
    samp_address_u,    samp_address_v,     samp_address_w,       samp_border_color,  samp_mag_filter,
    samp_min_filter,   samp_mip_filter,    samp_mipmap_lod_bias, samp_max_mip_level, samp_max_anisotropy,
    samp_srgb_texture, samp_element_index, samp_dmap_offset,
};
static_assert(std::size(sampler_list) == 13);

} // namespace

// The span views a constant array with static storage, so it never dangles and callers cannot
// write through it. The same holds for the two list functions below.
std::span<const state_value> render_state_defaults() { return render_defaults; }

std::span<const texture_stage_state> texture_stage_states() { return stage_list; }

// Accepts any stage number without a range check; stages above 0 differ among themselves only in
// their texture coordinate index.
std::uint32_t texture_stage_default(std::uint32_t stage, texture_stage_state type)
{
    switch (type) {
    case tss_color_op:
        // Only stage 0 starts active, multiplying the texture by the current colour. Stage 1 and
        // above start disabled, so setting a second texture has no effect until its operation is
        // set too.
        return stage == 0 ? top_modulate : top_disable;
    case tss_alpha_op:
        // Alpha at stage 0 comes from the first argument alone, the texture, and is not multiplied
        // as the colour is.
        return stage == 0 ? top_select_arg1 : top_disable;
    case tss_color_arg1:
    case tss_alpha_arg1:
        return ta_texture;
    case tss_color_arg2:
    case tss_alpha_arg2:
    case tss_color_arg0:
    case tss_alpha_arg0:
    case tss_result_arg:
        // Current is the result of the stage before; at stage 0, which has none, Direct3D takes
        // the diffuse colour.
        return ta_current;
    case tss_tex_coord_index:
        return stage;
    default:
        // Covers the bump mapping values, where zero bits also mean 0.0f, the transform flags
        // (ttff_disable) and the constant colour. A number that is no stage state, such as 12,
        // also ends here, so a zero does not prove that the state exists.
        return 0;
    }
}

std::span<const sampler_state> sampler_states() { return sampler_list; }

std::uint32_t sampler_default(sampler_state type)
{
    switch (type) {
    case samp_address_u:
    case samp_address_v:
    case samp_address_w:
        return taddress_wrap;
    case samp_mag_filter:
    case samp_min_filter:
        return 1; // point
    case samp_max_anisotropy:
        // A maximum of 1 means no anisotropy.
        return 1;
    default:
        // Zero for the mip filter means none, so mipmapping is off until a filter is set. The
        // border colour, level bias, top level, sRGB flag and the last two states start at zero as
        // well.
        return 0;
    }
}

} // namespace platform::d3d9
