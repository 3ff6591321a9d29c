// The owners of the object tree: the order of the hooks when objects are
// added, removed, made live and loaded; updates under the game's enable
// level; sessions attaching games and players; the stream forms of a scene,
// a game and a player.

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/logic/ActionVocabulary.h"
#include "game/logic/Actions.h"
#include "game/logic/BaseGame.h"
#include "game/logic/User.h"
#include "resources/GroupResourceManager.h"
#include "support/AppTestDoubles.h"
#include "support/game/logic/logic_fixture.h"
#include "talvo/Factory.h"
#include "talvo/io/Stream.h"

namespace owners_test {

namespace {

using logictest::Bytes;
using logictest::hex;
using logictest::memory;
using talvo::io::IStream;
using talvo::io::OStream;
namespace logic = talvo::kiln_game::logic;
namespace actions = talvo::kiln_game::actions;
using Lines = std::vector<std::string>;

// What the recording objects saw, in order.
Lines& journal()
{
    // Built on first use and shared by the recording classes, so that the order of hooks across
    // different objects shows in one sequence.
    static Lines lines;
    return lines;
}
void note(const std::string& line) { journal().push_back(line); }
Lines take_journal()
{
    // The swap empties the shared journal, so two calls in a row give just what happened between
    // them, and a test can check one step at a time.
    Lines lines;
    lines.swap(journal());
    return lines;
}

// The notes are the object's name, a dot and the hook, such as "a.attached". The default name lets
// the factory create an object whose real name then comes from load().
class RecSceneObject : public logic::BaseSceneObject {
public:
    explicit RecSceneObject(std::string name = {}) : name(std::move(name)) {}
    std::string name;

    void save(OStream& s) const override { s.write_string(name); }
    void load(IStream& s) override { s.read_string(name); }
    void on_update(float) override { note(name + ".update"); }
    void on_attached() override { note(name + ".attached"); }
    void on_detached() override { note(name + ".detached"); }
    void on_game_attached() override { note(name + ".game_attached"); }
    void on_game_detached() override { note(name + ".game_detached"); }
};

class RecScene : public logic::BaseScene {
public:
    explicit RecScene(std::string name = {}) : BaseScene(std::move(name)) {}
    void on_object_added(const std::shared_ptr<logic::BaseSceneObject>& o) override { note(tag(o) + ".added"); }
    void on_object_removed(const std::shared_ptr<logic::BaseSceneObject>& o) override { note(tag(o) + ".removed"); }
    void on_object_game_attached(const std::shared_ptr<logic::BaseSceneObject>& o) override
    {
        note(tag(o) + ".object_game_attached");
    }
    void on_object_game_detached(const std::shared_ptr<logic::BaseSceneObject>& o) override
    {
        note(tag(o) + ".object_game_detached");
    }
    void on_game_attached() override
    {
        // Noted before the base class runs, since BaseScene::on_game_attached() is what makes the
        // scene's objects live. So "hall.game_attached" comes before "a.game_attached"; without
        // the base call the objects would not become live at all.
        note(name() + ".game_attached");
        BaseScene::on_game_attached();
    }
    void on_game_detached() override
    {
        // The same order on the way out: the scene's own line first, then the base class ends the
        // liveness of its objects.
        note(name() + ".game_detached");
        BaseScene::on_game_detached();
    }

private:
    std::string tag(const std::shared_ptr<logic::BaseSceneObject>& o) const
    {
        // Gives "hall[a]" for object a in scene hall. The cast is unchecked, so objects put into a
        // RecScene must derive from RecSceneObject.
        return name() + "[" + static_cast<RecSceneObject&>(*o).name + "]";
    }
};

// The counterpart of RecSceneObject for objects that belong directly to a game; it writes the same
// kind of lines and saves its name alone.
class RecGameObject : public logic::BaseGameObject {
public:
    explicit RecGameObject(std::string name = {}) : name(std::move(name)) {}
    std::string name;

    void save(OStream& s) const override { s.write_string(name); }
    void load(IStream& s) override { s.read_string(name); }
    void on_update(float) override { note(name + ".update"); }
    void on_attached() override { note(name + ".attached"); }
    void on_detached() override { note(name + ".detached"); }
    void on_game_attached() override { note(name + ".game_attached"); }
    void on_game_detached() override { note(name + ".game_detached"); }
};

class RecGame : public logic::BaseGame {
public:
    void on_update(float) override { note("game.update"); }
    void on_game_object_added(const std::shared_ptr<logic::BaseGameObject>& o) override
    {
        note("game[" + tag(o) + "].added");
    }
    void on_game_object_removed(const std::shared_ptr<logic::BaseGameObject>& o) override
    {
        note("game[" + tag(o) + "].removed");
    }
    void on_session_attached() override
    {
        note("game.session_attached");
        // The base class passes the new liveness on to the game's objects, so their lines follow
        // "game.session_attached".
        BaseGame::on_session_attached();
    }
    void on_session_detached() override
    {
        note("game.session_detached");
        BaseGame::on_session_detached();
    }

private:
    static std::string tag(const std::shared_ptr<logic::BaseGameObject>& o)
    {
        // A scene is a game object too, but not a RecGameObject, so it has to be recognized before
        // the unchecked cast below.
        if (auto* scene = dynamic_cast<logic::BaseScene*>(o.get()))
            return scene->name();
        return static_cast<RecGameObject&>(*o).name;
    }
};

class RecSession : public logic::BaseGameSession {
public:
    // Listens on its own dispatcher, to place the attach and detach records among the hooks in the
    // journal.
    RecSession() : registrator_(&dispatcher())
    {
        auto listener = [this](const logic::BaseAction& action) {
            std::string line = "listener." + action.key().name();
            // The first game object is looked up in the live set to show whether the listener runs
            // before or after the objects change. A game that is empty or starts with a scene adds
            // no suffix, which is why some expected lines are a plain "listener.attach_game".
            if (game() && game()->object_count() > 0)
                if (auto* object = dynamic_cast<RecGameObject*>(game()->object_at(0).get()))
                    line += live.count(object->name) ? " (live)" : " (not live)";
            note(line);
        };
        registrator_.add(actions::attach_game, listener);
        registrator_.add(actions::detach_game, listener);
    }
    // Runs before the members and the base class are destroyed. The base class still detaches a
    // game on destruction, and by then the listener, which uses this object's members, must no
    // longer be registered.
    ~RecSession() override { registrator_.clear(); }

