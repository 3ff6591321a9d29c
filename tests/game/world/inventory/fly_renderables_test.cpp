// The flights of taken items: the straight flight over fixed steps, its
// arrival callback exactly once, scaling in floating point (growing and
// shrinking pictures), pictures of width 0 and missing ones, the flight into
// a slot place that follows the panel and ends at once without places, and
// the whirl that completes in the draw after its controller finished.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/world/common/NotInstalled.h"
#include "game/world/inventory/FlyRenderables.h"
#include "support/game/world/inventory_fixture.h"

namespace fly_renderables_test {

namespace {

using namespace invtest;
using talvo::kiln_game::PointI;

// With both sides 0, as in the width 0 case below, Create is not called and the flight gets an
// image object without pixels, which differs from the null pointer tested separately.
std::shared_ptr<Kiln::MemoryImage> picture(int width, int height)
{
    auto image = std::make_shared<Kiln::MemoryImage>();
    if (width > 0 || height > 0)
        image->Create(width, height);
    return image;
}

// A straight flight to a fixed point and size.
class Straight : public kv::FlyImageRenderable {
public:
    Straight(std::shared_ptr<Kiln::Image> image, PointI start, float duration, PointI target, Dimensions2<int> size)
        : FlyImageRenderable(std::move(image), start, duration), target_(target), size_(size)
    {
    }
    // The base class asks for its target through these two overrides. Here the answers are
    // constant, so what the test measures is the interpolation alone.
    PointI target_position() override { return target_; }
    Dimensions2<int> target_size() override { return size_; }

