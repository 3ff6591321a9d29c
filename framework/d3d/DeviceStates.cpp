/*
 * Implements the state, render target and drawing calls of Device, passing each to the Direct3D 9
 * device and remembering the values in member caches. The setters send the value first and then
 * record it; some also count the call in m_statistics, which begin_scene clears. The stream and
 * scissor setters compare with the cache and skip calls that change nothing, so their caches must
 * match the device. The update_ methods and reapply_states send cached values back to the device.
 */
#include <vector>

#include "framework/d3d/Device.h"
#include "platform/d3d9/d3d9.h"

namespace talvo::g::d3d {

namespace {

// The cache slot of a transform state; -1 for a state that is not cached.
int transform_slot(std::uint32_t state) {
  // Slots 0 to 2 are view, projection and world, and the texture transforms follow: ts_texture0 is
  // slot 3 and ts_texture7 is slot 10. m_transforms therefore needs at least 11 entries.
  if (state == d3d9::ts_view) return 0;
  if (state == d3d9::ts_projection) return 1;
  if (state == d3d9::ts_world) return 2;
  if (state >= d3d9::ts_texture0 && state <= d3d9::ts_texture7)
    return 3 + int(state - d3d9::ts_texture0);
  return -1;
}

// Point and line primitives are left out, so they raise the draw call count but not the triangle
// count.
bool is_triangle_type(d3d9::primitive_type type) {
  return type == d3d9::pt_triangle_list || type == d3d9::pt_triangle_strip ||
         type == d3d9::pt_triangle_fan;
}

// Copies element by element with the same indices, without transposing, so both matrix types must
// use the same row and column convention.
d3d9::matrix to_matrix(const Kiln::Matrix4& m) {
  d3d9::matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r.m[i][j] = m.m[i][j];
  return r;
}

}  // namespace

// Counting setters.

void Device::set_render_state(d3d9::render_state state, std::uint32_t value) {
  // A state beyond render_state_slots still reaches the device and is counted, but is not
  // remembered, so reapply_states cannot bring it back.
  check_res(device().set_render_state(state, value));
  if (state < render_state_slots) m_render_states[state] = value;
  ++m_statistics[stat_render_states];
}

void Device::set_texture_stage_state(std::uint32_t stage, d3d9::texture_stage_state type,
                                     std::uint32_t value) {
  check_res(device().set_texture_stage_state(stage, type, value));
  if (stage < max_stages && type < stage_state_slots) m_stage_states[stage][type] = value;
  ++m_statistics[stat_stage_states];
}

void Device::set_sampler_state(std::uint32_t sampler, d3d9::sampler_state type,
                               std::uint32_t value) {
  check_res(device().set_sampler_state(sampler, type, value));
  if (sampler < max_stages && type < sampler_state_slots) m_sampler_states[sampler][type] = value;
  ++m_statistics[stat_sampler_states];
}

void Device::set_texture(std::uint32_t stage, d3d9::texture* texture) {
  check_res(device().set_texture(stage, texture));
  // Keeps the bare pointer without taking a reference here. The texture has to outlive its place
  // in the cache, because update_texture_vals and reapply_states hand it to the device again.
  if (stage < max_stages) m_textures[stage] = texture;
  ++m_statistics[stat_textures];
}

// Filtered and plain setters.

void Device::set_stream_source(std::uint32_t stream, d3d9::vertex_buffer* buffer,
                               std::uint32_t stride, std::uint32_t offset) {
  // The call is dropped only if buffer, stride and offset all match the cache. A stream at or
  // above max_streams has no cache entry and always goes to the device.
  if (stream < max_streams) {
    const StreamSource& cached = m_streams[stream];
    if (cached.buffer == buffer && cached.stride == stride && cached.offset == offset) return;
  }
  apply_stream_source(stream, buffer, stride, offset);
}

// Visits only the streams whose bit is set in m_streams_set. Passing null and zeros through
// apply_stream_source clears each bit on the way, so a second call straight afterwards returns at
// once.
void Device::unbind_stream_sources() {
  if (m_streams_set == 0) return;
  const std::uint32_t streams = caps_streams();
  for (std::uint32_t i = 0; i < streams; ++i)
    if (m_streams_set & (1u << i)) apply_stream_source(i, nullptr, 0, 0);
}

// Performs the change without the comparison made in set_stream_source. The device call takes
// offset before stride, the reverse of this method's parameters.
void Device::apply_stream_source(std::uint32_t stream, d3d9::vertex_buffer* buffer,
                                 std::uint32_t stride, std::uint32_t offset) {
  check_res(device().set_stream_source(stream, buffer, offset, stride));
  if (stream < max_streams) {
    m_streams[stream] = StreamSource{buffer, stride, offset};
    // The bit means that some part of the binding is nonzero, not just the buffer. With streams 0
    // and 2 bound the mask is 5, and unbinding stream 0 leaves 4.
    if (buffer || stride || offset)
      m_streams_set |= 1u << stream;
    else
      m_streams_set &= ~(1u << stream);
  }
  ++m_statistics[stat_stream_sources];
}

void Device::set_transform(std::uint32_t state, const d3d9::matrix& matrix) {
  check_res(device().set_transform(state, &matrix));
  const int slot = transform_slot(state);
  if (slot >= 0) m_transforms[slot] = matrix;
}

void Device::set_transform(std::uint32_t state, const Kiln::Matrix4& matrix) {
  set_transform(state, to_matrix(matrix));
}

// Returns a pointer into the cache, so a later set_transform for the same state changes what it
// points to. A state without a slot gives null.
const d3d9::matrix* Device::transform(std::uint32_t state) const {
  const int slot = transform_slot(state);
  return slot >= 0 ? &m_transforms[slot] : nullptr;
}

void Device::set_viewport(const d3d9::viewport& viewport) {
  check_res(device().set_viewport(&viewport));
  // Only the rectangle is cached; the depth range goes to the device alone, and get_viewport asks
  // the device for the full viewport.
  m_viewport.x = viewport.x;
  m_viewport.y = viewport.y;
  m_viewport.width = viewport.width;
  m_viewport.height = viewport.height;
}

void Device::get_viewport(d3d9::viewport& viewport) { check_res(device().get_viewport(&viewport)); }

void Device::set_scissor_rect(std::int32_t left, std::int32_t top, std::int32_t right,
                              std::int32_t bottom) {
  if (m_scissor.left == left && m_scissor.top == top && m_scissor.right == right &&
      m_scissor.bottom == bottom)
    return;
  const d3d9::rect r{left, top, right, bottom};
  check_res(device().set_scissor_rect(&r));
  m_scissor = r;
}

void Device::set_fvf(std::uint32_t fvf) {
  check_res(device().set_fvf(fvf));
  m_fvf = fvf;
}

void Device::set_pixel_shader(d3d9::pixel_shader* shader, std::uint32_t version) {
  check_res(device().set_pixel_shader(shader));
  m_pixel_shader = shader;
  m_pixel_shader_version = version;
}

// Kinds that do not process vertices in hardware, or a device without a capability record, get a
// fixed version instead of the reported one. Callers compare the result with the version a shader
// needs.
std::uint32_t Device::hw_vertex_shader_version() const {
  if (m_kind == kind_ref || m_kind == kind_hal_software_vp || !m_device_caps) return 0xFFFE0000u;
  return m_device_caps->m_caps.vertex_shader_version;
}

void Device::set_vertex_shader(d3d9::vertex_shader* shader, std::uint32_t version) {
  // Only the mixed kind can switch between hardware and software vertex processing while running.
  // Software is needed when the shader's version is above the hardware's; version 0 is never above
  // it, so it selects hardware. The switch comes before the shader is set, and the cached states
  // are sent again after it.
  if (m_kind == kind_hal_mixed_vp) {
    const bool software = device().get_software_vertex_processing();
    const bool needed = hw_vertex_shader_version() < version;
    if (software != needed) {
      check_res(device().set_software_vertex_processing(needed));
      reapply_states();
    }
  }
  m_vertex_shader = shader;
  m_vertex_shader_version = version;
  check_res(device().set_vertex_shader(shader));
}

// Render targets.

void Device::set_render_target(d3d9::surface* target, d3d9::surface* depth) {
  check_res(device().set_render_target(0, target));
  check_res(device().set_depth_stencil_surface(depth));
  // With no depth surface, depth test and depth writes are turned off through the caching setter.
  // Nothing turns them on again when a depth surface is bound later, so the caller must do that.
  if (!depth) {
    if (m_render_states[d3d9::rs_zenable] != 0) set_render_state(d3d9::rs_zenable, 0);
    if (m_render_states[d3d9::rs_zwrite_enable] != 0) set_render_state(d3d9::rs_zwrite_enable, 0);
  }
}

void Device::set_render_target(Surface* target, Surface* depth) {
  set_render_target(target ? target->d3d_surface() : nullptr,
                    depth ? depth->d3d_surface() : nullptr);
}

SurfacePtr Device::get_render_target(std::uint32_t index) {
  d3d9::surface* surface = nullptr;
  device().get_render_target(index, &surface);
  return std::make_shared<Surface>(surface);
}

// The returned pointer is never null itself, even when no depth surface is bound; the Surface then
// wraps a null pointer. Test the wrapped surface, not the shared pointer.
SurfacePtr Device::get_depth_stencil_surface() {
  d3d9::surface* surface = nullptr;
  device().get_depth_stencil_surface(&surface);
  return std::make_shared<Surface>(surface);
}

// Scenes and drawing.

void Device::clear(std::uint32_t count, const d3d9::clear_rect* rects, std::uint32_t flags,
                   std::uint32_t color, std::uint32_t stencil, float z) {
  std::vector<d3d9::clear_rect> copy;
  if (rects) copy.assign(rects, rects + count);
  // Direct3D 9 wants a null rectangle pointer when the count is 0, so a non-null rects with count
  // 0 is passed on as null. The device takes z before stencil, unlike this method.
  check_res(
      device().clear(count, count != 0 && rects ? copy.data() : nullptr, flags, color, z, stencil));
}

void Device::begin_scene() {
  // The counters cover one scene: they start from zero here and can be read until the next
  // begin_scene.
  m_statistics.fill(0);
  m_in_scene = true;
  check_res(device().begin_scene());
}

void Device::end_scene() {
  check_res(device().end_scene());
  m_in_scene = false;
}

void Device::draw_primitive(d3d9::primitive_type type, std::uint32_t start_vertex,
                            std::uint32_t primitive_count) {
  check_res(device().draw_primitive(type, start_vertex, primitive_count));
  if (is_triangle_type(type)) m_statistics[stat_triangles] += primitive_count;
  ++m_statistics[stat_draw_calls];
}

void Device::draw_primitive_up(d3d9::primitive_type type, std::uint32_t primitive_count,
                               const void* vertices, std::uint32_t stride) {
  check_res(device().draw_primitive_up(type, primitive_count, vertices, stride));
  if (is_triangle_type(type)) m_statistics[stat_triangles] += primitive_count;
  ++m_statistics[stat_draw_calls];
  // Direct3D 9 drops the binding of stream 0 after drawing from user memory. Clearing the streams
  // here brings the cache back in line; otherwise set_stream_source could find the old buffer in
  // the cache and skip a bind that is needed.
  unbind_stream_sources();
}

void Device::set_palette_entries(std::uint32_t slot, const d3d9::palette_entry* entries) {
  check_res(device().set_palette_entries(slot, entries));
}

void Device::set_current_texture_palette(std::uint32_t slot) {
  check_res(device().set_current_texture_palette(slot));
}

// Whole caches.

void Device::update_render_state_vals() {
  // Calls the device directly, so neither the cache nor the statistics change. The list of
  // defaults supplies only the state numbers; the values come from m_render_states, and each
  // number must be below render_state_slots.
  for (const d3d9::state_value& v : d3d9::render_state_defaults())
    check_res(device().set_render_state(static_cast<d3d9::render_state>(v.state),
                                        m_render_states[v.state]));
}

void Device::update_texture_stage_state_vals() {
  for (std::uint32_t stage = 0; stage < caps_stages(); ++stage) {
    for (d3d9::texture_stage_state type : d3d9::texture_stage_states())
      check_res(device().set_texture_stage_state(stage, type, m_stage_states[stage][type]));
    for (d3d9::sampler_state type : d3d9::sampler_states())
      check_res(device().set_sampler_state(stage, type, m_sampler_states[stage][type]));
  }
}

void Device::update_texture_vals() {
  for (std::uint32_t stage = 0; stage < caps_stages(); ++stage)
    check_res(device().set_texture(stage, m_textures[stage]));
}

// Goes through the public setters, so unlike the update_ methods it adds to the statistics. Since
// it ends by unbinding the streams, vertex buffers must be set again before the next draw from
// them.
void Device::reapply_states() {
  const std::uint32_t stages = caps_stages();
  for (std::uint32_t stage = 0; stage < stages; ++stage) {
    for (d3d9::texture_stage_state type : d3d9::texture_stage_states())
      set_texture_stage_state(stage, type, m_stage_states[stage][type]);
    for (d3d9::sampler_state type : d3d9::sampler_states())
      set_sampler_state(stage, type, m_sampler_states[stage][type]);
  }
  for (std::uint32_t stage = 0; stage < stages; ++stage) set_texture(stage, m_textures[stage]);
  for (const d3d9::state_value& v : d3d9::render_state_defaults())
    set_render_state(static_cast<d3d9::render_state>(v.state), m_render_states[v.state]);
  unbind_stream_sources();
}

}  // namespace talvo::g::d3d
