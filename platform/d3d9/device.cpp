/*
 * Implements a software Direct3D 9 device: it checks the arguments of each call, keeps the current
 * state, owns the back buffers and hands draws to a rasterizer. A state setter describes its
 * change as a logged_call, shows it to repeat_ and then stores it through apply. Draws and clears
 * go to the log as well and run at once only if the log does not take them; replay can run logged
 * calls later through the same execute and apply. The mutex in core_ guards state_ across the
 * public calls. After a loss, present fails and nothing is drawn until reset succeeds.
 */
#include "platform/d3d9/device.h"

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/d3d9/core.h"
#include "platform/d3d9/direct3d.h"
#include "platform/d3d9/environment.h"
#include "platform/d3d9/formats.h"
#include "platform/d3d9/frame_repeat.h"
#include "platform/d3d9/pipeline.h"

namespace platform::d3d9 {

using detail::call_kind;
using detail::done;
using detail::logged_call;

namespace {

// Versions of device states are unique in the process, so a configuration
// kept for one device never passes for another's.
std::atomic<std::uint64_t> state_versions{0};

} // namespace

// The counter is raised before it is read, so the first version handed out is 1 and no two calls
// get the same number, even from devices on different threads. Code that writes state_ directly
// must call this, or a configuration kept for the old version would still seem to fit.
void device::state_changed() { state_.version = ++state_versions; }

namespace {

// v & (v - 1) clears the lowest set bit, so nothing is left when there was only one: 64 & 63 is 0,
// while 96 & 95 is 64. Zero has no set bit and is excluded separately.
bool is_pow2(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Counts the mip levels down to 1x1 by halving the larger side, rounding down. 256x64 takes eight
// halvings and so has nine levels; 100 goes 50, 25, 12, 6, 3, 1 and has seven.
std::uint32_t full_chain(std::uint32_t w, std::uint32_t h)
{
    std::uint32_t n = 1;
    for (std::uint32_t s = std::max(w, h); s > 1; s >>= 1)
        ++n;
    return n;
}

// A render state counts as known when the defaults table has an entry for it. The set is built on
// the first call and then shared, so a state added to that table is accepted by the setter and the
// getter without a change here.
const std::bitset<max_render_state + 1>& known_render_states()
{
    static const auto set = [] {
        std::bitset<max_render_state + 1> b;
        for (const state_value& v : render_state_defaults())
            b.set(v.state);
        return b;
    }();
    return set;
}

// A linear search through the list that reset_states also uses, so a stage state that is accepted
// here has been given a default.
bool known_stage_state(std::uint32_t type)
{
    for (texture_stage_state t : texture_stage_states())
        if (t == type)
            return true;
    return false;
}

rect whole(const surface& s) { return {0, 0, static_cast<std::int32_t>(s.width()), static_cast<std::int32_t>(s.height())}; }

// Empty and inverted rectangles fail as well as those that stick out, so a caller that passes this
// test can subtract the edges and get a positive width and height.
bool inside(const rect& r, const surface& s)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           r.right <= static_cast<std::int32_t>(s.width()) && r.bottom <= static_cast<std::int32_t>(s.height());
}

// Rectangles that do not overlap give an empty one and never a negative size. For columns 0 to 10
// and 20 to 30 the raw result is left 20, right 10, and right is then raised to 20. Loops over the
// result run zero times and byte counts computed from it are 0.
rect intersect(const rect& a, const rect& b)
{
    rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

bool render_target_usage(const surface& s) { return (s.usage() & usage_render_target) != 0; }

} // namespace

// Packs the sparse sampler numbers into consecutive array slots: pixel samplers keep their number,
// and the range from dmap_sampler to the last vertex sampler follows directly after them. With
// Direct3D 9's numbers, 16 pixel samplers and the displacement map at 256, sampler 256 gets slot
// 16 and 257 gets slot 17. Numbers in the gap or past the end give -1, which callers must reject
// before indexing.
int device_state::sampler_slot(std::uint32_t sampler)
{
    if (sampler < pixel_samplers)
        return static_cast<int>(sampler);
    if (sampler >= dmap_sampler && sampler < vertex_sampler0 + vertex_samplers)
        return static_cast<int>(pixel_samplers + (sampler - dmap_sampler));
    return -1;
}

// Lays the transforms out as view in slot 0, projection in 1, the texture matrices from 2 and the
// world matrices from 10. World matrix 3, for example, lands in slot 13. An unknown state gives
// -1, which set_transform and get_transform turn into an error.
int device_state::transform_slot(std::uint32_t state)
{
    if (state == ts_view)
        return 0;
    if (state == ts_projection)
        return 1;
    if (state >= ts_texture0 && state <= ts_texture7)
        return static_cast<int>(2 + state - ts_texture0);
    if (state >= ts_world && state <= ts_world_last)
        return static_cast<int>(10 + state - ts_world);
    return -1;
}

// The adapter's configuration must have an entry for the requested type, because the result of
// config.kind is dereferenced without a test. core_ has to exist before repeat_, whose constructor
// reads core_->watching. The callback captures this, so repeat_ must not outlive the device.
device::device(direct3d* owner, std::uint32_t adapter, device_type type, window_handle focus, std::uint32_t behavior,
               const present_parameters& params, const adapter_config& config, std::uint32_t pitch_alignment)
    : d3d_(owner), adapter_(adapter), type_(type), focus_(focus), behavior_(behavior), params_(params),
      kind_(*config.kind(type)), core_(std::make_shared<detail::device_core>()),
      repeat_(std::make_unique<detail::frame_repeat>(
          [this](const detail::frame_log& calls, const device_state& from) { replay(calls, from); }, core_->watching))
{
    // The device keeps the factory alive for its whole life; the matching release is the last step
    // of the destructor.
    d3d_->add_ref();
    core_->owner = this;
    core_->pitch_alignment = pitch_alignment;
    kind_.device_caps.type = type;
    kind_.device_caps.adapter_ordinal = adapter;
    state_.software_vertex_processing = (behavior & create_software_vertex_processing) != 0;
    own_rasterizer_ = std::make_unique<pipeline>();
    rasterizer_ = own_rasterizer_.get();
    // The surfaces must exist before the states are reset, because reset_states binds the first
    // back buffer and the automatic depth buffer and chooses the depth test default by whether the
    // latter exists.
    build_swap_chain();
    reset_states();
    // A full screen device switches the adapter's display mode. A refresh rate of 0 means no
    // preference and becomes 60, and a back buffer with alpha is shown in the matching format
    // without alpha, since a display mode has none.
    if (!params_.windowed)
        detail::set_display_mode(adapter_,
                                 {params_.back_buffer_width, params_.back_buffer_height,
                                  params_.fullscreen_refresh_rate ? params_.fullscreen_refresh_rate : 60,
                                  params_.back_buffer_format == fmt_a8r8g8b8 ? fmt_x8r8g8b8 : params_.back_buffer_format});
}

device::~device()
{
    {
        // The lock lives in an inner block so that it is given up before the factory is released.
        // Repeating is stopped first, while the bindings and the swap chain still exist.
        std::lock_guard lock(core_->mutex);
        repeat_->stop(false);
        unbind_all();
        release_swap_chain();
        // Resources refer to the shared core and not to the device, so one the application still
        // holds can outlive the device. Clearing the owner tells it that there is no device any
        // more.
        core_->owner = nullptr;
    }
    if (!params_.windowed)
        detail::restore_display_mode(adapter_);
    d3d_->release();
}

void device::build_swap_chain()
{
    // Each surface starts with one reference, which belongs to the device and is dropped in
    // release_swap_chain. There must be at least one back buffer, because reset_states and present
    // use the first without a test. The sizes and formats come from params_, which must therefore
    // be set before this runs.
    for (std::uint32_t i = 0; i < params_.back_buffer_count; ++i)
        back_buffers_.push_back(new surface(core_, surface::kind::back_buffer, nullptr, 0, params_.back_buffer_width,
                                            params_.back_buffer_height, params_.back_buffer_format, pool_default,
                                            usage_render_target, params_.multisample, false));
    if (params_.enable_auto_depth_stencil)
        auto_depth_ = new surface(core_, surface::kind::depth_stencil, nullptr, 0, params_.back_buffer_width,
                                  params_.back_buffer_height, params_.auto_depth_stencil_format, pool_default,
                                  usage_depth_stencil, params_.multisample, false);
}

void device::release_swap_chain()
{
    // This drops only the reference the swap chain holds. Bindings count their own, so unbind_all
    // has to run first for the surfaces to go away.
    for (surface* s : back_buffers_)
        s->release();
    back_buffers_.clear();
    if (auto_depth_)
        auto_depth_->release();
    auto_depth_ = nullptr;
}

void device::unbind_all()
{
    // Textures are counted with bind and unbind, the other objects with add_ref and release. Each
    // pointer is cleared once its count is dropped, so a second run drops nothing twice.
    // Afterwards there is no render target, which set_viewport and set_render_target rely on, so
    // the device must either be destroyed or go through reset_states next.
    state_changed();
    for (texture*& t : state_.textures) {
        if (t)
            t->unbind();
        t = nullptr;
    }
    for (stream_binding& s : state_.streams) {
        if (s.buffer)
            s.buffer->release();
        s = {};
    }
    if (state_.render_target)
        state_.render_target->release();
    state_.render_target = nullptr;
    if (state_.depth_stencil)
        state_.depth_stencil->release();
    state_.depth_stencil = nullptr;
}

void device::reset_states()
{
    // Expects the bindings to be empty: the render target and depth pointers are overwritten
    // without a release, and textures and streams are not touched at all. Both callers see to
    // that, the constructor by starting fresh and reset by calling unbind_all.
    state_changed();
    state_.render.fill(0);
    for (const state_value& v : render_state_defaults())
        state_.render[v.state] = v.value;
    // These two defaults depend on the device and so must follow the table loop, which would
    // otherwise overwrite them. Depth testing starts enabled only if there is an automatic depth
    // buffer, and the largest point size is a float kept as its bits in the integer array.
    state_.render[rs_zenable] = auto_depth_ ? zb_true : zb_false;
    state_.render[rs_point_size_max] = float_bits(kind_.device_caps.max_point_size);
    for (std::uint32_t stage = 0; stage < texture_stages; ++stage) {
        state_.stage[stage].fill(0);
        for (texture_stage_state t : texture_stage_states())
            state_.stage[stage][t] = texture_stage_default(stage, t);
    }
    for (auto& sampler : state_.sampler) {
        sampler.fill(0);
        for (sampler_state t : sampler_states())
            sampler[t] = sampler_default(t);
    }
    state_.transforms.fill(matrix::identity());
    // With no vertex format, validate_draw refuses every draw until set_fvf has supplied one.
    // fvf_size_ is kept in step with state_.fvf wherever the latter changes.
    state_.fvf = 0;
    fvf_size_ = 0;
    state_.in_scene = false;
    // get_current_texture_palette reports this value until a palette has been chosen.
    state_.current_palette = 0xFFFF;
    // The binding takes a reference of its own on top of the one in back_buffers_. swap_chain_held
    // counts on exactly these two for a back buffer that is bound.
    state_.render_target = back_buffers_.front();
    state_.render_target->add_ref();
    state_.depth_stencil = auto_depth_;
    if (auto_depth_)
        auto_depth_->add_ref();
    state_.view = {0, 0, params_.back_buffer_width, params_.back_buffer_height, 0.0f, 1.0f};
    state_.scissor = {0, 0, static_cast<std::int32_t>(params_.back_buffer_width),
                      static_cast<std::int32_t>(params_.back_buffer_height)};
}

bool device::swap_chain_held() const
{
    // Tells references held by the application from the device's own. A back buffer has one for
    // the swap chain and one more while it is the render target, so a bound buffer with a count of
    // 2 is not held. After get_back_buffer the count is 3, and reset is refused until the
    // application releases it.
    for (const surface* s : back_buffers_) {
        std::uint32_t internal = 1;
        if (s == state_.render_target)
            ++internal;
        if (s->ref_count() > internal)
            return true;
    }
    if (auto_depth_) {
        const std::uint32_t internal = auto_depth_ == state_.depth_stencil ? 2 : 1;
        if (auto_depth_->ref_count() > internal)
            return true;
    }
    return false;
}

std::size_t device::default_pool_resources() const
{
    // As long as this is not 0, reset fails, so it shows whether the application has released what
    // it must.
    std::lock_guard lock(core_->mutex);
    return core_->default_pool.size();
}

// Frame and lifecycle.

hresult device::test_cooperative_level()
{
    std::lock_guard lock(core_->mutex);
    // finish carries the name and arguments of the call and passes on its result. injected can
    // supply a result in place of the real work; the method then returns it at once and changes
    // nothing further. The other methods with a journaled_call follow the same pattern.
    const detail::journaled_call finish(this, "test_cooperative_level");
    hresult hr = ok;
    if (finish.injected(hr))
        return hr;
    // A lost device counts down the checks it was given and then moves on to not reset, where it
    // stays until reset succeeds. After simulate_loss(2) the first two checks report lost, and the
    // third and all later ones report not reset.
    switch (loss_) {
    case loss::none:
        hr = ok;
        break;
    case loss::lost:
        if (lost_checks_ > 0) {
            --lost_checks_;
            hr = err_device_lost;
        } else {
            loss_ = loss::not_reset;
            hr = err_device_not_reset;
        }
        break;
    case loss::not_reset:
        hr = err_device_not_reset;
        break;
    }
    return finish(hr);
}

void device::simulate_loss(std::uint32_t lost_checks)
{
    std::lock_guard lock(core_->mutex);
    // Repeating is stopped while the device still counts as working, since draw does nothing once
    // loss_ is set. With lost_checks at 0 the next cooperative level check already reports not
    // reset, and reset is allowed at once.
    repeat_->stop(true);
    loss_ = loss::lost;
    lost_checks_ = lost_checks;
    done(this, "simulate_loss", ok, lost_checks);
}

bool device::is_lost() const
{
    std::lock_guard lock(core_->mutex);
    return loss_ != loss::none;
}

hresult device::reset(present_parameters* params)
{
    std::lock_guard lock(core_->mutex);
    // params may be null here, because the log entry is also written for calls that fail before
    // the pointer is checked.
    const auto finish = [&](hresult hr) {
        return done(this, "reset", hr, params ? params->windowed : false, params ? params->back_buffer_width : 0,
                    params ? params->back_buffer_height : 0, params ? params->back_buffer_format : fmt_unknown);
    };
    // An injected failure has the effect of a real one: a working device becomes not reset and
    // needs another reset. A device that is still lost stays lost and keeps its remaining checks.
    if (hresult hr; detail::take_failure("reset", hr)) {
        if (loss_ == loss::none)
            loss_ = loss::not_reset;
        return finish(hr);
    }
    if (!params)
        return finish(err_invalid_call);
    // What a waiting call holds is not the application's.
    repeat_->stop(false);
    if (loss_ == loss::lost) {
        // Still lost: the device cannot be reset before it reports not reset.
        if (lost_checks_ > 0)
            return finish(err_device_lost);
        loss_ = loss::not_reset;
    }
    // The check works on a copy, which it may adjust. The caller's structure gets the adjusted
    // values only when the check has passed and stays as it was on failure.
    present_parameters p = *params;
    hresult hr = d3d_->check_present_parameters(adapter_, kind_, focus_, p);
    // Reset throws the swap chain away, so it is refused while the application still has resources
    // in the default pool, holds a surface of the swap chain, or is between begin_scene and
    // end_scene.
    if (succeeded(hr) && (!core_->default_pool.empty() || swap_chain_held() || state_.in_scene))
        hr = err_invalid_call;
    if (failed(hr)) {
        // A refused reset costs a working device its state too: present fails from here on until a
        // later reset succeeds.
        loss_ = loss::not_reset;
        return finish(hr);
    }
    *params = p;
    // Must be read before params_ is replaced. It decides below whether a display mode has to be
    // given back.
    const bool was_windowed = params_.windowed;
    // The order matters: the bindings go while their surfaces exist, then the old chain, then the
    // new parameters are stored for build_swap_chain to read, and only then can reset_states bind
    // the new surfaces.
    unbind_all();
    release_swap_chain();
    params_ = p;
    build_swap_chain();
    reset_states();
    // The palettes go together with the selection, which reset_states has already cleared.
    palettes_.clear();
    loss_ = loss::none;
    lost_checks_ = 0;
    // Going or staying full screen sets the mode again, as size or rate may have changed. The old
    // mode is restored only on a change from full screen to windowed; a device that was windowed
    // before never touched it.
    if (!params_.windowed)
        detail::set_display_mode(adapter_,
                                 {params_.back_buffer_width, params_.back_buffer_height,
                                  params_.fullscreen_refresh_rate ? params_.fullscreen_refresh_rate : 60,
                                  params_.back_buffer_format == fmt_a8r8g8b8 ? fmt_x8r8g8b8 : params_.back_buffer_format});
    else if (!was_windowed)
        detail::restore_display_mode(adapter_);
    return finish(ok);
}

hresult device::present(const rect* source, const rect* dest, window_handle override_window, const void* dirty_region)
{
    std::lock_guard lock(core_->mutex);
    // The hint is good for a single present. It is read and cleared before anything can return, so
    // a failed present uses it up as well.
    const bool kept_hint = std::exchange(back_buffer_kept_, false);
    const detail::journaled_call finish(this, "present", source, dest, override_window);
    if (hresult hr; finish.injected(hr))
        return hr;
    if (loss_ != loss::none)
        return finish(err_device_lost);
    // Source, destination and dirty region have a meaning only when the back buffer is copied;
    // with the other swap effects any of them is an error.
    if ((source || dest || dirty_region) && params_.swap != swap_effect_copy)
        return finish(err_invalid_call);
    // This has to come before the back buffer's pixels are used, because the answer tells whether
    // the frame is a repeat of the last one.
    const bool repeated = repeat_->at_present(state_);
    const detail::own_calls own(*repeat_);
    surface& back = *back_buffers_.front();
    texels& drawn = back.pixels();
    // Flipping gives the back buffer the frame shown before (discarding
    // leaves it undefined): the buffers change places instead of copying.
    const bool flip = params_.swap != swap_effect_copy && presented_.width == drawn.width &&
                      presented_.height == drawn.height && presented_.fmt == drawn.fmt && presented_.pitch == drawn.pitch &&
                      presented_.bytes.size() == drawn.bytes.size();
    const bool kept = kept_hint && flip;
    // Decides whether the window has anything new to show. The comparison of all bytes is the
    // expensive part, so it comes last and is skipped for a repeated or kept frame. It must run
    // before the copy or the swap below, while presented_ still holds the previous frame.
    const bool same = repeated || kept ||
                      (presented_.width == drawn.width && presented_.height == drawn.height && presented_.fmt == drawn.fmt &&
                       presented_.pitch == drawn.pitch && presented_.bytes == drawn.bytes);
    last_present_changed_ = !same;
    // Without flipping, the shown frame is a copy and the back buffer keeps its content. The first
    // present takes this path even with a flipping swap effect, because presented_ does not have
    // the back buffer's size yet.
    if (!flip)
        presented_ = drawn;
    ++present_count_;
    // The target is served before the buffers change places, so back still holds the new frame.
    // The window is the override if given, else the device window, else the focus window.
    if (present_target_) {
        window_handle window = override_window ? override_window : (params_.device_window ? params_.device_window : focus_);
        if (same)
            present_target_->present_unchanged(back, window);
        else
            present_target_->present(back, window);
    }
    // Only the storage changes places, which costs no copy. That is why flip requires equal size,
    // format, pitch and byte count: the description on each side must fit the bytes it receives.
    if (flip)
        presented_.bytes.swap(drawn.bytes);
    // A repeated frame was not drawn, so it gives nothing new to learn from. The second argument
    // is true only for a working device that draws with its built-in rasterizer.
    if (!repeated)
        repeat_->after_present(same, rasterizer_ == own_rasterizer_.get() && loss_ == loss::none, state_);
    return finish(ok);
}

frame device::last_presented() const
{
    std::lock_guard lock(core_->mutex);
    // Converts the shown frame to the common pixel form one row at a time, because the stored rows
    // follow the pitch while the result is packed. Before the first present the frame is empty.
    // With a format that has no codec, the result has the right size but nothing is decoded into
    // it.
    frame f;
    f.width = presented_.width;
    f.height = presented_.height;
    f.pixels.resize(std::size_t(f.width) * f.height);
    const texel_codec* codec = texel_codec::find(presented_.fmt);
    if (!codec)
        return f;
    for (std::uint32_t y = 0; y < f.height && f.width > 0; ++y)
        codec->decode_row(presented_.at(0, y), f.pixels.data() + std::size_t(y) * f.width, f.width);
    return f;
}

void device::set_rasterizer(rasterizer* r)
{
    std::lock_guard lock(core_->mutex);
    // Repeating is stopped while the old rasterizer is still in place, so calls logged for it are
    // not mixed with the new one. The device does not own r. A null pointer is allowed: draw then
    // does nothing and the draw calls still succeed.
    repeat_->stop(true);
    rasterizer_ = r;
}

void device::set_present_target(present_target* t)
{
    std::lock_guard lock(core_->mutex);
    // The target is not owned and must stay valid until it is replaced. With null, present still
    // updates the shown frame and the counters but tells nobody.
    present_target_ = t;
}

hresult device::get_device_caps(caps* out)
{
    const detail::journaled_call finish(this, "device.get_device_caps");
    if (hresult hr; finish.injected(hr))
        return hr;
    if (!out)
        return finish(err_invalid_call);
    *out = kind_.device_caps;
    return finish(ok);
}

hresult device::get_direct3d(direct3d** out)
{
    if (!out)
        return done(this, "get_direct3d", err_invalid_call);
    // The caller gets a reference of its own and has to release it.
    d3d_->add_ref();
    *out = d3d_;
    return done(this, "get_direct3d", ok);
}

hresult device::get_display_mode(std::uint32_t swap_chain, display_mode* out)
{
    // A device has only the one swap chain, number 0. The mode is asked of the adapter and not
    // taken from params_, so a windowed device reports the mode of the desktop.
    if (swap_chain != 0 || !out)
        return done(this, "get_display_mode", err_invalid_call, swap_chain);
    *out = detail::current_display_mode(adapter_);
    return done(this, "get_display_mode", ok, swap_chain);
}

// Keeps other threads out of the locking methods over a series of calls. Each hold needs one
// end_hold from the same thread, as a mutex may be unlocked only by the thread that locked it.
void device::hold_calls() { core_->mutex.lock(); }

void device::end_hold() { core_->mutex.unlock(); }

// States.

hresult device::set_render_state(render_state state, std::uint32_t value)
{
    std::lock_guard lock(core_->mutex);
    // The range test has to come first, because bitset::test throws for an index beyond its size.
    // The value is not checked and is stored as given.
    if (state > max_render_state || !known_render_states().test(state))
        return done(this, "set_render_state", err_invalid_call, state, value);
    change({call_kind::render_state, state, value});
    return done(this, "set_render_state", ok, state, value);
}

hresult device::get_render_state(render_state state, std::uint32_t* value)
{
    std::lock_guard lock(core_->mutex);
    if (!value || state > max_render_state || !known_render_states().test(state))
        return done(this, "get_render_state", err_invalid_call, state);
    *value = state_.render[state];
    return done(this, "get_render_state", ok, state);
}

hresult device::set_texture_stage_state(std::uint32_t stage, texture_stage_state type, std::uint32_t value)
{
    std::lock_guard lock(core_->mutex);
    if (stage >= texture_stages || !known_stage_state(type))
        return done(this, "set_texture_stage_state", err_invalid_call, stage, type, value);
    // Only the stage and the type are checked, since apply uses them as indices. The value goes in
    // unchanged.
    change({call_kind::stage_state, stage, type, value});
    return done(this, "set_texture_stage_state", ok, stage, type, value);
}

hresult device::get_texture_stage_state(std::uint32_t stage, texture_stage_state type, std::uint32_t* value)
{
    std::lock_guard lock(core_->mutex);
    if (!value || stage >= texture_stages || !known_stage_state(type))
        return done(this, "get_texture_stage_state", err_invalid_call, stage, type);
    *value = state_.stage[stage][type];
    return done(this, "get_texture_stage_state", ok, stage, type);
}

hresult device::set_sampler_state(std::uint32_t sampler, sampler_state type, std::uint32_t value)
{
    std::lock_guard lock(core_->mutex);
    const int slot = device_state::sampler_slot(sampler);
    if (slot < 0 || type < samp_address_u || type > max_sampler_state)
        return done(this, "set_sampler_state", err_invalid_call, sampler, type, value);
    // The log gets the slot and not the sampler number, so apply can index with it directly. The
    // result line below keeps the number the application passed.
    change({call_kind::sampler_state, static_cast<std::uint32_t>(slot), type, value});
    return done(this, "set_sampler_state", ok, sampler, type, value);
}

hresult device::get_sampler_state(std::uint32_t sampler, sampler_state type, std::uint32_t* value)
{
    std::lock_guard lock(core_->mutex);
    const int slot = device_state::sampler_slot(sampler);
    if (!value || slot < 0 || type < samp_address_u || type > max_sampler_state)
        return done(this, "get_sampler_state", err_invalid_call, sampler, type);
    *value = state_.sampler[slot][type];
    return done(this, "get_sampler_state", ok, sampler, type);
}

hresult device::set_texture(std::uint32_t stage, texture* t)
{
    std::lock_guard lock(core_->mutex);
    const int slot = device_state::sampler_slot(stage);
    if (slot < 0)
        return done(this, "set_texture", err_invalid_call, stage, t);
    // The texture bound already stays bound as it is.
    if (t && t == state_.textures[slot])
        return done(this, "set_texture", ok, stage, t);
    if (t) {
        // Scratch textures can never be bound, system memory ones only if the device has the
        // capability. A texture with another core belongs to another device.
        const bool system_ok = (kind_.device_caps.dev_caps & devcaps_texture_system_memory) != 0;
        if (t->core_ != core_ || t->pool_kind() == pool_scratch || (t->pool_kind() == pool_system_mem && !system_ok))
            return done(this, "set_texture", err_invalid_call, stage, t);
    }
    // Draws log the fingerprints of the bound textures.
    const logged_call call{call_kind::texture, static_cast<std::uint32_t>(slot), 0, 0, 0, t, t != nullptr};
    // The log is told before the binding changes and so sees the state as it was up to this call.
    log_call(call, {});
    if (t)
        t->bind();
    if (state_.textures[slot])
        state_.textures[slot]->unbind();
    // apply only stores the pointer; the counting is done above. That lets replay run the same
    // logged binding without disturbing any count.
    apply(call, nullptr);
    return done(this, "set_texture", ok, stage, t);
}

hresult device::get_texture(std::uint32_t stage, texture** out)
{
    std::lock_guard lock(core_->mutex);
    const int slot = device_state::sampler_slot(stage);
    if (slot < 0 || !out)
        return done(this, "get_texture", err_invalid_call, stage);
    *out = state_.textures[slot];
    // An empty slot is a success with a null result. Otherwise the caller owns a new reference.
    if (*out)
        (*out)->add_ref();
    return done(this, "get_texture", ok, stage);
}

hresult device::set_stream_source(std::uint32_t stream, vertex_buffer* buffer, std::uint32_t offset, std::uint32_t stride)
{
    std::lock_guard lock(core_->mutex);
    const auto finish = [&](hresult hr) { return done(this, "set_stream_source", hr, stream, buffer, offset, stride); };
    // The stream must be within what the device offers and also within the array that holds the
    // bindings.
    if (stream >= std::min(kind_.device_caps.max_streams, device_state::stream_slots))
        return finish(err_invalid_call);
    if (buffer) {
        // An offset equal to the length is accepted here, since nothing is read yet;
        // draw_primitive checks the range it really needs. A null buffer clears the stream, and
        // its offset and stride are not checked.
        if (buffer->core_ != core_ || stride > kind_.device_caps.max_stream_stride || offset > buffer->length())
            return finish(err_invalid_call);
    }
    // Draws log their vertices.
    const logged_call call{call_kind::stream, stream, offset, stride, 0, buffer, buffer != nullptr};
    log_call(call, {});
    // The new reference is taken before the old one is dropped. If the same buffer is set again
    // with another offset, its count therefore never touches 0 in between.
    if (buffer)
        buffer->add_ref();
    if (stream_binding& s = state_.streams[stream]; s.buffer)
        s.buffer->release();
    apply(call, nullptr);
    return finish(ok);
}

hresult device::get_stream_source(std::uint32_t stream, vertex_buffer** buffer, std::uint32_t* offset, std::uint32_t* stride)
{
    std::lock_guard lock(core_->mutex);
    if (stream >= device_state::stream_slots || !buffer || !offset || !stride)
        return done(this, "get_stream_source", err_invalid_call, stream);
    // An unbound stream succeeds with a null buffer, and the offset and stride are then whatever
    // was set with it.
    const stream_binding& s = state_.streams[stream];
    *buffer = s.buffer;
    if (s.buffer)
        s.buffer->add_ref();
    *offset = s.offset;
    *stride = s.stride;
    return done(this, "get_stream_source", ok, stream);
}

hresult device::set_transform(std::uint32_t state, const matrix* m)
{
    std::lock_guard lock(core_->mutex);
    const int slot = device_state::transform_slot(state);
    if (slot < 0 || !m)
        return done(this, "set_transform", err_invalid_call, state);
    // A matrix does not fit into the number fields of a logged_call, so its bytes travel beside
    // it, and apply copies them into the slot.
    change({call_kind::transform, static_cast<std::uint32_t>(slot)}, detail::bytes_of(m));
    return done(this, "set_transform", ok, state);
}

hresult device::get_transform(std::uint32_t state, matrix* out)
{
    std::lock_guard lock(core_->mutex);
    const int slot = device_state::transform_slot(state);
    if (slot < 0 || !out)
        return done(this, "get_transform", err_invalid_call, state);
    *out = state_.transforms[slot];
    return done(this, "get_transform", ok, state);
}

hresult device::set_viewport(const viewport* vp)
{
    std::lock_guard lock(core_->mutex);
    if (!vp)
        return done(this, "set_viewport", err_invalid_call);
    // Defined only after the null test because it reads the fields of vp.
    const auto finish = [&](hresult hr) { return done(this, "set_viewport", hr, vp->x, vp->y, vp->width, vp->height); };
    const surface* rt = state_.render_target;
    // The sums are made in 64 bits: x = 0xFFFFFFFF with width 2 would wrap to 1 in 32 bits and
    // pass. The depth range is written as a negated test so that NaN, for which every comparison
    // is false, is refused too.
    if (std::uint64_t(vp->x) + vp->width > rt->width() || std::uint64_t(vp->y) + vp->height > rt->height() ||
        !(vp->min_z >= 0.0f && vp->min_z <= 1.0f && vp->max_z >= 0.0f && vp->max_z <= 1.0f))
        return finish(err_invalid_call);
    change({call_kind::viewport}, detail::bytes_of(vp));
    return finish(ok);
}

hresult device::get_viewport(viewport* out)
{
    std::lock_guard lock(core_->mutex);
    if (!out)
        return done(this, "get_viewport", err_invalid_call);
    *out = state_.view;
    return done(this, "get_viewport", ok);
}

hresult device::set_scissor_rect(const rect* r)
{
    std::lock_guard lock(core_->mutex);
    if (!r)
        return done(this, "set_scissor_rect", err_invalid_call);
    // The rectangle is not compared with the render target here. execute_clear cuts it to the
    // surface when it is used.
    change({call_kind::scissor}, detail::bytes_of(r));
    return done(this, "set_scissor_rect", ok, r->left, r->top, r->right, r->bottom);
}

hresult device::get_scissor_rect(rect* out)
{
    std::lock_guard lock(core_->mutex);
    if (!out)
        return done(this, "get_scissor_rect", err_invalid_call);
    *out = state_.scissor;
    return done(this, "get_scissor_rect", ok);
}

hresult device::set_fvf(std::uint32_t fvf)
{
    std::lock_guard lock(core_->mutex);
    // Any value is accepted. apply works out the vertex size from it, and a format of size 0 makes
    // later draws fail in validate_draw.
    change({call_kind::fvf, fvf});
    return done(this, "set_fvf", ok, fvf);
}

hresult device::get_fvf(std::uint32_t* out)
{
    std::lock_guard lock(core_->mutex);
    if (!out)
        return done(this, "get_fvf", err_invalid_call);
    *out = state_.fvf;
    return done(this, "get_fvf", ok);
}

hresult device::set_vertex_shader(vertex_shader* shader)
{
    // No shader can be created here, so only the null shader is valid.
    return done(this, "set_vertex_shader", shader ? err_invalid_call : ok, shader);
}

hresult device::get_vertex_shader(vertex_shader** out)
{
    if (!out)
        return done(this, "get_vertex_shader", err_invalid_call);
    *out = nullptr;
    return done(this, "get_vertex_shader", ok);
}

hresult device::set_pixel_shader(pixel_shader* shader)
{
    return done(this, "set_pixel_shader", shader ? err_invalid_call : ok, shader);
}

hresult device::get_pixel_shader(pixel_shader** out)
{
    if (!out)
        return done(this, "get_pixel_shader", err_invalid_call);
    *out = nullptr;
    return done(this, "get_pixel_shader", ok);
}

hresult device::set_software_vertex_processing(bool software)
{
    std::lock_guard lock(core_->mutex);
    // A device created for software processing accepts only true, one created for hardware only
    // false. With neither flag, as on a mixed device, both are allowed.
    bool allowed = true;
    if (behavior_ & create_software_vertex_processing)
        allowed = software;
    else if (behavior_ & create_hardware_vertex_processing)
        allowed = !software;
    if (!allowed)
        return done(this, "set_software_vertex_processing", err_invalid_call, software);
    change({call_kind::software_vertex_processing, software ? 1u : 0u});
    return done(this, "set_software_vertex_processing", ok, software);
}

bool device::get_software_vertex_processing()
{
    std::lock_guard lock(core_->mutex);
    // The method returns the flag and not a result code, so the value of done is dropped and the
    // call is only recorded.
    done(this, "get_software_vertex_processing", ok);
    return state_.software_vertex_processing;
}

// Render targets.

hresult device::set_render_target(std::uint32_t index, surface* target)
{
    std::lock_guard lock(core_->mutex);
    const auto finish = [&](hresult hr) { return done(this, "set_render_target", hr, index, target); };
    // Only target 0 can be set, whatever number of targets the capabilities name.
    if (index >= std::max(1u, kind_.device_caps.num_simultaneous_rts) || index > 0)
        return finish(err_invalid_call);
    // There must be a render target at all times, so null is refused. Other methods use
    // state_.render_target without a test.
    if (!target || target->core_ != core_ || !render_target_usage(*target))
        return finish(err_invalid_call);
    const logged_call call{call_kind::render_target, 0, 0, 0, 0, target, target->serial()};
    log_call(call, {});
    // Setting the current target again is legal, so the reference is added before the old one is
    // released. After that apply also replaces the viewport and scissor rectangle, even when the
    // target stays the same.
    target->add_ref();
    state_.render_target->release();
    apply(call, nullptr);
    return finish(ok);
}

hresult device::get_render_target(std::uint32_t index, surface** out)
{
    std::lock_guard lock(core_->mutex);
    if (!out)
        return done(this, "get_render_target", err_invalid_call, index);
    *out = nullptr;
    // The result was cleared first, so a caller that asks for another index gets null along with
    // the error.
    if (index != 0)
        return done(this, "get_render_target", err_not_found, index);
    state_.render_target->add_ref();
    *out = state_.render_target;
    return done(this, "get_render_target", ok, index);
}

hresult device::set_depth_stencil_surface(surface* depth)
{
    std::lock_guard lock(core_->mutex);
    // Null is valid and removes the depth buffer; a clear of depth or stencil then fails until
    // another is set.
    if (depth && (depth->core_ != core_ || !(depth->usage() & usage_depth_stencil)))
        return done(this, "set_depth_stencil_surface", err_invalid_call, depth);
    const logged_call call{call_kind::depth_stencil, 0, 0, 0, 0, depth, depth ? depth->serial() : 0};
    log_call(call, {});
    if (depth)
        depth->add_ref();
    if (state_.depth_stencil)
        state_.depth_stencil->release();
    apply(call, nullptr);
    return done(this, "set_depth_stencil_surface", ok, depth);
}

hresult device::get_depth_stencil_surface(surface** out)
{
    std::lock_guard lock(core_->mutex);
    if (!out)
        return done(this, "get_depth_stencil_surface", err_invalid_call);
    *out = state_.depth_stencil;
    // Having no depth buffer is reported as not found, unlike an empty texture slot, which is a
    // success. The result is null in this case.
    if (!*out)
        return done(this, "get_depth_stencil_surface", err_not_found);
    (*out)->add_ref();
    return done(this, "get_depth_stencil_surface", ok);
}

hresult device::get_back_buffer(std::uint32_t swap_chain, std::uint32_t index, back_buffer_type type, surface** out)
{
    std::lock_guard lock(core_->mutex);
    // The reference added below belongs to the caller. While it is held, swap_chain_held reports
    // true and reset is refused.
    if (!out || swap_chain != 0 || index >= back_buffers_.size() || type != back_buffer_mono)
        return done(this, "get_back_buffer", err_invalid_call, swap_chain, index);
    back_buffers_[index]->add_ref();
    *out = back_buffers_[index];
    return done(this, "get_back_buffer", ok, swap_chain, index);
}

// Scenes and drawing.

hresult device::clear(std::uint32_t count, const clear_rect* rects, std::uint32_t flags, std::uint32_t color, float z,
                      std::uint32_t stencil)
{
    std::lock_guard lock(core_->mutex);
    const detail::journaled_call finish(this, "clear", count, flags, color, stencil);
    if (hresult hr; finish.injected(hr))
        return hr;
    // At least one of the three flags is needed and no other bit may be set. A count without
    // rectangles is an error, while rectangles with a count of 0 are ignored.
    if ((count > 0 && !rects) || (flags & (clear_target | clear_zbuffer | clear_stencil)) == 0 ||
        (flags & ~(clear_target | clear_zbuffer | clear_stencil)) != 0)
        return finish(err_invalid_call);
    surface* depth = state_.depth_stencil;
    // Clearing depth or stencil needs a surface, and stencil also a format that has stencil bits.
    // The z test is negated so that NaN fails. These checks are not repeated in execute_clear,
    // which uses the depth surface directly.
    if ((flags & (clear_zbuffer | clear_stencil)) && !depth)
        return finish(err_invalid_call);
    if ((flags & clear_stencil) && !has_stencil(depth->fmt()))
        return finish(err_invalid_call);
    if ((flags & clear_zbuffer) && !(z >= 0.0f && z <= 1.0f))
        return finish(err_invalid_call);
    // On a lost device a valid clear succeeds without effect; the application learns of the loss
    // from present or test_cooperative_level.
    if (loss_ != loss::none)
        return finish(ok);
    const logged_call call{call_kind::clear, count, flags, color, stencil};
    // If the log takes the call, nothing is cleared now. z is stored first and the rectangles
    // after it, and execute reads them back in that order.
    if (!log_call(call, {detail::bytes_of(&z), detail::bytes_of(rects, count)}))
        execute_clear(count, rects, flags, color, z, stencil);
    return finish(ok);
}

void device::execute_clear(std::uint32_t count, const clear_rect* rects, std::uint32_t flags, std::uint32_t color, float z,
                           std::uint32_t stencil)
{
    const detail::own_calls own(*repeat_);
    surface* depth = state_.depth_stencil;
    // No rectangle reaches beyond the viewport or, when the scissor test is on, beyond the scissor
    // rectangle. With a 640x480 viewport, a scissor of 100 to 200 both ways and a rectangle of 150
    // to 300, only 150 to 200 is cleared.
    rect area{static_cast<std::int32_t>(state_.view.x), static_cast<std::int32_t>(state_.view.y),
              static_cast<std::int32_t>(state_.view.x + state_.view.width),
              static_cast<std::int32_t>(state_.view.y + state_.view.height)};
    if (state_.render[rs_scissor_test_enable])
        area = intersect(area, state_.scissor);

    const auto fill = [&](const rect& r) {
        if (flags & clear_target) {
            // A clear of the whole target is written when the target is next
            // used, and not at all when a draw replaces every pixel first.
            surface& target = *state_.render_target;
            const rect part = intersect(r, whole(target));
            const rect all = whole(target);
            if (part.left == all.left && part.top == all.top && part.right == all.right && part.bottom == all.bottom)
                target.defer_fill(color);
            else
                fill_texels(target.pixels(), part, color);
        }
        if (flags & (clear_zbuffer | clear_stencil)) {
            // Depth and stencil can share a texel, so encode_depth is told for each of the two
            // whether to write it. The rectangle is cut to the depth surface by itself, as its
            // size may differ from that of the target.
            texels& t = depth->pixels();
            const rect c = intersect(r, whole(*depth));
            for (std::int32_t y = c.top; y < c.bottom; ++y)
                for (std::int32_t x = c.left; x < c.right; ++x)
                    encode_depth(t.fmt, flags & clear_zbuffer, z, flags & clear_stencil, stencil,
                                 t.at(std::uint32_t(x), std::uint32_t(y)));
        }
    };
    // No rectangles means the whole area. Otherwise each one is cut to it first, and one that lies
    // outside becomes empty and writes nothing.
    if (count == 0) {
        fill(area);
    } else {
        for (std::uint32_t i = 0; i < count; ++i)
            fill(intersect(area, {rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2}));
    }
}

hresult device::begin_scene()
{
    std::lock_guard lock(core_->mutex);
    const detail::journaled_call finish(this, "begin_scene");
    if (hresult hr; finish.injected(hr))
        return hr;
    // Scenes do not nest, so a second begin without an end is an error and leaves the open scene
    // as it is.
    if (state_.in_scene)
        return finish(err_invalid_call);
    change({call_kind::begin_scene});
    return finish(ok);
}

hresult device::end_scene()
{
    std::lock_guard lock(core_->mutex);
    const detail::journaled_call finish(this, "end_scene");
    if (hresult hr; finish.injected(hr))
        return hr;
    if (!state_.in_scene)
        return finish(err_invalid_call);
    change({call_kind::end_scene});
    return finish(ok);
}

hresult device::validate_draw(primitive_type type, std::uint32_t primitive_count) const
{
    // The checks common to both draw methods. The type must lie between the point list and the
    // triangle fan. A vertex format of 0 or without a size gives no layout to read vertices by.
    // The caller must hold the lock.
    if (!state_.in_scene)
        return err_invalid_call;
    if (type < pt_point_list || type > pt_triangle_fan)
        return err_invalid_call;
    if (primitive_count == 0 || primitive_count > kind_.device_caps.max_primitive_count)
        return err_invalid_call;
    if (state_.fvf == 0 || fvf_size_ == 0)
        return err_invalid_call;
    return ok;
}

void device::draw(const draw_call& call)
{
    const detail::own_calls own(*repeat_);
    // A lost device or a missing rasterizer skips the drawing silently, and the draw method still
    // reports success.
    if (rasterizer_ && loss_ == loss::none)
        rasterizer_->draw(call);
}

hresult device::draw_primitive(primitive_type type, std::uint32_t start_vertex, std::uint32_t primitive_count)
{
    std::lock_guard lock(core_->mutex);
    const detail::journaled_call finish(this, "draw_primitive", type, start_vertex, primitive_count);
    if (hresult hr; finish.injected(hr))
        return hr;
    if (hresult hr = validate_draw(type, primitive_count); failed(hr))
        return finish(hr);
    const stream_binding& s = state_.streams[0];
    const std::uint64_t vertices = vertex_count(type, primitive_count);
    // The range must end within the buffer: with stride 24, start vertex 4 and two triangles of a
    // list, 4 + 6 vertices need 240 bytes after the offset. The sum is made in 64 bits so that
    // large values cannot wrap and pass. A buffer that is locked cannot be drawn from, and the
    // stride must hold at least one whole vertex.
    if (!s.buffer || s.buffer->lock_count() > 0 || s.stride < fvf_size_ ||
        s.offset + (std::uint64_t(start_vertex) + vertices) * s.stride > s.buffer->length())
        return finish(err_invalid_call);
    // The order of the fields is fixed by execute, which takes type, primitive count, stride and
    // vertex count from a to d.
    const logged_call call{call_kind::draw, type, primitive_count, s.stride, static_cast<std::uint32_t>(vertices)};
    const std::uint8_t* data = s.buffer->data() + s.offset + std::size_t(start_vertex) * s.stride;
    // True means that the log has taken the draw, so it is not run now.
    if (!log_drawing(call, data))
        execute(call, data);
    return finish(ok);
}

hresult device::draw_primitive_up(primitive_type type, std::uint32_t primitive_count, const void* vertices,
                                  std::uint32_t stride)
{
    std::lock_guard lock(core_->mutex);
    const detail::journaled_call finish(this, "draw_primitive_up", type, primitive_count, stride);
    if (hresult hr; finish.injected(hr))
        return hr;
    if (hresult hr = validate_draw(type, primitive_count); failed(hr))
        return finish(hr);
    // The caller's memory has no known length, so only the pointer and the stride can be checked;
    // it must hold all vertices of the primitives.
    if (!vertices || stride < fvf_size_)
        return finish(err_invalid_call);
    const logged_call call{call_kind::draw_up, type, primitive_count, stride,
                           static_cast<std::uint32_t>(vertex_count(type, primitive_count))};
    const auto* data = static_cast<const std::uint8_t*>(vertices);
    if (!log_drawing(call, data))
        execute(call, data);
    // Drawing from user memory unbinds stream 0.
    if (stream_binding& s = state_.streams[0]; s.buffer)
        s.buffer->release();
    // Clears the pointer, offset and stride of stream 0. The release above must come first, since
    // apply overwrites the pointer without touching the count.
    apply(call, nullptr);
    return finish(ok);
}

// Resources.

hresult device::create_texture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                               format fmt, pool p, texture** out, void* shared_handle)
{
    std::lock_guard lock(core_->mutex);
    const detail::journaled_call finish(this, "create_texture", width, height, levels, usage, fmt, p);
    if (out)
        *out = nullptr;
    if (hresult hr; finish.injected(hr))
        return hr;
    // The result is already null at this point, so no failing call leaves an old pointer with the
    // caller. A format without a storage size cannot be held in memory at all.
    if (!out || shared_handle || width == 0 || height == 0 || p > pool_scratch || storage_bytes(fmt) == 0)
        return finish(err_invalid_call);
    // Generated mipmaps are refused, and a texture cannot be both render target and depth buffer.
    // Either of these two uses requires the default pool, and dynamic use excludes the managed
    // pool.
    if ((usage & usage_autogen_mipmap) ||
        (usage & (usage_render_target | usage_depth_stencil)) == (usage_render_target | usage_depth_stencil))
        return finish(err_invalid_call);
    if ((usage & (usage_render_target | usage_depth_stencil)) && p != pool_default)
        return finish(err_invalid_call);
    if ((usage & usage_dynamic) && p == pool_managed)
        return finish(err_invalid_call);

    const std::uint32_t chain = full_chain(width, height);
    // 0 asks for the full chain and is replaced here, so the checks below see the real number of
    // levels.
    if (levels == 0)
        levels = chain;
    if (levels > chain)
        return finish(err_invalid_call);

    // Scratch textures can never be bound, so the limits of the device do not apply to them.
    if (p != pool_scratch) {
        const std::uint32_t kind_usage = usage & (usage_render_target | usage_depth_stencil | usage_dynamic);
        if (!kind_.accepts(rtype_texture, fmt, kind_usage))
            return finish(err_invalid_call);
        const caps& c = kind_.device_caps;
        if (width > c.max_texture_width || height > c.max_texture_height)
            return finish(err_invalid_call);
        if ((c.texture_caps & ptexturecaps_pow2) && !(is_pow2(width) && is_pow2(height))) {
            // The conditional capability allows other sizes only with a single level. 100x64
            // passes with levels 1 but fails with 0, which has become 7 by now.
            const bool conditional = (c.texture_caps & ptexturecaps_nonpow2_conditional) && levels == 1;
            if (!conditional)
                return finish(err_invalid_call);
        }
        if ((c.texture_caps & ptexturecaps_square_only) && width != height)
            return finish(err_invalid_call);
        // A limit of 0 means none. Otherwise the longer side is divided by the shorter, so
        // 2048x256 has a ratio of 8.
        if (c.max_texture_aspect_ratio > 0 && std::max(width, height) / std::min(width, height) > c.max_texture_aspect_ratio)
            return finish(err_invalid_call);
        if (levels > 1 && !(c.texture_caps & ptexturecaps_mip_map))
            return finish(err_invalid_call);
    }
    *out = new texture(core_, width, height, levels, usage, fmt, p);
    return finish(ok);
}

hresult device::create_vertex_buffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, pool p,
                                     vertex_buffer** out, void* shared_handle)
{
    std::lock_guard lock(core_->mutex);
    const detail::journaled_call finish(this, "create_vertex_buffer", length, usage, fvf, p);
    if (out)
        *out = nullptr;
    if (hresult hr; finish.injected(hr))
        return hr;
    // Scratch memory is not available for vertex buffers, which is why the limit is the system
    // memory pool here and not the scratch pool as for textures.
    if (!out || shared_handle || length == 0 || p > pool_system_mem)
        return finish(err_invalid_call);
    if ((usage & usage_dynamic) && p == pool_managed)
        return finish(err_invalid_call);
    // With a vertex format given, the buffer must hold at least one vertex. A format of 0 leaves
    // the layout open and skips the test.
    if (fvf != 0 && length < fvf_vertex_size(fvf))
        return finish(err_invalid_call);
    *out = new vertex_buffer(core_, length, usage, fvf, p);
    return finish(ok);
}

