#pragma once

// Shared ownership on object streams. A talvo::RefPtr handle is written as an
// object record for its object and a shared value record for its control
// block (type "long", 4 bytes, the use count stored as 0), so handles that
// shared one block share one block again after loading. A std::shared_ptr is
// written as the handle that the stream's shared-pointer registry keeps for
// it; a std::weak_ptr as the shared pointer it locks to.
//
// T is a class derived from talvo::io::Object with a registered persistent
// type name. Readers check what the stream claims: an object that would end
// up with two owners (two blocks, a handle and a shared pointer, a wrong
// class) fails the stream instead.

#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <unordered_map>

#include "talvo/Factory.h"
#include "talvo/RefPtr.h"
#include "talvo/io/Object.h"
#include "talvo/io/Stream.h"

namespace talvo::io {
namespace stream {

// Ties each shared pointer of a stream to a handle. Its handles are let go
// with the non-owning release: a block it held never disposes its object,
// whose lifetime stays with the shared pointers.
class BoostRegistry {
 public:
  BoostRegistry() = default;
  BoostRegistry(const BoostRegistry&) = delete;
  BoostRegistry& operator=(const BoostRegistry&) = delete;
  virtual ~BoostRegistry();

  RefPtr<Object> ptr_refs_for(const Object* raw) const;
  std::shared_ptr<Object> shared_ptr_for(const Object* raw) const;
  bool contains(const Object* raw) const { return entries_.count(raw) != 0; }
  // Registers both under the shared pointer's object, replacing an earlier
  // entry.
  void add(const std::shared_ptr<Object>& shared, const RefPtr<Object>& handle);

