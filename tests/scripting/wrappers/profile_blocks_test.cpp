// The scene scripts' profile blocks and their switch "debug/@lua_profile".

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "scripting/wrappers/LuaProfileBlocks.h"
#include "scripting/wrappers/LuaProfileBlocksTesting.h"
#include "studio/kiln/ConfigStore.h"
#include "support/scripting/scripting_fixture.h"
#include "talvo/Profiler.h"

namespace profile_blocks_test {

using namespace scripting_test;

namespace {

namespace profile_testing = kv::lua_profile_testing;
using talvo::kiln::app_config;

class ProfileBlocks : public ScriptingFixture {
protected:
    void SetUp() override
    {
        ScriptingFixture::SetUp();
        // The texts and the block stacks outlive a single test, so both are emptied before the
        // switch is registered. Registering comes before configure(), whose sync_values call is
        // what makes the switch take its value.
        app_config().clear();
        profile_testing::reset();
        kv::register_lua_profile_switch();
    }
    void TearDown() override
    {
        // The profiling state goes first and the base fixture last, the reverse of SetUp.
        profile_testing::reset();
        app_config().clear();
        ScriptingFixture::TearDown();
    }

    // The configuration as loaded from a file holding the text (none when
    // null), then synchronised with its values.
    static void configure(const char* text)
    {
        // Null leaves the key out altogether, which differs from "": that one is stored as an
        // empty text and counts as off.
        if (text)
            app_config().set("debug/@lua_profile", text);
        app_config().sync_values();
    }
};

TEST_F(ProfileBlocks, AMissingKeyGetsFalseAndTheBlocksDoNothing)
{
    configure(nullptr);
    bool found = false;
    // Synchronising wrote the default into the configuration, so the key can be found although
    // nobody set it.
    EXPECT_EQ(app_config().find("debug/@lua_profile", found).text(), "false");
    EXPECT_TRUE(found);
    kv::begin_profile_block("scene.update");
    // While switched off, begin neither opens a block nor creates a stack for the name.
    EXPECT_EQ(profile_testing::open_blocks("scene.update"), 0u);
    EXPECT_TRUE(profile_testing::stack_names().empty());
}

TEST_F(ProfileBlocks, OnlyTheExactTextsTrueAndOneSwitchThemOn)
{
    struct Case {
        const char* text;
        bool on;
    };
    // The text is compared as it stands, with no trimming and no folding of case: " true", "1 "
    // and "true\n" are off just as "TRUE" is.
    const Case cases[] = {{"true", true}, {"1", true},      {"True", false}, {"TRUE", false},
                          {"0", false},   {"false", false}, {"yes", false},  {" true", false},
                          {"1 ", false},  {"", false},      {"on", false},   {"true\n", false}};
    for (const Case& c : cases) {
        // Repeats the steps of SetUp for each case, so that no case starts with the switch or the
        // texts of the one before.
        profile_testing::reset();
        app_config().clear();
        kv::register_lua_profile_switch();
        configure(c.text);
        EXPECT_EQ(kv::lua_profile_enabled(), c.on) << '"' << c.text << '"';
        kv::begin_profile_block("block");
        EXPECT_EQ(profile_testing::open_blocks("block"), c.on ? 1u : 0u) << '"' << c.text << '"';
        kv::end_profile_block("block");
        EXPECT_EQ(profile_testing::open_blocks("block"), 0u) << '"' << c.text << '"';
    }
}

TEST_F(ProfileBlocks, AChangeOfTheStoredTextWaitsForTheNextLoad)
{
    configure("true");
    // Only the stored text changes here. Without another sync_values the switch keeps the value it
    // took in configure(), and new blocks still open.
    app_config().set_value<std::string>("debug/@lua_profile", "false");
    EXPECT_TRUE(kv::lua_profile_enabled());
    kv::begin_profile_block("still.on");
    EXPECT_EQ(profile_testing::open_blocks("still.on"), 1u);
}

// Runs the body on a thread of its own, whose profile tree starts empty.
void on_fresh_profile_thread(const std::function<void()>& body)
{
    // Joining before the return keeps the body and whatever it captures alive while the thread
    // runs, and has its checks done before the test ends.
    std::thread thread(body);
    thread.join();
}

void nest_and_end()
{
    kv::begin_profile_block("outer");
    kv::begin_profile_block("outer");
    kv::begin_profile_block("other");
    // Each name has its own stack. After three begins "outer" holds 2 and "other" 1; this end
    // takes "outer" to 1, the next to 0, and the third finds nothing to close.
    kv::end_profile_block("outer");
    EXPECT_EQ(profile_testing::open_blocks("outer"), 1u);
    EXPECT_EQ(profile_testing::open_blocks("other"), 1u) << "ending another name closes none of this one";
    kv::end_profile_block("outer");
    kv::end_profile_block("outer"); // all closed: nothing happens
    EXPECT_EQ(profile_testing::open_blocks("outer"), 0u);
    EXPECT_EQ(profile_testing::open_blocks("other"), 1u);

    // The nested block sits below the first in the profiler's tree.
    const std::string report = talvo::Profiler::report(0.0f);
    // Two spaces of indent mark the top level, four the level below. The leading newline pins the
    // indent: without it the first search would also match inside the deeper line.
    EXPECT_NE(report.find("\n  outer: "), std::string::npos) << report;
    EXPECT_NE(report.find("\n    outer: "), std::string::npos) << report;
    // "other" is still open. It is closed here, on the thread that began it, before that thread
    // ends.
    kv::close_profile_blocks();
}

TEST_F(ProfileBlocks, BlocksOfOneNameNestAndEndLastFirst)
{
    configure("true");
    on_fresh_profile_thread(nest_and_end);
}

TEST_F(ProfileBlocks, EndingANameNeverBegunAddsNoStack)
{
    configure("true");
    kv::end_profile_block("never");
    kv::begin_profile_block("b");
    kv::begin_profile_block("a");
    kv::end_profile_block("never");
    // The names come back sorted, not in the order of beginning. "never" is absent, so ending an
    // unknown name must look it up without adding an entry.
    EXPECT_EQ(profile_testing::stack_names(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(ProfileBlocks, ClosingTheLuaStateEndsTheOpenBlocks)
{
    configure("true");
    kv::begin_profile_block("left.open");
    kv::begin_profile_block("left.open");
    kv::begin_profile_block("another");
    // Closing the state must empty whole stacks, not just end the last block of each: "left.open"
    // is open twice.
    kv::close_lua_state();
    EXPECT_EQ(profile_testing::open_blocks("left.open"), 0u);
    EXPECT_EQ(profile_testing::open_blocks("another"), 0u);
    // Nothing is left to close afterwards.
    kv::end_profile_block("left.open");
    EXPECT_EQ(profile_testing::open_blocks("left.open"), 0u);
}

TEST_F(ProfileBlocks, ClosingLeavesTheProfilerWhereTheFirstBlockFoundIt)
{
    configure("true");
    on_fresh_profile_thread([] {
        // Opened in the reverse of the names' order.
        kv::begin_profile_block("a.first");
        kv::begin_profile_block("z.second");
        kv::begin_profile_block("z.second");
        // Three blocks are nested here, two of them under one name. All must end for the profiler
        // to be back at its starting level; one left open would push the next block deeper and
        // change its indent in the report.
        kv::close_profile_blocks();
        // A new block lies at the top level again, not below a closed one.
        {
            // The inner braces end this block before the report is taken.
            talvo::ProfileBlock block("after.close.top");
        }
        const std::string report = talvo::Profiler::report(0.0f);
        EXPECT_NE(report.find("\n  after.close.top: "), std::string::npos) << report;
    });
}

} // namespace

} // namespace profile_blocks_test
