// Action lists run against the engine's scene in a game held by a session,
// through a recording dispatcher: run-once marks, delays counted down by
// the scene's update, packets kept for other scenes and run when the game
// enters them, else lists, the dialog manager's control, and the
// replacements of dialog spots read from the property tree.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionReader.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/PropertyLevels.h"
#include "game/world/scene/ChangeableSpots.h"
#include "game/world/scene/KVSceneObjectTesting.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln_gui/controls/EditorSelecters.h"
#include "support/ErrorLogCapture.h"
#include "support/game/engine/engine_fixture.h"
#include "support/game/world/scene_doubles.h"
#include "support/held_session.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace scene_actions_test {

namespace {

using namespace enginetest;
using talvo::kiln_game::NamedProperties;
namespace actions = talvo::kiln_game::actions;

// Doubles as the name of the hall scene. SetUp registers a property manager under it, so a packet
// whose property_manager_id is "hall" reaches the properties a test wrote with selecter.set.
const std::string manager_id = "hall";

// Runs a game with two scenes, hall and attic, held by a session whose dispatcher writes the
// custom packets it sends into a list. A test hands packets or time to a scene and then compares
// that list. The resource probe, the selecter and the action list reader are installed through
// free functions, not owned by the fixture, so TearDown has to take them out again.
class SceneActions : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        talvo::kiln::app_config().clear();
        kv::register_config_switches();
        // Scene updates count delays down only while this probe answers true, so the default here
        // lets time pass. WhileResourcesLoadTheSceneStandsStill puts in its own probe.
        kv::testing::set_resources_idle_probe([] { return true; });
        kv::set_property_manager_selecter(&selecter);
        kv::set_action_list_reader(&kv::property_action_list_reader());
        selecter.register_property_manager(manager_id, "");
        game->add_game_object(hall);
        game->add_game_object(attic);
        session.attach_game(game, false);
        // Subscribed after both scenes are in the game and the session holds it, so packets sent
        // during that set-up do not land in sent and a test starts from an empty list.
        session.dispatcher().add_listener(actions::custom_action, [this](const logic::BaseAction& action) {
            const auto& record = static_cast<const kv::ActionPacket&>(action);
            std::string name;
            // A packet without a name leaves the string empty and is recorded bare, as
            // "reset_objects_min_deep_level"; one named a becomes "show_object:a".
            record.packet.get_string("name", name);
            sent.push_back(record.packet.name() + (name.empty() ? "" : ":" + name));
        });
    }
    void TearDown() override
    {
        // The session lets go of the game while the reader and the selecter are still installed.
        // The selecter is a member of this fixture, so the pointer to it must be cleared before
        // the fixture is destroyed.
        session.detach_game();
        kv::set_action_list_reader(nullptr);
        kv::set_property_manager_selecter(nullptr);
        kv::testing::set_resources_idle_probe({});
        talvo::kiln::app_config().clear();
        EngineFixture::TearDown();
    }

    // Returns what was sent since the last call and leaves the list empty, so successive checks in
    // one test do not see each other's packets.
    std::vector<std::string> taken() { return std::exchange(sent, {}); }

    InstalledServices services;
    Selecter selecter;
    testsupport::HeldSession session;
    std::shared_ptr<GameDouble> game = std::make_shared<GameDouble>();
    std::shared_ptr<kv::KelvaneScene> hall = std::make_shared<kv::KelvaneScene>("hall");
    std::shared_ptr<kv::KelvaneScene> attic = std::make_shared<kv::KelvaneScene>("attic");
    std::vector<std::string> sent;
};

using Lines = std::vector<std::string>;

