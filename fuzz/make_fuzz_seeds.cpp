// Writes the seed corpora of the fuzz targets, one folder per target under
// the folder given, with the project's own writers where a format has one.
//
//   make_fuzz_seeds OUTPUT_FOLDER

#include <vorbis/vorbisenc.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "A3dFixtureWriter.h"
#include "a3d_fuzz_inputs.h"
#include "container_records_support.h"
#include "dialog_records_support.h"
#include "framework/core/demo/DemoCommand.h"
#include "framework/core/demo/DemoFile.h"
#include "framework/core/sound/DSoundManager.h"
#include "framework/core/sound/FModMusicInterface.h"
#include "framework/core/sound/SoundFiles.h"
#include "framework/core/util/Buffer.h"
#include "framework/core/util/Paths.h"
#include "framework/pak/PakArchive.h"
#include "framework/pak/PakArchiveWriter.h"
#include "fuzz_versions.h"
#include "game/engine/interface/DiaryGameObject.h"
#include "game/engine/interface/InfoGameObject.h"
#include "game/engine/interface/InventoryItemTaskGameObject.h"
#include "game/engine/interface/SceneExitsShineGameObject.h"
#include "game/engine/interface/TasksGameObject.h"
#include "game/engine/session/GuideUnlockedScenesProfileObject.h"
#include "game/engine/session/SavedGames.h"
#include "game/engine/session/TutorialProfileObject.h"
#include "game/logic/FileLayout.h"
#include "game/logic/Users.h"
#include "game/world/common/GameDifficultRules.h"
#include "game/world/objects/PhantomOwnerSceneObject.h"
#include "game/world/services/SoundsSceneObject.h"
#include "grm_support.h"
#include "inventory_records_support.h"
#include "journal_records_support.h"
#include "lua_game_scripts_fixture.h"
#include "mini_game_records_support.h"
#include "object_graph.h"
#include "pipes_board_support.h"
#include "platform/audio/output.h"
#include "platform/win/win_registry.h"
#include "profile_support.h"
#include "saved_game_support.h"
#include "scene_body_support.h"
#include "scripting/bindings/CoreBindings.h"
#include "scripting/bindings/LuaSerializers.h"
#include "scripting/host/LuaHost.h"
#include "scripting/wrappers/LuaGameScripts.h"
#include "star_sky_support.h"
#include "studio/a3d/TextureControllers.h"
#include "studio/kiln/NamedProperties.h"
#include "studio/kiln/PositionsPath.h"
#include "studio/kiln/PugiXmlNodeReader.h"
#include "studio/kiln/WebStatistics.h"
#include "studio/kiln/XmlDocument.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "talvo/io/Registry.h"
#include "talvo/io/Stream.h"
#include "task_list_records_support.h"

namespace {

namespace fs = std::filesystem;

// Holds the output folder of one fuzz target and numbers the files written into it: seed-0, seed-1
// and so on. The plain constructor starts a corpus afresh and the Append one continues it, so
// within one run a target may be opened plainly once, and further writers for it have to pass
// Append and run later.
class Seeds {
public:
    Seeds(const fs::path& root, const std::string& target) : mFolder(root / target)
    {
        // Deletes what an earlier run left, so a seed that is no longer generated does not linger
        // in the corpus. For the same reason, a second plain construction for the same target
        // would erase the seeds of the first.
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
    }
    // Adds to the seeds written earlier for the target.
    struct Append {};
    Seeds(const fs::path& root, const std::string& target, Append) : mFolder(root / target)
    {
        fs::create_directories(mFolder);
        // Takes the number of entries as the next free number, which works because the seeds are
        // numbered without gaps from 0. With seed-0 and seed-1 present the next file is seed-2.
        // Removing a seed by hand between the two writers would make a later number collide with a
        // file that is there.
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(mFolder))
            ++mCount;
    }
    // Writes the bytes exactly as given, zero bytes included, to the next numbered file. An empty
    // string is a valid seed and gives an empty file.
    void Add(const std::string& bytes)
    {
        // Binary mode keeps line feeds from being translated on platforms that do so, which would
        // corrupt the binary formats. The counter moves on even if the open fails, but then the
        // exception below ends the run.
        std::ofstream out(mFolder / ("seed-" + std::to_string(mCount++)), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A failed open also leaves the stream in a failed state, so this one test covers both the
        // open and the write.
        if (!out)
            throw std::runtime_error("cannot write a seed in " + mFolder.string());
    }
    void Add(const std::vector<std::uint8_t>& bytes) { Add(std::string(bytes.begin(), bytes.end())); }

private:
    fs::path mFolder;
    int mCount = 0;
};

// The bytes of a literal that may hold zero bytes.
template <std::size_t N>
std::string Raw(const char (&text)[N])
{
    // N counts the terminating zero that the language adds, hence N - 1. For "\0\0" N is 3 and the
    // result holds two zero bytes, where a string built from the bare pointer would stop at the
    // first one and be empty.
    return std::string(text, N - 1);
}

// The fuzz target takes archives before scrambling.
std::string Unscrambled(std::string bytes)
{
    // XOR with one fixed key is its own inverse, so running the writer's scrambled output through
    // the same key again gives the plain bytes. The cast to an unsigned byte keeps the sign of
    // char out of the calculation.
    for (char& c : bytes)
        c = static_cast<char>(static_cast<std::uint8_t>(c) ^ kPakDefaultKey);
    return bytes;
}

// Produces three archives: one without files, one with ordinary and awkward contents, and one put
// together by hand. The first two pass through Unscrambled because the writer scrambles its
// output; the third is plain from the start.
void PakSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_pak");
    Kiln::PakWriter empty;
    std::string bytes;
    if (!empty.Build(bytes))
        throw std::runtime_error(empty.GetError());
    seeds.Add(Unscrambled(bytes));

    Kiln::PakWriter writer;
    writer.AddFile("properties/resources.xml", "<ResourceManifest/>\r\nline two\r\n", {0x12345678, 0x01D00000});
    // Raw is needed here and for the UTF-16 text below because both contents hold zero bytes, at
    // which a plain literal would be cut short.
    writer.AddFile("images/a.png", Raw("\x89PNG\r\n\x1A\n\0\0\0\rIHDR"));
    writer.AddFile("sounds/click.ogg", "");
    writer.AddFile("text/utf16.txt", Raw("\xFF\xFEh\0i\0\r\0\n\0"));
    if (!writer.Build(bytes))
        throw std::runtime_error(writer.GetError());
    seeds.Add(Unscrambled(bytes));

    // Twins, as another tool may write them: one name twice, and again in
    // another case (the writer refuses both).
    std::string twins = Raw("\xC0\x4A\xC0\xBA\0\0\0\0");
    // Builds the records by hand. Each is a zero byte, the name's length, the name, and 12 bytes
    // that start with the number 2. For "b.txt" that makes 1 + 1 + 5 + 12 = 19 bytes. The length
    // is stored in a single byte, so a name added here has to stay below 256 characters.
    for (const std::string name : {"data\\a.txt", "DATA\\A.TXT", "b.txt", "data\\a.txt"}) {
        twins += '\0';
        twins += static_cast<char>(name.size());
        twins += name;
        twins += Raw("\x02\0\0\0\0\0\0\0\0\0\0\0");
    }
    // The 0x80 byte stands where another record would have its leading zero, and the contents
    // follow. They are two bytes per record in the order of the list: a1, A2, b3, a4. Adding a
    // name to the loop means adding two bytes here, since each record states a length of 2.
    twins += '\x80';
    twins += "a1A2b3a4";
    seeds.Add(twins);
}

// Archives holding trees of global inventory item pictures.
void InventoryChapterSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_inventory_chapters");
    // The first tree mixes letter case in folders and extensions, names with a leading dot, a name
    // with two dots and a picture that is not a .png. The second has a deep path, a name without
    // extension and a file outside the inventory folder.
    const std::vector<std::vector<std::string>> trees = {
        {"data/gui/inventory/box.png", "data/gui/inventory/Chapter1/Key.PNG", "data/gui/inventory/ch1/Extra/Lamp.png",
         "data/gui/inventory/ch1/archive.tar.png", "data/gui/inventory/.hidden.png", "data/gui/inventory/.secret/ring.png",
         "data/gui/inventory/ch2/box.jpg"},
        {"data/gui/inventory/a/b/c/d/e/f/g/deep.png", "data/gui/inventory/noext", "data/gui/other/coin.png"},
    };
    // Each tree gets a writer of its own, so the second archive does not contain the names of the
    // first. The files are added empty: what differs between these seeds is the names.
    for (const auto& tree : trees) {
        Kiln::PakWriter writer;
        for (const std::string& name : tree)
            writer.AddFile(name, "");
        std::string bytes;
        if (!writer.Build(bytes))
            throw std::runtime_error(writer.GetError());
        seeds.Add(Unscrambled(bytes));
    }
}

