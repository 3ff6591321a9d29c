#pragma once
// A byte-level writer of animation stream records for the tests, and
// helpers that read objects back from those bytes.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "studio/a3d/Registry.h"
#include "talvo/io/Stream.h"

namespace a3d_test {

class Bytes {
 public:
  Bytes& u8(std::uint8_t v) {
    data_.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& u16(std::uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
  Bytes& u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
    return *this;
  }
  Bytes& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
  Bytes& f32(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return u32(bits);
  }
  Bytes& raw(const std::string& text) {
    data_ += text;
    return *this;
  }
  Bytes& str(const std::string& text) {
    return u32(static_cast<std::uint32_t>(text.size())).raw(text);
  }
  // Stream header without length-prefixed bodies, so records can be
  // written by hand.
  Bytes& header() { return raw("talvo::io::Stream").u32(0); }
  // A new object record of a class named for the first time.
  Bytes& record(std::uint32_t identity, const std::string& name) {
    return u32(0xFFFFFF01).u32(identity).u32(0).u32(0).str(name);
  }
  // A reference to a record read before, or a null one (identity 0).
  Bytes& ref(std::uint32_t identity) { return u32(0xFFFFFF01).u32(identity).u32(0); }
  // A new shared value record of a handle's block ("long", use count 0).
  Bytes& block(std::uint32_t identity, bool first_long = true) {
    u32(0xFFFFFF01).u32(identity).u32(0);
    if (first_long)
      u32(0).str("long");
    else
      u32(index_of_long);
    return u32(4).u32(0);
  }
  // Controller heads in each form.
  Bytes& head_ff02(bool enabled, bool expired, std::int32_t loop, float lo, float hi,
                   float offset = 0, float speed = 1) {
    return u16(0xFF02).u8(enabled).u8(expired).u32(0).i32(loop).f32(lo).f32(hi).f32(offset).f32(
        speed);
  }
  Bytes& head_ff01(bool enabled, std::int32_t loop, float lo, float hi, float offset = 0,
                   float speed = 1) {
    return u16(0xFF01).u8(enabled).u32(0).i32(loop).f32(lo).f32(hi).f32(offset).f32(speed);
  }
  Bytes& head_ff00(std::uint32_t enabled) { return u16(0xFF00).u32(enabled).u32(0); }
  // The form written before markers: the enabled word and the target.
  Bytes& head_unmarked(std::uint32_t enabled) { return u32(enabled).u32(0); }

  // Index of the "long" factory name once written (set by tests that
  // write other names before it).
  std::uint32_t index_of_long = 0;

  const std::string& data() const { return data_; }
  std::size_t size() const { return data_.size(); }

 private:
  std::string data_;
};

// An input stream over bytes; reads the header when there is one.
class Reader {
 public:
  explicit Reader(const std::string& bytes, bool header = true)
      : buffer_(bytes, std::ios::in | std::ios::binary), stream_(&buffer_, nullptr) {
    talvo::kiln::a3d::register_animation_classes();
    stream_.clear();
    if (header) stream_.read_header();
  }
  talvo::io::IStream& stream() { return stream_; }
  bool bad() const { return stream_.bad(); }
  std::int64_t position() { return stream_.tellg(); }

 private:
  std::stringbuf buffer_;
  talvo::io::IStream stream_;
};

// An output stream into a string, with the header.
class Writer {
 public:
  Writer() : stream_(&buffer_, nullptr) {
    talvo::kiln::a3d::register_animation_classes();
    stream_.clear();
    stream_.write_header();
  }
  talvo::io::OStream& stream() { return stream_; }
  std::string bytes() const { return buffer_.str(); }

 private:
  std::stringbuf buffer_{std::ios::out | std::ios::binary};
  talvo::io::OStream stream_;
};

}  // namespace a3d_test
