// Where the engine's content and player data live: the constant paths, the
// saved games and their backups, the objects folders of the scenario's
// scenes, and names that would lead out of the content tree. The constants
// are built once per process; each test forgets them before and after.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "game/logic/FileLayout.h"
#include "game/logic/FileLayoutTesting.h"
#include "studio/kiln/Paths.h"
#include "support/core_fixture.h"

namespace file_layout_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;

// Scenes hall (no folder value), attic (attic_v2), cellar and crypt sharing
// one folder, a duplicate of study (the later one wins), an empty folder
// value, folder values whose steps stay inside the game's folders, and
// folder values that name nothing.
const char* const scenario_xml = R"(<?xml version="1.0" encoding="windows-1251"?>
<root>
  <kv_engine>
    <scenario>
      <scenes>
        <hall type="hidden_objects"/>
        <attic type="hidden_objects" objects_folder="attic_v2"/>
        <cellar type="hidden_objects" objects_folder="vaults"/>
        <crypt type="hidden_objects" objects_folder="vaults"/>
        <study type="hidden_objects" objects_folder="study_old"/>
        <study type="hidden_objects" objects_folder="study_new"/>
        <void type="hidden_objects" objects_folder=""/>
        <escape type="hidden_objects" objects_folder="../../../etc"/>
        <rooted type="hidden_objects" objects_folder="/etc"/>
        <nested type="hidden_objects" objects_folder="wing/nested"/>
        <top type="hidden_objects" objects_folder="../../etc"/>
        <lock type="hidden_objects" objects_folder="../mini_games/./lock"/>
        <blank type="hidden_objects" objects_folder="stu)"
                                 "\x01"
                                 R"(dio"/>
        <unit type="hidden_objects" objects_folder="stu)"
                                 "\x1F"
                                 R"(dio"/>
      </scenes>
    </scenario>
  </kv_engine>
</root>
)";

// Runs each test with a folder of its own as the working directory, so relative paths such as
// "xml/scenario.xml" mean files the test itself has written there.
class FileLayout : public core_test::LogFixture {
protected:
    void SetUp() override
    {
        // The base is set up first, because the lines after it already use its folder.
        LogFixture::SetUp();
        environment.set("XDG_DATA_HOME", folder / "appdata");
        // Read before the switch on the next line; afterwards the old directory could no longer be
        // asked for.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(folder.path());
        talvo::kiln::paths_testing::reset_paths();
        talvo::kiln::set_user_folder_postfix("Talvorin/Orvelle/talvorin");
        talvo::kiln::set_language("de");
        // Comes after the postfix and the language are set, so the first getter a test calls
        // builds its string from these values and not from an earlier test's.
        kv::file_layout_testing::reset();
    }
    void TearDown() override
    {
        kv::file_layout_testing::reset();
        talvo::kiln::paths_testing::reset_paths();
        // The process steps out of the test's folder before the base is torn down, so the base's
        // own clean-up does not run with that folder still the working directory.
        std::filesystem::current_path(previous_);
        LogFixture::TearDown();
    }

    // SetUp does not call this, so a test has a scenario only if it asks for one. Call it before
    // the first scene lookup: the process-wide table reads the file once and does not look again.
    void WriteScenario()
    {
        std::filesystem::create_directories(folder / "xml");
        core_test::write_file(folder / "xml/scenario.xml", scenario_xml);
    }

    // A member and not a local of SetUp, so the override lasts through the test body and TearDown.
    core_test::EnvironmentOverride environment;

private:
    // The working directory belongs to the whole process, so without putting it back later tests
    // would resolve their relative paths in this test's folder.
    std::filesystem::path previous_;
};

