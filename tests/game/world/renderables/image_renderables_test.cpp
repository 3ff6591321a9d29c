// Image renderables: their stored values and the pixels each draw path
// gives; the fader, the come-up effect, the silhouette and the delayed
// images with their placeholder.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "framework/graphics/font/SysFont.h"
#include "game/world/renderables/DelayLoadImageRenderable.h"
#include "game/world/renderables/ImageEffects.h"
#include "game/world/renderables/ImageRenderable.h"
#include "studio/kiln/properties/SysFontCache.h"
#include "support/game/world/renderables_fixture.h"
#include "talvo/Text.h"

namespace image_renderables_test {

namespace {

using namespace renderables_test;
using talvo::kiln_game::ImageRenderable;
using talvo::kiln_game::PointF;
using talvo::kiln_game::PointI;
namespace kv = talvo::kiln_game::kv_engine;

// The alpha is kept as a byte, so 0.5 becomes 127.5 and rounds to 128, and 0.25 becomes 63.75 and
// rounds to 64. Reading it back gives the stored byte over 255, about 0.502 for 0.5, and not the
// value that was set.
TEST(ImageRenderableValues, AlphaIsClampedAndRoundedIntoTheColour)
{
    const struct {
        float in;
        int stored;
    } cases[] = {{1.5f, 255}, {-0.2f, 0}, {0.5f, 128}, {1.0f, 255}, {0.0f, 0}, {0.25f, 64}};
    ImageRenderable r(nullptr, 0);
    for (const auto& c : cases) {
        r.set_alpha(c.in);
        EXPECT_EQ(r.color().mAlpha, c.stored) << c.in;
        EXPECT_FLOAT_EQ(r.alpha(), c.stored / 255.0f);
    }
}

TEST(ImageRenderableValues, PlacementRotationAndQuads)
{
    ImageRenderable r(solid(4, 2, white), 7);
    EXPECT_EQ(r.deep_level(), 7);
    EXPECT_EQ(r.color_op(), 4);
    EXPECT_EQ(r.alpha_op(), 4);

    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
    r.set_position_f({2.5f, -2.5f});
    EXPECT_EQ(r.position(), (PointI{3, -3}));
    // A negative scale is held at 0 and does not mirror the picture.
    r.set_scale(-1);
    EXPECT_EQ(r.scale(), 0.0f);
    r.set_scale(1);

    // A non-zero angle takes the centre; angle 0 keeps it; set_angle drops it.
    r.set_rotation(1.0f, 3, 4);
    EXPECT_TRUE(r.has_rotation_center());
    r.set_rotation(0.0f, 9, 9);
    EXPECT_EQ(r.angle(), 0.0f);
    EXPECT_EQ(r.rotation_center(), (PointF{3, 4}));
    r.set_angle(0.5f);
    EXPECT_FALSE(r.has_rotation_center());
    EXPECT_EQ(r.rotation_center(), (PointF{0, 0}));

    // The centre of the unscaled image, or the diagonals' crossing.
    r.set_position_f({10, 20});
    r.set_scale(3);
    // The picture is 4 by 2, so its centre is 10 + 2 and 20 + 1. The scale of 3 does not enter
    // until there is a quad.
    EXPECT_EQ(r.center(), (PointF{12, 21}));
    PointF corners[4];
    EXPECT_FALSE(r.quad(corners));
    // This fixes the scaled rectangle as four corners, clockwise from the top-left: 10 + 4 * 3 =
    // 22 across and 20 + 2 * 3 = 26 down. The angle of 0.5 set earlier does not turn them.
    r.make_quad();
    ASSERT_TRUE(r.quad(corners));
    EXPECT_EQ(corners[0], (PointF{10, 20}));
    EXPECT_EQ(corners[1], (PointF{22, 20}));
    EXPECT_EQ(corners[2], (PointF{22, 26}));
    EXPECT_EQ(corners[3], (PointF{10, 26}));
    // With a quad the centre comes from its corners, so the scale now counts: halfway from 10 to
    // 22 and from 20 to 26.
    EXPECT_EQ(r.center(), (PointF{16, 23}));
    // The diagonals are y = 0.4x and x + y = 10. They cross where 1.4x = 10, at about (7.14,
    // 2.86). The average of the corners would be (5, 3.5), so the two ways of finding a centre
    // cannot be confused.
    const PointF kite[4] = {{0, 0}, {10, 0}, {10, 4}, {0, 10}};
    r.set_quad(kite);
    const PointF c = r.center();
    EXPECT_NEAR(c.x, 100.0f / 14, 1e-4);
    EXPECT_NEAR(c.y, 40.0f / 14, 1e-4);

    ImageRenderable empty(nullptr, 0);
    empty.set_position_f({1, 2});
    EXPECT_EQ(empty.image_dimensions().width, 0);
    EXPECT_EQ(empty.center(), (PointF{1, 2}));
    empty.make_quad();
    EXPECT_FALSE(empty.quad_mode()) << "no quad without an image";
}

using ImagePixels = PixelTest;

TEST_F(ImagePixels, EachDrawPathPutsThePictureWhereItBelongs)
{
    // 8 x 8, the left half red and the right half green. The software
    // float blits leave out the border pixels, so the probes lie inside.
    const auto halves = picture(8, 8, [](int x, int) { return x < 4 ? red : green; });
    // A probe pairs a canvas pixel with its expected colour, where 0 means the pixel was left
    // untouched. An empty list means that the whole canvas must stay untouched.
    struct Case {
        const char* what;
        std::function<void(ImageRenderable&)> set;
        std::vector<std::pair<PointI, std::uint32_t>> probes;
    };
    const Case cases[] = {
        {"plain at a float position",
         [](ImageRenderable& r) {
             // The picture covers x 3 to 10 and y 4 to 11 and changes colour at x = 7. The last
             // two probes lie just outside it on the left and the right.
             r.set_position_f({3, 4});
         },
         {{{5, 6}, red}, {{9, 9}, green}, {{2, 4}, 0}, {{12, 6}, 0}}},
        {"tinted",
         [](ImageRenderable& r) {
             // The tint multiplies channel by channel. Blue shares no channel with red or green,
             // so both halves turn black but stay opaque.
             r.set_position({3, 4});
             r.set_color(Kiln::Color(0, 0, 255, 255));
         },
         {{{5, 6}, 0xFF000000}, {{9, 6}, 0xFF000000}}},
        {"transparent draws nothing", [](ImageRenderable& r) { r.set_alpha(0); }, {}},
        {"scale 0 draws nothing", [](ImageRenderable& r) { r.set_scale(0); }, {}},
        {"scaled about the top-left",
         [](ImageRenderable& r) {
             // Twice the size from (2, 2) covers 2 to 17 both ways, with the colour change at x =
             // 10. The top-left corner stays in place.
             r.set_position({2, 2});
             r.set_scale(2);
         },
         {{{5, 5}, red}, {{14, 16}, green}, {{1, 5}, 0}, {{19, 5}, 0}}},
        {"turned a quarter clockwise about its top-left",
         [](ImageRenderable& r) {
             // Turning clockwise on a canvas whose y points down sends an offset (dx, dy) to (-dy,
             // dx). The picture ends up left of x = 20 with red above green, and (21, 21), inside
             // the unturned picture, is empty.
             r.set_position({20, 20});
             r.set_rotation(pi / 2, 0, 0);
         },
         {{{16, 21}, red}, {{16, 26}, green}, {{21, 21}, 0}}},
        {"turned half about its centre",
         [](ImageRenderable& r) {
             // The angle alone leaves no centre set, so the picture turns about its own middle at
             // (24, 24). It covers the same square as before with the halves swapped.
             r.set_position({20, 20});
             r.set_angle(pi);
         },
         {{{26, 23}, red}, {{22, 23}, green}}},
        {"scaled and turned: about the scaled centre even with a centre set",
         [](ImageRenderable& r) {
             // The scaled picture covers 10 to 25 and turns about (18, 18), which swaps its
             // halves. If the centre (0, 0) were used, it would turn about (10, 10) and cover the
             // probe at (5, 5), which has to stay empty.
             r.set_position({10, 10});
             r.set_scale(2);
             r.set_rotation(pi, 0, 0);
         },
         {{{23, 14}, red}, {{13, 14}, green}, {{5, 5}, 0}}},
        {"stretched onto a quad",
         [](ImageRenderable& r) {
             // The 8 by 8 picture is stretched to 16 by 16, so the colours meet at x = 10. No
             // position or scale is set, because the corners are canvas coordinates.
             const PointF q[4] = {{2, 2}, {18, 2}, {18, 18}, {2, 18}};
             r.set_quad(q);
         },
         {{{5, 5}, red}, {{14, 10}, green}, {{20, 10}, 0}}},
    };
    for (const Case& c : cases) {
        // Each case gets its own canvas and renderable, so no setting or pixel carries over to the
        // next one.
        Canvas canvas(32, 32);
        ImageRenderable r(halves, 0);
        c.set(r);
        r.draw_if_visible(*canvas.graphics);
        for (const auto& [at, colour] : c.probes)
            EXPECT_TRUE(near_colour(canvas.at(at.x, at.y), colour)) << c.what << " at " << at.x << "," << at.y;
        // This is the only check for the cases without probes: not a single pixel may be covered.
        // For the others it asks that something was drawn at all.
        EXPECT_EQ(canvas.covered() > 0, !c.probes.empty()) << c.what;
    }
}

TEST_F(ImagePixels, TheTextureOperationsAreSetForTheDrawAndPutBack)
{
    Canvas canvas(4, 4);
    // 7 and 3 differ from the renderable's 12 and 2 and also from the 4 that a new renderable
    // starts with. A draw that put back a fixed default instead of the earlier values would fail
    // here.
    canvas.graphics->SetColorOp(7);
    canvas.graphics->SetAlphaOp(3);
    ImageRenderable r(solid(1, 1, white), 0);
    r.set_color_op(12);
    r.set_alpha_op(2);
    r.draw(*canvas.graphics);
    EXPECT_EQ(canvas.graphics->GetColorOp(), 7);
    EXPECT_EQ(canvas.graphics->GetAlphaOp(), 3);
    r.set_visible(false);
    r.draw_if_visible(*canvas.graphics);
}

TEST(AlphaFader, FadesOverItsTimeAndEndsByItsCallbackThenRemoval)
{
    kv::AlphaFaderImageRenderable fader(solid(1, 1, white), 0, 0.0f, 1.0f, 2.0f, true);
    // Starts as true so that the check further down only passes if the callback really ran, and
    // ran before the removal.
    bool removed_at_callback = true;
    int calls = 0;
    fader.on_complete = [&] {
        ++calls;
        removed_at_callback = fader.is_removed();
    };
    fader.update(1.0f);
    // The alpha goes through a byte, so halfway reads as 128 / 255, about 0.502. The tolerance of
    // one byte step allows for that.
    EXPECT_NEAR(fader.alpha(), 0.5f, 1.0f / 255);
    fader.update(0.5f);
    EXPECT_NEAR(fader.alpha(), 0.75f, 1.0f / 255);
    EXPECT_FALSE(fader.is_removed());
    fader.update(0.5f);
    EXPECT_EQ(fader.alpha(), 1.0f);
    EXPECT_TRUE(fader.is_removed());
    EXPECT_FALSE(removed_at_callback);
    // An update after the end must not run the callback a second time.
    fader.update(1.0f);
    EXPECT_EQ(calls, 1);

    // Clamped ends, no time at all, and a fader that stays.
    kv::AlphaFaderImageRenderable instant(nullptr, 0, 2.0f, -1.0f, 0.0f, false);
    // The start of 2 is held to 1 and the end of -1 to 0. With a duration of 0 the first step,
    // however small, lands on the end value.
    instant.update(0.01f);
    EXPECT_EQ(instant.alpha(), 0.0f);
    EXPECT_FALSE(instant.is_removed());
}

TEST(ComeUpFromPoint, TravelsAtItsSpeedGrowingWithItsProgress)
{
    kv::ComeUpFromPointImageRenderable r(solid(4, 4, white), {0, 0}, {200, 0}, 100.0f);
    int done = 0;
    r.set_on_complete([&] { ++done; });
    // 100 a second for one second covers 100 of the 200 pixels, so the progress is one half. The
    // second step arrives exactly and ends the flight.
    r.update(1.0f);
    EXPECT_EQ(r.current(), (PointI{100, 0}));
    EXPECT_FLOAT_EQ(r.progress(), 0.5f);
    EXPECT_FALSE(r.is_removed());
    r.update(1.0f);
    EXPECT_EQ(r.current(), (PointI{200, 0}));
    EXPECT_TRUE(r.is_removed());
    EXPECT_EQ(done, 1);

    // Accelerating: the speed grows after each step.
    kv::ComeUpFromPointImageRenderable fast(nullptr, {0, 0}, {0, 1000}, 100.0f);
    // The first step moves 100 at the starting speed, and only then does the speed rise to 200 for
    // the second step, 300 in total. Raising the speed before moving would give 200 + 300 = 500.
    fast.set_acceleration(100.0f);
    fast.update(1.0f);
    fast.update(1.0f);
    EXPECT_EQ(fast.current(), (PointI{0, 300}));

    // Start equal to target: nowhere to go, so it ends at once.
    kv::ComeUpFromPointImageRenderable still(solid(4, 4, white), {5, 5}, {5, 5}, 10.0f);
    int still_done = 0;
    still.set_on_complete([&] { ++still_done; });
    still.update(0.01f);
    EXPECT_TRUE(still.is_removed());
    EXPECT_EQ(still_done, 1);
    // With no distance to cover there is no share of the way to work out, and the progress reads
    // as complete.
    EXPECT_EQ(still.progress(), 1.0f);
}

TEST_F(ImagePixels, ComeUpDrawsAtItsProgressSize)
{
    kv::ComeUpFromPointImageRenderable r(solid(4, 4, white), {0, 0}, {8, 0}, 4.0f);
    Canvas before(16, 16);
    r.draw(*before.graphics);
    EXPECT_EQ(before.covered(), 0) << "nothing at progress 0";
    // One second at speed 4 is half of the 8 pixels, so the 4 by 4 picture is drawn 2 by 2, which
    // makes the four covered pixels, with (4, 0) among them.
    r.update(1.0f);
    Canvas half(16, 16);
    r.draw(*half.graphics);
    EXPECT_EQ(half.covered(), 4);
    EXPECT_TRUE(near_colour(half.at(4, 0), white));
}

TEST_F(ImagePixels, ASilhouetteIsTheWhiteShapeFittedAndCentred)
{
    // A picture of 4 by 2 fits into 8 by 8 at twice its size, 8 by 4, which leaves two empty rows
    // above and two below. The left half has alpha 0x80 and the right half is clear.
    const auto source = picture(4, 2, [](int x, int) { return x < 2 ? 0x80FF0000u : 0u; });
    const auto s = kv::make_silhouette_image(source.get(), 8, 8);
    ASSERT_EQ(s->GetWidth(), 8);
    ASSERT_EQ(s->GetHeight(), 8);
    auto at = [&](int x, int y) { return s->GetBits()[y * 8 + x]; };
    // The whole value is compared: the colour is white even where the alpha is 0.
    EXPECT_EQ(at(0, 0), 0x00FFFFFFu) << "outside the fitted picture";
    EXPECT_EQ(at(1, 3) & 0x00FFFFFFu, 0x00FFFFFFu);
    // The shape keeps the alpha of the source instead of turning solid. The tolerance of 2 leaves
    // room for rounding while the picture is scaled.
    EXPECT_NEAR(double(at(1, 3) >> 24), 0x80, 2);
    EXPECT_EQ(at(6, 3) >> 24, 0u);
    EXPECT_EQ(at(1, 1) >> 24, 0u) << "the margin above";
}

// A resource set filled by hand. An id without an image gives null, and one without a path gives
// false and leaves the caller's string alone. The two counters are independent of the maps, so a
// test can report everything as loaded while an image is missing.
class FakeResources : public kv::SceneResourcesObjectFace {
public:
    std::shared_ptr<Kiln::Image> image(const std::string& id) const override
    {
        const auto it = images.find(id);
        return it == images.end() ? nullptr : it->second;
    }
    bool resource_path(const std::string& id, std::string& path) const override
    {
        const auto it = paths.find(id);
        if (it == paths.end())
            return false;
        path = it->second;
        return true;
    }
    std::uint32_t loaded_count() const override { return loaded; }
    std::uint32_t resources_count() const override { return total; }

