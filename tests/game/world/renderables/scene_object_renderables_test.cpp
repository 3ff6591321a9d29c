// Scene-object pictures: shadows and their offsets, tints, rotation and hit
// tests, aligned text, the empty picture, 3-D animations (time, pause,
// snapshots on the device), the ultra-violet beam and the darkness.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/logic/BaseObjects.h"
#include "game/world/renderables/SceneObjectRenderables.h"
#include "support/game/world/renderables_fixture.h"
#include "talvo/io/Stream.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace scene_object_renderables_test {

namespace {

using namespace renderables_test;
namespace kv = talvo::kiln_game::kv_engine;
namespace logic = talvo::kiln_game::logic;

// Drives the scene-object renderables without a scene: a test sets a position, an alignment, a
// time or a light, then reads the derived state or the pixels drawn on a small canvas. One object
// often stands for several things placed together, so a change to the picture has to reach its
// shadow, and a text reports its box while its picture sits elsewhere inside it. Text pictures and
// the beam's work image are made in update, which therefore comes before the checks and draws that
// depend on them. Snapshots and the masked darkness also need StartDevice first.
TEST(SceneObjectRenderable, TheShadowFollowsThePictureAtItsOffset)
{
    // The empty third argument means no property holder, so the offset here comes from
    // set_shadow_offset alone.
    kv::SceneObjectRenderable r(solid(4, 4, red), solid(4, 4, blue), {}, 12);
    EXPECT_EQ(r.deep_level(), 12);
    r.set_shadow_offset({5, 5});
    r.set_position(Kiln::IntPoint{100, 50});
    EXPECT_EQ(r.picture().position(), (talvo::kiln_game::PointI{100, 50}));
    EXPECT_EQ(r.shadow().position(), (talvo::kiln_game::PointI{105, 55}));
    r.set_shadow_offset({-3, 0});
    // A new offset moves the shadow at once, with no new set_position: 100 - 3 = 97.
    EXPECT_EQ(r.shadow().position(), (talvo::kiln_game::PointI{97, 50}));

    // The colour tints the picture; the shadow takes only its alpha.
    r.set_color(Kiln::Color(255, 0, 0, 128));
    EXPECT_EQ(r.picture().color().mRed, 255);
    EXPECT_EQ(r.picture().color().mGreen, 0);
    EXPECT_EQ(r.shadow().color().mGreen, 255);
    EXPECT_EQ(r.shadow().color().mAlpha, 128);

    // Both turn about the same screen point.
    r.set_rotation(0.5f, 10, 20);
    EXPECT_EQ(r.picture().rotation_center(), (talvo::kiln_game::PointF{10, 20}));
    // Centres are relative to each picture's own corner, so the shadow's makes up for its offset:
    // 100 + 10 and 97 + 13 are both 110 on the screen.
    EXPECT_EQ(r.shadow().rotation_center(), (talvo::kiln_game::PointF{13, 20}));

    // The list compiles because the three setters share one signature; each must pass its value on
    // to the shadow.
    for (auto op : {&kv::SceneObjectRenderable::set_color_op, &kv::SceneObjectRenderable::set_alpha_op,
                    &kv::SceneObjectRenderable::set_draw_mode})
        (r.*op)(2);
    EXPECT_EQ(r.shadow().color_op(), 2);
    EXPECT_EQ(r.shadow().alpha_op(), 2);
    EXPECT_EQ(r.shadow().draw_mode(), 2);
    r.set_scale(2);
    EXPECT_EQ(r.shadow().scale(), 2.0f);
    // The size stays that of the image, 4, although the scale is now 2.
    EXPECT_EQ(r.dimensions().width, 4);
    EXPECT_TRUE(r.has_image());

    r.set_position(kv::FloatPoint{2.5f, -2.5f});
    // Halves round away from zero, 2.5 to 3 and -2.5 to -3, while position_f keeps the exact
    // value.
    EXPECT_EQ(r.position().x, 3);
    EXPECT_EQ(r.position().y, -3);
    EXPECT_EQ(r.position_f().x, 2.5f);
}

using ScenePixels = PixelTest;

TEST_F(ScenePixels, TheShadowIsDrawnBehindThePictureUnlessSwitchedOff)
{
    // The picture covers (2, 2) to (10, 10) and the shadow (6, 6) to (14, 14), so (8, 8) lies in
    // both and (12, 12) in the shadow alone.
    kv::SceneObjectRenderable r(solid(8, 8, red), solid(8, 8, blue), {}, 0);
    r.set_shadow_offset({4, 4});
    r.set_position(Kiln::IntPoint{2, 2});
    Canvas canvas(16, 16);
    r.draw_if_visible(*canvas.graphics);
    EXPECT_TRUE(near_colour(canvas.at(5, 5), red));
    EXPECT_TRUE(near_colour(canvas.at(8, 8), red)) << "the picture covers the shadow";
    EXPECT_TRUE(near_colour(canvas.at(12, 12), blue));
    r.set_shadow_visible(false);
    Canvas alone(16, 16);
    r.draw_if_visible(*alone.graphics);
    // Something must still be drawn, otherwise the empty pixel below would prove nothing about the
    // shadow.
    EXPECT_GT(alone.covered(), 0);
    EXPECT_EQ(alone.at(12, 12), 0u);
}

TEST(SceneObjectRenderable, HitTestsTurnThePointBackAndIgnoreTheScale)
{
    // A 4 x 2 picture solid only in its right half.
    kv::SceneObjectRenderable r(picture(4, 2, [](int x, int) { return x >= 2 ? white : 0u; }), 0);
    r.set_position(Kiln::IntPoint{10, 10});
    const struct {
        int x, y;
        bool hit;
    } flat[] = {{12, 10, true}, {13, 11, true}, {11, 10, false}, {14, 10, false}, {12, 12, false}, {9, 10, false}};
    // The solid pixels are x 12 and 13, y 10 and 11. The right and bottom edges are exclusive, so
    // x 14 and y 12 miss.
    for (const auto& p : flat)
        EXPECT_EQ(r.inside({p.x, p.y}), p.hit) << p.x << "," << p.y;
    r.set_scale(3);
    EXPECT_FALSE(r.inside({16, 10})) << "the scale is not taken into account";
    EXPECT_TRUE(r.inside({12, 10}));
    r.set_scale(1);

    // A quarter turn about the top-left: the solid half hangs below it.
    r.set_rotation(pi / 2, 0, 0);
    // The point is turned back before the image is looked up: (10, 12) is (0, 2) from the corner
    // and becomes pixel (2, 0), which is solid; (9, 13) becomes (3, 1).
    EXPECT_TRUE(r.inside({10, 12}));
    EXPECT_TRUE(r.inside({9, 13}));
    EXPECT_FALSE(r.inside({12, 10}));

    // With a null image the hit test and the size must still answer: no hit, width 0.
    kv::SceneObjectRenderable none(nullptr, 0);
    EXPECT_FALSE(none.inside({0, 0}));
    EXPECT_FALSE(none.has_image());
    EXPECT_EQ(none.dimensions().width, 0);
}

// A fixed-size layout that fills itself white.
class BoxLayout : public kv::TextLayout {
public:
    BoxLayout(int w, int h) : size(w, h) {}
    talvo::math::Dimensions2<int> dimensions() override { return size; }
    void draw(Kiln::Graphics& graphics, int x, int y) override
    {
        // Counts the renderings, so a test can tell a kept picture from one made again.
        ++draws;
        graphics.SetColor(Kiln::Color(255, 255, 255, 255));
        graphics.FillRect(x, y, size.width, size.height);
    }
    // Public and not constant, so that a test can change the text's size between renderings.
    talvo::math::Dimensions2<int> size;
    int draws = 0;
};

TEST_F(ScenePixels, TextIsRenderedOnceAndAlignedInItsBox)
{
    auto layout = std::make_shared<BoxLayout>(120, 20);
    kv::TextSceneObjectRenderable text(layout, 0);
    text.set_box_size(200, 50);
    text.set_h_align(1);
    text.set_v_align(2);
    text.set_position(Kiln::IntPoint{10, 10});
    EXPECT_FALSE(text.has_image()) << "rendered at the first update";
    text.update(0);
    text.update(0);
    // The second update finds the picture already made and does not draw the layout again.
    EXPECT_EQ(layout->draws, 1);
    ASSERT_TRUE(text.has_image());
    // Centred across, (200 - 120) / 2 = 40 is added to x 10; at the bottom, 50 - 20 = 30 is added
    // to y 10.
    EXPECT_EQ(text.picture().position(), (talvo::kiln_game::PointI{50, 40}));
    // The reported position and size are the box's, not those of the aligned picture.
    EXPECT_EQ(text.position().x, 10);
    EXPECT_EQ(text.position().y, 10);
    EXPECT_EQ(text.position_f().x, 10.0f);
    EXPECT_EQ(text.dimensions().width, 200);
    EXPECT_EQ(text.dimensions().height, 50);
    // Hits go by the picture, x 50 to 169, and not by the box: the box's own corner at (10, 10)
    // misses.
    EXPECT_TRUE(text.inside({50, 40}));
    EXPECT_FALSE(text.inside({10, 10}));
    EXPECT_FALSE(text.inside({170, 40}));

    text.set_h_align(0);
    // Alignment takes effect at once; only a change of the text itself goes through mark_dirty and
    // update.
    EXPECT_EQ(text.picture().position(), (talvo::kiln_game::PointI{10, 40}));
    layout->size = {60, 10};
    text.mark_dirty();
    text.update(0);
    EXPECT_EQ(layout->draws, 2);
    EXPECT_EQ(text.image()->GetWidth(), 60);

    // An empty text has no picture and never hits.
    layout->size = {0, 10};
    text.mark_dirty();
    text.update(0);
    EXPECT_FALSE(text.has_image());
    EXPECT_FALSE(text.inside({10, 40}));
}

TEST(EmptySceneObjectRenderable, HasAnImageButNeverHits)
{
    kv::EmptySceneObjectRenderable e;
    e.set_position(Kiln::IntPoint{5, 5});
    e.set_alpha(0.2f);
    EXPECT_TRUE(e.has_image());
    // The point (0, 0) lies within its 1 x 1 size and still misses. The position and alpha set
    // above are dropped: the values read back are fixed.
    EXPECT_FALSE(e.inside({0, 0}));
    EXPECT_EQ(e.position().x, 0);
    EXPECT_EQ(e.dimensions().width, 1);
    EXPECT_EQ(e.dimensions().height, 1);
    EXPECT_EQ(e.alpha(), 1.0f);
    EXPECT_EQ(e.color().mGreen, 255);
    EXPECT_EQ(e.scale(), 1.0f);
    EXPECT_EQ(e.angle(), 0.0f);
}

// An 8 x 8 white quad at the animation's (0, 0), 2 seconds long.
std::shared_ptr<talvo::kiln::a3d::Animation> square_animation(float x0 = 0.5f, float y0 = -8.5f, float x1 = 8.5f,
                                                              float y1 = -0.5f)
{
    talvo::kiln::a3d::Animation made;
    auto quad = a3d_scene::quad("q", x0, y0, x1, y1);
    made.objects.push_back(quad);
    // A second object with alpha 0 adds a name to the list without adding anything visible.
    made.objects.push_back(a3d_scene::quad("b", x0, y0, x0 + 1, y0 + 1, -1));
    made.objects.back()->material.alpha = 0;
    std::shared_ptr<talvo::kiln::a3d::Animation> a = a3d_scene::round_trip(made);
    // The textures go on the animation that round_trip returned, since that is the one handed out,
    // not on the one built above.
    for (auto& object : a->objects)
        object->material.map.texture = solid(2, 2, white);
    return a;
}

TEST_F(ScenePixels, AnAnimationWaitsAtTimeZeroWhileHiddenAndKeepsItsTimeWhenPaused)
{
    kv::Animation3dSceneObjectRenderable r(square_animation(), 4);
    EXPECT_EQ(r.deep_level(), 4);
    r.set_speed(2);
    r.update(0.25f);
    // The speed multiplies the step: 0.25 s at speed 2 gives 0.5.
    EXPECT_FLOAT_EQ(r.time(), 0.5f);
    r.hide();
    // Hiding a running animation sends it back to the start, and updates while hidden leave it
    // there, so it plays from 0 when shown again.
    EXPECT_EQ(r.time(), 0.0f);
    r.update(0.25f);
    EXPECT_EQ(r.time(), 0.0f);
    r.set_visible(true);
    r.update(0.25f);
    EXPECT_FLOAT_EQ(r.time(), 0.5f);

    r.set_paused(true);
    r.update(1.0f);
    EXPECT_FLOAT_EQ(r.time(), 0.5f);
    r.hide();
    r.update(1.0f);
    // Setting the time directly still works while paused and hidden; only the updates are held.
    r.set_time(0.75f);
    r.update(1.0f);
    EXPECT_FLOAT_EQ(r.time(), 0.75f) << "paused: no update changes the time";
    r.resume();
    EXPECT_FALSE(r.paused());

    r.set_alpha(0.5f);
    // 0.5 of 255 is 127.5, rounded up to 128.
    EXPECT_EQ(r.color().mAlpha, 128);
    EXPECT_EQ(r.color().mRed, 255);
    r.set_scale(-2);
    // A negative scale is clamped to zero, so it cannot mirror the animation.
    EXPECT_EQ(r.scale(), 0.0f);
    EXPECT_EQ(r.object_names(), 2u);
    // The index does not follow the order of adding: "q" was added first and comes second.
    EXPECT_EQ(r.object_name(0), "b");
    EXPECT_EQ(r.object_name(1), "q");
    EXPECT_THROW(r.object_name(2), std::out_of_range);
}

TEST_F(ScenePixels, AnAnimationHitsWhereItDrawsInsideItsBox)
{
    kv::Animation3dSceneObjectRenderable r(square_animation(), 0);
    r.set_position(Kiln::IntPoint{20, 30});
    const kv::FloatRect box = r.bounding_box();
    // The quad's left edge at 0.5 lands on 20 and its top edge at -0.5 on 30: the animation's y
    // grows upwards, and its coordinates are half a pixel off the screen's.
    EXPECT_NEAR(box.left, 20.0f, 0.01f);
    EXPECT_NEAR(box.top, 30.0f, 0.01f);
    EXPECT_EQ(r.dimensions().width, 8);
    EXPECT_TRUE(r.inside({24, 34}));
    EXPECT_FALSE(r.inside({19, 34}));
    EXPECT_FALSE(r.inside({24, 40}));
    Canvas canvas(40, 40);
    r.draw_if_visible(*canvas.graphics);
    EXPECT_NE(canvas.at(24, 34) >> 24, 0u);
    EXPECT_EQ(canvas.at(10, 10), 0u);
}

TEST_F(ScenePixels, ASnapshotIsAPowerOfTwoTargetWithTheAnimationAtItsCorner)
{
    StartDevice();
    // 100.5 x 60 pixels.
    kv::Animation3dSceneObjectRenderable r(square_animation(0.5f, -60.5f, 101.0f, -0.5f), 0);
    r.set_position(Kiln::IntPoint{7, 9});
    const std::shared_ptr<Kiln::Image> shot = r.snapshot();
    ASSERT_NE(shot, nullptr);
    // Each side goes up to the next power of two by itself: 100.5 to 128 and 60 to 64.
    EXPECT_EQ(shot->GetWidth(), 128);
    EXPECT_EQ(shot->GetHeight(), 64);
    EXPECT_EQ(r.position().x, 7) << "moved back";
    // Pixel (1, 1) would be empty if the snapshot were taken at the object's position (7, 9), so
    // the drawing happens at the corner.
    EXPECT_NE(shot->ReadPixel(1, 1).mAlpha, 0);
    EXPECT_NE(shot->ReadPixel(99, 58).mAlpha, 0);
    // The padding right of the animation must be transparent, not left as the target came.
    EXPECT_EQ(shot->ReadPixel(110, 10).mAlpha, 0);

    kv::Animation3dSceneObjectRenderable none(nullptr, 0);
    EXPECT_EQ(none.snapshot(), nullptr);
    EXPECT_FALSE(none.has_image());
    EXPECT_FALSE(none.inside({0, 0}));
}

// Serves the beam and the darkness as a light source. The tests need just the position that
// mouse_move of the base class keeps, so the handlers and the stream methods do nothing.
class Cursor : public logic::BaseInputHandler {
public:
    void on_mouse_move(bool) override {}
    void on_lb_down(bool) override {}
    void on_lb_up(bool) override {}
    void save(talvo::io::OStream&) const override {}
    void load(talvo::io::IStream&) override {}
};

TEST_F(ScenePixels, TheUltraVioletPictureShowsOnlyInTheBeam)
{
    // A 10 x 10 picture of half-transparent red, a 4 x 4 beam whose left
    // half is opaque and right half half-transparent.
    const auto uv = solid(10, 10, 0x80FF0000u);
    const auto beam = picture(4, 4, [](int x, int) { return x < 2 ? 0xFF000000u : 0x80000000u; });
    auto cursor = std::make_shared<Cursor>();
    kv::UltraVioletSceneObjectRenderable r(uv, 0);
    r.set_position(Kiln::IntPoint{100, 100});
    r.set_light_source(cursor);
    r.set_light_image(beam);

    r.update(0);
    EXPECT_FALSE(r.lit()) << "switched off";
    r.set_enabled(true);

    cursor->mouse_move(10, 10, false);
    r.update(0);
    EXPECT_FALSE(r.lit()) << "the beam is away";
    ASSERT_NE(r.work_image(), nullptr);
    // Drawing goes through a work image of its own, so the picture handed in is not what is shown.
    EXPECT_NE(r.image(), uv);
    Canvas away(200, 200);
    r.draw_if_visible(*away.graphics);
    EXPECT_EQ(away.covered(), 0);

    // Beam centred on (101, 101): its rectangle (99, 99)-(103, 103) meets
    // the picture in (0, 0)-(3, 3).
    cursor->mouse_move(101, 101, false);
    r.update(0);
    EXPECT_TRUE(r.lit());
    // Asks for the work image at each call, so it reads the state after the latest update. The row
    // step of 10 is the picture's width.
    auto work = [&](int x, int y) { return r.work_image()->GetBits()[y * 10 + x]; };
    EXPECT_EQ(work(0, 0), 0x80FF0000u) << "beam pixel (1, 1): opaque";
    // The alphas multiply and the colour stays: 0x80 * 0x80 / 255 is about 64, or 0x40. An opaque
    // beam pixel leaves 0x80 as it was.
    EXPECT_EQ(work(1, 0), 0x40FF0000u) << "beam pixel (2, 1): half";
    EXPECT_EQ(work(3, 3), 0u);
    Canvas lit(200, 200);
    r.draw_if_visible(*lit.graphics);
    EXPECT_GT(lit.covered(), 0);

    // Moving on clears the old rectangle.
    cursor->mouse_move(108, 108, false);
    r.update(0);
    EXPECT_EQ(work(0, 0), 0u);
    EXPECT_NE(work(7, 7), 0u);
    int shown = 0;
    for (int i = 0; i < 100; ++i)
        shown += r.work_image()->GetBits()[i] != 0;
    // The beam now covers (6, 6) to (10, 10) of the picture, 4 x 4 = 16 pixels. An exact count
    // also shows that none of the 9 lit before is left.
    EXPECT_EQ(shown, 16);

    // Hidden: not lit.
    r.hide();
    r.update(0);
    EXPECT_FALSE(r.lit());
}

TEST_F(ScenePixels, DarknessPicturesArePaddedToPowersOfTwoWithABoxInDesignMode)
{
    const auto odd = solid(300, 200, white);
    kv::DarknessSceneObjectRenderable d(odd, 0);
    ASSERT_NE(d.image(), nullptr);
    // 300 goes up to 512 and 200 to 256, with the picture kept unscaled in the top-left corner.
    EXPECT_EQ(d.image()->GetWidth(), 512);
    EXPECT_EQ(d.image()->GetHeight(), 256);
    auto* padded = dynamic_cast<Kiln::MemoryImage*>(d.image().get());
    ASSERT_NE(padded, nullptr);
    EXPECT_TRUE(near_colour(padded->GetBits()[0], white));
    // The picture's last pixel, (299, 199); the next two checks take the first column and the
    // first row of the padding, which must be transparent.
    EXPECT_TRUE(near_colour(padded->GetBits()[199 * 512 + 299], white));
    EXPECT_EQ(padded->GetBits()[199 * 512 + 300], 0u);
    EXPECT_EQ(padded->GetBits()[200 * 512], 0u);
    EXPECT_TRUE(boxes.empty()) << "no box outside design mode";

    const auto even = solid(64, 32, white);
    // A picture whose sides are powers of two already comes back as the same object, not as a
    // copy.
    EXPECT_EQ(kv::to_power_of_two_image(even, "x"), even);
    d.set_light(solid(16, 16, white), 2.0f);
    EXPECT_EQ(d.light_image()->GetWidth(), 16);
}

TEST_F(ScenePixels, TheDarknessDrawsThroughTheLightAndPutsTheStageBack)
{
    StartDevice();
    auto cursor = std::make_shared<Cursor>();
    kv::DarknessSceneObjectRenderable d(solid(32, 32, 0xFF000000u), 0);
    // The light: opaque in its middle, transparent at its rim.
    d.set_light(picture(8, 8, [](int x, int y) { return (x >= 2 && x < 6 && y >= 2 && y < 6) ? white : 0u; }), 1.0f);
    d.set_light_source(cursor);
    cursor->mouse_move(16, 16, false);

    const std::shared_ptr<Kiln::Image> target = Kiln::MakeRenderTarget(32, 32);
    Kiln::Image* before = nullptr;
    {
        Kiln::ImageGraphics g(target.get());
        // One wrap flag is set and the other left off, so a draw that simply put both to one fixed
        // value would fail a check below.
        g.SetWrapU2(true);
        before = g.GetMaskImage();
        d.set_active(true);
        d.draw_if_visible(g);
        EXPECT_EQ(g.GetMaskImage(), before);
        EXPECT_TRUE(g.GetWrapU2());
        EXPECT_FALSE(g.GetWrapV2());
    }
    // The cover keeps its alpha where the light is opaque and loses it
    // outside the light.
    EXPECT_NE(target->ReadPixel(16, 16).mAlpha, 0);
    // With the light centred on (16, 16), its 8 x 8 picture reaches from 12 to 20, so (2, 2) lies
    // well outside it.
    EXPECT_EQ(target->ReadPixel(2, 2).mAlpha, 0);

    // Inactive: the plain picture.
    const std::shared_ptr<Kiln::Image> plain = Kiln::MakeRenderTarget(32, 32);
    {
        Kiln::ImageGraphics g(plain.get());
        d.set_active(false);
        d.draw_if_visible(g);
    }
    // The same point that was empty through the light now shows the cover, although the light and
    // its source are still set.
    EXPECT_NE(plain->ReadPixel(2, 2).mAlpha, 0);
}

} // namespace