TEST_F(FileLayout, TheConstantPathsOfContentAndPlayerData)
{
    // Asked for at run time, since the user-data folder differs with the test's folder; the high
    // scores path below is built on it too.
    const std::string profiles = talvo::kiln::user_file_path("profiles");
    const struct {
        // The getters return references, which lets the loop compare addresses as well as text.
        const std::string& (*path)();
        std::string expected;
    } cases[] = {
        {kv::xml_folder, "xml"},
        {kv::profiles_folder, profiles},
        {kv::data_folder, "data"},
        {kv::properties_xml_path, "xml/properties.xml"},
        {kv::language_properties_xml_path, "xml_de/properties_de.xml"},
        {kv::resources_xml_path, "xml/resources.xml"},
        {kv::language_xml_path, "xml_de/de.xml"},
        {kv::user_defined_xml_path, "xml/user_defined.xml"},
        {kv::high_scores_path, profiles + "/kv_engine.hs"},
        {kv::default_scores_xml_path, "xml_de/default_scores_de.xml"},
        {kv::scenario_xml_path, "xml/scenario.xml"},
        {kv::language_data_folder, "data_de"},
        {kv::particles_folder, "data/psi"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.path(), c.expected);
        // Equal addresses from two calls show that a caller may keep the reference; equal text
        // alone would also pass for a string rebuilt on each call.
        EXPECT_EQ(&c.path(), &c.path()) << c.expected << " is one kept string";
    }
    EXPECT_EQ(kv::sounds_folder(), "data/sounds");
    // With a start position of 0, rfind tries only the beginning, so the result is 0 exactly when
    // the product path is a prefix.
    EXPECT_EQ(profiles.rfind(talvo::kiln::product_path(), 0), 0u) << "below the user-data folder";
}

TEST_F(FileLayout, TheLanguageOfTheFirstBuildStays)
{
    // This call must come before the language changes: it fixes both the properties path and the
    // "xml_de" folder that path stands in.
    EXPECT_EQ(kv::language_properties_xml_path(), "xml_de/properties_de.xml");
    talvo::kiln::set_language("fr");
    EXPECT_EQ(kv::language_properties_xml_path(), "xml_de/properties_de.xml");
    EXPECT_EQ(kv::language_xml_path(), "xml_de/de.xml") << "the folder was built with the first of the three";
    // Nothing had asked for this folder while the language was "de", so it takes "fr". A language
    // change in mid-run therefore leaves a mix: "xml_de" beside "data_fr".
    EXPECT_EQ(kv::language_data_folder(), "data_fr") << "built first now";
    EXPECT_EQ(kv::sounds_folder(), "data/sounds");
}

TEST_F(FileLayout, SavedGamesAndTheirBackupsAreNumberedInThePlayersFolder)
{
    // This local hides the fixture's folder for the rest of the test.
    const std::string folder = kv::profiles_folder() + "/12/";
    const struct {
        // Number 0 is the saved game itself and adds no digits; from 1 on the number goes before
        // the extension, so 10 gives "game10.sav".
        int backup;
        std::string name;
    } cases[] = {{0, "game.sav"}, {1, "game1.sav"}, {3, "game3.sav"}, {10, "game10.sav"}, {11, "game11.sav"}};
    for (const auto& c : cases)
        EXPECT_EQ(kv::save_file_path("12", c.backup), folder + c.name) << c.backup;
}

TEST_F(FileLayout, ASavedGamePathTakesOnlyAPlayerIdAndABackupNumber)
{
    // An id is plain decimal digits without sign, space or leading zero, and at most nine of them:
    // "999999999" passes below, while the ten digits of "1234567890" are refused. Since the id
    // becomes a folder name, "../0" must not get through either.
    for (const char* id : {"", "-1", "01", "1a", "../0", "0/../../x", "1234567890", " 1"})
        EXPECT_THROW(kv::save_file_path(id, 0), std::invalid_argument) << '"' << id << '"';
    EXPECT_THROW(kv::save_file_path("0", -1), std::invalid_argument);
    EXPECT_NO_THROW(kv::save_file_path("0", 0));
    // The largest id accepted together with a two-digit backup number.
    EXPECT_NO_THROW(kv::save_file_path("999999999", 10));
}

