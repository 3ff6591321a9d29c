/*
 * Builds a tree of what each display adapter can do and keeps it, with the Direct3D factory, in
 * two globals for the rest of the program. init creates the factory, then descends level by level:
 * an adapter examines its device kinds, a device kind its back-buffer formats, and a back-buffer
 * format its depth formats and multisample types. Each level queries through d3d_p, so the examine
 * methods need the factory to exist. Candidates the factory rejects leave no record, which makes
 * an empty list mean "not supported". Progress goes through log to a file opened on first use, and
 * exit tears down both globals.
 */
#include "framework/d3d/D3d.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/d3d/Formats.h"
#include "platform/d3d9/d3d9.h"
#include "talvo/File.h"
#include "talvo/Log.h"

namespace talvo::g::d3d {

// Null doubles as the "not initialised" state: init, exit and check_device_format test it.
d3d9::direct3d* d3d_p = nullptr;
std::vector<std::unique_ptr<AdapterCaps>> adapters;

namespace {

// Counts the terminating zero, so 1023 characters of text fit.
constexpr std::size_t log_buffer_size = 1024;

// A log file of the wrapper: its own buffer, stream and channel, built on
// first use so that a run without Direct3D creates no file.
struct LogFile {
  // Declaration order matters: the stream is constructed on the buffer and the channel on the
  // stream, and destruction runs the other way round.
  LogFileBuf buffer;
  LogStream stream;
  LogChannel channel;
  // Kept as a pointer, not a copy, because reopen needs the name again; pass a string that
  // outlives the object, such as a literal.
  const char* file_name;

  LogFile(const char* file, const char* channel_name)
      : stream(buffer, log_file_path(file), open_write | open_truncate),
        channel(&stream, channel_name, log_info_flag, 0),
        file_name(file) {}
  LogFile(const char* file)
      : stream(buffer, log_file_path(file), open_write | open_truncate),
        channel(&stream, log_info_flag, 0),
        file_name(file) {}

  // The buffer's lock is held from close to open, so no other holder of that lock finds the file
  // half switched. clear drops error flags left from the old file, which would otherwise keep the
  // stream from writing to the new one. The path is worked out afresh and the file there is
  // truncated.
  void reopen() {
    std::lock_guard<std::recursive_mutex> guard(buffer.lock());
    buffer.close();
    stream.clear();
    buffer.open(log_file_path(file_name), open_write | open_truncate);
  }
};

// A function-local static is constructed on the first call, and that call is what creates and
// truncates the file.
LogFile& trace_file() {
  static LogFile file("d3d.log");
  return file;
}

LogFile& texture_file() {
  static LogFile file("d3d_texture.log", "d3d_texture");
  return file;
}

LogFile& texture_error_file() {
  static LogFile file("d3d_texture_errs.log", "d3d_texture_err");
  return file;
}

// Indexed by the DeviceKind value, so the order must follow the enum.
const char* const kind_names[] = {"REF", "HAL_SOFTWARE_VP", "HAL_MIXED_VP", "HAL_HARDWARE_VP"};

constexpr D3dFormat display_formats[] = {
    d3d9::fmt_x8r8g8b8, d3d9::fmt_a8r8g8b8, d3d9::fmt_a2r10g10b10,
    d3d9::fmt_x1r5g5b5, d3d9::fmt_a1r5g5b5, d3d9::fmt_r5g6b5,
};

constexpr D3dFormat back_buffer_candidates[] = {
    d3d9::fmt_r8g8b8,   d3d9::fmt_x8r8g8b8,    d3d9::fmt_r5g6b5,   d3d9::fmt_x1r5g5b5,
    d3d9::fmt_x4r4g4b4, d3d9::fmt_r3g3b2,      d3d9::fmt_a8r8g8b8, d3d9::fmt_a4r4g4b4,
    d3d9::fmt_a8r3g3b2, d3d9::fmt_a2b10g10r10, d3d9::fmt_a1r5g5b5,
};

constexpr D3dFormat depth_candidates[] = {
    d3d9::fmt_d32,     d3d9::fmt_d24x8, d3d9::fmt_d24s8,
    d3d9::fmt_d24x4s4, d3d9::fmt_d16,   d3d9::fmt_d15s1,
};

}  // namespace

// Log.

std::string log_file_path(const char* file_name) {
  const std::string exe = module_file_name();
  if (exe.empty()) return file_name;
  const PathParts parts = split_path(exe);
  // The folder keeps its leading separator: "/prog" lies in "/".
  std::string path(parts.folder);
  // An empty folder has two cases. For "/prog" the result is "/d3d.log"; for a bare "prog" no
  // separator is added and the relative name "d3d.log" remains, rather than a path in the root.
  if (!path.empty() || exe[0] == '/' || exe[0] == '\\') path += '/';
  return path + file_name;
}

LogChannel& log_channel() { return trace_file().channel; }
LogChannel& texture_log_channel() { return texture_file().channel; }
LogChannel& texture_error_log_channel() { return texture_error_file().channel; }

// Each accessor constructs its file if it was not used yet, so all three logs are opened by this
// call.
void reopen_log_files() {
  trace_file().reopen();
  texture_file().reopen();
  texture_error_file().reopen();
}

void vlog(const char* format, std::va_list args) {
  char buffer[log_buffer_size];
  buffer[0] = '\0';
  if (format) {
    // vsnprintf returns the length the whole text needs, not what was stored. A result of 1023
    // still fits with its terminator; 1024 or more means the text was cut, and a negative one that
    // formatting failed.
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer)
      std::strcpy(buffer, "too long message");
  }
  LogEntry entry = log_channel().open_entry();
  // endl ends the line and flushes, so the text survives a later crash of the process. A message
  // that ends in "\n" itself is therefore followed by an empty line.
  if (entry.stream) *entry.stream << buffer << std::endl;
}

