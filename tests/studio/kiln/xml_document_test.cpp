// The XML node tree: paths, reading, the writer's exact text, escaping,
// encodings, archives and overlays.

#include <gtest/gtest.h>

#include <string>

#include "platform/posix/file.h"
#include "studio/kiln/XmlDocument.h"
#include "support/studio/kiln/kiln_fixture.h"
#include "talvo/Exception.h"
#include "talvo/LeftOutFiles.h"

namespace xml_document_test {

namespace {

using namespace talvo::kiln::xml;

// Gives the tests a document that went through a real file. Load writes the bytes and reads them
// back with Document::load, so encoding detection and parsing are part of whatever is checked.
// Tests that expect a failure write the file themselves and call load directly, because Load
// itself expects success.
class XmlDocumentTest : public kilntest::KilnFixture {
 protected:
  Document Load(const std::string& text, const std::string& name = "doc.xml") {
    Write(name, text);
    Document document;
    EXPECT_TRUE(document.load(folder / name));
    return document;
  }
};

// The search takes the first node of a name at each level and does not go back: "root/gui/other"
// is not found, because the first gui has no such child although the second has. Both slashes
// separate, names are case-sensitive, and an empty component, also at the start or end, finds
// nothing.
TEST_F(XmlDocumentTest, PathsFindTheFirstNodeOfEachNameLevelByLevel) {
  Document document =
      Load("<root><gui><menu id=\"1\"/><menu id=\"2\"/></gui><gui><other/></gui></root>");
  const struct {
    const char* path;
    const wchar_t* id;  // null: not found
  } cases[] = {
      {"root/gui/menu", L"1"}, {"root\\gui\\menu", L"1"}, {"root/gui/other", nullptr},
      {"root//gui", nullptr},  {"root/gui/", nullptr},    {"/root", nullptr},
      {"", nullptr},           {"ROOT/gui", nullptr},     {"root/gui/menu/x", nullptr},
  };
  for (const auto& c : cases) {
    const NodePtr node = select_node(document.nodes(), c.path);
    if (!c.id) {
      EXPECT_FALSE(node) << c.path;
      continue;
    }
    ASSERT_TRUE(node) << c.path;
    EXPECT_STREQ(node->attribute("id")->value(), c.id) << c.path;
  }
  EXPECT_TRUE(select_node(document.nodes(), "root/gui"));
}

TEST_F(XmlDocumentTest, CreateNodeAlwaysAppendsItsLastComponent) {
  Document document = Load("<root/>");
  const NodePtr first = create_node(document.nodes(), "root/list/item");
  const NodePtr second = create_node(document.nodes(), "root/list/item");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first, second);
  const NodePtr root = select_node(document.nodes(), "root");
  // root and list are found and reused by the second call; only item is made anew, so there is one
  // list with two items.
  ASSERT_EQ(root->children.size(), 1u);
  EXPECT_EQ(root->children.front()->children.size(), 2u);
  // No name is left once the empty components are dropped, so there is nothing to create.
  EXPECT_EQ(create_node(document.nodes(), "//"), nullptr);
  // Unlike select_node, create_node skips empty components: this path means "root/x".
  EXPECT_EQ(create_node(document.nodes(), "root//x/")->name, "x");
  const NodePtr tail = append_child(root, "tail");
  EXPECT_EQ(tail, root->children.back());
}

TEST_F(XmlDocumentTest, AttributesAreAddedOnlyWhenMissing) {
  Document document;
  // The document is empty here, so the call also creates the node app.
  add_attribute(document.nodes(), "app", "language", L"en");
  // The attribute is there already and keeps "en".
  add_attribute(document.nodes(), "app", "language", L"de");
  std::wstring value = L"untouched";
  EXPECT_TRUE(get_attribute(document.nodes(), "app", "language", value));
  EXPECT_EQ(value, L"en");
  value = L"untouched";
  // On failure the output is left as it was, so a caller can put a default into it beforehand.
  EXPECT_FALSE(get_attribute(document.nodes(), "app", "publisher", value));
  EXPECT_FALSE(get_attribute(document.nodes(), "missing", "language", value));
  EXPECT_EQ(value, L"untouched");
  remove_attribute(document.nodes(), "app", "language");
  // Removing from a node that does not exist is allowed and does nothing.
  remove_attribute(document.nodes(), "missing", "language");
  EXPECT_FALSE(get_attribute(document.nodes(), "app", "language", value));
}

// Numbers are read from the front, after blanks, up to the first character that does not belong.
// "2.5e1x" is 2 as an integer, which stops at the point, and 25 as a float, which takes the
// exponent. Integers out of range are held at the limits of int. Only the exact text "true" is
// true.
TEST_F(XmlDocumentTest, AttributeReadersFollowTheirNumberRules) {
  const struct {
    const wchar_t* text;
    int as_int;
    float as_float;
    bool as_bool;
  } cases[] = {
      {L"12", 12, 12.0f, false},
      {L"  -7px", -7, -7.0f, false},
      {L"+3", 3, 3.0f, false},
      {L"2.5e1x", 2, 25.0f, false},
      {L"abc", 0, 0.0f, false},
      {L"", 0, 0.0f, false},
      {L"true", 0, 0.0f, true},
      {L"True", 0, 0.0f, false},
      {L"99999999999", 2147483647, 1e11f, false},
      {L"-99999999999", -2147483647 - 1, -1e11f, false},
  };
  for (const auto& c : cases) {
    const Attribute a("a", c.text);
    EXPECT_EQ(a.as_int(), c.as_int) << a.text().size();
    EXPECT_FLOAT_EQ(a.as_float(), c.as_float);
    EXPECT_EQ(a.as_bool(), c.as_bool);
  }
}

TEST_F(XmlDocumentTest, ReadingKeepsTheLastTextRunAndSkipsWhatIsNotAnElement) {
  Document document =
      Load("<?xml version=\"1.0\"?>\n<!-- note -->\n<root b=\"2\" a=\"1\">first<x/>last</root>");
  // The declaration and the comment leave no nodes, so root is the only one.
  ASSERT_EQ(document.nodes().size(), 1u);
  const NodePtr root = document.nodes().front();
  EXPECT_EQ(root->name, "root");
  // Each text run replaces the one before: "first" is lost when "last" is read after the child.
  EXPECT_EQ(root->text, L"last");
  ASSERT_EQ(root->attributes.size(), 2u);
  // Attributes are ordered by name and not by their place in the file: a comes before b.
  EXPECT_EQ(root->attributes.begin()->first, "a");
  // Without a byte order mark the document counts as being in the code page.
  EXPECT_EQ(document.utf8(), 0);
}

TEST_F(XmlDocumentTest, WritesTheExactText) {
  Document document =
      Load("<root><app b=\"2\" a=\"1\"/><empty/><texts><t>hello</t></texts></root>");
  ASSERT_TRUE(document.save(folder / "out.xml"));
  // Compared byte by byte, since every detail is fixed: CRLF line ends, two blanks per level, one
  // attribute a line in name order, text on a line of its own, and no line end after the last tag.
  EXPECT_EQ(Read("out.xml"),
            "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\r\n"
            "<root>\r\n"
            "  <app\r\n"
            "    a=\"1\"\r\n"
            "    b=\"2\"\r\n"
            "  />\r\n"
            "  <empty/>\r\n"
            "  <texts>\r\n"
            "    <t>\r\n"
            "      hello\r\n"
            "    </t>\r\n"
            "  </texts>\r\n"
            "</root>");
}

TEST_F(XmlDocumentTest, EscapesEveryMarkupCharacterAndTheAmpersandFirst) {
  std::string out;
  // The ampersand has to be replaced before the others, or the '&' of a fresh "&lt;" would be
  // escaped again. A text that already looks like an entity is escaped like any other: "&amp;"
  // becomes "&amp;amp;". A line feed is written as "&cr;".
  write_escaped(out, L"a&b \"q\" <t> it's\nx &amp;", 0);
  EXPECT_EQ(out, "a&amp;b &quot;q&quot; &lt;t&gt; it&apos;s&cr;x &amp;amp;");
  out.clear();
  // With 2 as the last argument nothing is appended.
  write_escaped(out, L"x", 2);
  EXPECT_EQ(out, "");
}

TEST_F(XmlDocumentTest, SavedValuesAndTextsLoadBackTheSame) {
  // Several values look like entities, known or unknown to the reader. They must come back as
  // literal text and not be resolved.
  const std::wstring values[] = {L"a&b",        L"&amp;",  L"&cr;",
                                 L"\"q\"",      L"<t/>",   L"it's",
                                 L"two\nlines", L"&nbsp;", L"\u0410\u0431\u0432"};
  for (const int utf8 : {0, 1}) {
    Document document;
    document.set_utf8(utf8);
    const NodePtr root = create_node(document.nodes(), "root");
    int i = 0;
    // The names are v0, v1 and so on in the order of the array; the check below counts the same
    // way.
    for (const std::wstring& value : values) root->set_attribute("v" + std::to_string(i++), value);
    append_child(root, "text")->text = L"x & <y>";
    ASSERT_TRUE(document.save(folder / "round.xml"));
    Document loaded;
    ASSERT_TRUE(loaded.load(folder / "round.xml"));
    EXPECT_EQ(loaded.utf8(), utf8);
    const NodePtr again = select_node(loaded.nodes(), "root");
    ASSERT_TRUE(again);
    i = 0;
    for (const std::wstring& value : values)
      EXPECT_EQ(again->attribute("v" + std::to_string(i++))->text(), value) << utf8;
    EXPECT_EQ(select_node(loaded.nodes(), "root/text")->text, L"x & <y>");
    // Saving what was loaded gives the same bytes, so repeated saving does not alter a document.
    EXPECT_EQ(loaded.save_text(), document.save_text());
  }
}

TEST_F(XmlDocumentTest, WhatTheReaderCannotTakeBackIsReplacedAndTheFileStillLoads) {
  // Read back from a value and from an element's text in UTF-8 and in the
  // code page; null: the value itself.
  const struct {
    const char* what;
    // A wstring and not a pointer, because one value has a zero character in the middle.
    std::wstring value;
    // A control character comes back unchanged from an attribute, so those entries are null, but
    // in element text it turns into U+FFFD in UTF-8 and '?' in the code page, which cannot hold
    // U+FFFD.
    const wchar_t* value_utf8;
    const wchar_t* value_cp;
    const wchar_t* text_utf8;
    const wchar_t* text_cp;
  } cases[] = {
      {"a control character", L"a\017b", nullptr, nullptr, L"a\uFFFDb", L"a?b"},
      {"a zero character", std::wstring(L"a\0b", 3), nullptr, nullptr, L"a\uFFFDb", L"a?b"},
      {"quoted control characters", L"\"\x01\x1F\"", nullptr, nullptr, L"\"\uFFFD\uFFFD\"",
       L"\"??\""},
      {"blanks", L"a\tb\013c", nullptr, nullptr, L"a b c", L"a b c"},
      {"a carriage return", L"a\r\nb", L"a\nb", L"a\nb", L"a\nb", L"a\nb"},
      {"the end of a CDATA section", L"]]>", nullptr, nullptr, nullptr, nullptr},
      {"a numeric reference", L"&#15;&#x41;", nullptr, nullptr, nullptr, nullptr},
      {"a comment", L"<!-- x -->", nullptr, nullptr, nullptr, nullptr},
      {"both quotes", L"'\"'", nullptr, nullptr, nullptr, nullptr},
      {"a lone surrogate", L"a\xD800z", L"a\uFFFDz", L"a?z", L"a\uFFFDz", L"a?z"},
      {"noncharacters", L"\uFFFE\uFFFF", L"\uFFFD\uFFFD", L"??", L"\uFFFD\uFFFD", L"??"},
      {"beyond Unicode", L"a\x110000", L"a\uFFFD", L"a?", L"a\uFFFD", L"a?"},
      {"the code page's empty byte", L"\x98", nullptr, nullptr, nullptr, nullptr},
      {"outside the code page", L"\u4E2D\u0410", nullptr, L"?\u0410", nullptr, L"?\u0410"},
  };
  for (const int utf8 : {1, 0}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (utf8 ? " in UTF-8" : " in the code page"));
      Document document;
      document.set_utf8(utf8);
      const NodePtr root = create_node(document.nodes(), "root");
      root->set_attribute("v", c.value);
      // The same value goes into an attribute and into an element's text, since the two are read
      // back by different rules.
      append_child(root, "t")->text = c.value;
      ASSERT_TRUE(document.save(folder / "odd.xml"));
      Document loaded;
      ASSERT_TRUE(loaded.load(folder / "odd.xml")) << log_text();
      // The expected result depends on the encoding of this round; a null entry falls back to the
      // value that was saved.
      const wchar_t* value = utf8 ? c.value_utf8 : c.value_cp;
      const wchar_t* text = utf8 ? c.text_utf8 : c.text_cp;
      EXPECT_EQ(select_node(loaded.nodes(), "root")->attribute("v")->text(),
                value ? value : c.value);
      EXPECT_EQ(select_node(loaded.nodes(), "root/t")->text, text ? text : c.value);
      // Saved again, it reads back the same.
      ASSERT_TRUE(loaded.save(folder / "again.xml"));
      Document again;
      ASSERT_TRUE(again.load(folder / "again.xml"));
      // Replacement happens once: after the first save and load the text is stable.
      EXPECT_EQ(again.save_text(), loaded.save_text());
    }
  }
}

