// The logic bases: owners and hooks, input handlers announcing themselves to
// the game screen, the dispatcher accessors and finding game objects by class.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/logic/ActionDispatcher.h"
#include "game/logic/ActionVocabulary.h"
#include "game/logic/BaseGame.h"
#include "support/game/logic/logic_doubles.h"

namespace logic_objects_test {

namespace {

using namespace logictest;
using talvo::kiln_game::ActionDispatcher;
namespace actions = talvo::kiln_game::actions;

// A session with a game whose current scene holds an input handler, linked
// the way the owners link them.
struct LiveScene {
    TestSession session;
    TestGame game;
    std::shared_ptr<TestScene> scene = std::make_shared<TestScene>("scene_1");
    RecordingInputHandler handler;

    // Links from the top down: session, game, scene, handler. This runs no attach hook on the
    // handler, so a test that needs it live calls on_game_attached itself.
    LiveScene()
    {
        session.attach(game);
        game.add(scene);
        scene->add(handler);
    }
};

TEST(LogicObjects, NewObjectsHaveNoOwnerAndNoHookHasRun)
{
    LoggingGameObject game_object;
    LoggingSceneObject scene_object;
    RecordingInputHandler handler;
    TestScene scene;
    TestGame game;
    EXPECT_EQ(game_object.game(), nullptr);
    EXPECT_EQ(scene_object.scene(), nullptr);
    EXPECT_EQ(handler.scene(), nullptr);
    EXPECT_EQ(scene.game(), nullptr);
    EXPECT_EQ(game.session(), nullptr);
    EXPECT_TRUE(game_object.hooks.empty());
    EXPECT_TRUE(scene_object.hooks.empty());
    EXPECT_EQ(handler.x(), 0);
    EXPECT_EQ(handler.y(), 0);
    EXPECT_TRUE(handler.moves.empty());
}

TEST(LogicObjects, UpdateCallsTheHookWithTheElapsedTime)
{
    // Overrides only the hook; the test calls the public update, which has to pass the time on.
    struct Timed : LoggingGameObject {
        float seen = 0;
        void on_update(float elapsed) override { seen = elapsed; }
    } object;
    object.update(0.25f);
    // 0.25 has an exact float form, so plain equality is enough.
    EXPECT_EQ(object.seen, 0.25f);
}

TEST(LogicObjects, MouseMoveStoresThePositionBeforeTheHookRuns)
{
    RecordingInputHandler handler;
    handler.mouse_move(120, 45, false);
    // Negative coordinates are kept as they are, and the handled flag reaches the hook unchanged.
    handler.mouse_move(-3, 7, true);
    ASSERT_EQ(handler.moves.size(), 2u);
    EXPECT_EQ(handler.moves[0].x, 120);
    EXPECT_EQ(handler.moves[0].y, 45);
    EXPECT_FALSE(handler.moves[0].handled);
    EXPECT_EQ(handler.moves[1].x, -3);
    EXPECT_TRUE(handler.moves[1].handled);
    // The handler keeps the latest position only, while the recorded first move still reads 120,
    // 45.
    EXPECT_EQ(handler.x(), -3);
    EXPECT_EQ(handler.y(), 7);
}

TEST(LogicObjects, ALiveInputHandlerIsInTheGameScreensListWithTheCurrentCursor)
{
    LiveScene live;
    // The screen must exist before the handler is attached, because the handler announces itself
    // through this dispatcher and the screen has to be there to hear it.
    GameScreenDouble screen(live.session.dispatcher());
    // Set before the attach as well, since the screen passes on the cursor position of that
    // moment.
    screen.cursor_x = 300;
    screen.cursor_y = 200;

    live.handler.on_game_attached(); // its scene has become live
    ASSERT_EQ(screen.handlers, std::vector<talvo::kiln_game::logic::BaseInputHandler*>{&live.handler});
    // The handler gets exactly one move on joining, so it knows the cursor position without
    // waiting for the mouse.
    ASSERT_EQ(live.handler.moves.size(), 1u);
    EXPECT_EQ(live.handler.moves[0].x, 300);
    EXPECT_EQ(live.handler.moves[0].y, 200);
    EXPECT_TRUE(live.handler.moves[0].handled);

    // Detaching goes through the same dispatcher, so the links to the session must still be whole
    // at this point.
    live.handler.on_game_detached(); // its scene is detached
    EXPECT_TRUE(screen.handlers.empty());
}

TEST(LogicObjects, TheAccessorsReachTheSessionsDispatcherThroughTheOwners)
{
    LiveScene live;
    // Addresses are compared, which shows that the accessors give the session's own dispatcher.
    // The handler takes the longest way: scene, game, session.
    ActionDispatcher* const dispatcher = &live.session.dispatcher();
    EXPECT_EQ(&talvo::kiln_game::logic::game_dispatcher(live.game), dispatcher);
    EXPECT_EQ(&talvo::kiln_game::logic::game_object_dispatcher(*live.scene), dispatcher);
    EXPECT_EQ(&talvo::kiln_game::logic::scene_object_dispatcher(live.handler), dispatcher);
}

TEST(LogicObjects, AnObjectOutsideALiveChainHasNoDispatcher)
{
    const struct {
        const char* what;
        // A plain function pointer will do, because the lambdas capture nothing. Each one breaks a
        // single link, the first at the bottom of the chain and the second at the top.
        void (*cut)(LiveScene&);
    } cases[] = {
        {"a free scene object", [](LiveScene& l) { l.scene->remove(l.handler); }},
        {"a game without a session", [](LiveScene& l) { l.session.detach(l.game); }},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so one cut doesn't carry over to the next.
        LiveScene live;
        c.cut(live);
        EXPECT_THROW(talvo::kiln_game::logic::scene_object_dispatcher(live.handler), std::logic_error) << c.what;
        // Attaching needs the dispatcher for the announcement, so it fails in the same way instead
        // of staying silent.
        EXPECT_THROW(live.handler.on_game_attached(), std::logic_error) << c.what;
    }
    // Never added to a game, so the chain breaks at its first step.
    TestScene lone;
    EXPECT_THROW(talvo::kiln_game::logic::game_object_dispatcher(lone), std::logic_error);
}

// Listens to "lb_down" exactly while it is live.
class Listening : public LoggingGameObject {
public:
    int heard = 0;
    void on_game_attached() override
    {
        // Made here and not in a constructor, because the dispatcher can only be reached once the
        // owners are linked; before that the accessor throws.
        registrator_ = std::make_unique<talvo::kiln_game::logic::PacketActionRegistrator>(
            &talvo::kiln_game::logic::game_object_dispatcher(*this));
        // The callback uses this object, which also owns the registrator, so the registration
        // doesn't outlast the object.
        registrator_->add(actions::lb_down, [this](const talvo::kiln_game::logic::BaseAction&) { ++heard; });
    }
    // Destroying the registrator ends the listening.
    void on_game_detached() override { registrator_.reset(); }

private:
    std::unique_ptr<talvo::kiln_game::logic::PacketActionRegistrator> registrator_;
};

TEST(LogicObjects, AnObjectHearsActionsExactlyWhileItIsLive)
{
    TestSession session;
    TestGame game;
    auto object = std::make_shared<Listening>();
    session.attach(game);
    // Joining a game that has a session is not enough to hear actions; the attach hook has to run.
    game.add(object);
    const talvo::kiln_game::logic::ObjectAction press(actions::lb_down, nullptr);
    session.dispatcher().dispatch(press);
    object->on_game_attached();
    session.dispatcher().dispatch(press);
    object->on_game_detached();
    session.dispatcher().dispatch(press);
    // Three presses were sent: before the attach, while live and after the detach. Only the middle
    // one counts.
    EXPECT_EQ(object->heard, 1);
}

struct Hint : LoggingGameObject {};
struct Inventory : LoggingGameObject {};
// Lets the search show that it accepts a derived class.
struct SpecialInventory : Inventory {};

TEST(LogicObjects, FindingAGameObjectTakesTheFirstOfItsClassOrDerived)
{
    auto hint = std::make_shared<Hint>();
    auto first = std::make_shared<Inventory>();
    auto second = std::make_shared<Inventory>();
    auto special = std::make_shared<SpecialInventory>();
    // The order of adding decides. With a hint, the derived inventory and a plain one, the derived
    // one is found, so an exact match later in the list is not preferred. Without a match the
    // result is null, not an exception.
    const struct {
        const char* what;
        std::vector<std::shared_ptr<talvo::kiln_game::logic::BaseGameObject>> objects;
        std::shared_ptr<Inventory> expected;
    } cases[] = {
        {"a hint, then the inventory", {hint, first}, first},
        {"two inventories", {first, second}, first},
        {"a derived inventory", {hint, special, first}, special},
        {"no inventory", {hint}, nullptr},
        {"nothing", {}, nullptr},
    };
    for (const auto& c : cases) {
        TestGame game;
        for (const auto& object : c.objects)
            game.add(object);
        EXPECT_EQ(talvo::kiln_game::logic::find_game_object_of<Inventory>(game), c.expected) << c.what;
    }
}

TEST(LogicObjects, AGameObjectIndexPastTheEndIsRefused)
{
    TestGame game;
    // With one object, index 0 is the last valid one and 1 is the first refused.
    game.add(std::make_shared<Hint>());
    EXPECT_NE(game.object_at(0), nullptr);
    // Written out instead of using EXPECT_THROW, because the text is checked too.
    try {
        game.object_at(1);
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
        // The text is compared exactly. Standard libraries word their own out_of_range messages
        // differently, so the exception of a plain vector::at would not pass everywhere.
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
}

} // namespace

} // namespace logic_objects_test
