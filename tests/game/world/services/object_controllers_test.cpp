// The object controllers over fixed steps: fades (partial, clamped, at
// once), waves along each axis read from the scene's properties and their
// live edits, number-or-range texts, the whirl into a rectangle, the turn
// of an image and the hint marker following an inventory slot.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "framework/graphics/MemoryImage.h"
#include "support/game/logic/logic_doubles.h"
#include "support/game/world/service_doubles.h"

namespace object_controllers_test {

namespace {

using namespace servicetest;
using logictest::TestScene;
constexpr float pi = std::numbers::pi_v<float>;

// Each case runs a fresh object through update() until the fade reports its end, then compares the
// whole alpha history. The rate is one alpha unit per given time, not one fade per time: from 0 to
// 0.5 at 1 s per unit takes 0.5 s.
TEST(FadeController, MovesThePictureOneAlphaUnitPerTimeAndCompletesOnce)
{
    struct Case {
        const char* what;
        float from, to, time, step;
        // Compared exactly. The steps are binary fractions such as 0.25 and 0.375, so the sums
        // carry no rounding error.
        std::vector<float> alphas;  // at start, then after each step
        std::size_t finished_after; // steps; 0: at start
    };
    // Ends of 1.5 and -1 are held to 1 and 0 before the fade starts, so two steps of 0.5 suffice.
    // In the last case the second step would reach 0.75 and is held to 0.5. With no time the alpha
    // stays at the starting value, 0 here, and does not jump to the end.
    const Case cases[] = {
        {"out over 1 s in quarters", 1.0f, 0.0f, 1.0f, 0.25f, {1.0f, 0.75f, 0.5f, 0.25f, 0.0f}, 4},
        {"equal ends finish at start", 0.3f, 0.3f, 1.0f, 0.25f, {0.3f}, 0},
        {"ends held to 0..1", 1.5f, -1.0f, 1.0f, 0.5f, {1.0f, 0.5f, 0.0f}, 2},
        {"no time finishes at start", 0.0f, 1.0f, 0.0f, 0.5f, {0.0f}, 0},
        {"in, overshooting the end", 0.0f, 0.5f, 1.0f, 0.375f, {0.0f, 0.375f, 0.5f}, 2},
    };
    for (const Case& c : cases) {
        Target object("lamp");
        object.own_alpha = 0.8f;
        int completions = 0;
        auto fade = std::make_shared<kv::RenderableSceneObjectFadeController>(c.from, c.to, c.time);
        // Set before the controller is added: the cases that finish at start get no update at all,
        // yet must still count one completion.
        fade->set_on_complete([&completions] { ++completions; });
        object.add_controller(fade);
        std::vector<float> seen{object.picture->alpha()};
        std::size_t steps = 0;
        // The limit of 10 steps makes a fade that never finishes fail the checks below instead of
        // hanging the test.
        while (!fade->finished() && steps < 10) {
            fade->update(c.step);
            seen.push_back(object.picture->alpha());
            ++steps;
        }
        EXPECT_EQ(seen, c.alphas) << c.what;
        EXPECT_EQ(steps, c.finished_after) << c.what;
        EXPECT_EQ(completions, 1) << c.what;
        EXPECT_EQ(object.own_alpha, 0.8f) << c.what << ": the object's own alpha stays";
    }
}

TEST(FadeController, ACancelledFadeNeverCompletes)
{
    Target object("lamp");
    int completions = 0;
    auto fade = std::make_shared<kv::RenderableSceneObjectFadeController>(1.0f, 0.0f, 1.0f);
    fade->set_on_complete([&completions] { ++completions; });
    object.add_controller(fade);
    fade->cancel();
    EXPECT_TRUE(fade->finished());
    // The object's own update drops the finished controller from its active list, and must do so
    // without running the completion.
    object.on_update(0.5f);
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(object.controllers.active().empty());
}

TEST(NumberOrRange, TextsGiveNumbersOrOneDrawBetweenTwoIntegers)
{
    struct Case {
        const char* text;
        float value;
    };
    // Half a range, with one side missing, counts as no number and gives 0. Equal ends give that
    // number, and a range written backwards gives its first number, so 9;2 is 9 and not a draw.
    const Case fixed[] = {{"2.5", 2.5f}, {"10", 10.0f}, {"-3", -3.0f}, {"  4", 4.0f}, {"abc", 0.0f},
                          {"", 0.0f},    {"5;", 0.0f},  {"; 5", 0.0f}, {"7;7", 7.0f}, {"9;2", 9.0f}};
    for (const Case& c : fixed)
        EXPECT_EQ(kv::parse_number_or_range(c.text), c.value) << c.text;
    for (const char* text : {"5;10", "5; 10"}) {
        // The value is drawn at random, so a single draw could pass by luck; twenty are checked
        // against both ends and the step.
        for (int draw = 0; draw < 20; ++draw) {
            const float value = kv::parse_number_or_range(text);
            EXPECT_GE(value, 5.0f) << text;
            EXPECT_LE(value, 10.0f) << text;
            // A draw of 7.35, for example, is 47 steps above 5. The tolerance is there because
            // 0.05 has no exact binary form.
            const float steps = (value - 5.0f) / 0.05f;
            EXPECT_NEAR(steps, std::round(steps), 1e-3) << text << ": steps of 0.05";
        }
    }
}

class WaveTest : public worldtest::WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        levels = std::make_unique<Levels>();
        scene.push_back_object(object);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the object leaves the scene while the levels and
        // the world still exist.
        scene.remove_object(object.get());
        levels.reset();
        WorldFixture::TearDown();
    }
    // Writes the settings first, then builds the controller that reads them. Every call uses the
    // same node, and edits are live, so an older wave would pick up the new values too; no test
    // steps an older wave after making another.
    std::shared_ptr<kv::RenderableSceneObjectWaveController> wave(const std::string& amplitude, const std::string& axes)
    {
        levels->set("root/scenes/hall/waves/w", "amplitude", amplitude);
        levels->set("root/scenes/hall/waves/w", "avail_on", axes);
        auto made = std::make_shared<kv::RenderableSceneObjectWaveController>("w");
        object->add_controller(made);
        return made;
    }

