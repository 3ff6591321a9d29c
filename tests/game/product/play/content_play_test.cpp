// The sample with one of its files missing, damaged or cut short, as a
// player who got a broken copy of the game meets it. What the game cannot go
// without ends the program with one box that names the file and why, and a
// non-zero status, before there is any play to lose: archives, documents,
// the menu's picture and its buttons' animations and the fonts are found at
// the start; a level that does not parse and the in-game menu's pictures
// when PLAY starts a game. Anything else is named by one line of the log
// where it is used, and the game goes on without it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <tuple>

#include "framework/pak/PakArchive.h"
#include "framework/pak/PakArchiveWriter.h"
#include "support/game/product/play_fixture.h"
#include "support/video_fixtures.h"
#include "talvo/Log.h"

namespace content_play_test {

namespace {

using namespace product_play;
namespace fs = std::filesystem;

// The bytes of one file.
using Change = std::function<std::string(std::string)>;

std::string CutInHalf(std::string bytes) { return bytes.substr(0, bytes.size() / 2); }
std::string CutToAThird(std::string bytes) { return bytes.substr(0, bytes.size() / 3); }
std::string Random(std::string bytes)
{
    std::uint32_t state = 12345;
    for (char& c : bytes) {
        state = state * 214013u + 2531011u;
        c = static_cast<char>(state >> 16);
    }
    return bytes;
}
std::string Empty(std::string) { return {}; }
// A PNG whose header claims 100000 x 100000 pixels (with a right check sum).
std::string Huge(std::string png)
{
    if (png.size() < 33)
        return png;
    for (int at : {16, 20}) {
        const std::uint32_t side = 100000;
        const unsigned char big[4] = {static_cast<unsigned char>(side >> 24), static_cast<unsigned char>(side >> 16),
                                      static_cast<unsigned char>(side >> 8), static_cast<unsigned char>(side)};
        std::memcpy(&png[at], big, 4);
    }
    std::uint32_t crc = 0xFFFFFFFFu; // of the chunk's type and data
    for (int i = 12; i < 29; ++i) {
        crc ^= static_cast<unsigned char>(png[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<char>((crc >> (24 - 8 * i)) & 0xFF);
    return png;
}

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// How a case damages the copy of the game's folder.
using Damage = std::function<void(const fs::path& program)>;

Damage RemoveArchive(const char* archive)
{
    return [archive](const fs::path& program) { fs::remove(program / "packages" / archive); };
}

Damage ChangeArchive(const char* archive, Change change)
{
    return [archive, change](const fs::path& program) {
        const fs::path path = program / "packages" / archive;
        const std::string bytes = change(ReadBytes(fs::path(ORVELLE_SAMPLE_DIR) / "packages" / archive));
        fs::remove(path);
        std::ofstream(path, std::ios::binary) << bytes;
    };
}

// An archive replaced by something that is not a file: a folder, or a pipe
// nobody writes to (opening it must not wait for a writer).
Damage ArchiveAsFolder(const char* archive)
{
    return [archive](const fs::path& program) {
        fs::remove(program / "packages" / archive);
        fs::create_directory(program / "packages" / archive);
    };
}
Damage ArchiveAsPipe(const char* archive)
{
    return [archive](const fs::path& program) {
        const fs::path path = program / "packages" / archive;
        fs::remove(path);
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    };
}

// The files of an archive, by their names with "/".
std::vector<std::pair<std::string, std::string>> PakFiles(const fs::path& source)
{
    std::vector<std::pair<std::string, std::string>> files;
    PakInterface original;
    EXPECT_TRUE(original.MountArchive(source.string())) << source;
    for (const auto& [key, entry] : original.GetDirectory()) {
        if (entry.mStart == 0 && entry.mName == source.filename().string())
            continue; // the whole archive
        std::string name = entry.mName;
        std::replace(name.begin(), name.end(), '\\', '/');
        std::string bytes(static_cast<std::size_t>(entry.mSize), '\0');
        PakFile* in = original.Open(name.c_str(), "rb");
        EXPECT_NE(in, nullptr) << name;
        if (!in)
            continue;
        original.Read(bytes.data(), 1, bytes.size(), in);
        original.Close(in);
        files.emplace_back(std::move(name), std::move(bytes));
    }
    return files;
}

// One file of the sample's archive.
std::string SampleFile(const char* archive, const std::string& file)
{
    for (auto& [name, bytes] : PakFiles(fs::path(ORVELLE_SAMPLE_DIR) / "packages" / archive))
        if (name == file)
            return bytes;
    ADD_FAILURE() << file << " is not in " << archive;
    return {};
}

// One file of an archive of the sample (the program's archive, or any
// other the sample writes) changed (or, with no change, left out), written
// anew as `archive` of the program's folder.
Damage ChangeInPak(fs::path source, fs::path archive, std::string file, Change change)
{
    return [source, archive, file, change](const fs::path& program) {
        Kiln::PakWriter writer;
        bool found = false;
        for (auto& [name, bytes] : PakFiles(source)) {
            if (name == file) {
                found = true;
                if (!change)
                    continue;
                bytes = change(bytes);
            }
            ASSERT_TRUE(writer.AddFile(name, bytes)) << writer.GetError();
        }
        ASSERT_TRUE(found) << file << " is not in " << source;
        fs::remove(program / archive);
        ASSERT_TRUE(writer.Write((program / archive).string())) << writer.GetError();
    };
}

// An archive of the program written anew with one file more.
Damage AddToArchive(const char* archive, std::string file, std::function<std::string()> bytes)
{
    return [archive, file, bytes](const fs::path& program) {
        const fs::path source = fs::path(ORVELLE_SAMPLE_DIR) / "packages" / archive;
        Kiln::PakWriter writer;
        for (const auto& [name, content] : PakFiles(source))
            ASSERT_TRUE(writer.AddFile(name, content)) << writer.GetError();
        ASSERT_TRUE(writer.AddFile(file, bytes())) << writer.GetError();
        fs::remove(program / "packages" / archive);
        ASSERT_TRUE(writer.Write((program / "packages" / archive).string())) << writer.GetError();
    };
}

// Two damages, one after the other.
Damage Both(Damage first, Damage second)
{
    return [first, second](const fs::path& program) {
        first(program);
        second(program);
    };
}

// One file inside an archive of the program changed (or left out).
Damage ChangeInArchive(const char* archive, const char* file, Change change)
{
    return ChangeInPak(fs::path(ORVELLE_SAMPLE_DIR) / "packages" / archive, fs::path("packages") / archive, file, change);
}

// A file beside the archives, as an author has them before packing.
Damage AddLooseFile(const char* file, std::function<std::string()> bytes)
{
    return [file, bytes](const fs::path& program) {
        fs::create_directories((program / file).parent_path());
        std::ofstream(program / file, std::ios::binary) << bytes();
    };
}

// A Theora film of 90 frames, a page each, cut at two thirds.
std::string TheoraCutAtTwoThirds()
{
    video_test::TheoraOptions options;
    options.pagePerFrame = true;
    const video_test::Bytes film = video_test::EncodeTheora(video_test::NumberedFrames(90), options);
    return std::string(film.begin(), film.begin() + static_cast<std::ptrdiff_t>(film.size() * 2 / 3));
}

// The studio's film as its "_" alpha companion: its first `frames` frames
// (the header saying so), or with `cut` bytes less at the end.
std::string FilmCompanion(std::size_t frames, std::size_t cut = 0)
{
    std::string film = SampleFile("data.pak", "data/objects/studio/screen/film.ivf");
    const auto u32 = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(film[at + static_cast<std::size_t>(i)]);
        return value;
    };
    std::size_t end = 32;
    for (std::size_t n = 0; n < frames && end + 12 <= film.size(); ++n)
        end += 12 + u32(end);
    film.resize(std::min(end, film.size()) - cut);
    for (int i = 0; i < 4; ++i)
        film[24 + static_cast<std::size_t>(i)] = static_cast<char>((frames >> (8 * i)) & 0xFF);
    return film;
}

struct Case {
    const char* what;
    Damage damage;
    // Both must be in the box's text.
    const char* file;
    const char* reason;
    // The damage shows once PLAY starts a game.
    bool at_play = false;
};

class ContentPlay : public SamplePlay {
protected:
    // The sample's folder with the damage done to a copy of its archives.
    void MakeProgram(const Damage& damage)
    {
        // Each case as a first start: no player, no saves.
        fs::remove_all(fs::path(home_) / "data");
        program_ = fs::path(home_) / "program";
        fs::remove_all(program_);
        fs::create_directories(program_ / "packages");
        for (const fs::directory_entry& entry : fs::directory_iterator(ORVELLE_SAMPLE_DIR))
            if (entry.path().filename() != "packages" && entry.path().filename() != "variants")
                fs::create_directory_symlink(entry.path(), program_ / entry.path().filename());
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(ORVELLE_SAMPLE_DIR) / "packages"))
            fs::create_symlink(entry.path(), program_ / "packages" / entry.path().filename());
        damage(program_);
        fs::current_path(program_);
        platform::set_executable_path_override((program_ / "orvelle").string());
    }

    // Runs the program on the damaged copy with its own archives: a process
    // mounts into the shared interface, and the next case must not see this
    // one's files.
    int PlayDamaged(PlayRun& run, const WaitScript& steps, std::uint64_t give_up_ms = 20000)
    {
        PakInterface archives;
        PakInterface* const before = Kiln::SetSharedPakInterface(&archives);
        run.steps = &steps;
        run.give_up_ms = give_up_ms;
        run.give_up_real = std::chrono::seconds(20);
        const int code = Play(run, "orvelle");
        Kiln::SetSharedPakInterface(before);
        return code;
    }

    fs::path program_;
};

TEST_F(ContentPlay, ContentThatCannotBeUsedEndsTheProgramWithABoxNamingTheFile)
{
    const Case cases[] = {
        {"data.pak missing", RemoveArchive("data.pak"), "data/gui/main_menu/background", "packages/data.pak"},
        {"data.pak cut off", ChangeArchive("data.pak", CutInHalf), "packages/data.pak", "lies beyond the end"},
        {"data.pak random", ChangeArchive("data.pak", Random), "packages/data.pak", "not a pak archive"},
        {"data.pak empty", ChangeArchive("data.pak", Empty), "packages/data.pak", "empty"},
        {"xml.pak missing", RemoveArchive("xml.pak"), "xml/properties.xml", "packages/xml.pak"},
        {"lua.pak missing", RemoveArchive("lua.pak"), "lua/main.lua", "packages/lua.pak"},
        {"xml.pak cut off", ChangeArchive("xml.pak", CutInHalf), "packages/xml.pak", "lies beyond the end"},
        {"xml.pak random", ChangeArchive("xml.pak", Random), "packages/xml.pak", "not a pak archive"},
        {"xml.pak a pipe", ArchiveAsPipe("xml.pak"), "packages/xml.pak", "not a regular file"},
        {"xml_en.pak random", ChangeArchive("xml_en.pak", Random), "packages/xml_en.pak", "not a pak archive"},
        {"xml_en.pak empty", ChangeArchive("xml_en.pak", Empty), "packages/xml_en.pak", "the file is empty"},
        {"xml_en.pak cut off", ChangeArchive("xml_en.pak", CutInHalf), "packages/xml_en.pak", "lies beyond the end"},
        {"data_en.pak random", ChangeArchive("data_en.pak", Random), "packages/data_en.pak", "not a pak archive"},
        {"data_en.pak a folder", ArchiveAsFolder("data_en.pak"), "packages/data_en.pak", "a folder, not a file"},
        {"properties.xml cut off", ChangeInArchive("xml.pak", "xml/properties.xml", CutInHalf), "xml/properties.xml",
         "does not parse"},
        {"scenario.xml cut off", ChangeInArchive("xml.pak", "xml/scenario.xml", CutInHalf), "xml/scenario.xml",
         "does not parse"},
        {"scenario.xml missing", ChangeInArchive("xml.pak", "xml/scenario.xml", nullptr), "xml/scenario.xml", "missing"},
        {"the menu's picture cut off", ChangeInArchive("data.pak", "data/gui/main_menu/background.png", CutInHalf),
         "data/gui/main_menu/background", "cannot be read as a picture"},
        {"the menu's picture too large", ChangeInArchive("data.pak", "data/gui/main_menu/background.png", Huge),
         "data/gui/main_menu/background", "cannot be read as a picture"},
        {"the font's picture cut off", ChangeInArchive("data.pak", "data/fonts/sample.png", CutInHalf),
         "data/fonts/sample.png", "picture of the font"},
        {"the font's descriptor cut off", ChangeInArchive("data.pak", "data/fonts/sample.txt", CutInHalf),
         "data/fonts/sample.txt", "descriptor"},
        {"the font's descriptor missing", ChangeInArchive("data.pak", "data/fonts/sample.txt", nullptr),
         "data/fonts/sample.txt", "missing"},
        {"the buttons' font's descriptor missing", ChangeInArchive("data.pak", "data/fonts/button.txt", nullptr),
         "data/fonts/button.txt", "missing"},
        {"the start button's animation damaged",
         ChangeInArchive("data.pak", "data/gui/menu_buttons/start_normal.a3d", Random),
         "data/gui/menu_buttons/start_normal.a3d", "cannot be read as a 3-D animation"},
        {"the start button's animation cut off",
         ChangeInArchive("data.pak", "data/gui/menu_buttons/start_normal.a3d", CutInHalf),
         "data/gui/menu_buttons/start_normal.a3d", "cannot be read as a 3-D animation"},
        {"the start button's animation missing",
         ChangeInArchive("data.pak", "data/gui/menu_buttons/start_normal.a3d", nullptr),
         "data/gui/menu_buttons/start_normal.a3d", "missing"},
        {"garden.xml cut off", ChangeInArchive("xml.pak", "xml/levels/garden.xml", CutInHalf), "xml/levels/garden.xml",
         "does not parse", true},
        {"hall.xml cut off", ChangeInArchive("xml.pak", "xml/levels/hall.xml", CutInHalf), "xml/levels/hall.xml",
         "does not parse", true},
        {"library.xml random", ChangeInArchive("xml.pak", "xml/levels/library.xml", Random), "xml/levels/library.xml",
         "does not parse", true},
        {"the in-game menu's picture missing", ChangeInArchive("data.pak", "data/gui/game_menu/save_and_exit.png", nullptr),
         "data/gui/game_menu/save_and_exit", "missing", true},
    };
    // A game starts: the new player takes the name proposed, the menu's PLAY.
    const WaitScript to_play = {
        {"new_player", clickable_screen("NewPlayerScreen"), 500, ClickNewPlayerOk()},
        {"menu", top_screen_is("MainMenu"), 500, Click(512, 330)},
        {"played", top_screen_is("GameScreen"), 2000, nothing},
    };
    const WaitScript at_start = {{"started", top_screen_is("MainMenu"), 2000, nothing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeProgram(c.damage);
        if (HasFatalFailure())
            return;
        PlayRun run;
        EXPECT_EQ(PlayDamaged(run, c.at_play ? to_play : at_start), ov::exit_content_unusable);
        EXPECT_FALSE(run.gave_up) << "the program did not end";
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_NE(run.boxes[0].find(std::string("\"") + c.file), std::string::npos) << run.boxes[0];
        EXPECT_NE(run.boxes[0].find(c.reason), std::string::npos) << run.boxes[0];
        // Up to the damage the game ran as it does.
        if (c.at_play) {
            EXPECT_TRUE(On(run, "menu", "MainMenu")) << run.seen["menu"].top_screen;
            EXPECT_EQ(run.seen.count("played"), 0u) << "a game started";
        } else {
            EXPECT_EQ(run.seen.count("started"), 0u) << "the menu showed";
        }
        fs::current_path(home_);
    }
}

// The archives that may be absent (the language's data and the logo) end
// nothing: the game starts and its menu's exit ends it as usual.
TEST_F(ContentPlay, OptionalContentMayBeAbsent)
{
    MakeProgram([](const fs::path& program) {
        fs::remove(program / "packages" / "data_en.pak");
        fs::remove(program / "packages" / "data_logo.pak");
    });
    PlayRun run;
    const WaitScript steps = {
        {"new_player", clickable_screen("NewPlayerScreen"), 500, ClickNewPlayerOk()},
        {"menu", top_screen_is("MainMenu"), 500, Click(512, 570)},
    };
    EXPECT_EQ(PlayDamaged(run, steps), ov::exit_normal);
    EXPECT_FALSE(run.gave_up) << "the exit button did not end the run";
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_TRUE(On(run, "menu", "MainMenu"));
}

// The lines of the player's logs (each run's only) that name the file, with
// either separator.
std::vector<std::string> LinesNaming(const fs::path& home, const std::string& file)
{
    std::vector<std::string> lines;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home))
        if (entry.is_regular_file() && entry.path().filename() == "orvelle.log") {
            std::istringstream text(ReadBytes(entry.path()));
            for (std::string line; std::getline(text, line);) {
                std::string plain = line;
                std::replace(plain.begin(), plain.end(), '\\', '/');
                if (plain.find(file) != std::string::npos)
                    lines.push_back(line);
            }
        }
    return lines;
}

// A content name in lower case without its extension.
std::string Stem(std::string name)
{
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && name.find('/', dot) == std::string::npos)
        name.erase(dot);
    return name;
}