    void on_user_changed() override { note("session.user_changed"); }
    void on_update(float) override { note("session.update"); }
    void on_game_attached() override { note("session.game_attached"); }
    void on_game_detached() override { note("session.game_detached"); }

    // Names of the live objects, filled by LiveGameObject and read by the listener. Declared
    // before the registrator, so it is destroyed after it.
    std::set<std::string> live;

private:
    logic::PacketActionRegistrator registrator_;
};

// Keeps the names of the game objects that are live, to see what a
// listener sees.
class LiveGameObject : public RecGameObject {
public:
    // Keeps a reference to the set, which must therefore outlive the object or at least its last
    // liveness hook.
    LiveGameObject(std::string name, std::set<std::string>& live) : RecGameObject(std::move(name)), live_(live) {}
    void on_game_attached() override
    {
        live_.insert(name);
        RecGameObject::on_game_attached();
    }
    void on_game_detached() override
    {
        // The set changes before the line is noted, so the listener and the journal never disagree
        // about this object.
        live_.erase(name);
        RecGameObject::on_game_detached();
    }

private:
    std::set<std::string>& live_;
};

class RecProfile : public logic::BaseProfileObject {
public:
    // The key decides the object's place among a player's objects and prefixes its lines. The
    // default value is there for the factory, which constructs without arguments.
    explicit RecProfile(std::string key = "rec") : BaseProfileObject(std::move(key)) {}
    std::uint32_t points = 0;

    void save(OStream& s) const override { s.write_uint32(points); }
    void load(IStream& s) override { s.read_uint32(points); }
    void on_update(float) override { note(key_name() + ".update"); }
    void on_session_attached() override { note(key_name() + ".session_attached"); }
    void on_session_detached() override { note(key_name() + ".session_detached"); }
};

// These names appear in the expected bytes as well as in the registrations, and must be defined
// before the factories that take their c_str() during static initialization.
const std::string scene_object_class = "class owners_test::RecSceneObject";
const std::string game_object_class = "class owners_test::RecGameObject";
const std::string profile_class = "class owners_test::RecProfile";
const talvo::PersistentClass<RecSceneObject> scene_object_factory(scene_object_class.c_str());
const talvo::PersistentClass<RecGameObject> game_object_factory(game_object_class.c_str());
const talvo::PersistentClass<RecScene> scene_factory("class owners_test::RecScene");
const talvo::PersistentClass<RecProfile> profile_factory(profile_class.c_str());

std::shared_ptr<RecSceneObject> scene_object(const std::string& name) { return std::make_shared<RecSceneObject>(name); }
std::shared_ptr<RecGameObject> game_object(const std::string& name) { return std::make_shared<RecGameObject>(name); }

class Owners : public ::testing::Test {
protected:
    // The journal is shared by the whole program, so lines left by an earlier test must not reach
    // this one.
    void SetUp() override { journal().clear(); }
    void TearDown() override { journal().clear(); }
};

// A scene made live the way a game attached to a session makes it.
struct LiveScene {
    // Declared first and so destroyed last: the test's own pointers go first, then the session
    // detaches the game it still holds.
    RecSession session;
    std::shared_ptr<RecGame> game = std::make_shared<RecGame>();
    std::shared_ptr<RecScene> scene = std::make_shared<RecScene>("hall");

