// Drops, turns and sub-scenes of one scene's objects over fixed steps,
// their ends (run out, broken, cut short by leaving the game, saved
// half-way and loaded) and their saved records.

#include <gtest/gtest.h>

#include <numbers>

#include "game/world/services/DropManager.h"
#include "game/world/services/RotatingObjectsManager.h"
#include "game/world/services/SubScenesManager.h"
#include "support/game/logic/logic_doubles.h"
#include "support/game/world/service_doubles.h"

namespace object_motion_test {

namespace {

using namespace servicetest;
using logictest::TestScene;
using Points = std::vector<std::pair<int, int>>;

// Gives every recorded move in order as plain pairs, which EXPECT_EQ can compare and print. Extra
// moves show up as well as wrong ones.
Points moves(const Target& object)
{
    Points out;
    for (const Kiln::IntPoint& p : object.moves)
        out.emplace_back(p.x, p.y);
    return out;
}

class Motion : public ::testing::Test {
protected:
    // The scene and the returned pointer both hold the object, so freeing it takes letting go of
    // both.
    std::shared_ptr<Target> add(const std::string& name)
    {
        auto object = std::make_shared<Target>(name);
        scene.push_back_object(object);
        return object;
    }
    TestScene scene{"hall"};
};

TEST_F(Motion, DropsFollowTheirCurvesInIntegerStepsAndEndOnTheTarget)
{
    struct Case {
        const char* what;
        float time;
        // Slopes of the curve at its start and end, for x and y. When both equal the distance to
        // travel, the curve becomes a straight line at constant speed; an empty one gives that
        // same line.
        std::optional<float> x_ra, x_rb, y_ra, y_rb;
        Points path; // after each update of 0.25 s
    };
    const std::optional<float> none;
    const Case cases[] = {
        {"straight at constant speed", 1.0f, 100.0f, 100.0f, 40.0f, 40.0f, {{25, 10}, {50, 20}, {75, 30}, {100, 40}}},
        {"default tangents are the same line", 1.0f, none, none, none, none, {{25, 10}, {50, 20}, {75, 30}, {100, 40}}},
        // x(s) = 3s^2 - 2s^3 times 100 with flat tangents: 15.625 -> 16, 50, 84.375 -> 84.
        {"flat ends ease in and out", 1.0f, 0.0f, 0.0f, 40.0f, 40.0f, {{16, 10}, {50, 20}, {84, 30}, {100, 40}}},
        {"no time lands at once", 0.0f, none, none, none, none, {{100, 40}}},
    };
    for (const Case& c : cases) {
        auto stone = add("stone");
        // A new manager and a new stone for each case, so the recorded path starts empty and no
        // earlier drop can add to it.
        kv::DropManager drops;
        drops.drop_object(stone, {100, 40}, c.time, c.x_ra, c.x_rb, c.y_ra, c.y_rb, false);
        // Set by the call itself, before any update, and for the drop without time too.
        EXPECT_TRUE(stone->position_saveable) << c.what;
        // Six updates make 1.5 s, two more than the longest drop needs. As the paths end with the
        // landing, the surplus updates must not add a move.
        for (int step = 0; step < 6; ++step)
            drops.update(0.25f);
        EXPECT_EQ(moves(*stone), c.path) << c.what;
        EXPECT_FALSE(drops.is_dropping(stone.get())) << c.what;
        scene.remove_object(stone.get());
    }
}

TEST_F(Motion, NegativeHalfPositionsRoundAwayFromZero)
{
    auto stone = add("stone");
    stone->at = {0, 0};
    kv::DropManager drops;
    // Empty slopes give a straight line, so half-way is exactly -1.5. Adding 0.5 and rounding down
    // would give -1 instead.
    drops.drop_object(stone, {-3, 0}, 1.0f, {}, {}, {}, {}, false);
    drops.update(0.5f);
    EXPECT_EQ(moves(*stone), (Points{{-2, 0}})) << "-1.5 becomes -2";
}

TEST_F(Motion, BrokenAndStoppedDrops)
{
    auto stone = add("stone");
    kv::DropManager drops;
    drops.drop_object(stone, {100, 0}, 1.0f, {}, {}, {}, {}, true);
    drops.update(0.5f);
    bool click = false;
    // The second argument receives the click flag given to the drop, and may be left out, as in
    // the other calls.
    EXPECT_TRUE(drops.is_dropping(stone.get(), &click));
    EXPECT_TRUE(click);
    // Ends the drop without landing it, unlike on_game_detached() below, which puts the object on
    // its target.
    drops.break_drop(stone.get());
    EXPECT_FALSE(drops.is_dropping(stone.get())) << "at once";
    drops.update(1.0f);
    EXPECT_EQ(moves(*stone), (Points{{50, 0}})) << "a broken drop stays where it is";

    auto other = add("other");
    drops.break_drop(other.get()); // not dropping: nothing
    drops.drop_object(other, {10, 10}, 1.0f, {}, {}, {}, {}, false);
    drops.update(0.5f);
    drops.on_game_detached();
    EXPECT_FALSE(drops.is_dropping(other.get()));
    EXPECT_EQ(moves(*other), (Points{{5, 5}, {10, 10}})) << "cut short, it lands on its target";
    // The landing was the end of the drop, so a later update must not add a third move.
    drops.update(1.0f);
    EXPECT_EQ(other->moves.size(), 2u);

    // Only the scene holds this object, since the pointer returned by add() is gone after this
    // line. The test can then see who else keeps it alive.
    std::weak_ptr<Target> gone = add("gone");
    drops.drop_object(gone, {1, 1}, 1.0f, {}, {}, {}, {}, false);
    scene.remove_object(gone.lock().get());
    EXPECT_FALSE(gone.expired()) << "the running arc keeps its object";
    drops.update(2.0f);
    // The first update runs past the end of the drop. The object is expected to be free after this
    // second, empty update.
    drops.update(0.0f);
    EXPECT_TRUE(gone.expired());
    // The weak pointer has expired by now, so the call must leave the list of drops empty.
    drops.drop_object(gone, {1, 1}, 1.0f, {}, {}, {}, {}, false);
    EXPECT_EQ(drops.drops_count(), 0u) << "no drop for an object that is gone";
}

TEST_F(Motion, ASavedDropLandsWhenLoaded)
{
    auto stone = add("stone");
    auto leaf = add("leaf");
    kv::DropManager drops;
    drops.drop_object(stone, {7, 8}, 1.0f, {}, {}, {}, {}, true);
    drops.drop_object(leaf, {-1, 2}, 1.0f, {}, {}, {}, {}, false);
    // Stops half-way on purpose: the record below holds the target and the click flag but neither
    // progress nor the current position.
    drops.update(0.5f);
    const std::string bytes = saved(drops);
    // The version of the list and the count come first. Each drop then has its own version, the
    // object, the target's x and y, and the click flag as one byte.
    EXPECT_EQ(bytes, written([&](talvo::io::OStream& s) {
                  s.write_value(std::int32_t{0});
                  s.write_uint32(2);
                  s.write_value(std::int32_t{1});
                  reference(s, stone).write_value(std::int32_t{7});
                  s.write_value(std::int32_t{8});
                  s.write_value(std::uint8_t{1});
                  s.write_value(std::int32_t{1});
                  reference(s, leaf).write_value(std::int32_t{-1});
                  s.write_value(std::int32_t{2});
                  s.write_value(std::uint8_t{0});
              }));

    kv::DropManager loaded;
    std::vector<Kiln::IntPoint> at;
    // The positions are copied inside the callback, while the stream that holds the loaded objects
    // is still there.
    read(bytes, [&](talvo::io::IStream& s) {
        loaded.load(s);
        for (const auto& held : s.held_objects())
            at.push_back(dynamic_cast<Target&>(*held).rounded_position());
    });
    // Loading does not resume a drop. It places the object on its target, so nothing is left
    // running.
    EXPECT_EQ(loaded.drops_count(), 0u);
    ASSERT_EQ(at.size(), 2u);
    // Either target is accepted for each object, so the test does not depend on the order in which
    // the stream holds them.
    for (const Kiln::IntPoint& p : at)
        EXPECT_TRUE((p.x == 7 && p.y == 8) || (p.x == -1 && p.y == 2));

    // A drop record of version 0 has no click byte.
    read(written([&](talvo::io::OStream& s) {
             // This 0 is the version of the list; the one after the count belongs to the drop. A
             // loader that expected the click byte here would run off the end of the data and
             // throw.
             s.write_value(std::int32_t{0});
             s.write_uint32(1);
             s.write_value(std::int32_t{0});
             reference(s, stone).write_value(std::int32_t{3});
             s.write_value(std::int32_t{4});
         }),
         [&](talvo::io::IStream& s) { loaded.load(s); });
    // Tries every length short of the full record. Each must end in io::Failure, and never in a
    // load that passes for complete.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_THROW(read(bytes.substr(0, cut), [&](talvo::io::IStream& s) { loaded.load(s); }), talvo::io::Failure) << cut;
}

// The scene's actions find these faces by a cast of the service body.
TEST_F(Motion, TheSceneActionsDropBreakAndTurnThroughTheServicesFaces)
{
    auto stone = add("stone");
    std::unique_ptr<kv::DropManagerFace> drops = std::make_unique<kv::DropManager>();
    // The cast crosses from one face to the other, so it works only while the manager's class
    // derives from both. It is asserted because the pointer is used straight away.
    auto* drop_actions = dynamic_cast<kv::DropActionsFace*>(drops.get());
    ASSERT_NE(drop_actions, nullptr);
    // Slopes of 0 change the way there but not the end, and the end is all that is checked after
    // the full second.
    drop_actions->drop_object_action(stone, {100, 0}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, true);
    bool click = false;
    EXPECT_TRUE(drops->is_dropping(stone.get(), &click));
    EXPECT_TRUE(click);
    drops->update(1.0f);
    EXPECT_EQ(moves(*stone).back(), (std::pair<int, int>{100, 0}));
    drop_actions->drop_object_action(stone, {0, 0}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, false);
    // Broken before any update has run, and is_dropping() must still say no at once.
    drop_actions->break_drop_action(stone);
    EXPECT_FALSE(drops->is_dropping(stone.get()));

    constexpr float quarter = std::numbers::pi_v<float> / 2;
    std::unique_ptr<kv::SceneRotationsFace> turns = std::make_unique<kv::RotatingObjectsManager>();
    auto* turn_actions = dynamic_cast<kv::RotationActionsFace*>(turns.get());
    ASSERT_NE(turn_actions, nullptr);
    // With a time of 0 the angle and the centre are applied inside the call, so no update follows
    // here.
    turn_actions->rotate(stone, quarter, 5.0f, 6.0f, 0.0f);
    EXPECT_FLOAT_EQ(stone->own_angle, quarter) << "no time: at once";
    EXPECT_EQ(stone->centre.x, 5);
    EXPECT_EQ(stone->centre.y, 6);
}

TEST_F(Motion, TurnsMoveLinearlyAndEndOnTheTarget)
{
    constexpr float quarter = std::numbers::pi_v<float> / 2;
    auto wheel = add("wheel");
    kv::RotatingObjectsManager turns;
    turns.rotate(wheel, quarter, {5, 6}, 2.0f);
    EXPECT_TRUE(wheel->angle_saveable);
    // Each step is 0.5 s of 2 s, a quarter of the way. The loop stops one step short of the end,
    // while the turn is still running.
    for (float part : {0.25f, 0.5f, 0.75f}) {
        turns.update(0.5f);
        EXPECT_FLOAT_EQ(wheel->own_angle, quarter * part);
        EXPECT_EQ(wheel->centre.x, 5);
        EXPECT_TRUE(turns.is_rotating(wheel.get()));
    }
    turns.update(0.5f);
    EXPECT_FLOAT_EQ(wheel->own_angle, quarter);
    EXPECT_FALSE(turns.is_rotating(wheel.get()));

    // A new turn starts from the partly turned angle and replaces the old.
    wheel->own_angle = 0.0f;
    turns.rotate(wheel, 1.0f, {}, 1.0f);
    turns.update(0.5f);
    // The first turn has reached 0.5. Half-way from there to 2 is 1.25; starting again from 0
    // would give 1, and starting from the old target would give 1.5.
    turns.rotate(wheel, 2.0f, {}, 1.0f);
    EXPECT_EQ(turns.turns().size(), 1u);
    turns.update(0.5f);
    EXPECT_FLOAT_EQ(wheel->own_angle, 1.25f);
    turns.update(5.0f);
    EXPECT_FLOAT_EQ(wheel->own_angle, 2.0f) << "a long step ends exactly on the target";

    turns.rotate(wheel, 3.0f, {}, 1.0f);
    // A turn without time also has to discard the running one, or later updates would pull the
    // angle towards 3.
    turns.rotate(wheel, -1.0f, {1, 1}, 0.0f);
    EXPECT_FLOAT_EQ(wheel->own_angle, -1.0f) << "no time: at once";
    EXPECT_FALSE(turns.is_rotating(wheel.get()));

    turns.rotate(wheel, 4.0f, {2, 2}, 1.0f);
    turns.update(0.5f);
    turns.on_game_detached();
    EXPECT_FALSE(turns.is_rotating(wheel.get()));
    EXPECT_FLOAT_EQ(wheel->own_angle, 4.0f) << "cut short, it ends on its target";
}

TEST_F(Motion, ASavedTurnEndsWhenLoaded)
{
    auto wheel = add("wheel");
    kv::RotatingObjectsManager turns;
    turns.rotate(wheel, 2.0f, {3, 4}, 2.0f);
    turns.update(0.5f);
    const std::string bytes = saved(turns);
    EXPECT_EQ(bytes, written([&](talvo::io::OStream& s) {
                  s.write_value(std::int32_t{0});
                  s.write_uint32(1);
                  s.write_value(std::int32_t{0});
                  reference(s, wheel);
                  // In order: the starting angle, the target angle, the centre's x and y, the
                  // whole time and the time left, 2 - 0.5 = 1.5. The current angle of 0.5 is not
                  // stored.
                  for (float v : {0.0f, 2.0f, 3.0f, 4.0f, 2.0f, 1.5f})
                      s.write_value(v);
              }));
    kv::RotatingObjectsManager loaded;
    float angle = 0.0f;
    read(bytes, [&](talvo::io::IStream& s) {
        loaded.load(s);
        // Read inside the callback, where the stream still holds the loaded object.
        angle = dynamic_cast<Target&>(**s.held_objects().begin()).own_angle;
    });
    // The record has 1.5 s left, yet loading goes straight to the target angle and keeps no turn
    // running.
    EXPECT_EQ(angle, 2.0f);
    EXPECT_TRUE(loaded.turns().empty());
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_THROW(read(bytes.substr(0, cut), [&](talvo::io::IStream& s) { loaded.load(s); }), talvo::io::Failure) << cut;
}

class SubScenes : public worldtest::WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // Made after the base SetUp(), so the world is in place before the scene.
        scene = std::make_shared<kv::KelvaneScene>("hall");
    }
    // The sub-scene and the visibility are set before the object enters the scene. The manager
    // remembers both when it first collects objects, so a later change would not count as the
    // collected state.
    std::shared_ptr<Target> add(const std::string& name, const std::string& sub, bool shown = true)
    {
        auto object = std::make_shared<Target>(name);
        object->sub = sub;
        object->set_visible(shown);
        scene->push_back_object(object);
        return object;
    }
    std::shared_ptr<kv::KelvaneScene> scene;
};

