// The ring of item circles: the position controller's timing (its own open
// and close times, large steps, reversals, an animation without length) and
// the circles' turned paths; the control's items and icons (the scene's
// picture, the red placeholder, their grey copies), its drawing at half and
// full opening read back from a memory image, hover and clicks while open,
// a close that waits for the flights, and a ring without its animation.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/engine/interface/CirclesControl.h"
#include "game/engine/interface/CirclesPositionController.h"
#include "game/logic/ResourceDescription.h"
#include "game/world/objects/CirclesSceneObject.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/AnimationParts.h"
#include "studio/kiln_gui/controls/Events.h"
#include "studio/kiln_gui/controls/Input.h"
#include "support/game/world/interface_harness.h"
#include "support/studio/a3d/a3d_scene.h"

namespace circles_control_test {

namespace {

using namespace guidetest;
namespace a3d = talvo::kiln::a3d;
using Point = talvo::math::Point2<int>;

// The "position" object moves from the origin to (reach, 0) pixels over the
// length; no length makes an animation of play time 0.
std::shared_ptr<a3d::Animation> ring_motion(float length, float reach)
{
    auto made = std::make_shared<a3d::Animation>();
    // An animation without objects or named transformations stands for a path with no length, the
    // case in which a progress of time / length would divide by zero.
    if (length <= 0.0f)
        return made;
    auto part = std::make_shared<a3d::Object>();
    part->name = "position";
    part->render_kind = a3d::Object::nothing;
    // The same movement is given twice, as keys on the object and as the named transformation
    // below. Both must use the same length and reach, or the two descriptions of the path would
    // differ.
    a3d_scene::move(*part, {{0.0f, {0, 0, 0}}, {length, {reach, 0, 0}}}, 0.0f, length);
    made->objects.push_back(part);
    talvo::g::TransformationController anchor;
    anchor.position = a3d_scene::keys<a3d_scene::VectorKeys>({{0.0f, {0, 0, 0}}, {length, {reach, 0, 0}}});
    anchor.min_time = 0.0f;
    anchor.max_time = length;
    anchor.loop_mode = talvo::g::Controller::clamp;
    made->named_transformations.emplace("position", anchor);
    return made;
}

void expect_point(const talvo::math::Point2<float>& p, float x, float y, const char* what)
{
    // The tolerance leaves room for the rounding of sines and cosines, for instance 40 * cos 45
    // degrees = 28.2843.
    EXPECT_NEAR(p.x, x, 0.01f) << what;
    EXPECT_NEAR(p.y, y, 0.01f) << what;
}

// --- the position controller -------------------------------------------------------------

TEST(CirclesPositionController, OpensAndClosesInItsOwnTimesAndStopsExactlyAtTheEnds)
{
    kv::CirclesPositionController ring(ring_motion(1.0f, 40.0f), 0.0f, 0.0f);
    ring.set_open_time(2.0f);
    // The states run 0 closed, 1 opening, 3 open, 2 closing and back to 0. The numbers are not in
    // the order of the cycle, so they cannot be compared with less or greater.
    EXPECT_EQ(ring.state(), 0);
    ring.update(1.0f);
    EXPECT_EQ(ring.progress(), 0.0f) << "closed: nothing moves";
    ring.start_opening();
    ring.update(0.5f);
    EXPECT_NEAR(ring.progress(), 0.25f, 1e-6f) << "two seconds to open a one-second path";
    EXPECT_EQ(ring.state(), 1);
    ring.update(1.0f);
    EXPECT_NEAR(ring.progress(), 0.75f, 1e-6f);
    ring.update(100.0f);
    // The time is compared exactly, because it must be set to the end and not merely come near it.
    EXPECT_EQ(ring.time(), 1.0f) << "a large step stops at the end exactly";
    EXPECT_EQ(ring.state(), 3) << "and opens in the same update";

    ring.start_closing();
    ring.update(0.25f);
    // The close time was not set, so closing takes the path's own length of one second: 1 - 0.25 =
    // 0.75.
    EXPECT_NEAR(ring.progress(), 0.75f, 1e-6f);
    ring.start_opening();
    ring.update(0.125f);
    // Opening again uses the two-second time, so 0.125 seconds add 0.0625 to 0.75, which gives
    // 0.8125.
    EXPECT_NEAR(ring.progress(), 0.8125f, 1e-6f) << "the reversal runs on from the point reached";
    ring.start_closing();
    ring.update(50.0f);
    EXPECT_EQ(ring.time(), 0.0f);
    EXPECT_EQ(ring.state(), 0);
}

TEST(CirclesPositionController, EachCircleFollowsThePathTurnedByItsAngle)
{
    // The last argument is the angle between neighbouring circles, here a quarter of pi, so circle
    // 2 is turned by 90 degrees.
    kv::CirclesPositionController ring(ring_motion(1.0f, 40.0f), 0.0f, 0.7853982f);
    expect_point(ring.current_position(0), 0.0f, 0.0f, "closed: at the start");
    // The open position can be asked for while the ring is still closed; it does not depend on the
    // progress.
    expect_point(ring.open_position(0), 40.0f, 0.0f, "circle 0 follows the path unchanged");
    expect_point(ring.open_position(2), 0.0f, 40.0f, "circle 2 turned by a right angle");
    expect_point(ring.open_position(1), 28.2843f, 28.2843f, "circle 1 by 45 degrees");
    ring.start_opening();
    ring.update(0.5f);
    // Half of the 40 pixel path is 20, and the right angle turns it from x to y.
    expect_point(ring.current_position(2), 0.0f, 20.0f, "half way");
    ring.set_start_angle(3.14159265f);
    // The new start angle acts at once on a ring that is half open: 180 degrees turn (20, 0) into
    // (-20, 0).
    expect_point(ring.current_position(0), -20.0f, 0.0f, "the start angle turns circle 0");
}

TEST(CirclesPositionController, APathWithoutLengthStillOpensAndCloses)
{
    for (float open_time : {1.0f, 0.0f}) {
        kv::CirclesPositionController ring(ring_motion(0.0f, 0.0f), 0.0f, 0.0f);
        ring.set_open_time(open_time);
        // Progress is 1 even though the ring is closed, so the state and not the progress tells
        // whether a ring without length is open.
        EXPECT_EQ(ring.progress(), 1.0f) << "no 0 / 0";
        ring.start_opening();
        ring.update(0.016f);
        EXPECT_EQ(ring.state(), 3) << open_time;
        ring.start_closing();
        ring.update(0.016f);
        EXPECT_EQ(ring.state(), 0) << open_time;
    }
    kv::CirclesPositionController zero_time(ring_motion(1.0f, 40.0f), 0.0f, 0.0f);
    zero_time.set_open_time(0.0f);
    zero_time.start_opening();
    // Even a step of no time finishes the opening, so nothing may be divided by the open time of
    // 0.
    zero_time.update(0.0f);
    EXPECT_EQ(zero_time.state(), 3) << "an open time of 0 opens at once";
}

// --- the circles control -------------------------------------------------------------------

class PictureSet : public kv::SceneResourcesObject {
public:
    std::shared_ptr<Kiln::Image> image(const std::string& id) const override
    {
        const auto found = pictures.find(id);
        return found == pictures.end() ? nullptr : found->second;
    }
    std::int32_t resource_type(const std::string& id) const override
    {
        // Type and picture come from the same map, so an id without a picture also reports no
        // type. The vase, whose resource id is not in the map, takes the placeholder path because
        // of this.
        return pictures.count(id) ? talvo::kiln_game::ResourceDescription::image
                                  : talvo::kiln_game::ResourceDescription::none;
    }
    std::map<std::string, std::shared_ptr<Kiln::Image>> pictures;
};

class TestCircles : public kv::CirclesControl {
public:
    using CirclesControl::CirclesControl;
    std::shared_ptr<a3d::Animation> motion;

protected:
    // The motion is handed over by the factory just after construction, so the constructor itself
    // cannot rely on it.
    std::shared_ptr<a3d::Animation> circle_animation() override { return motion; }
};

// The list gives the order, cup as circle 0 and vase as circle 1. Cup has no settings of its own
// and is found by its name, while vase names a picture the scene lacks and carries the hint action
// that the click test looks for.
const char* const circles_settings = R"(<root><scenes><hall><objects><ring><circles items="cup; vase">
  <items><vase resource_id="missing_picture"><on_hint actions="show_object"><show_object name="vase_hint"/></on_hint></vase></items>
</circles></ring></objects></hall></scenes></root>)";

class Circles : public InterfaceHarness {
protected:
    void SetUp() override
    {
        InterfaceHarness::SetUp();
        // These sizes feed the pixel checks: icons of 4 x 4 lie at the corner of their circle, and
        // a fully open shadow lies 10 pixels right of and below it.
        Properties(R"(<root><gui><circles icon_dim="4; 4" icon_offset="0; 0" shadow_offset="10; 10"/></gui></root>)",
                   "<root/>", {{"hall", circles_settings}});
        Images({{"interface/circle", solid_image(20, 20, 0xFFFF0000)},
                {"interface/circle_shadow", solid_image(20, 20, 0xFF0000FF)}});
        // The factory lets each ring build the test control and keeps a plain pointer to it. That
        // pointer does not own the control, so it may be used only while the ring still has it.
        previous_ = kv::set_circles_control_factory([this](kv::CirclesSceneObject& owner) {
            auto made = std::make_shared<TestCircles>(&owner);
            made->motion = motion;
            control = made.get();
            return made;
        });
        game = std::make_shared<GameDouble>();
        scene = std::make_shared<SceneDouble>("hall");
        pictures = std::make_shared<PictureSet>();
        pictures->pictures = {{"cup", solid_image(8, 8, 0xFF00FF00)}};
        scene->add(pictures);
        // The scene gets its resources before the game enters it, so a ring made later can already
        // look up pictures.
        scene->resources = pictures;
        game->enter(scene);
        Start(game);
    }
    void TearDown() override
    {
        // The ring, the game and the scene are released before the old factory returns, because
        // the factory in place until then captures this fixture.
        ring.reset();
        game.reset();
        scene.reset();
        pictures.reset();
        kv::set_circles_control_factory(previous_);
        InterfaceHarness::TearDown();
    }

