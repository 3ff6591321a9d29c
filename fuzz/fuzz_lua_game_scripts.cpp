// The global scripts read from a saved game: the holder's record with each
// script's form and its Lua data. What reads back is written again, and
// the written bytes must read back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "lua_game_scripts_fixture.h"
#include "scripting/wrappers/LuaGameScripts.h"
#include "talvo/io/Stream.h"

namespace fuzz_lua_game_scripts {
namespace {

namespace kv = talvo::kiln_game::kv_engine;

// The scripts of the bytes, or false when the load refuses them.
bool read(kv::LuaGameScripts& scripts, const std::string& bytes)
{
    std::stringbuf buffer(bytes);
    talvo::io::IStream in(&buffer, nullptr);
    try {
        scripts.load(in);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

std::string write(kv::LuaGameScripts& scripts)
{
    std::stringbuf buffer;
    talvo::io::OStream out(&buffer, nullptr);
    scripts.save(out);
    return buffer.str();
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_lua_game_scripts)(int*, char***)
{
    fuzz::quiet_log();
    fuzz::start_game_scripts_state();
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_lua_game_scripts)(const std::uint8_t* data, std::size_t size)
{
    static fuzz::ScriptsGame game;
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        kv::LuaGameScripts scripts(game);
        if (read(scripts, input)) {
            const std::string written = write(scripts);
            kv::LuaGameScripts again(game);
            if (!read(again, written) || write(again) != written)
                __builtin_trap();
            scripts.update(0.01f);
            scripts.clear();
        }
    }
    lua_gc(kv::lua_state(), LUA_GCSTEP, 0);
    return 0;
}

} // namespace fuzz_lua_game_scripts
