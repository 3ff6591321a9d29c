// The engine-wide accessors, lookups, use predicates and property levels,
// over doubles of the engine classes.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "game/logic/ConfigSwitches.h"
#include "game/logic/ConfigSwitchesTesting.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/GameResources.h"
#include "game/logic/PropertyLevels.h"
#include "studio/kiln/ConfigStore.h"
#include "support/game/logic/engine_doubles.h"
#include "support/game/logic/logic_doubles.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

// The logic's tests link no scene world: a scene's resources object stands
// in as a plain scene object.
namespace talvo::kiln_game::kv_engine {
// Lives in the engine's own namespace so that kv::SceneResourcesObject is a complete type that
// ResourceHoldersFollowTheOwners can create with make_shared. Saving and loading do nothing,
// because the tests only compare its pointer.
class SceneResourcesObject : public logic::BaseSceneObject {
public:
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
};
} // namespace talvo::kiln_game::kv_engine

namespace engine_access_test {

namespace {

using namespace enginetest;

class AppChainTest : public apptest::AppFixture {};

// The chain runs from the application through the screen system, the session and the game to the
// current scene. The test adds one link at a time and asks the accessors after each step, so each
// null answer belongs to the link still absent at that point.
TEST_F(AppChainTest, EveryMissingLinkGivesNullOrEmpty)
{
    EXPECT_EQ(kv::app_screen_system(), nullptr);
    EXPECT_EQ(kv::app_game(), nullptr);
    EXPECT_EQ(kv::app_current_scene(), nullptr);
    EXPECT_FALSE(kv::is_wide_screen());
    {
        // The inner scope destroys this application before the next one is constructed, so two
        // application doubles are never alive together.
        apptest::TestApp plain; // not a game application
        EXPECT_EQ(kv::app_screen_system(), nullptr);
        EXPECT_EQ(kv::app_game(), nullptr);
    }
    ScreenSystem screens;
    {
        OtherGameApp other; // a game application, not the engine's
        other.screens = &screens;
        // The screen system is found through any game application that has one, not just the
        // engine's.
        EXPECT_EQ(kv::app_screen_system(), &screens);
        EXPECT_EQ(kv::app_game(), nullptr);
        EXPECT_EQ(kv::app_current_scene(), nullptr);
    }
    EngineApp app;
    EXPECT_EQ(kv::app_screen_system(), nullptr);
    EXPECT_EQ(kv::app_game(), nullptr);
    app.screens = &screens;
    EXPECT_EQ(kv::app_game(), nullptr); // no session
    auto session = std::make_shared<Session>();
    screens.held = session;
    EXPECT_EQ(kv::app_game(), nullptr); // a session without a game
    EXPECT_EQ(kv::app_current_scene(), nullptr);
    auto game = std::make_shared<Game>();
    session->hold(game);
    EXPECT_EQ(kv::app_game(), game.get());
    EXPECT_EQ(kv::app_current_scene(), nullptr); // no current scene
    game->scene = std::make_shared<Scene>("hall");
    EXPECT_EQ(kv::app_current_scene(), game->scene);
    // The earlier game is still alive through the local pointer and still has its scene, so the
    // null below comes from the class of the game now held.
    session->hold(std::make_shared<logictest::TestGame>()); // not the engine's game
    EXPECT_EQ(kv::app_game(), nullptr);
}

// A null screen system, one without a session and one holding a session of another class all give
// the same null, so a caller can pass on whatever app_screen_system returned.
TEST_F(AppChainTest, TheSessionIsTheEnginesOnlyWhenItsClassSaysSo)
{
    ScreenSystem screens;
    EXPECT_EQ(kv::kelvane_session(nullptr), nullptr);
    EXPECT_EQ(kv::kelvane_session(&screens), nullptr);
    screens.held = std::make_shared<PlainSession>();
    EXPECT_EQ(kv::kelvane_session(&screens), nullptr);
    auto session = std::make_shared<Session>();
    screens.held = session;
    EXPECT_EQ(kv::kelvane_session(&screens), session);
}

// The two kinds of accessor fail differently: a missing link on the way to scene resources gives
// null, while one on the way to game resources throws std::logic_error.
TEST(EngineAccess, ResourceHoldersFollowTheOwners)
{
    auto session = std::make_shared<Session>();
    auto game = std::make_shared<Game>();
    auto scene = std::make_shared<Scene>("hall");
    auto object = scene->add(std::make_shared<PlainSceneObject>());
    PlainSceneObject free_object;

    // Three different gaps give null here: a game without a current scene, an object outside any
    // scene, and an object whose scene has no resources yet.
    EXPECT_EQ(kv::current_scene_resources(game.get()), nullptr);
    EXPECT_EQ(kv::object_scene_resources(&free_object), nullptr);
    EXPECT_EQ(kv::object_scene_resources(object.get()), nullptr);
    scene->resources = std::make_shared<kv::SceneResourcesObject>();
    // This makes the scene current but does not make the game its owner. The object's route to the
    // game resources therefore still throws until game->add(scene).
    game->scene = scene;
    EXPECT_EQ(kv::scene_resources(scene.get()), scene->resources);
    EXPECT_EQ(kv::object_scene_resources(object.get()), scene->resources);
    EXPECT_EQ(kv::current_scene_resources(game.get()), scene->resources);

    // The game chain must reach a session.
    EXPECT_THROW(kv::object_game_resources(&free_object), std::logic_error);
    EXPECT_THROW(kv::object_game_resources(object.get()), std::logic_error);
    game->add(scene);
    // The scene now has its game, but the game is in no session yet, so the last link is the one
    // that fails.
    EXPECT_THROW(kv::scene_game_resources(*scene), std::logic_error);
    session->hold(game);
    auto resources = std::make_shared<talvo::kiln_game::GameResources>("data", "data", "fonts", "gui", "sounds");
    session->set_resources(resources);
    // With the chain complete, the game, its scene and the object in that scene all lead to the
    // one resources object set on the session.
    EXPECT_EQ(kv::game_resources(*game), resources);
    EXPECT_EQ(kv::scene_game_resources(*scene), resources);
    EXPECT_EQ(kv::object_game_resources(object.get()), resources);
    EXPECT_EQ(kv::shared_object_game_resources(object), resources);
}

TEST(EngineAccess, LookupsTestTheKindAndTheExactName)
{
    Scene scene("hall");
    scene.add(std::make_shared<PlainSceneObject>());
    // Two objects share the name "vase". The lookup for takeables must pass over the plain
    // renderable that was added first, so a matching name alone is not enough.
    auto plain = scene.add(std::make_shared<RenderableObject>("vase"));
    auto takeable = scene.add(std::make_shared<TakeableObject>("vase"));
    auto fader = scene.add(std::make_shared<FaderObject>("container/fader"));
    auto chest = scene.add(std::make_shared<ContainerObject>("chest"));

    EXPECT_EQ(kv::find_renderable_object(scene, "vase").get(), plain.get());
    EXPECT_EQ(kv::find_named_scene_object<TakeableObject>(scene, "vase"), takeable);
    // Names are compared character by character: a different case or a trailing space finds
    // nothing, and neither does an empty name.
    EXPECT_EQ(kv::find_renderable_object(scene, "Vase"), nullptr);
    EXPECT_EQ(kv::find_renderable_object(scene, "vase "), nullptr);
    EXPECT_EQ(kv::find_renderable_object(scene, ""), nullptr);
    EXPECT_EQ(kv::find_container_object(scene, "chest").get(), chest.get());
    EXPECT_EQ(kv::find_container_object(scene, "vase"), nullptr); // not a container
    EXPECT_EQ(kv::find_default_container_fader(scene).get(), fader.get());
    // This lookup goes by class alone and accepts a derived one: the takeable counts as a
    // MaterialObject, while the plain renderable added before it does not.
    EXPECT_EQ(kv::find_scene_object_of<MaterialObject>(scene), takeable);
    EXPECT_EQ(kv::find_scene_object_of<FaderObject>(Scene("empty")), nullptr);

    Game game;
    EXPECT_EQ(kv::find_hint_game_object(game), nullptr);
    game.add(std::make_shared<GameObject>());
    auto tasks = std::make_shared<TasksObject>();
    auto hint = std::make_shared<HintObject>();
    game.add(tasks);
    game.add(hint);
    // A second hint object shows that the first one added wins.
    game.add(std::make_shared<HintObject>());
    EXPECT_EQ(kv::find_hint_game_object(game).get(), hint.get());
    EXPECT_EQ(kv::find_tasks_game_object(game).get(), tasks.get());
}

TEST(EngineAccess, TheOrderedLookupSkipsDestroyedObjects)
{
    // The ordered list does not keep its objects alive. An entry can outlive its object, so the
    // lookup has to step over entries whose object is gone.
    Scene scene("hall");
    auto low = std::make_shared<RenderableObject>("lamp");
    auto high = std::make_shared<RenderableObject>("lamp");
    {
        auto gone = std::make_shared<RenderableObject>("lamp");
        scene.ordered = {gone, low, high};
    }
    // The object in the first entry died with the inner scope, so the search goes on to the
    // second.
    EXPECT_EQ(kv::find_ordered_object(scene, "lamp").get(), low.get());
    low.reset();
    // The local pointer was the last owner of the second object, so resetting it leaves only the
    // third entry usable.
    EXPECT_EQ(kv::find_ordered_object(scene, "lamp").get(), high.get());
    EXPECT_EQ(kv::find_ordered_object(scene, "Lamp"), nullptr);
}

// A container is open when the scene has a fader, the fader is visible, and its open field names a
// container in that scene. Each step below breaks one of these conditions and expects null.
TEST(EngineAccess, TheOpenContainerNeedsAShownFaderThatNamesIt)
{
    Scene scene("hall");
    EXPECT_EQ(kv::open_container(scene), nullptr);
    auto fader = scene.add(std::make_shared<FaderObject>("container/fader"));
    auto chest = scene.add(std::make_shared<ContainerObject>("chest"));
    chest->items = {"key"};
    fader->open = "chest";
    fader->is_visible = false;
    EXPECT_EQ(kv::open_container(scene), nullptr);
    fader->is_visible = true;
    fader->open = "";
    EXPECT_EQ(kv::open_container(scene), nullptr);
    fader->open = "box";
    EXPECT_EQ(kv::open_container(scene), nullptr);
    fader->open = "chest";
    const auto open = kv::open_container(scene);
    EXPECT_EQ(open.get(), chest.get());

    // With no container open there is nothing to restrict, so every name passes. With the chest
    // open only its own items do: "key" is listed, "coin" is not.
    EXPECT_TRUE(kv::in_open_container(nullptr, "anything"));
    EXPECT_TRUE(kv::in_open_container(open, "key"));
    EXPECT_FALSE(kv::in_open_container(open, "coin"));
}

TEST(EngineAccess, UsePredicates)
{
    Scene scene("hall");
    auto below = std::make_shared<RenderableObject>("below");
    auto above = std::make_shared<RenderableObject>("above");
    // Only this object gets a layer of its own; the other keeps the default. The difference shows
    // once a mini game is set: it blocks the default layer and leaves layer 2 reachable.
    above->layer = 2;
    EXPECT_TRUE(kv::object_reachable(scene, below));
    EXPECT_TRUE(kv::object_reachable(scene, above));
    scene.mini_game = std::make_shared<PlainSceneObject>();
    EXPECT_FALSE(kv::object_reachable(scene, below));
    EXPECT_TRUE(kv::object_reachable(scene, above));

    auto fader = std::make_shared<FaderObject>("container/fader");
    fader->deep = 10;
    RenderableObject object("x");
    object.deep = 10;
    EXPECT_TRUE(kv::above_container_fader(nullptr, &object));
    // Both levels are 10, yet the object passes, because a fader without a renderable blocks
    // nothing. Once it has one, level 10 fails and 11 passes, so the comparison is strict.
    EXPECT_TRUE(kv::above_container_fader(fader, &object)); // the fader is not shown
    fader->renderable_ = std::make_shared<DrawnRenderable>();
    EXPECT_FALSE(kv::above_container_fader(fader, &object)); // equal levels count as below
    object.deep = 11;
    EXPECT_TRUE(kv::above_container_fader(fader, &object));
}

// Keeps property managers in memory and logs each load, so a test can tell a repeated request from
// a repeated load without reading any XML.
class SelecterDouble : public kv::PropertyManagerSelecterFace {
public:
    talvo::properties::PropertyManager* find_property_manager(const std::string& id) override
    {
        auto it = managers.find(id);
        return it == managers.end() ? nullptr : it->second.get();
    }
    void register_property_manager(const std::string& id, const std::string& path) override
    {
        // An empty path plays the part of a failing load. It throws before anything is logged or
        // stored, so a failed id stays unknown.
        if (path.empty())
            throw std::runtime_error("cannot load");
        loads.push_back(id + " " + path);
        managers[id] = std::make_unique<talvo::properties::PropertyManager>();
    }
    void unregister_property_manager(const std::string& id) override
    {
        // Cached holders were built with a raw pointer to the manager, so they are dropped before
        // it.
        holders.erase(id);
        managers.erase(id);
    }
    std::shared_ptr<talvo::properties::PropertyHolder> holder(const std::string& path, const std::string& id) override
    {
        talvo::properties::PropertyManager* manager = find_property_manager(id);
        if (!manager)
            return nullptr;
        // Indexing creates an empty slot on the first request, which is then filled. Later
        // requests for the same id and path share that holder.
        auto& cached = holders[id][path];
        if (!cached)
            cached = std::make_shared<talvo::properties::PropertyHolder>(manager, path);
        return cached;
    }

