#pragma once
// The scripting fixture with the core and the engine bindings registered,
// packets and statistics events recorded, and helpers that make scene
// scripts from Lua class names.

#include <memory>
#include <string>
#include <vector>

#include "scripting/wrappers/EngineBindings.h"
#include "scripting/wrappers/LuaSceneMiniGameWrapper.h"
#include "scripting/wrappers/LuaSceneScriptWrapper.h"
#include "support/scripting/core_bindings_fixture.h"
#include "support/scripting/lua_engine_doubles.h"

namespace scripting_test {

class EngineBindingsFixture : public CoreBindingsFixture {
protected:
    void SetUp() override
    {
        CoreBindingsFixture::SetUp();
        if (!L)
            return;
        kv::register_engine_lua_bindings();
        previous_sink_ = kv::set_lua_statistics_sink([this](const std::string& event) { events.push_back(event); });
        run("notes = {}\n"
            "function note(text) notes[#notes + 1] = text end\n");
    }

    void TearDown() override
    {
        kv::set_lua_statistics_sink(std::move(previous_sink_));
        CoreBindingsFixture::TearDown();
    }

    // A scene script of the class, owned by the owner and named.
    std::unique_ptr<kv::LuaSceneScriptWrapper> make_script(const std::string& class_name, FakeScriptOwner& owner,
                                                           const std::string& name = "door")
    {
        std::unique_ptr<kv::LuaSceneScriptWrapper> script = kv::create_scene_script(class_name);
        if (script) {
            script->set_owner(&owner);
            script->set_name(name);
        }
        return script;
    }

    // The notes the scripts wrote, joined by ", ", and forgotten.
    std::string notes()
    {
        std::string text = eval("table.concat(notes, ', ')");
        run("notes = {}");
        return text;
    }

    RecordingExecutor executor;
    std::vector<std::string> events;

private:
    kv::LuaStatisticsSink previous_sink_;
};

} // namespace scripting_test