    // The ring at (40, 30), 20 x 20: its centre is (50, 40).
    void MakeRing(std::shared_ptr<a3d::Animation> with_motion)
    {
        // The motion must be stored first, since the factory copies it into the control that it
        // makes for the new ring.
        motion = std::move(with_motion);
        ring = scene->add(std::make_shared<kv::CirclesSceneObject>("ring", 0));
        ring->set_int_position(talvo::math::Point2<int>{40, 30});
        ring->set_dimensions({20, 20});
        ASSERT_NE(control, nullptr);
        // The look is read again once the ring has its position and size, so the checks run on the
        // final placing.
        control->read_look();
    }
    std::shared_ptr<Kiln::MemoryImage> Drawn()
    {
        auto target = std::make_shared<Kiln::MemoryImage>();
        target->Create(160, 120);
        // The target starts at 0, so a pixel of 0 later means that nothing was drawn there. Linear
        // blending is off to keep scaled edges from mixing colours.
        target->ClearBits();
        Kiln::ImageGraphics graphics(target.get());
        graphics.SetLinearBlend(false);
        control->on_draw(&graphics);
        return target;
    }
    static std::uint32_t Pixel(const std::shared_ptr<Kiln::MemoryImage>& image, int x, int y)
    {
        return image->GetBits()[y * image->GetWidth() + x];
    }
    void Move(const Point& at, bool press = false)
    {
        talvo::kiln::Input input;
        input.set_cursor_position(at);
        if (press) {
            talvo::kiln::SelectPressEvent event(&input);
            // An event is processed only if the control's filter accepts it, so the tests cover
            // both steps. A closed or opening ring can ignore the cursor in either.
            if (control->filter_event(event))
                control->process_event(event);
        } else {
            talvo::kiln::PositionEvent event(&input, {0, 0});
            if (control->filter_event(event))
                control->process_event(event);
        }
    }

