#pragma once
// Taking a script object over from Lua: its Lua holder gives up ownership,
// and luabind keeps the Lua half alive from the wrapper. Includes luabind:
// for binding sources only.

#include <luabind/adopt_policy.hpp>
#include <luabind/from_stack.hpp>
#include <luabind/object.hpp>

#include "scripting/wrappers/LuaScriptWrapperBase.h"

namespace talvo::kiln_game::kv_engine {

// The adopter of create_lua_object_by_class for the wrapper type T (a
// class bound with luabind's default holder); throws luabind::cast_failed
// for a value of another type.
template <class T>
LuaScriptWrapperBase* adopt_lua_object(lua_State* state, int index)
{
    luabind::object value(luabind::from_stack(state, index));
    return luabind::object_cast<T*>(value, luabind::adopt(luabind::result));
}

} // namespace talvo::kiln_game::kv_engine
