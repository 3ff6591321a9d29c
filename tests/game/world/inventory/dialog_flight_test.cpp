// The flight from the inventory-item dialog over fixed steps: its target
// fitted into the slot place, the scale from the picture's width to the
// target width, particles with scripted tints that fade after the fade
// begin, colour ranges held to 255, the arrival in the first draw after the
// last particle died (exactly once), and the flights that end at once
// (no flight time, no picture, a panel without places).

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/util/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "game/world/inventory/DialogFlyRenderable.h"
#include "game/world/inventory/InventoryShowController.h"
#include "studio/a3d/AnimationRender.h"
#include "support/game/world/panel_doubles.h"
#include "support/studio/a3d/a3d_scene.h"

namespace dialog_flight_test {

namespace {

using namespace invtest;
using talvo::kiln_game::PointI;

std::shared_ptr<Kiln::MemoryImage> picture(int width, int height)
{
    auto image = std::make_shared<Kiln::MemoryImage>();
    // With both sides 0 the picture exists but is never given any pixels, which is a different
    // case from a null pointer.
    if (width > 0 || height > 0)
        image->Create(width, height);
    return image;
}

// A particle shape that plays for two seconds.
std::shared_ptr<talvo::kiln::a3d::Animation> two_second_particle()
{
    talvo::kiln::a3d::Animation made;
    auto quad = a3d_scene::quad("q", 0.5f, -2.5f, 2.5f, -0.5f);
    // Both keys hold the same position, so the shape doesn't move; the keys are there to make the
    // animation last two seconds.
    a3d_scene::move(*quad, {{0, {0.5f, -2.5f, 0}}, {2, {0.5f, -2.5f, 0}}}, 0, 2);
    made.objects.push_back(quad);
    return a3d_scene::round_trip(made);
}

class DialogFlightTest : public InventoryFixture {
protected:
    void SetUp() override
    {
        InventoryFixture::SetUp();
        Kiln::InstallSoftwareRasterizer();
    }
    void TearDown() override
    {
        // The drawer installed in SetUp is global, so it is taken out again before the base class
        // cleans up and doesn't carry over to later tests.
        Kiln::SetSoftwareTriangleDrawer(nullptr);
        InventoryFixture::TearDown();
    }
    // Replaces the whole property document with one that holds just the dialog's attributes. The
    // tests call it before they build the world and the flight, so that both are made with these
    // values.
    void settings(const std::string& attributes)
    {
        level(tables::common_property_manager_id,
              "<root><gui><dialog><inventory_item_dialog " + attributes + "/></dialog></gui></root>");
    }
    // The flight starts at (300, 200) and by default goes to place 1, the second one, at (70, 10)
    // on the panel. The callback refers to the fixture, so a flight must not outlive its test.
    std::shared_ptr<kv::FlyFromInventoryItemDialogRenderable> flight(PanelWorld& world, std::shared_ptr<Kiln::Image> image,
                                                                     int place = 1)
    {
        auto made = std::make_shared<kv::FlyFromInventoryItemDialogRenderable>(std::move(image), PointI{300, 200},
                                                                               world.inventory->control(), place);
        made->set_on_complete([this] { ++arrivals; });
        return made;
    }
    // The pixels don't matter here. Drawing is what triggers the arrival callback, so a test calls
    // this whenever an arrival is due or must not happen yet.
    void draw(talvo::kiln_game::BaseRenderable& renderable)
    {
        Kiln::MemoryImage target;
        target.Create(4, 4);
        Kiln::ImageGraphics graphics(&target);
        renderable.draw_if_visible(graphics);
    }

