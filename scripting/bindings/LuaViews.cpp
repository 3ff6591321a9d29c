/*
 * Gives scripts one engine packet or one object stream through raw pointers that close() sets to
 * null. Reads and writes go first through packet() or checked_state(), so a late use throws
 * LuaClosedView before a pointer is followed. The stream view holds either a reader or a writer,
 * and its methods choose their path by which pointer is set.
 */
#include "scripting/bindings/LuaViews.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

extern "C" {
#include <lua.h>
}

#include "scripting/bindings/LuaSerializers.h"
#include "studio/kiln/NamedProperties.h"

namespace talvo::kiln_game {

LuaClosedView::LuaClosedView(const char* view)
    : std::runtime_error(std::string(view) + " used after the call it was made for")
{
}

const NamedProperties& LuaNamedProperties::packet() const
{
    if (!packet_)
        throw LuaClosedView("NamedProperties");
    return *packet_;
}

std::string LuaNamedProperties::name() const { return packet().name(); }

std::string LuaNamedProperties::string(const std::string& key) const
{
    std::string value;
    packet().get_string(key, value);
    return value;
}

float LuaNamedProperties::number(const std::string& key) const
{
    std::string value;
    if (!packet().get_string(key, value))
        return 0.0f;
    // strtod takes the longest numeric prefix: "12abc" gives 12, and text without a number gives
    // 0, the same as an absent key.
    return static_cast<float>(std::strtod(value.c_str(), nullptr));
}

bool LuaNamedProperties::boolean(const std::string& key) const
{
    std::string value;
    return packet().get_string(key, value) && value == "true";
}

lua_State* LuaIOStreamWrapper::checked_state() const
{
    if (!state_)
        throw LuaClosedView("IOStream");
    return state_;
}

void LuaIOStreamWrapper::save(int index)
{
    lua_State* state = checked_state();
    // A reading stream skips the write silently, while output() throws in the same case.
    if (out_)
        save_lua_value(*out_, state, index);
}

void LuaIOStreamWrapper::load()
{
    lua_State* state = checked_state();
    if (in_)
        load_lua_value(*in_, state);
    else
        lua_pushnil(state);
}

void LuaIOStreamWrapper::serialize(int index)
{
    lua_State* state = checked_state();
    if (in_) {
        load_lua_value(*in_, state);
        return;
    }
    save(index);
    lua_pushvalue(state, index);
}

bool LuaIOStreamWrapper::loading() const
{
    // Called for its throw alone: close() also clears in_, so a closed reader would otherwise
    // answer false, as a writer does.
    checked_state();
    return in_ != nullptr;
}

io::OStream& LuaIOStreamWrapper::output() const
{
    checked_state();
    if (!out_)
        throw std::logic_error("IOStream: a reading stream has no output");
    return *out_;
}

io::IStream& LuaIOStreamWrapper::input() const
{
    checked_state();
    if (!in_)
        throw std::logic_error("IOStream: a writing stream has no input");
    return *in_;
}

void LuaIOStreamWrapper::close()
{
    out_ = nullptr;
    in_ = nullptr;
    state_ = nullptr;
}

} // namespace talvo::kiln_game
