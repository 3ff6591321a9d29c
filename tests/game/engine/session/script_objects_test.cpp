// Lua script scene objects: the Lua object made from its class name, its
// callbacks through the object's life and the mouse, dragging, turning and
// aiming objects held weakly, the saved body of each version, and the
// scene's script kinds and "lua_function".

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "framework/graphics/MemoryImage.h"
#include "game/engine/session/GameLua.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/world/objects/RenderableSceneObject.h"
#include "game/world/objects/RenderableSceneObjectTesting.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "game/world/scene/KVSceneObjectTesting.h"
#include "game/world/scene/LuaScriptRenderables.h"
#include "game/world/scene/ScriptSceneObject.h"
#include "platform/posix/utf.h"
#include "platform/win/win_dialogs.h"
#include "scripting/bindings/CoreBindings.h"
#include "scripting/bindings/LuaEngineFaces.h"
#include "scripting/host/LuaConditionCall.h"
#include "scripting/host/LuaHost.h"
#include "scripting/wrappers/EngineBindings.h"
#include "scripting/wrappers/LuaGameScripts.h"
#include "studio/kiln_gui/controls/TextMarkup.h"
#include "support/ErrorLogCapture.h"
#include "support/game/engine/scene_kinds_fixture.h"
#include "support/stream_bytes.h"
#include "talvo/io/Stream.h"

namespace script_objects_test {

namespace {

using namespace enginetest;
using talvo::math::Point2;

// A renderable object that scripts drive.
class Movable : public RenderableDouble, public kv::LuaSceneObjectFace {
public:
    Movable() = default;
    explicit Movable(std::string name) : RenderableDouble(std::move(name), 0) {}
    const std::string& name() const override { return object_name; }
    // The double reports no scene of its own, although tests do put it into hall.
    kv::LuaSceneFace* scene() override { return nullptr; }
    bool shown() const override { return true; }
    bool hit_test(const Point2<int>&) const override { return false; }
    Point2<float> position() const override { return at; }
    void set_position(const Point2<float>& p) override { at = p; }
    float alpha() const override { return 1.0f; }
    void set_alpha(float) override {}
    float scale() const override { return 1.0f; }
    void set_scale(float) override {}
    float angle() const override { return turn; }
    // Keeps the centre beside the angle, so a test can tell that the centre it gave to
    // set_angle_target was passed through.
    void set_angle(float radians, const Point2<float>& c) override
    {
        turn = radians;
        centre = c;
    }
    // Logs the calls and changes nothing else; an empty list proves that the script entries never
    // asked for a value to be saved.
    void set_saveable(Saveable which) override { saveable.push_back(which); }