// Condition lists with the parameters of their items, one "item<TAB>key<TAB>
// value" line each, as the conditions target reads them.
void ConditionSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_conditions");
    // The first string of each input is the condition list and the others are parameter lines. The
    // values include awkward ones: a negative count, "nan" as a percentage, a hexadecimal float,
    // and an empty name between two semicolons. The sixth input gives parameters to "else_actions"
    // and "random", which its own list does not contain.
    const std::vector<std::vector<std::string>> inputs = {
        {"have_marks; have_not_global_marks_2; circle_taked; circle_base_taked", "have_marks\tkeys\ta; b",
         "have_not_global_marks_2\tkeys\tmet;x", "circle_taked\tname\tc1", "circle_base_taked\tname\twell"},
        {"item_in_task; task_active; task_complete; item_in_inventory; items_in_inventory_slot", "item_in_task\tname\tcup",
         "task_active\tname\tfind", "task_complete\tcomplete\tfalse", "item_in_inventory\tname\tgem;;key",
         "items_in_inventory_slot\tslot_name\tgems", "items_in_inventory_slot\tcount\t-1",
         "items_in_inventory_slot\ttype\t<="},
        {"inventory_item_can_take; item_in_hand; group_collected; object_visible; object_state_3",
         "inventory_item_can_take\tname\tapple", "item_in_hand\tname\tkey", "group_collected\tname\ttools",
         "object_visible\tname\tvase; cup", "object_visible\tcheck_in_container\ttrue", "object_state_3\tobject_name\ttorch",
         "object_state_3\tstate_name\topen"},
        {"objects_crossing; items_by_name_collected; blink_enabled; skipable_block_entered; hint_battery_full",
         "objects_crossing\tobject_name_1\ttorch", "objects_crossing\tobject_name_2\trope",
         "items_by_name_collected\tgroup\tfruit", "items_by_name_collected\titems_count\t2",
         "blink_enabled\tblink_name\ttorch", "skipable_block_entered\tblock_name\tintro", "hint_battery_full\tfull\tfalse"},
        {"random; lua_function_1; lua_function_2; lua_function_3; current_scene; survey_mode", "random\tpercent\tnan",
         "lua_function_1\tname\tyes", "lua_function_2\tname\tnumber", "lua_function_3\tname\traises"},
        {"change_scene_fast; true; hvae_marks; false", "else_actions\tactions\tchange_scene_1; show_object",
         "random\tpercent\t0x1p-1"},
        {""},
    };
    for (const auto& lines : inputs) {
        std::string text;
        // Puts a line feed between the lines but not after the last one. The input that consists
        // of one empty string therefore becomes an empty seed, not a lone line feed.
        for (std::size_t i = 0; i < lines.size(); ++i)
            text += (i == 0 ? "" : "\n") + lines[i];
        seeds.Add(text);
    }
}

// Cursor names behind a point and a screen size, as the text cursor target
// reads them.
void TextCursorSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_text_cursor");
    // The cursor texts go from a plain name through "text(...)" with one to four parts, with and
    // without spaces or a tab around them. The last input has a zero width, a negative height and
    // a point far outside the screen.
    const struct {
        float x, y;
        std::int32_t width, height;
        const char* cursor;
    } inputs[] = {
        {100, 100, 800, 600, "exit_left"},
        {400, 500, 800, 600, "text(default, kitchen, exit_up)"},
        {250, 250, 1024, 768, "text( inventory ,\tlamp , normal )"},
        {774, 300, 1024, 768, "text(default, take)"},
        {10, 20, 100, 100, "text(a, b, c, d) and (e, f)"},
        {-1, 1e9f, 0, -5, "mytext(only)"},
    };
    for (const auto& input : inputs) {
        // Lays out a 16-byte header of four 4-byte fields: x at 0, y at 4, width at 8 and height
        // at 12, in the byte order of the machine that runs the tool. memcpy copies the bit
        // patterns of the floats unchanged.
        std::string bytes(16, '\0');
        std::memcpy(bytes.data(), &input.x, 4);
        std::memcpy(bytes.data() + 4, &input.y, 4);
        std::memcpy(bytes.data() + 8, &input.width, 4);
        std::memcpy(bytes.data() + 12, &input.height, 4);
        // The cursor name follows without a terminator, so its length is whatever remains after
        // the header. "exit_left" gives a seed of 16 + 9 = 25 bytes.
        seeds.Add(bytes + input.cursor);
    }
}

// Used by both XmlSeeds and ManifestSeeds, so an edit here changes both corpora. It combines
// defaults for path and id prefix, flags given as empty attributes, and a second group that sets
// the defaults to empty strings again.
const char* const kManifest =
    "<?xml version=\"1.0\"?>\n"
    "<ResourceManifest>\n"
    "  <Resources id=\"Init\">\n"
    "    <SetDefaults path=\"images\\\" idprefix=\"IMAGE_\"/>\n"
    "    <Image path=\"a.png\" rows=\"2\" cols=\"3\" anim=\"loop\" framedelay=\"50\" perframedelay=\"1,2,3\"/>\n"
    "    <Image path=\"!program\" id=\"LOGO\"/>\n"
    "    <Image path=\"b.png\" alphaimage=\"b_.png\" alphacolor=\"FF00FF\" nopal=\"\" a8r8g8b8=\"\"/>\n"
    "    <Sound path=\"sounds/click\" volume=\"0.5\" pan=\"-20\"/>\n"
    "    <Font path=\"!sys:Arial\" id=\"SYS\" size=\"9\" bold=\"\" italic=\"\" underline=\"\"/>\n"
    "    <Font path=\"fonts/f.txt\" image=\"fonts/f.png\" tags=\"one, two\"/>\n"
    "    <Font path=\"fonts/missing.txt\"/>\n"
    "  </Resources>\n"
    "  <Resources id=\"Level1\">\n"
    "    <SetDefaults path=\"\" idprefix=\"\"/>\n"
    "    <Image path=\"missing.png\" anim=\"pingpong\"/>\n"
    "    <Sound path=\"s\"/>\n"
    "  </Resources>\n"
    "</ResourceManifest>\n";

void XmlSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_xml");
    seeds.Add(kManifest);
    // Covers a comment, a processing instruction, an empty element, nesting and both kinds of
    // attribute quotes. Of the entities, &amp;, &lt;, &gt; and &quot; are predefined in XML, while
    // &nbsp; and &cr; are not.
    seeds.Add("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- a comment -->\n"
              "<root a=\"1\" b='two &amp; &lt;3&gt;'>\n  text &quot;x&quot; &nbsp;&cr;\n"
              "  <empty/>\n  <?target rest of it?>\n  <deep><deeper x=\"y\">t</deeper></deep>\n</root>\n");
    // This document and the next two begin with the byte order marks of UTF-8, UTF-16
    // little-endian and UTF-16 big-endian, so that a reader has to pick the encoding from the
    // first bytes.
    seeds.Add("\xEF\xBB\xBF<a>\xD0\xB6\xD0\xB8\xD0\xB2</a>");
    // The letter's low byte is written \x36 although it equals the character '6'. Typed as '6'
    // right after \0 it would be read as part of the octal escape \06, and the two bytes would
    // merge into one.
    seeds.Add(Raw("\xFF\xFE<\0a\0>\0\x36\x04<\0/\0a\0>\0"));
    seeds.Add(Raw("\xFE\xFF\0<\0a\0/\0>"));
    // Not well-formed: <b> is still open when </a> arrives, which leads a parser into its error
    // path.
    seeds.Add("<a><b></a>");
}

void ManifestSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_manifest");
    seeds.Add(kManifest);
    // Repeats one picture path within a group, and uses two group ids, "g" and "G", that differ in
    // letter case alone.
    seeds.Add("<ResourceManifest><Resources id=\"g\"><Image path=\"a.png\"/><Image path=\"a.png\"/>"
              "</Resources><Resources id=\"G\"><Font path=\"f.txt\" image=\"f.png\"/></Resources>"
              "</ResourceManifest>");
}

// Writes one sample graph in the current stream form and in the legacy form, then a root with
// nothing in it. Each stream gets a buffer of its own, so no state of one stream reaches the next
// seed.
void ObjectStreamSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_object_stream");
    const std::shared_ptr<fuzz::Root> graph = fuzz::sample_graph();
    // A plain pointer into the graph without a share in its ownership. It is valid as long as the
    // leaf stays in its branch, so the writes that use it have to come before the clearing at the
    // end of the function.
    const fuzz::Leaf* marked = graph->branches[0]->leaves[0].get();
    {
        std::stringbuf buffer(std::ios::out | std::ios::binary);
        talvo::io::OStream out(&buffer, nullptr);
        fuzz::write_graph(out, graph, marked, true);
        seeds.Add(buffer.str());
    }
    {
        // A legacy stream: no header, no body lengths, the old name records.
        std::stringbuf buffer(std::ios::out | std::ios::binary);
        // Declared before the stream that receives its address. Locals are destroyed in reverse
        // order, so the registry outlives the stream.
        talvo::io::Registry1 legacy;
        talvo::io::OStream out(&buffer, &legacy);
        out.set_flags(0);
        fuzz::write_graph(out, graph, marked, false);
        seeds.Add(buffer.str());
    }
    {
        std::stringbuf buffer(std::ios::out | std::ios::binary);
        talvo::io::OStream out(&buffer, nullptr);
        // A root without content and without a marked leaf, passed as a null pointer, gives the
        // smallest input in the current form.
        fuzz::write_graph(out, std::make_shared<fuzz::Root>(), nullptr, true);
        seeds.Add(buffer.str());
    }
    for (auto& branch : graph->branches)
        branch->leaves.clear(); // the leaves' weak links back keep nothing alive
}

// Makes a command with its code and form set and the remaining fields at their defaults; the
// caller fills in what the kind needs. The short flag is not derived from the code, so it has to
// be passed as true for the DemoShort... codes, as DemoSeeds does.
Kiln::DemoCommand Command(int code, bool isShort = false)
{
    Kiln::DemoCommand c;
    c.isShort = isShort;
    c.code = code;
    return c;
}