TEST_F(SubScenes, SwitchesShowWhatWasShownWhenTheSetWasLeft)
{
    kv::SubScenesManager manager(*scene);
    // An update that finds no objects must not count as the collection, or the objects added below
    // would never become members.
    manager.update(0.0f);
    EXPECT_TRUE(manager.members().empty()) << "tried again while there are no objects";
    auto table = add("table", "");
    auto clock = add("clock", "");
    auto ruin = add("ruin", "b");
    auto ghost = add("ghost", "b", false);
    manager.update(0.0f);
    EXPECT_TRUE(table->shown());
    EXPECT_FALSE(ruin->shown()) << "other sub-scenes are hidden at the first update";
    ruin->set_visible(true); // collected once: later updates change nothing
    manager.update(0.0f);
    EXPECT_TRUE(ruin->shown());
    // Hides the ruin again before the switch. It is shown all the same, because what counts for a
    // set not on view is the state remembered for it, not the current one.
    ruin->hide();

    manager.show_sub_scene("b");
    EXPECT_EQ(manager.current_sub_scene(), "b");
    EXPECT_FALSE(table->shown());
    EXPECT_TRUE(ruin->shown());
    EXPECT_FALSE(ghost->shown()) << "hidden when collected";

    clock->set_visible(false);
    // Asks for the sub-scene already on view. The step back that follows must still find the
    // remembered states intact.
    manager.show_sub_scene("b");
    manager.show_sub_scene("");
    EXPECT_TRUE(table->shown());
    EXPECT_FALSE(ruin->shown());

    clock->set_visible(true);
    // From here the set has one shown and one hidden member. Leaving it records both states, and
    // coming back restores exactly those.
    table->hide(); // hidden by the story while on view
    // A name without members is allowed: the set on view is hidden and nothing takes its place.
    manager.show_sub_scene("nothing");
    EXPECT_FALSE(clock->shown());
    manager.show_sub_scene("");
    EXPECT_FALSE(table->shown()) << "stays hidden after leaving and coming back";
    EXPECT_TRUE(clock->shown());

    scene->remove_object(ruin.get());
    manager.show_sub_scene("b");
    // The set had the ruin and the ghost. Showing it drops the ruin, which has left the scene, and
    // keeps the hidden ghost.
    EXPECT_EQ(manager.members().at("b").size(), 1u) << "a member without its scene is dropped";
}

