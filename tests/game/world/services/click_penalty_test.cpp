// The click penalty over a live scene: what counts as a miss, the limit and
// the decay, the expert settings, the penalty's lock and cursor, leaving the
// scene during one, and the record that keeps nothing.

#include <gtest/gtest.h>

#include "game/logic/ActionExecutor.h"
#include "game/world/common/GameDifficultRules.h"
#include "game/world/inventory/InventoryItemGameObjects.h"
#include "game/world/objects/InventoryItemSceneObjects.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/objects/ObjectInHandSceneObject.h"
#include "game/world/scene/KelvaneSceneInputHandler.h"
#include "game/world/services/ClickPenaltySceneObject.h"
#include "support/game/world/objects_fixture.h"

namespace click_penalty_test {

namespace {

using namespace objectstest;
using kv::ClickPenaltySceneObject;
using Lines = std::vector<std::string>;

// Drawing does nothing and never ends the renderable, so a penalty built on it lasts until a test,
// or the penalty itself, calls remove().
class StayingRenderable : public talvo::kiln_game::BaseRenderable {
public:
    void draw(Kiln::Graphics&) override {}
};

// A penalty whose drawing stays until removed; none when no_fog.
class RecordingPenalty : public ClickPenaltySceneObject {
public:
    // With no_fog the result is a renderable that is already removed, not a null pointer, so the
    // caller has to look at its state to learn that there is nothing to show.
    std::shared_ptr<talvo::kiln_game::BaseRenderable> create_renderable() override
    {
        auto made = std::make_shared<StayingRenderable>();
        if (no_fog)
            made->remove();
        return made;
    }
    // Both hooks write to one list, so comparing the whole list checks the order and also that
    // neither hook ran twice.
    void on_penalty_started() override { events.push_back("started"); }
    void on_penalty_finished() override { events.push_back("finished"); }
    bool no_fog = false;
    Lines events;
};

class ClickPenalty : public ObjectsFixture {
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        // Records each cursor name sent through the session's dispatcher. The callback is
        // registered for set_cursor alone, which is what makes the static_cast to SetCursorAction
        // valid.
        cursors_ = std::make_unique<logic::PacketActionRegistrator>(&session.dispatcher());
        cursors_->add(actions::set_cursor, [this](const logic::BaseAction& action) {
            cursors.push_back(static_cast<const logic::SetCursorAction&>(action).cursor);
        });
    }
    void TearDown() override
    {
        // The registrator was built on the session's dispatcher and its callback captures this
        // fixture, so it goes first, and the base TearDown runs only after the penalty and handler
        // references are dropped.
        cursors_.reset();
        penalty.reset();
        handler.reset();
        ObjectsFixture::TearDown();
    }
    // The handler and then the penalty object, attached to the live game.
    void build(bool with_handler = true)
    {
        // The handler is already in the scene when the penalty is added, because a penalty that
        // finds no handler never starts.
        if (with_handler)
            handler = add(std::make_shared<kv::KelvaneSceneInputHandler>());
        penalty = add(std::make_shared<RecordingPenalty>());
    }
    // A 10 x 10 picture; with actions a click runs "set_mark".
    std::shared_ptr<kv::MaterialSceneObject> object(const std::string& name, bool actions)
    {
        pictures->images[name] = solid(10, 10);
        set_value(path_of(name), "position", "0; 0");
        set_value(path_of(name), "dimensions", "10; 10");
        // Only the action list separates the two kinds of object: a press on one without it counts
        // as a miss, a press on one with it forgives a miss.
        if (actions)
            set_value(path_of(name) + "/actions", "actions", "set_mark");
        return add(std::make_shared<kv::MaterialSceneObject>(name, 1));
    }
    void press(const std::shared_ptr<kv::MaterialSceneObject>& on)
    {
        // The action goes straight to the dispatcher, past the handler's mouse methods, so no hit
        // test is made: the test names the object hit, and null means that nothing was.
        session.dispatcher().dispatch(logic::ObjectAction(actions::lb_down, on));
    }
    void set_limit(const std::string& path, const std::string& text)
    {
        talvo::properties::PropertyManager* common = manager(talvo::kiln::common_property_manager_id);
        talvo::properties::Properties* set = common->find(path);
        if (!set)
            set = common->create(path);
        // The limits test calls this several times for the same path. A property already there
        // gets the new text, and only the first call adds one, so a set never holds two of the
        // same name.
        if (talvo::properties::Property* property = set->own_property("max_miss_clicks"))
            property->set_value(text);
        else
            set->add_property(std::make_shared<talvo::properties::Property>("max_miss_clicks", text));
    }
    void custom(const std::string& kind)
    {
        session.dispatcher().dispatch(kv::ActionPacket(talvo::kiln_game::NamedProperties(kind)));
    }

