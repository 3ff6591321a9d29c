/*
 * Calls a named global Lua function with one argument and turns the outcome into a boolean or an
 * error text. The lookup, the call and the type check run in call_condition under lua_pcall, so an
 * error raised there comes back as a status. Failures found before that call show their box
 * through failure(); those inside it are shown by the message handler.
 */
#include "scripting/host/LuaConditionCall.h"

#include <exception>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "platform/win/win_constants.h"
#include "scripting/host/LuaHost.h"
#include "scripting/host/ScriptMessageBox.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Runs protected, with the name and the wrapper as its arguments; leaves
// the boolean answer. Holds no C++ object: Lua errors leave by longjmp.
int call_condition(lua_State* state)
{
    // The name stays at index 1 for the whole call, which keeps this pointer valid for the error
    // messages.
    const char* name = lua_tostring(state, 1);
    lua_pushvalue(state, 1);
    // This lookup honours metamethods, so it can run script code and raise; that is why it happens
    // inside the protected call.
    lua_gettable(state, LUA_GLOBALSINDEX);
    if (lua_isnil(state, -1))
        return luaL_error(state, "lua_function: there is no Lua function '%s'", name);
    lua_pushvalue(state, 2);
    lua_call(state, 1, 1);
    // Lua truthiness is not enough: 0 or a string is an error, and a function returning nothing is
    // reported as having returned nil.
    if (!lua_isboolean(state, -1))
        return luaL_error(state, "lua_function: '%s' returned %s instead of a boolean", name, luaL_typename(state, -1));
    return 1;
}

LuaConditionAnswer failure(std::string error)
{
    show_script_message_box(error, "Lua Error", platform::MB_OK | platform::MB_ICONERROR);
    return {false, std::move(error)};
}

} // namespace

LuaConditionAnswer call_lua_condition(const std::string& name, const LuaGameWrapperFace* game_wrapper)
{
    lua_State* state = lua_state();
    if (!state)
        return failure("lua_function: there is no Lua state to call '" + name + "' in");
    // Four slots: the handler, call_condition, the name and the wrapper.
    if (!lua_checkstack(state, 4))
        return failure("lua_function: the Lua stack has no room to call '" + name + "'");
    const int top = lua_gettop(state);
    lua_pushcfunction(state, &lua_error_message_box);
    lua_pushcfunction(state, &call_condition);
    lua_pushlstring(state, name.data(), name.size());
    if (game_wrapper) {
        try {
            game_wrapper->push_lua_object(state);
        } catch (const std::exception& error) {
            lua_settop(state, top);
            return failure("lua_function: the game's Lua wrapper could not be passed to '" + name + "': " + error.what());
        }
    } else {
        lua_pushnil(state);
    }
    // Exactly one argument after the name, whatever the push left.
    lua_settop(state, top + 4);
    // With top at 2, the handler is at 3, call_condition at 4, the name at 5 and the wrapper at 6;
    // the call replaces 4 to 6 with one result or error value at 4.
    if (lua_pcall(state, 2, 1, top + 1) != 0) {
        // The handler has shown the box.
        std::size_t size = 0;
        const char* text = lua_tolstring(state, -1, &size);
        LuaConditionAnswer answer{false, text ? std::string(text, size) : "(error object is not a string)"};
        // An empty error means success to the caller, so a script raising "" needs a text of its
        // own.
        if (answer.error.empty())
            answer.error = "(empty error message)";
        lua_settop(state, top);
        return answer;
    }
    const bool holds = lua_toboolean(state, -1) != 0;
    lua_settop(state, top);
    return {holds, {}};
}

} // namespace talvo::kiln_game::kv_engine
