#pragma once
// The engine's classes and free functions for scripts, registered into the
// process-wide Lua state once at start-up, after the core bindings and
// before any script loads.

namespace talvo::kiln_game::kv_engine {

// Throws std::logic_error when there is no Lua state.
void register_engine_lua_bindings();

} // namespace talvo::kiln_game::kv_engine