// Produces two demo files: one with a filled header and ten commands of different kinds, and one
// with nothing but the product version and an empty recording.
void DemoSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_demo");
    Kiln::DemoFileContents contents;
    contents.seed = 12345;
    contents.productVersion = fuzz::kDemoProductVersion;
    // The numbers here agree with the recording below: the marker "scene 2" is at 40, where the
    // wheel command is written, and the length of 120 is the time of the closing command. Change
    // them together.
    contents.markers = {{"start", 0}, {"scene 2", 40}};
    contents.files = {{"user.dat", {1, 2, 3}}, {"empty", {}}};
    contents.values = {{"volume", "0.8"}, {"lang", "ru"}};
    contents.demoLength = 120;

    Kiln::Buffer recording;
    // One variable is handed to each WriteDemoCommand call of this recording, as its running
    // state, so it must not be reset between calls. The times given beside it do not decrease: 0,
    // 1, 2, 2, 3, 4, 5, 6, 40, 120. Two commands share time 2, which gives a step of zero.
    std::int32_t last = 0;
    Kiln::DemoCommand screen = Command(Kiln::DemoScreenSetup);
    screen.flag = true;
    screen.result = 60;
    screen.logicalWidth = 1024;
    screen.logicalHeight = 768;
    screen.width = 1280;
    screen.height = 800;
    Kiln::WriteDemoCommand(recording, last, 0, screen);
    Kiln::DemoCommand move = Command(Kiln::DemoMouseMove);
    move.x = 300;
    move.y = 200;
    Kiln::WriteDemoCommand(recording, last, 1, move);
    // A short command, with the flag to match its code. The small signed steps include a negative
    // one, so the sign has to survive the compact form.
    Kiln::DemoCommand delta = Command(Kiln::DemoShortMouseDelta, true);
    delta.x = -5;
    delta.y = 7;
    Kiln::WriteDemoCommand(recording, last, 2, delta);
    Kiln::DemoCommand button = Command(Kiln::DemoShortMouseButton, true);
    button.flag = true;
    Kiln::WriteDemoCommand(recording, last, 2, button);
    Kiln::DemoCommand key = Command(Kiln::DemoKeyChar);
    // A character code above 0xFF, which does not fit in one byte.
    key.key = 0x0436;
    Kiln::WriteDemoCommand(recording, last, 3, key);
    Kiln::DemoCommand registry = Command(Kiln::DemoRegistryRead);
    registry.flag = true;
    registry.value = 4;
    registry.data = {1, 0, 0, 0};
    Kiln::WriteDemoCommand(recording, last, 4, registry);
    Kiln::DemoCommand http = Command(Kiln::DemoHttpResult);
    http.value = 1;
    http.result = 1;
    http.text = "OK";
    Kiln::WriteDemoCommand(recording, last, 5, http);
    Kiln::WriteDemoCommand(recording, last, 6, Command(Kiln::DemoRoundTrip));
    Kiln::DemoCommand wheel = Command(Kiln::DemoMouseWheel);
    wheel.value = -2;
    Kiln::WriteDemoCommand(recording, last, 40, wheel);
    Kiln::WriteDemoCommand(recording, last, 120, Command(Kiln::DemoClose));
    seeds.Add(Kiln::EncodeDemoFile(contents, recording));

    Kiln::DemoFileContents bare;
    bare.productVersion = fuzz::kDemoProductVersion;
    seeds.Add(Kiln::EncodeDemoFile(bare, Kiln::Buffer()));
}

// The first text is regular: section names in brackets with lines of settings below them. The
// second mixes two comment styles, a quoted and padded section name, an unknown-looking directive
// and a backslash in a name. The third is a single odd assignment.
void LogSettingsSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_log_settings");
    seeds.Add("[!]\n+*\n[*]\n=*\n[ScreenSystem]\ninfo -*\n");
    seeds.Add("; comment\n[ \"talvo.io\" ]\nerror\n// another\n= -*\nw +5 i=-3\n#include x\n[a\\tb]\n*\n");
    seeds.Add("[x]\nwarning += 1\n");
}

// These seeds are small programs in bytes that have a meaning only through the target's own
// decoder. If its call numbers or argument order change, they still load but no longer describe
// the calls named below. Raw keeps the zero bytes in them.
void PropertySeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_properties");
    // Calls as bytes (see fuzz_properties.cpp): holders on two sets, a
    // parent link, values and re-links.
    seeds.Add(Raw("\x03\x03\x03\x00\x07\x00\x05\x04\x05\x00\x06\x08\x01\x01\x05\x0a\x03\x06\x09"
                  "\x0a\x00\x05\x03\x0b\x00\x01\x01\x09\x01\x00\x0c\x03\x07\x06\x01"));
    // A holder on "style" whose parent link "base" names "style" itself; a
    // holder on "root" whose link "style" names a missing set, then is set
    // to "style".
    seeds.Add(Raw("\x03\x03"
                  "\x07\x00\x05\x03"
                  "\x03\x00"
                  "\x07\x01\x03\x04"
                  "\x0a\x00\x03\x03"));
}

// Property files as the managers write them: plain and counted sets, a
// counted set whose earlier siblings have no properties, code-page text.
void PropertyFileSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_property_file");
    // Finds the set with this id or creates it, then appends the properties. Calling it twice with
    // one id extends the same set instead of replacing it.
    const auto add = [](talvo::properties::PropertyManager& manager, const std::string& id,
                        std::vector<std::pair<std::string, std::string>> properties) {
        talvo::properties::Properties* set = manager.find(id);
        if (!set)
            set = manager.create(id);
        for (auto& [name, value] : properties)
            set->add_property(std::make_shared<talvo::properties::Property>(name, value));
    };
    talvo::properties::PropertyManager gui;
    add(gui, "root/gui/menu", {{"position", "10; 20"}, {"dimensions", "300; 40"}, {"color", "255; 0; 0; 255"}});
    add(gui, "root/gui/menu/play", {{"font", "main"}, {"visible", "true"}});
    // The title holds bytes above 0x7F, which are text in a code page rather than UTF-8, along
    // with & and angle brackets, which have a meaning of their own in markup and must come back as
    // plain text.
    add(gui, "root/app", {{"title", "\xC8\xE3\xF0\xE0 & <test>"}});
    seeds.Add(talvo::kiln::property_file_text(gui));
    talvo::properties::PropertyManager levels;
    // The numbers in the ids are deliberately not contiguous: scene.00001 is followed by
    // scene.00003, object.00002 has no object.00001, and b.00002 stands alone in its parent.
    // Filling the gaps would lose the case of the absent sibling.
    add(levels, "root/scenes/scene.00001", {{"name", "hall"}});
    add(levels, "root/scenes/scene.00003", {{"name", "attic"}, {"music", "m.ogg"}});
    add(levels, "root/scenes/scene.00003/object.00002", {{"id", "key"}, {"position", "1; 2"}});
    add(levels, "root/a/b.00002/c", {{"k", "v"}});
    seeds.Add(talvo::kiln::property_file_text(levels));
}

// Action packets as the stream functions write them: the shared form held
// and empty, and the bare record form.
void NamedPropertiesSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_named_properties");
    // Gives the passed writer a fresh buffer and stream and returns the bytes it produced. Each
    // seed is thus a separate stream and cannot refer back to an object written in an earlier one.
    const auto bytes = [](auto write) {
        std::stringbuf buffer;
        talvo::io::OStream stream(&buffer, nullptr);
        write(stream);
        return buffer.str();
    };
    auto packet = std::make_shared<talvo::kiln_game::NamedProperties>("change_scene");
    packet->set_string("name", "attic");
    packet->set_string("action_delay", "1.50");
    packet->set_string("conditions", "have_marks_1; random");
    packet->set_string("text", "\xC8\xE3\xF0\xE0");
    // The shared form of the packet. The third seed below writes the same packet in the bare form,
    // so the two differ in the form and not in the content, and the null pointer between them is
    // the shared form with nothing in it.
    seeds.Add(bytes([&](talvo::io::OStream& s) { talvo::kiln_game::NamedProperties::write_shared(s, packet); }));
    seeds.Add(bytes([](talvo::io::OStream& s) { talvo::kiln_game::NamedProperties::write_shared(s, nullptr); }));
    seeds.Add(bytes([&](talvo::io::OStream& s) { talvo::kiln_game::NamedProperties::write(s, *packet); }));
    seeds.Add(bytes([](talvo::io::OStream& s) {
        talvo::kiln_game::NamedProperties::write(s, talvo::kiln_game::NamedProperties("show_object"));
    }));
}

// Action lists as a property file holds them: numbered and unknown kinds, an
// item with conditions and hint marking, a group, a failing item with an else
// list, a packet of another scene, delays and once-only marks.
void ActionListSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_action_lists");
    // Works like the helper of PropertyFileSeeds: it looks the set up by id, creates it if needed
    // and adds to it.
    const auto add = [](talvo::properties::PropertyManager& manager, const std::string& id,
                        std::vector<std::pair<std::string, std::string>> properties) {
        talvo::properties::Properties* set = manager.find(id);
        if (!set)
            set = manager.create(id);
        for (auto& [name, value] : properties)
            set->add_property(std::make_shared<talvo::properties::Property>(name, value));
    };
    talvo::properties::PropertyManager lists;
    // Each name in the list is looked for in a set below the list, so "play_sound" has its
    // parameters in root/list/play_sound. "lantern_on" and "fake" have no set at all, which covers
    // items without parameters. A renamed item needs its sets renamed too.
    add(lists, "root/list",
        {{"actions", "show_object_1; lantern_on; play_sound; actions_group; open_2; set_scene_objects_offset; fake"}});
    add(lists, "root/list/show_object_1", {{"name", "lamp"}, {"show_time", "0.5"}, {"execute_once", "true"}});
    add(lists, "root/list/show_object_1/conditions", {{"conditions", "true; random"}});
    add(lists, "root/list/show_object_1/marked_for_hint", {{"conditions", "false"}});
    add(lists, "root/list/play_sound", {{"name", "bell"}, {"action_delay", "0.25"}, {"scene_name", "attic"}});
    // A group keeps its items in a nested set called "actions", whose value is again a list. That
    // makes lists recursive, and this seed enters the second level.
    add(lists, "root/list/actions_group/actions", {{"actions", "set_mark_1; hide_object"}});
    // A condition of "false" fails on each run, so the else list below is the branch to take. Its
    // first item, "drop_object", has parameters of its own one level further down.
    add(lists, "root/list/open_2/conditions", {{"conditions", "false"}});
    add(lists, "root/list/open_2/else_actions", {{"actions", "drop_object; enter_skipable_block"}});
    add(lists, "root/list/open_2/else_actions/drop_object", {{"position", "5; -3"}, {"active", "true"}});
    add(lists, "root/list/set_scene_objects_offset", {{"offset", "10; 20"}});
    seeds.Add(talvo::kiln::property_file_text(lists));
    talvo::properties::PropertyManager small;
    // The list ends in two semicolons, which leaves empty names after the last item, and the
    // action below has a negative delay.
    add(small, "root/list", {{"actions", "change_scene; set_hint_3;;"}});
    add(small, "root/list/change_scene", {{"name", "attic"}, {"scene_name", "cellar"}, {"action_delay", "-1"}});
    seeds.Add(talvo::kiln::property_file_text(small));
}

