#pragma once

// Temporary folders and a log fixture for the core library's tests: every
// test gets its own folder, posing as the executable's folder, so that the
// log and settings files never land in the repository.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/debug.h"
#include "platform/posix/process.h"
#include "talvo/Log.h"
#include "talvo/LogTesting.h"

namespace core_test {

// A fresh folder below the system's temporary folder, removed with all it
// holds when the object goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "talvo-test-")
    {
        std::random_device seed;
        const auto base = std::filesystem::temp_directory_path();
        for (int attempt = 0;; ++attempt) {
            const auto candidate = base / (prefix + std::to_string(seed()) + "-" + std::to_string(attempt));
            if (std::filesystem::create_directory(candidate)) {
                path_ = candidate.string();
                break;
            }
        }
    }
    ~TempFolder()
    {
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

// A channel name not used before in this process (settings records live
// as long as the process).
inline std::string unique_name(const std::string& base)
{
    static std::atomic<int> counter{0};
    return base + "#" + std::to_string(++counter);
}

inline std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline bool exists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

// Sets environment variables; the previous values (or their absence) come
// back when the object goes.
class EnvironmentOverride {
public:
    EnvironmentOverride() = default;
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;
    ~EnvironmentOverride()
    {
        for (auto& [name, value, found] : saved_) {
            if (found)
                platform::set_environment_variable(name, value);
            else
                platform::unset_environment_variable(name);
        }
    }

    void set(const std::string& name, const std::string& value)
    {
        bool found = false;
        std::string old = platform::environment_variable(name, &found);
        saved_.push_back({name, old, found});
        platform::set_environment_variable(name, value);
    }

private:
    struct Saved {
        std::string name;
        std::string value;
        bool found;
    };
    std::vector<Saved> saved_;
};

// Captures debugger output.
inline std::string& echoed()
{
    static std::string text;
    return text;
}
inline void capture_echo(std::string_view text) { echoed() += text; }

// The executable poses as <folder>/game.bin; the log is <folder>/game.log.
// No debugger echo unless a test asks for it.
class LogFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::set_executable_path_override(folder / "game.bin");
        platform::set_debugger_present_override(0);
        echoed().clear();
        previous_sink_ = platform::set_debug_output_sink(&capture_echo);
        talvo::log_testing::reset_log();
    }
    void TearDown() override
    {
        talvo::log_file_stream()->flush();
        platform::set_executable_path_override("");
        platform::set_debugger_present_override(-1);
        platform::set_debug_output_sink(previous_sink_);
        talvo::log_testing::reset_log();
    }

    // Turns the echo of the process log on (as if a debugger were attached).
    void attach_debugger()
    {
        platform::set_debugger_present_override(1);
        talvo::log_testing::reset_log();
    }

    std::string log_text()
    {
        talvo::log_file_stream()->flush();
        return read_file(folder / "game.log");
    }

    TempFolder folder;

private:
    platform::debug_output_sink previous_sink_ = nullptr;
};

} // namespace core_test