TEST_F(XmlDocumentTest, AControlCharacterReadBetweenQuotesInTextIsSavedReadably) {
  // The reader takes the character between the quotes; the writer writes
  // the quotes as entities, so it would stand outside them.
  Document document = Load(std::string("<t>\"\x0F\"</t>"));
  EXPECT_EQ(document.nodes().front()->text, L"\"\x0F\"");
  ASSERT_TRUE(document.save(folder / "out.xml"));
  Document loaded;
  ASSERT_TRUE(loaded.load(folder / "out.xml")) << Read("out.xml");
  // The quotes survive as entities and the character is replaced. It is '?' because a document
  // loaded without a byte order mark is saved in the code page.
  EXPECT_EQ(loaded.nodes().front()->text, L"\"?\"");
}

TEST_F(XmlDocumentTest, EightBitFilesAreReadAsCodePage1251) {
  // In this code page byte C0 is U+0410, E1 is U+0431 and C2 is U+0412. Attributes and text are
  // both converted.
  Document document = Load("<root name=\"\xC0\xE1\">\xC2</root>");
  const NodePtr root = document.nodes().front();
  EXPECT_EQ(root->attribute("name")->text(), L"\u0410\u0431");
  EXPECT_EQ(root->text, L"\u0412");
}

TEST_F(XmlDocumentTest, AByteOrderMarkChoosesUtf8ForReadingAndWriting) {
  Document document = Load("\xEF\xBB\xBF<root v=\"\xD0\x90\"/>");
  EXPECT_EQ(document.utf8(), 1);
  EXPECT_EQ(document.nodes().front()->attribute("v")->text(), L"\u0410");
  // The encoding found on loading is remembered for saving: the mark is written again and the
  // declaration says utf-8.
  EXPECT_EQ(document.save_text(),
            "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n\r\n"
            "<root\r\n"
            "  v=\"\xD0\x90\"\r\n"
            "/>");
}