    LiveScene()
    {
        // The scene is already in the game when the game is attached, so it becomes live through
        // the attach and not through the add. The lines this causes are dropped, so a test starts
        // with an empty journal.
        game->add_game_object(scene);
        session.attach_game(game, true);
        journal().clear();
    }
};

TEST_F(Owners, SceneHooksRunInTheirOrderForEachChangeOfOwnership)
{
    const struct {
        const char* what;
        bool live;
        Lines expected;
    } cases[] = {
        {"add to a scene that is not live", false, {"a.attached", "hall[a].added"}},
        {"add to a live scene", true, {"a.attached", "a.game_attached", "hall[a].added", "hall[a].object_game_attached"}},
    };
    for (const auto& c : cases) {
        LiveScene live;
        // Taking the scene out of the game ends its liveness, while the rest of the setup stays
        // the same for both cases.
        if (!c.live)
            live.game->remove_game_object(live.scene.get());
        journal().clear();
        live.scene->push_back_object(scene_object("a"));
        // In the live case the object hears of its owner and then of the game before the scene is
        // told anything, so the scene's hooks already see an object that is fully set up.
        EXPECT_EQ(take_journal(), c.expected) << c.what;
    }
}

TEST_F(Owners, RemovingFromALiveSceneEndsLivenessBeforeTheObjectLeaves)
{
    LiveScene live;
    // Kept here as well, since the scene gives up its ownership and the object is questioned
    // afterwards.
    auto a = scene_object("a");
    live.scene->push_back_object(a);
    journal().clear();
    const auto removed = live.scene->remove_object(a.get());
    EXPECT_EQ(removed, a);
    // The scene hears of the removal first, then liveness ends, and the link to the scene goes
    // last. Liveness thus always lies within ownership: it begins after "attached" and ends before
    // "detached".
    EXPECT_EQ(take_journal(), (Lines{"hall[a].removed", "a.game_detached", "hall[a].object_game_detached", "a.detached"}));
    EXPECT_EQ(a->scene(), nullptr);
    EXPECT_EQ(live.scene->object_count(), 0u);
}

TEST_F(Owners, AnObjectMovedToAnotherSceneLeavesTheFirstWithItsHooksFirst)
{
    LiveScene live;
    // This scene is in no game, so arriving there gives only "attached" and "added" and no
    // liveness lines.
    RecScene other("attic");
    auto a = scene_object("a");
    live.scene->push_back_object(a);
    journal().clear();
    other.push_back_object(a);
    EXPECT_EQ(take_journal(), (Lines{"hall[a].removed", "a.game_detached", "hall[a].object_game_detached", "a.detached",
                                     "a.attached", "attic[a].added"}));
    EXPECT_EQ(a->scene(), &other);
    // An object has one scene at a time: adding it elsewhere removes it from the first, so callers
    // need not do that themselves.
    EXPECT_EQ(live.scene->object_count(), 0u);
}

TEST_F(Owners, AnIndexPastTheEndAppendsAndTheSceneKeepsItsOrder)
{
    RecScene scene("hall");
    for (const char* name : {"a", "b", "c"})
        scene.push_back_object(scene_object(name));
    // Index 100 is beyond the three objects, so d goes to the end as number 3. Inserting e at 1
    // then moves b, c and d up by one.
    scene.add_object(scene_object("d"), 100);
    scene.add_object(scene_object("e"), 1);
    Lines order;
    for (std::size_t i = 0; i < scene.object_count(); ++i)
        order.push_back(static_cast<RecSceneObject&>(*scene.object_at(i)).name);
    EXPECT_EQ(order, (Lines{"a", "e", "b", "c", "d"}));
    // Five objects give the indices 0 to 4. Reading is strict where adding is lenient: 5 throws.
    EXPECT_THROW(scene.object_at(5), std::out_of_range);
}

TEST_F(Owners, AnObjectOfAnotherSceneIsNotRemoved)
{
    RecScene hall("hall"), attic("attic");
    auto a = scene_object("a");
    attic.push_back_object(a);
    journal().clear();
    // A foreign object and a null pointer both give null, without a hook and without touching the
    // scene that does own the object.
    EXPECT_EQ(hall.remove_object(a.get()), nullptr);
    EXPECT_EQ(hall.remove_object(nullptr), nullptr);
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(a->scene(), &attic);
}

TEST_F(Owners, AnEmptyObjectIsRefused)
{
    RecScene scene("hall");
    RecGame game;
    // Adding throws, unlike removing, which answers null with null: an empty element in the list
    // would break the later walks over it.
    EXPECT_THROW(scene.push_back_object(nullptr), std::invalid_argument);
    EXPECT_THROW(game.add_game_object(nullptr), std::invalid_argument);
}

// Removes the object after it in the list from its update.
class Remover : public RecSceneObject {
public:
    using RecSceneObject::RecSceneObject;
    // An owning pointer, so the victim still exists when its removal is asked for and its
    // "detached" line can be noted.
    std::shared_ptr<logic::BaseSceneObject> victim;
    void on_update(float dt) override
    {
        RecSceneObject::on_update(dt);
        if (victim)
            scene()->remove_object(victim.get());
    }
};

TEST_F(Owners, AnObjectRemovedByAnEarlierOneDuringTheUpdateIsNotUpdated)
{
    RecScene scene("hall");
    auto remover = std::make_shared<Remover>("remover");
    auto victim = scene_object("victim");
    scene.push_back_object(remover);
    scene.push_back_object(victim);
    remover->victim = victim;
    journal().clear();
    scene.on_update(0.1f);
    // The walk has to cope with a list that changes under it: the victim was next in line, yet no
    // "victim.update" appears.
    EXPECT_EQ(take_journal(), (Lines{"remover.update", "hall[victim].removed", "victim.detached"}));

    remover->victim.reset();
    // With nothing left to remove, a second update shows that the scene goes on working with the
    // remaining object.
    scene.on_update(0.1f);
    EXPECT_EQ(take_journal(), (Lines{"remover.update"}));
}

class OwnersWithApp : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        journal().clear();
    }
};

