// The override test of the script wrappers: a Lua class derived from an
// engine-bound class overrides a function exactly when it defines it in Lua.
#include <gtest/gtest.h>

#include <memory>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#include <luabind/luabind.hpp>

#include "scripting/wrappers/LuaInstances.h"

namespace scene_script_wrapper_test {
namespace {

// A Lua value held in the registry, asked through the override test.
class HeldObject {
public:
    // Pushes a copy first because luaL_ref pops the value it stores. The caller's stack is thus
    // unchanged, and any valid index works, negative ones too.
    HeldObject(lua_State* state, int index) : state_(state)
    {
        lua_pushvalue(state_, index);
        reference_ = luaL_ref(state_, LUA_REGISTRYINDEX);
    }
    // Needs a live state. The tests hold these objects in locals, which are gone before TearDown
    // closes it.
    ~HeldObject() { luaL_unref(state_, LUA_REGISTRYINDEX, reference_); }
    // A copy would release the same registry slot twice, and by then the slot could belong to
    // another value.
    HeldObject(const HeldObject&) = delete;
    HeldObject& operator=(const HeldObject&) = delete;

    // Leaves one value on the stack, which the caller has to pop.
    void push_object() const { lua_rawgeti(state_, LUA_REGISTRYINDEX, reference_); }
    bool have_lua_function_implementation(const std::string& name) const
    {
        push_object();
        // Index -1 is the object just pushed. The answer is kept in a local so that the pop comes
        // before the return.
        const bool implemented = talvo::kiln_game::kv_engine::lua_class_implements(state_, -1, name);
        lua_pop(state_, 1);
        return implemented;
    }

private:
    lua_State* state_;
    int reference_;
};

struct Script {
    virtual ~Script() = default;
    virtual void save() {}
    virtual void load() {}
};

// Only save is routed to Lua. load has no override here, so it is bound below as a plain member
// without a default.
struct ScriptWrapper : Script, luabind::wrap_base {
    void save() override { call<void>("save"); }
    // Calls the base version by its qualified name; a virtual call would return to the override
    // above and so to Lua again.
    static void default_save(Script* self) { self->Script::save(); }
};

class SceneScriptWrapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        luaL_openlibs(L);
        // Must precede the script below: luabind::open adds the "class" statement it uses, and
        // module() needs luabind's own registry entries.
        luabind::open(L);
        luabind::module(L)[luabind::class_<Script, ScriptWrapper, std::shared_ptr<Script>>("Script")
                               .def(luabind::constructor<>())
                               .def("save", &Script::save, &ScriptWrapper::default_save)
                               .def("load", &Script::load)];
        // Saving defines save itself, Plain defines nothing beyond its constructor, and "number"
        // is a value that is no class instance at all.
        const char* script = "class 'Saving' (Script)\n"
                             "function Saving:__init() Script.__init(self) end\n"
                             "function Saving:save() end\n"
                             "class 'Plain' (Script)\n"
                             "function Plain:__init() Script.__init(self) end\n"
                             "saving, plain, number = Saving(), Plain(), 7\n";
        ASSERT_EQ(luaL_dostring(L, script), 0) << lua_tostring(L, -1);
    }
    void TearDown() override { lua_close(L); }

    std::unique_ptr<HeldObject> wrap(const char* global)
    {
        // HeldObject takes its own reference to the value, so the pushed global can be popped
        // straight afterwards.
        lua_getglobal(L, global);
        auto wrapper = std::make_unique<HeldObject>(L, -1);
        lua_pop(L, 1);
        return wrapper;
    }

    // Googletest builds a new fixture object for each test, so every test gets a fresh state.
    lua_State* L = luaL_newstate();
};

TEST_F(SceneScriptWrapperTest, AFunctionWrittenInLuaOverridesTheEngineOne)
{
    const struct {
        const char* object;
        const char* function;
        bool implemented;
    } cases[] = {
        {"saving", "save", true},    // defined by the Lua class
        {"saving", "load", false},   // inherited from the engine class
        {"plain", "save", false},    // the engine's one
        {"plain", "missing", false}, // nothing of the name
        {"number", "save", false},   // not a class instance
    };
    for (const auto& c : cases) {
        const std::unique_ptr<HeldObject> wrapper = wrap(c.object);
        // Taken after wrap(), so the comparison covers the override test alone.
        const int top = lua_gettop(L);
        EXPECT_EQ(wrapper->have_lua_function_implementation(c.function), c.implemented) << c.object << ":" << c.function;
        EXPECT_EQ(lua_gettop(L), top) << "the stack is left as found";
    }
}

TEST_F(SceneScriptWrapperTest, AnyOtherValueOfTheClassCountsAsAnOverride)
{
    // Changes the class after the object was made, and the object still sees it. The value is a
    // text, not a function: what counts is that the class holds something under the name, not its
    // type.
    ASSERT_EQ(luaL_dostring(L, "Plain.save = 'text'"), 0) << lua_tostring(L, -1);
    EXPECT_TRUE(wrap("plain")->have_lua_function_implementation("save"));
}

TEST_F(SceneScriptWrapperTest, TheWrapperKeepsItsObjectAlive)
{
    const std::unique_ptr<HeldObject> wrapper = wrap("saving");
    // Once the global is nil and a full collection has run, the registry reference is the only
    // thing keeping the object alive.
    ASSERT_EQ(luaL_dostring(L, "saving = nil; collectgarbage('collect')"), 0);
    wrapper->push_object();
    EXPECT_FALSE(lua_isnil(L, -1));
    lua_pop(L, 1);
    EXPECT_TRUE(wrapper->have_lua_function_implementation("save"));
}

} // namespace

} // namespace scene_script_wrapper_test