void log(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  vlog(format, args);
  va_end(args);
}

// Errors.

const char* error_name(HResult result) { return d3d9::result_name(result); }

void ExcD3d::describe(char* buffer) const {
  const char* name = error_name(m_result);
  // Long names are cut to leave one byte for the terminator; the caller's buffer must hold
  // message_size bytes.
  const std::size_t n = std::min(std::strlen(name), message_size - 1);
  std::memcpy(buffer, name, n);
  buffer[n] = '\0';
}

// A lost device passes silently, so a caller that has to react to the loss must look at the result
// itself.
void check_res(HResult result) {
  if (d3d9::succeeded(result) || result == d3d9::err_device_lost ||
      result == d3d9::err_device_not_reset)
    return;
  TALVO_THROW(ExcD3d(result));
}

// Device kinds and format checks.

const char* device_kind_name(std::int32_t kind) {
  return kind >= 0 && kind < 4 ? kind_names[kind] : "UNKNOWN";
}

d3d9::device_type device_type(std::int32_t kind) {
  return kind == kind_hal_software_vp || kind == kind_hal_mixed_vp || kind == kind_hal_hardware_vp
             ? d3d9::devtype_hal
             : d3d9::devtype_ref;
}

bool check_device_format(std::uint32_t adapter, d3d9::device_type type, D3dFormat adapter_format,
                         std::uint32_t usage, d3d9::resource_type resource,
                         D3dFormat check_format) {
  // The null test comes first and short-circuits the call.
  return d3d_p && d3d9::succeeded(d3d_p->check_device_format(adapter, type, adapter_format, usage,
                                                             resource, check_format));
}

bool check_device_format(std::uint32_t adapter, std::int32_t kind, D3dFormat adapter_format,
                         std::uint32_t usage, d3d9::resource_type resource,
                         D3dFormat check_format) {
  // The three HAL kinds map to one device type and so get the same answer here.
  return check_device_format(adapter, device_type(kind), adapter_format, usage, resource,
                             check_format);
}

// The capability tree.

void BackBufferCaps::examine(std::uint32_t adapter, std::int32_t kind, D3dFormat format) {
  m_adapter = adapter;
  m_device_kind = kind;
  m_format = format;
  const d3d9::device_type type = device_type(kind);

  log("enumerating depth buffers...\n");
  // A depth format must pass two tests: it exists as a depth-stencil surface under this display
  // format, and it can be paired with a render target of the same format. The first test is false
  // without a factory, which also guards the direct use of d3d_p in the second. Results are
  // appended, so examine a record only once.
  for (D3dFormat depth : depth_candidates) {
    if (check_device_format(adapter, type, format, d3d9::usage_depth_stencil, d3d9::rtype_surface,
                            depth) &&
        d3d9::succeeded(d3d_p->check_depth_stencil_match(adapter, type, format, format, depth))) {
      log("found valid depth buffer format %s\n", format_name(depth));
      m_depth_formats.push_back(depth);
    }
  }

  log("enumerating multisampling types...\n");
  for (std::uint32_t ms = 0; ms <= 15; ++ms) {
    // The nonmaskable type expresses its sampling through quality levels, and the query below
    // passes null for those.
    if (ms == d3d9::multisample_nonmaskable) continue;
    const auto type_ms = static_cast<d3d9::multisample_type>(ms);
    // The false argument asks about full-screen use, as it does in the back-buffer check of
    // DeviceCaps::examine.
    if (d3d9::succeeded(
            d3d_p->check_device_multisample_type(adapter, type, format, false, type_ms, nullptr))) {
      log("found valid multisampling type %d\n", static_cast<int>(ms));
      m_multisample_types.push_back(type_ms);
    }
  }
}

