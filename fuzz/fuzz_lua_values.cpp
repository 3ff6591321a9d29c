// Lua values read from a saved game's stream: up to 64 records are read
// into a state with the core bindings, written again, and the written
// bytes must read back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" {
#include <lua.h>
}

#include "fuzz_entry.h"
#include "fuzz_support.h"
#include "scripting/bindings/CoreBindings.h"
#include "scripting/bindings/LuaSerializers.h"
#include "scripting/host/LuaHost.h"
#include "talvo/io/Stream.h"

namespace fuzz_lua_values {
namespace {

namespace kg = talvo::kiln_game;

constexpr int max_records = 64;

// Reads records until the stream fails; pushes each value; returns the count.
int read_all(const std::string& bytes, lua_State* state)
{
    std::stringbuf buffer(bytes);
    talvo::io::IStream in(&buffer, nullptr);
    int count = 0;
    while (count < max_records && in.good() && in.tellg() < static_cast<std::int64_t>(bytes.size())) {
        kg::load_lua_value(in, state);
        ++count;
    }
    return count;
}

std::string write_all(lua_State* state, int first, int count)
{
    std::stringbuf buffer;
    talvo::io::OStream out(&buffer, nullptr);
    for (int i = 0; i < count; ++i)
        kg::save_lua_value(out, state, first + i);
    return buffer.str();
}

} // namespace

extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_lua_values)(int*, char***)
{
    fuzz::quiet_log();
    kg::kv_engine::create_lua_state();
    kg::kv_engine::register_core_lua_bindings(kg::kv_engine::lua_state());
    return 0;
}

extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_lua_values)(const std::uint8_t* data, std::size_t size)
{
    lua_State* state = kg::kv_engine::lua_state();
    if (!lua_checkstack(state, max_records + 8))
        __builtin_trap();
    const int top = lua_gettop(state);
    const std::string input(reinterpret_cast<const char*>(data), size);
    const int count = read_all(input, state);
    const std::string written = write_all(state, top + 1, count);
    lua_settop(state, top);

    const int again = read_all(written, state);
    if (again != count || write_all(state, top + 1, again) != written)
        __builtin_trap();
    lua_settop(state, top);
    lua_gc(state, LUA_GCSTEP, 0);
    return 0;
}

} // namespace fuzz_lua_values
