/*
 * Builds a queue of logo file paths from two folders and hands the base fader screen one logo at a
 * time. The scans in on_start register each path in the screen's resource group and queue it, and
 * only then does the base start ask fill_logos for the first logo. Afterwards the base asks again
 * whenever its own list is empty, until the queue runs dry.
 */
#include "studio/kiln_gui/screens/DefaultLogoScreen.h"

#include <stdexcept>

#include "framework/graphics/ResourceImage.h"
#include "framework/pak/PakArchive.h"
#include "resources/GroupResourceManager.h"
#include "studio/kiln/ResourceA3d.h"
#include "studio/kiln/ResourceManager.h"
#include "talvo/File.h"
#include "talvo/Folder.h"

namespace talvo::kiln {

namespace {

constexpr std::uint32_t folder_attribute = 16;
// Deeper folders (or a folder that links back to its parent) are not
// searched.
constexpr int max_folder_depth = 16;

resources::GroupResourceManager& logo_group_manager() {
  resources::GroupResourceManager* manager = group_resource_manager();
  if (!manager) throw std::logic_error("There is no group resource manager for the logo screen");
  return *manager;
}

}  // namespace

DefaultLogoScreen::DefaultLogoScreen() {
  logo_group_manager().request(group_name, resources::GroupResourceManager::level_urgent);
  set_resource_group(group_name);
}

// A missing manager is tolerated here, because an exception leaving a destructor ends the program.
DefaultLogoScreen::~DefaultLogoScreen() {
  if (resources::GroupResourceManager* manager = group_resource_manager())
    manager->release_group(group_name);
}

void DefaultLogoScreen::add_resource_group(const std::string& name) { groups_.insert(name); }

void DefaultLogoScreen::on_start() {
  resources::GroupResourceManager& manager = logo_group_manager();
  // Emptying the group and the queue first keeps a second start from listing the same files twice.
  manager.get_group(group_name)->clear_resources();
  pending_.clear();
  scan("publisher/logo", false, 0);
  if (!talvo::file_exists("publisher/logo")) talvo::create_folders("publisher/logo/");
  scan("data/logo", false, 0);
  // Asked for again because the constructor's request came before these scans had added their
  // files.
  manager.request(group_name, resources::GroupResourceManager::level_urgent);
  for (const std::string& name : groups_)
    manager.request(name, resources::GroupResourceManager::level_normal);
  LogoFaderScreen::on_start();
}

// A plain file "a.png" in "data/logo" is queued as {0, "data/logo/a.png"}, while a folder there is
// scanned with animations set, so its files are queued with kind 1.
void DefaultLogoScreen::scan(const std::string& folder, bool animations, int depth) {
  if (depth > max_folder_depth) return;
  PakFindData found;
  PakFindHandle* search =
      Kiln::FindFirstPakOrDisk(folder + (animations ? "/*.a3d" : "/*.*"), found);
  if (!search) return;
  const std::shared_ptr<resources::Group> group = logo_group_manager().get_group(group_name);
  do {
    const std::string& name = found.cFileName;
    const std::string path = folder + "/" + name;
    if (found.dwFileAttributes & folder_attribute) {
      // Without the name test the scan would descend into the folder itself and its parent until
      // the depth limit stopped it.
      if (name != "." && name != "..") scan(path, true, depth + 1);
    } else if (animations) {
      pending_.push_back({1, path});
      group->add_resource("a3d::animation", path, "");
    } else {
      pending_.push_back({0, path});
      group->add_resource("kiln::image", path, "");
    }
  } while (Kiln::FindNextPakOrDisk(search, found));
  Kiln::CloseFindPakOrDisk(search);
}

void DefaultLogoScreen::fill_logos() {
  while (!pending_.empty()) {
    const PendingLogo next = pending_.front();
    pending_.pop_front();
    if (next.kind == 0) {
      if (std::shared_ptr<Kiln::Image> image = Kiln::ResourceImage::Find(next.path)) {
        add_logo(std::make_shared<ImageLogoFaderObject>(image));
        return;
      }
    } else if (std::shared_ptr<a3d::Animation> animation = load_a3d_animation(next.path)) {
      add_logo(std::make_shared<A3DLogoFaderObject>(animation));
      return;
    }
  }
}

void DefaultLogoScreen::update() {
  const resources::GroupResourceManager& manager = logo_group_manager();
  bool loaded = true;
  // With no groups in the set the flag stays true, and the logos can be skipped from the first
  // update.
  for (const std::string& name : groups_) loaded = loaded && manager.is_group_loaded(name);
  set_skippable(loaded);
  LogoFaderScreen::update();
}

}  // namespace talvo::kiln
