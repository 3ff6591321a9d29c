#pragma once

// The actions debugger: the developer module "actions_debugger", loaded by
// absolute path from the program's folder on the first use in design mode,
// lists the action packets the scenes run. One holder per process; a failed
// load is not tried again, and without the module every call does nothing.

#include <memory>

#include "talvo/kiln/ActionsDebuggerInterface.h"

namespace platform {
class module;
}

namespace talvo::kiln_game::kv_engine {

// The program's callback object for the module.
class ActionsDebuggerCallback : public actions_debugger::ActionsDebuggerCallbackInterface {
 public:
  // There is no property window yet; it is never shown, so nothing is
  // selected.
  void select_properties(const char* set_id, const char* manager_id) override;
  platform::hwnd main_window() override;
  bool save_window_pos() override;
};

class ActionsDebugger {
 public:
  // The debugger, made by the first call when design mode is on and the
  // module, its entry and an interface from it are there; null otherwise.
  // Every later call gives the first call's result (null once destroyed).
  static ActionsDebugger* instance();
  // Detaches the callback from the module, unloads the module and deletes
  // the debugger: the application's destructor and the program's exit step
  // call it; it does nothing when no debugger is held.
  static void destroy();

  // Where instance() learns whether design mode is on ("debug/@design_mode"
  // of the game's switches); the program's composition installs it. Without
  // it design mode counts as off.
  using DesignModeTest = bool (*)();
  static void set_design_mode_test(DesignModeTest test);
  static DesignModeTest design_mode_test();

  void show();
  void hide();
  bool is_shown() const;
  // A packet that passed its scene, activity and once-only tests.
  void report_action(const NamedProperties& packet);

  ~ActionsDebugger();
  ActionsDebugger(const ActionsDebugger&) = delete;
  ActionsDebugger& operator=(const ActionsDebugger&) = delete;

 private:
  ActionsDebugger();
  bool load();

  std::unique_ptr<platform::module> module_;
  std::unique_ptr<ActionsDebuggerCallback> callback_;
  actions_debugger::ActionsDebuggerInterface* interface_ = nullptr;
};

}  // namespace talvo::kiln_game::kv_engine
