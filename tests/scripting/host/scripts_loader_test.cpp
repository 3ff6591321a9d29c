// The script loader: listing the "lua" tree through the archives or the
// disk, requiring the modules in order, the start-up prompt, unloading and
// reloading.

#include "support/scripting/scripting_fixture.h"

namespace scripts_loader_test {

using namespace scripting_test;

namespace {

// Each module appends the name it was required under to the global "order".
std::string recorder(const std::string& more = {}) { return "order = order or {}\norder[#order + 1] = ...\n" + more; }

// A legal file name that, pasted between single quotes into Lua code, would close the string and
// set the global "injected". The tests check that this global stays nil, so the name has to be
// handled as data.
const char* const kInjected = "x');injected=true;('.lua";

class ScriptsLoader : public ScriptingFixture {
protected:
    void SetUp() override
    {
        ScriptingFixture::SetUp();
        // Runs while the error value still lies on top of the Lua stack, which is where the text
        // is read from. lua_tostring gives null for a value that is neither string nor number,
        // hence the fallback. Returning true lets loading go on with the next module.
        loader().error_filter = [this](const std::string& module) {
            const char* message = lua_tostring(L, -1);
            failures.push_back(module + " | " + (message ? message : "(no message)"));
            return true;
        };
    }

    static kv::LuaScriptsLoader& loader() { return kv::LuaScriptsLoader::instance(); }

    // A main script, a mixed-case file and folder, a main script inside the
    // sub-folder, hidden entries, a syntax error, a module that raises, a
    // quote in a name, a name that reads as code, a backup copy and a file
    // that is no script.
    void write_tree()
    {
        write("lua/main.lua", recorder());
        // Listed and required as "lua/util.lua", so the lower-case module name still has to find
        // this mixed-case file.
        write("lua/Util.lua", recorder());
        write("lua/Scenes/a.lua", recorder());
        write("lua/Scenes/main.lua", recorder());
        write("lua/.hidden.lua", recorder("hidden_ran = true"));
        write("lua/.hiddendir/x.lua", recorder("hidden_ran = true"));
        // The stray "=" sits on the second line, which is the ":2:" in kBrokenMessage.
        write("lua/broken.lua", "local a = 1\nx = = 2\n");
        write("lua/raises.lua", "error('boom')");
        write("lua/it's.lua", recorder());
        write(std::string("lua/") + kInjected, recorder());
        // Both expected lists hold this name and the module runs, whereas notes.txt is in neither.
        write("lua/util.lua.bak", recorder());
        write("lua/notes.txt", "not lua");
    }

    // Gives an empty text when no module has run yet, since "order" is nil until the first
    // recorder creates it.
    std::string order() { return eval("table.concat(order or {}, ' ')"); }

    std::vector<std::string> failures;
};

// Puts names in the same space-separated form as order(), so a module list can be compared
// directly with what ran.
std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : " ") + name;
    return out;
}

// The main script comes first, the rest by the names as written on the disk. Capitals sort before
// small letters, so Scenes and Util.lua precede broken.lua although the listed names are lower
// case. The main.lua inside the sub-folder gets no special place.
const std::vector<std::string> kDiskModules = {
    "lua/main.lua",   "lua/scenes/a.lua", "lua/scenes/main.lua",           "lua/util.lua", "lua/broken.lua", "lua/it's.lua",
    "lua/raises.lua", "lua/util.lua.bak", std::string("lua/") + kInjected,
};
// Archive entries list in the order of their upper-case keys.
const std::vector<std::string> kArchiveModules = {
    "lua/main.lua",   "lua/broken.lua",   "lua/it's.lua",
    "lua/raises.lua", "lua/scenes/a.lua", "lua/scenes/main.lua",
    "lua/util.lua",   "lua/util.lua.bak", std::string("lua/") + kInjected,
};

// What should have run out of a full list: broken.lua does not compile and raises.lua never
// reaches a recorder, so neither adds itself to "order". The list is taken by value, which leaves
// the shared constants as they are.
std::vector<std::string> without_failing(std::vector<std::string> modules)
{
    std::erase(modules, "lua/broken.lua");
    std::erase(modules, "lua/raises.lua");
    return modules;
}

// Built as the filter in SetUp builds it: module name, " | ", then Lua's message. A compile error
// comes wrapped in "error loading module", while the run-time error of raises.lua below arrives
// bare.
const std::string kBrokenMessage = "lua/broken.lua | error loading module 'lua/broken.lua' from file "
                                   "'lua/broken.lua':\n\tlua/broken.lua:2: unexpected symbol near '='";
