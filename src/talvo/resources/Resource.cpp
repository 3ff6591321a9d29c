/*
 * Turns a type and a name into a resource: do_load picks the loader registered for the type, lets
 * the optional localiser turn the name into a path, and runs the loader. The loader table and the
 * localiser share one lock. These methods cache nothing, so each call loads again.
 */
#include "tv/resources/Resource.h"

#include <utility>

#include "tv/Exception.h"

namespace talvo::resources {

Resource::Resource(std::string name, std::string data)
    : name_(std::move(name)), data_(std::move(data)) {}

Resource::~Resource() = default;

std::size_t Resource::memory_size() const { return 0; }

bool Resource::is_empty() const { return false; }

bool Resource::is_in_use() const { return false; }

void Resource::check_for_changes() {}

void Resource::add_reload_callback(const std::string& key, std::function<void()> callback) {
  reload_callbacks_[key] = std::move(callback);
}

void Resource::remove_reload_callback(const std::string& key) { reload_callbacks_.erase(key); }

void Resource::fire_reload_callbacks() {
  for (auto& [key, callback] : reload_callbacks_) callback();
}

ResourceLoader::~ResourceLoader() = default;

ResourceManager::~ResourceManager() = default;

std::shared_ptr<Resource> ResourceManager::get(const std::string& type, const std::string& name,
                                               const std::string& data) {
  return do_load(type, name, data);
}

void ResourceManager::register_loader(const std::string& type,
                                      std::shared_ptr<ResourceLoader> loader) {
  std::lock_guard hold(lock_);
  loaders_[type] = std::move(loader);
}

std::shared_ptr<ResourceLoader> ResourceManager::find_loader(const std::string& type) const {
  std::lock_guard hold(lock_);
  const auto it = loaders_.find(type);
  return it == loaders_.end() ? nullptr : it->second;
}

void ResourceManager::set_path_localiser(PathLocaliser localiser) {
  std::lock_guard hold(lock_);
  localiser_ = std::move(localiser);
}

std::shared_ptr<Resource> ResourceManager::do_load(const std::string& type, const std::string& name,
                                                   const std::string& data) {
  std::shared_ptr<ResourceLoader> loader;
  PathLocaliser localiser;
  {
    // Both are copied under the lock and used after its release, so a slow load does not block
    // registration, and the copied pointer keeps the loader alive if it is replaced meanwhile.
    std::lock_guard hold(lock_);
    const auto it = loaders_.find(type);
    if (it != loaders_.end()) loader = it->second;
    localiser = localiser_;
  }
  if (!loader) TALVO_THROW(talvo::Exception("no loader for type" + type));
  const std::string path = localiser ? localiser(name) : name;
  std::shared_ptr<Resource> resource = loader->load(path, data);
  // The plain name is the fallback when the localised path gives null or an empty resource; it is
  // skipped when both are equal. An empty result of this second try is still returned, while an
  // exception from the first load passes straight out.
  if ((!resource || resource->is_empty()) && path != name) resource = loader->load(name, data);
  if (!resource) TALVO_THROW(talvo::Exception("the loader of type " + type + " made no resource"));
  return resource;
}

}  // namespace talvo::resources
