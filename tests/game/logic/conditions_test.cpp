// The conditions of actions: every kind over doubles of the engine classes,
// the list's order and early exit, the parameters read from the property
// tree with their defaults, the scripted draws of "random", Lua functions,
// the packet entry points and the editor's choosers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "framework/core/util/Random.h"
#include "game/logic/Conditions.h"
#include "game/logic/ConditionsTesting.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/ConfigSwitchesTesting.h"
#include "game/logic/EngineTexts.h"
#include "game/logic/SurveyMode.h"
#include "platform/posix/utf.h"
#include "platform/win/win_dialogs.h"
#include "scripting/host/LuaHost.h"
#include "studio/kiln/ConfigStore.h"
#include "support/core_fixture.h"
#include "support/game/logic/condition_doubles.h"

namespace conditions_test {
namespace {

using namespace enginetest;
namespace testing_hooks = talvo::kiln_game::kv_engine::conditions_testing;

// These two are the manager id and property path that param, stored and check use. An item's name
// is joined to the path, so the parameters of "have_marks_2" sit in the set kBase +
// "/have_marks_2".
const std::string kManager = "hall_manager";
const std::string kBase = "root/scenes/hall/objects/door/actions/open/conditions";

using Parameters = std::vector<std::pair<std::string, std::string>>;

// Public: the cases' arrangements reach the world through a reference.
class ConditionsTest : public core_test::LogFixture {
public:
    // The conditions read state that outlives a test: the configuration, the switches, the
    // selecter, the random source, the assumed item and survey mode. Each is put into a known
    // state here, so a test's result does not depend on which test ran before it. The
    // configuration is cleared before the switches are registered.
    void SetUp() override
    {
        LogFixture::SetUp();
        talvo::kiln::app_config().clear();
        kv::config_switches_testing::reset();
        kv::register_config_switches();
        // Each message box is recorded as "caption: text" and answered with its default, so a Lua
        // error is something a test can check. The lambda holds this fixture's pointer, so the
        // earlier hook is kept and has to be put back in TearDown.
        previous_box_ = platform::set_message_box_hook([this](const platform::message_box_request& request) {
            boxes.push_back(platform::utf8_from_utf16(request.caption) + ": " + platform::utf8_from_utf16(request.text));
            return platform::message_box_default_answer(request.flags);
        });
        // The engine gets a plain pointer to a member of the fixture, so TearDown must take it
        // back before the fixture is destroyed.
        kv::set_property_manager_selecter(&selecter);
        // A manager that is not registered is logged once per id. Without forgetting the ids, a
        // test that looks for the message would miss it if the same id had been reported earlier
        // in the process.
        testing_hooks::forget_reported_managers();
        // An empty function means that no scripted source is set.
        // RandomDrawsFromTheFrameworkGenerator relies on this, as it compares the results with the
        // framework's own generator.
        testing_hooks::set_random_source({});
        kv::assumed_item_in_hand().clear();
        talvo::kiln_game::gui::set_survey_mode(false);
        reset_world();
    }

    // Besides undoing SetUp, this removes what only single tests install, the Lua state and the
    // selecter registry. The base class goes last, mirroring SetUp, where it came first.
    void TearDown() override
    {
        kv::close_lua_state();
        testing_hooks::set_random_source({});
        testing_hooks::forget_reported_managers();
        kv::assumed_item_in_hand().clear();
        talvo::kiln_game::gui::set_survey_mode(false);
        kv::set_selecter_registry(nullptr);
        kv::set_property_manager_selecter(nullptr);
        platform::set_message_box_hook(std::move(previous_box_));
        kv::config_switches_testing::reset();
        talvo::kiln::app_config().clear();
        LogFixture::TearDown();
    }

    // A new game owning a new scene "hall", and an empty property manager.
    void reset_world()
    {
        // Registering the manager afresh drops all stored parameters. This matters because
        // evaluating a condition writes defaults into the set: a value left by one case would
        // otherwise be read as a given parameter in the next.
        selecter.unregister_property_manager(kManager);
        selecter.register_property_manager(kManager, "");
        scene = std::make_shared<Scene>("hall");
        game = std::make_shared<Game>();
        // Owning the scene is what lets a condition get from the scene to its game. Setting
        // game->scene alone does not, and orphan_scene makes use of that difference.
        game->own(scene);
        game->scene = scene;
    }
    // The scene leaves its game: no game G (there is no application).
    void orphan_scene()
    {
        // The new scene is never passed to own, so a lookup that starts at the scene finds no game
        // even though game->scene points to it. ConditionsAppTest covers the same situation with a
        // running application.
        scene = std::make_shared<Scene>("hall");
        game->scene = scene;
    }

    void param(const std::string& item, const std::string& key, const std::string& value)
    {
        // The item is the name as written in the list, with its number if it has one, and not just
        // the kind. The value is text, as the property tree holds it; numbers and booleans are
        // parsed by the condition.
        selecter.set(kManager, kBase + "/" + item, key, value);
    }
    std::string stored(const std::string& item, const std::string& key)
    {
        // A key that was never written comes back as "(missing)". Since reading a parameter adds
        // its default, this tells an item that was evaluated from one that the list never reached.
        return selecter.get(kManager, kBase + "/" + item, key);
    }
    // The scene is fetched at each call, so a test may replace the member between two checks and
    // the second one runs in the new scene with the parameters stored so far.
    bool check(const std::string& list) { return kv::check_conditions(scene.get(), list, kBase, kManager); }

    void design_mode(bool on)
    {
        // Setting the value is followed by a sync, and the switches have to be registered before
        // this is called. SetUp does so, and a test that resets the switches must register them
        // again first.
        talvo::kiln::app_config().set_value("debug/@design_mode", on);
        talvo::kiln::app_config().sync_values();
    }

    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> object)
    {
        // The object comes back with its own type, so an arrangement can add it and set its fields
        // in one expression.
        return scene->add(std::move(object));
    }
    std::shared_ptr<KeyHolder> key_holder(std::set<std::string> marks)
    {
        // The holder has to be added to the scene as well as assigned to scene->keys, because that
        // field does not keep it alive. The "expired marks object" case skips the adding, and the
        // holder is gone by the time the condition looks.
        auto holder = add(std::make_shared<KeyHolder>());
        holder->marks = std::move(marks);
        scene->keys = holder;
        return holder;
    }
    std::shared_ptr<Inventory> inventory()
    {
        // The inventory belongs to the game and not to the scene. A case that does not call this
        // has no inventory at all, which the conditions treat differently from an empty one.
        auto made = std::make_shared<Inventory>();
        game->add(made);
        return made;
    }
    std::shared_ptr<GroupManager> groups(std::map<std::string, GroupManager::Group> entries)
    {
        // In a Group the first number is the size and the second how many are collected: {5, 2} is
        // 2 of 5. The manager is assigned to the scene directly and is not one of its objects.
        auto manager = std::make_shared<GroupManager>();
        manager->groups = std::move(entries);
        scene->groups = manager;
        return manager;
    }
    // A renderable of the kind in the scene's objects and draw order.
    template <class T = RenderableObject>
    std::shared_ptr<T> ordered(const std::string& name)
    {
        // The object goes into two lists. Crossing and blink conditions search the draw order, so
        // an object that was only added to the scene is not found by them.
        auto object = add(std::make_shared<T>(name));
        scene->ordered.push_back(object);
        return object;
    }