    std::shared_ptr<a3d::Animation> motion;
    std::shared_ptr<GameDouble> game;
    std::shared_ptr<SceneDouble> scene;
    std::shared_ptr<PictureSet> pictures;
    std::shared_ptr<kv::CirclesSceneObject> ring;
    TestCircles* control = nullptr;

private:
    kv::CirclesControlFactory previous_;
};

// Pure red, green or blue turns into this grey: 255 / 3 + 0.5 = 85.5, cut to 85, which is 0x55.
constexpr std::uint32_t grey = 0xFF555555u;
constexpr std::uint32_t red = 0xFFFF0000u;
constexpr std::uint32_t green = 0xFF00FF00u;

// Each channel within 2 of the expected one (drawing rounds).
::testing::AssertionResult Near(std::uint32_t pixel, std::uint32_t expected)
{
    for (int shift = 0; shift < 32; shift += 8) {
        // The channels are compared one by one, because a difference of whole pixel values would
        // let a small error in a high channel outweigh a large one in a low channel.
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - b) > 2)
            return ::testing::AssertionFailure() << std::hex << pixel << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(Circles, OpeningBuildsTheItemsWithTheirIconsAndGreyCopies)
{
    MakeRing(ring_motion(1.0f, 40.0f));
    // The ring attaches a single control that covers the window and not just the 20 x 20 object,
    // since the circles travel beyond the object's box.
    ASSERT_EQ(screen->attached.size(), 1u);
    EXPECT_EQ(screen->attached[0].control, control);
    EXPECT_EQ(screen->attached[0].layer, 0);
    EXPECT_EQ(control->dimensions(), (talvo::math::Dimensions2<int>{160, 120})) << "the whole window";
    EXPECT_EQ(Pixel(std::static_pointer_cast<Kiln::MemoryImage>(control->grey_circle_image()), 5, 5), grey)
        << "red desaturated: (255 + 0 + 0) / 3 + 0.5";
    EXPECT_TRUE(control->items().empty());

    ring->open();
    EXPECT_EQ(control->state(), 1);
    // The items exist as soon as opening starts, before any update has run.
    ASSERT_EQ(control->items().size(), 2u);
    const auto& cup = *control->items()[0];
    EXPECT_EQ(cup.name, "cup");
    ASSERT_NE(cup.icon, nullptr);
    EXPECT_EQ(cup.icon->GetWidth(), 4);
    const auto icon = std::static_pointer_cast<Kiln::MemoryImage>(cup.icon);
    EXPECT_TRUE(Near(Pixel(icon, 2, 2), green));
    const std::uint32_t icon_green = Pixel(icon, 2, 2);
    // The mean is taken from the icon as scaled, not from pure green, so rounding in the scaling
    // cannot upset the exact comparison of the grey copy.
    const std::uint32_t mean = static_cast<std::uint32_t>(
        ((icon_green >> 16 & 0xFF) + (icon_green >> 8 & 0xFF) + (icon_green & 0xFF)) / 3.0f + 0.5f);
    EXPECT_EQ(Pixel(std::static_pointer_cast<Kiln::MemoryImage>(cup.grey_icon), 2, 2),
              0xFF000000u | mean << 16 | mean << 8 | mean)
        << "each channel the mean, alpha kept";
    // With no hover picture given, the hover icon is the same image object and not a second copy.
    EXPECT_EQ(cup.hover_icon, cup.icon);

    // A resource the scene lacks: the red placeholder.
    const auto& vase = *control->items()[1];
    ASSERT_NE(vase.icon, nullptr);
    const auto placeholder = std::static_pointer_cast<Kiln::MemoryImage>(vase.icon);
    // One visible pixel with more red than green is enough, which leaves the shape of the
    // placeholder open.
    bool reddish = false;
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t p = placeholder->GetBits()[i];
        reddish = reddish || ((p >> 16 & 0xFF) > (p >> 8 & 0xFF) && (p >> 24) > 0);
    }
    EXPECT_TRUE(reddish);

