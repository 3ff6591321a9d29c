#pragma once
// What the engine asks of luabind's class instances beyond its public
// interface. Every use of luabind's internals is in LuaInstances.cpp.

#include <string>

struct lua_State;

namespace luabind {
class wrap_base;
} // namespace luabind

namespace talvo::kiln_game::kv_engine {

// Whether the name, looked up without metamethods in the member table of
// the Lua class of the instance at the index, is something else than a
// function bound from the engine. A name the class lacks, and a value that
// is no class instance, have no implementation. The stack is left as found.
bool lua_class_implements(lua_State* state, int index, const std::string& name);

// The Lua state of the wrapper's own Lua object; null while it has none
// (luabind's wrappers made outside Lua have none).
lua_State* wrapper_lua_state(const luabind::wrap_base& wrapper);

// Pushes the wrapper's own Lua object onto the state's stack; the wrapper
// must have one (wrapper_lua_state not null).
void push_wrapper_object(const luabind::wrap_base& wrapper, lua_State* state);

// Cuts the instance at the index off its engine object, which is going
// away: later member accesses raise a Lua error, and collecting the
// instance frees only its own record. Nothing for other values.
void orphan_lua_instance(lua_State* state, int index);

// Drops the wrapper's own references into Lua (luabind's weak and strong
// ones) while the state is still open, so the wrapper's later destruction
// touches no Lua state.
void release_wrapper_references(luabind::wrap_base& wrapper);

} // namespace talvo::kiln_game::kv_engine
