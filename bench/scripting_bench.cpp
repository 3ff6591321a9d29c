// An engine-to-Lua callback through the script wrapper base (member
// selection, the protected call with the error box handler, the profile
// block) against a raw lua_getfield and lua_pcall of the same Lua function.

#include <benchmark/benchmark.h>

#include <memory>
#include <set>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <luabind/std_shared_ptr_converter.hpp>

#include <luabind/luabind.hpp>

#include "peer_support.h"
#include "scripting/bindings/CoreBindings.h"
#include "scripting/host/LuaHost.h"
#include "scripting/wrappers/LuaScriptAdopt.h"
#include "scripting/wrappers/LuaScriptWrapperBase.h"

namespace {

namespace kv = talvo::kiln_game::kv_engine;

class BenchScript : public kv::LuaScriptWrapperBase {};

void no_update(kv::LuaScriptWrapperBase*, float) {}

constexpr int calls_per_iteration = 1000;

void BM_ScriptUpdateCallback(benchmark::State& state)
{
    kv::create_lua_state();
    lua_State* L = kv::lua_state();
    kv::register_core_lua_bindings(L);
    luabind::module(L)[(luabind::class_<kv::LuaScriptWrapperBase>("ScriptWrapperBase"),
                        luabind::class_<BenchScript, luabind::bases<kv::LuaScriptWrapperBase>>("BenchScript")
                            .def(luabind::constructor<>())
                            .def("on_update", &kv::LuaScriptWrapperBase::on_update, &no_update))];
    luaL_dostring(L, "class 'Mover' (BenchScript)\n"
                     "function Mover:__init() BenchScript.__init(self) self.t = 0 end\n"
                     "function Mover:on_update(dt) self.t = self.t + dt end\n");
    std::set<std::string> prepared;
    std::unique_ptr<kv::LuaScriptWrapperBase> script(kv::create_lua_object_by_class(
        "self_generated_function_create_bench_script_", "Mover", prepared, &kv::adopt_lua_object<BenchScript>));
    if (!script) {
        state.SkipWithError("the script object was not made");
        return;
    }
    script->push_lua_object(L);
    const int object = luaL_ref(L, LUA_REGISTRYINDEX);

    bench::run_against_peer(state, {[&] {
                                        for (int i = 0; i < calls_per_iteration; ++i)
                                            script->on_update(0.01f);
                                    },
                                    [&] {
                                        for (int i = 0; i < calls_per_iteration; ++i) {
                                            lua_rawgeti(L, LUA_REGISTRYINDEX, object);
                                            lua_getfield(L, -1, "on_update");
                                            lua_pushvalue(L, -2);
                                            lua_pushnumber(L, 0.01);
                                            lua_pcall(L, 2, 0, 0);
                                            lua_pop(L, 1);
                                        }
                                    }});
    luaL_unref(L, LUA_REGISTRYINDEX, object);
    script.reset();
    kv::close_lua_state();
}
BENCHMARK(BM_ScriptUpdateCallback)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
