// Static controls: the text control's spot that follows its size, its
// letter-by-letter appearance, fitting and its look from the skin; the image
// control's picture by name or from code; the animation control's player.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/SoftwareTriangles.h"
#include "framework/rasterizer/SoftwareRasterizer.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/kiln_gui/controls/ImageSpot.h"
#include "studio/kiln_gui/controls/StaticAnimation3D.h"
#include "studio/kiln_gui/controls/StaticImage.h"
#include "studio/kiln_gui/controls/StaticText.h"
#include "studio/kiln_gui/controls/TextSpot.h"
#include "support/studio/a3d/a3d_scene.h"
#include "support/studio/kiln/skin_fixture.h"
#include "support/studio/kiln_gui/control_doubles.h"
#include "support/studio/kiln_gui/gui_probes.h"

namespace static_controls_test {

namespace {

using namespace guitest;
using talvo::kiln::StaticAnimation3D;
using talvo::kiln::StaticImage;
using talvo::kiln::StaticText;

constexpr const char* kLang = talvo::kiln::lang_property_manager_id;

// The text control is 200 by 100 and draws through a font that records its calls, so a test can
// compare the drawn strings and alphas instead of pixels.
class StaticTextTest : public ::testing::Test {
 protected:
  StaticTextTest() : font(std::make_shared<RecordingFont>()) {
    text.set_font(font);
    text.set_dimensions({200, 100});
  }
  // What one drawing shows: the texts and their alphas.
  std::vector<std::pair<std::wstring, int>> Shown() {
    // The font keeps its records from one drawing to the next, so they are cleared first;
    // otherwise a second call in the same test would also return what the first one drew.
    font->drawn.clear();
    // This small picture only gives the graphics object a target. The result is read from the
    // font's records, so its size does not limit what is reported.
    auto picture = BlankImage(4, 4);
    Kiln::ImageGraphics g(picture.get());
    text.draw_at(&g, 0, 0);
    std::vector<std::pair<std::wstring, int>> out;
    for (const auto& d : font->drawn) out.emplace_back(d.text, d.color.mAlpha);
    return out;
  }
  using Shows = std::vector<std::pair<std::wstring, int>>;

