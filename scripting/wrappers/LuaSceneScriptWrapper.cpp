#include "scripting/wrappers/LuaSceneScriptWrapper.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "scripting/wrappers/LuaInstances.h"
#include "tv/Profiler.h"

namespace talvo::kiln_game::kv_engine {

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
    push_object();
    const bool implemented = lua_class_implements(state_, -1, name);
    lua_pop(state_, 1);
    return implemented;
}

} // namespace talvo::kiln_game::kv_engine
