/*
 * Answers questions about adapters, modes and formats from a machine description held in each
 * direct3d object, and builds devices checked against the same data. Most queries follow one path:
 * open a journal entry, take an injected failure if one is pending, resolve the adapter and then
 * the device kind, and compare formats with the lists of that kind. Bad arguments give
 * err_invalid_call, while a valid question with a negative answer gives err_not_available. The
 * current display mode is the exception to the held data: it is read live through the detail
 * functions. create_device adds check_present_parameters, which also fills in defaults.
 */
#include "platform/d3d9/direct3d.h"

#include <algorithm>

#include "platform/d3d9/device.h"
#include "platform/d3d9/environment.h"
#include "platform/d3d9/formats.h"

namespace platform::d3d9 {

using detail::done;

// Formats with alpha are refused here even when they can be back buffers: fmt_a8r8g8b8 gives
// false, and display_format_of must first turn it into fmt_x8r8g8b8.
bool is_display_format(format fmt)
{
    return fmt == fmt_x8r8g8b8 || fmt == fmt_x1r5g5b5 || fmt == fmt_r5g6b5 || fmt == fmt_a2r10g10b10;
}

namespace {

bool contains(const std::vector<format>& list, format f) { return std::find(list.begin(), list.end(), f) != list.end(); }

// The display format a back-buffer format is shown with.
format display_format_of(format back_buffer)
{
    // Only the two alpha formats have a different counterpart. Any other value comes back
    // unchanged, displayable or not, so callers still have to compare the result with a mode or a
    // list.
    switch (back_buffer) {
    case fmt_a8r8g8b8:
        return fmt_x8r8g8b8;
    case fmt_a1r5g5b5:
        return fmt_x1r5g5b5;
    default:
        return back_buffer;
    }
}

// The switch admits single interval values only, so two interval bits combined are refused even if
// `supported` holds both. The default interval needs no capability bit and is accepted on every
// device kind.
bool valid_interval(std::uint32_t interval, std::uint32_t supported)
{
    switch (interval) {
    case present_interval_default:
        return true;
    case present_interval_immediate:
    case present_interval_one:
    case present_interval_two:
    case present_interval_three:
    case present_interval_four:
        return (supported & interval) != 0;
    default:
        return false;
    }
}

} // namespace

direct3d* create_direct3d(std::uint32_t version)
{
    hresult hr = ok;
    // The failure is taken before the version is looked at, so a pending one is used up even by a
    // call with the wrong version. With a wrong version alone, hr is still ok, which is why the
    // journal entry below falls back to err_invalid_call.
    if (detail::take_failure("create_direct3d", hr) || version != sdk_version) {
        done(nullptr, "create_direct3d", failed(hr) ? hr : err_invalid_call, version);
        return nullptr;
    }
    // The object receives its own machine by value, so configuring another machine later does not
    // alter the answers of a factory that already exists.
    auto* d = new direct3d(current_machine());
    done(d, "create_direct3d", ok, version);
    return d;
}

direct3d::direct3d(machine m) : machine_(std::move(m)) {}

// Private in the class, so outside code can neither delete through a direct3d pointer nor place a
// factory on the stack.
direct3d::~direct3d() = default;

// The pointer leads into machine_ and must not outlive this object. An ordinal equal to the
// adapter count is already out of range and gives null; with two adapters, 0 and 1 are valid.
const adapter_config* direct3d::find_adapter(std::uint32_t adapter) const
{
    return adapter < machine_.adapters.size() ? &machine_.adapters[adapter] : nullptr;
}

// Returns a count instead of an hresult, so it calls done directly, has no place for an injected
// failure and always journals ok.
std::uint32_t direct3d::get_adapter_count()
{
    const auto n = static_cast<std::uint32_t>(machine_.adapters.size());
    done(this, "get_adapter_count", ok);
    return n;
}

hresult direct3d::get_adapter_identifier(std::uint32_t adapter, std::uint32_t flags, adapter_identifier* out)
{
    // `finish` holds references to the arguments and writes the journal entry when it is called,
    // so each return path has to go through it exactly once.
    const detail::journaled_call finish(this, "get_adapter_identifier", adapter, flags);
    // injected() has already journaled the failure when it returns true. Returning finish(hr) here
    // would record the call twice.
    if (hresult hr; finish.injected(hr))
        return hr;
    const adapter_config* a = find_adapter(adapter);
    if (!a || !out)
        return finish(err_invalid_call);
    *out = a->identifier;
    return finish(ok);
}

std::uint32_t direct3d::get_adapter_mode_count(std::uint32_t adapter, format fmt)
{
    // An unknown adapter or a format that cannot be displayed yields 0 modes, not an error. A
    // caller looping from 0 to the count then simply does nothing.
    const adapter_config* a = find_adapter(adapter);
    std::uint32_t n = 0;
    if (a && is_display_format(fmt))
        n = static_cast<std::uint32_t>(
            std::count_if(a->modes.begin(), a->modes.end(), [&](const display_mode& m) { return m.fmt == fmt; }));
    done(this, "get_adapter_mode_count", ok, adapter, fmt);
    return n;
}

hresult direct3d::enum_adapter_modes(std::uint32_t adapter, format fmt, std::uint32_t mode, display_mode* out)
{
    const detail::journaled_call finish(this, "enum_adapter_modes", adapter, fmt, mode);
    if (hresult hr; finish.injected(hr))
        return hr;
    const adapter_config* a = find_adapter(adapter);
    if (!a || !out || !is_display_format(fmt))
        return finish(err_invalid_call);
    // `mode` counts only the modes of the requested format, not positions in the whole list. With
    // modes X8R8G8B8, R5G6B5, X8R8G8B8, asking for mode 1 of fmt_x8r8g8b8 skips the second entry
    // and returns the third.
    std::uint32_t index = 0;
    for (const display_mode& m : a->modes) {
        if (m.fmt != fmt)
            continue;
        if (index++ == mode) {
            *out = m;
            return finish(ok);
        }
    }
    // Running off the end is how a caller without the count learns that there are no more modes.
    return finish(err_invalid_call);
}

hresult direct3d::get_adapter_display_mode(std::uint32_t adapter, display_mode* out)
{
    const detail::journaled_call finish(this, "get_adapter_display_mode", adapter);
    if (hresult hr; finish.injected(hr))
        return hr;
    // The adapter is looked up only to validate the ordinal. The mode itself comes from the shared
    // display state, because a full-screen device may have changed it.
    if (!find_adapter(adapter) || !out)
        return finish(err_invalid_call);
    *out = detail::current_display_mode(adapter);
    return finish(ok);
}

hresult direct3d::check_device_type(std::uint32_t adapter, device_type type, format display_format,
                                    format back_buffer_format, bool windowed)
{
    const detail::journaled_call finish(this, "check_device_type", adapter, type, display_format, back_buffer_format,
                                        windowed);
    if (hresult hr; finish.injected(hr))
        return hr;
    const adapter_config* a = find_adapter(adapter);
    if (!a || !is_display_format(display_format))
        return finish(err_invalid_call);
    const device_kind_config* k = a->kind(type);
    if (!k || !k->available)
        return finish(err_not_available);
    // A window shares the desktop, so the display format asked about has to be the one shown now.
    // Full-screen questions skip this test because the mode can be switched.
    if (windowed && display_format != detail::current_display_mode(adapter).fmt)
        return finish(err_not_available);
    // No colour conversion is assumed between back buffer and display. fmt_a8r8g8b8 passes with
    // fmt_x8r8g8b8 if the kind lists it, but fails with fmt_r5g6b5 whatever the list holds.
    if (display_format_of(back_buffer_format) != display_format || !contains(k->back_buffer_formats, back_buffer_format))
        return finish(err_not_available);
    return finish(ok);
}

hresult direct3d::check_device_format(std::uint32_t adapter, device_type type, format adapter_format, std::uint32_t usage,
                                      resource_type rtype, format check_format)
{
    const detail::journaled_call finish(this, "check_device_format", adapter, type, adapter_format, usage, rtype,
                                        check_format);
    if (hresult hr; finish.injected(hr))
        return hr;
    const adapter_config* a = find_adapter(adapter);
    if (!a || !is_display_format(adapter_format))
        return finish(err_invalid_call);
    const device_kind_config* k = a->kind(type);
    if (!k || !k->available)
        return finish(err_not_available);
    // Depth-stencil surfaces are answered from the depth list alone. Other resource types and
    // usages go to accepts().
    if (rtype == rtype_surface && (usage & usage_depth_stencil))
        return finish(contains(k->depth_formats, check_format) ? ok : err_not_available);
    return finish(k->accepts(rtype, check_format, usage) ? ok : err_not_available);
}

hresult direct3d::check_device_multisample_type(std::uint32_t adapter, device_type type, format surface_format,
                                                bool windowed, multisample_type ms, std::uint32_t* quality_levels)
{
    const detail::journaled_call finish(this, "check_device_multisample_type", adapter, type, surface_format, windowed, ms);
    // Cleared before any return, so a caller that ignores the result reads 0 levels after a
    // failure, an injected one included.
    if (quality_levels)
        *quality_levels = 0;
    if (hresult hr; finish.injected(hr))
        return hr;
    const adapter_config* a = find_adapter(adapter);
    if (!a || ms > multisample_16_samples)
        return finish(err_invalid_call);
    const device_kind_config* k = a->kind(type);
    if (!k || !k->available)
        return finish(err_not_available);
    // A format qualifies in any of three roles: back buffer, depth buffer or render-target
    // surface.
    const bool known = contains(k->back_buffer_formats, surface_format) || contains(k->depth_formats, surface_format) ||
                       k->accepts(rtype_surface, surface_format, usage_render_target);
    bool accepted = false;
    // No multisampling is accepted without a list entry, and the nonmaskable type needs only a
    // non-empty list. A specific sample count must be listed itself.
    if (ms == multisample_none)
        accepted = true;
    else if (ms == multisample_nonmaskable)
        accepted = !k->multisample_types.empty();
    else
        accepted = std::find(k->multisample_types.begin(), k->multisample_types.end(), ms) != k->multisample_types.end();
    if (!known || !accepted)
        return finish(err_not_available);
    if (quality_levels)
        *quality_levels = 1;
    return finish(ok);
}

hresult direct3d::check_depth_stencil_match(std::uint32_t adapter, device_type type, format adapter_format,
                                            format render_target_format, format depth_format)
{
    const detail::journaled_call finish(this, "check_depth_stencil_match", adapter, type, adapter_format,
                                        render_target_format, depth_format);
    if (hresult hr; finish.injected(hr))
        return hr;
    const adapter_config* a = find_adapter(adapter);
    if (!a || !is_display_format(adapter_format))
        return finish(err_invalid_call);
    const device_kind_config* k = a->kind(type);
    if (!k || !k->available)
        return finish(err_not_available);
    // The colour target may be a back buffer, a render-target surface or a render-target texture.
    // Any listed depth format then matches it; the sizes of the two formats are not compared.
    const bool target_ok = contains(k->back_buffer_formats, render_target_format) ||
                           k->accepts(rtype_surface, render_target_format, usage_render_target) ||
                           k->accepts(rtype_texture, render_target_format, usage_render_target);
    return finish(target_ok && contains(k->depth_formats, depth_format) ? ok : err_not_available);
}

hresult direct3d::get_device_caps(std::uint32_t adapter, device_type type, caps* out)
{
    const detail::journaled_call finish(this, "get_device_caps", adapter, type);
    if (hresult hr; finish.injected(hr))
        return hr;
    const adapter_config* a = find_adapter(adapter);
    if (!a || !out)
        return finish(err_invalid_call);
    const device_kind_config* k = a->kind(type);
    if (!k || !k->available)
        return finish(err_not_available);
    *out = k->device_caps;
    // Set after the copy, which would otherwise overwrite them with whatever the configured caps
    // contain.
    out->type = type;
    out->adapter_ordinal = adapter;
    return finish(ok);
}

hresult direct3d::check_present_parameters(std::uint32_t adapter, const device_kind_config& kind, window_handle focus,
                                           present_parameters& p) const
{
    const adapter_config& a = machine_.adapters[adapter];
    // Done before the count checks, so a copy swap chain asked for with 0 buffers becomes 1 and
    // passes the single-buffer rule below.
    if (p.back_buffer_count == 0)
        p.back_buffer_count = 1;
    if (p.back_buffer_count > max_back_buffers)
        return err_invalid_call;
    if (p.swap != swap_effect_discard && p.swap != swap_effect_flip && p.swap != swap_effect_copy)
        return err_invalid_call;
    if (p.swap == swap_effect_copy && p.back_buffer_count != 1)
        return err_invalid_call;
    if (!focus && !p.device_window)
        return err_invalid_call;
    // Multisampled back buffers require the discard swap effect and cannot be lockable.
    if (p.multisample != multisample_none) {
        if (p.swap != swap_effect_discard || (p.flags & present_flag_lockable_back_buffer))
            return err_invalid_call;
        if (std::find(kind.multisample_types.begin(), kind.multisample_types.end(), p.multisample) ==
            kind.multisample_types.end())
            return err_invalid_call;
    }
    if (!valid_interval(p.presentation_interval, kind.device_caps.presentation_intervals))
        return err_invalid_call;

    if (p.windowed) {
        if (p.fullscreen_refresh_rate != 0)
            return err_invalid_call;
        // Resolved before the list check and the final storage check, both of which need a real
        // format.
        if (p.back_buffer_format == fmt_unknown)
            p.back_buffer_format = detail::current_display_mode(adapter).fmt;
        // Either the format itself or its display counterpart may be listed: fmt_a1r5g5b5 passes
        // when only fmt_x1r5g5b5 is in the list.
        if (!contains(kind.back_buffer_formats, p.back_buffer_format) &&
            !contains(kind.back_buffer_formats, display_format_of(p.back_buffer_format)))
            return err_invalid_call;
        // Each missing dimension is filled on its own. A request of 640 by 0 in a window of 800 by
        // 600 becomes 640 by 600. The query must still yield two non-zero sizes, so a window with
        // no area fails.
        if (p.back_buffer_width == 0 || p.back_buffer_height == 0) {
            std::uint32_t w = 0, h = 0;
            window_handle window = p.device_window ? p.device_window : focus;
            if (!detail::query_window_size(window, w, h) || w == 0 || h == 0)
                return err_invalid_call;
            if (p.back_buffer_width == 0)
                p.back_buffer_width = w;
            if (p.back_buffer_height == 0)
                p.back_buffer_height = h;
        }
    } else {
        // A device window alone satisfies the earlier test, but full screen needs the focus window
        // itself.
        if (!focus)
            return err_invalid_call;
        if (!contains(kind.back_buffer_formats, display_format_of(p.back_buffer_format)))
            return err_invalid_call;
        const format shown = display_format_of(p.back_buffer_format);
        // Full-screen size is never filled in: width, height and shown format must equal one
        // listed mode, so a zero size matches only a mode of that size. A refresh rate of 0
        // accepts any rate, while 75 needs a mode listed at 75.
        const bool listed = std::any_of(a.modes.begin(), a.modes.end(), [&](const display_mode& m) {
            return m.width == p.back_buffer_width && m.height == p.back_buffer_height && m.fmt == shown &&
                   (p.fullscreen_refresh_rate == 0 || m.refresh_rate == p.fullscreen_refresh_rate);
        });
        if (!listed)
            return err_invalid_call;
    }
    if (p.enable_auto_depth_stencil && !contains(kind.depth_formats, p.auto_depth_stencil_format))
        return err_invalid_call;
    if (storage_bytes(p.back_buffer_format) == 0)
        return err_invalid_call;
    return ok;
}

hresult direct3d::create_device(std::uint32_t adapter, device_type type, window_handle focus_window,
                                std::uint32_t behavior_flags, present_parameters* params, device** out)
{
    // Reads params when called, so a successful call journals the size and format that were filled
    // in, and a failed one the values as passed. The null tests keep it usable before params has
    // been validated.
    const auto finish = [&](hresult hr) {
        return done(this, "create_device", hr, adapter, type, behavior_flags, params ? params->windowed : false,
                    params ? params->back_buffer_width : 0, params ? params->back_buffer_height : 0,
                    params ? params->back_buffer_format : fmt_unknown);
    };
    if (out)
        *out = nullptr;
    if (hresult hr; detail::take_failure("create_device", hr))
        return finish(hr);
    const adapter_config* a = find_adapter(adapter);
    if (!a || !out || !params)
        return finish(err_invalid_call);
    const device_kind_config* k = a->kind(type);
    if (!k || !k->available)
        return finish(err_not_available);

    const std::uint32_t vp = behavior_flags & (create_software_vertex_processing | create_hardware_vertex_processing |
                                               create_mixed_vertex_processing);
    // Exactly one vertex processing flag must be set. None leaves vp at 0, and software together
    // with hardware equals no single flag, so both requests fail.
    if (vp != create_software_vertex_processing && vp != create_hardware_vertex_processing &&
        vp != create_mixed_vertex_processing)
        return finish(err_invalid_call);
    const bool hw_tl = (k->device_caps.dev_caps & devcaps_hw_transform_and_light) != 0;
    // Hardware and mixed processing both need transform and lighting in the device caps; software
    // processing works without it.
    if (vp != create_software_vertex_processing && !hw_tl)
        return finish(err_invalid_call);
    if ((behavior_flags & create_pure_device) &&
        (vp != create_hardware_vertex_processing || !(k->device_caps.dev_caps & devcaps_pure_device)))
        return finish(err_invalid_call);

    // Worked on as a copy, so the caller's structure changes only once every check has passed.
    present_parameters p = *params;
    if (hresult hr = check_present_parameters(adapter, *k, focus_window, p); failed(hr))
        return finish(hr);
    *params = p;

    auto* d = new device(this, adapter, type, focus_window, behavior_flags, p, *a, machine_.pitch_alignment);
    *out = d;
    return finish(ok);
}

} // namespace platform::d3d9