// Skin documents as the skin writes them: texts as attributes and element
// texts, and a properties file of the same form.
void SkinSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_skin");
    namespace xml = talvo::kiln::xml;
    // Elements gather in the document they are set in, so the texts and the values each use a
    // document of their own and become separate seeds.
    xml::PugiXmlNodeReader texts;
    xml::set_element_attribute(texts, "root/menu", "title", L"Main menu");
    xml::set_element_attribute(texts, "root/menu", "count", L"%n% of %m%");
    // The text has spaces at both ends, which show whether reading keeps or trims them.
    xml::create_element(texts, "root/menu/help").text().set("  Press a key  ");
    xml::set_element_attribute(texts, "root/app", "title", L"\x0418\x0433\x0440\x0430");
    seeds.Add(texts.save_text());
    xml::PugiXmlNodeReader values;
    // The values are spelled in different ways: a pair separated by a space, a pair separated by a
    // semicolon with a negative number, five numbers for a colour, and "TRUE" in capitals.
    xml::set_element_attribute(values, "root/gui/button", "dimensions", L"10 20");
    xml::set_element_attribute(values, "root/gui/button", "position", L"-3; 4");
    xml::set_element_attribute(values, "root/gui/button", "color", L"10 20 30 40 50");
    xml::set_element_attribute(values, "root/gui/button", "speed", L"1.5");
    xml::set_element_attribute(values, "root/gui/button", "on", L"TRUE");
    xml::set_element_attribute(values, "root/gui/image", "path", L"gui/%n%.png");
    seeds.Add(values.save_text());
}

void DescriptorSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_descriptor");
    // A regular font description in which names are defined first and used by the later commands.
    // It also has a doubled quote inside a string, a hexadecimal number, a negative number and a
    // fraction.
    seeds.Add("# A bitmap font\n"
              "Define Chars ('A', 'B', 'C', \"it''s\");\n"
              "Define Widths (10, 12, 0x0F, -1);\n"
              "Define Rects ((0 0 10 16) (10 0 12 16) (22 0 15 16));\n"
              "Define Same Widths;\n"
              "SetDefaultPointSize 16;\n"
              "CreateLayer Main;\n"
              "LayerSetImage Main 'font.png';\n"
              "LayerSetCharWidths Main Chars Widths;\n"
              "LayerSetCharRects Main Chars Rects;\n"
              "LayerSetAscent Main 1.5;\n");
    // Definitions that refer to earlier ones twice, so that the expanded size doubles at each
    // step: A holds 2 numbers, B stands for 4 and C for 8. The last command adds an escaped quote
    // and a semicolon inside a string, where it must not end the command.
    seeds.Add("Define A (1 1); Define B (A A); Define C (B B); Use C (C, 'x\\'y') \"q;r\"");
    // UTF-16 little-endian text whose last command lacks its semicolon. The literal is split after
    // the mark because a hexadecimal escape takes as many digits as follow, and 'D' is one: joined
    // together, \xFE and D would form a single escape.
    seeds.Add(Raw("\xFF\xFE"
                  "D\0e\0f\0i\0n\0e\0 \0X\0 \0(\0\x36\x04)\0"));
}

// Returns the whole file as bytes. A file that cannot be opened gives an empty string rather than
// an error, so a caller for which that matters has to check for it.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// State files and ignore blocks written by the group resource manager.
void GroupResourceManagerSeeds(const fs::path& root)
{
    // One run feeds two targets: the state file goes to the first, and the ignore block, which is
    // written to a stream, to the second. Both get a seed from an empty manager and one from a
    // filled manager.
    Seeds state(root, "fuzz_grm_state");
    Seeds ignores(root, "fuzz_grm_ignores");
    const fs::path path = root / "grm.dat.tmp";
    {
        // The inner scope destroys the empty manager before the second one starts on the same
        // path. The state file is read back before that too, because the second save overwrites
        // it.
        fuzz::QuietGroupResourceManager empty;
        empty.start(path.string(), "", 1);
        empty.save_state();
        state.Add(ReadAll(path));
        std::stringbuf block;
        talvo::io::OStream out(&block, nullptr);
        empty.save_ignores(out);
        ignores.Add(block.str());
    }
    fuzz::QuietGroupResourceManager grm;
    grm.start(path.string(), "", 1);
    // Pushes and pops are paired. The loads and ignores stand between them so that they belong to
    // the group on top: two loads for "menu", then one load and two ignores for "scene_1", one of
    // which names the picture just loaded.
    grm.push_group("menu");
    grm.get_group("menu")->start_timer();
    grm.load("fuzz::res", "data/gui/back.png", "");
    grm.load("fuzz::res", "data/sounds/click", "volume=0.5");
    grm.pop_group();
    grm.push_group("scene_1");
    grm.load("fuzz::res", "data/scenes/1/bg.jpg", "");
    grm.ignore("fuzz::res", "data/scenes/1/bg.jpg", "");
    grm.ignore("fuzz::res", "data/scenes/1/key.png", "");
    grm.pop_group();
    // Adds an entry straight to a group that is no longer on the stack, in the group's own text
    // form instead of through ignore().
    grm.get_group("menu")->add_ignore("fuzz::res_f?_x_o?_");
    grm.save_state();
    state.Add(ReadAll(path));
    std::stringbuf block;
    talvo::io::OStream out(&block, nullptr);
    grm.save_ignores(out);
    ignores.Add(block.str());
    // The manager is stopped before its state file is removed. The file lies directly in the
    // output folder, next to the target folders, and must not stay there.
    grm.stop();
    fs::remove(path);
}

// Appends the low byte first, as WAV headers need it: 0x1234 becomes 34 12.
void Put16(std::string& s, std::uint16_t v)
{
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

// Appends four bytes, low byte first unless bigEndian is set. For the value 24 the result is 18 00
// 00 00, or 00 00 00 18 with the flag. WAV uses the first order and AU the second.
void Put32(std::string& s, std::uint32_t v, bool bigEndian = false)
{
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * (bigEndian ? 3 - i : i))) & 0xFF);
}

// Builds a RIFF chunk from an id, which has to be four characters long, a 32-bit size and the
// body. Chunks start at even offsets, so an odd body gets a padding byte that the size does not
// count: "odd" is stored with size 3 but takes 8 + 4 = 12 bytes.
std::string Chunk(const std::string& id, const std::string& body)
{
    std::string s = id;
    Put32(s, static_cast<std::uint32_t>(body.size()));
    s += body;
    if (body.size() % 2 == 1)
        s += '\0';
    return s;
}

// Assembles a PCM WAV file in memory. The chunks given in extra come before "fmt ", so a reader
// must skip what it does not know instead of expecting the format at a fixed offset. The data
// length is not checked against the frame size.
std::string PlainWav(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const std::string& data,
                     const std::string& extra = {})
{
    std::string fmt;
    // Format code 1 means uncompressed PCM. The derived fields follow from the arguments: for two
    // channels at 11025 Hz and 8 bits the byte rate is 11025 * 2 * 8 / 8 = 22050 and a frame takes
    // 2 bytes.
    Put16(fmt, 1);
    Put16(fmt, channels);
    Put32(fmt, rate);
    Put32(fmt, rate * channels * bits / 8);
    Put16(fmt, static_cast<std::uint16_t>(channels * bits / 8));
    Put16(fmt, bits);
    const std::string chunks = extra + Chunk("fmt ", fmt) + Chunk("data", data);
    std::string s = "RIFF";
    // The RIFF size counts what comes after it: the four letters of "WAVE" and the chunks. With 12
    // bytes of data and no extra chunk that is 4 + 24 + 20 = 48, in a file of 56 bytes.
    Put32(s, static_cast<std::uint32_t>(chunks.size() + 4));
    return s + "WAVE" + chunks;
}

// Builds an AU file with big-endian numbers. The size is an argument and not taken from the data,
// so that a header can state something else than what follows.
std::string Au(std::uint32_t encoding, std::uint32_t size, std::uint32_t channels, const std::string& data)
{
    std::string s = ".snd";
    // The offset of the sound data: the magic and five 32-bit fields make 4 + 5 * 4 = 24 bytes. A
    // longer header would need another number here.
    Put32(s, 24, true);
    Put32(s, size, true);
    Put32(s, encoding, true);
    Put32(s, 8000, true);
    Put32(s, channels, true);
    return s + data;
}

