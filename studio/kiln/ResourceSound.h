#pragma once

// Sounds as resources of the group resource manager (type
// "talvo::kiln::sound"): one loaded sound effect, counted by the sound
// functions and released when its last holder lets it go.

#include <cstdint>
#include <memory>
#include <string>

#include "resources/Resource.h"
#include "resources/ResourceManager.h"

namespace talvo::kiln {

// One framework sound id (-1: none). The last shared owner releases the id
// with release_sound.
class Sound {
 public:
  explicit Sound(std::int32_t id = -1) noexcept : id_(id) {}
  ~Sound();
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  std::int32_t id() const noexcept { return id_; }

 private:
  std::int32_t id_;
};

class ResourceSound : public resources::Resource {
 public:
  // Loads the sound of the path, not required (load_sound).
  ResourceSound(const std::string& path, const std::string& options);
  ~ResourceSound() override;

  static std::string type_name() { return "talvo::kiln::sound"; }

  // The sound of the name through the application's group resource manager;
  // never null (a sound with id -1 when it does not load). With
  // create_placeholder, a sound that did not load gets its silent
  // placeholder file, which the next load of the name finds. Throws
  // std::runtime_error when there is no group resource manager, and
  // resources::LoadError when no sound loader is registered.
  static std::shared_ptr<Sound> find(const std::string& name, bool create_placeholder);

  // The decoded data's bytes, measured when loaded (0 without a sound).
  std::uint32_t size() const override { return size_; }
  bool is_empty() const override { return !sound_ || sound_->id() == -1; }
  bool is_used() const override { return !sound_ || sound_.use_count() > 1; }
  void check_reload() override {}

  const std::shared_ptr<Sound>& sound() const noexcept { return sound_; }

 private:
  std::shared_ptr<Sound> sound_;
  std::uint32_t size_ = 0;
};

class ResourceSoundLoader : public resources::ResourceLoader {
 public:
  std::shared_ptr<resources::Resource> load(const std::string& path,
                                            const std::string& options) override;
  // One log line for a sound that no path gave.
  void report_empty(const std::string& name, const std::string& options) override;
};

// Registers a ResourceSoundLoader under ResourceSound::type_name().
void register_sound_loader(resources::ResourceManager& manager);

}  // namespace talvo::kiln
