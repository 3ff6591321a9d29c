#pragma once
// Calling a global Lua function of the content with a scene's Lua object as
// its one argument, as the scene's "lua_function" action does. A function
// that is missing or raises is reported in the "Lua Error" box and the log,
// and the caller goes on: content can never end the game this way. Free of
// Lua and luabind. Main thread only.

#include <memory>
#include <string>

namespace talvo::kiln_game::kv_engine {

class LuaSceneFace;

// The error text; empty when the function ran. The result is dropped.
std::string call_lua_scene_function(const std::string& name, const std::shared_ptr<LuaSceneFace>& scene);

} // namespace talvo::kiln_game::kv_engine
