#pragma once

// Fixture of the device tests: the wrapper started on the stand-in machine
// (standard unless a test configures another first), a device made for a
// window, and the stand-in's journal of Direct3D calls.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "framework/d3d/Device.h"
#include "framework/d3d/DeviceMode.h"
#include "support/framework/d3d/d3d_fixture.h"

namespace d3d_test {

inline d3d9::window_handle test_window() {
  return reinterpret_cast<d3d9::window_handle>(std::uintptr_t{0x1000});
}

class DeviceTest : public D3dTest {
 protected:
  void TearDown() override {
    device_.reset();
    D3dTest::TearDown();
  }

  // Starts the wrapper on the machine configured now.
  void start() { talvo::g::d3d::init(); }

  // A mode for the test window: windowed unless full_screen, no depth buffer,
  // the device kind the request allows (0: any, 4: REF).
  talvo::g::d3d::DeviceMode make_mode(bool full_screen = false, std::int32_t requirement = 0) {
    talvo::g::d3d::DeviceModeRequest request;
    request.m_window = test_window();
    request.m_full_screen = full_screen ? 1 : 0;
    request.m_depth_class = 0;
    request.m_format_class = 1;
    request.m_width = 640;
    request.m_height = 480;
    request.m_device_requirement = requirement;
    talvo::g::d3d::DeviceMode mode;
    mode.create(request);
    mode.m_adapter = 0;
    mode.m_multithreaded = 1;
    return mode;
  }

  // Starts the wrapper and creates the device.
  talvo::g::d3d::Device& create_device(bool full_screen = false, std::int32_t requirement = 0) {
    start();
    device_ = std::make_unique<talvo::g::d3d::Device>();
    device_->create(make_mode(full_screen, requirement));
    return *device_;
  }

  static d3d9::journal& journal() { return d3d9::the_journal(); }
  // Starts recording Direct3D calls from now on.
  static void record() {
    journal().clear();
    journal().enable(true);
  }
  static std::size_t calls(std::string_view call) { return journal().count(call); }
  static std::size_t calls(std::string_view call, std::initializer_list<std::uint64_t> leading) {
    return journal().count(call, leading);
  }

  std::unique_ptr<talvo::g::d3d::Device> device_;
};

}  // namespace d3d_test
