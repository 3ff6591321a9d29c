// Reading content: every file of a 50 MB pak archive against the same files
// on the disk, and the framework's XML pull parser against pugixml on large
// documents (one of plain items, one shaped like a resource manifest, one
// shaped like a level; the latter two in one run with the ratio), and adding
// many files to the archive writer. The data are generated into a temporary
// folder.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <pugixml.hpp>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/xml/XmlParser.h"
#include "framework/pak/PakArchive.h"
#include "framework/pak/PakArchiveWriter.h"
#include "peer_support.h"

namespace {

// The read benchmarks take kFileCount * kFileSize as the bytes of one iteration, 400 * 131,072 =
// 52,428,800, so their rates hold when the files are read whole.
constexpr int kFileCount = 400;
// Also the size of the read buffers below; a generated file longer than this would not fit them.
constexpr std::size_t kFileSize = 128 * 1024; // 400 x 128 KB = 50 MB
constexpr int kXmlItems = 100000;

// Owns the generated data: the constructor writes and mounts it, the destructor deletes it, and
// between the two the benchmarks only read the paths, names and sizes. Data() holds the single
// instance.
class BenchData {
public:
    // The order matters: the folder must exist before the streams open files in it, and the
    // archive must be written before it is mounted. The two Write functions at the end need
    // mFolder to be set.
    BenchData()
    {
        // Freed memory stays with the process: on a virtual machine where a
        // page fault costs microseconds, a document's fresh pages would
        // otherwise be charged to whichever side allocates them.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        // The settings hold for the whole process from here on. Blocks below 32 MiB come from the
        // heap, and the free top of the heap goes back to the system only when it passes 1 GiB.
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        // The process id keeps two runs at the same time apart; with a shared folder, the first to
        // finish would delete the other's files.
        mFolder = std::filesystem::temp_directory_path() / ("pak_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder / "files");
        Kiln::PakWriter writer;
        // A fixed seed gives the same file contents in each run, so results can be compared
        // between runs.
        std::uint32_t seed = 12345;
        std::string bytes(kFileSize, '\0');
        for (int i = 0; i < kFileCount; ++i) {
            for (char& c : bytes) {
                // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The byte
                // is taken from bits 16 to 23 because the lowest bits repeat after short periods.
                // The first step gives 12345 * 214013 + 2531011 = 2644521496, and shifted right by
                // 16 that is 40352, whose low byte is 160.
                seed = seed * 214013u + 2531011u;
                c = static_cast<char>(seed >> 16);
            }
            // One relative name serves both sides: it is the entry's name in the archive and the
            // file's path under mFolder.
            const std::string name = "files/file" + std::to_string(i) + ".bin";
            mNames.push_back(name);
            // The temporary stream closes at the end of the statement, so the file is complete on
            // the disk. The buffer is then overwritten for the next file while the seed runs on,
            // which makes the contents differ.
            std::ofstream(mFolder / name, std::ios::binary) << bytes;
            writer.AddFile(name, bytes);
        }
        writer.Write((mFolder / "bench.pak").string());
        mPak.MountArchive((mFolder / "bench.pak").string());

        std::ofstream xml(mFolder / "big.xml", std::ios::binary);
        xml << "<?xml version=\"1.0\"?>\n<items>\n";
        for (int i = 0; i < kXmlItems; ++i) {
            // The &amp; in the name makes both parsers decode an entity in each item, and the
            // nested text and the empty element add the other common node kinds.
            xml << "  <item id=\"" << i << "\" name=\"item &amp; " << i << "\" kind=\"k" << (i % 7)
                << "\">\n    <child a=\"1\" b=\"two\">some text for item " << i
                << "</child>\n    <empty flag=\"yes\"/>\n  </item>\n";
        }
        xml << "</items>\n";
        // Closing flushes the stream; file_size below would otherwise miss what is still buffered.
        xml.close();
        mXmlPath = (mFolder / "big.xml").string();
        mXmlSize = static_cast<std::int64_t>(std::filesystem::file_size(mXmlPath));
        WriteManifest();
        WriteLevel();
    }
    ~BenchData()
    {
        // With an error_code, remove_all reports a failure here instead of throwing, and an
        // exception leaving a destructor would end the program. The members, mPak among them, are
        // destroyed after this body.
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }

    std::filesystem::path mFolder;
    // Relative names in the order of creation; the disk benchmarks put mFolder in front of them.
    std::vector<std::string> mNames;
    PakInterface mPak;
    std::string mXmlPath;
    // Signed 64-bit, as are the other sizes, because it is multiplied by the iteration count for
    // the byte rate.
    std::int64_t mXmlSize = 0;
    std::string mManifestPath;
    std::int64_t mManifestSize = 0;
    std::string mLevelPath;
    std::int64_t mLevelSize = 0;

private:
    // About 7 MB of resource groups: defaults, images with options, sounds,
    // fonts, comments between groups.
    void WriteManifest()
    {
        std::ofstream xml(mFolder / "manifest.xml", std::ios::binary);
        // The declared encoding differs from the level's, but the text written is plain ASCII, so
        // the characters are the same in either.
        xml << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<ResourceManifest>\n";
        for (int group = 0; group < kManifestGroups; ++group) {
            xml << "  <!-- group " << group << " -->\n  <Resources id=\"group" << group << "\">\n"
                << "    <SetDefaults path=\"images/level" << group << "/\" idprefix=\"IMAGE_L" << group << "_\"/>\n";
            for (int i = 0; i < kManifestImages; ++i) {
                xml << "    <Image id=\"object_" << i << "\" path=\"object_" << i << "\"";
                // The three option groups overlap. Of 60 images, 20 get the alpha image, 12 the
                // rows and 6 the alpha colour; image 0 gets all three, image 15 the first two and
                // image 1 none. The empty values are intended input too, as an attribute without
                // text.
                if (i % 3 == 0)
                    xml << " alphaimage=\"object_" << i << "_alpha\" a8r8g8b8=\"\"";
                // The column count runs from 1 to 7; image 10 gets 10 % 7 + 1 = 4.
                if (i % 5 == 0)
                    xml << " rows=\"2\" cols=\"" << (i % 7 + 1) << "\" anim=\"cycle\" framedelay=\"40\"";
                if (i % 11 == 0)
                    xml << " alphacolor=\"FF00FF\" minsubdivide=\"\"";
                xml << "/>\n";
            }
            // With 10 sounds in a group, the pan runs from -10 to -1.
            for (int i = 0; i < kManifestSounds; ++i)
                xml << "    <Sound id=\"SOUND_" << group << "_" << i << "\" path=\"sounds/s" << i
                    << "\" volume=\"0.8\" pan=\"" << (i % 21 - 10) << "\"/>\n";
            xml << "    <Font id=\"FONT_" << group << "\" path=\"fonts/main &amp; titles.txt\" image=\"fonts/main.png\""
                << " tags=\"bold, shadow\"/>\n  </Resources>\n";
        }
        xml << "</ResourceManifest>\n";
        // As with the first document, the size is taken only after the stream has been flushed and
        // closed.
        xml.close();
        mManifestPath = (mFolder / "manifest.xml").string();
        mManifestSize = static_cast<std::int64_t>(std::filesystem::file_size(mManifestPath));
    }

    // About 7 MB of scenes: nested objects with positions, rectangles and
    // groups, attributes over several lines, action lists, task
    // dependencies, texts with entities and comments.
    void WriteLevel()
    {
        std::ofstream xml(mFolder / "level.xml", std::ios::binary);
        xml << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n  <scenes>\n";
        for (int scene = 0; scene < kLevelScenes; ++scene) {
            // The scene number is part of the element name, so the closing tag at the end of the
            // loop has to be built from the same number.
            xml << "    <scene_" << scene << " music=\"music/theme" << scene % 5 << "\" effect=\"fade\">\n"
                << "      <!-- objects of scene " << scene << " -->\n      <objects>\n"
                << "        <background object_type=\"image\" position=\"0; 0\" deep_level=\"0\"/>\n";
            for (int i = 0; i < kLevelObjects; ++i) {
                // The factors spread the objects over a 1024 x 768 area without random numbers. In
                // scene 0, object 30 lands at 1110 % 1024 = 86 and 1590 % 768 = 54.
                const int x = (i * 37 + scene) % 1024, y = (i * 53 + scene) % 768;
                xml << "        <object_" << i << " object_type=\"" << (i % 3 == 0 ? "item_by_name" : "material")
                    << "\" position=\"" << x << "; " << y << "\" deep_level=\"" << i % 20 << "\"";
                // The line break inside the tag makes the parsers skip longer white space between
                // attributes. The rectangle starts at the object's position and is 40 wide and 30
                // high.
                if (i % 3 == 0)
                    xml << "\n                   group=\"scene_" << scene << "_items\" rect=\"" << x << "; " << y << "; "
                        << x + 40 << "; " << y + 30 << "\"";
                // One object in four stays open for children and needs its own closing tag; the
                // others close themselves in the else branch.
                if (i % 4 == 0) {
                    xml << ">\n          <actions actions=\"show_sub_scene; enable_group\">\n"
                        << "            <show_sub_scene name=\"lit\" effect=\"fade\" time=\"0.5\"/>\n"
                        << "            <enable_group name=\"scene_" << scene << "_items\"/>\n          </actions>\n";
                    // Multiples of 8 are also multiples of 4, so this is reached for every other
                    // open object. The last is object 88, whose dependencies 89 and 90 still exist
                    // among the 95.
                    if (i % 8 == 0)
                        xml << "          <task dependencies=\"object_" << i + 1 << "; object_" << i + 2 << "\"/>\n";
                    xml << "          <hint>Look behind the &quot;curtain&quot; &amp; under the table " << i
                        << "</hint>\n        </object_" << i << ">\n";
                } else {
                    xml << "/>\n";
                }
            }
            // The exit leads to the next scene and wraps at the end: scene 399 points to scene 0.
            xml << "      </objects>\n      <exits>\n        <exit_left scene=\"scene_" << (scene + 1) % kLevelScenes
                << "\" rect=\"0; 200; 80; 500\" cursor=\"left\"/>\n      </exits>\n    </scene_" << scene << ">\n";
        }
        xml << "  </scenes>\n</root>\n";
        xml.close();
        mLevelPath = (mFolder / "level.xml").string();
        mLevelSize = static_cast<std::int64_t>(std::filesystem::file_size(mLevelPath));
    }

    // These can stand below the functions that use them because member function bodies see the
    // whole class. They set the document sizes: 400 * 95 = 38,000 objects, and 1400 * 60 = 84,000
    // images in the manifest.
    static constexpr int kLevelScenes = 400;
    static constexpr int kLevelObjects = 95;
    static constexpr int kManifestGroups = 1400;
    static constexpr int kManifestImages = 60;
    static constexpr int kManifestSounds = 10;
};

// The data are built on the first call and removed at program exit. Benchmarks call this before
// their timed loop, so generation is not measured, and repeated calls of a benchmark function
// reuse the same data. A run of the writer benchmark alone never builds them.
BenchData& Data()
{
    static BenchData data;
    return data;
}

void BM_PakArchiveReadAll(benchmark::State& state)
{
    BenchData& data = Data();
    std::vector<char> buffer(kFileSize);
    for (auto _ : state) {
        std::size_t total = 0;
        for (const std::string& name : data.mNames) {
            PakFile* file = data.mPak.Open(name.c_str(), "rb");
            // The size is found as in BM_DiskReadAll, by going to the end, asking for the position
            // and going back, so both sides make the same sequence of calls for a file.
            data.mPak.Seek(file, 0, 2);
            const std::int32_t size = data.mPak.Tell(file);
            data.mPak.Seek(file, 0, 0);
            total += data.mPak.Read(buffer.data(), 1, static_cast<std::size_t>(size), file);
            data.mPak.Close(file);
        }
        // The total and the buffer are otherwise unused; this keeps the compiler from dropping the
        // work that fills them.
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * kFileCount * static_cast<std::int64_t>(kFileSize));
}
BENCHMARK(BM_PakArchiveReadAll)->Unit(benchmark::kMillisecond);

void BM_DiskReadAll(benchmark::State& state)
{
    BenchData& data = Data();
    std::vector<char> buffer(kFileSize);
    std::vector<std::string> paths;
    // Full paths are joined before the loop so that string building is not charged to the disk.
    for (const std::string& name : data.mNames)
        paths.push_back((data.mFolder / name).string());
    for (auto _ : state) {
        std::size_t total = 0;
        for (const std::string& path : paths) {
            std::FILE* file = std::fopen(path.c_str(), "rb");
            std::fseek(file, 0, SEEK_END);
            const long size = std::ftell(file);
            std::fseek(file, 0, SEEK_SET);
            total += std::fread(buffer.data(), 1, static_cast<std::size_t>(size), file);
            std::fclose(file);
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * kFileCount * static_cast<std::int64_t>(kFileSize));
}
BENCHMARK(BM_DiskReadAll)->Unit(benchmark::kMillisecond);

// The same disk files through the pak layer's fallback (names in no archive).
void BM_PakLayerDiskFallbackReadAll(benchmark::State& state)
{
    BenchData& data = Data();
    // Nothing is mounted here, so no name can be found in an archive and Open has to go on to the
    // disk.
    PakInterface empty;
    std::vector<char> buffer(kFileSize);
    std::vector<std::string> paths;
    for (const std::string& name : data.mNames)
        paths.push_back((data.mFolder / name).string());
    for (auto _ : state) {
        std::size_t total = 0;
        for (const std::string& path : paths) {
            PakFile* file = empty.Open(path.c_str(), "rb");
            // Asks for a full buffer without looking up the size first, so a file takes three
            // calls here against the six of the two benchmarks above.
            total += empty.Read(buffer.data(), 1, buffer.size(), file);
            empty.Close(file);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * kFileCount * static_cast<std::int64_t>(kFileSize));
}
BENCHMARK(BM_PakLayerDiskFallbackReadAll)->Unit(benchmark::kMillisecond);

// Adding N tiny files to a writer, up to the point before the archive is
// written: the names spread over folders as a game's content is.
void BM_PakWriterAddFiles(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(count));
    // The running number keeps the names distinct while the remainder spreads them over 97
    // folders: 100 becomes data/objects/room_3/item_100.png.
    for (int i = 0; i < count; ++i)
        names.push_back("data/objects/room_" + std::to_string(i % 97) + "/item_" + std::to_string(i) + ".png");
    for (auto _ : state) {
        // A new writer for each iteration, since a reused one would already hold the names. Its
        // construction and destruction are inside the measured time.
        Kiln::PakWriter writer;
        for (const std::string& name : names)
            if (!writer.AddFile(name, "tiny"))
                state.SkipWithError("a name was refused");
        benchmark::DoNotOptimize(writer.GetFileCount());
    }
    // Counted per file, so the two sizes can be compared directly: equal rates mean the cost of
    // adding a file does not grow with their number.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PakWriterAddFiles)->Arg(6533)->Arg(24195)->Unit(benchmark::kMillisecond);

void BM_XmlPullParser(benchmark::State& state)
{
    BenchData& data = Data();
    for (auto _ : state) {
        // Opening the file is part of the measured time, as load_file is for pugixml.
        Kiln::XMLParser parser;
        parser.OpenFile(data.mXmlPath);
        // One element serves the whole document, so its storage can be reused from item to item.
        Kiln::XMLElement element;
        std::size_t items = 0;
        while (parser.NextElement(&element))
            items += element.mAttributes.size() + 1;
        // The loop ends when NextElement returns false; this check tells a parse error from the
        // normal end of the document.
        if (parser.HasFailed())
            state.SkipWithError("the document did not parse");
        benchmark::DoNotOptimize(items);
    }
    state.SetBytesProcessed(state.iterations() * data.mXmlSize);
}
BENCHMARK(BM_XmlPullParser)->Unit(benchmark::kMillisecond);

// Walks the tree depth first and adds one for a node and one for an attribute whose value is not
// empty. An item of the first document gives 10: itself and 3 attributes, the child with 2 and its
// text, the empty element with 1. End tags are not nodes, so the sum need not match the pull
// parser's count.
std::size_t CountNodes(const pugi::xml_node& node)
{
    std::size_t items = 0;
    for (const pugi::xml_node& child : node.children()) {
        items += 1;
        for (const pugi::xml_attribute& attribute : child.attributes())
            items += attribute.value()[0] != 0;
        items += CountNodes(child);
    }
    return items;
}

void BM_Pugixml(benchmark::State& state)
{
    BenchData& data = Data();
    for (auto _ : state) {
        // Declared inside the loop, so building the tree and freeing it are both measured.
        pugi::xml_document document;
        if (!document.load_file(data.mXmlPath.c_str()))
            state.SkipWithError("the document did not parse");
        // The walk makes pugixml visit its items too, as the pull parser's loop does; parsing
        // alone would be less work.
        benchmark::DoNotOptimize(CountNodes(document));
    }
    state.SetBytesProcessed(state.iterations() * data.mXmlSize);
}
BENCHMARK(BM_Pugixml)->Unit(benchmark::kMillisecond);

// Runs inside a callback that has no benchmark state to report to, so failures are thrown. A call
// covers the whole job: a new parser, opening, reading to the end.
std::size_t PullParseCount(const std::string& path)
{
    Kiln::XMLParser parser;
    if (!parser.OpenFile(path))
        throw std::runtime_error("the document did not open");
    Kiln::XMLElement element;
    std::size_t items = 0;
    while (parser.NextElement(&element))
        items += element.mAttributes.size() + 1;
    if (parser.HasFailed())
        throw std::runtime_error("the document did not parse");
    return items;
}

// The document is freed on return, so a call is charged for loading, walking and releasing the
// tree.
std::size_t PugixmlCount(const std::string& path)
{
    pugi::xml_document document;
    if (!document.load_file(path.c_str()))
        throw std::runtime_error("the document did not parse");
    return CountNodes(document);
}

// The manifest-shaped document, the pull parser and pugixml in one run.
void BM_XmlManifestVsPugixml(benchmark::State& state)
{
    BenchData& data = Data();
    // The braces fill PeerRun in order: ours, theirs, untimed. The last is an empty function,
    // which run_against_peer tests for before calling.
    bench::run_against_peer(state, {[&] { benchmark::DoNotOptimize(PullParseCount(data.mManifestPath)); },
                                    [&] { benchmark::DoNotOptimize(PugixmlCount(data.mManifestPath)); },
                                    {}});
    // The byte rate is the pull parser's alone, because the benchmark's clock is paused while
    // pugixml runs.
    state.SetBytesProcessed(state.iterations() * data.mManifestSize);
    state.counters["doc_mb"] = double(data.mManifestSize) / 1e6;
}
BENCHMARK(BM_XmlManifestVsPugixml)->Unit(benchmark::kMillisecond);

// The level-shaped document, the pull parser and pugixml in one run.
void BM_XmlLevelVsPugixml(benchmark::State& state)
{
    BenchData& data = Data();
    bench::run_against_peer(state, {[&] { benchmark::DoNotOptimize(PullParseCount(data.mLevelPath)); },
                                    [&] { benchmark::DoNotOptimize(PugixmlCount(data.mLevelPath)); },
                                    {}});
    state.SetBytesProcessed(state.iterations() * data.mLevelSize);
    state.counters["doc_mb"] = double(data.mLevelSize) / 1e6;
}
BENCHMARK(BM_XmlLevelVsPugixml)->Unit(benchmark::kMillisecond);

// The floor the pull parser's interface sets: the items of a document, read
// beforehand, only filled into an element one by one as the parser hands
// them out (section, value, attribute map and order, storage reused from
// item to item), against pugixml reading the whole document.
struct FloorItem {
    std::int32_t type;
    std::string value;
    std::vector<std::pair<std::string, std::string>> attributes;
};

// Flattens the tree into the sequence a pull parser would hand out: <hint>a</hint> becomes a
// start, a text and an end item. An element without content still gives a start and an end.
void CollectItems(const pugi::xml_node& node, std::vector<FloorItem>& items)
{
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_pcdata) {
            items.push_back({Kiln::XMLElement::TYPE_ELEMENT, child.value(), {}});
            continue;
        }
        // Other node kinds, such as comments, produce no item.
        if (child.type() != pugi::node_element)
            continue;
        FloorItem start{Kiln::XMLElement::TYPE_START, child.name(), {}};
        for (const pugi::xml_attribute& attribute : child.attributes())
            start.attributes.emplace_back(attribute.name(), attribute.value());
        // The start must be stored before the recursion, which appends the children to the same
        // vector. After the move the end item takes its name from the node again.
        items.push_back(std::move(start));
        CollectItems(child, items);
        items.push_back({Kiln::XMLElement::TYPE_END, child.name(), {}});
    }
}

// Turns one byte into one wide character without decoding UTF-8. The cast through unsigned char
// keeps bytes from 0x80 up positive: 0xE9 becomes 233. Resizing keeps the string's storage when it
// is large enough.
void Widen(std::wstring& to, const std::string& from)
{
    to.resize(from.size());
    for (std::size_t i = 0; i < from.size(); ++i)
        to[i] = static_cast<wchar_t>(static_cast<unsigned char>(from[i]));
}

std::size_t FillInterface(const std::vector<FloorItem>& items)
{
    Kiln::XMLElement e;
    std::wstring section;
    // Map nodes taken out of the last element wait here with their strings, so later attributes
    // can do without new allocations.
    std::vector<std::map<std::wstring, std::wstring>::node_type> free;
    std::size_t count = 0;
    for (const FloorItem& item : items) {
        e.mType = item.type;
        // Copied before the path is updated below, so a start item carries the path of its parent
        // and an end item the path including itself. For <root><scenes> the start of scenes has
        // the section "root", its end "root/scenes".
        e.mSection = section;
        Widen(e.mValue, item.value);
        e.mInstruction.clear();
        // Extracting moves the nodes to the pool, where clear() would free them.
        while (!e.mAttributes.empty())
            free.push_back(e.mAttributes.extract(e.mAttributes.begin()));
        e.mAttributeOrder.resize(item.attributes.size());
        for (std::size_t i = 0; i < item.attributes.size(); ++i) {
            Widen(e.mAttributeOrder[i], item.attributes[i].first);
            // With an empty pool this is a default node handle, which reports empty and leads to
            // the branch that allocates a new entry.
            auto node = free.empty() ? decltype(free)::value_type() : std::move(free.back());
            if (node.empty()) {
                e.mAttributes.emplace(e.mAttributeOrder[i], std::wstring());
                Widen(e.mAttributes[e.mAttributeOrder[i]], item.attributes[i].second);
                continue;
            }
            free.pop_back();
            // A key may be changed only while its node is outside a map, so both strings are
            // filled before the insertion.
            node.key() = e.mAttributeOrder[i];
            Widen(node.mapped(), item.attributes[i].second);
            e.mAttributes.insert(std::move(node));
        }
        if (item.type == Kiln::XMLElement::TYPE_START) {
            if (!section.empty())
                section += L'/';
            section += e.mValue;
        } else if (item.type == Kiln::XMLElement::TYPE_END) {
            // Cuts the last name off the path: "root/scenes" becomes "root", and a path without a
            // slash, the outermost element, becomes empty.
            const std::size_t slash = section.rfind(L'/');
            section.resize(slash == std::wstring::npos ? 0 : slash);
        }
        // The same sum as in PullParseCount, which also keeps the filled element in use.
        count += e.mAttributes.size() + 1;
    }
    return count;
}

void XmlInterfaceFloor(benchmark::State& state, const std::string& path, std::int64_t size)
{
    std::vector<FloorItem> items;
    {
        // The inner block frees this document before the measurement starts; only the copied items
        // remain.
        pugi::xml_document document;
        if (!document.load_file(path.c_str()))
            throw std::runtime_error("the document did not parse");
        CollectItems(document, items);
    }
    // The ratio sets the bare filling of elements against pugixml's loading, walking and freeing,
    // so a pull parser with this interface can hardly get below it.
    bench::run_against_peer(state, {[&] { benchmark::DoNotOptimize(FillInterface(items)); },
                                    [&] { benchmark::DoNotOptimize(PugixmlCount(path)); },
                                    {}});
    state.SetBytesProcessed(state.iterations() * size);
}

void BM_XmlManifestInterfaceFloor(benchmark::State& state)
{
    // The first Data() call may generate everything; that happens before the state's loop starts.
    XmlInterfaceFloor(state, Data().mManifestPath, Data().mManifestSize);
}
BENCHMARK(BM_XmlManifestInterfaceFloor)->Unit(benchmark::kMillisecond);

void BM_XmlLevelInterfaceFloor(benchmark::State& state) { XmlInterfaceFloor(state, Data().mLevelPath, Data().mLevelSize); }
BENCHMARK(BM_XmlLevelInterfaceFloor)->Unit(benchmark::kMillisecond);

} // namespace
