#pragma once
// The action functions of "Game", "Scene", "Object" and "MiniGame": each
// builds one action packet and hands it to the custom-action executor with
// a scene, so scripts and the XML action lists share one vocabulary. With
// no scene to hand over nothing is sent.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scripting/bindings/LuaEngineFaces.h"

namespace talvo::kiln_game {
class NamedProperties;
}

namespace talvo::kiln_game::kv_engine {

using LuaPacketList = std::vector<std::shared_ptr<NamedProperties>>;
// The engine's custom-action executor (dispatch_custom_actions).
using LuaActionExecutor = std::function<void(const LuaPacketList& packets, LuaSceneFace& scene)>;

// Installs the executor and returns the one before. Without one, sending a
// packet throws (a Lua error in the script).
LuaActionExecutor set_lua_action_executor(LuaActionExecutor executor);

// Sends one packet of the kind with the parameters to the scene; nothing
// when the scene is null.
void send_lua_packet(LuaSceneFace* scene, const std::string& kind,
                     std::initializer_list<std::pair<const char*, std::string>> parameters);

// The parameter texts: numbers with two decimals, booleans "true" or
// "false", positions rounded half away from zero as "x; y".
std::string packet_number(float value);
std::string packet_bool(bool value);
std::string packet_point(const math::Point2<float>& point);

namespace lua_actions {

// Game (the current scene).
void game_set_global_mark(LuaGameFace& game, const std::string& name);
void game_reset_global_mark(LuaGameFace& game, const std::string& name);
void game_inc_counter(LuaGameFace& game, const std::string& name);
void game_dec_counter(LuaGameFace& game, const std::string& name);

// Scene (the scene itself).
void show_interface(LuaSceneFace& scene);
void begin_show_interface(LuaSceneFace& scene);
void hide_interface(LuaSceneFace& scene);
void begin_hide_interface(LuaSceneFace& scene);
void set_permanent_cursor(LuaSceneFace& scene, const std::string& cursor);
void show_dialog(LuaSceneFace& scene, const std::string& name, bool common);
void show_dialog(LuaSceneFace& scene, const std::string& name);
void open_container(LuaSceneFace& scene, const std::string& name);
void close_container(LuaSceneFace& scene, const std::string& name);
void enable_input(LuaSceneFace& scene, bool enable);
void execute_action(LuaSceneFace& scene, const std::string& name);
void set_hint(LuaSceneFace& scene, const std::string& name);
void set_mark(LuaSceneFace& scene, const std::string& name);
void reset_mark(LuaSceneFace& scene, const std::string& name);
void set_global_mark(LuaSceneFace& scene, const std::string& name);
void reset_global_mark(LuaSceneFace& scene, const std::string& name);
void enter_music_mode(LuaSceneFace& scene, const std::string& mode);
void set_objects_min_deep_level(LuaSceneFace& scene, int level);
void reset_objects_min_deep_level(LuaSceneFace& scene);
void enable_close_container(LuaSceneFace& scene, bool enable);

// Object (the object's scene; nothing once it has none).
void set_cursor(LuaSceneObjectFace& object, const std::string& cursor);
void set_state(LuaSceneObjectFace& object, const std::string& state);
void enable_blink(LuaSceneObjectFace& object);
void disable_blink(LuaSceneObjectFace& object);
void show(LuaSceneObjectFace& object);
void show(LuaSceneObjectFace& object, float time);
void hide(LuaSceneObjectFace& object);
void hide(LuaSceneObjectFace& object, float time);
void hide(LuaSceneObjectFace& object, float time, bool remove);
void drop(LuaSceneObjectFace& object, const math::Point2<float>& target, float time, float x_ra, float x_rb, float y_ra,
          float y_rb);
void break_drop(LuaSceneObjectFace& object);
void pause_animation(LuaSceneObjectFace& object, bool pause);

// MiniGame (the scene of the mini-game's scene object).
void check_enter_skip(LuaSceneFace* scene);

} // namespace lua_actions

} // namespace talvo::kiln_game::kv_engine
