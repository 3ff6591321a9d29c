// The configuration vocabulary: every key with its store, default and
// recording behaviour; a first run writing both files complete; the
// wide-screen default from the screen's shape; the options' limits.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "game/logic/ConfigOptions.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/ConfigSwitchesTesting.h"
#include "platform/win/win_window.h"
#include "studio/kiln/AppConfigValues.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/ConfigValues.h"
#include "support/AppTestDoubles.h"
#include "support/ErrorLogCapture.h"
#include "support/core_fixture.h"

namespace config_vocabulary_test {

namespace {

namespace kv = talvo::kiln_game::kv_engine;
namespace kiln = talvo::kiln;
using kiln::app_config;
using kiln::user_config;

// The stores and option values are reached through free functions, so they outlive a test object.
// The fixture resets them before and after each test, which keeps one test's defaults,
// registrations and stored keys out of the next. Tests then register the values themselves and
// either run LoadConfiguration or fill the stores by hand.
class ConfigVocabulary : public apptest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        Reset();
    }
    void TearDown() override
    {
        // Runs before the base class takes its part down, the reverse of SetUp.
        Reset();
        AppFixture::TearDown();
    }
    // Static and free of fixture state, so the replay test can also call it midway, between its
    // recording and its playback.
    static void Reset()
    {
        kiln::app_config_values_testing::reset();
        kv::config_switches_testing::reset();
        kv::config_options_testing::reset();
        app_config().clear();
        user_config().clear();
    }

    // The start-up's order: the values, the four replaced defaults, then
    // the files (a store that was not read writes what it lacks, the
    // application file only when it had to add a key, the user file always).
    struct Written {
        // Tells whether sync_values had to add a key to the application's store, and so whether
        // that file was written.
        bool app_saved = false;
    };
    // Callers register their values first: sync_values can only fill in keys it knows of. The
    // files may be absent, complete or partial; the tests cover all three.
    Written LoadConfiguration()
    {
        // The defaults are replaced before any sync, because sync_values writes the default of
        // each key the file lacks. Replaced later, the old default would already be in the store
        // and would win.
        kiln::set_dt_default(0.01f);
        kiln::set_dt_fixed_default(false);
        kiln::set_allow_sleep_default(true);
        // Only the effects volume is replaced here; the music volume keeps its built-in default,
        // which the tests expect to be 50.
        kv::set_sfx_volume_default(100);
        Written written;
        app_config().load(AppFile());
        // The result of sync_values decides the save, so a file that already holds every
        // registered key is left untouched on disk.
        if (app_config().sync_values()) {
            written.app_saved = true;
            EXPECT_TRUE(app_config().save(AppFile()));
        }
        user_config().load(UserFile());
        // The result is ignored on purpose of the rule above: the user file is saved whether or
        // not a key was added.
        user_config().sync_values();
        EXPECT_TRUE(user_config().save(UserFile()));
        return written;
    }

    std::string AppFile() const { return Folder() + "/config.cfg.xml"; }
    std::string UserFile() const { return Folder() + "/config_user.cfg.xml"; }

    // The Lua scene scripts' switch, which the scripting layer registers.
    kiln::ConfigValueReadOnly<bool> lua_profile{"debug/@lua_profile", false};
};

// Compared as a whole text, so key order, indentation and number format are all part of the
// expectation. The dt of 0.01f appears as 0.00999999978, the nearest float written with nine
// significant digits. The empty start_level is still written as an attribute, and lua_profile is
// there because the test registers the fixture's own value. The second test reuses this text as
// its complete file.
const char* const first_app_file = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                                   "<root>\n"
                                   "  <app\n"
                                   "    survey_mode=\"false\"\n"
                                   "    check_for_patches=\"true\"\n"
                                   "    grm_create=\"false\"\n"
                                   "    dt=\"0.00999999978\"\n"
                                   "    dt_fixed=\"false\"\n"
                                   "    allow_sleep=\"true\"\n"
                                   "    use_visual_property_holders=\"false\"\n"
                                   "    mouse_hover_time=\"-1\"\n"
                                   "    save_window_pos=\"false\"/>\n"
                                   "  <debug\n"
                                   "    load_all_property_levels=\"false\"\n"
                                   "    create_path_in_language_xml=\"false\"\n"
                                   "    saved_game_mailer=\"false\"\n"
                                   "    can_edit_text=\"false\"\n"
                                   "    start_level=\"\"\n"
                                   "    cheat_enabled=\"false\"\n"
                                   "    design_mode=\"false\"\n"
                                   "    pause_on_lost_focus=\"true\"\n"
                                   "    collect_whole_group=\"false\"\n"
                                   "    show_all_diary_records=\"false\"\n"
                                   "    unlimit_hint=\"false\"\n"
                                   "    always_blink=\"false\"\n"
                                   "    show_logo=\"true\"\n"
                                   "    fast_start=\"false\"\n"
                                   "    lua_profile=\"false\"/>\n"
                                   "</root>\n";

