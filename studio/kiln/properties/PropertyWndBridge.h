#pragma once

// The bridge to the developer property window, as the application's keys,
// the scene loader and the dialog editor use it. The process-wide bridge
// goes to the window's loader (`PropertyWnd`), which loads the module
// "property_wnd" on first use; without the module the window counts as
// hidden and asking to show it says so in the log. Tests may install a
// bridge of their own.

#include <memory>
#include <string>

namespace talvo::kiln {

class PropertyWndBridge {
 public:
  virtual ~PropertyWndBridge();

  // The process-wide bridge, made on first use.
  static PropertyWndBridge& instance();
  // Replaces the process-wide bridge (tests).
  static void set_instance(std::unique_ptr<PropertyWndBridge> bridge);
  // Destroys the process-wide bridge (the application's exit); the window's
  // loader stays.
  static void destroy_instance();

  // Whether the window was last shown with the module; never loads it.
  virtual bool is_shown() const;
  // Loads the module and shows the window; logs that the window is not
  // available without the module.
  virtual void show();
  virtual void hide();
  // Tells the window that the set of the id has a new style.
  virtual void hand_set_id(const std::string& id);
  // Reads the property sets again.
  virtual void refresh();
  // Shows the set of the path.
  virtual void select(const std::string& path);
};

}  // namespace talvo::kiln