TEST_F(OwnersWithApp, MakingASceneLiveKeepsItsResourceGroupCurrentMeanwhile)
{
    apptest::TestApp app;
    auto grm = std::make_shared<talvo::resources::GroupResourceManager>();
    // The registry has to be in place before the session attaches the game, since making the scene
    // live looks for the group there.
    app.mResourceRegistry = grm;

    // Sees the group current while it becomes live.
    struct GroupWatcher : RecSceneObject {
        std::shared_ptr<talvo::resources::GroupResourceManager> grm;
        void on_game_attached() override
        {
            // Asks for the group from inside the hook, the one moment at which it should be the
            // scene's own. The line replaces the usual "game_attached" line, as the base version
            // is not called.
            const auto group = grm->current_group();
            note("current " + (group ? group->name() : std::string("none")));
        }
    };
    RecSession session;
    auto game = std::make_shared<RecGame>();
    auto scene = std::make_shared<RecScene>("cellar");
    auto watcher = std::make_shared<GroupWatcher>();
    watcher->grm = grm;
    scene->push_back_object(watcher);
    game->add_game_object(scene);
    journal().clear();
    session.attach_game(game, true);
    // The group carries the scene's name, "cellar". The brackets in "cellar[]" are empty because
    // the watcher was created without a name.
    EXPECT_EQ(take_journal(), (Lines{"listener.attach_game", "game.session_attached", "cellar.game_attached",
                                     "current cellar", "cellar[].object_game_attached", "session.game_attached"}));
    const auto after = grm->current_group();
    EXPECT_TRUE(!after || after->name() != "cellar") << "the group is popped again";
    session.detach_game();
    app.mResourceRegistry.reset();
}

// Throws from its liveness hook.
struct Failing : RecSceneObject {
    using RecSceneObject::RecSceneObject;
    void on_game_attached() override { throw std::runtime_error("hook failed"); }
};

TEST_F(Owners, AHookThatThrowsWhileASceneBecomesLiveLeavesTheObjectsBeforeItLive)
{
    RecScene scene("hall");
    scene.push_back_object(scene_object("a"));
    // Placed between two ordinary objects, to show what happens both before and after the one that
    // throws.
    scene.push_back_object(std::make_shared<Failing>("bad"));
    scene.push_back_object(scene_object("c"));
    journal().clear();
    EXPECT_THROW(scene.on_game_attached(), std::runtime_error);
    // Object a gets both of its lines; the exception then ends the walk, so there is no line for
    // the failing object and c is never reached.
    EXPECT_EQ(take_journal(), (Lines{"hall.game_attached", "a.game_attached", "hall[a].object_game_attached"}));
    // The scene counts as live despite the exception: nothing is rolled back, so a caller that
    // catches it holds a scene that is only partly live.
    EXPECT_TRUE(scene.attached());
}

TEST_F(Owners, DestroyingASceneRemovesItsObjectsWithTheirHooks)
{
    // Owned outside the block too, so that its link to the scene can be checked after the scene is
    // gone.
    auto a = scene_object("a");
    {
        RecScene scene("hall");
        scene.push_back_object(a);
        scene.push_back_object(scene_object("b"));
        journal().clear();
    }
    // There is no "hall[a].removed": when the base class destructor removes the objects, the
    // RecScene part is already destroyed and its overrides can no longer be called. The objects
    // themselves are intact and get their own hooks.
    EXPECT_EQ(take_journal(), (Lines{"a.detached", "b.detached"}));
    EXPECT_EQ(a->scene(), nullptr);
}

TEST_F(Owners, GameHooksRunInTheirOrderForEachChangeOfOwnership)
{
    const struct {
        const char* what;
        bool with_session;
        Lines add;
        Lines remove;
    } cases[] = {
        {"a game without a session",
         false,
         {"inventory.attached", "game[inventory].added"},
         {"game[inventory].removed", "inventory.detached"}},
        {"a live game",
         true,
         {"inventory.attached", "inventory.game_attached", "game[inventory].added"},
         {"game[inventory].removed", "inventory.game_detached", "inventory.detached"}},
    };
    // Each case runs the same add and remove; only the session differs, and it adds exactly one
    // liveness line in each direction. A game has no hook of its own for an object's liveness,
    // unlike a scene.
    for (const auto& c : cases) {
        RecSession session;
        auto game = std::make_shared<RecGame>();
        // Attached while the game is still empty, so the object added later becomes live through
        // the add itself.
        if (c.with_session)
            session.attach_game(game, true);
        journal().clear();
        auto inventory = game_object("inventory");
        game->add_game_object(inventory);
        EXPECT_EQ(take_journal(), c.add) << c.what;
        EXPECT_EQ(inventory->game(), game.get());
        EXPECT_EQ(game->remove_game_object(inventory.get()), inventory);
        EXPECT_EQ(take_journal(), c.remove) << c.what;
        EXPECT_EQ(inventory->game(), nullptr);
        // A repeated removal gives null, and the object is not handed out a second time.
        EXPECT_EQ(game->remove_game_object(inventory.get()), nullptr) << "no longer in the game";
    }
}