// The wide_screen value is not a constant default: it follows the shape of the fixture's display.
// The sfx_volume of 100 comes from the default that LoadConfiguration replaces.
const char* const first_user_file = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                                    "<root>\n"
                                    "  <options\n"
                                    "    wide_screen=\"true\"\n"
                                    "    full_screen=\"true\"\n"
                                    "    custom_cursor=\"true\"\n"
                                    "    sfx_volume=\"100\"\n"
                                    "    music_volume=\"50\"/>\n"
                                    "</root>\n";

TEST_F(ConfigVocabulary, AFirstRunWritesBothFilesWithEveryKeyAndItsDefault)
{
    kv::register_config_values();
    // The store is given the address of a fixture member, so that member has to live as long as
    // the store may use it.
    app_config().register_value(&lua_profile);
    // No file exists yet, so keys are added and the save must happen.
    EXPECT_TRUE(LoadConfiguration().app_saved);
    EXPECT_EQ(core_test::read_file(AppFile()), first_app_file);
    EXPECT_EQ(core_test::read_file(UserFile()), first_user_file);

    // The same defaults once more, now through the typed getters instead of the file's text. Every
    // result is turned into a string so that floats, integers and booleans fit one table.
    const struct {
        const char* key;
        // Held as a function so that the getter runs in the loop below, after the configuration
        // was loaded.
        std::function<std::string()> read;
        // Floats come from std::to_string, which prints six decimals, so 0.00999999978 reads
        // "0.010000" here. Booleans are written as 1 or 0.
        const char* expected;
    } cases[] = {
        {"app/@dt", [] { return std::to_string(kiln::app_dt()); }, "0.010000"},
        {"app/@dt_fixed", [] { return std::string(kiln::app_dt_fixed() ? "1" : "0"); }, "0"},
        {"app/@allow_sleep", [] { return std::string(kiln::allow_sleep() ? "1" : "0"); }, "1"},
        {"app/@mouse_hover_time", [] { return std::to_string(kiln::mouse_hover_time()); }, "-1"},
        {"app/@check_for_patches", [] { return std::string(kiln::check_for_patches() ? "1" : "0"); }, "1"},
        {"debug/@show_logo", [] { return std::string(kv::show_logo() ? "1" : "0"); }, "1"},
        {"options/@sfx_volume", [] { return std::to_string(kv::sfx_volume_option()); }, "100"},
        {"options/@music_volume", [] { return std::to_string(kv::music_volume_option()); }, "50"},
        {"options/@wide_screen", [] { return std::string(kv::wide_screen_option() ? "1" : "0"); }, "1"},
    };
    // The key only labels a failure; it is not used to look the value up.
    for (const auto& c : cases)
        EXPECT_EQ(c.read(), c.expected) << c.key;
}

TEST_F(ConfigVocabulary, ACompleteApplicationFileIsNotRewrittenButTheUserFileIsAndKeptValuesStay)
{
    std::filesystem::create_directories(Folder());
    std::string app = first_app_file;
    // The replaced piece, design_mode="false", is 19 characters long. The value is turned away
    // from its default so that a kept value can be told from a default one.
    app.replace(app.find("design_mode=\"false\""), 19, "design_mode=\"true\"");
    core_test::write_file(AppFile(), app);
    // One key of five is present and differs from its default of 50, so the sync has to keep it
    // and add the other four.
    core_test::write_file(UserFile(), "<root><options music_volume=\"20\"/></root>");
    // Taken before the load, so the check below sees the disk itself and not just the flag that
    // LoadConfiguration returns.
    const auto before = std::filesystem::last_write_time(AppFile());

    kv::register_config_values();
    app_config().register_value(&lua_profile);
    EXPECT_FALSE(LoadConfiguration().app_saved);
    EXPECT_EQ(std::filesystem::last_write_time(AppFile()), before);
    EXPECT_TRUE(kv::design_mode());
    EXPECT_EQ(kv::music_volume_option(), 20u);
    EXPECT_EQ(kv::sfx_volume_option(), 100u) << "a missing key took the replaced default";
    // Read back from disk: the saved user file must hold both the value it came with and a key it
    // lacked.
    const std::string user = core_test::read_file(UserFile());
    EXPECT_NE(user.find("music_volume=\"20\""), std::string::npos) << user;
    EXPECT_NE(user.find("custom_cursor=\"true\""), std::string::npos) << user;
}