// The file a line of a file left out names.
std::string NamedFile(const std::string& line)
{
    const std::string sound = "can't load sound: ";
    if (const std::size_t at = line.find(sound); at != std::string::npos)
        return line.substr(at + sound.size(), line.find(' ', at + sound.size()) - at - sound.size());
    const std::size_t open = line.find('"');
    const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    return close == std::string::npos ? line : line.substr(open + 1, close - open - 1);
}

// The log lines of files the game goes on without.
std::vector<std::string> LeftOutLines(const fs::path& home)
{
    std::vector<std::string> lines;
    for (const std::string& line : LinesNaming(home, ""))
        if (line.find("is left out: ") != std::string::npos || line.find("can't load sound: ") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// A level with one more object, whose picture the objects folder lacks.
std::string WithObjectWithoutPicture(std::string level)
{
    const std::string objects = "<objects>";
    const std::size_t at = level.find(objects);
    if (at != std::string::npos)
        level.insert(at + objects.size(), "\n        <urn object_type=\"image\" position=\"40; 40\" deep_level=\"3\"/>");
    return level;
}

struct LeftOutCase {
    const char* what;
    Damage damage;
    // The file the log names, without its extension, and why.
    const char* file;
    const char* reason;
    // How many steps of the walk are taken: 0 the garden only, 1 to the
    // hall, 2 to the studio, 4 its bell rung and the reel's dialog closed.
    int reach;
    // Then the guide book opened and closed.
    bool guide = false;
};

// The sample with one file the game can go without removed or damaged, one
// run per kind of file: the log names the file once, with why, and names no
// other file.
TEST_F(ContentPlay, FilesTheGameGoesOnWithoutAreNamedOnceInTheLog)
{
    const char* const missing = "it is missing";
    const char* const picture = "it cannot be read as a picture";
    const char* const sound = "it cannot be read as a sound";
    const char* const animation = "it cannot be read as a 3-D animation";
    const LeftOutCase cases[] = {
        {"the apple's picture missing", ChangeInArchive("data.pak", "data/objects/garden/apple.png", nullptr),
         "data/objects/garden/apple", missing, 0},
        {"the apple's picture damaged", ChangeInArchive("data.pak", "data/objects/garden/apple.png", Random),
         "data/objects/garden/apple", picture, 0},
        {"the gate's picture missing", ChangeInArchive("data.pak", "data/objects/garden/gate.png", nullptr),
         "data/objects/garden/gate", missing, 0},
        {"an object without a picture", ChangeInArchive("xml.pak", "xml/levels/garden.xml", WithObjectWithoutPicture),
         "data/objects/garden/urn", missing, 0},
        {"the engine's sound missing", ChangeInArchive("data.pak", "data/sounds/take_item_by_name.wav", nullptr),
         "data/sounds/take_item_by_name", missing, 0},
        {"the engine's sound damaged", ChangeInArchive("data.pak", "data/sounds/miss_click.wav", Random),
         "data/sounds/miss_click", sound, 0},
        {"the lever's picture missing", ChangeInArchive("data.pak", "data/objects/hall/lever.png", nullptr),
         "data/objects/hall/lever", missing, 1},
        {"the bell's picture missing", ChangeInArchive("data.pak", "data/objects/studio/bell.png", nullptr),
         "data/objects/studio/bell", missing, 2},
        {"the sparks' picture missing", ChangeInArchive("data.pak", "data/gui/particles/spark.png", nullptr),
         "data/gui/particles/spark", missing, 4},
        {"the sparks' picture damaged", ChangeInArchive("data.pak", "data/gui/particles/spark.png", Random),
         "data/gui/particles/spark", picture, 4},
        {"a group's sound missing", ChangeInArchive("data.pak", "data/objects/studio/sounds/chime.wav", nullptr),
         "data/objects/studio/sounds/chime", missing, 2},
        {"a group's sound damaged", ChangeInArchive("data.pak", "data/objects/studio/sounds/chime.wav", Random),
         "data/objects/studio/sounds/chime", sound, 2},
        {"the music damaged", ChangeInArchive("data.pak", "data/musics/studio.ogg", Random), "data/musics/studio",
         "it cannot be read as music", 2},
        {"the video damaged", ChangeInArchive("data.pak", "data/objects/studio/screen/film.ivf", Random),
         "data/objects/studio/screen/film", "it cannot be read as a video", 2},
        {"the video cut short", ChangeInArchive("data.pak", "data/objects/studio/screen/film.ivf", CutToAThird),
         "data/objects/studio/screen/film", "it cannot be read as a video", 2},
        {"the video missing", ChangeInArchive("data.pak", "data/objects/studio/screen/film.ivf", nullptr),
         "data/objects/studio/screen/film", missing, 2},
        {"a Theora film beside the screen's animation, cut short",
         AddLooseFile("data/objects/studio/screen/film.ogv", TheoraCutAtTwoThirds), "data/objects/studio/screen/film.ogv",
         "ends before its last frame", 2},
        {"the video's alpha companion cut in its last frame",
         AddLooseFile("data/objects/studio/screen/_film.ivf", [] { return FilmCompanion(50, 3); }),
         "data/objects/studio/screen/_film.ivf", "ends before its last frame", 2},
        {"the video's alpha companion holding half its frames",
         AddLooseFile("data/objects/studio/screen/_film.ivf", [] { return FilmCompanion(25); }),
         "data/objects/studio/screen/_film.ivf", "holds 25 frames, fewer than the 50 of", 2},
        {"the sparks' settings random", ChangeInArchive("data.pak", "data/psi/spark.psi", Random), "data/psi/spark",
         "it cannot be read as particle settings (it is damaged: ", 4},
        {"the screen's animation damaged", ChangeInArchive("data.pak", "data/objects/studio/screen/screen.a3d", Random),
         "data/objects/studio/screen/screen.a3d", animation, 2},
        {"the screen's animation cut short", ChangeInArchive("data.pak", "data/objects/studio/screen/screen.a3d", CutInHalf),
         "data/objects/studio/screen/screen.a3d", animation, 2},
        {"the MENU button's animation missing", ChangeInArchive("data.pak", "data/gui/animations/menu_normal.a3d", nullptr),
         "data/gui/animations/menu_normal.a3d", missing, 0},
        {"the MENU button's animation damaged", ChangeInArchive("data.pak", "data/gui/animations/menu_normal.a3d", Random),
         "data/gui/animations/menu_normal.a3d", animation, 0},
        {"the GUIDE button's animation cut short",
         ChangeInArchive("data.pak", "data/gui/animations/guide_normal.a3d", CutInHalf),
         "data/gui/animations/guide_normal.a3d", animation, 0},
        {"the reel's picture missing", ChangeInArchive("data.pak", "data/objects/studio/reel.png", nullptr),
         "data/objects/studio/reel", missing, 4},
        {"the guide's page missing", ChangeInArchive("data.pak", "data/gui/guide/01_garden.png", nullptr),
         "data/gui/guide/01_garden", missing, 0, true},
        {"the guide's background missing", ChangeInArchive("data.pak", "data/gui/guide/common/background.png", nullptr),
         "data/gui/guide/common/background", missing, 0, true},
    };
    // The window shows the middle of the screen-wide scenes (rectangles of
    // sample/sample_world.py and sample/media_room.py): a click on nothing
    // in the garden, its key (taken by its name), its gate, the hall's door
    // to the studio, the bell and a click that closes the reel's dialog.
    const WaitStep start[] = {
        {"new_player", clickable_screen("NewPlayerScreen"), 500, ClickNewPlayerOk()},
        {"menu", top_screen_is("MainMenu"), 500, Click(512, 330)},
        {"garden", in_scene("garden"), 800, Click(512, 200)},
        {nullptr, nullptr, 400, Click(652, 652)},
    };
    const WaitStep walk[] = {
        // Once the key has flown into the inventory.
        {nullptr, nullptr, 1500, Click(60, 300)},
        {"hall", in_scene("hall"), 800, Click(700, 150)},
        {"studio", in_scene("studio"), 800, Click(300, 340)},
        // The bell rings for a while: the lamp, its sparks and the chimes.
        {"rung", nullptr, 1500, Click(500, 650)},
    };
    // The guide's button opens the book on the garden's page; a click makes
    // the page small, the back button closes the book.
    const WaitStep guide[] = {
        {nullptr, nullptr, 1500, Click(824, 32)},
        {"guide", nullptr, 1500, Click(842, 665)},
        {nullptr, nullptr, 1000, Click(842, 665)},
    };
    const WaitStep end[] = {
        {nullptr, nullptr, 1500, Key(platform::VK_ESCAPE)},
        {nullptr, top_screen_is("GameMenuScreen"), 600, Click(512, 484)},
        {"menu_end", top_screen_is("MainMenu"), 1000, Click(512, 570)},
    };
    // The files of the sample, without their extensions.
    std::set<std::string> present;
    {
        PakInterface original;
        ASSERT_TRUE(original.MountArchive((fs::path(ORVELLE_SAMPLE_DIR) / "packages" / "data.pak").string()));
        for (const auto& [key, entry] : original.GetDirectory()) {
            std::string name = entry.mName;
            std::replace(name.begin(), name.end(), '\\', '/');
            present.insert(Stem(name));
        }
    }
    for (const LeftOutCase& c : cases) {
        SCOPED_TRACE(c.what);
        MakeProgram(c.damage);
        if (HasFatalFailure())
            return;
        WaitScript steps(std::begin(start), std::end(start));
        steps.insert(steps.end(), std::begin(walk), std::begin(walk) + c.reach);
        if (c.guide)
            steps.insert(steps.end(), std::begin(guide), std::end(guide));
        steps.insert(steps.end(), std::begin(end), std::end(end));
        // Each run writes a log of its own, as a process does.
        talvo::log_file_stream()->buffer().close();
        PlayRun run;
        EXPECT_EQ(PlayDamaged(run, steps), ov::exit_normal);
        std::string seen;
        for (const auto& [name, checkpoint] : run.seen)
            seen += name + " (" + checkpoint.top_screen + ", " + checkpoint.scene + ") ";
        EXPECT_FALSE(run.gave_up) << "the walk did not end by the menu; it saw " << seen;
        EXPECT_TRUE(run.boxes.empty()) << ::testing::PrintToString(run.boxes);
        EXPECT_TRUE(run.seen.count("menu_end")) << "the walk did not come back to the menu";
        const std::vector<std::string> named = LinesNaming(home_, c.file);
        ASSERT_EQ(named.size(), 1u) << ::testing::PrintToString(named);
        EXPECT_NE(named[0].find(c.reason), std::string::npos) << named[0];
        // No file that is there is named: the sample lacks some sounds the
        // engine looks for by convention, and only those are named besides.
        for (const std::string& line : LeftOutLines(home_)) {
            std::string plain = line;
            std::replace(plain.begin(), plain.end(), '\\', '/');
            if (plain.find(c.file) != std::string::npos)
                continue;
            EXPECT_NE(plain.find("it is missing"), std::string::npos) << line;
            EXPECT_FALSE(present.count(Stem(NamedFile(plain)))) << line;
        }
        fs::current_path(home_);
    }
}

// The language's files hold every text the screens show: one removed, or
// cut off in the middle of a tag, ends the program at its start with the box
// that names the file (and the archive that is missing), status 3, and one
// line of the log naming it; no report of a fault.
TEST_F(ContentPlay, ALanguageFileRemovedOrCutEndsTheProgramWithABoxNamingTheFile)
{
    const Change in_mid_tag = [](std::string bytes) { return bytes.substr(0, bytes.find("=\"", bytes.size() / 2) + 1); };
    const Case cases[] = {
        {"properties_en.xml missing", ChangeInArchive("xml_en.pak", "xml_en/properties_en.xml", nullptr),
         "xml_en/properties_en.xml", "it is missing"},
        {"en.xml missing", ChangeInArchive("xml_en.pak", "xml_en/en.xml", nullptr), "xml_en/en.xml", "it is missing"},
        {"en.xml cut in mid-tag", ChangeInArchive("xml_en.pak", "xml_en/en.xml", in_mid_tag), "xml_en/en.xml",
         "it does not parse"},
        {"xml_en.pak missing", RemoveArchive("xml_en.pak"), "xml_en/properties_en.xml", "Missing: packages/xml_en.pak"},
    };
    const WaitScript at_start = {{"started", top_screen_is("MainMenu"), 2000, nothing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeProgram(c.damage);
        if (HasFatalFailure())
            return;
        talvo::log_file_stream()->buffer().close();
        PlayRun run;
        EXPECT_EQ(PlayDamaged(run, at_start), ov::exit_content_unusable);
        EXPECT_FALSE(run.gave_up) << "the program did not end";
        EXPECT_EQ(run.seen.count("started"), 0u) << "the menu showed";
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_NE(run.boxes[0].find(std::string("\"") + c.file + "\" cannot be used"), std::string::npos) << run.boxes[0];
        EXPECT_NE(run.boxes[0].find(c.reason), std::string::npos) << run.boxes[0];
        EXPECT_NE(run.boxes[0].find("Installing the game again may mend it."), std::string::npos) << run.boxes[0];
        const std::vector<std::string> named = LinesNaming(home_, std::string("\"") + c.file + "\"");
        ASSERT_EQ(named.size(), 1u) << ::testing::PrintToString(named);
        EXPECT_NE(named[0].find("cannot be used"), std::string::npos) << named[0];
        for (const std::string& line : LinesNaming(home_, ""))
            EXPECT_TRUE(line.find("[exception]") == std::string::npos && line.find("Error loading") == std::string::npos &&
                        line.find("talvo::") == std::string::npos)
                << line;
        fs::current_path(home_);
    }
}

// The levels and the application's properties: removed, as cut, they end
// the program with the box naming them, at the start for those read then
// and at PLAY for a scene's level.
TEST_F(ContentPlay, ARemovedLevelOrPropertyFileEndsTheProgramWithABoxNamingIt)
{
    const Case cases[] = {
        {"garden.xml missing", ChangeInArchive("xml.pak", "xml/levels/garden.xml", nullptr), "xml/levels/garden.xml",
         "it is missing", true},
        {"studio.xml missing", ChangeInArchive("xml.pak", "xml/levels/studio.xml", nullptr), "xml/levels/studio.xml",
         "it is missing", true},
        {"common_scene.xml missing", ChangeInArchive("xml.pak", "xml/levels/common_scene.xml", nullptr),
         "xml/levels/common_scene.xml", "it is missing"},
        {"common_scene.xml cut off", ChangeInArchive("xml.pak", "xml/levels/common_scene.xml", CutInHalf),
         "xml/levels/common_scene.xml", "does not parse"},
        {"properties.xml missing", ChangeInArchive("xml.pak", "xml/properties.xml", nullptr), "xml/properties.xml",
         "it is missing"},
    };
    const WaitScript to_play = {
        {"new_player", clickable_screen("NewPlayerScreen"), 500, ClickNewPlayerOk()},
        {"menu", top_screen_is("MainMenu"), 500, Click(512, 330)},
        {"played", top_screen_is("GameScreen"), 2000, nothing},
    };
    const WaitScript at_start = {{"started", top_screen_is("MainMenu"), 2000, nothing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeProgram(c.damage);
        if (HasFatalFailure())
            return;
        PlayRun run;
        EXPECT_EQ(PlayDamaged(run, c.at_play ? to_play : at_start), ov::exit_content_unusable);
        EXPECT_FALSE(run.gave_up) << "the program did not end";
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_NE(run.boxes[0].find(std::string("\"") + c.file + "\""), std::string::npos) << run.boxes[0];
        EXPECT_NE(run.boxes[0].find(c.reason), std::string::npos) << run.boxes[0];
        EXPECT_NE(run.boxes[0].find("Installing the game again may mend it."), std::string::npos) << run.boxes[0];
        EXPECT_EQ(run.seen.count(c.at_play ? "played" : "started"), 0u) << "the game went on";
        fs::current_path(home_);
    }
}

// The item lock's resource list removed, or cut in a tag: the lock's game
// opens without its lock, and the log names the list once, in the author's
// form; no file that is there is named.
TEST_F(ContentPlay, TheLocksResourceListRemovedOrCutIsNamedOnce)
{
    const char* const list = "data/objects/room/mini_games/lock/common.xml";
    const struct {
        const char* what;
        Change change;
        const char* reason;
    } cases[] = {
        {"removed", nullptr, "is left out: it is missing"},
        {"cut in a tag", [](std::string bytes) { return bytes.substr(0, bytes.find("open_lock") + 4); },
         "is left out: it cannot be read as a resource list (line 2: "},
        {"of random bytes", Random, "is left out: it cannot be read as a resource list (line 1: "},
    };
    // The garden's door to the room of mini games, the lock's starter, and
    // out by the game's menu.
    const WaitScript steps = {
        {"new_player", clickable_screen("NewPlayerScreen"), 500, ClickNewPlayerOk()},
        {"menu", top_screen_is("MainMenu"), 500, Click(512, 330)},
        {"garden", in_scene("garden"), 800, nothing},
        {nullptr, nullptr, 400, Click(932, 468)},
        {"room", in_scene("room"), 800, Click(60, 490)},
        {"lock", nullptr, 1500, Key(platform::VK_ESCAPE)},
        {nullptr, top_screen_is("GameMenuScreen"), 600, Click(512, 484)},
        {"menu_end", top_screen_is("MainMenu"), 1000, Click(512, 570)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeProgram(ChangeInArchive("data.pak", list, c.change));
        if (HasFatalFailure())
            return;
        talvo::log_file_stream()->buffer().close();
        PlayRun run;
        EXPECT_EQ(PlayDamaged(run, steps), ov::exit_normal);
        EXPECT_FALSE(run.gave_up);
        EXPECT_TRUE(run.boxes.empty()) << ::testing::PrintToString(run.boxes);
        EXPECT_TRUE(On(run, "room", "GameScreen")) << run.seen["room"].top_screen;
        EXPECT_TRUE(run.seen.count("menu_end")) << "the walk did not come back to the menu";
        const std::vector<std::string> named = LinesNaming(home_, list);
        ASSERT_EQ(named.size(), 1u) << ::testing::PrintToString(named);
        EXPECT_NE(named[0].find(std::string("The resource list \"") + list + "\""), std::string::npos) << named[0];
        EXPECT_NE(named[0].find(c.reason), std::string::npos) << named[0];
        for (const std::string& line : LinesNaming(home_, ""))
            EXPECT_EQ(line.find("KilnWrapper.Xml"), std::string::npos) << line;
        for (const std::string& line : LeftOutLines(home_))
            if (line.find(list) == std::string::npos) {
                EXPECT_NE(line.find("it is missing"), std::string::npos) << "another file named: " << line;
            }
        fs::current_path(home_);
    }
}

// The studio's screen showing another object's animation put in the
// studio's folder as "lnk.a3d": a copy of the lock's (whose map names its
// picture in the lock's folder), a link to one, a copy of the screen's own
// (whose video lies in the screen's folder) and a folder of that name. The
// studio is entered with its pictures and sounds, and the log names only
// what the animation cannot have, once, with why.
TEST_F(ContentPlay, ASceneObjectShowingAnotherObjectsAnimationEntersItsScene)
{
    const std::string lock = "data/mini_games/lock/open_lock.a3d";
    const Damage to_lnk = ChangeInArchive("xml.pak", "xml/levels/studio.xml", [](std::string level) {
        const std::string from = "resource_id=\"screen/screen\"";
        const std::size_t at = level.find(from);
        EXPECT_NE(at, std::string::npos);
        return at == std::string::npos ? level : level.replace(at, from.size(), "resource_id=\"lnk\"");
    });
    const auto copy_of = [](std::string file) { return [file]() { return SampleFile("data.pak", file); }; };
    const Damage linked = [&](const fs::path& program) {
        fs::create_directories(program / "elsewhere");
        std::ofstream(program / "elsewhere/open_lock.a3d", std::ios::binary) << SampleFile("data.pak", lock);
        fs::create_directories(program / "data/objects/studio");
        fs::create_symlink(program / "elsewhere/open_lock.a3d", program / "data/objects/studio/lnk.a3d");
    };
    const Damage folder = [](const fs::path& program) { fs::create_directories(program / "data/objects/studio/lnk.a3d"); };
    const std::string lnk = "data/objects/studio/lnk.a3d";
    const std::string of_lnk = "\" of the 3-D animation \"" + lnk + "\" is left out: it is missing";
    const struct {
        const char* what;
        Damage damage;
        std::string line;
    } cases[] = {
        {"a copy of the lock's", AddToArchive("data.pak", lnk, copy_of(lock)),
         "The picture or video \"data/objects/studio/lock_skin" + of_lnk},
        {"a link to the lock's", linked, "The picture or video \"data/objects/studio/lock_skin" + of_lnk},
        {"a copy of the screen's", AddToArchive("data.pak", lnk, copy_of("data/objects/studio/screen/screen.a3d")),
         "The picture or video \"data/objects/studio/film" + of_lnk},
        {"a folder", folder,
         "The 3-D animation \"" + lnk + "\" is left out: it cannot be read as a 3-D animation (it is a folder, not a file)"},
    };
    const WaitScript steps = {
        {"new_player", clickable_screen("NewPlayerScreen"), 500, ClickNewPlayerOk()},
        {"menu", top_screen_is("MainMenu"), 500, Click(512, 330)},
        {"garden", in_scene("garden"), 800, Click(60, 300)},
        {"hall", in_scene("hall"), 800, Click(700, 150)},
        {"studio", in_scene("studio"), 800, Key(platform::VK_ESCAPE)},
        {nullptr, top_screen_is("GameMenuScreen"), 600, Click(512, 484)},
        {"menu_end", top_screen_is("MainMenu"), 1000, Click(512, 570)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeProgram(Both(to_lnk, c.damage));
        if (HasFatalFailure())
            return;
        talvo::log_file_stream()->buffer().close();
        PlayRun run;
        EXPECT_EQ(PlayDamaged(run, steps), ov::exit_normal);
        EXPECT_FALSE(run.gave_up);
        EXPECT_TRUE(run.boxes.empty()) << ::testing::PrintToString(run.boxes);
        EXPECT_TRUE(run.seen.count("menu_end")) << "the walk did not come back to the menu";
        // The studio's wall, its bell and its door are there.
        EXPECT_EQ(run.seen["studio"].scene, "studio");
        EXPECT_TRUE(Shows(run, "studio", 300, 100, 0x1C3A3Au));
        EXPECT_TRUE(Shows(run, "studio", 300, 340, 0xC03070u)) << "the bell";
        EXPECT_TRUE(Shows(run, "studio", 450, 230, 0x40C0E0u)) << "the block";
        const std::vector<std::string> named = LinesNaming(home_, "data/objects/studio/");
        ASSERT_EQ(named.size(), 1u) << ::testing::PrintToString(named);
        EXPECT_NE(named[0].find(c.line), std::string::npos) << named[0];
        for (const std::string& line : LeftOutLines(home_))
            if (line.find("data/objects/studio/") == std::string::npos) {
                EXPECT_NE(line.find("it is missing"), std::string::npos) << "another file named: " << line;
            }
        fs::current_path(home_);
    }
}

// Cut inside a tag: a few bytes into the first element that starts past
// the middle (or in the middle when none does).
std::string CutInATag(std::string bytes)
{
    for (std::size_t at = bytes.find('<', bytes.size() / 2); at != std::string::npos; at = bytes.find('<', at + 1))
        if (at + 1 < bytes.size() && std::isalpha(static_cast<unsigned char>(bytes[at + 1])))
            return bytes.substr(0, std::min(bytes.size() - 1, at + 3));
    return CutInHalf(bytes);
}

// One loose file of the sample changed (or left out): its folder, linked
// to the sample's, becomes a copy.
Damage ChangeLoose(std::string file, Change change)
{
    return [file, change](const fs::path& program) {
        const fs::path folder = fs::path(file).parent_path();
        fs::remove(program / folder);
        fs::copy(fs::path(ORVELLE_SAMPLE_DIR) / folder, program / folder, fs::copy_options::recursive);
        const std::string bytes = ReadBytes(program / file);
        fs::remove(program / file);
        if (change)
            std::ofstream(program / file, std::ios::binary) << change(bytes);
    };
}

// The difficulty variant's "main.pak", mounted over the archives once the
// start has checked their documents, with its property file damaged: the
// box names the file, status 3, as for the archives' own.
TEST_F(ContentPlay, AVariantsDamagedPropertyFileEndsTheProgramWithABoxNamingIt)
{
    const fs::path variant = fs::path(ORVELLE_SAMPLE_DIR) / "variants/difficulty/main.pak";
    ASSERT_TRUE(fs::exists(variant));
    const WaitScript at_start = {{"started", top_screen_is("MainMenu"), 2000, nothing}};
    for (const Change& change : {Change(Random), Change(CutInATag)}) {
        MakeProgram(ChangeInPak(variant, "main.pak", "xml/properties.xml", change));
        if (HasFatalFailure())
            return;
        PlayRun run;
        EXPECT_EQ(PlayDamaged(run, at_start), ov::exit_content_unusable);
        EXPECT_FALSE(run.gave_up);
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_NE(run.boxes[0].find("The file \"xml/properties.xml\" cannot be used: it does not parse"), std::string::npos)
            << run.boxes[0];
        EXPECT_NE(run.boxes[0].find("Installing the game again may mend it."), std::string::npos) << run.boxes[0];
        EXPECT_EQ(run.seen.count("started"), 0u) << "the menu showed";
        fs::current_path(home_);
    }
}

// The variant's "main.pak" without its property file: its choice's picture
// is there but the common property file gives the choice no buttons, and a
// choice that cannot be left is not shown: PLAY starts the garden, and the
// log says why once.
TEST_F(ContentPlay, AVariantWithoutItsPropertyFileStartsTheGameWithoutTheChoice)
{
    const fs::path variant = fs::path(ORVELLE_SAMPLE_DIR) / "variants/difficulty/main.pak";
    ASSERT_TRUE(fs::exists(variant));
    MakeProgram(ChangeInPak(variant, "main.pak", "xml/properties.xml", nullptr));
    if (HasFatalFailure())
        return;
    const WaitScript steps = {
        {"new_player", clickable_screen("NewPlayerScreen"), 500, ClickNewPlayerOk()},
        {"menu", top_screen_is("MainMenu"), 500, Click(512, 330)},
        {"garden", in_scene("garden"), 800, Key(platform::VK_ESCAPE)},
        {nullptr, top_screen_is("GameMenuScreen"), 600, Click(512, 484)},
        {"menu_end", top_screen_is("MainMenu"), 1000, Click(512, 570)},
    };
    talvo::log_file_stream()->buffer().close();
    PlayRun run;
    EXPECT_EQ(PlayDamaged(run, steps), ov::exit_normal);
    talvo::log_file_stream()->buffer().close();
    EXPECT_FALSE(run.gave_up) << "the choice held the game";
    EXPECT_TRUE(run.boxes.empty()) << ::testing::PrintToString(run.boxes);
    EXPECT_TRUE(run.seen.count("garden"));
    const std::vector<std::string> named = LinesNaming(home_, "root/gui/game_difficult");
    ASSERT_EQ(named.size(), 1u) << ::testing::PrintToString(named);
    EXPECT_NE(named[0].find("The difficulty choice is left out: "), std::string::npos) << named[0];
    fs::current_path(home_);
}

// The configuration file beside the program damaged or cut: the game
// starts on the values read before the fault and the defaults, and the log
// names the file once in the author's form.
TEST_F(ContentPlay, ADamagedConfigurationFileIsNamedOnceAndTheGameGoesOn)
{
    const WaitScript steps = {
        {"new_player", clickable_screen("NewPlayerScreen"), 500, ClickNewPlayerOk()},
        {"menu", top_screen_is("MainMenu"), 500, Click(512, 570)},
    };
    const struct {
        const char* what;
        Change change;
        const char* reason;
    } cases[] = {
        {"random bytes", Random, "it cannot be read as a configuration file (line 1: "},
        {"cut in a tag", CutInATag, "it cannot be read as a configuration file (line "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MakeProgram(ChangeLoose("config/config.cfg.xml", c.change));
        if (HasFatalFailure())
            return;
        talvo::log_file_stream()->buffer().close();
        PlayRun run;
        EXPECT_EQ(PlayDamaged(run, steps), ov::exit_normal);
        talvo::log_file_stream()->buffer().close();
        EXPECT_FALSE(run.gave_up);
        EXPECT_TRUE(run.boxes.empty()) << ::testing::PrintToString(run.boxes);
        const std::vector<std::string> named = LinesNaming(home_, "config/config.cfg.xml");
        ASSERT_EQ(named.size(), 1u) << ::testing::PrintToString(named);
        EXPECT_NE(named[0].find("The configuration file \""), std::string::npos) << named[0];
        EXPECT_NE(named[0].find("\" is left out: " + std::string(c.reason)), std::string::npos) << named[0];
        for (const std::string& line : LinesNaming(home_, ""))
            EXPECT_EQ(line.find("KilnWrapper"), std::string::npos) << line;
        fs::current_path(home_);
    }
}

// The author's walk: every XML document the sample ships, in its archives
// and its loose folders (the language's files aside), removed, of random
// bytes of its size and cut inside a tag, one per run, walked to where the
// game uses it. Each run gives one row of what the program showed: its
// status, its box, the log's lines naming the file and the error output's.
// A long run: ORVELLE_AUTHOR_WALK names the file the table is written to,
// each run's log and error output kept beside it.
TEST_F(ContentPlay, AuthorWalkOfEveryXmlDocument)
{
    const char* const table_file = std::getenv("ORVELLE_AUTHOR_WALK");
    if (!table_file)
        GTEST_SKIP() << "set ORVELLE_AUTHOR_WALK to the file of the table";
    const fs::path sample(ORVELLE_SAMPLE_DIR);
    struct Document {
        std::string file;
        fs::path source; // the archive, or empty for a loose file
        fs::path archive;
    };
    std::vector<Document> documents;
    const auto is_xml = [](std::string name) {
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return name.ends_with(".xml");
    };
    const auto language = [](const std::string& name) {
        return name.starts_with("xml_en/") || name.starts_with("data_en/");
    };
    const auto add_archive = [&](const fs::path& source, const fs::path& archive) {
        PakInterface original;
        ASSERT_TRUE(original.MountArchive(source.string()));
        for (const auto& [key, entry] : original.GetDirectory()) {
            std::string name = entry.mName;
            std::replace(name.begin(), name.end(), '\\', '/');
            if (is_xml(name) && !language(name))
                documents.push_back({name, source, archive});
        }
    };
    for (const fs::directory_entry& entry : fs::directory_iterator(sample / "packages"))
        if (entry.path().extension() == ".pak")
            add_archive(entry.path(), fs::path("packages") / entry.path().filename());
    if (fs::exists(sample / "variants/difficulty/main.pak"))
        add_archive(sample / "variants/difficulty/main.pak", "main.pak");
    for (const char* folder : {"config", "publisher"})
        if (fs::exists(sample / folder))
            for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sample / folder))
                if (entry.is_regular_file() && is_xml(entry.path().string()))
                    documents.push_back({fs::relative(entry.path(), sample).generic_string(), {}, {}});
    std::sort(documents.begin(), documents.end(), [](const Document& a, const Document& b) {
        return std::tie(a.archive, a.file) < std::tie(b.archive, b.file);
    });
    // ORVELLE_AUTHOR_WALK_FILES: only the documents whose names hold it.
    if (const char* only = std::getenv("ORVELLE_AUTHOR_WALK_FILES"))
        std::erase_if(documents, [only](const Document& d) { return d.file.find(only) == std::string::npos; });
    ASSERT_FALSE(documents.empty());

    // The walks: a game started and left by the menu; to the lock of the
    // room of mini games; to the star sky; to the workshop's medallion,
    // whose ring the item circles draw.
    const WaitStep start[] = {
        {"new_player", clickable_screen("NewPlayerScreen"), 500, ClickNewPlayerOk()},
        {"menu", top_screen_is("MainMenu"), 500, Click(512, 330)},
        {"garden", in_scene("garden"), 800, nothing},
    };
    const WaitStep lock[] = {
        {nullptr, nullptr, 400, Click(932, 468)},
        {"room", in_scene("room"), 800, Click(60, 490)},
        {"lock", nullptr, 1500, nothing},
    };
    const WaitStep sky[] = {
        {nullptr, nullptr, 400, Click(932, 468)},
        {"room", in_scene("room"), 800, Click(704, 110)},
        // A sky without its stars' places is solved at once: back in the room.
        {"sky", nullptr, 3500, nothing},
    };
    const WaitStep circles[] = {
        {nullptr, nullptr, 400, Click(60, 300)},
        {nullptr, in_scene("hall"), 800, Click(954, 320)},
        {nullptr, in_scene("library"), 800, Click(500, 440)},
        {"cellar", in_scene("cellar"), 3800, Click(954, 320)},
        {"workshop", in_scene("workshop"), 800, Click(260, 470)},
        {nullptr, nullptr, 1500, Click(532, 384)},
        {nullptr, nullptr, 1000, Click(100, 650)},
        {nullptr, nullptr, 1500, Click(740, 640)},
        {nullptr, nullptr, 300, [](auto& d, auto w) { move(d, w, 830, 350); }},
        {nullptr, nullptr, 300, Click(830, 350)},
        {nullptr, nullptr, 1500, [](auto& d, auto w) { move(d, w, 440, 130); }},
        {nullptr, nullptr, 500, Click(590, 470)},
        {nullptr, nullptr, 500, [](auto& d, auto w) { move(d, w, 440, 130); }},
        {nullptr, nullptr, 500, Click(460, 660)},
        {"circles", nullptr, 1500, nothing},
    };
    const WaitStep end[] = {
        {nullptr, nullptr, 500, Key(platform::VK_ESCAPE)},
        {nullptr, top_screen_is("GameMenuScreen"), 600, Click(512, 484)},
        {"menu_end", top_screen_is("MainMenu"), 1000, Click(512, 570)},
    };
    // With the difficulty variant's archive a new game asks casual or
    // expert first (a popup of 480 x 300 in the middle of the 4:3 window).
    const WaitStep difficulty = {
        "difficulty", [](App& app) { return top_screen_is("KVSelectDifficultScreen")(app) || in_scene("garden")(app); }, 600,
        [](Display& d, platform::hwnd w) {
            if (top_screen_is("KVSelectDifficultScreen")(*Kiln::GetKilnApp()))
                click(d, w, (1024 - 480) / 2 + 130, (768 - 300) / 2 + 230);
        }};
    const auto walk_for = [&](const Document& document) {
        const std::string& file = document.file;
        WaitScript steps(std::begin(start), std::end(start) - 1);
        if (document.archive == "main.pak")
            steps.push_back(difficulty);
        steps.push_back(*(std::end(start) - 1));
        if (file.starts_with("data/objects/room/mini_games/lock/"))
            steps.insert(steps.end(), std::begin(lock), std::end(lock));
        else if (file.starts_with("data/objects/game_sky/"))
            steps.insert(steps.end(), std::begin(sky), std::end(sky));
        else if (file.starts_with("data/gui/interface/"))
            steps.insert(steps.end(), std::begin(circles), std::end(circles));
        steps.insert(steps.end(), std::begin(end), std::end(end));
        return steps;
    };

    struct Seen {
        int status = 0;
        bool gave_up = false;
        std::vector<std::string> boxes, named, errors, exceptions;
        std::string reached;
    };
    int runs = 0;
    const auto play = [&](const Document& document, const Damage& damage) {
        const std::string& file = document.file;
        Seen seen;
        MakeProgram(damage);
        if (HasFatalFailure())
            return seen;
        talvo::log_file_stream()->buffer().close();
        const WaitScript steps = walk_for(document);
        const fs::path error_output = fs::path(home_) / "stderr.txt";
        std::fflush(stderr);
        const int saved = ::dup(2);
        const int to_file = ::open(error_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(to_file, 2);
        ::close(to_file);
        PlayRun run;
        seen.status = PlayDamaged(run, steps, 60000);
        talvo::log_file_stream()->buffer().close();
        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
        seen.gave_up = run.gave_up;
        seen.boxes = run.boxes;
        for (const WaitStep& step : steps)
            if (step.name && run.seen.count(step.name))
                seen.reached = step.name;
        // The whole log and error output of the run, beside the table.
        const fs::path kept = fs::path(std::string(table_file) + ".runs") / std::to_string(++runs);
        fs::create_directories(kept);
        fs::copy_file(error_output, kept / "stderr.txt");
        std::ofstream(kept / "orvelle.log") << [&] {
            std::string text;
            for (const std::string& line : LinesNaming(home_, ""))
                text += line + "\n";
            return text;
        }();
        for (const std::string& line : LinesNaming(home_, file))
            if (line.starts_with("["))
                seen.named.push_back(line);
        // The box's error is reported as it is thrown, as every content
        // box's is.
        for (const std::string& line : LinesNaming(home_, ""))
            if ((line.starts_with("[exception]") && line.find("talvo::ContentError") == std::string::npos) ||
                line.find("KilnWrapper") != std::string::npos)
                seen.exceptions.push_back(line);
        std::istringstream errors(ReadBytes(error_output));
        for (std::string line; std::getline(errors, line);) {
            std::string plain = line;
            std::replace(plain.begin(), plain.end(), '\\', '/');
            if (plain.find(file) != std::string::npos || plain.find("xception") != std::string::npos)
                seen.errors.push_back(line);
        }
        fs::current_path(home_);
        return seen;
    };
    const auto joined = [](const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines)
            text += (text.empty() ? "" : " / ") + line;
        std::replace(text.begin(), text.end(), '|', '/');
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text.empty() ? std::string("-") : text;
    };

    std::ofstream table(table_file);
    table << "| run | file | change | status | reached | box | log lines naming it | error output | dumps |\n"
          << "| --- | --- | --- | --- | --- | --- | --- | --- | --- |\n";
    const struct {
        const char* name;
        Change change;
    } changes[] = {{"removed", nullptr}, {"random bytes", Random}, {"cut in a tag", CutInATag}};
    for (const Document& document : documents)
        for (const auto& change : changes) {
            SCOPED_TRACE(document.file + " " + change.name);
            const Damage damage = document.source.empty()
                                      ? ChangeLoose(document.file, change.change)
                                      : ChangeInPak(document.source, document.archive, document.file, change.change);
            const Damage with_variant = [&](const fs::path& program) {
                // The variant's archive is there for its own documents.
                if (document.archive == "main.pak")
                    fs::copy_file(sample / "variants/difficulty/main.pak", program / "main.pak");
                damage(program);
            };
            const Seen seen = play(document, with_variant);
            if (HasFatalFailure())
                return;
            const std::string where =
                document.source.empty() ? document.file : document.archive.generic_string() + ": " + document.file;
            table << "| " << runs << " | " << where << " | " << change.name << " | " << seen.status
                  << (seen.gave_up ? " (gave up)" : "") << " | " << (seen.reached.empty() ? "-" : seen.reached) << " | "
                  << joined(seen.boxes) << " | " << joined(seen.named) << " | " << joined(seen.errors) << " | "
                  << joined(seen.exceptions) << " |\n";
            table.flush();
            // Never the technical box, a dump or a class name; never more
            // than one line or box naming the file.
            EXPECT_NE(seen.status, ov::exit_failure);
            EXPECT_TRUE(seen.exceptions.empty()) << joined(seen.exceptions);
            EXPECT_FALSE(seen.gave_up);
            EXPECT_LE(seen.boxes.size(), 1u);
            EXPECT_LE(seen.named.size(), 1u) << joined(seen.named);
        }
}

} // namespace

} // namespace content_play_test
