/*
 * Loads a developer module on demand and relays calls to the interface it supplies. instance()
 * makes the process's one debugger, load() connects it to the module, and destroy() takes it down
 * again. The state lives in a single Holder, which also remembers that the attempt was made.
 */
#include "talvo/kiln/ActionsDebugger.h"

#include <stdexcept>

#include "framework/core/app/App.h"
#include "platform/module/module.h"
#include "talvo/kiln/ActionsDebuggerTesting.h"
#include "talvo/kiln/ConfigStore.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// The packet parameters that steer execution, in the order the module is
// told them.
constexpr const char* steering_parameters[] = {
    "scene_name",
    "conditions",
    "marked_for_hint_conditions",
    "conditions_prop_base",
    "marked_for_hint_conditions_prop_base",
    "prop_base",
    "property_manager_id",
};

struct Holder {
  std::unique_ptr<ActionsDebugger> debugger;
  // Set by the first instance() call: the debugger is made at most once.
  bool asked = false;
  ActionsDebugger::DesignModeTest design_mode = nullptr;
};

Holder& holder() {
  static Holder instance;
  return instance;
}

}  // namespace

void ActionsDebuggerCallback::select_properties(const char*, const char*) {}

platform::hwnd ActionsDebuggerCallback::main_window() {
  Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  return app ? app->mMainWindow.load() : nullptr;
}

// A domain_error from the configuration counts as false; other exceptions pass to the caller.
bool ActionsDebuggerCallback::save_window_pos() {
  try {
    return kiln::app_config().get_value<bool>("app/@save_window_pos", false);
  } catch (const std::domain_error&) {
    return false;
  }
}

ActionsDebugger::ActionsDebugger() : callback_(std::make_unique<ActionsDebuggerCallback>()) {}

// Also runs after a load() that stopped halfway, hence the test for a null interface.
ActionsDebugger::~ActionsDebugger() {
  // Detached before the module's code goes, and the callback only after it.
  if (interface_) interface_->set_callback(nullptr);
  interface_ = nullptr;
  module_.reset();
  callback_.reset();
}

ActionsDebugger* ActionsDebugger::instance() {
  Holder& h = holder();
  if (h.asked) return h.debugger.get();
  // Set before the design mode test, so a first call with design mode off settles the answer as
  // null. Installing a test afterwards changes nothing until reset() clears the flag.
  h.asked = true;
  if (!h.design_mode || !h.design_mode()) return nullptr;
  std::unique_ptr<ActionsDebugger> debugger(new ActionsDebugger);
  // After a failed load the holder stays empty and the local pointer deletes the half-built
  // debugger.
  if (debugger->load()) h.debugger = std::move(debugger);
  return h.debugger.get();
}

void ActionsDebugger::destroy() {
  // Out of the holder first, so nothing reaches it while it goes.
  std::unique_ptr<ActionsDebugger> debugger = std::move(holder().debugger);
}

void ActionsDebugger::set_design_mode_test(DesignModeTest test) { holder().design_mode = test; }

ActionsDebugger::DesignModeTest ActionsDebugger::design_mode_test() { return holder().design_mode; }

// Each step needs the one before it, and a false return leaves the cleanup to the destructor.
bool ActionsDebugger::load() {
  module_ = platform::module::load(actions_debugger::kActionsDebuggerModuleName);
  if (!module_) return false;
  // The cast is unchecked: the module's entry must have exactly this function type.
  auto entry = reinterpret_cast<actions_debugger::ActionsDebuggerInterfaceEntry>(
      module_->symbol(actions_debugger::kActionsDebuggerEntryName));
  if (!entry) return false;
  interface_ = entry();
  if (!interface_) return false;
  interface_->set_callback(callback_.get());
  for (const char* name : steering_parameters) interface_->add_parameter_name(name);
  return true;
}

// This and the calls below use interface_ without a test, relying on instance() handing out only
// debuggers whose load() succeeded.
void ActionsDebugger::show() { interface_->show(); }

void ActionsDebugger::hide() { interface_->hide(); }

bool ActionsDebugger::is_shown() const { return interface_->is_shown(); }

void ActionsDebugger::report_action(const NamedProperties& packet) {
  interface_->report_action(&packet);
}

namespace actions_debugger_testing {

// Clearing the flag lets the next instance() call try again; the installed design mode test stays.
void reset() {
  ActionsDebugger::destroy();
  holder().asked = false;
}

}  // namespace actions_debugger_testing

}  // namespace talvo::kiln_game::kv_engine
