/*
 * Tests the selecters that offer lists of strings as property values, and the listener that passes
 * property edits on. The lists come from fixed tables, level files, Lua scripts, the current scene
 * and the game resources, so a test first writes its files or fills its scene and then asks the
 * selecter. The values_of helpers flatten a selecter into a vector, which is compared in order, or
 * as a multiset where the order is left open. The last tests attach the listener to a property
 * manager and follow an edit to a window style or a stored packet.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/logic/ActionReader.h"
#include "game/logic/EngineSelecters.h"
#include "game/logic/GameResources.h"
#include "game/logic/PropertyEventsListener.h"
#include "studio/kiln/NamedProperties.h"
#include "support/game/logic/tool_doubles.h"
#include "support/game/logic/tool_fixture.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace engine_selecters_test {

namespace {

// The doubles by name: a batched build meets other doubles of the same names.
namespace kv = talvo::kiln_game::kv_engine;
using talvo::properties::StringListPropertyValueSelecter;
using tooltest::CirclesObject;
using tooltest::ContainerObject;
using tooltest::EngineApp;
using tooltest::Inventory;
using tooltest::Item;
using tooltest::MaterialObject;
using tooltest::PlainObject;
using tooltest::RenderableObject;
using tooltest::RunningGame;
using tooltest::Scene;
using tooltest::TakeableObject;
using tooltest::ToolFixture;

std::vector<std::string> values_of(StringListPropertyValueSelecter& list)
{
    std::vector<std::string> values;
    // Count comes before any value is read, because some selecters refresh their list when
    // counted.
    const std::size_t count = list.count();
    for (std::size_t i = 0; i < count; ++i)
        values.emplace_back(list.value(i));
    return values;
}

// A selecter of another kind is recorded as a failure and gives an empty list, so the calling test
// goes on without dereferencing null.
std::vector<std::string> values_of(const std::shared_ptr<talvo::properties::PropertyValueSelecter>& selecter)
{
    auto* list = dynamic_cast<StringListPropertyValueSelecter*>(selecter.get());
    EXPECT_NE(list, nullptr);
    return list ? values_of(*list) : std::vector<std::string>{};
}

using Strings = std::vector<std::string>;

class EngineSelecters : public ToolFixture {};

TEST_F(EngineSelecters, FixedTablesHaveTheirFlagsAndValuesInOrder)
{
    struct Case {
        std::shared_ptr<StringListPropertyValueSelecter> selecter;
        std::size_t count;
        std::string first, last;
        bool multi, second, third;
    };
    const Case cases[] = {
        {kv::ConditionsPropertyValueSelecter::instance(), 27, "have_marks", "false", true, false, false},
        {kv::MiniGamePropertyValueSelecter::instance(), 10, "find_differencies", "inventory_item_lock", false, false, true},
        {kv::ObjectTypePropertyValueSelecter::instance(), 15, "image", "text", false, false, false},
    };
    for (const Case& c : cases) {
        // Stops the test on a wrong count, since the checks below index by it. With 10 mini games,
        // for example, index 9 must be the last value and index 10 must throw.
        ASSERT_EQ(c.selecter->count(), c.count);
        EXPECT_EQ(c.selecter->value(0), c.first);
        EXPECT_EQ(c.selecter->value(c.count - 1), c.last);
        EXPECT_EQ(c.selecter->multi_value(), c.multi);
        EXPECT_EQ(c.selecter->second_option(), c.second);
        EXPECT_EQ(c.selecter->third_option(), c.third);
        EXPECT_TRUE(c.selecter->fourth_option());
        EXPECT_THROW(c.selecter->value(c.count), std::out_of_range);
    }
    // Repeated calls give the same shared object, not an equal copy.
    EXPECT_EQ(kv::ConditionsPropertyValueSelecter::instance(), kv::ConditionsPropertyValueSelecter::instance());
    EXPECT_EQ(values_of(kv::make_condition_kinds_selecter()),
              (Strings{"inventory", "item_by_name", "item_by_contour", "tasks", "inventory_item_task"}));
    EXPECT_EQ(values_of(kv::make_scene_change_effects_selecter()), (Strings{"default", "fade", "zoom", "none"}));
}

TEST_F(EngineSelecters, LevelNamesLeaveOutTheCommonSceneAndCutAtTheLastDot)
{
    // Of the four files only two are offered: the common scene is left out by name and notes.txt
    // by its extension. Only the last extension is cut, so a.b.xml becomes "a.b".
    Write("xml/levels/hall.xml");
    Write("xml/levels/common_scene.xml");
    Write("xml/levels/a.b.xml");
    Write("xml/levels/notes.txt");
    kv::ScenesPropertyValueSelecter scenes;
    std::vector<std::string> names = values_of(scenes);
    // A multiset ignores the order in which the folder is listed but would still show a name
    // offered twice.
    std::multiset<std::string> found(names.begin(), names.end());
    EXPECT_EQ(found, (std::multiset<std::string>{"a.b", "hall"}));
    // Filled once: a level added later is not offered.
    Write("xml/levels/attic.xml");
    EXPECT_EQ(scenes.count(), 2u);
}

TEST_F(EngineSelecters, LuaClassesAreFoundOnlyBetweenSingleQuotesBeforeTheMarker)
{
    struct Case {
        const char* text;
        Strings names;
    };
    // A name counts when it stands in single quotes right before a (Script) or (MiniGame) marker,
    // with nothing or only spaces and tabs between them. Double quotes, a hyphen in the name, an
    // empty name, a missing opening quote or a marker with nothing before it give no name.
    const Case cases[] = {
        {"ShelfPuzzle = class 'ShelfPuzzle' (MiniGame)", {"ShelfPuzzle"}},
        {"class 'Door_2'(Script)", {"Door_2"}},
        {"class 'Tabbed'\t \t(Script)", {"Tabbed"}},
        {"class \"Quoted\" (Script)", {}},
        {"class 'Bad-Name' (Script)", {}},
        {"'' (Script)", {}},
        {"(Script) at the start", {}},
        {"Open' (Script)", {}},
        {"class 'B' (Script) class 'A' (MiniGame) class 'B' (MiniGame)", {"A", "B"}},
    };
    for (const Case& c : cases) {
        // A fresh set for each row keeps names from carrying over. The set also sorts and removes
        // repeats, which is why B, A, B in the last row comes out as A, B.
        std::set<std::string> names;
        kv::lua_class_names(c.text, names);
        EXPECT_EQ(Strings(names.begin(), names.end()), c.names) << c.text;
    }
}

TEST_F(EngineSelecters, LuaScriptsAreWalkedInSubfoldersSkippingHiddenAndOtherFiles)
{
    Write("lua/main.lua", "Main = class 'Main' (Script)");
    Write("lua/scenes/hall.lua", "class 'Hall' (Script)\nclass 'Shelf' (MiniGame)");
    Write("lua/.hidden/secret.lua", "class 'Secret' (Script)");
    Write("lua/readme.txt", "class 'Readme' (Script)");
    // One file may give several names, as hall.lua does, and the names of all files come out in
    // one sorted list. The hidden folder and the text file add nothing.
    EXPECT_EQ(values_of(kv::make_lua_scripts_selecter()), (Strings{"Hall", "Main", "Shelf"}));
}

TEST_F(EngineSelecters, SceneListsAreEmptyWithoutACurrentScene)
{
    // An application without a session has no current scene, so each of these selecters has to
    // cope with a null scene.
    EngineApp app;
    EXPECT_TRUE(values_of(kv::make_scene_task_contexts_selecter()).empty());
    EXPECT_TRUE(values_of(kv::make_material_scene_objects_selecter(false, false, false)).empty());
    EXPECT_TRUE(values_of(kv::make_global_inventory_items_selecter(false)).empty());
    EXPECT_TRUE(values_of(kv::make_items_in_inventory_selecter()).empty());
    auto cursors = kv::make_cursors_selecter();
    auto* list = dynamic_cast<StringListPropertyValueSelecter*>(cursors.get());
    // Asking for this flag is what rebuilds the cursor list, so it comes before the count. The
    // zero below then describes a rebuilt list and not one that was never filled.
    EXPECT_FALSE(list->multi_value());
    EXPECT_EQ(list->count(), 0u); // not even "none"
}

TEST_F(EngineSelecters, SceneObjectsAreChosenByKindInTheScenesOrder)
{
    RunningGame running;
    Scene& scene = *running.scene;
    // The name "door" is used twice on purpose, since object lists keep duplicates. The plain
    // object added later belongs to no kind and must appear in no list.
    scene.add(std::make_shared<MaterialObject>("door", Kiln::IntPoint{}, kv::IntSize{1, 1}));
    scene.add(std::make_shared<RenderableObject>("sky", Kiln::IntPoint{}, kv::IntSize{1, 1}));
    scene.add(std::make_shared<ContainerObject>("chest"));
    scene.add(std::make_shared<CirclesObject>("rings"));
    scene.add(std::make_shared<MaterialObject>("door", Kiln::IntPoint{}, kv::IntSize{1, 1}));
    scene.add(std::make_shared<PlainObject>());
    scene.add(std::make_shared<TakeableObject>("key", "drawer"));
    scene.add(std::make_shared<TakeableObject>("coin", "drawer"));
    scene.add(std::make_shared<TakeableObject>("ring", "box"));

    EXPECT_EQ(values_of(kv::make_renderable_scene_objects_selecter(false, false, false)),
              (Strings{"door", "sky", "chest", "rings", "door", "key", "coin", "ring"}));
    // Containers and takeables count as materials too, while "sky" and "rings" are renderable only
    // and drop out.
    EXPECT_EQ(values_of(kv::make_material_scene_objects_selecter(false, false, false)),
              (Strings{"door", "chest", "door", "key", "coin", "ring"}));
    EXPECT_EQ(values_of(kv::make_containers_scene_objects_selecter(false, false, false)), (Strings{"chest"}));
    EXPECT_EQ(values_of(kv::make_circles_scene_objects_selecter(true, false, true)), (Strings{"rings"}));
    // The contexts come from the second argument of the takeables. Each is listed once and in
    // sorted order, so "drawer", used twice and added first, follows "box".
    EXPECT_EQ(values_of(kv::make_scene_task_contexts_selecter()), (Strings{"box", "drawer"}));

    // The three arguments become the multi-value, second and third flags in that order; the mixed
    // values would reveal a swap.
    auto flagged = kv::make_circles_scene_objects_selecter(true, false, true);
    auto* list = dynamic_cast<StringListPropertyValueSelecter*>(flagged.get());
    EXPECT_TRUE(list->multi_value());
    EXPECT_FALSE(list->second_option());
    EXPECT_TRUE(list->third_option());

    // The list follows the scene at every count.
    auto materials = kv::make_material_scene_objects_selecter(false, false, false);
    // The same selecter is asked twice. It has six materials now and ends with "lamp" after the
    // scene grows, so nothing is cached between calls.
    EXPECT_EQ(values_of(materials).size(), 6u);
    scene.add(std::make_shared<MaterialObject>("lamp", Kiln::IntPoint{}, kv::IntSize{1, 1}));
    EXPECT_EQ(values_of(materials).back(), "lamp");
}

TEST_F(EngineSelecters, InventoryItemsCursorsAndFontsComeFromTheGameResources)
{
    Write("data/gui/cursors/hand.png");
    Write("data/gui/cursors/magnifier.png");
    // An item in a subfolder is offered by its bare name, "key". The background image lies outside
    // both the cursor and the inventory folders and must not be offered by either list.
    Write("data/gui/inventory/chapter1/key.png");
    Write("data/gui/inventory/lamp.png");
    Write("data/gui/background.png");
    Write("data/fonts/main.txt");
    RunningGame running;
    auto resources = std::make_shared<talvo::kiln_game::GameResources>("data", "data", "fonts", "gui", "sounds");
    // Loading has to follow the writes above, because the lists below offer what the resources
    // found on disk.
    resources->load();
    running.session->set_resources(resources);
    auto inventory = std::make_shared<Inventory>();
    // The empty slot in the middle must be skipped, not offered as an empty name.
    inventory->slots = {std::make_shared<Item>("key"), nullptr, std::make_shared<Item>("coin")};
    running.game->add(inventory);

    // The cursor list is rebuilt when its first flag is asked.
    auto cursor_selecter = kv::make_cursors_selecter();
    auto* cursor_list = dynamic_cast<StringListPropertyValueSelecter*>(cursor_selecter.get());
    // Counting alone does not fill this list, so it is still empty until the flag is read on the
    // next line.
    EXPECT_EQ(cursor_list->count(), 0u);
    EXPECT_FALSE(cursor_list->multi_value());
    std::multiset<std::string> listed;
    for (std::size_t i = 0; i < cursor_list->count(); ++i)
        listed.insert(cursor_list->value(i));
    EXPECT_EQ(listed, (std::multiset<std::string>{"hand", "magnifier", "none"}));
    // "none" is the one entry with a fixed place; the order of the cursors after it is not
    // checked.
    EXPECT_EQ(cursor_list->value(0), std::string("none"));

    // This list holds the items known to the resources, so it has "lamp" but not "coin". The next
    // one holds what the inventory contains, so it is the other way round.
    std::vector<std::string> items = values_of(kv::make_global_inventory_items_selecter(true));
    EXPECT_EQ(std::multiset<std::string>(items.begin(), items.end()), (std::multiset<std::string>{"key", "lamp"}));
    EXPECT_EQ(values_of(kv::make_items_in_inventory_selecter()), (Strings{"key", "coin"}));

    auto fonts = talvo::kiln_game::FontsPropertyValueSelecter::create(resources);
    EXPECT_EQ(talvo::kiln_game::FontsPropertyValueSelecter::instance(), fonts);
    EXPECT_EQ(values_of(fonts), (Strings{"main"}));
    // The fonts selecter is reached through a global instance, so the test destroys it instead of
    // leaving it to later tests.
    talvo::kiln_game::FontsPropertyValueSelecter::destroy();
    EXPECT_EQ(talvo::kiln_game::FontsPropertyValueSelecter::instance(), nullptr);
}

TEST_F(EngineSelecters, VisitedScenesStartWithCurrentAndAll)
{
    Write("xml/levels/hall.xml");
    std::vector<std::string> values =
        values_of(kv::make_engine_selecter(kv::EngineSelecter::visited_scenes, {true, false, false}));
    // Guards the two indexed reads below. Only the leading entries are checked here, not the scene
    // names that may follow.
    ASSERT_GE(values.size(), 2u);
    EXPECT_EQ(values[0], "current");
    EXPECT_EQ(values[1], "all");
}

// Connects the shared listener to a manager owned by the fixture. The style holder is created
// before the listener is attached, and teardown detaches the listener before destroying that
// holder.
class PropertyEvents : public ToolFixture {
protected:
    void SetUp() override
    {
        ToolFixture::SetUp();
        talvo::properties::PropertyWndStyleHolder::create();
        manager.add_listener(&kv::KVPropertyEventsListener::instance());
    }
    void TearDown() override
    {
        manager.remove_listener(&kv::KVPropertyEventsListener::instance());
        talvo::properties::PropertyWndStyleHolder::destroy();
        // Stored packets live outside the fixture, so they are cleared here or the next test would
        // find them.
        kv::clear_design_action_packets();
        ToolFixture::TearDown();
    }

    talvo::properties::PropertyManager manager;
};

TEST_F(PropertyEvents, TheActivePropertyTogglesTheSetsInactiveStyle)
{
    talvo::properties::PropertyHolder holder(&manager, "root/scenes/hall/triggers/t1");
    // Reading with a default creates the property, which the lookup on the next line relies on.
    holder.get_string("active", "true");
    talvo::properties::Property* active = manager.find("root/scenes/hall/triggers/t1")->property("active");
    // Setting the value is what notifies the listener. It then records a style under the path of
    // the set, not of the property.
    active->set_value("false");
    auto* style = talvo::properties::find_wnd_style("root/scenes/hall/triggers/t1");
    ASSERT_NE(style, nullptr);
    EXPECT_TRUE(style->second.flags[2]);
    EXPECT_EQ(style->second.order, 1);
    active->set_value("true");
    // The style entry remains after reactivation; only its flag is cleared.
    EXPECT_FALSE(talvo::properties::find_wnd_style("root/scenes/hall/triggers/t1")->second.flags[2]);
}

TEST_F(PropertyEvents, AnEditedParameterReachesTheStoredPacket)
{
    auto packet = std::make_shared<talvo::kiln_game::NamedProperties>();
    packet->set_name("show_object");
    packet->set_string("name", "door");
    // The packet is stored under the same path as the property set, and that path is how an edit
    // finds it. The test keeps its own shared pointer and so sees the change directly.
    kv::store_design_action_packet("root/scenes/hall/actions/show_object_1", packet);
    talvo::properties::PropertyHolder holder(&manager, "root/scenes/hall/actions/show_object_1");
    holder.get_string("name", "door");
    manager.find("root/scenes/hall/actions/show_object_1")->property("name")->set_value("window");
    std::string name;
    ASSERT_TRUE(packet->get_string("name", name));
    EXPECT_EQ(name, "window");
    // Another set's edit leaves the packet alone.
    talvo::properties::PropertyHolder other(&manager, "root/scenes/hall/actions/hide_object_1");
    // This set has a property of the same name but a different path and no stored packet, so
    // "chair" must not replace "window".
    other.get_string("name", "lamp");
    manager.find("root/scenes/hall/actions/hide_object_1")->property("name")->set_value("chair");
    packet->get_string("name", name);
    EXPECT_EQ(name, "window");
}

} // namespace

} // namespace engine_selecters_test