// Plain WAV files, and cache files written by the sound cache writer.
void SoundSeeds(const fs::path& root)
{
    // The target receives six files: three plain WAV files and the cache file made from each of
    // them. The third plain file carries an odd-sized chunk ahead of its format.
    Seeds wav(root, "fuzz_sound_wav");
    const std::string tone = Raw("\x00\x10\x00\x20\x00\x30\x00\x40\xF0\x7F\x01\x80");
    const std::string plain[] = {
        PlainWav(1, 22050, 16, tone),
        PlainWav(2, 11025, 8, "\x10\x80\xF0\x7F\x80\x80"),
        PlainWav(1, 8000, 16, tone, Chunk("LIST", "odd")),
    };
    for (const std::string& bytes : plain)
        wav.Add(bytes);

    const fs::path scratch = fs::temp_directory_path() / "orvelle-sound-seeds";
    fs::create_directories(scratch);
    // Chosen before the sound manager is constructed. This function does not set it back
    // afterwards.
    platform::audio::set_output_kind(platform::audio::output_kind::pulled);
    // The manager wants a window handle, and the address of a static variable serves as one: it is
    // not null and stays valid until the program ends. It does not refer to a real window.
    static int window;
    Kiln::DSoundManager manager(reinterpret_cast<platform::hwnd>(&window), false);
    const std::string source = (scratch / "source.wav").string();
    const std::string cache = (scratch / "cache.wav").string();
    for (const std::string& bytes : plain) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before LoadWavFile opens it.
        std::ofstream(source, std::ios::binary) << bytes;
        // Slot 1 and the two file names are used again for each sound, so the cache file has to be
        // read before the next round. If the load fails, the cache writer is not called and the
        // run ends with the exception.
        if (!Kiln::LoadWavFile(&manager, 1, source) || !Kiln::WriteCachedWav(&manager, 1, cache, "sounds/a.ogg"))
            throw std::runtime_error("cannot write a sound cache seed");
        std::ifstream in(cache, std::ios::binary);
        wav.Add(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    fs::remove_all(scratch);

    Seeds au(root, "fuzz_sound_au");
    // In AU files encoding 1 is 8-bit mu-law and 2 is 8-bit linear. The first two sizes match
    // their data, 8 and 6 bytes. The third is 0xFFFFFFFF, the format's value for an unknown size,
    // so the data runs to the end of the file.
    au.Add(Au(1, 8, 1, Raw("\xFF\x7F\xF0\x70\x80\x00\x01\x81")));
    au.Add(Au(2, 6, 2, Raw("\x00\x7F\x80\xFF\x10\x20")));
    au.Add(Au(1, 0xFFFFFFFF, 1, "abcdefgh"));
}

// An Ogg Vorbis file of a short tone, through the encoder.
std::string OggTone(long frames)
{
    // Runs the usual libvorbis sequence: set up the encoder, write the three headers, hand over
    // the samples, then drain the blocks into packets and the packets into Ogg pages that are
    // appended to the result.
    vorbis_info info;
    vorbis_info_init(&info);
    // One channel at 8000 Hz with variable bitrate at quality 0, which keeps the seed small.
    if (vorbis_encode_init_vbr(&info, 1, 8000, 0.0f) != 0)
        throw std::runtime_error("cannot start the Vorbis encoder");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The stream's serial number is fixed at 1 instead of random, so it does not vary between
    // runs.
    ogg_stream_init(&stream, 1);
    std::string out;
    ogg_page page;
    // Moves finished pages to the output. Pageout gives a page once enough data has gathered,
    // while flush forces out what is pending, even if it fills the page only partly.
    const auto pages = [&](bool flush) {
        while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
            out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
        }
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    // The identification, comment and setup headers have to be the first packets, in this order.
    // Flushing after them makes the audio begin on a fresh page, as the Vorbis mapping to Ogg
    // demands.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    pages(true);
    float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(frames));
    // A square wave that changes sign every 8 samples. Its period is 16 samples, which is 500 Hz
    // at this rate.
    for (long i = 0; i < frames; ++i)
        buffer[0][i] = (i / 8) % 2 == 0 ? 0.25f : -0.25f;
    vorbis_analysis_wrote(&dsp, static_cast<int>(frames));
    // Zero samples tell the encoder that the input has ended. Without this call the last blocks
    // would be held back and no packet would be marked as the end of the stream.
    vorbis_analysis_wrote(&dsp, 0);
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        // The packet argument is null because the block goes through the bitrate manager, which
        // then hands out the packets in the loop below.
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            pages(false);
        }
    }
    // Pushes out the last page, which is usually not full and which pageout may therefore have
    // kept.
    pages(true);
    // Cleared from the dependent objects back to what they rest on. The block and the encoder
    // state use the info structure, so that one goes last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// Music files (WAV, Ogg Vorbis, MPEG audio) and the music's sample cache
// files written by its cache writer.
void MusicSeeds(const fs::path& root)
{
    // The sample target receives all the files of this function: three WAV files, one Ogg Vorbis
    // file, one of MPEG frames and the two cache files. The cache target receives the two cache
    // files alone.
    Seeds samples(root, "fuzz_music_sample");
    Seeds caches(root, "fuzz_music_cache");
    const std::string tone = Raw("\x00\x10\x00\x20\x00\x30\x00\x40\xF0\x7F\x01\x80");
    const std::string wavs[] = {
        PlainWav(1, 22050, 16, tone),
        PlainWav(2, 11025, 8, "\x10\x80\xF0\x7F\x80\x80"),
        PlainWav(1, 8000, 16, tone, Chunk("LIST", "odd")),
    };
    for (const std::string& bytes : wavs)
        samples.Add(bytes);
    samples.Add(OggTone(400));
    std::string mpeg;
    // Each frame is a 4-byte header and 413 zero bytes, 417 in all, which is the length of an
    // MPEG-1 Layer III frame at 128 kbit/s and 44.1 kHz without padding. Three in a row let a
    // decoder find the next header where it expects one.
    for (int i = 0; i < 3; ++i)
        mpeg += Raw("\xFF\xFB\x90\x64") + std::string(413, '\0');
    samples.Add(mpeg);

    const fs::path scratch = fs::temp_directory_path() / "orvelle-music-seeds";
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const fs::path before = fs::current_path();
    // The music files are written and loaded by relative names, so the working folder is moved to
    // the scratch folder. The seeds still reach their place because main made the output folder
    // absolute.
    fs::current_path(scratch);
    Kiln::SetAppDataFolder(scratch.string() + "/");
    {
        // The inner scope ends the music interface before the working folder is changed back and
        // the scratch folder is deleted.
        std::unique_ptr<Kiln::MusicInterface> made = Kiln::FModMusicInterface::Create(nullptr);
        auto* music = dynamic_cast<Kiln::FModMusicInterface*>(made.get());
        // The cast gives null both when Create returned nothing and when it returned another kind
        // of interface, so this test covers the two cases.
        if (!music)
            throw std::runtime_error("no sample library for the music cache seeds");
        int id = 0;
        for (const std::string name : {"theme", "a-longer-name"}) {
            // The id is 0 for the first name and 1 for the second, so they take the first and the
            // second WAV file. The content is WAV data although the name ends in ".ogg".
            // LoadSample then gets the name without its extension and the ids 1 and 2.
            std::ofstream(name + ".ogg", std::ios::binary) << wavs[id % 3];
            if (!music->LoadSample(++id, name, true))
                throw std::runtime_error("cannot write a music cache seed");
            std::ifstream in(scratch / "cached_music" / (name + ".wav"), std::ios::binary);
            const std::string bytes(std::istreambuf_iterator<char>(in), {});
            // A missing cache file reads as an empty string, because the open is not checked. This
            // test turns that case into an error instead of an empty seed.
            if (bytes.empty())
                throw std::runtime_error("the music cache seed was not written");
            samples.Add(bytes);
            caches.Add(bytes);
        }
    }
    Kiln::SetAppDataFolder("");
    // The process has to leave the scratch folder before it is removed, and later writers need the
    // former working folder.
    fs::current_path(before);
    fs::remove_all(scratch);
}

// Registry files from the registry writer.
void RegistrySeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_registry");
    using platform::registry_value;
    // A number is stored as its four bytes with the low one first, so 85 is {85, 0, 0, 0}. The
    // second value lies in a subkey of the first one's key, and its text is given without a
    // terminating zero.
    seeds.Add(platform::format_registry({
        {platform::HKEY_CURRENT_USER, "SOFTWARE\\Studio\\Product", "MusicVolume", platform::REG_DWORD, {85, 0, 0, 0}},
        {platform::HKEY_CURRENT_USER,
         "SOFTWARE\\Studio\\Product\\Test3D",
         "RuntimeError",
         platform::REG_SZ,
         {'l', 'o', 's', 't'}},
    }));
    // The key holds a tab, the value name a percent sign and a line feed, and the data the bytes
    // of a tab and a line feed. These are characters that a text form made of lines has to escape.
    seeds.Add(platform::format_registry({
        {platform::HKEY_LOCAL_MACHINE, "Key with\ttab", "name%\n", platform::REG_BINARY, {0, 255, 9, 10}},
    }));
    seeds.Add(platform::format_registry({}));
}

// One seed per animation stream reader, written by the classes' own save.
void A3dControllerSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_a3d_controllers");
    // The first byte of a seed selects the reader and the rest is that reader's own input. The
    // loop runs up to count, so a reader added to the enumeration before count gets a seed without
    // a change here, while reordering the enumeration gives old seeds another meaning.
    for (std::uint8_t r = 0; r < static_cast<std::uint8_t>(fuzz::A3dReader::count); ++r)
        seeds.Add(std::string(1, static_cast<char>(r)) + fuzz::a3d_reader_seed(static_cast<fuzz::A3dReader>(r)));
}

