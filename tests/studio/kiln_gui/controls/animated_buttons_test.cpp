// Animated 3-D buttons: the animation drawn per state, the button's own
// clock and its resets, and the property-configured button whose
// animations, reset switch and input mask follow their properties.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "studio/kiln_gui/controls/Animation3dButton.h"
#include "studio/kiln_gui/controls/Input.h"
#include "support/studio/a3d/a3d_scene.h"
#include "support/studio/kiln_gui/control_doubles.h"
#include "support/studio/kiln_gui/gui_probes.h"
#include "support/studio/kiln_gui/raster_skin_fixture.h"
#include "talvo/properties/PropertySet.h"

namespace animated_buttons_test {

namespace {

using namespace guitest;
using talvo::kiln::Animation3dButton;
using talvo::kiln::Animation3dButtonProp;
using Animation = talvo::kiln::a3d::Animation;

// An 8 x 8 quad at the origin in one colour; with a length, it moves over
// that many seconds.
std::shared_ptr<Animation> Square(std::uint32_t colour, float length = 0) {
  // The scene is built as a plain description first; the texture can only be attached to the
  // animation that comes back from the round trip, not to this description.
  a3d_scene::Animation made;
  made.objects.push_back(a3d_scene::pixel_quad("q", 0, 0, 8, 0, nullptr));
  // Both keys hold the same zero offset, so a length gives the animation its duration while the
  // quad stays over the pixel that is sampled later.
  if (length > 0)
    a3d_scene::move(*made.objects.back(), {{0, {0, 0, 0}}, {length, {0, 0, 0}}}, 0, length);
  std::shared_ptr<Animation> animation = a3d_scene::round_trip(made);
  // at(0) throws if the round trip yields no object, so a broken scene fails here and not in a
  // later colour check.
  animation->objects.at(0)->material.map.texture = a3d_scene::texture(16, 16, colour);
  return animation;
}

class AnimatedButtonTest : public RasterSkinFixture {
 protected:
  // Draws onto a fresh blank image and samples pixel (2, 2), which lies inside the 8 x 8 quad. A
  // state with nothing to draw leaves the blank value 0 there.
  std::uint32_t DrawnColour(Animation3dButton& button) {
    auto picture = BlankImage(20, 20);
    Kiln::ImageGraphics g(picture.get());
    button.draw_at(&g, 0, 0);
    return PixelAt(*picture, 2, 2);
  }
  // The event carries an empty offset, so the new position reaches the button only through the
  // input and has to be set before the event is processed.
  void Move(talvo::kiln::Control& button, Point2<int> to) {
    input.set_cursor_position(to);
    talvo::kiln::PositionEvent move(&input, {});
    button.process(move);
  }
  void Click(talvo::kiln::Control& button) {
    talvo::kiln::SelectPressEvent press(&input);
    button.process(press);
    talvo::kiln::SelectReleaseEvent release(&input);
    button.process(release);
  }

