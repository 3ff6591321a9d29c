// Every kind of content file the game's resources read (pictures, 3-D
// animations and their track lists, videos of both kinds, sounds, particle settings, the
// fonts' descriptors and pictures), each missing, damaged and cut short,
// through the real loaders: the game goes on with one line in the log that
// names the file and why, or, for what it cannot go without (a font), the
// error that the program's box shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "A3dFixtureWriter.h"
#include "framework/core/resources/ResourceManagerParts.h"
#include "framework/core/sound/DSoundManager.h"
#include "framework/graphics/ImageLinkRegistry.h"
#include "framework/graphics/ResourceImage.h"
#include "framework/graphics/font/ResourceFont.h"
#include "framework/graphics/image/ImageWriter.h"
#include "game/logic/GameResources.h"
#include "platform/audio/output.h"
#include "resources/GroupResourceManager.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/AnimationLoader.h"
#include "studio/kiln/ParticleEmitter.h"
#include "studio/kiln/ResourceA3d.h"
#include "studio/kiln/Sounds.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln_game/LayerPositions.h"
#include "support/AppTestDoubles.h"
#include "support/game/logic/resources_fixture.h"
#include "support/video_fixtures.h"
#include "talvo/Exception.h"
#include "talvo/LeftOutFiles.h"

namespace content_files_test {

namespace a3d = talvo::kiln::a3d;
using talvo::kiln_game::GameResources;

// The program's own animation layer.
class A3dParts : public talvo::kiln::A3dResourceParts {
public:
    // Makes an empty animation for the loader to fill; the caller shares its ownership.
    std::shared_ptr<a3d::Animation> create_animation() override { return std::make_shared<a3d::Animation>(); }
    // Passes straight on to the real loader, so damaged bytes meet the same checks as in the
    // program. The result tells whether the animation could be read.
    bool load_animation(a3d::Animation& animation, const std::string& path, int mode) override
    {
        return a3d::load_animation(animation, path, mode);
    }
    std::uint32_t memory_size(const a3d::Animation& animation) override
    {
        // The interface counts in 32 bits, hence the narrowing.
        return static_cast<std::uint32_t>(animation.memory_size());
    }
};

// Writes a picture of one colour and creates its folders first. A failed ASSERT here leaves only
// this helper: the failure is recorded, but the calling test goes on.
void WritePng(const std::string& path, int width, int height)
{
    ImageLib::Image picture;
    ASSERT_TRUE(picture.Allocate(width, height));
    std::fill(picture.Bits(), picture.Bits() + width * height, 0xFF336699u);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(ImageLib::WritePngFile(path, picture));
}

// An animation of one object whose map is the picture (or video) of the
// name beside it.
std::string A3d(const std::string& map)
{
    // Built with the animation layer's own types and written by the fixture writer, so a case
    // starts from a file that loads. Only the map's name matters to these tests; the object has no
    // other content.
    a3d::Animation animation;
    auto object = std::make_shared<a3d::Object>();
    object->material.map.file_name = map;
    animation.objects.push_back(object);
    return a3d_fixture::write_a3d(animation);
}

// An IVF file of three frames whose payloads are not decoded here.
std::string Ivf()
{
    // The header takes 32 bytes and each frame 12 + 40, so the file is 188 bytes long. CutShort
    // leaves 62 of them: the whole header, the first frame's header and 18 bytes of its 40-byte
    // payload.
    std::string bytes = "DKIF";
    // Puts the low byte first whatever the machine's own order is, as the format demands.
    const auto u16 = [&](std::uint16_t v) { bytes += {static_cast<char>(v), static_cast<char>(v >> 8)}; };
    const auto u32 = [&](std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    };
    u16(0);
    // The header's own length, which tells a reader where the first frame begins.
    u16(32);
    bytes += "VP80";
    u16(16);
    u16(16);
    // The rate as a fraction, 30 over 1, then the number of frames, which has to agree with the
    // loop below.
    u32(30);
    u32(1);
    u32(3);
    u32(0);
    for (std::uint32_t frame = 0; frame < 3; ++frame) {
        // A frame's header: the payload's size, then its 64-bit time stamp as a low and a high
        // half.
        u32(40);
        u32(frame);
        u32(0);
        bytes += std::string(40, static_cast<char>(0x10 + frame));
    }
    return bytes;
}

// A second of 8-bit silence.
std::string Wav()
{
    // The file is 44 bytes of header and 8000 of samples. CutShort leaves 2681 bytes, so the
    // header still promises 8000 samples where only 2637 follow.
    std::string bytes = "RIFF";
    const auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>(v >> (8 * i));
    };
    const std::uint32_t samples = 8000;
    // The RIFF size leaves out its own eight leading bytes, hence 36 and not 44.
    u32(36 + samples);
    bytes += "WAVEfmt ";
    u32(16);
    // Two 16-bit fields, low byte first: uncompressed samples, one channel.
    bytes += {1, 0, 1, 0};
    u32(8000);
    u32(8000);
    // One byte to a sample frame and 8 bits to a sample, which makes the 8000 bytes a second
    // stated above.
    bytes += {1, 0, 8, 0};
    bytes += "data";
    u32(samples);
    // Samples of 8 bits are unsigned, so silence is the middle value 0x80 and not zero.
    bytes += std::string(samples, static_cast<char>(0x80));
    return bytes;
}

