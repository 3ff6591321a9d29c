// The actions debugger's holder against modules built by the tests, which
// record each call they receive through actions_debugger_test_record.

#include <string>
#include <vector>

#include "kiln_fixture.h"
#include "platform/posix/process.h"
#include "talvo/kiln/ActionsDebugger.h"
#include "talvo/kiln/ActionsDebuggerTesting.h"
#include "talvo/kiln/NamedProperties.h"

namespace {

// Checks which calls the holder makes on a loaded module, and in what order, as instance(),
// show(), hide(), report_action() and destroy() are used. The module calls back into
// actions_debugger_test_record, which appends to one list that the tests compare whole and clear
// between steps. The holder keeps its first answer, good or null, until it is reset, so the
// fixture resets it around each test. A test must choose the program folder, and any setting the
// module should see, before its first call to instance().
std::vector<std::string>& records()
{
    // Built on first use, so a line can be recorded at any moment without depending on the order
    // of static initialisation.
    static std::vector<std::string> lines;
    return lines;
}

} // namespace

// Found by the module in the program's exported symbols.
extern "C" __attribute__((visibility("default"))) void actions_debugger_test_record(const char* line)
{
    // Copies the text, because the tests read the list after the module that passed the pointer
    // may have been unloaded.
    records().emplace_back(line);
}

namespace {

using talvo::kiln_game::NamedProperties;
using talvo::kiln_game::kv_engine::ActionsDebugger;

// The installed design-mode test reads this flag when it is called, so a test can change the
// answer between two calls to instance().
bool g_design_mode = false;

class ActionsDebuggerHolder : public kilntest::KilnFixture {
protected:
    void SetUp() override
    {
        KilnFixture::SetUp();
        records().clear();
        g_design_mode = true;
        ActionsDebugger::set_design_mode_test([] { return g_design_mode; });
        // Forgets the answer kept from an earlier test; a null or released holder would otherwise
        // stay null here.
        talvo::kiln_game::kv_engine::actions_debugger_testing::reset();
    }
    void TearDown() override
    {
        talvo::kiln_game::kv_engine::actions_debugger_testing::reset();
        ActionsDebugger::set_design_mode_test(nullptr);
        platform::set_executable_path_override({});
        KilnFixture::TearDown();
    }

    // The folder the holder takes for the program's folder.
    static void program_folder(const std::string& folder) { platform::set_executable_path_override(folder + "/program"); }

    // The full record of one successful load. Only the callback line varies with the settings; the
    // seven parameter names are fixed, and their order counts because whole vectors are compared.
    static std::vector<std::string> loaded(const std::string& callback_line)
    {
        return {"load",
                callback_line,
                "add_parameter_name scene_name",
                "add_parameter_name conditions",
                "add_parameter_name marked_for_hint_conditions",
                "add_parameter_name conditions_prop_base",
                "add_parameter_name marked_for_hint_conditions_prop_base",
                "add_parameter_name prop_base",
                "add_parameter_name property_manager_id"};
    }
};

TEST_F(ActionsDebuggerHolder, LoadsOnceTellsTheSteeringParametersAndDetachesBeforeUnloading)
{
    program_folder(ORVELLE_TEST_MODULES_WINDOW);
    // Set before the first instance(), since the value is passed on during loading: "1" arrives as
    // save_window_pos=true.
    talvo::kiln::app_config().set("app/@save_window_pos", "1");
    ActionsDebugger* debugger = ActionsDebugger::instance();
    ASSERT_NE(debugger, nullptr);
    EXPECT_EQ(ActionsDebugger::instance(), debugger);
    // Two calls to instance() were made, so a second load would show up here as extra lines.
    EXPECT_EQ(records(), loaded("set_callback save_window_pos=true window=none"));

    // F10 toggles; packets reach the module.
    debugger->is_shown() ? debugger->hide() : debugger->show();
    EXPECT_TRUE(debugger->is_shown());
    debugger->report_action(NamedProperties("show_object"));
    debugger->is_shown() ? debugger->hide() : debugger->show();
    EXPECT_FALSE(debugger->is_shown());

    records().clear();
    ActionsDebugger::destroy();
    // The callback is cleared while the module is still loaded; after the unload there would be
    // nothing left to call.
    EXPECT_EQ(records(), (std::vector<std::string>{"set_callback null", "unload"}));

    // Once released, it stays gone for the run, and a second exit step does
    // nothing.
    records().clear();
    EXPECT_EQ(ActionsDebugger::instance(), nullptr);
    ActionsDebugger::destroy();
    EXPECT_TRUE(records().empty());
}

TEST_F(ActionsDebuggerHolder, PacketsAndTogglesReachTheModuleInOrder)
{
    program_folder(ORVELLE_TEST_MODULES_WINDOW);
    ActionsDebugger* debugger = ActionsDebugger::instance();
    ASSERT_NE(debugger, nullptr);
    records().clear();
    debugger->show();
    debugger->report_action(NamedProperties("play_sound"));
    debugger->hide();
    EXPECT_EQ(records(), (std::vector<std::string>{"show", "report_action play_sound", "hide"}));
}

TEST_F(ActionsDebuggerHolder, NothingLoadsOutsideDesignModeAndTheFirstAnswerHolds)
{
    program_folder(ORVELLE_TEST_MODULES_WINDOW);
    g_design_mode = false;
    EXPECT_EQ(ActionsDebugger::instance(), nullptr);
    g_design_mode = true;
    // Design mode is on by now, yet the null from the first call still stands.
    EXPECT_EQ(ActionsDebugger::instance(), nullptr);
    ActionsDebugger::destroy();
    EXPECT_TRUE(records().empty());

    // Without a design-mode test installed, design mode counts as off.
    talvo::kiln_game::kv_engine::actions_debugger_testing::reset();
    // g_design_mode is still true and the folder still holds a module, so the null below comes
    // from the missing test function alone.
    ActionsDebugger::set_design_mode_test(nullptr);
    EXPECT_EQ(ActionsDebugger::instance(), nullptr);
    EXPECT_TRUE(records().empty());
}

TEST_F(ActionsDebuggerHolder, AMissingModuleIsNotTriedAgain)
{
    const core_test::TempFolder empty("orvelle-no-modules-");
    program_folder(empty.path());
    EXPECT_EQ(ActionsDebugger::instance(), nullptr);
    // A loadable module is now within reach, so a second null shows that the failure was
    // remembered.
    program_folder(ORVELLE_TEST_MODULES_WINDOW);
    EXPECT_EQ(ActionsDebugger::instance(), nullptr);
    ActionsDebugger::destroy();
    EXPECT_TRUE(records().empty());
}

TEST_F(ActionsDebuggerHolder, AnEntryWithoutAWindowFreesTheModuleAtOnce)
{
    program_folder(ORVELLE_TEST_MODULES_NULL);
    EXPECT_EQ(ActionsDebugger::instance(), nullptr);
    // No interface, so nothing to detach; the module is gone already.
    EXPECT_EQ(records(), (std::vector<std::string>{"load", "unload"}));
    ActionsDebugger::destroy();
    // Still the same two lines: destroy() does not unload a second time.
    EXPECT_EQ(records().size(), 2u);
}

} // namespace
