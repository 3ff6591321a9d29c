// The XML pull parser against the reference parser (its form before its
// fast paths): on edge inputs and on many damaged documents, both give the
// same items, the same element contents after every call, the same failure,
// error text and line number.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/xml/XmlParser.h"
#include "support/framework/core/TempFolder.h"
#include "support/framework/core/xml_reference_parser.h"

namespace xml_parser_differential_test {

namespace {

using Kiln::XMLElement;
using xml_reference::Snapshot;

struct Outcome {
    std::vector<std::wstring> calls;
    bool opened = false;
    bool failed = false;
    std::wstring error;
    int line = 0;
};

// What a caller may do to the element between calls.
enum class Meddle { None, EraseFirst, InsertName, MoveOut, TwoElements };

void MeddleWith(XMLElement& e, Meddle meddle)
{
    switch (meddle) {
    case Meddle::EraseFirst:
        if (!e.mAttributes.empty())
            e.mAttributes.erase(e.mAttributes.begin());
        if (!e.mAttributeOrder.empty())
            e.mAttributeOrder.front() = L"changed";
        break;
    case Meddle::InsertName:
        e.mAttributes[L"id"] += L"+";
        e.mAttributes.emplace(L"added", L"1");
        break;
    case Meddle::MoveOut: {
        const auto taken = std::move(e.mAttributes);
        e.mAttributes = {{L"x", L"stale"}};
        break;
    }
    default:
        break;
    }
}

template <class Parser>
Outcome ParseWith(const std::string& path, bool comments, int forced, Meddle meddle = Meddle::None)
{
    Parser parser;
    parser.AllowComments(comments);
    if (forced >= 0)
        parser.ForceEncoding(static_cast<typename Parser::Encoding>(forced));
    Outcome run;
    run.opened = parser.OpenFile(path);
    // One element for the whole document, as the callers use it (or two in
    // turn).
    XMLElement elements[2];
    for (int i = 0; i < 100000; ++i) {
        XMLElement& element = elements[meddle == Meddle::TwoElements ? i % 2 : 0];
        const bool got = parser.NextElement(&element);
        run.calls.push_back(Snapshot(got, element));
        if (!got)
            break;
        MeddleWith(element, meddle);
    }
    run.failed = parser.HasFailed();
    run.error = parser.GetErrorText();
    run.line = parser.GetCurrentLineNum();
    return run;
}

class XmlParserDifferential : public ::testing::Test {
protected:
    // Both parsers agree on the bytes, with comments allowed or not, with
    // the encoding detected and, when asked, forced to each of the three.
    void ExpectSame(const std::string& bytes, const std::string& label, bool everyEncoding = true,
                    Meddle meddle = Meddle::None)
    {
        mTemp.Write("doc.xml", bytes);
        const std::string path = mTemp.Path("doc.xml");
        for (int forced = -1; forced <= (everyEncoding ? 2 : -1); ++forced)
            for (bool comments : {false, true}) {
                const Outcome ours = ParseWith<Kiln::XMLParser>(path, comments, forced, meddle);
                const Outcome reference = ParseWith<xml_reference::ReferenceXmlParser>(path, comments, forced, meddle);
                ASSERT_EQ(ours.opened, reference.opened) << label;
                ASSERT_EQ(ours.calls.size(), reference.calls.size()) << label << " forced " << forced;
                for (std::size_t i = 0; i < ours.calls.size(); ++i)
                    ASSERT_EQ(ours.calls[i], reference.calls[i]) << label << " call " << i << " forced " << forced;
                ASSERT_EQ(ours.failed, reference.failed) << label;
                ASSERT_EQ(ours.error, reference.error) << label;
                ASSERT_EQ(ours.line, reference.line) << label;
            }
    }

