// Running action lists against a scene through a recording dispatcher, with
// doubles of the engine's scene (once-only marks and delayed packets) and
// game (packets kept for another scene): the switch, the scene binding, the
// conditions, the once-only marks across a save and load, delays, else
// lists and the result.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionReader.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/ConfigSwitchesTesting.h"
#include "game/logic/DeveloperModules.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "support/game/logic/condition_doubles.h"
#include "talvo/io/Stream.h"

namespace action_executor_test {

namespace {

using namespace enginetest;
using talvo::kiln_game::NamedProperties;

const std::string kManager = "hall";

// Forwards the once-only marks and the delayed packets to a real ActionListSceneState, so the
// state's own logic is under test. A plain Scene throws for these calls, as a later test shows.
class ListScene : public Scene {
public:
    using Scene::Scene;
    bool was_executed_once(const NamedProperties& packet) const override { return state.was_executed_once(packet); }
    bool mark_executed_once(const NamedProperties& packet) override { return state.mark_executed_once(packet); }
    void add_delayed_action(const NamedProperties& packet, float delay) override { state.add_delayed_action(packet, delay); }
    // Open to the tests, which call update() on it by hand in place of a running scene.
    kv::ActionListSceneState state;
};

class ListGame : public Game {
public:
    void store_scene_action(const std::shared_ptr<NamedProperties>& packet) override { stored.store_scene_action(packet); }
    // Keeps packets by the name of the scene they wait for; a test runs them by calling
    // run_stored_scene_actions().
    kv::StoredSceneActions stored;
};

using Parameters = std::vector<std::pair<std::string, std::string>>;

// Builds a packet by hand. It carries just the given parameters, so it has no "prop_base" unless a
// test adds one, and that decides whether once-only marks and else lists can work.
std::shared_ptr<NamedProperties> packet(const std::string& kind, const Parameters& parameters = {})
{
    auto made = std::make_shared<NamedProperties>(kind);
    for (const auto& [key, value] : parameters)
        made->set_string(key, value);
    return made;
}

class ActionExecutorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The configuration, the switches and the debugger are global. They are reset before and
        // after each test, and the switches are registered on the cleared configuration.
        talvo::kiln::app_config().clear();
        kv::config_switches_testing::reset();
        kv::register_config_switches();
        kv::ActionsDebugger::reset();
        // The global now points to a member of this fixture, so TearDown has to clear it before
        // the member is gone.
        kv::set_property_manager_selecter(&selecter);
        kv::set_action_list_reader(&kv::property_action_list_reader());
        selecter.register_property_manager(kManager, "");
        // A scene reaches the dispatcher through its game and session. Without this chain a
        // dispatch throws std::logic_error.
        session.hold(game);
        game->own(hall);
        game->own(attic);
        session.dispatcher().add_listener(talvo::kiln_game::actions::custom_action,
                                          [this](const talvo::kiln_game::logic::BaseAction& action) {
                                              // The cast relies on the key: records sent as
                                              // custom_action are ActionPackets.
                                              const auto& record = static_cast<const kv::ActionPacket&>(action);
                                              std::string name;
                                              record.packet.get_string("name", name);
                                              // Writes "show_object:lamp" for a packet with a name
                                              // parameter and just "set_mark" for one without.
                                              sent.push_back(record.packet.name() + (name.empty() ? "" : ":" + name));
                                          });
    }
    void TearDown() override
    {
        kv::set_action_list_reader(nullptr);
        kv::set_property_manager_selecter(nullptr);
        kv::ActionsDebugger::reset();
        kv::config_switches_testing::reset();
        talvo::kiln::app_config().clear();
    }

