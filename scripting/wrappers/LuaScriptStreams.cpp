/*
 * Writes and reads single fields of saved script data and turns stream failures into
 * std::runtime_error. Writers check the stream after the write, while readers test the read's own
 * result and pass their label on to cut_short.
 */
#include "scripting/wrappers/LuaScriptStreams.h"

#include <stdexcept>

#include "talvo/io/Stream.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// With the label "scene script version" the message is "Saved script data ends before its scene
// script version".
[[noreturn]] void cut_short(const char* what)
{
    throw std::runtime_error(std::string("Saved script data ends before its ") + what);
}

void check_written(io::OStream& out)
{
    if (!out)
        throw std::runtime_error("Saved script data could not be written");
}

} // namespace

void write_script_int(io::OStream& out, std::int32_t value)
{
    out.write_value(value);
    check_written(out);
}

void write_script_flag(io::OStream& out, bool value)
{
    // The cast fixes the field at one byte, whatever size bool has.
    out.write_value(static_cast<std::uint8_t>(value ? 1 : 0));
    check_written(out);
}

void write_script_text(io::OStream& out, const std::string& text)
{
    out.write_string(text);
    check_written(out);
}

std::int32_t read_script_int(io::IStream& in, const char* what)
{
    std::int32_t value = 0;
    if (!in.read_value(value))
        cut_short(what);
    return value;
}

bool read_script_flag(io::IStream& in, const char* what)
{
    std::uint8_t value = 0;
    if (!in.read_value(value))
        cut_short(what);
    // Any nonzero byte counts as true, so 1 and 2 both read as set.
    return value != 0;
}

std::string read_script_text(io::IStream& in, const char* what)
{
    std::string text;
    if (!in.read_string(text))
        cut_short(what);
    return text;
}

} // namespace talvo::kiln_game::kv_engine
