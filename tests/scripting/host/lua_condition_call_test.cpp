// Global Lua functions called as conditions: the boolean answer, and every
// way a script can fail to give one, shown in the "Lua Error" box and
// handed back without an exception.
#include <stdexcept>

#include "scripting/host/LuaConditionCall.h"
#include "support/scripting/scripting_fixture.h"

namespace lua_condition_call_test {

using namespace scripting_test;

namespace {

class LuaConditionCall : public ScriptingFixture {};

// Pushes the given number of values: the first the string "game".
class Wrapper : public kv::LuaGameWrapperFace {
public:
    // The count lets a test push too few or too many values, and throws makes the push fail.
    explicit Wrapper(int values = 1, bool throws = false) : values_(values), throws_(throws) {}
    void push_lua_object(lua_State* state) const override
    {
        // Throws before anything is pushed, so a failed push leaves no values of its own on the
        // stack.
        if (throws_)
            throw std::runtime_error("no wrapper object");
        for (int i = 0; i < values_; ++i)
            lua_pushstring(state, i == 0 ? "game" : "extra");
    }

private:
    int values_;
    bool throws_;
};

TEST_F(LuaConditionCall, BooleansAnswerAndEverythingElseIsAnErrorInTheBox)
{
    // The functions cover a proper answer, a wrong type, no value and two kinds of raised error.
    // The number 1 and the string 'true' count as true in a Lua condition, yet neither is accepted
    // here as a boolean.
    ASSERT_EQ(run(R"(
        function yes() return true end
        function no() return false end
        function number() return 1 end
        function nothing() end
        function text() return 'true' end
        function raises() error('the door is stuck') end
        function raises_table() error({}) end
        not_a_function = 7
    )"),
              "");
    // The error is compared from its start only, because a message raised by a script begins with
    // the chunk's name and position.
    const struct {
        const char* name;
        bool holds;
        const char* error; // the error's start; empty: none
    } cases[] = {
        {"yes", true, ""},
        {"no", false, ""},
        {"number", false, "lua_function: 'number' returned number instead of a boolean"},
        {"nothing", false, "lua_function: 'nothing' returned nil instead of a boolean"},
        {"text", false, "lua_function: 'text' returned string instead of a boolean"},
        {"raises", false, "[string \""},
        {"raises_table", false, "(error object is not a string)"},
        {"missing", false, "lua_function: there is no Lua function 'missing'"},
        {"not_a_function", false, "attempt to call a number value"},
    };
    lua_pushstring(L, "below"); // the caller's stack stays as it was
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the count below belongs to this call alone.
        boxes.clear();
        const kv::LuaConditionAnswer answer = kv::call_lua_condition(c.name, nullptr);
        EXPECT_EQ(answer.holds, c.holds);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. An empty prefix matches any text, and for those cases the check that no box
        // appeared comes below.
        EXPECT_EQ(answer.error.rfind(c.error, 0), 0u) << answer.error;
        if (*c.error) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "Lua Error");
            if (std::string(c.name) != "raises_table") {
                EXPECT_EQ(boxes[0].text, answer.error);
            }
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        // The caller's value is again alone on the stack: neither a result nor an error object was
        // left behind, whichever way the call ended.
        ASSERT_EQ(lua_gettop(L), 1);
        EXPECT_STREQ(lua_tostring(L, 1), "below");
    }
    // The table checks only the start of this error, so the script's own words are looked for
    // separately.
    EXPECT_NE(kv::call_lua_condition("raises", nullptr).error.find("the door is stuck"), std::string::npos);
}

TEST_F(LuaConditionCall, TheGameWrapperIsTheOneArgument)
{
    // select('#', ...) counts arguments including nil, and the inner parentheses keep just the
    // first value. "1:nil" is therefore one argument that is nil, while a call without arguments
    // would give "0:nil".
    ASSERT_EQ(run("function check(...) seen = select('#', ...) .. ':' .. tostring((...)) return true end"), "");
    const Wrapper one(1);
    const Wrapper two(2);
    const Wrapper none(0);
    const struct {
        const Wrapper* wrapper;
        const char* seen;
    } cases[] = {
        {nullptr, "1:nil"},
        {&one, "1:game"},
        {&two, "1:game"}, // one argument whatever the push left
        {&none, "1:nil"},
    };
    for (const auto& c : cases) {
        // Whatever is pushed is brought to exactly one argument: the second value of two is
        // dropped, and nil fills in for a null wrapper or an empty push.
        EXPECT_TRUE(kv::call_lua_condition("check", c.wrapper).holds);
        EXPECT_EQ(eval("seen"), c.seen);
        EXPECT_EQ(lua_gettop(L), 0);
    }

    // The C++ exception does not leave the call. Its text ends the error message, after the name
    // of the function that was to be called.
    const Wrapper failing(1, true);
    const kv::LuaConditionAnswer answer = kv::call_lua_condition("check", &failing);
    EXPECT_FALSE(answer.holds);
    EXPECT_EQ(answer.error, "lua_function: the game's Lua wrapper could not be passed to 'check': no wrapper object");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, answer.error);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaConditionCall, ALookupThatRaisesIsCaught)
{
    // Content may guard its globals.
    ASSERT_EQ(run("setmetatable(_G, {__index = function(_, name) error('undeclared ' .. name, 2) end})"), "");
    const kv::LuaConditionAnswer answer = kv::call_lua_condition("missing", nullptr);
    EXPECT_FALSE(answer.holds);
    EXPECT_NE(answer.error.find("undeclared missing"), std::string::npos) << answer.error;
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaConditionCall, WithoutAStateThereIsNoAnswer)
{
    // L points to a closed state from here on, so this test does not look at the stack.
    kv::close_lua_state();
    const kv::LuaConditionAnswer answer = kv::call_lua_condition("yes", nullptr);
    EXPECT_FALSE(answer.holds);
    EXPECT_EQ(answer.error, "lua_function: there is no Lua state to call 'yes' in");
    // The failure is still reported in a box, as the box does not depend on a Lua state.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Lua Error");
}

} // namespace

} // namespace lua_condition_call_test