    std::unique_ptr<Levels> levels;
    // The name is part of the settings path used by wave() and by the edits in the tests, so the
    // two must agree.
    TestScene scene{"hall"};
    std::shared_ptr<Target> object = std::make_shared<Target>("flag");
};

TEST_F(WaveTest, SwaysAlongItsAxesFromWhereTheObjectWas)
{
    object->at = {100, 50};
    auto sway = wave("10", "xy");
    // The wave is amplitude times the sine of its time, 10 * sin(pi / 2) = 10, added to both
    // coordinates. Each update applies the change since the last one, so at t = pi the change is
    // -10 and the object is back.
    sway->update(pi / 2);
    EXPECT_NEAR(object->at.x, 110, 1e-3);
    EXPECT_NEAR(object->at.y, 60, 1e-3);
    sway->update(pi / 2);
    EXPECT_NEAR(object->at.x, 100, 1e-3) << "back at t = pi";
    EXPECT_NEAR(object->at.y, 50, 1e-3);
    EXPECT_FALSE(sway->finished()) << "a wave never ends by itself";

    // Moving the object by hand is fine because a new wave starts at its own time 0 and adds to
    // whatever position it finds.
    object->at = {0, 0};
    auto across = wave("4", "x");
    across->update(pi / 2);
    EXPECT_NEAR(object->at.x, 4, 1e-3);
    EXPECT_EQ(object->at.y, 0);
}

TEST_F(WaveTest, ScaleAlphaAndAngleAccumulateUnclamped)
{
    // Scaling keeps this point in place: growing by 0.1 shifts the position by -0.1 * 10 and -0.1
    // * 20, which gives (-1, -2).
    object->centre = {10, 20};
    object->at = {0, 0};
    auto pulse = wave("0.1", "scale");
    pulse->update(pi / 2);
    EXPECT_NEAR(object->own_scale, 1.1f, 1e-4);
    EXPECT_NEAR(object->at.x, -1.0f, 1e-4) << "grows about its rotation centre";
    EXPECT_NEAR(object->at.y, -2.0f, 1e-4);
    // Time is now 3 pi / 2 and the sine -1, so the scale is 1 - 0.1.
    pulse->update(pi);
    EXPECT_NEAR(object->own_scale, 0.9f, 1e-4);
    pulse->finish();

    object->own_scale = 1.0f;
    auto deep = wave("2", "scale");
    // The object gets 0 while the controller remembers 1 - 2 = -1. The next half period adds 4 and
    // gives 3; had the held value 0 been remembered, it would give 4.
    deep->update(3 * pi / 2); // the sum is -1
    EXPECT_EQ(object->own_scale, 0.0f);
    deep->update(pi); // back up to 3
    EXPECT_NEAR(object->own_scale, 3.0f, 1e-4) << "recovers smoothly from the unclamped sum";
    deep->finish();

    object->own_alpha = 0.5f;
    auto blink = wave("1", "alpha");
    // The sum is 0.5 + 1 = 1.5 and the object gets 1; half a period later the sum is -0.5 and the
    // object gets 0.
    blink->update(pi / 2);
    EXPECT_EQ(object->own_alpha, 1.0f);
    blink->update(pi);
    EXPECT_EQ(object->own_alpha, 0.0f);
    blink->finish();

    object->own_angle = 0.0f;
    auto turn = wave("90", "angle");
    turn->update(pi / 2);
    EXPECT_NEAR(object->own_angle, pi / 2, 1e-4) << "degrees become radians";
    EXPECT_EQ(object->centre.x, 10) << "the centre stays";
}

