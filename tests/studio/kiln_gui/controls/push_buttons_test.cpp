// Image, text and check buttons: pictures per state from the skin or from
// code, the pressed label shrunk about its centre, sizes that follow the
// label, the classic button face, and the check button's flag.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/font/SysFont.h"
#include "platform/font/font.h"
#include "studio/kiln/properties/SysFontCache.h"
#include "studio/kiln_gui/controls/ImageCheckButton.h"
#include "studio/kiln_gui/controls/ImagePushButton.h"
#include "studio/kiln_gui/controls/Input.h"
#include "studio/kiln_gui/controls/StringPushButton.h"
#include "support/studio/kiln/skin_fixture.h"
#include "support/studio/kiln_gui/control_doubles.h"
#include "support/studio/kiln_gui/gui_probes.h"

namespace push_buttons_test {

namespace {

using namespace guitest;
using talvo::kiln::BasicButton;
using talvo::kiln::ImageCheckButton;
using talvo::kiln::ImagePushButton;
using talvo::kiln::StringPushButton;
using talvo::kiln::WinPushButton;

constexpr const char* kLang = talvo::kiln::lang_property_manager_id;

// Base of the other two fixtures as well. It only prepares the graphics parts; a test that needs a
// main skin calls MakeSkin itself, and one that doesn't runs with whatever a bare button gives.
class PushButtonTest : public kilntest::SkinFixture {
 protected:
  void SetUp() override {
    SkinFixture::SetUp();
    Kiln::InstallGraphicsParts();
  }
  void TearDown() override {
    // The font cache and the graphics parts are reached through global accessors, so what a test
    // leaves in them would show up in the next one. They are reset before the base fixture takes
    // down its own part, the reverse of SetUp.
    talvo::kiln::SysFontCache::instance().clear();
    Kiln::GetGraphicsParts() = {};
    SkinFixture::TearDown();
  }
  // The main skin over the properties file and the text document, with the
  // handed resources.
  void MakeSkin(const std::string& properties = "<root/>", const std::string& texts = "<root/>",
                const std::string& lang = "<root/>") {
    // The documents are written and their paths set before the skin is created, because the skin
    // is built over them. It receives the address of the resources member, so tests can add
    // pictures and fonts after this call, as long as they do so before building the button that
    // reads them.
    RegisterManagers("<root/>", lang);
    Write("xml_en/properties_en.xml", properties);
    Write("xml_en/texts_en.xml", texts);
    talvo::kiln::set_language_properties_path("xml_en/properties_en.xml");
    talvo::kiln::set_language_texts_path("xml_en/texts_en.xml");
    talvo::kiln::create_main_skin(&resources);
    ASSERT_NE(talvo::kiln::skin(), nullptr);
  }

  // The cursor position goes into the shared input first, since the event refers to that input.
  // Press and Release leave the position alone, so they act wherever the last Move put the cursor.
  void Move(talvo::kiln::Control& button, Point2<int> to) {
    input.set_cursor_position(to);
    talvo::kiln::PositionEvent move(&input, {});
    button.process(move);
  }
  void Press(talvo::kiln::Control& button) {
    talvo::kiln::SelectPressEvent press(&input);
    button.process(press);
  }
  void Release(talvo::kiln::Control& button) {
    talvo::kiln::SelectReleaseEvent release(&input);
    button.process(release);
  }
  // Draws at the origin of a fresh blank picture, so button coordinates equal picture coordinates
  // and a pixel the button did not paint reads 0. The picture may be larger or smaller than the
  // button.
  std::shared_ptr<Kiln::MemoryImage> Drawn(talvo::kiln::Control& button, int width = 120,
                                           int height = 40) {
    auto picture = BlankImage(width, height);
    Kiln::ImageGraphics g(picture.get());
    button.draw_at(&g, 0, 0);
    return picture;
  }

