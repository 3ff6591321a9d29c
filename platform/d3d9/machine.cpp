/*
 * Keeps the process-wide state of the simulated display machine: its adapters, their current
 * display modes, the queued failures, the window size query and the call journal. All of it lives
 * in one environment object built on first use, where one mutex guards the settings and another
 * the journal entries. configure replaces the machine and rebuilds the current modes, which share
 * their indices with the adapters. Two atomic flags outside that object tell whether failures are
 * queued and whether the journal is on, so both can be read without a lock.
 */
#include "platform/d3d9/machine.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/d3d9/environment.h"

namespace platform::d3d9 {

bool device_kind_config::accepts(resource_type type, format fmt, std::uint32_t usage) const
{
    // One entry has to cover all requested usage bits; entries are not combined. The standard
    // A4R4G4B4 entry has only usage_dynamic, so a request that adds usage_render_target is
    // refused.
    for (const auto& f : formats)
        if (f.type == type && f.fmt == fmt && (usage & ~f.usages) == 0)
            return true;
    return false;
}

const device_kind_config* adapter_config::kind(device_type type) const
{
    if (type == devtype_hal)
        return &hal;
    if (type == devtype_ref)
        return &ref;
    // Other types give null; a non-null result points into this adapter_config and ends with it.
    return nullptr;
}

void set_identifier_text(char* field, std::size_t size, std::string_view text)
{
    // Stops size - 1 from wrapping. Longer text is cut by bytes: size 4 and "abcdef" store "abc"
    // and the terminator.
    if (size == 0)
        return;
    const std::size_t n = std::min(size - 1, text.size());
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

caps standard_caps()
{
    caps c;
    // standard_adapter copies these values for REF and changes just the type, so a change here
    // reaches both kinds.
    c.type = devtype_hal;
    c.presentation_intervals = present_interval_immediate | present_interval_one | present_interval_two |
                               present_interval_three | present_interval_four;
    c.dev_caps = devcaps_execute_system_memory | devcaps_tl_vertex_system_memory | devcaps_texture_video_memory |
                 devcaps_draw_primitives2_ex | devcaps_hw_transform_and_light | devcaps_hw_rasterization |
                 devcaps_pure_device;
    c.src_blend_caps = 0x1FFF;
    c.dest_blend_caps = 0x1FFF;
    c.alpha_cmp_caps = 0xFF;
    c.z_cmp_caps = 0xFF;
    c.texture_caps = ptexturecaps_perspective | ptexturecaps_alpha | ptexturecaps_alpha_palette | ptexturecaps_mip_map;
    // Point and linear minification and magnification.
    c.texture_filter_caps = 0x0300 | 0x03000000 | 0x030000;
    c.stretch_rect_filter_caps = 0x0300 | 0x03000000;
    c.texture_address_caps = 0x1F;
    c.max_texture_width = 4096;
    c.max_texture_height = 4096;
    c.max_texture_repeat = 8192;
    c.max_texture_aspect_ratio = 0;
    c.max_anisotropy = 1;
    c.texture_op_caps = 0x03FFFFFF;
    c.max_texture_blend_stages = 8;
    c.max_simultaneous_textures = 8;
    c.vertex_processing_caps = 0x17B;
    c.max_active_lights = 8;
    c.max_user_clip_planes = 6;
    c.max_vertex_blend_matrices = 4;
    c.max_vertex_blend_matrix_index = 0;
    c.max_point_size = 64.0f;
    c.max_primitive_count = 0xFFFFF;
    c.max_vertex_index = 0xFFFFFF;
    c.max_streams = 16;
    c.max_stream_stride = 255;
    c.vertex_shader_version = vs_version(2, 0);
    c.max_vertex_shader_const = 256;
    c.pixel_shader_version = ps_version(2, 0);
    c.num_simultaneous_rts = 1;
    return c;
}

adapter_config standard_adapter()
{
    adapter_config a;
    set_identifier_text(a.identifier.driver, "orvelle_d3d9");
    set_identifier_text(a.identifier.description, "Orvelle Software Device");
    set_identifier_text(a.identifier.device_name, "\\\\.\\DISPLAY1");
    a.identifier.driver_version = 0x0001000100010001LL;
    a.identifier.device_id = 1;
    a.desktop = {1024, 768, 60, fmt_x8r8g8b8};
    const std::uint32_t sizes[][2] = {{640, 480},  {800, 600},   {1024, 768}, {1280, 720},
                                      {1280, 768}, {1280, 1024}, {1920, 1080}};
    // Seven sizes in two formats make 14 modes: indices 0 to 6 are X8R8G8B8, 7 to 13 R5G6B5.
    for (format f : {fmt_x8r8g8b8, fmt_r5g6b5})
        for (const auto& s : sizes)
            a.modes.push_back({s[0], s[1], 60, f});

    device_kind_config hal;
    hal.device_caps = standard_caps();
    hal.back_buffer_formats = {fmt_x8r8g8b8, fmt_r5g6b5, fmt_x1r5g5b5};
    hal.depth_formats = {fmt_d16, fmt_d24x8, fmt_d24s8};
    const std::uint32_t rt_dyn = usage_render_target | usage_dynamic;
    for (resource_type t : {rtype_texture, rtype_surface}) {
        hal.formats.push_back({t, fmt_a8r8g8b8, rt_dyn});
        hal.formats.push_back({t, fmt_x8r8g8b8, rt_dyn});
        hal.formats.push_back({t, fmt_r5g6b5, rt_dyn});
        hal.formats.push_back({t, fmt_a4r4g4b4, usage_dynamic});
    }
    // Listed for surfaces alone, so accepts refuses X1R5G5B5 textures although it is a back-buffer
    // format.
    hal.formats.push_back({rtype_surface, fmt_x1r5g5b5, usage_render_target});
    // Copied once hal is complete; a format added to the local hal below these copies would miss
    // both device kinds.
    a.hal = hal;
    a.ref = hal;
    a.ref.device_caps.type = devtype_ref;
    return a;
}

machine machine::standard()
{
    machine m;
    m.adapters.push_back(standard_adapter());
    return m;
}

namespace {

struct pending_failure {
    std::string call;
    hresult result;
    unsigned times;
};

struct environment {
    std::mutex mutex;
    machine config = machine::standard();
    std::vector<display_mode> modes;
    std::vector<pending_failure> failures;
    window_size_query window_query;

    std::mutex journal_mutex;
    std::vector<journal_entry> entries;

    // config is declared before modes and initialised by now, so this already reads the standard
    // machine.
    environment() { reset_modes(); }
    // Once the object is shared, the caller has to hold mutex.
    void reset_modes()
    {
        modes.clear();
        for (const auto& a : config.adapters)
            modes.push_back(a.desktop);
    }
};

environment& env()
{
    static environment e;
    return e;
}

} // namespace

void configure(const machine& m)
{
    environment& e = env();
    std::lock_guard lock(e.mutex);
    e.config = m;
    // Zero needs its own test, as 0 & anything is 0. 12 & 11 is 8, so 12 becomes 4; 16 & 15 is 0,
    // so 16 stays.
    if (e.config.pitch_alignment == 0 || (e.config.pitch_alignment & (e.config.pitch_alignment - 1)) != 0)
        e.config.pitch_alignment = 4;
    e.reset_modes();
}

machine current_machine()
{
    environment& e = env();
    std::lock_guard lock(e.mutex);
    return e.config;
}

void reset_environment()
{
    // Each step locks for itself, and std::mutex is not recursive, so neither lock may be held
    // here; other threads can see the reset half done.
    configure(machine::standard());
    clear_failures();
    set_window_size_query({});
    the_journal().clear();
    the_journal().enable(false);
}

void fail_next(std::string_view call, hresult result, unsigned times)
{
    environment& e = env();
    std::lock_guard lock(e.mutex);
    e.failures.push_back({std::string(call), result, times});
    detail::failures_pending = true;
}

void clear_failures()
{
    environment& e = env();
    std::lock_guard lock(e.mutex);
    e.failures.clear();
    detail::failures_pending = false;
}

void set_window_size_query(window_size_query query)
{
    environment& e = env();
    std::lock_guard lock(e.mutex);
    e.window_query = std::move(query);
}

namespace detail {

// constinit sets both flags before any code runs, so they can be read before env() has built
// anything.
constinit std::atomic<bool> failures_pending{false};
constinit std::atomic<bool> journal_on{false};

bool take_pending_failure(const char* call, hresult& result)
{
    environment& e = env();
    std::lock_guard lock(e.mutex);
    // The oldest entry for the name is used first. One queued with times 2 fails two calls and is
    // erased at the second; without a match, result stays untouched.
    for (auto it = e.failures.begin(); it != e.failures.end(); ++it) {
        if (it->call != call)
            continue;
        result = it->result;
        if (--it->times == 0)
            e.failures.erase(it);
        failures_pending = !e.failures.empty();
        return true;
    }
    return false;
}

display_mode current_display_mode(std::uint32_t adapter)
{
    environment& e = env();
    std::lock_guard lock(e.mutex);
    return adapter < e.modes.size() ? e.modes[adapter] : display_mode{};
}

void set_display_mode(std::uint32_t adapter, const display_mode& mode)
{
    environment& e = env();
    std::lock_guard lock(e.mutex);
    if (adapter < e.modes.size())
        e.modes[adapter] = mode;
}

void restore_display_mode(std::uint32_t adapter)
{
    environment& e = env();
    std::lock_guard lock(e.mutex);
    if (adapter < e.modes.size() && adapter < e.config.adapters.size())
        e.modes[adapter] = e.config.adapters[adapter].desktop;
}

bool query_window_size(window_handle window, std::uint32_t& width, std::uint32_t& height)
{
    window_size_query q;
    {
        environment& e = env();
        std::lock_guard lock(e.mutex);
        // Copied so that the query runs unlocked: it may call functions here that take the same
        // mutex, which would otherwise deadlock.
        q = e.window_query;
    }
    return q && q(window, width, height);
}

} // namespace detail

// Switching either way keeps the entries; only clear removes them.
void journal::enable(bool on) { detail::journal_on = on; }

bool journal::enabled() const { return detail::journal_on.load(std::memory_order_relaxed); }

void journal::clear()
{
    environment& e = env();
    std::lock_guard lock(e.journal_mutex);
    e.entries.clear();
}

std::vector<journal_entry> journal::entries() const
{
    environment& e = env();
    std::lock_guard lock(e.journal_mutex);
    return e.entries;
}

std::size_t journal::size() const
{
    environment& e = env();
    std::lock_guard lock(e.journal_mutex);
    return e.entries.size();
}

std::size_t journal::count(std::string_view call) const
{
    environment& e = env();
    std::lock_guard lock(e.journal_mutex);
    // call is a string_view, so names are compared as text, not by address.
    return static_cast<std::size_t>(
        std::count_if(e.entries.begin(), e.entries.end(), [&](const journal_entry& j) { return call == j.call; }));
}

std::size_t journal::count(std::string_view call, std::initializer_list<std::uint64_t> leading) const
{
    environment& e = env();
    std::lock_guard lock(e.journal_mutex);
    return static_cast<std::size_t>(std::count_if(e.entries.begin(), e.entries.end(), [&](const journal_entry& j) {
        // The size test keeps std::equal within j.args. Leading {5, 1} counts {5, 1, 9} but not
        // {5}; an empty list counts each call of that name.
        return call == j.call && j.args.size() >= leading.size() &&
               std::equal(leading.begin(), leading.end(), j.args.begin());
    }));
}

std::size_t journal::count_except(std::initializer_list<std::string_view> calls) const
{
    environment& e = env();
    std::lock_guard lock(e.journal_mutex);
    return static_cast<std::size_t>(std::count_if(e.entries.begin(), e.entries.end(), [&](const journal_entry& j) {
        return std::find(calls.begin(), calls.end(), std::string_view(j.call)) == calls.end();
    }));
}

void journal::record(const void* object, const char* call, hresult result, std::initializer_list<std::uint64_t> args)
{
    environment& e = env();
    std::lock_guard lock(e.journal_mutex);
    // Entries are added whatever journal_on says, so the check is up to the caller. The name is
    // stored as a pointer and must outlive the entry; args are copied.
    e.entries.push_back({object, call, std::vector<std::uint64_t>(args), result});
}

journal& the_journal()
{
    // Holds no data itself: the entries are in env() and the switch is journal_on.
    static journal j;
    return j;
}

} // namespace platform::d3d9
