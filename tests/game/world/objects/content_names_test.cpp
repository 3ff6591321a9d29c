// Names read from content, each judged by the reader that resolves it and
// from the folder it resolves it in: a name that holds a control character
// or climbs out of the game's folders from there names the file that holds
// it once, with why; a name whose steps stay inside the game's folders is
// never refused, however deep its reader's folder lies.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "A3dFixtureWriter.h"
#include "game/logic/FileLayout.h"
#include "game/logic/ResourcesWalker.h"
#include "game/world/services/SoundsSceneObject.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/AnimationLoader.h"
#include "studio/a3d/TrackSounds.h"
#include "studio/kiln/ResourceSound.h"
#include "support/game/world/objects_fixture.h"
#include "talvo/LeftOutFiles.h"

namespace content_names_test {

namespace {

using namespace objectstest;
namespace a3d = talvo::kiln::a3d;

class ContentNames : public ObjectsFixture {
protected:
    void SetUp() override
    {
        ObjectsFixture::SetUp();
        // Answers every track name with a sound, so a line in the log comes from judging the name
        // and not from a sound that could not be found.
        previous_finder_ =
            a3d::set_track_sound_finder([](const std::string&) { return std::make_shared<talvo::kiln::Sound>(1); });
    }
    void TearDown() override
    {
        a3d::set_track_sound_finder(previous_finder_);
        // Names are reported once, so what this test reported would otherwise silence the same
        // report in a later one.
        talvo::left_out_testing::reset();
        ObjectsFixture::TearDown();
    }

