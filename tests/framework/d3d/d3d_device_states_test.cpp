// The device's state caches, setters, drawing calls and statistics.

#include <array>
#include <cstring>

#include "framework/d3d/VertexBuffer.h"
#include "support/framework/d3d/d3d_device_fixture.h"

namespace d3d_device_states_test {

using namespace d3d_test;

namespace {

using namespace talvo::g::d3d;

// A screen-space vertex with a colour (D3DFVF_XYZRHW | D3DFVF_DIFFUSE).
struct ColorVertex {
  // Order and types must match color_fvf: Direct3D reads four floats of position and then the
  // colour, 20 bytes in all, and sizeof(ColorVertex) is passed as the stride. Change both
  // together.
  float x, y, z, rhw;
  std::uint32_t color;
};
constexpr std::uint32_t color_fvf = d3d9::fvf_xyzrhw | d3d9::fvf_diffuse;

// An 8 x 8 square as two triangles that share the diagonal from (8, 0) to (0, 8). The six vertices
// are also enough for the other primitives drawn below, such as a strip of two triangles, which
// reads four.
std::array<ColorVertex, 6> two_triangles() {
  return {{{0, 0, 0, 1, 0xFFFFFFFF},
           {8, 0, 0, 1, 0xFFFFFFFF},
           {0, 8, 0, 1, 0xFFFFFFFF},
           {8, 0, 0, 1, 0xFFFFFFFF},
           {8, 8, 0, 1, 0xFFFFFFFF},
           {0, 8, 0, 1, 0xFFFFFFFF}}};
}

TEST_F(DeviceTest, BeginSceneClearsTheCounters) {
  Device& device = create_device();
  device.set_texture_stage_state(0, d3d9::tss_color_op, d3d9::top_select_arg1);
  device.set_sampler_state(0, d3d9::samp_mag_filter, d3d9::texf_linear);
  // Makes sure that a counter is above zero before begin_scene, or the check for zeros would prove
  // nothing.
  EXPECT_EQ(device.statistic(stat_stage_states), 1u);

  device.begin_scene();
  EXPECT_TRUE(device.in_scene());
  for (std::uint32_t value : device.statistics()) EXPECT_EQ(value, 0u);
  device.set_render_state(d3d9::rs_lighting, 0);
  device.set_render_state(d3d9::rs_cull_mode, d3d9::cull_none);
  device.set_render_state(d3d9::rs_cull_mode, d3d9::cull_none);
  // The second cull_none changes nothing and is still counted, so render states are not filtered
  // against the cache.
  EXPECT_EQ(device.statistic(stat_render_states), 3u) << "every call counts and reaches Direct3D";
  device.end_scene();
  EXPECT_FALSE(device.in_scene());
}

TEST_F(DeviceTest, CountingSettersUpdateTheirCaches) {
  Device& device = create_device();
  // Starts a fresh log; calls() counts only what reached Direct3D after the latest record().
  record();
  device.set_render_state(d3d9::rs_src_blend, d3d9::blend_src_alpha);
  // Stage 2, sampler 3 and texture 4 differ on purpose, so an index used in the wrong cache would
  // show.
  device.set_texture_stage_state(2, d3d9::tss_alpha_op, d3d9::top_modulate);
  device.set_sampler_state(3, d3d9::samp_address_u, d3d9::taddress_clamp);
  d3d9::texture* texture =
      device.create_direct3d_texture(4, 4, d3d9::fmt_a8r8g8b8, 1, 0, d3d9::pool_managed);
  device.set_texture(4, texture);

  EXPECT_EQ(device.render_state(d3d9::rs_src_blend), d3d9::blend_src_alpha);
  EXPECT_EQ(device.texture_stage_state(2, d3d9::tss_alpha_op), d3d9::top_modulate);
  EXPECT_EQ(device.sampler_state(3, d3d9::samp_address_u), d3d9::taddress_clamp);
  EXPECT_EQ(device.texture(4), texture);
  // No scene has begun to clear the counters, so a value of exactly 1 also shows that creating the
  // device leaves them at zero.
  EXPECT_EQ(device.statistic(stat_render_states), 1u);
  EXPECT_EQ(device.statistic(stat_stage_states), 1u);
  EXPECT_EQ(device.statistic(stat_sampler_states), 1u);
  EXPECT_EQ(device.statistic(stat_textures), 1u);
  EXPECT_EQ(calls("set_sampler_state", {3, d3d9::samp_address_u, d3d9::taddress_clamp}), 1u);
  // Unbind first: the device's cache would otherwise keep a pointer to the texture after its
  // release.
  device.set_texture(4, nullptr);
  texture->release();
}

TEST_F(DeviceTest, FailingSetterThrowsAndLeavesCacheAndCounter) {
  Device& device = create_device();
  // State 5 is not a render state of Direct3D 9.
  const auto not_a_state = static_cast<d3d9::render_state>(5);
  EXPECT_THROW(device.set_render_state(not_a_state, 1), ExcD3d);
  // The cache is written only after Direct3D has accepted the call, so a refused state leaves both
  // the cached value and the counter as they were.
  EXPECT_EQ(device.render_state(5), 0u);
  EXPECT_EQ(device.statistic(stat_render_states), 0u);
  // A lost device is not an error.
  d3d9::fail_next("clear", d3d9::err_device_lost);
  EXPECT_NO_THROW(device.clear(0, nullptr, d3d9::clear_target, 0, 0, 1.0f));
}

TEST_F(DeviceTest, DrawCallsCountDrawsAndTrianglePrimitives) {
  Device& device = create_device();
  device.set_fvf(color_fvf);
  const auto vertices = two_triangles();

  device.begin_scene();
  // One line reads two of the six vertices. It counts as a draw but adds nothing to the triangles.
  device.draw_primitive_up(d3d9::pt_line_list, 1, vertices.data(), sizeof(ColorVertex));
  EXPECT_EQ(device.statistic(stat_draw_calls), 1u);
  EXPECT_EQ(device.statistic(stat_triangles), 0u) << "lines are not triangles";
  device.draw_primitive_up(d3d9::pt_triangle_list, 2, vertices.data(), sizeof(ColorVertex));
  device.draw_primitive_up(d3d9::pt_triangle_strip, 2, vertices.data(), sizeof(ColorVertex));
  device.draw_primitive_up(d3d9::pt_triangle_fan, 1, vertices.data(), sizeof(ColorVertex));

  VertexBuffer buffer(&device);
  buffer.init(sizeof(vertices), 0, d3d9::pool_managed);
  std::memcpy(buffer.lock(0, 0, 0), vertices.data(), sizeof(vertices));
  buffer.unlock();
  // Binding has to follow the draws from memory, because each of those unbinds the streams.
  buffer.bind(sizeof(ColorVertex), 0);
  device.draw_primitive(d3d9::pt_triangle_list, 0, 2);
  device.draw_primitive(d3d9::pt_point_list, 0, 6);
  // Four draws from memory and two from the buffer make 6. Triangles are 2 + 2 + 1 from memory and
  // 2 from the buffer, 7 in all; the line and the points add none.
  EXPECT_EQ(device.statistic(stat_draw_calls), 6u);
  EXPECT_EQ(device.statistic(stat_triangles), 7u);
  device.end_scene();
}

TEST_F(DeviceTest, DrawFromMemoryUnbindsTheStreams) {
  Device& device = create_device();
  device.set_fvf(color_fvf);
  VertexBuffer buffer(&device);
  buffer.init(256, 0, d3d9::pool_managed);
  buffer.bind(sizeof(ColorVertex), 0);
  ASSERT_EQ(device.stream_source(0).buffer, buffer.d3d_buffer());

  // Started after bind(), so that the binding call itself is not among those counted below.
  record();
  const auto vertices = two_triangles();
  device.begin_scene();
  device.draw_primitive_up(d3d9::pt_triangle_list, 2, vertices.data(), sizeof(ColorVertex));
  device.end_scene();
  // Direct3D 9 clears stream 0 itself when drawing from memory. If the cache kept the old buffer,
  // a later bind of the same one would be filtered out and the draw would have no data.
  EXPECT_EQ(device.stream_source(0).buffer, nullptr);
  EXPECT_EQ(calls("set_stream_source"), 1u) << "only the bound stream differs from null";
  EXPECT_EQ(calls("set_stream_source", {0, 0, 0, 0}), 1u);
}

TEST_F(DeviceTest, StreamSourceIsSentOnlyWhenItChanges) {
  Device& device = create_device();
  VertexBuffer buffer(&device);
  buffer.init(256, 0, d3d9::pool_managed);
  buffer.restore_video_mem();
  record();
  // The wrapper takes stride 20 before offset 40; the log below shows them swapped, as Direct3D
  // expects them.
  device.set_stream_source(0, buffer.d3d_buffer(), 20, 40);
  device.set_stream_source(0, buffer.d3d_buffer(), 20, 40);
  EXPECT_EQ(calls("set_stream_source"), 1u);
  // Direct3D takes the offset before the stride.
  EXPECT_EQ(calls("set_stream_source",
                  {0, reinterpret_cast<std::uintptr_t>(buffer.d3d_buffer()), 40, 20}),
            1u);
  // Unlike render states, a repeated stream source is neither sent nor counted.
  EXPECT_EQ(device.statistic(stat_stream_sources), 1u);
  // The buffer and offset stay the same; a new stride alone is enough to send the call again.
  device.set_stream_source(0, buffer.d3d_buffer(), 24, 40);
  EXPECT_EQ(calls("set_stream_source"), 2u);
  EXPECT_EQ(device.stream_source(0).stride, 24u);
  EXPECT_EQ(device.stream_source(0).offset, 40u);
}

TEST_F(DeviceTest, RenderTargetWithoutDepthSwitchesDepthOffOnce) {
  Device& device = create_device();
  SurfacePtr target = device.get_render_target(0);
  ASSERT_NE(target->d3d_surface(), nullptr);
  EXPECT_EQ(target->width(), 640);
  EXPECT_EQ(target->height(), 480);
  EXPECT_EQ(target->d3d_format(), d3d9::fmt_x8r8g8b8);
  EXPECT_EQ(target->format().id(), talvo::g::fmt_rgbx8888);
  SurfacePtr depth = device.get_depth_stencil_surface();
  EXPECT_EQ(depth->d3d_surface(), nullptr) << "the device has no depth buffer";

  record();
  // The depth object exists but wraps a null surface, and that must count as having no depth, just
  // like the null pointer passed further down.
  device.set_render_target(target.get(), depth.get());
  EXPECT_EQ(calls("set_render_state", {d3d9::rs_zenable, 0}), 1u);
  EXPECT_EQ(calls("set_render_state", {d3d9::rs_zwrite_enable, 0}), 1u);
  EXPECT_EQ(device.render_state(d3d9::rs_zenable), 0u);

  record();
  device.set_render_target(target.get(), nullptr);
  // The target is unchanged and still sent again: only the two depth states are filtered here.
  EXPECT_EQ(calls("set_render_target"), 1u);
  EXPECT_EQ(calls("set_depth_stencil_surface"), 1u);
  EXPECT_EQ(calls("set_render_state"), 0u) << "depth is already off in the cache";
}

TEST_F(DeviceTest, OnlyTheMainTransformsAreCached) {
  Device& device = create_device();
  d3d9::matrix m = d3d9::matrix::identity();
  m.m[3][0] = 5.0f;
  record();
  // A world matrix other than the first reaches Direct3D but has no place in the cache.
  device.set_transform(d3d9::ts_world + 1, m);
  EXPECT_EQ(calls("set_transform", {d3d9::ts_world + 1}), 1u);
  // transform() gives null for a state that is not cached, so callers must check before they read.
  EXPECT_EQ(device.transform(d3d9::ts_world + 1), nullptr);
  // The neighbouring world matrix stays identity; the uncached one must not spill into its slot.
  EXPECT_EQ(*device.transform(d3d9::ts_world), d3d9::matrix::identity());

  Kiln::Matrix4 view = Kiln::Matrix4::Identity();
  view.m[3][1] = 7.0f;
  // The cached states: view, projection, the first world matrix, and both ends of the texture
  // range, 0 and 7.
  for (std::uint32_t state : {std::uint32_t(d3d9::ts_view), std::uint32_t(d3d9::ts_projection),
                              std::uint32_t(d3d9::ts_world), std::uint32_t(d3d9::ts_texture0),
                              std::uint32_t(d3d9::ts_texture7)}) {
    device.set_transform(state, view);
    ASSERT_NE(device.transform(state), nullptr) << state;
    EXPECT_EQ(device.transform(state)->m[3][1], 7.0f) << state;
  }
  // Texture matrix 1 has a slot too, but was never set. Its 0 shows that writing its neighbours
  // left it alone.
  EXPECT_EQ(device.transform(d3d9::ts_texture0 + 1)->m[3][1], 0.0f);
}

TEST_F(DeviceTest, ScissorIsFilteredViewportIsCached) {
  Device& device = create_device();
  record();
  // The cached rectangle starts as all zeros, so even the first call is dropped when it asks for
  // that.
  device.set_scissor_rect(0, 0, 0, 0);
  EXPECT_EQ(calls("set_scissor_rect"), 0u) << "equal to the cache";
  device.set_scissor_rect(1, 2, 30, 40);
  device.set_scissor_rect(1, 2, 30, 40);
  EXPECT_EQ(calls("set_scissor_rect"), 1u);

  d3d9::viewport viewport{10, 20, 100, 200, 0.0f, 1.0f};
  device.set_viewport(viewport);
  EXPECT_EQ(device.cached_viewport().x, 10u);
  EXPECT_EQ(device.cached_viewport().height, 200u);
  d3d9::viewport read;
  device.get_viewport(read);
  EXPECT_EQ(read.width, 100u);
}

TEST_F(DeviceTest, ClearSendsACopyOfTheRectangles) {
  Device& device = create_device();
  record();
  const d3d9::clear_rect rects[2] = {{0, 0, 4, 4}, {8, 8, 16, 16}};
  device.clear(2, rects, d3d9::clear_target, 0xFF00FF00, 0, 1.0f);
  device.clear(0, nullptr, d3d9::clear_target, 0xFF0000FF, 0, 1.0f);
  EXPECT_EQ(calls("clear", {2, d3d9::clear_target, 0xFF00FF00}), 1u);
  EXPECT_EQ(calls("clear", {0, d3d9::clear_target, 0xFF0000FF}), 1u);
  // create_device() makes a device without a depth buffer here, and Direct3D refuses to clear one
  // that is not there.
  EXPECT_THROW(device.clear(0, nullptr, d3d9::clear_zbuffer, 0, 0, 1.0f), ExcD3d)
      << "no depth buffer";
}

TEST_F(DeviceTest, MixedDeviceSwitchesVertexProcessingByShaderVersion) {
  d3d9::machine m = d3d9::machine::standard();
  // The hardware is limited to version 1.1, so a 2.0 shader needs software processing. This has to
  // be configured before the device is created from the machine.
  m.adapters[0].hal.device_caps.vertex_shader_version = d3d9::vs_version(1, 1);
  d3d9::configure(m);
  Device& device = create_device();
  ASSERT_EQ(device.kind(), kind_hal_mixed_vp);
  EXPECT_EQ(device.hw_vertex_shader_version(), d3d9::vs_version(1, 1));

  record();
  // The shader is null: the version argument alone decides whether the mode switches.
  device.set_vertex_shader(nullptr, d3d9::vs_version(2, 0));
  EXPECT_EQ(calls("set_software_vertex_processing", {1}), 1u);
  EXPECT_TRUE(device.d3d_device()->get_software_vertex_processing());
  // Every cached state is sent again through the counting setters.
  EXPECT_EQ(calls("set_texture_stage_state"), 8u * 18u);
  // 8 samplers with 13 states each, 104 calls.
  EXPECT_EQ(calls("set_sampler_state"), 8u * 13u);
  EXPECT_EQ(calls("set_texture"), 8u);
  EXPECT_EQ(calls("set_render_state"), 103u);
  // The states sent again are counted like any others, so a switch of vertex processing raises the
  // scene's statistics by far more than the caller's own calls.
  EXPECT_EQ(device.statistic(stat_render_states), 103u);
  EXPECT_EQ(calls("set_vertex_shader"), 1u);
  EXPECT_EQ(device.vertex_shader_version(), d3d9::vs_version(2, 0));

  record();
  device.set_vertex_shader(nullptr, d3d9::vs_version(2, 0));
  // The resend of all states is costly, so it must happen only when the mode really changes, not
  // for every 2.0 shader.
  EXPECT_EQ(calls("set_software_vertex_processing"), 0u) << "already in software";
  EXPECT_EQ(calls("set_render_state"), 0u);

  // Version 1.1 fits the hardware again, so the device goes back; the switch works in both
  // directions.
  device.set_vertex_shader(nullptr, d3d9::vs_version(1, 1));
  EXPECT_EQ(calls("set_software_vertex_processing", {0}), 1u);
  EXPECT_FALSE(device.d3d_device()->get_software_vertex_processing());
}

TEST_F(DeviceTest, SoftwareAndReferenceDevicesReportNoHardwareShaders) {
  // Requirement 4 selects the reference device, as in the table of the device mode tests.
  Device& device = create_device(false, 4);
  EXPECT_EQ(device.kind(), kind_ref);
  EXPECT_EQ(device.hw_vertex_shader_version(), 0xFFFE0000u);
  record();
  device.set_vertex_shader(nullptr, d3d9::vs_version(3, 0));
  // The kind is checked first, so on this device even the current processing mode is not asked
  // for, whatever the shader version.
  EXPECT_EQ(calls("get_software_vertex_processing"), 0u) << "only a mixed device switches";
}

}  // namespace

}  // namespace d3d_device_states_test