  // One input serves all events of a test: a press names no position of its own and happens
  // wherever the last Move left the cursor.
  talvo::kiln::Input input;
};

// Only states 0 and 1 get an animation. The disabled state has no entry, so drawing it must leave
// the image exactly blank, while the two colours may differ from the texture by up to 8.
TEST_F(AnimatedButtonTest, EachStateDrawsItsOwnAnimationAndAMissingOneNothing) {
  Animation3dButton button;
  button.set_dimensions({20, 20});
  button.set_animation(0, Square(0xFFFF0000));
  button.set_animation(1, Square(0xFF00FF00));
  EXPECT_TRUE(Near(DrawnColour(button), 0xFFFF0000u, 8)) << std::hex << DrawnColour(button);
  // (3, 3) is inside the 20 x 20 button, which turns it from state 0 to state 1.
  Move(button, {3, 3});
  EXPECT_TRUE(Near(DrawnColour(button), 0xFF00FF00u, 8)) << std::hex << DrawnColour(button);
  button.disable();
  EXPECT_EQ(DrawnColour(button), 0u);
  // Disabling changes the drawn state but does not take away that the button can be edited.
  EXPECT_TRUE(button.editable());
}

// Setting index 3 on an empty list makes entries 0 to 2 as null, so animations may be set in any
// order.
TEST_F(AnimatedButtonTest, TheListGrowsWithEmptyEntries) {
  Animation3dButton button;
  const auto last = Square(0xFF0000FF);
  button.set_animation(3, last);
  for (std::size_t state = 0; state < 3; ++state)
    EXPECT_EQ(button.animation(state), nullptr) << state;
  EXPECT_EQ(button.animation(3), last);
  // Index 9 is past the end of the four entries; the read gives null, so callers need no bounds
  // check of their own.
  EXPECT_EQ(button.animation(9), nullptr);
}

// The length is looked up by state at each call. The 2.5 s belong to state 1 alone, so the answer
// stays 0 until the cursor enters the button.
TEST_F(AnimatedButtonTest, ThePlayTimeIsTheCurrentStatesAnimations) {
  Animation3dButton button;
  button.set_dimensions({20, 20});
  EXPECT_EQ(button.current_play_time(), 0.0f);
  button.set_animation(1, Square(0xFF00FF00, 2.5f));
  EXPECT_EQ(button.current_play_time(), 0.0f) << "nothing for the normal state";
  Move(button, {3, 3});
  EXPECT_FLOAT_EQ(button.current_play_time(), 2.5f);
}

// Each reset check first puts the clock on a value other than 0; otherwise it would pass even if
// nothing had been reset.
TEST_F(AnimatedButtonTest, TheClockRunsWhenAnimatedAndRestartsOnStateChanges) {
  Animation3dButton button;
  button.set_dimensions({20, 20});
  // Without set_animated a whole second of updates leaves the clock at 0.
  button.on_update(1);
  EXPECT_EQ(button.time(), 0.0f) << "not animated";
  button.set_animated(true);
  button.on_update(0.5f);
  // advance_time adds to the same clock as on_update: 0.5 + 0.25 = 0.75.
  button.advance_time(0.25f);
  EXPECT_FLOAT_EQ(button.time(), 0.75f);

  Move(button, {3, 3});  // reset off: the time runs on
  EXPECT_FLOAT_EQ(button.time(), 0.75f);
  button.set_reset_time_on_state_change(true);
  // (30, 30) is outside the button, so this is the change from active back to normal.
  Move(button, {30, 30});
  EXPECT_EQ(button.time(), 0.0f);
  button.set_time(4);
  Move(button, {3, 3});
  EXPECT_EQ(button.time(), 0.0f) << "entering restarts the active animation";

  // A click resets at the press and at the release, not at the click.
  std::vector<float> at_click;
  // The handler records the clock as it stands during the click. It sees the 2 set before the
  // release, which proves that the reset of the release comes after the click.
  button.set_click_handler([&] { at_click.push_back(button.time()); });
  button.set_time(1);
  // The cursor is still at (3, 3) from the last Move, so both the press and the release fall
  // inside and make a click.
  talvo::kiln::SelectPressEvent press(&input);
  button.process(press);
  EXPECT_EQ(button.time(), 0.0f);
  button.set_time(2);
  talvo::kiln::SelectReleaseEvent release(&input);
  button.process(release);
  EXPECT_EQ(at_click, (std::vector<float>{2}));
  EXPECT_EQ(button.time(), 0.0f);
}

// Loaders that note the names asked for.
class NamedAnimations : public talvo::kiln::Animation3dLoader {
 public:
  // The name is noted before the lookup, so unknown names show up in the record too; they load as
  // null.
  std::shared_ptr<Animation> load(const std::string& name) override {
    asked.push_back(name);
    const auto found = known.find(name);
    return found == known.end() ? nullptr : found->second;
  }
  std::map<std::string, std::shared_ptr<Animation>> known;
  // Kept in order and with repeats, so a test can check how often and in which order the button
  // asks.
  std::vector<std::string> asked;
};

// The image counterpart, with the same rule: each request is recorded and an unknown name gives
// null.
class NamedImages : public talvo::kiln::ImageLoader {
 public:
  std::shared_ptr<Kiln::Image> load(const std::string& name) override {
    asked.push_back(name);
    const auto found = known.find(name);
    return found == known.end() ? nullptr : found->second;
  }
  std::map<std::string, std::shared_ptr<Kiln::Image>> known;
  std::vector<std::string> asked;
};

class AnimatedButtonPropTest : public AnimatedButtonTest {
 protected:
  // Edits go through the property itself, so whatever follows that property hears of them. The set
  // "root/b" and the property must already exist, since neither lookup is checked.
  void SetValue(const std::string& name, const std::string& value) {
    talvo::kiln::lang_property_manager()->find("root/b")->property(name)->set_value(value);
  }