TEST_F(WaveTest, SettingsFollowEditsAndUnknownAxesMoveNothing)
{
    object->at = {0, 0};
    auto sway = wave("10", "z");
    // The object stays put, but the wave's time still advances to pi / 2 and its value of 10 is
    // remembered, which the last check depends on.
    sway->update(pi / 2);
    EXPECT_EQ(object->at.x, 0);
    levels->set("root/scenes/hall/waves/w", "avail_on", "y");
    levels->set("root/scenes/hall/waves/w", "speed_k", "2");
    EXPECT_EQ(sway->speed_k(), 2.0f);
    levels->set("root/scenes/hall/waves/w", "amplitude", "3");
    EXPECT_EQ(sway->amplitude(), 3.0f);
    // The speed scales the time added, not the time already passed: pi / 2 + 2 * pi / 2 = 3 pi /
    // 2. The wave is then 3 * -1 = -3, and the change from the remembered 10 is -13, now applied
    // to y.
    sway->update(pi / 2); // t = 3 pi / 2: value -3, last was 10
    EXPECT_NEAR(object->at.y, -13, 1e-3);
}

std::shared_ptr<Kiln::MemoryImage> image(int width, int height)
{
    auto made = std::make_shared<Kiln::MemoryImage>();
    made->Create(width, height);
    return made;
}

TEST(WhirlController, TurnsMovesAndShrinksIntoTheRectangle)
{
    auto picture = std::make_shared<talvo::kiln_game::ImageRenderable>(image(40, 20), 0);
    picture->set_position({0, 0});
    int completions = 0;
    // The picture is 40 by 20 with its centre at (20, 10). The rectangle's centre is (110, 110),
    // and its width of 20 asks for a final scale of 0.5.
    kv::WhirlMoveImageRenderableController whirl(picture, {100, 100}, {20, 20}, 2, 1.0f);
    whirl.set_on_complete([&completions] { ++completions; });
    whirl.update(0.5f);
    talvo::kiln_game::PointF quad[4];
    ASSERT_TRUE(picture->quad(quad));
    // Half-way: one whole turn, the centre and the size half-way there.
    const float k = 0.5f + 0.5f * 0.5f;
    // The centre is midway between (20, 10) and (110, 110). The scale is midway between 1 and 0.5,
    // so k is 0.75 and the top left corner lies at (50, 52.5).
    EXPECT_NEAR(quad[0].x, 65 - k * 20, 1e-3);
    EXPECT_NEAR(quad[0].y, 60 - k * 10, 1e-3);
    EXPECT_EQ(completions, 0);
    // Brings the total to 1.1 s, past the end, so the checks below also show that the picture
    // stops on the rectangle and does not overshoot.
    whirl.update(0.6f);
    ASSERT_TRUE(picture->quad(quad));
    // Upright, centred on (110, 110), as wide as the rectangle.
    const talvo::kiln_game::PointF expected[4] = {{100, 105}, {120, 105}, {120, 115}, {100, 115}};
    // The height follows the width's scale and becomes 10, not the rectangle's 20, so the
    // proportions are kept and y runs from 105 to 115.
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(quad[i].x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(quad[i].y, expected[i].y, 1e-3) << i;
    }
    EXPECT_TRUE(whirl.finished());
    EXPECT_EQ(completions, 1);

    auto gone = std::make_shared<talvo::kiln_game::ImageRenderable>(image(4, 4), 0);
    kv::WhirlMoveImageRenderableController lost(gone, {0, 0}, {4, 4}, 1, 1.0f);
    lost.set_on_complete([&completions] { ++completions; });
    // The test still holds the pointer here, so the controller has to notice the removal itself
    // and cannot rely on the object being freed.
    gone->remove();
    lost.update(0.1f);
    EXPECT_TRUE(lost.finished());
    EXPECT_EQ(completions, 2) << "a removed renderable still completes the whirl";
}

