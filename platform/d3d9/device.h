// The software Direct3D 9 device: states, resources, scenes and draw calls,
// presentation, loss and reset. Draw calls are validated and journalled and
// then handed to the rasteriser set on the device: a new device draws with
// its own software pipeline (pipeline.h); without a rasteriser nothing is
// drawn.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/d3d9/machine.h"
#include "platform/d3d9/resources.h"
#include "platform/d3d9/states.h"
#include "platform/d3d9/types.h"

namespace platform::d3d9 {

class direct3d;

namespace detail {
class frame_repeat;
class frame_log;
struct logged_call;
} // namespace detail

struct stream_binding {
    vertex_buffer* buffer = nullptr;
    std::uint32_t offset = 0;
    std::uint32_t stride = 0;
};

// Everything a draw call depends on.
struct device_state {
    // Pixel samplers 0-15, the displacement-map sampler, four vertex samplers.
    static constexpr std::uint32_t sampler_slots = pixel_samplers + 1 + vertex_samplers;
    static constexpr std::uint32_t stream_slots = 16;
    // View, projection, eight texture transforms, 256 world matrices.
    static constexpr std::uint32_t transform_slots = 2 + 8 + 256;

    std::array<std::uint32_t, max_render_state + 1> render{};
    std::array<std::array<std::uint32_t, max_texture_stage_state + 1>, texture_stages> stage{};
    std::array<std::array<std::uint32_t, max_sampler_state + 1>, sampler_slots> sampler{};
    std::array<texture*, sampler_slots> textures{};
    std::array<stream_binding, stream_slots> streams{};
    std::array<matrix, transform_slots> transforms{};
    viewport view;
    rect scissor;
    std::uint32_t fvf = 0;
    bool software_vertex_processing = false;
    surface* render_target = nullptr;
    surface* depth_stencil = nullptr;
    std::uint32_t current_palette = 0xFFFF;
    bool in_scene = false;
    // Changes with every change of the state above except the texture
    // bindings (unique in the process); a rasteriser may keep what it made
    // of the state while it stays the same.
    std::uint64_t version = 0;

    // Slot of a sampler or texture stage number; -1 when there is none.
    static int sampler_slot(std::uint32_t sampler);
    // Slot of a transform state; -1 when there is none.
    static int transform_slot(std::uint32_t state);
};

// One validated draw call.
struct draw_call {
    primitive_type type = pt_triangle_list;
    std::uint32_t primitive_count = 0;
    // The first vertex of the call and the number of vertices it uses.
    const std::uint8_t* vertices = nullptr;
    std::uint32_t vertex_count = 0;
    std::uint32_t stride = 0;
    std::uint32_t fvf = 0;
    const device_state* state = nullptr;
    surface* render_target = nullptr;
    surface* depth_stencil = nullptr;
};

// Turns draw calls into pixels of the render target.
class rasterizer {
public:
    virtual ~rasterizer() = default;
    virtual void draw(const draw_call& call) = 0;
};

// Receives every presented back buffer (the window layer shows it).
class present_target {
public:
    virtual ~present_target() = default;
    virtual void present(const surface& back_buffer, window_handle window) = 0;
    // A frame equal to the one presented before: shown again only where the
    // target lost it (a window uncovered); targets that keep every frame
    // take it as a new one.
    virtual void present_unchanged(const surface& back_buffer, window_handle window) { present(back_buffer, window); }
};

// A presented back buffer as 0xAARRGGBB pixels.
struct frame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t(y) * width + x]; }
};

class device : public object {
public:
    // Frame and lifecycle.
    hresult test_cooperative_level();
    hresult reset(present_parameters* params);
    hresult present(const rect* source, const rect* dest, window_handle override_window, const void* dirty_region);
    hresult get_device_caps(caps* out);
    hresult get_direct3d(direct3d** out);
    hresult get_display_mode(std::uint32_t swap_chain, display_mode* out);

