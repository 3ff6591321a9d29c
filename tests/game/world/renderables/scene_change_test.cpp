// The effects of a change of scene over a fake pending flag: the plain
// fades by frame, the picture over its black veil, and the flight into the
// clicked point, holding while the next scene is prepared and waiting a
// little per frame meanwhile (counted through the manual clock's sleeps).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/app/Graphics.h"
#include "framework/graphics/Graphics.h"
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

// Whether every colour channel of the two pixels is within a level.
bool within_a_level(std::uint32_t a, std::uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 255u) - int((b >> shift) & 255u)) > 1)
            return false;
    return true;
}

// The effects drawn as the program draws them: on the software device, over
// a screen of 160 x 120, the old room's picture a render target as the
// game's picture of the screen is.
class SceneChangeFrames : public PixelTest {
protected:
    void SetUp() override
    {
        PixelTest::SetUp();
        StartDevice();
    }

    static std::shared_ptr<Kiln::Image> screen_picture(std::uint32_t colour)
    {
        std::shared_ptr<Kiln::Image> picture = Kiln::MakeRenderTarget(160, 120);
        Kiln::ImageGraphics g(picture.get());
        g.SetColor(Kiln::Color(colour));
        g.FillRect(0, 0, 160, 120);
        return picture;
    }
};

// No frame drawn before the end of an effect that ends on the next scene
// looks like the next scene alone, within a level in every channel: the
// first frame that shows the room so is the end, and a click right after
// it comes after the end. The sample's rooms as their 16-bit pictures show
// them, each behind the effect that leads to it from its neighbour (the
// old room's picture, or black), where a few levels of the fade round away;
// the frames come at a player's 60 a second, the first after a wait that
// moves where they fall in the fade, and at the slow paces of a busy
// machine.
TEST_F(SceneChangeFrames, NoneBeforeTheEndShowsTheRoomWithinALevel)
{
    platform::manual_clock clock;
    constexpr std::uint32_t garden = 0xFF316131, hall = 0xFF524173, lit_hall = 0xFFB5A2D6, library = 0xFF314163,
                            cellar = 0xFF292829, studio = 0xFF183839, workshop = 0xFF4A3829, parlour = 0xFF29495A;
    enum class Kind { fade_in, picture, zoom };
    struct Case {
        const char* what;
        Kind kind;
        std::uint32_t old_room;
        std::uint32_t room;
        // Frames drawn while the next scene is still prepared.
        int pending_frames;
    };
    const Case cases[] = {
        {"the garden's picture over the hall", Kind::picture, garden, hall, 0},
        {"the lit hall's picture over the studio", Kind::picture, lit_hall, studio, 0},
        {"the library's picture over the cellar", Kind::picture, library, cellar, 0},
        {"the workshop's picture over the parlour", Kind::picture, workshop, parlour, 0},
        {"the veil after the picture over the hall", Kind::picture, garden, hall, 40},
        {"the veil after the picture over the cellar", Kind::picture, library, cellar, 40},
        {"the fade in of the cellar", Kind::fade_in, 0, cellar, 0},
        {"the fade in of the studio", Kind::fade_in, 0, studio, 0},
        {"the fade in of the hall", Kind::fade_in, 0, hall, 0},
        {"the zoom from the hall to the library", Kind::zoom, hall, library, 0},
        {"the zoom from the cellar to the workshop", Kind::zoom, cellar, workshop, 0},
        {"the zoom after the preparation", Kind::zoom, hall, library, 40},
    };
    struct Pace {
        float first;
        float each;
    };
    std::vector<Pace> paces;
    for (int ms = 0; ms <= 16; ++ms)
        paces.push_back({ms / 1000.0f, 1.0f / 60.0f});
    for (float slow : {0.0749f, 0.083f, 0.1f})
        paces.push_back({slow, slow});
    const std::shared_ptr<Kiln::Image> screen = Kiln::MakeRenderTarget(160, 120);
    for (const Case& c : cases) {
        const std::shared_ptr<Kiln::Image> old_room = screen_picture(c.old_room);
        for (const Pace& pace : paces) {
            int pending = c.pending_frames;
            const kv::ChangePending still_pending = [&pending] { return pending > 0; };
            std::shared_ptr<kv::BaseChangeSceneRenderable> effect;
            if (c.kind == Kind::fade_in)
                effect = std::make_shared<kv::FadeInCurrentSceneRenderable>(0.25f);
            else if (c.kind == Kind::picture)
                effect = std::make_shared<kv::ShowSceneRenderable>(old_room, still_pending, 0.5f, 0.25f);
            else
                effect = std::make_shared<kv::ShowSceneZoomInRenderable>(still_pending, old_room, nullptr, PointI{120, 60},
                                                                         40, 0.75f, 0.25f);
            int frames = 0;
            for (; frames < 120 && !effect->is_finished(); ++frames) {
                {
                    Kiln::ImageGraphics g(screen.get());
                    g.SetColor(Kiln::Color(c.room));
                    g.FillRect(0, 0, 160, 120);
                    effect->draw(g);
                }
                const std::uint32_t shown = screen->ReadPixel(80, 60).ToInt();
                if (within_a_level(shown, c.room)) {
                    ADD_FAILURE() << c.what << " at " << pace.first << " s, then " << pace.each << " s: frame " << frames
                                  << " shows " << std::hex << shown << " for " << c.room << " while the change goes on";
                    break;
                }
                effect->update(frames == 0 ? pace.first : pace.each);
                --pending;
            }
            EXPECT_TRUE(effect->is_finished() || frames < 120) << c.what;
        }
    }
}

// The zoom's fade shows the next room through the old one's picture, the
// picture going as the room comes: half way, each channel lies half way
// between the two; the picture's colour is not added over the room.
TEST_F(SceneChangeFrames, TheZoomsPictureFadesIntoTheRoom)
{
    platform::manual_clock clock;
    constexpr std::uint32_t hall = 0xFF524173, library = 0xFF314163;
    kv::ShowSceneZoomInRenderable zoom(nullptr, screen_picture(hall), nullptr, PointI{120, 60}, 40, 0.75f, 0.25f);
    zoom.update(0.625f);
    ASSERT_NEAR(zoom.opacity(), 0.5f, 1e-5f);
    const std::shared_ptr<Kiln::Image> screen = Kiln::MakeRenderTarget(160, 120);
    {
        Kiln::ImageGraphics g(screen.get());
        g.SetColor(Kiln::Color(library));
        g.FillRect(0, 0, 160, 120);
        zoom.draw(g);
    }
    const std::uint32_t shown = screen->ReadPixel(80, 60).ToInt();
    for (int shift : {0, 8, 16}) {
        const int half_way = (int((hall >> shift) & 255u) + int((library >> shift) & 255u)) / 2;
        EXPECT_NEAR(int((shown >> shift) & 255u), half_way, 2) << std::hex << shown;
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