hresult device::create_offscreen_plain_surface(std::uint32_t width, std::uint32_t height, format fmt, pool p, surface** out,
                                               void* shared_handle)
{
    std::lock_guard lock(core_->mutex);
    const detail::journaled_call finish(this, "create_offscreen_plain_surface", width, height, fmt, p);
    if (out)
        *out = nullptr;
    if (hresult hr; finish.injected(hr))
        return hr;
    // Plain surfaces cannot be managed and cannot have a depth format. Only the scratch pool
    // escapes the check below of what the device accepts.
    if (!out || shared_handle || width == 0 || height == 0 || p == pool_managed || p > pool_scratch ||
        storage_bytes(fmt) == 0 || is_depth_format(fmt))
        return finish(err_invalid_call);
    if (p != pool_scratch && !kind_.accepts(rtype_surface, fmt, 0))
        return finish(err_invalid_call);
    *out = new surface(core_, surface::kind::offscreen, nullptr, 0, width, height, fmt, p, 0, multisample_none, true);
    return finish(ok);
}

// Copies between surfaces.

hresult device::stretch_rect(surface* source, const rect* source_rect, surface* dest, const rect* dest_rect,
                             texture_filter filter)
{
    std::lock_guard lock(core_->mutex);
    const detail::journaled_call finish(this, "stretch_rect", source, dest, filter);
    if (hresult hr; finish.injected(hr))
        return hr;
    // Source and destination must be different surfaces, even if the two rectangles would not
    // overlap.
    if (!source || !dest || source == dest || source->core_ != core_ || dest->core_ != core_)
        return finish(err_invalid_call);
    if (source->pool_kind() != pool_default || dest->pool_kind() != pool_default)
        return finish(err_invalid_call);
    // The destination must be a render target or a plain surface. A texture level can be the
    // source only if its texture is a render target.
    if (!(render_target_usage(*dest) || dest->surface_kind() == surface::kind::offscreen))
        return finish(err_invalid_call);
    if (source->surface_kind() == surface::kind::texture_level && !render_target_usage(*source))
        return finish(err_invalid_call);
    if (!is_color_format(source->fmt()) || !is_color_format(dest->fmt()) || source->locked() || dest->locked())
        return finish(err_invalid_call);
    if (filter > texf_linear)
        return finish(err_invalid_call);
    const rect sr = source_rect ? *source_rect : whole(*source);
    const rect dr = dest_rect ? *dest_rect : whole(*dest);
    // Rectangles are not clipped but must lie fully inside and not be empty, so the scaling never
    // divides by a size of 0.
    if (!inside(sr, *source) || !inside(dr, *dest))
        return finish(err_invalid_call);
    if (loss_ != loss::none)
        return finish(ok);
    // apply has no case for a copy between surfaces, so a frame that contains one cannot be
    // rebuilt from its log. The call comes after all checks, so a refused copy does not spoil the
    // frame, and before the pixels are used.
    repeat_->unrepeatable();
    stretch_texels(source->pixels(), sr, dest->pixels(), dr, filter);
    return finish(ok);
}