TEST_F(Owners, AGameUpdatesWhileItsEnableLevelIsNotNegative)
{
    RecGame game;
    game.add_game_object(game_object("hint"));
    journal().clear();

    // The steps share one game and build on each other, so their order matters: the level runs 0,
    // -1, -2, -1, 0, -1. Calls nest, and each disabling needs an enabling of its own.
    const struct {
        const char* step;
        void (*act)(RecGame&);
        bool updates;
    } steps[] = {
        {"enabled at first", [](RecGame&) {}, true},
        {"one disabling", [](RecGame& g) { g.disable_update(); }, false},
        {"a second disabling", [](RecGame& g) { g.disable_update(); }, false},
        {"one enabling of two", [](RecGame& g) { g.enable_update(true); }, false},
        {"both enabled again", [](RecGame& g) { g.enable_update(true); }, true},
        {"enable_update(false) disables", [](RecGame& g) { g.enable_update(false); }, false},
    };
    for (const auto& s : steps) {
        s.act(game);
        EXPECT_EQ(game.update_enabled(), s.updates) << s.step;
        game.update(0.5f);
        // When updates are on, the game's objects come before the game itself; when they are off,
        // neither runs.
        EXPECT_EQ(take_journal(), (s.updates ? Lines{"hint.update", "game.update"} : Lines{})) << s.step;
    }
    EXPECT_EQ(game.enable_level(), -1);
}

TEST_F(Owners, AttachingAGameMakesItsObjectsLiveAfterTheListenersHeardIt)
{
    RecSession session;
    auto game = std::make_shared<RecGame>();
    // The session's own set is used, which is what its listener looks the name up in.
    game->add_game_object(std::make_shared<LiveGameObject>("inventory", session.live));
    journal().clear();
    session.attach_game(game, true);
    // The listener hears of the game before its objects are live, and the session's own hook runs
    // last, when everything is ready.
    EXPECT_EQ(take_journal(), (Lines{"listener.attach_game (not live)", "game.session_attached", "inventory.game_attached",
                                     "session.game_attached"}));
    EXPECT_EQ(game->session(), &session);

    session.detach_game();
    // Detaching runs the other way round: the session's hook first and the listener last. The
    // listener can still reach the game, or its line would have no suffix, but the object is no
    // longer live. In both directions listeners therefore see objects that are not live.
    EXPECT_EQ(take_journal(), (Lines{"session.game_detached", "game.session_detached", "inventory.game_detached",
                                     "listener.detach_game (not live)"}));
    EXPECT_EQ(game->session(), nullptr);
    EXPECT_EQ(session.game(), nullptr);

    session.detach_game();
    EXPECT_TRUE(journal().empty()) << "nothing without a game";
}

TEST_F(Owners, AttachingAnotherGameDetachesTheFirst)
{
    RecSession session;
    auto first = std::make_shared<RecGame>();
    auto second = std::make_shared<RecGame>();
    session.attach_game(first, true);
    journal().clear();
    session.attach_game(second, false);
    // The first game is detached completely, down to its listener record, before the second is
    // announced, so the two never overlap. The listener lines have no suffix because both games
    // are empty.
    EXPECT_EQ(take_journal(), (Lines{"session.game_detached", "game.session_detached", "listener.detach_game",
                                     "listener.attach_game", "game.session_attached", "session.game_attached"}));
    EXPECT_EQ(first->session(), nullptr);
    EXPECT_EQ(session.game(), second);
}

TEST_F(Owners, TheAttachRecordCarriesTheGameAndItsShowFlag)
{
    logic::BaseGameSession session;
    auto game = std::make_shared<RecGame>();
    std::vector<std::pair<logic::BaseGame*, bool>> heard;
    // Declared after the session and the vector, so it is destroyed before both the dispatcher it
    // is registered with and the list its listener fills.
    logic::PacketActionRegistrator registrator(&session.dispatcher());
    registrator.add(actions::attach_game, [&](const logic::BaseAction& action) {
        // The cast is unchecked and relies on the key: this listener is registered for attach_game
        // alone, whose record type is AttachGameAction.
        const auto& record = static_cast<const logic::AttachGameAction&>(action);
        heard.emplace_back(record.object.get(), record.show_now);
    });
    session.attach_game(game, false);
    session.attach_game(game, true); // the same game again: detached, then attached
    ASSERT_EQ(heard.size(), 2u);
    // The type is given explicitly so that the RecGame pointer is converted to BaseGame*, the type
    // stored in the list.
    EXPECT_EQ(heard[0], std::make_pair<logic::BaseGame*>(game.get(), false));
    EXPECT_EQ(heard[1], std::make_pair<logic::BaseGame*>(game.get(), true));
    EXPECT_EQ(game->session(), &session);
    session.detach_game();
}

TEST_F(Owners, TheSessionUpdatesTheGameThenThePlayersObjectsThenItself)
{
    RecSession session;
    auto game = std::make_shared<RecGame>();
    game->add_game_object(game_object("hint"));
    auto user = std::make_shared<logic::User>(L"Anna", "0");
    // The two objects are added with "tutorial" first, but updates follow the keys, so
    // "guide_unlocked_scenes" comes first in the expected lines.
    user->add_profile_object(std::make_shared<RecProfile>("tutorial"));
    user->add_profile_object(std::make_shared<RecProfile>("guide_unlocked_scenes"));
    session.attach_game(game, true);
    session.set_user(user);
    journal().clear();

    session.update(0.1f);
    // The game with its objects, then the player's objects, then the session: the session's own
    // update sees the results of all the others.
    EXPECT_EQ(take_journal(),
              (Lines{"hint.update", "game.update", "guide_unlocked_scenes.update", "tutorial.update", "session.update"}));
    game->disable_update();
    session.update(0.1f);
    EXPECT_EQ(take_journal(), (Lines{"guide_unlocked_scenes.update", "tutorial.update", "session.update"}))
        << "a disabled game still lets the rest run";
    game->enable_update(true);
    session.detach_game();
}