TEST(RotateImageController, TurnsLinearlyAndCompletesWhenGone)
{
    auto picture = std::make_shared<talvo::kiln_game::ImageRenderable>(image(4, 4), 0);
    picture->set_angle(1.0f);
    int completions = 0;
    kv::RotateImageController turn(picture, 2.0f, 2.0f);
    turn.set_on_complete([&completions] { ++completions; });
    // The turn is relative to the angle found at the start: 1 plus 2 over 2 s, which is 0.5 for
    // each step and ends at 3.
    const float expected[] = {1.5f, 2.0f, 2.5f, 3.0f};
    for (float angle : expected) {
        turn.update(0.5f);
        EXPECT_FLOAT_EQ(picture->angle(), angle);
    }
    EXPECT_TRUE(turn.finished());
    EXPECT_EQ(completions, 1);

    auto doomed = std::make_shared<talvo::kiln_game::ImageRenderable>(image(4, 4), 0);
    kv::RotateImageController lost(doomed, 1.0f, 2.0f);
    lost.set_on_complete([&completions] { ++completions; });
    lost.update(0.5f);
    // Drops the test's reference between two updates. The second update must still finish and run
    // the completion, taking the count from 1 to 2.
    doomed.reset();
    lost.update(0.5f);
    EXPECT_TRUE(lost.finished());
    EXPECT_EQ(completions, 2);
}

// Fixed geometry: slot i starts at (300 + 50 * i, 510) on screen. The height of 41 is odd, so half
// of it is 20 in whole numbers, as the y check below expects.
class Control : public kv::InventoryControlSlotsFace {
public:
    Kiln::IntPoint absolute_position() const override { return {300, 500}; }
    Kiln::IntPoint slot_position(std::int32_t index) const override { return {index * 50, 10}; }
    kv::IntSize slot_size(std::int32_t) const override { return {40, 41}; }
};
class Inventory : public kv::InventorySlotsFace {
public:
    // The position in the list is the slot index, so reassigning items moves things between slots.
    // The first match counts, and -1 means the item is not there.
    std::int32_t find_item_index(const std::string& name) const override
    {
        const auto found = std::find(items.begin(), items.end(), name);
        return found == items.end() ? -1 : std::int32_t(found - items.begin());
    }
    std::int32_t slots_count() const override { return std::int32_t(items.size()); }
    std::shared_ptr<kv::InventoryControlSlotsFace> control() const override { return panel; }
    std::vector<std::string> items;
    std::shared_ptr<Control> panel = std::make_shared<Control>();
};
class Hint : public kv::BaseHintRenderableFace {
public:
    void set_position(const Kiln::IntPoint& p) override { at = p; }
    void finish() override { finished = true; }
    Kiln::IntPoint at;
    bool finished = false;
};
// Records the two ways of placing it separately, so that a test can tell a new target from a
// direct move.
class Star : public kv::Ambrith3HintRenderableFace {
public:
    void set_position(const Kiln::IntPoint&) override { moved = true; }
    void set_target(const kv::FloatPoint& p) override { target = p; }
    void finish() override {}
    kv::FloatPoint target;
    bool moved = false;
};

TEST(SlotFollower, PointsAtTheSlotCentreAndEndsTheHintWhenTheItemLeaves)
{
    auto inventory = std::make_shared<Inventory>();
    inventory->items = {"key", "rope"};
    auto hint = std::make_shared<Hint>();
    kv::InventorySlotUpdatePositionController follow(hint, inventory, "rope");
    follow.update(0.01f);
    EXPECT_EQ(hint->at.x, 300 + 50 + 20);
    EXPECT_EQ(hint->at.y, 500 + 10 + 20);
    // The rope moves from slot 1 to slot 0, and the hint follows at the next update: 300 + 0 + 20
    // = 320.
    inventory->items = {"rope"};
    follow.update(0.01f);
    EXPECT_EQ(hint->at.x, 320);
    // Without the rope there is no slot to point at, so one update ends both the hint and the
    // controller.
    inventory->items = {"key"};
    follow.update(0.01f);
    EXPECT_TRUE(hint->finished);
    EXPECT_TRUE(follow.finished());

    auto star = std::make_shared<Star>();
    kv::InventorySlotUpdatePositionController fly(star, inventory, "key");
    fly.update(0.01f);
    EXPECT_EQ(star->target.x, 320.0f);
    EXPECT_FALSE(star->moved) << "a star flies to its target";

    // An empty weak pointer stands for an inventory that is already gone; the controller must end
    // without asking it for a slot.
    kv::InventorySlotUpdatePositionController orphan(star, std::weak_ptr<Inventory>(), "key");
    orphan.update(0.01f);
    EXPECT_TRUE(orphan.finished());
}

} // namespace

} // namespace object_controllers_test
