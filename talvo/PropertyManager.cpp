#include <type_traits>
#include <vector>

#include "platform/posix/file.h"
#include "platform/posix/lock_file.h"
#include "talvo/Profiler.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::properties {

namespace {

template <class Set>
std::vector<typename Set::value_type> snapshot(const Set& set) {
  return {set.begin(), set.end()};
}

}  // namespace

// The header keeps the property file's handle as a plain int.
static_assert(std::is_same_v<platform::file_handle, int> && platform::invalid_file == -1);

PropertyManager::PropertyManager() = default;

PropertyManager::~PropertyManager() {
  std::lock_guard<std::recursive_mutex> guard(section_);
  close_lock_file();
  while (!sets_.empty()) remove(sets_.begin()->first);
  // Holders that outlive the manager stay unbound and no longer unregister.
  for (PropertyHolder* holder : holders_) {
    holder->unbind();
    holder->forget_manager();
  }
  holders_.clear();
}

void PropertyManager::load_file(const char* /*file_name*/) {}

void PropertyManager::save_file(const char* /*file_name*/) {}

Properties* PropertyManager::find(const std::string& id) const {
  auto it = sets_.find(id);
  return it == sets_.end() ? nullptr : it->second.get();
}

Properties* PropertyManager::create(const std::string& id) {
  auto set = std::make_shared<Properties>(id);
  add(set);
  return set.get();
}

void PropertyManager::add(const std::shared_ptr<Properties>& set) {
  if (!set) return;
  std::lock_guard<std::recursive_mutex> guard(section_);
  if (PropertyManager* owner = set->manager_) owner->detach(set.get());
  // A set registered under the same id is replaced; it leaves as by remove.
  remove(set->id_);
  sets_[set->id_] = set;
  set->manager_ = this;
  changed_ = true;
  for (PropertyManagerEvents* listener : snapshot(listeners_))
    listener->on_properties_added(set.get());
}

void PropertyManager::detach(Properties* set) {
  std::lock_guard<std::recursive_mutex> guard(section_);
  if (find(set->id_) == set)
    remove(set->id_);
  else
    set->manager_ = nullptr;
}

void PropertyManager::remove(const std::string& id) {
  std::lock_guard<std::recursive_mutex> guard(section_);
  auto it = sets_.find(id);
  if (it == sets_.end()) return;
  const std::shared_ptr<Properties> keep = it->second;
  for (PropertyHolder* holder : holders_) {
    if (holder->properties_ == keep.get()) holder->unbind();
  }
  while (!keep->children_.empty()) (*keep->children_.begin())->unlink_parent_set(keep.get());
  while (!keep->parents_.empty()) keep->unlink_parent_set(*keep->parents_.begin());
  keep->manager_ = nullptr;
  sets_.erase(id);
  changed_ = true;
}

void PropertyManager::load(const std::string& file_name) {
  ProfileBlock block("PropertyManager::load");
  std::lock_guard<std::recursive_mutex> guard(section_);
  close_lock_file();
  file_name_ = file_name;
  // The dropped sets leave as by remove: their holders become unbound.
  while (!sets_.empty()) remove(sets_.begin()->first);
  load_file(file_name_.c_str());
  changed_ = false;
  if (!read_only_) open_lock_file();
}

void PropertyManager::save() {
  ProfileBlock block("PropertyManager::save");
  const bool was_changed = changed_;
  changed_ = false;
  if (read_only_ || !was_changed || file_name_.empty()) return;
  std::lock_guard<std::recursive_mutex> guard(section_);
  close_lock_file();
  struct Reopen {
    PropertyManager& manager;
    ~Reopen() {
      if (!manager.read_only_) manager.open_lock_file();
    }
  } reopen{*this};
  save_file(file_name_.c_str());
}

void PropertyManager::set_read_only() {
  std::lock_guard<std::recursive_mutex> guard(section_);
  read_only_ = true;
  close_lock_file();
}

void PropertyManager::on_property_changed(Property* property) {
  for (PropertyManagerEvents* listener : snapshot(listeners_))
    listener->on_property_changed(property);
  changed_ = true;
}

void PropertyManager::add_listener(PropertyManagerEvents* listener) {
  if (listener) listeners_.insert(listener);
}

void PropertyManager::remove_listener(PropertyManagerEvents* listener) {
  listeners_.erase(listener);
}

void PropertyManager::add_holder(PropertyHolder* holder) {
  holders_.insert(holder);
  for (PropertyManagerEvents* listener : snapshot(listeners_)) listener->on_holder_added(holder);
}

void PropertyManager::remove_holder(PropertyHolder* holder) {
  holders_.erase(holder);
  for (PropertyManagerEvents* listener : snapshot(listeners_)) listener->on_holder_removed(holder);
}

void PropertyManager::child_names(const std::string& prefix, std::set<std::string>& names) const {
  const std::string start = prefix + "/";
  for (auto it = sets_.lower_bound(start); it != sets_.end(); ++it) {
    const std::string& id = it->first;
    if (id.compare(0, start.size(), start) != 0) break;
    const std::size_t end = id.find('/', start.size());
    std::string name =
        id.substr(start.size(), end == std::string::npos ? std::string::npos : end - start.size());
    if (!name.empty()) names.insert(std::move(name));
  }
}

bool PropertyManager::holds_lock_file() const { return lock_file_ != platform::invalid_file; }

void PropertyManager::open_lock_file() {
  close_lock_file();
  if (file_name_.empty()) return;
  const std::string path = platform::resolve_path(file_name_);
  lock_file_ = platform::open_read_shared(path.c_str());
}

void PropertyManager::close_lock_file() {
  if (lock_file_ != platform::invalid_file) {
    platform::close_file(lock_file_);
    lock_file_ = platform::invalid_file;
  }
}

}  // namespace talvo::properties