    // States.
    hresult set_render_state(render_state state, std::uint32_t value);
    hresult get_render_state(render_state state, std::uint32_t* value);
    hresult set_texture_stage_state(std::uint32_t stage, texture_stage_state type, std::uint32_t value);
    hresult get_texture_stage_state(std::uint32_t stage, texture_stage_state type, std::uint32_t* value);
    hresult set_sampler_state(std::uint32_t sampler, sampler_state type, std::uint32_t value);
    hresult get_sampler_state(std::uint32_t sampler, sampler_state type, std::uint32_t* value);
    hresult set_texture(std::uint32_t stage, texture* t);
    hresult get_texture(std::uint32_t stage, texture** out);
    hresult set_stream_source(std::uint32_t stream, vertex_buffer* buffer, std::uint32_t offset, std::uint32_t stride);
    hresult get_stream_source(std::uint32_t stream, vertex_buffer** buffer, std::uint32_t* offset, std::uint32_t* stride);
    hresult set_transform(std::uint32_t state, const matrix* m);
    hresult get_transform(std::uint32_t state, matrix* out);
    hresult set_viewport(const viewport* vp);
    hresult get_viewport(viewport* out);
    hresult set_scissor_rect(const rect* r);
    hresult get_scissor_rect(rect* out);
    hresult set_fvf(std::uint32_t fvf);
    hresult get_fvf(std::uint32_t* out);
    hresult set_vertex_shader(vertex_shader* shader);
    hresult get_vertex_shader(vertex_shader** out);
    hresult set_pixel_shader(pixel_shader* shader);
    hresult get_pixel_shader(pixel_shader** out);
    hresult set_software_vertex_processing(bool software);
    bool get_software_vertex_processing();

    // Render targets.
    hresult set_render_target(std::uint32_t index, surface* target);
    hresult get_render_target(std::uint32_t index, surface** out);
    hresult set_depth_stencil_surface(surface* depth);
    hresult get_depth_stencil_surface(surface** out);
    hresult get_back_buffer(std::uint32_t swap_chain, std::uint32_t index, back_buffer_type type, surface** out);

    // Scenes and drawing.
    hresult clear(std::uint32_t count, const clear_rect* rects, std::uint32_t flags, std::uint32_t color, float z,
                  std::uint32_t stencil);
    hresult begin_scene();
    hresult end_scene();
    hresult draw_primitive(primitive_type type, std::uint32_t start_vertex, std::uint32_t primitive_count);
    hresult draw_primitive_up(primitive_type type, std::uint32_t primitive_count, const void* vertices,
                              std::uint32_t stride);

    // Resources.
    hresult create_texture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage, format fmt,
                           pool p, texture** out, void* shared_handle);
    hresult create_vertex_buffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, pool p, vertex_buffer** out,
                                 void* shared_handle);
    hresult create_offscreen_plain_surface(std::uint32_t width, std::uint32_t height, format fmt, pool p, surface** out,
                                           void* shared_handle);

    // Copies between surfaces.
    hresult stretch_rect(surface* source, const rect* source_rect, surface* dest, const rect* dest_rect,
                         texture_filter filter);
    hresult get_render_target_data(surface* render_target, surface* dest);
    hresult update_texture(texture* source, texture* dest);
    hresult update_surface(surface* source, const rect* source_rect, surface* dest, const point* dest_point);

    // Palettes.
    hresult set_palette_entries(std::uint32_t slot, const palette_entry* entries);
    hresult get_palette_entries(std::uint32_t slot, palette_entry* out);
    hresult set_current_texture_palette(std::uint32_t slot);
    hresult get_current_texture_palette(std::uint32_t* out);

    // Stand-in controls.
    // The device is lost: present reports it; the next `lost_checks` calls of
    // test_cooperative_level report it lost, later ones not reset, until a
    // reset succeeds.
    void simulate_loss(std::uint32_t lost_checks = 1);
    bool is_lost() const;
    // Null stops drawing; default_rasterizer() is the device's own.
    void set_rasterizer(rasterizer* r);
    rasterizer* default_rasterizer() const { return own_rasterizer_.get(); }
    void set_present_target(present_target* t);
    const device_state& state() const { return state_; }
    const present_parameters& parameters() const { return params_; }
    std::uint32_t behavior_flags() const { return behavior_; }
    device_type type() const { return type_; }
    std::uint32_t adapter() const { return adapter_; }
    // The back buffer as it was at the last successful present.
    frame last_presented() const;
    std::uint32_t present_count() const { return present_count_; }
    // False when the last present showed the same pixels as the one before.
    bool last_present_changed() const { return last_present_changed_; }
    // The caller knows that the back buffer holds the picture presented
    // last: the next present shows it as unchanged without comparing.
    void keep_back_buffer() { back_buffer_kept_ = true; }
    // A frame that makes the calls of the last still frame again is not
    // drawn: its present shows the picture as unchanged (on by default; it
    // works with the device's own rasteriser alone).
    void set_frame_repeat(bool on);
    // Presents that showed a repeated frame without drawing it.
    std::uint32_t repeated_presents() const;
    // Every call since the last present repeats the last still frame's, and
    // none of that frame's drawing calls is still to come: once the waiting
    // calls are drawn, every surface holds what that frame left in it.
    bool repeats_so_far() const;
    // Live default-pool textures and buffers created on this device.
    std::size_t default_pool_resources() const;
    // Takes the device's lock for the calling thread until end_hold: the
    // calls made meanwhile find it held, so a run of calls takes it once.
    // Holds nest; other threads' calls wait for the end.
    void hold_calls();
    void end_hold();