 private:
  struct Entry {
    std::shared_ptr<Object> shared;
    RefPtr<Object> handle;
  };
  std::unordered_map<const Object*, Entry> entries_;
};

}  // namespace stream

// The type name of control-block records.
inline constexpr std::string_view refs_type_name = "long";

namespace detail {

// What read_ref_records learnt about the object record.
struct RefRead {
  std::uint32_t object = 0;  // its stream identity
  bool fresh = false;        // created by this read
};

// Reads an object record and its block record into handle. An object gets
// at most one block, and a block record that comes again must belong to the
// same object; anything else fails the stream.
template <class T>
bool read_ref_records(IStream& s, RefPtr<T>& handle, RefRead& info) {
  static_assert(std::is_base_of_v<Object, T>, "streamed handles hold talvo::io::Object classes");
  handle.reset();
  RecordRead object = s.read_object_record_(nullptr);
  info = RefRead{object.identity, object.fresh};
  T* typed = object.ptr ? object_cast<T>(static_cast<Object*>(object.ptr)) : nullptr;
  // A new object that no block took is still the reader's to destroy.
  auto drop_object = [&] {
    if (object.fresh && object.factory && s.block_of_(object.identity) == 0) {
      s.forget_(object.identity);
      object.factory->destroy(object.storage);
    }
  };
  if (object.ptr && !typed) {
    drop_object();
    s.fail_();
    return false;
  }
  if (!s) {
    drop_object();
    return false;
  }

  RefsIoFactory<T> factory(typed);
  const RecordKind block_kind{&factory.product_type(), sizeof(std::int32_t)};
  RecordRead block;
  try {
    block = s.read_shared_value_record_(&factory, sizeof(std::int32_t));
  } catch (...) {
    drop_object();  // a masked failure throws before any handle holds it
    throw;
  }
  auto drop_block = [&] {
    if (!block.fresh) return;
    s.forget_(block.identity);
    factory.discard(block.storage);
  };
  if (!s) {
    drop_block();
    drop_object();
    return false;
  }
  if (!typed) {
    // A skipped object: its block stays unused, later references read null.
    if (block.fresh) {
      drop_block();
      s.register_null_(block.identity, block_kind);
    }
    return true;
  }

  PtrRefs* refs = block.ptr ? RefsIoFactory<T>::to_block(block.ptr) : nullptr;
  const std::uint32_t owned_by = s.block_of_(object.identity);
  bool consistent;
  if (block.fresh) {
    consistent = owned_by == 0;  // the object's first block
  } else if (refs) {
    consistent = block.identity > 1 && owned_by == block.identity;  // its own block again
  } else {
    consistent = object.fresh && owned_by == 0;  // no block: the handle makes one
  }
  if (!consistent) {
    drop_block();
    drop_object();
    s.fail_();
    return false;
  }
  if (block.fresh) {
    refs->use_count = 0;  // the stored count is always 0
    s.set_block_of_(object.identity, block.identity);
  } else if (!refs) {
    s.set_block_of_(object.identity, 1);
  }
  handle.assign(typed, refs);
  return true;
}

}  // namespace detail

template <class T>
void write_ref(OStream& s, const RefPtr<T>& handle) {
  static_assert(std::is_base_of_v<Object, T>, "streamed handles hold talvo::io::Object classes");
  s.write_object(static_cast<const Object*>(handle.get()));
  PtrRefs* refs = handle.refs();
  if (!refs || !handle.get()) {
    s.write_shared_value(nullptr, sizeof(std::int32_t), refs_type_name);
    return;
  }
  struct Zeroed {
    PtrRefsData& data;
    std::int32_t use;
    ~Zeroed() { data.use_count = use; }
  } zeroed{*refs->data(), refs->data()->use_count};
  zeroed.data.use_count = 0;
  s.write_shared_value(&zeroed.data.use_count, sizeof(std::int32_t), refs_type_name);
}

// Reads a handle written by write_ref. Handles that shared a block in the
// writer share one new block.
template <class T>
bool read_ref(IStream& s, RefPtr<T>& handle) {
  detail::RefRead info;
  if (!detail::read_ref_records(s, handle, info)) return false;
  if (!handle) return true;
  const stream::BoostRegistry* shared = s.find_boost_registry();
  if (shared && shared->contains(handle.get())) {
    handle.reset();  // owned by the stream's shared pointers
    s.fail_();
    return false;
  }
  s.set_held_by_handles_(info.object);
  return true;
}

template <class T>
void write_shared_ref(OStream& s, const std::shared_ptr<T>& pointer) {
  static_assert(std::is_base_of_v<Object, T>, "streamed pointers hold talvo::io::Object classes");
  using U = std::remove_const_t<T>;
  Object* raw = const_cast<U*>(pointer.get());
  if (!raw) {
    write_ref(s, RefPtr<Object>());
    return;
  }
  stream::BoostRegistry& registry = s.boost_registry();
  RefPtr<Object> handle = registry.ptr_refs_for(raw);
  if (!handle) {
    handle = RefPtr<Object>(raw);
    try {
      registry.add(std::const_pointer_cast<U>(pointer), handle);
    } catch (...) {
      handle.release_hold();  // the object belongs to the shared pointer
      throw;
    }
  }
  write_ref(s, handle);
}

// Reads a shared pointer written by write_shared_ref; shared pointers to one
// object share ownership again.
template <class T>
bool read_shared_ref(IStream& s, std::shared_ptr<T>& pointer) {
  pointer.reset();
  RefPtr<T> handle;
  detail::RefRead info;
  if (!detail::read_ref_records(s, handle, info)) return false;
  if (!handle) return true;
  Object* raw = handle.get();
  if (std::shared_ptr<Object> known = s.boost_registry().shared_ptr_for(raw)) {
    if (T* typed = object_cast<T>(known.get())) pointer = std::shared_ptr<T>(known, typed);
    handle.reset();
    if (!pointer) s.fail_();
    return bool(pointer);
  }
  if (s.held_by_handles_(info.object)) {
    handle.reset();  // owned by handles
    s.fail_();
    return false;
  }
  std::shared_ptr<T> owner;
  try {
    owner.reset(handle.get());
    s.boost_registry().add(owner, RefPtr<Object>(handle));
  } catch (...) {
    handle.release_hold();  // the object belongs to the shared pointer now
    throw;
  }
  handle.reset();
  pointer = std::move(owner);
  return true;
}

template <class T>
void write_weak_ref(OStream& s, const std::weak_ptr<T>& pointer) {
  write_shared_ref(s, pointer.lock());
}

// The object stays alive while the stream holds it (until its reset or
// destruction) unless another owner takes it.
template <class T>
bool read_weak_ref(IStream& s, std::weak_ptr<T>& pointer) {
  std::shared_ptr<T> shared;
  const bool ok = read_shared_ref(s, shared);
  if (shared) s.held_objects().insert(shared);
  pointer = shared;
  return ok;
}

}  // namespace talvo::io
