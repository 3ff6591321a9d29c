// The game's and the scenes' wrappers for scripts: hint and info objects
// looked up once and cached, object lookups by index, name and point,
// sounds, and wrappers that Lua keeps after their game or scene is gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/core/widgets/WidgetManager.h"
#include "scripting/bindings/EngineClasses.h"
#include "scripting/bindings/LuaGameSceneWrappers.h"
#include "studio/kiln_gui/controls/Control.h"
#include "support/scripting/core_bindings_fixture.h"
#include "support/scripting/lua_engine_doubles.h"

namespace lua_game_scene_wrappers_test {

namespace {

using namespace scripting_test;
using talvo::math::Point2;

// Puts the real game and scene wrappers in front of fake sources and asks them questions from Lua.
// The sources answer with fixed values and record what reaches them, so tests can tell a cached
// answer from a new search and a forwarded call from a swallowed one. The wrappers do not keep
// their sources alive: a test ends a game or a scene by resetting the fixture's pointer, and the
// wrappers Lua still holds must then answer with empty values.
struct FakeHint : kv::LuaHintSource {
    float value = 0.5f;
    float charge() const override { return value; }
    void set_charge(float c) override { value = c; }
    float effective_charge_time() const override { return 30; }
    bool hidden_mode() const override { return false; }
};

struct FakeInfo : kv::LuaInfoSource {
    std::string text() const override { return "chapter 2"; }
};

// The search counters go up on every call, whether or not an object is found, which is what lets a
// test see that a failed search is remembered too.
struct FakeGameSource : kv::LuaGameSource {
    std::shared_ptr<kv::LuaSceneFace> scene;
    std::shared_ptr<FakeHint> hint;
    std::shared_ptr<FakeInfo> info;
    int hint_searches = 0;
    int info_searches = 0;
    std::shared_ptr<kv::LuaSceneFace> current_scene() override { return scene; }
    // The comma expression counts first and then returns the pointer, which is null unless a test
    // has set it.
    std::shared_ptr<kv::LuaHintSource> find_hint_object() override { return ++hint_searches, hint; }
    std::shared_ptr<kv::LuaInfoSource> find_info_object() override { return ++info_searches, info; }

    // Not owned: a test that points it at a control must set it back to null before destroying
    // that control.
    talvo::kiln::Control* inventory = nullptr;
    int hint_presses = 0;
    talvo::kiln::Control* inventory_control() override { return inventory; }
    void press_hint_button() override { ++hint_presses; }
    bool item_in_inventory(const std::string& name) override { return name == "key"; }
    bool have_global_mark(const std::string& name) override { return name == "met_guard"; }
    int counter_value(const std::string& name) override { return name == "coins" ? 12 : 0; }
};

// One list serves as object order, draw order and lookup by name, so the position in it decides
// both an object's index and what lies on top.
struct FakeSceneSource : kv::LuaSceneSource {
    std::vector<std::shared_ptr<kv::LuaSceneObjectFace>> list;
    std::string hand = "key";
    std::vector<bool> resets;
    std::int32_t play_scene_sound(const std::string&, bool) override { return 0; }
    float scene_sound_length(const std::string&) override { return 2; }
    Point2<int> cursor_position() override { return {7, 9}; }
    // The first entry stands for the object under the cursor; an empty list gives null.
    std::shared_ptr<kv::LuaSceneObjectFace> overed_object() override { return list.empty() ? nullptr : list[0]; }
    std::vector<std::shared_ptr<kv::LuaSceneObjectFace>> objects() override { return list; }
    std::shared_ptr<kv::LuaSceneObjectFace> object(const std::string& name) override
    {
        for (const auto& o : list)
            if (o->name() == name)
                return o;
        return nullptr;
    }
    std::vector<std::shared_ptr<kv::LuaSceneObjectFace>> draw_order() override { return list; }
    std::string item_in_hand() override { return hand; }
    std::string item_in_hand_target() override { return "door"; }
    void reset_item_in_hand(bool flag) override { resets.push_back(flag); }

    // A null owner is allowed and stands for a scene without a game.
    std::shared_ptr<kv::LuaGameFace> owner;
    std::vector<std::string> input;
    bool hos = false;
    std::shared_ptr<kv::LuaGameFace> game() override { return owner; }
    std::string name() override { return "harbour"; }
    bool has_necessary_objects_by_name() override { return hos; }
    void cancel_input_event() override { input.push_back("cancel"); }
    void set_cursor(const std::string& cursor) override { input.push_back("cursor " + cursor); }
    // The two kinds of mark know different names, so a wrapper that asked the wrong one would give
    // the opposite answer.
    bool have_mark(const std::string& name) override { return name == "local"; }
    bool have_global_mark(const std::string& name) override { return name == "global"; }
};

// The two corners bound the area in which the object counts as hit; an object made invisible can
// still be found by name or index.
std::shared_ptr<FakeObject> make_object(const std::string& name, Point2<int> from, Point2<int> to, bool visible = true)
{
    auto o = std::make_shared<FakeObject>();
    o->object_name = name;
    o->hit_from = from;
    o->hit_to = to;
    o->visible = visible;
    return o;
}

class GameSceneWrappers : public CoreBindingsFixture {
protected:
    void SetUp() override
    {
        CoreBindingsFixture::SetUp();
        luabind::module(L)[(kv::lua_game_class(), kv::lua_scene_class(), kv::lua_object_class(), kv::lua_sound_class())];
        // The areas overlap on purpose. "back" covers everything up to 100, "hidden" lies over it
        // with the same area but is invisible, and "front" covers 10 to 20 on top of both. A point
        // lookup has to go from the end of the draw order and skip the invisible one.
        scene_source->list = {make_object("back", {0, 0}, {100, 100}), make_object("hidden", {0, 0}, {100, 100}, false),
                              make_object("front", {10, 10}, {20, 20})};
        game_source->scene = scene;
        set_global("game", std::static_pointer_cast<kv::LuaGameFace>(game));
    }

