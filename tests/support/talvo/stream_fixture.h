#pragma once

// Helpers of the object stream tests: byte builders, buffers with the
// properties a test needs (unseekable, size-limited, throwing, named) and a
// few registered classes.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "talvo/Factory.h"
#include "talvo/RefPtr.h"
#include "talvo/io/Object.h"
#include "talvo/io/Stream.h"

namespace stream_test {

// Little-endian byte arrays built by hand.
class Bytes {
 public:
  Bytes& u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) data_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
  Bytes& raw(const std::string& text) {
    data_ += text;
    return *this;
  }
  Bytes& str(const std::string& text) {
    return u32(static_cast<std::uint32_t>(text.size())).raw(text);
  }
  Bytes& header(std::uint32_t flags = 2) { return raw("talvo::io::Stream").u32(flags); }
  // Object record head with the current marker.
  Bytes& head(std::uint32_t identity) { return u32(0xFFFFFF01).u32(identity).u32(0); }
  // New factory name in the current format.
  Bytes& name(const std::string& text) { return u32(0).str(text); }

  const std::string& data() const { return data_; }
  std::size_t size() const { return data_.size(); }
  operator std::string() const { return data_; }

 private:
  std::string data_;
};

std::string hex(const std::string& bytes);

// A seekable in-memory buffer for reading or writing.
inline std::unique_ptr<std::stringbuf> memory(const std::string& bytes = {}) {
  return std::make_unique<std::stringbuf>(bytes, std::ios::in | std::ios::out | std::ios::binary);
}

// Reads from or appends to a string; cannot tell or move its position.
class UnseekableBuf : public std::streambuf {
 public:
  explicit UnseekableBuf(std::string bytes = {}) : data_(std::move(bytes)) {
    setg(data_.data(), data_.data(), data_.data() + data_.size());
  }
  const std::string& written() const { return out_; }

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof()))
      out_.push_back(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }

 private:
  std::string data_;
  std::string out_;
};

// Accepts at most limit bytes of output.
class LimitedBuf : public std::streambuf {
 public:
  explicit LimitedBuf(std::size_t limit) : limit_(limit) {}
  const std::string& written() const { return out_; }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (out_.size() >= limit_) return traits_type::eof();
    out_.push_back(traits_type::to_char_type(c));
    return c;
  }

 private:
  std::size_t limit_;
  std::string out_;
};

// Every read throws.
class ThrowingBuf : public std::streambuf {
 protected:
  int_type underflow() override { throw std::runtime_error("device gone"); }
};

// A studio buffer with a name over memory.
class NamedBuf : public talvo::io::StreamBufEx {
 public:
  NamedBuf(std::string name, std::string bytes) : name_(std::move(name)), data_(std::move(bytes)) {
    setg(data_.data(), data_.data(), data_.data() + data_.size());
  }
  std::string buffer_name() const override { return name_; }

 private:
  std::string name_;
  std::string data_;
};

// Two numbers; persistent name "class A" (7 bytes).
struct Pair : talvo::io::Object {
  std::int32_t a = 0;
  std::int32_t b = 0;
  static int created;
  Pair() { ++created; }
  Pair(std::int32_t a, std::int32_t b) : a(a), b(b) {}
  void save(talvo::io::OStream& s) const override;
  void load(talvo::io::IStream& s) override;
};

// A value and a plain reference to another node (possibly itself).
struct Node : talvo::io::Object {
  std::int32_t value = 0;
  Node* link = nullptr;
  static int live;
  Node() { ++live; }
  explicit Node(std::int32_t v) : value(v) { ++live; }
  ~Node() override { --live; }
  void save(talvo::io::OStream& s) const override;
  void load(talvo::io::IStream& s) override;
};

// load throws after reading its first word.
struct Thrower : talvo::io::Object {
  static int live;
  bool fail_save = false;
  Thrower() { ++live; }
  ~Thrower() override { --live; }
  void save(talvo::io::OStream& s) const override;
  void load(talvo::io::IStream& s) override;
};

// Objects held by handles and shared pointers: a value, shared children and
// a weak parent.
struct Tree : talvo::io::Object {
  std::int32_t value = 0;
  std::vector<std::shared_ptr<Tree>> children;
  std::weak_ptr<Tree> parent;
  static int live;
  Tree() { ++live; }
  explicit Tree(std::int32_t v) : value(v) { ++live; }
  ~Tree() override { --live; }
  void save(talvo::io::OStream& s) const override;
  void load(talvo::io::IStream& s) override;
};

// A class derived from Tree, for dynamic names and wrong-class checks.
struct Leaf : Tree {
  Leaf() = default;
  explicit Leaf(std::int32_t v) : Tree(v) {}
};

// A class never registered anywhere.
struct Unregistered : talvo::io::Object {
  void save(talvo::io::OStream&) const override {}
  void load(talvo::io::IStream&) override {}
};

}  // namespace stream_test