// Animation files of every version gate and ".snd" files of every version,
// from the fixture writer.
void A3dFileSeeds(const fs::path& root)
{
    using namespace talvo::kiln::a3d;
    using talvo::RefPtr;
    Seeds files(root, "fuzz_a3d_file");
    Animation a;
    // This one object is shared by the animation and changed again further down, after the first
    // files are written. The order of the changes and writes therefore decides what each seed
    // contains.
    auto o = std::make_shared<Object>();
    o->mesh.vertices = {{0, 0, 0, 0, 0, 0xFFFFFFFF}, {1, 0, 0, 1, 0, 0}, {0, 1, 0, 0, 1, 0}};
    o->mesh.indices = {0, 1, 2};
    // Both morph frames are copies of the mesh's vertices, so the mesh has to be filled first and
    // the vertex counts agree. The morph indices run the other way round.
    o->morph.frames = {o->mesh.vertices, o->mesh.vertices};
    o->morph.indices = {2, 1, 0};
    o->morph.keys.keys.insert({0, 0});
    o->morph.keys.keys.insert({1, 1});
    o->material.map.file_name = "tex.png";
    o->material.map.add_frame("f0");
    o->material.map.add_frame("f1");
    auto sequence = new TextureAnimationController();
    auto seq = std::make_shared<TextureSequence>();
    // Two frames, matching the two added to the map above.
    seq->count = 2;
    sequence->animation = seq;
    // The controller was made with a plain new, and the RefPtr built here takes it over. The plain
    // pointer is not to be deleted by hand.
    o->material.map.attach(RefPtr<talvo::g::Controller>(sequence));
    auto uv = new DiscreteTextureTransformationController();
    uv->offset_u.add_key({0.5f, 0});
    o->material.map.attach(RefPtr<talvo::g::Controller>(uv));
    o->name = "object";
    a.objects.push_back(o);
    a.named_transformations["hand"].set_default_position({1, 2, 3});
    auto camera = std::make_shared<Camera>();
    camera->viewport[2] = 640;
    camera->viewport[3] = 480;
    camera->set_fov(1);
    a.cameras["main"] = camera;
    a.camera_switch = std::make_shared<Animation::CameraSwitch>();
    // The switch refers to the camera by its key in the camera map, so the two strings have to
    // stay the same.
    a.camera_switch->add_key({"main", 0});
    a.fog.enabled = true;
    talvo::g::DiscreteTransformationController legacy;
    legacy.position = RefPtr<talvo::g::DiscreteInterpolator<talvo::g::DiscreteKey<talvo::g::Vector3f>>>(
        new talvo::g::DiscreteInterpolator<talvo::g::DiscreteKey<talvo::g::Vector3f>>());
    legacy.position->add_key({{1, 1, 0}, 0});
    // Position and scale share one interpolator object; a key added to one later would appear in
    // the other too.
    legacy.scale = legacy.position;
    // Spreads the versions of the parts over the eight file versions. Version 5 has mesh 2, morph
    // 1, material 5, map 2, frame 2 and escaped counts; version 6 has mesh 0, morph 2, material 6,
    // map 0, frame 1 and the legacy sprite.
    for (std::uint32_t version = 0; version <= 7; ++version) {
        a3d_fixture::AnimationForm form;
        form.version = version;
        form.single_camera = camera.get();
        a3d_fixture::ObjectForm object;
        object.version = version;
        object.mesh_version = version % 3;
        object.morph_version = static_cast<std::int32_t>(version % 4);
        object.material_version = version;
        object.map_version = version % 3;
        object.frame_version = 1 + version % 2;
        // The form keeps plain pointers to the camera and to this controller. Both are locals of
        // the function and outlive the loop.
        object.legacy = &legacy;
        object.legacy_sprite = version == 6;
        form.objects = {object};
        form.escape_counts = version == 5;
        files.Add(a3d_fixture::write_a3d(a, form));
    }
    // Drawn objects of every render kind, on both paths.
    o->material.alpha = 1;
    o->material.second_map.file_name = "light.png";
    o->material.map.frames[1].size[0] = 8;
    o->material.map.frames[1].size[1] = 4;
    o->morph.centres = {{0, 0, 0}, {1, 1, 1}};
    o->transformation_name = "hand";
    // Three render kinds on two paths add six files to the eight above. Animation and object are
    // changed in place, and each combination is written out before the next one overwrites it.
    for (const std::int32_t kind : {Object::static_mesh, Object::morph_mesh, Object::billboard}) {
        o->render_kind = kind;
        for (const bool ut : {false, true}) {
            a.use_ut = ut;
            files.Add(a3d_fixture::write_a3d(a));
        }
    }

    Seeds sounds(root, "fuzz_a3d_snd");
    std::vector<a3d_fixture::TrackForm> tracks(2);
    tracks[0].track.name = "step";
    tracks[0].time = 2;
    tracks[1].track.name = "rain_loop";
    tracks[1].track.stop = 3;
    tracks[1].record_version = 1;
    // Covers the four versions and varies the two flags with them: the first is set for versions 1
    // and 3, the second for version 2.
    for (std::int32_t version = 0; version <= 3; ++version)
        sounds.Add(a3d_fixture::write_snd(version, tracks, version % 2 == 1, version == 2));

    // The animation of one textured object with its track list, beside its
    // picture and sounds on the disk and in an archive.
    Seeds together(root, "fuzz_a3d_with_tracks");
    // A separate, smaller animation, so that the versions and controllers set up above play no
    // part in the seeds that join several files.
    Animation one;
    auto quad = std::make_shared<Object>();
    quad->mesh.vertices = {{0, 0, 0, 0, 0, 0xFFFFFFFF}, {1, 0, 0, 1, 0, 0}, {0, 1, 0, 0, 1, 0}};
    quad->mesh.indices = {0, 1, 2};
    quad->material.map.file_name = "face.png";
    one.objects.push_back(quad);
    fuzz::A3dWithTracks parts{a3d_fixture::write_a3d(one),
                              a3d_fixture::write_snd(3, tracks, false),
                              {"face.png", "step_0.wav", "@step_1.ogg", "@rain_loop.wav"}};
    together.Add(fuzz::join_a3d_with_tracks(parts));
    quad->material.map.file_name = "film";
    // The parts hold finished bytes, so a new picture name in the object has no effect until the
    // animation is written again. The track list is kept from the seed before.
    parts.a3d = a3d_fixture::write_a3d(one);
    parts.beside = {"film.ivf", "@film.ogv", "sounds/"};
    together.Add(fuzz::join_a3d_with_tracks(parts));
    // Track names that once made the search for numbered sounds endless (a
    // NUL after the name of a file or folder that is there, a NUL alone).
    using namespace std::string_literals;
    // The s suffix builds the strings with their full length. Without it the names would end at
    // the zero byte, and the third would be plain "sounds".
    for (const std::string& name : {"anim.snd\0"s, "\0"s, "sounds\0"s, "inner.snd\0"s}) {
        std::vector<a3d_fixture::TrackForm> held(1);
        held[0].track.name = name;
        parts.snd = a3d_fixture::write_snd(3, held, false);
        parts.beside = {"sounds/", "@inner.snd"};
        together.Add(fuzz::join_a3d_with_tracks(parts));
    }
    // A track that names nothing between two that play: it is dropped alone.
    for (const std::string& name : {"st\x01"
                                    "ep"s,
                                    "step\0"s, "rain\x7F"s, "../../../../outside/step"s, "sounds/../step"s}) {
        // In the list above the first name is split into two literals because 'e' is a hexadecimal
        // digit and would otherwise become part of the escape \x01. The s suffix applies to the
        // joined literal.
        std::vector<a3d_fixture::TrackForm> held(3);
        held[0].track.name = "step";
        held[1].track.name = name;
        held[2].track.name = "rain_loop";
        parts.snd = a3d_fixture::write_snd(3, held, false);
        parts.beside = {"step_0.wav", "@rain_loop.wav", "sounds/"};
        together.Add(fuzz::join_a3d_with_tracks(parts));
    }
}

// Player lists and profiles, the statistics state and stored positions
// paths, written by the application layer's own writers.
void ApplicationLayerSeeds(const fs::path& root)
{
    // Works in temporary folders below the output folder and removes them again. Files are read
    // back right after the call that writes them, since the next save goes to the same path.
    Seeds names(root, "fuzz_user_names");
    Seeds profiles(root, "fuzz_user_profile");
    const fs::path folder = root / "profiles.tmp";
    {
        talvo::kiln_game::logic::Users users(folder.string());
        // No player has been added at this point, so the list file read next is that of an empty
        // list.
        users.delete_user(L"nobody");
        names.Add(ReadAll(folder / "user_names.dat"));
        auto anna = users.add_user(L"Anna");
        users.add_user(L"\x1F600 \x0416");
        // Kept in a variable because the damaged variants below are cut from it and extended from
        // it.
        const std::string whole = ReadAll(folder / "user_names.dat");
        names.Add(whole);
        // Damaged: cut inside the last entry, and bytes after it.
        names.Add(whole.substr(0, whole.size() - 3));
        names.Add(whole + "x");
        // The first player's profile lies in the folder "0". This seed is the bare profile and the
        // one after it the filled one, both read from the same file at different times.
        users.save_user(anna);
        profiles.Add(ReadAll(folder / "0/user.dat"));
        anna->strings() = {"intro_seen", "level_2"};
        auto score = std::make_shared<fuzz::Score>();
        score->points = 1200;
        score->label = "hard";
        anna->add_profile_object(score);
        anna->add_profile_object(std::make_shared<fuzz::Score>("none"));
        // The second score is added under "none" and cleared again, so the profile is saved after
        // an object was taken away as well as after one was added.
        anna->clear_profile_object("none");
        users.save_user(anna);
        profiles.Add(ReadAll(folder / "0/user.dat"));
    }
    fs::remove_all(folder);

    Seeds state(root, "fuzz_ws_state");
    const fs::path ws = root / "ws.tmp/ws.dat";
    {
        talvo::kiln::WebStatistics statistics;
        statistics.set_service_url("");
        statistics.start(ws.string());
        state.Add(ReadAll(ws));
    }
    {
        // A queue is kept only while a service is set; nothing listens here.
        talvo::kiln::WebStatistics statistics;
        statistics.set_service_url("http://127.0.0.1:9/ws/ws.php");
        // A fixed text in place of a real probe, so the seed does not depend on the machine that
        // writes it.
        statistics.set_hardware_probe([] { return std::string("#hardware&lx=800&ly=600"); });
        statistics.start(ws.string());
        // The order matters: the sender is waited for, then the event is queued, then the state is
        // saved, and only after that is the file read.
        statistics.wait_for_sender();
        statistics.add_event("found&key=lamp");
        statistics.save();
        state.Add(ReadAll(ws));
    }
    fs::remove_all(ws.parent_path());

    Seeds paths(root, "fuzz_positions_path");
    // A path without points, one with two, and one that reaches both ends of the 32-bit range. The
    // lowest value is written as -2147483647 - 1 because 2147483648 does not fit in an int before
    // the minus sign is applied.
    for (const std::vector<talvo::kiln::PositionsPath::Position>& points :
         {std::vector<talvo::kiln::PositionsPath::Position>{},
          {{0, 0}, {100, 0}},
          {{3, 4}, {-3, 10}, {2147483647, -2147483647 - 1}}}) {
        // Made anew for each list, since add() would otherwise extend the path of the round
        // before.
        talvo::kiln::PositionsPath path;
        for (const auto& p : points)
            path.add(p);
        std::stringbuf bytes;
        talvo::io::OStream out(&bytes, nullptr);
        path.write(out);
        paths.Add(bytes.str());
    }
}

} // namespace