const std::string kRaisesMessage = "lua/raises.lua | lua/raises.lua:1: boom";

} // namespace

TEST_F(ScriptsLoader, LoadsTheTreeFromTheDiskInNameOrder)
{
    write_tree();
    // True in spite of two failed modules: the result tells whether loading was stopped, and the
    // filter never stops it.
    EXPECT_TRUE(loader().load("lua", "main.lua"));
    EXPECT_EQ(joined(loader().modules()), joined(kDiskModules));
    EXPECT_EQ(order(), joined(without_failing(kDiskModules)));
    EXPECT_EQ(failures, (std::vector<std::string>{kBrokenMessage, kRaisesMessage}));
    EXPECT_EQ(eval("hidden_ran"), "nil");
    EXPECT_EQ(eval("injected"), "nil");
    // Each failure leaves an error value on the stack, so an empty stack shows that the loader
    // popped both.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptsLoader, LoadsTheTreeFromAnArchive)
{
    write_tree();
    mount_as_archive("lua");
    EXPECT_TRUE(loader().load("lua", "main.lua"));
    // Same tree as on the disk but another order: keys compare in upper case, so BROKEN.LUA now
    // precedes SCENES/A.LUA.
    EXPECT_EQ(joined(loader().modules()), joined(kArchiveModules));
    EXPECT_EQ(order(), joined(without_failing(kArchiveModules)));
    EXPECT_EQ(failures, (std::vector<std::string>{kBrokenMessage, kRaisesMessage}));
    EXPECT_EQ(eval("hidden_ran"), "nil");
    EXPECT_EQ(eval("injected"), "nil");
}

TEST_F(ScriptsLoader, ListingIsTheSameOnEveryRun)
{
    write_tree();
    loader().collect("lua", "main.lua");
    const std::vector<std::string> first = loader().modules();
    // A second listing has to replace the first. Appending to it would double the names and fail
    // the comparison.
    loader().collect("lua", "main.lua");
    EXPECT_EQ(loader().modules(), first);
}

TEST_F(ScriptsLoader, WithoutAFilterLoadingGoesOnAfterFailures)
{
    write_tree();
    // With no filter set a failure does not end loading: load still returns true and the modules
    // after broken.lua run.
    loader().error_filter = {};
    EXPECT_TRUE(loader().load("lua", "main.lua"));
    EXPECT_EQ(order(), joined(without_failing(kDiskModules)));
}

TEST_F(ScriptsLoader, StartupPromptAsksAfterEachFailureAndYesStops)
{
    write_tree();
    // One answer is used for each box, in order: No after broken.lua goes on, Yes after raises.lua
    // stops. The two modules listed after raises.lua therefore never run, and the call returns
    // false.
    answers = {platform::IDNO, platform::IDYES};
    EXPECT_FALSE(talvo::kiln_game::orvelle::load_lua_scripts());
    ASSERT_EQ(boxes.size(), 2u);
    // The box shows Lua's message without the module name in front. The 3 skips the separator " |
    // ", which is three characters long.
    const std::string broken = kBrokenMessage.substr(kBrokenMessage.find(" | ") + 3);
    const std::string raises = kRaisesMessage.substr(kRaisesMessage.find(" | ") + 3);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, broken + "\n\nTerminate?");
    EXPECT_EQ(boxes[0].flags, platform::MB_YESNO | platform::MB_ICONERROR);
    EXPECT_EQ(boxes[1].text, raises + "\n\nTerminate?");
    // Nothing after the module that ended loading ran.
    EXPECT_EQ(order(), "lua/main.lua lua/scenes/a.lua lua/scenes/main.lua lua/util.lua lua/it's.lua");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptsLoader, StartupPromptAnsweredNoGoesOn)
{
    write_tree();
    answers = {platform::IDNO, platform::IDNO};
    EXPECT_TRUE(talvo::kiln_game::orvelle::load_lua_scripts());
    EXPECT_EQ(boxes.size(), 2u);
    EXPECT_EQ(order(), joined(without_failing(kDiskModules)));
}

