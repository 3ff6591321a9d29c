#pragma once

// The replaceable allocator through which stream readers get storage for
// shared plain values. One allocator is current at a time: a new one becomes
// current and its destruction restores the one before it. Allocators are
// made, used and destroyed on one thread, in stack order.

#include <cstddef>

namespace talvo {

class Allocator {
 public:
  Allocator();
  Allocator(const Allocator&) = delete;
  Allocator& operator=(const Allocator&) = delete;
  virtual ~Allocator();

  // Storage from the current allocator; a failure is reported and thrown as
  // talvo::Exception "Allocator: Memory allocation failed.".
  static void* allocate(std::size_t size);
  // Gives storage back to the current allocator.
  static void free(void* pointer);

  Allocator* previous() const noexcept { return previous_; }

 protected:
  // The base uses the global operator new and delete; null on failure.
  virtual void* do_allocate(std::size_t size);
  virtual void do_free(void* pointer);

 private:
  struct DefaultTag {};
  explicit Allocator(DefaultTag) noexcept;
  static Allocator& default_allocator();

  Allocator* previous_ = nullptr;
};

}  // namespace talvo