TEST_F(SubScenes, TheSceneActionsSwitchThroughTheServicesFace)
{
    std::unique_ptr<kv::SubSceneManagerFace> manager = std::make_unique<kv::SubScenesManager>(*scene);
    auto table = add("table", "");
    auto ruin = add("ruin", "b");
    // Collects the members first; the switch below works on them.
    manager->update(0.0f);
    auto* actions = dynamic_cast<kv::SubSceneActionsFace*>(manager.get());
    ASSERT_NE(actions, nullptr);
    actions->show("b");
    EXPECT_EQ(manager->current_sub_scene(), "b");
    EXPECT_TRUE(ruin->shown());
    EXPECT_FALSE(table->shown());
}

TEST_F(SubScenes, TheRecordKeepsTheMembersAndTheCurrentName)
{
    kv::SubScenesManager manager(*scene);
    auto table = add("table", "");
    auto ruin = add("ruin", "b");
    manager.update(0.0f);
    manager.show_sub_scene("b");
    const std::string bytes = saved(manager);
    // The current name, then the sets, each with its name, its count and its members. The table's
    // last byte is 1 although it is hidden at this moment, because the record keeps the state from
    // when its set was left.
    EXPECT_EQ(bytes, written([&](talvo::io::OStream& s) {
                  s.write_value(std::int32_t{0});
                  s.write_string("b");
                  s.write_uint32(2);
                  s.write_string("");
                  s.write_uint32(1);
                  s.write_value(std::int32_t{0});
                  reference(s, table).write_value(std::uint8_t{1});
                  s.write_string("b");
                  s.write_uint32(1);
                  s.write_value(std::int32_t{0});
                  reference(s, ruin).write_value(std::uint8_t{1});
              }));
    // Never updated, so the members checked below can come from the record alone and not from a
    // new collection.
    kv::SubScenesManager loaded(*scene);
    read(bytes, [&](talvo::io::IStream& s) { loaded.load(s); });
    EXPECT_EQ(loaded.current_sub_scene(), "b");
    EXPECT_EQ(loaded.members().size(), 2u);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_THROW(read(bytes.substr(0, cut), [&](talvo::io::IStream& s) { loaded.load(s); }), talvo::io::Failure) << cut;
}

} // namespace

} // namespace object_motion_test