// A Theora film of thirty frames, a page each.
std::string Ogv()
{
    video_test::TheoraOptions options;
    // With a page to each frame, a cut leaves the pages before it whole and loses those after it,
    // so the damage lies in the film's length and not in its start.
    options.pagePerFrame = true;
    const video_test::Bytes film = video_test::EncodeTheora(video_test::NumberedFrames(30), options);
    return std::string(film.begin(), film.end());
}

// Written by the program's own settings class; the fields not set here keep their defaults.
std::string Psi()
{
    talvo::kiln::ParticleSettings settings;
    settings.emission = 10;
    settings.lifetime = 1.0f;
    return settings.to_bytes();
}

// A font of one layer and one character, 7 wide, which fits the 8 x 8 picture written beside it.
// With plain.png the text is 85 characters long, and CutShort leaves 28, ending inside the word
// LayerSetImage.
std::string Descriptor(const std::string& picture)
{
    return "CreateLayer Main;\nLayerSetImage Main '" + picture + "';\nLayerSetCharWidths Main ('A') (7);\n";
}

// Replaces every byte and keeps the length, so a loader cannot tell the damage by size. The seed
// is fixed, which gives the same bytes on each run. The first byte always becomes 0xA0, so the
// signatures of PNG, IVF and RIFF files do not survive.
std::string Random(std::string bytes)
{
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 214013u + 2531011u;
        // Takes bits 16 to 23, because the lowest bits of such a generator repeat after short
        // periods. The state itself wraps at 32 bits.
        c = static_cast<char>(state >> 16);
    }
    return bytes;
}
// Keeps the first third, rounded down. The signature at the front survives, so the loader has to
// notice the missing end by itself.
std::string CutShort(std::string bytes) { return bytes.substr(0, bytes.size() / 3); }
// A track list whose one track is named by its own file's name and a NUL.
std::string TrackNamedWithANul(std::string)
{
    using namespace std::string_literals;
    // The s suffix keeps the NUL inside the string; a plain literal would end the name there. The
    // argument is ignored, since the whole file is replaced, but the signature has to fit Change.
    return a3d_fixture::write_snd(3, {a3d_fixture::TrackForm{{"button.snd\0"s, {}, false, false, 0, 0, {}}, 3, 0}}, false);
}

