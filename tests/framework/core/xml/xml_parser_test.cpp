// The XML pull parser: items, empty tags, entities, errors and encodings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/xml/XmlParser.h"
#include "framework/pak/PakArchiveWriter.h"
#include "support/framework/core/TempFolder.h"
#include "support/framework/pak/pak_fixture.h"

namespace xml_parser_test {

using Kiln::XMLElement;
using Kiln::XMLParser;

namespace {

// Every item of a document as text: "S name [a=1 b=2] @section",
// "E name", "T text", "I target|rest", "C body"; then "FAIL: error (line)"
// when the parser failed.
struct Parsed {
    // A parse that fails still leaves here what was read before the fault, so items may be
    // non-empty while failed is true.
    std::vector<std::wstring> items;
    bool failed = false;
    std::wstring error;
    int line = 0;
};

// Turns one element into one string, so that a whole document compares as a plain list. Names come
// from mAttributeOrder and values from the mAttributes map; a name given twice is therefore
// printed twice, both times with the value the map holds.
std::wstring Describe(const XMLElement& e)
{
    switch (e.mType) {
    case XMLElement::TYPE_START: {
        std::wstring text = L"S " + e.mValue;
        if (!e.mAttributeOrder.empty()) {
            text += L" [";
            for (std::size_t i = 0; i < e.mAttributeOrder.size(); ++i) {
                const std::wstring& name = e.mAttributeOrder[i];
                // The order list and the map must agree: at() throws if a listed name has no value
                // in the map.
                text += (i ? L" " : L"") + name + L"=" + e.mAttributes.at(name);
            }
            text += L"]";
        }
        // Only start tags show their section. In "<r><a/></r>" the child prints as "S a @r", the
        // outer element as "S r".
        if (!e.mSection.empty())
            text += L" @" + e.mSection;
        return text;
    }
    case XMLElement::TYPE_END:
        return L"E " + e.mValue;
    case XMLElement::TYPE_ELEMENT:
        return L"T " + e.mValue;
    case XMLElement::TYPE_INSTRUCTION:
        return L"I " + e.mValue + L"|" + e.mInstruction;
    case XMLElement::TYPE_COMMENT:
        return L"C " + e.mInstruction;
    }
    // Reached only by a type without a case above; the "?" then shows up in the list comparison.
    return L"?";
}

class XmlParserTest : public ::testing::Test {
protected:
    // Every call overwrites the same doc.xml and uses a fresh parser, so no state passes from one
    // document to the next. Bytes come as std::string because UTF-16 documents contain zero bytes.
    Parsed Parse(const std::string& bytes, bool comments = false)
    {
        mTemp.Write("doc.xml", bytes);
        XMLParser parser;
        parser.AllowComments(comments);
        Parsed parsed;
        // EXPECT rather than ASSERT: a fatal gtest assertion needs a function returning void, and
        // this one returns a value.
        EXPECT_TRUE(parser.OpenFile(mTemp.Path("doc.xml")));
        XMLElement element;
        while (parser.NextElement(&element))
            parsed.items.push_back(Describe(element));
        // NextElement gives false at the normal end and on an error alike; only HasFailed tells
        // the two apart, so it is read once the loop is over.
        parsed.failed = parser.HasFailed();
        parsed.error = parser.GetErrorText();
        parsed.line = parser.GetCurrentLineNum();
        return parsed;
    }
    // For documents that must parse. The wide error text is narrowed character by character for
    // the failure message, which is enough for plain ASCII messages.
    std::vector<std::wstring> ItemsOf(const std::string& bytes, bool comments = false)
    {
        const Parsed parsed = Parse(bytes, comments);
        EXPECT_FALSE(parsed.failed) << std::string(parsed.error.begin(), parsed.error.end());
        return parsed.items;
    }