namespace {

TEST(SceneObjectRenderable, FollowsTheObjectsShadowOffsetAndOutlivesItsHolderSafely)
{
    talvo::properties::PropertyManager manager;
    talvo::properties::PropertyHolder holder(&manager, "root/scenes/hall/objects/vase");
    // Kept outside the inner scope so that the property can still be edited after the renderable
    // has gone.
    talvo::properties::Property* offset = nullptr;
    {
        kv::SceneObjectRenderable r(
            solid(2, 2, red), solid(2, 2, blue), [&] { return &holder; }, 0);
        r.set_position(Kiln::IntPoint{10, 10});
        // Reading the offset is enough to create the property: it is found below as "0; 0", though
        // no one set it.
        EXPECT_EQ(r.shadow_offset(), (talvo::math::Vector2<int>{0, 0})) << "the default is stored";
        offset = holder.properties()->own_property("shadow_offset");
        ASSERT_NE(offset, nullptr);
        EXPECT_EQ(offset->value(), "0; 0");
        offset->set_value("5; 5");
        EXPECT_EQ(r.shadow_offset(), (talvo::math::Vector2<int>{5, 5})) << "an edit reaches it";
        // The edit moves the shadow as well, 10 + 5 = 15, without a call on the renderable.
        EXPECT_EQ(r.shadow().position(), (talvo::kiln_game::PointI{15, 15}));

        // Without a shadow image the property is not read.
        kv::SceneObjectRenderable plain(
            solid(2, 2, red), nullptr,
            [&]() -> talvo::properties::PropertyHolder* {
                // Reaching this is itself the failure; the null only gives the callable something
                // to return.
                ADD_FAILURE() << "asked for the holder without a shadow";
                return nullptr;
            },
            0);
    }
    // The renderable is gone; a later edit must not reach it.
    offset->set_value("7; 7");
    EXPECT_EQ(offset->value(), "7; 7");
}

} // namespace

} // namespace scene_object_renderables_test