    // An edit of "resource_id" reaches a live item.
    talvo::properties::Properties* node =
        talvo::kiln::PropertyManagerSelecter::instance()->find_property_manager("hall")->find(
            "root/scenes/hall/objects/ring/circles/items/vase");
    ASSERT_NE(node, nullptr);
    // The ring is not reopened here: the item built above has to replace its icon when the
    // property changes.
    node->property("resource_id")->set_value("cup");
    EXPECT_TRUE(Near(Pixel(std::static_pointer_cast<Kiln::MemoryImage>(vase.icon), 2, 2), green));
}

TEST_F(Circles, HalfOpenEveryPictureIsHalfSizeAroundTheMovingPoint)
{
    MakeRing(ring_motion(1.0f, 40.0f));
    ring->open();
    EXPECT_TRUE(Drawn()->GetBits()[0] == 0u);
    // Half the time gives half the path and half of every size. The 20 pixel circle becomes 10, so
    // its corner is 5 before the point at (70, 40), and the shadow offset of 10 also shrinks to 5,
    // which leads from (65, 35) to (70, 40).
    control->on_update(0.5f);
    EXPECT_EQ(control->state(), 1);
    // Circle 0 moves to (50 + 20, 40): its 10 x 10 circle at (65, 35), its
    // shadow at (70, 40). (The memory image's blit keeps the pictures'
    // colours whatever the alpha.)
    const auto image = Drawn();
    // (67, 37) lies in the circle alone, and (77, 47) in the shadow alone, because the circle ends
    // at (74, 44).
    EXPECT_TRUE(Near(Pixel(image, 67, 37), grey));
    EXPECT_TRUE(Near(Pixel(image, 77, 47), 0xFF0000FFu)) << "the shadow";
    EXPECT_EQ(Pixel(image, 76, 40), Pixel(image, 77, 47)) << "the shadow is 10 x 10 from (70, 40)";
    EXPECT_EQ(Pixel(image, 79, 49), Pixel(image, 77, 47));
    EXPECT_EQ(Pixel(image, 80, 40), 0u) << "nothing past it";
    EXPECT_EQ(Pixel(image, 64, 37), 0u) << "nor before the circle";
}

