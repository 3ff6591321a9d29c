#pragma once
// The program's side of the Lua debug window: loads the developer module on
// the first show or hide, keeps the Lua state the host hands over, and is
// the callback object given to the module. Without the module (or its entry,
// or an interface from the entry) every operation does nothing.

#include <map>
#include <memory>
#include <string>

#include "scripting/debug/LuaDebugInterface.h"

namespace platform {
class module;
}

namespace talvo::lua_debug_wnd {

class DebugLuaWndCallback : public luadebug_wnd::LuaDebugCallback {
public:
    // The process-wide object, made on the first call with nothing loaded.
    static DebugLuaWndCallback* instance();
    // The object when one has been made, else null (nothing is made).
    static DebugLuaWndCallback* existing();
    // Detaches from the module, frees it and deletes the object: the
    // program's exit step; the next instance() starts afresh.
    static void destroy_instance();

    // The host hands over its new state, and null before closing it.
    void set_lua_state(lua_State* state) { lua_state_ = state; }

    // Load the module on the first call; then show or hide the window when
    // the module gives an interface.
    void show();
    void hide();
    bool is_shown() const { return shown_; }

    // Only once the module is loaded: text sent before the first show or
    // hide is dropped.
    void clear();
    void print(const char* text);
    void print_html(const char* text);

    lua_State* lua_state() override { return lua_state_; }
    std::map<std::string, std::string>* string_table() override { return string_table_.get(); }

private:
    DebugLuaWndCallback();
    ~DebugLuaWndCallback() override;

    void load();
    // What the entry gives now (null without an entry).
    luadebug_wnd::LuaDebugInterface* window() const;

    lua_State* lua_state_ = nullptr;
    luadebug_wnd::LuaDebugInterface* interface_ = nullptr;
    std::unique_ptr<std::map<std::string, std::string>> string_table_;
    std::unique_ptr<platform::module> module_;
    luadebug_wnd::LuaDebugInterfaceEntry entry_ = nullptr;
    bool shown_ = false;
    bool load_tried_ = false;
};

} // namespace talvo::lua_debug_wnd