    // Declared before the holders so that it is destroyed after them, since members are destroyed
    // in reverse order and the holders point into these managers.
    std::map<std::string, std::unique_ptr<talvo::properties::PropertyManager>> managers;
    std::map<std::string, std::map<std::string, std::shared_ptr<talvo::properties::PropertyHolder>>> holders;
    std::vector<std::string> loads;
};

// Records the calls without checking anything. The managers are kept as bare addresses, for
// comparison only.
class ChecksDouble : public kv::DesignModeLevelChecks {
public:
    void watch(talvo::properties::PropertyManager& manager) override { watched.push_back(&manager); }
    void check_actions(const std::string& id) override { checked.push_back(id); }
    std::vector<talvo::properties::PropertyManager*> watched;
    std::vector<std::string> checked;
};

class PropertyLevelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        talvo::kiln::app_config().clear();
        kv::config_switches_testing::reset();
        kv::register_config_switches();
    }
    void TearDown() override
    {
        // The setters were given the addresses of this fixture's members, so both are cleared
        // before those members are destroyed.
        kv::set_property_manager_selecter(nullptr);
        kv::set_design_mode_level_checks(nullptr);
        kv::config_switches_testing::reset();
        talvo::kiln::app_config().clear();
    }
    // Writes the switch first and syncs afterwards; tests call it before loading the level that
    // should see the mode.
    void design_mode(bool on)
    {
        talvo::kiln::app_config().set_value("debug/@design_mode", on);
        talvo::kiln::app_config().sync_values();
    }
    SelecterDouble selecter;
    ChecksDouble checks;
};

