/*
 * Turns calls on the game, a scene or an object into action packets of string parameters and hands
 * each to one replaceable executor. The functions in lua_actions differ in the packet kind, the
 * keys and how they find the scene; all of them end in send_lua_packet. An executor must be
 * installed before the first packet goes to an open scene. The executor is process-wide state,
 * shared by every scene.
 */
#include "scripting/bindings/LuaActions.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "studio/kiln/ConfigAttribute.h"
#include "studio/kiln/NamedProperties.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// The single slot for the executor. It starts empty on first use, and both installing and sending
// go through this reference.
LuaActionExecutor& executor()
{
    static LuaActionExecutor installed;
    return installed;
}

} // namespace

// Passing an empty function uninstalls the executor. A caller that wants to replace it only for a
// while keeps the returned one and passes it back later.
LuaActionExecutor set_lua_action_executor(LuaActionExecutor replacement)
{
    // Taken out before the slot is overwritten, since the old executor would otherwise be lost.
    LuaActionExecutor previous = std::move(executor());
    executor() = std::move(replacement);
    return previous;
}

void send_lua_packet(LuaSceneFace* scene, const std::string& kind,
                     std::initializer_list<std::pair<const char*, std::string>> parameters)
{
    // Comes before the executor test, so a call for a null or closed scene returns quietly even
    // when no executor is installed. Only an open scene can lead to the throw below.
    if (!scene || !scene->open())
        return;
    if (!executor())
        throw std::runtime_error("No custom-action executor is installed: the action " + kind + " cannot run");
    auto packet = std::make_shared<NamedProperties>(kind);
    for (const auto& [key, value] : parameters)
        packet->set_string(key, value);
    // The executor takes a list of packets, so the single packet is wrapped in a list of one.
    const LuaPacketList packets{packet};
    executor()(packets, *scene);
}

std::string packet_number(float value) { return kiln::float_to_string(value); }
std::string packet_bool(bool value) { return bool_to_string(value); }

// Both coordinates become whole numbers, so (10.5, -2.5) gives "11; -3".
std::string packet_point(const math::Point2<float>& point)
{
    std::ostringstream text;
    // A new stream takes the global locale, which may group digits. The classic locale keeps 1234
    // as "1234" on every machine.
    text.imbue(std::locale::classic());
    text << std::lround(point.x) << "; " << std::lround(point.y);
    return text.str();
}

namespace lua_actions {

namespace {

// Plain digits with a minus sign where needed, for parameters that are whole numbers and must not
// pass through the float formatting of packet_number.
std::string integer_text(int value)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << value;
    return text.str();
}

} // namespace

void game_set_global_mark(LuaGameFace& game, const std::string& name)
{
    // The shared pointer returned by current_scene() lives until the end of this statement, so the
    // raw pointer stays valid for the whole send. Between scenes it is null and the call does
    // nothing.
    send_lua_packet(game.current_scene().get(), "set_global_mark", {{"name", name}});
}
void game_reset_global_mark(LuaGameFace& game, const std::string& name)
{
    send_lua_packet(game.current_scene().get(), "reset_global_mark", {{"name", name}});
}
void game_inc_counter(LuaGameFace& game, const std::string& name)
{
    send_lua_packet(game.current_scene().get(), "inc_counter", {{"name", name}});
}
void game_dec_counter(LuaGameFace& game, const std::string& name)
{
    send_lua_packet(game.current_scene().get(), "dec_counter", {{"name", name}});
}