    fwtest::TempFolder mTemp;
};

const char* const kEdgeDocuments[] = {
    "",
    "<",
    ">",
    "plain text only",
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root a=\"1\" b='2'>\r\n<c/></root>",
    "<r><a/><b /><c x=\"1\"/><d x=\"1\" /><e x=2/><f x=\"/\"/><g x=/ /><h x=\"a\"/ ></r>",
    "<a path=\"dir/\"><b/></a><c p=dir/></c>",
    "<a bare other=\"x\" other=\"y\" last></a><b = c></b><d x= y></d><e x =y></e>",
    "<a v=\"&amp;lt;\"/><b v=\"&amp;lt;\" /><c>&amp;lt; &unknown; &#60; &</c><d &amp;=\"1\"></d>",
    "<!-- comment --><a><!-- two -- dashes --></a><!--nospace--><b></b>",
    "<!-- never closed",
    "<?target rest of it?><?bare?><? spaced ?><a?b></a?b>",
    "<a>  two \n\n   words\t </a><b>   \n  </b><c>\"quoted\" text</c>",
    "<a><b></a></b>",
    "</a>",
    "<a>\x01</a>",
    "<a x=\"\x01\">t</a>",
    "<a x=\"<>\">t</a>",
    "<a x=\"unterminated></a>",
    "<a\"q\"b></a\"q\"b>",
    "<a><b><c>deep</c></b></a><a></a>",
    "<a>open at the end",
    "\xEF\xBB\xBF<a>utf-8 \xC3\xA9\xE2\x82\xAC \xF0\x9F\x98\x80</a>",
    "\xEF\xBB\xBF<a>bad \x80 lead</a>",
    "\xEF\xBB\xBF<a>short \xC3</a>",
    "\xEF\xBB\xBF<a>overlong \xC0\xAF \xE0\x80\xAF</a>",
    "\xEF\xBB\xBF<a>surrogate \xED\xA0\x80</a>",
    "\xEF\xBB\xBF\xEF\xBB\xBF<a>two marks</a>",
    "<a>single byte \xE9\xFF\x80</a>",
    "<a>\r\n\r\nlines\r\n</a>\r\n<b\r\nx=\"1\"\r\n/>",
    "<a x=\"1\"y=\"2\"z></a>",
    "<a x=\"1\" / ></a>",
    "<a/ >",
    "<a x=\"1\"/ >",
    "<a x=b/c/></a>",
    "<a>&lt;b&gt; &amp;amp; &quot;q&quot; &apos; &nbsp;&cr;</a>",
    "<a>\t</a ><b\t\t></b\t>",
    "<A></a>",
    "<a></a >trailing",
};

TEST_F(XmlParserDifferential, EdgeInputsGiveTheReferenceResults)
{
    for (const char* doc : kEdgeDocuments)
        ExpectSame(doc, doc);
    // The UTF-16 documents with their zero bytes.
    const std::string utf16[] = {
        std::string("\xFF\xFE<\0a\0>\0x\0<\0/\0a\0>\0", 16),
        std::string("\xFE\xFF\0<\0a\0>\0x\0<\0/\0a\0>", 16),
        std::string("\xFF\xFE<\0a\0>\0\x3D\xD8\x00\xDE<\0/\0a\0>\0", 18),
        std::string("\xFF\xFE<\0a\0>\0\x3D\xD8x\0<\0/\0a\0>\0", 18),
        std::string("\xFF\xFE<\0a\0>\0\x00\xDC<\0/\0a\0>\0", 16),
        std::string("\xFF\xFE<\0a\0>\0x", 9),
        std::string("\xFF\xFE\xFF\xFE<\0a\0/\0>\0", 12),
    };
    for (const std::string& doc : utf16)
        ExpectSame(doc, "utf-16");
}

// A manifest-like document longer than the read chunks, whole and damaged
// at many places.
TEST_F(XmlParserDifferential, DamagedDocumentsGiveTheReferenceResults)
{
    std::string doc = "<?xml version=\"1.0\"?>\n<ResourceManifest>\n";
    for (int g = 0; g < 40; ++g) {
        doc += "  <!-- group " + std::to_string(g) + " -->\n  <Resources id=\"g" + std::to_string(g) + "\">\n";
        doc += "    <SetDefaults path=\"images/\" idprefix=\"IMAGE_\"/>\n";
        for (int i = 0; i < 60; ++i)
            doc += "    <Image id=\"o" + std::to_string(i) + "\" path=\"p &amp; q/" + std::to_string(i) +
                   "\" alphaimage=\"x\" a8r8g8b8 />\n";
        doc += "    <Font id=\"F\" path=\"fonts/a.txt\" tags=\"bold, shadow\">text &lt;here&gt;</Font>\n  </Resources>\n";
    }
    doc += "</ResourceManifest>\n";
    ASSERT_GT(doc.size(), std::size_t(1) << 17);
    ExpectSame(doc, "whole", false);

    const char replacements[] = {'<', '>', '/', '"', '=', ' ',    '\n',   '\r',   '&',
                                 ';', '?', '!', '-', 'x', '\x01', '\xC3', '\x80', '\xFF'};
    std::uint32_t seed = 2024;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 40; ++round) {
        std::string damaged = doc.substr(0, 1000 + next() % 3000);
        for (int k = 0; k < 3; ++k) {
            const std::size_t at = next() % damaged.size();
            switch (next() % 3) {
            case 0:
                damaged[at] = replacements[next() % sizeof replacements];
                break;
            case 1:
                damaged.erase(at, 1 + next() % 4);
                break;
            default:
                damaged.insert(at, 1, replacements[next() % sizeof replacements]);
                break;
            }
        }
        ExpectSame(damaged, "round " + std::to_string(round), round % 4 == 0);
    }
}

// Documents on the parser's fast paths: attributes of one item kept for the
// next, synthesised end tags, long runs, entities and line feeds across the
// read chunks, in each encoding.
TEST_F(XmlParserDifferential, FastPathDocumentsGiveTheReferenceResults)
{
    const std::string manyAttributes = [] {
        std::string doc = "<r>";
        for (int n : {15, 16, 17, 40}) {
            doc += "<many";
            for (int i = n; i-- > 0;)
                doc += " a" + std::to_string(i * 7 % n) + "=\"v" + std::to_string(i) + "\"";
            doc += "/>";
        }
        return doc + "</r>";
    }();
    const std::string sets[] = {
        // Attribute sets that grow, shrink, repeat and change between items,
        // with and without end tags between them.
        "<r><a x=\"1\" y=\"2\"/><a y=\"3\" z=\"4\"/><a/><a z=\"5\" x=\"6\" w=\"7\"/><b><c q=\"1\"><d q=\"2\" "
        "r=\"3\"></d></c></b><a x=\"1\" x=\"2\" y=\"3\" x=\"4\"/><a x=\"&amp;\" y=\"&lt;&gt;\"/><a x=\"\" "
        "y=\"\"/></r>",
        manyAttributes,
        // Names of the end tags made for empty tags, plain and not.
        "<r><a.b-c:d_1/><e x=\"1\"/><f\"g h\"/><i\"<\"/></r>",
        "<r><j\">\"/></r>",
        "<r><k x=\"a\nb\" y=\"c\n\nd\"\n z=\"e\"/><l x=\"1\"\r\n/></r>",
        // An end tag made for an empty tag that does not close the open one.
        "<r><a/></b></r>",
    };
    for (const std::string& doc : sets)
        ExpectSame(doc, doc);

    // More sets of names than the parser keeps maps for, recurring, with
    // the caller changing the element between calls.
    std::string recurring = "<r>";
    for (int round = 0; round < 3; ++round)
        for (int set = 0; set < 40; ++set) {
            recurring += "<s id=\"" + std::to_string(set) + "\"";
            for (int bit = 0; bit < 6; ++bit)
                if (set & (1 << bit))
                    recurring += " n" + std::to_string(bit) + "=\"" + std::to_string(round) + "\"";
            recurring += set % 3 == 0 ? "></s>" : "/>";
        }
    recurring += "</r>";
    for (Meddle meddle : {Meddle::None, Meddle::EraseFirst, Meddle::InsertName, Meddle::MoveOut, Meddle::TwoElements})
        ExpectSame(recurring, "recurring sets " + std::to_string(static_cast<int>(meddle)), false, meddle);

    // Runs across the read chunks (256 KB): a long text, a long value, and
    // entities and line feeds at each offset around the chunk's end.
    const std::string longText = "<r><t>" + std::string(270000, 'x') + " y\n z</t><u v=\"" + std::string(270000, 'w') +
                                 "\"/><t>" + std::string(1000, 'q') + "</t></r>";
    ExpectSame(longText, "long text", false);
    for (int shift = 0; shift < 12; ++shift) {
        std::string doc = "<r>";
        while (doc.size() < (std::size_t(1) << 18) - 40 + shift)
            doc += "<e x=\"1\"/>\n";
        doc += "<a v=\"&amp;&lt;\nx&gt;\" w=\"2\">&amp; text &quot;&cr;</a>\n<b/></r>";
        ExpectSame(doc, "chunk edge " + std::to_string(shift), shift % 4 == 0);
    }

    // Each encoding: single bytes above 0x7F in names and values, UTF-8
    // with its mark, and UTF-16 both ways.
    const std::string body = "<r><a x=\"1\" y=\"\xE9\"/><b\xE9 z=\"2\"/><c>t &amp; u</c></r>";
    ExpectSame(body, "single byte");
    ExpectSame("\xEF\xBB\xBF<r><a x=\"\xC3\xA9\" y=\"2\"/><b\xC3\xA9 z=\"2\"/><c x=\"1\"/></r>", "utf-8");
    const auto utf16 = [](const std::string& ascii, bool bigEndian) {
        std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char c : ascii) {
            out += bigEndian ? '\0' : c;
            out += bigEndian ? c : '\0';
        }
        return out;
    };
    const std::string ascii = "<r><a x=\"1\" y=\"2\"/><a y=\"3\"/><b>t &amp; u</b></r>";
    ExpectSame(utf16(ascii, false), "utf-16le");
    ExpectSame(utf16(ascii, true), "utf-16be");
}

