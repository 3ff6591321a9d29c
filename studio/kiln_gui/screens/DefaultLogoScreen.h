#pragma once

// The logos found in the logo folders: every file at the top of
// "publisher/logo" and "data/logo" is a picture logo, and every ".a3d" file
// in their subfolders a 3-D one. Their files become the resource group
// "default_logo_screen", which the screen requests urgently and keeps
// while it is on the stack; the groups the next screen needs are requested
// as well, and the logos can be skipped only once those are loaded.
//
// Main thread only.

#include <list>
#include <set>
#include <string>

#include "studio/kiln_gui/screens/LogoFaderScreen.h"

namespace talvo::kiln {

class DefaultLogoScreen : public LogoFaderScreen {
 public:
  static constexpr const char* group_name = "default_logo_screen";

  // A logo file waiting for its turn: kind 0 a picture, 1 a 3-D animation.
  struct PendingLogo {
    int kind = 0;
    std::string path;
  };

  // Requests the group at level 3 and makes it the screen's own; throws
  // std::logic_error without a group resource manager.
  DefaultLogoScreen();
  // Releases the group.
  ~DefaultLogoScreen() override;

  // A group the logos wait for before they can be skipped.
  void add_resource_group(const std::string& name);
  const std::set<std::string>& resource_groups() const { return groups_; }
  const std::list<PendingLogo>& pending_logos() const { return pending_; }

  // Scans the logo folders (making "publisher/logo/" when it is missing),
  // requests the groups and fills the first logo.
  void on_start() override;
  // Skippable exactly while every group of the set is loaded.
  void update() override;
  // The next pending file that gives a logo; files that give none are
  // dropped.
  void fill_logos() override;

 private:
  void scan(const std::string& folder, bool animations, int depth);

  std::set<std::string> groups_;
  std::list<PendingLogo> pending_;
};

}  // namespace talvo::kiln