    // One row of a table. Parameters left out take the condition's default, and a null arrange
    // leaves the world as reset_world made it, which is how the rows for a missing object are
    // written.
    struct Case {
        const char* what;
        Parameters parameters;
        std::function<void(ConditionsTest&)> arrange;
        bool holds;
    };
    // Each case in a fresh world: the item's parameters, then the arrangement.
    void expect_cases(const std::string& item, const std::vector<Case>& cases)
    {
        // The world is rebuilt before each row, but only what reset_world covers: global state
        // such as the assumed item in hand carries over to the next row. EXPECT is used so that
        // one failing row does not hide those after it, and the trace names the row.
        for (const Case& c : cases) {
            SCOPED_TRACE(item + ": " + c.what);
            reset_world();
            for (const auto& [key, value] : c.parameters)
                param(item, key, value);
            if (c.arrange)
                c.arrange(*this);
            EXPECT_EQ(check(item), c.holds);
        }
    }

    // Lua with the given script run.
    void start_lua(const std::string& script)
    {
        // The state is created here and closed in TearDown. ASSERT_EQ returns from the function it
        // stands in, so this helper has to return void; on failure the message is the error text
        // that Lua left on top of the stack.
        kv::create_lua_state();
        L = kv::lua_state();
        ASSERT_EQ(luaL_dostring(L, script.c_str()), 0) << lua_tostring(L, -1);
    }
    std::string lua_text(const std::string& expression)
    {
        // Lua's tostring turns numbers and nil into text as well, so "#calls" can be compared with
        // "0". The result is copied before the stack is cleared, because Lua keeps the characters
        // only as long as the value is reachable.
        luaL_dostring(L, ("return tostring(" + expression + ")").c_str());
        std::string text = lua_tostring(L, -1);
        lua_settop(L, 0);
        return text;
    }

