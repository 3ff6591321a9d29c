/*
 * Hands the weak script handle on to lua_debug_draw at each draw, without locking it here.
 */
#include "game/world/renderables/LuaDebugDrawRenderable.h"

#include "scripting/wrappers/LuaSceneScriptHandle.h"

namespace talvo::kiln_game::kv_engine {

void LuaDebugDrawRenderable::draw(Kiln::Graphics& graphics) { lua_debug_draw(script_, graphics); }

} // namespace talvo::kiln_game::kv_engine