// Joins the real loaders to a temporary game folder. SetUp installs the shared parts and the app;
// each test then calls StartResources and writes its files, and reads what was reported from the
// log. What is installed globally is put back in TearDown.
class ContentFiles : public resourcestest::ResourcesFixture {
protected:
    void SetUp() override
    {
        ResourcesFixture::SetUp();
        // What was already reported is remembered outside the fixture, so a file named by an
        // earlier test would otherwise bring no line here.
        talvo::left_out_testing::reset();
        a3d::texture_cache().clear();
        Kiln::InstallImageLinkRegistry();
        Kiln::InstallImageResourceParts();
        // The parts in place before are kept, so that TearDown can restore them.
        previous_parts_ = talvo::kiln::set_a3d_resource_parts(std::make_shared<A3dParts>());
        app = std::make_unique<apptest::TestApp>();
        // Chosen before the sound manager is built, and set back to the device only after the app
        // that owns the manager is gone.
        platform::audio::set_output_kind(platform::audio::output_kind::pulled);
        talvo::kiln::sound_testing::reset();
        // Only the address is used, as a window handle that is not null and stays valid for the
        // whole run.
        static int window;
        app->mSoundManager = std::make_unique<Kiln::DSoundManager>(reinterpret_cast<platform::hwnd>(&window), false);
    }
    void TearDown() override
    {
        // Comes first because it reaches into the app, which is destroyed two steps later.
        StopResources();
        talvo::kiln::sound_testing::reset();
        app.reset();
        platform::audio::set_output_kind(platform::audio::output_kind::device);
        a3d::texture_cache().clear();
        talvo::kiln::set_a3d_resource_parts(previous_parts_);
        Kiln::SetImageResourceParts(nullptr);
        Kiln::GetImageLinkRegistry().Clear();
        talvo::left_out_testing::reset();
        ResourcesFixture::TearDown();
    }

    // A resource manager of its own for each case: nothing cached.
    void StartResources()
    {
        // Ends the manager of the case before, so a loop may call this once per case without
        // cleaning up itself.
        StopResources();
        grm = std::make_shared<talvo::resources::GroupResourceManager>();
        grm->set_loader_count(0);
        Kiln::RegisterImageResourceLoader(*grm);
        Kiln::RegisterFontResourceLoader(*grm);
        grm->register_loader(talvo::kiln::ResourceA3d::type_name(), std::make_shared<talvo::kiln::ResourceA3dLoader>());
        // The loaders are registered before the start, and the app receives the manager only once
        // it runs.
        grm->start("", "", 1);
        app->mResourceRegistry = grm;
    }
    void StopResources()
    {
        // True on the first start and after an earlier stop, so calling this twice does no harm.
        if (!grm)
            return;
        // Stopped while both owners still hold it; then the app's reference and the fixture's are
        // dropped, so the next case gets a new manager.
        grm->stop();
        app->mResourceRegistry.reset();
        grm.reset();
    }

    // The whole game's files: each kind once.
    void WriteWholeGame()
    {
        // The files lean on each other: button.a3d names face.png and has its track list under the
        // same stem, while the other two animations name a .png that exists only as a video,
        // film.ivf and reel.ogv. So a spoilt picture or video shows up through the animation that
        // uses it.
        WritePng(folder / "data/gui/door.png", 4, 4);
        Write("data/gui/animations/button.a3d", A3d("face.png"));
        WritePng(folder / "data/gui/animations/face.png", 2, 2);
        Write("data/gui/animations/button.snd", a3d_fixture::write_snd(3, {}, false));
        Write("data/gui/screen/screen.a3d", A3d("film.png"));
        Write("data/gui/screen/film.ivf", Ivf());
        Write("data/gui/reel/reel.a3d", A3d("reel.png"));
        Write("data/gui/reel/reel.ogv", Ogv());
        Write("data/fonts/plain.txt", Descriptor("plain.png"));
        WritePng(folder / "data/fonts/plain.png", 8, 8);
        Write("data/particles/spark.psi", Psi());
        Write("data/sounds/click.wav", Wav());
    }

