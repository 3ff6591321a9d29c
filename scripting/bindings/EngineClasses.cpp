// The luabind registrations of the engine classes' member tables: one
// translation unit, so luabind's templates are compiled once.
#include "scripting/bindings/EngineClasses.h"

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

// The shared-pointer converter before anything of luabind is used.
#include <luabind/luabind.hpp>
#include <luabind/std_shared_ptr_converter.hpp>

#include "scripting/bindings/LuaActions.h"
#include "scripting/bindings/LuaEngineFaces.h"
#include "scripting/bindings/LuaGameSceneWrappers.h"
#include "scripting/bindings/LuaGraphicsWrapper.h"
#include "scripting/bindings/LuaInterpolators.h"
#include "scripting/bindings/LuaObjectController.h"
#include "scripting/bindings/LuaObjectPictures.h"
#include "scripting/bindings/LuaRenderableWrapper.h"
#include "scripting/bindings/LuaSoundWrapper.h"
#include "scripting/bindings/LuaTextRenderableWrapper.h"
#include "scripting/bindings/LuaWayNodes.h"

namespace talvo::kiln_game::kv_engine {

namespace {

using math::PositionF;
using ObjectController = LuaObjectController<LuaSceneObjectFace>;
using RenderableController = LuaObjectController<LuaRenderableWrapperBase>;
using Renderable = LuaRenderableWrapperBase;

// The controller members of both controller classes.
template <class Controller>
luabind::class_<Controller, std::shared_ptr<Controller>> controller_class(const char* name)
{
    // The class is held by std::shared_ptr, so a script's reference keeps the controller alive
    // alongside any C++ owners. The first four entries expose the whole parameter list of the
    // member, since a member pointer carries no default arguments; the lambdas after them add the
    // short form with a value and a duration. The unary plus turns a captureless lambda into a
    // plain function pointer, whose signature luabind can read, so adding a capture here would not
    // compile. Members whose address is taken without a cast must not be overloaded, or luabind
    // could not deduce which one is meant.
    return luabind::class_<Controller, std::shared_ptr<Controller>>(name)
        .def("move", &Controller::move)
        .def("alpha", &Controller::alpha)
        .def("scale", &Controller::scale)
        .def("angle", &Controller::angle)
        .def(
            "move", +[](Controller& c, const PositionF& p, float duration) { c.move(p, duration); })
        .def(
            "alpha", +[](Controller& c, float value, float duration) { c.alpha(value, duration); })
        .def(
            "scale", +[](Controller& c, float value, float duration) { c.scale(value, duration); })
        .def(
            "angle", +[](Controller& c, float degrees, float duration) { c.angle(degrees, duration); })
        .def("set_time", &Controller::set_time)
        .def("set_move_loop", &Controller::set_move_loop)
        .def("set_alpha_loop", &Controller::set_alpha_loop)
        .def("set_scale_loop", &Controller::set_scale_loop)
        .def("set_angle_loop", &Controller::set_angle_loop)
        .def("set_rotation_center", &Controller::set_rotation_center)
        .def("remove", &Controller::remove)
        .def("pause", &Controller::pause)
        .def("resume", &Controller::resume)
        .def("time", &Controller::time)
        .def("total_time", &Controller::total_time);
}

// Graphics colour overloads.
void graphics_set_rgb(LuaGraphicsWrapper& g, int red, int green, int blue) { g.set_color(red, green, blue); }
// The wrapper's set_color is overloaded, so its bare address would be ambiguous; a separate
// function for each form fixes the signature. The argument count then selects the form: three
// numbers reach graphics_set_rgb, four come here.
void graphics_set_rgba(LuaGraphicsWrapper& g, int red, int green, int blue, int alpha)
{
    g.set_color(red, green, blue, alpha);
}
void graphics_set_color(LuaGraphicsWrapper& g, const LuaColor& color) { g.set_color(color); }
void graphics_draw_text(LuaGraphicsWrapper& g, int x, int y, const std::string& text) { g.draw_text(x, y, text); }
// Default arguments do not survive in a function pointer, so the form with a size needs its own
// function. Without the fourth argument, graphics_draw_text leaves the size to LuaGraphicsWrapper.
void graphics_draw_text_sized(LuaGraphicsWrapper& g, int x, int y, const std::string& text, int size)
{
    g.draw_text(x, y, text, size);
}

// Lua counts from 1.
unsigned from_lua_index(int index)
{
    // The test comes before the subtraction and the cast: index 0 would become -1 and then, as a
    // 32-bit unsigned, 4294967295. The exception derives from std::exception, which luabind
    // reports to the script as a Lua error. Only the lower bound is tested here; a number past the
    // end goes on to the called method.
    if (index < 1)
        throw std::out_of_range(lua_subscript_error);
    // The script's 1 becomes 0 and its 3 becomes 2. After the test above the difference cannot be
    // negative, so the cast keeps its value.
    return static_cast<unsigned>(index - 1);
}

// Registered as __tostring, so tostring(node) in a script gives the id in decimal: a node with id
// 7 reads as "7".
std::string way_node_text(const LuaWayNode& node) { return std::to_string(node.id); }
// A script's node(1) asks the map for node 0. An index of 0 or less throws in from_lua_index
// before the map is called.
std::shared_ptr<LuaWayNode> map_node(LuaWayNodesMap& map, int index) { return map.node(from_lua_index(index)); }
// The index counts within the links of the given node, not within the whole map. A script loop
// from 1 to 3 reaches LuaWayNodesMap::get_link as 0 to 2.
std::shared_ptr<LuaWayNode> map_get_link(LuaWayNodesMap& map, const LuaWayNode& node, int index)
{
    return map.get_link(node, from_lua_index(index));
}
// Nodes along a way are also counted from 1 by scripts, so the first node of the way is node(1)
// there and node 0 in LuaWayNodeWay.
std::shared_ptr<LuaWayNode> way_node(const LuaWayNodeWay& way, int index) { return way.node(from_lua_index(index)); }

// Object members.
void object_show(LuaSceneObjectFace& o) { lua_actions::show(o); }
// The show and hide wrappers each fix one argument count, giving luabind a plain function address
// for each form. A form without a time leaves the timing to lua_actions.
void object_show_time(LuaSceneObjectFace& o, float time) { lua_actions::show(o, time); }
void object_hide(LuaSceneObjectFace& o) { lua_actions::hide(o); }
void object_hide_time(LuaSceneObjectFace& o, float time) { lua_actions::hide(o, time); }
// Among the three hide forms, this is the one where the script decides about removal itself; the
// shorter ones leave that choice to lua_actions. The time has to be given here as well, because
// arguments are matched by position.
void object_hide_remove(LuaSceneObjectFace& o, float time, bool remove) { lua_actions::hide(o, time, remove); }
// The object keeps radians while scripts read degrees: an angle of half lua_pi gives 0.5 * 180 =
// 90. This is the reverse of the to_radians conversion in the set_angle entries of
// lua_object_class, so the two must keep the same units.
float object_angle(const LuaSceneObjectFace& o) { return o.angle() / math::lua_pi * 180.0f; }

// Moves the rotation centre to c without moving the drawn picture: with
// P the position, C the centre and A the angle, the new position is
// P + (C - c) - R(A)(C - c).
void prepare_new_rotation_center(LuaSceneObjectFace& o, const PositionF& c)
{
    // Position, centre and angle are all read before anything is written, because the formula
    // needs the old values of all three and set_angle below is given the new centre.
    const PositionF p = o.position();
    const PositionF centre = o.rotation_center();
    const float a = o.angle();
    math::VectorF d(centre.x - c.x, centre.y - c.y);
    // A copy of C - c is kept because the rotation below changes d in place, and the formula needs
    // both the unrotated and the rotated vector.
    const math::VectorF offset = d;
    math::rotate(d, a);
    // With P = (100, 50), C = (10, 0), c = (0, 0) and a half turn, offset is (10, 0) and d becomes
    // (-10, 0), so the new position is (100 + 10 + 10, 50) = (120, 50). The object's own origin
    // was drawn at 120 before the change and still is. At angle zero d equals offset and the
    // position stays as it was.
    o.set_position({p.x + offset.x - d.x, p.y + offset.y - d.y});
    // The angle itself does not change; the call is made to hand over the new centre. Without it
    // the shifted position would be combined with the old centre and the picture would jump.
    o.set_angle(a, c);
}
// Returns a string by value, and serves both the "name" and the "__tostring" entry, so
// tostring(object) and object:name() give the same text.
std::string object_name(const LuaSceneObjectFace& o) { return o.name(); }

// Scene overloads.
// A new wrapper of the sound, playing; every call makes its own.
std::shared_ptr<LuaSoundWrapper> scene_play_sound_loop(LuaSceneFace& s, const std::string& name, bool loop)
{
    std::shared_ptr<LuaSoundWrapper> sound = s.sound(name);
    // The scene can return an empty pointer, which must not be called through. It is then returned
    // unchanged, so a script that keeps the result has to allow for a missing sound.
    if (sound)
        sound->play(loop);
    return sound;
}
std::shared_ptr<LuaSoundWrapper> scene_play_sound(LuaSceneFace& s, const std::string& name)
{
    // Leaving out the flag means playing once: the call goes through the looping form with false,
    // so both share the same check for an empty pointer.
    return scene_play_sound_loop(s, name, false);
}
void scene_show_dialog(LuaSceneFace& s, const std::string& name) { lua_actions::show_dialog(s, name); }
// Lets the script pass the common flag; scene_show_dialog leaves it out, and its value is then up
// to lua_actions::show_dialog.
void scene_show_dialog_common(LuaSceneFace& s, const std::string& name, bool common)
{
    lua_actions::show_dialog(s, name, common);
}

} // namespace

// Like the other functions below, this only builds a luabind scope. Nothing reaches a Lua state
// until the caller places the scope in a luabind module for that state.
luabind::scope lua_graphics_class()
{
    using luabind::class_;
    // The overloads of one name differ in argument count: set_color takes three numbers, four
    // numbers or one LuaColor, and draw_text takes three or four arguments. A further overload
    // must stay distinguishable by count or type, or luabind reports the call as ambiguous.
    return class_<LuaGraphicsWrapper, std::shared_ptr<LuaGraphicsWrapper>>("Graphics")
        .def("set_color", &graphics_set_rgb)
        .def("set_color", &graphics_set_rgba)
        .def("set_color", &graphics_set_color)
        .def("draw_line", &LuaGraphicsWrapper::draw_line)
        .def("draw_rect", &LuaGraphicsWrapper::draw_rect)
        .def("fill_rect", &LuaGraphicsWrapper::fill_rect)
        .def("draw_text", &graphics_draw_text)
        .def("draw_text", &graphics_draw_text_sized);
}

luabind::scope lua_way_node_classes()
{
    using luabind::class_;
    using luabind::constructor;
    // The comma operator of luabind joins the three classes into one scope, so they are registered
    // together. WayNodesMap has no shared_ptr holder: a map that a script constructs belongs to
    // Lua and goes when it is collected. Nodes and ways are held by shared_ptr because they are
    // also handed out by C++ calls, so a script's reference to a node keeps that node alive by
    // itself. A WayNode can be built from one position or from two numbers.
    return (class_<LuaWayNodesMap>("WayNodesMap")
                .def(constructor<>())
                .def("add_node", &LuaWayNodesMap::add_node)
                .def("remove_node", &LuaWayNodesMap::remove_node)
                .def("link", &LuaWayNodesMap::link)
                .def("unlink", &LuaWayNodesMap::unlink)
                .def("occupy", &LuaWayNodesMap::occupy)
                .def("free", &LuaWayNodesMap::free)
                .def("occupied", &LuaWayNodesMap::occupied)
                .def("linked", &LuaWayNodesMap::linked)
                .def("links_count", &LuaWayNodesMap::links_count)
                .def("get_link", &map_get_link)
                .def("nodes_count", &LuaWayNodesMap::nodes_count)
                .def("node", &map_node)
                .def("find_way", &LuaWayNodesMap::find_way)
                .def("debug_draw", &LuaWayNodesMap::debug_draw),
            class_<LuaWayNode, std::shared_ptr<LuaWayNode>>("WayNode")
                .def(constructor<const PositionF&>())
                .def(constructor<float, float>())
                .def("position", &LuaWayNode::position)
                .def("__tostring", &way_node_text),
            class_<LuaWayNodeWay, std::shared_ptr<LuaWayNodeWay>>("WayNodeWay")
                .def("nodes_count", &LuaWayNodeWay::nodes_count)
                .def("node", &way_node)
                .def("length", &LuaWayNodeWay::length)
                .def("debug_draw", &LuaWayNodeWay::debug_draw));
}

luabind::scope lua_object_controller_class() { return controller_class<ObjectController>("LuaObjectController"); }

// Needs its own name and its own C++ type beside lua_object_controller_class, since luabind looks
// up a returned controller by its type. The shared template keeps the script members of both
// classes identical; a member added there must exist for both.
luabind::scope lua_renderable_controller_class()
{
    return controller_class<RenderableController>("LuaRenderableController");
}

luabind::scope lua_renderable_class()
{
    using luabind::class_;
    // Scripts give colours as a LuaColor, as three numbers or as four; the lambdas build the
    // LuaColor, and with three its alpha comes from the constructor. The set_angle entry converts
    // degrees to radians, so 90 becomes 90 / 180 = 0.5 times lua_pi, and it always needs a centre.
    // Draw mode, colorop and alphaop arrive as strings and are translated by the lua_ functions
    // before the renderable is called.
    return class_<Renderable, std::shared_ptr<Renderable>>("Renderable")
        .def("show", &Renderable::show)
        .def("hide", &Renderable::hide)
        .def("set_above_interface", &Renderable::set_above_interface)
        .def("attach_to_interface", &Renderable::attach_to_interface)
        .def("remove", &Renderable::remove)
        .def("set_deep_level", &Renderable::set_deep_level)
        .def("set_position", &Renderable::set_position)
        .def("set_alpha", &Renderable::set_alpha)
        .def("set_color", &Renderable::set_color)
        .def(
            "set_color",
            +[](Renderable& r, int red, int green, int blue, int alpha) { r.set_color(LuaColor(red, green, blue, alpha)); })
        .def(
            "set_color", +[](Renderable& r, int red, int green, int blue) { r.set_color(LuaColor(red, green, blue)); })
        .def("set_scale", &Renderable::set_scale)
        .def(
            "set_angle", +[](Renderable& r, float degrees,
                             const PositionF& centre) { r.set_angle(degrees / 180.0f * math::lua_pi, centre); })
        .def(
            "set_draw_mode", +[](Renderable& r, const std::string& mode) { r.set_draw_mode(lua_draw_mode(mode)); })
        .def(
            "set_colorop", +[](Renderable& r, const std::string& op) { r.set_colorop(lua_colorop(op)); })
        .def(
            "set_alphaop", +[](Renderable& r, const std::string& op) { r.set_alphaop(lua_alphaop(op)); })
        .def("deep_level", &Renderable::deep_level)
        .def("position", &Renderable::position)
        .def("dimensions", &Renderable::dimensions)
        .def("alpha", &Renderable::alpha)
        .def("color", &Renderable::color)
        .def("scale", &Renderable::scale)
        .def("angle", &Renderable::angle)
        .def("rotation_center", &Renderable::rotation_center)
        .def("set_animation_texture", &Renderable::set_animation_texture)
        .def("visible", &Renderable::visible)
        .def("inside", &Renderable::inside)
        .def("exist", &Renderable::exist)
        .def("time", &Renderable::time)
        .def("play_time", &Renderable::play_time)
        .def("set_time", &Renderable::set_time)
        .def("set_play_k", &Renderable::set_play_k)
        .def("pause", &Renderable::pause)
        .def("resume", &Renderable::resume);
}

luabind::scope lua_text_renderable_class()
{
    using luabind::class_;
    using Text = LuaTextRenderableWrapper;
    // Through bases<Renderable> a text also has the members of Renderable and can be passed where
    // one is expected. luabind looks the base up at registration, so lua_renderable_class must be
    // registered in the state first. The numeric set_color forms here go to set_text_color, not to
    // the set_color of the base. The set_text_key lambdas separate the form with a LuaMatching
    // from the one without.
    return class_<Text, luabind::bases<Renderable>, std::shared_ptr<Text>>("TextRenderable")
        .def(
            "set_text_key", +[](Text& t, const std::string& key) { t.set_text_key(key); })
        .def(
            "set_text_key", +[](Text& t, const std::string& key, const LuaMatching& m) { t.set_text_key(key, m); })
        .def("set_max_width", &Text::set_max_width)
        .def("set_lines_h_align", &Text::set_lines_h_align)
        .def("set_h_align", &Text::set_h_align)
        .def("set_v_align", &Text::set_v_align)
        .def("set_font", &Text::set_font)
        .def(
            "set_color", +[](Text& t, int red, int green, int blue) { t.set_text_color(red, green, blue); })
        .def(
            "set_color",
            +[](Text& t, int red, int green, int blue, int alpha) { t.set_text_color(red, green, blue, alpha); })
        .def("set_line_offset", &Text::set_line_offset)
        .def("set_dimensions", &Text::set_dimensions);
}

luabind::scope lua_sound_class()
{
    using luabind::class_;
    // The member pointer for play needs its loop argument from the script, as a default is not
    // part of the pointer's type; the lambda adds the call without arguments. The sound's name
    // doubles as its text for tostring.
    return class_<LuaSoundWrapper, std::shared_ptr<LuaSoundWrapper>>("Sound")
        .def("play", &LuaSoundWrapper::play)
        .def(
            "play", +[](LuaSoundWrapper& sound) { sound.play(); })
        .def("stop", &LuaSoundWrapper::stop)
        .def("fade_out", &LuaSoundWrapper::fade_out)
        .def("length", &LuaSoundWrapper::length)
        .def("playing", &LuaSoundWrapper::playing)
        .def("__tostring", &LuaSoundWrapper::name);
}

luabind::scope lua_game_class()
{
    using luabind::class_;
    // luabind accepts a free function as a method when its first parameter is the object, which is
    // how the lua_actions entries fit in. Global marks and counters are changed through
    // lua_actions but read straight from LuaGameFace, so a new changing entry for them belongs
    // with the former.
    return class_<LuaGameFace, std::shared_ptr<LuaGameFace>>("Game")
        .def("current_scene", &LuaGameFace::current_scene)
        .def("control", &LuaGameFace::control)
        .def("hint_energy", &LuaGameFace::hint_energy)
        .def("game_info", &LuaGameFace::game_info)
        .def("charge_hint", &LuaGameFace::charge_hint)
        .def("hint_charge_time", &LuaGameFace::hint_charge_time)
        .def("hint_hidden_mode", &LuaGameFace::hint_hidden_mode)
        .def("press_hint_button", &LuaGameFace::press_hint_button)
        .def("item_in_inventory", &LuaGameFace::item_in_inventory)
        .def("set_global_mark", &lua_actions::game_set_global_mark)
        .def("reset_global_mark", &lua_actions::game_reset_global_mark)
        .def("have_global_mark", &LuaGameFace::have_global_mark)
        .def("inc_counter", &lua_actions::game_inc_counter)
        .def("dec_counter", &lua_actions::game_dec_counter)
        .def("counter_value", &LuaGameFace::counter_value);
}

luabind::scope lua_scene_class()
{
    using luabind::class_;
    // The name "object" covers three lookups, told apart by the script's argument types, so their
    // parameter lists must stay different. The numeric lookup is registered directly and gets the
    // script's number without the shift of from_lua_index. As in the game class, marks are set and
    // reset through lua_actions and queried on the face.
    return class_<LuaSceneFace, std::shared_ptr<LuaSceneFace>>("Scene")
        .def("game", &LuaSceneFace::game)
        .def("cursor_position", &LuaSceneFace::cursor_position)
        .def("overed_object", &LuaSceneFace::overed_object)
        .def("objects_count", &LuaSceneFace::objects_count)
        .def("object", &LuaSceneFace::object_at)
        .def("object", &LuaSceneFace::object_named)
        .def("object", &LuaSceneFace::object_under)
        .def("item_in_hand", &LuaSceneFace::item_in_hand)
        .def("item_in_hand_target", &LuaSceneFace::item_in_hand_target)
        .def("reset_item_in_hand", &LuaSceneFace::reset_item_in_hand)
        .def("sound", &LuaSceneFace::sound)
        .def("name", &LuaSceneFace::name)
        .def("is_hos", &LuaSceneFace::is_hos)
        .def("play_sound", &scene_play_sound_loop)
        .def("play_sound", &scene_play_sound)
        .def("show_interface", &lua_actions::show_interface)
        .def("begin_show_interface", &lua_actions::begin_show_interface)
        .def("hide_interface", &lua_actions::hide_interface)
        .def("begin_hide_interface", &lua_actions::begin_hide_interface)
        .def("set_permanent_cursor", &lua_actions::set_permanent_cursor)
        .def("show_dialog", &scene_show_dialog_common)
        .def("show_dialog", &scene_show_dialog)
        .def("open_container", &lua_actions::open_container)
        .def("close_container", &lua_actions::close_container)
        .def("cancel_input_event", &LuaSceneFace::cancel_input_event)
        .def("set_cursor", &LuaSceneFace::set_cursor)
        .def("enable_input", &lua_actions::enable_input)
        .def("execute_action", &lua_actions::execute_action)
        .def("set_hint", &lua_actions::set_hint)
        .def("set_mark", &lua_actions::set_mark)
        .def("reset_mark", &lua_actions::reset_mark)
        .def("set_global_mark", &lua_actions::set_global_mark)
        .def("reset_global_mark", &lua_actions::reset_global_mark)
        .def("have_mark", &LuaSceneFace::have_mark)
        .def("have_global_mark", &LuaSceneFace::have_global_mark)
        .def("enter_music_mode", &lua_actions::enter_music_mode)
        .def("set_objects_min_deep_level", &lua_actions::set_objects_min_deep_level)
        .def("reset_objects_min_deep_level", &lua_actions::reset_objects_min_deep_level)
        .def("enable_close_container", &lua_actions::enable_close_container);
}

luabind::scope lua_object_class()
{
    using luabind::class_;
    using Object = LuaSceneObjectFace;
    using Saveable = LuaSceneObjectFace::Saveable;
    // Most setters come as a plain form, a form with a saveable flag and a separate _saveable
    // entry that marks the current value without changing it. The one-argument set_angle passes
    // the present rotation centre back in, so only the angle changes. The two crossing tests
    // differ only in the last argument, 8 or 1. The point for "inside" is rounded to whole
    // coordinates before the hit test. The result of is_animation is a number, and 0 counts as
    // true in Lua, so scripts must compare it with 1.
    return class_<Object, std::shared_ptr<Object>>("Object")
        .def(
            "set_position", +[](Object& o, const PositionF& p) { o.set_position(p); })
        .def(
            "set_position",
            +[](Object& o, const PositionF& p, bool saveable) {
                o.set_position(p);
                // False does not clear a mark set earlier: after set_position(p, true), a call of
                // set_position(q, false) moves the object and leaves it marked. The flag forms
                // below follow the same rule.
                if (saveable)
                    o.set_saveable(Saveable::position);
            })
        .def(
            "set_position_saveable", +[](Object& o) { o.set_saveable(Saveable::position); })
        .def(
            "set_alpha", +[](Object& o, float alpha) { o.set_alpha(alpha); })
        .def(
            "set_alpha",
            +[](Object& o, float alpha, bool saveable) {
                o.set_alpha(alpha);
                // The mark names the property, not the number, so it needs no copy of alpha;
                // set_alpha_saveable sets the same mark without touching the value.
                if (saveable)
                    o.set_saveable(Saveable::alpha);
            })
        .def(
            "set_alpha_saveable", +[](Object& o) { o.set_saveable(Saveable::alpha); })
        .def(
            "set_scale", +[](Object& o, float scale) { o.set_scale(scale); })
        .def(
            "set_scale",
            +[](Object& o, float scale, bool saveable) {
                o.set_scale(scale);
                if (saveable)
                    o.set_saveable(Saveable::scale);
            })
        .def(
            "set_scale_saveable", +[](Object& o) { o.set_saveable(Saveable::scale); })
        .def(
            "set_angle", +[](Object& o, float degrees) { o.set_angle(math::to_radians(degrees), o.rotation_center()); })
        .def(
            "set_angle", +[](Object& o, float degrees, const PositionF& c) { o.set_angle(math::to_radians(degrees), c); })
        .def(
            "set_angle",
            +[](Object& o, float degrees, const PositionF& c, bool saveable) {
                o.set_angle(math::to_radians(degrees), c);
                // The mark covers the angle property alone; these bindings have no separate mark
                // for the centre c. The flag is the third argument, so a script that wants it must
                // also give a centre.
                if (saveable)
                    o.set_saveable(Saveable::angle);
            })
        .def(
            "set_angle_saveable", +[](Object& o) { o.set_saveable(Saveable::angle); })
        .def(
            "set_deep_level", +[](Object& o, int level) { o.set_deep_level(level); })
        .def(
            "set_deep_level",
            +[](Object& o, int level, bool saveable) {
                o.set_deep_level(level);
                // Each flag form has to name its own Saveable value. A copied entry that kept
                // another property's value would still compile and would mark the wrong one.
                if (saveable)
                    o.set_saveable(Saveable::deep_level);
            })
        .def(
            "set_deep_level_saveable", +[](Object& o) { o.set_saveable(Saveable::deep_level); })
        .def("set_cursor", &lua_actions::set_cursor)
        .def("set_state", &lua_actions::set_state)
        .def("apply_alpha", &object_apply_alpha)
        .def("apply_image", &object_apply_image)
        .def("enable_blink", &lua_actions::enable_blink)
        .def("disable_blink", &lua_actions::disable_blink)
        .def(
            "is_crossing", +[](const Object& a, const Object& b) { return objects_crossing(a, b, 8); })
        .def(
            "is_crossing_accurate", +[](const Object& a, const Object& b) { return objects_crossing(a, b, 1); })
        .def(
            "inside", +[](const Object& o, const PositionF& p) { return o.material_hit_test(math::rounded_point(p)); })
        .def("showing", &Object::showing)
        .def("hiding", &Object::hiding)
        .def("show", &object_show)
        .def("show", &object_show_time)
        .def("hide", &object_hide)
        .def("hide", &object_hide_time)
        .def("hide", &object_hide_remove)
        .def(
            "hide_shadow", +[](Object& o) { o.show_shadow(false); })
        .def(
            "show_shadow", +[](Object& o) { o.show_shadow(true); })
        .def("drop", &lua_actions::drop)
        .def("break_drop", &lua_actions::break_drop)
        .def("is_dropping", &Object::dropping)
        .def("name", &object_name)
        .def("visible", &Object::visible)
        .def("position", &Object::position)
        .def("dimensions", &Object::dimensions)
        .def("safe_position", &Object::safe_position)
        .def("safe_dimensions", &Object::safe_dimensions)
        .def(
            "hint_offset",
            +[](const Object& o) {
                const math::Point2<int> offset = o.hint_offset();
                // The offset is kept in whole numbers, but scripts get a PositionF, so it can be
                // passed to the other members that take a position; an offset of (3, -4) arrives
                // as (3.0, -4.0).
                return PositionF(static_cast<float>(offset.x), static_cast<float>(offset.y));
            })
        .def("alpha", &Object::alpha)
        .def("scale", &Object::scale)
        .def("angle", &object_angle)
        .def("rotation_center", &Object::rotation_center)
        .def("deep_level", &Object::deep_level)
        .def("state", &Object::state)
        .def("pixel", &object_pixel)
        .def("prepare_new_rotation_center", &prepare_new_rotation_center)
        .def("set_animation_time", &Object::set_animation_time)
        .def("pause_animation", &lua_actions::pause_animation)
        .def("animation_paused", &Object::animation_paused)
        .def("animation_time", &Object::animation_time)
        .def("animation_play_time", &Object::animation_play_time)
        .def("animation_points_count", &Object::animation_points_count)
        .def("animation_point_name", &Object::animation_point_name)
        .def("animation_point", &Object::animation_point)
        .def("set_animation_texture", &object_set_animation_texture)
        .def(
            "is_animation", +[](const Object& o) { return o.is_animation() ? 1 : 0; })
        .def("__tostring", &object_name);
}

} // namespace talvo::kiln_game::kv_engine
