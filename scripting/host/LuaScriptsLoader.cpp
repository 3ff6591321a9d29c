#include "scripting/host/LuaScriptsLoader.h"

#include <locale>
#include <memory>
#include <string_view>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "framework/pak/PakArchive.h"
#include "framework/pak/PakFileAccess.h"
#include "platform/win/win_constants.h"
#include "scripting/host/LuaHost.h"
#include "scripting/host/ScriptMessageBox.h"
#include "talvo/Exception.h"

namespace talvo::kiln_game::kv_engine {

namespace {

constexpr std::uint32_t kHiddenAttribute = 0x02;

struct FindCloser {
    void operator()(PakFindHandle* handle) const { Kiln::CloseFindPakOrDisk(handle); }
};

std::string lowered(const std::string& name)
{
    const std::locale locale;
    std::string out = name;
    for (char& c : out)
        c = std::tolower(c, locale);
    return out;
}

// Module names reach Lua as strings on the stack, never as source text, so
// any file name loads and none can become code.

// Protected: require(name) with the name as the only argument.
int require_module(lua_State* state)
{
    lua_getglobal(state, "require");
    lua_insert(state, 1);
    lua_call(state, 1, 0);
    return 0;
}

// Protected: package.loaded[name] = nil for each name of the list.
int clear_loaded_modules(lua_State* state)
{
    const auto& names = *static_cast<const std::vector<std::string>*>(lua_touserdata(state, 1));
    for (const std::string& name : names) {
        lua_getglobal(state, "package");
        lua_getfield(state, -1, "loaded");
        lua_pushnil(state);
        lua_setfield(state, -2, name.c_str());
        lua_pop(state, 2);
    }
    return 0;
}

} // namespace

LuaScriptsLoader& LuaScriptsLoader::instance()
{
    static LuaScriptsLoader loader;
    return loader;
}

bool LuaScriptsLoader::load(const std::string& folder, const std::string& main_file)
{
    unload_modules();
    collect(folder, main_file);
    return require_modules();
}

bool LuaScriptsLoader::reload()
{
    unload_modules();
    return require_modules();
}

void LuaScriptsLoader::collect(const std::string& folder, const std::string& main_file)
{
    modules_.clear();
    modules_.push_back(folder.empty() ? main_file : folder + "/" + main_file);
    scan_folder(folder, main_file);
}

void LuaScriptsLoader::scan_folder(const std::string& folder, const std::string& main_file)
{
    // An empty folder is the current one.
    const std::string pattern = folder.empty() ? "*" : folder + "/*";
    PakFindData data;
    const std::unique_ptr<PakFindHandle, FindCloser> search(Kiln::FindFirstPakOrDisk(pattern, data));
    if (!search)
        return;
    do {
        const std::string name = lowered(data.cFileName);
        // Dot-files are the hidden ones here; this also skips "." and "..".
        if (name.empty() || name.front() == '.' || (data.dwFileAttributes & kHiddenAttribute) != 0)
            continue;
        const std::string path = folder.empty() ? name : folder + "/" + name;
        if ((data.dwFileAttributes & kPakFileAttributeDirectory) != 0)
            scan_folder(path, {});
        else if (name.rfind(".lua") != std::string::npos && name != main_file)
            modules_.push_back(path);
    } while (Kiln::FindNextPakOrDisk(search.get(), data));
}

void LuaScriptsLoader::unload_modules()
{
    lua_State* state = lua_state();
    if (!state || modules_.empty())
        return;
    const int top = lua_gettop(state);
    lua_cpcall(state, &clear_loaded_modules, &modules_);
    lua_settop(state, top);
}

bool LuaScriptsLoader::require_modules()
{
    lua_State* state = lua_state();
    if (!state)
        return false;
    // By index: the filter may change the list.
    for (std::size_t i = 0; i < modules_.size(); ++i) {
        const std::string name = modules_[i];
        const int top = lua_gettop(state);
        lua_pushcfunction(state, &require_module);
        lua_pushlstring(state, name.data(), name.size());
        if (lua_pcall(state, 1, 0, 0) == 0)
            continue;
        bool go_on = true;
        try {
            go_on = !error_filter || error_filter(name);
        } catch (...) {
            lua_settop(state, top);
            throw;
        }
        lua_settop(state, top);
        if (!go_on)
            return false;
    }
    return true;
}

} // namespace talvo::kiln_game::kv_engine

namespace talvo::kiln_game::orvelle {

bool confirm_script_error(const std::string&)
{
    std::string text;
    if (lua_State* state = kv_engine::lua_state(); state && lua_gettop(state) > 0) {
        const int type = lua_type(state, -1);
        if (type == LUA_TSTRING || type == LUA_TNUMBER) {
            std::size_t size = 0;
            const char* chars = lua_tolstring(state, -1, &size);
            text.assign(chars, size);
        }
    }
    text += "\n\nTerminate?";
    const int answer = kv_engine::show_script_message_box(text, "Error", platform::MB_YESNO | platform::MB_ICONERROR);
    return answer != platform::IDYES;
}

bool load_lua_scripts()
{
    // Without its main script the game has nothing to run: missing content
    // (its archive was not there), not a script error to go on from.
    if (!Kiln::ExistsPakOrDisk("lua/main.lua"))
        TALVO_THROW(talvo::ContentError("lua/main.lua", "it is missing"));
    kv_engine::LuaScriptsLoader& loader = kv_engine::LuaScriptsLoader::instance();
    loader.error_filter = &confirm_script_error;
    return loader.load("lua", "main.lua");
}

} // namespace talvo::kiln_game::orvelle
