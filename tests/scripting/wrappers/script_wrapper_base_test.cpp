// The script wrapper base: callbacks reaching Lua classes (with and without
// their own implementations), failure flags and the "Lua Error" box, saving
// through save, load or serialize, making objects from class names, and the
// Lua half's life beside the engine's.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "scripting/bindings/LuaViews.h"
#include "scripting/wrappers/LuaScriptAdopt.h"
#include "scripting/wrappers/LuaScriptWrapperBase.h"
#include "support/ErrorLogCapture.h"
#include "support/scripting/core_bindings_fixture.h"
#include "talvo/io/Stream.h"

namespace script_wrapper_base_test {

namespace {

using scripting_test::CoreBindingsFixture;
namespace kg = talvo::kiln_game;
using kg::kv_engine::LuaScriptWrapperBase;

// A script class of the engine as the engine bindings register them.
class TestScript : public LuaScriptWrapperBase {};

// These three are the defaults given to luabind. A Lua class without its own function ends up
// here, and not in the C++ method, which would call Lua once more.
void nothing(LuaScriptWrapperBase*) {}
void nothing_dt(LuaScriptWrapperBase*, float) {}
void nothing_stream(LuaScriptWrapperBase*, const std::shared_ptr<kg::LuaIOStreamWrapper>&) {}

// The class name is appended to form a global Lua function: "Plain" gives
// "self_generated_function_create_test_script_Plain".
const char* const prefix = "self_generated_function_create_test_script_";

class ScriptWrapperBase : public CoreBindingsFixture {
protected:
    void SetUp() override
    {
        CoreBindingsFixture::SetUp();
        using luabind::class_;
        // The base class is registered ahead of TestScript, which names it in luabind::bases.
        // on_attach is left out on purpose, for the test of an unregistered callback.
        luabind::module(L)[(class_<LuaScriptWrapperBase>("ScriptWrapperBase"),
                            class_<TestScript, luabind::bases<LuaScriptWrapperBase>>("TestScript")
                                .def(luabind::constructor<>())
                                .def("on_create", &LuaScriptWrapperBase::on_create, &nothing)
                                .def("on_update", &LuaScriptWrapperBase::on_update, &nothing_dt)
                                .def("on_lb_down", &LuaScriptWrapperBase::on_lb_down, &nothing)
                                .def("save", &LuaScriptWrapperBase::save, &nothing_stream)
                                .def("load", &LuaScriptWrapperBase::load, &nothing_stream)
                                .def("serialize", &LuaScriptWrapperBase::serialize, &nothing_stream))];
        // note() looks up the global "calls" each time it runs, so a test can start a fresh record
        // with "calls = {}". Busy stores itself in "kept" from on_create, giving Lua a reference
        // beside the engine's, and Broken raises in its constructor.
        ASSERT_EQ(run("calls = {}\n"
                      "local function note(name) calls[#calls + 1] = name end\n"
                      "class 'Plain' (TestScript)\n"
                      "function Plain:__init() TestScript.__init(self) end\n"
                      "class 'Busy' (TestScript)\n"
                      "function Busy:__init() TestScript.__init(self) self.count = 0 end\n"
                      "function Busy:on_create() note('on_create') kept = self end\n"
                      "function Busy:on_update(dt) note('on_update ' .. dt) error('update broke') end\n"
                      "function Busy:on_lb_down() note('on_lb_down') end\n"
                      "class 'Symmetric' (TestScript)\n"
                      "function Symmetric:__init() TestScript.__init(self) self.value = 41 end\n"
                      "function Symmetric:serialize(s) note('serialize') self.value = s:serialize(self.value) end\n"
                      "class 'SaveOnly' (TestScript)\n"
                      "function SaveOnly:__init() TestScript.__init(self) end\n"
                      "function SaveOnly:save(s) note('save') s:save('x') end\n"
                      "function SaveOnly:serialize(s) note('serialize') end\n"
                      "class 'Broken' (TestScript)\n"
                      "function Broken:__init() error('cannot make') end\n"),
                  "");
    }

    // Runs the generated function for the class and lets adopt_lua_object turn its result into a
    // TestScript owned by the caller. The pointer is null when the object cannot be made.
    std::unique_ptr<LuaScriptWrapperBase> make(const std::string& class_name)
    {
        return std::unique_ptr<LuaScriptWrapperBase>(kg::kv_engine::create_lua_object_by_class(
            prefix, class_name, prepared, &kg::kv_engine::adopt_lua_object<TestScript>));
    }

    std::string calls() { return eval("table.concat(calls, ',')"); }

    std::string save(LuaScriptWrapperBase& script)
    {
        std::stringbuf buffer;
        talvo::io::OStream out(&buffer, nullptr);
        // Declared last and so destroyed first: the view never outlives the stream it wraps, nor
        // the stream its buffer.
        kg::ScopedLuaView<kg::LuaIOStreamWrapper> view(out, L);
        script.save(view.get());
        return buffer.str();
    }

