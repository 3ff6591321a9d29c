#pragma once
// The Lua classes and the game that the global scripts' fuzzer and its
// seeds share: a state with the core and the engine bindings and script
// classes that save their state in each of the three ways.

#include <memory>
#include <stdexcept>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "scripting/bindings/CoreBindings.h"
#include "scripting/host/LuaHost.h"
#include "scripting/wrappers/EngineBindings.h"
#include "scripting/wrappers/LuaScriptFaces.h"

namespace fuzz {

// A game without dispatcher, layers or design mode.
class ScriptsGame : public talvo::kiln_game::kv_engine::LuaScriptGame {
public:
    std::shared_ptr<talvo::kiln_game::kv_engine::LuaGameFace> lua_wrapper() override { return nullptr; }
    std::shared_ptr<talvo::kiln_game::kv_engine::LuaActionListeners> listeners() override { return nullptr; }
    std::shared_ptr<talvo::kiln_game::kv_engine::LuaRenderableOwner> renderables() override { return nullptr; }
    std::shared_ptr<talvo::kiln_game::kv_engine::LuaDebugDrawing>
    add_debug_drawing(std::weak_ptr<talvo::kiln_game::kv_engine::LuaScriptWrapperBase>) override
    {
        return nullptr;
    }
};

// Makes the process-wide state with the bindings and the classes Counter
// (serialize), Pair (save and load) and Quiet (nothing of its own).
inline void start_game_scripts_state()
{
    namespace kv = talvo::kiln_game::kv_engine;
    kv::create_lua_state();
    lua_State* state = kv::lua_state();
    kv::register_core_lua_bindings(state);
    kv::register_engine_lua_bindings();
    const char* classes = "class 'Counter' (GlobalScript)\n"
                          "function Counter:__init() GlobalScript.__init(self) self.n = 0 end\n"
                          "function Counter:serialize(s) self.n = s:serialize(self.n) end\n"
                          "class 'Pair' (GlobalScript)\n"
                          "function Pair:__init() super() self.a = 'x' self.b = Position(1, 2) end\n"
                          "function Pair:save(s) s:save(self.a) s:save(self.b) end\n"
                          "function Pair:load(s) self.a = s:load() self.b = s:load() end\n"
                          "class 'Quiet' (GlobalScript)\n"
                          "function Quiet:__init() super() end\n";
    if (luaL_dostring(state, classes) != 0)
        throw std::runtime_error("the global script classes do not run");
}

} // namespace fuzz