bool BackBufferCaps::has_depth_format(D3dFormat format) const {
  return std::find(m_depth_formats.begin(), m_depth_formats.end(), format) != m_depth_formats.end();
}

void DeviceCaps::examine(std::uint32_t adapter, std::int32_t kind) {
  m_kind = kind;
  const d3d9::device_type type = device_type(kind);

  log("calling d3d_p->GetDeviceCaps()...\n");
  // Cleared first, so a query that writes nothing leaves zeros instead of older values.
  m_caps = d3d9::caps{};
  d3d_p->get_device_caps(adapter, type, &m_caps);

  // The query knows only the device type, so all HAL kinds read the same caps. The software kind
  // drops the transform-and-light bit and the vertex limits that come with it, while the hardware
  // and mixed kinds keep them.
  if (kind == kind_hal_software_vp && (m_caps.dev_caps & d3d9::devcaps_hw_transform_and_light)) {
    m_caps.dev_caps &= ~d3d9::devcaps_hw_transform_and_light;
    m_caps.vertex_processing_caps = 0;
    m_caps.max_active_lights = 0;
    m_caps.max_user_clip_planes = 0;
    m_caps.max_vertex_blend_matrices = 0;
    m_caps.max_vertex_blend_matrix_index = 0;
  }

  log("Texture caps:\n");
  log("%s", (m_caps.texture_caps & d3d9::ptexturecaps_cube_map) ? " +cube_map\n" : " -cube_map\n");
  log("%s",
      (m_caps.texture_caps & d3d9::ptexturecaps_volume_map) ? " +volume_map\n" : " -volume_map\n");

  log("enumerating back buffers...\n");
  for (D3dFormat candidate : back_buffer_candidates) {
    // The candidate serves as both display and back-buffer format. If all are refused,
    // m_back_buffers stays empty, which AdapterCaps::examine reads as "no usable device".
    if (d3d9::failed(d3d_p->check_device_type(adapter, type, candidate, candidate, false)))
      continue;
    log("\nfound valid backbuffer format %s\n", format_name(candidate));
    log("--- examining backbuffer capabilities...\n");
    auto record = std::make_shared<BackBufferCaps>();
    record->examine(adapter, kind, candidate);
    m_back_buffers.push_back(std::move(record));
  }
}

// The record stays owned by the tree; the pointer dies with it, at the latest in exit.
BackBufferCaps* DeviceCaps::find_back_buffer(D3dFormat format) const {
  for (const auto& b : m_back_buffers)
    if (b->m_format == format) return b.get();
  return nullptr;
}

