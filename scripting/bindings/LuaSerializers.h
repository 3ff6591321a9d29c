#pragma once
// Lua values in object streams. A value's record is a nil byte, then its
// type name and, when a writer is registered under that name, its payload;
// the reader of the name reads it back. The registry is filled at start-up
// (register_lua_serializers, in the core bindings) and only read later.
// The record layout is part of the saved-game format.

#include <map>
#include <string>

struct lua_State;

namespace talvo::io {
class IStream;
class OStream;
} // namespace talvo::io

namespace talvo::kiln_game {

// Writes the payload of the value at the stack index.
using LuaSerializerWriter = void (*)(io::OStream& out, lua_State* state, int index);
// Reads a payload and pushes the value it gives.
using LuaSerializerReader = void (*)(io::IStream& in, lua_State* state);

class LuaSerializerRegistry {
public:
    static LuaSerializerRegistry& instance();

    // Replaces entries of the same name.
    void add(const std::string& type_name, LuaSerializerWriter writer, LuaSerializerReader reader);
    LuaSerializerWriter writer(const std::string& type_name) const;
    LuaSerializerReader reader(const std::string& type_name) const;
    void clear();

private:
    std::map<std::string, LuaSerializerWriter> writers_;
    std::map<std::string, LuaSerializerReader> readers_;
};

// The full-precision form of integral numbers that a 32-bit float would
// change: 8 bytes, an IEEE double.
inline constexpr const char* lua_double_type_name = "double";

// A userdata's "__typename" (called without arguments) when it has one;
// otherwise Lua's own type name. Never raises.
std::string lua_type_name(lua_State* state, int index);

// One value record. A value with no writer is logged with its type and
// comes back as nil.
void save_lua_value(io::OStream& out, lua_State* state, int index);
// Reads one record and pushes its value (nil for anything unknown).
void load_lua_value(io::IStream& in, lua_State* state);

// The plain serializers: "boolean" (one byte), "number" (a 32-bit float),
// "string" (the stream's string), and the full-precision number form.
void write_lua_boolean(io::OStream& out, lua_State* state, int index);
void read_lua_boolean(io::IStream& in, lua_State* state);
void write_lua_number(io::OStream& out, lua_State* state, int index);
void read_lua_number(io::IStream& in, lua_State* state);
void write_lua_string(io::OStream& out, lua_State* state, int index);
void read_lua_string(io::IStream& in, lua_State* state);
void write_lua_double(io::OStream& out, lua_State* state, int index);
void read_lua_double(io::IStream& in, lua_State* state);

} // namespace talvo::kiln_game