// Names and values read many bytes at a time: every length around the
// width of a step, each byte that ends a name or a value at each place in
// it, entities at each place in a value and a text, in each encoding.
TEST_F(XmlParserDifferential, ScannedNamesAndValuesGiveTheReferenceResults)
{
    std::string doc = "<r>";
    for (std::size_t n = 1; n <= 40; ++n) {
        const std::string name =
            std::string("aZ09_.:-zA").substr(0, std::min<std::size_t>(n, 10)) + std::string(n > 10 ? n - 10 : 0, 'n');
        doc += "<" + name + " " + name + "=\"" + std::string(n, 'v') + "\">" + std::string(n, 't') + "</" + name + ">\n";
    }
    doc += "</r>";
    ExpectSame(doc, "lengths");
    ExpectSame("\xEF\xBB\xBF" + doc, "lengths, utf-8", false);

    // Bytes next to the name ranges and those that end a name, each in a
    // document of its own (most of them fail it).
    const char enders[] = {'@', '[', '`', '{', '/', ';', '<', ',', '\x7F', '\x80', '\xE9', '=', ' ', '\t', '>', '"'};
    for (const char ender : enders)
        for (std::size_t at : {0, 1, 7, 8, 15, 16, 17, 24}) {
            const std::string name = std::string(at, 'k') + ender + "m";
            ExpectSame("<r><e " + name + "=\"1\" w=\"2\"/><" + name + " x=\"1\"/></r>", "name " + name, false);
        }
    // Bytes a value takes only on the slow path, at each place.
    const std::string specials[] = {"&amp;", "&lt;", "&bogus;", "&", "\n", "\r\n", "\xE9", "\xC3\xA9", "'", "<", ">"};
    for (const std::string& special : specials)
        for (std::size_t at : {0, 1, 14, 15, 16, 17, 31, 32}) {
            const std::string value = std::string(at, 'q') + special + std::string(20, 'p');
            ExpectSame("<r><v x=\"" + value + "\" y=\"" + special + "\"/><t>" + std::string(at, 'w') + special + " " +
                           std::string(at, 'u') + "</t></r>",
                       "value " + value);
        }
}

