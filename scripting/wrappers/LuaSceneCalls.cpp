/*
 * Calls a global Lua function by name with a scene as its argument and turns failures into
 * returned error text. call_lua_scene_function lays out the message handler, the C function
 * call_function, the name and the scene, then starts a protected call. The lookup of the global
 * happens inside that call, so a missing function takes the same error path as one that raises.
 */
#include "scripting/wrappers/LuaSceneCalls.h"

#include <exception>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// The shared-pointer converter before anything of luabind is used.
#include <luabind/luabind.hpp>
#include <luabind/std_shared_ptr_converter.hpp>

#include "platform/win/win_constants.h"
#include "scripting/bindings/LuaEngineFaces.h"
#include "scripting/host/LuaHost.h"
#include "scripting/host/ScriptMessageBox.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Runs protected with the name and the scene; holds no C++ object, as Lua
// errors leave by longjmp.
int call_function(lua_State* state)
{
    const char* name = lua_tostring(state, 1);
    lua_pushvalue(state, 1);
    // This lookup honours metamethods of the globals table and can therefore raise, so it must run
    // under lua_pcall.
    lua_gettable(state, LUA_GLOBALSINDEX);
    if (!lua_isfunction(state, -1))
        return luaL_error(state, "lua_function: there is no Lua function '%s'", name);
    lua_pushvalue(state, 2);
    lua_call(state, 1, 0);
    return 0;
}

// The box logs the error too.
std::string report(std::string error, bool shown)
{
    if (!shown)
        show_script_message_box(error, "Lua Error", platform::MB_OK | platform::MB_ICONERROR);
    return error;
}

} // namespace

std::string call_lua_scene_function(const std::string& name, const std::shared_ptr<LuaSceneFace>& scene)
{
    lua_State* state = lua_state();
    if (!state)
        return report("lua_function: there is no Lua state to call '" + name + "' in", false);
    // Four slots: handler, call_function, name and scene.
    if (!lua_checkstack(state, 4))
        return report("lua_function: the Lua stack has no room to call '" + name + "'", false);
    const int top = lua_gettop(state);
    lua_pushcfunction(state, &lua_error_message_box);
    lua_pushcfunction(state, &call_function);
    lua_pushlstring(state, name.data(), name.size());
    try {
        if (scene)
            luabind::object(state, scene).push(state);
        else
            lua_pushnil(state);
    } catch (const std::exception& error) {
        lua_settop(state, top);
        return report("lua_function: the scene could not be passed to '" + name + "': " + error.what(), false);
    }
    // Fixes the layout whatever the push left behind: handler at top + 1, function at top + 2, its
    // two arguments at top + 3 and top + 4.
    lua_settop(state, top + 4);
    if (lua_pcall(state, 2, 0, top + 1) != 0) {
        // The handler has shown the box.
        std::size_t size = 0;
        const char* text = lua_tolstring(state, -1, &size);
        // Copied before the stack is cut, as Lua may collect the string once it is popped.
        std::string error = text && size ? std::string(text, size) : "(error object is not a string)";
        lua_settop(state, top);
        return report(std::move(error), true);
    }
    lua_settop(state, top);
    return {};
}

} // namespace talvo::kiln_game::kv_engine
