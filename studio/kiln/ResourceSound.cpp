/*
 * Wraps counted framework sound ids in shared objects, so a sound is given back when its last
 * holder goes. The loader builds a resource from a path, and find() reaches it through the group
 * resource manager.
 */
#include "studio/kiln/ResourceSound.h"

#include <stdexcept>

#include "resources/GroupResourceManager.h"
#include "studio/kiln/ResourceManager.h"
#include "studio/kiln/Sounds.h"

namespace talvo::kiln {

Sound::~Sound() {
  // Each successful load added one reference to the id; this returns exactly that one, and other
  // Sound objects with the same id keep theirs.
  if (id_ != -1) release_sound(id_);
}

// The probe logs no missing file; report_empty does that separately.
ResourceSound::ResourceSound(const std::string& path, const std::string& options)
    : Resource(path, options), sound_(std::make_shared<Sound>(probe_sound(path))) {
  // The ruler thread asks for the size while the main thread plays: measure
  // once, the sound does not change.
  const int bytes = sound_length_bytes(sound_->id());
  size_ = bytes > 0 ? static_cast<std::uint32_t>(bytes) : 0;
}

ResourceSound::~ResourceSound() = default;

std::shared_ptr<Sound> ResourceSound::find(const std::string& name, bool create_placeholder) {
  resources::GroupResourceManager* manager = group_resource_manager();
  if (!manager) throw std::runtime_error("sound " + name + ": there is no group resource manager");
  const auto resource =
      std::dynamic_pointer_cast<ResourceSound>(manager->load(type_name(), name, ""));
  std::shared_ptr<Sound> sound = resource ? resource->sound() : nullptr;
  if (!sound) sound = std::make_shared<Sound>();
  // This call still returns the id -1. Writing the file also clears the remembered failure of the
  // name, which would otherwise turn away later optional loads.
  if (create_placeholder && sound->id() == -1) make_sound_placeholder(name);
  return sound;
}

std::shared_ptr<resources::Resource> ResourceSoundLoader::load(const std::string& path,
                                                               const std::string& options) {
  return std::make_shared<ResourceSound>(path, options);
}

void ResourceSoundLoader::report_empty(const std::string& name, const std::string&) {
  report_left_out_sound(name);
}

void register_sound_loader(resources::ResourceManager& manager) {
  manager.register_loader(ResourceSound::type_name(), std::make_shared<ResourceSoundLoader>());
}

}  // namespace talvo::kiln