    // A list read from the hall's property tree.
    kv::ActionPackets list(const std::string& text, const std::string& base = "root/scenes/hall/door")
    {
        // An action's parameters come from the node of the same name under base: "set_mark_1" is
        // looked up at base + "/set_mark_1". Nodes must therefore be set before the list is read.
        kv::ActionPackets packets;
        kv::enum_actions(text, base, kManager, packets);
        return packets;
    }
    void node(const std::string& path, const std::string& key, const std::string& value)
    {
        selecter.set(kManager, path, key, value);
    }
    // Hands out what was sent since the last call and empties the record, so each check sees its
    // own step alone. The clear() is needed because a moved-from vector may hold anything.
    std::vector<std::string> taken()
    {
        std::vector<std::string> lines = std::move(sent);
        sent.clear();
        return lines;
    }

    Selecter selecter;
    Session session;
    std::shared_ptr<ListGame> game = std::make_shared<ListGame>();
    std::shared_ptr<ListScene> hall = std::make_shared<ListScene>("hall");
    std::shared_ptr<ListScene> attic = std::make_shared<ListScene>("attic");
    std::vector<std::string> sent;
};

using Lines = std::vector<std::string>;

TEST_F(ActionExecutorTest, TheSwitchDecidesWhetherAPacketRuns)
{
    // Leaving the key out means on. When it is present, the exact text "true" is required, so an
    // empty value switches the packet off just like "1" or "True".
    const struct {
        const char* active; // null: no key
        bool runs;
    } cases[] = {{nullptr, true}, {"true", true}, {"True", false}, {"1", false}, {"false", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.active ? c.active : "(none)");
        Parameters parameters;
        if (c.active)
            parameters.push_back({"active", c.active});
        EXPECT_EQ(kv::dispatch_custom_actions(kv::ActionPackets{packet("set_mark", parameters)}, hall.get()), c.runs);
        EXPECT_EQ(taken().size(), c.runs ? 1u : 0u);
    }
    // An empty list counts as nothing done and gives false.
    EXPECT_FALSE(kv::dispatch_custom_actions(kv::ActionPackets{}, hall.get()));
    EXPECT_TRUE(taken().empty());
}

TEST_F(ActionExecutorTest, ListenersGetACopyOfThePacket)
{
    const auto sent_packet = packet("show_object", {{"name", "lamp"}});
    // This listener runs after the recording one from SetUp, so the line recorded still says
    // "lamp". The check that matters is the last one: the caller's packet must be untouched.
    session.dispatcher().add_listener(
        talvo::kiln_game::actions::custom_action, [](const talvo::kiln_game::logic::BaseAction& action) {
            auto& record = const_cast<kv::ActionPacket&>(static_cast<const kv::ActionPacket&>(action));
            record.packet.set_string("name", "changed");
        });
    kv::dispatch_custom_actions(kv::ActionPackets{sent_packet}, hall.get());
    EXPECT_EQ(taken(), Lines{"show_object:lamp"});
    EXPECT_EQ(sent_packet->properties().at("name"), "lamp");
}

TEST_F(ActionExecutorTest, APacketOfAnotherSceneWaitsUntilThatSceneIsEntered)
{
    node("root/scenes/hall/door/show_object_1", "scene_name", "attic");
    node("root/scenes/hall/door/show_object_1", "name", "hatch");
    // This condition would fail in the hall. Nothing about it shows there, because the packet is
    // put aside before its conditions are looked at.
    node("root/scenes/hall/door/show_object_1/conditions", "conditions", "current_scene");
    node("root/scenes/hall/door/show_object_1/conditions/current_scene", "name", "attic");
    const kv::ActionPackets packets = list("show_object_1; set_mark");
    // Neither checked nor dispatched here; the result is that of the other.
    EXPECT_TRUE(kv::dispatch_custom_actions(packets, hall.get()));
    EXPECT_EQ(taken(), Lines{"set_mark"});
    ASSERT_EQ(game->stored.stored_scene_actions().count("attic"), 1u);
    // The same pointer is stored, not a copy. That is why the delay set later becomes visible
    // through packets[0].
    EXPECT_EQ(game->stored.stored_scene_actions().at("attic").front(), packets[0]); // the packet itself

    // The attic becomes the current scene, so the packet's current_scene condition can hold when
    // it is run.
    game->scene = attic;
    // Nothing waits for the hall, so this returns false and leaves the attic's packet where it is.
    EXPECT_FALSE(game->stored.run_stored_scene_actions(hall.get()));
    EXPECT_TRUE(game->stored.run_stored_scene_actions(attic.get()));
    EXPECT_TRUE(game->stored.stored_scene_actions().empty());
    // Delayed to the scene's first update; the list it came from sees it.
    EXPECT_EQ(packets[0]->properties().at("action_delay"), "-1.00");
    EXPECT_TRUE(taken().empty());
    ASSERT_EQ(attic->state.delayed_actions().size(), 1u);
    // No time needs to pass: a delay of -1.00 is already over at the first update.
    attic->state.update(0.0f, session.dispatcher());
    EXPECT_EQ(taken(), Lines{"show_object:hatch"});
}