TEST_F(ScriptsLoader, ReloadRunsTheSameListAgainWithoutListing)
{
    write("lua/main.lua", recorder());
    write("lua/b.lua", recorder());
    ASSERT_TRUE(loader().load("lua", "main.lua"));
    // Written after the listing, so it must not show up: reload goes through the list that load
    // left behind, main.lua and b.lua, and runs these two a second time.
    write("lua/new.lua", recorder());
    EXPECT_TRUE(loader().reload());
    EXPECT_EQ(order(), "lua/main.lua lua/b.lua lua/main.lua lua/b.lua");
    // Without the unloading step, require would not run them again.
    EXPECT_TRUE(loader().require_modules());
    EXPECT_EQ(order(), "lua/main.lua lua/b.lua lua/main.lua lua/b.lua");
}

TEST_F(ScriptsLoader, UnloadClearsEveryListedModuleWhateverItsName)
{
    write_tree();
    ASSERT_TRUE(loader().load("lua", "main.lua"));
    // The key goes between double quotes because two of these names contain single quotes. The
    // value is "true" because a recorder module returns nothing, and require then stores true.
    for (const char* name : {"lua/main.lua", "lua/it's.lua", "lua/x');injected=true;('.lua"})
        EXPECT_EQ(eval("package.loaded[\"" + std::string(name) + "\"]"), "true") << name;
    loader().unload_modules();
    // The list itself survives unloading, which is what lets reload require the same modules
    // again. It includes the two that failed.
    for (const std::string& name : loader().modules())
        EXPECT_EQ(eval("package.loaded[\"" + name + "\"]"), "nil") << name;
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptsLoader, UnloadErrorsAreIgnored)
{
    write("lua/main.lua", recorder());
    ASSERT_TRUE(loader().load("lua", "main.lua"));
    // Without the global "package" any Lua code that clears package.loaded raises. Unloading has
    // to swallow that error, pop its message and leave the filter uncalled.
    ASSERT_EQ(run("package = nil"), "");
    loader().unload_modules();
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_TRUE(failures.empty());
}

TEST_F(ScriptsLoader, EmptyFolderLoadsOnlyTheMainScript)
{
    write("lua/main.lua", recorder());
    EXPECT_TRUE(loader().load("lua", "main.lua"));
    // The main script is named in the call and also lies in the folder, yet it is listed once.
    EXPECT_EQ(loader().modules(), (std::vector<std::string>{"lua/main.lua"}));
    EXPECT_EQ(order(), "lua/main.lua");
}

TEST_F(ScriptsLoader, MissingMainScriptIsOneFailedModule)
{
    write("lua/other.lua", recorder());
    EXPECT_TRUE(loader().load("lua", "main.lua"));
    // The main script is listed even when there is no such file. Requiring it fails like any other
    // module: the filter hears of it once and other.lua still runs.
    EXPECT_EQ(failures,
              (std::vector<std::string>{"lua/main.lua | error loading module 'lua/main.lua' from file 'lua/main.lua':\n\t"
                                        "cannot open lua/main.lua: No such file or directory"}));
    EXPECT_EQ(order(), "lua/other.lua");
}

TEST_F(ScriptsLoader, EmptyFolderNameListsTheWorkingFolder)
{
    write("main.lua", recorder());
    write("tools/t.lua", recorder());
    loader().collect("", "main.lua");
    // With an empty folder name the modules carry no prefix and no leading slash, and sub-folders
    // are still entered.
    EXPECT_EQ(loader().modules(), (std::vector<std::string>{"main.lua", "tools/t.lua"}));
}

TEST_F(ScriptsLoader, ModulesRequiredByOthersRunOncePerPass)
{
    // main.lua records itself first and then pulls in util.lua. When the loader reaches util.lua
    // in its own list, require finds it loaded and does not run it again. A reload clears both, so
    // each pass adds two names.
    write("lua/main.lua", recorder("require('lua/util.lua')"));
    write("lua/util.lua", recorder());
    ASSERT_TRUE(loader().load("lua", "main.lua"));
    EXPECT_EQ(order(), "lua/main.lua lua/util.lua");
    ASSERT_TRUE(loader().reload());
    EXPECT_EQ(order(), "lua/main.lua lua/util.lua lua/main.lua lua/util.lua");
}

TEST_F(ScriptsLoader, WithoutALuaStateNothingLoads)
{
    write("lua/main.lua", recorder());
    kv::close_lua_state();
    // The listing needs no Lua state, so modules() is filled although load reports failure.
    EXPECT_FALSE(loader().load("lua", "main.lua"));
    EXPECT_EQ(loader().modules(), (std::vector<std::string>{"lua/main.lua"}));
}

} // namespace scripts_loader_test