TEST_F(Owners, ChangingThePlayerMovesTheProfileObjectsInKeyOrder)
{
    RecSession session;
    auto anna = std::make_shared<logic::User>(L"Anna", "0");
    auto tutorial = std::make_shared<RecProfile>("tutorial");
    anna->add_profile_object(tutorial);
    anna->add_profile_object(std::make_shared<RecProfile>("guide_unlocked_scenes"));
    auto boris = std::make_shared<logic::User>(L"Boris", "1");
    boris->add_profile_object(std::make_shared<RecProfile>("boris"));

    session.set_user(anna);
    // The session's hook runs before the objects are attached, which leaves it room to add more of
    // them to the new player.
    EXPECT_EQ(take_journal(),
              (Lines{"session.user_changed", "guide_unlocked_scenes.session_attached", "tutorial.session_attached"}));
    EXPECT_EQ(tutorial->session(), &session);

    session.set_user(boris);
    // The old player's objects leave before the hook and the new player's arrive after it, so
    // during the hook no profile object is attached to the session.
    EXPECT_EQ(take_journal(), (Lines{"guide_unlocked_scenes.session_detached", "tutorial.session_detached",
                                     "session.user_changed", "boris.session_attached"}));
    EXPECT_EQ(tutorial->session(), nullptr);

    session.set_user(nullptr);
    // Null stands for no player: the old objects are detached and the hook still runs, so an
    // override has to expect an empty user().
    EXPECT_EQ(take_journal(), (Lines{"boris.session_detached", "session.user_changed"}));
    EXPECT_EQ(session.user(), nullptr);
}

// Offers an object of its own to every new player.
class OfferingSession : public RecSession {
public:
    void on_user_changed() override
    {
        RecSession::on_user_changed();
        // The hook also runs when the player is set to null. The offer is made before the session
        // attaches the player's objects, so the new one is attached along with the others.
        if (user())
            user()->add_profile_object(std::make_shared<RecProfile>("tutorial"));
    }
};

TEST_F(Owners, AnObjectOfferedOnTheChangeOfPlayerIsAttachedAndAnExistingOneIsKept)
{
    OfferingSession session;
    auto fresh = std::make_shared<logic::User>(L"Anna", "0");
    session.set_user(fresh);
    // A single "attached" line: the object is not attached once by the offer and again by the
    // session.
    EXPECT_EQ(take_journal(), (Lines{"session.user_changed", "tutorial.session_attached"}));

    auto returning = std::make_shared<logic::User>(L"Boris", "1");
    auto own = std::make_shared<RecProfile>("tutorial");
    own->points = 7;
    returning->add_profile_object(own);
    session.set_user(returning);
    // The key was taken, so the offer is ignored and the player keeps the saved object with its 7
    // points.
    EXPECT_EQ(returning->profile_objects().at("tutorial"), own);
    EXPECT_EQ(own->session(), &session);

    // A cleared key is not filled again and its entry stays.
    auto cleared = std::make_shared<logic::User>(L"Clara", "2");
    cleared->add_profile_object(std::make_shared<RecProfile>("tutorial"));
    // Clearing empties the value but keeps the key, which marks it as used: the offer below finds
    // the key and adds nothing.
    cleared->clear_profile_object("tutorial");
    session.set_user(cleared);
    ASSERT_EQ(cleared->profile_objects().count("tutorial"), 1u);
    EXPECT_EQ(cleared->profile_objects().at("tutorial"), nullptr);
    session.set_user(nullptr);
}

TEST_F(Owners, SettingTheSameSessionAgainDetachesAndAttachesAgain)
{
    RecSession session;
    RecProfile profile("tutorial");
    profile.set_session(nullptr);
    EXPECT_TRUE(journal().empty()) << "a detached object stays quiet";
    profile.set_session(&session);
    // Setting the same session is not skipped as a repeat; the object goes through a full detach
    // and attach, so its hooks must bear being run again.
    profile.set_session(&session);
    EXPECT_EQ(take_journal(),
              (Lines{"tutorial.session_attached", "tutorial.session_detached", "tutorial.session_attached"}));
    profile.set_session(nullptr);
}

TEST_F(Owners, AGameThatOutlivesItsSessionIsDetachedFromItFirst)
{
    // A set outside the session, since the game object lives on after the session is destroyed and
    // still refers to it.
    std::set<std::string> live;
    auto game = std::make_shared<RecGame>();
    auto inventory = std::make_shared<LiveGameObject>("inventory", live);
    game->add_game_object(inventory);
    auto user = std::make_shared<logic::User>(L"Anna", "0");
    auto tutorial = std::make_shared<RecProfile>("tutorial");
    user->add_profile_object(tutorial);
    {
        RecSession session;
        session.attach_game(game, true);
        session.set_user(user);
        journal().clear();
    }
    EXPECT_EQ(game->session(), nullptr);
    EXPECT_EQ(tutorial->session(), nullptr);
    // Only the lines of the game, its object and the profile object appear. The session's part
    // that notes its hooks is destroyed and its listener cleared before the base class detaches
    // everything.
    EXPECT_EQ(take_journal(), (Lines{"game.session_detached", "inventory.game_detached", "tutorial.session_detached"}));
}