    apptest::FakeParts parts;
    std::unique_ptr<apptest::TestApp> app;
    // Shared with the app's resource registry while it runs, and null when no manager is started.
    std::shared_ptr<talvo::resources::GroupResourceManager> grm;

private:
    std::shared_ptr<talvo::kiln::A3dResourceParts> previous_parts_;
};

// How a case spoils a file of the whole game: removed (no change) or its
// bytes changed.
using Change = std::function<std::string(std::string)>;

// One way to spoil one file of WriteWholeGame, with the report expected for it.
struct Case {
    const char* what;
    const char* file;
    // Null stands for removing the file; otherwise the function gets the good bytes and returns
    // the spoilt ones.
    Change change;
    // The file the line (and the error) names, and why the line (or the
    // error) says.
    const char* named;
    // Searched for as a part of the text, so it may stop where a varying detail begins, as after
    // "it is damaged: ".
    const char* reason;
    // The game cannot go without it: the error instead of a line.
    bool fatal = false;
};

// Each case rebuilds the whole game, spoils one file and asks for everything. Exactly one line
// must result, which also proves that the untouched files load without complaint.
TEST_F(ContentFiles, EachKindMissingDamagedOrCutShortIsNamedOnceWithWhy)
{
    const char* const missing = "it is missing";
    const char* const picture = "it cannot be read as a picture";
    const char* const animation = "it cannot be read as a 3-D animation (it is damaged or cut short)";
    const char* const tracks = "it cannot be read as the sound tracks of a 3-D animation";
    const char* const video = "it cannot be read as a video";
    // The names show how far a loader got. A missing video is named without an extension, as film,
    // while a damaged one is named as film.ivf, since a file was found. Pictures and sounds are
    // named without an extension in either case.
    const Case cases[] = {
        {"a picture missing", "data/gui/door.png", nullptr, "data/gui/door", missing},
        {"a picture damaged", "data/gui/door.png", Random, "data/gui/door", picture},
        {"a picture cut short", "data/gui/door.png", CutShort, "data/gui/door", picture},
        {"a 3-D animation missing", "data/gui/animations/button.a3d", nullptr, "data/gui/animations/button.a3d", missing},
        {"a 3-D animation damaged", "data/gui/animations/button.a3d", Random, "data/gui/animations/button.a3d", animation},
        {"a 3-D animation cut short", "data/gui/animations/button.a3d", CutShort, "data/gui/animations/button.a3d",
         animation},
        {"an animation's picture missing", "data/gui/animations/face.png", nullptr, "data/gui/animations/face", missing},
        {"an animation's picture damaged", "data/gui/animations/face.png", Random, "data/gui/animations/face", picture},
        {"an animation's track list damaged", "data/gui/animations/button.snd", Random, "data/gui/animations/button.snd",
         tracks},
        {"an animation's track list cut short", "data/gui/animations/button.snd", CutShort, "data/gui/animations/button.snd",
         tracks},
        {"an animation's track list naming a sound with a NUL", "data/gui/animations/button.snd", TrackNamedWithANul,
         "data/gui/animations/button.snd", "it holds a NUL character"},
        {"a video missing", "data/gui/screen/film.ivf", nullptr, "data/gui/screen/film", missing},
        {"a video damaged", "data/gui/screen/film.ivf", Random, "data/gui/screen/film.ivf", video},
        {"a video cut short", "data/gui/screen/film.ivf", CutShort, "data/gui/screen/film.ivf", video},
        {"a Theora film missing", "data/gui/reel/reel.ogv", nullptr, "data/gui/reel/reel", missing},
        {"a Theora film damaged", "data/gui/reel/reel.ogv", Random, "data/gui/reel/reel.ogv", video},
        {"a Theora film cut short", "data/gui/reel/reel.ogv", CutShort, "data/gui/reel/reel.ogv", video},
        {"a sound missing", "data/sounds/click.wav", nullptr, "data/sounds/click", missing},
        {"a sound damaged", "data/sounds/click.wav", Random, "data/sounds/click", "it cannot be read as a sound"},
        {"a sound cut short", "data/sounds/click.wav", CutShort, "data/sounds/click", "it cannot be read as a sound"},
        {"particle settings missing", "data/particles/spark.psi", nullptr, "data/particles/spark.psi", missing},
        {"particle settings cut short", "data/particles/spark.psi", CutShort, "data/particles/spark.psi",
         "it cannot be read as particle settings (it is cut short)"},
        {"particle settings damaged", "data/particles/spark.psi", Random, "data/particles/spark.psi",
         "it cannot be read as particle settings (it is damaged: "},
        {"a font's descriptor missing", "data/fonts/plain.txt", nullptr, "data/fonts/plain.txt", missing, true},
        {"a font's descriptor damaged", "data/fonts/plain.txt", Random, "data/fonts/plain.txt", "descriptor", true},
        {"a font's descriptor cut short", "data/fonts/plain.txt", CutShort, "data/fonts/plain.txt", "descriptor", true},
        {"a font's picture missing", "data/fonts/plain.png", nullptr, "data/fonts/plain.png", "picture of the font", true},
        {"a font's picture damaged", "data/fonts/plain.png", Random, "data/fonts/plain.png", "picture of the font", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Several rows spoil the same file in turn. Without these resets the second of them would
        // find its file already reported or cached, and no line would appear.
        talvo::left_out_testing::reset();
        talvo::kiln::sound_testing::reset();
        a3d::texture_cache().clear();
        StartResources();
        // The tree is written anew so that the damage of the row before does not add a second
        // line.
        std::filesystem::remove_all(folder / "data");
        WriteWholeGame();
        if (c.change)
            Write(c.file, c.change(Read(c.file)));
        else
            std::filesystem::remove(folder / c.file);
        // The log keeps growing over the cases; only the text after this mark belongs to the
        // present one.
        const std::size_t before = log_text().size();

        // Each file asked for twice, as several objects would.
        GameResources resources("data", "data_en", "fonts", "gui", "sounds");
        resources.load();
        std::string fatal;
        for (int round = 0; round < 2; ++round) {
            resources.named_image("door", {});
            resources.named_animation("animations/button", {});
            resources.named_animation("screen/screen", {});
            resources.named_animation("reel/reel", {});
            talvo::kiln::ParticleSettings settings;
            // The settings are loaded by path and not through the game's resources, as the sound
            // below is.
            settings.load_named("data/particles/spark.psi");
            // Each load is paired with its release, so a round leaves no sound held by the test.
            talvo::kiln::release_sound(talvo::kiln::load_sound("data/sounds/click", false));
            // Only the font may throw. The calls above stand outside the try, so an exception from
            // one of them fails the test.
            try {
                resources.font("plain");
            } catch (const talvo::ContentError& error) {
                fatal = error.what();
                // Checked in both rounds: asking again for a font that failed must not name
                // another file.
                EXPECT_EQ(error.file(), c.named);
            }
        }
        std::vector<std::string> lines;
        const std::string text = log_text().substr(before);
        for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
            end = text.find('\n', at);
            // Sounds are named with the content's separators.
            std::string line = text.substr(at, end - at);
            std::replace(line.begin(), line.end(), '\\', '/');
            // The error the box shows is reported as it is thrown; no
            // stream's or job's failure is.
            if ((line.starts_with("[exception]") && line.find("ContentError") == std::string::npos) ||
                line.find("i/o error") != std::string::npos || line.find("grm:") != std::string::npos)
                ADD_FAILURE() << "a failure's report: " << line;
            // A file the game can do without "is left out", and a fatal one "cannot be used". Both
            // kinds count, so a fatal case must also leave exactly one line.
            if (line.starts_with("[] ") &&
                (line.find("is left out") != std::string::npos || line.find("cannot be used") != std::string::npos))
                lines.push_back(line);
        }
        // An ASSERT, because the checks below read the first element.
        ASSERT_EQ(lines.size(), 1u) << text;
        // The quotes are part of the search, so "data/gui/door" does not match a line that names
        // door.png.
        EXPECT_NE(lines[0].find(std::string("\"") + c.named + "\""), std::string::npos) << lines[0];
        // For a fatal file the reason is looked for in the error's text, and the line only has to
        // name the file.
        if (c.fatal) {
            EXPECT_NE(fatal.find(c.reason), std::string::npos) << fatal;
        } else {
            EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
            EXPECT_EQ(fatal, "") << "the game goes on without it";
        }
    }
}

