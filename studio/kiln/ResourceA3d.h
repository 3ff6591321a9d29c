#pragma once

// 3-D animation files as resources of the group resource manager (type
// "a3d::animation"), reloaded in place when their file changes. The
// animation layer reads the files; it is reached through a face that the
// program's composition installs.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "resources/FileWatcher.h"
#include "resources/Resource.h"

namespace talvo::kiln {

namespace a3d {
class Animation;
}  // namespace a3d

// What the animation resources use of the 3-D animation layer. Called from
// the loader threads, so every operation must be callable from several
// threads at once (on different animations).
class A3dResourceParts {
 public:
  virtual ~A3dResourceParts() = default;

  // A new animation without objects.
  virtual std::shared_ptr<a3d::Animation> create_animation() = 0;
  // Reads the file (archives first, then the disk) into the animation with
  // the default texture loader and the loading mode; false when the file
  // does not exist or cannot be read.
  virtual bool load_animation(a3d::Animation& animation, const std::string& path, int mode) = 0;
  // The animation's memory size in bytes.
  virtual std::uint32_t memory_size(const a3d::Animation& animation) = 0;
};

// The installed face, or null. Set returns the face installed before.
std::shared_ptr<A3dResourceParts> a3d_resource_parts();
std::shared_ptr<A3dResourceParts> set_a3d_resource_parts(std::shared_ptr<A3dResourceParts> parts);

// Thrown when an animation is asked for and no animation layer is installed.
class A3dUnavailable : public resources::LoadError {
 public:
  A3dUnavailable();
};

class ResourceA3d : public resources::Resource {
 public:
  // The mode the animation files are read with.
  static constexpr int load_mode = 2;

  // Loads the animation of the path; a file that cannot be read leaves the
  // resource empty and unwatched. Throws A3dUnavailable without the
  // animation layer.
  ResourceA3d(const std::string& path, const std::string& options);
  ~ResourceA3d() override;

  static std::string type_name() { return "a3d::animation"; }

  std::uint32_t size() const override { return size_; }
  bool is_empty() const override { return !animation_; }
  bool is_used() const override { return animation_ && animation_.use_count() > 1; }
  void check_reload() override { watcher_.check(); }

  // Reads the file again into the same animation object, so that every
  // holder sees the new data.
  void reload();

  const std::shared_ptr<a3d::Animation>& animation() const { return animation_; }
  const resources::FileWatcher& watcher() const { return watcher_; }

 private:
  std::shared_ptr<A3dResourceParts> parts_;
  std::shared_ptr<a3d::Animation> animation_;
  resources::FileWatcher watcher_;
  // Measured after each read: the ruler thread asks for the size while the
  // main thread may be reloading.
  std::atomic<std::uint32_t> size_{0};
};

class ResourceA3dLoader : public resources::ResourceLoader {
 public:
  std::shared_ptr<resources::Resource> load(const std::string& path,
                                            const std::string& options) override;
};

// The animation of the name through the application's group resource
// manager; empty when the file cannot be loaded. Throws std::runtime_error
// when there is no group resource manager.
std::shared_ptr<a3d::Animation> load_a3d_animation(const std::string& name);

}  // namespace talvo::kiln