    // The counterpart of save(). Bytes that the script leaves unread go unnoticed here.
    void load(LuaScriptWrapperBase& script, const std::string& bytes)
    {
        std::stringbuf buffer(bytes);
        talvo::io::IStream in(&buffer, nullptr);
        kg::ScopedLuaView<kg::LuaIOStreamWrapper> view(in, L);
        script.load(view.get());
    }

    // Names whose generating function already exists. make() adds to it, and a name found in it is
    // not generated again.
    std::set<std::string> prepared;
};

TEST_F(ScriptWrapperBase, CallbacksReachTheLuaClassOrItsDefaults)
{
    auto plain = make("Plain");
    ASSERT_TRUE(plain);
    const int top = lua_gettop(L);
    plain->on_create();
    plain->on_update(0.5f);
    plain->on_lb_down();
    plain->on_attach(); // not registered: dropped without a box
    EXPECT_EQ(lua_gettop(L), top);
    // Running the empty default is no failure, so a class without on_update keeps its flag clear.
    EXPECT_FALSE(plain->update_failed());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(calls(), "");
}

TEST_F(ScriptWrapperBase, AFailingUpdateShowsOneBoxAndIsNotCalledAgain)
{
    auto busy = make("Busy");
    ASSERT_TRUE(busy);
    const int top = lua_gettop(L);
    busy->on_update(0.25f);
    // The first call notes itself, raises and sets the flag; this one is skipped. That leaves one
    // box and one "on_update 0.25" in the record. The flag concerns updates only, so on_lb_down
    // still gets through. 0.25 is exact in binary and prints without extra digits.
    busy->on_update(0.25f);
    busy->on_lb_down();
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_TRUE(busy->update_failed());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Lua Error");
    EXPECT_NE(boxes[0].text.find("update broke"), std::string::npos);
    EXPECT_EQ(calls(), "on_update 0.25,on_lb_down");
}

TEST_F(ScriptWrapperBase, SaveAndLoadPickTheClassesOwnFunctions)
{
    auto plain = make("Plain");
    auto symmetric = make("Symmetric");
    auto save_only = make("SaveOnly");
    ASSERT_TRUE(plain && symmetric && save_only);

    EXPECT_EQ(save(*plain), "") << "the default serialize writes nothing";
    // Accepts an empty stream because the default serialize reads nothing either.
    load(*plain, "");

    const std::string bytes = save(*symmetric);
    EXPECT_EQ(bytes.size(), 1u + 4 + 6 + 4);
    // A fresh object of the class reads the value back.
    auto fresh = make("Symmetric");
    ASSERT_TRUE(fresh);
    ASSERT_EQ(run("calls = {}"), "");
    fresh->push_lua_object(L);
    // The constructor already sets 41, which would hide a load that does nothing. Overwriting it
    // with 0 makes the 41 checked below come from the bytes. The object sits at -2 once the number
    // is pushed.
    lua_pushnumber(L, 0);
    lua_setfield(L, -2, "value");
    lua_pop(L, 1);
    load(*fresh, bytes);
    // Symmetric has neither save nor load, so serialize serves both ways. With an input stream
    // s:serialize returns the value read, which the script stores back.
    EXPECT_EQ(calls(), "serialize");
    fresh->push_lua_object(L);
    lua_getfield(L, -1, "value");
    EXPECT_EQ(lua_tonumber(L, -1), 41);
    // Drops the number and the object below it.
    lua_pop(L, 2);

    ASSERT_EQ(run("calls = {}"), "");
    EXPECT_NE(save(*save_only), "");
    // SaveOnly has save and serialize but no load. Saving therefore takes its save, and loading
    // falls back to serialize, which gives the record "save,serialize".
    load(*save_only, "");
    EXPECT_EQ(calls(), "save,serialize");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ScriptWrapperBase, SaveErrorsReachTheCallerAfterTheBox)
{
    ASSERT_EQ(run("class 'BadSave' (TestScript)\n"
                  "function BadSave:__init() TestScript.__init(self) end\n"
                  "function BadSave:save(s) error('no room') end\n"),
              "");
    auto bad = make("BadSave");
    ASSERT_TRUE(bad);
    const int top = lua_gettop(L);
    // Unlike an error in on_update, which ends at the box, one in save is shown and then also
    // thrown on to the caller. The stack must be level again even on that path.
    EXPECT_THROW(save(*bad), luabind::error);
    EXPECT_EQ(lua_gettop(L), top);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("no room"), std::string::npos);
}

TEST_F(ScriptWrapperBase, ObjectsAreMadeFromClassNamesThroughOneGeneratedFunction)
{
    auto first = make("Plain");
    ASSERT_TRUE(first);
    EXPECT_EQ(eval(std::string("type(") + prefix + "Plain)"), "function");
    // The function is not compiled again: a replaced one is what runs.
    ASSERT_EQ(run(std::string(prefix) + "Plain = function() return Busy() end"), "");
    auto second = make("Plain");
    ASSERT_TRUE(second);
    second->on_lb_down();
    EXPECT_EQ(calls(), "on_lb_down");
    EXPECT_EQ(prepared.size(), 1u);
}

TEST_F(ScriptWrapperBase, ClassesThatCannotBeMadeGiveNoObject)
{
    // The class exists but its constructor raises, which gives one box; "Unknown" has no class
    // behind it and gives the second.
    EXPECT_FALSE(make("Broken"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("cannot make"), std::string::npos);
    EXPECT_FALSE(make("Unknown"));
    EXPECT_EQ(boxes.size(), 2u);
    ASSERT_EQ(run("function self_generated_function_create_test_script_Number() return 5 end"), "");
    // Marks the name as prepared, so make() calls the function defined just above in place of
    // generating its own. That function returns 5, which is no script object, so the result is
    // null.
    prepared.insert("Number");
    EXPECT_FALSE(make("Number"));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptWrapperBase, ClassNamesThatAreNoLuaNamesNeverBecomeCode)
{
    testsupport::ErrorLogCapture log;
    // Extra code after a newline, a comment, a leading digit, an empty name, a reserved word, a
    // dot and a space: each breaks the rule for a Lua identifier in its own way.
    const char* names[] = {"Plain()\nos.exit()", "Plain --", "1Plain", "", "end", "a.b", "Pl ain"};
    for (const char* name : names) {
        EXPECT_FALSE(make(name)) << name;
        EXPECT_NE(log.Text().find("no Lua name"), std::string::npos) << name;
    }
    // The names are turned down before any function is generated, and the refusal goes to the log,
    // not to a box.
    EXPECT_TRUE(prepared.empty());
    EXPECT_TRUE(boxes.empty());
    for (const char* name : {"Plain", "_x9", "Scene_01"})
        EXPECT_TRUE(kg::kv_engine::is_lua_identifier(name)) << name;
}

TEST_F(ScriptWrapperBase, TheEngineKeepsTheLuaHalfAlive)
{
    auto busy = make("Busy");
    ASSERT_TRUE(busy);
    busy->on_create(); // the script keeps itself in "kept"
    ASSERT_EQ(run("kept = nil calls = {}"), "");
    // The first full collection may only run finalizers, while the second frees what they left. An
    // object held by nothing but Lua would be gone after both.
    lua_gc(L, LUA_GCCOLLECT, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    busy->on_lb_down();
    EXPECT_EQ(calls(), "on_lb_down");
    EXPECT_TRUE(busy->have_lua_function_implementation("on_lb_down"));
    // save is registered with a default, but Busy does not define it, so it does not count as its
    // own.
    EXPECT_FALSE(busy->have_lua_function_implementation("save"));
}

TEST_F(ScriptWrapperBase, AScriptObjectKeptAfterTheEngineRemovedItRaisesInLua)
{
    auto busy = make("Busy");
    ASSERT_TRUE(busy);
    busy->on_create();
    // Destroys the engine's half while Lua still holds the object in "kept". From here a call, a
    // write and a read must each raise an error, and not reach the destroyed wrapper.
    busy.reset();
    for (const char* use : {"kept:on_lb_down()", "kept.count = 1", "return kept.count"})
        EXPECT_NE(run(use).find("script object used after the engine removed it"), std::string::npos) << use;
    ASSERT_EQ(run("kept = nil"), "");
    // Collects the Lua half after the engine's half is gone, the reverse of the order in which the
    // other tests let go of them.
    lua_gc(L, LUA_GCCOLLECT, 0);
}

TEST_F(ScriptWrapperBase, AWrapperWithoutLuaHalfCallsNothing)
{
    // Built directly and not through make(), so no Lua object was ever attached.
    TestScript orphan;
    orphan.on_create();
    orphan.on_update(1);
    // An update without a Lua object counts as failed, whereas on_create just does nothing.
    EXPECT_TRUE(orphan.update_failed());
    EXPECT_FALSE(orphan.has_lua_object());
    EXPECT_FALSE(orphan.have_lua_function_implementation("on_create"));
    std::stringbuf buffer;
    talvo::io::OStream out(&buffer, nullptr);
    kg::ScopedLuaView<kg::LuaIOStreamWrapper> view(out, L);
    // Saving cannot be skipped silently: with no script to write the data, the caller gets an
    // exception.
    EXPECT_THROW(orphan.save(view.get()), std::runtime_error);
}

TEST_F(ScriptWrapperBase, WrappersOutliveTheStateTheirLuaHalvesLivedIn)
{
    // Both held by the engine, the second also kept by its script.
    auto plain = make("Plain");
    auto busy = make("Busy");
    ASSERT_TRUE(plain && busy);
    busy->on_create();
    // The state goes while both wrappers are still held. Each must learn of it, so that later
    // calls find no Lua object and do not use a closed state.
    kg::kv_engine::close_lua_state();
    for (LuaScriptWrapperBase* script : {plain.get(), busy.get()}) {
        EXPECT_FALSE(script->has_lua_object());
        script->on_lb_down(); // calls nothing
        EXPECT_FALSE(script->have_lua_function_implementation("on_lb_down"));
    }
    // Destroyed after the state is gone: nothing of it is touched.
    plain.reset();
    busy.reset();
}

} // namespace

} // namespace script_wrapper_base_test