    Selecter selecter;
    std::shared_ptr<Game> game;
    std::shared_ptr<Scene> scene;
    // Filled by the hook from SetUp in the order the boxes appear. A test that counts boxes for
    // one step has to clear it first.
    std::vector<std::string> boxes;
    lua_State* L = nullptr;

private:
    platform::message_box_hook previous_box_;
};

// The two kinds are not opposites. With only "a" set and "a; b" asked, have_marks fails, and
// have_not_marks would fail too, since it wants none of them set. Without a marks object both
// fail, and have_marks does so even for an empty list, which holds when the object exists.
TEST_F(ConditionsTest, LocalMarksNeedTheScenesMarksObject)
{
    // The names are captured by value, because the arrangement runs later, inside expect_cases,
    // when the factory's argument is gone. The other factories in these tests capture by value for
    // the same reason.
    auto marks = [](std::set<std::string> names) { return [names](ConditionsTest& t) { t.key_holder(names); }; };
    expect_cases("have_marks", {
                                   {"both set", {{"keys", "a; b"}}, marks({"a", "b", "c"}), true},
                                   {"one set", {{"keys", "a; b"}}, marks({"a"}), false},
                                   {"an empty list", {}, marks({}), true},
                                   {"no marks object", {{"keys", "a"}}, nullptr, false},
                                   {"no marks object, empty list", {}, nullptr, false},
                                   {"an expired marks object",
                                    {{"keys", "a"}},
                                    [](ConditionsTest& t) { t.scene->keys = std::make_shared<KeyHolder>(); },
                                    false},
                               });
    expect_cases("have_not_marks", {
                                       {"none set", {{"keys", "a; b"}}, marks({"c"}), true},
                                       {"one set", {{"keys", "a; b"}}, marks({"b"}), false},
                                       {"an empty list", {}, marks({"a"}), true},
                                       {"no marks object", {{"keys", "a"}}, nullptr, false},
                                   });
}

// Global marks are kept by the game itself, so what can be missing here is the whole game.
// have_global_marks then fails even with an empty list. The list is split at ";" with or without a
// blank after it.
TEST_F(ConditionsTest, GlobalMarksNeedTheGame)
{
    auto marks = [](std::set<std::string> names) { return [names](ConditionsTest& t) { t.game->marks = names; }; };
    expect_cases("have_global_marks", {
                                          {"both set", {{"keys", "a;b"}}, marks({"a", "b"}), true},
                                          {"one set", {{"keys", "a;b"}}, marks({"b"}), false},
                                          {"an empty list", {}, marks({}), true},
                                          {"no game", {}, [](ConditionsTest& t) { t.orphan_scene(); }, false},
                                      });
    expect_cases("have_not_global_marks",
                 {
                     {"none set", {{"keys", "a; b"}}, marks({"c"}), true},
                     {"one set", {{"keys", "a; b"}}, marks({"a"}), false},
                     {"no game", {{"keys", "a"}}, [](ConditionsTest& t) { t.orphan_scene(); }, false},
                 });
}

// A missing tasks or hint object fails the condition whatever was expected: {"active", "false"}
// does not turn the absence into a success. Conditions on scene objects do the opposite, see
// SceneObjectsAskedByName.
TEST_F(ConditionsTest, GameObjectsWithoutWhichTheConditionFails)
{
    auto tasks = [](ConditionsTest& t) {
        auto made = std::make_shared<TasksObject>();
        made->active = {"find_key"};
        made->complete = {"open_door"};
        t.game->add(made);
    };
    expect_cases("task_active", {
                                    {"active", {{"name", "find_key"}}, tasks, true},
                                    {"not active", {{"name", "open_door"}}, tasks, false},
                                    {"not active, expected so", {{"name", "x"}, {"active", "false"}}, tasks, true},
                                    {"no tasks object", {{"name", "x"}, {"active", "false"}}, nullptr, false},
                                });
    expect_cases("task_complete",
                 {
                     {"complete", {{"name", "open_door"}}, tasks, true},
                     {"not complete", {{"name", "find_key"}}, tasks, false},
                     {"not complete, expected so", {{"name", "find_key"}, {"complete", "false"}}, tasks, true},
                     {"no tasks object", {{"name", "open_door"}}, nullptr, false},
                 });
    // Full means the whole charge: 1.0 holds and 0.99 does not. With "full" set to "false" the
    // answer is turned round, so 0.5 holds.
    auto hint = [](float charge) {
        return [charge](ConditionsTest& t) {
            auto made = std::make_shared<HintObject>();
            made->filled = charge;
            t.game->add(made);
        };
    };
    expect_cases("hint_battery_full", {
                                          {"full", {}, hint(1.0f), true},
                                          {"almost full", {}, hint(0.99f), false},
                                          {"not full, expected so", {{"full", "false"}}, hint(0.5f), true},
                                          {"no hint object", {{"full", "false"}}, nullptr, false},
                                      });
}

// Setting "exist" to "false" does not just negate the list test. With "key; coin" asked and only
// one of them there, both forms fail: "true" needs every name and "false" needs none.
TEST_F(ConditionsTest, InventoryItemsByNameAndBySlot)
{
    auto holding = [](std::vector<std::string> items) {
        return [items](ConditionsTest& t) {
            auto made = t.inventory();
            for (const std::string& item : items)
                made->add_slot(item, item, 1);
        };
    };
    expect_cases("item_in_inventory",
                 {
                     {"both there", {{"name", "key; coin"}}, holding({"coin", "key"}), true},
                     {"one there", {{"name", "key; coin"}}, holding({"key"}), false},
                     {"none there, expected so", {{"name", "key; coin"}, {"exist", "false"}}, holding({"lamp"}), true},
                     {"one there, none expected", {{"name", "key; coin"}, {"exist", "false"}}, holding({"coin"}), false},
                     {"an empty list", {}, holding({}), true},
                     {"no inventory", {}, nullptr, false},
                 });

    // Each pair makes one slot, in the given order, so the same name may come twice. This lets the
    // rows check which slot is taken when several match.
    auto slots = [](std::vector<std::pair<std::string, int>> stacks) {
        return [stacks](ConditionsTest& t) {
            auto made = t.inventory();
            for (const auto& [slot_name, count] : stacks)
                made->add_slot("item", slot_name, count);
        };
    };
    // The first filled slot of the name gives N. Stacks of 2 and 5 give 2, and 2 < 3 holds, where
    // a sum of 7 would not. Stacks of 0 and 4 give 4, which fails. With no such slot N is 0, so 0
    // < 3 holds, but the default of at least 1 fails.
    const Parameters fewer_than_three = {{"slot_name", "gems"}, {"count", "3"}, {"type", "<"}};
    expect_cases("items_in_inventory_slot",
                 {
                     {"two gems, fewer than three", fewer_than_three, slots({{"gems", 2}}), true},
                     {"no gems slot counts 0", fewer_than_three, slots({{"ruby", 7}}), true},
                     {"three gems", fewer_than_three, slots({{"gems", 3}}), false},
                     {"the first slot of the name decides", fewer_than_three, slots({{"gems", 2}, {"gems", 5}}), true},
                     {"an empty slot is skipped", fewer_than_three, slots({{"gems", 0}, {"gems", 4}}), false},
                     {"default: at least one", {{"slot_name", "gems"}}, slots({{"gems", 1}}), true},
                     {"default: at least one, none there", {{"slot_name", "gems"}}, slots({}), false},
                     {"no inventory", {{"type", "<"}}, nullptr, false},
                 });
    // N = 3 compared with the count by each type.
    const struct {
        // The type must match exactly. "==" and " >=" with its leading blank are not known types,
        // and such a condition holds without a comparison: 3 against 9 would otherwise fail for
        // both.
        const char* type;
        const char* count;
        bool holds;
    } comparisons[] = {
        {">=", "3", true},
        {">=", "4", false},
        {"=", "3", true},
        {"=", "2", false},
        {"<", "4", true},
        {"<", "3", false},
        {"<=", "3", true},
        {"<=", "2", false},
        {"==", "9", true},
        {" >=", "9", true},
        {">=", "-1", false}, // the count compares unsigned: -1 is the largest
                             // count
        {"<", "-1", true},
    };
    for (const auto& c : comparisons) {
        // The trace shows the type and count of the row, which are all that differs. A new world
        // for each row also means a new inventory with just the one slot of three.
        SCOPED_TRACE(std::string(c.type) + " " + c.count);
        reset_world();
        inventory()->add_slot("ruby", "gems", 3);
        param("items_in_inventory_slot", "slot_name", "gems");
        param("items_in_inventory_slot", "count", c.count);
        param("items_in_inventory_slot", "type", c.type);
        EXPECT_EQ(check("items_in_inventory_slot"), c.holds);
    }

    // The slot's top entry gives the slot name.
    reset_world();
    // The first slot starts as "gems", but the entry pushed on top makes its name "rubies", so the
    // search passes it and takes the second slot with 4. If the bottom entry decided, the first
    // slot would be taken, and its two entries would not equal 4.
    auto made = inventory();
    made->add_slot("gem", "gems", 1);
    made->slots.back().push_back(std::make_shared<InventoryEntry>("ruby", "rubies"));
    made->add_slot("gem", "gems", 4);
    param("items_in_inventory_slot", "slot_name", "gems");
    param("items_in_inventory_slot", "count", "4");
    param("items_in_inventory_slot", "type", "=");
    EXPECT_TRUE(check("items_in_inventory_slot"));
}

// Here a missing object counts as one that is not in the asked state. The condition therefore
// fails when the state is expected and holds when the flag is "false", unlike the conditions that
// need a tasks object, a hint object or an inventory.
TEST_F(ConditionsTest, SceneObjectsAskedByName)
{
    // The map tells for each circle whether it is held. The object added first is asked first, and
    // the first one that lists the circle settles it: false on the left wins over true on the
    // right. An object that does not list it is skipped.
    auto circles = [](std::map<std::string, bool> first, std::map<std::string, bool> second) {
        return [first, second](ConditionsTest& t) {
            t.add(std::make_shared<Circles>("left"))->circles = first;
            t.add(std::make_shared<Circles>("right"))->circles = second;
        };
    };
    expect_cases(
        "circle_taked",
        {
            {"held", {{"name", "c1"}}, circles({{"c1", true}}, {}), true},
            {"the first that lists it decides", {{"name", "c1"}}, circles({{"c1", false}}, {{"c1", true}}), false},
            {"one that does not list it is passed", {{"name", "c1"}}, circles({{"c2", false}}, {{"c1", true}}), true},
            {"listed nowhere", {{"name", "c1"}}, circles({{"c2", true}}, {}), false},
            {"listed nowhere, not expected", {{"name", "c1"}, {"taked", "false"}}, circles({}, {}), true},
        });
    // The name alone is not enough, the object has to be of the Circles type. A plain
    // RenderableObject called "well" counts as missing.
    auto well = [](bool done) {
        return [done](ConditionsTest& t) { t.add(std::make_shared<Circles>("well"))->done = done; };
    };
    expect_cases("circle_base_taked",
                 {
                     {"completed", {{"name", "well"}}, well(true), true},
                     {"not completed", {{"name", "well"}}, well(false), false},
                     {"not completed, expected so", {{"name", "well"}, {"taked", "false"}}, well(false), true},
                     {"missing", {{"name", "pond"}}, well(true), false},
                     {"missing, not expected", {{"name", "pond"}, {"taked", "false"}}, well(true), true},
                     {"no circles of the name",
                      {{"name", "well"}},
                      [](ConditionsTest& t) { t.add(std::make_shared<RenderableObject>("well")); },
                      false},
                 });
    auto apple = [](bool takeable) {
        return [takeable](ConditionsTest& t) { t.add(std::make_shared<InventoryItem>("apple"))->takeable = takeable; };
    };
    expect_cases("inventory_item_can_take",
                 {
                     {"can", {{"name", "apple"}}, apple(true), true},
                     {"cannot", {{"name", "apple"}}, apple(false), false},
                     {"cannot, expected so", {{"name", "apple"}, {"can_take", "false"}}, apple(false), true},
                     {"missing", {{"name", "pear"}}, apple(true), false},
                     {"missing, not expected", {{"name", "pear"}, {"can_take", "false"}}, apple(true), true},
                 });
    // The state is set to "" in the rows that ask for a missing vase, to show that a missing
    // object is not taken for one with an empty state: asking for "" still fails.
    auto lamp = [](const char* state) {
        return [state](ConditionsTest& t) { t.add(std::make_shared<RenderableObject>("lamp"))->state = state; };
    };
    expect_cases("object_state",
                 {
                     {"in the state", {{"object_name", "lamp"}, {"state_name", "on"}}, lamp("on"), true},
                     {"in another", {{"object_name", "lamp"}, {"state_name", "on"}}, lamp("off"), false},
                     {"in another, expected so",
                      {{"object_name", "lamp"}, {"state_name", "on"}, {"equal_state", "false"}},
                      lamp("off"),
                      true},
                     {"missing", {{"object_name", "vase"}, {"state_name", ""}}, lamp(""), false},
                     {"missing, not expected", {{"object_name", "vase"}, {"equal_state", "false"}}, lamp(""), true},
                 });
}

TEST_F(ConditionsTest, TaskListsGroupsAndSkippableBlocks)
{
    // An empty vector creates no list object at all. So {"cup"} with {"vase"} has both lists and
    // shows that the search goes on to the second one, while lists({}, {"vase"}) has only the
    // contour list.
    auto lists = [](std::vector<std::string> by_name, std::vector<std::string> by_contour) {
        return [by_name, by_contour](ConditionsTest& t) {
            if (!by_name.empty())
                t.add(std::make_shared<TaskListByName>())->names = by_name;
            if (!by_contour.empty())
                t.add(std::make_shared<TaskListByContour>())->names = by_contour;
        };
    };
    expect_cases("item_in_task", {
                                     {"in the find-by-name list", {{"name", "vase"}}, lists({"cup", "vase"}, {}), true},
                                     {"in the find-by-contour list", {{"name", "vase"}}, lists({}, {"vase"}), true},
                                     {"only in the second list", {{"name", "vase"}}, lists({"cup"}, {"vase"}), true},
                                     {"in neither", {{"name", "vase"}}, lists({"cup"}, {"bowl"}), false},
                                     {"no list", {{"name", "vase"}}, nullptr, false},
                                 });

    using Groups = std::map<std::string, GroupManager::Group>;
    // As with the tasks object, a missing group manager fails group_collected even when
    // "collected" is "false". An incomplete group, 2 of 3, holds in that form.
    auto groups = [](Groups entries) { return [entries](ConditionsTest& t) { t.groups(entries); }; };
    expect_cases(
        "group_collected",
        {
            {"complete", {{"name", "fruit"}}, groups({{"fruit", {3, 3}}}), true},
            {"incomplete", {{"name", "fruit"}}, groups({{"fruit", {3, 2}}}), false},
            {"incomplete, expected so", {{"name", "fruit"}, {"collected", "false"}}, groups({{"fruit", {3, 2}}}), true},
            {"no group manager", {{"name", "fruit"}, {"collected", "false"}}, nullptr, false},
        });
    // With 2 of 5 collected, a count of 2 holds and 3 does not. A count of 0 fails for an
    // incomplete group, while -1 holds because this comparison is signed, unlike the one for
    // inventory slots. A complete group holds whatever the count, as 0 and 9 show.
    const Groups two_of_five = {{"fruit", {5, 2}}};
    const Groups complete = {{"fruit", {5, 5}}};
    expect_cases("items_by_name_collected",
                 {
                     {"2 of 5, count 2", {{"group", "fruit"}, {"items_count", "2"}}, groups(two_of_five), true},
                     {"2 of 5, count 3", {{"group", "fruit"}, {"items_count", "3"}}, groups(two_of_five), false},
                     {"2 of 5, count 0", {{"group", "fruit"}, {"items_count", "0"}}, groups(two_of_five), false},
                     {"2 of 5, count -1 (signed)", {{"group", "fruit"}, {"items_count", "-1"}}, groups(two_of_five), true},
                     {"complete, count 0", {{"group", "fruit"}}, groups(complete), true},
                     {"complete, count 9", {{"group", "fruit"}, {"items_count", "9"}}, groups(complete), true},
                     {"an untracked group", {{"group", "tools"}, {"items_count", "0"}}, groups(two_of_five), false},
                     {"no group manager", {{"group", "fruit"}, {"items_count", "1"}}, nullptr, false},
                 });

    // In the row with the empty name, the set of active blocks contains "" and "entered" is
    // "false". A real lookup would find the block entered and fail, so the row proves that an
    // empty name holds before any lookup.
    auto active = [](std::set<std::string> blocks) {
        return [blocks](ConditionsTest& t) { t.scene->blocks.active = blocks; };
    };
    expect_cases("skipable_block_entered",
                 {
                     {"an empty name holds untested", {{"entered", "false"}}, active({""}), true},
                     {"entered", {{"block_name", "intro"}}, active({"intro"}), true},
                     {"not entered", {{"block_name", "intro"}}, active({"outro"}), false},
                     {"not entered, expected so", {{"block_name", "intro"}, {"entered", "false"}}, active({}), true},
                 });
}

TEST_F(ConditionsTest, ItemInHandPrefersTheItemTheHintAssumes)
{
    // A null item gives an input handler with nothing held, which differs from having no handler.
    // Asking for "" fails in both situations: an empty hand is not an item with an empty name.
    auto holding = [](const char* item) {
        return [item](ConditionsTest& t) {
            auto handler = t.add(std::make_shared<InputHandler>());
            if (item)
                handler->held = std::make_shared<InventoryEntry>(item, "slot");
        };
    };
    // The hand holds "key" while "coin" is assumed, so the rows can tell which of the two was
    // asked. The assumed item is global and reset_world does not clear it. These rows have to stay
    // last in the table, since a later row would still see "coin".
    auto assuming = [holding](const char* item) {
        return [item, holding](ConditionsTest& t) {
            holding("key")(t);
            kv::assumed_item_in_hand() = item;
        };
    };
    expect_cases("item_in_hand", {
                                     {"the item held", {{"name", "key"}}, holding("key"), true},
                                     {"another item held", {{"name", "coin"}}, holding("key"), false},
                                     {"an empty hand", {{"name", ""}}, holding(nullptr), false},
                                     {"no input handler", {{"name", ""}}, nullptr, false},
                                     {"the assumed item", {{"name", "coin"}}, assuming("coin"), true},
                                     {"the assumed item, not the held one", {{"name", "key"}}, assuming("coin"), false},
                                 });
}

TEST_F(ConditionsTest, VisibilityCountsWhatAContainerShows)
{
    // The drawer comes before the chest and never contains the vase. The search must therefore go
    // on past a container without the object for the "shown by a container" row to hold.
    auto vase = [](bool visible, bool in_container, bool hidden_there) {
        return [=](ConditionsTest& t) {
            t.add(std::make_shared<RenderableObject>("vase"))->is_visible = visible;
            auto other = t.add(std::make_shared<ContainerObject>("drawer"));
            other->items = {"spoon"};
            auto container = t.add(std::make_shared<ContainerObject>("chest"));
            if (in_container)
                container->items = {"vase"};
            if (hidden_there)
                container->hidden = {"vase"};
        };
    };
    // An empty list fails here even when "visible" is "false", while the mark conditions accept
    // one. The container counts only if "check_in_container" is set: a hidden vase in the chest
    // then counts as visible, unless the chest hides it too.
    expect_cases(
        "object_visible",
        {
            {"visible", {{"name", "vase"}}, vase(true, false, false), true},
            {"hidden", {{"name", "vase"}}, vase(false, false, false), false},
            {"hidden, expected so", {{"name", "vase"}, {"visible", "false"}}, vase(false, false, false), true},
            {"an empty list fails", {{"visible", "false"}}, vase(true, false, false), false},
            {"missing", {{"name", "cup"}}, vase(true, false, false), false},
            {"missing, not expected", {{"name", "cup"}, {"visible", "false"}}, vase(true, false, false), true},
            {"shown by a container", {{"name", "vase"}, {"check_in_container", "true"}}, vase(false, true, false), true},
            {"in a container, not asked", {{"name", "vase"}}, vase(false, true, false), false},
            {"hidden in the container", {{"name", "vase"}, {"check_in_container", "true"}}, vase(false, true, true), false},
            {"in no container", {{"name", "vase"}, {"check_in_container", "true"}}, vase(false, false, false), false},
            {"every name of the list",
             {{"name", "vase; cup"}},
             [&](ConditionsTest& t) {
                 // The vase is visible and the cup is not, so one name of two fails the list.
                 // Capturing by reference is fine in this row, because expect_cases runs it before
                 // the enclosing test returns.
                 vase(true, false, false)(t);
                 t.add(std::make_shared<RenderableObject>("cup"))->is_visible = false;
             },
             false},
        });
}

TEST_F(ConditionsTest, CrossingAndBlinksLookAtTheDrawOrder)
{
    // Both masks are solid squares of 16 by 16, and only the hook is moved. At x = 8 it overlaps
    // the rope and at x = 40 it does not. In the last row the squares overlap too, but the hook is
    // missing from the draw order, so the condition fails.
    auto masks = [](int second_x, bool second_ordered) {
        return [=](ConditionsTest& t) {
            auto first = t.ordered<MaterialObject>("rope");
            first->input = solid(16, 16);
            std::shared_ptr<MaterialObject> second;
            if (second_ordered)
                second = t.ordered<MaterialObject>("hook");
            else
                second = t.add(std::make_shared<MaterialObject>("hook"));
            second->input = solid(16, 16);
            second->at = {second_x, 8};
        };
    };
    const Parameters pair = {{"object_name_1", "rope"}, {"object_name_2", "hook"}};
    // Copied from the pair above with one more key, so both rows ask about the same two objects
    // and differ only in the expected answer.
    Parameters apart_expected = pair;
    apart_expected.push_back({"crossing", "false"});
    expect_cases("objects_crossing", {
                                         {"overlapping", pair, masks(8, true), true},
                                         {"apart", pair, masks(40, true), false},
                                         {"apart, expected so", apart_expected, masks(40, true), true},
                                         {"one not in the draw order", pair, masks(8, false), false},
                                     });

    // The three flags are independent: whether the scene has a blinks object, whether the torch
    // has something to draw, and whether it has a blink. The candle is present and drawn in every
    // row, so when it is asked for, only its type can make the condition fail.
    auto torch = [](bool blinks, bool shown, bool blink) {
        return [=](ConditionsTest& t) {
            if (blinks)
                t.add(std::make_shared<Blinks>());
            auto object = t.ordered<MaterialObject>("torch");
            if (shown)
                object->renderable_ = std::make_shared<DrawnRenderable>();
            object->blink = blink;
            t.ordered<RenderableObject>("candle")->renderable_ = std::make_shared<DrawnRenderable>();
        };
    };
    // Without a blinks object the condition holds even for an object that does not exist. The
    // empty name is tested with "enabled" set to "false" while the torch does blink, so it holds
    // because nothing is looked up. An object that is not shown does not count as blinking.
    expect_cases("blink_enabled",
                 {
                     {"no blinks object holds untested", {{"blink_name", "nothing"}}, torch(false, false, false), true},
                     {"an empty name holds untested", {{"enabled", "false"}}, torch(true, true, true), true},
                     {"shown with a blink", {{"blink_name", "torch"}}, torch(true, true, true), true},
                     {"shown without a blink", {{"blink_name", "torch"}}, torch(true, true, false), false},
                     {"not shown", {{"blink_name", "torch"}}, torch(true, false, true), false},
                     {"without a blink, expected so",
                      {{"blink_name", "torch"}, {"enabled", "false"}},
                      torch(true, true, false),
                      true},
                     {"not a material object", {{"blink_name", "candle"}}, torch(true, true, true), false},
                     {"missing", {{"blink_name", "lamp"}}, torch(true, true, true), false},
                 });
}

// A kind is looked up without its number, so "true_2" and "false_3" behave as "true" and "false".
// A kind that is not known holds and the list goes on: a misspelt item cannot block an action, but
// it does not stop a later "false" from failing.
TEST_F(ConditionsTest, SurveyModeTrueFalseAndUnknownKinds)
{
    EXPECT_FALSE(check("survey_mode"));
    talvo::kiln_game::gui::set_survey_mode(true);
    EXPECT_TRUE(check("survey_mode"));
    EXPECT_TRUE(check("true"));
    EXPECT_FALSE(check("false"));
    EXPECT_FALSE(check("false_3"));
    EXPECT_TRUE(check(""));
    EXPECT_TRUE(check("hvae_marks")); // misspelt: holds
    EXPECT_TRUE(check("hvae_marks; true_2; survey_mode"));
    EXPECT_FALSE(check("true; hvae_marks; false"));
    // The count, the two ends and the place of "lua_function" are pinned. Adding, removing or
    // moving a kind means that these four lines have to be adapted.
    EXPECT_EQ(kv::condition_kinds().size(), 27u);
    EXPECT_EQ(kv::condition_kinds().front(), "have_marks");
    EXPECT_EQ(kv::condition_kinds()[20], "lua_function");
    EXPECT_EQ(kv::condition_kinds().back(), "false");
}

TEST_F(ConditionsTest, NumberedItemsReadTheirOwnSetsAndEarlyExitReadsNoMore)
{
    // The number selects the parameter set and not another kind: both items ask the same marks
    // object, which has only "a". The first reads "a" and holds, the second reads "b" and fails.
    key_holder({"a"});
    param("have_marks_1", "keys", "a");
    param("have_marks_2", "keys", "b");
    EXPECT_TRUE(check("have_marks_1"));
    EXPECT_FALSE(check("have_marks_2"));
    EXPECT_FALSE(check("have_marks_1; have_marks_2"));

    // A missing parameter is added with its default when read; the items
    // after the first failure are not read.
    EXPECT_FALSE(check("items_in_inventory_slot; false; object_state_7"));
    // The slot condition fails for want of an inventory, yet its three defaults are in the tree:
    // the parameters are read before the inventory is looked for. The list stopped there, so
    // object_state_7 has nothing stored until it is evaluated by itself.
    EXPECT_EQ(stored("items_in_inventory_slot", "slot_name"), "");
    EXPECT_EQ(stored("items_in_inventory_slot", "count"), "1");
    EXPECT_EQ(stored("items_in_inventory_slot", "type"), ">=");
    EXPECT_EQ(stored("object_state_7", "object_name"), "(missing)");
    EXPECT_FALSE(check("object_state_7"));
    EXPECT_EQ(stored("object_state_7", "object_name"), "");
    EXPECT_EQ(stored("object_state_7", "equal_state"), "true");

    // Edits take effect at the next evaluation.
    param("have_marks_2", "keys", "a");
    // The second item failed before and holds now that its key is "a", so an evaluation must not
    // keep parameter values from an earlier one.
    EXPECT_TRUE(check("have_marks_1; have_marks_2"));
}

// The default name is the scene at the time of the first evaluation, and it is written to the tree
// like any other default. From then on the item means "hall", wherever it is evaluated.
TEST_F(ConditionsTest, CurrentSceneDefaultIsFixedByItsFirstEvaluation)
{
    EXPECT_TRUE(check("current_scene"));
    EXPECT_EQ(stored("current_scene", "name"), "hall");
    EXPECT_EQ(stored("current_scene", "in_scene"), "true");
    // The scene is replaced without reset_world, which would drop the stored name. The current
    // scene is now "cellar" while the item still says "hall", so it fails, and it holds once
    // "in_scene" is "false".
    scene = std::make_shared<Scene>("cellar");
    game->own(scene);
    EXPECT_FALSE(check("current_scene"));
    param("current_scene", "in_scene", "false");
    EXPECT_TRUE(check("current_scene"));
    // A new node in the other scene takes that scene's name.
    EXPECT_TRUE(check("current_scene_2"));
    EXPECT_EQ(stored("current_scene_2", "name"), "cellar");
}

TEST_F(ConditionsTest, RandomDrawsAgainstTheNearestWholePercent)
{
    // The share is multiplied by 100, rounded and compared with the draw modulo 100. 0.25 gives
    // 25, so 24 and 124 hold and 25 fails. 0.004 rounds to 0 and 0.005 to 1, so a draw of 0 holds
    // only for the second. Text is read as far as it is a number: "0.3x" gives 30 and "abc" gives
    // 0.
    const struct {
        const char* percent; // null: the default 0.25
        int draw;
        bool holds;
    } cases[] = {
        {nullptr, 24, true}, {nullptr, 25, false}, {nullptr, 124, true}, {"0", 0, false},    {"1", 99, true},
        {"1.7", 99, true},   {"0.004", 0, false},  {"0.005", 0, true},   {"0.5", 49, true},  {"0.5", 50, false},
        {"-0.5", 0, false},  {"nan", 0, false},    {"NAN", 0, false},    {"-nan", 0, false}, {"inf", 99, true},
        {"-inf", 0, false},  {"abc", 0, false},    {"0.3x", 29, true},   {"1e30", 99, true}, {"0x1p-1", 49, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.percent ? c.percent : "(default)") + " draw " + std::to_string(c.draw));
        reset_world();
        if (c.percent)
            param("random", "percent", c.percent);
        int draws = 0;
        // The source counts its calls. One draw is expected in every row, also where the share is
        // 0, 1 or not a number and the result is already certain, so the parameter's value does
        // not shift the random numbers that follow.
        testing_hooks::set_random_source([&] {
            ++draws;
            return c.draw;
        });
        EXPECT_EQ(check("true; random"), c.holds);
        EXPECT_EQ(draws, 1);
    }
    // The last row's text is still there exactly as it was written: an existing value is read but
    // not rewritten in another form.
    EXPECT_EQ(stored("random", "percent"), "0x1p-1");
    // The source set in the loop refers to that loop's variables, so it has to be replaced before
    // the next evaluation.
    testing_hooks::set_random_source([] { return 0; });
    reset_world();
    check("random");
    EXPECT_EQ(stored("random", "percent"), "0.25");

