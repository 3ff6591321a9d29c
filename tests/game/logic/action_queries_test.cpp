// The questions about action lists: scene changes through else lists, the
// hint's and pending actions, the interface modes and the missing
// dependencies of find-by-name objects.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/logic/ActionQueries.h"
#include "game/logic/ConditionsTesting.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/ConfigSwitchesTesting.h"
#include "studio/kiln/ConfigStore.h"
#include "support/game/logic/condition_doubles.h"
#include "tables/StringKeys.h"

namespace action_queries_test {

namespace {

using namespace enginetest;
namespace testing_hooks = talvo::kiln_game::kv_engine::conditions_testing;

const std::string kManager = "hall_manager";
const std::string kCommon = tables::common_property_manager_id;
// The set, in the common manager, that holds enabled_interface_modes.
const std::string kParams = "root/common/params";

using Parameters = std::vector<std::pair<std::string, std::string>>;

// Puts the doubles behind the hooks that the queries use for properties, else lists and random
// draws. Those hooks outlive a test, so they are reset both before and after it.
class ActionQueriesTest : public ::testing::Test {
public:
    void SetUp() override
    {
        talvo::kiln::app_config().clear();
        kv::config_switches_testing::reset();
        kv::register_config_switches();
        kv::set_property_manager_selecter(&selecter);
        kv::set_action_list_reader(&reader);
        testing_hooks::reset_interface_modes();
        // Each "random" condition that is evaluated costs one draw, so the counter shows whether a
        // packet's conditions were read at all. The constant 0 makes such a condition hold.
        testing_hooks::set_random_source([this] {
            ++draws;
            return 0;
        });
        // Only the hall manager is registered here. Tests of the interface modes add the common
        // one themselves, because its absence is a case of its own.
        selecter.register_property_manager(kManager, "");
        game->own(scene);
    }
    void TearDown() override
    {
        // The source captures the fixture and the hooks below hold addresses of its members, so
        // all of them are detached before the fixture is destroyed.
        testing_hooks::set_random_source({});
        testing_hooks::reset_interface_modes();
        kv::set_action_list_reader(nullptr);
        kv::set_selecter_registry(nullptr);
        kv::set_property_manager_selecter(nullptr);
        kv::config_switches_testing::reset();
        talvo::kiln::app_config().clear();
    }

    void design_mode(bool on)
    {
        talvo::kiln::app_config().set_value("debug/@design_mode", on);
        talvo::kiln::app_config().sync_values();
    }

    // A packet whose conditions are the list, read from sets below its node;
    // no list: no condition keys at all.
    std::shared_ptr<NamedProperties> action(const std::string& kind, const std::string& node, const char* conditions,
                                            Parameters extra = {})
    {
        // Everything else about a packet is found from its node: for acts/a the conditions are
        // read from acts/a/conditions and the else list from acts/a/else_actions.
        Parameters parameters = {{"prop_base", node}, {"property_manager_id", kManager}};
        if (conditions) {
            parameters.push_back({"conditions", conditions});
            parameters.push_back({"conditions_prop_base", node + "/conditions"});
        }
        parameters.insert(parameters.end(), extra.begin(), extra.end());
        return packet(kind, parameters);
    }
    // The node's else list, read by the reader double as the packets given.
    void else_list(const std::string& node, const std::string& text, kv::ActionPackets packets)
    {
        // The text does two jobs: it is the value stored under "actions" and the key by which the
        // reader double finds the packets. Two nodes with the same text would share one list, and
        // the later call would replace the earlier packets.
        selecter.set(kManager, node + "/else_actions", "actions", text);
        reader.lists[text] = std::move(packets);
    }

    Selecter selecter;
    Reader reader;
    std::shared_ptr<Game> game = std::make_shared<Game>();
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("hall");
    int draws = 0;
};

TEST_F(ActionQueriesTest, AChangeOfSceneIsAnActiveChangeSceneKind)
{
    // A missing "active" means on, but a present one must be exactly "true": "True" and "1" switch
    // the packet off. Empty conditions hold. The kind is matched from its start, so
    // change_scene_fast counts and scene_change does not.
    const struct {
        const char* kind;
        const char* active; // null: no "active" key
        const char* conditions;
        bool changes;
    } cases[] = {
        {"change_scene", nullptr, "true", true},  {"change_scene", "true", "true", true},
        {"change_scene", "false", "true", false}, {"change_scene", "True", "true", false},
        {"change_scene", "1", "true", false},     {"change_scene_fast", nullptr, "true", true}, // a prefix test
        {"change_scenes", nullptr, "", true},     {"show_object", nullptr, "true", false},
        {"scene_change", nullptr, "true", false}, {"change_scene", nullptr, "false", false}, // no else list
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " active " + (c.active ? c.active : "(none)") + " if " + c.conditions);
        Parameters extra = {{"name", "cellar"}};
        if (c.active)
            extra.push_back({"active", c.active});
        // A marker value, so that a false answer can be seen to leave the output alone.
        std::string target = "before";
        EXPECT_EQ(kv::have_change_scene_action(*action(c.kind, "acts/a", c.conditions, extra), scene.get(), &target),
                  c.changes);
        EXPECT_EQ(target, c.changes ? "cellar" : "before");
        // The same question without an output: the target pointer is optional and does not affect
        // the answer.
        EXPECT_EQ(kv::have_change_scene_action(*action(c.kind, "acts/a", c.conditions, extra), scene.get()), c.changes);
    }

