#include "talvo/Allocator.h"

#include <new>

#include "talvo/Exception.h"

namespace talvo {
namespace {

Allocator* current = nullptr;

}  // namespace

Allocator::Allocator(DefaultTag) noexcept { current = this; }

Allocator& Allocator::default_allocator() {
  static Allocator instance{DefaultTag{}};
  return instance;
}

Allocator::Allocator() {
  default_allocator();
  previous_ = current;
  current = this;
}

Allocator::~Allocator() {
  if (previous_) {
    default_allocator();
    current = previous_;
  } else if (current == this) {
    current = nullptr;  // the default allocator itself, at exit
  }
}

void* Allocator::allocate(std::size_t size) {
  default_allocator();
  void* p = current ? current->do_allocate(size) : ::operator new(size, std::nothrow);
  // The location names the file as reports have always named it ("src/..."):
  // stored reports and tests compare it.
  if (!p) {
    detail::throw_reported(SourceLocation{"src/talvo/Allocator", 25, "talvo::Allocator::allocate"},
                           Exception("Allocator: Memory allocation failed."));
  }
  return p;
}

void Allocator::free(void* pointer) {
  default_allocator();
  if (current) {
    current->do_free(pointer);
  } else {
    ::operator delete(pointer);
  }
}

void* Allocator::do_allocate(std::size_t size) { return ::operator new(size, std::nothrow); }

void Allocator::do_free(void* pointer) { ::operator delete(pointer); }

}  // namespace talvo
