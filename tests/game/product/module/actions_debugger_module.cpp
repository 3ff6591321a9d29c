// A stand-in for the actions debugger module: records every call it gets
// through the test program's exported recorder "actions_debugger_test_record",
// so the records outlive the module. Built without
// ACTIONS_DEBUGGER_MODULE_NO_WINDOW it gives a window; with it, its entry
// gives none.

#include <dlfcn.h>

#include <string>

#include "game/logic/DeveloperModules.h"
#include "studio/kiln/NamedProperties.h"

namespace {

using talvo::kiln_game::NamedProperties;
using talvo::kiln_game::actions_debugger::ActionsDebuggerCallbackInterface;
using talvo::kiln_game::actions_debugger::ActionsDebuggerInterface;

void record(const std::string& line)
{
    using Recorder = void (*)(const char*);
    if (auto recorder = reinterpret_cast<Recorder>(::dlsym(RTLD_DEFAULT, "actions_debugger_test_record")))
        recorder(line.c_str());
}

class Window : public ActionsDebuggerInterface {
public:
    void set_callback(ActionsDebuggerCallbackInterface* callback) override
    {
        callback_ = callback;
        if (!callback) {
            record("set_callback null");
            return;
        }
        // The callback must answer while it is set.
        callback->select_properties("set", "manager");
        record(std::string("set_callback save_window_pos=") + (callback->save_window_pos() ? "true" : "false") +
               " window=" + (callback->main_window() ? "some" : "none"));
    }
    void show() override
    {
        shown_ = true;
        record("show");
    }
    void hide() override
    {
        shown_ = false;
        record("hide");
    }
    void report_action(const NamedProperties* packet) override
    {
        record("report_action " + (packet ? packet->name() : std::string("null")));
    }
    void add_parameter_name(const std::string& name) override { record("add_parameter_name " + name); }
    bool is_shown() override { return shown_; }

private:
    ActionsDebuggerCallbackInterface* callback_ = nullptr;
    bool shown_ = false;
};

#ifndef ACTIONS_DEBUGGER_MODULE_NO_WINDOW
Window g_window;
#endif

struct Lifetime {
    Lifetime() { record("load"); }
    ~Lifetime() { record("unload"); }
} g_lifetime;

} // namespace

extern "C" __attribute__((visibility("default"))) ActionsDebuggerInterface* actions_debugger_interface()
{
#ifdef ACTIONS_DEBUGGER_MODULE_NO_WINDOW
    return nullptr;
#else
    return &g_window;
#endif
}