// Layer position files written by the node tree's own writer: mixed-case
// names, shadows with and without their entries, container items, a
// repeated name, and one file without "root".
void LayerPositionSeeds(const fs::path& root)
{
    namespace xml = talvo::kiln::xml;
    Seeds files(root, "fuzz_layer_positions");
    // Variant 0 has the common entries, variant 1 adds the repeated name and a position that is
    // not a pair, and variant 2 has the common entries below a top node that is not called "root".
    for (int variant = 0; variant < 3; ++variant) {
        xml::Document document;
        const xml::NodePtr top = xml::create_node(document.nodes(), variant == 2 ? "layers" : "root");
        // Appends a node with its position and returns it, so the caller can add a further
        // attribute or child to the same node.
        const auto entry = [&](const char* name, const wchar_t* position) {
            xml::NodePtr n = xml::append_child(top, name);
            n->set_attribute("position", position);
            return n;
        };
        // The shadow below is spelled in lower case while this name is not, so the two match only
        // if case is ignored. "lamp_shadow" further down has no "lamp" entry at all.
        entry("Cup_1", L"10; 20")->set_attribute("layer", L"front");
        entry("cup_1_shadow", L"14; 26");
        xml::append_child(entry("Shelf", L"0; 0"), "container")->set_attribute("items", L"jar;box;lid");
        entry("lamp_shadow", L"1; 1");
        if (variant == 1) {
            entry("vase", L"5; 5");
            entry("vase", L"-6; 7");
            entry("rug", L"not a pair");
            entry("rug_shadow", L"3; 4");
        }
        files.Add(document.save_text());
    }
}

// Lua value records written by the serializers from a state with the core
// bindings: every registered kind, nil, values without writer, and numbers
// on both sides of the float's exact range.
void LuaValueSeeds(const fs::path& root)
{
    namespace kv = talvo::kiln_game::kv_engine;
    Seeds files(root, "fuzz_lua_values");
    // Creates the state that lua_state() returns. The bindings have to be registered before the
    // lists run, because the lists call Position, Vector and other names that come from them.
    kv::create_lua_state();
    lua_State* state = kv::lua_state();
    kv::register_core_lua_bindings(state);
    // A float holds whole numbers exactly up to 2^24 = 16777216, so 16777217 is the first that it
    // cannot hold. The other lists bring in nil, a table, a function, an empty string, a string
    // longer than 255 characters and negative zero.
    const char* lists[] = {
        "return nil, true, false, 0.1, -3, 'text'",
        "return Position(1.5, 2), Dimensions(-1, 7), Vector(Position(0, 0), Position(3, -4))",
        "return {1, 2}, print, Point3(1, 2, 3), 16777216, 16777217, -2^40 - 1",
        "return '', string.rep('x', 300), 1e30, -0.0",
    };
    for (const char* list : lists) {
        // The chunk leaves a varying number of results on the stack. Remembering the height lets
        // the loop take exactly the slots from top + 1 upwards.
        const int top = lua_gettop(state);
        if (luaL_loadstring(state, list) != 0 || lua_pcall(state, 0, LUA_MULTRET, 0) != 0)
            throw std::runtime_error("Lua seed values do not run");
        std::stringbuf buffer;
        talvo::io::OStream out(&buffer, nullptr);
        for (int i = top + 1; i <= lua_gettop(state); ++i)
            talvo::kiln_game::save_lua_value(out, state, i);
        // Drops the results, so the next list starts at the same stack height.
        lua_settop(state, top);
        files.Add(buffer.str());
    }
    // The next writer, LuaGameScriptSeeds, starts a state of its own.
    kv::close_lua_state();
}

// Global scripts written by their holder: none, one of each class with
// created and attached states, and the same in the version without class
// names.
void LuaGameScriptSeeds(const fs::path& root)
{
    namespace kv = talvo::kiln_game::kv_engine;
    Seeds files(root, "fuzz_lua_game_scripts");
    fuzz::start_game_scripts_state();
    fuzz::ScriptsGame game;
    // Saves the holder into a fresh buffer and returns the bytes.
    const auto write = [](kv::LuaGameScripts& scripts) {
        std::stringbuf buffer;
        talvo::io::OStream out(&buffer, nullptr);
        scripts.save(out);
        return buffer.str();
    };
    {
        kv::LuaGameScripts scripts(game);
        files.Add(write(scripts));
        scripts.start_script("a", "Counter");
        scripts.start_script("b", "Pair");
        // The update falls between the starts, so "a" and "b" have been through one update when
        // the holder is saved and "c" has not.
        scripts.update(0.01f);
        scripts.start_script("c", "Quiet");
        files.Add(write(scripts));
    }
    {
        // Version 0 names each script by its class.
        kv::LuaGameScripts scripts(game);
        // Script and class share the name "Counter", so the record still names the right class
        // after the class name is cut out below.
        scripts.start_script("Counter", "Counter");
        std::string bytes = write(scripts);
        // Removes the class name from the saved bytes. Before it lie 8 bytes of header, the 4-byte
        // length of the script's name and its 7 letters, so the cut starts at 19 and takes 4 + 7 =
        // 11 bytes. Another name or header size would need other numbers.
        bytes.erase(8 + 4 + 7, 4 + 7);
        // Lowers the version in the first byte to 0, to agree with the record that now lacks the
        // class name.
        bytes[0] = 0;
        files.Add(bytes);
    }
    kv::close_lua_state();
}

// Saved games written by the engine's writer: an empty game, one with
// every field, older backups of the same player, and a game in a scene the
// scenario no longer names.
void SavedGameSeeds(const fs::path& root)
{
    namespace kv = talvo::kiln_game::kv_engine;
    Seeds seeds(root, "fuzz_saved_game");
    const fs::path folder = root / "saved_game.tmp";
    // Remembered because entering the game's folder changes the working folder, and the end of the
    // function goes back to it.
    const fs::path previous = fs::current_path();
    fuzz::enter_saved_game_folder(folder.string());
    auto player = std::make_shared<talvo::kiln_game::logic::User>(L"Anna", "0");
    const std::string path = kv::save_file_path(player->id(), 0);

    auto empty = std::make_shared<fuzz::SavedGame>();
    empty->scene_index_ = -1;
    if (!kv::save_game(empty, player))
        throw std::runtime_error("the empty game was not saved");
    seeds.Add(ReadAll(path));

    auto game = std::make_shared<fuzz::SavedGame>();
    auto hall = std::make_shared<fuzz::SavedScene>("hall");
    auto attic = std::make_shared<fuzz::SavedScene>("attic");
    game->add_game_object(hall);
    game->current_scene_ = hall;
    game->scene_states_["hall"] = {hall, true};
    game->scene_states_["attic"] = {attic, false};
    game->set_difficulty_rules(std::make_shared<kv::KVGameDifficultRules>(1));
    game->scenario_path_ = "root/kv_engine/scenario";
    game->global_marks_ = {"door_open", "lamp_lit"};
    game->counters_ = {{"coins", 3}, {"keys", -1}};
    game->scene_index_ = 0;
    auto packet = std::make_shared<talvo::kiln_game::NamedProperties>("show_object");
    packet->set_string("name", "box");
    packet->set_string("scene_name", "attic");
    // The same packet stands in the list twice, so the writer meets one shared object a second
    // time.
    game->stored_actions_["attic"] = {packet, packet};
    game->no_auto_load_scenes_ = {"cellar"};
    game->play_time_ = 125.5f;
    // The records of the interface's game objects and of the mini games in
    // a scene.
    game->add_game_object(std::make_shared<kv::TasksGameObject>());
    game->add_game_object(std::make_shared<kv::InfoGameObject>());
    game->add_game_object(std::make_shared<kv::InventoryItemTaskGameObject>());
    game->add_game_object(std::make_shared<kv::SceneExitsShineGameObject>());
    auto diary = std::make_shared<kv::DiaryGameObject>();
    diary->records() = {"map", "letter", "key"};
    diary->set_furthest_side(2);
    diary->set_current_side(0);
    game->add_game_object(diary);
    auto lock = std::make_shared<kv::InventoryItemLockMiniGameSceneObject>("lock");
    // The placed item is one of the lock's two places, which makes a mini game saved half-way
    // through.
    lock->state()->places = {"gear", "star"};
    lock->state()->placed = {"gear"};
    // The scene is already held by the game at this point. Both share the object, so what is added
    // to it here is still part of the save below.
    hall->push_back_object(lock);
    hall->push_back_object(std::make_shared<kv::DefaultMiniGameSceneObject>("shelf"));
    if (!kv::save_game(game, player))
        throw std::runtime_error("the full game was not saved");
    seeds.Add(ReadAll(path));
    game->scene_index_ = 2;
    kv::save_game(game, player);
    // Reads the file at index 1 and not the current one at index 0. The save just before it is
    // there to have a backup at that index.
    seeds.Add(ReadAll(kv::save_file_path(player->id(), 1)));

    // A game in a scene the scenario no longer names: it goes on in the
    // kept first scene.
    auto moved = std::make_shared<fuzz::SavedGame>();
    auto gone = std::make_shared<fuzz::SavedScene>("garden");
    auto kept = std::make_shared<fuzz::SavedScene>("hall");
    moved->add_game_object(gone);
    moved->current_scene_ = gone;
    // The current scene is "garden", which the scenario does not know, while "hall" is kept beside
    // it as a visited scene to fall back on.
    moved->scene_states_["garden"] = {gone, true};
    moved->scene_states_["hall"] = {kept, true};
    moved->scenario_path_ = "root/kv_engine/scenario";
    moved->global_marks_ = {"door_open"};
    moved->scene_index_ = 0;
    if (!kv::save_game(moved, player))
        throw std::runtime_error("the game in a dropped scene was not saved");
    seeds.Add(ReadAll(path));

    // Goes back before the folder is deleted, as the process must not stand in a folder that is
    // removed.
    fs::current_path(previous);
    fs::remove_all(folder);
}

// Script texts with class declarations in the forms the chooser of the Lua
// classes finds and in forms it passes by.
void LuaClassSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_lua_classes");
    // The forms vary in the space before the bracket, in single and double quotes and in an empty
    // name. The last text has the pattern inside a comment and inside a string, where no class is
    // declared.
    for (const char* text : {
             "Hall = class 'Hall' (Script)\nfunction Hall:on_create() end\n",
             "class 'ShelfPuzzle'(MiniGame)\nclass 'Door_2' \t (Script)",
             "class \"Quoted\" (Script) class '' (Script) '(Script)' (MiniGame)",
             "-- 'Comment' (Script)\nlocal s = \"'Inside' (MiniGame)\"",
         })
        seeds.Add(text);
}

