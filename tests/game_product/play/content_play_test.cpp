// The sample with one of its files missing or damaged, as a player who got
// a broken copy of the game meets it: the program ends with one box that
// names the file and why, and a non-zero status, before there is any play
// to lose. Archives, documents, the menu's picture and the fonts are found
// at the start; a level that does not parse and the in-game menu's pictures
// when PLAY starts a game.

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "framework/pak/PakArchive.h"
#include "framework/pak/PakArchiveWriter.h"
#include "play_fixture.h"

namespace {

using namespace product_play;
namespace fs = std::filesystem;

// The bytes of one file.
using Change = std::function<std::string(std::string)>;

std::string CutInHalf(std::string bytes) { return bytes.substr(0, bytes.size() / 2); }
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

// One file inside an archive changed (or, with no change, left out); the
// archive is written anew.
Damage ChangeInArchive(const char* archive, const char* file, Change change)
{
    return [archive, file, change](const fs::path& program) {
        PakInterface original;
        ASSERT_TRUE(original.MountArchive((fs::path(ORVELLE_SAMPLE_DIR) / "packages" / archive).string()));
        Kiln::PakWriter writer;
        bool found = false;
        for (const auto& [key, entry] : original.GetDirectory()) {
            if (entry.mStart == 0 && entry.mName == archive)
                continue; // the whole archive
            std::string name = entry.mName;
            std::replace(name.begin(), name.end(), '\\', '/');
            std::string bytes(static_cast<std::size_t>(entry.mSize), '\0');
            PakFile* in = original.Open(name.c_str(), "rb");
            ASSERT_NE(in, nullptr) << name;
            original.Read(bytes.data(), 1, bytes.size(), in);
            original.Close(in);
            if (name == file) {
                found = true;
                if (!change)
                    continue;
                bytes = change(bytes);
            }
            ASSERT_TRUE(writer.AddFile(name, bytes)) << writer.GetError();
        }
        ASSERT_TRUE(found) << file << " is not in " << archive;
        fs::remove(program / "packages" / archive);
        ASSERT_TRUE(writer.Write((program / "packages" / archive).string())) << writer.GetError();
    };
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
    int PlayDamaged(PlayRun& run, const WaitScript& steps)
    {
        PakInterface archives;
        PakInterface* const before = Kiln::SetSharedPakInterface(&archives);
        run.steps = &steps;
        run.give_up_ms = 20000;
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

} // namespace
