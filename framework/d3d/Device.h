#pragma once

// The device of the Direct3D wrapper: one Direct3D device with its
// lifecycle (creation, present, loss, restore, release), the registry of
// device resources, the palette store, the pool of shared dynamic vertex
// buffers, and copies of every state it sets, so that the whole state can be
// sent again after creation, a reset or a switch of vertex processing.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "framework/d3d/D3d.h"
#include "framework/d3d/DeviceMode.h"
#include "framework/d3d/Matrix4.h"
#include "framework/d3d/Surface.h"
#include "platform/d3d9/states.h"

namespace talvo::g::d3d {

class Font;
class Resource;
class ShadersDictionary;
class ShadersProcessor;
class VertexBuffer;

// 256 palette entries of one palette slot.
using PaletteStore = std::array<d3d9::palette_entry, 256>;

// What the device shares with its resources; it outlives the device while
// resources hold on to it.
struct DeviceData {
  // The one device lock: guards the resource registry, the palette table and
  // the buffer lists, so that resources may be released on other threads.
  std::recursive_mutex lock;
  // Registered resources, in attach order (not owned).
  std::vector<Resource*> resources;
  std::vector<std::shared_ptr<VertexBuffer>> shared_vertex_buffers;
  std::vector<std::shared_ptr<Resource>> shared_index_buffers;
  std::vector<std::shared_ptr<VertexBuffer>> shared_dynamic_vertex_buffers;
  std::vector<std::shared_ptr<Resource>> shared_dynamic_index_buffers;
  // One bit per palette slot, set while the slot is in use.
  std::vector<bool> palette_slots;
  // One store per slot; null after the device was freed.
  std::vector<std::unique_ptr<PaletteStore>> palette_stores;
  // No slot below this one is free.
  std::size_t palette_free_hint = 0;
  std::function<void()> free_video_mem_handler;

  // Frees a palette slot; its store is kept.
  void release_palette_slot(std::uint32_t slot);
};

// Statistics counters, cleared by begin_scene.
enum Statistic : std::size_t {
  stat_triangles = 0,  // primitives of triangle draws
  stat_unused_1 = 1,
  stat_unused_2 = 2,
  stat_render_states = 3,   // set_render_state calls
  stat_stage_states = 4,    // set_texture_stage_state calls
  stat_sampler_states = 5,  // set_sampler_state calls
  stat_textures = 6,        // set_texture calls
  stat_draw_calls = 7,      // draw_primitive and draw_primitive_up calls
  stat_stream_sources = 8,  // stream-source changes sent
  stat_count = 9,
};

struct StreamSource {
  d3d9::vertex_buffer* buffer = nullptr;
  std::uint32_t stride = 0;
  std::uint32_t offset = 0;
};

class Device {
 public:
  static constexpr std::uint32_t max_stages = 8;
  static constexpr std::uint32_t stage_state_slots = 48;
  static constexpr std::uint32_t sampler_state_slots = 16;
  static constexpr std::uint32_t render_state_slots = 256;
  static constexpr std::uint32_t max_streams = 16;
  static constexpr std::uint32_t transform_slots = 16;
  static constexpr std::uint32_t max_palette_slots = 16384;
  // Dynamic vertex buffers hold at least this many vertices.
  static constexpr std::uint32_t min_dynamic_vertices = 10000;

  Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  // Runs free.
  virtual ~Device();

  // Lifecycle.

  // Creates the Direct3D device for a mode made by DeviceMode::create on the
  // current capability tree (tried twice) and sends every cache to it.
  void create(const DeviceMode& mode);
  // Presents; a lost device is detected here and restored once it can be.
  void present(const d3d9::rect* source = nullptr, const d3d9::rect* dest = nullptr,
               d3d9::window_handle override_window = nullptr);
  // Resets a lost device; returns D3DERR_DEVICELOST while it cannot be
  // reset yet.
  HResult restore();
  // Unbinds everything and releases the default-pool memory of every
  // resource.
  void free_all_video_mem();
  // Releases the Direct3D device and everything attached to it.
  void free();
  void set_free_video_mem_handler(std::function<void()> handler);

  // Palettes: the slot used for 256 entries; pal_remove frees a slot.
  std::uint32_t pal_add(const d3d9::palette_entry* entries);
  void pal_remove(std::uint32_t slot);

  // A shared dynamic write-only buffer of at least max(count, 10000)
  // vertices of stride bytes; it stays owned by the device.
  VertexBuffer* get_dynamic_vertex_buffer(std::uint32_t fvf, std::uint32_t stride,
                                          std::uint32_t count, std::uint32_t usage);

  void update_pixel_aspect();

  // Resource registry (called by Resource).
  void add_resource(Resource* resource);
  void remove_resource(Resource* resource);

