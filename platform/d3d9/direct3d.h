// The factory object of the Direct3D 9 stand-in: adapters, display modes,
// capabilities, format checks and device creation, answered from the
// configured machine (machine.h).
#pragma once

#include <cstdint>

#include "platform/d3d9/machine.h"
#include "platform/d3d9/resources.h"
#include "platform/d3d9/types.h"

namespace platform::d3d9 {

class device;

// The interface version the factory accepts.
inline constexpr std::uint32_t sdk_version = 32;

class direct3d : public object {
public:
    std::uint32_t get_adapter_count();
    hresult get_adapter_identifier(std::uint32_t adapter, std::uint32_t flags, adapter_identifier* out);
    std::uint32_t get_adapter_mode_count(std::uint32_t adapter, format fmt);
    hresult enum_adapter_modes(std::uint32_t adapter, format fmt, std::uint32_t mode, display_mode* out);
    hresult get_adapter_display_mode(std::uint32_t adapter, display_mode* out);
    hresult check_device_type(std::uint32_t adapter, device_type type, format display_format, format back_buffer_format,
                              bool windowed);
    hresult check_device_format(std::uint32_t adapter, device_type type, format adapter_format, std::uint32_t usage,
                                resource_type rtype, format check_format);
    hresult check_device_multisample_type(std::uint32_t adapter, device_type type, format surface_format, bool windowed,
                                          multisample_type ms, std::uint32_t* quality_levels);
    hresult check_depth_stencil_match(std::uint32_t adapter, device_type type, format adapter_format,
                                      format render_target_format, format depth_format);
    hresult get_device_caps(std::uint32_t adapter, device_type type, caps* out);
    hresult create_device(std::uint32_t adapter, device_type type, window_handle focus_window, std::uint32_t behavior_flags,
                          present_parameters* params, device** out);

    const machine& config() const { return machine_; }

private:
    friend direct3d* create_direct3d(std::uint32_t version);
    friend class device;
    explicit direct3d(machine m);
    ~direct3d() override;

    const adapter_config* find_adapter(std::uint32_t adapter) const;
    // Checks presentation parameters for a device (creation or reset);
    // fills a windowed back buffer's size and format.
    hresult check_present_parameters(std::uint32_t adapter, const device_kind_config& kind, window_handle focus,
                                     present_parameters& params) const;

    machine machine_;
};

// Creates the factory object from the machine configured now; null for
// another interface version or when a failure of "create_direct3d" is
// pending.
direct3d* create_direct3d(std::uint32_t version);

// Display formats an adapter can show.
bool is_display_format(format fmt);

} // namespace platform::d3d9