hresult device::get_render_target_data(surface* render_target, surface* dest)
{
    std::lock_guard lock(core_->mutex);
    const detail::journaled_call finish(this, "get_render_target_data", render_target, dest);
    if (hresult hr; finish.injected(hr))
        return hr;
    if (!render_target || !dest || render_target->core_ != core_ || dest->core_ != core_)
        return finish(err_invalid_call);
    // This is a plain copy without conversion: size and format must be equal, the source a render
    // target without multisampling and the destination in system memory.
    if (!render_target_usage(*render_target) || render_target->pool_kind() != pool_default ||
        render_target->multisample_ != multisample_none || dest->pool_kind() != pool_system_mem ||
        dest->width() != render_target->width() || dest->height() != render_target->height() ||
        dest->fmt() != render_target->fmt() || dest->locked())
        return finish(err_invalid_call);
    // Here a loss is an error, unlike in stretch_rect, because the application is waiting for data
    // that would not arrive.
    if (loss_ != loss::none)
        return finish(err_device_lost);
    repeat_->unrepeatable();
    const texels& s = render_target->pixels();
    texels& d = dest->pixels();
    // Rows are copied one by one because the two surfaces may have different pitches; only the
    // texels are copied and not the padding.
    const std::size_t row = std::size_t(s.width) * s.bytes_per_texel;
    for (std::uint32_t y = 0; y < s.height; ++y)
        std::memcpy(d.at(0, y), s.at(0, y), row);
    return finish(ok);
}