TEST_F(FileLayout, TheScenarioNamesEachScenesObjectsFolder)
{
    WriteScenario();
    // Built straight from a path, apart from the process-wide instance() that the scene functions
    // share.
    const kv::ScenesObjectsFolders table(folder / "xml/scenario.xml");
    // Values are resolved from data/objects. "../../etc" climbs two steps and ends at "etc", still
    // inside; "../../../etc" climbs one more, so the scene falls back to its own name,
    // "data/objects/escape". An empty value is not a missing one: "void" gives "data/objects/"
    // without a name. Case counts, so "Hall" is not "hall".
    const struct {
        const char* scene;
        const char* folder;
    } cases[] = {
        {"hall", "data/objects/hall"},     {"attic", "data/objects/attic_v2"},  {"cellar", "data/objects/vaults"},
        {"crypt", "data/objects/vaults"},  {"study", "data/objects/study_new"}, {"void", "data/objects/"},
        {"escape", "data/objects/escape"}, {"rooted", "data/objects/rooted"},   {"nested", "data/objects/wing/nested"},
        {"garden", "data/objects/garden"}, {"Hall", "data/objects/Hall"},       {"top", "etc"},
        {"lock", "data/mini_games/lock"},  {"blank", "data/objects/blank"},     {"unit", "data/objects/unit"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.objects_folder(c.scene), c.folder) << c.scene;
    // The loop above has already asked for "garden", so this also shows that a lookup adds nothing
    // to the table.
    EXPECT_EQ(table.folders().count("garden"), 0u) << "a scene not listed is not stored";
    // Each name that names nothing names the scenario once, with why.
    const std::string scenario = folder / "xml/scenario.xml";
    const auto line = [&](const std::string& name, const std::string& why) {
        return "[] error: The scenario \"" + scenario + "\" names \"" + name + "\", which is left out: " + why + "\n";
    };
    const std::string outside = "it leads outside the game's folders";
    const std::string control = "it holds a control character";
    // Gathers only the lines that start with "[] ", so other log output cannot upset the
    // comparison. Comparing the whole text then checks the number of messages and their order too,
    // which is that of the scenes in the file.
    std::string errors;
    std::istringstream log(log_text());
    // Inside the loop the string line hides the lambda of the same name; after it the lambda is
    // visible again and builds the expected text.
    for (std::string line; std::getline(log, line);)
        if (line.starts_with("[] "))
            errors += line + "\n";
    // Control characters are logged as visible text: the single byte 0x01 appears as the four
    // characters \x01.
    EXPECT_EQ(errors, line("../../../etc", outside) + line("/etc", outside) + line("stu\\x01dio", control) +
                          line("stu\\x1Fdio", control));
}

TEST_F(FileLayout, WithoutAScenarioEveryScenesFolderIsItsDefaultWithNoMessage)
{
    const struct {
        const char* what;
        // Empty text means that no file is written at all.
        std::string text;
    } cases[] = {
        {"a missing file", ""},
        {"no scenes node", "<root><kv_engine><scenario/></kv_engine></root>"},
        {"not XML", "\x01\x02 scenario"},
    };
    for (const auto& c : cases) {
        const std::string path = folder / "scenario_case.xml";
        // The cases share one path, so the file of the case before has to go first.
        std::filesystem::remove(path);
        if (!c.text.empty())
            core_test::write_file(path, c.text);
        const kv::ScenesObjectsFolders table(path);
        EXPECT_TRUE(table.folders().empty()) << c.what;
        EXPECT_EQ(table.objects_folder("hall"), "data/objects/hall") << c.what;
    }
}

TEST_F(FileLayout, SceneFoldersComeFromTheScenarioFileReadOnce)
{
    // Has to happen before the first lookup below, which is the one that reads the file.
    WriteScenario();
    const struct {
        std::string scene;
        std::string sub_scene;
        std::string objects;
    } cases[] = {
        {"hall", "", "data/objects/hall"},      {"hall", "chest", "data/objects/hall/sub_scenes/chest"},
        {"attic", "", "data/objects/attic_v2"}, {"attic", "box", "data/objects/attic_v2/sub_scenes/box"},
        {"garden", "", "data/objects/garden"},
    };
    // A sub-scene lies below "sub_scenes" in its scene's folder, after the scenario's value has
    // been applied: attic with box gives "data/objects/attic_v2/sub_scenes/box".
    for (const auto& c : cases)
        EXPECT_EQ(kv::scene_objects_folder(c.scene, c.sub_scene), c.objects) << c.scene << "/" << c.sub_scene;
    EXPECT_EQ(kv::scene_sounds_folder("attic"), "data/objects/attic_v2/sounds");
    EXPECT_EQ(kv::scene_mini_games_folder("attic"), "data/objects/attic_v2/mini_games");
    EXPECT_EQ(kv::scene_sounds_folder("hall"), "data/objects/hall/sounds");

    // A scene added to the file later keeps its default folder in this run.
    std::filesystem::remove(folder / "xml/scenario.xml");
    // Read afresh, the missing file would give "data/objects/attic"; getting "attic_v2" shows that
    // the table from the first lookup is still in use.
    EXPECT_EQ(kv::scene_objects_folder("attic"), "data/objects/attic_v2");
}

TEST_F(FileLayout, AMissingScenarioGivesDefaultFoldersAndNoMessage)
{
    EXPECT_EQ(kv::scene_objects_folder("hall"), "data/objects/hall");
    EXPECT_TRUE(kv::ScenesObjectsFolders::instance().folders().empty());
    // Searches the whole log for the word, so a message of any level that names the scenario would
    // fail the test.
    EXPECT_EQ(log_text().find("scenario"), std::string::npos);
}

TEST_F(FileLayout, SceneNamesThatWouldLeaveTheContentTreeAreRefused)
{
    // Names handed in by a caller throw, whereas bad folder values in the scenario fall back to a
    // default. A scene name is a single step, so "hall/attic" is refused; a sub-scene may hold
    // slashes but no ".." step, so "chest/../box" is refused although it would end inside the
    // scene's folder.
    const struct {
        const char* scene;
        const char* sub_scene;
    } cases[] = {
        {"..", ""},          {"../etc", ""},   {"hall/../../x", ""},         {"/etc", ""},     {"\\etc", ""},
        {"C:\\windows", ""}, {"hall", ".."},   {"hall", "chest/../../../x"}, {"hall", "/tmp"}, {"hall", "..\\x"},
        {"hall/attic", ""},  {"ha\x01ll", ""}, {"hall", "che\x01st"},        {".", ""},        {"hall", "chest/../box"},
    };
    for (const auto& c : cases)
        EXPECT_THROW(kv::scene_objects_folder(c.scene, c.sub_scene), std::invalid_argument)
            << c.scene << " / " << c.sub_scene;
    // The sounds and mini-games folders put the scene name through the same check.
    EXPECT_THROW(kv::scene_sounds_folder("../x"), std::invalid_argument);
    EXPECT_THROW(kv::scene_mini_games_folder("/x"), std::invalid_argument);
    // Dots inside a name are no step up.
    EXPECT_EQ(kv::scene_objects_folder("hall..2", "a.b"), "data/objects/hall..2/sub_scenes/a.b");
    EXPECT_EQ(kv::scene_objects_folder("hall", "wing/box"), "data/objects/hall/sub_scenes/wing/box");
    // EXPECT_THROW checks only the type, so the message is caught and compared by hand.
    try {
        // A hex escape takes in every hex digit that follows and here ends at the "l". Before a
        // letter from a to f the literal has to be split, as in scenario_xml.
        kv::scene_objects_folder("ha\x01ll");
        FAIL() << "no error";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "The scene name \"ha\\x01ll\" names nothing: it holds a control character");
    }
}

