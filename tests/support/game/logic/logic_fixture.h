#pragma once
// Helpers of the game logic tests: little-endian byte builders and memory
// streams.

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "support/stream_bytes.h"

namespace logictest {

using Bytes = testsupport::StreamBytes;
using testsupport::hex;
using testsupport::memory;

// Reads from a string but cannot tell or move its position.
class UnseekableBuf : public std::streambuf {
public:
    explicit UnseekableBuf(std::string bytes) : data_(std::move(bytes))
    {
        setg(data_.data(), data_.data(), data_.data() + data_.size());
    }

private:
    std::string data_;
};

} // namespace logictest