  // Handed to the skin by address in MakeSkin, so it has to live as long as that skin does.
  HandedResources resources;
  talvo::kiln::Input input;
};

// Image push buttons -----------------------------------------------------

TEST_F(PushButtonTest, TheSkinsPicturesShowPerStateAndStretchToTheButton) {
  MakeSkin();
  const auto normal = SolidImage(2, 2, 0xFF110000);
  const auto active = SolidImage(2, 2, 0xFF220000);
  const auto selected = SolidImage(2, 2, 0xFF330000);
  resources.AddImage("root/b/normal", normal);
  resources.AddImage("root/b/active", active);
  resources.AddImage("root/b/selected", selected);
  ImagePushButton button(nullptr, "root/b", kLang);
  // The button is deliberately larger than its 2 x 2 pictures. Pixel (29, 9), the last one of a 30
  // x 10 button, is painted only if the picture was stretched over the whole area.
  button.set_dimensions({30, 10});
  EXPECT_EQ(button.current_image(), normal);
  EXPECT_EQ(button.disabled_image(), nullptr);
  EXPECT_EQ(PixelAt(*Drawn(button), 29, 9), Blitted(0xFF110000u));

  // Entering while pressed shows the pressed picture.
  Move(button, {5, 5});
  EXPECT_EQ(button.current_image(), active);
  Press(button);
  EXPECT_EQ(button.current_image(), selected);
  // Leaving while pressed shows the normal picture but does not end the press: coming back at (5,
  // 5) shows the selected one again. Only the release brings back the active picture.
  Move(button, {50, 5});
  EXPECT_EQ(button.current_image(), normal);
  Move(button, {5, 5});
  EXPECT_EQ(button.current_image(), selected);
  Release(button);
  EXPECT_EQ(button.current_image(), active);
  // The same press, now released outside: the button ends on the normal picture instead of the
  // active one.
  Press(button);
  Move(button, {50, 5});
  Release(button);
  EXPECT_EQ(button.current_image(), normal);

  // Without a disabled picture a disabled button shows the current one.
  button.disable();
  EXPECT_EQ(PixelAt(*Drawn(button), 0, 0), Blitted(0xFF110000u));
  // The new disabled picture shows on the next drawing, with no state change in between.
  button.set_disabled_image(SolidImage(2, 2, 0xFF440000));
  EXPECT_EQ(PixelAt(*Drawn(button), 0, 0), Blitted(0xFF440000u));
  EXPECT_TRUE(button.editable());
}

TEST_F(PushButtonTest, PicturesSetInCodeShowFromTheNextStateChange) {
  ImagePushButton button;
  button.set_dimensions({10, 10});
  EXPECT_EQ(PixelAt(*Drawn(button), 0, 0), 0u) << "no picture";
  const auto normal = SolidImage(1, 1, 0xFF000011);
  const auto active = SolidImage(1, 1, 0xFF000022);
  // With no picture current yet, the normal picture becomes current at once. The active one set on
  // the next line waits until the cursor enters.
  button.set_normal_image(normal);
  button.set_active_image(active);
  EXPECT_EQ(button.current_image(), normal);
  Move(button, {1, 1});
  EXPECT_EQ(button.current_image(), active);
  // Only the normal picture: every state shows it after a change.
  button.set_active_image(nullptr);
  // Moving out and back in forces a state change, so the cleared active picture is read again. The
  // current picture is then null, while the normal picture is still stored.
  Move(button, {50, 50});
  Move(button, {1, 1});
  EXPECT_EQ(button.current_image(), nullptr);
  EXPECT_EQ(button.normal_image(), normal);
}

TEST_F(PushButtonTest, AnInputMaskAndASoundComeFromTheSkin) {
  MakeSkin("<root><b><sound path=\"sounds/b_%state%\"/></b></root>",
           "<root><b><sound path=\"\"/></b></root>");
  auto mask = BlankImage(10, 10);
  // Index 5 * 10 + 5 = 55 is column 5 of row 5 in a picture 10 wide, the single opaque pixel of
  // the mask. The bits are written directly, so the image has to be told that they changed. A
  // point one pixel to the left, (4, 5), must then count as outside even though it lies within the
  // button's rectangle.
  mask->GetBits()[5 * 10 + 5] = 0xFF000000;
  mask->MarkBitsChanged();
  resources.AddImage("root/b/input_mask", mask);
  ImagePushButton button(nullptr, "root/b", kLang);
  button.set_dimensions({10, 10});
  ASSERT_NE(button.button_input_mask(), nullptr);
  EXPECT_NE(button.button_input_mask(), mask) << "a copy";
  EXPECT_TRUE(button.inside({5, 5}));
  EXPECT_FALSE(button.inside({4, 5}));
  EXPECT_TRUE(button.widget()->wantsHandCursor) << "the skin's mask leaves the hand to the widget";
  // The path gains the data/ prefix, and the %state% placeholder is kept as it is.
  EXPECT_EQ(button.sound(), "data/sounds/b_%state%");

  // A path with no entries in the skin is accepted here: the button gets no mask and no sound
  // instead of an error.
  ImagePushButton plain(nullptr, "root/none", kLang);
  EXPECT_EQ(plain.button_input_mask(), nullptr);
  EXPECT_EQ(plain.sound(), "");
}

// The classic push button ------------------------------------------------

TEST_F(PushButtonTest, TheClassicFaceIsRaisedAndSinksWhenPressed) {
  WinPushButton button;
  // At 80 x 24 the last column is 79 and the last row 23. The checks read the outer edge lines
  // there, the inner shadow one pixel further in at 78 and 22, and the plain face at (40, 1), all
  // away from the corners where the lines meet.
  button.set_dimensions({80, 24});
  auto face = Drawn(button, 80, 24);
  EXPECT_EQ(PixelAt(*face, 40, 1), 0xFFD4D0C8u);
  EXPECT_EQ(PixelAt(*face, 10, 0), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(*face, 0, 10), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(*face, 79, 10), 0xFF404040u);
  EXPECT_EQ(PixelAt(*face, 10, 23), 0xFF404040u);
  EXPECT_EQ(PixelAt(*face, 10, 22), 0xFF808080u);
  EXPECT_EQ(PixelAt(*face, 78, 10), 0xFF808080u);

  Move(button, {5, 5});
  Press(button);
  face = Drawn(button, 80, 24);
  // Pressed, the top and left lines turn from white to the dark shade that the right and bottom
  // lines have when the button is raised.
  EXPECT_EQ(PixelAt(*face, 10, 0), 0xFF404040u);
  EXPECT_EQ(PixelAt(*face, 0, 10), 0xFF404040u);
  EXPECT_EQ(PixelAt(*face, 10, 22), 0xFFD4D0C8u) << "no inner shadow";
}

TEST_F(PushButtonTest, TheCaptionIsCentredMovesWhenPressedAndGreysWhenDisabled) {
  // The caption's font: the classic face through the system fonts.
  WinPushButton button;
  button.set_dimensions({80, 24});
  button.set_caption("OK");
  // The test fetches the font the button is expected to use on its own and measures with it, so
  // the expected sizes follow the installed face instead of fixed numbers. The preferred size adds
  // 4 pixels to the text in each direction.
  const auto font = talvo::kiln::SysFontCache::get("Courier New", 12);
  const int width = font->StringWidth(L"OK");
  EXPECT_EQ(button.preferred_size(), Dimensions2<int>(width + 4, font->GetHeight() + 4));

  // The ink of the caption, as the smallest box around the dark pixels.
  auto ink = [&](int& left, int& top) {
    auto face = Drawn(button, 80, 24);
    left = 80;
    top = 24;
    for (int y = 2; y < 22; ++y)
      for (int x = 2; x < 78; ++x) {
        const std::uint32_t p = PixelAt(*face, x, y);
        if (p != 0xFFD4D0C8u && (p & 0xFF) < 0xA0) {
          left = std::min(left, x);
          top = std::min(top, y);
        }
      }
  };
  int left = 0, top = 0;
  ink(left, top);
  ASSERT_LT(left, 80) << "the caption was drawn";
  // A lower bound and not an equality: the text box starts at (80 - width) / 2, but the first
  // glyph's ink may begin a little further right inside its cell.
  EXPECT_GE(left, (80 - width) / 2);
  Move(button, {5, 5});
  Press(button);
  int pressedLeft = 0, pressedTop = 0;
  ink(pressedLeft, pressedTop);
  EXPECT_EQ(pressedLeft, left + 1);
  EXPECT_EQ(pressedTop, top + 1);

  // The release comes first so that the caption is back at its unpressed place, which is where the
  // row top + 2 was measured.
  Release(button);
  button.disable();
  auto face = Drawn(button, 80, 24);
  bool grey = false;
  // Looks along one row through the caption for a pixel whose low byte is from 0xC0 to 0xC7. The
  // face colour ends in 0xC8, so it can't pass for grey text. The loop stops at the first hit.
  for (int x = 2; x < 78 && !grey; ++x)
    grey = PixelAt(*face, x, top + 2) != 0xFFD4D0C8u &&
           (PixelAt(*face, x, top + 2) & 0xFF) >= 0xC0 &&
           (PixelAt(*face, x, top + 2) & 0xFF) < 0xC8;
  EXPECT_TRUE(grey) << "disabled captions are light grey";
}

TEST(ClassicButtonFont, CourierNewIsAMetricCompatibleFace) {
  // fontconfig's metric aliases give Courier New's metric-compatible
  // face, a monospace of 0.6 em per character.
  const auto face = platform::font::face::open("Courier New", 20, false, false);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->family(), "Liberation Mono");
  auto font = std::make_shared<Kiln::SysFont>(nullptr, "Courier New", 20, 0, false, false, false);
  ASSERT_TRUE(font->HasFace());
  // Equal widths for the narrowest and the widest letters show that each character advances by the
  // same amount.
  EXPECT_EQ(font->StringWidth(L"iiiii"), font->StringWidth(L"WWWWW"));
  // Converts 20 points to pixels with whole-number division; at 96 pixels per inch that would be
  // 26. Ten characters of 0.6 em would then be about 156 wide, and the tolerance of 10 allows one
  // pixel of rounding per character.
  const int em = 20 * Kiln::SysFont::kPixelsPerInch / 72;
  EXPECT_NEAR(font->StringWidth(L"0123456789"), 10 * em * 0.6, 10);
}

// String push buttons ----------------------------------------------------

class StringButtonTest : public PushButtonTest {
 protected:
  // Each character is width pixels wide and is drawn as a filled block, so a label of n characters
  // measures n * width by height. Single pixels can then show exactly where the label lies and in
  // which colour.
  std::shared_ptr<RecordingFont> Font(int width = 10, int height = 20) {
    auto font = std::make_shared<RecordingFont>(15, height, 0, width);
    font->fillWhenDrawn = true;
    return font;
  }
};

TEST_F(StringButtonTest, ThePressedLabelIsTheHoveredOneShrunkAboutItsCentre) {
  StringPushButton button(nullptr);
  EXPECT_EQ(button.dimensions(), Dimensions2<int>(0, 0));
  EXPECT_EQ(button.normal_image(), nullptr) << "nothing before a font";
  button.set_active_color(Kiln::Color(0, 0, 200));
  // The label alone produces no pictures; they are made when the font arrives. Ten characters of
  // 10 pixels give the 100 x 20 size checked below.
  button.set_label(std::wstring(10, L'x'));
  button.set_font(Font());
  ASSERT_NE(button.selected_image(), nullptr);
  EXPECT_EQ(button.dimensions(), Dimensions2<int>(100, 20));
  EXPECT_FLOAT_EQ(button.on_select_scale(), 0.95f);

  // 95 x 19 centred in 100 x 20: from (2, 0).
  Kiln::MemoryImage& pressed = *button.selected_image();
  EXPECT_EQ(pressed.GetWidth(), 100);
  EXPECT_EQ(PixelAt(pressed, 1, 10), 0u);
  // 0.95 * 100 = 95 and 0.95 * 20 = 19, with margins of (100 - 95) / 2 = 2 and (20 - 19) / 2 = 0
  // in whole numbers. The label therefore covers columns 2 to 96 and rows 0 to 18, leaving column
  // 97 and row 19 blank. The picture itself keeps the full 100 pixels, so the button does not
  // change size when pressed. The colour is the active one, 200 being 0xC8.
  EXPECT_TRUE(Near(PixelAt(pressed, 2, 10), 0xFF0000C8u));
  EXPECT_TRUE(Near(PixelAt(pressed, 96, 10), 0xFF0000C8u));
  EXPECT_EQ(PixelAt(pressed, 97, 10), 0u);
  EXPECT_TRUE(Near(PixelAt(pressed, 50, 18), 0xFF0000C8u));
  EXPECT_EQ(PixelAt(pressed, 50, 19), 0u);
  // The normal label is not shrunk: it reaches the last pixel, in opaque black by default.
  EXPECT_EQ(PixelAt(*button.normal_image(), 99, 19), 0xFF000000u);
}

TEST_F(StringButtonTest, APressedFontDrawsThePressedLabelInItsColour) {
  StringPushButton button(nullptr);
  button.set_label(L"ab");
  button.set_font(Font());
  // With a font of its own, the pressed label is no longer made from the hovered one. The scale of
  // 1 keeps shrinking out of the test, so the colour can be compared exactly.
  button.set_selected_font(Font());
  button.set_on_select_scale(1);
  EXPECT_EQ(PixelAt(*button.selected_image(), 0, 0), 0xFFFFFFFFu) << "white by default";
  button.set_disabled_color(Kiln::Color(9, 9, 9));
  EXPECT_EQ(PixelAt(*button.disabled_image(), 0, 0), 0xFF090909u);
}

TEST_F(StringButtonTest, ANewLabelResizesTheButtonAndShowsTheNormalLook) {
  StringPushButton button(nullptr);
  // Here the font comes before the label; both orders lead to finished pictures.
  button.set_font(Font());
  button.set_label(L"abc");
  Move(button, {1, 1});
  EXPECT_EQ(button.current_image(), button.active_image());
  // Six characters make 60 x 20. The new label puts the normal picture back even though the cursor
  // is still over the button.
  button.set_label(L"abcdef");
  EXPECT_EQ(button.dimensions(), Dimensions2<int>(60, 20));
  EXPECT_EQ(button.current_image(), button.normal_image());
  EXPECT_TRUE(button.uses_hand_cursor());

  // No Move is needed before this press: the button still knows that the cursor is over it, so it
  // goes to the selected picture and on release to the active one.
  Press(button);
  EXPECT_EQ(button.current_image(), button.selected_image());
  Release(button);
  EXPECT_EQ(button.current_image(), button.active_image());
  button.disable();
  EXPECT_EQ(PixelAt(*Drawn(button), 0, 0), 0xFF000000u);
}

TEST_F(StringButtonTest, TheSkinGivesFontsColoursScaleAndLabel) {
  MakeSkin(
      "<root><menu on_select_scale=\"0.5\"><normal color=\"1 2 3\"/><active color=\"4 5 "
      "6\"/></menu>"
      "<style on_select_scale=\"0.8\"><disabled color=\"7 8 9\"/></style></root>",
      "<root><menu>Menu</menu><play label=\"Play\"/><other label=\"Other\"/></root>",
      "<root><play position=\"30; 40\"/></root>");
  // The fonts differ in character width, so the sizes tell which one was used: "Menu" is 4 * 10 =
  // 40 wide, "Play" in the style's font is 4 * 5 = 20.
  resources.AddFont("root/menu/font", Font());
  resources.AddFont("root/style/font", Font(5));
  // With a single path, label, font, colours and scale are all read from under it. The label here
  // is the element's text; the other buttons take theirs from the label attribute.
  StringPushButton menu(nullptr, "root/menu");
  EXPECT_EQ(menu.label(), L"Menu");
  EXPECT_FLOAT_EQ(menu.on_select_scale(), 0.5f);
  EXPECT_EQ(menu.dimensions(), Dimensions2<int>(40, 20));
  EXPECT_EQ(PixelAt(*menu.normal_image(), 0, 0), 0xFF010203u);
  EXPECT_EQ(PixelAt(*menu.active_image(), 0, 0), 0xFF040506u);

  // With a second path, position and label still come from the first, while font, colours and
  // scale come from the style.
  StringPushButton play(nullptr, "root/play", "root/style");
  EXPECT_EQ(play.position(), Point2<int>(30, 40));
  EXPECT_EQ(play.label(), L"Play");
  EXPECT_EQ(play.dimensions(), Dimensions2<int>(20, 20));
  EXPECT_FLOAT_EQ(play.on_select_scale(), 0.8f);
  EXPECT_EQ(PixelAt(*play.disabled_image(), 0, 0), 0xFF070809u);

  // A fourth argument names another place for the label alone, which replaces the one under
  // root/play.
  StringPushButton other(nullptr, "root/play", "root/style", "root/other");
  EXPECT_EQ(other.label(), L"Other");

  // A string button can't be built from a path without a font, unlike an image button whose
  // pictures are missing. The test leaves the type of the exception open.
  EXPECT_ANY_THROW(StringPushButton(nullptr, "root/nofont"));
}

TEST_F(StringButtonTest, WithoutAMainSkinAPathIsAnError) {
  // MakeSkin is not called here, so the test also relies on no main skin being left over from an
  // earlier one.
  EXPECT_THROW(StringPushButton(nullptr, "root/menu"), std::logic_error);
}

// Check buttons ------------------------------------------------------------

class CheckButtonTest : public PushButtonTest {
 protected:
  void SetUp() override {
    PushButtonTest::SetUp();
    MakeSkin();
    const char* names[] = {"normal",           "active",          "selected",
                           "disabled",         "checked-normal",  "checked-active",
                           "checked-selected", "checked-disabled"};
    for (const char* name : names) {
      // The low byte grows with the map, so each picture has its own colour. Drawn pixels can thus
      // be told apart, just as the pointers can.
      images[name] = SolidImage(1, 1, 0xFF000000u | static_cast<std::uint32_t>(images.size() + 1));
      resources.AddImage(std::string("root/c/") + name, images[name]);
    }
  }
  // Keeps the handed pictures so that tests can compare current_image() by pointer.
  std::map<std::string, std::shared_ptr<Kiln::MemoryImage>> images;
};

TEST_F(CheckButtonTest, AReleaseOverTheButtonFlipsTheFlagOnce) {
  ImageCheckButton button(nullptr, "root/c");
  button.set_dimensions({10, 10});
  std::vector<bool> reported;
  button.set_check_callback([&](bool on) { reported.push_back(on); });
  EXPECT_EQ(button.current_image(), images["normal"]);

  Move(button, {1, 1});
  EXPECT_EQ(button.current_image(), images["active"]);
  // The press alone does not touch the flag: the picture is still the unchecked selected one. The
  // release flips the flag, reports it and moves to the checked set in one step.
  Press(button);
  EXPECT_EQ(button.current_image(), images["selected"]);
  Release(button);
  EXPECT_TRUE(button.checked());
  EXPECT_EQ(button.current_image(), images["checked-active"]);
  EXPECT_EQ(reported, (std::vector<bool>{true}));

  // Released outside: the flag stays.
  Press(button);
  EXPECT_EQ(button.current_image(), images["checked-selected"]);
  Move(button, {50, 50});
  EXPECT_EQ(button.current_image(), images["checked-normal"]);
  Release(button);
  EXPECT_TRUE(button.checked());
  EXPECT_EQ(button.current_image(), images["checked-normal"]);
  // Still the single report from the first click.
  EXPECT_EQ(reported.size(), 1u);
}

TEST_F(CheckButtonTest, SetCheckedShowsTheNewLookAndReportsOnlyChanges) {
  ImageCheckButton button(nullptr, "root/c");
  button.set_dimensions({10, 10});
  int calls = 0;
  button.set_check_callback([&](bool) { ++calls; });
  // The button starts unchecked, so this is no change and must not reach the callback.
  button.set_checked(false);
  EXPECT_EQ(calls, 0);
  button.set_checked(true);
  EXPECT_EQ(button.current_image(), images["checked-normal"]);
  // The look after set_checked depends on the cursor too: outside it was the checked normal
  // picture, over the button it is the active one of the new set.
  Move(button, {1, 1});
  button.set_checked(false);
  EXPECT_EQ(button.current_image(), images["active"]);
  button.set_checked(true);
  EXPECT_EQ(button.current_image(), images["checked-active"]);
  // The changes were to true, to false and to true again; the first call with false is not
  // counted.
  EXPECT_EQ(calls, 3);

  // Disabled and checked: the checked disabled picture.
  button.disable();
  EXPECT_EQ(PixelAt(*Drawn(button, 4, 4), 0, 0),
            Blitted(PixelAt(*images["checked-disabled"], 0, 0)));
  // The flag can still be set in code while the button is disabled, and the disabled picture
  // follows it.
  button.set_checked(false);
  EXPECT_EQ(PixelAt(*Drawn(button, 4, 4), 0, 0), Blitted(PixelAt(*images["disabled"], 0, 0)));
}

TEST_F(CheckButtonTest, TheNormalPictureSetInCodeBecomesCurrentOnlyWhenThereIsNone) {
  ImageCheckButton button(nullptr, "root/none");
  EXPECT_EQ(button.current_image(), nullptr);
  const auto first = SolidImage(1, 1, 0xFF0000AA);
  button.set_normal_image(first);
  EXPECT_EQ(button.current_image(), first);
  // The second picture does not displace the first, which stays current because no state change
  // has taken place.
  button.set_normal_image(SolidImage(1, 1, 0xFF0000BB));
  EXPECT_EQ(button.current_image(), first);
  EXPECT_TRUE(button.editable());
}

}  // namespace

}  // namespace push_buttons_test