TEST_F(SceneActions, RunOnceDelayAndOtherSceneDecisions)
{
    struct Case {
        const char* what;
        kv::ActionPacketList packets;
        Lines now;
        // What dispatch_custom_actions returns. In this table it is true when a packet was sent or
        // put on the scene's delayed list, and false when the sole packet was stored for another
        // scene or dropped.
        bool result;
        std::size_t delayed;
        std::size_t stored_for_attic;
    };
    // Run-once packets are told apart by prop_base: a and b share "p/a", so b is skipped although
    // its name differs, and the result stays true because a ran. Without a prop_base there is
    // nothing to mark, and the packet is dropped. A packet whose active is "True" is neither sent
    // nor queued.
    const std::vector<Case> cases = {
        {"a plain packet", {packet("show_object", {{"name", "a"}})}, {"show_object:a"}, true, 0, 0},
        {"the scene's own name",
         {packet("show_object", {{"name", "a"}, {"scene_name", "hall"}})},
         {"show_object:a"},
         true,
         0,
         0},
        {"another scene", {packet("show_object", {{"name", "a"}, {"scene_name", "attic"}})}, {}, false, 0, 1},
        {"run once without prop_base", {packet("show_object", {{"execute_once", "true"}})}, {}, false, 0, 0},
        {"run once twice",
         {packet("show_object", {{"name", "a"}, {"execute_once", "true"}, {"prop_base", "p/a"}}),
          packet("show_object", {{"name", "b"}, {"execute_once", "true"}, {"prop_base", "p/a"}})},
         {"show_object:a"},
         true,
         0,
         0},
        {"a delay", {packet("show_object", {{"name", "a"}, {"action_delay", "0.25"}})}, {}, true, 1, 0},
        {"switched off", {packet("show_object", {{"active", "True"}})}, {}, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Delayed packets are held by the scene itself, so a new hall for each case starts its
        // count from 0. The old scene must leave the game before the hall pointer is replaced,
        // since that pointer is what names it for removal.
        auto scene = std::make_shared<kv::KelvaneScene>("hall");
        game->remove_game_object(hall.get());
        hall = scene;
        game->add_game_object(hall);
        EXPECT_EQ(taken(), Lines{"reset_objects_min_deep_level"}) << "the attachment's own packet";
        game->stored_actions_.clear();
        EXPECT_EQ(kv::dispatch_custom_actions(c.packets, hall.get()), c.result) << c.what;
        EXPECT_EQ(taken(), c.now) << c.what;
        EXPECT_EQ(hall->action_state().delayed_actions().size(), c.delayed) << c.what;
        // Indexing creates an empty entry when nothing was stored, which gives the expected 0; the
        // clear at the top of the next case removes it.
        EXPECT_EQ(game->stored_actions_["attic"].size(), c.stored_for_attic) << c.what;
    }
}

TEST_F(SceneActions, DelaysFallDueInTheUpdateThatBringsThemToZero)
{
    // The delays and the first steps are powers of two, which a float holds exactly, so the
    // subtraction ends on a true 0 and not on a small remainder: 0.125 - 0.0625 - 0.0625 = 0.
    hall->add_delayed_action(*packet("show_object", {{"name", "a"}}), 0.25f);
    hall->add_delayed_action(*packet("show_object", {{"name", "b"}}), 0.125f);
    hall->update(0.0625f);
    EXPECT_EQ(taken(), Lines{});
    hall->update(0.0625f);
    EXPECT_EQ(taken(), Lines{"show_object:b"}) << "exactly 0 left";
    hall->update(0.0625f);
    EXPECT_EQ(taken(), Lines{});
    // Three updates have taken 0.1875 from a and left it 0.0625, the same as the new c. Both come
    // due in the next update, and a goes first because it was added first.
    hall->add_delayed_action(*packet("show_object", {{"name", "c"}}), 0.0625f);
    hall->update(0.0625f);
    EXPECT_EQ(taken(), (Lines{"show_object:a", "show_object:c"})) << "in list order";
    // A queued execute has no delay to wait out, but it is sent by the next update, however short,
    // and not by this call.
    hall->queue_execute("on_visit");
    hall->update(0.01f);
    EXPECT_EQ(taken(), Lines{"execute:on_visit"});
}

TEST_F(SceneActions, WhileResourcesLoadTheSceneStandsStill)
{
    bool idle = false;
    // The lambda holds idle by reference, so setting the variable later changes the answer without
    // a new probe.
    kv::testing::set_resources_idle_probe([&] { return idle; });
    hall->add_delayed_action(*packet("show_object", {{"name", "a"}}), 0.1f);
    // A step ten times as long as the delay sends nothing while the probe answers false.
    hall->update(1.0f);
    EXPECT_EQ(taken(), Lines{});
    idle = true;
    hall->update(0.1f);
    EXPECT_EQ(taken(), Lines{"show_object:a"});
}

TEST_F(SceneActions, StoredPacketsRunWhenTheirSceneIsEntered)
{
    // Three forms of delay for a scene that is not the current one: none, 2 seconds, and an
    // explicit 0. Dispatched from hall, they are all stored under "attic".
    kv::ActionPacketList list = {packet("show_object", {{"name", "now"}, {"scene_name", "attic"}}),
                                 packet("show_object", {{"name", "later"}, {"scene_name", "attic"}, {"action_delay", "2"}}),
                                 packet("show_object", {{"name", "zero"}, {"scene_name", "attic"}, {"action_delay", "0"}})};
    kv::dispatch_custom_actions(list, hall.get());
    ASSERT_EQ(game->stored_actions_["attic"].size(), 3u);
    game->dispatch_stored_actions(attic.get());
    EXPECT_EQ(game->stored_actions_.count("attic"), 0u);
    EXPECT_EQ(taken(), Lines{}) << "queued on the scene, not run at once";
    const auto& delayed = attic->action_state().delayed_actions();
    ASSERT_EQ(delayed.size(), 3u);
    // A packet without action_delay is queued with -1, which is already below zero and so comes
    // due at the first update.
    EXPECT_FLOAT_EQ(delayed.front().delay, -1.0f);
    EXPECT_FLOAT_EQ(std::next(delayed.begin())->delay, 2.0f);
    // The step sends the packets queued with -1 and 0, and leaves the 2 second one waiting.
    attic->update(0.01f);
    EXPECT_EQ(taken(), (Lines{"show_object:now", "show_object:zero"}));
    // The first call took the stored entry away, so a second one queues nothing again; the 1 left
    // is the packet named later.
    game->dispatch_stored_actions(attic.get());
    EXPECT_EQ(attic->action_state().delayed_actions().size(), 1u) << "nothing more was stored";
}

TEST_F(SceneActions, ElseListsReplaceThePacketWhoseConditionsFail)
{
    const std::string door = "root/scenes/hall/door";
    // The condition is a child node of conditions_prop_base that bears the condition's name; it
    // holds once the game has the mark key_found.
    selecter.set(manager_id, door + "/open/have_global_marks", "keys", "key_found");
    // The else list names its entries in "actions", and the node of that name below it holds the
    // entry's own properties.
    selecter.set(manager_id, door + "/open/else_actions", "actions", "say");
    selecter.set(manager_id, door + "/open/else_actions/say", "name", "locked");
    kv::ActionPacketList list = {packet("show_object", {{"name", "door"},
                                                        {"conditions", "have_global_marks"},
                                                        {"conditions_prop_base", door + "/open"},
                                                        {"prop_base", door + "/open"},
                                                        {"property_manager_id", manager_id}})};
    // No mark is set yet, so the condition fails and the else entry is sent in place of the door
    // packet; that counts as dispatched, hence true.
    EXPECT_TRUE(kv::dispatch_custom_actions(list, hall.get()));
    ASSERT_EQ(taken().size(), 1u);
    game->global_marks_.insert("key_found");
    EXPECT_TRUE(kv::dispatch_custom_actions(list, hall.get()));
    EXPECT_EQ(taken(), Lines{"show_object:door"});

    // A packet dispatched, then a later one whose else list is empty: false.
    game->global_marks_.clear();
    selecter.set(manager_id, door + "/open/else_actions", "actions", "");
    // Sending a makes the result true. The door packet then fails its condition and has nothing to
    // run instead, which does not turn the result back to false.
    kv::ActionPacketList two = {packet("show_object", {{"name", "a"}}), list.front()};
    EXPECT_TRUE(kv::dispatch_custom_actions(two, hall.get())) << "an empty else list leaves the result";
}

TEST_F(SceneActions, TheDialogControlKeepsAForcedCursor)
{
    std::vector<std::string> seen;
    // Both listeners write into one list, so the checks cover the order as well: the cursor is set
    // before the control is attached.
    session.dispatcher().add_listener(actions::set_cursor, [&](const logic::BaseAction& action) {
        seen.push_back("cursor " + static_cast<const logic::SetCursorAction&>(action).cursor);
    });
    session.dispatcher().add_listener(actions::attach_control, [&](const logic::BaseAction& action) {
        seen.push_back("control " + std::to_string(static_cast<const logic::AttachControlAction&>(action).layer));
    });
    hall->attach_dialog_control();
    EXPECT_EQ(seen, (Lines{"cursor normal", "control 2"}));
    seen.clear();
    // With the handler's cursor at hand_key, a second attach sends the control again but no
    // set_cursor, so the special cursor stays.
    static_cast<InputHandlerDouble&>(*hall->input_handler()).cursor = "hand_key";
    hall->attach_dialog_control();
    EXPECT_EQ(seen, (Lines{"control 2"}));
}

TEST_F(SceneActions, ChangeableSpotsComeFromThePacketsPropertyTree)
{
    const std::string base = "root/dialogs/d/open";
    const std::string spots = base + "/changeable_spots";
    // The list is split at semicolons, without the blanks around the names, and a name given twice
    // makes one entry.
    selecter.set(manager_id, spots, "image", "portrait; portrait; sky");
    // No value node is written for line, so its replacement comes out as an empty string instead
    // of being left out.
    selecter.set(manager_id, spots, "text", "line");
    selecter.set(manager_id, spots + "/image/portrait", "value", "anna_sad");
    selecter.set(manager_id, spots + "/image/sky", "value", "night");
    const auto packet_with = [&](const Parameters& parameters) { return packet("show_dialog", parameters); };

    // Both prop_base and property_manager_id are needed to find the tree; with either one absent
    // the result is null.
    EXPECT_EQ(kv::build_changeable_spots(*packet_with({{"prop_base", base}})), nullptr);
    EXPECT_EQ(kv::build_changeable_spots(*packet_with({{"property_manager_id", manager_id}})), nullptr);
    const auto built = kv::build_changeable_spots(*packet_with({{"prop_base", base}, {"property_manager_id", manager_id}}));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->images, (std::map<std::string, std::string>{{"portrait", "anna_sad"}, {"sky", "night"}}));
    EXPECT_EQ(built->texts, (std::map<std::string, std::string>{{"line", ""}}));
    EXPECT_TRUE(built->balloons.empty());

    // In the editor a text spot's value is chosen among the skin's texts.
    talvo::kiln::PropertyValueSelecterRegistry* registry = talvo::kiln::PropertyValueSelecterRegistry::create();
    testsupport::ErrorLogCapture log;
    ASSERT_NE(kv::build_changeable_spots(*packet_with({{"prop_base", base}, {"property_manager_id", manager_id}})), nullptr);
    // The cast gives null both for a missing selecter and for one of another type, so this one
    // check covers the two.
    EXPECT_NE(dynamic_cast<talvo::kiln::SkinTextPropertyValueSelecter*>(registry->find(spots + "/text/line", "value")),
              nullptr);
    EXPECT_EQ(registry->find(spots + "/image/sky", "value"), nullptr);
    EXPECT_EQ(log.Text(), "");
    talvo::kiln::PropertyValueSelecterRegistry::destroy();

    // A base with no spots below it gives an object with empty maps, unlike a packet that lacks
    // one of the two keys, which gives null.
    const auto empty =
        kv::build_changeable_spots(*packet_with({{"prop_base", "root/dialogs/none"}, {"property_manager_id", manager_id}}));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->images.empty() && empty->texts.empty() && empty->balloons.empty());
}

} // namespace

} // namespace scene_actions_test
