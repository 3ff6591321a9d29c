/*
 * Builds a small live scene, sends it one action packet at a time and returns what its services
 * and objects logged. SetUp installs process-wide hooks, creates the scene, attaches its game to a
 * session and fills the scene with named objects; TearDown takes this apart again. The services
 * factory, the action parts and the logging objects share one log, which run empties before and
 * after each dispatch.
 */
#pragma once
// A scene in a game held by a session, with services and objects that write
// what the scene's action kinds ask of them into one log.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/logic/ActionExecutor.h"
#include "game/logic/ActionReader.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/PropertyLevels.h"
#include "game/world/scene/KVSceneObjectTesting.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/gui/Skin.h"
#include "support/game/engine/engine_fixture.h"
#include "support/game/world/scene_action_doubles.h"
#include "support/held_session.h"

namespace enginetest {

using talvo::kiln_game::NamedProperties;

// Lets the test reach the scene's mini-game slots.
class TestScene : public kv::KelvaneScene {
public:
    using KelvaneScene::active_mini_game_;
    using KelvaneScene::KelvaneScene;
    using KelvaneScene::stopped_mini_games_;
};

class SceneKindsFixture : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // The configuration is shared by the whole program, so it is cleared here and again in
        // TearDown to keep tests apart.
        talvo::kiln::app_config().clear();
        kv::register_config_switches();
        kv::testing::set_resources_idle_probe([] { return true; });
        kv::set_property_manager_selecter(&selecter);
        kv::set_action_list_reader(&kv::property_action_list_reader());
        // Must be in place before the scene is constructed below. The earlier factory and parts
        // are kept so that TearDown can put them back.
        previous_factory = kv::set_scene_services_factory(&factory);
        previous_parts = kv::set_scene_action_parts(&parts);
        selecter.register_property_manager("hall", "");
        // The scene makes its services as it is made.
        hall = std::make_shared<TestScene>("hall");
        game->add_game_object(hall);
        session.attach_game(game, false);
        // Set directly through the double's opened member, without going through a scene change.
        game->current_scene_ = hall;
        for (const char* name : {"lamp", "key", "ghost_phantom_1", "ghost_phantom_2", "ghost_phantom_3"})
            add(std::make_shared<ActionObject>(name, log()));
        // The count of 3 matches the three ghost_phantom objects added above, while "solo" has a
        // count of 0 and no such objects.
        add(std::make_shared<PhantomOwner>("ghost", log(), 3));
        add(std::make_shared<PhantomOwner>("solo", log(), 0));
        auto box = std::make_shared<ContainerDouble>("box", 0);
        // The box refers to the coin by name; the coin itself is added to the scene as an object
        // of its own.
        box->held = "coin";
        add(box);
        add(std::make_shared<ActionObject>("coin", log()));
    }
    void TearDown() override
    {
        // The game leaves the session while the hooks are still installed; they are removed
        // afterwards.
        session.detach_game();
        kv::set_scene_action_parts(previous_parts);
        kv::set_scene_services_factory(previous_factory);
        kv::set_action_list_reader(nullptr);
        kv::set_property_manager_selecter(nullptr);
        kv::testing::set_resources_idle_probe({});
        talvo::kiln::skin_testing::reset_skins();
        talvo::kiln::app_config().clear();
        EngineFixture::TearDown();
    }

    void add(const std::shared_ptr<logic::BaseSceneObject>& object) { hall->push_back_object(object); }
    Log& log() { return factory.log; }
    // The object of the name as the test made it.
    template <class T = ActionObject>
    std::shared_ptr<T> object(const std::string& name)
    {
        // Gives null both when no object has the name and when it is of another type than T, so a
        // test must ask for the type it added.
        return std::dynamic_pointer_cast<T>(
            std::dynamic_pointer_cast<logic::BaseSceneObject>(kv::find_renderable_object(*hall, name)));
    }
    Log run(const std::shared_ptr<NamedProperties>& made)
    {
        // Drops entries left by SetUp or by direct calls, so the result holds only what this
        // dispatch wrote.
        log().clear();
        kv::dispatch_custom_actions(kv::ActionPackets{made}, hall.get());
        return std::exchange(log(), {});
    }

    ActionServicesFactory factory;
    // Takes a reference from factory, which therefore has to be declared first.
    ActionParts parts{factory.log};
    kv::SceneServicesFactory* previous_factory = nullptr;
    kv::SceneActionParts* previous_parts = nullptr;
    Selecter selecter;
    testsupport::HeldSession session;
    std::shared_ptr<GameDouble> game = std::make_shared<GameDouble>();
    // Left empty until SetUp, because constructing the scene needs the hooks installed there.
    std::shared_ptr<TestScene> hall;
};

} // namespace enginetest