TEST_F(Circles, OpenCirclesShowPlacedInColourAndTheHoveredOneLit)
{
    MakeRing(ring_motion(1.0f, 40.0f));
    ring->open();
    Move({90, 40});
    // The cursor is already where circle 0 will be when fully open, yet nothing is hovered until
    // the state is 3.
    EXPECT_TRUE(control->hovered_item().empty()) << "no input while opening";
    control->on_update(1.0f);
    EXPECT_EQ(control->state(), 3);
    EXPECT_TRUE(ring->is_opened());
    EXPECT_EQ(control->item_position("cup"), (Point{80, 30})) << "the circle's corner plus the icon offset";
    // A name that is not among the items gives the origin, so a caller cannot tell it from an item
    // that really lies there.
    EXPECT_EQ(control->item_position("lamp"), (Point{0, 0}));

    // Circle 0 at (90, 40), circle 1 at (50 + 28, 40 + 28).
    EXPECT_TRUE(Near(Pixel(Drawn(), 90, 45), grey));
    // This pixel lies under both the circle and its shadow, which starts at (90, 40), so the
    // circle has to be drawn on top. It also avoids the icon, which fills only (80, 30) to (83,
    // 33).
    ring->take_object(std::make_shared<kv::MaterialSceneObject>("cup", 0), true);
    auto image = Drawn();
    EXPECT_TRUE(Near(Pixel(image, 90, 45), red)) << "placed: in colour";
    EXPECT_TRUE(Near(Pixel(image, 81, 31), green)) << "its icon in colour at the corner";
    // Vase has not been placed, so its circle stays grey while cup's turns red.
    EXPECT_TRUE(Near(Pixel(image, 78, 73), grey));

    Move({78, 68});
    EXPECT_EQ(control->hovered_item(), "vase");
    EXPECT_EQ(screen->cursors, (std::vector<std::string>{"normal"}));
    EXPECT_TRUE(Near(Pixel(Drawn(), 78, 73), red)) << "hovered: lit";
    // Moving away from every circle must clear the hover, or the circle would stay lit.
    Move({5, 5});
    EXPECT_TRUE(control->hovered_item().empty());
    EXPECT_TRUE(Near(Pixel(Drawn(), 78, 73), grey)) << "grey again";

    Move({78, 68}, true);
    EXPECT_EQ(screen->kinds(), (std::vector<std::string>{"show_object"})) << "the item's hint actions";
    Move({90, 40}, true);
    // The count stays at the one action from the vase, since its hint only helps while the object
    // is still to be found.
    EXPECT_EQ(screen->kinds().size(), 1u) << "a placed item's circle runs nothing";
}