// Item starts read straight from the buffer: white space runs of many
// lengths, texts with entities, line feeds and carriage returns, and the
// bytes the character loop takes over (quotes, ">", control characters,
// bytes above 0x7F, the end of the file), also across the read chunk's end.
TEST_F(XmlParserDifferential, ItemStartDocumentsGiveTheReferenceResults)
{
    const std::string docs[] = {
        "<r>  \n\t <a/>\n \x0B\x0C\r\n<b>  one  two\n\nthree \t </b> x &amp; y &lt;z&gt; &cr; &bogus; &amp\n <c/>\r\n</r>",
        "<r>a\"b <c> d\"e  f</r>",
        "<r> \"x\" </r>",
        "<r> t > u</r>",
        "<r> > </r>",
        "<r> t \x01 u</r>",
        "<r>\x02</r>",
        "<r> t\r\nu \xE9\xE8 v\xC3\xA9 w \xE9</r>",
        "<r>\xC3\xA9 x</r>",
        "<r>a\rb \r c\r</r>",
        "\r<r>x</r>",
        "\r\xEF\xBB\xBF<r>x</r>",
        "\xEF\xBB\xBF  <r> \xC3\xA9 </r>",
        "  \n <r>x</r>  \n",
        "\r\n\r\n<r>text",
        "<r>text  \n",
        "<r>   ",
        " x <r/>",
        "x",
        "<r>&amp;</r><s>&lt;&gt;&quot;&apos;&nbsp;&cr;</s>",
        "<r>a</b>",
        "<r></r> <",
        "<r>\n\n<!-- c --> t <?pi x?>\n</r>",
        "<r>\n<!--c--> t</r>",
    };
    for (const std::string& doc : docs)
        ExpectSame(doc, doc);

    for (int shift = 0; shift < 6; ++shift) {
        const std::size_t run = 1 + static_cast<std::size_t>(shift) * 9;
        std::string doc = "<r>";
        while (doc.size() < (std::size_t(1) << 18) - 24 + static_cast<std::size_t>(shift) * 3)
            doc += "<e x=\"1\"/>\n";
        doc += std::string(run, ' ') + "\n<a>" + std::string(run, '\n') + "t &amp;\n u" + std::string(run, '\t') +
               "&lt;v\r\n" + std::string(run, ' ') + "</a>" + std::string(run, '\n') + "w x\n</r>\n";
        ExpectSame(doc, "chunk edge " + std::to_string(shift), shift == 0);
    }
}

} // namespace

} // namespace xml_parser_differential_test
