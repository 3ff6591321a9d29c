// Start-up of the Direct3D wrapper: the capability tree of the adapters, the
// trace file, check_res and ExcD3d.

#include <filesystem>
#include <string>

#include "framework/d3d/D3d.h"
#include "framework/d3d/Formats.h"
#include "platform/posix/folders.h"
#include "support/framework/d3d/d3d_fixture.h"

namespace d3d_start_test {

using namespace d3d_test;

namespace {

using namespace talvo::g::d3d;

// Keeps the order of the device list, so comparing the result checks the order as well as the set
// of kinds.
std::vector<std::int32_t> kinds_of(const AdapterCaps& a) {
  std::vector<std::int32_t> kinds;
  for (const auto& d : a.m_devices) kinds.push_back(d->m_kind);
  return kinds;
}

// Walks the tree from adapter to device to back buffer. The ASSERTs guard the steps that are
// dereferenced or indexed afterwards; plain value checks use EXPECT.
TEST_F(D3dTest, InitBuildsTheCapabilityTree) {
  init();
  ASSERT_NE(d3d_p, nullptr);
  ASSERT_EQ(adapters.size(), 1u);
  const AdapterCaps& a = *adapters.front();
  EXPECT_EQ(a.m_ordinal, 0u);
  EXPECT_STREQ(a.m_identifier.description, "Orvelle Software Device");
  EXPECT_EQ(a.m_modes.size(), 14u);
  EXPECT_EQ(a.m_current_mode.fmt, d3d9::fmt_x8r8g8b8);
  EXPECT_EQ(kinds_of(a), (std::vector<std::int32_t>{kind_hal_mixed_vp, kind_hal_hardware_vp,
                                                    kind_hal_software_vp, kind_ref}));

  const DeviceCaps* mixed = a.find_device(kind_hal_mixed_vp);
  ASSERT_NE(mixed, nullptr);
  ASSERT_EQ(mixed->m_back_buffers.size(), 3u);
  EXPECT_EQ(mixed->m_back_buffers[0]->m_format, d3d9::fmt_x8r8g8b8);
  EXPECT_EQ(mixed->m_back_buffers[1]->m_format, d3d9::fmt_r5g6b5);
  EXPECT_EQ(mixed->m_back_buffers[2]->m_format, d3d9::fmt_x1r5g5b5);
  const BackBufferCaps* bb = mixed->find_back_buffer(d3d9::fmt_x8r8g8b8);
  EXPECT_EQ(bb->m_depth_formats,
            (std::vector<D3dFormat>{d3d9::fmt_d24x8, d3d9::fmt_d24s8, d3d9::fmt_d16}));
  EXPECT_EQ(bb->m_multisample_types, std::vector<d3d9::multisample_type>{d3d9::multisample_none});
  // A back buffer record repeats the adapter ordinal and device kind it belongs to, so it can be
  // used without its parents.
  EXPECT_EQ(bb->m_adapter, 0u);
  EXPECT_EQ(bb->m_device_kind, kind_hal_mixed_vp);
  EXPECT_TRUE(bb->m_texture_formats.empty()) << "filled only for a created device";
}

TEST_F(D3dTest, InitWritesEveryStepToTheTrace) {
  init();
  // Shutting down before the trace is read puts the release and exit lines into it too.
  exit();
  // Each line is searched for separately in the whole text, so the loop below proves presence, not
  // order.
  const std::string t = trace();
  for (const char* line : {
           "[] --- begin d3d::init() ---\n",
           "calling Direct3DCreate9()...\n",
           "found 1 adapters\n",
           "- examining adapter 0...\n",
           "Adapter Description = Orvelle Software Device\n",
           "Adapter DeviceId = 1\n",
           "Driver = orvelle_d3d9\n",
           "Driver Version = 0x000010001\n",
           "found 7 adapter modes...\n",
           "mode 1: 800x600xD3DFMT_X8R8G8B8@60\n",
           "-- examining REF device...\n",
           "-- examining HAL_MIXED_VP device...\n",
           " -cube_map\n",
           "found valid backbuffer format D3DFMT_R5G6B5\n",
           "found valid depth buffer format D3DFMT_D24S8\n",
           "found valid multisampling type 0\n",
           "--- end d3d::init() ---\n",
           "calling d3d_p->Release()...\n",
           "--- end d3d::exit() ---\n",
       })
    EXPECT_NE(t.find(line), std::string::npos) << line;
  // A text ending with a line feed leaves an empty line after it; the log
  // indents continuation lines under the entry's text.
  EXPECT_NE(t.find("--- end d3d::init() ---\n   \n   \n"), std::string::npos);
}

TEST_F(D3dTest, SoftwareDeviceWithoutBackBuffersLeavesOnlyRef) {
  d3d9::machine m = d3d9::machine::standard();
  // Without a back buffer format no HAL record is kept. The HARDWARE_VP kind is not even examined,
  // as the trace count of 0 shows, and only REF remains. The machine has to be configured before
  // init, which reads it.
  m.adapters[0].hal.back_buffer_formats.clear();
  d3d9::configure(m);
  init();
  EXPECT_EQ(kinds_of(*adapters.front()), std::vector<std::int32_t>{kind_ref});
  EXPECT_EQ(trace_count("-- examining HAL_HARDWARE_VP device"), 0u);
}

TEST_F(D3dTest, HalWithoutHardwareTransformGetsRefAndSoftwareOnly) {
  d3d9::machine m = d3d9::machine::standard();
  // Clears a single capability bit. Mixed and hardware vertex processing both depend on it and are
  // skipped without being examined; software processing does not and stays.
  m.adapters[0].hal.device_caps.dev_caps &= ~d3d9::devcaps_hw_transform_and_light;
  d3d9::configure(m);
  init();
  EXPECT_EQ(kinds_of(*adapters.front()),
            (std::vector<std::int32_t>{kind_hal_software_vp, kind_ref}));
  EXPECT_EQ(trace_count("-- examining HAL_MIXED_VP device"), 0u);
}

// Both records describe the same HAL device, but the software one has its vertex capabilities set
// to 0. The hardware record keeps its values, so each record must hold its own copy of the
// capabilities.
TEST_F(D3dTest, SoftwareRecordDropsHardwareVertexCaps) {
  init();
  const AdapterCaps& a = *adapters.front();
  const d3d9::caps& software = a.find_device(kind_hal_software_vp)->m_caps;
  const d3d9::caps& hardware = a.find_device(kind_hal_hardware_vp)->m_caps;
  EXPECT_EQ(software.dev_caps & d3d9::devcaps_hw_transform_and_light, 0u);
  EXPECT_EQ(software.vertex_processing_caps, 0u);
  EXPECT_EQ(software.max_active_lights, 0u);
  EXPECT_EQ(software.max_user_clip_planes, 0u);
  EXPECT_EQ(software.max_vertex_blend_matrices, 0u);
  EXPECT_NE(hardware.dev_caps & d3d9::devcaps_hw_transform_and_light, 0u);
  EXPECT_NE(hardware.vertex_processing_caps, 0u);
  EXPECT_EQ(hardware.max_active_lights, 8u);
}

TEST_F(D3dTest, InitTwiceKeepsOneRecordPerAdapter) {
  d3d9::machine m = d3d9::machine::standard();
  m.adapters.push_back(d3d9::standard_adapter());
  d3d9::configure(m);
  init();
  init();
  // Two adapters after two calls, not four: the second init runs exit first, which the single exit
  // line in the trace confirms.
  ASSERT_EQ(adapters.size(), 2u);
  // The position in the list is not the ordinal: ordinal 1 sits at index 0. Code that has an
  // ordinal should go through find_adapter, which returns null for an unknown one.
  EXPECT_EQ(adapters[0]->m_ordinal, 1u) << "descending ordinal order";
  EXPECT_EQ(adapters[1]->m_ordinal, 0u);
  EXPECT_EQ(find_adapter(1), adapters[0].get());
  EXPECT_EQ(find_adapter(2), nullptr);
  EXPECT_EQ(trace_count("--- begin d3d::exit() ---"), 1u);
}

TEST_F(D3dTest, NoAdapterThrows) {
  // A default machine has no adapters, unlike the standard one used elsewhere.
  d3d9::machine m;
  d3d9::configure(m);
  // ExcD3d derives from talvo::Exception, so its handler has to come first; after the base handler
  // it would never be reached.
  try {
    init();
    FAIL() << "no exception";
  } catch (const ExcD3d&) {
    FAIL() << "wrong exception";
  } catch (const talvo::Exception& e) {
    EXPECT_STREQ(e.what(), "d3d::init. No one adapters can be found.");
  }
  // The count is logged before the exception is thrown, so the trace still tells why start-up
  // ended.
  EXPECT_NE(trace().find("found 0 adapters"), std::string::npos);
}

TEST_F(D3dTest, FailedFactoryCreationThrowsInsteadOfCrashing) {
  // Makes the creation of the Direct3D object fail. The caller sees the same exception as for a
  // machine without adapters, and nothing half-built stays behind: d3d_p is null and the adapter
  // list is empty.
  d3d9::fail_next("create_direct3d", d3d9::e_fail);
  try {
    init();
    FAIL() << "no exception";
  } catch (const talvo::Exception& e) {
    EXPECT_STREQ(e.what(), "d3d::init. No one adapters can be found.");
  }
  EXPECT_EQ(d3d_p, nullptr);
  EXPECT_TRUE(adapters.empty());
  exit();  // safe with nothing created
  // With no Direct3D object there is nothing to ask, and the answer is false instead of a null
  // dereference.
  EXPECT_FALSE(check_device_format(0u, kind_ref, d3d9::fmt_x8r8g8b8, 0, d3d9::rtype_texture,
                                   d3d9::fmt_a8r8g8b8));
}

TEST_F(D3dTest, CheckResPassesSuccessAndLostDevice) {
  // A lost or not yet reset device is a normal state that is dealt with elsewhere, so these two
  // codes pass like the success codes. Callers cannot take a quiet return as proof that the call
  // worked.
  for (HResult ok : {d3d9::ok, d3d9::s_false, d3d9::err_device_lost, d3d9::err_device_not_reset})
    EXPECT_NO_THROW(check_res(ok)) << ok;
  try {
    check_res(d3d9::err_invalid_call);
    FAIL() << "no exception";
  } catch (const ExcD3d& e) {
    EXPECT_EQ(e.result(), d3d9::err_invalid_call);
    EXPECT_STREQ(e.what(), "D3DERR_INVALIDCALL");
  }
  try {
    check_res(d3d9::err_out_of_video_memory);
  } catch (const talvo::Exception& e) {
    EXPECT_STREQ(e.what(), "D3DERR_OUTOFVIDEOMEMORY");
  }
  // A code without a known name still produces a text, so what() can always be shown.
  EXPECT_STREQ(ExcD3d(0x7654321).what(), "Unknown");
}

TEST_F(D3dTest, LogCutsNothingButRefusesOverlongTexts) {
  // The limit lies between these two calls: 1023 characters are written in full, 1024 are replaced
  // as a whole by a short notice. A null text gives an empty entry.
  log("%s", std::string(1023, 'a').c_str());
  log("%s", std::string(1024, 'b').c_str());
  log(nullptr);
  log("value %d and %s", 42, "text");
  const std::string t = trace();
  EXPECT_NE(t.find(std::string(1023, 'a') + "\n"), std::string::npos);
  // Not a single b may be left, which rules out a truncated copy. This works only while nothing
  // else in the trace contains that letter, so init must not be called here: its "begin" line
  // would break the check.
  EXPECT_EQ(t.find('b'), std::string::npos);
  EXPECT_NE(t.find("[] too long message\n[] \n[] value 42 and text\n"), std::string::npos);
}

TEST_F(D3dTest, NoTraceFileWithoutTrace) {
  // Checked before init, because the file appears only with its first entry. The texture logs stay
  // absent afterwards, as start-up writes nothing to them.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "d3d.log"));
  init();
  EXPECT_TRUE(std::filesystem::exists(folder_ / "d3d.log"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "d3d_texture.log"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "d3d_texture_errs.log"));
}

TEST_F(D3dTest, TraceGoesToUserDataWhenTheExecutablesFolderCannotTakeIt) {
  TempFolder data;
  bool had_data_home = false;
  // The environment belongs to the whole process, so the old value is saved for later tests. The
  // flag tells a variable that was unset from one that was set but empty.
  const std::string old_data_home = platform::environment_variable("XDG_DATA_HOME", &had_data_home);
  platform::set_environment_variable("XDG_DATA_HOME", data.path());
  // The folder named here does not exist, so no log can be created next to the executable.
  platform::set_executable_path_override(folder_ / "missing/game");
  // Has to follow both changes, so that the log files are opened again under the new folders.
  reopen_log_files();
  // Still names the preferred place beside the executable, even though the text ends up under the
  // data folder, in d3d/d3d.log.
  EXPECT_EQ(log_file_path("d3d.log"), folder_ / "missing/d3d.log");

  log("to the user data");
  EXPECT_NE(read_file(data / "d3d/d3d.log").find("to the user data"), std::string::npos);

  // The checks above are EXPECTs, so a failed one does not return early and the variable is still
  // restored.
  if (had_data_home)
    platform::set_environment_variable("XDG_DATA_HOME", old_data_home);
  else
    platform::unset_environment_variable("XDG_DATA_HOME");
}

TEST_F(D3dTest, DeviceKindsMapToDeviceTypes) {
  EXPECT_EQ(device_type(kind_ref), d3d9::devtype_ref);
  EXPECT_EQ(device_type(kind_hal_software_vp), d3d9::devtype_hal);
  EXPECT_EQ(device_type(kind_hal_mixed_vp), d3d9::devtype_hal);
  EXPECT_EQ(device_type(kind_hal_hardware_vp), d3d9::devtype_hal);
  // A number that is no known kind falls back to the reference device.
  EXPECT_EQ(device_type(7), d3d9::devtype_ref);
  EXPECT_STREQ(device_kind_name(kind_hal_mixed_vp), "HAL_MIXED_VP");

  init();
  // The second argument is a wrapper device kind here and a Direct3D device type in the next call;
  // both forms are accepted. The format is the same too, so the usage makes the difference: it
  // works as a texture but not as a render target.
  EXPECT_TRUE(check_device_format(0u, kind_hal_hardware_vp, d3d9::fmt_x8r8g8b8, 0,
                                  d3d9::rtype_texture, d3d9::fmt_a4r4g4b4));
  EXPECT_FALSE(check_device_format(0u, d3d9::devtype_hal, d3d9::fmt_x8r8g8b8,
                                   d3d9::usage_render_target, d3d9::rtype_texture,
                                   d3d9::fmt_a4r4g4b4));
}

}  // namespace

}  // namespace d3d_start_test
