// The Lua host: the state with its libraries, the module loader reading
// through the archives or the disk, and the two message boxes ("print" as
// the program's start-up leaves it: the host, then the core and the engine
// bindings).

#include <luabind/luabind.hpp>

#include "scripting/host/ScriptMessageBox.h"
#include "support/ErrorLogCapture.h"
#include "support/scripting/engine_bindings_fixture.h"
#include "support/scripting/scripting_fixture.h"

namespace lua_host_test {

using namespace scripting_test;

namespace {

// Only the host's own step has run here, so the core and engine bindings are absent.
class LuaHost : public ScriptingFixture {};

// The state after the start-up's three steps, in their order.
class LuaPrint : public EngineBindingsFixture {};

} // namespace

TEST_F(LuaHost, StateHasLuabindTheStandardLibrariesAndThePakLoader)
{
    for (const char* library : {"string", "package", "table", "io", "os", "math", "debug", "coroutine"})
        EXPECT_EQ(eval("type(" + std::string(library) + ")"), "table") << library;
    EXPECT_EQ(eval("_VERSION"), "Lua 5.1");
    EXPECT_EQ(eval("type(class)"), "function"); // luabind

    // The file loader's slot holds ours; the preload and C loaders stay.
    EXPECT_EQ(eval("#package.loaders"), "4");
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    // Lua 5.1 tries its loaders in the order preload, Lua file, C library and C library of the
    // root package, so index 2 is the one for Lua files.
    lua_rawgeti(L, -1, 2);
    EXPECT_EQ(lua_tocfunction(L, -1), &kv::pak_lua_loader);
    // Drops the three values fetched above before the state is closed.
    lua_settop(L, 0);

    EXPECT_EQ(talvo::lua_debug_wnd::DebugLuaWndCallback::instance()->lua_state(), L);
    kv::close_lua_state();
    EXPECT_EQ(kv::lua_state(), nullptr);
    // The debug window follows the state: it got the pointer when the state was created and has
    // null once it is closed.
    EXPECT_EQ(talvo::lua_debug_wnd::DebugLuaWndCallback::instance()->lua_state(), nullptr);
}

TEST_F(LuaHost, SuperCallsTheBaseConstructorOfLuaClasses)
{
    // super(7) inside Derived runs Base:__init with 7, which sets n on the same object.
    EXPECT_EQ(run(R"(
        class 'Base'
        function Base:__init(n) self.n = n end
        class 'Derived' (Base)
        function Derived:__init() super(7) end
        made = Derived()
    )"),
              "");
    EXPECT_EQ(eval("made.n"), "7");
}

TEST_F(LuaHost, RequiresFilePathsFromTheDisk)
{
    // The chunk returns the name that require passed to it with '!' added, so the result shows
    // both that the file ran and under which spelling.
    write("scripts/Value.lua", "return ... .. '!'");
    // The name is the path itself; the disk resolves its case.
    EXPECT_EQ(eval("require('scripts/value.lua')"), "scripts/value.lua!");
    EXPECT_EQ(eval("package.loaded['scripts/value.lua']"), "scripts/value.lua!");
    // Another spelling is another module.
    EXPECT_EQ(eval("require('scripts/Value.lua')"), "scripts/Value.lua!");
}

TEST_F(LuaHost, RequiresFilesThatExistOnlyInAnArchive)
{
    write("packed/only.lua", "return 'from the archive'");
    mount_as_archive("packed");
    // A copy left on the disk could answer the require, and the test would then prove nothing
    // about the archive.
    ASSERT_FALSE(std::filesystem::exists("packed/only.lua"));
    EXPECT_EQ(eval("require('packed/only.lua')"), "from the archive");
    // The archive is searched without regard to case or kind of slash. The four backslashes are
    // two in the Lua source and one in the name.
    EXPECT_EQ(eval("require('PACKED\\\\ONLY.LUA')"), "from the archive");
}

TEST_F(LuaHost, ModuleLoadingErrorsNameTheFile)
{
    write("bad.lua", "local a = 1\nx = = 2\n");
    // Writing a file beneath it makes folder.lua a directory, so the failure comes when reading
    // and not because the name is missing.
    write("folder.lua/inside.txt", "");
    const struct {
        const char* name;
        std::string message; // from the start
    } cases[] = {
        {"missing.lua", "error loading module 'missing.lua' from file 'missing.lua':\n\t"
                        "cannot open missing.lua: No such file or directory"},
        {"bad.lua", "error loading module 'bad.lua' from file 'bad.lua':\n\tbad.lua:2: unexpected symbol near '='"},
        {"folder.lua", "error loading module 'folder.lua' from file 'folder.lua':\n\t"
                       "cannot read folder.lua: Is a directory"},
    };
    auto check = [&](const char* through) {
        for (const auto& c : cases) {
            // A module that fails is not stored in package.loaded, so the second pass goes through
            // the loader again and must give the same messages.
            const std::string error = run("require('" + std::string(c.name) + "')");
            EXPECT_EQ(error, c.message) << through;
        }
    };
    check("the disk");
    PakInterface empty; // published, no archives: the disk through the pak layer
    Kiln::SetSharedPakInterface(&empty);
    check("the pak layer");
    // The pak interface is a local, so the shared pointer is cleared before it goes out of scope.
    Kiln::SetSharedPakInterface(nullptr);
}

TEST_F(LuaHost, PreloadWinsOverTheFileLoader)
{
    // No such file exists, so the file loader would fail. The preload table is consulted first and
    // the loader is never reached.
    ASSERT_EQ(run("package.preload['missing.lua'] = function() return 'preloaded' end"), "");
    EXPECT_EQ(eval("require('missing.lua')"), "preloaded");
}

TEST_F(LuaHost, LoaderTakesOnlyStringNames)
{
    // Called directly with a table, the loader raises Lua's usual argument error. It goes back to
    // the calling chunk and shows no box.
    EXPECT_NE(run("package.loaders[2]({})").find("string expected, got table"), std::string::npos);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LuaHost, TheHostAloneLeavesLuasOwnPrint)
{
    lua_getglobal(L, "print");
    ASSERT_TRUE(lua_iscfunction(L, -1));
    lua_settop(L, 0);
    EXPECT_EQ(run("print('to the console')"), "");
    EXPECT_TRUE(boxes.empty()) << "the box comes with the core bindings";
}

TEST_F(LuaPrint, PrintShowsOneValueInTheMessageBox)
{
    // Numbers and strings are shown as text. Nil, tables and booleans give an empty text, but the
    // box still appears.
    const struct {
        const char* code;
        const char* text;
    } cases[] = {
        {"print(42)", "42"}, {"print(1.5)", "1.5"}, {"print('hello')", "hello"},
        {"print(nil)", ""},  {"print({})", ""},     {"print(true)", ""},
    };
    for (const auto& c : cases) {
        boxes.clear();
        ASSERT_EQ(run(c.code), "") << c.code;
        ASSERT_EQ(boxes.size(), 1u) << c.code;
        EXPECT_EQ(boxes[0].caption, "Lua Message");
        EXPECT_EQ(boxes[0].text, c.text) << c.code;
        EXPECT_EQ(boxes[0].flags, platform::MB_OK | platform::MB_ICONINFORMATION);
    }
}

TEST_F(LuaPrint, PrintWithOtherThanOneValueRaisesAndShowsNothing)
{
    for (const char* code : {"print()", "print(1, 2)"}) {
        // luabind finds no overload for zero or two arguments, so the call fails before any box
        // code runs.
        EXPECT_NE(run(code).find("No matching overload"), std::string::npos) << code;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(LuaPrint, PrintConvertsAnsiTextForTheBox)
{
    // Lua reads the escapes as the decimal bytes 207, 240 and 232. Each becomes two bytes of
    // UTF-8, so the box gets six.
    ASSERT_EQ(run("print('\\207\\240\\232')"), ""); // three letters of code page 1251
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "\xD0\x9F\xD1\x80\xD0\xB8");
}

TEST_F(LuaHost, ErrorBoxesAreLoggedAndMessagesAreNot)
{
    testsupport::ErrorLogCapture errors;
    // Level 0 keeps Lua from putting the position before the message, so the logged text is
    // exactly "bad thing".
    ASSERT_EQ(run("function fails() error('bad thing', 0) end"), "");
    EXPECT_THROW(luabind::call_function<void>(L, "fails"), luabind::error);
    // The failed call leaves its message on the stack, and it is dropped here.
    lua_settop(L, 0);
    kv::show_script_message_box("a message", "Lua Message", platform::MB_OK | platform::MB_ICONINFORMATION);
    kv::show_script_message_box("it broke\n\nTerminate?", "Error", platform::MB_YESNO | platform::MB_ICONERROR);
    ASSERT_EQ(boxes.size(), 3u);
    const std::string indent(10, ' ');
    // The information box is absent from the log. Line breaks stay within one entry: each further
    // line is indented by ten spaces, so the blank line becomes a line of spaces alone.
    EXPECT_EQ(errors.Text(),
              "[] error: Lua Error: bad thing\n[] error: Error: it broke\n" + indent + "\n" + indent + "Terminate?\n");
}

TEST_F(LuaHost, ErrorOfACallFromTheEngineShowsTheBoxAndKeepsTheMessage)
{
    // A chunk run from a string is named after its first line, with "..." when more lines follow,
    // which explains the prefix expected below. Level 0 adds no position, so 42 stays a number.
    ASSERT_EQ(run("function fails() error('bad thing') end\n"
                  "function fails_with_number() error(42, 0) end"),
              "");
    const struct {
        const char* function;
        const char* text;
        int type;
    } cases[] = {
        {"fails", "[string \"function fails() error('bad thing') end...\"]:1: bad thing", LUA_TSTRING},
        {"fails_with_number", "42", LUA_TNUMBER},
    };
    for (const auto& c : cases) {
        boxes.clear();
        const int top = lua_gettop(L);
        EXPECT_THROW(luabind::call_function<void>(L, c.function), luabind::error) << c.function;
        ASSERT_EQ(boxes.size(), 1u) << c.function;
        EXPECT_EQ(boxes[0].caption, "Lua Error");
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].flags, platform::MB_OK | platform::MB_ICONERROR);
        // The engine's exception finds the message, unchanged, on the stack.
        ASSERT_EQ(lua_gettop(L), top + 1) << c.function;
        // The type is checked before the text because lua_tostring turns a number on the stack
        // into a string in place.
        EXPECT_EQ(lua_type(L, -1), c.type) << c.function;
        EXPECT_STREQ(lua_tostring(L, -1), c.text);
        // Removes the message, so the next case starts from the same height.
        lua_settop(L, top);
    }
}

TEST_F(LuaHost, ASecondCreateKeepsTheState)
{
    // The state already exists, so the call must leave it alone: a new one would make L and
    // everything registered in it stale.
    kv::create_lua_state();
    EXPECT_EQ(kv::lua_state(), L);
}

} // namespace lua_host_test
