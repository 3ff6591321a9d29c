#pragma once

// The application's framework resource-list manager: sound entries are
// localised before they load, and a group can be loaded step by step with
// counters for progress displays. Also the switch that turns off group
// loading and the way to the application's group resource manager.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/resources/ResourceManager.h"

namespace Kiln {
class Font;
class Image;
class KilnAppBase;
}  // namespace Kiln

namespace talvo::resources {
class GroupResourceManager;
}  // namespace talvo::resources

namespace talvo::kiln {

// The group resource manager held by the application's resource-manager
// slot; null without an application or when the slot holds another kind.
resources::GroupResourceManager* group_resource_manager();

// On-demand resources: when on, resources load one by one when first asked
// for and whole resource groups are never loaded. Off by default.
bool on_demand_resources();
void set_on_demand_resources(bool on);

class ResourceManager : public Kiln::ResourceManager {
 public:
  explicit ResourceManager(Kiln::KilnAppBase* app);

  // Starts loading the group: clears the error, resets the counters and
  // returns the number of image, sound and font entries of the group.
  std::int32_t start_loading(const std::string& group);
  // Loads the next entry of the group; false when the group is done. Throws
  // std::runtime_error "Can't load resources" + the error text when an
  // entry failed.
  bool load_next();
  std::int32_t loaded_count() const { return loaded_count_; }
  std::int32_t total_count() const { return total_count_; }

  // Whether the file opens for reading, from the archives or the disk.
  static bool exists(const std::string& path);
  // The image of the localised name, else that of the name itself.
  std::shared_ptr<Kiln::Image> localized_image(const std::string& name);

  // The application the manager loads for; may be null.
  Kiln::KilnAppBase* app() const { return mApp; }
  // The path and font of every font entry whose font is loaded.
  std::vector<std::pair<std::string, std::shared_ptr<Kiln::Font>>> loaded_fonts() const;

  // Takes the language's variant of the sound file when there is one.
  bool LoadSoundEntry(SoundRes* res) override;

 private:
  std::int32_t total_count_ = 0;
  std::int32_t loaded_count_ = 0;
};

}  // namespace talvo::kiln