// A picture or animation asked for by a name that names nothing (a control
// character, a way outside the game's folders) is not looked up: it is named
// once with why, not as missing.
TEST_F(ContentFiles, NamesThatHoldAControlOrLeadOutsideAreNamedWithWhy)
{
    // The files are whole and the manager is started once, since here only the names are at fault.
    // Each name is asked for twice and must give null both times, with a single line in the log.
    constexpr const char* outside = "it leads outside the game's folders";
    struct Case {
        std::string name;
        bool animation;
        const char* why;
    };
    // The length of 5 keeps the NUL and the two letters after it in the string. The underscore
    // after \x1F ends the escape; an e in its place would be read as one more hexadecimal digit.
    const Case cases[] = {
        {"../../../outside/evil", false, outside},
        {"/outside/evil", false, outside},
        {"do\x01or", false, "it holds a control character"},
        {std::string("do\0or", 5), false, "it holds a NUL character"},
        {"../../../outside/evil", true, outside},
        {"reel/re\x1F_el", true, "it holds a control character"},
    };
    StartResources();
    WriteWholeGame();
    GameResources resources("data", "data_en", "fonts", "gui", "sounds");
    resources.load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same outside path appears for a picture and for an animation, so what was reported
        // is forgotten between cases.
        talvo::left_out_testing::reset();
        const std::size_t before = log_text().size();
        for (int round = 0; round < 2; ++round) {
            if (c.animation)
                EXPECT_FALSE(resources.named_animation(c.name, "the test"));
            else
                EXPECT_FALSE(resources.named_image(c.name, "the test"));
        }
        const std::string line = log_text().substr(before);
        // The search starts at the closing quote, so it leaves open how the odd name itself is
        // printed. The newline at its end demands that nothing follows the reason.
        EXPECT_NE(line.find(std::string("\" of the test is left out: ") + c.why + "\n"), std::string::npos) << line;
        // If the first line break is also the last character, there is exactly one line, although
        // the name was asked for twice.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line";
    }
}

