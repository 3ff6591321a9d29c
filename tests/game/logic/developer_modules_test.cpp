// The actions debugger and the editor dialogs against modules built by the
// tests, which record each call they receive through
// developer_module_test_record.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/logic/ActionExecutor.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/ConfigSwitchesTesting.h"
#include "game/logic/DeveloperModules.h"
#include "platform/posix/process.h"
#include "studio/kiln/ConfigStore.h"
#include "support/core_fixture.h"
#include "support/game/logic/engine_doubles.h"

namespace developer_modules_test {

namespace {

// The exported recorder and the fixture share this one list, so lines written from inside a module
// are read back by the test that caused them.
std::vector<std::string>& records()
{
    static std::vector<std::string> lines;
    return lines;
}

} // namespace

// Found by the modules in the program's exported symbols.
extern "C" __attribute__((visibility("default"))) void developer_module_test_record(const char* line)
{
    // emplace_back builds a string from the characters, so the record stays valid after the module
    // that passed the pointer is unloaded. The pointer must not be null.
    records().emplace_back(line);
}

namespace {

namespace kv = talvo::kiln_game::kv_engine;
using Lines = std::vector<std::string>;
using talvo::kiln_game::mfc_extentions::GameConditionEntry;

// Gives a test a clean start: no recorded lines, both module holders undecided, an empty config
// store and freshly registered switches. Design mode and the program folder must be chosen before
// the first instance() call, because that call settles whether a module is loaded.
class DeveloperModules : public core_test::LogFixture {
protected:
    void SetUp() override
    {
        LogFixture::SetUp();
        records().clear();
        reset();
    }
    void TearDown() override
    {
        reset();
        platform::set_executable_path_override({});
        LogFixture::TearDown();
    }

    // destroy() would not be enough between tests: after it instance() keeps answering null. Only
    // reset() lets the next test decide again.
    static void reset()
    {
        kv::ActionsDebugger::reset();
        kv::GameConditionsDialog::reset();
        talvo::kiln::app_config().clear();
        kv::config_switches_testing::reset();
        kv::register_config_switches();
    }

    static void design_mode(bool on)
    {
        talvo::kiln::app_config().set_value("debug/@design_mode", on);
        // Storing the value is not the whole step; the sync carries it to the registered switches.
        talvo::kiln::app_config().sync_values();
    }

    // The modules are looked for beside the executable, so a file name is appended and only the
    // folder part selects the set of modules.
    static void program_folder(const std::string& folder) { platform::set_executable_path_override(folder + "/program"); }

