#pragma once

// The bridge to the developer property window. The window is a developer
// tool of its own; until one is installed, the process-wide bridge shows
// nothing, counts the window as hidden and says so in the log when asked to
// show it.

#include <memory>
#include <string>

namespace talvo::kiln {

class PropertyWndBridge {
 public:
  virtual ~PropertyWndBridge();

  // The process-wide bridge, made on first use.
  static PropertyWndBridge& instance();
  // Replaces the process-wide bridge (the tool's loader, tests).
  static void set_instance(std::unique_ptr<PropertyWndBridge> bridge);
  // Destroys the process-wide bridge (the application's exit).
  static void destroy_instance();

  virtual bool is_shown() const { return false; }
  // Logs that the property window is not available.
  virtual void show();
  virtual void hide() {}
  // Passes a property set's id to the tool; nothing without one.
  virtual void hand_set_id(const std::string& /*id*/) {}
  // Reads the property sets again; nothing without the tool.
  virtual void refresh() {}
  // Selects the set of the id; nothing without the tool.
  virtual void select(const std::string& /*id*/) {}
};

}  // namespace talvo::kiln