hresult device::update_texture(texture* source, texture* dest)
{
    std::lock_guard lock(core_->mutex);
    const detail::journaled_call finish(this, "update_texture", source, dest);
    if (hresult hr; finish.injected(hr))
        return hr;
    if (!source || !dest || source->core_ != core_ || dest->core_ != core_ || source->pool_kind() != pool_system_mem ||
        dest->pool_kind() != pool_default || source->fmt() != dest->fmt())
        return finish(err_invalid_call);
    // The destination's top level matches a level of the source.
    std::uint32_t first = 0;
    // A source of 256x256 with nine levels and a destination of 64x64 with three gives first = 2,
    // and the seven levels left are enough. If no level matches or too few follow, the call fails.
    while (first < source->get_level_count() &&
           (source->level(first)->width() != dest->width() || source->level(first)->height() != dest->height()))
        ++first;
    if (first == source->get_level_count() || source->get_level_count() - first < dest->get_level_count())
        return finish(err_invalid_call);
    for (std::uint32_t i = 0; i < dest->get_level_count(); ++i)
        if (source->level(first + i)->locked() || dest->level(i)->locked())
            return finish(err_invalid_call);
    // With nothing changed in the source since the last update there is nothing to copy, and the
    // frame stays repeatable.
    if (!source->has_dirty_region())
        return finish(ok);
    repeat_->unrepeatable();
    const rect dirty = source->dirty_region();
    for (std::uint32_t i = 0; i < dest->get_level_count(); ++i) {
        const std::uint32_t shift = first + i;
        const surface* s = source->level(first + i);
        surface* d = dest->level(i);
        // The dirty region is in texels of the source's top level. Left and top round down and
        // right and bottom round up, so every touched texel of the smaller level is included: at
        // shift 2, columns 5 to 11 become 1 to 3, which cover 4 to 12.
        rect r{dirty.left >> shift, dirty.top >> shift, (dirty.right + (1 << shift) - 1) >> shift,
               (dirty.bottom + (1 << shift) - 1) >> shift};
        // Rounding up can pass the edge of a level. A source 5 wide has a second level 2 wide, but
        // its right edge rounds to 3 and must be cut back.
        r = intersect(r, whole(*s));
        const std::size_t bytes = std::size_t(r.right - r.left) * s->pixels().bytes_per_texel;
        for (std::int32_t y = r.top; y < r.bottom; ++y)
            std::memcpy(d->pixels().at(std::uint32_t(r.left), std::uint32_t(y)),
                        s->pixels().at(std::uint32_t(r.left), std::uint32_t(y)), bytes);
    }
    // Only after all levels are copied is the region cleared. The source then counts as up to
    // date, so a second destination filled from it gets just what changes later.
    source->clear_dirty();
    return finish(ok);
}

