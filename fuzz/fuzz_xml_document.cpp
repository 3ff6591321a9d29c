// XML documents: the node tree and the pugixml reader load any file; what
// the node tree saves loads back the same (texts up to runs of blanks, which
// the parser folds), and what the pugixml reader saves loads again; path
// queries and the overlay merges of both models run over what was read.
// The pugixml reader's documents are pugixml's own, its references decoded
// as pugixml decodes them, and it refuses exactly the files in which pugixml
// would end a value at a reference to NUL.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "studio/kiln/PugiXmlNodeReader.h"
#include "studio/kiln/XmlDocument.h"
#include "support/studio/kiln/pugi_references.h"

namespace fuzz_xml_document {
namespace {

namespace xml = talvo::kiln::xml;

// Runs of blanks as one space, none at the ends.
std::wstring Folded(const std::wstring& text)
{
    std::wstring out;
    for (const wchar_t c : text) {
        const bool blank = c == L' ' || (c >= 0x09 && c <= 0x0D);
        if (!blank)
            out += c;
        else if (!out.empty() && out.back() != L' ')
            out += L' ';
    }
    if (!out.empty() && out.back() == L' ')
        out.pop_back();
    return out;
}

bool Same(const xml::NodeList& a, const xml::NodeList& b)
{
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        const xml::Node& x = **i;
        const xml::Node& y = **j;
        if (x.name != y.name || Folded(x.text) != Folded(y.text) || x.attributes.size() != y.attributes.size())
            return false;
        for (auto p = x.attributes.begin(), q = y.attributes.begin(); p != x.attributes.end(); ++p, ++q)
            if (p->first != q->first || p->second.text() != q->second.text())
                return false;
        if (!Same(x.children, y.children))
            return false;
    }
    return true;
}

const char* const kPaths[] = {"root", "root/app", "root/gui/menu", "app", "root/list/item"};

std::string Base()
{
    static const std::string path = [] {
        const std::string text = "<root><app language=\"en\"/><list><item n=\"1\"/></list></root>";
        return fuzz::write_scratch_file("base.xml", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }();
    return path;
}

void NodeTree(const std::string& path)
{
    xml::Document document;
    if (!document.load(path))
        return;
    std::wstring value;
    for (const char* p : kPaths) {
        xml::select_node(document.nodes(), p);
        xml::get_attribute(document.nodes(), p, "language", value);
    }
    // Saved once, everything in it can be written; saved again, it reads
    // back the same.
    xml::Document first;
    const std::string saved = document.save_text();
    const std::string once =
        fuzz::write_scratch_file("once.xml", reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size());
    if (!first.load(once))
        std::abort();
    const std::string resaved = first.save_text();
    const std::string twice =
        fuzz::write_scratch_file("twice.xml", reinterpret_cast<const std::uint8_t*>(resaved.data()), resaved.size());
    xml::Document second;
    if (!second.load(twice) || !Same(first.nodes(), second.nodes()))
        std::abort();
    xml::add_attribute(document.nodes(), "root/app", "language", L"en");
    xml::create_node(document.nodes(), "root/list/item");

    xml::Document merged(Base()); // the input is its overlay
}

void Pugi(const std::string& path)
{
    try {
        xml::PugiXmlNodeReader merged(Base()); // the input is its overlay
    } catch (const std::runtime_error&) {
        std::abort(); // the base parses; a bad overlay is skipped
    }
    std::string saved;
    try {
        xml::PugiXmlNodeReader reader(path);
        std::wstring value;
        for (const char* p : kPaths)
            xml::element_attribute(reader, p, "language", value);
        xml::set_element_attribute(reader, "root/app", "language", L"de");
        xml::create_element_by_xpath(reader, "root/list/item[3]");
        saved = reader.save_text();
    } catch (const std::runtime_error&) {
        return;
    }
    // What it saves loads again.
    const std::string once =
        fuzz::write_scratch_file("pugi_once.xml", reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size());
    try {
        xml::PugiXmlNodeReader again(once);
    } catch (const std::runtime_error&) {
        std::abort();
    }
}

void AgainstPugixml(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const kilntest::ReferenceCheck check = kilntest::check_references_against_pugixml(bytes);
    if (!check.mismatch.empty())
        std::abort();
    pugi::xml_document ours;
    const pugi::xml_parse_result result = xml::parse_xml_bytes(bytes, ours);
    pugi::xml_document theirs;
    const pugi::xml_parse_result pugixml = theirs.load_buffer(data, size);
    if (pugixml.status == pugi::status_ok && check.holds_nul) {
        if (result.status != pugi::status_bad_pcdata || ours.first_child())
            std::abort();
        return;
    }
    if (result.status != pugixml.status || result.offset != pugixml.offset)
        std::abort();
    if (result.status == pugi::status_ok &&
        (result.encoding != pugixml.encoding || kilntest::pugi_text(ours) != kilntest::pugi_text(theirs)))
        std::abort();
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_xml_document)(int*, char***)
{
    fuzz::quiet_log();
    const std::string input = fuzz::scratch_folder() + "/input.xml";
    xml::register_overlay(Base(), input);
    xml::register_pugi_overlay(Base(), input);
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_xml_document)(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzz::write_scratch_file("input.xml", data, size);
    NodeTree(path);
    Pugi(path);
    AgainstPugixml(data, size);
    return 0;
}

} // namespace fuzz_xml_document
