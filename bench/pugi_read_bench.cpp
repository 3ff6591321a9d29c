// The pugixml reader's parse of a file's bytes (pugixml's own, with the check
// for references to NUL) against pugixml's plain parse of the same bytes, on
// a level-shaped and a manifest-shaped document of the sample's size: as
// the sample writes them (no references), with entities and character
// references in their texts and attributes, and with those and a comment
// among the middle ones of a list holding "&#0;", which pugixml does not
// decode there but which the check must then find the place of; and with references in UTF-16. The ratio is
// the check's cost.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <pugixml.hpp>

#include <string>

#include "peer_support.h"
#include "studio/kiln/PugiXmlNodeReader.h"

namespace {

// About 8 KB: one scene of objects with positions, rectangles, groups,
// action lists and hints.
std::string level_document(bool references, bool nul_in_comment)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n  <scenes>\n    <garden music=\"music/"
                      "theme\" effect=\"fade\">\n      <!-- the garden's objects -->\n      <objects>\n"
                      "        <background object_type=\"image\" position=\"0; 0\" deep_level=\"0\"/>\n";
    for (int i = 0; i < 40; ++i) {
        if (nul_in_comment && i == 20)
            xml += "        <!-- written as &#0; -->\n";
        const std::string n = std::to_string(i);
        const std::string x = std::to_string(i * 37 % 1024), y = std::to_string(i * 53 % 768);
        xml += "        <object_" + n + " object_type=\"" + (i % 3 == 0 ? "item_by_name" : "material") + "\" position=\"" +
               x + "; " + y + "\" deep_level=\"" + std::to_string(i % 20) + "\"";
        if (i % 3 == 0)
            xml += "\n                   group=\"garden_items\" rect=\"" + x + "; " + y + "; 40; 30\"";
        if (i % 4 != 0) {
            xml += "/>\n";
            continue;
        }
        xml += ">\n          <actions actions=\"show_sub_scene; enable_group\">\n"
               "            <show_sub_scene name=\"lit\" effect=\"fade\" time=\"0.5\"/>\n"
               "            <enable_group name=\"garden_items\"/>\n          </actions>\n";
        xml += references ? "          <hint text=\"Look &quot;behind&quot; it&#10;&amp; under\">The &lt;key&gt; &#x2014; " +
                                n + "</hint>\n"
                          : "          <hint text=\"Look behind it and under\">The key, " + n + "</hint>\n";
        xml += "        </object_" + n + ">\n";
    }
    xml += "      </objects>\n    </garden>\n  </scenes>\n</root>\n";
    return xml;
}

// About 8 KB: a resource group of images with options, sounds and a font.
std::string manifest_document(bool references, bool nul_in_comment)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ResourceManifest>\n  <!-- garden -->\n"
                      "  <Resources id=\"garden\">\n    <SetDefaults path=\"images/garden/\" idprefix=\"IMAGE_\"/>\n";
    for (int i = 0; i < 60; ++i) {
        if (nul_in_comment && i == 35)
            xml += "    <!-- written as &#0; -->\n";
        const std::string n = std::to_string(i);
        xml += "    <Image id=\"object_" + n + "\" path=\"object_" + n + "\"";
        if (i % 3 == 0)
            xml += " alphaimage=\"object_" + n + "_alpha\" a8r8g8b8=\"\"";
        if (i % 5 == 0)
            xml += " rows=\"2\" cols=\"" + std::to_string(i % 7 + 1) + "\" anim=\"cycle\" framedelay=\"40\"";
        xml += "/>\n";
    }
    for (int i = 0; i < 10; ++i)
        xml += "    <Sound id=\"SOUND_" + std::to_string(i) + "\" path=\"sounds/s" + std::to_string(i) +
               "\" volume=\"0.8\"/>\n";
    xml += references ? "    <Font id=\"FONT\" path=\"fonts/main &amp; titles.txt\" tags=\"bold&#44; shadow\"/>\n"
                      : "    <Font id=\"FONT\" path=\"fonts/main and titles.txt\" tags=\"bold, shadow\"/>\n";
    xml += "  </Resources>\n</ResourceManifest>\n";
    return xml;
}

void ReadAgainstPugixml(benchmark::State& state, const std::string& bytes)
{
    // Freed memory stays with the process, so page faults do not decide
    // the ratio.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    bench::run_against_peer(state, {[&] {
                                        pugi::xml_document document;
                                        if (!talvo::kiln::xml::parse_xml_bytes(bytes, document))
                                            state.SkipWithError("the document did not parse");
                                        benchmark::DoNotOptimize(document.first_child());
                                    },
                                    [&] {
                                        pugi::xml_document document;
                                        if (!document.load_buffer(bytes.data(), bytes.size()))
                                            state.SkipWithError("the document did not parse");
                                        benchmark::DoNotOptimize(document.first_child());
                                    },
                                    {}});
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
    state.counters["doc_kb"] = double(bytes.size()) / 1e3;
}

// The document in UTF-16 (little-endian, with a byte-order mark).
std::string utf16(const std::string& text)
{
    std::string out = "\xFF\xFE";
    for (const char c : text) {
        out += c;
        out += '\0';
    }
    return out;
}

// Argument: 0 as the sample writes it, 1 with references, 2 with those and
// "&#0;" in a comment, 3 with references in UTF-16.
void BM_PugiReadLevelVsPugixml(benchmark::State& state)
{
    const std::string document = level_document(state.range(0) != 0, state.range(0) == 2);
    ReadAgainstPugixml(state, state.range(0) == 3 ? utf16(document) : document);
}
BENCHMARK(BM_PugiReadLevelVsPugixml)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_PugiReadManifestVsPugixml(benchmark::State& state)
{
    const std::string document = manifest_document(state.range(0) != 0, state.range(0) == 2);
    ReadAgainstPugixml(state, state.range(0) == 3 ? utf16(document) : document);
}
BENCHMARK(BM_PugiReadManifestVsPugixml)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

} // namespace
