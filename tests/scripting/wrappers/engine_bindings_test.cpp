// The engine binding registration: every class and free function reaches
// Lua, the free functions answer without an application, and Lua classes
// derive from the script classes with super or an explicit base __init.
#include <gtest/gtest.h>

#include <string>

#include "support/scripting/engine_bindings_fixture.h"

namespace engine_bindings_test {

namespace {

using namespace scripting_test;

TEST_F(EngineBindingsFixture, EveryClassAndFreeFunctionIsRegistered)
{
    for (const char* name :
         {"Game", "Scene", "LuaRenderableController", "LuaObjectController", "Script", "MiniGame", "GlobalScript", "Object",
          "Renderable", "Sound", "WayNodesMap", "WayNode", "WayNodeWay", "Graphics"})
        EXPECT_EQ(eval(std::string("type(") + name + ")"), "userdata") << name;
    EXPECT_EQ(eval("wide_screen_mode()"), "false") << "no application, no wide screen";
    EXPECT_EQ(eval("wide_screen_offset() == Position(0, 0)"), "true");
}

TEST_F(EngineBindingsFixture, ScriptClassesDeriveWithSuperOrTheBaseInit)
{
    FakeScriptOwner owner;
    ASSERT_EQ(run("class 'BySuper' (Script)\n"
                  "function BySuper:__init() super() self.kind = 'super' end\n"
                  "class 'ByBase' (MiniGame)\n"
                  "function ByBase:__init() MiniGame.__init(self) self.kind = 'base' end\n"
                  "function ByBase:on_create() note(self.kind) Script.on_create(self) end\n"
                  "class 'Grand' (BySuper)\n"
                  "function Grand:__init() BySuper.__init(self) end\n"
                  "function Grand:on_create() note('grand ' .. self.kind) end\n"),
              "");
    for (const char* name : {"BySuper", "ByBase", "Grand"}) {
        const auto script = make_script(name, owner);
        ASSERT_TRUE(script) << name;
        script->on_create();
    }
    EXPECT_EQ(notes(), "base, grand super");
    EXPECT_TRUE(boxes.empty());
}

} // namespace

} // namespace engine_bindings_test