// Scene bodies written by the scene itself.
void SceneBodySeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_scene_body");
    // Has to run before the scenes below are built and saved.
    fuzz::scene_body::install();
    const auto write = [](const talvo::kiln_game::kv_engine::KelvaneScene& scene) {
        std::stringbuf buffer(std::ios::in | std::ios::out | std::ios::binary);
        talvo::io::OStream out(&buffer, nullptr);
        scene.save(out);
        return buffer.str();
    };
    seeds.Add(write(talvo::kiln_game::kv_engine::KelvaneScene("attic")));
    seeds.Add(write(*fuzz::scene_body::full_scene()));

    // Renderable objects with every saveable value, particles and a phantom
    // owner whose second phantom has left the scene.
    namespace kv = talvo::kiln_game::kv_engine;
    kv::KelvaneScene objects("hall");
    auto vase = std::make_shared<kv::RenderableSceneObject>("vase", 3);
    // Each value is set and its saveable flag is switched on with it, so the record contains the
    // optional fields that a plain object would leave out.
    vase->set_position({1.5f, 2.0f});
    vase->set_position_saveable(true);
    vase->set_angle(0.5f, {1.0f, 1.0f});
    vase->set_angle_saveable(true);
    vase->set_deep_level_saveable(true);
    vase->set_alpha_saveable(true);
    vase->set_scale_saveable(true);
    vase->set_animation_time(0.25f);
    vase->add_particles("dust", kv::ParticlesDescription("dust", "smoke", 2, -2));
    objects.push_back_object(vase);
    auto owner = std::make_shared<kv::PhantomOwnerSceneObject>("lamp", 1);
    objects.push_back_object(owner);
    // The phantom with index 0 is put into the scene and handed to the owner. The one with index 1
    // goes to the owner alone, and that makes it the phantom that is not in the scene.
    auto first = std::make_shared<kv::RenderableSceneObject>(kv::phantom_name("lamp", 0), 1);
    objects.push_back_object(first);
    owner->add_phantom(first);
    owner->add_phantom(std::make_shared<kv::RenderableSceneObject>(kv::phantom_name("lamp", 1), 1));
    seeds.Add(write(objects));
}

// Inventory records written by the inventory and its entries.
void InventoryRecordSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_inventory_records");
    // Comes before the call of seeds(), which builds and writes the records.
    fuzz::inventory_records::install();
    for (const std::string& seed : fuzz::inventory_records::seeds())
        seeds.Add(seed);
}

// The dialog manager's saved states; the engine's classes are registered
// by then.
void DialogRecordSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_dialog_records");
    for (const std::string& seed : fuzz::dialog_records::seeds())
        seeds.Add(seed);
}

// Profiles that hold the engine's profile objects (the tutorial and the
// guide's record); the engine's classes are registered by then.
void EngineProfileSeeds(const fs::path& root)
{
    namespace kv = talvo::kiln_game::kv_engine;
    // Continues the folder that ApplicationLayerSeeds filled with two profiles, so the files here
    // become seed-2 and seed-3. This function has to run after that one, whose plain constructor
    // would delete them.
    Seeds profiles(root, "fuzz_user_profile", Seeds::Append{});
    const fs::path folder = root / "engine_profiles.tmp";
    {
        talvo::kiln_game::logic::Users users(folder.string());
        auto anna = users.add_user(L"Anna");
        auto tutorial = std::make_shared<kv::TutorialProfileObject>();
        tutorial->dialog_seen = true;
        tutorial->battery_done = true;
        tutorial->item_hints_left = 1;
        anna->add_profile_object(tutorial);
        anna->add_profile_object(std::make_shared<kv::GuideUnlockedScenesProfileObject>());
        users.save_user(anna);
        profiles.Add(ReadAll(folder / "0/user.dat"));
        // Takes the tutorial away and leaves the guide's record, so the second profile holds one
        // object where the first holds two.
        anna->clear_profile_object(kv::TutorialProfileObject::key);
        users.save_user(anna);
        profiles.Add(ReadAll(folder / "0/user.dat"));
    }
    fs::remove_all(folder);
}

// Pipes boards written by the board.
void PipesBoardSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_pipes_board");
    for (const std::string& seed : fuzz::pipes_board::seeds())
        seeds.Add(seed);
}

// Mini-game records written by the games.
void MiniGameRecordSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_mini_game_records");
    for (const std::string& seed : fuzz::mini_game_records::seeds())
        seeds.Add(seed);
}

// The star sky's records and star entries.
void StarSkySeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_star_sky");
    for (const std::string& seed : fuzz::star_sky::seeds())
        seeds.Add(seed);
}

void TaskListRecordSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_task_list_records");
    fuzz::task_list_records::install();
    for (const std::string& seed : fuzz::task_list_records::seeds())
        seeds.Add(seed);
}

// The input handler's record (first byte 0) and the cover mask's (1).
void InputRecordSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_input_records");
    // The lengths are given explicitly because the literals contain zero bytes. They have to be
    // counted again when a literal is edited: one that is too large would read past its end.
    seeds.Add(std::string("\0\1\0\0\0\2\0\0\0", 9));
    seeds.Add(std::string("\0\0\0\0\0", 5));
    // After the first byte come a 32-bit 0, the count 2 and two names with their lengths: 1 + 4 +
    // 4 + (4 + 4) + (4 + 3) = 24 bytes. The last record has the count 0 and ends after 9 bytes.
    seeds.Add(std::string("\1\0\0\0\0\2\0\0\0\4\0\0\0door\3\0\0\0key", 24));
    seeds.Add(std::string("\1\0\0\0\0\0\0\0\0", 9));
}

void JournalRecordSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_journal_records");
    for (const std::string& seed : fuzz::journal_records::seeds())
        seeds.Add(seed);
}

void ContainerRecordSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_container_records");
    for (const std::string& seed : fuzz::container_records::seeds())
        seeds.Add(seed);
}

// Records of the sound groups, written by the object from records it read.
void SoundGroupSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_sound_groups");
    // Writes a record by hand, lets a fresh object load it and returns what the object saves. The
    // seed thus has the form of the current writer, even if the hand-written record is in an older
    // one.
    const auto record = [](const std::vector<std::pair<std::string, std::vector<std::string>>>& groups) {
        std::stringbuf buffer(std::ios::out | std::ios::binary);
        talvo::io::OStream out(&buffer, nullptr);
        out.write_value(std::int32_t{0});
        out.write_uint32(static_cast<std::uint32_t>(groups.size()));
        for (const auto& [name, sounds] : groups) {
            out.write_string(name);
            // The order of the fields has to match what load() reads: name, one byte, one float,
            // the number of sounds, then a string and a float for each sound. Both floats, 0.5 and
            // 2.25, are exact in binary and survive the round trip unchanged.
            out.write_value(std::uint8_t{1});
            out.write_value(0.5f);
            out.write_uint32(static_cast<std::uint32_t>(sounds.size()));
            for (const std::string& sound : sounds) {
                out.write_string(sound);
                out.write_value(2.25f);
            }
        }
        std::stringbuf in(buffer.str(), std::ios::in | std::ios::binary);
        talvo::io::IStream stream(&in, nullptr);
        talvo::kiln_game::kv_engine::SoundsSceneObject sounds;
        sounds.load(stream);
        std::stringbuf again(std::ios::out | std::ios::binary);
        talvo::io::OStream written(&again, nullptr);
        sounds.save(written);
        return again.str();
    };
    seeds.Add(record({}));
    seeds.Add(record({{"birds", {"bird", "crow"}}}));
    // The middle group has no sounds, so an empty list stands between two filled ones.
    seeds.Add(record({{"birds", {"bird"}}, {"wind", {}}, {"water", {"drip", "stream", "wave"}}}));
}

// Runs the writers one after the other. The exit status is 2 for a wrong number of arguments, 1 if
// a writer throws and 0 otherwise. An exception stops the run, so the folders of the writers after
// it keep their former content.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    try {
        // Absolute: some writers work in a scratch folder of their own.
        const fs::path root = fs::absolute(argv[1]);
        // The order is partly fixed: EngineProfileSeeds adds to a folder that
        // ApplicationLayerSeeds empties and fills, and the profile and dialog writers rely on
        // classes registered before them. A new writer that depends on neither can go anywhere.
        PakSeeds(root);
        SoundGroupSeeds(root);
        InventoryChapterSeeds(root);
        ConditionSeeds(root);
        TextCursorSeeds(root);
        LuaClassSeeds(root);
        XmlSeeds(root);
        ManifestSeeds(root);
        ObjectStreamSeeds(root);
        DemoSeeds(root);
        LogSettingsSeeds(root);
        PropertySeeds(root);
        DescriptorSeeds(root);
        PropertyFileSeeds(root);
        SkinSeeds(root);
        NamedPropertiesSeeds(root);
        ActionListSeeds(root);
        GroupResourceManagerSeeds(root);
        SoundSeeds(root);
        RegistrySeeds(root);
        MusicSeeds(root);
        A3dControllerSeeds(root);
        A3dFileSeeds(root);
        ApplicationLayerSeeds(root);
        LayerPositionSeeds(root);
        LuaValueSeeds(root);
        LuaGameScriptSeeds(root);
        SavedGameSeeds(root);
        EngineProfileSeeds(root);
        DialogRecordSeeds(root);
        PipesBoardSeeds(root);
        MiniGameRecordSeeds(root);
        StarSkySeeds(root);
        SceneBodySeeds(root);
        InventoryRecordSeeds(root);
        TaskListRecordSeeds(root);
        InputRecordSeeds(root);
        ContainerRecordSeeds(root);
        JournalRecordSeeds(root);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_fuzz_seeds: %s\n", error.what());
        return 1;
    }
    return 0;
}
