/*
 * Connects the program to two optional modules that are loaded by name in design mode. Each holder
 * class follows the same path: instance() tries once, load() resolves the module's entry functions
 * and attaches the callback object, and the destructor detaches it before the module is released.
 * The outcome of the try is kept in a static slot, so callers get either a fully loaded holder or
 * null and must test for null.
 */
#include "game/logic/DeveloperModules.h"

#include "framework/core/app/App.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/PropertyLevels.h"
#include "platform/module/module.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/properties/PropertyWnd.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln_game::kv_engine {
namespace {

// A holder made at most once: tried is set by the first instance() call.
template <class Holder>
struct Slot {
    Holder* holder = nullptr;
    // Tells "not tried yet" from "tried and failed", which a null holder alone cannot do.
    bool tried = false;
};

Slot<ActionsDebugger>& debugger_slot()
{
    static Slot<ActionsDebugger> slot;
    return slot;
}

Slot<GameConditionsDialog>& dialog_slot()
{
    static Slot<GameConditionsDialog> slot;
    return slot;
}

template <class Entry>
Entry entry_of(const platform::module& module, const char* name)
{
    // The cast is unchecked, so Entry must match the signature the module exports under that name.
    // Callers test the result for null before calling it.
    return reinterpret_cast<Entry>(module.symbol(name));
}

} // namespace

// ActionsDebuggerCallback ------------------------------------------------

void ActionsDebuggerCallback::select_properties(const char* set_id, const char* manager_id)
{
    talvo::kiln::PropertyWnd* window = talvo::kiln::PropertyWnd::instance();
    if (!set_id || !manager_id || !window->is_shown())
        return;
    // Each lookup feeds the next, and a null at any stage carries through to the last test, so an
    // unknown id leaves the window's selection as it was.
    PropertyManagerSelecterFace* selecter = property_manager_selecter();
    talvo::properties::PropertyManager* manager = selecter ? selecter->find_property_manager(manager_id) : nullptr;
    talvo::properties::Properties* set = manager ? manager->find(set_id) : nullptr;
    if (set)
        window->select(set);
}

platform::hwnd ActionsDebuggerCallback::main_window()
{
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    return app ? app->mMainWindow.load() : nullptr;
}

bool ActionsDebuggerCallback::save_window_pos()
{
    return talvo::kiln::app_config().get_value<bool>("app/@save_window_pos", false);
}

// ActionsDebugger ----------------------------------------------------------

ActionsDebugger::ActionsDebugger() = default;

ActionsDebugger::~ActionsDebugger()
{
    // The order matters. The module holds the address of callback_, a member of this holder, so it
    // must let go of it first; the interface lives in the module, so it cannot be used once
    // module_ is reset.
    if (interface_)
        interface_->set_callback(nullptr);
    interface_ = nullptr;
    module_.reset();
}

ActionsDebugger* ActionsDebugger::instance()
{
    Slot<ActionsDebugger>& slot = debugger_slot();
    if (slot.tried)
        return slot.holder;
    // Set before the design mode test and the load, so both kinds of refusal are remembered. If
    // the first call comes with design mode off, switching it on later has no effect until
    // reset().
    slot.tried = true;
    if (!design_mode())
        return nullptr;
    auto* holder = new ActionsDebugger;
    // The slot is filled only after a complete load. Otherwise the destructor undoes whatever part
    // of the load had succeeded.
    if (holder->load())
        slot.holder = holder;
    else
        delete holder;
    return slot.holder;
}

void ActionsDebugger::destroy()
{
    Slot<ActionsDebugger>& slot = debugger_slot();
    delete slot.holder;
    // tried is left alone, so a call to instance() after an earlier one does not load the module
    // again during shutdown.
    slot.holder = nullptr;
}

void ActionsDebugger::reset()
{
    destroy();
    debugger_slot().tried = false;
}

const std::vector<std::string>& ActionsDebugger::parameter_names()
{
    static const std::vector<std::string> names = {"scene_name",
                                                   "conditions",
                                                   "marked_for_hint_conditions",
                                                   "conditions_prop_base",
                                                   "marked_for_hint_conditions_prop_base",
                                                   "prop_base",
                                                   "property_manager_id"};
    return names;
}

// May return false with the module already loaded; instance() then deletes the holder, which frees
// it.
bool ActionsDebugger::load()
{
    module_ = platform::module::load(actions_debugger::module_name);
    if (!module_)
        return false;
    const auto entry = entry_of<actions_debugger::ActionsDebuggerInterfaceEntry>(*module_, actions_debugger::entry_name);
    interface_ = entry ? entry() : nullptr;
    if (!interface_)
        return false;
    interface_->set_callback(&callback_);
    for (const std::string& name : parameter_names())
        interface_->add_parameter_name(name);
    return true;
}

// This and the forwarding calls below use interface_ without a test, because instance() hands out
// only holders whose load() succeeded, and that requires the interface.
void ActionsDebugger::show() { interface_->show(); }

void ActionsDebugger::hide() { interface_->hide(); }

bool ActionsDebugger::is_shown() { return interface_->is_shown(); }

void ActionsDebugger::report_action(const NamedProperties& packet) { interface_->report_action(&packet); }

// GameConditionsDialog -----------------------------------------------------

GameConditionsDialog::GameConditionsDialog() = default;

GameConditionsDialog::~GameConditionsDialog()
{
    // conditions_ can be null here when load() found no such dialog. The text dialog takes no
    // callback, so its pointer is merely dropped.
    if (conditions_)
        conditions_->set_callback(nullptr);
    conditions_ = nullptr;
    text_ = nullptr;
    module_.reset();
}

GameConditionsDialog* GameConditionsDialog::instance()
{
    Slot<GameConditionsDialog>& slot = dialog_slot();
    if (slot.tried)
        return slot.holder;
    slot.tried = true;
    if (!design_mode())
        return nullptr;
    auto* holder = new GameConditionsDialog;
    if (holder->load())
        slot.holder = holder;
    else
        delete holder;
    return slot.holder;
}

void GameConditionsDialog::destroy()
{
    Slot<GameConditionsDialog>& slot = dialog_slot();
    delete slot.holder;
    slot.holder = nullptr;
}

void GameConditionsDialog::reset()
{
    destroy();
    dialog_slot().tried = false;
}

bool GameConditionsDialog::load()
{
    module_ = platform::module::load(mfc_extentions::module_name);
    if (!module_)
        return false;
    if (const auto entry = entry_of<mfc_extentions::GameConditionsDialogInterfaceEntry>(
            *module_, mfc_extentions::game_conditions_entry_name)) {
        conditions_ = entry();
        if (conditions_)
            conditions_->set_callback(&callback_);
    }
    if (const auto entry =
            entry_of<mfc_extentions::EnterTextDialogInterfaceEntry>(*module_, mfc_extentions::enter_text_entry_name))
        text_ = entry();
    // Both entries are looked up before the verdict. With only one of the dialogs present the
    // result is false, and the destructor detaches the callback that may already be set.
    return conditions_ && text_;
}

bool GameConditionsDialog::edit_conditions(std::vector<mfc_extentions::GameConditionEntry>& entries)
{
    return conditions_->edit(entries);
}

bool GameConditionsDialog::enter_text(std::string& text) { return text_->edit(&text); }

} // namespace talvo::kiln_game::kv_engine