  // Releases a Direct3D object under the device lock; safe on any thread.
  void release_object(d3d9::object* object);

  // Formats and textures.

  // Builds the substitution maps of the back buffer the device was made with.
  void update_pel_equs();
  // The accepted substitute of a plain 2-D texture format.
  D3dFormat find_texture_format(D3dFormat requested, std::uint32_t usage);
  // Fits a texture size to the device's size rules.
  void adjust_texture_size(std::uint32_t& width, std::uint32_t& height) const;
  // The logged CreateTexture; a failure throws ExcD3d, and so does a lost
  // device that made no texture.
  d3d9::texture* create_direct3d_texture(std::uint32_t width, std::uint32_t height,
                                         D3dFormat format, std::uint32_t levels,
                                         std::uint32_t usage, d3d9::pool pool);
  // The same for callers that treat a failure as a result (the draw path):
  // null instead of an exception, with the failing result in *result.
  d3d9::texture* create_direct3d_texture(std::nothrow_t, std::uint32_t width, std::uint32_t height,
                                         D3dFormat format, std::uint32_t levels,
                                         std::uint32_t usage, d3d9::pool pool,
                                         HResult* result = nullptr) noexcept;
  // The logged CreateVertexBuffer.
  d3d9::vertex_buffer* create_vertex_buffer(std::uint32_t length, std::uint32_t usage,
                                            std::uint32_t fvf, d3d9::pool pool);

  // States. The counting setters always reach Direct3D.

  void set_render_state(d3d9::render_state state, std::uint32_t value);
  void set_texture_stage_state(std::uint32_t stage, d3d9::texture_stage_state type,
                               std::uint32_t value);
  void set_sampler_state(std::uint32_t sampler, d3d9::sampler_state type, std::uint32_t value);
  void set_texture(std::uint32_t stage, d3d9::texture* texture);
  // Sent only when it differs from the cache.
  void set_stream_source(std::uint32_t stream, d3d9::vertex_buffer* buffer, std::uint32_t stride,
                         std::uint32_t offset);
  void apply_stream_source(std::uint32_t stream, d3d9::vertex_buffer* buffer, std::uint32_t stride,
                           std::uint32_t offset);
  // Cached for the view, projection, world and texture transforms.
  void set_transform(std::uint32_t state, const d3d9::matrix& matrix);
  void set_transform(std::uint32_t state, const Kiln::Matrix4& matrix);
  void set_viewport(const d3d9::viewport& viewport);
  void get_viewport(d3d9::viewport& viewport);
  // Sent only when it differs from the cache.
  void set_scissor_rect(std::int32_t left, std::int32_t top, std::int32_t right,
                        std::int32_t bottom);
  void set_fvf(std::uint32_t fvf);
  void set_pixel_shader(d3d9::pixel_shader* shader, std::uint32_t version);
  // On a mixed-processing device, switches to software vertex processing
  // when the hardware cannot run the shader's version (and back).
  void set_vertex_shader(d3d9::vertex_shader* shader, std::uint32_t version);
  std::uint32_t hw_vertex_shader_version() const;
  // Without a depth surface, depth testing and writing are switched off.
  void set_render_target(d3d9::surface* target, d3d9::surface* depth);
  void set_render_target(Surface* target, Surface* depth);
  SurfacePtr get_render_target(std::uint32_t index);
  SurfacePtr get_depth_stencil_surface();
  void clear(std::uint32_t count, const d3d9::clear_rect* rects, std::uint32_t flags,
             std::uint32_t color, std::uint32_t stencil, float z);
  void begin_scene();
  void end_scene();
  void draw_primitive(d3d9::primitive_type type, std::uint32_t start_vertex,
                      std::uint32_t primitive_count);
  void draw_primitive_up(d3d9::primitive_type type, std::uint32_t primitive_count,
                         const void* vertices, std::uint32_t stride);
  void set_palette_entries(std::uint32_t slot, const d3d9::palette_entry* entries);
  void set_current_texture_palette(std::uint32_t slot);

  // Whole caches sent again (not counted).
  void update_render_state_vals();
  void update_texture_stage_state_vals();
  void update_texture_vals();
  // Every cache sent again through the counting setters.
  void reapply_states();

