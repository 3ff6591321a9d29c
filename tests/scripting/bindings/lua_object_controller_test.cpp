// Object controllers: channels of keys over time with delays, loops and
// dropped negative durations, rotations that add up, the owner's advance
// and removal, and a script that keeps a dropped controller.
#include <gtest/gtest.h>

#include <memory>

#include "scripting/bindings/EngineClasses.h"
#include "scripting/bindings/LuaObjectController.h"
#include "support/scripting/core_bindings_fixture.h"
#include "support/scripting/lua_engine_doubles.h"

namespace lua_object_controller_test {

namespace {

using namespace scripting_test;
using Controller = kv::LuaObjectController<kv::LuaSceneObjectFace>;
using Controllers = kv::LuaControllerList<kv::LuaSceneObjectFace>;

// The fixture's object and face own the same target, so a test that wants the target gone has to
// reset both. The controller list is filled through make() and driven by hand with advance().
class ObjectController : public ::testing::Test {
protected:
    std::shared_ptr<FakeObject> object = std::make_shared<FakeObject>();
    std::shared_ptr<kv::LuaSceneObjectFace> face = object;
    Controllers controllers;

    std::shared_ptr<Controller> make() { return controllers.create(face); }
};

// With no key added, every channel keeps the object's own values: advancing moves the controller's
// clock to 0.1 but leaves position and opacity alone, and the total time stays 0.
TEST_F(ObjectController, NothingMovesUntilASecondKey)
{
    object->at = {5, 5};
    object->opacity = 0.5f;
    auto c = make();
    controllers.advance(0.1f);
    EXPECT_EQ(object->at, talvo::math::PositionF(5, 5));
    EXPECT_EQ(object->opacity, 0.5f);
    EXPECT_EQ(c->total_time(), 0.0f);
    EXPECT_FLOAT_EQ(c->time(), 0.1f);
}

TEST_F(ObjectController, KeysMoveFromThePreviousValueAfterTheirDelay)
{
    object->opacity = 0.25f;
    auto c = make();
    c->alpha(1, 2, 3); // waits 3 s, then 2 s from 0.25 to 1
    // The delay is the third argument, so the key runs from 3 s to 5 s. At 4 s it is half way:
    // 0.25 + 0.75 * 0.5 = 0.625. Before 3 s the starting opacity holds, and after 5 s the last
    // key's value holds.
    const struct {
        float time;
        float alpha;
    } steps[] = {{1, 0.25f}, {3, 0.25f}, {4, 0.625f}, {5, 1}, {9, 1}};
    for (const auto& step : steps) {
        c->set_time(step.time);
        EXPECT_FLOAT_EQ(object->opacity, step.alpha) << step.time;
    }
    EXPECT_EQ(c->total_time(), 5.0f);
}

TEST_F(ObjectController, TheSecondOfTwoKeysAtZeroIsTheOneInEffect)
{
    auto c = make();
    // A key without duration puts 0 at time 0, and the next key starts from there. After 0.5 s of
    // its 2 s the opacity is therefore 0.25.
    c->alpha(0, 0);
    c->alpha(1, 2);
    controllers.advance(0.5f);
    EXPECT_FLOAT_EQ(object->opacity, 0.25f);
}

TEST_F(ObjectController, AlphaIsClampedAndNegativeKeysAreDropped)
{
    auto c = make();
    // Targets outside 0..1 are clamped before use: 2 ends at 1 after the first second, and -1 ends
    // at 0 after the second.
    c->alpha(2, 1);
    c->set_time(1);
    EXPECT_EQ(object->opacity, 1.0f);
    c->alpha(-1, 1);
    c->set_time(2);
    EXPECT_EQ(object->opacity, 0.0f);
    // A negative duration (move) or a negative delay (scale) drops the key, so the total stays at
    // the 2 s of the two alpha keys.
    c->move({9, 9}, -1);
    c->scale(3, 1, -0.5f);
    EXPECT_EQ(c->total_time(), 2.0f);
}

TEST_F(ObjectController, AZeroDurationJumpsAndTotalTimeIsTheLongestChannel)
{
    auto c = make();
    // Duration 0 with a delay of 1 s gives a jump that shows only once the time is past 1, not at
    // 1 itself. The channels run side by side, so the total is the larger of 1 and 5, not their
    // sum.
    c->move({7, 8}, 0, 1);
    c->alpha(0.5f, 5);
    c->set_time(1);
    EXPECT_EQ(object->at, talvo::math::PositionF(0, 0)) << "at the delay's end nothing is applied yet";
    c->set_time(1.01f);
    EXPECT_EQ(object->at, talvo::math::PositionF(7, 8));
    EXPECT_EQ(c->total_time(), 5.0f);
}

TEST_F(ObjectController, RotationsAddUpAboutTheRotationCentre)
{
    // Keys are given in degrees and add to the object's starting turn of 0.5 radians. At 1.5 s the
    // first key has given 90 degrees and the second 45, together 135 degrees or 0.75 pi.
    object->turn = 0.5f;
    auto c = make();
    c->set_rotation_center({2, 3});
    c->angle(90, 1);
    c->angle(90, 1);
    c->set_time(0.5f);
    EXPECT_FLOAT_EQ(object->turn, 0.5f + talvo::math::lua_pi / 4);
    c->set_time(1.5f);
    EXPECT_FLOAT_EQ(object->turn, 0.5f + talvo::math::lua_pi * 0.75f);
    c->set_time(2);
    EXPECT_FLOAT_EQ(object->turn, 0.5f + talvo::math::lua_pi);
    EXPECT_EQ(object->centre, talvo::math::PositionF(2, 3));
}

TEST_F(ObjectController, LoopsWrapPastTheChannelsLength)
{
    object->opacity = 0;
    auto c = make();
    c->alpha(1, 4);
    c->set_alpha_loop();
    // The channel is 4 s long, so 9 s wraps to 1 s, a quarter of the way from 0 to 1. Time 4 must
    // stay unwrapped, or the end value would never be seen there.
    c->set_time(9);
    EXPECT_FLOAT_EQ(object->opacity, 0.25f);
    c->set_time(4);
    EXPECT_FLOAT_EQ(object->opacity, 1.0f) << "at the length itself no wrapping";
}

TEST_F(ObjectController, PausedControllersKeepTheirTimeButSetTimeWorks)
{
    auto c = make();
    c->scale(3, 1);
    controllers.advance(0.5f);
    c->pause();
    // While paused, advance() adds nothing to the clock, but set_time() still moves it and applies
    // the channels. After the resume the time goes on from the value set: 1 + 0.25.
    controllers.advance(0.5f);
    EXPECT_FLOAT_EQ(c->time(), 0.5f);
    c->set_time(1);
    EXPECT_FLOAT_EQ(object->size, 3);
    c->resume();
    controllers.advance(0.25f);
    EXPECT_FLOAT_EQ(c->time(), 1.25f);
}

TEST_F(ObjectController, RemovedControllersAndGoneTargetsAreDropped)
{
    // Dropping takes place in advance(). The first call drops the controller that was already
    // removed and only marks the orphan, whose target is gone; the second drops the orphan. Until
    // its drop a removed controller still accepts set_time(), and afterwards its use throws.
    auto removed = make();
    auto orphan = make();
    removed->remove();
    removed->set_time(1);
    object.reset();
    face.reset();
    controllers.advance(0.1f); // the target is found gone: removed now
    EXPECT_EQ(controllers.size(), 1u);
    EXPECT_TRUE(orphan->removed());
    controllers.advance(0.1f);
    EXPECT_EQ(controllers.size(), 0u);
    EXPECT_THROW(removed->time(), kv::LuaControllerGone);
    EXPECT_THROW(orphan->move({0, 0}, 1), kv::LuaControllerGone);
    // A controller built on an empty target counts as removed from the start, without any
    // advance().
    EXPECT_TRUE(Controller(std::weak_ptr<kv::LuaSceneObjectFace>()).removed());
}

class LuaControllers : public CoreBindingsFixture {
protected:
    void SetUp() override
    {
        CoreBindingsFixture::SetUp();
        // The class is registered after the base SetUp, since the Lua state has to exist first.
        luabind::module(L)[kv::lua_object_controller_class()];
    }
    std::shared_ptr<FakeObject> object = std::make_shared<FakeObject>();
    Controllers controllers;
};

TEST_F(LuaControllers, ScriptsFeedKeysAndAControllerKeptAfterItsDropRaises)
{
    set_global("c", controllers.create(std::static_pointer_cast<kv::LuaSceneObjectFace>(object)));
    // The alpha key waits 1 s and then runs 1 s, so it ends at 2 s together with the move, which
    // gives the total of 2.
    EXPECT_EQ(run("c:move(Position(10, 0), 2) c:alpha(0, 1, 1) c:scale(2, 1) c:angle(180, 1, 0)\n"
                  "assert(c:total_time() == 2)\n"),
              "");
    // One second in, the move is half way to (10, 0) and the 1 s scale key has just ended.
    controllers.advance(1);
    EXPECT_EQ(object->at, talvo::math::PositionF(5, 0));
    EXPECT_FLOAT_EQ(object->size, 2);
    EXPECT_EQ(run("assert(c:time() == 1) c:remove()"), "");
    controllers.advance(1);
    EXPECT_EQ(controllers.size(), 0u);
    for (const char* use : {"c:time()", "c:move(Position(0, 0), 1)", "c:set_time(1)", "c:pause()"})
        EXPECT_NE(run(use).find("controller used after its script dropped it"), std::string::npos) << use;
    // Removing a dropped controller once more is the exception: it stays silent, so a script may
    // call it twice.
    EXPECT_EQ(run("c:remove()"), "");
}

} // namespace

} // namespace lua_object_controller_test
