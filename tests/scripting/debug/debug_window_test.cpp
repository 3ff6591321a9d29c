// The Lua debug window bridge against a module built by the tests, which
// records each call it receives through lua_debug_test_record.

#include <cstdio>

#include "platform/posix/process.h"
#include "support/scripting/scripting_fixture.h"

namespace debug_window_test {

using namespace scripting_test;
using talvo::lua_debug_wnd::DebugLuaWndCallback;

namespace {

// A local static is constructed at its first use, so the list is ready whenever the module makes
// its first call.
std::vector<std::string>& records()
{
    static std::vector<std::string> lines;
    return lines;
}

} // namespace

// Found by the module in the program's exported symbols.
extern "C" __attribute__((visibility("default"))) void lua_debug_test_record(const char* line)
{
    // The text is copied into the list, so the module may reuse its buffer as soon as the call
    // returns. C linkage keeps the name unmangled for the lookup.
    records().emplace_back(line);
}

namespace {

// Each test points the bridge at a folder of modules and then compares the whole log, so the order
// of the calls is checked along with their content.
class DebugWindow : public ScriptingFixture {
protected:
    void SetUp() override
    {
        // The log is emptied before the base set-up, so calls made while the Lua state is created
        // would show up in the test.
        records().clear();
        ScriptingFixture::SetUp();
    }
    void TearDown() override
    {
        // The folder override stays in force until the base has finished its teardown.
        ScriptingFixture::TearDown();
        platform::set_executable_path_override({});
    }

    // The folder the bridge takes for the program's folder.
    void program_folder(const std::string& folder) { platform::set_executable_path_override(folder + "/program"); }

    // Gives the state's address in the form the module writes it, so that expected lines can be
    // put together from it.
    std::string state_text() const
    {
        char text[64];
        std::snprintf(text, sizeof text, "state=%p", static_cast<void*>(L));
        return text;
    }

    // Asks for the instance on every call, because destroy_instance() would leave a kept reference
    // dangling and the next call makes a new object.
    static DebugLuaWndCallback& window() { return *DebugLuaWndCallback::instance(); }
};

} // namespace

TEST_F(DebugWindow, OutputBeforeTheFirstShowIsDropped)
{
    program_folder(ORVELLE_TEST_MODULES_WINDOW);
    window().print("early");
    window().print_html("<b>early</b>");
    window().clear();
    // Not even "load" is in the log: output alone does not bring the module in.
    EXPECT_TRUE(records().empty());

    window().show();
    EXPECT_TRUE(window().is_shown());
    window().print("late");
    // The first show loads the module, hands it the callback and only then shows the window.
    EXPECT_EQ(records(), (std::vector<std::string>{"load", "set_callback " + state_text(), "show " + state_text(),
                                                   "print late " + state_text()}));
}

TEST_F(DebugWindow, TwoTogglesShowThenHideAndTextReachesTheModule)
{
    program_folder(ORVELLE_TEST_MODULES_WINDOW);
    // The screen system's F8: hide when shown, else show.
    for (int press = 0; press < 2; ++press) {
        if (window().is_shown())
            window().hide();
        else
            window().show();
    }
    EXPECT_FALSE(window().is_shown());
    window().clear();
    window().print("text");
    window().print_html("<i>html</i>");
    // Null text is printed as empty, which leaves two spaces in the line "print  state=...".
    window().print(nullptr);
    EXPECT_EQ(records(),
              (std::vector<std::string>{"load", "set_callback " + state_text(), "show " + state_text(), "hide", "clear",
                                        "print text " + state_text(), "print_html <i>html</i>", "print  " + state_text()}));
}

TEST_F(DebugWindow, ClosingTheStateLeavesNullForTheModule)
{
    program_folder(ORVELLE_TEST_MODULES_WINDOW);
    window().show();
    // The window object survives the closing of the state and just loses its pointer to it, so
    // later output still reaches the module.
    kv::close_lua_state();
    window().print("after");
    EXPECT_EQ(records().back(), "print after state=null");
    EXPECT_EQ(window().lua_state(), nullptr);
}

TEST_F(DebugWindow, DetachesBeforeTheModuleIsFreed)
{
    program_folder(ORVELLE_TEST_MODULES_WINDOW);
    // A hide as the first call loads the module too, although nothing has been shown.
    window().hide();
    EXPECT_FALSE(window().is_shown());
    EXPECT_EQ(window().string_table()->at("owner"), "LuaDebug");
    // The callback is set to null before the unload, so the module does not keep a pointer to an
    // object being destroyed.
    DebugLuaWndCallback::destroy_instance();
    EXPECT_EQ(records(),
              (std::vector<std::string>{"load", "set_callback " + state_text(), "hide", "set_callback null", "unload"}));
    // A new object starts afresh and loads the module again.
    window().show();
    // The state was given to the former object when it was created, so the new one has none.
    EXPECT_EQ(records().back(), "show state=null");
}

TEST_F(DebugWindow, WithoutTheModuleEverythingIsSilent)
{
    const core_test::TempFolder empty("orvelle-no-modules-");
    program_folder(empty.path());
    window().show();
    window().print("lost");
    EXPECT_FALSE(window().is_shown());

    // A failed load is not tried again.
    program_folder(ORVELLE_TEST_MODULES_WINDOW);
    // The folder now has a working module, but the same object remembers its failure. The empty
    // log proves that no load took place.
    window().show();
    window().hide();
    window().print("lost");
    EXPECT_FALSE(window().is_shown());
    EXPECT_TRUE(records().empty());
}

TEST_F(DebugWindow, EntryWithoutAWindowLeavesEverythingSilent)
{
    program_folder(ORVELLE_TEST_MODULES_NULL);
    window().show();
    window().print("lost");
    EXPECT_FALSE(window().is_shown());
    DebugLuaWndCallback::destroy_instance();
    // The module was loaded, so it is also unloaded, but without a window there is nothing to give
    // a callback to.
    EXPECT_EQ(records(), (std::vector<std::string>{"load", "unload"}));
}

TEST_F(DebugWindow, ClosingTheStateMakesNoWindowObject)
{
    program_folder(ORVELLE_TEST_MODULES_WINDOW);
    // The object is destroyed first so that closing the state finds none. existing() only looks,
    // whereas instance() would create one and spoil the check.
    DebugLuaWndCallback::destroy_instance();
    kv::close_lua_state();
    EXPECT_EQ(DebugLuaWndCallback::existing(), nullptr);
    // Nor does the exit step.
    DebugLuaWndCallback::destroy_instance();
    EXPECT_EQ(DebugLuaWndCallback::existing(), nullptr);
    EXPECT_TRUE(records().empty());
}

} // namespace debug_window_test