TEST_F(Circles, ACloseWaitsForTheFlightsAndReopeningRebuildsTheItems)
{
    MakeRing(ring_motion(1.0f, 40.0f));
    ring->open();
    control->on_update(1.0f);
    auto cup = std::make_shared<kv::MaterialSceneObject>("cup", 0);
    std::vector<std::string> landed;
    // The callback runs when the flight lands. Until then the control counts it in flights(), and
    // that count is what holds back a close.
    control->take_object_image(cup, solid_image(6, 6), {10, 10}, [&landed](const kv::BaseCirclesControl::ObjectPtr& o) {
        landed.push_back(o ? o->name() : "gone");
    });
    EXPECT_EQ(control->flights(), 1);
    ASSERT_EQ(screen->added.size(), 1u);
    // The flying picture goes one layer above the ring's control, which is attached at layer 0.
    EXPECT_EQ(screen->added[0].layer, 1);

    ring->close();
    control->on_update(0.1f);
    EXPECT_EQ(control->state(), 3) << "the flight still flies";
    // The request is remembered, so the ring closes later without a second call to close().
    EXPECT_TRUE(control->close_requested());
    // Taking the flying picture off the screen is what ends a flight: the callback gets the object
    // and the count drops to 0.
    screen->added[0].renderable->remove();
    EXPECT_EQ(landed, (std::vector<std::string>{"cup"}));
    EXPECT_EQ(control->flights(), 0);
    control->on_update(0.5f);
    // The first update after the landing turns the ring to closing, and the following ones run it
    // through the one-second path. Its items are dropped once it is closed.
    EXPECT_EQ(control->state(), 2);
    control->on_update(0.5f);
    control->on_update(0.5f);
    EXPECT_EQ(control->state(), 0);
    EXPECT_TRUE(control->items().empty());
    // This is the point where circle 0 stood when fully open, at (90, 40).
    EXPECT_EQ(Drawn()->GetBits()[90 + 40 * 160], 0u) << "closed: nothing drawn";

    talvo::kiln::PropertyManagerSelecter::instance()
        ->find_property_manager("hall")
        ->find("root/scenes/hall/objects/ring/circles/items/vase")
        ->property("resource_id")
        ->set_value("cup");
    // The property was changed while no items existed, so the green icon can come only from
    // reading the settings again on opening.
    ring->open();
    ASSERT_EQ(control->items().size(), 2u);
    EXPECT_TRUE(Near(Pixel(std::static_pointer_cast<Kiln::MemoryImage>(control->items()[1]->icon), 2, 2), green))
        << "reread";
}

TEST_F(Circles, FlightsCutShortByTheRingsEndDoNotComplete)
{
    MakeRing(ring_motion(1.0f, 40.0f));
    int landed = 0;
    control->take_object_image(std::make_shared<kv::MaterialSceneObject>("cup", 0), solid_image(6, 6), {10, 10},
                               [&landed](const kv::BaseCirclesControl::ObjectPtr&) { ++landed; });
    // The test holds its own reference to the flight, so it can still ask about it after the ring
    // has left the scene.
    const auto flight = screen->added.at(0).renderable;
    scene->remove_object(ring.get());
    EXPECT_TRUE(flight->is_removed()) << "the flight leaves the screen with the ring";
    // Here the flight is removed too, but through the end of the ring, and then the callback must
    // stay silent. In the test before, a flight removed by itself did report its landing.
    EXPECT_EQ(landed, 0);
    // The ring has been taken out of the scene, so the plain pointer is cleared and not used
    // again.
    control = nullptr;
}

TEST_F(Circles, WithoutItsAnimationTheRingNeverOpens)
{
    MakeRing(nullptr);
    ring->open();
    // The open request is dropped, not kept: the state stays 0, no items are built and a later
    // update changes nothing.
    EXPECT_EQ(control->state(), 0);
    EXPECT_TRUE(control->items().empty());
    control->on_update(1.0f);
    EXPECT_EQ(Drawn()->GetBits()[0], 0u);
    EXPECT_EQ(control->item_position("cup"), (Point{0, 0}));
    int landed = 0;
    control->take_object(std::make_shared<kv::MaterialSceneObject>("cup", 0),
                         [&landed](const kv::BaseCirclesControl::ObjectPtr&) { ++landed; });
    // The callback still runs once, so a caller that waits for the landing before going on is not
    // left hanging.
    EXPECT_EQ(landed, 1) << "no renderable: completes at once";
}

} // namespace

} // namespace circles_control_test
