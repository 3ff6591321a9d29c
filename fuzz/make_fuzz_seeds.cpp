// Writes the seed corpora of the fuzz targets, one folder per target under
// the folder given, with the project's own writers where a format has one.
//
//   make_fuzz_seeds OUTPUT_FOLDER

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/util/Buffer.h"
#include "framework/core/demo/DemoCommand.h"
#include "framework/core/demo/DemoFile.h"
#include "framework/pak/PakArchive.h"
#include "framework/pak/PakArchiveWriter.h"
#include "A3dFixtureWriter.h"
#include "a3d_fuzz_inputs.h"
#include "talvo/a3d/TextureControllers.h"
#include "talvo/kiln/XmlDocument.h"
#include "fuzz_versions.h"
#include "object_graph.h"
#include "tv/io/Registry.h"
#include "tv/io/Stream.h"

namespace {

namespace fs = std::filesystem;

class Seeds {
public:
    Seeds(const fs::path& root, const std::string& target) : mFolder(root / target)
    {
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
    }
    void Add(const std::string& bytes)
    {
        std::ofstream out(mFolder / ("seed-" + std::to_string(mCount++)), std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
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
    return std::string(text, N - 1);
}

// The fuzz target takes archives before scrambling.
std::string Unscrambled(std::string bytes)
{
    for (char& c : bytes)
        c = static_cast<char>(static_cast<std::uint8_t>(c) ^ kPakDefaultKey);
    return bytes;
}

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
    writer.AddFile("images/a.png", Raw("\x89PNG\r\n\x1A\n\0\0\0\rIHDR"));
    writer.AddFile("sounds/click.ogg", "");
    writer.AddFile("text/utf16.txt", Raw("\xFF\xFEh\0i\0\r\0\n\0"));
    if (!writer.Build(bytes))
        throw std::runtime_error(writer.GetError());
    seeds.Add(Unscrambled(bytes));
}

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
    seeds.Add("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- a comment -->\n"
              "<root a=\"1\" b='two &amp; &lt;3&gt;'>\n  text &quot;x&quot; &nbsp;&cr;\n"
              "  <empty/>\n  <?target rest of it?>\n  <deep><deeper x=\"y\">t</deeper></deep>\n</root>\n");
    seeds.Add("\xEF\xBB\xBF<a>\xD0\xB6\xD0\xB8\xD0\xB2</a>");
    seeds.Add(Raw("\xFF\xFE<\0a\0>\0\x36\x04<\0/\0a\0>\0"));
    seeds.Add(Raw("\xFE\xFF\0<\0a\0/\0>"));
    seeds.Add("<a><b></a>");
}

void ManifestSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_manifest");
    seeds.Add(kManifest);
    seeds.Add("<ResourceManifest><Resources id=\"g\"><Image path=\"a.png\"/><Image path=\"a.png\"/>"
              "</Resources><Resources id=\"G\"><Font path=\"f.txt\" image=\"f.png\"/></Resources>"
              "</ResourceManifest>");
}

void ObjectStreamSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_object_stream");
    const std::shared_ptr<fuzz::Root> graph = fuzz::sample_graph();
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
        talvo::io::Registry1 legacy;
        talvo::io::OStream out(&buffer, &legacy);
        out.set_flags(0);
        fuzz::write_graph(out, graph, marked, false);
        seeds.Add(buffer.str());
    }
    {
        std::stringbuf buffer(std::ios::out | std::ios::binary);
        talvo::io::OStream out(&buffer, nullptr);
        fuzz::write_graph(out, std::make_shared<fuzz::Root>(), nullptr, true);
        seeds.Add(buffer.str());
    }
    for (auto& branch : graph->branches)
        branch->leaves.clear(); // the leaves' weak links back keep nothing alive
}

Kiln::DemoCommand Command(int code, bool isShort = false)
{
    Kiln::DemoCommand c;
    c.isShort = isShort;
    c.code = code;
    return c;
}

void DemoSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_demo");
    Kiln::DemoFileContents contents;
    contents.seed = 12345;
    contents.productVersion = fuzz::kDemoProductVersion;
    contents.markers = {{"start", 0}, {"scene 2", 40}};
    contents.files = {{"user.dat", {1, 2, 3}}, {"empty", {}}};
    contents.values = {{"volume", "0.8"}, {"lang", "ru"}};
    contents.demoLength = 120;

    Kiln::Buffer recording;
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
    Kiln::DemoCommand delta = Command(Kiln::DemoShortMouseDelta, true);
    delta.x = -5;
    delta.y = 7;
    Kiln::WriteDemoCommand(recording, last, 2, delta);
    Kiln::DemoCommand button = Command(Kiln::DemoShortMouseButton, true);
    button.flag = true;
    Kiln::WriteDemoCommand(recording, last, 2, button);
    Kiln::DemoCommand key = Command(Kiln::DemoKeyChar);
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

void LogSettingsSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_log_settings");
    seeds.Add("[!]\n+*\n[*]\n=*\n[ScreenSystem]\ninfo -*\n");
    seeds.Add("; comment\n[ \"talvo.io\" ]\nerror\n// another\n= -*\nw +5 i=-3\n#include x\n[a\\tb]\n*\n");
    seeds.Add("[x]\nwarning += 1\n");
}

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

void DescriptorSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_descriptor");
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
    seeds.Add("Define A (1 1); Define B (A A); Define C (B B); Use C (C, 'x\\'y') \"q;r\"");
    seeds.Add(Raw("\xFF\xFE"
                  "D\0e\0f\0i\0n\0e\0 \0X\0 \0(\0\x36\x04)\0"));
}

// One seed per animation stream reader, written by the classes' own save.
void A3dControllerSeeds(const fs::path& root)
{
    Seeds seeds(root, "fuzz_a3d_controllers");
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
    auto o = std::make_shared<Object>();
    o->mesh.vertices = {{0, 0, 0, 0, 0, 0xFFFFFFFF}, {1, 0, 0, 1, 0, 0}, {0, 1, 0, 0, 1, 0}};
    o->mesh.indices = {0, 1, 2};
    o->morph.frames = {o->mesh.vertices, o->mesh.vertices};
    o->morph.indices = {2, 1, 0};
    o->morph.keys.keys.insert({0, 0});
    o->morph.keys.keys.insert({1, 1});
    o->material.map.file_name = "tex.png";
    o->material.map.add_frame("f0");
    o->material.map.add_frame("f1");
    auto sequence = new TextureAnimationController();
    auto seq = std::make_shared<TextureSequence>();
    seq->count = 2;
    sequence->animation = seq;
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
    a.camera_switch->add_key({"main", 0});
    a.fog.enabled = true;
    talvo::g::DiscreteTransformationController legacy;
    legacy.position = RefPtr<talvo::g::DiscreteInterpolator<talvo::g::DiscreteKey<talvo::g::Vector3f>>>(
        new talvo::g::DiscreteInterpolator<talvo::g::DiscreteKey<talvo::g::Vector3f>>());
    legacy.position->add_key({{1, 1, 0}, 0});
    legacy.scale = legacy.position;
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
    for (std::int32_t version = 0; version <= 3; ++version)
        sounds.Add(a3d_fixture::write_snd(version, tracks, version % 2 == 1, version == 2));
}

} // namespace

// Layer position files written by the node tree's own writer: mixed-case
// names, shadows with and without their entries, container items, a
// repeated name, and one file without "root".
void LayerPositionSeeds(const fs::path& root)
{
    namespace xml = talvo::kiln::xml;
    Seeds files(root, "fuzz_layer_positions");
    for (int variant = 0; variant < 3; ++variant) {
        xml::Document document;
        const xml::NodePtr top = xml::create_node(document.nodes(), variant == 2 ? "layers" : "root");
        const auto entry = [&](const char* name, const wchar_t* position) {
            xml::NodePtr n = xml::append_child(top, name);
            n->set_attribute("position", position);
            return n;
        };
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

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const fs::path root = argv[1];
        PakSeeds(root);
        XmlSeeds(root);
        ManifestSeeds(root);
        ObjectStreamSeeds(root);
        DemoSeeds(root);
        LogSettingsSeeds(root);
        PropertySeeds(root);
        DescriptorSeeds(root);
        A3dControllerSeeds(root);
        A3dFileSeeds(root);
        LayerPositionSeeds(root);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_fuzz_seeds: %s\n", error.what());
        return 1;
    }
    return 0;
}
