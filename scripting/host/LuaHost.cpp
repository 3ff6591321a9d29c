#include "scripting/host/LuaHost.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "scripting/host/LuaGarbage.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#include <luabind/error.hpp>
#include <luabind/luabind.hpp>

#include "framework/pak/PakArchive.h"
#include "framework/pak/PakFileAccess.h"
#include "platform/win/win_constants.h"
#include "scripting/debug/DebugLuaWndCallback.h"
#include "scripting/host/LuaMessageBox.h"
#include "scripting/host/ScriptMessageBox.h"
#include "scripting/wrappers/LuaProfileBlocks.h"
#include "scripting/wrappers/LuaScriptWrapperBase.h"

// Lua raises its errors with longjmp: the functions that Lua calls, and the
// stretches of code between Lua calls that may raise, hold no C++ object
// that needs destroying.

namespace talvo::kiln_game::kv_engine {

namespace {

lua_State* g_state = nullptr;

constexpr std::size_t kReadBlock = 512;

// One load_pak_lua_file call: the open file and its read buffer.
struct PakLuaFile {
    PakFile* file = nullptr;
    int read_error = 0; // errno of a failed disk read
    char buffer[kReadBlock];
};

bool disk_read_failed(const PakFile* file)
{
    // Archive entries do not fail mid-read; a disk file reports it.
    return file->mEntry == nullptr && file->mFile != nullptr && std::ferror(file->mFile) != 0;
}

const char* pak_lua_file_reader(lua_State*, void* data, std::size_t* size)
{
    auto* context = static_cast<PakLuaFile*>(data);
    errno = 0;
    *size = Kiln::ReadPakOrDisk(context->buffer, 1, kReadBlock, context->file);
    if (*size < kReadBlock && context->read_error == 0 && disk_read_failed(context->file))
        context->read_error = errno;
    return *size > 0 ? context->buffer : nullptr;
}

// Replaces the chunk name at index by "cannot <what> <file>: <error text>";
// returns the file-error status.
int pak_lua_file_error(lua_State* state, const char* what, int index, int error)
{
    const char* file = lua_tostring(state, index) + 1;
    lua_pushfstring(state, "cannot %s %s: %s", what, file, std::strerror(error));
    lua_remove(state, index);
    return LUA_ERRFILE;
}

} // namespace

lua_State* lua_state() { return g_state; }

void collect_lua_garbage()
{
    if (g_state)
        lua_gc(g_state, LUA_GCCOLLECT, 0);
}

void create_lua_state()
{
    if (g_state)
        return;
    lua_State* state = luaL_newstate();
    if (!state)
        throw std::bad_alloc();
    g_state = state;
    luabind::open(state);
    luabind::disable_super_deprecation();
    luabind::set_pcall_callback(&lua_error_message_box);
    luaL_openlibs(state);
    install_pak_lua_loader(state);
    // "print" comes with the core bindings: a second definition here would
    // make every call ambiguous.
    lua_debug_wnd::DebugLuaWndCallback::instance()->set_lua_state(state);
}

void close_lua_state()
{
    if (lua_debug_wnd::DebugLuaWndCallback* window = lua_debug_wnd::DebugLuaWndCallback::existing())
        window->set_lua_state(nullptr);
    // The scripts' blocks end with the scripts, not at the process's exit.
    close_profile_blocks();
    if (g_state) {
        // Script objects the engine still holds outlive the state safely.
        release_lua_script_objects(g_state);
        lua_close(g_state);
    }
    g_state = nullptr;
}

int lua_error_message_box(lua_State* state)
{
    if (lua_gettop(state) == 0)
        lua_pushnil(state);
    // Converted on a copy, so a number stays a number as the error value.
    lua_pushvalue(state, -1);
    std::size_t size = 0;
    const char* text = lua_tolstring(state, -1, &size);
    show_script_message_box(text ? std::string_view(text, size) : std::string_view(), "Lua Error",
                            platform::MB_OK | platform::MB_ICONERROR);
    lua_pop(state, 1);
    return 1;
}

void lua_message_box(const luabind::object& value)
{
    std::string text;
    lua_State* state = value.interpreter();
    if (state) {
        value.push(state);
        const int type = lua_type(state, -1);
        if (type == LUA_TSTRING || type == LUA_TNUMBER) {
            std::size_t size = 0;
            const char* chars = lua_tolstring(state, -1, &size);
            text.assign(chars, size);
        }
        lua_pop(state, 1);
    }
    show_script_message_box(text, "Lua Message", platform::MB_OK | platform::MB_ICONINFORMATION);
}

void install_pak_lua_loader(lua_State* state)
{
    lua_getglobal(state, "package");
    if (lua_istable(state, -1)) {
        lua_getfield(state, -1, "loaders");
        if (lua_istable(state, -1)) {
            lua_pushcfunction(state, &pak_lua_loader);
            lua_rawseti(state, -2, 2);
        }
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
}

int pak_lua_loader(lua_State* state)
{
    const char* name = luaL_checkstring(state, 1);
    if (load_pak_lua_file(state, name) != 0)
        return luaL_error(state, "error loading module '%s' from file '%s':\n\t%s", lua_tostring(state, 1), name,
                          lua_tostring(state, -1));
    return 1;
}

int load_pak_lua_file(lua_State* state, const char* name)
{
    const int index = lua_gettop(state) + 1;
    lua_pushfstring(state, "@%s", name);
    PakLuaFile context;
    errno = 0;
    context.file = Kiln::OpenPakOrDiskFile(name, "r");
    if (!context.file)
        return pak_lua_file_error(state, "open", index, errno);
    const int status = lua_load(state, &pak_lua_file_reader, &context, lua_tostring(state, -1));
    const bool read_failed = disk_read_failed(context.file);
    Kiln::ClosePakOrDiskFile(context.file);
    if (read_failed) {
        lua_settop(state, index);
        return pak_lua_file_error(state, "read", index, context.read_error);
    }
    lua_remove(state, index);
    return status;
}

} // namespace talvo::kiln_game::kv_engine