TEST_F(ActionExecutorTest, AnExecuteOncePacketRunsOncePerSceneAcrossASaveAndLoad)
{
    node("root/scenes/hall/door/set_mark_1", "execute_once", "true");
    const kv::ActionPackets packets = list("set_mark_1");
    EXPECT_TRUE(kv::dispatch_custom_actions(packets, hall.get()));
    // The mark belongs to the node's place in the property tree and to the scene, not to the
    // packet object. A fresh read of the node is therefore refused here as well, while the attic
    // has its own marks and runs it.
    EXPECT_FALSE(kv::dispatch_custom_actions(packets, hall.get()));
    EXPECT_FALSE(kv::dispatch_custom_actions(list("set_mark_1"), hall.get())); // a new read of the same node
    EXPECT_TRUE(kv::dispatch_custom_actions(packets, attic.get()));            // another scene
    EXPECT_EQ(taken().size(), 2u);

    std::stringbuf buffer;
    talvo::io::OStream out(&buffer, nullptr);
    // A delay is left pending so that the saved state holds both a mark and a waiting packet.
    hall->state.add_delayed_action(*packet("play_sound", {{"name", "bell"}}), 0.25f);
    hall->state.save(out);
    // A new scene of the same name starts without marks, so whatever it knows must have come from
    // the stream.
    auto restored = std::make_shared<ListScene>("hall");
    game->own(restored);
    std::stringbuf in_buffer(buffer.str());
    talvo::io::IStream in(&in_buffer, nullptr);
    restored->state.load(in);
    EXPECT_FALSE(in.bad());
    EXPECT_FALSE(kv::dispatch_custom_actions(packets, restored.get()));
    EXPECT_TRUE(taken().empty());
    // The pending delay survives too.
    restored->state.update(0.25f, session.dispatcher());
    EXPECT_EQ(taken(), Lines{"play_sound:bell"});

    // A hand-built packet without "prop_base" never runs once-only.
    EXPECT_FALSE(kv::dispatch_custom_actions(kv::ActionPackets{packet("set_mark", {{"execute_once", "true"}})}, hall.get()));
}