// The middle between 5:3 and 4:3 is a ratio of 1.5. For example 1366 x 768 is about 1.78 and wide,
// 1280 x 1024 is 1.25 and not. 1440 x 960 lies exactly on the middle, and a tie counts as not
// wide. A height of 0 gives no ratio and must answer false.
TEST_F(ConfigVocabulary, TheWideScreenDefaultIsWhetherTheScreenIsCloserToFiveByThree)
{
    const struct {
        int width;
        int height;
        bool wide;
    } cases[] = {
        {1920, 1080, true}, {1366, 768, true},   {1280, 800, true},   {1920, 1200, true}, {2560, 1080, true},
        {1024, 768, false}, {1280, 1024, false}, {1600, 1200, false}, {1440, 960, false}, {800, 0, false},
    };
    for (const auto& c : cases) {
        // The comparison is checked alone first, for all rows including the one without a height;
        // the option that relies on it follows.
        EXPECT_EQ(kiln::size_ratio_closer_to(c.width, c.height, 5.0f / 3.0f, 4.0f / 3.0f), c.wide)
            << c.width << " x " << c.height;
        platform::set_display_override(c.width, c.height, {0, 0, c.width, c.height});
        if (c.height == 0)
            continue; // no override: the fixture's display stays
        // A wide_screen stored for the row before would win over the new default. So the options
        // are reset, the store is emptied and the options are registered again, after the display
        // was overridden.
        kv::config_options_testing::reset();
        user_config().clear();
        kv::register_config_options();
        user_config().sync_values();
        EXPECT_EQ(kv::wide_screen_option(), c.wide) << c.width << " x " << c.height;
    }
}

TEST_F(ConfigVocabulary, VolumesAreHeldToAHundredAndAnOptionThatIsNoNumberReadsAsItsDefault)
{
    kv::register_config_values();
    user_config().sync_values();
    // 250 is above the limit and is held to 100; 100 and 0 are the ends of the range and stay; 37
    // passes unchanged.
    const struct {
        unsigned set;
        const char* stored;
    } cases[] = {{250, "100"}, {100, "100"}, {0, "0"}, {37, "37"}};
    bool found = false;
    for (const auto& c : cases) {
        kv::set_sfx_volume_option(c.set);
        kv::set_music_volume_option(c.set);
        // Looks at the stored text instead of the getter, which shows that the limit is applied on
        // setting and that the file would not receive 250.
        EXPECT_EQ(user_config().find("options/@sfx_volume", found).text(), c.stored) << c.set;
        EXPECT_EQ(user_config().find("options/@music_volume", found).text(), c.stored) << c.set;
    }
    // The limit also has to hold for a default. The store is cleared first, since the 37 left by
    // the loop would otherwise be read instead.
    kv::set_sfx_volume_default(250);
    user_config().clear();
    user_config().sync_values();
    EXPECT_EQ(kv::sfx_volume_option(), 100u);

    // A hand-edited text that is no number reads as the default, with a
    // warning, instead of ending the program.
    user_config().set_value<std::string>("options/@sfx_volume", "loud");
    // Written as plain text, past the typed setters, the way a hand-edited file would bring it in.
    user_config().set_value<std::string>("options/@music_volume", "half");
    {
        // The capture lives only for this block, so its text holds the warnings of these two
        // reads.
        testsupport::ErrorLogCapture warnings(talvo::log_warning);
        // The default was set to 250 above and still reads as 100.
        EXPECT_EQ(kv::sfx_volume_option(), 100u);
        EXPECT_EQ(kv::music_volume_option(), 50u);
        const std::string text = warnings.Text();
        // The warning must carry the key and the offending text, so that the player can find the
        // entry.
        EXPECT_NE(text.find("options/@sfx_volume = \"loud\": Cannot convert value to UInt"), std::string::npos) << text;
        EXPECT_NE(text.find("options/@music_volume"), std::string::npos) << text;
    }

    // Both states are set in turn, so a setter that did nothing would fail on one of them whatever
    // the default is.
    for (bool on : {false, true}) {
        kv::set_full_screen_option(on);
        kv::set_wide_screen_option(on);
        kv::set_custom_cursor_option(on);
        EXPECT_EQ(kv::full_screen_option(), on);
        EXPECT_EQ(kv::wide_screen_option(), on);
        EXPECT_EQ(kv::custom_cursor_option(), on);
    }
}

