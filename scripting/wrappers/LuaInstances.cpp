/*
 * Works on luabind's internal records to inspect, push and disconnect the Lua objects behind C++
 * wrappers. A script object is taken apart from two sides: orphan_lua_instance swaps the metatable
 * of the Lua instance, so scripts still holding it get an error, while release_wrapper_references
 * empties the references the wrapper keeps. The functions that take a stack index put the stack
 * top back before they return.
 */
#include "scripting/wrappers/LuaInstances.h"

#include <cstring>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <luabind/detail/class_rep.hpp>
#include <luabind/detail/object_rep.hpp>
#include <luabind/make_function.hpp>
#include <luabind/weak_ref.hpp>
#include <luabind/wrapper_base.hpp>

namespace talvo::kiln_game::kv_engine {

namespace {

// The metatable of orphaned instances, one per state.
const char orphan_key = 0;

int orphan_access(lua_State* state) { return luaL_error(state, "script object used after the engine removed it"); }

int orphan_collect(lua_State* state)
{
    // The instance no longer owns its object; only its record goes.
    static_cast<luabind::detail::object_rep*>(lua_touserdata(state, 1))->~object_rep();
    return 0;
}

void push_orphan_metatable(lua_State* state)
{
    // The address of orphan_key is the registry key, so no string key can collide with it.
    lua_pushlightuserdata(state, const_cast<char*>(&orphan_key));
    lua_rawget(state, LUA_REGISTRYINDEX);
    // Both paths leave the metatable on top of the stack, where lua_setmetatable expects it.
    if (lua_istable(state, -1))
        return;
    lua_pop(state, 1);
    lua_createtable(state, 0, 3);
    lua_pushcfunction(state, &orphan_access);
    lua_setfield(state, -2, "__index");
    lua_pushcfunction(state, &orphan_access);
    lua_setfield(state, -2, "__newindex");
    lua_pushcfunction(state, &orphan_collect);
    lua_setfield(state, -2, "__gc");
    lua_pushlightuserdata(state, const_cast<char*>(&orphan_key));
    lua_pushvalue(state, -2);
    lua_rawset(state, LUA_REGISTRYINDEX);
}

} // namespace

bool lua_class_implements(lua_State* state, int index, const std::string& name)
{
    const int top = lua_gettop(state);
    // Relative indices are made absolute because the pushes below would shift them: with a top of
    // 5, -1 becomes 5. Pseudo-indices such as LUA_REGISTRYINDEX stay as they are.
    index = index < 0 && index > LUA_REGISTRYINDEX ? top + 1 + index : index;
    bool implemented = false;
    luabind::detail::object_rep* instance = luabind::detail::get_instance(state, index);
    if (instance && instance->crep()) {
        instance->crep()->get_table(state);
        lua_pushlstring(state, name.data(), name.size());
        lua_rawget(state, -2);
        // Any value but nil counts, a plain number too; only a function that luabind itself bound
        // is refused.
        implemented = !lua_isnil(state, -1) &&
                      !(lua_type(state, -1) == LUA_TFUNCTION && luabind::detail::is_luabind_function(state, -1));
    }
    lua_settop(state, top);
    return implemented;
}

namespace {

bool weak_ref_bound(const luabind::weak_ref& ref)
{
    // The reference is one pointer to its shared record, null while unbound.
    static_assert(sizeof(luabind::weak_ref) == sizeof(void*));
    void* record = nullptr;
    std::memcpy(&record, static_cast<const void*>(&ref), sizeof record);
    return record != nullptr;
}

} // namespace

lua_State* wrapper_lua_state(const luabind::wrap_base& wrapper)
{
    const luabind::weak_ref& self = luabind::detail::wrap_access::ref(wrapper);
    // The record is tested first because state() reads through it.
    return weak_ref_bound(self) ? self.state() : nullptr;
}

void push_wrapper_object(const luabind::wrap_base& wrapper, lua_State* state)
{
    luabind::detail::wrap_access::ref(wrapper).get(state);
}

void orphan_lua_instance(lua_State* state, int index)
{
    const int top = lua_gettop(state);
    index = index < 0 && index > LUA_REGISTRYINDEX ? top + 1 + index : index;
    if (luabind::detail::get_instance(state, index)) {
        push_orphan_metatable(state);
        lua_setmetatable(state, index);
    }
    lua_settop(state, top);
}

void release_wrapper_references(luabind::wrap_base& wrapper)
{
    luabind::wrapped_self_t& self = luabind::detail::wrap_access::ref(wrapper);
    // Each temporary takes over the old reference and drops it at the end of its statement, which
    // is why the Lua state must still be open here.
    luabind::handle().swap(self.m_strong_ref);
    luabind::weak_ref().swap(self);
}

} // namespace talvo::kiln_game::kv_engine