    // Every evaluation draws anew.
    std::vector<std::int32_t> draws = {10, 90, 30};
    // Each call uses up the first number. Against a limit of 50 the draws 10, 90 and 30 give true,
    // false, true, so a result remembered from the first evaluation would fail at the second.
    testing_hooks::set_random_source([&] {
        const std::int32_t next = draws.front();
        draws.erase(draws.begin());
        return next;
    });
    param("random", "percent", "0.5");
    EXPECT_TRUE(check("random"));
    EXPECT_FALSE(check("random"));
    EXPECT_TRUE(check("random"));
}

TEST_F(ConditionsTest, RandomDrawsFromTheFrameworkGenerator)
{
    // This is a second generator with the same seed, run alongside the framework's. The 20 results
    // agree only if each evaluation takes exactly one number: an extra draw would put the two
    // sequences out of step.
    Kiln::MersenneTwister expected;
    expected.Seed(77);
    Kiln::SeedRandom(77);
    Kiln::RandomSideScope side_scope; // the program generator, as while recording
    param("random", "percent", "0.5");
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(check("random"), expected.NextInt() % 100 < 50) << i;
}

TEST_F(ConditionsTest, LuaFunctionsAnswerWithTheGameAsTheirArgument)
{
    // Each function notes its call in a table, so the test can check afterwards which ones ran and
    // with what argument. number returns 1, which Lua itself would accept as true, to show that
    // the condition insists on a boolean.
    start_lua(R"(
        calls = {}
        function yes(game) calls[#calls + 1] = 'yes:' .. tostring(game and game.name) return true end
        function no(game) calls[#calls + 1] = 'no' return false end
        function number() calls[#calls + 1] = 'number' return 1 end
        function raises() calls[#calls + 1] = 'raises' error('broken door') end
    )");
    // The game keeps a plain pointer to this local object. Through it the Lua function receives
    // the game as its argument and can read its name.
    LuaGame wrapper;
    game->wrapper = &wrapper;
    const struct {
        const char* function;
        bool holds;
        // Returning false is an ordinary answer and shows no box. For "raises" only the start is
        // given: Lua puts the chunk's name in front of an error's text, and a chunk loaded from a
        // string is named [string "...".
        const char* box; // the start of the "Lua Error" box's text; null: no box
    } cases[] = {
        {"yes", true, nullptr},
        {"no", false, nullptr},
        {"number", false, "Lua Error: lua_function: 'number' returned number instead of a boolean"},
        {"raises", false, "Lua Error: [string \""},
        {"missing", false, "Lua Error: lua_function: there is no Lua function 'missing'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        // Cleared for each row, so that a size of 1 below means one box for this very call.
        boxes.clear();
        param("lua_function", "name", c.function);
        EXPECT_EQ(check("lua_function"), c.holds);
        if (c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            // Searching backwards from position 0 can only match at the start, which makes this a
            // test for a prefix.
            EXPECT_EQ(boxes[0].rfind(c.box, 0), 0u) << boxes[0];
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        // The condition must leave Lua's stack as it found it, also after an error or a missing
        // function.
        EXPECT_EQ(lua_gettop(L), 0);
    }
    // Four entries for five rows: the missing function could not note anything, and none of the
    // others ran twice.
    EXPECT_EQ(lua_text("table.concat(calls, ',')"), "yes:the game,no,number,raises");
    // A failure is logged as well as shown in a box, and the log names the full path of the item,
    // which tells which of many conditions was at fault.
    const std::string log = log_text();
    EXPECT_NE(log.find("lua_function of " + kBase +
                       "/lua_function counts as false: lua_function: 'number' returned "
                       "number instead of a boolean"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("broken door"), std::string::npos) << log;

    // Without the game's wrapper the argument is nil; an empty name holds
    // without a call.
    game->wrapper = nullptr;
    param("lua_function", "name", "yes");
    EXPECT_TRUE(check("lua_function"));
    param("lua_function", "name", "");
    EXPECT_TRUE(check("lua_function"));
    // The last call noted is still the one with nil, which proves that the empty name called
    // nothing.
    EXPECT_EQ(lua_text("calls[#calls]"), "yes:nil");
}

TEST_F(ConditionsTest, ListsRunFromLeftToRightAndStopAtTheFirstFailure)
{
    start_lua(R"(
        calls = {}
        function first() calls[#calls + 1] = 'first' return true end
        function second() calls[#calls + 1] = 'second' return false end
    )");
    param("lua_function_1", "name", "first");
    param("lua_function_2", "name", "second");
    // The random source writes to the same table as the Lua functions, so draws and calls appear
    // in one common order. It returns 0, and with a percent of 1 the random item always holds.
    testing_hooks::set_random_source([&] {
        luaL_dostring(L, "calls[#calls + 1] = 'draw'");
        return 0;
    });
    param("random", "percent", "1");

    // The "false" stands first and last in turn. In front it keeps the function from being called,
    // and at the end the function has already run, although the list fails both times.
    EXPECT_FALSE(check("false; lua_function_1"));
    EXPECT_EQ(lua_text("#calls"), "0");
    EXPECT_FALSE(check("lua_function_1; false"));
    EXPECT_EQ(lua_text("table.concat(calls, ',')"), "first");
    // "first" is left over from the check before. This list then adds draw, first and second, and
    // as the second function returns false, the random item and the call after it leave no trace.
    EXPECT_FALSE(check("random; lua_function_1; lua_function_2; random; lua_function_1"));
    EXPECT_EQ(lua_text("table.concat(calls, ',')"), "first,draw,first,second");
}

TEST_F(ConditionsTest, ConditionsOfAnUnregisteredManagerTakeTheirDefaults)
{
    // 24 is the highest draw that still holds at the default share of 0.25, so the list can only
    // hold if random really takes its default. have_global_marks holds with its default empty
    // list.
    testing_hooks::set_random_source([] { return 24; });
    // Two rounds with the same unknown id, four evaluations in all, so that a message repeated for
    // each evaluation would show up in the log.
    for (int i = 0; i < 2; ++i) {
        // current_scene defaults to this scene, random to 0.25.
        EXPECT_TRUE(kv::check_conditions(scene.get(), "current_scene; random; have_global_marks", kBase, "nowhere"));
        EXPECT_FALSE(kv::check_conditions(scene.get(), "object_visible", kBase, "nowhere"));
    }
    // "true" takes no parameter, but the log below still has the message for 'gone'. The manager
    // is thus looked up whatever the kind, and each new id is reported.
    EXPECT_TRUE(kv::check_conditions(scene.get(), "true", kBase, "gone"));
    const std::string log = log_text();
    const std::string message = "No property manager is registered under 'nowhere' (conditions of " + kBase +
                                "/current_scene): every condition parameter takes its default";
    // The second search starts behind the first message, so any further mention of the id counts
    // as a repetition.
    const std::size_t first = log.find(message);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("'nowhere'", first + message.size()), std::string::npos) << "logged once per id: " << log;
    EXPECT_NE(log.find("under 'gone'"), std::string::npos) << log;
    // The defaults used for the unknown manager were not written to the one that is registered,
    // although the path is the same.
    EXPECT_EQ(selecter.get(kManager, kBase + "/current_scene", "name"), "(missing)");

    // Without a selecter there is no manager either.
    kv::set_property_manager_selecter(nullptr);
    EXPECT_TRUE(check("current_scene; random"));
}

TEST_F(ConditionsTest, HoldersAreTheSelectersExceptForTriggersInDesignMode)
{
    key_holder({"a"});
    param("have_marks", "keys", "a");
    // This set asks for "b", which the scene does not have, while the door's set asks for "a". The
    // opposite results show which of the two sets was read.
    const std::string triggers = "triggers/hall/trap/conditions";
    selecter.set(kManager, triggers + "/have_marks", "keys", "b");

    design_mode(false);
    EXPECT_TRUE(check("have_marks"));
    EXPECT_TRUE(check("have_marks"));
    EXPECT_FALSE(kv::check_conditions(scene.get(), "have_marks", triggers, kManager));
    // Three evaluations ask the selecter three times, but only two holders exist, as the repeated
    // check of the door's set got the same one again.
    EXPECT_EQ(selecter.holder_requests, 3);
    EXPECT_EQ(selecter.holders[kManager].size(), 2u); // one holder per set, reused

    kv::config_switches_testing::reset();
    kv::register_config_switches();
    design_mode(true);
    EXPECT_FALSE(kv::check_conditions(scene.get(), "have_marks", triggers, kManager));
    EXPECT_TRUE(check("have_marks"));
    // Two more evaluations raise the count by just one, for the door. In design mode the trigger's
    // parameters did not come through the selecter's holders.
    EXPECT_EQ(selecter.holder_requests, 4); // the trigger's holder was a fresh one
    // A trigger's set edited in design mode is seen at once.
    selecter.set(kManager, triggers + "/have_marks", "keys", "a");
    EXPECT_TRUE(kv::check_conditions(scene.get(), "have_marks", triggers, kManager));
}

TEST_F(ConditionsTest, TheEditorIsOfferedChoosersWhileItsRegistryExists)
{
    check("current_scene; items_in_inventory_slot"); // no registry: nothing to offer
    Registry registry;
    kv::set_selecter_registry(&registry);
    // An empty list still offers the chooser for the list itself, which is the first entry
    // expected below. The editor needs it there in order to fill the list.
    check("");
    // No inventory: the slot condition fails, and the list stops there.
    check("current_scene; items_in_inventory_slot; current_scene_2");
    // The first check left nothing, as there was no registry yet. The third offers the list's
    // chooser, then one for each of the two items reached. current_scene_2 is absent: choosers are
    // offered during evaluation, so they end where the list stops.
    EXPECT_EQ(registry.offered, (std::vector<std::string>{
                                    "conditions " + kBase + " conditions",
                                    "conditions " + kBase + " conditions",
                                    "scenes " + kBase + "/current_scene name",
                                    "strings " + kBase + "/items_in_inventory_slot type [>=; =; <; <=] 000",
                                }));
}

TEST_F(ConditionsTest, PacketsWithoutTheirKeysAreActive)
{
    // A complete packet, with opposite answers for its two lists: "false" for being active and
    // "true" for the hint. If one entry point read the other's keys, its result would be reversed.
    const Parameters full = {{"conditions", "false"},
                             {"conditions_prop_base", kBase},
                             {"marked_for_hint_conditions", "true"},
                             {"marked_for_hint_conditions_prop_base", kBase + "/hint"},
                             {"property_manager_id", kManager}};
    EXPECT_FALSE(kv::is_action_active(*packet("show_object", full), scene.get()));
    EXPECT_TRUE(kv::is_action_marked_for_hint(*packet("show_object", full), scene.get()));
    // One key at a time is left out. The list, where present, is "false", so the action can only
    // be active because the packet was not evaluated: all three keys are needed for conditions to
    // apply.
    for (const char* missing : {"conditions", "conditions_prop_base", "property_manager_id"}) {
        Parameters without;
        for (const auto& entry : full)
            if (entry.first != missing)
                without.push_back(entry);
        EXPECT_TRUE(kv::is_action_active(*packet("show_object", without), scene.get())) << missing;
    }

    // The marking reads its own keys.
    const Parameters not_marked = {{"marked_for_hint_conditions", "false"},
                                   {"marked_for_hint_conditions_prop_base", kBase + "/hint"},
                                   {"property_manager_id", kManager}};
    // The marking has its own list and base but shares the manager id. This packet has no
    // "conditions" key, so it is active although it is not marked, and without base and id even a
    // marking of "false" counts as marked.
    EXPECT_FALSE(kv::is_action_marked_for_hint(*packet("play_sound", not_marked), scene.get()));
    EXPECT_TRUE(kv::is_action_active(*packet("play_sound", not_marked), scene.get()));
    EXPECT_TRUE(
        kv::is_action_marked_for_hint(*packet("play_sound", {{"marked_for_hint_conditions", "false"}}), scene.get()));

    // Parameters come from the sets below the packet's base.
    key_holder({"open"});
    param("have_marks", "keys", "open");
    EXPECT_TRUE(kv::is_action_active(
        *packet("show_object",
                {{"conditions", "have_marks"}, {"conditions_prop_base", kBase}, {"property_manager_id", kManager}}),
        scene.get()));
}

// A fixture of its own, because these cases need an application object. In ConditionsTest there is
// none, and a scene without a game finds nothing there.
class ConditionsAppTest : public apptest::AppFixture {};

TEST_F(ConditionsAppTest, AFreeSceneAsksTheRunningGame)
{
    // The running game is reached step by step: the application has the screens, the screens hold
    // the session and the session holds the game. Only this game has the mark that the condition
    // asks for.
    EngineApp app;
    ScreenSystem screens;
    app.screens = &screens;
    auto session = std::make_shared<Session>();
    screens.held = session;
    auto running = std::make_shared<Game>();
    session->hold(running);
    running->marks = {"met_the_owl"};
    Selecter selecter;
    selecter.register_property_manager("m", "");
    selecter.set("m", "base/have_global_marks", "keys", "met_the_owl");
    kv::set_property_manager_selecter(&selecter);

    // This scene was never given to a game, so the running one is asked. A null scene is accepted
    // and leads to the same game.
    Scene free_scene("glade");
    EXPECT_TRUE(kv::check_conditions(&free_scene, "have_global_marks", "base", "m"));
    EXPECT_TRUE(kv::check_conditions(nullptr, "have_global_marks", "base", "m"));
    // A scene of a game asks its own game.
    auto own = std::make_shared<Game>();
    auto owned = std::make_shared<Scene>("glade");
    // The scene's own game has no marks, so the condition fails although the running game would
    // satisfy it. The running game is used only when the scene has none.
    own->own(owned);
    EXPECT_FALSE(kv::check_conditions(owned.get(), "have_global_marks", "base", "m"));
    // The selecter is local to this test, and this fixture does not reset the pointer as
    // ConditionsTest does, so it is taken back here.
    kv::set_property_manager_selecter(nullptr);
}

} // namespace

} // namespace conditions_test
