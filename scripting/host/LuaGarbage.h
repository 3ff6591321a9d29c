#pragma once
// A full garbage collection of the process's Lua state; nothing without
// one. Main thread only.

namespace talvo::kiln_game::kv_engine {

void collect_lua_garbage();

} // namespace talvo::kiln_game::kv_engine