    Point2<float> at;
    float turn = 0.0f;
    Point2<float> centre;
    std::vector<Saveable> saveable;
};

// Registers the class under a fixed name, so that a captured object can be written to a stream and
// made anew on load. EntriesOfObjectsThatWentAreDroppedAndNotSaved depends on this.
inline const talvo::PersistentClass<Movable> movable_factory("class engine_test::Movable");

// Door reports its callbacks through note, apart from on_update, which raises count silently. That
// count is the state that save and load carry, so "loaded 2" tells how many updates ran before the
// save. NotAScript is a proper Lua class without the Script base.
const char* const door_class = R"(
notes = {}
function note(text) notes[#notes + 1] = text end
class 'Door' (Script)
function Door:__init() Script.__init(self) self.count = 0 end
function Door:on_create() note('create ' .. self:name() .. ' ' .. self:param_1()) end
function Door:on_attach() note('attach') end
function Door:on_detach() note('detach') end
function Door:on_update(dt) self.count = self.count + 1 end
function Door:on_mouse_move() note('move') end
function Door:on_lb_down() note('down') end
function Door:on_lb_up() note('up') end
function Door:save(s) s:save(self.count) end
function Door:load(s) self.count = s:load() note('loaded ' .. self.count) end
class 'NotAScript'
function NotAScript:__init() end
)";

// Adds a live Lua state with the engine's bindings and the Door class to the scene fixture, and
// puts a Movable named crate into hall for scripts to act on. Callbacks are observed from outside
// by reading the Lua table notes.
class ScriptObjects : public SceneKindsFixture {
protected:
    void SetUp() override
    {
        SceneKindsFixture::SetUp();
        // Message boxes are recorded by caption and answered with their default, so a Lua error
        // cannot stop the run to wait for a click. The earlier hook is kept and restored in
        // TearDown.
        previous_box = platform::set_message_box_hook([this](const platform::message_box_request& request) {
            boxes.push_back(platform::utf8_from_utf16(request.caption));
            return platform::message_box_default_answer(request.flags);
        });
        kv::create_lua_state();
        L = kv::lua_state();
        // The bindings come before the Door source, because that source derives from Script as
        // soon as it runs.
        kv::register_core_lua_bindings(L);
        kv::register_engine_lua_bindings();
        // luaL_dostring gives 0 on success; otherwise the error message is on top of the stack,
        // and it becomes the failure text.
        ASSERT_EQ(luaL_dostring(L, door_class), 0) << lua_tostring(L, -1);
        hall->push_back_object(box);
    }
    void TearDown() override
    {
        // The script objects go before the Lua state.
        game->lua().clear();
        // The game's current scene, its object list and the fixture's pointer can each keep hall
        // alive, and hall keeps its script objects. All three let go while the Lua state is still
        // open.
        game->current_scene_.reset();
        game->remove_game_object(hall.get());
        hall.reset();
        kv::close_lua_state();
        platform::set_message_box_hook(std::move(previous_box));
        SceneKindsFixture::TearDown();
    }

    // The notes the Lua side wrote, joined by ", ", and forgotten.
    std::string notes()
    {
        luaL_dostring(L, "local text = table.concat(notes, ', ') notes = {} return text");
        // The text is copied before the stack is cleared, because Lua owns the characters and may
        // collect them once the value is off the stack.
        std::string text = lua_tostring(L, -1);
        lua_settop(L, 0);
        return text;
    }

    std::shared_ptr<kv::LuaScriptSceneObject> start(const std::string& name, const std::string& class_name)
    {
        // The parameters are set before the object enters the scene, so they are in place by the
        // time on_create reads param_1.
        auto script = std::make_shared<kv::LuaScriptSceneObject>(name, class_name);
        script->set_params("p1", "p2", "p3");
        hall->push_back_object(script);
        return script;
    }

