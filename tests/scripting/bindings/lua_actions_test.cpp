// The action functions of "Game", "Scene" and "Object": the packet each
// sends, the scene it goes to, and nothing sent without a scene.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "scripting/bindings/EngineClasses.h"
#include "scripting/bindings/LuaValueTypes.h"
#include "support/scripting/core_bindings_fixture.h"
#include "support/scripting/lua_engine_doubles.h"

namespace lua_actions_test {

namespace {

using namespace scripting_test;
using Params = std::map<std::string, std::string>;

// Runs Lua calls on a game, a scene and an object and checks the action packets that come out,
// with their target scene, kind and parameters. Two scenes with different names make the routing
// visible: the game's actions go to its current scene, while those of the scene and the object go
// to "own". The recording executor collects the packets in place of a running engine. A second
// suite reuses this setup for members that read or change the object directly.
class LuaActions : public CoreBindingsFixture {
protected:
    void SetUp() override
    {
        CoreBindingsFixture::SetUp();
        // The classes are registered before the globals are set, since luabind can only push a
        // pointer whose class it knows.
        luabind::module(L)[(kv::lua_game_class(), kv::lua_scene_class(), kv::lua_object_class())];
        game->scene = current;
        // A plain pointer that keeps nothing alive; the fixture's own shared_ptr does that, and
        // being declared earlier it outlives the object.
        object->owner = own.get();
        // The casts hand Lua the face types that the class bindings describe, not the test
        // doubles' own types.
        set_global("game", std::static_pointer_cast<kv::LuaGameFace>(game));
        set_global("scene", std::static_pointer_cast<kv::LuaSceneFace>(own));
        set_global("object", std::static_pointer_cast<kv::LuaSceneObjectFace>(object));
    }