    // Makes the folders on the way and replaces an earlier file. The stream is a temporary and
    // closes at the end of the statement, so a reader can open the complete file right afterwards.
    static void write(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

private:
    a3d::TrackSoundFinder previous_finder_;
};

// A reader of names: what it reads a name from, the folder it takes the
// name in, and a run of it on the name (the n-th of the test).
struct Reader {
    const char* what;
    // The kind and the file are quoted word for word in the expected log line.
    const char* kind;
    std::string file;
    // Empty for the game's own folder; its depth decides how many steps up a name may take.
    std::string folder;
    std::function<void(const std::string& name, int n)> read;
    // Resource lists take their paths in lower case.
    bool lowers = false;
};

// How deep a folder lies below the game's folder.
int depth_of(const std::string& folder)
{
    int depth = 0;
    for (const char c : folder)
        depth += c == '/';
    return folder.empty() ? 0 : depth + 1;
}

// For 2 it gives "../../"; for 0 an empty string, so the name after it stands alone.
std::string steps_up(int count)
{
    std::string steps;
    for (int i = 0; i < count; ++i)
        steps += "../";
    return steps;
}

// Runs each reader on each name. A name's verdict depends on the folder: from
// "data/objects/hall/sounds", four deep, four steps up are allowed and five are not, while from
// the game's folder a single step is already too many.
TEST_F(ContentNames, EachReaderJudgesANameFromTheFolderItResolvesItIn)
{
    const std::string level = manager()->file_name();
    const std::string scenario = "xml/scenario_case.xml";
    const std::string list_folder = "data/objects/hall/listed";
    const std::string track_list = "data/gui/anim/anim.snd";
    const std::vector<Reader> readers = {
        {"a scene object's picture", "level", level, "data/objects/hall",
         [&](const std::string& name, int n) {
             // The number is new for each run, so no object meets the state or picture that an
             // earlier name left behind.
             const std::string object = "box" + std::to_string(n);
             pictures->images[object] = solid(2, 2);
             set_value(path_of(object) + "/states/open", "resource_id", name);
             const auto box = add(std::make_shared<kv::RenderableSceneObject>(object, 0));
             // Enters the open state twice with another in between, so the name is used twice and
             // the single report is put to the test.
             box->set_state("open");
             box->set_state("normal");
             box->set_state("open");
         }},
        {"a scene's sound", "level", level, "data/objects/hall/sounds",
         [&](const std::string& name, int n) {
             const std::string group = "group" + std::to_string(n);
             set_value("root/scenes/hall/sounds", "groups", group);
             // The name stands twice in the list, and the list is then changed and read again; all
             // of it may give one line.
             set_value("root/scenes/hall/sounds/" + group, "sounds", name + "; " + name);
             const auto sounds = add(std::make_shared<kv::SoundsSceneObject>());
             sounds->on_update(0.5f);
             set_value("root/scenes/hall/sounds/" + group, "sounds", name);
             sounds->on_update(0.5f);
         }},
        {"the scenario's objects folder", "scenario", scenario, "data/objects",
         [&](const std::string& name, int) {
             write(scenario, "<root><kv_engine><scenario><scenes><hall objects_folder=\"" + name +
                                 "\"/></scenes></scenario></kv_engine></root>");
             for (int round = 0; round < 2; ++round) {
                 const kv::ScenesObjectsFolders table(scenario);
                 // A refused folder must still leave the scene with one to use.
                 EXPECT_FALSE(table.objects_folder("hall").empty());
             }
         }},
        {"a resource list's path", "resource list", list_folder + "/common.xml", "",
         [&](const std::string& name, int) {
             write(list_folder + "/common.xml", "<root><objects named=\"" + name + "\"/></root>");
             // A new walker each time, so the report cannot be kept to one by something a walker
             // remembers.
             for (int round = 0; round < 2; ++round) {
                 talvo::kiln_game::ResourcesWalker walker(list_folder);
                 walker.walk("", "", "*");
             }
         },
         true},
        {"a track list's track", "track list", track_list, "data/gui/anim",
         [&](const std::string& name, int) {
             // An empty animation is enough, since the track list is found beside it under the
             // same base name.
             write("data/gui/anim/anim.a3d", a3d_fixture::write_a3d(a3d::Animation{}));
             write(track_list,
                   a3d_fixture::write_snd(3, {a3d_fixture::TrackForm{{name, {}, false, false, 0, 0, {}}, 3, 0}}, false));
             for (int round = 0; round < 2; ++round)
                 EXPECT_TRUE(a3d::load_animation("data/gui/anim/anim.a3d", 0));
         }},
    };
    struct Name {
        const char* what;
        // A function of the depth, because the names that climb are built anew for each reader's
        // folder.
        std::function<std::string(int depth)> name;
        const char* why; // none: never refused
    };
    constexpr const char* outside = "it leads outside the game's folders";
    const Name names[] = {
        {"a control character", [](int) { return std::string("x\x01y"); }, "it holds a control character"},
        {"an absolute path", [](int) { return std::string("/outside/x"); }, outside},
        {"a drive", [](int) { return std::string("C:x"); }, outside},
        {"steps to the game's folder", [](int depth) { return steps_up(depth) + "x"; }, nullptr},
        {"one step past it", [](int depth) { return steps_up(depth + 1) + "x"; }, outside},
        {"steps inside the folder", [](int) { return std::string("a/../b"); }, nullptr},
        {"a folder's way round", [](int depth) { return depth > 0 ? "../" + std::string("b") : std::string("b"); }, nullptr},
    };
    int n = 0;
    for (const Reader& reader : readers) {
        for (const Name& name : names) {
            const std::string text = name.name(depth_of(reader.folder));
            SCOPED_TRACE(std::string(reader.what) + " from \"" + reader.folder + "\", " + name.what + ": " +
                         talvo::shown_content_name(text));
            // Forgets earlier reports, so each pair of reader and name starts fresh and its first
            // report is due again.
            talvo::left_out_testing::reset();
            // The log keeps growing through the test; remembering its length lets this run look at
            // its own lines alone.
            const std::size_t before = log_text().size();
            reader.read(text, ++n);
            const std::string log = log_text().substr(before);
            // An allowed name may still lead to no file. The check is that neither wording of a
            // refusal appears.
            if (!name.why) {
                EXPECT_EQ(log.find(" names \""), std::string::npos) << log;
                EXPECT_EQ(log.find("leads out"), std::string::npos) << log;
                continue;
            }
            // A resource list reports the name as it took it, so "C:x" is expected as "c:x".
            const std::string named = reader.lowers ? talvo::kiln_game::ResourcesWalker::to_lower(text) : text;
            const std::string line = std::string("[] error: The ") + reader.kind + " \"" + reader.file + "\" names \"" +
                                     talvo::shown_content_name(named) + "\", which is left out: " + name.why + "\n";
            const std::size_t at = log.find(line);
            EXPECT_NE(at, std::string::npos) << log;
            // Searches again from one past the first hit; the line has to occur once although the
            // reader met the name twice.
            EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "once: " << log;
            // A refused name is not looked up afterwards, so it must not be reported as missing as
            // well.
            EXPECT_EQ(log.find("missing"), std::string::npos) << log;
        }
    }
}

} // namespace

} // namespace content_names_test