private:
    friend class direct3d;
    friend class surface;
    device(direct3d* owner, std::uint32_t adapter, device_type type, window_handle focus, std::uint32_t behavior,
           const present_parameters& params, const adapter_config& config, std::uint32_t pitch_alignment);
    ~device() override;

    enum class loss { none, lost, not_reset };

    void build_swap_chain();
    void release_swap_chain();
    void reset_states();
    void unbind_all();
    // Gives the state a new version.
    void state_changed();
    bool swap_chain_held() const;
    hresult validate_draw(primitive_type type, std::uint32_t primitive_count) const;
    void draw(const draw_call& call);
    void capture_frame();

    // Frames repeated without drawing (frame_repeat.h): the repeat logs a
    // call that changes a frame, after its checks and before it acts; true
    // when it is a drawing call that repeats and waits.
    bool log_call(const detail::logged_call& call, std::initializer_list<std::span<const std::uint8_t>> pieces);
    // log_call of a draw: its vertices and the fingerprints of the bound
    // textures.
    bool log_drawing(const detail::logged_call& call, const std::uint8_t* vertices);
    // log_call and apply of a call that changes states alone.
    void change(const detail::logged_call& call, std::span<const std::uint8_t> bytes = {});
    // The states a call changes, without references (what replays do).
    void apply(const detail::logged_call& call, const std::uint8_t* bytes);
    // What a drawing call does to the texels.
    void execute(const detail::logged_call& call, const std::uint8_t* bytes);
    void execute_clear(std::uint32_t count, const clear_rect* rects, std::uint32_t flags, std::uint32_t color, float z,
                       std::uint32_t stencil);
    // What the repeat draws of the calls it let wait: the calls of the log
    // from the states given, the device's own states taken back after.
    void replay(const detail::frame_log& calls, const device_state& from);
    // Texels used from outside the device's calls (the repeat hears of it).
    void texels_used(const surface& s, bool write);

    direct3d* d3d_;
    std::uint32_t adapter_;
    device_type type_;
    window_handle focus_;
    std::uint32_t behavior_;
    present_parameters params_;
    device_kind_config kind_;
    std::shared_ptr<detail::device_core> core_;

    device_state state_;
    // fvf_vertex_size of state_.fvf.
    std::uint32_t fvf_size_ = 0;
    std::vector<surface*> back_buffers_;
    surface* auto_depth_ = nullptr;
    std::vector<std::optional<std::array<palette_entry, 256>>> palettes_;

    loss loss_ = loss::none;
    std::uint32_t lost_checks_ = 0;
    rasterizer* rasterizer_ = nullptr;
    std::unique_ptr<rasterizer> own_rasterizer_;
    present_target* present_target_ = nullptr;
    texels presented_;
    std::uint32_t present_count_ = 0;
    bool last_present_changed_ = true;
    bool back_buffer_kept_ = false;
    std::unique_ptr<detail::frame_repeat> repeat_;
};

// hold_calls for the lifetime of the object; null holds nothing.
class call_hold {
public:
    explicit call_hold(device* d) : device_(d)
    {
        if (device_)
            device_->hold_calls();
    }
    ~call_hold()
    {
        if (device_)
            device_->end_hold();
    }
    call_hold(const call_hold&) = delete;
    call_hold& operator=(const call_hold&) = delete;

private:
    device* device_;
};

} // namespace platform::d3d9
