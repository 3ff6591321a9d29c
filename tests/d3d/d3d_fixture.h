#pragma once

// Fixture of the Direct3D wrapper tests: the standard stand-in machine, a
// temporary folder posing as the executable's folder (so "d3d.log" lands
// there), logging switched on, and the wrapper shut down after each test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "platform/d3d9/d3d9.h"
#include "platform/posix/process.h"
#include "tv/Log.h"
#include "tv/LogTesting.h"
#include "tv/g/d3d/D3d.h"

namespace d3d_test {

namespace d3d9 = platform::d3d9;

class TempFolder {
public:
  TempFolder() {
    std::random_device seed;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0;; ++attempt) {
      const auto candidate = base / ("d3d-test-" + std::to_string(seed()) + "-" + std::to_string(attempt));
      if (std::filesystem::create_directory(candidate)) {
        path_ = candidate.string();
        break;
      }
    }
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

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