    std::shared_ptr<kv::KelvaneSceneInputHandler> handler;
    // This reference keeps the object usable after a test takes it out of the hall or the game
    // goes away, so its final state can still be checked.
    std::shared_ptr<RecordingPenalty> penalty;
    Lines cursors;

private:
    std::unique_ptr<logic::PacketActionRegistrator> cursors_;
};

TEST_F(ClickPenalty, MissesCountUpSensiblePressesForgiveOne)
{
    build();
    auto bare = object("bare", false);
    auto door = object("door", true);
    // m: a press on nothing, b: on an object without actions, d: on an
    // object whose state has actions to run.
    const struct {
        // The limit here is five. "mmmmdmm" counts 1, 2, 3, 4, is forgiven to 3, then goes 4, 5
        // and starts a penalty. In "dddm" the count is already zero, so the d presses change
        // nothing and the last press gives 1.
        const char* presses;
        // The count after the last press. It is 0 where a penalty started, because reaching the
        // limit resets it.
        std::uint32_t count;
        std::size_t penalties;
    } cases[] = {
        {"mmmm", 4, 0}, {"mmmmd", 3, 0}, {"mmmmdm", 4, 0}, {"mmmmdmm", 0, 1}, {"mbmbm", 0, 1}, {"dddm", 1, 0},
    };
    for (const auto& c : cases) {
        penalty->events.clear();
        penalty->update(0.0f);
        // All cases share one penalty object, so a penalty left by the previous case is ended
        // first: its drawing is removed and the next update notices that.
        if (penalty->penalty_renderable()) {
            penalty->penalty_renderable()->remove();
            penalty->update(0.0f);
        }
        // Leftover misses are worked off by time. Ten seconds is longer than the five second
        // period, so each pass forgives at least one and the loop ends.
        while (penalty->miss_clicks() > 0)
            penalty->update(10.0f);
        // Cleared a second time, since ending the previous penalty has just logged "finished".
        penalty->events.clear();
        for (const char* p = c.presses; *p; ++p)
            press(*p == 'm' ? nullptr : *p == 'b' ? bare : door);
        EXPECT_EQ(penalty->miss_clicks(), c.count) << c.presses;
        EXPECT_EQ(std::count(penalty->events.begin(), penalty->events.end(), "started"),
                  static_cast<std::ptrdiff_t>(c.penalties))
            << c.presses;
    }
}

TEST_F(ClickPenalty, PausesForgiveOneMissEachPeriod)
{
    build();
    // Four misses stay one short of the limit, so the count can be watched going down without a
    // penalty resetting it.
    for (int i = 0; i < 4; ++i)
        press(nullptr);
    EXPECT_EQ(penalty->dec_timer(), 5.0f);
    // Four of the five seconds pass and nothing is forgiven; the one second that follows completes
    // the period and takes the count from 4 to 3.
    penalty->update(4.0f);
    EXPECT_EQ(penalty->miss_clicks(), 4u);
    penalty->update(1.0f);
    EXPECT_EQ(penalty->miss_clicks(), 3u);
    penalty->update(5.0f);
    EXPECT_EQ(penalty->miss_clicks(), 2u);

    // Misses spaced more than a period apart never reach the limit.
    while (penalty->miss_clicks() > 0)
        penalty->update(5.0f);
    // Twenty misses would reach the limit of five four times over if they added up. With 5.1
    // seconds after each press, every miss is forgiven before the next one.
    for (int i = 0; i < 20; ++i) {
        press(nullptr);
        penalty->update(5.1f);
    }
    EXPECT_TRUE(penalty->events.empty());
}

TEST_F(ClickPenalty, LimitsAndTheExpertSettings)
{
    const struct {
        // Both limits are set in each case and differ, so the result shows which set was read:
        // casual rules use the first, expert rules the second.
        std::int32_t mode;
        const char* casual_limit;
        const char* expert_limit;
        std::uint32_t limit;
    } cases[] = {
        {kv::KVGameDifficultRules::casual, "0", "3", 0},
        {kv::KVGameDifficultRules::casual, "1", "3", 1},
        {kv::KVGameDifficultRules::expert, "4", "2", 2},
    };
    for (const auto& c : cases) {
        game->set_difficulty_rules(std::make_shared<kv::KVGameDifficultRules>(c.mode));
        set_limit("root/common/click_penalty", c.casual_limit);
        set_limit("root/common/click_penalty_expert", c.expert_limit);
        // The old penalty leaves the hall before a new one is built under the new rules and
        // limits, so just one penalty hears the press below. The handler is kept for all the
        // cases.
        if (penalty)
            hall->remove_object(penalty.get());
        if (!handler)
            handler = add(std::make_shared<kv::KelvaneSceneInputHandler>());
        penalty = add(std::make_shared<RecordingPenalty>());
        EXPECT_EQ(penalty->max_miss_clicks(), c.limit) << c.mode;
        press(nullptr);
        // A limit of 0 does not switch the penalty off: it starts at the first miss, just as with
        // 1. With 2 a single miss is not enough.
        EXPECT_EQ(penalty->events, c.limit <= 1 ? Lines{"started"} : Lines{}) << c.mode;
    }
}

TEST_F(ClickPenalty, ItemInHandIsNeverAMiss)
{
    build();
    auto key = add(std::make_shared<kv::InventoryItemSceneObject>("key&1", 1));
    auto item = std::make_shared<kv::InventoryItemGameObject>(key);
    session.dispatcher().dispatch(logic::ObjectAction(actions::take_item_from_inventory, item));
    // Without an item in hand the zero count below would prove nothing. The ten presses that
    // follow are twice the limit.
    ASSERT_TRUE(handler->item_in_hand());
    for (int i = 0; i < 10; ++i)
        press(nullptr);
    EXPECT_EQ(penalty->miss_clicks(), 0u);
    EXPECT_TRUE(penalty->events.empty());
}

TEST_F(ClickPenalty, CarryingAnObjectIsNeverAMiss)
{
    build();
    pictures->images["cup"] = solid(10, 10);
    set_value(path_of("cup"), "position", "0; 0");
    set_value(path_of("cup"), "dimensions", "10; 10");
    const auto cup = add(std::make_shared<kv::ObjectInHandSceneObject>("cup", 3));
    // Here the handler's own mouse methods are used. The point 5, 5 lies inside the 10 x 10 cup at
    // the origin, so pressing and releasing there picks it up.
    handler->mouse_move(5, 5, false);
    handler->on_lb_down(false);
    handler->on_lb_up(false);
    ASSERT_EQ(handler->object_in_hand(), cup);
    EXPECT_EQ(penalty->miss_clicks(), 0u);
    // Presses on nothing while it is carried are no misses.
    for (int i = 0; i < 6; ++i)
        press(nullptr);
    EXPECT_EQ(penalty->miss_clicks(), 0u);
    // The press that puts it down, on empty ground, is no miss either;
    // the next one is.
    handler->mouse_move(60, 60, false);
    handler->on_lb_down(false);
    handler->on_lb_up(false);
    EXPECT_EQ(handler->object_in_hand(), nullptr);
    EXPECT_EQ(penalty->miss_clicks(), 0u);
    // The pointer has not moved from 60, 60 and the hand is now empty, so the same press that was
    // free a moment ago counts.
    handler->on_lb_down(false);
    EXPECT_EQ(penalty->miss_clicks(), 1u);
    EXPECT_TRUE(penalty->events.empty());
}

TEST_F(ClickPenalty, PenaltyLocksHidesTheCursorAndEndsWithItsFog)
{
    build();
    for (int i = 0; i < 5; ++i)
        press(nullptr);
    ASSERT_TRUE(penalty->penalty_renderable());
    EXPECT_EQ(handler->code_lock_count(), 1);
    EXPECT_EQ(cursors, Lines{"none"});
    ASSERT_FALSE(added.empty());
    EXPECT_EQ(added.back().renderable, penalty->penalty_renderable());
    EXPECT_EQ(added.back().layer, 2);

    // A second start while one runs does nothing.
    penalty->start_penalty();
    // If a second start locked again the count would be 2, and the single unlock at the end would
    // leave the handler locked.
    EXPECT_EQ(handler->code_lock_count(), 1);

    penalty->penalty_renderable()->remove();
    // Removing the drawing does not end the penalty by itself; the next update sees it and
    // releases lock and cursor. No time has to pass, so dt is 0.0.
    penalty->update(0.0f);
    EXPECT_FALSE(penalty->penalty_renderable());
    EXPECT_EQ(handler->code_lock_count(), 0);
    EXPECT_EQ(cursors, (Lines{"none", "normal"}));
    EXPECT_EQ(penalty->events, (Lines{"started", "finished"}));
}

TEST_F(ClickPenalty, LeavingTheSceneEndsThePenaltyAtOnce)
{
    build();
    for (int i = 0; i < 5; ++i)
        press(nullptr);
    // A reference of its own, because the penalty drops the drawing when it ends and the test
    // still has to ask whether it was removed.
    const auto running = penalty->penalty_renderable();
    ASSERT_TRUE(running);
    custom("play_sound");
    EXPECT_EQ(handler->code_lock_count(), 1) << "other custom actions are ignored";
    // No update follows, so the drawing, the lock and the cursor have to be dealt with while this
    // action is being dispatched.
    custom("change_scene");
    EXPECT_TRUE(running->is_removed());
    EXPECT_FALSE(penalty->penalty_renderable());
    EXPECT_EQ(handler->code_lock_count(), 0);
    EXPECT_EQ(cursors, (Lines{"none", "normal"}));
}

// The veil is a passing state of the live scene: a scene that leaves the
// game under it, or a game closed under it, keeps neither the veil, the
// lock nor the hidden cursor.
TEST_F(ClickPenalty, TheSceneLeavingTheGameEndsThePenalty)
{
    build();
    for (int i = 0; i < 5; ++i)
        press(nullptr);
    const auto running = penalty->penalty_renderable();
    ASSERT_TRUE(running);
    // Again no update follows: everything checked below has to happen during the removal itself,
    // and "finished" must be logged just once.
    game->remove_game_object(hall.get());
    EXPECT_TRUE(running->is_removed());
    EXPECT_FALSE(penalty->penalty_renderable());
    EXPECT_EQ(handler->code_lock_count(), 0);
    EXPECT_EQ(cursors, (Lines{"none", "normal"}));
    EXPECT_EQ(penalty->events, (Lines{"started", "finished"}));
}

TEST_F(ClickPenalty, AGameClosedUnderThePenaltyEndsIt)
{
    build();
    for (int i = 0; i < 5; ++i)
        press(nullptr);
    ASSERT_TRUE(penalty->penalty_renderable());
    // Detaching the game has to end the penalty too, with the lock count back at 0 and one
    // "finished" after the "started".
    session.detach_game();
    EXPECT_FALSE(penalty->penalty_renderable());
    EXPECT_EQ(handler->code_lock_count(), 0);
    EXPECT_EQ(penalty->events, (Lines{"started", "finished"}));
}

TEST_F(ClickPenalty, NoFogOrNoHandlerMeansNoPenalty)
{
    build();
    penalty->no_fog = true;
    // Five misses reach the limit, but the drawing offered is already removed, so neither the lock
    // nor the cursor is touched.
    for (int i = 0; i < 5; ++i)
        press(nullptr);
    EXPECT_EQ(penalty->miss_clicks(), 0u) << "the count is reset all the same";
    EXPECT_FALSE(penalty->penalty_renderable());
    EXPECT_EQ(handler->code_lock_count(), 0);
    EXPECT_TRUE(cursors.empty());

    // Both objects leave the hall, so the penalty built next finds no handler. Five misses then
    // start nothing, and neither hook is called.
    hall->remove_object(penalty.get());
    hall->remove_object(handler.get());
    handler.reset();
    penalty = add(std::make_shared<RecordingPenalty>());
    for (int i = 0; i < 5; ++i)
        press(nullptr);
    EXPECT_FALSE(penalty->penalty_renderable());
    EXPECT_TRUE(penalty->events.empty());

    // Without a handler the drawing cannot be made and removes itself.
    kv::ClickPenaltyRenderable alone(nullptr);
    EXPECT_TRUE(alone.is_removed());
    EXPECT_FALSE(alone.fog_render());
}

TEST_F(ClickPenalty, RecordKeepsNothing)
{
    build();
    // Three misses give the object a count that the record could have kept, so the eight zero
    // bytes show that it is left out.
    for (int i = 0; i < 3; ++i)
        press(nullptr);
    const std::string bytes = saved(*penalty);
    EXPECT_EQ(bytes, std::string(8, '\0'));
    ClickPenaltySceneObject loaded;
    EXPECT_TRUE(load(loaded, bytes));
    EXPECT_EQ(loaded.miss_clicks(), 0u);
    EXPECT_FALSE(loaded.penalty_renderable());
}

} // namespace

} // namespace click_penalty_test
