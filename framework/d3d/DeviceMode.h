#pragma once

// Device modes: what a caller asks for (DeviceModeRequest), the concrete
// mode chosen from the capability tree (DeviceMode) and the presentation
// parameters made from it.

#include <cstdint>

#include "framework/d3d/D3d.h"

namespace talvo::g::d3d {

struct DeviceModeRequest {
  d3d9::window_handle m_window = nullptr;
  std::uint32_t m_adapter = 0;
  // Back-buffer size in full screen.
  std::uint32_t m_width = 640;
  std::uint32_t m_height = 480;
  // Row 0-3 of the full-screen format table.
  std::int32_t m_format_class = 2;
  // 0 the default refresh rate, 1 the highest rate listed for the mode.
  std::int32_t m_refresh_policy = 0;
  std::uint32_t m_full_screen = 1;
  // 0 any kind, 1 HAL_SOFTWARE_VP, 2 HAL_MIXED_VP, 3 HAL_HARDWARE_VP, 4 REF.
  std::int32_t m_device_requirement = 0;
  std::uint32_t m_back_buffer_count = 2;
  std::uint32_t m_lockable_back_buffer = 0;
  // 1 the highest multisample type available; anything else none.
  std::int32_t m_multisample_request = 0;
  // 0 no depth buffer, 1 or 2 a block of the depth table.
  std::int32_t m_depth_class = 2;
  // Row 0-5 within the depth class.
  std::int32_t m_depth_variant = 0;
  std::uint8_t m_allow_pure_device = 0;
};

struct DeviceMode {
  d3d9::window_handle m_window = nullptr;
  // Not written by create; the caller sets it.
  std::uint32_t m_adapter = 0;
  std::uint32_t m_width = 640;
  std::uint32_t m_height = 480;
  // Full-screen refresh rate in Hz, 0 the default.
  std::uint32_t m_refresh_rate = 0;
  D3dFormat m_format = d3d9::fmt_r5g6b5;
  std::uint32_t m_full_screen = 1;
  std::int32_t m_device_kind = kind_hal_software_vp;
  std::uint32_t m_back_buffer_count = 2;
  std::uint32_t m_lockable_back_buffer = 0;
  d3d9::multisample_type m_multisample_type = d3d9::multisample_none;
  // Depth-stencil format, fmt_unknown for none.
  D3dFormat m_depth_format = d3d9::fmt_unknown;
  std::uint32_t m_multithreaded = 0;
  std::uint8_t m_pure_device = 0;

  // Fills the mode from the request and the capability tree; throws
  // talvo::Exception when the adapter is unknown or no device kind fits.
  void create(const DeviceModeRequest& request);
};

// Presentation parameters and behaviour flags of a device of the kind for
// the mode; in a window the mode takes the desktop format and refresh rate 0.
void fill_present_params(std::int32_t kind, d3d9::window_handle window, DeviceMode& mode,
                         d3d9::present_parameters& params, std::uint32_t& behavior_flags);

}  // namespace talvo::g::d3d
