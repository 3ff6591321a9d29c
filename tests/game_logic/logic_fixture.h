#pragma once
// Helpers of the game logic tests: little-endian byte builders and memory
// streams.

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

namespace logictest {

class Bytes {
public:
    Bytes& u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    Bytes& raw(const std::string& text)
    {
        data_ += text;
        return *this;
    }
    Bytes& str(const std::string& text) { return u32(static_cast<std::uint32_t>(text.size())).raw(text); }
    // An object or value record's head: marker, identity, reserved word.
    Bytes& head(std::uint32_t identity) { return u32(0xFFFFFF01).u32(identity).u32(0); }
    // A factory name met for the first time in the stream.
    Bytes& name(const std::string& text) { return u32(0).str(text); }

    operator std::string() const { return data_; }

private:
    std::string data_;
};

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

inline std::unique_ptr<std::stringbuf> memory(const std::string& bytes = {})
{
    return std::make_unique<std::stringbuf>(bytes, std::ios::in | std::ios::out | std::ios::binary);
}

// Bytes as hex pairs, so that a failed comparison shows where they differ.
inline std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
        out += ' ';
    }
    return out;
}

} // namespace logictest