TEST_F(FileLayout, APathBelowAFolderIsNamedFromIt)
{
    // The folder must end at a slash in the path: "data/objects/hall2/box" begins with the text
    // "data/objects/hall" but is not below it. An empty result stands both for the folder itself
    // and for a path elsewhere, and an empty folder gives the whole path back.
    const struct {
        const char* path;
        const char* folder;
        const char* below;
    } cases[] = {
        {"data/objects/hall/a/b", "data/objects/hall", "a/b"},
        {"data/objects/hall/box", "data/objects/hall", "box"},
        {"data/objects/hall", "data/objects/hall", ""},
        {"data/objects/hall2/box", "data/objects/hall", ""},
        {"data/mini_games/lock/open_lock", "data/objects/hall", ""},
        {"x", "", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv::path_below(c.path, c.folder), c.below) << c.path << " below " << c.folder;
}

TEST_F(FileLayout, TheConstantsAreBuiltOnceWhenThreadsReachThemTogether)
{
    WriteScenario();
    // Sized before the threads start and never grown after, so each thread writes to its own
    // element without a lock.
    std::vector<std::string> seen(8);
    std::vector<const std::string*> kept(8);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it; the vectors are
    // captured by reference and outlive the threads, which are joined below. As SetUp has
    // forgotten the constants, the first build happens among these threads.
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] {
            seen[i] = kv::scene_objects_folder("attic", "box");
            kept[i] = &kv::language_xml_path();
        });
    // All threads are joined before any result is read.
    for (std::thread& t : threads)
        t.join();
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i], "data/objects/attic_v2/sub_scenes/box");
        // Equal text could come from several builds; one address for all eight shows that a single
        // string was kept.
        EXPECT_EQ(kept[i], kept[0]);
    }
}

} // namespace

} // namespace file_layout_test
