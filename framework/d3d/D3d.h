#pragma once

// The Direct3D 9 wrapper's foundation: the process-wide factory object, the
// capability tree of every adapter built at start-up, the wrapper's log and
// its error convention (check_res and ExcD3d).

#include <cstdarg>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/results.h"
#include "platform/d3d9/types.h"
#include "talvo/Exception.h"

namespace talvo {
class LogChannel;
}

// The wrapper's headers hold the stand-in's objects by pointer; the sources
// include platform/d3d9/d3d9.h.
namespace platform::d3d9 {
class direct3d;
class device;
class object;
class pixel_shader;
class surface;
class texture;
class vertex_buffer;
class vertex_shader;
}  // namespace platform::d3d9

namespace talvo::g::d3d {

namespace d3d9 = platform::d3d9;

using D3dFormat = d3d9::format;
using HResult = d3d9::hresult;

// The ways a device can be created.
enum DeviceKind : std::int32_t {
  kind_ref = 0,              // REF, software vertex processing
  kind_hal_software_vp = 1,  // HAL, software vertex processing
  kind_hal_mixed_vp = 2,     // HAL, mixed vertex processing
  kind_hal_hardware_vp = 3,  // HAL, hardware vertex processing
};

// The log name of a device kind ("REF", "HAL_SOFTWARE_VP", ...); "UNKNOWN"
// for other values.
const char* device_kind_name(std::int32_t kind);

// Kinds 1, 2 and 3 are HAL devices; every other value is REF.
d3d9::device_type device_type(std::int32_t kind);

// A display mode an adapter lists.
struct AdapterMode {
  std::uint32_t m_width = 0;
  std::uint32_t m_height = 0;
  std::uint32_t m_refresh_rate = 0;
  D3dFormat m_format = d3d9::fmt_unknown;
};

// Format substitution: requested format to the accepted one, fmt_unknown
// when none is accepted.
using FormatMap = std::map<D3dFormat, D3dFormat>;

// What a device kind offers with one back-buffer format.
struct BackBufferCaps {
  D3dFormat m_format = d3d9::fmt_unknown;
  // Accepted multisample types, ascending.
  std::vector<d3d9::multisample_type> m_multisample_types;
  // Accepted depth-stencil formats, in candidate order.
  std::vector<D3dFormat> m_depth_formats;
  // Filled only for the back buffer a device is created with.
  FormatMap m_texture_formats;
  FormatMap m_rt_texture_formats;
  FormatMap m_ds_texture_formats;
  FormatMap m_cube_texture_formats;
  FormatMap m_rt_cube_texture_formats;
  FormatMap m_ds_cube_texture_formats;
  FormatMap m_volume_texture_formats;
  std::uint32_t m_adapter = 0;
  std::int32_t m_device_kind = kind_ref;

  // Enumerates the depth formats and multisample types of the format.
  void examine(std::uint32_t adapter, std::int32_t kind, D3dFormat format);
  bool has_depth_format(D3dFormat format) const;
};

// What one device kind of an adapter offers.
struct DeviceCaps {
  std::int32_t m_kind = kind_ref;
  d3d9::caps m_caps;
  // One record per accepted back-buffer format, in candidate order.
  std::vector<std::shared_ptr<BackBufferCaps>> m_back_buffers;

  // Reads the caps of the kind and enumerates its back-buffer formats.
  void examine(std::uint32_t adapter, std::int32_t kind);
  BackBufferCaps* find_back_buffer(D3dFormat format) const;
};

// One adapter: identity, modes, device kinds and the desktop mode.
struct AdapterCaps {
  std::uint32_t m_ordinal = 0;
  d3d9::adapter_identifier m_identifier;
  std::vector<std::shared_ptr<AdapterMode>> m_modes;
  // Most recently examined first.
  std::vector<std::shared_ptr<DeviceCaps>> m_devices;
  d3d9::display_mode m_current_mode;

  // Identifier, modes and device kinds of the ordinal.
  void examine(std::uint32_t ordinal);
  DeviceCaps* find_device(std::int32_t kind) const;
  bool has_mode(std::uint32_t width, std::uint32_t height, D3dFormat format) const;
};

// The factory object: null before init and after exit.
extern d3d9::direct3d* d3d_p;

// The adapter list, owned; after init in descending ordinal order.
extern std::vector<std::unique_ptr<AdapterCaps>> adapters;

// The adapter record of an ordinal, or null.
AdapterCaps* find_adapter(std::uint32_t ordinal);

// Creates the factory object and the capability tree (re-initialising when
// called again); throws talvo::Exception when no adapter can be found.
void init();
// Destroys the capability tree and releases the factory object; safe when
// nothing was created.
void exit();

// A failed Direct3D call: carries the result; its message is the result's
// name.
class ExcD3d : public talvo::Exception {
 public:
  explicit ExcD3d(HResult result) noexcept : m_result(result) {}
  void describe(char* buffer) const override;
  HResult result() const noexcept { return m_result; }

 private:
  HResult m_result;
};

// The printable name of a result ("D3DERR_INVALIDCALL").
const char* error_name(HResult result);

// Returns for success and for the two lost-device results; throws ExcD3d
// (after reporting it) for every other failure.
void check_res(HResult result);

// One printf-style line in the Direct3D log ("d3d.log"); a text that does
// not fit 1023 characters is written as "too long message".
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vlog(const char* format, std::va_list args);

// The log channels: the unnamed trace channel on "d3d.log" and the two
// texture channels on "d3d_texture.log" and "d3d_texture_errs.log".
talvo::LogChannel& log_channel();
talvo::LogChannel& texture_log_channel();
talvo::LogChannel& texture_error_log_channel();

// Where a log file of the wrapper goes: beside the executable, or the bare
// name when the executable's name is unknown. The log buffer falls back to
// the user-data folder when that folder cannot take the file.
std::string log_file_path(const char* file_name);

// The factory's format check, true on success; false without a factory.
bool check_device_format(std::uint32_t adapter, d3d9::device_type type, D3dFormat adapter_format,
                         std::uint32_t usage, d3d9::resource_type resource, D3dFormat check_format);
bool check_device_format(std::uint32_t adapter, std::int32_t kind, D3dFormat adapter_format,
                         std::uint32_t usage, d3d9::resource_type resource, D3dFormat check_format);

// Closes the wrapper's log files and points them at log_file_path again
// (for tests that move the executable's folder).
void reopen_log_files();

}  // namespace talvo::g::d3d