TEST_F(PropertyLevelsTest, ALevelLoadsOnceUntilItIsUnloaded)
{
    kv::ensure_property_level_loaded("hall", "xml/levels/hall.xml"); // no selecter: nothing happens
    kv::unload_property_level("hall");
    kv::set_property_manager_selecter(&selecter);
    design_mode(false);
    kv::ensure_property_level_loaded("hall", "xml/levels/hall.xml");
    kv::ensure_property_level_loaded("hall", "xml/levels/hall.xml");
    // Two requests made one load, because the second found the manager already there. Unloading
    // removes it, so the next request loads again and the log grows to two.
    EXPECT_EQ(selecter.loads, std::vector<std::string>{"hall xml/levels/hall.xml"});
    kv::unload_property_level("hall");
    EXPECT_EQ(selecter.find_property_manager("hall"), nullptr);
    kv::ensure_property_level_loaded("hall", "xml/levels/hall.xml");
    EXPECT_EQ(selecter.loads.size(), 2u);
    EXPECT_THROW(kv::ensure_property_level_loaded("attic", ""), std::runtime_error); // load errors pass on
}

TEST_F(PropertyLevelsTest, DesignModeWatchesAndChecksANewLevel)
{
    kv::set_property_manager_selecter(&selecter);
    kv::set_design_mode_level_checks(&checks);
    design_mode(false);
    kv::ensure_property_level_loaded("hall", "xml/levels/hall.xml");
    EXPECT_TRUE(checks.watched.empty());
    EXPECT_TRUE(checks.checked.empty());

    // Turning the mode on does not reach back to levels already loaded: "hall" stays unwatched,
    // and the repeated request for "attic" adds no second entry.
    design_mode(true);
    kv::ensure_property_level_loaded("attic", "xml/levels/attic.xml");
    kv::ensure_property_level_loaded("attic", "xml/levels/attic.xml");
    ASSERT_EQ(checks.watched.size(), 1u);
    EXPECT_EQ(checks.watched[0], selecter.find_property_manager("attic"));
    EXPECT_EQ(checks.checked, std::vector<std::string>{"attic"});
}

// No checks object is set here, so the call throws std::logic_error. By then the manager has been
// registered, and it stays registered after the throw.
TEST_F(PropertyLevelsTest, DesignModeWithoutItsChecksFailsLoudlyAndKeepsTheLevel)
{
    kv::set_property_manager_selecter(&selecter);
    design_mode(true);
    EXPECT_THROW(kv::ensure_property_level_loaded("hall", "xml/levels/hall.xml"), std::logic_error);
    EXPECT_NE(selecter.find_property_manager("hall"), nullptr);
}

} // namespace

} // namespace engine_access_test
