/*
 * Keeps, per object address, a counted handle and a std::shared_ptr side by side, so that a lookup
 * by raw pointer yields either form, or an empty one for an unknown address.
 */
#include "talvo/io/SharedPtr.h"

namespace talvo::io::stream {

BoostRegistry::~BoostRegistry() {
  for (auto& [raw, entry] : entries_) entry.handle.release_hold();
  entries_.clear();
}

RefPtr<Object> BoostRegistry::ptr_refs_for(const Object* raw) const {
  auto it = entries_.find(raw);
  return it == entries_.end() ? RefPtr<Object>() : it->second.handle;
}

std::shared_ptr<Object> BoostRegistry::shared_ptr_for(const Object* raw) const {
  auto it = entries_.find(raw);
  return it == entries_.end() ? std::shared_ptr<Object>() : it->second.shared;
}

void BoostRegistry::add(const std::shared_ptr<Object>& shared, const RefPtr<Object>& handle) {
  Entry& entry = entries_[shared.get()];
  // An address added twice keeps one entry: release_hold runs on the old handle before both fields
  // are replaced.
  if (entry.handle) entry.handle.release_hold();
  entry.handle = handle;
  entry.shared = shared;
}

}  // namespace talvo::io::stream
