#include "scripting/wrappers/LuaGameHandle.h"

extern "C" {
#include <lua.h>
}

// The shared-pointer converter before anything of luabind is used.
#include <luabind/luabind.hpp>
#include <luabind/std_shared_ptr_converter.hpp>

#include "scripting/bindings/LuaEngineFaces.h"

namespace talvo::kiln_game::kv_engine {

void LuaGameHandle::push_lua_object(lua_State* state) const
{
    if (!game_) {
        lua_pushnil(state);
        return;
    }
    luabind::object(state, game_).push(state);
}

} // namespace talvo::kiln_game::kv_engine
