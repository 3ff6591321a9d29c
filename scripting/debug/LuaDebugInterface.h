#pragma once
// The two sides of the Lua debug window module ("LuaDebug"): the interface
// the module gives from its entry "lua_debug_interface" (called without
// arguments), and the callback object the program hands it.

#include <map>
#include <string>

struct lua_State;

namespace talvo::luadebug_wnd {

// The program's side, as the module sees it.
class LuaDebugCallback {
public:
    virtual ~LuaDebugCallback() = default;
    // The Lua state last handed over; null before the host creates it and
    // after it closes it.
    virtual lua_State* lua_state() = 0;
    // A table the callback owns for the module's own use.
    virtual std::map<std::string, std::string>* string_table() = 0;
};

// The module's window. The program never deletes it.
class LuaDebugInterface {
public:
    // The callback object, or null to detach before the module is freed.
    virtual void set_callback(LuaDebugCallback* callback) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void clear() = 0;
    // Zero-terminated texts.
    virtual void print(const char* text) = 0;
    virtual void print_html(const char* text) = 0;

protected:
    ~LuaDebugInterface() = default;
};

// The module's entry.
using LuaDebugInterfaceEntry = LuaDebugInterface* (*)();
inline constexpr const char* kLuaDebugModuleName = "LuaDebug";
inline constexpr const char* kLuaDebugEntryName = "lua_debug_interface";

} // namespace talvo::luadebug_wnd