    Resources resources;
    int arrivals = 0;
};

TEST_F(DialogFlightTest, ThePictureFliesIntoItsPlaceScaledToTheFittedWidth)
{
    settings(R"(fly_time="0.4")");
    PanelWorld world; // places of 50 x 50 at (10 + 60 i, 10) on a panel at (100, 500)
    // The target is measured from the panel's opened position, so it doesn't depend on where the
    // panel happens to be while the picture flies.
    const PointI opened = world.inventory->show_controller()->opened_position(1);

    struct Case {
        const char* what;
        int width;
        int height;
        PointI offset; // of the fitted picture in its place
        Dimensions2<int> size;
        // Halfway the scale is the mean of 1 and the final scale, which is fitted width over
        // picture width. For 100 to 50 that is (1 + 0.5) / 2 = 0.75, for 20 to 25 it is (1 + 1.25)
        // / 2 = 1.125, and for 10 to 50 it is (1 + 5) / 2 = 3.
        float half_scale;
    };
    const Case cases[] = {
        {"twice as wide as the place", 100, 50, {0, 12}, {50, 25}, 0.75f},
        {"a tall one", 20, 40, {12, 0}, {25, 50}, 1.125f},
        {"a small one grows", 10, 10, {0, 0}, {50, 50}, 3.0f},
    };
    for (const Case& c : cases) {
        arrivals = 0;
        auto fly = flight(world, picture(c.width, c.height));
        const PointI target{opened.x + 70 + c.offset.x, opened.y + 10 + c.offset.y};
        EXPECT_EQ(fly->target_position(), target) << c.what;
        EXPECT_EQ(fly->target_size(), c.size) << c.what;
        EXPECT_EQ(fly->picture()->position(), (PointI{300, 200})) << c.what;

        // 0.2 of the 0.4 seconds is half the way. The position is interpolated from the start to
        // the target and rounded to whole pixels, as the expected point below does.
        fly->update(0.2f);
        EXPECT_FLOAT_EQ(fly->progress(), 0.5f) << c.what;
        EXPECT_NEAR(fly->picture()->scale(), c.half_scale, 1e-5f) << c.what;
        const PointI half{static_cast<int>(std::lround(300 + 0.5 * (target.x - 300))),
                          static_cast<int>(std::lround(200 + 0.5 * (target.y - 200)))};
        EXPECT_EQ(fly->picture()->position(), half) << c.what;

        // Without particles the update that reaches the target ends it.
        fly->update(0.2f);
        EXPECT_TRUE(fly->finished()) << c.what;
        EXPECT_EQ(arrivals, 0) << c.what << ": arrives in the draw";
        draw(*fly);
        // The second draw checks that the callback is not called again once the flight is over.
        draw(*fly);
        EXPECT_EQ(arrivals, 1) << c.what;
        EXPECT_TRUE(fly->is_removed()) << c.what;
    }
}

TEST_F(DialogFlightTest, FlightsWithNothingToFlyArriveAtTheNextDraw)
{
    struct Case {
        const char* what;
        const char* attributes;
        int places;
        int width;
    };
    const Case cases[] = {
        {"no flight time", R"(fly_time="0")", 4, 40},
        {"no picture pixels", "", 4, 0},
        {"a panel without places", "", 0, 40},
    };
    for (const Case& c : cases) {
        settings(c.attributes);
        // The particle shape is supplied in every case, so an empty particle list means that the
        // flight made none and not that it had no shape to use.
        resources.animations["interface/take_inventory_item_particle"] = two_second_particle();
        PanelWorld world;
        // The number of places takes effect when a panel is created, so the panel is built again
        // after the change.
        world.inventory->places = c.places;
        world.inventory->create_panel();
        arrivals = 0;
        auto fly = flight(world, picture(c.width, c.width));
        fly->update(0.01f);
        EXPECT_TRUE(fly->finished()) << c.what;
        EXPECT_TRUE(fly->particles().empty()) << c.what;
        EXPECT_EQ(fly->picture()->position(), (PointI{300, 200})) << c.what << ": not moved";
        EXPECT_EQ(arrivals, 0) << c.what;
        draw(*fly);
        EXPECT_EQ(arrivals, 1) << c.what;
    }

    // A null picture, with the settings of the last case still loaded and a world that has its
    // usual places, so the missing picture is the only reason to end at once.
    PanelWorld world;
    arrivals = 0;
    auto fly = flight(world, nullptr);
    fly->update(0.01f);
    draw(*fly);
    EXPECT_EQ(arrivals, 1) << "without a picture";
}

TEST_F(DialogFlightTest, ParticlesTakeScriptedTintsFadeAfterTheFadeBeginAndDelayTheArrival)
{
    // The ranges are chosen to meet the limits: red 300 to 400 collapses to 255, blue -20 to 40
    // becomes 0 to 40, and green 0 to 100 makes the colour equal to the draw itself. A particle is
    // due every 0.45 of the one second, so two are made before the arrival.
    settings(R"(fly_time="1" time_to_particle="0.45" particles_range="10" min_r_value="300" max_r_value="400"
        min_g_value="0" max_g_value="100" min_b_value="-20" max_b_value="40" fade_out_begin_progress="0.8")");
    resources.animations["interface/take_inventory_item_particle"] = two_second_particle();
    PanelWorld world;
    auto fly = flight(world, picture(50, 50));
    EXPECT_EQ(fly->red_range().low, 255) << "colours above 255 become 255";
    EXPECT_EQ(fly->red_range().high, 255);

    Kiln::RandomSideScope scripted;
    // The draws of one particle: x, y, red, green, blue.
    Kiln::SeedRandom(7);
    std::vector<int> draws;
    for (int i = 0; i < 10; ++i)
        draws.push_back(Kiln::NextRandomInt() % 101);
    Kiln::SeedRandom(7);

    fly->update(0.45f); // progress 0.45: the first particle, opaque
    // Taken before the next update moves the picture, because the first particle was placed
    // relative to this position.
    const PointI corner = fly->picture()->position();
    fly->update(0.45f); // progress 0.9: the second, half faded
    ASSERT_EQ(fly->particles().size(), 2u);
    const auto first = fly->particles().front();
    const auto second = fly->particles().back();
    EXPECT_EQ(first->color().mAlpha, 255);
    // The fade runs from 0.8 to 1, so at 0.9 half is left: 255 * 0.5, cut to 127.
    EXPECT_EQ(second->color().mAlpha, 127);
    // A fixed red range draws nothing: x, y, green, blue.
    EXPECT_EQ(first->color().mRed, 255);
    EXPECT_EQ(first->color().mGreen, draws[2]);
    EXPECT_EQ(first->color().mBlue, static_cast<int>(std::lround(40.0f * static_cast<float>(draws[3]) / 100.0f)))
        << "a negative bound is held to 0";
    // Each particle uses four draws, so the second one has the indices 4 to 7 and its green is
    // index 6.
    EXPECT_EQ(second->color().mGreen, draws[6]);
    // Centred on the picture (50 x 50 at scale 1), moved by up to half the
    // range.
    EXPECT_NEAR(first->position().x, corner.x + 25.0f - 5.0f + 10.0f * draws[0] / 100.0f, 1e-3f);
    EXPECT_NEAR(first->position().y, corner.y + 25.0f - 5.0f + 10.0f * draws[1] / 100.0f, 1e-3f);
    EXPECT_FLOAT_EQ(first->time(), 0.9f) << "advanced also in the update that made it";

    // The time is now 1.35, so progress is held to 1. A third particle would be due at this very
    // moment, but none is made once the picture has arrived.
    fly->update(0.45f); // arrived: no more particles
    EXPECT_FLOAT_EQ(fly->progress(), 1.0f);
    EXPECT_EQ(fly->particles().size(), 2u);
    EXPECT_EQ(fly->picture()->position(), fly->target_position());
    draw(*fly);
    EXPECT_EQ(arrivals, 0) << "not while particles live";
    // The second particle has played 0.9 of its two seconds, so it needs five more steps of 0.25
    // to end. The limit of 100 keeps a flight that never finishes from hanging the test.
    int steps = 0;
    while (!fly->finished() && steps < 100) {
        fly->update(0.25f);
        ++steps;
    }
    EXPECT_TRUE(fly->particles().empty());
    EXPECT_GT(steps, 2) << "the last particle lives on after the arrival";
    EXPECT_EQ(arrivals, 0);
    draw(*fly);
    EXPECT_EQ(arrivals, 1);
}

} // namespace

} // namespace dialog_flight_test
