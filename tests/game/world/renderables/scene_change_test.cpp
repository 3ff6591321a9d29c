// The effects of a change of scene over a fake pending flag: the plain
// fades by frame, the picture over its black veil, and the flight into the
// clicked point, holding while the next scene is prepared and waiting a
// little per frame meanwhile (counted through the manual clock's sleeps).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "framework/rasterizer/SoftwareRasterizer.h"
#include "game/world/renderables/SceneChangeRenderables.h"
#include "platform/win/win_time.h"
#include "support/game/world/renderables_fixture.h"

namespace scene_change_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;
using namespace renderables_test;
using talvo::kiln_game::PointI;

// The alpha of the veil drawn at a point of an 800 x 600 canvas.
int veil(kv::BaseChangeSceneRenderable& effect, int x = 400, int y = 300)
{
    Canvas canvas(800, 600);
    effect.draw(*canvas.graphics);
    return static_cast<int>(canvas.at(x, y) >> 24);
}

TEST(SceneChange, TheFadesGoByTheirTimeAndTheFadeInOnlyByDrawnFrames)
{
    kv::FadeOutCurrentSceneRenderable out(0.25f);
    EXPECT_EQ(veil(out), 0);
    for (int frame = 0; frame < 8; ++frame)
        out.update(1.0f / 64.0f);
    EXPECT_NEAR(veil(out), 128, 1);
    EXPECT_FALSE(out.is_finished());
    for (int frame = 0; frame < 8; ++frame)
        out.update(1.0f / 64.0f);
    EXPECT_TRUE(out.is_finished());
    EXPECT_EQ(veil(out), 255);

    kv::FadeInCurrentSceneRenderable in(0.5f);
    in.update(0.25f);
    EXPECT_EQ(veil(in), 255) << "no advance before the first drawn frame";
    in.update(0.25f);
    in.update(0.25f);
    EXPECT_NEAR(veil(in), 128, 1) << "one advance per drawn frame";
    in.update(0.25f);
    EXPECT_TRUE(in.is_finished());
    EXPECT_TRUE(kv::FadeInCurrentSceneRenderable(0.0f).is_finished());
    EXPECT_TRUE(kv::FadeInCurrentSceneRenderable(-1.0f).is_finished());
}

TEST(SceneChange, ThePictureFadesOverAVeilThatWaitsForTheNextScene)
{
    platform::manual_clock clock;
    bool pending = true;
    kv::ShowSceneRenderable show(
        solid(100, 50, white), [&pending] { return pending; }, 1.0f, 0.5f);
    show.set_position({10, 20});
    for (int i = 0; i < 4; ++i) {
        show.update(0.5f);
        EXPECT_EQ(veil(show, 50, 40), 255) << "the picture has gone, the veil stays opaque";
    }
    EXPECT_EQ(clock.sleep_count(), 4u);
    EXPECT_EQ(clock.slept_ms(), 60u);
    EXPECT_EQ(veil(show, 5, 5), 0) << "the veil covers the picture's rectangle only";
    EXPECT_FALSE(show.is_finished());

    pending = false;
    show.update(0.25f);
    EXPECT_NEAR(veil(show, 50, 40), 128, 1);
    show.update(0.25f);
    EXPECT_TRUE(show.is_finished());
    EXPECT_EQ(clock.sleep_count(), 5u) << "no wait once the scene is ready";

    kv::ShowSceneRenderable quick(solid(4, 4, white), {}, 0.5f, 0.0f);
    quick.update(0.25f);
    EXPECT_FALSE(quick.is_finished());
    quick.update(0.25f);
    quick.update(0.01f);
    EXPECT_TRUE(quick.is_finished()) << "without a veil it ends with the picture's fade";
}

TEST(SceneChange, TheZoomHoldsTwoThirdsInWhileTheSceneIsPrepared)
{
    platform::manual_clock clock;
    Kiln::InstallSoftwareRasterizer();
    bool pending = true;
    kv::ShowSceneZoomInRenderable zoom([&pending] { return pending; }, solid(800, 600, white), nullptr, {10, 300}, 256,
                                       0.75f, 0.25f);
    EXPECT_FLOAT_EQ(zoom.zoom_point().x, 128.0f) << "kept so the rectangle stays on the screen";
    EXPECT_FLOAT_EQ(zoom.zoom_point().y, 300.0f);
    for (int i = 0; i < 40; ++i)
        zoom.update(0.1f);
    EXPECT_FLOAT_EQ(zoom.elapsed(), 0.5f);
    EXPECT_FLOAT_EQ(zoom.opacity(), 1.0f);
    EXPECT_FALSE(zoom.is_finished());
    Canvas canvas(800, 600);
    zoom.draw(*canvas.graphics);
    EXPECT_EQ(clock.sleep_count(), 1u);

    pending = false;
    zoom.update(0.125f);
    EXPECT_NEAR(zoom.opacity(), 0.5f, 1e-5f);
    EXPECT_FALSE(zoom.is_finished());
    zoom.update(0.125f);
    EXPECT_TRUE(zoom.is_finished());

    const struct {
        PointI point;
        float x, y;
    } clamps[] = {{{790, 590}, 672.0f, 504.0f}, {{400, 5}, 400.0f, 96.0f}, {{300, 200}, 300.0f, 200.0f}};
    for (const auto& c : clamps) {
        kv::ShowSceneZoomInRenderable moved({}, nullptr, nullptr, c.point, 256, 0.75f, 0.25f);
        EXPECT_FLOAT_EQ(moved.zoom_point().x, c.x) << c.point.x;
        EXPECT_FLOAT_EQ(moved.zoom_point().y, c.y) << c.point.y;
    }
}

