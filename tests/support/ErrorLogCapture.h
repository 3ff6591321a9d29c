#pragma once
// Sends the process log's unnamed error channel to a file of its own for the
// lifetime of the object, so a test can read what was logged.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "talvo/File.h"
#include "talvo/Log.h"

namespace testsupport {

class ErrorLogCapture {
public:
    explicit ErrorLogCapture(talvo::LogChannel& channel = talvo::log_error)
        : channel_(channel), path_(std::filesystem::temp_directory_path() /
                                   ("error_log_" + std::to_string(::getpid()) + "_" +
                                    std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".log")),
          stream_(buffer_, path_.string(), talvo::open_truncate), saved_(channel.stream)
    {
        channel_.stream = &stream_;
    }
    ~ErrorLogCapture()
    {
        channel_.stream = saved_;
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    ErrorLogCapture(const ErrorLogCapture&) = delete;
    ErrorLogCapture& operator=(const ErrorLogCapture&) = delete;

    std::string Text()
    {
        stream_.flush();
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    talvo::LogChannel& channel_;
    std::filesystem::path path_;
    talvo::LogFileBuf buffer_;
    talvo::LogStream stream_;
    talvo::LogStream* saved_;
};

} // namespace testsupport