// The language's property file and texts, which every screen's texts come
// from: each missing, damaged or cut short ends the start with the error the
// program's box shows, naming the file, before the skin and the language's
// property manager (which take a missing file for empty) read them; nothing
// else is logged. With both there, the texts come through.
TEST_F(ContentFiles, TheLanguagesFilesMissingDamagedOrCutShortEndTheStartNamed)
{
    const std::string properties = "xml_en/properties_en.xml";
    const std::string texts = "xml_en/en.xml";
    // Removes the folder and writes both files, so each case begins from a good pair whatever the
    // one before removed or changed.
    const auto write_language = [&] {
        std::filesystem::remove_all(folder / "xml_en");
        Write(properties, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><gui><menu font=\"sample\" "
                          "color=\"10 20 30\"/></gui></root>\n");
        Write(texts, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><main_menu logoff=\"LOG OFF\" "
                     "play=\"PLAY\"/><items><key>the key</key></items></root>\n");
    };
    // Cut in the middle of a tag, as a copy broken off is.
    const Change in_mid_tag = [](std::string bytes) { return bytes.substr(0, bytes.rfind("=\"") + 1); };
    // The mid-tag cut keeps everything up to the last equals sign before a quote: the property
    // file then ends in color= and the texts in play=. The row with no reason is the good one; its
    // change returns the bytes as they are, because a null change would delete the file.
    const struct {
        const char* what;
        // Refers to the path strings above, which live longer than the table, so the same object
        // serves for writing and for comparing.
        const std::string& file;
        Change change;
        const char* reason;
    } cases[] = {
        {"the property file missing", properties, nullptr, "it is missing"},
        {"the property file damaged", properties, Random, "it does not parse"},
        {"the property file cut in mid-tag", properties, in_mid_tag, "it does not parse"},
        {"the property file cut short", properties, CutShort, "it does not parse"},
        {"the texts missing", texts, nullptr, "it is missing"},
        {"the texts damaged", texts, Random, "it does not parse"},
        {"the texts cut in mid-tag", texts, in_mid_tag, "it does not parse"},
        {"the texts cut short", texts, CutShort, "it does not parse"},
        {"all there", texts, [](std::string bytes) { return bytes; }, nullptr},
    };
    // Lives on this function's stack while the global instance points to it, so the instance must
    // be set back to null before the function ends.
    talvo::kiln::PropertyManagerSelecter selecter;
    talvo::kiln::PropertyManagerSelecter::set_instance(&selecter);
    selecter.close_all();
    talvo::kiln::set_language_properties_path(properties);
    talvo::kiln::set_language_texts_path(texts);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_language();
        // Runs on the freshly written file, so a change starts from good bytes.
        if (c.change)
            Write(c.file, c.change(Read(c.file)));
        else
            std::filesystem::remove(folder / c.file);
        const std::size_t before = log_text().size();

        // The program's language set-up.
        std::string error_file;
        std::string error_reason;
        try {
            talvo::kiln::require_language_files();
            talvo::kiln::create_main_skin(nullptr);
            selecter.register_property_manager(talvo::kiln::lang_property_manager_id, properties);
        } catch (const talvo::ContentError& error) {
            error_file = error.file();
            error_reason = error.reason();
        }
        // Checked for the good case as well: there the language set-up has nothing to tell either.
        EXPECT_EQ(log_text().substr(before), "") << "the error alone tells it";
        // Reached only by the row in which both files are good; the rest of the checks then look
        // at what the skin took from them.
        if (!c.reason) {
            EXPECT_EQ(error_file, "");
            ASSERT_NE(talvo::kiln::skin(), nullptr);
            // The two look-ups cover both ways a text is stored: an attribute, written with @, and
            // the content of an element.
            EXPECT_EQ(talvo::kiln::skin()->text("root/main_menu/@logoff"), L"LOG OFF");
            EXPECT_EQ(talvo::kiln::skin()->text("root/items/key"), L"the key");
            EXPECT_NE(talvo::kiln::lang_property_manager(), nullptr);
            continue;
        }
        EXPECT_EQ(error_file, c.file);
        // Searching backwards from position 0 can only match at the start, so the reason has to
        // begin with the expected words and may go on with the parser's detail.
        EXPECT_EQ(error_reason.rfind(c.reason, 0), 0u) << error_reason;
    }
    // Undone before the local selecter goes away: first its registration, then the global pointer
    // to it, then the skins.
    selecter.unregister_property_manager(talvo::kiln::lang_property_manager_id);
    talvo::kiln::PropertyManagerSelecter::set_instance(nullptr);
    talvo::kiln::skin_testing::reset_skins();
}

