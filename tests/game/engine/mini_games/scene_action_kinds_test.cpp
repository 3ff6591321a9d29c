// The scene's custom-action kinds, its object events and its dialog, hint
// and skippable-block kinds, over a scene in a game held by a session whose
// services and objects write what they are asked into one log.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/engine/mini_games/BaseMiniGameSceneObject.h"
#include "game/engine/mini_games/BeeRondoMiniGame.h"
#include "game/engine/mini_games/DefaultMiniGame.h"
#include "game/engine/mini_games/FindDifferenciesMiniGame.h"
#include "game/engine/mini_games/InventoryItemLockMiniGame.h"
#include "game/engine/mini_games/MonolithMiniGame.h"
#include "game/engine/mini_games/MoveBlocksMiniGame.h"
#include "game/engine/mini_games/PipesMiniGame.h"
#include "game/engine/mini_games/ShootBatsMiniGame.h"
#include "game/engine/mini_games/ShyupMiniGame.h"
#include "game/engine/mini_games/StarSkyMiniGame.h"
#include "game/engine/mini_games/SwapBlocksMiniGame.h"
#include "game/logic/ActionVocabulary.h"
#include "game/world/common/NotInstalled.h"
#include "support/game/engine/scene_kinds_fixture.h"

namespace scene_action_kinds_test {

namespace {

using namespace enginetest;
namespace actions = talvo::kiln_game::actions;
using SceneKinds = SceneKindsFixture;

// run() sends one packet and gives back the log lines it caused. An empty expected log means the
// packet was ignored without an exception, as happens when a needed parameter is absent or empty.
TEST_F(SceneKinds, EachKindDrivesItsServiceOrObject)
{
    const struct {
        const char* what;
        // An item in a closed container is left alone unless the packet has `container_name`, and
        // even an empty value is enough. An owner named by itself is replaced by its phantoms, so
        // "ghost" becomes three lines, while "solo", which has none, is shown itself.
        std::shared_ptr<NamedProperties> packet;
        // Angles are given in degrees and reach the service in radians, so 180 is logged as
        // 3.141593. In "restore a missing object" only the vase appears, because the lamp is still
        // in the scene.
        Log expected;
    } cases[] = {
        {"show a list, a missing name skipped",
         packet("show_object", {{"name", "lamp; missing ;key"}, {"show_time", "0.5"}}),
         {"show lamp 0.50", "show key 0.50"}},
        {"show without a name", packet("show_object", {{"show_time", "1"}}), {}},
        {"an item of a closed container", packet("show_object", {{"name", "coin"}}), {}},
        {"the container named", packet("show_object", {{"name", "coin"}, {"container_name", ""}}), {"show coin 0.00"}},
        {"a phantom owner shows its phantoms",
         packet("show_object", {{"name", "ghost"}}),
         {"show ghost_phantom_1 0.00", "show ghost_phantom_2 0.00", "show ghost_phantom_3 0.00"}},
        {"an owner without phantoms shows itself", packet("show_object", {{"name", "solo"}}), {"show solo 0.00"}},
        {"hide and remove",
         packet("hide_object", {{"name", "lamp"}, {"hide_time", "1"}, {"remove_on_hide", "true"}}),
         {"hide lamp 1.00 remove"}},
        {"hide a phantom owner",
         packet("hide_object", {{"name", "ghost"}}),
         {"hide ghost_phantom_1 0.00", "hide ghost_phantom_2 0.00", "hide ghost_phantom_3 0.00"}},
        {"animation time",
         packet("set_animation_time", {{"name", "lamp;key"}, {"time", "2"}}),
         {"lamp time 2.00", "key time 2.00"}},
        {"animation time without a time", packet("set_animation_time", {{"name", "lamp"}}), {}},
        {"pause", packet("pause_animation", {{"name", "lamp"}, {"pause", "true"}}), {"lamp pause"}},
        {"resume", packet("pause_animation", {{"name", "lamp"}, {"pause", "false"}}), {"lamp resume"}},
        {"pause needs its flag", packet("pause_animation", {{"name", "lamp"}}), {}},
        {"particles",
         packet("add_particles", {{"obj_name", "lamp"},
                                  {"particles_name", "sparks"},
                                  {"image_id", "spark"},
                                  {"psi", "s.psi"},
                                  {"offset", "3; 4"}}),
         {"lamp particles sparks spark s.psi at 3,4"}},
        {"particles need an offset",
         packet("add_particles",
                {{"obj_name", "lamp"}, {"particles_name", "sparks"}, {"image_id", "spark"}, {"psi", "s.psi"}}),
         {}},
        {"no particles",
         packet("remove_particles", {{"obj_name", "lamp"}, {"particles_name", "sparks"}}),
         {"lamp no particles sparks"}},
        {"zoomed views closed", packet("hide_all_zoomed"), {"zoom hide all"}},
        {"zoom", packet("zoom_object", {{"object", "lamp"}}), {"zoom root/scenes/hall/objects/lamp"}},
        {"zoom needs an object", packet("zoom_object", {{"object", ""}}), {}},
        {"takeable", packet("set_takeable", {{"name", "key"}}), {"key takeable"}},
        {"not takeable", packet("reset_takeable", {{"name", "key"}}), {"key not takeable"}},
        {"state", packet("set_object_state", {{"object_name", "lamp"}, {"state_name", "lit"}}), {"lamp state lit"}},
        {"state needs an object", packet("set_object_state", {{"object_name", ""}, {"state_name", "lit"}}), {}},
        {"drop",
         packet("drop_object", {{"name", "lamp"},
                                {"position", "5; 6"},
                                {"click_enabled", "true"},
                                {"time", "1.5"},
                                {"x_ra", "1"},
                                {"x_rb", "2"},
                                {"y_ra", "3"},
                                {"y_rb", "4"}}),
         {"drop lamp to 5,6 in 1.50 radii 1.00 2.00 3.00 4.00 clickable"}},
        {"drop needs every radius",
         packet("drop_object", {{"name", "lamp"},
                                {"position", "5; 6"},
                                {"click_enabled", "true"},
                                {"time", "1.5"},
                                {"x_ra", "1"},
                                {"x_rb", "2"},
                                {"y_ra", "3"}}),
         {}},
        {"break a drop", packet("break_drop", {{"name", "lamp"}}), {"break drop lamp"}},
        {"rotate at once",
         packet("rotate_object",
                {{"name", "lamp"}, {"angle", "180"}, {"time", "0"}, {"relative", "false"}, {"rotation_center", "1; 2"}}),
         {"rotate lamp to 3.141593 about 1.00,2.00 in 0.00"}},
        {"cursor", packet("set_object_cursor", {{"name", "lamp; box"}, {"cursor", "hand"}}), {"lamp cursor hand"}},
        {"sub-scene", packet("show_sub_scene", {{"name", "cellar"}}), {"sub-scene cellar"}},
        {"enter a block", packet("enter_skipable_block", {{"name", "intro"}, {"time", "2"}}), {"enter intro 2.00"}},
        {"a block needs its time", packet("enter_skipable_block", {{"name", "intro"}}), {}},
        {"leave a block", packet("leave_skipable_block", {{"name", "intro"}}), {"leave intro"}},
        {"close a block", packet("close_skipable_block", {{"name", "intro"}}), {"close intro"}},
        {"skip a block that is not current", packet("skip_block", {{"name", "intro"}}), {}},
        {"skip it by force", packet("skip_block", {{"name", "intro"}, {"forced", "true"}}), {"skip intro"}},
        {"restore a missing object", packet("restore_object", {{"name", "vase; lamp"}}), {"restored hall vase"}},
        {"a trigger", packet("start_trigger", {{"name", "bell"}}), {"trigger made bell"}},
        {"a kind of another listener", packet("set_global_mark", {{"name", "x"}}), {}},
    };
    // The whole log is compared, so an extra line or a changed order fails as much as an absent
    // one.
    for (const auto& c : cases)
        EXPECT_EQ(run(c.packet), c.expected) << c.what;
}

TEST_F(SceneKinds, RelativeRotationsAddTheObjectsAngle)
{
    // The lamp already stands at half a radian, so a relative turn must add to it: 0.5 +
    // 1.5707964, about 2.070796. With `relative` false the given angle would be the target itself.
    object("lamp")->turn = 0.5f;
    EXPECT_EQ(
        run(packet("rotate_object",
                   {{"name", "lamp"}, {"angle", "90"}, {"time", "2"}, {"relative", "true"}, {"rotation_center", "0; 0"}})),
        Log{"rotate lamp to " + std::to_string(0.5f + 1.5707964f) + " about 0.00,0.00 in 2.00"});
}

TEST_F(SceneKinds, ObjectsLeaveAndComeBackByName)
{
    // The removal is only noted, and nothing is logged. The unknown name is skipped and leaves no
    // entry, so one removal is pending.
    EXPECT_EQ(run(packet("remove_object", {{"name", "lamp; missing"}})), Log{});
    ASSERT_EQ(hall->pending_removals().size(), 1u);
    // The update carries out the pending removals. Until then the lamp is still an object of the
    // scene, and code that must not find it has to wait for this step.
    hall->update(0.01f);
    EXPECT_FALSE(kv::find_renderable_object(*hall, "lamp"));
    // The same packet did nothing for the lamp while it was present; now that it has gone, it is
    // made again and can be found by name.
    EXPECT_EQ(run(packet("restore_object", {{"name", "lamp"}})), Log{"restored hall lamp"});
    EXPECT_TRUE(kv::find_renderable_object(*hall, "lamp"));

    run(packet("start_trigger", {{"name", "bell"}}));
    // The first packet made the trigger, and a second with the same name neither makes another nor
    // restarts it through the factory.
    EXPECT_EQ(run(packet("start_trigger", {{"name", "bell"}})), Log{}) << "one trigger of a name";
    // Unlike the lamp, the trigger cannot be found straight after the packet, with no update in
    // between.
    run(packet("stop_trigger", {{"name", "bell"}}));
    EXPECT_FALSE(kv::find_trigger_object(*hall, "bell"));
}

TEST_F(SceneKinds, SoundsGoToTheScenesSoundsAndTheServicesFactory)
{
    // With nothing to receive it the packet is dropped; a scene need not have sounds for its
    // actions to run.
    EXPECT_EQ(run(packet("enable_sound_group", {{"name", "birds"}, {"enable", "true"}})), Log{})
        << "a scene without a sounds object";
    add(std::make_shared<SoundsObject>(log()));
    EXPECT_EQ(run(packet("enable_sound_group", {{"name", "birds"}, {"enable", "false"}})), Log{"group birds off"});
    EXPECT_EQ(run(packet("set_sound_group_volume", {{"name", "birds"}, {"volume", "0.5"}, {"time", "2"}})),
              Log{"group birds volume 0.50 in 2.00"});
    // The volume needs its time as well. Without one the packet is ignored, not carried out at
    // once.
    EXPECT_EQ(run(packet("set_sound_group_volume", {{"name", "birds"}, {"volume", "0.5"}})), Log{});
    run(packet("play_sound", {{"name", "bell"}}));
    run(packet("play_sound", {{"name", ""}}));
    // Single sounds do not go to the sounds object but to the factory, with the scene's name
    // before the sound's. The empty name made none, so one entry is left.
    EXPECT_EQ(factory.sounds, std::vector<std::string>{"hall bell"});
}

TEST_F(SceneKinds, ClicksRunTheStatesActionsAndTakesTheTakeActions)
{
    std::vector<std::string> sent;
    // This listener stands beside the scene's own, so each packet is both noted here and carried
    // out. The cast holds because the actions sent under this kind are ActionPackets. The listener
    // refers to the local list, so it must not be called after the test body ends.
    session.dispatcher().add_listener(actions::custom_action, [&](const logic::BaseAction& action) {
        sent.push_back(static_cast<const kv::ActionPacket&>(action).packet.name());
    });
    const auto lamp = object("lamp");
    // The lamp has no actions yet, and a click then sends nothing, not an empty packet.
    session.dispatcher().dispatch(logic::ObjectAction(actions::click_material_object, lamp));
    EXPECT_EQ(sent, std::vector<std::string>{}) << "no actions in the current state";
    lamp->actions.push_back(packet("hide_all_zoomed"));
    // Two separate lists: `actions` is run by a click and `on_take` by taking the object.
    // Different kinds are put in them so the results can be told apart.
    lamp->on_take.push_back(packet("close_skipable_block", {{"name", "x"}}));
    session.dispatcher().dispatch(logic::ObjectAction(actions::click_material_object, lamp));
    session.dispatcher().dispatch(logic::ObjectAction(actions::take_object, lamp));
    // One packet for each event. A click that also ran the take list, or a take that ran the click
    // list, would give more than two.
    EXPECT_EQ(sent, (std::vector<std::string>{"hide_all_zoomed", "close_skipable_block"}));
    // The packets were also carried out, by the same handlers that serve packets sent directly.
    EXPECT_EQ(log(), (Log{"zoom hide all", "close x"}));
}

TEST_F(SceneKinds, StoredListsRunByNameAndAsGroups)
{
    // A stored list is a node whose `actions` attribute names its entries, and each entry's
    // parameters are in a child node of that name. The entry's name is at the same time the kind
    // of action to run.
    selecter.set("hall", "root/groups", "actions", "close_skipable_block");
    selecter.set("hall", "root/groups/close_skipable_block", "name", "outro");
    // The group carries all it needs to find its entries: their names, the base path and the id of
    // the settings to read. It does not have to belong to the scene's own node.
    EXPECT_EQ(run(packet("actions_group", {{"actions_group_actions", "close_skipable_block"},
                                           {"actions_group_prop_base", "root/groups"},
                                           {"property_manager_id", "hall"}})),
              Log{"close outro"});
    // With no names listed nothing is run, even though the base path still has an entry below it.
    EXPECT_EQ(run(packet("actions_group", {{"actions_group_actions", ""},
                                           {"actions_group_prop_base", "root/groups"},
                                           {"property_manager_id", "hall"}})),
              Log{});
    selecter.set("hall", "root/scenes/hall/stored_actions/finale", "actions", "leave_skipable_block");
    selecter.set("hall", "root/scenes/hall/stored_actions/finale/leave_skipable_block", "name", "intro");
    // `execute` needs only a name: it looks under the `stored_actions` of the current scene and
    // runs what it finds as a group.
    EXPECT_EQ(run(packet("execute", {{"name", "finale"}})), Log{"leave intro"});
}

TEST_F(SceneKinds, MiniGamesStartOnceAndResumeFromTheStoppedOnes)
{
    auto pipes = std::make_shared<MiniGameObject>("pipes");
    // Placed straight into the stopped games, as if it had been left unfinished earlier; the key
    // is the name a later start asks for.
    hall->stopped_mini_games_["pipes"] = pipes;
    run(packet("start_mini_game", {{"type", "pipes"}, {"name", "pipes"}}));
    // The very same object comes back, with its progress, and no new game of that type is made.
    EXPECT_EQ(hall->active_mini_game(), pipes);
    EXPECT_EQ(hall->active_mini_game_name(), "pipes");
    EXPECT_FALSE(pipes->leaving) << "left without completing: the leaving flag is cleared";
    // It is moved, not copied, out of the stopped ones, so a game is either active or stopped.
    EXPECT_TRUE(hall->stopped_mini_games().empty());
    EXPECT_EQ(pipes->scene(), hall.get());

    // Ignored while one is active.
    run(packet("start_mini_game", {{"type", "stars"}, {"name", "stars"}}));
    EXPECT_EQ(hall->active_mini_game(), pipes);

    // Skipping its block completes it.
    run(packet("skip_block", {{"name", "mini_game_other"}, {"forced", "true"}}));
    // A game's block is called "mini_game_" followed by the game's name. The forced skip of
    // another name must not touch this one.
    EXPECT_FALSE(pipes->completed);
    run(packet("skip_block", {{"name", "mini_game_pipes"}, {"forced", "true"}}));
    // The name now matches, "mini_game_" and "pipes", and the skip completes the active game
    // without any play.
    EXPECT_TRUE(pipes->completed);
}

using MiniGamePtr = std::shared_ptr<logic::BaseSceneObject>;

template <class T>
bool is_a(const MiniGamePtr& object)
{
    // A plain function for each class, so the table below can hold the test for a kind as a
    // function pointer.
    return std::dynamic_pointer_cast<T>(object) != nullptr;
}

// The kinds' controls draw their fading snapshots into memory.
class MiniGameKindActions : public SceneKindsFixture {
protected:
    void SetUp() override
    {
        SceneKindsFixture::SetUp();
        Kiln::InstallGraphicsParts();
        // Set after the installation so that it replaces the render target installed there. The
        // pictures live in memory and the test needs no graphics device.
        Kiln::GetGraphicsParts().makeRenderTarget = [](int width, int height) {
            auto image = std::make_shared<Kiln::MemoryImage>();
            image->Create(width, height);
            return std::shared_ptr<Kiln::Image>(image);
        };
    }
    void TearDown() override
    {
        SceneKindsFixture::TearDown();
        // The parts are global, so they are emptied for the tests that follow. This comes after
        // the base class has finished, so whatever it drops goes while the parts are still in
        // place.
        Kiln::GetGraphicsParts() = {};
    }
};

// Every kind through the handler, with the program's classes: a framework
// game (and the placeholder of an unknown kind) becomes the active game,
// which holds off other starts until it has gone; a stand-alone game only
// joins the scene, holds off nothing and leaves it by itself.
TEST_F(MiniGameKindActions, EachTakesTheRoadOfItsFamily)
{
    const struct {
        const char* kind;
        // Looks at the class of the object, since the name alone would not show whether the right
        // one was made. For the unknown kind this is the placeholder's class.
        bool (*is_its_class)(const MiniGamePtr&);
        // Chooses which of the two sets of checks the loop below applies.
        bool framework;
        // A stand-alone game with nothing to play here (no differences,
        // phases or bats) ends in its first updates; the pipes wait for
        // their resources and the star sky's fade-out runs on the screen.
        bool ends_unplayed;
    } kinds[] = {
        {"find_differencies", &is_a<kv::FindDifferenciesMiniGameSceneObject>, false, true},
        {"pipes", &is_a<kv::PipesMiniGameSceneObject>, false, false},
        {"star_sky", &is_a<kv::StarSkyMiniGameSceneObject>, false, false},
        {"shoot_bats", &is_a<kv::ShootBatsMiniGameSceneObject>, false, true},
        {"monolith_plate", &is_a<kv::MonolithMiniGameSceneObject>, false, true},
        {"shyup", &is_a<kv::ShyupMiniGameSceneObject>, true, false},
        {"bee_rondo", &is_a<kv::BeeRondoMiniGameSceneObject>, true, false},
        {"swap_blocks", &is_a<kv::SwapBlocksMiniGameSceneObject>, true, false},
        {"move_blocks", &is_a<kv::MoveBlocksMiniGameSceneObject>, true, false},
        {"inventory_item_lock", &is_a<kv::InventoryItemLockMiniGameSceneObject>, true, false},
        {"no_such_kind", &is_a<kv::DefaultMiniGameSceneObject>, true, false},
    };
    using Ptr = MiniGamePtr;
    // The list holds shared pointers, so an object that leaves the scene stays alive while it is
    // held and its address cannot be taken by a new one. Comparing two lists by pointer is
    // therefore reliable.
    const auto objects = [&] {
        std::vector<Ptr> all;
        for (std::size_t i = 0; i < hall->object_count(); ++i)
            all.push_back(hall->object_at(i));
        return all;
    };
    const auto added_since = [&](const std::vector<Ptr>& before) {
        std::vector<Ptr> added;
        for (const Ptr& o : objects())
            if (std::find(before.begin(), before.end(), o) == before.end())
                added.push_back(o);
        return added;
    };
    // Filled in the loop and checked after it, by which time some of these games have left the
    // scene; the pointer keeps them alive for the question.
    std::vector<std::pair<Ptr, bool>> stand_alone;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        const std::string name = std::string(k.kind) + "_1";
        const std::vector<Ptr> before = objects();
        EXPECT_NO_THROW(run(packet("start_mini_game", {{"type", k.kind}, {"name", name}})));
        std::vector<Ptr> made;
        // Only objects of the expected class are counted, so anything else that joined in the same
        // step is passed over.
        for (const Ptr& o : added_since(before))
            if (k.is_its_class(o))
                made.push_back(o);
        // Stops here on any other number, because front() below needs an element.
        ASSERT_EQ(made.size(), 1u) << "the game of its kind joins the scene";
        const Ptr game = made.front();
        EXPECT_EQ(game->scene(), hall.get());
        if (!k.framework) {
            EXPECT_EQ(hall->active_mini_game(), nullptr) << "a stand-alone game is never the active one";
            stand_alone.emplace_back(game, k.ends_unplayed);
            // The game is left in the scene on purpose. The kinds that follow must still start,
            // which shows that it holds nothing off.
            continue;
        }
        // The framework kinds come after the stand-alone ones in the table, so this start succeeds
        // with stand-alone games still in the scene.
        ASSERT_EQ(hall->active_mini_game(), game);
        EXPECT_EQ(hall->active_mini_game_name(), name);
        // Another start waits until the active game has gone.
        const std::vector<Ptr> held = objects();
        run(packet("start_mini_game", {{"type", "monolith_plate"}, {"name", "held_off"}}));
        // The same objects in the same order: the refused start added nothing, not even a
        // stand-alone game, which would not have become the active one itself.
        EXPECT_EQ(objects(), held);
        // Completed, it leaves once its snapshot has faded out (the screen
        // would update that snapshot).
        auto& framework_game = dynamic_cast<kv::BaseMiniGameSceneObject&>(*game);
        // Completing does not remove the game at once; it stays active until its fade is over.
        framework_game.set_complete(true);
        // At most 20 steps of 0.1, two seconds in all, so a game that does not leave fails the
        // check below and does not hang the test.
        for (int frame = 0; frame < 20 && hall->active_mini_game(); ++frame) {
            // There may be no snapshot yet, or no longer, so it is asked for anew in each step. It
            // is moved before the scene, which can then see the finished fade in the same step.
            if (const auto& snapshot = framework_game.fade_control())
                snapshot->on_update(0.1f);
            hall->on_update(0.1f);
        }
        // This is also needed for the next kind: with a game still active its start would be
        // ignored.
        EXPECT_EQ(hall->active_mini_game(), nullptr);
        EXPECT_EQ(game->scene(), nullptr);
        EXPECT_TRUE(hall->stopped_mini_games().empty()) << "a completed game is not kept";
    }
    // The stand-alone games ended by themselves or play on.
    hall->on_update(0.01f);
    // The stand-alone games have also had the updates from the framework games' loops above, so
    // they have had more than these two short ones to end in.
    hall->on_update(0.01f);
    // A null scene means the game has left. The comparison works in both directions: a game that
    // should play on must still be there.
    for (const auto& [game, ends_unplayed] : stand_alone)
        EXPECT_EQ(game->scene() == nullptr, ends_unplayed) << typeid(*game).name();
}

// The dialog kinds.

TEST_F(SceneKinds, HintsFollowTheirPolicyTowardsTheCurrentDialog)
{
    // Hints use a dialog of the common scene even when another scene is current, and the name in
    // the packet becomes the text.
    const std::string hint = "hint root/scenes/common_scene/dialogs/text_hint_dialog in common_scene text tip";
    const std::string story = "root/scenes/hall/dialogs/story";
    const struct {
        const char* policy;
        // The path of the dialog on show, or empty for none. "Same" in the third policy means that
        // this is the hint dialog itself.
        std::string current;
        // Says whether the dialog on show can be brought to its end. When it cannot, the request
        // is still made but the hint is given up.
        bool skippable;
        // "push_back" puts the hint behind the story. "skip_current" asks the story to end and
        // adds the hint only if it could. "skip_current_if_same" does so only over another hint,
        // and over the story does nothing. An unknown policy acts like "ignore".
        Log expected;
    } cases[] = {
        {"", "", false, {hint}},
        {"ignore", story, true, {}},
        {"unknown", story, true, {}},
        {"push_back", story, false, {hint}},
        {"skip_current", story, true, {"skip to end", hint}},
        {"skip_current", story, false, {"skip to end"}},
        {"skip_current_if_same", story, true, {}},
        {"skip_current_if_same", "root/scenes/common_scene/dialogs/text_hint_dialog", true, {"skip to end", hint}},
        {"skip_current_if_same", "root/scenes/common_scene/dialogs/text_hint_dialog", false, {"skip to end"}},
    };
    for (const auto& c : cases) {
        // Both values are set for each case, as a hint pushed by an earlier case is left as the
        // current dialog.
        factory.dialogs->current = c.current;
        factory.dialogs->skippable = c.skippable;
        Parameters parameters = {{"name", "tip"}};
        // An empty policy stands for a packet without the parameter, not for one with an empty
        // value.
        if (*c.policy)
            parameters.emplace_back("other_dialog_policy", c.policy);
        EXPECT_EQ(run(packet("set_hint", parameters)), c.expected) << c.policy << " over " << c.current;
    }
    // With no dialog in the way, the empty name is the only reason left for nothing to be shown.
    factory.dialogs->current.clear();
    EXPECT_EQ(run(packet("set_hint", {{"name", ""}})), Log{});
}

TEST_F(SceneKinds, RandomHintsDrawAmongTheKeysBeforeTheFirstGap)
{
    // hint_4 is absent on purpose: counting stops at the gap, so the draw is among three keys and
    // hint_5 is out of reach.
    core_test::write_file("texts.xml", "<root><hints hint_1=\"a\" hint_2=\"b\" hint_3=\"c\" hint_5=\"e\"/></root>");
    core_test::write_file("properties.xml", "<root/>");
    talvo::kiln::set_language_properties_path("properties.xml");
    talvo::kiln::set_language_texts_path("texts.xml");
    talvo::kiln::create_main_skin(nullptr);

    std::set<std::string> drawn;
    // If hint_5 took part with an equal chance, 40 draws would miss it about once in 100,000 runs,
    // (3/4) to the power of 40.
    for (int i = 0; i < 40; ++i) {
        const Log lines = run(packet("random_hint", {{"text_key_base", "root/hints"}}));
        ASSERT_EQ(lines.size(), 1u);
        // The key is the last word of the logged line, so it is cut off after the last space; the
        // keys here have no spaces.
        drawn.insert(lines[0].substr(lines[0].rfind(' ') + 1));
        // The hint just drawn is now the current dialog and would make the next packet do nothing.
        factory.dialogs->current.clear();
    }
    for (const std::string& key : drawn)
        EXPECT_TRUE(key == "root/hints/@hint_1" || key == "root/hints/@hint_2" || key == "root/hints/@hint_3") << key;

    factory.dialogs->current = "root/scenes/hall/dialogs/story";
    EXPECT_EQ(run(packet("random_hint", {{"text_key_base", "root/hints"}})), Log{}) << "never queued behind a dialog";
}

TEST_F(SceneKinds, DialogsArePushedWithTheirPathsSpotsAndPages)
{
    const Log story = {"dialog root/scenes/hall/dialogs/story in hall"};
    EXPECT_EQ(run(packet("show_dialog", {{"name", "story"}})), story);
    // The path on show is compared with the wanted one, and an equal one is not pushed a second
    // time.
    EXPECT_EQ(run(packet("show_dialog", {{"name", "story"}})), Log{}) << "the same dialog is showing";
    ASSERT_EQ(factory.dialogs->pushed.size(), 1u);
    EXPECT_EQ(factory.dialogs->pushed[0].scene.lock(), hall) << "page actions go to the current scene";
    // The name is the same but the path is that of the common scene, so it counts as another
    // dialog and is pushed.
    EXPECT_EQ(run(packet("show_dialog", {{"name", "story"}, {"common", "true"}})),
              Log{"dialog root/scenes/common_scene/dialogs/story in common_scene"});
    // The item's name fills two places: the text key root/inventory_item_dialog/@apple and the
    // picture inventory/apple.
    EXPECT_EQ(run(packet("show_inventory_item_dialog", {{"inventory_item", "apple"}, {"common", "false"}})),
              Log{"dialog root/scenes/hall/dialogs/inventory_item_dialog in hall item apple"
                  " text text=root/inventory_item_dialog/@apple image image=inventory/apple"});
    // Without `common` an item dialog is taken from the common scene, while `show_dialog` without
    // it uses the current one. The two defaults must not be made the same.
    EXPECT_EQ(run(packet("show_inventory_item_dialog", {{"inventory_item", "apple"}})),
              Log{"dialog root/scenes/common_scene/dialogs/inventory_item_dialog in common_scene item apple"
                  " text text=root/inventory_item_dialog/@apple image image=inventory/apple"});
    EXPECT_EQ(run(packet("show_game_info_dialog", {{"text_key", "root/info/@one"}})),
              Log{"dialog root/scenes/common_scene/dialogs/game_info_dialog in common_scene text text=root/info/@one"});
    EXPECT_EQ(run(packet("current_dialog_next_page")), Log{"next page"});
    factory.dialogs->current.clear();
    // With no dialog on show there is no page to turn, and the packet is ignored.
    EXPECT_EQ(run(packet("current_dialog_next_page")), Log{});
}

TEST_F(SceneKinds, ServicesWithoutTheirOperationsFailLoudly)
{
    // A scene made with the plain doubles of the scene's own tests, whose
    // services lack the operations.
    auto cellar = std::make_shared<kv::KelvaneScene>();
    {
        // These services are in force only inside this block. The scene made here keeps them, and
        // that is why the packets sent to it below fail.
        InstalledServices plain;
        cellar = std::make_shared<kv::KelvaneScene>("cellar");
    }
    game->add_game_object(cellar);
    // The jar has to exist: an unknown name is skipped before a service is asked, and nothing
    // would be thrown.
    cellar->push_back_object(std::make_shared<ActionObject>("jar", log()));
    // An operation a service does not have ends in an exception that reaches the sender. This
    // differs from an incomplete packet, which is ignored silently.
    EXPECT_THROW(run(packet("show_object", {{"name", "jar"}})), kv::NotInstalled);
    EXPECT_THROW(run(packet("hide_all_zoomed")), kv::NotInstalled);
    // Takes the cellar out again, so the last two packets are not answered by its services.
    game->remove_game_object(cellar.get());
    // Making triggers and restoring objects go through these parts and not through the scene's
    // services. Without them the packets must throw as well.
    kv::set_scene_action_parts(nullptr);
    EXPECT_THROW(run(packet("start_trigger", {{"name", "bell"}})), kv::NotInstalled);
    EXPECT_THROW(run(packet("restore_object", {{"name", "vase"}})), kv::NotInstalled);
}

} // namespace

} // namespace scene_action_kinds_test