void AdapterCaps::examine(std::uint32_t ordinal) {
  m_ordinal = ordinal;

  log("calling d3d_p->GetAdapterIdentifier()...\n");
  d3d_p->get_adapter_identifier(ordinal, 0, &m_identifier);
  log("Adapter Description = %s\n", m_identifier.description);
  log("Adapter DeviceId = %d\n", static_cast<int>(m_identifier.device_id));
  log("Driver = %s\n", m_identifier.driver);
  log("Driver Version = 0x0%08X\n",
      static_cast<unsigned>(m_identifier.driver_version & 0xFFFFFFFFu));

  d3d_p->get_adapter_display_mode(ordinal, &m_current_mode);

  log("calling d3d_p->GetAdapterModeCount()...\n");
  // Modes are grouped by format, and one size at two refresh rates gives two records.
  for (D3dFormat format : display_formats) {
    const std::uint32_t count = d3d_p->get_adapter_mode_count(ordinal, format);
    log("found %d adapter modes...\n", static_cast<int>(count));
    for (std::uint32_t i = 0; i < count; ++i) {
      d3d9::display_mode mode;
      d3d_p->enum_adapter_modes(ordinal, format, i, &mode);
      auto record = std::make_shared<AdapterMode>();
      record->m_width = mode.width;
      record->m_height = mode.height;
      record->m_refresh_rate = mode.refresh_rate;
      record->m_format = mode.fmt;
      m_modes.push_back(record);
      log("mode %d: %dx%dx%s@%d\n", static_cast<int>(i), static_cast<int>(mode.width),
          static_cast<int>(mode.height), format_name(mode.fmt),
          static_cast<int>(mode.refresh_rate));
    }
  }

  log("\n-- examining REF device...\n");
  auto ref = std::make_shared<DeviceCaps>();
  ref->examine(ordinal, kind_ref);
  // Inserting at the front reverses the order of examination. A full run ends as mixed, hardware,
  // software, REF; without hardware transform and light it is software, REF; without a HAL back
  // buffer just REF.
  m_devices.insert(m_devices.begin(), ref);

  log("\n-- examining HAL_SOFTWARE_VP device...\n");
  auto software = std::make_shared<DeviceCaps>();
  software->examine(ordinal, kind_hal_software_vp);
  // REF is already listed at this point, so the adapter keeps one device even when the HAL offers
  // nothing.
  if (software->m_back_buffers.empty()) return;
  m_devices.insert(m_devices.begin(), software);

  log("\n-- examining HAL_HARDWARE_VP device...\n");
  auto hardware = std::make_shared<DeviceCaps>();
  hardware->examine(ordinal, kind_hal_hardware_vp);
  // This needs the hardware record's own caps, since the software record has had the bit removed.
  // Mixed processing depends on the same bit, so the return skips it too.
  if (!(hardware->m_caps.dev_caps & d3d9::devcaps_hw_transform_and_light)) return;
  m_devices.insert(m_devices.begin(), hardware);

  log("\n-- examining HAL_MIXED_VP device...\n");
  auto mixed = std::make_shared<DeviceCaps>();
  mixed->examine(ordinal, kind_hal_mixed_vp);
  m_devices.insert(m_devices.begin(), mixed);
}

DeviceCaps* AdapterCaps::find_device(std::int32_t kind) const {
  for (const auto& d : m_devices)
    if (d->m_kind == kind) return d.get();
  return nullptr;
}

// The refresh rate is not compared: a size and format listed at any rate counts.
bool AdapterCaps::has_mode(std::uint32_t width, std::uint32_t height, D3dFormat format) const {
  return std::any_of(m_modes.begin(), m_modes.end(), [&](const std::shared_ptr<AdapterMode>& m) {
    return m->m_width == width && m->m_height == height && m->m_format == format;
  });
}

AdapterCaps* find_adapter(std::uint32_t ordinal) {
  for (const auto& a : adapters)
    if (a->m_ordinal == ordinal) return a.get();
  return nullptr;
}

// Start and end.

void init() {
  // Without this a second call would add every adapter again and lose the old factory reference.
  // The unqualified name finds the wrapper's exit, not the C library's.
  if (d3d_p) exit();

  log("--- begin d3d::init() ---\n");
  log("calling Direct3DCreate9()...\n");
  d3d_p = d3d9::create_direct3d(d3d9::sdk_version);

  log("calling d3d_p->GetAdapterCount()...\n");
  // Without a factory object there is no adapter to use.
  const std::uint32_t count = d3d_p ? d3d_p->get_adapter_count() : 0;
  log("found %d adapters\n", static_cast<int>(count));
  if (count == 0) TALVO_THROW(Exception("d3d::init. No one adapters can be found."));

  log("geting adapters capabilities...\n");
  for (std::uint32_t i = 0; i < count; ++i) {
    log("\n- examining adapter %d...\n", static_cast<int>(i));
    // The record joins the list only once it is examined, so an exception on the way destroys it
    // instead of leaving it half filled.
    auto adapter = std::make_unique<AdapterCaps>();
    adapter->examine(i);
    // Position is not ordinal: with two adapters, adapters[0] holds ordinal 1. Use find_adapter to
    // look one up.
    adapters.insert(adapters.begin(), std::move(adapter));
  }
  log("\n--- end d3d::init() ---\n\n");
}

void exit() {
  log("--- begin d3d::exit() ---\n");
  log("deleting adapter capabilities structures...\n");
  // Every pointer obtained from find_adapter, find_device or find_back_buffer is invalid from here
  // on.
  adapters.clear();
  log("calling d3d_p->Release()...\n");
  if (d3d_p) d3d_p->release();
  // Reset so that a repeated call skips the release and init starts afresh.
  d3d_p = nullptr;
  log("--- end d3d::exit() ---\n");
}

}  // namespace talvo::g::d3d
