#pragma once

// The studio's own reference-counted handle: an object pointer and a control
// block with a use count and a hold count. The counts are plain integers;
// a handle and its object belong to one thread at a time.

#include <cstdint>
#include <type_traits>
#include <utility>

namespace talvo {

// The two counts of a control block. Its address identifies the block in
// object streams.
struct PtrRefsData {
  std::int32_t use_count = 0;   // handles that own the object
  std::int32_t hold_count = 0;  // owning handles plus non-owning holders
};

// Control block: knows how to delete its object and itself.
class PtrRefs : public PtrRefsData {
 public:
  PtrRefs(std::int32_t use, std::int32_t hold) noexcept : PtrRefsData{use, hold} {}
  PtrRefs(const PtrRefs&) = delete;
  PtrRefs& operator=(const PtrRefs&) = delete;

  // Destroys the owned object.
  virtual void dispose() = 0;
  // Frees the block itself.
  virtual void destroy() { delete this; }
  virtual ~PtrRefs() = default;

  PtrRefsData* data() noexcept { return this; }
  const PtrRefsData* data() const noexcept { return this; }

  void add_ref() noexcept {
    ++use_count;
    ++hold_count;
  }
  // Gives back one use and one hold: disposes the object when the last use
  // goes, then frees the block when the last hold goes.
  void release() {
    if (--use_count <= 0) dispose();
    release_hold();
  }
  // Gives back one hold only; the object is never disposed this way.
  void release_hold() {
    if (--hold_count <= 0) destroy();
  }
};

template <class T>
struct CheckedDeleter {
  void operator()(T* p) const noexcept {
    static_assert(sizeof(T) > 0, "cannot delete an incomplete type");
    delete p;
  }
};

// The block for one owned type: keeps the pointer and deletes it with D.
template <class P, class D>
class PtrRefsImpl final : public PtrRefs {
 public:
  PtrRefsImpl(P p, std::int32_t use, std::int32_t hold) noexcept : PtrRefs(use, hold), ptr_(p) {}

  void dispose() override {
    if (ptr_) deleter_(ptr_);
    ptr_ = nullptr;
  }

  P get() const noexcept { return ptr_; }

 private:
  P ptr_;
  [[no_unique_address]] D deleter_{};
};

template <class T>
class RefPtr {
 public:
  using element_type = T;
  using Block = PtrRefsImpl<T*, CheckedDeleter<T>>;

  RefPtr() noexcept = default;

  // Takes ownership of p in a new block (both counts 1); a null p stays empty.
  explicit RefPtr(T* p) { assign(p, nullptr); }

  // Shares refs, which is taken to own p.
  RefPtr(T* p, PtrRefs* refs) { assign(p, refs); }

  RefPtr(const RefPtr& other) noexcept : obj_(other.obj_), refs_(other.refs_) {
    if (refs_) refs_->add_ref();
  }
  RefPtr(RefPtr&& other) noexcept
      : obj_(std::exchange(other.obj_, nullptr)), refs_(std::exchange(other.refs_, nullptr)) {}

  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  RefPtr(const RefPtr<U>& other) noexcept : obj_(other.get()), refs_(other.refs()) {
    if (refs_) refs_->add_ref();
  }

  ~RefPtr() { reset(); }

  RefPtr& operator=(const RefPtr& other) {
    RefPtr copy(other);
    swap(copy);
    return *this;
  }
  RefPtr& operator=(RefPtr&& other) noexcept {
    RefPtr moved(std::move(other));
    swap(moved);
    return *this;
  }

  // Points the handle at p. Assigning the object already held changes
  // nothing, whatever block is given. Otherwise the handle lets go of its
  // object; then it shares refs when given, or makes a new block owning p.
  // The new block is counted before the old one is let go, so passing the
  // block the handle already holds never frees it on the way.
  void assign(T* p, PtrRefs* refs) {
    if (p == obj_) return;
    if (!p) {
      reset();
      return;
    }
    if (!refs) {
      try {
        refs = new Block(p, 0, 0);
      } catch (...) {
        CheckedDeleter<T>()(p);
        throw;
      }
    }
    refs->add_ref();
    reset();
    obj_ = p;
    refs_ = refs;
  }

  // Gives back one use and one hold; both pointers become null.
  void reset() {
    PtrRefs* refs = std::exchange(refs_, nullptr);
    obj_ = nullptr;
    if (refs) refs->release();
  }

  // Non-owning release: gives back one hold only and never disposes the
  // object; both pointers become null.
  void release_hold() {
    PtrRefs* refs = std::exchange(refs_, nullptr);
    obj_ = nullptr;
    if (refs) refs->release_hold();
  }

  T* get() const noexcept { return obj_; }
  PtrRefs* refs() const noexcept { return refs_; }
  T& operator*() const noexcept { return *obj_; }
  T* operator->() const noexcept { return obj_; }
  explicit operator bool() const noexcept { return obj_ != nullptr; }

  void swap(RefPtr& other) noexcept {
    std::swap(obj_, other.obj_);
    std::swap(refs_, other.refs_);
  }

 private:
  T* obj_ = nullptr;
  PtrRefs* refs_ = nullptr;
};

template <class T, class U>
bool operator==(const RefPtr<T>& a, const RefPtr<U>& b) noexcept {
  return a.get() == b.get();
}

}  // namespace talvo
