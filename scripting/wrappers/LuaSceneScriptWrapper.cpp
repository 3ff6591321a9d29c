#include "scripting/wrappers/LuaSceneScriptWrapper.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/make_function.hpp>

#include "tv/Profiler.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Restores the stack height it found.
class StackGuard {
public:
    explicit StackGuard(lua_State* state) : state_(state), top_(lua_gettop(state)) {}
    ~StackGuard() { lua_settop(state_, top_); }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;

private:
    lua_State* state_;
    int top_;
};

} // namespace

LuaSceneScriptWrapper::LuaSceneScriptWrapper(lua_State* state, int index) : state_(state)
{
    lua_pushvalue(state_, index);
    reference_ = luaL_ref(state_, LUA_REGISTRYINDEX);
}

LuaSceneScriptWrapper::~LuaSceneScriptWrapper() { luaL_unref(state_, LUA_REGISTRYINDEX, reference_); }

void LuaSceneScriptWrapper::push_object() const { lua_rawgeti(state_, LUA_REGISTRYINDEX, reference_); }

bool LuaSceneScriptWrapper::have_lua_function_implementation(const std::string& name) const
{
    talvo::ProfileBlock block("LuaSceneScriptWrapper::have_lua_function_implementation");
    StackGuard guard(state_);
    push_object();
    luabind::detail::object_rep* instance = luabind::detail::get_instance(state_, -1);
    if (!instance || !instance->crep())
        return false;
    instance->crep()->get_table(state_);
    lua_pushlstring(state_, name.data(), name.size());
    lua_rawget(state_, -2);
    if (lua_isnil(state_, -1))
        return false;
    return !(lua_type(state_, -1) == LUA_TFUNCTION && luabind::detail::is_luabind_function(state_, -1));
}

} // namespace talvo::kiln_game::kv_engine
