// The program's start and exit steps, each run in a child process of the
// test, so that the process-wide objects start from nothing: the start state
// of what the start step makes, and the exit steps' order against developer
// modules built by the tests, which record each call they receive.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "framework/core/util/Random.h"
#include "framework/d3d/D3d.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/DeveloperModules.h"
#include "game/product/ProcessSteps.h"
#include "platform/posix/process.h"
#include "scripting/debug/DebugLuaWndCallback.h"
#include "scripting/wrappers/LuaProfileBlocks.h"
#include "scripting/wrappers/LuaProfileBlocksTesting.h"
#include "studio/kiln/ConfigStore.h"
#include "studio/kiln/NetworkLibrary.h"
#include "support/core_fixture.h"
#include "talvo/Log.h"

namespace process_steps_test {

namespace {

// What the child saw, one line each, in order.
std::vector<std::string>& lines()
{
    // Built on the first call, so a module that records a line while it loads finds the list
    // ready. The fork gives each child its own copy, which is why InChild has to carry the lines
    // back through a file.
    static std::vector<std::string> seen;
    return seen;
}

} // namespace

// Found by the modules in the program's exported symbols.
extern "C" __attribute__((visibility("default"))) void lua_debug_test_record(const char* line)
{
    // The text is copied at once, so the module's pointer need only be valid during the call. Both
    // modules write to the same list, which keeps the order of their calls relative to each other
    // as well as within each one.
    lines().push_back(std::string("LuaDebug: ") + line);
}

// extern "C" keeps the name unmangled so that a module can find it by its plain name, and default
// visibility keeps it exported. Both recorders stand between the two unnamed namespaces because
// inside one they would have internal linkage and could not be found.
extern "C" __attribute__((visibility("default"))) void actions_debugger_test_record(const char* line)
{
    lines().push_back(std::string("actions_debugger: ") + line);
}

namespace {

namespace kv = talvo::kiln_game::kv_engine;
namespace orvelle = talvo::kiln_game::orvelle;

// Design mode on, through the game's switch as the holders read it.
void design_mode_on()
{
    // Callers run this inside the child and before their first ActionsDebugger::instance(), so the
    // switch is on when the debugger is asked for and the test process keeps its own settings.
    kv::register_config_switches();
    talvo::kiln::app_config().set_value("debug/@design_mode", true);
    talvo::kiln::app_config().sync_values();
}

// The handler in force for a signal.
std::uintptr_t handler_of(int signal)
{
    // Passing a null new action makes the next call a pure query that changes nothing.
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    // The two handler members may share storage, and SA_SIGINFO tells which one is in force. The
    // address is returned as an integer so that handlers of either form can be compared before and
    // after a step.
    return (current.sa_flags & SA_SIGINFO) ? reinterpret_cast<std::uintptr_t>(current.sa_sigaction)
                                           : reinterpret_cast<std::uintptr_t>(current.sa_handler);
}

void note(const std::string& line) { lines().push_back(line); }

class ProcessSteps : public ::testing::Test {
protected:
    // Runs body in a child process and gives the lines it noted; a child
    // that does not end normally fails the test.
    std::vector<std::string> InChild(const std::function<void()>& body)
    {
        const std::string path = folder_ / "lines.txt";
        // Text still buffered at the fork would exist in both processes and could be printed
        // twice.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The child starts with whatever the parent's list held, so it is emptied to leave
            // only what this body notes.
            lines().clear();
            body();
            std::ofstream out(path);
            for (const std::string& line : lines())
                out << line << '\n';
            // Closing first flushes the file, so a failed write shows in the stream's state and
            // becomes exit code 98. Leaving through _exit skips static destructors and atexit
            // handlers, so the lines come only from what the body itself ran and the copied test
            // framework is not torn down.
            out.close();
            ::_exit(out ? 0 : 98);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // This check does not stop the test: the lines are still read, and the caller's comparison
        // then adds its own failure. A child that died before writing leaves no file, which reads
        // as an empty list.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::vector<std::string> seen;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            seen.push_back(line);
        return seen;
    }