hresult device::update_surface(surface* source, const rect* source_rect, surface* dest, const point* dest_point)
{
    std::lock_guard lock(core_->mutex);
    const detail::journaled_call finish(this, "update_surface", source, dest);
    if (hresult hr; finish.injected(hr))
        return hr;
    if (!source || !dest || source->core_ != core_ || dest->core_ != core_ || source->pool_kind() != pool_system_mem ||
        dest->pool_kind() != pool_default || source->fmt() != dest->fmt() || is_depth_format(source->fmt()) ||
        source->locked() || dest->locked())
        return finish(err_invalid_call);
    const rect sr = source_rect ? *source_rect : whole(*source);
    const point at = dest_point ? *dest_point : point{0, 0};
    // The destination rectangle takes its size from the source, as this call never scales. Both
    // are checked before a row is copied, which keeps the memcpy calls inside the surfaces.
    const rect dr{at.x, at.y, at.x + (sr.right - sr.left), at.y + (sr.bottom - sr.top)};
    if (!inside(sr, *source) || !inside(dr, *dest))
        return finish(err_invalid_call);
    repeat_->unrepeatable();
    const std::size_t bytes = std::size_t(sr.right - sr.left) * source->pixels().bytes_per_texel;
    for (std::int32_t y = 0; y < sr.bottom - sr.top; ++y)
        std::memcpy(dest->pixels().at(std::uint32_t(dr.left), std::uint32_t(dr.top + y)),
                    source->pixels().at(std::uint32_t(sr.left), std::uint32_t(sr.top + y)), bytes);
    return finish(ok);
}

