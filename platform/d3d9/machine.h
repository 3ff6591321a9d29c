// The machine the Direct3D 9 stand-in pretends to run on (adapters, display
// modes, capabilities, accepted formats), the journal of device calls and
// the hooks through which tests make calls fail.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/d3d9/results.h"
#include "platform/d3d9/types.h"
#include "platform/win/win_types.h"

namespace platform::d3d9 {

// One format a device kind accepts for a resource type, with the usage bits
// it accepts for it (a query with usage 0 passes whenever the entry exists).
struct format_support {
    resource_type type = rtype_texture;
    format fmt = fmt_unknown;
    std::uint32_t usages = 0;
};

// What one device type (HAL or REF) of an adapter offers.
struct device_kind_config {
    bool available = true;
    caps device_caps;
    // Formats accepted as full-screen display and back-buffer format.
    std::vector<format> back_buffer_formats;
    // Depth-stencil formats, each accepted with every back-buffer format.
    std::vector<format> depth_formats;
    // Texture, cube, volume and surface formats.
    std::vector<format_support> formats;
    // Multisample types accepted besides none, for every back-buffer and
    // depth format.
    std::vector<multisample_type> multisample_types;

    bool accepts(resource_type type, format fmt, std::uint32_t usage) const;
};

struct adapter_config {
    adapter_identifier identifier;
    display_mode desktop;
    std::vector<display_mode> modes;
    device_kind_config hal;
    device_kind_config ref;

    const device_kind_config* kind(device_type type) const;
};

struct machine {
    std::vector<adapter_config> adapters;
    // Row alignment of stored texels in bytes (a power of two).
    std::uint32_t pitch_alignment = 4;

    // One adapter with a 1024x768 X8R8G8B8 desktop, 16- and 32-bit modes of
    // the usual sizes at 60 Hz, and HAL and REF devices that accept
    // A8R8G8B8, X8R8G8B8, A4R4G4B4 and R5G6B5 textures of up to 4096 texels
    // without further limits.
    static machine standard();
};

// The machine of the real display: the standard adapter's device kinds
// with the display's desktop mode (its size, refresh rate and format) and
// every display mode, offered in each back-buffer format of the device. The
// program runs on it; tests keep the standard machine.
machine display_machine();
machine display_machine(const display_mode_info& desktop, const std::vector<display_mode_info>& modes);

// Capabilities of the standard HAL device: hardware transform and lighting,
// pure device, vs_2_0 and ps_2_0, 16 streams, 8 texture stages.
caps standard_caps();
adapter_config standard_adapter();

// Copies the text into a fixed buffer of an identifier, cut to fit.
void set_identifier_text(char* field, std::size_t size, std::string_view text);
template <std::size_t N>
void set_identifier_text(char (&field)[N], std::string_view text)
{
    set_identifier_text(field, N, text);
}

// Replaces the machine. Factory objects created afterwards see it; the
// current display modes return to the desktop modes.
void configure(const machine& m);
machine current_machine();

// Restores the standard machine, clears the journal (and disables it) and
// every pending failure.
void reset_environment();

// The next `times` calls of the named operation fail with `result` without
// doing anything. Names are those of the journal: factory and device
// operations by their method name ("create_device", "create_texture",
// "present"; the device's own caps query is "device.get_device_caps"),
// resource operations with their class ("texture.lock_rect",
// "surface.lock_rect", "vertex_buffer.lock"); the factory creation is
// "create_direct3d".
void fail_next(std::string_view call, hresult result, unsigned times = 1);
void clear_failures();

// Answers the client size of a window for windowed devices that leave their
// back-buffer size 0. Without it such a device cannot be created.
using window_size_query = std::function<bool(window_handle, std::uint32_t& width, std::uint32_t& height)>;
void set_window_size_query(window_size_query query);

struct journal_entry {
    const void* object = nullptr;
    const char* call = "";
    std::vector<std::uint64_t> args;
    hresult result = ok;
};

// Records of the calls made on the factory, the devices and their resources,
// in call order. Off until enabled.
class journal {
public:
    void enable(bool on);
    bool enabled() const;
    void clear();

    std::vector<journal_entry> entries() const;
    std::size_t size() const;
    // Calls of an operation; with arguments, only those whose leading
    // arguments are equal.
    std::size_t count(std::string_view call) const;
    std::size_t count(std::string_view call, std::initializer_list<std::uint64_t> leading) const;
    // Calls of operations other than the given ones.
    std::size_t count_except(std::initializer_list<std::string_view> calls) const;

    void record(const void* object, const char* call, hresult result, std::initializer_list<std::uint64_t> args);
};

journal& the_journal();

} // namespace platform::d3d9