    // Holds the source for the whole test; resetting it is how a test closes the scene while its
    // wrapper lives on.
    std::shared_ptr<FakeSceneSource> scene_source = std::make_shared<FakeSceneSource>();
    std::shared_ptr<kv::LuaSceneWrapper> scene = std::make_shared<kv::LuaSceneWrapper>(scene_source);
    std::shared_ptr<FakeGameSource> game_source = std::make_shared<FakeGameSource>();
    std::shared_ptr<kv::LuaGameWrapper> game = std::make_shared<kv::LuaGameWrapper>(game_source);
};

TEST_F(GameSceneWrappers, HintAndInfoObjectsAreSearchedOnceAndCached)
{
    // Without a hint object the energy is 0, the hidden mode counts as on and the charge time is
    // 0, and charging has no effect. These calls ask for the hint four times, yet it may be
    // searched for just once.
    EXPECT_EQ(run("assert(game:hint_energy() == 0 and game:hint_hidden_mode() and game:game_info() == '')\n"
                  "game:charge_hint(0.5) assert(game:hint_charge_time() == 0)\n"),
              "");
    EXPECT_EQ(game_source->hint_searches, 1) << "a game without one is searched once";
    EXPECT_EQ(game_source->info_searches, 1);

    // A new source and wrapper are needed because the first wrapper has already remembered that
    // there is no hint or info object.
    auto fresh_source = std::make_shared<FakeGameSource>();
    fresh_source->hint = std::make_shared<FakeHint>();
    fresh_source->info = std::make_shared<FakeInfo>();
    set_global("game", std::static_pointer_cast<kv::LuaGameFace>(std::make_shared<kv::LuaGameWrapper>(fresh_source)));
    // A charge is added to the current value and the sum kept between 0 and 1: 0.5 + 0.75 = 1.25
    // becomes 1, and 1 - 3 = -2 becomes 0.
    EXPECT_EQ(run("assert(game:hint_energy() == 0.5 and not game:hint_hidden_mode() and game:hint_charge_time() == 30)\n"
                  "game:charge_hint(0.75) assert(game:hint_energy() == 1)\n"
                  "game:charge_hint(-3) assert(game:hint_energy() == 0)\n"
                  "assert(game:game_info() == 'chapter 2')\n"),
              "");
    EXPECT_EQ(fresh_source->hint_searches, 1);
    EXPECT_EQ(fresh_source->info_searches, 1);
}

TEST_F(GameSceneWrappers, ScenesFindObjectsByIndexNameAndPoint)
{
    // Indexes count from 1 as in Lua, so 0 and 4 give nil for three objects. Points are rounded
    // before the hit test and the far edge belongs to the object: 20.4 becomes 20 and still hits
    // "front", while 20.5 becomes 21, misses it and falls through "hidden" to "back". A point at
    // -1 lies outside them all.
    EXPECT_EQ(run("local scene = game:current_scene()\n"
                  "assert(scene:cursor_position() == Position(7, 9))\n"
                  "assert(scene:overed_object():name() == 'back')\n"
                  "assert(scene:objects_count() == 3)\n"
                  "assert(scene:object(3):name() == 'front' and scene:object(0) == nil and scene:object(4) == nil)\n"
                  "assert(scene:object('hidden'):name() == 'hidden' and scene:object('none') == nil)\n"
                  "assert(scene:object(Position(15, 15)):name() == 'front')\n"
                  "assert(scene:object(Position(20.4, 20.4)):name() == 'front')\n"
                  "assert(scene:object(Position(20.5, 20)):name() == 'back')\n"
                  "assert(scene:object(Position(-1, 5)) == nil)\n"
                  "assert(scene:item_in_hand() == 'key' and scene:item_in_hand_target() == 'door')\n"
                  "scene:reset_item_in_hand(true)\n"
                  "assert(scene:sound('rain'):length() == 2)\n"),
              "");
    EXPECT_EQ(scene_source->resets, std::vector<bool>{true});
}

TEST_F(GameSceneWrappers, TheObjectSnapshotLosesObjectsThatGo)
{
    // Counting the objects first means that the wrapper has already seen all three when one goes.
    ASSERT_EQ(run("scene = game:current_scene() assert(scene:objects_count() == 3)"), "");
    // The list held the last share of "front", so this destroys the object.
    scene_source->list.pop_back();
    // The index lookup comes before the new count, so it has to notice by itself that the third
    // object is gone.
    EXPECT_EQ(run("assert(scene:object(3) == nil, 'the object is gone') assert(scene:objects_count() == 2)"), "");
}

TEST_F(GameSceneWrappers, WrappersKeptAfterTheirSceneOrGameAnswerEmpty)
{
    // With an executor present, a packet sent by mistake would be recorded and seen at the end of
    // the scene checks.
    RecordingExecutor executor;
    // Both globals outlive what they came from. "front" is an object and not a wrapper around a
    // source, so Lua's own share keeps it and its name usable after the scene's list is gone.
    ASSERT_EQ(run("scene = game:current_scene() front = scene:object('front')"), "");
    // Takes the scene away from the game only; the wrapper itself lives on in the fixture and in
    // Lua. The next line ends the source behind it.
    game_source->scene.reset();
    scene_source.reset();
    EXPECT_EQ(run("assert(game:current_scene() == nil)\n"
                  "assert(scene:objects_count() == 0 and scene:object('front') == nil)\n"
                  "assert(scene:object(Position(15, 15)) == nil and scene:item_in_hand() == '')\n"
                  "assert(scene:sound('rain'):length() == 0)\n"
                  "scene:show_interface() scene:reset_item_in_hand(false)\n"
                  "assert(front:name() == 'front')\n"),
              "");
    EXPECT_TRUE(executor.sent.empty()) << "nothing is sent to a closed scene";
    // Now the game's source goes as well, and the same wrapper must give the answers of a game
    // without scene or hint.
    game_source.reset();
    EXPECT_EQ(run("assert(game:current_scene() == nil and game:hint_energy() == 0) game:set_global_mark('m')"), "");
}

TEST_F(GameSceneWrappers, GamesAnswerTheirInventoryMarksAndCounters)
{
    // The fake has no inventory control yet, and the lookup then gives a handle that reports
    // itself invalid, not nil, so scripts may call valid() on it directly.
    EXPECT_EQ(run("assert(not game:control('inventory'):valid())\n"
                  "assert(game:item_in_inventory('key') and not game:item_in_inventory('rope'))\n"
                  "assert(game:have_global_mark('met_guard') and not game:have_global_mark('x'))\n"
                  "assert(game:counter_value('coins') == 12 and game:counter_value('none') == 0)\n"
                  "game:press_hint_button()\n"),
              "");
    EXPECT_EQ(game_source->hint_presses, 1);

    // Declared before the panel so that it outlives it, however the test ends.
    Kiln::WidgetManager manager;
    auto panel = std::make_unique<talvo::kiln::Control>();
    panel->set_position({5, 6});
    game_source->inventory = panel.get();
    // The control's name must match exactly: a capital letter or another name gives an invalid
    // handle even while the inventory exists.
    EXPECT_EQ(run("panel = game:control('inventory')\n"
                  "assert(panel:valid() and panel:position() == Position(5, 6))\n"
                  "assert(not game:control('Inventory'):valid() and not game:control('hint'):valid())\n"),
              "");
    // The source's plain pointer is cleared before the panel is destroyed, so it never points at a
    // dead control. Lua still has its handle, which must notice the end by itself: it reads as
    // invalid, its position is (0, 0) and show() does nothing.
    game_source->inventory = nullptr;
    panel.reset();
    EXPECT_EQ(run("assert(not panel:valid() and panel:position() == Position(0, 0)) panel:show()"), "")
        << "a control kept after its end answers empty";
}

TEST_F(GameSceneWrappers, ScenesAnswerTheirNameMarksInputAndSounds)
{
    // Links the scene back to the fixture's game, so a counter of 12 read through scene:game()
    // shows that the whole way round works.
    scene_source->owner = game;
    EXPECT_EQ(run("local scene = game:current_scene()\n"
                  "assert(scene:game():counter_value('coins') == 12 and scene:name() == 'harbour' and not scene:is_hos())\n"
                  "assert(scene:have_mark('local') and not scene:have_mark('global'))\n"
                  "assert(scene:have_global_mark('global') and not scene:have_global_mark('local'))\n"
                  "scene:cancel_input_event() scene:set_cursor('hand')\n"),
              "");
    EXPECT_EQ(scene_source->input, (std::vector<std::string>{"cancel", "cursor hand"}));
    // Changed after the first answer to show that the wrapper asks its source again and does not
    // keep the old value.
    scene_source->hos = true;
    EXPECT_EQ(eval("game:current_scene():is_hos()"), "true");
    // Drops the scene's share only; the fixture still holds the game, through which the scene is
    // reached in the next line.
    scene_source->owner.reset();
    EXPECT_EQ(eval("game:current_scene():game()"), "nil");
}

} // namespace

} // namespace lua_game_scene_wrappers_test