  std::shared_ptr<RecordingFont> font;
  StaticText text;
};

// Groups of two letters, 0.5 seconds each. The alpha of the fading group is the time spent in its
// period divided by the period: at 0.2 seconds 0.2 / 0.5 = 0.4, times 255 is 102. Letters already
// shown and fading letters are drawn as two separate runs.
TEST_F(StaticTextTest, LettersAppearInGroupsAndTheNextGroupFadesIn) {
  text.set_text(L"abcde");
  text.set_appearance(2, 0.5f);
  EXPECT_TRUE(text.appearance_on());
  EXPECT_EQ(Shown(), (Shows{{L"ab", 0}}));
  text.update_appearance(0.2f);
  EXPECT_EQ(Shown(), (Shows{{L"ab", 102}}));  // 0.4 of 255
  text.update_appearance(0.2f);
  text.update_appearance(0.2f);
  // 0.6 seconds have passed: one period is used up and "ab" is fully shown, the remaining 0.1 of
  // 0.5 gives "cd" an alpha of 0.2 * 255 = 51.
  EXPECT_EQ(Shown(), (Shows{{L"ab", 255}, {L"cd", 51}}));  // 0.2
  text.update_appearance(0.2f);
  text.update_appearance(0.2f);
  text.update_appearance(0.2f);
  // 0.4 in float steps is a hair below, so the alpha truncates to 101.
  EXPECT_EQ(Shown(), (Shows{{L"abcd", 255}, {L"e", 101}}));
  EXPECT_FALSE(text.appearance_finished());
  // Five letters need three periods, since the last group holds just "e". They end at 1.5 seconds,
  // and these two steps reach 1.6.
  text.update_appearance(0.2f);
  text.update_appearance(0.2f);
  EXPECT_TRUE(text.appearance_finished());
  EXPECT_EQ(Shown(), (Shows{{L"abcde", 255}}));
}

// Time equal to the period is not enough. At exactly 0.5 the letter is drawn with alpha 255, yet
// it still counts as fading and the visible count stays 0. A check by drawing alone could not tell
// the two states apart, so the counts are read as well.
TEST_F(StaticTextTest, APeriodCompletesOnlyOnceItsTimeIsExceeded) {
  text.set_text(L"abcd");
  text.set_appearance(1, 0.5f);
  text.update_appearance(0.5f);
  EXPECT_EQ(Shown(), (Shows{{L"a", 255}})) << "the fading letter at full alpha, none shown";
  EXPECT_EQ(text.text_spot().visible_chars(), 0);
  text.update_appearance(0.001f);
  EXPECT_EQ(text.text_spot().visible_chars(), 1);
}

TEST_F(StaticTextTest, ANewTextStartsOverOnlyWhileTheAppearanceRuns) {
  text.set_text(L"old");
  text.set_text(L"new text");
  // With no appearance set, a replaced text is drawn whole at once.
  EXPECT_EQ(Shown(), (Shows{{L"new text", 255}}));
  text.set_appearance(3, 1);
  text.update_appearance(1.5f);
  text.set_text(L"other");
  // The 1.5 seconds had already revealed the first three letters of the previous text. Setting a
  // text while the appearance runs drops that progress: none shown, the first group of three
  // fading.
  EXPECT_EQ(text.text_spot().visible_chars(), 0);
  EXPECT_EQ(text.text_spot().fading_chars(), 3);

  // A time of 0 switches it off and leaves the counts.
  text.update_appearance(1.5f);
  text.set_appearance(7, 0);
  EXPECT_FALSE(text.appearance_on());
  EXPECT_EQ(text.text_spot().visible_chars(), 3);
  // Five seconds would reveal the rest of "other" if the appearance still ran. The count of 3
  // shows that updates are ignored once it is off, until show_whole_text raises it to all 5
  // letters.
  text.update_appearance(5);
  EXPECT_EQ(text.text_spot().visible_chars(), 3);
  text.show_whole_text();
  EXPECT_EQ(text.text_spot().visible_chars(), 5);
  EXPECT_TRUE(text.appearance_finished());
}

// Guards against endless loops over periods. Such a loop must also stop when a period adds no
// letters, when the text is complete, and when the period is too small to count down the time.
TEST_F(StaticTextTest, NegativeOrTinyPeriodsNeverHang) {
  text.set_text(L"abc");
  text.set_appearance(1, -1);
  EXPECT_FALSE(text.appearance_on()) << "a negative time counts as off";
  // With no letters per period time passes without progress: the update has to return, and the
  // appearance stays unfinished.
  text.set_appearance(0, 1e-30f);
  text.update_appearance(1000);
  EXPECT_FALSE(text.appearance_finished());
  // Taking 1e-30 from 1000 leaves a float unchanged, so the time left never runs out; reaching the
  // end of the three letters has to end the update.
  text.set_appearance(1, 1e-30f);
  text.update_appearance(1000);
  EXPECT_TRUE(text.appearance_finished());
}

TEST_F(StaticTextTest, TheSpotFollowsTheControlsSizeAndFittingWrapsFirst) {
  text.set_text(L"one two three");
  text.set_dimensions({60, 10});
  EXPECT_EQ(text.text_spot().dimensions(), Dimensions2<int>(60, 10));
  EXPECT_EQ(text.text_spot().rect().left, 0);
  text.set_position({7, 7});
  EXPECT_EQ(text.text_spot().rect().left, 0) << "laid out in the control's own coordinates";
  // The current width of 60 decides the line breaks first, and only then does the control shrink
  // to the widest line, "three". The height grows from 10 to 43 in the same step.
  text.fit_to_text();
  // "one", "two", "three" in 60 pixels: 50 wide, 3 x 15 - 2 high.
  EXPECT_EQ(text.dimensions(), Dimensions2<int>(50, 43));
  EXPECT_EQ(text.text_spot().line_count(), 3);
}

class StaticSkinTest : public kilntest::SkinFixture {
 protected:
  // The order matters: the managers and both files must be in place before the paths are set and
  // the skin is created from them. One path such as "root/t" then serves for the look in the
  // properties and for the string in the texts.
  void MakeSkin(const std::string& properties, const std::string& texts,
                const std::string& lang = "<root/>") {
    RegisterManagers("<root/>", lang);
    Write("xml_en/properties_en.xml", properties);
    Write("xml_en/texts_en.xml", texts);
    talvo::kiln::set_language_properties_path("xml_en/properties_en.xml");
    talvo::kiln::set_language_texts_path("xml_en/texts_en.xml");
    talvo::kiln::create_main_skin(&resources);
  }
  // The skin is handed this object's address, so it has to outlive the controls of a test. Fonts
  // and images added after MakeSkin are still found, because they are looked up when a control
  // asks for them.
  HandedResources resources;
};

TEST_F(StaticSkinTest, TheTextsSizeTextFontAndColourComeFromTheSkin) {
  // The control's own holder reads "dimensions" from the language
  // properties first, so the skin's size is found there.
  MakeSkin(
      "<root><t color=\"10 20 30 40\"><font id=\"F\"/></t>"
      "<u><font id=\"MISSING\"/></u></root>",
      "<root><t>Hello</t><u>There</u><v>Plain</v></root>",
      "<root><t dimensions=\"120; 30\"/></root>");
  auto font = std::make_shared<RecordingFont>();
  resources.AddFont("F", font);
  StaticText text(nullptr, "root/t");
  EXPECT_EQ(text.dimensions(), Dimensions2<int>(120, 30));
  EXPECT_EQ(text.text_spot().dimensions(), Dimensions2<int>(120, 30));
  EXPECT_EQ(text.text(), L"Hello");
  EXPECT_EQ(text.text_spot().font(), font);
  EXPECT_EQ(text.text_spot().color(), Kiln::Color(10, 20, 30, 40));

  // A font reference that does not resolve is caught and leaves no font.
  StaticText broken("root/u");
  // The failed font does not stop the construction: the text is still loaded.
  EXPECT_EQ(broken.text(), L"There");
  EXPECT_EQ(broken.text_spot().font(), nullptr);

  // Without a font reference the resource of the font path's name.
  auto named = std::make_shared<RecordingFont>();
  resources.AddFont("root/v/font", named);
  talvo::kiln::Control parent;
  StaticText plain(&parent, "root/v");
  EXPECT_EQ(plain.parent(), &parent);
  EXPECT_EQ(plain.text_spot().font(), named);
  // The properties have no entry for "root/v", so these are the defaults: opaque black and an
  // empty size.
  EXPECT_EQ(plain.text_spot().color(), Kiln::Color(0, 0, 0, 255));
  EXPECT_EQ(plain.dimensions(), Dimensions2<int>(0, 0));
}

TEST_F(StaticSkinTest, TheImageComesByItsPathPropertyOrItsResourceName) {
  MakeSkin("<root><pic path=\"gui/pic.png\"/></root>", "<root/>");
  const auto named = SolidImage(30, 20, 0xFF00FF00);
  resources.AddImage("root/res", named);
  StaticImage byName("root/res", kLang);
  EXPECT_EQ(byName.image_name(), "root/res");
  EXPECT_EQ(byName.image_spot().image(), named);
  EXPECT_EQ(byName.dimensions(), Dimensions2<int>(0, 0)) << "a name does not resize the control";
  EXPECT_TRUE(byName.editable());

  // The picture is 30 by 20, but the control is still empty after loading by name. Sizing the
  // control passes the size on to the image spot, which the drawing below relies on.
  byName.set_dimensions({30, 20});
  EXPECT_EQ(byName.image_spot().dimensions(), Dimensions2<int>(30, 20));
  auto picture = BlankImage(40, 40);
  {
    Kiln::ImageGraphics g(picture.get());
    byName.draw_at(&g, 5, 5);
  }
  EXPECT_EQ(PixelAt(*picture, 5, 5), Blitted(0xFF00FF00u));
  // Drawn at 5, 5 the picture covers columns 5 to 34 and rows 5 to 24. This is its last pixel, and
  // 35, 25 is the first one diagonally outside, still blank.
  EXPECT_EQ(PixelAt(*picture, 34, 24), Blitted(0xFF00FF00u));
  EXPECT_EQ(PixelAt(*picture, 35, 25), 0u);

  // The "path" property names a file through the skin's image cache,
  // which knows nothing here: the resource lookup follows and fails too.
  talvo::kiln::Control parent;
  StaticImage byPath(&parent, "root/pic", kLang);
  EXPECT_EQ(byPath.image_spot().image(), nullptr);
  byPath.set_image_name("root/res");
  EXPECT_EQ(byPath.image_spot().image(), named);
  byPath.set_image_name("root/res");
}

// Unlike a picture loaded by name, one set from code resizes the control. Removing it empties
// image_size but leaves the control's dimensions, so a layout around it does not collapse.
TEST(StaticImage, APictureSetInCodeSizesTheControlAndNoneKeepsTheSize) {
  StaticImage image;
  EXPECT_EQ(image.image_size(), Dimensions2<int>(0, 0));
  image.set_image(SolidImage(12, 8, 0xFF123456));
  EXPECT_EQ(image.dimensions(), Dimensions2<int>(12, 8));
  EXPECT_EQ(image.image_size(), Dimensions2<int>(12, 8));
  image.set_image(nullptr);
  EXPECT_EQ(image.dimensions(), Dimensions2<int>(12, 8));
  EXPECT_EQ(image.image_size(), Dimensions2<int>(0, 0));
  image.set_scale(0.5f);
  image.set_mirror(true);
  EXPECT_EQ(image.scale(), 0.5f);
  EXPECT_TRUE(image.mirror());
  EXPECT_TRUE(image.image_spot().mirror());
  talvo::kiln::Control parent;
  StaticImage child(&parent);
  EXPECT_EQ(child.parent(), &parent);
}

// Drawing the animation needs the graphics parts and the software rasterizer. Both are global
// state, so TearDown clears them again and later tests in the same program do not inherit them.
class StaticAnimationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Kiln::InstallGraphicsParts();
    Kiln::InstallSoftwareRasterizer();
  }
  void TearDown() override {
    Kiln::GetGraphicsParts() = {};
    Kiln::SetSoftwareTriangleDrawer(nullptr);
  }
};

