#pragma once

// Fixture of the Direct3D wrapper tests: the standard stand-in machine, a
// temporary folder posing as the executable's folder (so "d3d.log" lands
// there), logging switched on, and the wrapper shut down after each test.

#include <gtest/gtest.h>

#include <string>

#include "framework/d3d/D3d.h"
#include "platform/d3d9/d3d9.h"
#include "platform/posix/process.h"
#include "support/core_fixture.h"
#include "talvo/Log.h"
#include "talvo/LogTesting.h"

namespace d3d_test {

namespace d3d9 = platform::d3d9;

// Test folders named after the wrapper.
class TempFolder : public core_test::TempFolder {
 public:
  TempFolder() : core_test::TempFolder("d3d-test-") {}
};

using core_test::read_file;

class D3dTest : public ::testing::Test {
 protected:
  void SetUp() override {
    d3d9::reset_environment();
    talvo::log_testing::reset_log();
    talvo::log_testing::mark_log_settings_read();
    platform::set_executable_path_override(folder_ / "game");
    talvo::g::d3d::reopen_log_files();
  }

  void TearDown() override {
    talvo::g::d3d::exit();
    platform::set_executable_path_override("");
    talvo::g::d3d::reopen_log_files();
    d3d9::reset_environment();
  }

  std::string trace() const { return read_file(folder_ / "d3d.log"); }

  // Counts the occurrences of a text in the trace.
  std::size_t trace_count(const std::string& text) const {
    const std::string t = trace();
    std::size_t n = 0;
    for (std::size_t at = t.find(text); at != std::string::npos; at = t.find(text, at + 1)) ++n;
    return n;
  }

  TempFolder folder_;
};

}  // namespace d3d_test