  // Shared with the button under test, while the fixture keeps its own pointer to fill the known
  // names and read the requests.
  std::shared_ptr<NamedAnimations> animations = std::make_shared<NamedAnimations>();
};

TEST_F(AnimatedButtonPropTest, ThePropertiesChooseTheAnimationsAndFollowEdits) {
  RegisterManagers("<root/>",
                   "<root><b position=\"5; 6\" dimensions=\"20; 20\" animation_normal=\"red\" "
                   "animation_active=\"green\" reset_time_on_state_change=\"true\"/></root>");
  const auto red = Square(0xFFFF0000);
  const auto blue = Square(0xFF0000FF);
  // "green" is left out on purpose: the active state names it and must end up without an
  // animation.
  animations->known = {{"red", red}, {"blue", blue}};
  Animation3dButtonProp button("root/b", animations, talvo::kiln::lang_property_manager_id);
  EXPECT_EQ(button.position(), Point2<int>(5, 6));
  EXPECT_EQ(button.animation(0), red);
  EXPECT_EQ(button.animation(1), nullptr) << "an unknown name";
  // The loader is asked for the empty names too.
  EXPECT_EQ(animations->asked, (std::vector<std::string>{"red", "green", "", ""}));
  // A property absent from the XML is stored with an empty value once the button has been built.
  EXPECT_EQ(Stored("root/b", "animation_disabled"), "");

  // The reset switch is on.
  button.set_time(3);
  // The button covers (5, 6) up to (25, 26), so (7, 8) enters it.
  Move(button, {7, 8});
  EXPECT_EQ(button.time(), 0.0f);

  button.set_time(1.5f);
  // The edit alone makes the button load the new animation; no update or event is needed in
  // between.
  SetValue("animation_active", "blue");
  EXPECT_EQ(button.animation(1), blue);
  EXPECT_EQ(button.time(), 1.5f) << "a new animation does not reset the time";
  SetValue("reset_time_on_state_change", "True");
  // Leaving is a state change and would have set the clock to 0 with the switch on.
  Move(button, {100, 100});
  EXPECT_EQ(button.time(), 1.5f) << "only the exact text true switches it on";
}

// A null loader is accepted: the name "red" is stored but cannot be turned into an animation.
TEST_F(AnimatedButtonPropTest, WithoutALoaderTheAnimationsStayEmpty) {
  RegisterManagers("<root/>", "<root><b animation_normal=\"red\"/></root>");
  // Declared before the button, so it is destroyed after it and the button's parent pointer stays
  // valid.
  talvo::kiln::Control parent;
  Animation3dButtonProp button(&parent, "root/b", nullptr, talvo::kiln::lang_property_manager_id);
  EXPECT_EQ(button.parent(), &parent);
  EXPECT_EQ(button.animation(0), nullptr);
  EXPECT_EQ(button.holder().id(), "root/b");
}

TEST_F(AnimatedButtonPropTest, TheFirstImageLoaderBindsTheInputMask) {
  RegisterManagers("<root/>", "<root><b dimensions=\"20; 20\" input_mask=\"m\"/></root>");
  Animation3dButtonProp button("root/b", animations, talvo::kiln::lang_property_manager_id);
  // A null loader does not count as the first one: nothing is bound, and the next real loader
  // still does the binding.
  button.set_image_loader(nullptr);
  EXPECT_EQ(button.button_input_mask(), nullptr);

  auto images = std::make_shared<NamedImages>();
  const auto mask = SolidImage(4, 4, 0xFF000000);
  images->known = {{"m", mask}};
  // Binding reads the stored name "m" and loads it at once, without an edit of the property.
  button.set_image_loader(images);
  EXPECT_EQ(button.button_input_mask(), mask);
  // With the mask in place the button handles the hand cursor itself and the widget no longer asks
  // for it.
  EXPECT_TRUE(button.uses_hand_cursor());
  EXPECT_FALSE(button.widget()->wantsHandCursor);

  // A later loader serves later changes and binds nothing again.
  auto others = std::make_shared<NamedImages>();
  button.set_image_loader(others);
  EXPECT_TRUE(others->asked.empty());
  // Writing the value already stored is no change, so no loader is asked; only "gone" reaches the
  // new one.
  SetValue("input_mask", "m");
  SetValue("input_mask", "gone");
  EXPECT_EQ(others->asked, (std::vector<std::string>{"gone"}));
  // The failed load clears the old mask instead of keeping it, and with the mask gone the widget
  // asks for the hand cursor again.
  EXPECT_EQ(button.button_input_mask(), nullptr);
  EXPECT_TRUE(button.widget()->wantsHandCursor);
  // The first loader was asked once, at the binding, and is not used after it has been replaced.
  EXPECT_EQ(images->asked, (std::vector<std::string>{"m"}));
}

}  // namespace

}  // namespace animated_buttons_test
