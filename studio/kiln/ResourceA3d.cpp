/*
 * Loads 3-D animation files through an installed animation layer and keeps them as reloadable
 * resources. The layer sits in one mutex-guarded slot. Each resource copies that pointer when
 * constructed, so replacing the layer later affects only resources made afterwards.
 * load_a3d_animation asks the group resource manager by type name and hands out the animation
 * object itself, which a reload refills.
 */
#include "studio/kiln/ResourceA3d.h"

#include <mutex>
#include <stdexcept>
#include <utility>

#include "resources/GroupResourceManager.h"
#include "studio/kiln/ResourceManager.h"

namespace talvo::kiln {

namespace {

struct InstalledParts {
  std::mutex lock;
  std::shared_ptr<A3dResourceParts> parts;
};

InstalledParts& installed() {
  static InstalledParts installed;
  return installed;
}

}  // namespace

std::shared_ptr<A3dResourceParts> a3d_resource_parts() {
  std::lock_guard hold(installed().lock);
  return installed().parts;
}

std::shared_ptr<A3dResourceParts> set_a3d_resource_parts(std::shared_ptr<A3dResourceParts> parts) {
  std::lock_guard hold(installed().lock);
  // After the swap the parameter holds the former layer, so returning it hands over its ownership
  // and nothing is destroyed under the lock.
  std::swap(installed().parts, parts);
  return parts;
}

A3dUnavailable::A3dUnavailable()
    : resources::LoadError("3-D animations cannot be loaded: no animation layer is installed") {}

ResourceA3d::ResourceA3d(const std::string& path, const std::string& options)
    : Resource(path, options), parts_(a3d_resource_parts()) {
  if (!parts_) throw A3dUnavailable();
  std::shared_ptr<a3d::Animation> animation = parts_->create_animation();
  // Returning here leaves animation_ null, which makes is_empty() true and reload() a no-op.
  if (!animation || !parts_->load_animation(*animation, path, load_mode)) return;
  animation_ = std::move(animation);
  size_ = parts_->memory_size(*animation_);
  watcher_.watch(path);
  watcher_.callback = [this] { reload(); };
}

// The callback holds a bare this, so the watch is cleared before the members go.
ResourceA3d::~ResourceA3d() { watcher_.clear(); }

void ResourceA3d::reload() {
  if (!animation_) return;
  parts_->load_animation(*animation_, path(), load_mode);
  size_ = parts_->memory_size(*animation_);
}

std::shared_ptr<resources::Resource> ResourceA3dLoader::load(const std::string& path,
                                                             const std::string& options) {
  return std::make_shared<ResourceA3d>(path, options);
}

std::shared_ptr<a3d::Animation> load_a3d_animation(const std::string& name) {
  resources::GroupResourceManager* manager = group_resource_manager();
  if (!manager)
    throw std::runtime_error("3-D animation " + name + ": there is no group resource manager");
  const auto resource =
      std::dynamic_pointer_cast<ResourceA3d>(manager->load(ResourceA3d::type_name(), name, ""));
  // The returned pointer raises the use count, so is_used() stays true while a caller holds it.
  return resource ? resource->animation() : nullptr;
}

}  // namespace talvo::kiln