    // gtest builds a new fixture for each test, so files written by one test are not seen by
    // another.
    fwtest::TempFolder mTemp;
};

using Items = std::vector<std::wstring>;

} // namespace

TEST_F(XmlParserTest, ReadsStartEndTextAndInstructions)
{
    // Double quotes are stripped from attribute values but single quotes stay part of them, hence
    // b='2'. An instruction keeps everything after its name, including the leading space, and the
    // line breaks between tags give no items.
    EXPECT_EQ(ItemsOf("<?xml version=\"1.0\"?>\n<root a=\"1\" b='2'>\n  <child x=\"y z\">Hello</child>\n</root>\n"),
              (Items{L"I xml| version=\"1.0\"", L"S root [a=1 b='2']", L"S child [x=y z] @root", L"T Hello", L"E child",
                     L"E root"}));
}

TEST_F(XmlParserTest, TextWhiteSpaceCollapsesAndBlankTextIsSkipped)
{
    // Inner runs of blanks, tabs and line breaks become one space and the ends are trimmed. The
    // input also has two top-level elements, which the parser accepts.
    EXPECT_EQ(ItemsOf("<a>  two \n\n   words\t </a><b>   \n  </b>"),
              (Items{L"S a", L"T two words", L"E a", L"S b", L"E b"}));
}

TEST_F(XmlParserTest, EmptyTagsGiveAStartAndAnEnd)
{
    // Covers each place the closing slash can stand: after the name, after a space, after a quoted
    // value and directly after an unquoted one, where "2/" gives the value 2. In x="/" the quoted
    // slash is data and the second one closes the tag.
    EXPECT_EQ(ItemsOf("<r><a/><b /><c x=\"1\"/><d x=\"1\" /><e x=2/><f x=\"/\"/></r>"),
              (Items{L"S r", L"S a @r", L"E a", L"S b @r", L"E b", L"S c [x=1] @r", L"E c", L"S d [x=1] @r", L"E d",
                     L"S e [x=2] @r", L"E e", L"S f [x=/] @r", L"E f", L"E r"}));
}

TEST_F(XmlParserTest, QuotedSlashAtTheEndOfAValueDoesNotCloseTheTag)
{
    // That b is reported in section a proves that a was still open after its quoted slash.
    EXPECT_EQ(ItemsOf("<a path=\"dir/\"><b/></a>"), (Items{L"S a [path=dir/]", L"S b @a", L"E b", L"E a"}));
}

TEST_F(XmlParserTest, AttributeWithoutValueAndRepeatedAttributes)
{
    // The first "other" also prints y: the order list keeps both occurrences, while the map holds
    // only the later value.
    EXPECT_EQ(ItemsOf("<a bare other=\"x\" other=\"y\" last></a>"), (Items{L"S a [bare= other=y other=y last=]", L"E a"}));
    // Parsed again by hand because the text from Describe cannot show how many entries the map
    // has.
    XMLParser parser;
    mTemp.Write("r.xml", "<a k=\"1\" k=\"2\"/>");
    ASSERT_TRUE(parser.OpenFile(mTemp.Path("r.xml")));
    XMLElement element;
    ASSERT_TRUE(parser.NextElement(&element));
    EXPECT_EQ(element.mAttributes.size(), 1u);
    EXPECT_EQ(element.mAttributes.at(L"k"), L"2");
}

TEST_F(XmlParserTest, EntitiesAreDecodedOnceAndUnknownOnesStayAsWritten)
{
    // The non-breaking space becomes an ordinary space and &cr; a line feed.
    EXPECT_EQ(Kiln::DecodeXmlEntities(L"&lt;&amp;&gt;&quot;&apos;&nbsp;&cr;"), L"<&>\"' \n");
    // The "&" made from "&amp;" is not scanned again together with the "lt;" behind it.
    EXPECT_EQ(Kiln::DecodeXmlEntities(L"&amp;lt;"), L"&lt;");
    EXPECT_EQ(Kiln::DecodeXmlEntities(L"&foo; &#60; &#x3C;"), L"&foo; &#60; &#x3C;");
    // The nearest semicolon after the first "&" belongs to "&lt;". The lone ampersand must stay
    // without swallowing the entity that follows.
    EXPECT_EQ(Kiln::DecodeXmlEntities(L"a & b &lt; c"), L"a & b < c");
    EXPECT_EQ(Kiln::DecodeXmlEntities(L"tail &amp"), L"tail &amp");
    EXPECT_EQ(Kiln::DecodeXmlEntities(L"&;"), L"&;");

    // An empty tag's last value, text and names alike: once.
    EXPECT_EQ(ItemsOf("<a v=\"&amp;lt;\"/><b v=\"&amp;lt;\" /><c>&amp;lt; &unknown;</c>"),
              (Items{L"S a [v=&lt;]", L"E a", L"S b [v=&lt;]", L"E b", L"S c", L"T &lt; &unknown;", L"E c"}));
}

TEST_F(XmlParserTest, CommentsAreReturnedOnlyWhenAllowed)
{
    const std::string doc = "<!-- first -->\n<a><!-- inner\n note --></a>";
    EXPECT_EQ(ItemsOf(doc), (Items{L"S a", L"E a"}));
    // Comment text is not collapsed like element text: the line break and the trailing space stay,
    // and only the white space after "!--" is dropped.
    EXPECT_EQ(ItemsOf(doc, true), (Items{L"C first ", L"S a", L"C inner\n note ", L"E a"}));
    // Without white space after "!--" it is a start tag.
    EXPECT_EQ(ItemsOf("<!--x-->"), (Items{L"S !--x--"}));
}

TEST_F(XmlParserTest, QuotesProtectMarkupInTagsAndStayInText)
{
    // Inside a quoted value "<" and ">" are ordinary characters; in plain text a bare ">" is an
    // error, as the table of failures shows.
    EXPECT_EQ(ItemsOf("<a t=\"1 > 0 <\">say \"hi\"</a>"), (Items{L"S a [t=1 > 0 <]", L"T say \"hi\"", L"E a"}));
}

TEST_F(XmlParserTest, FailuresNameTheFault)
{
    const struct {
        const char* doc;
        const wchar_t* error;
        // The line the parser stands on when it stops, counted from 1: for "<a>\n<b></a>" one line
        // feed has been passed, giving 2.
        int line;
    } cases[] = {
        {"<a>\n<b></a>", L"End 'a' Doesn't Match Start 'b'", 2},
        {"</a>", L"Unexpected End", 1},
        {"<a <b>", L"Unexpected '<'", 1},
        {"<a>x > y</a>", L"Unexpected '>'", 1},
        {"<a>\n\x01</a>", L"Illegal Character", 2},
        {"<a attr=\"1\"", L"Unexpected End of File", 1},
        {"<a>text", L"Unexpected End of File", 1},
    };
    for (const auto& c : cases) {
        const Parsed parsed = Parse(c.doc);
        EXPECT_TRUE(parsed.failed) << c.doc;
        EXPECT_EQ(parsed.error, c.error) << c.doc;
        EXPECT_EQ(parsed.line, c.line) << c.doc;
    }
}

TEST_F(XmlParserTest, OpenElementsAtTheEndAreNoError)
{
    // Input may end between items even with elements open. It is an error only in the middle of
    // one, as with "<a>text" in the table above.
    const Parsed parsed = Parse("<a><b>");
    EXPECT_FALSE(parsed.failed);
    EXPECT_EQ(parsed.items, (Items{L"S a", L"S b @a"}));
}

TEST_F(XmlParserTest, MissingFileFailsWithItsName)
{
    XMLParser parser;
    EXPECT_FALSE(parser.OpenFile("no/such/file.xml"));
    EXPECT_TRUE(parser.HasFailed());
    // The path appears in the error text only; GetFileName stays empty and the line stays 0, since
    // no file was opened.
    EXPECT_EQ(parser.GetErrorText(), L"Unable to open file no/such/file.xml");
    EXPECT_EQ(parser.GetCurrentLineNum(), 0);
    EXPECT_EQ(parser.GetFileName(), "");
    XMLElement element;
    // Reading after a failed open must give false at once, so a caller's loop simply does not run.
    EXPECT_FALSE(parser.NextElement(&element));
}

TEST_F(XmlParserTest, LinesAreCountedAndCarriageReturnsDropped)
{
    // The line break inside the quoted value counts too. After the b tag two line feeds have been
    // passed, so the line is 3, and after "</a>" it is 4.
    mTemp.Write("crlf.xml", "<a>\r\n<b v=\"x\r\ny\"/>\r\n</a>\r\n");
    XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(mTemp.Path("crlf.xml")));
    XMLElement element;
    ASSERT_TRUE(parser.NextElement(&element));
    ASSERT_TRUE(parser.NextElement(&element));
    EXPECT_EQ(element.mAttributes.at(L"v"), L"x\ny");
    EXPECT_EQ(parser.GetCurrentLineNum(), 3);
    ASSERT_TRUE(parser.NextElement(&element)); // </b>
    ASSERT_TRUE(parser.NextElement(&element)); // </a>
    // The line feed behind "</a>" has not been consumed yet; otherwise this would be 5.
    EXPECT_EQ(parser.GetCurrentLineNum(), 4);
    EXPECT_EQ(parser.GetFileName(), mTemp.Path("crlf.xml"));
}