TEST_F(Owners, ASceneIsWrittenAsVersionNameAndItsObjectsByReference)
{
    RecScene scene("hall");
    scene.push_back_object(scene_object("a"));
    scene.push_back_object(scene_object("b"));
    auto buffer = memory();
    {
        OStream out(buffer.get(), nullptr);
        scene.save(out);
    }
    // Builds one object record with its count block. The payload is a length word and the
    // characters, so the name "a" gives a size of 5. The first record spells out both names; later
    // ones use 1 and 2.
    const auto object = [](std::uint32_t id, std::uint32_t block, const std::string& name, bool first) {
        Bytes b;
        b.head(id);
        first ? b.name(scene_object_class) : b.u32(1);
        b.u32(4 + static_cast<std::uint32_t>(name.size())).str(name).head(block);
        first ? b.name("long") : b.u32(2);
        return std::string(b.u32(4).u32(0));
    };
    // Version 0, the scene's name, a count of 2, then the objects with the ids 2 and 3, and 4 and
    // 5.
    EXPECT_EQ(hex(buffer->str()),
              hex(Bytes().u32(0).str("hall").u32(2).raw(object(2, 3, "a", true)).raw(object(4, 5, "b", false))));

    // Read into a live scene: the objects it held go without hooks, the
    // new ones are linked and made live.
    LiveScene live;
    auto old = scene_object("old");
    live.scene->push_back_object(old);
    journal().clear();
    IStream in(buffer.get(), nullptr);
    live.scene->load(in);
    ASSERT_TRUE(in.good());
    EXPECT_EQ(live.scene->name(), "hall");
    EXPECT_EQ(old->scene(), nullptr);
    // Loading is not adding: the new objects have their scene set but get neither "attached" nor
    // an "added" line, and only the liveness hooks run because this scene is live. Nothing is
    // noted for the old object, though its link is cleared.
    EXPECT_EQ(take_journal(),
              (Lines{"a.game_attached", "hall[a].object_game_attached", "b.game_attached", "hall[b].object_game_attached"}));
    ASSERT_EQ(live.scene->object_count(), 2u);
    EXPECT_EQ(live.scene->object_at(1)->scene(), live.scene.get());
}

TEST_F(Owners, LoadingAGameRemovesWhatItHeldAndMakesTheNewObjectsLiveOnlyWithASession)
{
    RecGame source;
    source.add_game_object(game_object("inventory"));
    source.add_game_object(game_object("hint"));
    auto buffer = memory();
    {
        OStream out(buffer.get(), nullptr);
        source.save(out);
    }
    // The first eight bytes are the version, 0, and the count, 2.
    EXPECT_EQ(buffer->str().substr(0, 8), std::string(Bytes().u32(0).u32(2)));

    const struct {
        const char* what;
        bool with_session;
        Lines expected;
    } cases[] = {
        {"without a session", false, {"game[old].removed", "old.detached"}},
        {"with a session",
         true,
         {"game[old].removed", "old.game_detached", "old.detached", "inventory.game_attached", "hint.game_attached"}},
    };
    for (const auto& c : cases) {
        RecSession session;
        auto game = std::make_shared<RecGame>();
        game->add_game_object(game_object("old"));
        if (c.with_session)
            session.attach_game(game, true);
        journal().clear();
        // Each case reads from a buffer of its own, as reading moves the position in it.
        auto copy = memory(buffer->str());
        IStream in(copy.get(), nullptr);
        game->load(in);
        ASSERT_TRUE(in.good()) << c.what;
        EXPECT_EQ(take_journal(), c.expected) << c.what;
        ASSERT_EQ(game->object_count(), 2u);
        // The link to the game is set in both cases; having a session matters only for liveness.
        EXPECT_EQ(game->object_at(0)->game(), game.get());
    }
}

TEST_F(Owners, ObjectsThatCannotBeReadOrAreNamedTwiceAreLeftOut)
{
    // An object of an unknown class, then one object referred to twice.
    const std::string bytes = Bytes()
                                  .u32(0)
                                  .u32(3)
                                  .head(2)
                                  .name("class owners_test::Unknown")
                                  .u32(4)
                                  .u32(0)
                                  .head(3)
                                  .name("long")
                                  .u32(4)
                                  .u32(0)
                                  .head(4)
                                  .name(game_object_class)
                                  .u32(5)
                                  .str("x")
                                  .head(5)
                                  .u32(2)
                                  .u32(4)
                                  .u32(0)
                                  .head(4)
                                  .head(5);
    // The stream announces three references: an object of a class nobody registered, object 4 in
    // full, and object 4 again by its ids alone. The first reads as an empty pointer and is
    // dropped, the second is kept and the third is left out as a repeat.
    auto buffer = memory(bytes);
    IStream in(buffer.get(), nullptr);
    // Keeps the skipped object from throwing, so the load runs to the end of the list.
    in.exceptions(0);
    RecGame game;
    game.load(in);
    ASSERT_EQ(game.object_count(), 1u);
    EXPECT_EQ(static_cast<RecGameObject&>(*game.object_at(0)).name, "x");
    game.update(0.1f); // no empty element to walk into
}