// Palettes.

hresult device::set_palette_entries(std::uint32_t slot, const palette_entry* entries)
{
    std::lock_guard lock(core_->mutex);
    const detail::journaled_call finish(this, "set_palette_entries", slot);
    if (hresult hr; finish.injected(hr))
        return hr;
    if (!entries || slot > 0xFFFF)
        return finish(err_invalid_call);
    // Without alpha palettes each entry must be opaque. The table is checked in full before
    // anything is stored, so a refused call leaves the old palette in place. entries must point to
    // 256 entries.
    if (!(kind_.device_caps.texture_caps & ptexturecaps_alpha_palette))
        for (std::uint32_t i = 0; i < 256; ++i)
            if (entries[i].flags != 0xFF)
                return finish(err_invalid_call);
    // The log holds only the choice of a palette and not its colors, so a frame in which colors
    // change cannot be repeated from it.
    repeat_->unrepeatable();
    // The list grows to the slot, and the slots passed over stay empty: setting slot 5 first gives
    // six slots, of which only the last can be read or selected.
    if (palettes_.size() <= slot)
        palettes_.resize(slot + 1);
    palettes_[slot].emplace();
    std::copy(entries, entries + 256, palettes_[slot]->begin());
    return finish(ok);
}

hresult device::get_palette_entries(std::uint32_t slot, palette_entry* out)
{
    std::lock_guard lock(core_->mutex);
    if (!out || slot >= palettes_.size() || !palettes_[slot])
        return done(this, "get_palette_entries", err_invalid_call, slot);
    std::copy(palettes_[slot]->begin(), palettes_[slot]->end(), out);
    return done(this, "get_palette_entries", ok, slot);
}