// Showing at once and starting to show are the same action kind; only "instantly" tells them
// apart. The hide pair below works the same way.
void show_interface(LuaSceneFace& scene) { send_lua_packet(&scene, "show_interface", {{"instantly", "true"}}); }
void begin_show_interface(LuaSceneFace& scene) { send_lua_packet(&scene, "show_interface", {{"instantly", "false"}}); }
void hide_interface(LuaSceneFace& scene) { send_lua_packet(&scene, "hide_interface", {{"instantly", "true"}}); }
void begin_hide_interface(LuaSceneFace& scene) { send_lua_packet(&scene, "hide_interface", {{"instantly", "false"}}); }
void set_permanent_cursor(LuaSceneFace& scene, const std::string& cursor)
{
    send_lua_packet(&scene, "set_permanent_cursor", {{"cursor_name", cursor}});
}
void show_dialog(LuaSceneFace& scene, const std::string& name, bool common)
{
    send_lua_packet(&scene, "show_dialog", {{"name", name}, {"common", packet_bool(common)}});
}
// Without the flag the dialog is sent as not common, that is with "common" set to "false".
void show_dialog(LuaSceneFace& scene, const std::string& name) { show_dialog(scene, name, false); }
void open_container(LuaSceneFace& scene, const std::string& name)
{
    send_lua_packet(&scene, "open_container", {{"name", name}});
}
void close_container(LuaSceneFace& scene, const std::string& name)
{
    send_lua_packet(&scene, "close_container", {{"name", name}});
}
void enable_input(LuaSceneFace& scene, bool enable)
{
    send_lua_packet(&scene, "enable_input", {{"enable", packet_bool(enable)}});
}
void execute_action(LuaSceneFace& scene, const std::string& name) { send_lua_packet(&scene, "execute", {{"name", name}}); }
void set_hint(LuaSceneFace& scene, const std::string& name) { send_lua_packet(&scene, "set_hint", {{"name", name}}); }
void set_mark(LuaSceneFace& scene, const std::string& name) { send_lua_packet(&scene, "set_mark", {{"name", name}}); }
void reset_mark(LuaSceneFace& scene, const std::string& name) { send_lua_packet(&scene, "reset_mark", {{"name", name}}); }
// Sends the same packet as game_set_global_mark, but to the scene given and not to the game's
// current one.
void set_global_mark(LuaSceneFace& scene, const std::string& name)
{
    send_lua_packet(&scene, "set_global_mark", {{"name", name}});
}
void reset_global_mark(LuaSceneFace& scene, const std::string& name)
{
    send_lua_packet(&scene, "reset_global_mark", {{"name", name}});
}
void enter_music_mode(LuaSceneFace& scene, const std::string& mode)
{
    send_lua_packet(&scene, "enter_music_mode", {{"mode", mode}});
}
void set_objects_min_deep_level(LuaSceneFace& scene, int level)
{
    // The level goes out as an integer text, so 3 is sent as "3" without decimals.
    send_lua_packet(&scene, "set_objects_min_deep_level", {{"deep_level", integer_text(level)}});
}
void reset_objects_min_deep_level(LuaSceneFace& scene) { send_lua_packet(&scene, "reset_objects_min_deep_level", {}); }
void enable_close_container(LuaSceneFace& scene, bool enable)
{
    send_lua_packet(&scene, "enable_close_container", {{"enable", packet_bool(enable)}});
}

// The parameters are built before send_lua_packet tests the scene, so name() is called even on an
// object that belongs to no scene. This holds for all the object functions below.
void set_cursor(LuaSceneObjectFace& object, const std::string& cursor)
{
    send_lua_packet(object.scene(), "set_object_cursor", {{"name", object.name()}, {"cursor", cursor}});
}
void set_state(LuaSceneObjectFace& object, const std::string& state)
{
    // The key that carries the object's name depends on the action kind: "object_name" here and
    // for blinking, "name" for the other object actions. Keep each key with its kind.
    send_lua_packet(object.scene(), "set_object_state", {{"object_name", object.name()}, {"state_name", state}});
}
void enable_blink(LuaSceneObjectFace& object)
{
    send_lua_packet(object.scene(), "enable_blink", {{"object_name", object.name()}, {"enable", "true"}});
}
// There is no separate kind for stopping; it is "enable_blink" with "enable" set to "false".
void disable_blink(LuaSceneObjectFace& object)
{
    send_lua_packet(object.scene(), "enable_blink", {{"object_name", object.name()}, {"enable", "false"}});
}
void show(LuaSceneObjectFace& object) { show(object, 0.0f); }
void show(LuaSceneObjectFace& object, float time)
{
    send_lua_packet(object.scene(), "show_object", {{"name", object.name()}, {"show_time", packet_number(time)}});
}
// The shorter forms fill in a time of 0 and no removal, then end in the three-argument form, so
// the packet always carries all three parameters.
void hide(LuaSceneObjectFace& object) { hide(object, 0.0f, false); }
void hide(LuaSceneObjectFace& object, float time) { hide(object, time, false); }
void hide(LuaSceneObjectFace& object, float time, bool remove)
{
    send_lua_packet(object.scene(), "hide_object",
                    {{"name", object.name()}, {"hide_time", packet_number(time)}, {"remove_on_hide", packet_bool(remove)}});
}
// The target is rounded to whole coordinates, while the time and the four x and y values are sent
// as float texts. Clicking is always sent as disabled; scripts have no argument for it.
void drop(LuaSceneObjectFace& object, const math::Point2<float>& target, float time, float x_ra, float x_rb, float y_ra,
          float y_rb)
{
    send_lua_packet(object.scene(), "drop_object",
                    {{"name", object.name()},
                     {"position", packet_point(target)},
                     {"click_enabled", "false"},
                     {"time", packet_number(time)},
                     {"x_ra", packet_number(x_ra)},
                     {"x_rb", packet_number(x_rb)},
                     {"y_ra", packet_number(y_ra)},
                     {"y_rb", packet_number(y_rb)}});
}
void break_drop(LuaSceneObjectFace& object) { send_lua_packet(object.scene(), "break_drop", {{"name", object.name()}}); }
void pause_animation(LuaSceneObjectFace& object, bool pause)
{
    send_lua_packet(object.scene(), "pause_animation", {{"name", object.name()}, {"pause", packet_bool(pause)}});
}

// Takes a pointer, unlike the scene functions above, so a caller may pass null and nothing is
// sent. The packet has no parameters.
void check_enter_skip(LuaSceneFace* scene) { send_lua_packet(scene, "check_minigame_enter_skip", {}); }

} // namespace lua_actions

} // namespace talvo::kiln_game::kv_engine
