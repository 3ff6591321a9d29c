// The script classes "Script", "MiniGame" and "GlobalScript" and the
// registration of every engine class in its fixed order: one translation
// unit, so luabind's templates are compiled once.
#include "scripting/wrappers/EngineBindings.h"

#include <memory>
#include <stdexcept>
#include <string>

// The shared-pointer converter before anything of luabind is used.
#include <luabind/luabind.hpp>
#include <luabind/std_shared_ptr_converter.hpp>

#include "framework/core/app/App.h"
#include "scripting/bindings/EngineClasses.h"
#include "scripting/bindings/LuaActions.h"
#include "scripting/bindings/LuaControlWrapper.h"
#include "scripting/bindings/LuaGraphicsWrapper.h"
#include "scripting/bindings/LuaProperties.h"
#include "scripting/bindings/LuaViews.h"
#include "scripting/host/LuaHost.h"
#include "scripting/wrappers/LuaGameScripts.h"
#include "scripting/wrappers/LuaProfileBlocks.h"
#include "scripting/wrappers/LuaSceneMiniGameWrapper.h"
#include "scripting/wrappers/LuaSceneScriptWrapper.h"
#include "studio/kiln/Utils.h"

namespace talvo::kiln_game::kv_engine {

namespace {

using Base = LuaScriptWrapperBase;
using math::PositionF;
using Stream = std::shared_ptr<LuaIOStreamWrapper>;
using Graphics = std::shared_ptr<LuaGraphicsWrapper>;
using RenderablePtr = std::shared_ptr<LuaRenderableWrapperBase>;

// The defaults of the callbacks that a Lua class does not define.
void nothing(Base*) {}
void nothing_dt(Base*, float) {}
void nothing_graphics(Base*, const Graphics&) {}
void nothing_stream(Base*, const Stream&) {}
void nothing_text(Base*, const std::string&) {}
void nothing_two_texts(Base*, const std::string&, const std::string&) {}
void nothing_packet(Base*, const std::shared_ptr<LuaNamedProperties>&) {}
// Default of on_update_complete: true, so a Lua class without that callback does not hold up its
// mini-game's completion.
bool yes_dt(Base*, float) { return true; }
// Default of can_complete: a MiniGame class that does not define it puts no condition on
// completing.
bool yes(Base*) { return true; }

// The scene-script members need a scene script's engine half, which a
// GlobalScript object has not.
LuaSceneScriptWrapper& scene_script(Base& self, const char* member)
{
    // GlobalScript objects inherit the members of "Script" through luabind, so Lua can call those
    // members on them too. The cast finds that out at run time: param_1 on a GlobalScript raises
    // "Script:param_1 needs a scene script". The exception becomes a Lua error in luabind and the
    // calling script stops there.
    auto* script = dynamic_cast<LuaSceneScriptWrapper*>(&self);
    if (!script)
        throw std::runtime_error(std::string("Script:") + member + " needs a scene script");
    return *script;
}

// For the members that act on scene objects. Two things are checked in turn: that the object is a
// scene script at all, then that it has an owner at this moment. The reference is meant for the
// one call; the bindings below ask for it anew each time instead of keeping it.
LuaScriptOwner& owner_of(Base& self, const char* member)
{
    LuaScriptOwner* owner = scene_script(self, member).owner();
    if (!owner)
        throw std::runtime_error(std::string("Script:") + member + " needs the script's scene object");
    return *owner;
}

// The callbacks are bound in pairs: the virtual method and a plain function as its default. When a
// Lua class leaves a callback out, luabind finds the default under that name. With the virtual
// alone the call would go from C++ to Lua and back into the same virtual without end. A new
// callback needs a default with the same arguments and result.
luabind::scope script_class()
{
    using luabind::class_;
    using luabind::constructor;
    // The second type is luabind's wrapper: an object made from a Lua class derived from "Script"
    // is a LuaSceneScriptWrapper inside, which is why the cast in scene_script succeeds for it.
    return class_<Base, LuaSceneScriptWrapper>("Script")
        .def(constructor<>())
        .def("on_create", &Base::on_create, &nothing)
        .def("on_attach", &Base::on_attach, &nothing)
        .def("on_detach", &Base::on_detach, &nothing)
        .def("on_update", &Base::on_update, &nothing_dt)
        .def("on_mouse_move", &Base::on_mouse_move, &nothing)
        .def("on_lb_down", &Base::on_lb_down, &nothing)
        .def("on_lb_up", &Base::on_lb_up, &nothing)
        .def("on_debug_draw", &Base::on_debug_draw, &nothing_graphics)
        .def(
            "on_button", +[](Base& s, const std::string& button) { scene_script(s, "on_button").on_button(button); },
            &nothing_text)
        .def(
            "on_use_inventory_item",
            +[](Base& s, const std::string& item, const std::string& target) {
                // The member name given to scene_script serves only the error text, so it has to
                // be kept equal to the name bound above by hand.
                scene_script(s, "on_use_inventory_item").on_use_inventory_item(item, target);
            },
            &nothing_two_texts)
        .def("save", &Base::save, &nothing_stream)
        .def("load", &Base::load, &nothing_stream)
        .def("serialize", &Base::serialize, &nothing_stream)
        .def(
            "properties", +[](Base& s, const std::string& node) { return scene_script(s, "properties").properties(node); })
        .def(
            "properties", +[](Base& s) { return scene_script(s, "properties").properties(""); })
        .def(
            "begin_profile_block", +[](Base&, const std::string& name) { begin_profile_block(name); })
        .def(
            "end_profile_block", +[](Base&, const std::string& name) { end_profile_block(name); })
        .def(
            "param_1", +[](Base& s) { return scene_script(s, "param_1").param(1); })
        .def(
            "param_2", +[](Base& s) { return scene_script(s, "param_2").param(2); })
        .def(
            "param_3", +[](Base& s) { return scene_script(s, "param_3").param(3); })
        .def(
            "capture_object", +[](Base& s, LuaSceneObjectFace& o) { owner_of(s, "capture_object").capture_object(o); })
        .def(
            "release_capture", +[](Base& s, LuaSceneObjectFace& o) { owner_of(s, "release_capture").release_capture(o); })
        .def(
            "begin_rotate",
            +[](Base& s, LuaSceneObjectFace& o, const PositionF& p) { owner_of(s, "begin_rotate").begin_rotate(o, p); })
        .def(
            "end_rotate", +[](Base& s, LuaSceneObjectFace& o) { owner_of(s, "end_rotate").end_rotate(o); })
        .def(
            "set_angle_target",
            +[](Base& s, LuaSceneObjectFace& o, float angle, const PositionF& p, float speed) {
                // Scripts give the angle and the speed in degrees, the owner takes radians, so
                // both are converted: an angle of 180 with a speed of 90 arrives as about 3.14 and
                // 1.57. The point passes unchanged.
                owner_of(s, "set_angle_target").set_angle_target(o, math::to_radians(angle), p, math::to_radians(speed));
            })
        .def(
            "reset_angle_target",
            +[](Base& s, LuaSceneObjectFace& o) { owner_of(s, "reset_angle_target").reset_angle_target(o); })
        .def(
            "have_angle_target",
            +[](Base& s, LuaSceneObjectFace& o) { return owner_of(s, "have_angle_target").have_angle_target(o); })
        .def(
            "scene", +[](Base& s) { return scene_script(s, "scene").scene(); })
        .def(
            "remove", +[](Base& s) { scene_script(s, "remove").remove(); })
        .def(
            "name", +[](Base& s) { return scene_script(s, "name").name(); })
        .def(
            "add_renderable",
            +[](Base& s, const std::string& id) { return scene_script(s, "add_renderable").add_renderable(id); })
        .def(
            "add_game_renderable",
            +[](Base& s, const std::string& id) { return scene_script(s, "add_game_renderable").add_game_renderable(id); })
        .def(
            "add_text_renderable",
            +[](Base& s) -> RenderablePtr { return scene_script(s, "add_text_renderable").add_text_renderable(); })
        .def(
            "create_controller",
            +[](Base& s, LuaRenderableWrapperBase& r) { return scene_script(s, "create_controller").create_controller(&r); })
        .def(
            "create_controller",
            +[](Base& s, LuaSceneObjectFace& o) { return scene_script(s, "create_controller").create_controller(o); });
}

// Adds the completion calls to what "Script" offers. on_update_complete and can_complete answer
// with a bool, so their defaults return true, while on_complete only informs and has an empty one.
// complete and is_complete have no default because they are plain calls from Lua into the engine.
luabind::scope mini_game_class()
{
    using luabind::class_;
    using luabind::constructor;
    using MiniGame = LuaSceneMiniGameWrapper;
    // Only the additions are listed; the callbacks and members of "Script" come through the base.
    // luabind looks the base up while it registers this class, so script_class has to be
    // registered earlier.
    return class_<MiniGame, luabind::bases<Base>>("MiniGame")
        .def(constructor<>())
        .def("on_update_complete", &MiniGame::on_update_complete, &yes_dt)
        .def("on_complete", &MiniGame::on_complete, &nothing)
        .def("can_complete", &MiniGame::can_complete, &yes)
        .def("complete", &MiniGame::complete)
        .def("is_complete", &MiniGame::is_complete)
        .def(
            "check_enter_skip", +[](MiniGame& m) { lua_actions::check_enter_skip(m.scene().get()); });
}

// A global script has no scene, so remove, add_renderable, add_text_renderable and
// create_controller are bound here to the wrapper's own versions. They hide the entries of the
// same name in "Script", which would go through scene_script and throw. Names that are not bound
// again, such as scene or param_1, still come from "Script" and raise that error.
luabind::scope global_script_class()
{
    using luabind::class_;
    using luabind::constructor;
    using Global = LuaGameScriptWrapper;
    // add_renderable has two forms, and luabind picks one by the argument: a string is taken as an
    // id, a control object is turned into a picture of that control.
    return class_<Global, luabind::bases<Base>>("GlobalScript")
        .def(constructor<>())
        .def("on_create", &Base::on_create, &nothing)
        .def("on_attach", &Base::on_attach, &nothing)
        .def("on_detach", &Base::on_detach, &nothing)
        .def("on_update", &Base::on_update, &nothing_dt)
        .def("on_mouse_move", &Base::on_mouse_move, &nothing)
        .def("on_lb_down", &Base::on_lb_down, &nothing)
        .def("on_lb_up", &Base::on_lb_up, &nothing)
        .def("on_debug_draw", &Base::on_debug_draw, &nothing_graphics)
        .def("on_event", &Global::on_event, &nothing_text)
        .def("on_custom_event", &Global::on_custom_event, &nothing_packet)
        .def("save", &Base::save, &nothing_stream)
        .def("load", &Base::load, &nothing_stream)
        .def("serialize", &Base::serialize, &nothing_stream)
        .def("game", &Global::game)
        .def("remove", &Global::remove)
        .def(
            "add_renderable", +[](Global& g, const std::string& id) { return g.add_renderable(id); })
        .def(
            "add_renderable", +[](Global& g, const LuaControlWrapper& control) { return g.add_renderable(control); })
        .def(
            "add_text_renderable", +[](Global& g) -> RenderablePtr { return g.add_text_renderable(); })
        .def(
            "create_controller", +[](Global& g, LuaRenderableWrapperBase& r) { return g.create_controller(&r); })
        .def("listen_event", &Global::listen_event)
        .def("listen_custom_event", &Global::listen_custom_event);
}

// False also while there is no application object, so the call needs no check by its caller.
bool wide_screen_mode()
{
    const Kiln::KilnAppBase* application = Kiln::GetKilnApp();
    return application && application->IsWideScreen();
}

// Gives scripts the offset in the float type that their other positions use: whole pixels (10, 0)
// become (10.0, 0.0).
PositionF wide_screen_offset()
{
    // The namespace is needed: without it the name would mean this very function, which would call
    // itself.
    const math::Point2<std::int32_t> offset = kiln::wide_screen_offset();
    return {static_cast<float>(offset.x), static_cast<float>(offset.y)};
}

} // namespace

// Needs create_lua_state to have run. A missing state is an error in the start-up order, not in a
// script, and is thrown as std::logic_error before luabind touches the null pointer.
void register_engine_lua_bindings()
{
    lua_State* state = lua_state();
    if (!state)
        throw std::logic_error("register_engine_lua_bindings: there is no Lua state");
    // No module name is given, so everything lands in Lua's global table and scripts write Script
    // or wide_screen_mode() directly. The inner parentheses keep the commas as luabind's own
    // operator, which joins the parts into one scope; in newer C++ bare commas inside a subscript
    // separate arguments. The order matters for classes with bases: "Script" stands before
    // "MiniGame" and "GlobalScript".
    luabind::module(
        state)[(luabind::def("wide_screen_mode", &wide_screen_mode), luabind::def("wide_screen_offset", &wide_screen_offset),
                lua_game_class(), lua_scene_class(), lua_renderable_controller_class(), lua_object_controller_class(),
                script_class(), mini_game_class(), global_script_class(), lua_object_class(), lua_renderable_class(),
                lua_text_renderable_class(), lua_sound_class(), lua_way_node_classes(), lua_graphics_class())];
}

} // namespace talvo::kiln_game::kv_engine
