// Proves the scripting toolchain: a Lua 5.1 state, a C++ class bound with
// luabind, and a Lua class deriving from it whose override C++ calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#include <luabind/luabind.hpp>

namespace luabind_test {
namespace {

// The class the test binds. Its virtual greet is what a Lua class overrides, and calls is plain
// data that Lua reads and writes through the binding.
struct Greeter {
    virtual ~Greeter() = default;
    virtual std::string greet(const std::string& who) const { return "hello " + who; }
    int calls = 0;
};

// Stands in for Greeter in objects made from Lua: a C++ call of greet goes through call<> to the
// Lua method of that name.
struct GreeterWrapper : Greeter, luabind::wrap_base {
    std::string greet(const std::string& who) const override { return call<std::string>("greet", who); }
    // The qualified name switches virtual dispatch off. A plain self->greet(who) would land in the
    // override above and go back to Lua without end.
    static std::string default_greet(const Greeter* self, const std::string& who) { return self->Greeter::greet(who); }
};

struct LuaState {
    lua_State* L = luaL_newstate();
    LuaState()
    {
        luaL_openlibs(L);
        luabind::open(L);
    }
    ~LuaState() { lua_close(L); }
    void run(const char* code)
    {
        if (luaL_dostring(L, code) != 0) {
            // The message is copied before the pop, as Lua may collect the string once it has left
            // the stack.
            std::string err = lua_tostring(L, -1);
            lua_pop(L, 1);
            FAIL() << err;
        }
    }
};

} // namespace

TEST(Luabind, RunsLua51)
{
    LuaState s;
    s.run("assert(_VERSION == 'Lua 5.1')");
}

TEST(Luabind, LuaClassDerivesFromBoundClass)
{
    LuaState s;
    luabind::module(s.L)[luabind::class_<Greeter, GreeterWrapper, std::shared_ptr<Greeter>>("Greeter")
                             .def(luabind::constructor<>())
                             .def("greet", &Greeter::greet, &GreeterWrapper::default_greet)
                             .def_readwrite("calls", &Greeter::calls)];
    s.run(R"(
    class 'Loud' (Greeter)
    function Loud:__init() Greeter.__init(self) end
    function Loud:greet(who)
      self.calls = self.calls + 1
      return string.upper(Greeter.greet(self, who))
    end
    made = Loud()
    plain = Greeter()
  )");
    auto made = luabind::object_cast<std::shared_ptr<Greeter>>(luabind::globals(s.L)["made"]);
    ASSERT_TRUE(made);
    // The path is C++ to Loud:greet, which raises calls from 0 to 1, then Greeter.greet gives
    // "hello world" and string.upper makes "HELLO WORLD".
    EXPECT_EQ("HELLO WORLD", made->greet("world"));
    EXPECT_EQ(1, made->calls);
    auto plain = luabind::object_cast<std::shared_ptr<Greeter>>(luabind::globals(s.L)["plain"]);
    EXPECT_EQ("hello you", plain->greet("you"));
}

} // namespace luabind_test
