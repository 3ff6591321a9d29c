// Developer modules: named files in the program's own folder, loaded by
// absolute path and unloaded with their owner.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/module/module.h"
#include "platform/posix/process.h"

namespace module_test {

using namespace platform;

namespace {

// Poses the folder as the program's folder for one test.
class ProgramFolder {
public:
    // Only the folder part of the override counts: module_path drops the last component, so
    // "/program" is a placeholder and no such file has to exist. The destructor clears the
    // override instead of bringing back an earlier one, so nested objects do not restore each
    // other.
    explicit ProgramFolder(const std::string& folder) { set_executable_path_override(folder + "/program"); }
    ~ProgramFolder() { set_executable_path_override({}); }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;
};

// Asks the dynamic linker itself, so the answer does not rest on what the module object says about
// its own state.
bool is_loaded(const std::string& path)
{
    // RTLD_NOLOAD yields a handle only when the library is already in the process; without it the
    // check would load the file and answer yes for any loadable path.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    ::dlclose(handle);
    // A successful dlopen adds a reference even with RTLD_NOLOAD, so it is given back first;
    // otherwise the check would itself keep the library loaded.
    return true;
}

} // namespace

TEST(Module, PathIsBesideTheProgramForPlainNamesOnly)
{
    // An empty path is the refusal. The NUL case needs the explicit length 9 (3 + 1 + 5
    // characters), as a plain literal would end at "Lua" and pass as a good name.
    const struct {
        const char* program;
        std::string name;
        const char* path;
    } cases[] = {
        {"/opt/game/orvelle", "LuaDebug", "/opt/game/libLuaDebug.so"},
        {"/orvelle", "property_wnd", "/libproperty_wnd.so"},
        {"/opt/game/orvelle", "", ""},
        {"/opt/game/orvelle", "..", ""},
        {"/opt/game/orvelle", ".", ""},
        {"/opt/game/orvelle", "../LuaDebug", ""},
        {"/opt/game/orvelle", "/usr/lib/x", ""},
        {"/opt/game/orvelle", std::string("Lua\0Debug", 9), ""},
        {"game/orvelle", "LuaDebug", ""}, // the program's folder must be absolute
    };
    for (const auto& c : cases) {
        set_executable_path_override(c.program);
        EXPECT_EQ(module_path(c.name), c.path) << c.program << " " << c.name;
    }
    // The override is state of the whole process, so it is cleared for the tests that follow.
    set_executable_path_override({});
}

TEST(Module, LoadsFromTheProgramFolderAndUnloadsWithItsOwner)
{
    ProgramFolder folder(ORVELLE_TEST_MODULES_WINDOW);
    std::string error;
    std::unique_ptr<module> loaded = module::load("LuaDebug", &error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->path(), std::string(ORVELLE_TEST_MODULES_WINDOW) + "/libLuaDebug.so");
    EXPECT_NE(loaded->symbol("lua_debug_interface"), nullptr);
    EXPECT_EQ(loaded->symbol("no_such_entry"), nullptr);
    EXPECT_EQ(loaded->symbol(nullptr), nullptr);
    // Copied because the module object is gone when the path is needed for the second check.
    const std::string path = loaded->path();
    EXPECT_TRUE(is_loaded(path));
    loaded.reset();
    EXPECT_FALSE(is_loaded(path));
}

TEST(Module, MissingFileIsNotSoughtElsewhere)
{
    // The module is loaded from one folder; another program folder without
    // the file still gets nothing, whatever the process has loaded.
    ProgramFolder with(ORVELLE_TEST_MODULES_WINDOW);
    // Stays alive to the end of the test, so the library is resident while the second load is
    // tried. A search that also matched loaded libraries by name would then succeed and be
    // noticed.
    std::unique_ptr<module> loaded = module::load("LuaDebug");
    ASSERT_TRUE(loaded);

    // The process id in the name keeps test runs at the same time out of each other's folder.
    const std::filesystem::path empty =
        std::filesystem::temp_directory_path() / ("orvelle_module_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    // Replaces the override set by the first object, which stays in scope but no longer decides
    // the folder.
    ProgramFolder without(empty.string());
    std::string error;
    EXPECT_FALSE(module::load("LuaDebug", &error));
    EXPECT_NE(error.find("libLuaDebug.so"), std::string::npos) << error;
    EXPECT_FALSE(module::load("../modules_window/LuaDebug", &error));
    std::filesystem::remove_all(empty);
}

} // namespace module_test