    core_test::TempFolder folder_{"orvelle-process-"};
};

TEST_F(ProcessSteps, TheStartStepLeavesEveryObjectInItsStartState)
{
    const std::string program = folder_ / "program";
    const std::vector<std::string> seen = InChild([program] {
        platform::set_executable_path_override(program);
        // Both handlers are read before the start step, as they are what the exit step must put
        // back.
        const std::uintptr_t before = handler_of(SIGSEGV);
        const std::uintptr_t term_before = handler_of(SIGTERM);
        // A draw before the start step: the step puts the twister back.
        {
            Kiln::RandomSideScope scope;
            Kiln::NextRandomInt();
        }
        note(orvelle::start_process() ? "catcher installed" : "catcher missing");
        note(handler_of(SIGSEGV) != before ? "SIGSEGV caught" : "SIGSEGV not caught");
        note(handler_of(SIGTERM) != term_before ? "SIGTERM taken as a close" : "SIGTERM not taken");

        // The mask drops the top bit of each 32-bit output, so 0x80000005 would be compared as 5.
        // A thousand draws go past the generator's 624-word state, so its refill is checked too.
        std::mt19937 reference(4357);
        bool same = true;
        {
            Kiln::RandomSideScope scope;
            for (int i = 0; i < 1000; ++i)
                same = same && static_cast<std::uint32_t>(Kiln::NextRandomInt()) == (reference() & 0x7FFFFFFFu);
        }
        note(same ? "program twister as mt19937(4357)" : "program twister differs");
        Kiln::RestoreRandomState();
        // A fresh reference starts again at its first output. Had the restore done nothing, the
        // next draw would be number 1001 and would not match.
        std::mt19937 again(4357);
        Kiln::RandomSideScope scope;
        note(static_cast<std::uint32_t>(Kiln::NextRandomInt()) == (again() & 0x7FFFFFFFu) ? "saved twister as mt19937(4357)"
                                                                                          : "saved twister differs");

        note(talvo::kiln::network_library_initialised() ? "network initialised" : "network not initialised");
        // The start step has already initialised the library, so this second call is expected to
        // return false.
        note(talvo::kiln::init_network_library() ? "network initialised twice" : "network initialised once");
        note(talvo::find_log_settings("assertion") ? "assertion channel" : "no assertion channel");
        note(talvo::g::d3d::log_channel().name[0] == '\0' ? "unnamed d3d trace" : "named d3d trace");
        note(talvo::lua_debug_wnd::DebugLuaWndCallback::existing() ? "Lua debug window made" : "no Lua debug window");

        orvelle::end_process();
        // Nothing touched Direct3D, so no trace file was made.
        const std::filesystem::path folder = std::filesystem::path(program).parent_path();
        // A line is added only for a file that exists, and the exact comparison below then fails
        // on it.
        for (const char* name : {"d3d.log", "d3d_texture.log", "d3d_texture_errs.log"})
            if (std::filesystem::exists(folder / name))
                note(std::string(name) + " made");
        note(handler_of(SIGSEGV) == before ? "previous SIGSEGV handler back" : "SIGSEGV handler left");
        note(handler_of(SIGTERM) == term_before ? "previous SIGTERM handler back" : "SIGTERM handler left");
        note(talvo::kiln::network_library_initialised() ? "network kept" : "network released");
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"catcher installed", "SIGSEGV caught", "SIGTERM taken as a close",
                                              "program twister as mt19937(4357)", "saved twister as mt19937(4357)",
                                              "network initialised", "network initialised once", "assertion channel",
                                              "unnamed d3d trace", "no Lua debug window", "previous SIGSEGV handler back",
                                              "previous SIGTERM handler back", "network released"}));
}

TEST_F(ProcessSteps, TheHoldersDetachAndUnloadInTheReverseOrderOfTheirMaking)
{
    const std::vector<std::string> seen = InChild([] {
        const std::uintptr_t before = handler_of(SIGSEGV);
        orvelle::start_process();
        // Only the folder part matters here: it points the program's location at the test modules.
        platform::set_executable_path_override(std::string(ORVELLE_TEST_MODULES_WINDOW) + "/program");

        // A script's profile block left open, the actions debugger in design
        // mode, then the Lua debug window (F8).
        kv::register_lua_profile_switch();
        talvo::kiln::app_config().set("debug/@lua_profile", "true");
        talvo::kiln::app_config().sync_values();
        // The body never ends this block, so only the exit step can bring its open count to zero.
        kv::begin_profile_block("left.open");
        design_mode_on();
        // instance() runs before note() adds its line, so the module's load and set-up calls come
        // ahead of "actions debugger made".
        note(kv::ActionsDebugger::instance() ? "actions debugger made" : "no actions debugger");
        talvo::lua_debug_wnd::DebugLuaWndCallback::instance()->show();

        note("-- end");
        orvelle::end_process();
        note(kv::lua_profile_testing::open_blocks("left.open") == 0 ? "blocks closed" : "blocks left open");
        note(handler_of(SIGSEGV) == before ? "previous SIGSEGV handler back" : "SIGSEGV handler left");
        // A second exit step finds nothing to do.
        orvelle::end_process();
        note("-- done");
    });
    // The debug window was made last and so goes first. Each module gets a null callback before it
    // is unloaded. "-- done" directly after the handler line shows that the second exit step
    // reached no module.
    EXPECT_EQ(seen, (std::vector<std::string>{"actions_debugger: load",
                                              "actions_debugger: set_callback save_window_pos=false window=none",
                                              "actions_debugger: add_parameter_name scene_name",
                                              "actions_debugger: add_parameter_name conditions",
                                              "actions_debugger: add_parameter_name marked_for_hint_conditions",
                                              "actions_debugger: add_parameter_name conditions_prop_base",
                                              "actions_debugger: add_parameter_name marked_for_hint_conditions_prop_base",
                                              "actions_debugger: add_parameter_name prop_base",
                                              "actions_debugger: add_parameter_name property_manager_id",
                                              "actions debugger made",
                                              "LuaDebug: load",
                                              "LuaDebug: set_callback state=null",
                                              "LuaDebug: show state=null",
                                              "-- end",
                                              "LuaDebug: set_callback null",
                                              "LuaDebug: unload",
                                              "actions_debugger: set_callback null",
                                              "actions_debugger: unload",
                                              "blocks closed",
                                              "previous SIGSEGV handler back",
                                              "-- done"}));
}

TEST_F(ProcessSteps, ReleasedHoldersAreNotMadeAgainByTheExitStep)
{
    const std::vector<std::string> seen = InChild([] {
        orvelle::start_process();
        platform::set_executable_path_override(std::string(ORVELLE_TEST_MODULES_WINDOW) + "/program");
        design_mode_on();
        kv::ActionsDebugger::instance();
        // The application's destructor releases the debugger first.
        kv::ActionsDebugger::destroy();
        note("-- end");
        orvelle::end_process();
        // Design mode is still on here, so a null instance comes from the earlier release and not
        // from the switch.
        note(kv::ActionsDebugger::instance() ? "made again" : "stays released");
        note(talvo::lua_debug_wnd::DebugLuaWndCallback::existing() ? "Lua debug window made" : "no Lua debug window");
    });
    // This has to stop the test, because with fewer than six lines the iterator below would point
    // before the start of the list.
    ASSERT_GE(seen.size(), 6u);
    // Only the tail is compared, as the previous test covers the set-up calls. "-- end" followed
    // at once by "stays released" shows that the exit step made no further module calls.
    EXPECT_EQ(std::vector<std::string>(seen.end() - 6, seen.end()),
              (std::vector<std::string>{"actions_debugger: add_parameter_name property_manager_id",
                                        "actions_debugger: set_callback null", "actions_debugger: unload", "-- end",
                                        "stays released", "no Lua debug window"}));
}

} // namespace

} // namespace process_steps_test
