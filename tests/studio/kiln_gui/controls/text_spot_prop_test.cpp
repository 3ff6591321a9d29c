// Text spots whose look and text come from the property files and the
// language texts: fonts through the loader, alignment words, the text key
// and the letter-by-letter appearance.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "studio/kiln_gui/controls/TextSpotProp.h"
#include "support/studio/kiln/skin_fixture.h"
#include "support/studio/kiln_gui/gui_probes.h"
#include "support/studio/kiln_gui/text_fonts.h"

namespace text_spot_prop_test {

namespace {

using talvo::kiln::TextSpotProp;

constexpr const char* kLang = talvo::kiln::lang_property_manager_id;
constexpr const char* kCommon = talvo::kiln::common_property_manager_id;

// Serves fonts from a map that the tests fill, and gives null for an unknown name, which stands
// for a font that cannot be loaded.
struct NamedFonts : talvo::kiln::FontLoader {
  std::map<std::string, std::shared_ptr<Kiln::Font>> fonts;
  std::vector<std::string> asked;
  std::shared_ptr<Kiln::Font> load(const std::string& name) override {
    asked.push_back(name);
    auto it = fonts.find(name);
    return it == fonts.end() ? nullptr : it->second;
  }
};

class TextSpotPropTest : public kilntest::SkinFixture {
 protected:
  // The managers and files come first because creating the skin relies on them. The skin gets no
  // resources here: fonts come from the loader given to the spot.
  void MakeSkin(const std::string& lang,
                const std::string& texts = "<root><hello>Hello there</hello></root>") {
    RegisterManagers("<root/>", lang);
    Write("xml_en/properties_en.xml", "<root/>");
    Write("xml_en/texts.xml", texts);
    talvo::kiln::set_language_properties_path("xml_en/properties_en.xml");
    talvo::kiln::set_language_texts_path("xml_en/texts.xml");
    talvo::kiln::create_main_skin(nullptr);
    ASSERT_NE(talvo::kiln::skin(), nullptr);
  }
  // Only one test creates the registry, but it is destroyed after each one, so that no value lists
  // stay behind for the next test.
  void TearDown() override {
    talvo::kiln::PropertyValueSelecterRegistry::destroy();
    SkinFixture::TearDown();
  }