    PointI target_;
    Dimensions2<int> size_;
};

TEST(FlyRenderables, AStraightFlightMovesAndScalesLinearlyAndArrivesOnce)
{
    // One update and the state expected after it. Progress adds up over the steps: 0.2 s of a 0.4
    // s flight is 0.5, and the next 0.2 s brings it to 1.
    struct Step {
        float dt;
        float progress;
        int x;
        int y;
        float scale;
        bool removed;
    };
    // Pictures are square and the target's height is passed as 0, so the expected scale comes from
    // the widths alone.
    struct Case {
        const char* what;
        int width;
        float duration;
        PointI start;
        PointI target;
        int target_width;
        std::vector<Step> steps;
    };
    // The scale runs from 1 to target width over picture width: 100 to 50 at half progress gives 1
    // + (0.5 - 1) * 0.5 = 0.75, and 300 to 30 gives 1 + (0.1 - 1) * 0.5 = 0.55. For the negative
    // halves, -5 * 0.5 = -2.5 becomes -3 and -3 * 0.5 = -1.5 becomes -2. Width 0 has no such
    // ratio, and the scale stays 1.
    const Case cases[] = {
        {"halfway, then there",
         100,
         0.4f,
         {0, 0},
         {100, 50},
         50,
         {{0.2f, 0.5f, 50, 25, 0.75f, false}, {0.2f, 1.0f, 100, 50, 0.5f, true}}},
        {"one step longer than the flight", 100, 0.4f, {10, 10}, {-30, 20}, 200, {{1.0f, 1.0f, -30, 20, 2.0f, true}}},
        {"no duration", 40, 0.0f, {5, 5}, {7, 9}, 40, {{0.0f, 1.0f, 7, 9, 1.0f, true}}},
        {"negative halves round away from zero", 10, 1.0f, {0, 0}, {-5, -3}, 10, {{0.5f, 0.5f, -3, -2, 1.0f, false}}},
        // A picture wider than its place shrinks without wrapping around.
        {"shrinking into a narrow place", 300, 1.0f, {0, 0}, {0, 0}, 30, {{0.5f, 0.5f, 0, 0, 0.55f, false}}},
        {"a picture of width 0 arrives at once", 0, 1.0f, {3, 4}, {8, 9}, 30, {{0.1f, 1.0f, 8, 9, 1.0f, true}}},
    };
    for (const Case& c : cases) {
        int arrivals = 0;
        auto flight = std::make_shared<Straight>(picture(c.width, c.width), c.start, c.duration, c.target,
                                                 Dimensions2<int>{c.target_width, 0});
        flight->set_on_complete([&] { ++arrivals; });
        for (const Step& s : c.steps) {
            flight->update(s.dt);
            EXPECT_FLOAT_EQ(flight->progress(), s.progress) << c.what;
            EXPECT_EQ(flight->position(), (PointI{s.x, s.y})) << c.what;
            EXPECT_NEAR(flight->scale(), s.scale, 1e-5f) << c.what;
            EXPECT_EQ(flight->is_removed(), s.removed) << c.what;
        }
        EXPECT_EQ(arrivals, c.steps.back().removed ? 1 : 0) << c.what;
        // Two more updates serve both kinds of case. The flights left at half way arrive in the
        // first of them and must stay silent in the second; those already removed must stay silent
        // in both.
        flight->update(0.5f);
        flight->update(0.5f);
        EXPECT_EQ(arrivals, 1) << c.what << ": the callback runs exactly once";
    }

    Straight missing(nullptr, {1, 2}, 0.4f, {9, 9}, {10, 10});
    bool arrived = false;
    missing.set_on_complete([&] { arrived = true; });
    // A step of 0.01 s is a fortieth of the 0.4 s flight, so the arrival can't come from elapsed
    // time.
    missing.update(0.01f);
    EXPECT_TRUE(arrived) << "a flight without a picture arrives at once";
}

class FlyToSlotTest : public InventoryFixture {};

TEST_F(FlyToSlotTest, TheFlightLandsFittedAndCentredInItsPlaceAndFollowsThePanel)
{
    kv::InventoryGameObject inventory;
    auto panel = std::make_shared<Panel>(&inventory);
    panel->set_position({100, 500});
    panel->make_places(5); // 50 x 50 at (10 + 60 i, 10)
    // The last place gets its own size, so a fit that used one common place size would fail in the
    // place 4 case.
    panel->places[4].size = {60, 60};

    struct Case {
        const char* what;
        int width;
        int height;
        int place;
        PointI target;
        Dimensions2<int> size;
    };
    // The target is panel position plus place position plus half the free space, with the half
    // pixel dropped. The 100 x 50 picture fits 50 x 50 as 50 x 25, so y = 500 + 10 + 25 / 2 = 522;
    // the 20 x 40 one becomes 25 x 50, so x = 100 + 70 + 12 = 182. Index 6 wraps to 6 mod 5 = 1.
    const Case cases[] = {
        {"a wide picture in place 0", 100, 50, 0, {110, 522}, {50, 25}},
        {"a tall picture in place 1", 20, 40, 1, {182, 510}, {25, 50}},
        {"a small square grows", 10, 10, 2, {230, 510}, {50, 50}},
        {"place 4, 60 x 60", 100, 50, 4, {350, 525}, {60, 30}},
        {"place 6 of five is place 1", 50, 50, 6, {170, 510}, {50, 50}},
    };
    for (const Case& c : cases) {
        kv::FlyToInventorySlotRenderable flight(picture(c.width, c.height), {0, 0}, panel, c.place);
        EXPECT_EQ(flight.target_size(), c.size) << c.what;
        EXPECT_EQ(flight.target_position(), c.target) << c.what;
        flight.update(0.4f);
        EXPECT_EQ(flight.position(), c.target) << c.what;
        EXPECT_TRUE(flight.is_removed()) << c.what;
    }

    kv::FlyToInventorySlotRenderable moving(picture(50, 50), {0, 0}, panel, 0);
    // Half of the 0.4 s flight from (0, 0) to (110, 510) gives (55, 255). After the panel moves up
    // by 200, the second half must end at (110, 310), so the target can't be stored when the
    // flight is made.
    moving.update(0.2f);
    EXPECT_EQ(moving.position(), (PointI{55, 255}));
    panel->set_position({100, 300});
    moving.update(0.2f);
    EXPECT_EQ(moving.position(), (PointI{110, 310})) << "the panel slid; the flight follows it";
}

TEST_F(FlyToSlotTest, APanelWithoutPlacesOrAGonePanelEndsTheFlightAtOnce)
{
    kv::InventoryGameObject inventory;
    auto panel = std::make_shared<Panel>(&inventory);
    int arrivals = 0;
    kv::FlyToInventorySlotRenderable flight(picture(40, 40), {7, 8}, panel, 3);
    flight.set_on_complete([&] { ++arrivals; });
    flight.update(0.01f);
    EXPECT_EQ(arrivals, 1);
    // With no place to aim at, the flight ends where it started instead of jumping to some default
    // target.
    EXPECT_EQ(flight.position(), (PointI{7, 8}));

    panel->make_places(2);
    kv::FlyToInventorySlotRenderable orphan(picture(40, 40), {7, 8}, panel, 1);
    orphan.set_on_complete([&] { ++arrivals; });
    // Place 1 existed when the flight was made, and this drops the test's pointer to the panel.
    // The flight must not keep the panel alive, and must notice in its next update that it is
    // gone.
    panel.reset();
    orphan.update(0.01f);
    EXPECT_EQ(arrivals, 2);
}

TEST(FlyRenderables, AWhirlCompletesInTheDrawAfterItsControllerFinished)
{
    // A countdown in place of a real whirl. It finishes first and then calls the callback it was
    // given, both inside update, so the test can tell the end of the controller from the
    // completion of the renderable in draw.
    struct Whirl : talvo::kiln_game::BaseController {
        float left;
        std::function<void()> done;
        void update(float dt) override
        {
            left -= dt;
            if (left <= 0.0f) {
                finish();
                done();
            }
        }
    };
    std::vector<std::string> made;
    // The setter returns the maker it replaces, which is put back at the end so that other tests
    // see the same global state. The lambda refers to the local list, so it must be replaced
    // before that list is destroyed.
    kv::WhirlControllerMaker before = kv::set_whirl_controller_maker(
        [&](std::weak_ptr<talvo::kiln_game::ImageRenderable>, const PointI& target, const Dimensions2<int>& size, int turns,
            float duration, std::function<void()> on_complete) {
            // Target, size, turns and duration go into one string, so a single comparison covers
            // them. std::to_string writes a float with six decimals, hence 0.500000.
            made.push_back(std::to_string(target.x) + "," + std::to_string(target.y) + " " + std::to_string(size.width) +
                           "x" + std::to_string(size.height) + " " + std::to_string(turns) + " " + std::to_string(duration));
            auto whirl = std::make_shared<Whirl>();
            whirl->left = duration;
            whirl->done = std::move(on_complete);
            return whirl;
        });
    auto image = picture(8, 8);
    Kiln::MemoryImage canvas;
    canvas.Create(16, 16);
    Kiln::ImageGraphics graphics(&canvas);
    // The run without a callback shows that removal in the draw does not depend on one being set.
    for (const bool with_callback : {true, false}) {
        int arrivals = 0;
        kv::WhirlFlyToInventorySlotRenderable whirl(image, {1, 2}, {30, 40}, {20, 10});
        if (with_callback)
            whirl.set_on_complete([&] { ++arrivals; });
        whirl.image_renderable()->hide(); // the picture itself is drawn by the image renderable's own tests
        EXPECT_EQ(whirl.image_renderable()->position(), (PointI{1, 2}));
        // The duration is 0.5 s: 0.2 s remain after this update, so the draw that follows must not
        // complete the whirl. The second update takes it to -0.1 s.
        whirl.update(0.3f);
        whirl.draw(graphics);
        EXPECT_FALSE(whirl.is_removed());
        whirl.update(0.3f); // the controller runs out in this update
        EXPECT_TRUE(whirl.finished());
        EXPECT_FALSE(whirl.is_removed()) << "it completes in the draw";
        whirl.draw(graphics);
        EXPECT_TRUE(whirl.is_removed());
        // Drawing again after completion must not call the callback a second time.
        whirl.draw(graphics);
        EXPECT_EQ(arrivals, with_callback ? 1 : 0);
    }
    EXPECT_EQ(made.front(), "30,40 20x10 1 0.500000");
    kv::set_whirl_controller_maker(nullptr);
    // Without a maker the engine's whirl controller turns the picture into
    // the rectangle: its centre lands on the rectangle's.
    kv::WhirlFlyToInventorySlotRenderable lone(image, {0, 0}, {40, 20}, {16, 16});
    lone.update(0.3f);
    EXPECT_FALSE(lone.finished());
    lone.update(0.3f);
    EXPECT_TRUE(lone.finished());
    // Corners 0 and 2 are opposite, so their average is the centre whatever the rotation. The
    // rectangle at (40, 20) of 16 x 16 has its centre at (40 + 8, 20 + 8) = (48, 28).
    talvo::kiln_game::PointF quad[4];
    lone.image_renderable()->quad(quad);
    EXPECT_NEAR((quad[0].x + quad[2].x) / 2, 48.0f, 0.01f);
    EXPECT_NEAR((quad[0].y + quad[2].y) / 2, 28.0f, 0.01f);
    kv::set_whirl_controller_maker(before);
}

} // namespace

} // namespace fly_renderables_test