TEST_F(ActionExecutorTest, DelaysWaitForSceneUpdates)
{
    // Each row gives the delay, the update steps and the packets sent in each step. With 0.50 and
    // steps of 0.2 the rest goes 0.3, 0.1, -0.1, so the third update sends it. A row without steps
    // expects the packet at once, which holds for "0" and for text that is not a number.
    const struct {
        const char* delay;
        std::vector<float> updates;
        std::vector<std::size_t> sent_after;
    } cases[] = {
        {"0.50", {0.2f, 0.2f, 0.2f}, {0, 0, 1}},
        {"0.50", {0.49f, 0.02f}, {0, 1}},
        {"-1.00", {0.0f}, {1}},
        {"0", {}, {}}, // dispatched at once
        {"abc", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        auto scene = std::make_shared<ListScene>("hall");
        game->own(scene);
        // Scheduling counts as success: the result is true even when the packet has not been sent
        // yet.
        EXPECT_TRUE(
            kv::dispatch_custom_actions(kv::ActionPackets{packet("set_mark", {{"action_delay", c.delay}})}, scene.get()));
        const bool at_once = c.updates.empty();
        EXPECT_EQ(taken().size(), at_once ? 1u : 0u);
        for (std::size_t i = 0; i < c.updates.size(); ++i) {
            scene->state.update(c.updates[i], session.dispatcher());
            // taken() empties the record, so the numbers count each update by itself and do not
            // add up.
            EXPECT_EQ(taken().size(), c.sent_after[i]) << "update " << i;
        }
        EXPECT_TRUE(scene->state.delayed_actions().empty());
    }
}

TEST_F(ActionExecutorTest, APacketDelayedByAListenerWaitsItsWholeDelayWhateverElseIsPending)
{
    // "first" fires and its listener schedules "second" for half a second,
    // with and without another packet still pending behind it.
    for (const bool other_pending : {false, true}) {
        SCOPED_TRACE(other_pending ? "another packet pending" : "nothing else pending");
        auto scene = std::make_shared<ListScene>("hall");
        game->own(scene);
        // Lives for one pass of the loop. Its listener refers to this pass's scene, and it is
        // destroyed before that scene, so the second pass does not schedule "second" twice.
        talvo::kiln_game::logic::PacketActionRegistrator chain(&session.dispatcher());
        chain.add(talvo::kiln_game::actions::custom_action, [&](const talvo::kiln_game::logic::BaseAction& action) {
            // "second" arrives at this listener too. Without the name check it would schedule
            // itself again each time it fires.
            if (static_cast<const kv::ActionPacket&>(action).packet.name() == "first")
                kv::dispatch_custom_actions(kv::ActionPackets{packet("second", {{"action_delay", "0.50"}})}, scene.get());
        });
        ASSERT_TRUE(
            kv::dispatch_custom_actions(kv::ActionPackets{packet("first", {{"action_delay", "0.10"}})}, scene.get()));
        if (other_pending) {
            ASSERT_TRUE(
                kv::dispatch_custom_actions(kv::ActionPackets{packet("later", {{"action_delay", "10.00"}})}, scene.get()));
        }

        // Takes "first" past its 0.10 seconds, and "later", where present, down to 9.8. The packet
        // added meanwhile must not lose these 0.2 seconds.
        scene->state.update(0.2f, session.dispatcher());
        EXPECT_EQ(taken(), Lines{"first"});
        // New packets go to the end, behind "later" when it is there.
        ASSERT_EQ(scene->state.delayed_actions().back().packet.name(), "second");
        EXPECT_EQ(scene->state.delayed_actions().back().delay, 0.5f) << "not counted down in the update that added it";
        // The steps are exact in binary: 0.5 goes to 0.25, then 0.125, then 0, so rounding cannot
        // decide when the packet fires.
        scene->state.update(0.25f, session.dispatcher());
        scene->state.update(0.125f, session.dispatcher());
        EXPECT_EQ(taken(), Lines{}) << "0.375 seconds after it was scheduled";
        scene->state.update(0.125f, session.dispatcher());
        EXPECT_EQ(taken(), Lines{"second"});
        // "later" still has about 9.3 seconds to go in the second pass and must have stayed in the
        // list.
        EXPECT_EQ(scene->state.delayed_actions().size(), other_pending ? 1u : 0u);
    }
}

TEST_F(ActionExecutorTest, AFailingPacketRunsItsElseListInItsPlace)
{
    const std::string door = "root/scenes/hall/door";
    node(door + "/open/conditions", "conditions", "false");
    // The else list sits under the failing node itself, and its actions find their parameters
    // under that else_actions node.
    node(door + "/open/else_actions", "actions", "play_sound_1; play_sound_2");
    node(door + "/open/else_actions/play_sound_1", "name", "locked");
    node(door + "/open/else_actions/play_sound_2", "name", "rattle");
    // The packet's condition failed, but the result is that of its else list, whose packets ran.
    EXPECT_TRUE(kv::dispatch_custom_actions(list("open"), hall.get()));
    EXPECT_EQ(taken(), (Lines{"play_sound:locked", "play_sound:rattle"}));

    // Nested else lists; a failing last packet without an else list of its
    // own makes the result false, whatever ran before.
    node(door + "/open/else_actions/play_sound_2/conditions", "conditions", "false");
    // hide_object has no node of its own. It still runs, without parameters, in the place of the
    // second sound.
    node(door + "/open/else_actions/play_sound_2/else_actions", "actions", "hide_object");
    EXPECT_TRUE(kv::dispatch_custom_actions(list("open"), hall.get()));
    EXPECT_EQ(taken(), (Lines{"play_sound:locked", "hide_object"}));

    node(door + "/fail/conditions", "conditions", "false");
    node(door + "/fail/else_actions", "actions", "nothing");
    node(door + "/fail/else_actions/nothing/conditions", "conditions", "false");
    // set_mark ran, and the result is still false: "fail" falls to its else list, whose one packet
    // fails and has nothing to fall back on.
    EXPECT_FALSE(kv::dispatch_custom_actions(list("set_mark; fail"), hall.get()));
    EXPECT_EQ(taken(), Lines{"set_mark"});

    // Without "prop_base" no else list is read: the result stays.
    const auto bare = packet(
        "set_mark",
        {{"conditions", "false"}, {"conditions_prop_base", door + "/x/conditions"}, {"property_manager_id", kManager}});
    EXPECT_FALSE(kv::dispatch_custom_actions(kv::ActionPackets{bare}, hall.get()));
    // The true from set_mark survives the failing packet behind it. Compare the "fail" case above,
    // where an else list was read and turned the result to false.
    EXPECT_TRUE(kv::dispatch_custom_actions(kv::ActionPacketList{packet("set_mark"), bare}, hall.get()));
    EXPECT_EQ(taken(), Lines{"set_mark"});
}

TEST_F(ActionExecutorTest, AListOfAPropertyFileRunsWithItsConditionsGroupsElseListsAndDelays)
{
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) / "executor_door.xml";
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before load() opens it.
    std::ofstream(file) << R"(<?xml version="1.0"?>
<root><scenes><hall><door actions="show_object_1; lantern_on; use_key; actions_group; open_2; show_object_1">
  <show_object_1 name="lamp" execute_once="true">
    <marked_for_hint conditions="true"/>
  </show_object_1>
  <use_key action_delay="0.5"><conditions conditions="true"/></use_key>
  <actions_group><actions actions="set_mark_1; hide_object">
    <set_mark_1 name="door_open"/>
  </actions></actions_group>
  <open_2><conditions conditions="false"/>
    <else_actions actions="play_sound_1"><play_sound_1 name="creak"/></else_actions>
  </open_2>
</door></hall></scenes></root>
)";
    auto manager = std::make_unique<talvo::kiln::KilnPropertyManager>();
    manager->load(file.string());
    manager->set_read_only();
    // Replaces the manager that SetUp registered under the same id, so list() now reads from the
    // file.
    selecter.managers[kManager] = std::move(manager);

    // The scene's listener runs a group's nested list.
    session.dispatcher().add_listener(talvo::kiln_game::actions::custom_action,
                                      [this](const talvo::kiln_game::logic::BaseAction& action) {
                                          const auto& packet = static_cast<const kv::ActionPacket&>(action).packet;
                                          // The nested packets come through this listener as well
                                          // and must pass by; otherwise they would be read as
                                          // groups.
                                          if (packet.name() != "actions_group")
                                              return;
                                          std::string text, base, manager_id;
                                          packet.get_string("actions_group_actions", text);
                                          packet.get_string("actions_group_prop_base", base);
                                          packet.get_string("property_manager_id", manager_id);
                                          kv::ActionPackets nested;
                                          kv::enum_actions(text, base, manager_id, nested);
                                          // Runs inside the outer dispatch, so the group's packets
                                          // are sent before the outer list goes on to open_2.
                                          kv::dispatch_custom_actions(nested, hall.get());
                                      });

    const std::string door = "root/scenes/hall/door";
    const std::string text =
        talvo::properties::PropertyHolder(selecter.find_property_manager(kManager), door).get_string("actions", "");
    const kv::ActionPackets packets = list(text, door);
    // The repeated show_object_1 counts as a packet of its own; nothing is merged while reading.
    ASSERT_EQ(packets.size(), 6u);
    EXPECT_EQ(packets[0]->properties().at("marked_for_hint_conditions"), "true");
    // lantern_on has no marked_for_hint node, yet the key is there with an empty value; at() would
    // throw if it were absent.
    EXPECT_EQ(packets[1]->properties().at("marked_for_hint_conditions"), "");
    // The sixth packet is held back by the mark the first one left. Being skipped that way does
    // not make the result false, unlike a failed condition in last place.
    EXPECT_TRUE(kv::dispatch_custom_actions(packets, hall.get()));
    // use_key is absent because it is waiting for its delay. The number at the end of a node's
    // name is not part of the packet's name, so set_mark_1 is recorded as set_mark.
    EXPECT_EQ(taken(), (Lines{"show_object:lamp", "lantern_on", "actions_group", "set_mark:door_open", "hide_object",
                              "play_sound:creak"}));
    hall->state.update(0.5f, session.dispatcher());
    EXPECT_EQ(taken(), Lines{"use_key"});
    std::filesystem::remove(file);
}

