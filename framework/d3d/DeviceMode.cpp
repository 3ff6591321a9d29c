/*
 * Turns a DeviceModeRequest into a concrete DeviceMode, and a DeviceMode into the presentation
 * parameters Direct3D 9 takes. DeviceMode::create walks the adapter's devices in their listed
 * order and hands each to check_device, which settles the pixel format first, because the refresh
 * rate, multisample type and depth format are looked up for that format. The choose_ helpers take
 * the first entry of a preference row that the capability tree supports and answer fmt_unknown
 * when none fits. fill_present_params runs later on the finished mode and may still change it for
 * a window.
 */
#include "framework/d3d/DeviceMode.h"

#include <algorithm>
#include <initializer_list>

#include "framework/d3d/Formats.h"

namespace talvo::g::d3d {

using namespace platform::d3d9;

namespace {

// Indexed by m_format_class, with each row tried from left to right. Rows 0 and 1 hold the same
// four formats, but row 0 starts with the 16-bit ones and row 1 with the 8-bit-per-channel ones.
// Row 2 stays with 16-bit formats and row 3 with 8-bit channels, so these two can fail where the
// first two still find something.
const std::initializer_list<D3dFormat> full_screen_formats[] = {
    {fmt_x1r5g5b5, fmt_r5g6b5, fmt_r8g8b8, fmt_x8r8g8b8},
    {fmt_x8r8g8b8, fmt_r8g8b8, fmt_r5g6b5, fmt_x1r5g5b5},
    {fmt_r5g6b5, fmt_x1r5g5b5},
    {fmt_x8r8g8b8, fmt_r8g8b8},
};

// Indexed by m_depth_class - 1, then m_depth_variant. In row 0 the first block starts from fmt_d16
// and the second from fmt_d32, so the class decides which depth is preferred. Rows 1 to 5 list
// only formats with stencil bits, and a new entry there should keep that property.
const std::initializer_list<D3dFormat> depth_table[2][6] = {
    {
        {fmt_d16, fmt_d24x8, fmt_d32, fmt_d15s1, fmt_d24x4s4, fmt_d24s8},
        {fmt_d15s1, fmt_d24x4s4, fmt_d24s8},
        {fmt_d15s1, fmt_d24s8, fmt_d24x4s4},
        {fmt_d24s8},
        {fmt_d24x4s4, fmt_d24s8},
        {fmt_d15s1, fmt_d24x4s4, fmt_d24s8},
    },
    {
        {fmt_d32, fmt_d24x8, fmt_d24s8, fmt_d24x4s4, fmt_d16, fmt_d15s1},
        {fmt_d24x4s4, fmt_d24s8, fmt_d15s1},
        {fmt_d24s8, fmt_d24x4s4, fmt_d15s1},
        {fmt_d24s8},
        {fmt_d24x4s4, fmt_d24s8},
        {fmt_d24x4s4, fmt_d24s8, fmt_d15s1},
    },
};

// The device record offers the format as back buffer and the adapter lists
// the mode.
bool mode_test(const AdapterCaps& adapter, const DeviceCaps& device, std::uint32_t width,
               std::uint32_t height, D3dFormat format) {
  return device.find_back_buffer(format) && adapter.has_mode(width, height, format);
}

// In a window the only candidate is the desktop's current format, tested at the desktop's size;
// the requested size and format class play no part. In full screen the row is searched at the
// requested size: with class 2, fmt_r5g6b5 wins if it passes, otherwise fmt_x1r5g5b5 is tried,
// then the result is fmt_unknown.
D3dFormat choose_format(const DeviceModeRequest& request, const AdapterCaps& adapter,
                        const DeviceCaps& device) {
  if (!request.m_full_screen) {
    log("running in windowed mode...");
    log("checking adapter mode...");
    const d3d9::display_mode& desktop = adapter.m_current_mode;
    return mode_test(adapter, device, desktop.width, desktop.height, desktop.fmt) ? desktop.fmt
                                                                                  : fmt_unknown;
  }
  log("running in fullscreen mode...");
  log("enumerating pixel formats...");
  // A class outside the table has no format.
  if (request.m_format_class < 0 || request.m_format_class > 3) return fmt_unknown;
  for (D3dFormat format : full_screen_formats[request.m_format_class])
    if (mode_test(adapter, device, request.m_width, request.m_height, format)) return format;
  return fmt_unknown;
}

// Taking the last list entry gives the highest type only while m_multisample_types is kept in
// ascending order. The emptiness test must come before back(), which is undefined on an empty
// vector.
d3d9::multisample_type choose_multisample(const DeviceModeRequest& request,
                                          const BackBufferCaps& caps) {
  log("enumerating multisampling types...");
  if (request.m_multisample_request != 1 || caps.m_multisample_types.empty())
    return multisample_none;
  return caps.m_multisample_types.back();
}

// fmt_unknown has two meanings here: no depth buffer was wanted (class 0), or nothing suitable was
// found. The caller tells them apart by looking at m_depth_class again.
D3dFormat choose_depth(const DeviceModeRequest& request, const BackBufferCaps& caps) {
  log("enumerating depth buffer formats...");
  if (request.m_depth_class == 0) return fmt_unknown;
  // A class or variant outside the table has no depth format.
  if (request.m_depth_class < 1 || request.m_depth_class > 2 || request.m_depth_variant < 0 ||
      request.m_depth_variant > 5)
    return fmt_unknown;
  for (D3dFormat format : depth_table[request.m_depth_class - 1][request.m_depth_variant])
    if (caps.has_depth_format(format)) return format;
  return fmt_unknown;
}

// Writes into mode while it is still testing, so a rejected device can leave some fields filled
// in. The next candidate writes them again, and create sets the device kind only after this
// returns true.
bool check_device(DeviceMode& mode, const DeviceModeRequest& request, const AdapterCaps& adapter,
                  const DeviceCaps& device) {
  log("checking device type...");
  const std::int32_t required = request.m_device_requirement;
  // Requirements 1 to 3 are compared directly with m_kind, so the request numbering has to match
  // the kind constants. 4 is matched against kind_ref separately, and any other value, 0 included,
  // accepts every kind.
  if (required >= 1 && required <= 3 && device.m_kind != required) return false;
  if (required == 4 && device.m_kind != kind_ref) return false;
  log("device type (%d) valid", static_cast<int>(device.m_kind));
  mode.m_window = request.m_window;

  log("searching for valid adapter pixel format...");
  mode.m_format = choose_format(request, adapter, device);
  if (mode.m_format == fmt_unknown) return false;
  log("selected pixel format is %s", format_name(mode.m_format));

  log("searching for valid adapter mode...");
  // The size comes from the request in a window too, although the format was tested there at the
  // desktop's size.
  mode.m_width = request.m_width;
  mode.m_height = request.m_height;
  if (!request.m_full_screen || request.m_refresh_policy == 0) {
    mode.m_refresh_rate = 0;
  } else if (request.m_refresh_policy == 1) {
    // Only modes with the chosen size and format count: if those are listed at 60, 75 and 85 Hz,
    // the result is 85. Starting from 0 means the default rate stands when no listed mode matches.
    std::uint32_t highest = 0;
    for (const auto& m : adapter.m_modes)
      if (m->m_width == mode.m_width && m->m_height == mode.m_height &&
          m->m_format == mode.m_format)
        highest = std::max(highest, m->m_refresh_rate);
    mode.m_refresh_rate = highest;
  }
  log("selected adapter mode is %dx%dx%s@%d", static_cast<int>(mode.m_width),
      static_cast<int>(mode.m_height), format_name(mode.m_format),
      static_cast<int>(mode.m_refresh_rate));

  mode.m_full_screen = request.m_full_screen;
  mode.m_back_buffer_count = request.m_back_buffer_count;
  log("getting capabilities for selected pixel format");
  const BackBufferCaps* caps = device.find_back_buffer(mode.m_format);
  if (!caps) return false;

  log("searching for valid multisampling type...");
  mode.m_multisample_type = choose_multisample(request, *caps);
  log("selected multisampling type is %d", static_cast<int>(mode.m_multisample_type));

  log("searching for valid depth buffer format...");
  mode.m_depth_format = choose_depth(request, *caps);
  if (mode.m_depth_format == fmt_unknown && request.m_depth_class != 0) return false;
  log("selected depth buffer type is %s", format_name(mode.m_depth_format));

  mode.m_lockable_back_buffer = request.m_lockable_back_buffer;
  return true;
}

}  // namespace

void DeviceMode::create(const DeviceModeRequest& request) {
  log("--- begin DeviceMode::create() ---");
  log("askable adapter is %d", static_cast<int>(request.m_adapter));
  log("searching for ascable adapter...");
  const AdapterCaps* adapter = find_adapter(request.m_adapter);
  if (!adapter) TALVO_THROW(Exception("d3d::DeviceMode::create. Invalid adapter number."));
  log("ascable adapter was found");

  log("- searching for best valid device...");
  // The first device that passes wins, so the order of m_devices is the order of preference.
  for (const auto& device : adapter->m_devices) {
    log("checking next device...");
    if (check_device(*this, request, *adapter, *device)) {
      m_device_kind = device->m_kind;
      m_pure_device =
          request.m_allow_pure_device && (device->m_caps.dev_caps & devcaps_pure_device) ? 1 : 0;
      log("valid device was founded");
      log("--- end DeviceMode::create() ---");
      return;
    }
    log("invalid device. skipping...");
  }
  TALVO_THROW(Exception("d3d::DeviceMode::create. No one valid Direct3D devices can be found."));
}

// The behaviour flags follow the kind argument, not mode.m_device_kind. For a window,
// mode.m_adapter must already be set, since the desktop format is read from that adapter and
// written back into mode.
void fill_present_params(std::int32_t kind, d3d9::window_handle window, DeviceMode& mode,
                         d3d9::present_parameters& params, std::uint32_t& behavior_flags) {
  if (mode.m_full_screen) {
    log("starting in full screen mode");
  } else {
    log("starting in window");
    // The window shows the desktop's format; an adapter outside the tree has
    // none to take.
    const AdapterCaps* adapter = find_adapter(mode.m_adapter);
    if (!adapter) TALVO_THROW(Exception("d3d::fill_present_params. Invalid adapter number."));
    mode.m_format = adapter->m_current_mode.fmt;
    // Direct3D 9 requires a refresh rate of 0 for a windowed swap chain.
    mode.m_refresh_rate = 0;
  }
  if (mode.m_lockable_back_buffer) log("need lockable backbuffer");

  behavior_flags = kind == kind_hal_mixed_vp      ? create_mixed_vertex_processing
                   : kind == kind_hal_hardware_vp ? create_hardware_vertex_processing
                                                  : create_software_vertex_processing;
  if (mode.m_multithreaded) behavior_flags |= create_multithreaded;
  if (mode.m_pure_device) behavior_flags |= create_pure_device;

  // Clears the whole structure first, so no value from an earlier use of params survives in a
  // field not set below.
  params = d3d9::present_parameters{};
  params.back_buffer_width = mode.m_width;
  params.back_buffer_height = mode.m_height;
  params.back_buffer_format = mode.m_format;
  params.back_buffer_count = mode.m_full_screen ? mode.m_back_buffer_count : 1;
  params.multisample = mode.m_multisample_type;
  params.multisample_quality = 0;
  params.swap = swap_effect_flip;
  params.device_window = window;
  params.windowed = !mode.m_full_screen;
  // Without a depth format the device is told not to create a depth surface of its own.
  params.enable_auto_depth_stencil = mode.m_depth_format != fmt_unknown;
  params.auto_depth_stencil_format = mode.m_depth_format;
  params.flags = mode.m_lockable_back_buffer ? present_flag_lockable_back_buffer : 0;
  params.fullscreen_refresh_rate = mode.m_refresh_rate;
  params.presentation_interval = present_interval_immediate;
}

}  // namespace talvo::g::d3d
