// Skins: language texts of the text document (missing ones, design-mode
// creation, the fallback document, writing and saving), the text map of the
// properties file, and the typed values read through the property system
// with the raw values' own rules.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "studio/kiln/ConfigStore.h"
#include "support/studio/kiln/skin_fixture.h"
#include "talvo/LeftOutFiles.h"

namespace skin_test {

namespace {

using talvo::kiln::Skin;
using talvo::math::Dimensions2;
using talvo::math::Point2;
using talvo::math::Vector2;

class SkinTest : public kilntest::SkinFixture {
 protected:
  // The files are written before the skin is made, because the constructor reads them: a broken
  // text document throws from there. The skin gets no resource manager, as these tests load no
  // groups.
  std::unique_ptr<Skin> MainSkin(const std::string& properties, const std::string& texts) {
    Write("xml_en/properties_en.xml", properties);
    Write("xml_en/en.xml", texts);
    return std::make_unique<Skin>(nullptr, "xml_en/properties_en.xml", "en", "xml_en/en.xml");
  }

  static void CreateMissingTexts(bool on) {
    // The switch lies in the shared configuration and not in a skin, so the test that turns it on
    // turns it off again at its end.
    talvo::kiln::app_config().set_value("debug/@create_path_in_language_xml", on);
  }
};

// The attribute has blanks at both ends and the title has line breaks and blanks, to show which of
// them survive a read.
const char* const kTexts =
    "<root><menu play=\"  Play  \" count=\"%n% of %m%\"><title>\n  Hello  \n</title>"
    "</menu></root>";

TEST_F(SkinTest, TextsComeFromTheDocumentAndAMissingOneIsItsPath) {
  RegisterManagers();
  const auto skin = MainSkin("<root/>", kTexts);
  // Attribute texts come back untouched, while element texts lose the white space around them.
  EXPECT_EQ(skin->text("root/menu/@play"), L"  Play  ");
  EXPECT_EQ(skin->text("root/menu/title"), L"Hello");
  // A missing text is answered with the path asked for, and the look-up adds nothing to the
  // document, as has_path() confirms below.
  EXPECT_EQ(skin->text("root/menu/@quit"), L"root/menu/@quit");
  EXPECT_EQ(skin->text("root/nothing"), L"root/nothing");
  EXPECT_FALSE(skin->has_path("root/menu/@quit"));
  EXPECT_TRUE(skin->has_attribute("root/menu", "play"));

  talvo::WTextMap map;
  map.set(L"%n%", L"3").set(L"%m%", L"5");
  EXPECT_EQ(skin->text_replaced("root/menu/@count", map), L"3 of 5");
  // The path that stands in for a missing text does not go through the map, so "%n%" stays
  // although the map has a value for it.
  EXPECT_EQ(skin->text_replaced("root/%n%/@x", map), L"root/%n%/@x");
}

TEST_F(SkinTest, InDesignModeAMissingTextIsAddedToTheDocument) {
  RegisterManagers();
  CreateMissingTexts(true);
  const auto skin = MainSkin("<root/>", kTexts);
  // A created attribute takes its own name as its text, whereas a created element starts out
  // empty.
  EXPECT_EQ(skin->text("root/menu/@quit"), L"quit");
  EXPECT_TRUE(skin->has_path("root/menu/@quit"));
  EXPECT_EQ(skin->text("root/new/element"), L"");
  EXPECT_TRUE(skin->has_path("root/new/element"));
  talvo::WTextMap map;
  map.set(L"quit", L"x");
  // The created text is "leave", in which the map's key does not occur, so it comes back
  // unchanged.
  EXPECT_EQ(skin->text_replaced("root/menu/@leave", map), L"leave");
  CreateMissingTexts(false);
}

TEST_F(SkinTest, WritingTextsCreatesThemAndMovesAnExistingAttributeToTheEnd) {
  RegisterManagers();
  const auto skin = MainSkin("<root/>", "<root><a x=\"1\" y=\"2\"/></root>");
  // Overwriting an attribute does not keep its place: the order x, y becomes y, x. Code that walks
  // the attributes must not rely on their order after a write.
  skin->write_text("root/a/@x", L"new");
  const pugi::xml_node a = skin->document().child("root").child("a");
  EXPECT_STREQ(a.first_attribute().name(), "y");
  EXPECT_STREQ(a.last_attribute().name(), "x");
  EXPECT_EQ(skin->text("root/a/@x"), L"new");

  // An empty text for an attribute reads back as the attribute's name, here "label".
  skin->write_text("root/b/@label", L"");
  EXPECT_EQ(skin->text("root/b/@label"), L"label");
  skin->write_text("root/c/d", L"text");
  EXPECT_EQ(skin->text("root/c/d"), L"text");
  // A second write replaces the element's text; it does not add to it.
  skin->write_text("root/c/d", L"other");
  EXPECT_EQ(skin->text("root/c/d"), L"other");
  // A path that ends in "@" without a name, and an empty path, are ignored completely. Not even
  // the element on the way is created.
  skin->write_text("root/e/@", L"nothing");
  skin->write_text("", L"nothing");
  EXPECT_FALSE(skin->has_path("root/e"));

  skin->remove_attribute("root/a", "y");
  // The same call removes an element or, when the last step begins with "@", a single attribute.
  skin->remove_path("root/c/d");
  skin->remove_path("root/b/@label");
  EXPECT_FALSE(skin->has_path("root/a/@y"));
  EXPECT_FALSE(skin->has_path("root/c/d"));
  EXPECT_FALSE(skin->has_path("root/b/@label"));
}

TEST_F(SkinTest, TheFallbackDocumentFillsWhatTheTextDocumentLacks) {
  RegisterManagers();
  const auto skin = MainSkin("<root/>", "<root><menu play=\"Play\"/></root>");
  // The skin's own text document is turned down as its fallback.
  EXPECT_FALSE(skin->set_fallback_document("xml_en/en.xml"));
  Write("xml_de/de.xml",
        "<root><menu play=\"Spielen\" quit=\"Ende\" "
        "extra=\"Mehr\"><title>Titel</title></menu></root>");
  EXPECT_TRUE(skin->set_fallback_document("xml_de/de.xml"));
  EXPECT_EQ(skin->fallback_path(), "xml_de/de.xml");
  EXPECT_TRUE(skin->has_path("root/menu/@quit"));
  // The attribute is in both documents, and the skin's own text wins. The fallback answers only
  // for what is missing there, such as quit and the title.
  EXPECT_EQ(skin->text("root/menu/@play"), L"Play");
  EXPECT_EQ(skin->text("root/menu/@quit"), L"Ende");
  EXPECT_EQ(skin->text("root/menu/title"), L"Titel");
  // Copied into the text document.
  std::wstring value;
  EXPECT_TRUE(talvo::kiln::xml::element_attribute(skin->document(), "root/menu", "quit", value));
  // Writing leaves a text that only the fallback has as it is.
  skin->write_text("root/menu/@extra", L"x");
  EXPECT_FALSE(talvo::kiln::xml::element_attribute(skin->document(), "root/menu", "extra", value));
  // The answer is the fallback's text and not "x", so the write above had no effect at all.
  EXPECT_EQ(skin->text("root/menu/@extra"), L"Mehr");
}

TEST_F(SkinTest, SavingWritesTheDocumentUnlessReadOnlyAndReportsAFailure) {
  RegisterManagers();
  const auto skin = MainSkin("<root/>", "<root><a x=\"1\"/></root>");
  skin->write_text("root/a/@y", L"2");
  // A read-only skin reports success without touching the file, so true from save_document() does
  // not prove that anything was written.
  skin->set_read_only(true);
  EXPECT_TRUE(skin->save_document());
  EXPECT_EQ(Read("xml_en/en.xml"), "<root><a x=\"1\"/></root>");
  // The new attribute was kept in memory meanwhile and reaches the file with the next save that is
  // allowed.
  skin->set_read_only(false);
  EXPECT_TRUE(skin->save_document());
  EXPECT_NE(Read("xml_en/en.xml").find("y=\"2\""), std::string::npos);

  // A folder where the temporary file would go makes the write fail.
  std::filesystem::create_directories(folder / "xml_en/en.xml.tmp/inside");
  skin->write_text("root/a/@z", L"3");
  EXPECT_FALSE(skin->save_document());
  EXPECT_NE(log_text().find("The skin document was not saved: xml_en/en.xml"), std::string::npos)
      << log_text();
  // The file keeps its last saved state; the failed change exists in memory only.
  EXPECT_EQ(Read("xml_en/en.xml").find("z=\"3\""), std::string::npos);
}

TEST_F(SkinTest, ABrokenTextDocumentFailsTheConstruction) {
  RegisterManagers();
  // The inner element is never closed, so the document cannot be parsed and no skin comes out of
  // the constructor.
  EXPECT_THROW(MainSkin("<root/>", "<root><a>"), std::runtime_error);
}

TEST_F(SkinTest, TheTextMapHoldsAttributesByPathAndTextsBySection) {
  RegisterManagers();
  const auto skin = MainSkin(
      "<root top=\"t\"><gui><button position=\"1 2\" position2=\"x\"/>"
      "<label>caption</label></gui></root>",
      "<root/>");
  // The root's own attribute has a leading slash in its key, while deeper entries have none. An
  // attribute's key has "@" before the name, and an element's text is stored under the plain path.
  const std::map<std::string, std::wstring> expected{
      {"/root/@top", L"t"},
      {"root/gui/button/@position", L"1 2"},
      {"root/gui/button/@position2", L"x"},
      {"root/gui/label", L"caption"},
  };
  EXPECT_EQ(skin->text_map(), expected);
  // The raw value stays as written, without the semicolons that the property system uses. The last
  // argument is returned for a missing name.
  EXPECT_EQ(skin->raw_value("root/gui/button", "position", "d"), "1 2");
  EXPECT_EQ(skin->raw_value("root/gui/button", "missing", "d"), "d");
}

TEST_F(SkinTest, RawPairsAndColoursFollowTheirOwnRulesAndSeedThePropertySystem) {
  RegisterManagers();
  const auto skin = MainSkin(
      "<root>"
      "<a dimensions=\"10 20\" color=\"10 20 30\"/>"
      "<b dimensions=\"10 20 30\" color=\"10 20 30 40 50\"/>"
      "<c dimensions=\"10\" color=\"10 20\"/>"
      "<d dimensions=\"10 20 px\" position=\"-3 4\" offset=\"5 6 7\"/>"
      "<e dimensions=\"10; 20\"/>"
      "</root>",
      "<root/>");
  // A pair needs exactly two numbers: three in b, one in c and the semicolon in e give 0, 0, while
  // the trailing "px" in d does no harm. A colour of three numbers gets alpha 255, five numbers
  // keep the first four, and two or none give opaque black.
  const struct {
    const char* path;
    Dimensions2<int> dimensions;
    Kiln::Color color;
  } cases[] = {
      {"root/a", {10, 20}, {10, 20, 30, 255}}, {"root/b", {0, 0}, {10, 20, 30, 40}},
      {"root/c", {0, 0}, {0, 0, 0, 255}},      {"root/d", {10, 20}, {0, 0, 0, 255}},
      {"root/e", {0, 0}, {0, 0, 0, 255}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(skin->dimensions(c.path), c.dimensions) << c.path;
    EXPECT_EQ(skin->color(c.path), c.color) << c.path;
  }
  EXPECT_EQ(skin->position("root/d"), Point2<int>(-3, 4));
  // Three numbers are no pair, so the offset falls back to zero, by the same rule as the
  // dimensions of b.
  EXPECT_EQ(skin->offset("root/d"), Vector2<int>());
  // Reading a raw value also stores it in the property system, in its own notation: "10 20"
  // becomes "10; 20". For b's colour the ignored fifth number is not stored.
  EXPECT_EQ(Stored("root/a", "dimensions"), "10; 20");
  EXPECT_EQ(Stored("root/b", "color"), "10; 20; 30; 40");
  EXPECT_EQ(Stored("root/d", "position"), "-3; 4");
}

TEST_F(SkinTest, APropertyOfTheSkinsManagerWinsOverTheRawValue) {
  RegisterManagers("<root><p dimensions=\"9; 9\"/></root>",
                   "<root><p dimensions=\"3; 4\" color=\"1; 2; 3\"/></root>");
  const auto skin = MainSkin("<root><p dimensions=\"10 20\" color=\"7 7 7\"/></root>", "<root/>");
  // The path has dimensions in three places: 9; 9 in the common manager, 3; 4 in the skin's own,
  // and 10 20 in the raw file. The skin's own manager is preferred.
  EXPECT_EQ(skin->dimensions("root/p"), Dimensions2<int>(3, 4));
  EXPECT_EQ(skin->color("root/p"), Kiln::Color(1, 2, 3, 255));

  Write("props/common_skin.xml", "<root><p dimensions=\"5 6\"/></root>");
  // The last argument makes this a common skin, which reads the common manager: it gets 9; 9 from
  // there and not the 5 6 of its own file.
  Skin common(nullptr, "props/common_skin.xml", "en", "", true);
  EXPECT_EQ(common.property_manager_id(), std::string("common_property_manager_id"));
  EXPECT_EQ(common.dimensions("root/p"), Dimensions2<int>(9, 9));
}

TEST_F(SkinTest, BooleansAndStringsTakeTheirDefaultsWhenMissing) {
  RegisterManagers();
  const auto skin = MainSkin("<root><a on=\"TRUE\" off=\"yes\" name=\"raw\"/></root>", "<root/>");
  EXPECT_TRUE(skin->get_bool("root/a", "on", false));
  // The default is for missing values only. A value that is present but does not say true, such as
  // "yes", counts as false, even with a default of true.
  EXPECT_FALSE(skin->get_bool("root/a", "off", true));
  EXPECT_TRUE(skin->get_bool("root/a", "missing", true));
  // The default that was handed out is stored too, so a mere read makes the property exist from
  // then on.
  EXPECT_EQ(Stored("root/a", "missing"), "true");
  EXPECT_EQ(skin->get_string("root/a", "name", "d"), "raw");
  EXPECT_EQ(skin->get_string("root/a", "other", "d"), "d");
  EXPECT_EQ(Stored("root/a", "other"), "d");

  // A preset text, to show that a failed search leaves the output as it was and that callers can
  // fill in a default beforehand.
  std::string out = "untouched";
  EXPECT_FALSE(skin->find_string("root/a", "absent", out));
  EXPECT_EQ(out, "untouched");
  EXPECT_TRUE(skin->find_string("root/a", "name", out));
  EXPECT_EQ(out, "raw");
}

TEST_F(SkinTest, FloatValuesMustBeWholeNumbersUnlessADefaultIsGiven) {
  RegisterManagers("<root/>", "<root><p given=\"2.5\" bad=\"7x\"/></root>");
  const auto skin =
      MainSkin("<root><a value=\"1.5x\" good=\"-2.9\" plus=\"+1e1\"/></root>", "<root/>");
  try {
    // The number has to take up the whole text: "1.5x" begins with one, but the letter after it
    // makes the value invalid.
    skin->float_variator("root/a", "value");
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(),
                 "Attempt to read incorrect value of parameter 'value' on a path 'root/a'");
  }
  EXPECT_THROW(skin->float_variator("root/a", "missing"), std::runtime_error);
  // The default of 1 does not help here: "7x" is present in the skin's property manager and cannot
  // be read as a number.
  EXPECT_THROW(skin->float_variator_or("root/p", "bad", 1), std::runtime_error);
  EXPECT_EQ(skin->float_variator("root/a", "good"), -2.9f);
  // The fraction is cut off towards zero, so -2.9 gives -2 and not -3.
  EXPECT_EQ(skin->int_variator("root/a", "good"), -2);
  // A leading plus sign and an exponent are accepted: "+1e1" is 10.
  EXPECT_EQ(skin->float_variator("root/a", "plus"), 10.0f);
  EXPECT_EQ(skin->float_variator("root/p", "given"), 2.5f);
  // 0.25 has an exact binary form, so neither this comparison nor the stored text suffers from
  // rounding.
  EXPECT_EQ(skin->float_variator_or("root/a", "absent", 0.25f), 0.25f);
  EXPECT_EQ(Stored("root/a", "absent"), "0.25");
  EXPECT_EQ(skin->int_variator_or("root/a", "count", 7), 7);
}

TEST_F(SkinTest, ValueExistenceLooksInBothManagersAndTheTextMap) {
  RegisterManagers("<root><c only=\"common\"/></root>", "<root/>");
  const auto skin = MainSkin("<root><m raw=\"r\"/></root>", "<root/>");
  try {
    // With one argument the last step has to begin with "@" to name an attribute. A path without
    // it is refused with an error and not answered with false.
    skin->value_exist("root/m/raw");
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Invalid path at attempt to check up existence of attribute");
  }
  // The attribute is in the common manager's document alone, and that is enough for the main skin.
  EXPECT_TRUE(skin->value_exist("root/c/@only"));
  EXPECT_EQ(Stored("root/c", "only"), "common");
  EXPECT_EQ(Stored("root/c", "only", true), "<none>");
  // This one is found only in the skin's raw values, and finding it also stores it in the property
  // system.
  EXPECT_TRUE(skin->value_exist("root/m", "raw"));
  EXPECT_EQ(Stored("root/m", "raw"), "r");
  EXPECT_FALSE(skin->value_exist("root/m", "absent"));
  // A miss stores nothing, unlike the getters, which store the default they return.
  EXPECT_EQ(Stored("root/m", "absent"), "<none>");
}

TEST_F(SkinTest, DataPathsJoinTheDataFolderAndTheReplacedValue) {
  RegisterManagers();
  const auto skin = MainSkin("<root><pic path=\"gui/%kind%/%n%.png\"/></root>", "<root/>");
  talvo::TextMap map;
  map.set("%kind%", "button").set("%n%", "3");
  // The markers are replaced and the data folder is put in front: "gui/%kind%/%n%.png" becomes
  // "data/gui/button/3.png".
  EXPECT_EQ(skin->data_path("root/pic", map), "data/gui/button/3.png");
  // A folder without a closing separator gets a slash. One that ends in a backslash is kept as it
  // is, and an empty one stays empty and does not turn into "/".
  talvo::kiln::set_data_folder("content");
  EXPECT_EQ(talvo::kiln::data_folder(), "content/");
  talvo::kiln::set_data_folder("content\\");
  EXPECT_EQ(talvo::kiln::data_folder(), "content\\");
  talvo::kiln::set_data_folder("");
  EXPECT_EQ(talvo::kiln::data_folder(), "");
  // A missing value gives an empty path, and the image look-up then returns null; neither throws.
  EXPECT_EQ(skin->data_path("root/none"), "");
  EXPECT_EQ(skin->image_by_path("root/none"), nullptr);
}

// A file named by the skin by a name that holds a control character or
// leads outside the game's folders (as written or once replaced) names
// nothing: the skin's file is named once for it, with why.
TEST_F(SkinTest, PathsThatHoldAControlOrLeadOutsideNameNothing) {
  constexpr const char* outside = "it leads outside the game's folders";
  struct Case {
    const char* path;
    const char* joined;  // empty: refused; steps are taken
    // Empty for a path that is accepted, in which case nothing may be logged either.
    const char* why;
  };
  // Steps are judged after the data folder is put in front: "../data/gui/ok.png" leaves data/ and
  // comes back, so it is accepted, while "../../outside/evil.png" climbs out. In the last row the
  // underscore ends the escape, because the b would otherwise be read as a hex digit.
  const Case cases[] = {
      {"gui/ok.png", "data/gui/ok.png", ""},
      {"../data/gui/ok.png", "data/gui/ok.png", ""},
      {"gui/./sub/../ok.png", "data/gui/ok.png", ""},
      {"../../outside/evil.png", "", outside},
      {"/outside/evil.png", "", outside},
      {"C:\\outside\\evil.png", "", outside},
      {"%up%/outside/evil.png", "", outside},
      {"gui/a\x01_b.png", "", "it holds a control character"},
  };
  RegisterManagers();
  talvo::TextMap map;
  // Makes "%up%/outside/evil.png" into "../../outside/evil.png", so the case is refused only if
  // the check looks at the replaced text.
  map.set("%up%", "../..");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // What has been reported is remembered beyond a single skin, so it is cleared to let each case
    // report anew.
    talvo::left_out_testing::reset();
    // A node of its own: the property system keeps what an earlier skin read.
    const std::string node = "pic" + std::to_string(++n);
    const auto skin = MainSkin("<root><" + node + " path=\"" + c.path + "\"/></root>", "<root/>");
    // Measured after the skin is built, so that only lines caused by the look-up are compared.
    const std::size_t before = log_text().size();
    EXPECT_EQ(skin->data_path("root/" + node, map), c.joined);
    const std::string line = log_text().substr(before);
    if (*c.why) {
      // This look-up meets the refused path a second time and must not log it again, which the
      // length comparison at the end of this branch checks.
      EXPECT_EQ(skin->image_by_path("root/" + node, map), nullptr);
      EXPECT_EQ(line.find("[] error: The skin \"xml_en/properties_en.xml\" names \""), 0u) << line;
      EXPECT_NE(line.find(std::string("\", which is left out: ") + c.why + "\n"), std::string::npos)
          << line;
      EXPECT_EQ(log_text().size(), before + line.size()) << "named once";
    } else {
      EXPECT_EQ(line, "");
    }
  }
}

TEST_F(SkinTest, TheModuleMakesBothSkinsFromItsSettings) {
  RegisterManagers();
  Write("xml_en/properties_en.xml", "<root><a b=\"1\"/></root>");
  Write("xml_en/en.xml", "<root><app title=\"Game\"/></root>");
  Write("xml/properties.xml", "<root><c d=\"2\"/></root>");
  // The settings have to be in place before the skins are made, since the two create calls take no
  // paths or language themselves.
  talvo::kiln::set_language("en");
  talvo::kiln::set_language_properties_path("xml_en/properties_en.xml");
  talvo::kiln::set_language_texts_path("xml_en/en.xml");
  talvo::kiln::set_common_properties_path("xml/properties.xml");
  talvo::kiln::set_skin_screen_size(800, 600);
  talvo::kiln::create_main_skin(nullptr);
  talvo::kiln::create_common_skin(nullptr);
  ASSERT_NE(talvo::kiln::skin(), nullptr);
  ASSERT_NE(talvo::kiln::common_skin(), nullptr);
  EXPECT_EQ(talvo::kiln::skin()->text("root/app/@title"), L"Game");
  EXPECT_EQ(talvo::kiln::skin()->language(), "en");
  EXPECT_TRUE(talvo::kiln::common_skin()->common());
  EXPECT_EQ(talvo::kiln::common_skin()->get_string("root/c", "d", ""), "2");
  EXPECT_EQ(talvo::kiln::skin_screen_size(), Dimensions2<int>(800, 600));
  // The module holds both skins itself. After these calls its accessors return null, so no skin is
  // left for the tests that follow.
  talvo::kiln::destroy_main_skin();
  talvo::kiln::destroy_common_skin();
  EXPECT_EQ(talvo::kiln::skin(), nullptr);
  EXPECT_EQ(talvo::kiln::common_skin(), nullptr);
}

}  // namespace

}  // namespace skin_test