  // Cached values.
  std::uint32_t render_state(std::uint32_t state) const { return m_render_states.at(state); }
  std::uint32_t texture_stage_state(std::uint32_t stage, std::uint32_t type) const {
    return m_stage_states.at(stage).at(type);
  }
  std::uint32_t sampler_state(std::uint32_t sampler, std::uint32_t type) const {
    return m_sampler_states.at(sampler).at(type);
  }
  d3d9::texture* texture(std::uint32_t stage) const { return m_textures.at(stage); }
  const StreamSource& stream_source(std::uint32_t stream) const { return m_streams.at(stream); }
  // The cached matrix of a transform state; null for a state without a slot.
  const d3d9::matrix* transform(std::uint32_t state) const;
  std::uint32_t fvf() const { return m_fvf; }
  d3d9::vertex_shader* vertex_shader() const { return m_vertex_shader; }
  std::uint32_t vertex_shader_version() const { return m_vertex_shader_version; }
  d3d9::pixel_shader* pixel_shader() const { return m_pixel_shader; }
  std::uint32_t pixel_shader_version() const { return m_pixel_shader_version; }
  const d3d9::viewport& cached_viewport() const { return m_viewport; }
  const d3d9::rect& scissor_rect() const { return m_scissor; }

  // State of the device.
  d3d9::device* d3d_device() const { return m_device_p; }
  const d3d9::present_parameters& present_params() const { return m_present_params; }
  d3d9::window_handle window() const { return m_window; }
  std::int32_t kind() const { return m_kind; }
  AdapterCaps* adapter_caps() const { return m_adapter_caps; }
  DeviceCaps* device_caps() const { return m_device_caps; }
  BackBufferCaps* back_buffer_caps() const { return m_back_buffer_caps; }
  Font* font() const { return m_font.get(); }
  bool in_scene() const { return m_in_scene; }
  bool lost() const { return m_lost != 0; }
  float display_aspect() const { return m_display_aspect; }
  void set_display_aspect(float aspect) { m_display_aspect = aspect; }
  float pixel_aspect() const { return m_pixel_aspect; }
  void set_aspect_fixed(bool fixed) { m_aspect_fixed = fixed ? 1 : 0; }
  const std::array<std::uint32_t, stat_count>& statistics() const { return m_statistics; }
  std::uint32_t statistic(Statistic s) const { return m_statistics[s]; }
  const std::shared_ptr<ShadersProcessor>& shaders_processor() const { return m_shaders_processor; }
  ShadersDictionary& shaders_dictionary() const { return *m_shaders_dictionary; }
  DeviceData& data() const { return *m_data; }
  const std::shared_ptr<DeviceData>& shared_data() const { return m_data; }
  std::recursive_mutex& lock() const { return m_data->lock; }

 private:
  struct Light {
    std::uint8_t enabled = 0;
    d3d9::light light;
  };

  // The Direct3D device; throws a logic error when none was created.
  d3d9::device& device() const;
  std::uint32_t caps_streams() const;
  std::uint32_t caps_stages() const;
  void reset_caches();
  void log_dynamic_summary();
  // set_stream_source(i, null, 0, 0) for every stream the device has.
  void unbind_stream_sources();

  std::array<std::uint32_t, stat_count> m_statistics{};
  std::shared_ptr<DeviceData> m_data;
  d3d9::device* m_device_p = nullptr;
  d3d9::present_parameters m_present_params;
  d3d9::window_handle m_window = nullptr;
  std::int32_t m_kind = kind_ref;
  std::uint32_t m_adapter = 0;
  AdapterCaps* m_adapter_caps = nullptr;
  DeviceCaps* m_device_caps = nullptr;
  BackBufferCaps* m_back_buffer_caps = nullptr;

  std::array<std::uint32_t, render_state_slots> m_render_states{};
  std::array<std::array<std::uint32_t, stage_state_slots>, max_stages> m_stage_states{};
  std::array<std::array<std::uint32_t, sampler_state_slots>, max_stages> m_sampler_states{};
  std::array<d3d9::texture*, max_stages> m_textures{};
  std::array<StreamSource, max_streams> m_streams{};
  // One bit per stream whose cached source is not empty.
  std::uint32_t m_streams_set = 0;
  std::array<d3d9::matrix, transform_slots> m_transforms{};
  d3d9::vertex_shader* m_vertex_shader = nullptr;
  std::uint32_t m_vertex_shader_version = 0;
  d3d9::pixel_shader* m_pixel_shader = nullptr;
  std::uint32_t m_pixel_shader_version = 0;
  std::uint32_t m_fvf = 0;
  d3d9::viewport m_viewport;
  d3d9::rect m_scissor;

  std::unique_ptr<Font> m_font;
  bool m_in_scene = false;
  float m_display_aspect = 4.0f / 3.0f;
  float m_pixel_aspect = 1.0f;
  std::uint8_t m_aspect_fixed = 0;
  std::shared_ptr<ShadersProcessor> m_shaders_processor;
  std::unique_ptr<ShadersDictionary> m_shaders_dictionary;
  std::array<Light, 8> m_lights{};
  std::vector<std::array<float, 4>> m_vertex_constants;
  std::vector<std::array<float, 4>> m_pixel_constants;
  std::uint8_t m_lost = 0;
};

}  // namespace talvo::g::d3d