TEST_F(XmlParserTest, EncodingsFollowTheByteOrderMark)
{
    // UTF-8 with a mark; without one every byte is a character.
    EXPECT_EQ(ItemsOf("\xEF\xBB\xBF<a t=\"\xD0\xAF\xE2\x82\xAC\"/>"), (Items{L"S a [t=\u042F\u20AC]", L"E a"}));
    // The same two bytes D0 AF that are one letter behind a UTF-8 mark are two characters here,
    // U+00D0 and U+00AF.
    EXPECT_EQ(ItemsOf("<a t=\"\xD0\xAF\"/>"), (Items{L"S a [t=\u00D0\u00AF]", L"E a"}));

    std::string le("\xFF\xFE", 2);
    std::string be("\xFE\xFF", 2);
    // Writes each character low byte first to one string and high byte first to the other: U+042F
    // becomes 2F 04 and 04 2F. This works only for characters that fit in 16 bits.
    for (wchar_t c : std::wstring(L"<a t=\"\u042F\"/>\r\n")) {
        le += static_cast<char>(c & 0xFF);
        le += static_cast<char>(c >> 8);
        be += static_cast<char>(c >> 8);
        be += static_cast<char>(c & 0xFF);
    }
    EXPECT_EQ(ItemsOf(le), (Items{L"S a [t=\u042F]", L"E a"}));
    EXPECT_EQ(ItemsOf(be), (Items{L"S a [t=\u042F]", L"E a"}));
    // A character whose low byte is a carriage return survives.
    std::string cr("\xFF\xFE<\0a\0>\0\x0D\x04<\0/\0a\0>\0", 18);
    // The bytes 0D 04 form U+040D, so carriage returns have to be dropped after decoding, not byte
    // by byte. The length 18 is spelled out because a literal would otherwise end at its first
    // zero byte.
    EXPECT_EQ(ItemsOf(cr), (Items{L"S a", L"T \u040D", L"E a"}));
}

