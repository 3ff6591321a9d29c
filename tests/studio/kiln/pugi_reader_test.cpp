// pugixml documents read through the pak layer: loading, saving, the path
// functions and overlays.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/posix/file.h"
#include "studio/kiln/PugiXmlNodeReader.h"
#include "support/studio/kiln/kiln_fixture.h"

namespace pugi_reader_test {

namespace {

using namespace talvo::kiln::xml;

class PugiReaderTest : public kilntest::KilnFixture {
 protected:
  std::string Attr(const PugiXmlNodeReader& reader, const std::string& path,
                   const std::string& name) {
    std::wstring value;
    if (!element_attribute(reader, path, name, value)) return "<none>";
    std::string out;
    for (const wchar_t c : value) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  }
};

TEST_F(PugiReaderTest, AMissingFileIsAnEmptyDocumentSavedAsUtf8WithAByteOrderMark) {
  PugiXmlNodeReader reader;
  EXPECT_TRUE(reader.load(folder / "missing.xml"));
  EXPECT_FALSE(reader.first_child());
  EXPECT_EQ(reader.encoding(), pugi::encoding_auto);
  set_element_attribute(reader, "root/texts/title", "text", L"Hello");
  ASSERT_TRUE(reader.save(folder / "new.xml"));
  EXPECT_EQ(Read("new.xml"),
            "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"
            "<root>\n"
            "  <texts>\n"
            "    <title text=\"Hello\" />\n"
            "  </texts>\n"
            "</root>\n");
}

TEST_F(PugiReaderTest, AFileThatDoesNotParseThrowsWithOffsetAndDescription) {
  Write("bad.xml", "<root><open></root>");
  PugiXmlNodeReader reader;
  try {
    reader.load(folder / "bad.xml");
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Error loading " + folder / "bad.xml" +
                  " error offset: 14 error description: Start-end tags mismatch");
  }
  EXPECT_NE(log_text().find("talvo::kiln::xml::PugiXmlNodeReader::load"), std::string::npos);
}

TEST_F(PugiReaderTest, ACharacterReferenceToNulDoesNotParseInsteadOfCuttingTheValue) {
  struct Case {
    const char* text;
    const char* reason;  // empty: it parses
  };
  const Case cases[] = {
      {"<root><a image=\"reel&#0;x\"/></root>",
       "it does not parse: at byte 20: a character reference to NUL, which XML does not allow"},
      {"<root><a image=\"reel&#x000;x\"/></root>",
       "it does not parse: at byte 20: a character reference to NUL, which XML does not allow"},
      {"<root>a&#00;b</root>",
       "it does not parse: at byte 7: a character reference to NUL, which XML does not allow"},
      {"<root><a image=\"reel&#10;&#x20;&#;x\"/></root>", ""},
      {"<?pi &#0;?><root><!-- &#0; --><![CDATA[&#0;]]>&amp;#0;</root>", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Write("level.xml", c.text);
    pugi::xml_document document;
    const pugi::xml_parse_result result = read_xml_file(folder / "level.xml", document);
    if (*c.reason) {
      EXPECT_EQ(xml_failure_reason(result), c.reason);
      EXPECT_FALSE(document.first_child());
    } else {
      EXPECT_EQ(result.status, pugi::status_ok);
    }
  }
}

TEST_F(PugiReaderTest, TheDetectedEncodingIsKeptForSaving) {
  Write("le.xml", std::string("\xFF\xFE<\0r\0/\0>\0", 10));
  PugiXmlNodeReader reader(folder / "le.xml");
  EXPECT_EQ(reader.encoding(), pugi::encoding_utf16_le);
  EXPECT_EQ(reader.save_text().substr(0, 4), std::string("\xFF\xFE<\0", 4));
}

TEST_F(PugiReaderTest, PathFunctionsReadCreateAndRemove) {
  Write("doc.xml", "<root><gui><menu title=\"Main\" x=\"1\"/></gui></root>");
  PugiXmlNodeReader reader(folder / "doc.xml");
  EXPECT_EQ(Attr(reader, "root/gui/menu", "title"), "Main");
  EXPECT_EQ(Attr(reader, "root/gui/menu", "missing"), "<none>");
  EXPECT_EQ(Attr(reader, "root/gui/other", "title"), "<none>");
  EXPECT_TRUE(find_element(reader, "root/gui"));
  EXPECT_FALSE(find_element(reader, "root/nothing"));

  remove_element_attribute(reader, "root/gui/menu", "x");
  remove_element_attribute(reader, "root/none", "x");
  EXPECT_EQ(Attr(reader, "root/gui/menu", "x"), "<none>");

  // A second attribute of a name stands beside the first.
  set_element_attribute(reader, "root/gui/menu", "title", L"Other");
  EXPECT_EQ(find_element(reader, "root/gui/menu").attribute("title").next_attribute().value(),
            std::string("Other"));

  const pugi::xml_node a = create_element(reader, "root/gui/menu");
  const pugi::xml_node b = create_element(reader, "root\\gui\\menu");
  EXPECT_NE(a, b);
  EXPECT_EQ(std::distance(find_element(reader, "root/gui").children("menu").begin(),
                          find_element(reader, "root/gui").children("menu").end()),
            3);
  EXPECT_FALSE(create_element(reader, "root//x"));
  EXPECT_FALSE(find_element(reader, "root/x"));
}

TEST_F(PugiReaderTest, NamesAndValuesCrossAsCodePage1251AndWideText) {
  PugiXmlNodeReader reader;
  set_element_attribute(reader, "root/\xCC\xE5\xED\xFE", "\xE8\xEC\xFF",
                        L"\u0417\u043d\u0430\u0447");
  const std::string text = reader.save_text();
  EXPECT_NE(text.find("<\xD0\x9C\xD0\xB5\xD0\xBD\xD1\x8E \xD0\xB8\xD0\xBC\xD1\x8F=\""
                      "\xD0\x97\xD0\xBD\xD0\xB0\xD1\x87\" />"),
            std::string::npos)
      << text;
  std::wstring value;
  EXPECT_TRUE(element_attribute(reader, "root/\xCC\xE5\xED\xFE", "\xE8\xEC\xFF", value));
  EXPECT_EQ(value, L"\u0417\u043d\u0430\u0447");
}

TEST_F(PugiReaderTest, XPathCreationAppendsUntilThePositionExists) {
  PugiXmlNodeReader reader;
  const pugi::xml_node third = create_element_by_xpath(reader, "root/list/item[3]");
  ASSERT_TRUE(third);
  const pugi::xml_node list = find_element(reader, "root/list");
  EXPECT_EQ(std::distance(list.children("item").begin(), list.children("item").end()), 3);
  EXPECT_EQ(third, list.last_child());
  EXPECT_EQ(create_element_by_xpath(reader, "root/list/item[2]"), third.previous_sibling());
  EXPECT_EQ(create_element_by_xpath(reader, "root/list"), list);

  EXPECT_FALSE(create_element_by_xpath(reader, "root//item"));
  EXPECT_FALSE(create_element_by_xpath(reader, "root/list/item[@id='x']"));
  EXPECT_FALSE(create_element_by_xpath(reader, "root/list/item[[["));
  EXPECT_FALSE(create_element_by_xpath(reader, "root/[1]"));
  // A huge position is not appended to the end.
  EXPECT_FALSE(create_element_by_xpath(reader, "root/big/item[100000000]"));
}

TEST_F(PugiReaderTest, OverlaysMergeAttributesWithThePreviousValueMarker) {
  Write("xml/base.xml", "<root><app list=\"1\" keep=\"k\"/><items><item n=\"1\"/></items></root>");
  Write("over.xml",
        "<root><app list=\"#prev_value#, 2\" extra=\"#prev_value#, 2\" "
        "keep=\"#prev_value##prev_value#\"/>"
        "<new a=\"#prev_value#x\"><child b=\"c\"/><child b=\"d\"/></new>"
        "<items.><item n=\"2\"/></items.></root>");
  register_pugi_overlay("xml\\base.xml", folder / "over.xml");
  register_pugi_overlay("xml/base.xml", "");
  register_pugi_overlay("xml/base.xml", folder / "missing.xml");
  PugiXmlNodeReader reader("xml/base.xml");
  EXPECT_EQ(Attr(reader, "root/app", "list"), "1, 2");
  EXPECT_EQ(Attr(reader, "root/app", "extra"), ", 2");
  EXPECT_EQ(Attr(reader, "root/app", "keep"), "kk");
  EXPECT_EQ(Attr(reader, "root/new", "a"), "x");
  const pugi::xml_node added = find_element(reader, "root/new");
  EXPECT_STREQ(added.first_child().attribute("b").value(), "c");
  EXPECT_STREQ(added.last_child().attribute("b").value(), "d");
  EXPECT_TRUE(find_element(reader, "root/items."));
  EXPECT_EQ(
      std::distance(reader.child("root").children().begin(), reader.child("root").children().end()),
      4);
}

TEST_F(PugiReaderTest, FilesComeFromTheArchivesFirstAndFailedSavesKeepTheOldFile) {
  Write("xml/texts.xml", "<root from=\"disk\"/>");
  kilntest::MountedPak pak(folder / "xml.pak", {{"xml/texts.xml", "<root from=\"pak\"/>"}});
  PugiXmlNodeReader reader("xml/texts.xml");
  EXPECT_STREQ(reader.child("root").attribute("from").value(), "pak");

  std::filesystem::create_directories(folder / "xml/texts.xml.tmp");
  EXPECT_FALSE(reader.save("xml/texts.xml"));
  EXPECT_EQ(Read("xml/texts.xml"), "<root from=\"disk\"/>");
  EXPECT_NE(log_text().find("Cannot save xml/texts.xml"), std::string::npos);
  std::filesystem::remove(folder / "xml/texts.xml.tmp");

  platform::set_write_failure_for_tests(ENOSPC);
  const bool saved = reader.save("xml/texts.xml");
  platform::set_write_failure_for_tests(0);
  EXPECT_FALSE(saved);
  EXPECT_EQ(Read("xml/texts.xml"), "<root from=\"disk\"/>");
}

}  // namespace

}  // namespace pugi_reader_test