  std::shared_ptr<NamedFonts> fonts = std::make_shared<NamedFonts>();
  // Declared before the owner, which is constructed with it; members are initialised in the order
  // of their declaration.
  guitest::Log log;
  guitest::Probe owner{"owner", log, {100, 50}, {400, 300}};
};

TEST_F(TextSpotPropTest, TheLookComesFromTheProperties) {
  MakeSkin(
      "<root><title position=\"10; 20\" dimensions=\"200; 40\" font=\"big\" color=\"1; 2; 3\""
      " align=\"center\" rect_alignment_hor=\"right\" rect_alignment_ver=\"bottom\"/></root>");
  // The registry has to exist before the spot is built, since the spot's lists of allowed words
  // are looked up in it below.
  talvo::kiln::PropertyValueSelecterRegistry::create();
  auto big = std::make_shared<guitest::TestFont>();
  fonts->fonts["big"] = big;
  TextSpotProp prop(&owner, "root/title", fonts, "root/hello", kLang, kLang);
  const auto& spot = *prop.spot();
  EXPECT_EQ(spot.font(), big);
  // Three numbers leave the alpha at 255; the four numbers set further down include it.
  EXPECT_EQ(spot.color(), Kiln::Color(1, 2, 3, 255));
  // An alignment is stored as the index of its word in the list: "center" is 1, while "right" and
  // "bottom" are 2.
  EXPECT_EQ(spot.align(), 1);
  EXPECT_EQ(spot.rect_alignment_hor(), 2);
  EXPECT_EQ(spot.rect_alignment_ver(), 2);
  EXPECT_EQ(spot.rect().left, 10);
  EXPECT_EQ(spot.dimensions(), (talvo::math::Dimensions2<int>{200, 40}));
  // The position is relative to the owner, which stands at 100, 50: adding 10, 20 gives 110, 70.
  // The spot's own rect keeps the relative 10.
  EXPECT_EQ(prop.property_holder().absolute_position(), (talvo::math::Point2<int>{110, 70}));
  EXPECT_EQ(spot.text(), L"Hello there");

  auto* registry = talvo::kiln::PropertyValueSelecterRegistry::instance();
  for (const char* name : {"rect_alignment_hor", "rect_alignment_ver", "align"}) {
    auto* list = dynamic_cast<talvo::properties::StringListPropertyValueSelecter*>(
        registry->find("root/title", name));
    ASSERT_NE(list, nullptr) << name;
    EXPECT_EQ(list->count(), 3u);
    // The valid indexes are 0 to 2; one past the end gives null instead of failing.
    EXPECT_EQ(list->value(3), nullptr);
  }
  EXPECT_STREQ(static_cast<talvo::properties::StringListPropertyValueSelecter*>(
                   registry->find("root/title", "rect_alignment_ver"))
                   ->value(2),
               "bottom");

  // Words outside the lists and unknown fonts change nothing.
  auto* set = talvo::kiln::lang_property_manager()->find("root/title");
  // The spot follows property changes after its construction. The new colour proves that the
  // changes arrive, so the unchanged alignment and font mean that those values were refused, not
  // that nobody listened.
  set->own_property("align")->set_value("middle");
  set->own_property("font")->set_value("missing");
  set->own_property("color")->set_value("9; 8; 7; 6");
  EXPECT_EQ(spot.align(), 1);
  EXPECT_EQ(spot.font(), big);
  EXPECT_EQ(spot.color(), Kiln::Color(9, 8, 7, 6));
}

TEST_F(TextSpotPropTest, AMissingTextIsCreatedEmptyAndTheSameKeyDoesNotReload) {
  MakeSkin("<root/>");
  TextSpotProp prop(&owner, "root/label", fonts, "root/fresh", kCommon, kLang);
  // Building the spot with a key the skin does not know adds that key with an empty text.
  EXPECT_TRUE(talvo::kiln::skin()->has_path("root/fresh"));
  EXPECT_EQ(prop.spot()->text(), L"");
  // Defaults were stored for the look.
  EXPECT_EQ(Stored("root/label", "align"), "left");
  EXPECT_EQ(Stored("root/label", "rect_alignment_ver", true), "top");

  int changes = 0;
  prop.set_callback([&] { ++changes; });
  // The key is the one already in use, so nothing is reloaded and the callback stays silent. A
  // different key reloads the text and calls it once.
  prop.set_text_key("root/fresh");
  EXPECT_EQ(changes, 0);
  prop.set_text_key("root/hello");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(prop.spot()->text(), L"Hello there");
  // In contrast to set_text_key, this stores the key without loading anything, so the previous
  // text stays.
  prop.assign_text_key("");
  EXPECT_EQ(prop.text_key(), "");
  EXPECT_EQ(prop.spot()->text(), L"Hello there");
}

TEST_F(TextSpotPropTest, LettersAppearPeriodByPeriod) {
  MakeSkin("<root><intro chars_per_time=\"2\" time_appear=\"0.5\"/></root>");
  TextSpotProp prop(&owner, "root/intro", fonts, "root/hello", kLang, kLang);
  const auto& spot = *prop.spot();
  ASSERT_TRUE(prop.appearance_on());
  // The settings restarted it before the text was loaded, which shows the
  // whole text; the owner restarts it when it shows the spot.
  EXPECT_EQ(spot.visible_chars(), 11);
  prop.restart_appearance();
  // A restart hides all 11 letters and makes the first group of two the fading one, at factor 0.
  EXPECT_EQ(spot.visible_chars(), 0);
  EXPECT_EQ(spot.fading_chars(), 2);
  EXPECT_FLOAT_EQ(spot.fade_factor(), 0.0f);

  // Exactly one period does not complete it.
  prop.update_appearance(0.25f);
  // Two steps of 0.25 add up to exactly 0.5 in binary, so this really tests the limit: the group
  // is fully faded in, but not yet counted as shown.
  prop.update_appearance(0.25f);
  EXPECT_EQ(prop.shown_chars(), 0);
  EXPECT_FLOAT_EQ(spot.fade_factor(), 1.0f);
  prop.restart_appearance();
  // Together 0.6 seconds: one period of 0.5 shows two letters, and the remaining 0.1 gives the
  // next two a factor of 0.1 / 0.5 = 0.2. The steps are not exact in binary, hence the tolerance.
  prop.update_appearance(0.3f);
  prop.update_appearance(0.3f);
  EXPECT_EQ(spot.visible_chars(), 2);
  EXPECT_EQ(spot.fading_chars(), 2);
  EXPECT_NEAR(spot.fade_factor(), 0.2f, 1e-5);
  EXPECT_FALSE(prop.appearance_finished());
  // Two letters at a time, 11 letters take six periods or 3 seconds, so one large step has to pass
  // through several periods and stop at the end of the text.
  prop.update_appearance(100.0f);
  EXPECT_TRUE(prop.appearance_finished());

  // A period of 0 switches the appearance off and leaves the counts.
  auto* set = talvo::kiln::lang_property_manager()->find("root/intro");
  set->own_property("time_appear")->set_value("0");
  EXPECT_FALSE(prop.appearance_on());
  // The count is remembered because both calls below must leave it alone: while the appearance is
  // off, even a restart does not hide the letters again.
  const int visible = spot.visible_chars();
  prop.update_appearance(1.0f);
  prop.restart_appearance();
  EXPECT_EQ(spot.visible_chars(), visible);

  // A negative period counts as none rather than revealing for ever.
  set->own_property("time_appear")->set_value("-1");
  EXPECT_FALSE(prop.appearance_on());
  // Values set from code replace the ones read from the properties, so the appearance is on again
  // despite the stored -1.
  prop.set_appearance(3, 0.001f);
  EXPECT_TRUE(prop.appearance_on());
  prop.restart_appearance();
  // This step spans about a billion periods of 0.001 seconds, while 11 letters in threes need
  // four. The update should end with the text, not with the time.
  prop.update_appearance(1e6f);
  EXPECT_TRUE(prop.appearance_finished());
}

TEST_F(TextSpotPropTest, WithoutAFontLoaderTheSkinServesAndWithoutASkinTheTextFailsLoudly) {
  MakeSkin("<root/>");
  TextSpotProp prop(&owner, "root/plain", "", kLang, kLang);
  // No loader was passed, so the spot made its own, which takes fonts from the skin.
  EXPECT_NE(dynamic_cast<talvo::kiln::UniversalFontLoader*>(prop.font_loader().get()), nullptr);
  talvo::kiln::UniversalFontLoader loader;
  EXPECT_EQ(loader.load(""), nullptr);

  talvo::kiln::skin_testing::reset_skins();
  // Once the skins are gone, a font lookup quietly gives null, whereas building a spot throws,
  // because its text cannot be loaded without a skin.
  EXPECT_EQ(loader.load("arial"), nullptr);
  EXPECT_THROW(TextSpotProp(&owner, "root/plain", "root/hello", kLang, kLang), std::logic_error);
}

}  // namespace

}  // namespace text_spot_prop_test