hresult device::set_current_texture_palette(std::uint32_t slot)
{
    std::lock_guard lock(core_->mutex);
    // Only a slot that has been filled can be chosen, so the current palette, once set, refers to
    // existing entries.
    if (slot >= palettes_.size() || !palettes_[slot])
        return done(this, "set_current_texture_palette", err_invalid_call, slot);
    change({call_kind::texture_palette, slot});
    return done(this, "set_current_texture_palette", ok, slot);
}

hresult device::get_current_texture_palette(std::uint32_t* out)
{
    std::lock_guard lock(core_->mutex);
    if (!out)
        return done(this, "get_current_texture_palette", err_invalid_call);
    *out = state_.current_palette;
    return done(this, "get_current_texture_palette", ok);
}

// Frames repeated without drawing.

void device::change(const logged_call& call, std::span<const std::uint8_t> bytes)
{
    // The log sees the state before the change. Its answer is ignored on purpose: state calls take
    // effect at once even when draws are being left out, so that state_ is right for getters and
    // checks.
    log_call(call, {bytes});
    apply(call, bytes.data());
}

bool device::log_call(const logged_call& call, detail::byte_pieces pieces) { return repeat_->log(call, pieces, state_); }

bool device::log_drawing(const logged_call& call, const std::uint8_t* vertices)
{
    // The size from the vertex format goes along with the stride in the call, since the two can
    // differ when vertices are padded.
    return repeat_->log_drawing(call, vertices, fvf_size_, state_);
}

