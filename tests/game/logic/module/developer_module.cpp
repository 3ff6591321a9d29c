// Stand-ins for the actions debugger and the editor dialogs modules: each
// records every call it gets through the test program's exported recorder
// "developer_module_test_record", so the records outlive the module.
// ACTIONS_DEBUGGER_MODULE builds the actions debugger; otherwise the editor
// dialogs, without "enter_text_dialog_interface" when NO_TEXT_DIALOG is set.

#include <dlfcn.h>

#include <string>

#include "game/logic/DeveloperModules.h"

namespace {

// Looks the recorder up by its plain name on each call; a program that does not export it turns
// the call into a no-op. The text pointer is good only during the call, so a recorder that keeps
// the line has to copy it.
void record(const std::string& line)
{
    using Recorder = void (*)(const char*);
    if (auto recorder = reinterpret_cast<Recorder>(::dlsym(RTLD_DEFAULT, "developer_module_test_record")))
        recorder(line.c_str());
}

// As a static object it ties both records to the library itself: the constructor runs while the
// module is loaded, the destructor when it is unloaded or the process exits.
struct Lifetime {
    Lifetime() { record("load"); }
    ~Lifetime() { record("unload"); }
} lifetime;

} // namespace

#ifdef ACTIONS_DEBUGGER_MODULE

namespace {

using talvo::kiln_game::actions_debugger::ActionsDebuggerCallbackInterface;
using talvo::kiln_game::actions_debugger::ActionsDebuggerInterface;

class Debugger : public ActionsDebuggerInterface {
public:
    void set_callback(ActionsDebuggerCallbackInterface* callback) override
    {
        // Kept without ownership; null is accepted and makes show() skip its request.
        callback_ = callback;
        record(callback ? "set_callback" : "set_callback null");
    }
    void show() override
    {
        shown_ = true;
        // Recorded before the callback runs, so whatever the callback records comes after "show".
        record("show");
        // The module asks the program to select a packet's set.
        if (callback_)
            callback_->select_properties("root/menu", "common_property_manager_id");
    }
    void hide() override
    {
        shown_ = false;
        record("hide");
    }
    void report_action(const talvo::kiln_game::NamedProperties* packet) override
    {
        record("report_action " + packet->name());
    }
    void add_parameter_name(const std::string& name) override { record("add_parameter_name " + name); }
    bool is_shown() override { return shown_; }

private:
    ActionsDebuggerCallbackInterface* callback_ = nullptr;
    bool shown_ = false;
};

Debugger debugger;

} // namespace

// C linkage and default visibility let the function be looked up by its plain name. The result
// points to a static object: callers must not delete it or use it once the module is unloaded.
extern "C" __attribute__((visibility("default"))) ActionsDebuggerInterface* actions_debugger_interface()
{
    return &debugger;
}

#else

namespace {

using namespace talvo::kiln_game::mfc_extentions;

class Conditions : public GameConditionsDialogInterface {
public:
    void set_callback(GameConditionsDialogCallbackInterface* callback) override
    {
        record(callback ? "set_callback" : "set_callback null");
    }
    bool edit(std::vector<GameConditionEntry>& entries) override
    {
        record("edit " + std::to_string(entries.size()));
        // Flips each state in place, so the caller can see the edit: on, off comes back as off,
        // on.
        for (auto& entry : entries)
            entry.state = !entry.state;
        return true;
    }
};

class Text : public EnterTextDialogInterface {
public:
    bool edit(std::string* text) override
    {
        // Recorded before the change: for "x" the line is "edit text x" and the caller gets "x
        // entered".
        record("edit text " + *text);
        *text += " entered";
        return true;
    }
};

Conditions conditions;
// Nothing refers to it when NO_TEXT_DIALOG is set; the attribute keeps that build free of an
// unused variable warning.
[[maybe_unused]] Text text;

} // namespace

extern "C" __attribute__((visibility("default"))) GameConditionsDialogInterface* game_conditions_dialog_interface()
{
    return &conditions;
}

#ifndef NO_TEXT_DIALOG
extern "C" __attribute__((visibility("default"))) EnterTextDialogInterface* enter_text_dialog_interface() { return &text; }
#endif

#endif
