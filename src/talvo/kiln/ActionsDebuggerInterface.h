#pragma once

// The two sides of the actions debugger module ("actions_debugger"): the
// interface the module gives from its entry "actions_debugger_interface"
// (called without arguments), and the callback object the program hands it.

#include <string>

#include "platform/win/win_types.h"

namespace talvo::kiln_game {
class NamedProperties;
}

namespace talvo::kiln_game::actions_debugger {

// The program's side, as the module sees it.
class ActionsDebuggerCallbackInterface {
 public:
  virtual ~ActionsDebuggerCallbackInterface() = default;
  // Shows the property set with the id of the manager with the id in the
  // property window, when that window is shown. Zero-terminated texts.
  virtual void select_properties(const char* set_id, const char* manager_id) = 0;
  // The application's window (null without one).
  virtual platform::hwnd main_window() = 0;
  // The switch "app/@save_window_pos".
  virtual bool save_window_pos() = 0;
};

// The module's window. The program never deletes it.
class ActionsDebuggerInterface {
 public:
  // The callback object, or null to detach before the module is freed.
  virtual void set_callback(ActionsDebuggerCallbackInterface* callback) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  // A packet about to run.
  virtual void report_action(const NamedProperties* packet) = 0;
  // A packet parameter that steers execution rather than describes the
  // action.
  virtual void add_parameter_name(const std::string& name) = 0;
  virtual bool is_shown() = 0;

 protected:
  ~ActionsDebuggerInterface() = default;
};

// The module's entry.
using ActionsDebuggerInterfaceEntry = ActionsDebuggerInterface* (*)();
inline constexpr const char* kActionsDebuggerModuleName = "actions_debugger";
inline constexpr const char* kActionsDebuggerEntryName = "actions_debugger_interface";

}  // namespace talvo::kiln_game::actions_debugger