    std::shared_ptr<FakeScene> current = std::make_shared<FakeScene>("current");
    std::shared_ptr<FakeScene> own = std::make_shared<FakeScene>("own");
    std::shared_ptr<FakeGame> game = std::make_shared<FakeGame>();
    std::shared_ptr<FakeObject> object = std::make_shared<FakeObject>();
    // No test passes it to the bindings; having it alive is enough for sent packets to land in its
    // list.
    RecordingExecutor executor;
};

TEST_F(LuaActions, EachMemberSendsItsPacketToItsScene)
{
    // Parameters are compared as whole maps, so a missing or an extra one fails the row. Flags
    // travel as "true" or "false", and left-out arguments must appear with their defaults, as in
    // hide() with "0.00" and "false". Times and radii are rounded to two decimals: 0.126 becomes
    // "0.13". Drop positions are rounded to whole numbers with halves going away from zero: 10.5
    // and -2.5 give "11; -3", while 119.6 and -4.4 give "120; -4".
    const struct {
        const char* call;
        const char* scene;
        const char* kind;
        Params parameters;
    } cases[] = {
        {"game:set_global_mark('m')", "current", "set_global_mark", {{"name", "m"}}},
        {"game:reset_global_mark('m')", "current", "reset_global_mark", {{"name", "m"}}},
        {"game:inc_counter('c')", "current", "inc_counter", {{"name", "c"}}},
        {"game:dec_counter('c')", "current", "dec_counter", {{"name", "c"}}},
        {"scene:show_interface()", "own", "show_interface", {{"instantly", "true"}}},
        {"scene:begin_show_interface()", "own", "show_interface", {{"instantly", "false"}}},
        {"scene:hide_interface()", "own", "hide_interface", {{"instantly", "true"}}},
        {"scene:begin_hide_interface()", "own", "hide_interface", {{"instantly", "false"}}},
        {"scene:set_permanent_cursor('hand')", "own", "set_permanent_cursor", {{"cursor_name", "hand"}}},
        {"scene:show_dialog('d', true)", "own", "show_dialog", {{"name", "d"}, {"common", "true"}}},
        {"scene:show_dialog('d')", "own", "show_dialog", {{"name", "d"}, {"common", "false"}}},
        {"scene:open_container('box')", "own", "open_container", {{"name", "box"}}},
        {"scene:close_container('box')", "own", "close_container", {{"name", "box"}}},
        {"scene:enable_input(false)", "own", "enable_input", {{"enable", "false"}}},
        {"scene:execute_action('go')", "own", "execute", {{"name", "go"}}},
        {"scene:set_hint('h')", "own", "set_hint", {{"name", "h"}}},
        {"scene:set_mark('m')", "own", "set_mark", {{"name", "m"}}},
        {"scene:reset_mark('m')", "own", "reset_mark", {{"name", "m"}}},
        {"scene:set_global_mark('m')", "own", "set_global_mark", {{"name", "m"}}},
        {"scene:reset_global_mark('m')", "own", "reset_global_mark", {{"name", "m"}}},
        {"scene:enter_music_mode('calm')", "own", "enter_music_mode", {{"mode", "calm"}}},
        {"scene:set_objects_min_deep_level(-3)", "own", "set_objects_min_deep_level", {{"deep_level", "-3"}}},
        {"scene:reset_objects_min_deep_level()", "own", "reset_objects_min_deep_level", {}},
        {"scene:enable_close_container(true)", "own", "enable_close_container", {{"enable", "true"}}},
        {"object:set_cursor('hand')", "own", "set_object_cursor", {{"name", "cup"}, {"cursor", "hand"}}},
        {"object:set_state('open')", "own", "set_object_state", {{"object_name", "cup"}, {"state_name", "open"}}},
        {"object:enable_blink()", "own", "enable_blink", {{"object_name", "cup"}, {"enable", "true"}}},
        {"object:disable_blink()", "own", "enable_blink", {{"object_name", "cup"}, {"enable", "false"}}},
        {"object:show()", "own", "show_object", {{"name", "cup"}, {"show_time", "0.00"}}},
        {"object:show(0.126)", "own", "show_object", {{"name", "cup"}, {"show_time", "0.13"}}},
        {"object:show(2)", "own", "show_object", {{"name", "cup"}, {"show_time", "2.00"}}},
        {"object:hide()", "own", "hide_object", {{"name", "cup"}, {"hide_time", "0.00"}, {"remove_on_hide", "false"}}},
        {"object:hide(1.5)", "own", "hide_object", {{"name", "cup"}, {"hide_time", "1.50"}, {"remove_on_hide", "false"}}},
        {"object:hide(1, true)", "own", "hide_object", {{"name", "cup"}, {"hide_time", "1.00"}, {"remove_on_hide", "true"}}},
        {"object:drop(Position(10.5, -2.5), 1, 2, 3, 4, 5)",
         "own",
         "drop_object",
         {{"name", "cup"},
          {"position", "11; -3"},
          {"click_enabled", "false"},
          {"time", "1.00"},
          {"x_ra", "2.00"},
          {"x_rb", "3.00"},
          {"y_ra", "4.00"},
          {"y_rb", "5.00"}}},
        {"object:drop(Position(119.6, -4.4), 0, 0, 0, 0, 0)",
         "own",
         "drop_object",
         {{"name", "cup"},
          {"position", "120; -4"},
          {"click_enabled", "false"},
          {"time", "0.00"},
          {"x_ra", "0.00"},
          {"x_rb", "0.00"},
          {"y_ra", "0.00"},
          {"y_rb", "0.00"}}},
        {"object:break_drop()", "own", "break_drop", {{"name", "cup"}}},
        {"object:pause_animation(true)", "own", "pause_animation", {{"name", "cup"}, {"pause", "true"}}},
    };
    for (const auto& c : cases) {
        // Emptied for each row, so that a size of 1 below means this call sent exactly one packet.
        executor.sent.clear();
        ASSERT_EQ(run(c.call), "") << c.call;
        // Asserted, not merely expected, because the lines below index the first packet.
        ASSERT_EQ(executor.sent.size(), 1u) << c.call;
        EXPECT_EQ(executor.sent[0].scene, c.scene) << c.call;
        EXPECT_EQ(executor.sent[0].kind, c.kind) << c.call;
        EXPECT_EQ(executor.sent[0].parameters, c.parameters) << c.call;
    }
}

TEST_F(LuaActions, WithoutASceneNothingIsSent)
{
    // Both ways to a scene are cut: the game has no current one and the object has no owner. The
    // calls must still finish without a Lua error, so scripts need no check of their own.
    game->scene = nullptr;
    object->owner = nullptr;
    EXPECT_EQ(
        run("game:set_global_mark('m') object:show() object:set_state('s') object:drop(Position(0, 0), 1, 0, 0, 0, 0)"), "");
    EXPECT_TRUE(executor.sent.empty());
}

TEST_F(LuaActions, ObjectsReadTheirNameAndGeometry)
{
    object->at = {3, 4};
    // The object keeps its turn in radians while scripts read degrees, so a quarter turn must come
    // out as 90.
    object->turn = talvo::math::lua_pi / 2;
    EXPECT_EQ(eval("object:name()"), "cup");
    // Evaluating the object itself shows its conversion to a string, which is its name.
    EXPECT_EQ(eval("object"), "cup");
    EXPECT_EQ(eval("object:position()"), "3; 4");
    EXPECT_EQ(eval("object:angle()"), "90");
}

TEST(LuaActionsWithoutExecutor, SendingFailsLoudly)
{
    // A plain TEST without the fixture, so no recording executor is around. The executor is shared
    // by the whole process, so the previous one is kept and put back for later tests; EXPECT_THROW
    // lets the test continue to that line even when it fails.
    const kv::LuaActionExecutor previous = kv::set_lua_action_executor(nullptr);
    FakeScene scene("s");
    EXPECT_THROW(kv::lua_actions::show_interface(scene), std::runtime_error);
    kv::set_lua_action_executor(previous);
}

} // namespace

namespace {

class ObjectMembers : public LuaActions {};

TEST_F(ObjectMembers, SaveableFlagsAreOnlyEverSet)
{
    using Saveable = kv::LuaSceneObjectFace::Saveable;
    // The flag decides whether a setter also marks its value as saveable. Position with false and
    // alpha without a flag leave no mark, while scale, angle and deep level leave theirs at once.
    // Position and alpha are marked last, by their own calls, which explains the order of the list
    // below.
    EXPECT_EQ(run("object:set_position(Position(1, 2), false) object:set_alpha(0.5) object:set_scale(2, true)\n"
                  "object:set_angle(90, Position(1, 1), true) object:set_deep_level(4, true)\n"
                  "object:set_position_saveable() object:set_alpha_saveable()\n"),
              "");
    EXPECT_EQ(object->saveable, (std::vector<Saveable>{Saveable::scale, Saveable::angle, Saveable::deep_level,
                                                       Saveable::position, Saveable::alpha}));
    EXPECT_EQ(object->at, talvo::math::PositionF(1, 2));
    EXPECT_EQ(object->level, 4);
    // Degrees go to radians and back in floating point, so the angle is rounded before it is
    // compared.
    EXPECT_EQ(eval("math.floor(object:angle() + 0.5)"), "90");
    // With the angle alone the centre set by the earlier call must stay in place.
    EXPECT_EQ(run("object:set_angle(180) assert(object:rotation_center() == Position(1, 1))"), "");
}

TEST_F(ObjectMembers, ANewRotationCentreKeepsThePicture)
{
    // The object's origin lies at (-5, 0) from the old centre, and a quarter turn takes that to
    // (0, -5). Added to the centre on screen, (15, 10), it gives (15, 5). With the new centre at
    // the origin itself, the position must become that point for the picture to stay put, and the
    // turn does not change.
    object->at = {10, 10};
    object->centre = {5, 0};
    object->turn = talvo::math::lua_pi / 2;
    ASSERT_EQ(run("object:prepare_new_rotation_center(Position(0, 0))"), "");
    EXPECT_NEAR(object->at.x, 15, 1e-4);
    EXPECT_NEAR(object->at.y, 5, 1e-4);
    EXPECT_EQ(object->centre, talvo::math::PositionF(0, 0));
    EXPECT_FLOAT_EQ(object->turn, talvo::math::lua_pi / 2);
}

TEST_F(ObjectMembers, ObjectsWithoutRenderableOrAnimationAnswerNeutrally)
{
    // The fake has neither a renderable nor an animation. Queries must give a value a script can
    // use: -1 as the animation time, an empty point name, and safe_position falling back to the
    // plain position. The setters must pass without an error.
    EXPECT_EQ(run("assert(object:is_animation() == 0 and object:animation_time() == -1)\n"
                  "assert(object:animation_point_name(0) == '' and object:animation_points_count() == 0)\n"
                  "assert(not object:inside(Position(0, 0)) and not object:showing() and not object:is_dropping())\n"
                  "assert(object:safe_position() == object:position() and object:hint_offset() == Position(0, 0))\n"
                  "object:hide_shadow() object:show_shadow() object:set_animation_time(1)\n"),
              "");
    // The pixel reads as fully transparent and both crossing tests say no, even for the object
    // against itself. The image calls have nothing to work on and must do nothing without raising.
    EXPECT_EQ(run("assert(object:pixel(Position(0, 0)):alpha() == 0 and not object:is_crossing(object))\n"
                  "assert(not object:is_crossing_accurate(object))\n"
                  "object:apply_alpha(Position(0, 0), 'img', 'mul') object:apply_image(Position(0, 0), 'img')\n"
                  "object:set_animation_texture('t', 'img')\n"),
              "");
}

} // namespace

} // namespace lua_actions_test