TEST_F(ActionExecutorTest, ScenesAndGamesWithoutListStateFailLoudly)
{
    auto plain_game = std::make_shared<Game>();
    auto plain_scene = std::make_shared<Scene>("cellar");
    // A session of its own, so that the plain game and scene have a dispatcher and the first three
    // errors come from the state they lack.
    Session other;
    other.hold(plain_game);
    plain_game->own(plain_scene);
    EXPECT_THROW(
        kv::dispatch_custom_actions(kv::ActionPackets{packet("set_mark", {{"execute_once", "true"}, {"prop_base", "a"}})},
                                    plain_scene.get()),
        std::logic_error);
    EXPECT_THROW(
        kv::dispatch_custom_actions(kv::ActionPackets{packet("set_mark", {{"action_delay", "1"}})}, plain_scene.get()),
        std::logic_error);
    EXPECT_THROW(
        kv::dispatch_custom_actions(kv::ActionPackets{packet("set_mark", {{"scene_name", "attic"}})}, plain_scene.get()),
        std::logic_error);
    // A scene in no session has no dispatcher.
    auto lone = std::make_shared<ListScene>("lone");
    // The scene has its list state, and the packet asks for nothing special, which leaves the
    // dispatcher as the one thing it cannot find.
    EXPECT_THROW(kv::dispatch_custom_actions(kv::ActionPackets{packet("set_mark")}, lone.get()), std::logic_error);
}

TEST_F(ActionExecutorTest, ADamagedSceneStateFailsTheStream)
{
    // The lengths are given because the second string starts with NUL bytes; built without one, it
    // would be empty. It also puts the damage behind four bytes that come first, so loading fails
    // at a different point.
    for (const std::string& bytes : {std::string("\xff\xff\xff\x7f", 4), std::string("\0\0\0\0\xff\xff\xff\x0f", 8)}) {
        std::stringbuf buffer(bytes);
        talvo::io::IStream in(&buffer, nullptr);
        kv::ActionListSceneState state;
        state.load(in);
        EXPECT_TRUE(in.bad());
        // A failed load must leave both lists empty, with nothing half read staying behind.
        EXPECT_TRUE(state.executed_once_actions().empty());
        EXPECT_TRUE(state.delayed_actions().empty());
    }
}

} // namespace

} // namespace action_executor_test