TEST_F(Owners, AListThatThrowsPartWayLeavesNoEmptyElementBehind)
{
    // An empty reference, then a record cut short, read with exceptions on.
    const std::string bytes = Bytes().u32(0).u32(2).head(0).head(0).head(2).name(game_object_class).u32(5);
    {
        RecGame game;
        game.add_game_object(game_object("old"));
        auto buffer = memory(bytes);
        IStream in(buffer.get(), nullptr);
        // With this mask the stream throws in the middle of the list, so cleaning up cannot wait
        // for a normal return from reading.
        in.exceptions(talvo::io::Stream::eofbit | talvo::io::Stream::badbit | talvo::io::Stream::skipbit);
        EXPECT_ANY_THROW(game.load(in));
        // The old object is gone and the empty reference read before the failure is not kept
        // either, so the update that follows walks an empty list.
        EXPECT_EQ(game.object_count(), 0u);
        game.update(0.1f);
    }
    {
        RecScene scene("hall");
        auto kept = scene_object("kept");
        scene.push_back_object(kept);
        auto buffer = memory(Bytes().u32(0).str("hall").u32(2).head(0).head(0).head(2).name(scene_object_class).u32(5));
        IStream in(buffer.get(), nullptr);
        in.exceptions(talvo::io::Stream::eofbit | talvo::io::Stream::badbit | talvo::io::Stream::skipbit);
        EXPECT_ANY_THROW(scene.load(in));
        // A scene differs from a game here: when reading its list throws, the objects it held
        // before stay in place and linked.
        ASSERT_EQ(scene.object_count(), 1u) << "the list stays as it was";
        EXPECT_EQ(kept->scene(), &scene);
    }
}

TEST_F(Owners, APlayerWithNothingIsFourZeroWordsAndAFullOneRoundTrips)
{
    logic::User empty(L"Anna", "0");
    auto buffer = memory();
    {
        OStream out(buffer.get(), nullptr);
        empty.save(out);
    }
    // The words are a version and a count for the strings, then a version and a count for the
    // profile objects.
    EXPECT_EQ(hex(buffer->str()), hex(Bytes().u32(0).u32(0).u32(0).u32(0)));

    logic::User user(L"Boris", "1");
    // Given out of order; the set sorts them, so "a" is written first.
    user.strings() = {"b", "a"};
    auto tutorial = std::make_shared<RecProfile>("tutorial");
    tutorial->points = 9;
    user.add_profile_object(tutorial);
    user.add_profile_object(std::make_shared<RecProfile>("cleared"));
    // The key remains and is saved with an empty reference, two zero ids after "cleared", so a
    // cleared object stays cleared after loading.
    user.clear_profile_object("cleared");
    auto full = memory();
    {
        OStream out(full.get(), nullptr);
        user.save(out);
    }
    const std::string expected = Bytes()
                                     .u32(0)
                                     .u32(2)
                                     .str("a")
                                     .str("b")
                                     .u32(0)
                                     .u32(2)
                                     .str("cleared")
                                     .head(0)
                                     .head(0)
                                     .str("tutorial")
                                     .head(2)
                                     .name(profile_class)
                                     .u32(4)
                                     .u32(9)
                                     .head(3)
                                     .name("long")
                                     .u32(4)
                                     .u32(0);
    EXPECT_EQ(hex(full->str()), hex(expected));

    logic::User read(L"Boris", "1");
    IStream in(full.get(), nullptr);
    read.load(in);
    EXPECT_EQ(read.strings(), (std::set<std::string>{"a", "b"}));
    ASSERT_EQ(read.profile_objects().size(), 2u);
    EXPECT_EQ(read.profile_objects().at("cleared"), nullptr);
    EXPECT_EQ(static_cast<RecProfile&>(*read.profile_objects().at("tutorial")).points, 9u);
    // Starts with an element already in it. Either adding to the old contents or counting the
    // cleared entry would give 2 and not 1.
    std::list<std::shared_ptr<logic::BaseProfileObject>> collected{tutorial};
    read.collect_profile_objects(collected);
    EXPECT_EQ(collected.size(), 1u) << "the list is cleared first and empty entries are skipped";
}

TEST_F(Owners, ATruncatedPlayerFileThrows)
{
    logic::User user(L"Anna", "0");
    user.add_profile_object(std::make_shared<RecProfile>("tutorial"));
    auto buffer = memory();
    {
        OStream out(buffer.get(), nullptr);
        user.save(out);
    }
    const std::string whole = buffer->str();
    // The cuts fall inside a word each time: 2 in the first version, 10 in the version after the
    // empty string list, and three bytes from the end in the last count word.
    for (std::size_t cut : {std::size_t(2), std::size_t(10), whole.size() - 3}) {
        auto part = memory(whole.substr(0, cut));
        IStream in(part.get(), nullptr);
        // The stream is told not to throw, so the exception has to come from the player's own
        // load(): a player that is only partly read must not pass for a complete one.
        in.exceptions(0);
        logic::User read(L"Anna", "0");
        EXPECT_THROW(read.load(in), talvo::io::Failure) << cut;
    }
}

} // namespace

} // namespace owners_test