TEST_F(ConfigVocabulary, AnUnreadableTextTakesItsDefaultInEveryValueClass)
{
    std::filesystem::create_directories(Folder());
    // The word "fast" is no number and 1.5 is no integer, so both keys fall back to their
    // defaults. The two boolean texts stand on keys whose default is true, so reading false shows
    // that the text was used and not the default. Any text is valid for start_level.
    core_test::write_file(AppFile(), "<root><app dt=\"fast\" mouse_hover_time=\"1.5\" allow_sleep=\"maybe\"/>"
                                     "<debug show_logo=\"no\" start_level=\"cellar\"/></root>");
    core_test::write_file(UserFile(), "<root><options sfx_volume=\"-\" full_screen=\"yes\"/></root>");
    kv::register_config_values();
    LoadConfiguration();
    EXPECT_FLOAT_EQ(kiln::app_dt(), 0.01f);
    // The default, and not 1: the text 1.5 is refused whole instead of being read up to its point.
    EXPECT_EQ(kiln::mouse_hover_time(), -1);
    EXPECT_FALSE(kiln::allow_sleep()) << "a boolean text other than true or 1 is false, not an error";
    EXPECT_FALSE(kv::show_logo());
    EXPECT_EQ(kv::start_level(), "cellar");
    EXPECT_EQ(kv::sfx_volume_option(), 100u);
    EXPECT_FALSE(kv::full_screen_option());
}

TEST_F(ConfigVocabulary, AReplayTakesTheRecordedDemoValuesAndKeepsItsOwnReadOnlyOnes)
{
    // Declared outside the block, because it carries the values from the recording app to the
    // playing one. The block ends the first app before the second is built.
    std::map<std::string, std::string> recorded;
    {
        apptest::TestApp app;
        app.Demo().StartRecording();
        kv::register_config_values();
        // Set before the sync, which keeps keys that are present and fills in the rest, such as
        // dt_fixed, with defaults.
        app_config().set("app/@dt", "0.0123");
        app_config().set("app/@mouse_hover_time", "300");
        app_config().set("app/@survey_mode", "true");
        app_config().set("debug/@unlimit_hint", "true");
        app_config().set("debug/@always_blink", "true");
        app_config().set("debug/@start_level", "crypt");
        app_config().sync_values();
        // The results are dropped; the calls are there so that the values are read while the
        // recording runs.
        kiln::app_dt();
        kiln::app_dt_fixed();
        kiln::mouse_hover_time();
        kiln::survey_mode();
        kv::unlimit_hint();
        kv::always_blink();
        kv::start_level();
        // Fetched before the recording stops and the app goes away.
        recorded = app.Demo().RecordedValues();
        app.Demo().StopRecording();
    }
    EXPECT_EQ(recorded.count("debug/@always_blink"), 0u) << "a read-only switch is not recorded";
    // Nine significant digits are enough to get the same float back, so the replay below can
    // compare dt for exact equality.
    EXPECT_EQ(recorded.at("app/@dt"), "0.0122999996");
    // Without this the values set above would still be in the stores, and the replay would pass
    // without using the recording.
    Reset();

    apptest::TestApp app;
    // Playback begins before the values are registered and read, the same order as in the
    // recording.
    app.Demo().StartPlaying({}, apptest::RecordingOfValues(recorded));
    kv::register_config_values();
    app_config().sync_values(); // this player's file: every key at its default
    EXPECT_EQ(kiln::app_dt(), 0.0123f);
    EXPECT_FALSE(kiln::app_dt_fixed());
    EXPECT_EQ(kiln::mouse_hover_time(), 300);
    EXPECT_TRUE(kiln::survey_mode());
    EXPECT_TRUE(kv::unlimit_hint());
    EXPECT_EQ(kv::start_level(), "crypt");
    // The recording session had this switch on; the replay still reads false, since a read-only
    // value does not come from the recording.
    EXPECT_FALSE(kv::always_blink()) << "the player's own setting";
    app.Demo().EndPlayback();
}

} // namespace

} // namespace config_vocabulary_test
