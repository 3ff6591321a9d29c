#pragma once
// The member tables of the engine's Lua classes, one luabind scope each,
// which the engine bindings register in their order. Includes luabind's
// scope: for binding sources only.

#include <luabind/scope.hpp>

namespace talvo::kiln_game::kv_engine {

// "Graphics": the debug drawing view.
luabind::scope lua_graphics_class();
// "WayNode", "WayNodesMap" and "WayNodeWay", indexes counted from 1.
luabind::scope lua_way_node_classes();
// "LuaObjectController": controllers of scene objects.
luabind::scope lua_object_controller_class();
// "Renderable": the script renderable wrappers (without the texture
// transfer between animations).
luabind::scope lua_renderable_class();
// "TextRenderable": a "Renderable" over a laid-out text.
luabind::scope lua_text_renderable_class();
// "LuaRenderableController": controllers of script renderables.
luabind::scope lua_renderable_controller_class();
// "Sound": scene sounds that scripts play.
luabind::scope lua_sound_class();
// "Game", "Scene" and "Object" as far as the engine's faces reach: the
// action functions, and the object's name and geometry.
luabind::scope lua_game_class();
luabind::scope lua_scene_class();
luabind::scope lua_object_class();

} // namespace talvo::kiln_game::kv_engine