// The XML documents the game's resources read beside their files: a
// folder's resource list (which names the interface's ring animation) and a
// scene's layer positions, which a folder may go without.
TEST_F(ContentFiles, XmlDocumentsMissingDamagedOrCutAreNamedOnceWithWhy)
{
    const char* const list = "data/gui/interface/common.xml";
    const char* const layers = "data/objects/garden/layer_positions.xml";
    // Both texts stop after the opening bracket, since what follows is the reader's own message.
    // The cut cases add the line number to it.
    const std::string unreadable_list = "it cannot be read as a resource list (";
    const std::string unreadable_layers = "it cannot be read as a layer positions file (";
    const struct {
        const char* what;
        const char* file;
        Change change;
        // The file the one line names, and why; none for a file the game
        // may go without.
        const char* named;
        // A string and not a pointer, because some reasons are joined together from two pieces.
        std::string reason;
    } cases[] = {
        {"a resource list missing", list, nullptr, list, "it is missing"},
        {"a resource list damaged", list, Random, list, unreadable_list},
        {"a resource list cut in a tag", list, CutShort, list, unreadable_list + "line 1: "},
        {"what the resource list names missing", "data/gui/circles/ring.a3d", nullptr, "data/gui/circles/ring.a3d",
         "it is missing"},
        {"layer positions missing", layers, nullptr, nullptr, ""},
        {"layer positions damaged", layers, Random, layers, unreadable_layers},
        {"layer positions cut in a tag", layers, CutShort, layers, unreadable_layers + "line 2: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        talvo::left_out_testing::reset();
        StartResources();
        std::filesystem::remove_all(folder / "data");
        WritePng(folder / "data/gui/interface/circle.png", 4, 4);
        Write(list, "<root><objects circle_animation=\"data/gui/circles/ring.a3d\"/></root>\n");
        Write("data/gui/circles/ring.a3d", A3d("ring.png"));
        WritePng(folder / "data/gui/circles/ring.png", 2, 2);
        Write(layers, "<root>\n  <apple position=\"10; 20\"/>\n  <apple_shadow position=\"12; 24\"/>\n</root>\n");
        if (c.change)
            Write(c.file, c.change(Read(c.file)));
        else
            std::filesystem::remove(folder / c.file);
        const std::size_t before = log_text().size();

        // Both the resources and the positions are new objects in each round. That the log still
        // gets one line shows that the memory of reported files lies outside them.
        for (int round = 0; round < 2; ++round) {
            GameResources resources("data", "data_en", "fonts", "gui", "sounds");
            resources.load();
            const bool ring = resources.named_animation("interface/circle_animation", "the item circles") != nullptr;
            // The ring needs the list that names it and its own file, so it loads only in the rows
            // that spoil the layer positions. One side is a std::string, which makes this a
            // comparison of text and not of pointers.
            EXPECT_EQ(ring, c.file == std::string(layers));
            talvo::kiln_game::LayerPositions positions;
            // The reverse of the check above: the positions load in just those rows that leave
            // their file alone, and a missing file gives false like a damaged one.
            EXPECT_EQ(positions.load("data/objects/garden", true), c.file != std::string(layers));
        }
        std::vector<std::string> lines;
        const std::string text = log_text().substr(before);
        for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
            end = text.find('\n', at);
            const std::string line = text.substr(at, end - at);
            // The net is wider than the two usual phrases: exception and KilnWrapper lines count
            // too, so a second report of the same fault by another layer would break the count of
            // one.
            if (line.find("is left out") != std::string::npos || line.find("cannot be used") != std::string::npos ||
                line.find("KilnWrapper") != std::string::npos || line.starts_with("[exception]"))
                lines.push_back(line);
        }
        // A folder may have no layer positions, so their absence must leave no line at all,
        // although the load returned false.
        if (!c.named) {
            EXPECT_TRUE(lines.empty()) << text;
            continue;
        }
        // Stops the test before the first element is read from an empty list.
        ASSERT_EQ(lines.size(), 1u) << text;
        EXPECT_TRUE(lines[0].starts_with("[] error: The ")) << lines[0];
        EXPECT_NE(lines[0].find(std::string("\"") + c.named + "\""), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    }
}

} // namespace content_files_test
