/*
 * Turns single Lua values into stream records and back through writer and reader functions keyed
 * by type name. save_lua_value picks the name, writes it and hands the payload to the writer;
 * load_lua_value reads the name and lets the matching reader push the result. Both directions
 * share one registry instance. A record carries no payload length, so a reader must consume
 * exactly the bytes its writer produced, or the records after it are misread.
 */
#include "scripting/bindings/LuaSerializers.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>

extern "C" {
#include <lua.h>
}

#include "talvo/Log.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln_game {

namespace {

// Protected: [userdata] -> [type name or nothing].
int call_typename(lua_State* state)
{
    // The lookup may run an __index metamethod and the call below runs script code; either can
    // raise, so lua_type_name enters here through lua_pcall.
    lua_getfield(state, 1, "__typename");
    if (lua_type(state, -1) != LUA_TFUNCTION)
        return 0;
    lua_call(state, 0, 1);
    if (lua_type(state, -1) != LUA_TSTRING && lua_type(state, -1) != LUA_TNUMBER)
        return 0;
    // Turns a number into a string in its stack slot, so that this allocation too happens under
    // the protected call.
    lua_tostring(state, -1);
    return 1;
}

// Integral numbers that a float would change go in the double form.
bool needs_double(lua_Number value)
{
    // 16777217 becomes 16777216 as a float, so it needs the double; 16777216 itself does not. A
    // fraction such as 0.1 stays in the float form although it loses digits.
    return std::isfinite(value) && value == std::floor(value) && static_cast<lua_Number>(static_cast<float>(value)) != value;
}

} // namespace

LuaSerializerRegistry& LuaSerializerRegistry::instance()
{
    static LuaSerializerRegistry registry;
    return registry;
}

void LuaSerializerRegistry::add(const std::string& type_name, LuaSerializerWriter writer, LuaSerializerReader reader)
{
    writers_[type_name] = writer;
    readers_[type_name] = reader;
}

LuaSerializerWriter LuaSerializerRegistry::writer(const std::string& type_name) const
{
    const auto found = writers_.find(type_name);
    return found == writers_.end() ? nullptr : found->second;
}

LuaSerializerReader LuaSerializerRegistry::reader(const std::string& type_name) const
{
    const auto found = readers_.find(type_name);
    return found == readers_.end() ? nullptr : found->second;
}

void LuaSerializerRegistry::clear()
{
    writers_.clear();
    readers_.clear();
}

std::string lua_type_name(lua_State* state, int index)
{
    const int type = lua_type(state, index);
    if ((type == LUA_TUSERDATA || type == LUA_TLIGHTUSERDATA) && lua_checkstack(state, 3)) {
        const int top = lua_gettop(state);
        // The index may be relative to the top, so the value is copied before anything else is
        // pushed; the insert then puts the function below its argument, as lua_pcall expects.
        lua_pushvalue(state, index);
        lua_pushcfunction(state, &call_typename);
        lua_insert(state, -2);
        std::string name;
        if (lua_pcall(state, 1, 1, 0) == 0 && lua_isstring(state, -1)) {
            std::size_t size = 0;
            const char* text = lua_tolstring(state, -1, &size);
            name.assign(text, size);
        }
        // Drops the result or the error message alike. After an error or a result that is no text
        // the name is still empty, and Lua's own name is used.
        lua_settop(state, top);
        if (!name.empty())
            return name;
    }
    return lua_typename(state, type);
}

void save_lua_value(io::OStream& out, lua_State* state, int index)
{
    if (lua_isnil(state, index) || lua_isnone(state, index)) {
        out.write_value(std::uint8_t{1});
        return;
    }
    out.write_value(std::uint8_t{0});
    std::string name = lua_type_name(state, index);
    // The exact type is tested because lua_tonumber also converts numeric strings: the string
    // "16777217" must stay a string.
    if (lua_type(state, index) == LUA_TNUMBER && needs_double(lua_tonumber(state, index))) {
        out.write_string(lua_double_type_name);
        write_lua_double(out, state, index);
        return;
    }
    // The name goes out before the writer is looked up, so a type without a writer still leaves a
    // record of flag and name.
    out.write_string(name);
    if (const LuaSerializerWriter writer = LuaSerializerRegistry::instance().writer(name)) {
        writer(out, state, index);
        return;
    }
    log_error.write("A Lua value of this type cannot be saved and loads as nil: ") << name << '\n';
}

void load_lua_value(io::IStream& in, lua_State* state)
{
    // Readers push a value and may call into luabind with a few more.
    if (!lua_checkstack(state, 8))
        throw std::runtime_error("The Lua stack has no room for a loaded value");
    std::uint8_t nil = 1;
    std::string name;
    if (in.read_value(nil) && nil == 0 && in.read_string(name)) {
        if (const LuaSerializerReader reader = LuaSerializerRegistry::instance().reader(name)) {
            reader(in, state);
            return;
        }
    }
    lua_pushnil(state);
}

void write_lua_boolean(io::OStream& out, lua_State* state, int index)
{
    out.write_value(static_cast<std::uint8_t>(lua_toboolean(state, index) ? 1 : 0));
}

void read_lua_boolean(io::IStream& in, lua_State* state)
{
    std::uint8_t value = 0;
    in.read_value(value);
    lua_pushboolean(state, value != 0);
}

void write_lua_number(io::OStream& out, lua_State* state, int index)
{
    out.write_value(static_cast<float>(lua_tonumber(state, index)));
}

void read_lua_number(io::IStream& in, lua_State* state)
{
    float value = 0;
    in.read_value(value);
    lua_pushnumber(state, value);
}

void write_lua_string(io::OStream& out, lua_State* state, int index)
{
    std::size_t size = 0;
    // The explicit size keeps zero bytes inside the string.
    const char* text = lua_tolstring(state, index, &size);
    out.write_string(std::string_view(text, size));
}

void read_lua_string(io::IStream& in, lua_State* state)
{
    std::string text;
    in.read_string(text);
    lua_pushlstring(state, text.data(), text.size());
}

void write_lua_double(io::OStream& out, lua_State* state, int index)
{
    out.write_value(static_cast<double>(lua_tonumber(state, index)));
}

void read_lua_double(io::IStream& in, lua_State* state)
{
    double value = 0;
    in.read_value(value);
    lua_pushnumber(state, value);
}

} // namespace talvo::kiln_game