// The end of a change is seen with the first frame drawn once the effect
// has finished, not when its time runs out: the handler runs after that
// frame and only once, for every kind of effect.
TEST(SceneChange, TheEndIsToldOnceWithTheFirstFrameDrawnFinished)
{
    platform::manual_clock clock;
    Kiln::InstallSoftwareRasterizer();
    struct Case {
        const char* what;
        std::shared_ptr<kv::BaseChangeSceneRenderable> effect;
    };
    const Case cases[] = {
        {"fade out", std::make_shared<kv::FadeOutCurrentSceneRenderable>(0.25f)},
        {"fade in", std::make_shared<kv::FadeInCurrentSceneRenderable>(0.25f)},
        {"picture", std::make_shared<kv::ShowSceneRenderable>(solid(8, 8, white), nullptr, 0.25f, 0.25f)},
        {"zoom", std::make_shared<kv::ShowSceneZoomInRenderable>(nullptr, solid(800, 600, white), nullptr, PointI{400, 300},
                                                                 256, 0.25f, 0.25f)},
    };
    for (const Case& c : cases) {
        kv::BaseChangeSceneRenderable& effect = *c.effect;
        int told = 0;
        effect.set_seen_end_handler([&told] { ++told; });
        Canvas canvas(800, 600);
        for (int frame = 0; frame < 20 && !effect.is_finished(); ++frame) {
            effect.draw(*canvas.graphics);
            effect.update(0.05f);
        }
        ASSERT_TRUE(effect.is_finished()) << c.what;
        EXPECT_EQ(told, 0) << c.what << ": told before the last frame was drawn";
        effect.draw(*canvas.graphics);
        EXPECT_EQ(told, 1) << c.what;
        effect.draw(*canvas.graphics);
        effect.update(0.1f);
        EXPECT_EQ(told, 1) << c.what << ": told again";
    }
}

// No frame drawn before the end of an effect that ends on the next scene
// looks like the next scene alone: at a pace that leaves a fade a level from
// its end, that update ends it, so a click right after the first frame that
// shows the room whole comes after the end. The old scene's picture over
// the new scene's wall in the sample's colours, where a level rounds away.
TEST(SceneChange, NoFrameBeforeTheEndLooksLikeTheNextScene)
{
    platform::manual_clock clock;
    Kiln::InstallSoftwareRasterizer();
    constexpr std::uint32_t wall = 0xFF504070;
    constexpr std::uint32_t grass = 0xFF306030;
    struct Case {
        const char* what;
        std::shared_ptr<kv::BaseChangeSceneRenderable> effect;
        // Frames drawn while the next scene is still prepared.
        int pending_frames;
        float pace;
    };
    const Case cases[] = {
        {"fade in", std::make_shared<kv::FadeInCurrentSceneRenderable>(0.25f), 0, 0.083f},
        {"picture", nullptr, 0, 0.083f},
        {"veil after the picture", nullptr, 8, 0.083f},
        {"zoom", nullptr, 0, 0.0749f},
        {"zoom after the preparation", nullptr, 12, 0.083f},
    };
    for (const Case& c : cases) {
        int pending = c.pending_frames;
        const kv::ChangePending still_pending = [&pending] { return pending > 0; };
        std::shared_ptr<kv::BaseChangeSceneRenderable> effect = c.effect;
        if (!effect && std::string(c.what).starts_with("zoom"))
            effect = std::make_shared<kv::ShowSceneZoomInRenderable>(still_pending, solid(800, 600, grass), nullptr,
                                                                     PointI{400, 300}, 256, 0.75f, 0.25f);
        else if (!effect)
            effect = std::make_shared<kv::ShowSceneRenderable>(solid(800, 600, grass), still_pending, 0.5f, 0.25f);
        int frames = 0;
        for (; frames < 40 && !effect->is_finished(); ++frames) {
            Canvas canvas(800, 600);
            canvas.graphics->SetColor(Kiln::Color(wall));
            canvas.graphics->FillRect(0, 0, 800, 600);
            effect->draw(*canvas.graphics);
            EXPECT_NE(canvas.at(400, 300), wall) << c.what << ": frame " << frames << " looks finished";
            effect->update(c.pace);
            --pending;
        }
        EXPECT_TRUE(effect->is_finished()) << c.what;
    }
}

TEST(SceneChange, TheZoomEndsMagnifiedWithItsPointInTheMiddle)
{
    Kiln::InstallSoftwareRasterizer();
    // Left half red, right half blue; zoom into the blue half's middle.
    auto two = picture(800, 600, [](int x, int) { return x < 400 ? red : blue; });
    kv::ShowSceneZoomInRenderable zoom({}, two, nullptr, {600, 300}, 400, 1.0f, 0.0f);
    Canvas start(800, 600);
    zoom.draw(*start.graphics);
    EXPECT_TRUE(near_colour(start.at(100, 300), red));
    zoom.update(1.5f);
    EXPECT_TRUE(zoom.is_finished());
    Canvas end(800, 600);
    zoom.draw(*end.graphics);
    EXPECT_TRUE(near_colour(end.at(20, 300), blue)) << "the blue half fills the screen at twice the size";
    EXPECT_TRUE(near_colour(end.at(780, 300), blue));
}

} // namespace

} // namespace scene_change_test