    Lines taken()
    {
        // A moved-from vector has no promised content, so the clear() below makes it surely empty.
        // A second call therefore returns only lines recorded after the first.
        Lines lines = std::move(records());
        records().clear();
        return lines;
    }
};

TEST_F(DeveloperModules, OutsideDesignModeNeitherModuleIsLoaded)
{
    // The folder does hold both modules, so the null answers below come from design mode being off
    // and not from a failed search.
    program_folder(ORVELLE_DEVELOPER_MODULES_FULL);
    design_mode(false);
    EXPECT_EQ(kv::ActionsDebugger::instance(), nullptr);
    EXPECT_EQ(kv::GameConditionsDialog::instance(), nullptr);
    // The first answer holds: switching design mode on later loads nothing.
    design_mode(true);
    EXPECT_EQ(kv::ActionsDebugger::instance(), nullptr);
    EXPECT_EQ(kv::GameConditionsDialog::instance(), nullptr);
    EXPECT_TRUE(taken().empty());
}

TEST_F(DeveloperModules, TheDebuggerLearnsTheSteeringParametersAndReportsPackets)
{
    program_folder(ORVELLE_DEVELOPER_MODULES_FULL);
    design_mode(true);
    kv::ActionsDebugger* debugger = kv::ActionsDebugger::instance();
    ASSERT_NE(debugger, nullptr);
    // The second call must return the same object, and the single "load" in the list below shows
    // that it did not load the module again.
    EXPECT_EQ(kv::ActionsDebugger::instance(), debugger);
    EXPECT_EQ(taken(), (Lines{"load", "set_callback", "add_parameter_name scene_name", "add_parameter_name conditions",
                              "add_parameter_name marked_for_hint_conditions", "add_parameter_name conditions_prop_base",
                              "add_parameter_name marked_for_hint_conditions_prop_base", "add_parameter_name prop_base",
                              "add_parameter_name property_manager_id"}));

    // Reporting a packet does not open the debugger's window, which the next check confirms.
    debugger->report_action(talvo::kiln_game::NamedProperties("show_object"));
    EXPECT_FALSE(debugger->is_shown());
    // The module's request to select a set does nothing while the property
    // window is hidden.
    debugger->show();
    EXPECT_TRUE(debugger->is_shown());
    debugger->hide();
    EXPECT_EQ(taken(), (Lines{"report_action show_object", "show", "hide"}));

    kv::ActionsDebugger::destroy();
    // The callback is taken away before the unload, so the module holds no pointer to it while it
    // goes.
    EXPECT_EQ(taken(), (Lines{"set_callback null", "unload"}));
    EXPECT_EQ(kv::ActionsDebugger::instance(), nullptr); // not loaded again
}

TEST_F(DeveloperModules, TheExecutorReportsThePacketsThatPassTheirChecks)
{
    program_folder(ORVELLE_DEVELOPER_MODULES_FULL);
    design_mode(true);
    // The scene decides whether a packet marked execute_once may run. This double passes the
    // question to a state object that lives as long as the scene, so the memory spans several
    // dispatches.
    class OnceScene : public enginetest::Scene {
    public:
        using Scene::Scene;
        bool mark_executed_once(const talvo::kiln_game::NamedProperties& packet) override
        {
            return state.mark_executed_once(packet);
        }
        kv::ActionListSceneState state;
    };
    enginetest::Session session;
    auto game = std::make_shared<enginetest::Game>();
    auto scene = std::make_shared<OnceScene>("hall");
    session.hold(game);
    game->own(scene);
    // Builds a new packet on each call, so the repeated show_object cannot be recognised by its
    // address; the two share their kind and the prop_base "root/show_object".
    auto run = [](const std::string& kind, const std::string& active) {
        auto packet = std::make_shared<talvo::kiln_game::NamedProperties>(kind);
        packet->set_string("active", active);
        packet->set_string("execute_once", "true");
        packet->set_string("prop_base", "root/" + kind);
        return kv::ActionPackets{packet};
    };
    kv::dispatch_custom_actions(run("show_object", "true"), scene.get());
    kv::dispatch_custom_actions(run("show_object", "true"), scene.get()); // ran once already
    // An inactive packet is dropped before the report, so hide_object must not appear at all.
    kv::dispatch_custom_actions(run("hide_object", "false"), scene.get());
    const Lines lines = taken();
    // Counts are used because the list also holds the lines from loading the module.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "report_action show_object"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "report_action hide_object"), 0);
}

TEST_F(DeveloperModules, TheCallbackSelectsNothingForAnUnknownManager)
{
    kv::ActionsDebuggerCallback callback;
    callback.select_properties("root/menu", "no_such_manager");
    // Null for both arguments must be accepted as well; the test passes here if the call returns.
    callback.select_properties(nullptr, nullptr);
    EXPECT_EQ(callback.main_window(), nullptr); // no application
    EXPECT_FALSE(callback.save_window_pos());
    // No sync follows, so the changed answer shows that the callback reads the stored value
    // itself.
    talvo::kiln::app_config().set_value("app/@save_window_pos", true);
    EXPECT_TRUE(callback.save_window_pos());
}

TEST_F(DeveloperModules, TheEditorDialogsPassTheirAnswersOn)
{
    program_folder(ORVELLE_DEVELOPER_MODULES_FULL);
    design_mode(true);
    kv::GameConditionsDialog* dialogs = kv::GameConditionsDialog::instance();
    ASSERT_NE(dialogs, nullptr);
    // The module flips the states in place: true and false go in, false and true come back in the
    // same vector.
    std::vector<GameConditionEntry> entries = {{true, "marks", "door_open"}, {false, "global_marks", "met_owl"}};
    EXPECT_TRUE(dialogs->edit_conditions(entries));
    EXPECT_FALSE(entries[0].state);
    EXPECT_TRUE(entries[1].state);
    // One string carries both the proposal and the answer, so "object" comes back as "object
    // entered".
    std::string name = "object";
    EXPECT_TRUE(dialogs->enter_text(name));
    EXPECT_EQ(name, "object entered");
    kv::GameConditionsDialog::destroy();
    EXPECT_EQ(taken(), (Lines{"load", "set_callback", "edit 2", "edit text object", "set_callback null", "unload"}));
}

TEST_F(DeveloperModules, DialogsWithoutTheTextEntryAreNotUsedAndDetachBeforeTheModuleGoes)
{
    program_folder(ORVELLE_DEVELOPER_MODULES_NOTEXT);
    design_mode(true);
    EXPECT_EQ(kv::GameConditionsDialog::instance(), nullptr);
    // The missing text entry is noticed only after the callback was set, so the refusal has to
    // undo both steps, callback first.
    EXPECT_EQ(taken(), (Lines{"load", "set_callback", "set_callback null", "unload"}));
    // No actions debugger in this folder.
    EXPECT_EQ(kv::ActionsDebugger::instance(), nullptr);
    EXPECT_TRUE(taken().empty());
}

} // namespace

} // namespace developer_modules_test