    std::shared_ptr<Movable> box = std::make_shared<Movable>("crate");
    std::vector<std::string> boxes;
    // Borrowed from the state that SetUp creates and TearDown closes.
    lua_State* L = nullptr;
    platform::message_box_hook previous_box;
};

TEST_F(ScriptObjects, TheLuaObjectLivesWithTheObjectAndHearsTheMouseOnlyWhileAttached)
{
    bool idle = false;
    kv::testing::set_resources_idle_probe([&] { return idle; });
    const auto door = start("front", "Door");
    // Entering the scene already makes the Lua object; just the callbacks wait until an update
    // finds the resources idle.
    ASSERT_TRUE(door->has_script());
    EXPECT_EQ(notes(), "") << "on_create waits for the resources";
    door->on_mouse_move({1, 1});
    EXPECT_EQ(notes(), "") << "not attached yet";
    idle = true;
    hall->update(0.1f);
    // One update does both, in this order: on_create first, then on_attach.
    EXPECT_EQ(notes(), "create front p1, attach");
    EXPECT_TRUE(door->created());
    EXPECT_TRUE(door->attached());
    door->on_mouse_move({1, 1});
    door->on_lb_down({1, 1});
    door->on_lb_up({1, 1});
    EXPECT_EQ(notes(), "move, down, up");
    // Taking the scene out of the game detaches its scripts, though they remain in the scene's
    // list and keep their Lua objects.
    game->remove_game_object(hall.get());
    EXPECT_EQ(notes(), "detach");
    EXPECT_FALSE(door->attached());
    game->add_game_object(hall);
    // The created mark survives the detachment, so coming back calls on_attach alone.
    hall->update(0.1f);
    EXPECT_EQ(notes(), "attach") << "created once";
}

TEST_F(ScriptObjects, ClassesThatMakeNoScriptLeaveTheObjectWithoutOne)
{
    testsupport::ErrorLogCapture errors;
    // An undefined name, a class without the Script base, a dotted path to a function, a piece of
    // code, and an empty name. Had either os.exit been run, the test process would have ended
    // here.
    for (const char* name : {"Missing", "NotAScript", "os.exit", "Door() os.exit()", ""}) {
        const auto script = start(std::string("s_") + name, name);
        EXPECT_FALSE(script->has_script()) << name;
        hall->remove_object(script.get());
    }
    EXPECT_NE(errors.Text().find("makes no Script"), std::string::npos);
}

TEST_F(ScriptObjects, ARemovedScriptLeavesTheSceneAtItsNextUpdate)
{
    const auto door = start("front", "Door");
    hall->update(0.1f);
    // Throws away the create and attach notes, so the last check sees what the removal wrote and
    // nothing more.
    notes();
    // This only marks the object. The next update takes it out of the scene, calls on_detach and
    // lets go of the Lua object.
    door->set_removed();
    hall->update(0.1f);
    EXPECT_EQ(door->scene(), nullptr);
    EXPECT_FALSE(door->has_script());
    EXPECT_EQ(notes(), "detach");
}

TEST_F(ScriptObjects, CapturesFollowTheCursorAndRotationsTurnWithIt)
{
    const auto door = start("front", "Door");
    hall->update(0.1f);
    notes();
    // The position rounds to 100, 51. With the cursor at 90, 40 the capture keeps an offset of 10,
    // 11, so a cursor at 200, 300 puts the box at 210, 311.
    box->at = {100.4f, 50.6f};
    hall->input_handler()->mouse_move(90, 40, false);
    door->capture_object(*box);
    door->on_mouse_move({200, 300});
    EXPECT_EQ(box->at, (Point2<float>{210.0f, 311.0f})) << "the offset from the rounded position";
    // After the release a further move leaves the box where it was.
    door->release_capture(*box);
    door->on_mouse_move({0, 0});
    EXPECT_EQ(box->at, (Point2<float>{210.0f, 311.0f}));

    // A quarter turn clockwise about the centre adds pi / 2.
    box->at = {0, 0};
    box->turn = 0.25f;
    // The cursor starts straight above the centre, as y grows downwards. Moving to 10, 0 is a
    // quarter turn clockwise, to -10, 0 three quarters, and back to 0, -10 a full turn, which
    // folds to the starting 0.25.
    hall->input_handler()->mouse_move(0, -10, false);
    door->begin_rotate(*box, {0, 0});
    door->on_mouse_move({10, 0});
    EXPECT_NEAR(box->turn, 0.25f + 1.5707964f, 1e-5f);
    door->on_mouse_move({-10, 0});
    EXPECT_NEAR(box->turn, 0.25f + 3 * 1.5707964f, 1e-5f);
    door->on_mouse_move({0, -10});
    EXPECT_NEAR(box->turn, 0.25f, 1e-5f);
    // 6.0 plus a quarter turn is about 7.571, past a full turn of 6.283, so the box ends near
    // 1.288. The cursor still stands straight above the centre from the last move, which makes
    // that the start of this rotation too.
    box->turn = 6.0f;
    door->begin_rotate(*box, {0, 0});
    door->on_mouse_move({10, 0});
    EXPECT_NEAR(box->turn, 6.0f + 1.5707964f - 6.2831855f, 1e-5f) << "kept within a turn";
    EXPECT_TRUE(box->saveable.empty()) << "script entries do not mark the values saveable";
}

TEST_F(ScriptObjects, AngleTargetsEndExactlyOnTheTarget)
{
    const auto door = start("front", "Door");
    const struct {
        float from;
        float target;
        float speed;
        // The angle expected after each update. Its length is also the number of updates until the
        // entry is erased.
        std::vector<float> steps;
    } cases[] = {
        {0.0f, 1.0f, 0.4f, {0.4f, 0.8f, 1.0f}},
        {1.0f, 0.0f, 0.6f, {0.4f, 0.0f}},
        {0.0f, 0.5f, -0.5f, {0.5f}},
        {0.3f, 0.3f, 1.0f, {0.3f}},
    };
    // With updates of one second the speed is the step. From 0 to 1 at 0.4 the third step would
    // reach 1.2 and is cut to 1.0; from 1 to 0 the speed of 0.6 is taken downwards, giving 0.4 and
    // then 0 instead of -0.2. A speed of -0.5 still arrives at 0.5, and a target equal to the
    // start needs one update before its entry goes.
    for (const auto& c : cases) {
        box->turn = c.from;
        door->set_angle_target(*box, c.target, {1, 2}, c.speed);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_TRUE(door->have_angle_target(*box));
            hall->update(1.0f);
            EXPECT_NEAR(box->turn, c.steps[i], 1e-6f) << c.from << " to " << c.target << " step " << i;
        }
        EXPECT_FALSE(door->have_angle_target(*box)) << "erased when reached";
        EXPECT_EQ(box->centre, (Point2<float>{1, 2}));
    }
}

TEST_F(ScriptObjects, EntriesOfObjectsThatWentAreDroppedAndNotSaved)
{
    const auto door = start("front", "Door");
    hall->update(0.1f);
    auto other = std::make_shared<Movable>("barrel");
    hall->push_back_object(other);
    // The barrel gets one entry of each kind and the crate a capture, so the counts below show
    // which entries are dropped and which stay.
    door->capture_object(*other);
    door->begin_rotate(*other, {0, 0});
    door->set_angle_target(*other, 1.0f, {0, 0}, 1.0f);
    door->capture_object(*box);
    // The scene's pointer goes here and the test's own on the next line. The script's entries hold
    // the object weakly, so it is freed while they still name it.
    hall->remove_object(other.get());
    other.reset();

    auto buffer = memory();
    talvo::io::OStream out(buffer.get(), nullptr);
    // Saved before a mouse move or an update has had the chance to drop the dead entries, so the
    // save itself has to pass over them.
    door->save(out);
    const std::string saved = buffer->str();

    door->on_mouse_move({5, 5}); // nothing reaches the freed object
    hall->update(0.1f);
    // The crate's capture is what remains; the move and the update have cleared the barrel's three
    // entries.
    EXPECT_EQ(door->captures_count(), 1u);
    EXPECT_EQ(door->rotations_count(), 0u);
    EXPECT_EQ(door->angle_targets_count(), 0u);

    // An object met by the stream for the first time is made anew and held
    // only while the load runs.
    auto in_buffer = memory(saved);
    talvo::io::IStream in(in_buffer.get(), nullptr);
    kv::LuaScriptSceneObject loaded;
    loaded.load(in);
    // The count read back is that of the crate, whose object the stream had to make again.
    EXPECT_EQ(loaded.captures_count(), 1u) << "only the live capture was saved";
    EXPECT_EQ(loaded.rotations_count(), 0u);
}

TEST_F(ScriptObjects, TheSavedBodyCarriesTheLuaStateAndIsReadAtEachVersion)
{
    const auto door = start("front", "Door");
    hall->update(0.1f);
    // The second update brings the Lua count to 2, the value expected back after the load.
    hall->update(0.1f);
    notes();
    auto buffer = memory();
    {
        talvo::io::OStream out(buffer.get(), nullptr);
        door->save(out);
    }
    {
        auto in_buffer = memory(buffer->str());
        talvo::io::IStream in(in_buffer.get(), nullptr);
        kv::LuaScriptSceneObject loaded;
        loaded.load(in);
        EXPECT_EQ(loaded.script_name(), "front");
        EXPECT_EQ(loaded.class_name(), "Door");
        EXPECT_TRUE(loaded.created());
        EXPECT_TRUE(loaded.has_script());
        EXPECT_EQ(loaded.param(2), "p2");
        // The load hands the saved count to the Lua object and calls nothing else: there is no
        // create note, since the saved mark says that has happened, and no attach note, since the
        // loaded object is in no scene.
        EXPECT_EQ(notes(), "loaded 2");
    }

    // Older bodies: no class name before 3 (the name is the class), no
    // parameters before 2, no created flag before 1 (taken as created).
    const auto body = [](std::int32_t version, bool with_state) {
        Bytes bytes;
        // The name is "Door" in every version, so a body without a class name must still load with
        // the class Door.
        bytes.i32(version).i32(0).i32(0).str("Door");
        if (version >= 3)
            bytes.str("Door");
        // The flag is written as 0, so a version that has it loads as not created. That separates
        // it from version 0, where the missing flag is taken as created.
        if (version >= 1)
            bytes.u8(0);
        bytes.u8(0).u32(0).u32(0).u32(0);
        if (version >= 2)
            bytes.str("a").str("b").str("c");
        // The last byte says whether Lua state follows. The calls here pass false, so the body
        // ends with it.
        bytes.u8(with_state ? 1 : 0);
        return std::string(bytes);
    };
    for (std::int32_t version : {0, 1, 2, 3}) {
        auto in_buffer = memory(body(version, false));
        talvo::io::IStream in(in_buffer.get(), nullptr);
        kv::LuaScriptSceneObject loaded;
        loaded.load(in);
        EXPECT_EQ(loaded.class_name(), "Door") << version;
        EXPECT_EQ(loaded.created(), version == 0) << version;
        EXPECT_EQ(loaded.param(1), version >= 2 ? "a" : "") << version;
        // Without saved state the load makes no Lua object, even though the class name Door is
        // known.
        EXPECT_FALSE(loaded.has_script()) << version;
    }
    // The body has the same layout as version 3 and differs in the number alone, so it is the
    // number that makes the load throw.
    auto newer = memory(body(4, false));
    talvo::io::IStream in(newer.get(), nullptr);
    kv::LuaScriptSceneObject loaded;
    EXPECT_THROW(loaded.load(in), talvo::io::IOVersionException);
}

TEST_F(ScriptObjects, ASavedClassNameThatHoldsCodeRunsNothing)
{
    // A global that the class name below would set to true if it were ever run as Lua.
    ASSERT_EQ(luaL_dostring(L, "ran = false"), 0);
    Bytes bytes;
    // A version 3 body whose class name is a call followed by an assignment; the closing dashes
    // would turn whatever was joined after it into a Lua comment. The state byte is 1, so the load
    // needs a Lua object for this class, cannot make one, and throws.
    bytes.i32(3).i32(0).i32(0).str("evil").str("Door() ran = true --").u8(1).u8(0).u32(0).u32(0).u32(0);
    bytes.str("").str("").str("").u8(1).u32(0);
    auto buffer = memory(bytes);
    talvo::io::IStream in(buffer.get(), nullptr);
    kv::LuaScriptSceneObject loaded;
    EXPECT_THROW(loaded.load(in), talvo::io::Failure);
    // tostring is needed because lua_tostring gives null for a boolean, which a string comparison
    // could not use.
    luaL_dostring(L, "return tostring(ran)");
    EXPECT_STREQ(lua_tostring(L, -1), "false");
    lua_settop(L, 0);
}

TEST_F(ScriptObjects, AScriptsRemovedStateIsNotSaved)
{
    const auto door = start("front", "Door");
    hall->update(0.1f);
    // No update follows, so the door is still in the scene when it is saved; the mark alone is
    // enough to leave its state out.
    door->set_removed();
    auto buffer = memory();
    talvo::io::OStream out(buffer.get(), nullptr);
    door->save(out);
    const std::string saved = buffer->str();
    EXPECT_EQ(saved.back(), '\0') << "the state byte is 0 and nothing follows";
}

TEST_F(ScriptObjects, StartAndStopKeepTheScriptObject)
{
    run(packet("start_script", {{"name", "door"}, {"class_name", "Door"}, {"param_1", "x"}}));
    // Kept to compare pointers later: a restarted script has to be this very object and not a new
    // one of the same name.
    const auto first = kv::find_lua_script_object(*hall, "door");
    ASSERT_TRUE(first);
    hall->update(0.1f);
    EXPECT_EQ(notes(), "create door x, attach");
    run(packet("start_script", {{"name", "door"}, {"class_name", "Door"}}));
    EXPECT_EQ(hall->script_objects().size(), 1u) << "a running script is left alone";

    // With remove set to false the script is detached and can no longer be found among the running
    // ones, but the scene keeps the object for a later start.
    run(packet("stop_script", {{"name", "door"}, {"remove", "false"}}));
    EXPECT_FALSE(kv::find_lua_script_object(*hall, "door"));
    EXPECT_EQ(notes(), "detach");
    run(packet("start_script", {{"name", "door"}, {"class_name", "Door"}}));
    EXPECT_EQ(kv::find_lua_script_object(*hall, "door"), first) << "the stopped object comes back";
    hall->update(0.1f);
    // The object was created in its first run, so it is attached without a second on_create.
    EXPECT_EQ(notes(), "attach");

    // With remove set to true the object is not kept, so the attach_script that follows has
    // nothing to bring back.
    run(packet("stop_script", {{"name", "door"}, {"remove", "true"}}));
    run(packet("attach_script", {{"name", "door"}}));
    EXPECT_FALSE(kv::find_lua_script_object(*hall, "door"));
    // Stopping a name that is not running is allowed; the test simply goes on.
    run(packet("stop_script", {{"name", "door"}}));

    run(packet("start_script", {{"name", "Door"}, {"class_name", ""}}));
    const auto by_name = std::dynamic_pointer_cast<kv::LuaScriptSceneObject>(kv::find_lua_script_object(*hall, "Door"));
    ASSERT_TRUE(by_name);
    EXPECT_EQ(by_name->class_name(), "Door") << "an empty class is the name";
}

TEST_F(ScriptObjects, LuaFunctionsGetTheSceneAndTheirErrorsStopNothingElse)
{
    ASSERT_EQ(luaL_dostring(L, "function greet(scene) note('hello ' .. scene:name()) end\n"
                               "function fail(scene) error('broken') end\n"),
              0);
    run(packet("lua_function", {{"name", "greet"}}));
    EXPECT_EQ(notes(), "hello hall");
    testsupport::ErrorLogCapture errors;
    // One list holds a function that raises, one that does not exist and one that works. Each of
    // the first two shows a box and the dispatch carries on, so greet still gets its turn.
    kv::dispatch_custom_actions(kv::ActionPackets{packet("lua_function", {{"name", "fail"}}),
                                                  packet("lua_function", {{"name", "missing"}}),
                                                  packet("lua_function", {{"name", "greet"}})},
                                hall.get());
    EXPECT_EQ(notes(), "hello hall") << "the rest of the list ran";
    EXPECT_EQ(boxes, (std::vector<std::string>{"Lua Error", "Lua Error"}));
    EXPECT_NE(errors.Text().find("broken"), std::string::npos);
}

// Global scripts live with the game: started by name (the class defaults to
// it), updated while the game has a scene and nothing loads, detached with
// the session, kept in the game's body; the game's Lua object answers for it.
TEST_F(ScriptObjects, GlobalScriptsRunWithTheGameAndComeBackFromItsBody)
{
    // Weather follows the pattern of Door but reaches the game through self:game(), and its attach
    // note shows whether the rain mark is set. is_raining is a condition that takes the game
    // itself and needs both the mark and a counter equal to 2.
    ASSERT_EQ(luaL_dostring(L, R"(
class 'Weather' (GlobalScript)
function Weather:__init() GlobalScript.__init(self) self.count = 0 end
function Weather:on_create() note('create') end
function Weather:on_attach() note('attach ' .. tostring(self:game():have_global_mark('rain'))) end
function Weather:on_detach() note('detach') end
function Weather:on_update(dt) self.count = self.count + 1 end
function Weather:save(s) s:save(self.count) end
function Weather:load(s) self.count = s:load() note('loaded ' .. self.count) end
function is_raining(game) return game:have_global_mark('rain') and game:counter_value('drops') == 2 end
)"),
              0)
        << lua_tostring(L, -1);
    const auto start = [&](std::vector<std::pair<std::string, std::string>> values) {
        // The qualified name calls KelvaneGame's own handler directly, without going through an
        // override in the double.
        game->kv::KelvaneGame::handle_action(kv::ActionPacket(*packet("start_global_script", std::move(values))));
    };
    game->game_start_actions_pending_ = false;
    game->global_marks_.insert("rain");
    game->counters_["drops"] = 2;
    // Of the four starts two make scripts: sky, and Weather, which takes its class from its name.
    // The second sky finds one running and changes nothing, and ghost names a class that does not
    // exist.
    start({{"name", "sky"}, {"class_name", "Weather"}});
    start({{"name", "Weather"}});
    start({{"name", "sky"}, {"class_name", "NotAScript"}});
    start({{"name", "ghost"}, {"class_name", "Missing"}});
    ASSERT_EQ(game->lua().scripts().scripts().size(), 2u);
    EXPECT_EQ(game->lua().scripts().scripts().at("sky").class_name, "Weather") << "the running one stays";

    kv::testing::set_resources_idle_probe([] { return false; });
    game->kv::KelvaneGame::on_update(0.1f);
    EXPECT_EQ(notes(), "") << "not while resources load";
    kv::testing::set_resources_idle_probe([] { return true; });
    game->kv::KelvaneGame::on_update(0.1f);
    // Each script is created and attached before the next one's turn, so the notes alternate.
    EXPECT_EQ(notes(), "create, attach true, create, attach true");
    // A second update with idle resources, which brings both counts to 2; the blocked update
    // before them counted nothing.
    game->kv::KelvaneGame::on_update(0.1f);

    const kv::LuaConditionAnswer answer = kv::call_lua_condition("is_raining", game->lua_wrapper());
    EXPECT_TRUE(answer.error.empty()) << answer.error;
    EXPECT_TRUE(answer.holds);

    auto buffer = memory();
    talvo::io::OStream out(buffer.get(), nullptr);
    // Saved while the scripts are attached and before the session lets go, so the body holds their
    // counts and the fact that they were created.
    game->lua().save(out);
    session.detach_game();
    EXPECT_EQ(notes(), "detach, detach");

    // The scripts were detached with the session, so clearing them adds no second detach note; the
    // notes after the load begin with "loaded".
    game->lua().clear();
    auto again = memory(buffer->str());
    talvo::io::IStream in(again.get(), nullptr);
    game->lua().load(in);
    EXPECT_EQ(notes(), "loaded 2, loaded 2");
    game->kv::KelvaneGame::on_update(0.1f);
    EXPECT_EQ(notes(), "attach true, attach true") << "created before the save: no second on_create";
    // These scripts are attached again, so this time clearing calls on_detach for both.
    game->lua().clear();
    EXPECT_EQ(notes(), "detach, detach");
}

// The scene's pictures by resource id.
class Pictures : public kv::ScenePictures {
public:
    // An unknown id gives null, which is how the test plays a resource that the scene lacks.
    std::shared_ptr<Kiln::Image> image(const std::string& id) const override
    {
        const auto found = images.find(id);
        return found == images.end() ? nullptr : found->second;
    }
    std::shared_ptr<talvo::kiln::a3d::Animation> animation(const std::string&) const override { return nullptr; }
    std::map<std::string, std::shared_ptr<Kiln::Image>> images;
};

TEST_F(ScriptObjects, ScriptRenderablesAreMadeFromTheScenesPicturesAndGoToItsLayers)
{
    auto pictures = std::make_shared<Pictures>();
    auto glow = std::make_shared<Kiln::MemoryImage>();
    glow->Create(4, 3);
    pictures->images["glow"] = glow;
    // The lambda refers to a local variable, so the probe is taken out again at the end of the
    // test, before that variable goes.
    kv::testing::set_scene_pictures_probe([&](const logic::BaseScene&) { return pictures; });
    std::vector<std::pair<std::shared_ptr<talvo::kiln_game::BaseRenderable>, int>> added;
    logic::PacketActionRegistrator listeners(&session.dispatcher());
    listeners.add(talvo::kiln_game::actions::add_renderable, [&](const logic::BaseAction& action) {
        // The scene adds renderables of its own as it attaches; only the
        // script's count here.
        const auto& record = static_cast<const talvo::kiln_game::AddRenderableAction&>(action);
        if (std::dynamic_pointer_cast<kv::LuaLayerRenderable>(record.renderable))
            added.emplace_back(record.renderable, record.layer);
    });
    // Painter asks for one picture that exists and one that does not, and hides the first from
    // Lua. The later visibility check thus shows that the Lua value and the renderable sent to the
    // scene are the same object.
    ASSERT_EQ(luaL_dostring(L, R"(
class 'Painter' (Script)
function Painter:__init() Script.__init(self) end
function Painter:on_create()
    self.glow = self:add_renderable('glow')
    self.gone = self:add_renderable('missing')
    note(tostring(self.glow:exist()) .. ' ' .. tostring(self.gone:exist()))
    self.glow:hide()
end
)"),
              0)
        << lua_tostring(L, -1);

    const auto painter = start("painter", "Painter");
    hall->update(0.1f);
    EXPECT_EQ(notes(), "true false") << "a resource the scene lacks makes nothing";
    // The missing picture still gives Lua a value that answers exist() with false, but no action
    // is sent for it.
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].second, 0) << "below the interface";
    const auto layered = std::dynamic_pointer_cast<kv::LuaLayerRenderable>(added[0].first);
    ASSERT_TRUE(layered);
    EXPECT_FALSE(layered->is_visible());
    // The width comes from the 4 by 3 image, and the renderable shares that image instead of
    // copying it.
    EXPECT_EQ(layered->dimensions().width, 4);
    EXPECT_EQ(layered->image(), glow);

    // The owner lives with the script object: one per kind, and placement 1
    // goes above the interface.
    const auto owner = painter->scene_renderables();
    EXPECT_EQ(owner, painter->scene_renderables());
    EXPECT_NE(owner, painter->game_renderables());
    // Placement 1 arrives as layer 2, where the script's own call without a placement arrived as
    // layer 0.
    owner->add_renderable(owner->create_image_renderable(glow), 1);
    ASSERT_EQ(added.size(), 2u);
    EXPECT_EQ(added[1].second, 2);
    EXPECT_FALSE(painter->game_renderables()->create_resource_renderable("glow")) << "the fixture's game has no resources";

    // A text renderable places its markup's laid-out size in its box.
    auto text = owner->create_text_renderable(std::make_shared<talvo::kiln::TextMarkup>(), 5);
    ASSERT_TRUE(text);
    // The markup is empty, so its laid-out size is 0 by 0. Alignment 1 centres it across, (40 - 0)
    // / 2 = 20, and alignment 2 puts it at the bottom, 20 - 0 = 20.
    text->set_box_size({40, 20});
    text->set_h_align(1);
    text->set_v_align(2);
    EXPECT_EQ(text->dimensions().width, 40);
    const auto* placed = dynamic_cast<kv::LuaLayerTextRenderable*>(text.get());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->text_origin().x, 20) << "an empty text centred in 40";
    EXPECT_EQ(placed->text_origin().y, 20) << "at the bottom of 20";

    kv::testing::set_scene_pictures_probe({});
}

} // namespace

} // namespace script_objects_test