TEST_F(XmlDocumentTest, AMissingFileGivesFalseAndNoNodes) {
  Document document = Load("<a/>");
  EXPECT_EQ(document.load_error(), "");
  // The document still holds <a/> from the first load; a failed load empties it instead of leaving
  // the old nodes.
  EXPECT_FALSE(document.load(folder / "missing.xml"));
  EXPECT_TRUE(document.nodes().empty());
  EXPECT_EQ(document.load_error(), "it is missing or cannot be opened");
  // An empty name is told apart from a file that cannot be opened, by its own reason.
  EXPECT_FALSE(document.load(""));
  EXPECT_EQ(document.load_error(), "no file is named");
}

TEST_F(XmlDocumentTest, AFileThatDoesNotParseGivesFalseNoNodesAndTheReason) {
  // 300 open elements exceed the depth of 256 that is kept, so the cut lies in a part that is
  // being skipped. The end of the file must be noticed there too.
  std::string cut_deep;  // cut inside elements that are nested too deep to be read
  for (int i = 0; i < 300; ++i) cut_deep += "<a>";
  const struct {
    const char* what;
    std::string text;
    const char* logged;
  } cases[] = {
      {"a mismatched end tag", "<root>\n<a x=\"1\"></b>\n</root>",
       ": line 2: End 'b' Doesn't Match Start 'a'"},
      {"an end tag outside every element", "<root/></root>", ": line 1: Unexpected End"},
      {"a '<' inside a tag", "<root><a <b/></root>", ": line 1: Unexpected '<'"},
      {"a file cut inside a tag", "<root><a x=\"1", ": line 1: Unexpected End of File"},
      {"a file cut inside an element", "<root><a/>", ": the file ends inside an element"},
      {"a file cut inside a left-out element", cut_deep, ": the file ends inside an element"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("broken.xml", c.text);
    // Starts with content, so that empty nodes after the failure show that the old ones were
    // dropped.
    Document document = Load("<kept/>");
    EXPECT_FALSE(document.load(folder / "broken.xml"));
    EXPECT_TRUE(document.nodes().empty());
    // The caller that needs the file names it, with this reason.
    EXPECT_EQ(log_text().find("Cannot read"), std::string::npos) << log_text();
    EXPECT_EQ(document.load_error(), std::string("it does not parse") + c.logged);
    Write("good.xml", "<good/>");
    EXPECT_TRUE(document.load(folder / "good.xml"));
    // A successful load clears the reason of the failed one.
    EXPECT_EQ(document.load_error(), "");
    // The constructor does not report the failure by an exception; the document is simply empty.
    Document constructed(folder / "broken.xml");
    EXPECT_TRUE(constructed.nodes().empty());
  }
}

// A caller that needs a document names it once a run when it is missing or
// does not parse: a line, or the error of the box; an optional one only
// when it is there and does not parse.
TEST_F(XmlDocumentTest, ANeededDocumentIsNamedOnceWhenItDoesNotLoad) {
  const std::string missing = "it is missing";
  // For Need::line a syntax error is worded with the kind of file that was expected. For Need::box
  // the reason is the text of load_error(), as the last case shows.
  const std::string cut = "it cannot be read as a resource list (line 1: Unexpected End of File)";
  const struct {
    const char* what;
    const char* text;  // null: no file
    Need need;
    std::string line;  // the reason the line gives; empty: no line
    std::string error;
  } cases[] = {
      {"there", "<root/>", Need::line, "", ""},
      {"missing", nullptr, Need::line, missing, ""},
      {"cut in a tag", "<root><objects a=\"1", Need::line, cut, ""},
      {"optional and missing", nullptr, Need::optional, "", ""},
      {"optional and cut in a tag", "<root><objects a=\"1", Need::optional, cut, ""},
      {"needed by the game, missing", nullptr, Need::box, "", missing},
      {"needed by the game, cut", "<root><a/>", Need::box, "",
       "it does not parse: the file ends inside an element"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Files already named are remembered across calls. All cases use the same file name, so
    // without the reset only the first failing case would get its line.
    talvo::left_out_testing::reset();
    // The previous case may have left its file, and the missing cases need it gone.
    platform::remove_file((folder / "common.xml").c_str());
    if (c.text) Write("common.xml", c.text);
    // The log keeps growing over the cases; from here on only this case's part is looked at.
    const std::size_t before = log_text().size();
    std::string error;
    // The second round must fail in the same way but add no second line.
    for (int round = 0; round < 2; ++round) {
      Document document;
      try {
        // Only the intact file gives true. With Need::box a failure comes as a ContentError
        // instead of false, so the return value is not compared then.
        EXPECT_EQ(load_needed(document, folder / "common.xml", "resource list", c.need),
                  c.text && std::string(c.text) == "<root/>");
      } catch (const talvo::ContentError& failure) {
        error = failure.reason();
        EXPECT_EQ(failure.file(), folder / "common.xml");
      }
    }
    EXPECT_EQ(error, c.error);
    const std::string logged = log_text().substr(before);
    if (c.line.empty()) {
      EXPECT_EQ(logged.find("is left out"), std::string::npos) << logged;
    } else {
      // '/' binds tighter than '+', so the path is joined before the texts are put around it.
      const std::string line =
          "The resource list \"" + folder / "common.xml" + "\" is left out: " + c.line + "\n";
      EXPECT_NE(logged.find(line), std::string::npos) << logged;
      // The first and the last occurrence are the same place, so the line is there exactly once.
      EXPECT_EQ(logged.find(line), logged.rfind(line)) << "named twice: " << logged;
    }
    EXPECT_EQ(logged.find("KilnWrapper.Xml"), std::string::npos) << logged;
  }
  // Leaves no remembered names behind for tests that run later in the same process.
  talvo::left_out_testing::reset();
}

TEST_F(XmlDocumentTest, FilesComeFromTheArchivesFirst) {
  // The same relative name exists on disk and in the archive with different content, so the
  // attribute tells which one was read.
  Write("xml/levels/a.xml", "<root from=\"disk\"/>");
  kilntest::MountedPak pak(folder / "xml.pak", {{"xml/levels/a.xml", "<root from=\"pak\"/>"}});
  Document document("xml/levels/a.xml");
  ASSERT_EQ(document.nodes().size(), 1u);
  EXPECT_EQ(document.nodes().front()->attribute("from")->text(), L"pak");
}

TEST_F(XmlDocumentTest, SaveCreatesFoldersAndAFailedSaveKeepsTheOldFile) {
  Document document;
  create_node(document.nodes(), "root");
  // Neither new nor new/sub exists before; save makes both.
  ASSERT_TRUE(document.save(folder / "new/sub/doc.xml"));
  EXPECT_TRUE(core_test::exists(folder / "new/sub/doc.xml"));

  Write("old.xml", "<old/>");
  // Saving goes through a file with ".tmp" added to the name. A folder in its place makes that
  // step fail, and the old file must not have been touched by then.
  std::filesystem::create_directories(folder / "old.xml.tmp");
  EXPECT_FALSE(document.save(folder / "old.xml"));
  EXPECT_EQ(Read("old.xml"), "<old/>");
  EXPECT_NE(log_text().find("Cannot save " + folder / "old.xml"), std::string::npos);
  // Removed so that the next failure comes from the write itself and not from the folder.
  std::filesystem::remove(folder / "old.xml.tmp");

  platform::set_write_failure_for_tests(ENOSPC);
  // The result is kept and checked later, so that the simulated full disk is switched off before
  // anything else can write.
  const bool saved = document.save(folder / "old.xml");
  platform::set_write_failure_for_tests(0);
  EXPECT_FALSE(saved);
  EXPECT_EQ(Read("old.xml"), "<old/>");
}

TEST_F(XmlDocumentTest, DeeplyNestedElementsAreLeftOut) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "<a>";
  text += "<deepest/>";
  for (int i = 0; i < 300; ++i) text += "</a>";
  // An element after the deep nest shows that the skipped end tags were still counted: if they
  // were not, it would end up at the wrong level.
  text += "<after/>";
  Document document = Load(text);
  // The reader accepts more than one element at the top level.
  ASSERT_EQ(document.nodes().size(), 2u);
  EXPECT_EQ(document.nodes().back()->name, "after");
  int depth = 0;
  // Follows the first child at each level. Of the 300 nested elements 256 remain, and <deepest/>
  // is not reached.
  for (NodePtr node = document.nodes().front(); node;
       node = node->children.empty() ? nullptr : node->children.front())
    ++depth;
  EXPECT_EQ(depth, 256);
  EXPECT_NE(log_text().find("nested deeper than 256"), std::string::npos);
}

TEST_F(XmlDocumentTest, OverlaysUpdateExistingNodesAndAddNewOnes) {
  Write("base.xml", "<root><app a=\"1\" b=\"2\">old</app><list><item n=\"1\"/></list></root>");
  Write("over.xml",
        "<root><app b=\"3\" c=\"4\">new</app><list><extra/></list><added "
        "x=\"5\"><sub/></added></root>");
  // Overlays are registered under the name of the base file and merged, in order of registration,
  // each time that file is loaded.
  register_overlay(folder / "base.xml", folder / "over.xml");
  // An empty name and a missing file are both accepted and change nothing.
  register_overlay(folder / "base.xml", "");
  register_overlay(folder / "base.xml", folder / "missing.xml");
  Document document(folder / "base.xml");
  ASSERT_EQ(document.nodes().size(), 1u);
  const NodePtr app = select_node(document.nodes(), "root/app");
  // Attributes are merged one by one: a is kept, b replaced and c added, while the text is
  // replaced as a whole.
  EXPECT_EQ(app->attribute("a")->text(), L"1");
  EXPECT_EQ(app->attribute("b")->text(), L"3");
  EXPECT_EQ(app->attribute("c")->text(), L"4");
  EXPECT_EQ(app->text, L"new");
  const NodePtr list = select_node(document.nodes(), "root/list");
  // The overlay's list is merged into the existing one: item stays and extra is appended after it.
  ASSERT_EQ(list->children.size(), 2u);
  EXPECT_EQ(list->children.back()->name, "extra");
  const NodePtr root = document.nodes().front();
  EXPECT_EQ(root->children.size(), 3u);  // app and list once each, then added
  EXPECT_TRUE(select_node(document.nodes(), "root/added/sub"));

  // An overlay that does not parse is left out whole.
  Write("broken_over.xml", "<root><app b=\"9\" d=\"9\">broken</app><list></root>");
  register_overlay(folder / "base.xml", folder / "broken_over.xml");
  Document again(folder / "base.xml");
  // 3 is the first overlay's value: one broken overlay does not keep the others from being
  // applied.
  EXPECT_EQ(select_node(again.nodes(), "root/app")->attribute("b")->text(), L"3");
  EXPECT_EQ(select_node(again.nodes(), "root/app")->attribute("d"), nullptr);
  EXPECT_EQ(select_node(again.nodes(), "root/app")->text, L"new");
  EXPECT_NE(log_text().find("Cannot read " + folder / "broken_over.xml" +
                            ": line 1: End 'root' Doesn't Match Start 'list'"),
            std::string::npos)
      << log_text();

  // Overlays apply to that document only.
  Write("other.xml", "<root/>");
  // Its root has the same name as the base file's, yet nothing is merged in, since overlays go by
  // file and not by node name.
  Document other(folder / "other.xml");
  EXPECT_TRUE(other.nodes().front()->children.empty());
}

}  // namespace

}  // namespace xml_document_test
