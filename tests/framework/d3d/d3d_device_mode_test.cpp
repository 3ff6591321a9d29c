// Device modes of the Direct3D wrapper: choosing a device kind, formats,
// refresh rate, multisampling and depth buffer, and the presentation
// parameters made from the mode.

#include <string>

#include "framework/d3d/DeviceMode.h"
#include "platform/d3d9/machine.h"
#include "support/framework/d3d/d3d_fixture.h"

namespace d3d_device_mode_test {

using namespace d3d_test;

namespace {

using namespace talvo::g::d3d;

// Gives the same handle value on each call, so results can be compared with it. No window is
// created.
d3d9::window_handle window() {
  return reinterpret_cast<d3d9::window_handle>(std::uintptr_t{0x2000});
}

class DeviceModeTest : public D3dTest {
 protected:
  // A small window without depth buffer, the base most tests change one field of, so that a
  // failure points at that field. Fields not set here keep their initial values, such as two back
  // buffers.
  DeviceModeRequest windowed_request() {
    DeviceModeRequest r;
    r.m_window = window();
    r.m_full_screen = 0;
    r.m_width = 400;
    r.m_height = 300;
    r.m_depth_class = 0;
    return r;
  }

  // Creates the mode; the exception's text, or empty on success.
  std::string create(DeviceMode& mode, const DeviceModeRequest& request) {
    // Returning the text lets one comparison check both success and the exact message. Only
    // talvo::Exception is caught; any other exception leaves the helper and fails the test.
    try {
      mode.create(request);
      return {};
    } catch (const talvo::Exception& e) {
      return e.what();
    }
  }
};

TEST(DeviceModeRecords, StartWithTheirInitialValues) {
  // Other tests lean on these values: a plain DeviceModeRequest asks for full screen, format class
  // 2 and depth class 2.
  const DeviceModeRequest r;
  EXPECT_EQ(r.m_width, 640u);
  EXPECT_EQ(r.m_height, 480u);
  EXPECT_EQ(r.m_format_class, 2);
  EXPECT_EQ(r.m_full_screen, 1u);
  EXPECT_EQ(r.m_back_buffer_count, 2u);
  EXPECT_EQ(r.m_depth_class, 2);
  const DeviceMode m;
  EXPECT_EQ(m.m_format, d3d9::fmt_r5g6b5);
  EXPECT_EQ(m.m_device_kind, kind_hal_software_vp);
  EXPECT_EQ(m.m_refresh_rate, 0u);
  EXPECT_EQ(m.m_depth_format, d3d9::fmt_unknown);
}

TEST_F(DeviceModeTest, WindowedModeTakesTheDesktopFormat) {
  init();
  DeviceModeRequest r = windowed_request();
  r.m_format_class = 2;  // 16-bit formats: not used in a window
  r.m_refresh_policy = 1;
  DeviceMode mode;
  // A stale value, to show that create() resets the rate to 0 in a window even though the policy
  // asks for the highest one.
  mode.m_refresh_rate = 99;
  ASSERT_EQ(create(mode, r), "");
  EXPECT_EQ(mode.m_format, d3d9::fmt_x8r8g8b8);
  EXPECT_EQ(mode.m_refresh_rate, 0u);
  EXPECT_EQ(mode.m_width, 400u);
  EXPECT_EQ(mode.m_device_kind, kind_hal_mixed_vp) << "the first record that fits";
  EXPECT_EQ(mode.m_window, window());
  EXPECT_EQ(mode.m_pure_device, 0);
  EXPECT_NE(trace().find("selected pixel format is D3DFMT_X8R8G8B8\n"), std::string::npos);
  EXPECT_NE(trace().find("valid device was founded\n"), std::string::npos);
}

TEST_F(DeviceModeTest, FullScreenClassWithoutMatchingModesFindsNoDevice) {
  d3d9::machine m = d3d9::machine::standard();
  // Leaves only R5G6B5 modes on the adapter, so a class that needs another format has nothing to
  // match.
  std::erase_if(m.adapters[0].modes,
                [](const d3d9::display_mode& d) { return d.fmt != d3d9::fmt_r5g6b5; });
  // The machine is configured before init() in each test here that changes it, so keep this order
  // when adding one.
  d3d9::configure(m);
  init();
  DeviceModeRequest r;
  r.m_width = 800;
  r.m_height = 600;
  r.m_format_class = 3;
  DeviceMode mode;
  EXPECT_EQ(create(mode, r),
            "d3d::DeviceMode::create. No one valid Direct3D devices can be found.");
  // One line for each rejected device record: the search goes through all four before create()
  // throws.
  EXPECT_EQ(trace_count("invalid device. skipping...\n"), 4u);

  // Only the class changes, on the same machine and size, so the failure above was due to the
  // format alone.
  r.m_format_class = 2;
  ASSERT_EQ(create(mode, r), "");
  EXPECT_EQ(mode.m_format, d3d9::fmt_r5g6b5);
  EXPECT_EQ(mode.m_depth_format, d3d9::fmt_d24x8) << "class 2, variant 0: D32 is not offered";
}

// The display's own machine: a device in a window and one over the whole
// desktop start on desktops of any size the display offers, which the
// standard machine's fixed mode list cannot serve.
TEST_F(DeviceModeTest, TheDisplaysMachineServesItsDesktopInAWindowAndInFullScreen) {
  // Each row pairs a desktop, given as width, height, refresh rate and bits per pixel, with the
  // format it must become. 24 and 32 bits both give X8R8G8B8, 16 bits give R5G6B5, and a rate of 0
  // is passed on as it is.
  const struct {
    platform::display_mode_info desktop;
    d3d9::format format;
  } displays[] = {
      {{2560, 1440, 144, 32}, d3d9::fmt_x8r8g8b8},
      {{1366, 768, 60, 24}, d3d9::fmt_x8r8g8b8},
      {{1600, 1000, 0, 16}, d3d9::fmt_r5g6b5},
  };
  for (const auto& display : displays) {
    const platform::display_mode_info& d = display.desktop;
    // Adds the desktop size to every failure message of this pass through the loop.
    SCOPED_TRACE(std::to_string(d.width) + "x" + std::to_string(d.height));
    const d3d9::machine m = d3d9::display_machine(d, {d, {1280, 720, 60, 32}, {800, 600, 60, 32}});
    const d3d9::adapter_config& a = m.adapters.at(0);
    EXPECT_EQ(a.desktop.width, std::uint32_t(d.width));
    EXPECT_EQ(a.desktop.height, std::uint32_t(d.height));
    EXPECT_EQ(a.desktop.refresh_rate, std::uint32_t(d.refresh_rate));
    EXPECT_EQ(a.desktop.fmt, display.format);
    // Every size in every back-buffer format of the device.
    EXPECT_EQ(a.modes.size(), 9u);
    d3d9::configure(m);
    init();

    // 1280 x 768 is in none of the size lists. A window does not need a matching display mode,
    // while the full-screen request for the same size at the end of the loop fails.
    DeviceModeRequest r = windowed_request();
    r.m_width = 1280;
    r.m_height = 768;
    DeviceMode mode;
    ASSERT_EQ(create(mode, r), "");
    EXPECT_EQ(mode.m_format, display.format);

    r.m_full_screen = 1;
    r.m_format_class = 3;  // the program's: 32-bit formats
    r.m_width = std::uint32_t(d.width);
    r.m_height = std::uint32_t(d.height);
    ASSERT_EQ(create(mode, r), "");
    // Full screen follows the requested class, not the desktop: the 16-bit display also ends with
    // a 32-bit format.
    EXPECT_EQ(mode.m_format, d3d9::fmt_x8r8g8b8);
    // A size the display does not offer has no full-screen mode.
    r.m_width = 1280;
    r.m_height = 768;
    EXPECT_EQ(create(mode, r),
              "d3d::DeviceMode::create. No one valid Direct3D devices can be found.");
  }
}

TEST_F(DeviceModeTest, UnknownAdapterThrows) {
  init();
  DeviceModeRequest r = windowed_request();
  r.m_adapter = 3;
  DeviceMode mode;
  // A message of its own, so a bad adapter number is not mistaken for an adapter without a usable
  // device.
  EXPECT_EQ(create(mode, r), "d3d::DeviceMode::create. Invalid adapter number.");
}

TEST_F(DeviceModeTest, RequirementSelectsTheKind) {
  init();
  struct Case {
    std::int32_t requirement;
    std::int32_t kind;
  };
  // Requirements 1, 3 and 4 each select one kind. 0 and 2 end with the mixed device, and so does
  // 9, which shows that an unknown number is accepted and not refused.
  for (const Case& c :
       {Case{0, kind_hal_mixed_vp}, Case{1, kind_hal_software_vp}, Case{2, kind_hal_mixed_vp},
        Case{3, kind_hal_hardware_vp}, Case{4, kind_ref}, Case{9, kind_hal_mixed_vp}}) {
    DeviceModeRequest r = windowed_request();
    r.m_device_requirement = c.requirement;
    DeviceMode mode;
    ASSERT_EQ(create(mode, r), "") << c.requirement;
    EXPECT_EQ(mode.m_device_kind, c.kind) << c.requirement;
  }
}

TEST_F(DeviceModeTest, PureDeviceNeedsPermissionAndCaps) {
  init();
  DeviceModeRequest r = windowed_request();
  r.m_allow_pure_device = 1;
  DeviceMode mode;
  ASSERT_EQ(create(mode, r), "");
  // With the same machine and the flag unset, the first windowed test gets 0 here.
  EXPECT_EQ(mode.m_pure_device, 1);
  r.m_device_requirement = 1;
  ASSERT_EQ(create(mode, r), "");
  EXPECT_EQ(mode.m_pure_device, 1) << "the caps of the record decide, as the device kind does not";
}

TEST_F(DeviceModeTest, OnlyRequestOneAsksForMultisampling) {
  d3d9::machine m = d3d9::machine::standard();
  // Both 2 and 4 samples are offered, so the 4 expected for request 1 shows that the larger one is
  // taken. Request 2 does not mean two samples; it gives none.
  m.adapters[0].hal.multisample_types = {d3d9::multisample_2_samples,
                                         static_cast<d3d9::multisample_type>(4)};
  d3d9::configure(m);
  init();
  for (const auto& [request, expected] :
       {std::pair{1, 4}, std::pair{2, 0}, std::pair{0, 0}, std::pair{-1, 0}}) {
    DeviceModeRequest r = windowed_request();
    r.m_multisample_request = request;
    DeviceMode mode;
    ASSERT_EQ(create(mode, r), "");
    EXPECT_EQ(mode.m_multisample_type, expected) << request;
  }
}

TEST_F(DeviceModeTest, DepthClassZeroNeedsNoDepthFormat) {
  d3d9::machine m = d3d9::machine::standard();
  // Both device types lose their depth formats. If the reference device kept its list, the request
  // with depth class 1 could still succeed on it.
  m.adapters[0].hal.depth_formats.clear();
  m.adapters[0].ref.depth_formats.clear();
  d3d9::configure(m);
  init();
  DeviceModeRequest r = windowed_request();
  DeviceMode mode;
  ASSERT_EQ(create(mode, r), "");
  // Unknown is the normal result for class 0 and means that no depth buffer was asked for, not
  // that the search failed.
  EXPECT_EQ(mode.m_depth_format, d3d9::fmt_unknown);
  EXPECT_NE(trace().find("selected depth buffer type is D3DFMT_UNKNOWN\n"), std::string::npos);
  r.m_depth_class = 1;
  EXPECT_EQ(create(mode, r),
            "d3d::DeviceMode::create. No one valid Direct3D devices can be found.");
}

TEST_F(DeviceModeTest, DepthTableRowsAreTriedInOrder) {
  init();
  struct Case {
    std::int32_t depth_class, variant;
    D3dFormat expected;
  };
  // The class picks a table and the variant a row in it; the first format of the row that the
  // device offers wins. Class 2, variant 0 gets D24X8 only because D32, tried earlier, is not
  // offered.
  const Case cases[] = {
      {1, 0, d3d9::fmt_d16},   {1, 1, d3d9::fmt_d24s8}, {1, 3, d3d9::fmt_d24s8},
      {2, 0, d3d9::fmt_d24x8}, {2, 2, d3d9::fmt_d24s8},
  };
  for (const Case& c : cases) {
    DeviceModeRequest r = windowed_request();
    r.m_depth_class = c.depth_class;
    r.m_depth_variant = c.variant;
    DeviceMode mode;
    ASSERT_EQ(create(mode, r), "");
    EXPECT_EQ(mode.m_depth_format, c.expected) << c.depth_class << "/" << c.variant;
  }
}

TEST_F(DeviceModeTest, ClassesOutsideTheTablesFindNoDevice) {
  init();
  const std::string none = "d3d::DeviceMode::create. No one valid Direct3D devices can be found.";
  // Full screen on purpose: a window takes the desktop format and would never look at the format
  // class.
  DeviceModeRequest r;
  r.m_format_class = 4;
  DeviceMode mode;
  EXPECT_EQ(create(mode, r), none);
  r.m_format_class = -1;
  EXPECT_EQ(create(mode, r), none);
  // Back to a window, so the format class can no longer be the reason and the depth class alone
  // decides.
  r = windowed_request();
  r.m_depth_class = 3;
  EXPECT_EQ(create(mode, r), none);
  // A valid class again, so that only the variant, 6, lies outside the table.
  r.m_depth_class = 1;
  r.m_depth_variant = 6;
  EXPECT_EQ(create(mode, r), none);
}

TEST_F(DeviceModeTest, RefreshPolicyOnePicksTheHighestRate) {
  d3d9::machine m = d3d9::machine::standard();
  for (std::uint32_t rate : {75u, 85u})
    m.adapters[0].modes.push_back({800, 600, rate, d3d9::fmt_r5g6b5});
  // A higher rate, but in another format than the one chosen. Were it not filtered out, the result
  // would be 100 in place of 85.
  m.adapters[0].modes.push_back({800, 600, 100, d3d9::fmt_x8r8g8b8});
  d3d9::configure(m);
  init();
  DeviceModeRequest r;
  r.m_width = 800;
  r.m_height = 600;
  r.m_refresh_policy = 1;
  DeviceMode mode;
  ASSERT_EQ(create(mode, r), "");
  EXPECT_EQ(mode.m_format, d3d9::fmt_r5g6b5);
  EXPECT_EQ(mode.m_refresh_rate, 85u);
  // Policy 0 writes 0 over the 85 left from the call before; it does not merely skip the choice.
  r.m_refresh_policy = 0;
  ASSERT_EQ(create(mode, r), "");
  EXPECT_EQ(mode.m_refresh_rate, 0u);
  mode.m_refresh_rate = 70;
  r.m_refresh_policy = 2;
  ASSERT_EQ(create(mode, r), "");
  EXPECT_EQ(mode.m_refresh_rate, 70u) << "other policies leave the field";
}

TEST_F(DeviceModeTest, PresentParametersOfAWindow) {
  init();
  DeviceMode mode;
  ASSERT_EQ(create(mode, windowed_request()), "");
  // Both fields are set wrong after create() to show that fill_present_params corrects them in the
  // mode itself and not only in the parameters.
  mode.m_format = d3d9::fmt_r5g6b5;
  mode.m_refresh_rate = 60;
  mode.m_multithreaded = 1;
  mode.m_lockable_back_buffer = 1;
  d3d9::present_parameters p;
  std::uint32_t flags = 0;
  fill_present_params(kind_hal_mixed_vp, window(), mode, p, flags);
  // The kind gives the vertex processing bit and the mode adds the multithreaded one.
  EXPECT_EQ(flags, d3d9::create_mixed_vertex_processing | d3d9::create_multithreaded);
  EXPECT_EQ(mode.m_format, d3d9::fmt_x8r8g8b8) << "the desktop's format";
  EXPECT_EQ(mode.m_refresh_rate, 0u);
  EXPECT_EQ(p.back_buffer_width, 400u);
  EXPECT_EQ(p.back_buffer_format, d3d9::fmt_x8r8g8b8);
  // The request kept its initial count of 2, yet a window gets 1. The full-screen test keeps its
  // 3.
  EXPECT_EQ(p.back_buffer_count, 1u);
  EXPECT_EQ(p.swap, d3d9::swap_effect_flip);
  EXPECT_TRUE(p.windowed);
  // Depth class 0 left the depth format unknown, so Direct3D is not asked to create a depth
  // buffer.
  EXPECT_FALSE(p.enable_auto_depth_stencil);
  EXPECT_EQ(p.flags, d3d9::present_flag_lockable_back_buffer);
  EXPECT_EQ(p.presentation_interval, d3d9::present_interval_immediate);
  EXPECT_EQ(p.device_window, window());
  EXPECT_NE(trace().find("starting in window\n"), std::string::npos);
  EXPECT_NE(trace().find("need lockable backbuffer\n"), std::string::npos);
}

TEST_F(DeviceModeTest, PresentParametersOfFullScreen) {
  init();
  DeviceModeRequest r;
  r.m_width = 1024;
  r.m_height = 768;
  r.m_format_class = 1;
  r.m_back_buffer_count = 3;
  r.m_allow_pure_device = 1;
  DeviceMode mode;
  ASSERT_EQ(create(mode, r), "");
  d3d9::present_parameters p;
  std::uint32_t flags = 0;
  fill_present_params(kind_hal_hardware_vp, window(), mode, p, flags);
  EXPECT_EQ(flags, d3d9::create_hardware_vertex_processing | d3d9::create_pure_device);
  EXPECT_FALSE(p.windowed);
  EXPECT_EQ(p.back_buffer_count, 3u);
  EXPECT_EQ(p.back_buffer_format, d3d9::fmt_x8r8g8b8);
  EXPECT_TRUE(p.enable_auto_depth_stencil);
  EXPECT_EQ(p.auto_depth_stencil_format, d3d9::fmt_d24x8);
  // flags still holds the hardware bits of the call before. The exact match below shows that the
  // function assigns the flags and does not add to them.
  fill_present_params(kind_ref, window(), mode, p, flags);
  EXPECT_EQ(flags, d3d9::create_software_vertex_processing | d3d9::create_pure_device);

  // The stand-in accepts what the mode asks for.
  mode.m_pure_device = 0;
  // Needed again after the change, because the pure bit is taken from the mode only while the
  // flags are being made.
  fill_present_params(kind_hal_hardware_vp, window(), mode, p, flags);
  d3d9::device* device = nullptr;
  ASSERT_EQ(
      d3d_p->create_device(0, device_type(kind_hal_hardware_vp), window(), flags, &p, &device),
      d3d9::ok);
  // The test owns the device returned through the pointer and has to give it back.
  device->release();
}

TEST_F(DeviceModeTest, WindowedParametersNeedAKnownAdapter) {
  init();
  DeviceMode mode;
  // The mode is filled by hand because create() would already have thrown for an unknown adapter.
  // In a window the desktop format is looked up through the adapter number, which is where this
  // call must fail.
  mode.m_full_screen = 0;
  mode.m_adapter = 5;
  d3d9::present_parameters p;
  std::uint32_t flags = 0;
  EXPECT_THROW(fill_present_params(kind_ref, window(), mode, p, flags), talvo::Exception);
}

}  // namespace

}  // namespace d3d_device_mode_test