    std::map<std::string, std::shared_ptr<Kiln::Image>> images;
    std::map<std::string, std::string> paths;
    std::uint32_t loaded = 0;
    // One resource expected and none loaded, so a new set counts as still loading until a test
    // sets loaded to 1.
    std::uint32_t total = 1;
};

// The smallest delayed image: its id comes from the test, and it counts how often it is told that
// its image has arrived. The level is fixed at 3.
class Delayed : public kv::DelayLoadImageRenderable {
public:
    Delayed(std::weak_ptr<kv::SceneResourcesObjectFace> resources, std::string id)
        : DelayLoadImageRenderable(std::move(resources), 3), id(std::move(id))
    {
    }
    std::string resource_name() const override { return id; }
    void on_image_loaded() override { ++loads; }
    std::string id;
    int loads = 0;
};

TEST(DelayLoad, WaitsForAllResourcesThenTakesTheImageOnce)
{
    auto resources = std::make_shared<FakeResources>();
    const auto pic = solid(3, 2, white);
    resources->images["pic"] = pic;
    Delayed r(resources, "pic");
    EXPECT_EQ(r.deep_level(), 3);
    r.update(0);
    EXPECT_EQ(r.image(), nullptr) << "not all loaded";
    resources->loaded = 1;
    r.update(0);
    EXPECT_EQ(r.image(), pic);
    EXPECT_EQ(r.loads, 1);
    // Another image under the same id must not be picked up, because the renderable stops asking
    // once it has one.
    resources->images["pic"] = solid(1, 1, red);
    r.update(0);
    EXPECT_EQ(r.image(), pic);
    EXPECT_EQ(r.loads, 1);

    // A resource set that is gone leaves it waiting.
    Delayed orphan(std::weak_ptr<kv::SceneResourcesObjectFace>{}, "pic");
    orphan.update(0);
    EXPECT_EQ(orphan.image(), nullptr);
    EXPECT_EQ(orphan.loads, 0);
}

TEST_F(ImagePixels, AMissingImageShowsItsPathOrIdInCourierOnWhite)
{
    auto resources = std::make_shared<FakeResources>();
    // Everything counts as loaded although there are no images, which is what makes the renderable
    // fall back to a placeholder instead of waiting on.
    resources->loaded = 1;
    resources->paths["known"] = "scenes/hall/known.png";
    const auto font = talvo::kiln::SysFontCache::get("Courier New", 12);
    ASSERT_NE(font, nullptr);
    // The first id has a stored path, so the path is shown. The second has none, so the id itself
    // is.
    for (const auto& [id, text] : {std::pair{std::string("known"), std::string("scenes/hall/known.png")},
                                   std::pair{std::string("unknown/id"), std::string("unknown/id")}}) {
        Delayed r(resources, id);
        r.update(0);
        ASSERT_NE(r.image(), nullptr) << id;
        // A placeholder counts as an arrived image, so the notification runs for it too.
        EXPECT_EQ(r.loads, 1);
        // The text itself cannot be read back from the pixels. The placeholder is exactly as large
        // as the text in this font, so its width tells which of the two strings was drawn.
        EXPECT_EQ(r.image()->GetWidth(), font->StringWidth(talvo::to_wstring(text))) << id;
        EXPECT_EQ(r.image()->GetHeight(), font->GetHeight()) << id;
        auto* image = dynamic_cast<Kiln::MemoryImage*>(r.image().get());
        ASSERT_NE(image, nullptr);
        int white_pixels = 0;
        int dark_pixels = 0;
        for (int i = 0; i < image->GetWidth() * image->GetHeight(); ++i) {
            const std::uint32_t p = image->GetBits()[i];
            // Only pure white and opaque pixels with a low blue value are counted. The shades in
            // between at the edges of the letters fall into neither group.
            white_pixels += p == white;
            dark_pixels += (p >> 24) == 0xFF && (p & 0xFF) < 0x80;
        }
        EXPECT_GT(white_pixels, 0) << id;
        EXPECT_GT(dark_pixels, 0) << id;
    }
}

// A delayed image with a second resource for its shadow. Its property path lies below the scene
// "hall", so by the rule tested in PropertyManagers its stored values belong to that scene.
class DelayedWithShadow : public kv::DelayLoadImageWithShadowRenderable {
public:
    using DelayLoadImageWithShadowRenderable::DelayLoadImageWithShadowRenderable;
    std::string resource_name() const override { return "pic"; }
    std::string shadow_resource_name() const override { return "shadows/pic_shadow"; }
    std::string property_path() const override { return "root/scenes/hall/objects/pic"; }
};

TEST_F(ImagePixels, TheShadowIsDrawnBehindWithTheRenderablesAlphaOnly)
{
    auto resources = std::make_shared<FakeResources>();
    resources->loaded = 1;
    resources->images["pic"] = solid(8, 8, red);
    resources->images["shadows/pic_shadow"] = solid(8, 8, blue);
    DelayedWithShadow r(resources, 0);
    r.update(0);
    ASSERT_NE(r.shadow_image(), nullptr);
    // Picture and shadow both cover 4 to 11. The picture's blit leaves out its border, so at (4,
    // 4) the shadow shows through, while the middle is red.
    r.set_position({4, 4});
    Canvas canvas(16, 16);
    r.draw_if_visible(*canvas.graphics);
    // Without a stored offset the shadow lies under the picture.
    EXPECT_TRUE(near_colour(canvas.at(8, 8), red));
    EXPECT_TRUE(near_colour(canvas.at(4, 4), blue)) << "the shadow's border shows where the blit leaves it";

    // Hidden or transparent, neither is drawn.
    Canvas none(16, 16);
    r.set_alpha(0);
    r.draw_if_visible(*none.graphics);
    EXPECT_EQ(none.covered(), 0);
    r.on_remove();

    // No shadow image: the plain picture.
    resources->images.erase("shadows/pic_shadow");
    // A new renderable is needed, since the first one has already taken its shadow image.
    DelayedWithShadow plain(resources, 0);
    plain.update(0);
    EXPECT_EQ(plain.shadow_image(), nullptr);
}

// The scene's name is the part after "root/scenes/", up to the next slash or the end. An empty
// name, like a path outside the scenes, falls back to the common manager.
TEST(PropertyManagers, AScenePathBelongsToItsScene)
{
    EXPECT_EQ(kv::property_manager_of_path("root/scenes/hall/objects/pic"), "hall");
    EXPECT_EQ(kv::property_manager_of_path("root/scenes/hall"), "hall");
    EXPECT_EQ(kv::property_manager_of_path("root/scenes/"), "common_property_manager_id");
    EXPECT_EQ(kv::property_manager_of_path("root/common/darkness"), "common_property_manager_id");
}

} // namespace

namespace {

TEST_F(ImagePixels, AnAnimationRenderablePlaysFromZeroAndCanRemoveItselfWhenPlayed)
{
    talvo::kiln::a3d::Animation made;
    auto quad = a3d_scene::quad("q", 0.5f, -4.5f, 4.5f, -0.5f);
    // Both keys hold the same position, so the quad stands still while the animation still has a
    // length to play.
    a3d_scene::move(*quad, {{0, {0.5f, -4.5f, 0}}, {1, {0.5f, -4.5f, 0}}}, 0, 1);
    made.objects.push_back(quad);
    std::shared_ptr<talvo::kiln::a3d::Animation> animation = a3d_scene::round_trip(made);
    // The texture is set on the object that came out of the round trip, since that is the one
    // being drawn.
    animation->objects[0]->material.map.texture = solid(2, 2, white);
    const float length = animation->objects[0]->transformation.max_time;

    talvo::kiln_game::Animation3DRenderable r;
    // A time other than 0 is set first, to show that giving it an animation starts it from the
    // beginning.
    r.render().set_time(5);
    r.set_animation(animation);
    EXPECT_EQ(r.render().time(), 0.0f);
    r.set_position({3, 4});
    EXPECT_EQ(r.render().position().x, 3.0f);
    r.update(0.25f);
    EXPECT_FALSE(r.is_removed()) << "not asked to";
    r.remove_when_finished();
    // One second past the length is surely beyond the end. Removal happens during an update, once
    // the time has reached the play time, and only after it was asked for.
    r.update(length + 1);
    EXPECT_EQ(r.is_removed(), r.render().play_time() <= r.render().time());
    EXPECT_TRUE(r.is_removed());

    Canvas canvas(16, 16);
    talvo::kiln_game::Animation3DRenderable drawn;
    drawn.set_animation(animation);
    drawn.set_position({4, 4});
    drawn.draw_if_visible(*canvas.graphics);
    EXPECT_GT(canvas.covered(), 0);
}

} // namespace

} // namespace image_renderables_test
