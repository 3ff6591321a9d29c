// Lua values in object streams: the golden bytes of each record, reading
// them back in step, and the views' refusal after their call.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "scripting/bindings/LuaSerializers.h"
#include "scripting/bindings/LuaViews.h"
#include "support/ErrorLogCapture.h"
#include "support/scripting/core_bindings_fixture.h"
#include "talvo/io/Stream.h"

namespace lua_serializers_test {

namespace {

using scripting_test::CoreBindingsFixture;
namespace kg = talvo::kiln_game;

// The bytes of a name record: 32-bit length, then the text.
std::string name_bytes(const std::string& name)
{
    // The size is narrowed to four bytes first because the record holds a 32-bit length while
    // size_t may be wider. The bytes are copied in the machine's own order, so on a little-endian
    // one "hi" becomes 02 00 00 00 68 69.
    const std::uint32_t size = static_cast<std::uint32_t>(name.size());
    return std::string(reinterpret_cast<const char*>(&size), 4) + name;
}

// The argument's type decides how many bytes come out, so each expected record must pass exactly
// the type it expects: raw(3.0f) gives four bytes, raw(16777217.0) gives eight.
template <class T>
std::string raw(T value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// Pairs a writer with a reader: the bytes saved() returns can be handed to loaded(), whose Lua
// code must then load the records in the order they were written.
class LuaSerializers : public CoreBindingsFixture {
protected:
    // The bytes the Lua code writes through the global "stream".
    std::string saved(const std::string& code)
    {
        std::stringbuf buffer;
        talvo::io::OStream out(&buffer, nullptr);
        {
            // The inner scope ends the view before the bytes are returned, so Lua code that kept
            // the stream holds an ended view once saved() is back.
            kg::ScopedLuaView<kg::LuaIOStreamWrapper> view(out, L);
            set_global("stream", view.get());
            // run() gives back the error text of the Lua code and an empty string when it
            // succeeded, so a failed assert inside the script shows up here.
            EXPECT_EQ(run(code), "") << code;
        }
        return buffer.str();
    }

    // Runs the Lua code with the global "stream" reading the bytes.
    void loaded(const std::string& bytes, const std::string& code)
    {
        // The buffer, the stream and the view are declared in this order because each refers to
        // the one before it and must be destroyed first.
        std::stringbuf buffer(bytes);
        talvo::io::IStream in(&buffer, nullptr);
        kg::ScopedLuaView<kg::LuaIOStreamWrapper> view(in, L);
        set_global("stream", view.get());
        EXPECT_EQ(run(code), "") << code;
    }
};

TEST_F(LuaSerializers, EachValueHasItsGoldenRecord)
{
    const std::string position = "class talvo::math::Point2<float>";
    // A record opens with one byte: 1 for nil, which ends the record there, or 0 for a value,
    // followed by its type name and its data. The zero byte is built with an explicit length
    // because a string made from "\0" alone would be empty.
    const struct {
        const char* value;
        std::string bytes;
    } cases[] = {
        {"nil", "\x01"},
        {"true", std::string("\0", 1) + name_bytes("boolean") + "\x01"},
        {"false", std::string("\0", 1) + name_bytes("boolean") + std::string("\0", 1)},
        {"0.1", std::string("\0", 1) + name_bytes("number") + raw(0.1f)},
        {"16777216", std::string("\0", 1) + name_bytes("number") + raw(16777216.0f)},
        {"-3", std::string("\0", 1) + name_bytes("number") + raw(-3.0f)},
        {"'hi'", std::string("\0", 1) + name_bytes("string") + name_bytes("hi")},
        {"Position(1.5, 2)", std::string("\0", 1) + name_bytes(position) + raw(1.5f) + raw(2.0f)},
        {"Dimensions(-1, 7)", std::string("\0", 1) + name_bytes("class talvo::math::Dimensions2<int>") +
                                  raw(std::int32_t{-1}) + raw(std::int32_t{7})},
        {"Vector(Position(0, 0), Position(3, -4))",
         std::string("\0", 1) + name_bytes("class talvo::math::Vector2<float>") + raw(3.0f) + raw(-4.0f)},
        {"16777217", std::string("\0", 1) + name_bytes("double") + raw(16777217.0)},
        {"-4294967297", std::string("\0", 1) + name_bytes("double") + raw(-4294967297.0)},
    };
    // The number cases fix the choice between two records. 16777216 is 2^24 and fits a float, so
    // it is a "number"; 16777217 would be rounded by a float, so it is a "double" of eight bytes.
    // 0.1 is not exact in a float either, yet it stays a "number". The Vector case stores the
    // difference of its two points, 3 and -4.
    for (const auto& c : cases)
        EXPECT_EQ(saved(std::string("stream:save(") + c.value + ")"), c.bytes) << c.value;
    // Ties the length to a literal number, so the expected name cannot drift together with the
    // code that measures it: "class " is 6 characters, "talvo::math::" 13 and "Point2<float>" 13.
    EXPECT_EQ(std::string(position).size(), 32u);
}

TEST_F(LuaSerializers, ValuesWithoutWriterKeepOnlyTheirNameAndAreLogged)
{
    // The capture has to exist before the first save. It is not emptied between cases, so its text
    // grows, and each case looks for its own type name in it.
    testsupport::ErrorLogCapture log;
    const struct {
        const char* value;
        const char* name;
    } cases[] = {
        {"{1, 2}", "table"},
        {"print", "function"},
        {"Point3(1, 2, 3)", "class talvo::math::Point3<float>"},
        {"Color(1, 2, 3)", "userdata"},
        {"coroutine.create(function() end)", "thread"},
    };
    for (const auto& c : cases) {
        // The save raises no Lua error for such a value: saved() expects an empty error text, and
        // the record simply stops after the name, with no data behind it.
        EXPECT_EQ(saved(std::string("stream:save(") + c.value + ")"), std::string("\0", 1) + name_bytes(c.name)) << c.value;
        EXPECT_NE(log.Text().find(c.name), std::string::npos) << c.name;
    }
}

TEST_F(LuaSerializers, RecordsReadBackInStep)
{
    // Eleven records of mixed size. The table and the function, which have a name but no data, sit
    // among the others so that a reader consuming a byte too many or too few would spoil what
    // follows.
    const std::string bytes = saved("stream:save(true) stream:save({}) stream:save(0.1) stream:save(nil)\n"
                                    "stream:save('text') stream:save(Position(1.5, 2)) stream:save(Dimensions(3, 4))\n"
                                    "stream:save(Vector(Position(1, 1), Position(2, 3))) stream:save(2^40 + 1)\n"
                                    "stream:save(-0.5) stream:save(print)\n");
    // 0.1 comes back as the nearest float, about 0.1000000015, so it differs from the Lua number
    // by roughly 1.5e-9 and is compared within 1e-8. -0.5 and 2^40 + 1 return exactly, the latter
    // through the double record. Twelve loads meet eleven records, and the last one yields nil.
    loaded(bytes, "assert(stream:loading())\n"
                  "assert(stream:load() == true)\n"
                  "assert(stream:load() == nil)\n"
                  "local n = stream:load() assert(n ~= 0.1 and math.abs(n - 0.1) < 1e-8, n)\n"
                  "assert(stream:load() == nil)\n"
                  "assert(stream:load() == 'text')\n"
                  "assert(stream:load() == Position(1.5, 2))\n"
                  "local d = stream:load() assert(d:width() == 3 and d:height() == 4)\n"
                  "local v = stream:load() assert(v:x() == 1 and v:y() == 2)\n"
                  "assert(stream:load() == 2^40 + 1)\n"
                  "assert(stream:load() == -0.5)\n"
                  "assert(stream:load() == nil)\n"
                  "assert(stream:load() == nil)\n"); // past the end
}

TEST_F(LuaSerializers, SerializeWritesWhenSavingAndReadsWhenLoading)
{
    const std::string bytes = saved("assert(not stream:loading())\n"
                                    "assert(stream:serialize(5) == 5)\n"
                                    "assert(stream:serialize('a') == 'a')\n");
    // When reading, the argument has no influence: the stored 5 and 'a' come back although
    // 'ignored' and nil are passed.
    loaded(bytes, "assert(stream:serialize('ignored') == 5)\n"
                  "assert(stream:serialize(nil) == 'a')\n");
}

TEST_F(LuaSerializers, AStreamViewRefusesUseAfterItsCall)
{
    // The Lua global outlives the view, which ended inside saved(). The object is still there for
    // the script to call, so each member has to notice by itself that the stream is gone.
    saved("kept = stream");
    for (const char* call : {"kept:save(1)", "kept:load()", "kept:serialize(1)", "kept:loading()"})
        EXPECT_NE(run(call).find("IOStream used after the call"), std::string::npos) << call;
}

TEST_F(LuaSerializers, AnUnknownTypeNameReadsAsNilAndNothingMore)
{
    // The unknown name has no data after it, and the next record starts at once. That one loads
    // properly only if the reader takes nothing beyond the name. Its boolean byte is 2, which
    // shows that a non-zero byte other than 1 also reads as true.
    const std::string bytes =
        std::string("\0", 1) + name_bytes("class Unknown") + std::string("\0", 1) + name_bytes("boolean") + "\x02";
    loaded(bytes, "assert(stream:load() == nil)\n"
                  "assert(stream:load() == true)\n");
}

TEST_F(LuaSerializers, TypeNamesComeFromTypenameFunctionsOfUserdata)
{
    // newproxy(false) makes a userdata without a metatable, so there is no function to ask and the
    // plain Lua type name remains. The table with a raising __index must still answer "table".
    const struct {
        const char* value;
        const char* name;
    } cases[] = {
        {"nil", "nil"},
        {"1", "number"},
        {"Position(0, 0)", "class talvo::math::Point2<float>"},
        {"newproxy(false)", "userdata"},
        {"setmetatable({}, {__index = function() error('no') end})", "table"},
    };
    for (const auto& c : cases) {
        // Loading pushes the chunk and the call replaces it with its single result, so the value
        // lies at index -1 and one pop restores the stack for the next case.
        ASSERT_EQ(luaL_loadstring(L, (std::string("return ") + c.value).c_str()), 0);
        ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
        EXPECT_EQ(kg::lua_type_name(L, -1), c.name) << c.value;
        lua_pop(L, 1);
    }
    // newproxy(true) gives the userdata a metatable of its own, whose __index raises on any
    // missing key, including the lookup of a type name function.
    ASSERT_EQ(luaL_loadstring(L, "local u = newproxy(true)\n"
                                 "getmetatable(u).__index = function() error('boom') end\n"
                                 "return u"),
              0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    // The height is compared afterwards because a caught Lua error leaves its message on the
    // stack, and lua_type_name has to remove that again.
    const int top = lua_gettop(L);
    EXPECT_EQ(kg::lua_type_name(L, -1), "userdata") << "a raising lookup counts as none";
    EXPECT_EQ(lua_gettop(L), top);
    lua_pop(L, 1);
}

} // namespace

} // namespace lua_serializers_test