TEST_F(StaticAnimationTest, ThePlayerAdvancesWithTheControlAndDraws) {
  a3d_scene::Animation made;
  made.objects.push_back(a3d_scene::pixel_quad("q", 0, 0, 8, 0, nullptr));
  // Both keys hold the same position, so the quad stands still while time passes and the pixel
  // checked below does not depend on the player's time.
  a3d_scene::move(*made.objects.back(), {{0, {0, 0, 0}}, {4, {0, 0, 0}}}, 0, 4);
  std::shared_ptr<a3d_scene::Animation> animation = a3d_scene::round_trip(made);
  // The texture goes onto the animation returned by round_trip, the one that is drawn; the quad in
  // "made" was built without one.
  animation->objects.at(0)->material.map.texture = a3d_scene::texture(16, 16, 0xFFFF0000u);
  auto render = std::make_shared<talvo::kiln::a3d::AnimationRender>();
  render->set_animation(animation);

  StaticAnimation3D empty;
  empty.on_update(1);  // nothing to advance
  StaticAnimation3D control(render);
  control.set_dimensions({20, 20});
  control.on_update(1.5f);
  // The control hands its elapsed time on to the player, which started at 0.
  EXPECT_FLOAT_EQ(render->time(), 1.5f);
  auto picture = BlankImage(20, 20);
  Kiln::ImageGraphics g(picture.get());
  control.draw_at(&g, 0, 0);
  EXPECT_TRUE(Near(PixelAt(*picture, 2, 2), 0xFFFF0000u, 8));
  control.set_animation(nullptr);
  EXPECT_EQ(control.animation(), nullptr);
  // Without a player, updating and drawing must both do nothing rather than reach for the one
  // removed.
  control.on_update(1);
  control.draw_at(&g, 0, 0);
}

}  // namespace

}  // namespace static_controls_test
