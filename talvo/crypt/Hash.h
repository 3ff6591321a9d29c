#pragma once

// Hash computations whose steps are checked: init, then update any number of
// times, then finish; the value can be read once finished. Misuse is
// reported and thrown as talvo::crypt::Exception.

#include <cstddef>
#include <cstdint>

#include "talvo/Exception.h"

namespace talvo::crypt {

class Exception : public talvo::Exception {
 public:
  using talvo::Exception::Exception;
};

class Hash {
 public:
  Hash() = default;
  Hash(const Hash&) = delete;
  Hash& operator=(const Hash&) = delete;
  virtual ~Hash() = default;

  // Starts a computation afresh, in any state.
  void init();
  // Feeds count bytes; needs a running computation.
  void update(const void* data, std::size_t count);
  // Ends the computation and returns the digest.
  const std::uint8_t* finish();

  // The digest; needs a finished computation.
  const std::uint8_t* value() const {
    if (value_ == nullptr || value_ == not_started()) {
      TALVO_THROW(Exception("Hash processing is not finished."));
    }
    return value_;
  }

  // The digest's size in bytes.
  unsigned size() const {
    if (size_ == 0) TALVO_THROW(Exception("Invalid size."));
    return size_;
  }

 protected:
  // The state before init: the all-ones pointer.
  static const std::uint8_t* not_started() noexcept {
    return reinterpret_cast<const std::uint8_t*>(~std::uintptr_t{0});
  }

  virtual void do_init() = 0;
  virtual void do_update(const std::uint8_t* data, std::size_t count) = 0;
  // Returns the digest, or null or the all-ones pointer when it cannot.
  virtual const std::uint8_t* do_finish() = 0;

  const std::uint8_t* value_ = not_started();  // null while running
  unsigned size_ = 0;
};

// MD5 as RFC 1321 defines it.
class Md5 : public Hash {
 public:
  Md5() { size_ = 16; }

 protected:
  void do_init() override;
  void do_update(const std::uint8_t* data, std::size_t count) override;
  const std::uint8_t* do_finish() override;

 private:
  void transform(const std::uint8_t* block);

  std::uint32_t state_[4] = {};
  std::uint32_t count_[2] = {};  // bits fed, low word first
  std::uint8_t buffer_[64] = {};
  std::uint8_t digest_[16] = {};
};

}  // namespace talvo::crypt