    // Without a "name" the output stays; scene binding, delays and once-only
    // marks are not looked at.
    std::string target = "before";
    EXPECT_TRUE(kv::have_change_scene_action(*packet("change_scene", {}), scene.get(), &target));
    EXPECT_EQ(target, "before");
    // The packet is bound to attic while the scene asked about is hall, its node is already marked
    // as run, and it has a delay. It still counts, so the answer is about what the packet would
    // do, not whether it would run now.
    scene->executed_once = {"acts/bound"};
    EXPECT_TRUE(kv::have_change_scene_action(
        *action("change_scene", "acts/bound", "true",
                {{"scene_name", "attic"}, {"execute_once", "true"}, {"action_delay", "2.00"}, {"name", "attic"}}),
        scene.get(), &target));
    EXPECT_EQ(target, "attic");
}

TEST_F(ActionQueriesTest, AFailingPacketChangesTheSceneThroughItsElseList)
{
    // The search goes past hide_1, which is another kind, and change_scene_1, whose conditions
    // fail and which has no else list of its own. change_scene_2 then gives "cellar".
    else_list("acts/show", "hide_1; change_scene_1; change_scene_2",
              {action("hide_object", "acts/show/else_actions/hide_1", "true"),
               action("change_scene", "acts/show/else_actions/change_scene_1", "false", {{"name", "attic"}}),
               action("change_scene", "acts/show/else_actions/change_scene_2", "true", {{"name", "cellar"}})});
    std::string target;
    EXPECT_TRUE(kv::have_change_scene_action(*action("show_object", "acts/show", "false"), scene.get(), &target));
    EXPECT_EQ(target, "cellar");
    // The double records a read as text, set and manager. There is one entry because
    // change_scene_1 has no else set, so its failure never gets as far as the reader.
    EXPECT_EQ(reader.reads, (std::vector<std::string>{"hide_1; change_scene_1; change_scene_2 @ acts/show/else_actions @ "
                                                      "hall_manager"}));

    // Else lists nest; a switched-off else packet is passed over.
    else_list("acts/deep", "show_2",
              {action("show_object", "acts/deep/else_actions/show_2", "false"),
               action("change_scene", "acts/deep/else_actions/x", "true", {{"active", "false"}})});
    // show_2 fails in its turn, so the search goes down one more level, to the else list below
    // show_2's own node, and finds "vault" there.
    else_list(
        "acts/deep/else_actions/show_2", "change_scene_9",
        {action("change_scene", "acts/deep/else_actions/show_2/else_actions/change_scene_9", "true", {{"name", "vault"}})});
    EXPECT_TRUE(kv::have_change_scene_action(*action("show_object", "acts/deep", "false"), scene.get(), &target));
    EXPECT_EQ(target, "vault");

    // A packet whose conditions hold does not look at its else list.
    reader.reads.clear();
    // The else list of acts/show does hold a change of scene, so false here, with no read
    // recorded, shows that the list was left alone.
    EXPECT_FALSE(kv::have_change_scene_action(*action("show_object", "acts/show", "true"), scene.get(), &target));
    EXPECT_TRUE(reader.reads.empty());
}

TEST_F(ActionQueriesTest, AMissingPieceOfTheElseListAnswersFalse)
{
    // This packet has no conditions and would give true if it were reached, so each false below
    // comes from the missing piece and not from the list's content.
    const kv::ActionPackets changes = {packet("change_scene", {{"name", "cellar"}})};
    else_list("acts/show", "change_scene", changes);

    // Without "prop_base".
    EXPECT_FALSE(kv::have_change_scene_action(
        *packet("show_object",
                {{"conditions", "false"}, {"conditions_prop_base", "x/conditions"}, {"property_manager_id", kManager}}),
        scene.get()));
    // An unregistered manager (the conditions take their defaults and fail).
    EXPECT_FALSE(kv::have_change_scene_action(*packet("show_object", {{"conditions", "false"},
                                                                      {"conditions_prop_base", "acts/show/conditions"},
                                                                      {"prop_base", "acts/show"},
                                                                      {"property_manager_id", "nowhere"}}),
                                              scene.get()));
    // No else set; an else set without "actions".
    EXPECT_FALSE(kv::have_change_scene_action(*action("show_object", "acts/other", "false"), scene.get()));
    // The else set now exists, but with a different key, which is still no list.
    selecter.set(kManager, "acts/empty/else_actions", "sound", "x");
    EXPECT_FALSE(kv::have_change_scene_action(*action("show_object", "acts/empty", "false"), scene.get()));
    // None of the four questions so far got as far as the reader: each stopped at its missing
    // piece.
    EXPECT_TRUE(reader.reads.empty());

    // "actions" inherited from a parent set counts.
    talvo::properties::PropertyManager* manager = selecter.find_property_manager(kManager);
    // The child set has no "actions" of its own and takes the text from acts/show/else_actions.
    // The reader is still given the child's path, as the recorded read shows.
    manager->create("acts/inherit/else_actions")->link_parent("acts/show/else_actions");
    EXPECT_TRUE(kv::have_change_scene_action(*action("show_object", "acts/inherit", "false"), scene.get()));
    EXPECT_EQ(reader.reads.back(), "change_scene @ acts/inherit/else_actions @ hall_manager");

    // Without a selecter there is no manager.
    kv::set_property_manager_selecter(nullptr);
    // Unlike a missing reader, a missing selecter is an ordinary false: without it no else list is
    // found, so there is nothing to read.
    EXPECT_FALSE(kv::have_change_scene_action(*action("show_object", "acts/show", "false"), scene.get()));

    // Without the reader the else list cannot be read: that is no answer.
    kv::set_property_manager_selecter(&selecter);
    // The selecter has to be back in place before this, or the question would end in false before
    // the reader is needed and nothing would be thrown.
    kv::set_action_list_reader(nullptr);
    EXPECT_THROW(kv::have_change_scene_action(*action("show_object", "acts/show", "false"), scene.get()), std::logic_error);
}

TEST_F(ActionQueriesTest, AnObjectChangesTheSceneWhenAPacketOfItsStateDoes)
{
    MaterialObject door("door");
    std::string target = "before";
    EXPECT_FALSE(kv::any_change_scene_action(door, scene.get(), &target));
    // The packets are tried in order: door/a holds but is another kind, the null is skipped,
    // door/b fails and has no else list, and door/c answers with "cellar". door/d would also match
    // but comes too late.
    door.actions = {action("show_object", "door/a", "true"), nullptr,
                    action("change_scene", "door/b", "false", {{"name", "attic"}}),
                    action("change_scene", "door/c", "true", {{"name", "cellar"}}),
                    action("change_scene", "door/d", "true", {{"name", "vault"}})};
    EXPECT_TRUE(kv::any_change_scene_action(door, scene.get(), &target));
    EXPECT_EQ(target, "cellar");
    // Keeps door/a, the null and door/b, none of which changes the scene, so the answer turns
    // false and the output keeps its marker.
    door.actions.resize(3);
    target = "before";
    EXPECT_FALSE(kv::any_change_scene_action(door, scene.get(), &target));
    EXPECT_EQ(target, "before");
}

TEST_F(ActionQueriesTest, TheHintSkipsUnmarkedInactiveAndSpentPackets)
{
    // The marking and the packet's own conditions are read from separate sets below the node, so
    // each can be made to fail alone. execute_once is set so that a spent node counts against the
    // packet.
    auto marked = [&](const std::string& node, const char* marking, const char* conditions) {
        return action("show_object", node, conditions,
                      {{"marked_for_hint_conditions", marking},
                       {"marked_for_hint_conditions_prop_base", node + "/marked_for_hint"},
                       {"execute_once", "true"}});
    };
    // Packets are matched with this record by their node, the value of "prop_base".
    scene->executed_once = {"acts/spent"};
    const kv::ActionPackets skipped = {
        marked("acts/unmarked", "false", "random"), // not marked: its conditions are not read
        marked("acts/inactive", "true", "false"),
        marked("acts/spent", "true", "random"), // active, then spent
        nullptr,
    };
    EXPECT_FALSE(kv::has_hint_action(skipped, scene.get()));
    // The one draw comes from acts/spent: its conditions are evaluated before the once-only mark
    // is looked at. acts/unmarked would have added a second draw had its conditions been read.
    EXPECT_EQ(draws, 1);
    // The same packets through the list container must give the same answer at the same cost,
    // which brings the total to two.
    EXPECT_FALSE(kv::has_hint_action(kv::ActionPacketList(skipped.begin(), skipped.end()), scene.get()));
    EXPECT_EQ(draws, 2);

    // Marked by default, active, and never run (no "prop_base" at all).
    kv::ActionPackets with_one = skipped;
    with_one.push_back(packet("show_object", {}));
    // Placed after the packet that passes, to catch a search that goes on too long: its random
    // conditions would add draws.
    with_one.push_back(marked("acts/later", "random", "random"));
    draws = 0;
    EXPECT_TRUE(kv::has_hint_action(with_one, scene.get()));
    EXPECT_TRUE(kv::has_hint_action(kv::ActionPacketList(with_one.begin(), with_one.end()), scene.get()));
    // One draw for acts/spent in each of the two calls, and none for acts/later.
    EXPECT_EQ(draws, 2); // stops at the first that passes
    EXPECT_FALSE(kv::has_hint_action(kv::ActionPackets{}, scene.get()));
}

TEST_F(ActionQueriesTest, PendingPacketsHaveNotRunOnceAndAreActive)
{
    scene->executed_once = {"acts/spent"};
    // The checks run in the opposite order to the hint's: the once-only record comes first, so the
    // random condition of acts/spent costs no draw. The packet has no execute_once key, and the
    // record alone is enough to rule it out.
    const kv::ActionPackets spent_or_inactive = {
        action("show_object", "acts/spent", "random"), // spent: its conditions are not read
        action("show_object", "acts/inactive", "false"),
    };
    EXPECT_FALSE(kv::has_pending_action(spent_or_inactive, scene.get()));
    EXPECT_EQ(draws, 0);
    kv::ActionPackets with_one = spent_or_inactive;
    // The same switch makes a change-scene packet be passed over in the searches above, whereas
    // here a switched-off packet still counts as pending.
    with_one.push_back(action("show_object", "acts/off", "true", {{"active", "false"}})); // the switch is not read
    EXPECT_TRUE(kv::has_pending_action(with_one, scene.get()));
    EXPECT_FALSE(kv::has_pending_action({}, scene.get()));
}

TEST_F(ActionQueriesTest, SplitIntoSetReplacesTheSet)
{
    // Names are trimmed and repeats collapse in the set. An empty piece before a separator counts
    // as a name, so "b;;a" gives three and ";" gives one empty name, but a blank rest after the
    // last separator adds nothing.
    const struct {
        const char* text;
        std::set<std::string> names;
    } cases[] = {
        {"a; b; a", {"a", "b"}}, {"", {}},    {"b;;a", {"", "a", "b"}}, {"  tasks  ;inventory ; ", {"inventory", "tasks"}},
        {"one", {"one"}},        {";", {""}},
    };
    for (const auto& c : cases) {
        // Starts with a name that is in none of the texts, so a split that only added to the set
        // would fail.
        std::set<std::string> names = {"old"};
        kv::split_into_set(names, c.text);
        EXPECT_EQ(names, c.names) << c.text;
    }
}

TEST_F(ActionQueriesTest, InterfaceModesComeFromTheCommonParameters)
{
    // Registered without a value for the modes, so the first question has to fall back on the
    // default list. Mode names are compared with letter case.
    selecter.register_property_manager(kCommon, "");
    EXPECT_TRUE(kv::read_enabled_interface_modes("inventory"));
    EXPECT_TRUE(kv::read_enabled_interface_modes("tasks"));
    EXPECT_FALSE(kv::read_enabled_interface_modes("item_by_name"));
    EXPECT_FALSE(kv::read_enabled_interface_modes("Tasks"));
    // The default was not only used but also stored in the set, where it can be seen and edited
    // like any other value.
    EXPECT_EQ(selecter.get(kCommon, kParams, "enabled_interface_modes"), "inventory; tasks");

    // The modes from the first questions are still held. Without this reset the new text would not
    // be read and "tasks" would stay enabled.
    testing_hooks::reset_interface_modes();
    selecter.set(kCommon, kParams, "enabled_interface_modes", "inventory; item_by_name");
    EXPECT_TRUE(kv::read_enabled_interface_modes("item_by_name"));
    EXPECT_FALSE(kv::read_enabled_interface_modes("tasks"));
    // Read once outside design mode.
    selecter.set(kCommon, kParams, "enabled_interface_modes", "tasks");
    // The held modes are still inventory and item_by_name, so the new text has no effect yet.
    EXPECT_FALSE(kv::read_enabled_interface_modes("tasks"));
    // Read at every question in design mode.
    design_mode(true);
    // Nothing is reset here: design mode alone makes the question read the text stored above. The
    // fresh set replaces the held one, so inventory is gone.
    EXPECT_TRUE(kv::read_enabled_interface_modes("tasks"));
    EXPECT_FALSE(kv::read_enabled_interface_modes("inventory"));
}

TEST_F(ActionQueriesTest, AnEmptyModeSetIsReadAgainAtEveryQuestion)
{
    selecter.register_property_manager(kCommon, "");
    selecter.set(kCommon, kParams, "enabled_interface_modes", "");
    // An empty text is a value, not a missing one, so the default does not step in and no mode is
    // enabled.
    EXPECT_FALSE(kv::read_enabled_interface_modes("inventory"));
    selecter.set(kCommon, kParams, "enabled_interface_modes", "inventory_item_task");
    // An empty held set is taken as not yet read, so the new text is seen without a reset and
    // outside design mode. The switch to read-once starts with the first set that has a name in
    // it.
    EXPECT_TRUE(kv::read_enabled_interface_modes("inventory_item_task"));

    // Without the common manager the default holds.
    testing_hooks::reset_interface_modes();
    // With the manager gone there is nowhere to read or store a value, and the built-in
    // "inventory; tasks" answers directly.
    selecter.unregister_property_manager(kCommon);
    EXPECT_TRUE(kv::read_enabled_interface_modes("inventory"));
    // Needed so that the next answer is worked out without a selecter and does not come from the
    // modes held since the previous question.
    testing_hooks::reset_interface_modes();
    kv::set_property_manager_selecter(nullptr);
    EXPECT_TRUE(kv::read_enabled_interface_modes("tasks"));
}

TEST_F(ActionQueriesTest, TheEditorIsOfferedTheInterfaceModeNames)
{
    Registry registry;
    // Set before the first question, because the names are offered when the modes are read.
    kv::set_selecter_registry(&registry);
    selecter.register_property_manager(kCommon, "");
    kv::read_enabled_interface_modes("inventory");
    kv::read_enabled_interface_modes("inventory"); // filled: not read again
    // A single entry for two questions shows that the offer goes with the read. It lists five
    // names, more than the two that the default enables.
    EXPECT_EQ(registry.offered,
              (std::vector<std::string>{"strings root/common/params enabled_interface_modes [inventory; item_by_name; "
                                        "item_by_contour; tasks; inventory_item_task] 100"}));
}

TEST_F(ActionQueriesTest, TheFirstMissingDependencyByName)
{
    std::string object = "untouched";
    std::string dependency = "untouched";
    // An empty scene has nothing to miss.
    EXPECT_FALSE(kv::find_missing_dependency(*scene, object, dependency));

    // Two objects share the name "vase" and both are examined. The first needs only lamp, which
    // can be taken. The second also needs key, which is in the scene but as an object that cannot
    // be taken, so it counts as missing.
    scene->add(std::make_shared<ItemByName>("vase", std::vector<std::string>{"lamp"}));
    scene->add(std::make_shared<TakeableObject>("lamp"));
    scene->add(std::make_shared<ItemByName>("vase", std::vector<std::string>{"key", "lamp"}));
    scene->add(std::make_shared<RenderableObject>("key")); // not takeable
    EXPECT_TRUE(kv::find_missing_dependency(*scene, object, dependency));
    EXPECT_EQ(object, "vase");
    EXPECT_EQ(dependency, "key");

    // Objects and dependencies in name order.
    scene->add(std::make_shared<ItemByName>("amphora", std::vector<std::string>{"zinc", "rope"}));
    // amphora was added last but sorts before vase. Both of its dependencies are missing, and rope
    // is reported before zinc although it is listed second.
    EXPECT_TRUE(kv::find_missing_dependency(*scene, object, dependency));
    EXPECT_EQ(object, "amphora");
    EXPECT_EQ(dependency, "rope");

    auto other = std::make_shared<Scene>("cellar");
    other->add(std::make_shared<ItemByName>("jar", std::vector<std::string>{"lid"}));
    other->add(std::make_shared<TakeableObject>("lid"));
    // Both outputs are marked again, since the earlier calls filled them. In this scene jar finds
    // its lid, so the answer is false and neither output may change.
    object = dependency = "untouched";
    EXPECT_FALSE(kv::find_missing_dependency(*other, object, dependency));
    EXPECT_EQ(object, "untouched");
    EXPECT_EQ(dependency, "untouched");
}

} // namespace

} // namespace action_queries_test
