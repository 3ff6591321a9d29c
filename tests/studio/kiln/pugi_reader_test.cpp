// pugixml documents read through the pak layer: loading, saving, the path
// functions and overlays.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>

#include "platform/posix/file.h"
#include "studio/kiln/PugiXmlNodeReader.h"
#include "support/studio/kiln/kiln_fixture.h"
#include "support/studio/kiln/pugi_references.h"

namespace pugi_reader_test {

namespace {

using namespace talvo::kiln::xml;

class PugiReaderTest : public kilntest::KilnFixture {
 protected:
  // The marker keeps a missing element or attribute apart from an empty value. Characters outside
  // ASCII come back as '?', so this suits only tests with ASCII values.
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
  // A missing file counts as a successful load, so a caller that needs the file must look for a
  // first child.
  EXPECT_TRUE(reader.load(folder / "missing.xml"));
  EXPECT_FALSE(reader.first_child());
  // Nothing was read, so no encoding was detected. Saving then falls back to UTF-8, as the bytes
  // below show.
  EXPECT_EQ(reader.encoding(), pugi::encoding_auto);
  // The three elements on the path do not exist yet and are created on the way to the attribute.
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
  // The message itself is under test, so the exception is caught by hand; FAIL covers the case
  // where nothing is thrown.
  try {
    reader.load(folder / "bad.xml");
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    // The offset counts bytes from 0 and points at the name in the closing tag: "<root>" and
    // "<open>" take 12, "</" takes 2, which gives 14.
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
  // The offset is that of the ampersand in the file's bytes: "<root>" is 6, the text up to the
  // quote 10 and "reel" 4, so 20. With two references to NUL the first is reported. In the last
  // row &amp;#0; is decoded once, to the plain text &#0;, and so is allowed.
  const Case cases[] = {
      {"<root><a image=\"reel&#0;x\"/></root>",
       "it does not parse: at byte 20: a character reference to NUL, which XML does not allow"},
      {"<root><a image=\"reel&#x000;x\"/></root>",
       "it does not parse: at byte 20: a character reference to NUL, which XML does not allow"},
      {"<root>a&#00;b</root>",
       "it does not parse: at byte 7: a character reference to NUL, which XML does not allow"},
      // Line ends joined before the reference do not move its offset.
      {"<root a=\"\r\n&amp;\r\n&#0;\">\r\n&#0;</root>",
       "it does not parse: at byte 18: a character reference to NUL, which XML does not allow"},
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
      // A refusal leaves no partly read tree behind for the caller to use by mistake.
      EXPECT_FALSE(document.first_child());
    } else {
      EXPECT_EQ(result.status, pugi::status_ok);
    }
  }
}

// Each code unit of the ASCII text in the width and order given.
// Each byte of the text as a code unit of that width and order; "\x01"
// stands for a lone surrogate (U+D800), which reading UTF-16 drops.
std::string Encoded(std::string_view text, int width, bool big_endian, std::string_view bom = {}) {
  // The mark is given as finished bytes and goes in unchanged; only the text is widened.
  std::string out(bom);
  for (const char c : text) {
    // The cast keeps a byte such as 0xE9 at 0xE9; a signed char would turn it into a large number
    // with stray high bytes.
    const std::uint32_t value = c == '\x01' ? 0xD800 : static_cast<unsigned char>(c);
    for (int k = 0; k < width; ++k) {
      // Picks the bytes from the lowest up, or from the highest down for big-endian. With a width
      // of 2, '<' (0x3C) becomes 3C 00 or 00 3C.
      out += static_cast<char>(value >> (8 * (big_endian ? width - 1 - k : k)) & 0xFF);
    }
  }
  return out;
}

// Every form pugixml decodes to NUL is refused, in every encoding it reads;
// every file it reads whole gives pugixml's own document.
TEST(PugiReferences, EveryReferencePugixmlDecodesToNulIsRefusedAndNothingElse) {
  // The same document goes through each encoding below, so a row that fails points at the encoding
  // and not at the markup.
  const std::string cut = "<r a=\"p&#0;q\"/>";
  struct Case {
    const char* what;
    std::string bytes;
    bool refused;
  };
  // The numbers wrap at 32 bits: 4294967296 is 2^32 and gives 0, 8589934592 is twice that and
  // gives 0 too, while 4294967297 gives 1 and is kept. A dropped surrogate in UTF-16 joins its
  // neighbours into a reference to NUL; UTF-32 keeps the surrogate, so no reference forms.
  // Byte-order marks with zero bytes need an explicit length, as the literal would otherwise end
  // at the first zero. One literal is split because "\x01" followed directly by 0 would be read as
  // a single longer escape.
  const Case cases[] = {
      {"decimal", "<r a=\"p&#0;q\"/>", true},
      {"hexadecimal", "<r>p&#x0000;q</r>", true},
      {"hexadecimal digits in upper case", "<r>p&#x0;q&#xA;</r>", true},
      {"a decimal number that wraps to 0", "<r a=\"p&#4294967296;q\"/>", true},
      {"a larger one", "<r a=\"p&#000008589934592;q\"/>", true},
      {"a hexadecimal number that wraps to 0", "<r>p&#x100000000;q</r>", true},
      {"after a reference cut short", "<r>&#12&#0;</r>", true},
      {"after an attribute holding a comment's start", "<r a=\"<!--\">x&#0;y</r><!-- -->", true},
      {"after an attribute holding a CDATA start", "<r a='<![CDATA['>x&#0;y</r>", true},
      {"in an attribute after a DOCTYPE", "<!DOCTYPE r [<!ENTITY e \"x\">]><r a=\"&#0;\"/>", true},
      {"in a file declared Latin-1",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xE9&#0;\"/>", true},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + cut, true},
      {"UTF-16 LE with a byte-order mark", Encoded(cut, 2, false, "\xFF\xFE"), true},
      {"UTF-16 LE detected", Encoded(cut, 2, false), true},
      {"UTF-16 BE with a byte-order mark", Encoded(cut, 2, true, "\xFE\xFF"), true},
      {"UTF-16 BE detected", Encoded(cut, 2, true), true},
      {"UTF-32 LE with a byte-order mark", Encoded(cut, 4, false, std::string("\xFF\xFE\0\0", 4)),
       true},
      {"UTF-32 LE detected", Encoded(cut, 4, false), true},
      {"UTF-32 BE with a byte-order mark", Encoded(cut, 4, true, std::string("\0\0\xFE\xFF", 4)),
       true},
      {"UTF-32 BE detected", Encoded(cut, 4, true), true},
      {"UTF-16 LE with a lone surrogate inside", Encoded("<r a=\"&\x01#0;\x01\"/>", 2, false),
       true},
      {"UTF-16 BE with a lone surrogate inside",
       Encoded("<r>&#x\x01\x01"
               "0;</r>",
               2, true),
       true},
      {"UTF-32 with a surrogate inside, which it keeps", Encoded("<r a=\"&\x01#0;\"/>", 4, false),
       false},
      {"an upper-case X, which is no reference", "<r a=\"&#X0;\">&#X0;</r>", false},
      {"in a DOCTYPE's entity declaration", "<!DOCTYPE r [<!ENTITY e \"&#0;\">]><r>ok</r>", false},
      {"in comments, CDATA and processing instructions",
       "<?pi &#0;?><r><!-- &#0; --><![CDATA[&#0;]]><?pi &#0;?></r>", false},
      {"outside the root", "&#0;<r/>&#0;", false},
      {"numbers that wrap to others", "<r a=\"&#4294967297;&#x100000041;&#xffffffff;\"/>", false},
      {"references cut short", "<r a=\"&#;&#x;&#x&#&#1 2;&#0\">&#0&#x0 &am&ap&apos&g&q&lt</r>",
       false},
      {"every entity", "<r a=\"&amp;&apos;&quot;&gt;&lt;&AMP;&amp\">&amp;#0;&lt;&#65;&#x42;</r>",
       false},
      {"among many in comments",
       "<r><!--" + std::string(9, 'x') +
           "&#0;&#0;&#0;&#0;&#0;&#0;&#0;&#0;&#0;--><a b=\"&#0;\"/></r>",
       true},
      {"many in comments alone", "<r a=\"&amp;\"><!--&#0;&#0;&#0;&#0;&#0;&#0;&#0;&#0;&#0;--></r>",
       false},
      {"in a text after elements", "<r><a b=\"&#0\"/><a/>&#x0;</r>", true},
      {"in a text holding elements", "<r>x<a b=\"1\">y</a>z&#0;</r>", true},
      {"in a second attribute", "<r><a b='&#9;' c='x&#0;'/></r>", true},
      {"in CDATA after a text", "<r>a &amp; b<![CDATA[&#0;]]>c</r>", false},
      {"in Latin-1 in a comment",
       "<?xml version=\"1.0\" encoding=\"latin1\"?><r a=\"\xE9\"><!-- &#0; --></r>", false},
      {"UTF-16 without references to NUL", Encoded("<r a=\"&#10;&amp;\">&#x41;</r>", 2, false),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pugi::xml_document ours;
    const pugi::xml_parse_result result = parse_xml_bytes(c.bytes, ours);
    pugi::xml_document theirs;
    // Plain pugixml reads the same bytes with its default options and serves as the measure for
    // the reader's result.
    const pugi::xml_parse_result pugixml = theirs.load_buffer(c.bytes.data(), c.bytes.size());
    const kilntest::ReferenceCheck check = kilntest::check_references_against_pugixml(c.bytes);
    EXPECT_EQ(check.mismatch, "");
    // Each row is well-formed enough for pugixml alone, the refused ones included, so a refusal
    // can only come from the reader's own check.
    EXPECT_EQ(pugixml.status, pugi::status_ok) << pugixml.description();
    EXPECT_EQ(check.holds_nul, c.refused);
    if (c.refused) {
      // The refusal borrows one of pugixml's status codes, so the reason text is what tells it
      // from an ordinary parse error.
      EXPECT_EQ(result.status, pugi::status_bad_pcdata);
      const std::string reason = xml_failure_reason(result);
      EXPECT_TRUE(reason.ends_with(": a character reference to NUL, which XML does not allow"))
          << reason;
      EXPECT_FALSE(ours.first_child());
    } else {
      EXPECT_EQ(result.status, pugi::status_ok) << result.description();
      // The encoding has to match as well, because it decides how the document is saved later.
      EXPECT_EQ(result.encoding, pugixml.encoding);
      EXPECT_EQ(kilntest::pugi_text(ours), kilntest::pugi_text(theirs));
    }
  }
}

// Documents made of pieces that hold references in every context, in each
// encoding: what the reader keeps is pugixml's document, and it refuses
// exactly those in which pugixml ends a value at a NUL.
TEST(PugiReferences, GeneratedDocumentsReadAsPugixmlReadsThem) {
  // Whole references, broken ones and bare delimiters are mixed so that neighbours can join: "&"
  // followed by "#0;" makes a reference, and "<!--" before it hides one. The "\x01" piece stands
  // for a surrogate only in the forms that go through Encoded; in the others it is a plain byte.
  const char* const pieces[] = {
      "&#0;",
      "&#x0;",
      "&#X0;",
      "&#4294967296;",
      "&#x100000000;",
      "&#65;",
      "&#x7F;",
      "&#xD800;",
      "&#1114112;",
      "&#xFFFFFFFF;",
      "&#;",
      "&#x;",
      "&#",
      "&#x",
      "&amp;",
      "&lt;",
      "&gt;",
      "&quot;",
      "&apos;",
      "&am",
      "&ap",
      "&q",
      "&",
      "#0;",
      "\x01",
      "0",
      "x",
      ";",
      " ",
      "\r\n",
      "\r",
      "\t",
      "\n",
      "\"",
      "'",
      "<",
      ">",
      "<!--",
      "-->",
      "<![CDATA[",
      "]]>",
      "<?p",
      "?>",
      "<!DOCTYPE r [<!ENTITY e \"",
      "\">]>",
      "<e>",
      "</e>",
      "<e a=\"",
      "<e a='",
      "\"/>",
      "'/>",
      "\">",
      "'>",
      "\xC3\xA9",
      "\xFF",
  };
  // A fixed seed gives the same documents on each run, so a failing round can be repeated.
  std::uint32_t seed = 20240611u;
  const auto next = [&seed](std::uint32_t below) {
    // The unsigned arithmetic wraps at 2^32 by design. The lowest bits of such a generator repeat
    // after a few steps, so they are shifted out before the remainder, which lies in 0 to below -
    // 1; below must not be 0.
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % below;
  };
  int refused = 0;
  int read = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = "<r>";
    // Between 1 and 12 pieces, so the root is never left without content.
    const std::uint32_t count = 1 + next(12);
    for (std::uint32_t i = 0; i < count; ++i) text += pieces[next(std::size(pieces))];
    text += "</r>";
    const int form = static_cast<int>(next(5));
    // Form 1 is told by its byte-order mark, forms 2 and 3 have to be detected from the opening
    // "<", and form 4 is known only by its declaration.
    const std::string bytes = form == 0   ? text
                              : form == 1 ? Encoded(text, 2, false, "\xFF\xFE")
                              : form == 2 ? Encoded(text, 2, true)
                              : form == 3
                                  ? Encoded(text, 4, false)
                                  : "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + text;
    SCOPED_TRACE(text);
    const kilntest::ReferenceCheck check = kilntest::check_references_against_pugixml(bytes);
    ASSERT_EQ(check.mismatch, "");
    pugi::xml_document ours;
    const pugi::xml_parse_result result = parse_xml_bytes(bytes, ours);
    pugi::xml_document theirs;
    const pugi::xml_parse_result pugixml = theirs.load_buffer(bytes.data(), bytes.size());
    // Only a document that pugixml accepts can be refused for a NUL. If pugixml fails by itself,
    // its status and offset must come through unchanged, even when the text also holds such a
    // reference.
    if (pugixml.status == pugi::status_ok && check.holds_nul) {
      ASSERT_EQ(result.status, pugi::status_bad_pcdata);
      ++refused;
    } else {
      ASSERT_EQ(result.status, pugixml.status);
      ASSERT_EQ(result.offset, pugixml.offset);
      // After a failed parse there is no whole document to compare, and the round must not count
      // as read.
      if (pugixml.status != pugi::status_ok) continue;
      ASSERT_EQ(kilntest::pugi_text(ours), kilntest::pugi_text(theirs));
      ++read;
    }
  }
  // The pieces make both kinds often.
  EXPECT_GT(refused, 100);
  EXPECT_GT(read, 100);
}

TEST_F(PugiReaderTest, TheDetectedEncodingIsKeptForSaving) {
  // The length is given because the text holds zero bytes: 2 for the mark and 2 for each of the 4
  // characters make 10.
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
  // Removing from a path that does not exist has no effect and creates nothing.
  remove_element_attribute(reader, "root/none", "x");
  EXPECT_EQ(Attr(reader, "root/gui/menu", "x"), "<none>");

  // A second attribute of a name stands beside the first.
  set_element_attribute(reader, "root/gui/menu", "title", L"Other");
  // The new attribute directly follows the old title because x, which stood between them, was
  // removed above. Comparing with a std::string compares the characters and not the pointers.
  EXPECT_EQ(find_element(reader, "root/gui/menu").attribute("title").next_attribute().value(),
            std::string("Other"));

  // Creating adds another element even when one of that name exists, so two calls on the same path
  // give two new menus beside the original: 3 in all. Backslashes separate the path as slashes do.
  const pugi::xml_node a = create_element(reader, "root/gui/menu");
  const pugi::xml_node b = create_element(reader, "root\\gui\\menu");
  EXPECT_NE(a, b);
  EXPECT_EQ(std::distance(find_element(reader, "root/gui").children("menu").begin(),
                          find_element(reader, "root/gui").children("menu").end()),
            3);
  // An empty step in the path gives a null node, and no stray "x" is left under the root.
  EXPECT_FALSE(create_element(reader, "root//x"));
  EXPECT_FALSE(find_element(reader, "root/x"));
}

TEST_F(PugiReaderTest, NamesAndValuesCrossAsCodePage1251AndWideText) {
  PugiXmlNodeReader reader;
  // Paths and attribute names go in as code page 1251 bytes, while values are wide text. Both are
  // stored as UTF-8: the first name byte CC is U+041C and is saved as D0 9C.
  set_element_attribute(reader, "root/\xCC\xE5\xED\xFE", "\xE8\xEC\xFF",
                        L"\u0417\u043d\u0430\u0447");
  const std::string text = reader.save_text();
  EXPECT_NE(text.find("<\xD0\x9C\xD0\xB5\xD0\xBD\xD1\x8E \xD0\xB8\xD0\xBC\xD1\x8F=\""
                      "\xD0\x97\xD0\xBD\xD0\xB0\xD1\x87\" />"),
            std::string::npos)
      << text;
  std::wstring value;
  // Reading has to convert the path and name in the same way, or the element just written would
  // not be found.
  EXPECT_TRUE(element_attribute(reader, "root/\xCC\xE5\xED\xFE", "\xE8\xEC\xFF", value));
  EXPECT_EQ(value, L"\u0417\u043d\u0430\u0447");
}

TEST_F(PugiReaderTest, XPathCreationAppendsUntilThePositionExists) {
  PugiXmlNodeReader reader;
  // Nothing exists yet, so root and list are made first and then items are appended until the
  // third is there.
  const pugi::xml_node third = create_element_by_xpath(reader, "root/list/item[3]");
  ASSERT_TRUE(third);
  const pugi::xml_node list = find_element(reader, "root/list");
  EXPECT_EQ(std::distance(list.children("item").begin(), list.children("item").end()), 3);
  EXPECT_EQ(third, list.last_child());
  // A position that already exists is returned as it is; nothing is added.
  EXPECT_EQ(create_element_by_xpath(reader, "root/list/item[2]"), third.previous_sibling());
  EXPECT_EQ(create_element_by_xpath(reader, "root/list"), list);

  EXPECT_FALSE(create_element_by_xpath(reader, "root//item"));
  // Appending empty items can satisfy a position but not a condition on an attribute. Like the
  // malformed expressions around it, this gives a null node and no exception.
  EXPECT_FALSE(create_element_by_xpath(reader, "root/list/item[@id='x']"));
  EXPECT_FALSE(create_element_by_xpath(reader, "root/list/item[[["));
  EXPECT_FALSE(create_element_by_xpath(reader, "root/[1]"));
  // A huge position is not appended to the end.
  EXPECT_FALSE(create_element_by_xpath(reader, "root/big/item[100000000]"));
}

TEST_F(PugiReaderTest, OverlaysMergeAttributesWithThePreviousValueMarker) {
  Write("xml/base.xml", "<root><app list=\"1\" keep=\"k\"/><items><item n=\"1\"/></items></root>");
  // The marker stands for the value in the base file: list was "1" and becomes "1, 2". Where the
  // base has no such attribute it is replaced by nothing, giving ", 2", and it may occur more than
  // once, so "k" becomes "kk".
  Write("over.xml",
        "<root><app list=\"#prev_value#, 2\" extra=\"#prev_value#, 2\" "
        "keep=\"#prev_value##prev_value#\"/>"
        "<new a=\"#prev_value#x\"><child b=\"c\"/><child b=\"d\"/></new>"
        "<items.><item n=\"2\"/></items.></root>");
  // Registered with a backslash but loaded with a slash: both spellings name the same file. The
  // empty and the missing overlay registered next must not disturb the merge.
  register_pugi_overlay("xml\\base.xml", folder / "over.xml");
  register_pugi_overlay("xml/base.xml", "");
  register_pugi_overlay("xml/base.xml", folder / "missing.xml");
  PugiXmlNodeReader reader("xml/base.xml");
  EXPECT_EQ(Attr(reader, "root/app", "list"), "1, 2");
  EXPECT_EQ(Attr(reader, "root/app", "extra"), ", 2");
  EXPECT_EQ(Attr(reader, "root/app", "keep"), "kk");
  EXPECT_EQ(Attr(reader, "root/new", "a"), "x");
  const pugi::xml_node added = find_element(reader, "root/new");
  // Both children of a new element survive although they share a name.
  EXPECT_STREQ(added.first_child().attribute("b").value(), "c");
  EXPECT_STREQ(added.last_child().attribute("b").value(), "d");
  EXPECT_TRUE(find_element(reader, "root/items."));
  // The base has app and items; the overlay adds new and "items.", whose dot makes it a different
  // name from items, so there are 4.
  EXPECT_EQ(
      std::distance(reader.child("root").children().begin(), reader.child("root").children().end()),
      4);
}

TEST_F(PugiReaderTest, FilesComeFromTheArchivesFirstAndFailedSavesKeepTheOldFile) {
  Write("xml/texts.xml", "<root from=\"disk\"/>");
  // The same path exists on disk and in the archive with different contents, so the value shows
  // which one was read.
  kilntest::MountedPak pak(folder / "xml.pak", {{"xml/texts.xml", "<root from=\"pak\"/>"}});
  PugiXmlNodeReader reader("xml/texts.xml");
  EXPECT_STREQ(reader.child("root").attribute("from").value(), "pak");

  // A folder in the place of the temporary file makes the save fail before the real file is
  // touched.
  std::filesystem::create_directories(folder / "xml/texts.xml.tmp");
  EXPECT_FALSE(reader.save("xml/texts.xml"));
  EXPECT_EQ(Read("xml/texts.xml"), "<root from=\"disk\"/>");
  EXPECT_NE(log_text().find("Cannot save xml/texts.xml"), std::string::npos);
  // The obstacle has to go, or the next save would fail for this reason and not for the full disk.
  std::filesystem::remove(folder / "xml/texts.xml.tmp");

  // The simulated failure is global, so it is switched off before anything is checked; the result
  // is kept in a variable for that reason.
  platform::set_write_failure_for_tests(ENOSPC);
  const bool saved = reader.save("xml/texts.xml");
  platform::set_write_failure_for_tests(0);
  EXPECT_FALSE(saved);
  EXPECT_EQ(Read("xml/texts.xml"), "<root from=\"disk\"/>");
}

}  // namespace

}  // namespace pugi_reader_test