TEST_F(XmlParserTest, ForcedEncodingSkipsDetection)
{
    mTemp.Write("forced.xml", "<a t=\"\xD0\xAF\"/>");
    XMLParser parser;
    // Set before OpenFile. The document has no mark, and without this call its two bytes would be
    // read as two characters.
    parser.ForceEncoding(XMLParser::ENCODING_UTF8);
    ASSERT_TRUE(parser.OpenFile(mTemp.Path("forced.xml")));
    XMLElement element;
    ASSERT_TRUE(parser.NextElement(&element));
    EXPECT_EQ(element.mAttributes.at(L"t"), L"\u042F");
}

TEST_F(XmlParserTest, SurrogatePairsAndLongUtf8SequencesAreOneCharacter)
{
    // U+1F600 as a UTF-16 pair and as four UTF-8 bytes.
    EXPECT_EQ(ItemsOf(std::string("\xFF\xFE<\0a\0>\0\x3D\xD8\x00\xDE<\0/\0a\0>\0", 20)),
              (Items{L"S a", L"T \U0001F600", L"E a"}));
    // F0 9F 98 80 carries the bits 1F, 18 and 00 hex in its last three bytes, which join to 1F600.
    EXPECT_EQ(ItemsOf("\xEF\xBB\xBF<a>\xF0\x9F\x98\x80</a>"), (Items{L"S a", L"T \U0001F600", L"E a"}));
}

TEST_F(XmlParserTest, BrokenSequencesAreErrors)
{
    const struct {
        // std::string, not a char pointer as in the table of faults above, because the UTF-16
        // cases contain zero bytes.
        std::string doc;
        const wchar_t* error;
    } cases[] = {
        {"\xEF\xBB\xBF<a/>\x80", L"Illegal Character"},                          // stray continuation byte
        {"\xEF\xBB\xBF<a/>\xC1\xBF", L"Illegal Character"},                      // over-long form
        {"\xEF\xBB\xBF<a/>\xED\xA0\x80", L"Illegal Character"},                  // surrogate
        {"\xEF\xBB\xBF<a>x\xE2\x82", L"Unexpected End of File"},                 // cut sequence in an item
        {std::string("\xFF\xFE<\0a\0/\0>\0\x00\xDC", 12), L"Illegal Character"}, // lone low surrogate
        {std::string("\xFF\xFE<\0a\0/\0>\0x", 11), L"Illegal Character"},        // odd last byte
    };
    for (const auto& c : cases) {
        const Parsed parsed = Parse(c.doc);
        EXPECT_TRUE(parsed.failed) << c.doc;
        EXPECT_EQ(parsed.error, c.error) << c.doc;
    }
}

TEST_F(XmlParserTest, ReadsDocumentsFromArchives)
{
    Kiln::PakWriter writer;
    ASSERT_TRUE(writer.AddFile("xml/doc.xml", "<a>\r\n<b/>\r\n</a>"));
    ASSERT_TRUE(writer.Write(mTemp.Path("x.pak")));
    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive(mTemp.Path("x.pak")));
    // Makes the archive reachable for OpenFile, which gets no archive argument. Declared after
    // pak, it is destroyed first, so the published pointer never outlives the archive.
    paktest::SharedPakScope published(&pak);
    XMLParser parser;
    // The entry was added as "xml/doc.xml": the lookup must ignore case and accept either slash.
    ASSERT_TRUE(parser.OpenFile("XML\\DOC.XML"));
    XMLElement element;
    Items items;
    while (parser.NextElement(&element))
        items.push_back(Describe(element));
    EXPECT_FALSE(parser.HasFailed());
    EXPECT_EQ(items, (Items{L"S a", L"S b @a", L"E b", L"E a"}));
    // Two line feeds passed, so line endings count in an archive as they do in a file on disk.
    EXPECT_EQ(parser.GetCurrentLineNum(), 3);
}

} // namespace xml_parser_test