void device::apply(const logged_call& c, const std::uint8_t* bytes)
{
    // Writes a checked call into state_, both for live calls and for replay. Reference counts are
    // left to the live methods, so replay cannot upset them. Cases that end in break get a new
    // state version, those that return do not. bytes is read only for the transform, viewport and
    // scissor cases and may be null for the rest.
    switch (c.kind) {
    case call_kind::render_state:
        state_.render[c.a] = c.b;
        break;
    case call_kind::stage_state:
        state_.stage[c.a][c.b] = c.c;
        break;
    case call_kind::sampler_state:
        state_.sampler[c.a][c.b] = c.c;
        break;
    case call_kind::texture:
        // Bindings are not part of the version.
        state_.textures[c.a] = static_cast<texture*>(const_cast<void*>(c.object));
        return;
    case call_kind::stream:
        state_.streams[c.a] = {static_cast<vertex_buffer*>(const_cast<void*>(c.object)), c.b, c.c};
        return;
    case call_kind::transform:
        std::memcpy(&state_.transforms[c.a], bytes, sizeof(matrix));
        break;
    case call_kind::viewport:
        std::memcpy(&state_.view, bytes, sizeof(viewport));
        break;
    case call_kind::scissor:
        std::memcpy(&state_.scissor, bytes, sizeof(rect));
        break;
    case call_kind::fvf:
        // The size must change together with the format, since the draw checks compare strides
        // with it.
        state_.fvf = c.a;
        fvf_size_ = fvf_vertex_size(c.a);
        break;
    case call_kind::software_vertex_processing:
        state_.software_vertex_processing = c.a != 0;
        break;
    case call_kind::render_target: {
        // A new render target resets the viewport and the scissor rectangle
        // to its whole size.
        surface* target = static_cast<surface*>(const_cast<void*>(c.object));
        state_.render_target = target;
        state_.view = {0, 0, target->width(), target->height(), 0.0f, 1.0f};
        state_.scissor = {0, 0, static_cast<std::int32_t>(target->width()), static_cast<std::int32_t>(target->height())};
        break;
    }
    case call_kind::depth_stencil:
        state_.depth_stencil = static_cast<surface*>(const_cast<void*>(c.object));
        break;
    case call_kind::texture_palette:
        state_.current_palette = c.a;
        break;
    case call_kind::begin_scene:
        state_.in_scene = true;
        return;
    case call_kind::end_scene:
        state_.in_scene = false;
        return;
    case call_kind::draw_up:
        // The binding disappears here without a release, which draw_primitive_up has already done.
        state_.streams[0] = {};
        return;
    case call_kind::draw:
    // Drawing and clearing change pixels but no state, so there is nothing to store.
    case call_kind::clear:
        return;
    }
    state_changed();
}

void device::execute(const logged_call& c, const std::uint8_t* bytes)
{
    if (c.kind == call_kind::clear) {
        // The logged bytes have no promised alignment, so the depth value and the rectangles are
        // copied out before use instead of being read through a cast pointer.
        float z = 0.0f;
        std::memcpy(&z, bytes, sizeof z);
        std::vector<clear_rect> rects(c.a);
        if (c.a > 0)
            std::memcpy(rects.data(), bytes + sizeof z, sizeof(clear_rect) * c.a);
        execute_clear(c.a, rects.data(), c.b, c.c, z, c.d);
        return;
    }
    // The number fields come from the call, while the format and the surfaces come from state_.
    // The state must therefore be what it was when the call was made, which replay arranges. The
    // call points into state_ and is valid only while the draw runs.
    draw_call call;
    call.type = static_cast<primitive_type>(c.a);
    call.primitive_count = c.b;
    call.vertices = bytes;
    call.vertex_count = c.d;
    call.stride = c.c;
    call.fvf = state_.fvf;
    call.state = &state_;
    call.render_target = state_.render_target;
    call.depth_stencil = state_.depth_stencil;
    draw(call);
}

void device::replay(const detail::frame_log& calls, const device_state& from)
{
    // Draws the logged calls again, starting from the state in which the log began, and then puts
    // the present state back. The copies hold plain pointers and no references, so the bound
    // objects must stay alive until the end.
    const device_state live = state_;
    state_ = from;
    // Gives the state put in place a version of its own, so that nothing kept for the state before
    // is used for it.
    state_changed();
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const logged_call& c = calls[i];
        const std::uint8_t* bytes = calls.bytes(c);
        // Drawing must come before apply: for draw_up, apply clears stream 0 as a consequence of
        // the draw.
        if (detail::draws(c.kind))
            execute(c, bytes);
        apply(c, bytes);
    }
    state_ = live;
    // The vertex size is not part of device_state, and a logged format change may have altered it,
    // so it is computed again from the restored format.
    fvf_size_ = fvf_vertex_size(state_.fvf);
    state_changed();
}

void device::texels_used(const surface& s, bool write) { repeat_->texels_used(s, write); }

void device::set_frame_repeat(bool on)
{
    std::lock_guard lock(core_->mutex);
    repeat_->enable(on);
}

bool device::repeats_so_far() const
{
    std::lock_guard lock(core_->mutex);
    // Asks whether the current frame has matched up to now; the final answer is given only at
    // present.
    return repeat_->repeats_so_far();
}

std::uint32_t device::repeated_presents() const
{
    std::lock_guard lock(core_->mutex);
    return repeat_->repeated();
}

} // namespace platform::d3d9
