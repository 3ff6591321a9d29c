// A stand-in for the Lua debug window module: records every call it gets
// through the test program's exported recorder "lua_debug_test_record", so
// the records outlive the module. Built without LUA_DEBUG_MODULE_NO_WINDOW
// it gives a window; with it, its entry gives none.

#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "scripting/debug/LuaDebugInterface.h"

namespace {

using talvo::luadebug_wnd::LuaDebugCallback;
using talvo::luadebug_wnd::LuaDebugInterface;

void record(const std::string& line)
{
    using Recorder = void (*)(const char*);
    if (auto recorder = reinterpret_cast<Recorder>(::dlsym(RTLD_DEFAULT, "lua_debug_test_record")))
        recorder(line.c_str());
}

std::string state_text(LuaDebugCallback* callback)
{
    if (!callback)
        return "no callback";
    char text[64];
    std::snprintf(text, sizeof text, "state=%p", static_cast<void*>(callback->lua_state()));
    return callback->lua_state() ? text : "state=null";
}

class Window : public LuaDebugInterface {
public:
    void set_callback(LuaDebugCallback* callback) override
    {
        if (callback) {
            // The table is the module's own; it must be usable.
            (*callback->string_table())["owner"] = "LuaDebug";
            record("set_callback " + state_text(callback));
        } else {
            record("set_callback null");
        }
        callback_ = callback;
    }
    void show() override { record("show " + state_text(callback_)); }
    void hide() override { record("hide"); }
    void clear() override { record("clear"); }
    void print(const char* text) override { record("print " + std::string(text) + " " + state_text(callback_)); }
    void print_html(const char* text) override { record("print_html " + std::string(text)); }

private:
    LuaDebugCallback* callback_ = nullptr;
};

#ifndef LUA_DEBUG_MODULE_NO_WINDOW
Window g_window;
#endif

struct Lifetime {
    Lifetime() { record("load"); }
    ~Lifetime() { record("unload"); }
} g_lifetime;

} // namespace

extern "C" __attribute__((visibility("default"))) LuaDebugInterface* lua_debug_interface()
{
#ifdef LUA_DEBUG_MODULE_NO_WINDOW
    return nullptr;
#else
    return &g_window;
#endif
}
