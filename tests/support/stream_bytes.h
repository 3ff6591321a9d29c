#pragma once
// Little-endian byte arrays built by hand for the records of object
// streams, memory buffers to read and write them, and a hex view that shows
// where two byte strings differ.

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "talvo/io/Stream.h"

namespace testsupport {

class StreamBytes {
public:
    StreamBytes& u8(std::uint8_t v)
    {
        data_.push_back(static_cast<char>(v));
        return *this;
    }
    StreamBytes& u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        return *this;
    }
    StreamBytes& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    StreamBytes& f32(float v)
    {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    StreamBytes& raw(const std::string& text)
    {
        data_ += text;
        return *this;
    }
    StreamBytes& str(const std::string& text) { return u32(static_cast<std::uint32_t>(text.size())).raw(text); }
    // An object or value record's head: marker, identity, reserved word.
    StreamBytes& head(std::uint32_t identity) { return u32(0xFFFFFF01).u32(identity).u32(0); }
    // A factory name met for the first time in the stream.
    StreamBytes& name(const std::string& text) { return u32(0).str(text); }
    // The count block of a shared reference seen for the first time.
    StreamBytes& block(std::uint32_t identity, std::uint32_t long_name_index)
    {
        head(identity);
        long_name_index == 0 ? name("long") : u32(long_name_index);
        return u32(4).u32(0);
    }

    const std::string& data() const { return data_; }
    std::size_t size() const { return data_.size(); }
    operator std::string() const { return data_; }

private:
    std::string data_;
};

// A seekable in-memory buffer for reading or writing.
inline std::unique_ptr<std::stringbuf> memory(const std::string& bytes = {})
{
    return std::make_unique<std::stringbuf>(bytes, std::ios::in | std::ios::out | std::ios::binary);
}

// The object's own record (no reference head).
inline std::string saved(const talvo::io::Object& object)
{
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    talvo::io::OStream stream(&buffer, nullptr);
    object.save(stream);
    return buffer.str();
}

// Loads the object from its own record.
inline void load(talvo::io::Object& object, const std::string& bytes)
{
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    talvo::io::IStream stream(&buffer, nullptr);
    object.load(stream);
}

// Bytes as hex pairs.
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

} // namespace testsupport
