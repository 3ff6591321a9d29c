// An engine-to-Lua callback through the script wrapper base (member
// selection, the protected call with the error box handler, the profile
// block) against a raw lua_getfield and lua_pcall of the same Lua function;
// a frame of script controllers (keyed channels with delays and loops)
// against the same interpolation written out by hand; and a frame of the
// game's global scripts through their holder against raw calls of their
// Lua updates.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <luabind/luabind.hpp>
#include <luabind/std_shared_ptr_converter.hpp>

#include "peer_support.h"
#include "scripting/bindings/CoreBindings.h"
#include "scripting/bindings/LuaEngineFaces.h"
#include "scripting/bindings/LuaObjectController.h"
#include "scripting/host/LuaHost.h"
#include "scripting/wrappers/EngineBindings.h"
#include "scripting/wrappers/LuaGameScripts.h"
#include "scripting/wrappers/LuaScriptAdopt.h"
#include "scripting/wrappers/LuaScriptWrapperBase.h"

namespace {

namespace kv = talvo::kiln_game::kv_engine;

// Adds nothing to the base; it gives the bindings a distinct C++ type for Lua classes to derive
// from and for adopt_lua_object to be instantiated with.
class BenchScript : public kv::LuaScriptWrapperBase {};

// The default passed to luabind beside on_update: what a Lua class gets when it does not define
// the method itself. Mover defines it, so its own function runs.
void no_update(kv::LuaScriptWrapperBase*, float) {}

// With a thousand calls in a run, a run time in microseconds reads directly as nanoseconds per
// call.
constexpr int calls_per_iteration = 1000;

// Both sides end in the same Lua method of the same object, one through the wrapper and one
// through the bare Lua API, so the difference between them is the cost of the wrapper.
void BM_ScriptUpdateCallback(benchmark::State& state)
{
    kv::create_lua_state();
    lua_State* L = kv::lua_state();
    kv::register_core_lua_bindings(L);
    // The base class is registered ahead of BenchScript, which names it in its bases.
    luabind::module(L)[(luabind::class_<kv::LuaScriptWrapperBase>("ScriptWrapperBase"),
                        luabind::class_<BenchScript, luabind::bases<kv::LuaScriptWrapperBase>>("BenchScript")
                            .def(luabind::constructor<>())
                            .def("on_update", &kv::LuaScriptWrapperBase::on_update, &no_update))];
    // The constructor calls BenchScript.__init before it touches self, as luabind requires of a
    // derived class. The method body is one addition, so the cost of the call outweighs the work
    // done in it.
    luaL_dostring(L, "class 'Mover' (BenchScript)\n"
                     "function Mover:__init() BenchScript.__init(self) self.t = 0 end\n"
                     "function Mover:on_update(dt) self.t = self.t + dt end\n");
    std::set<std::string> prepared;
    // Makes a Lua object of the class named "Mover" and takes ownership of its C++ side; a null
    // result means the object was not made.
    std::unique_ptr<kv::LuaScriptWrapperBase> script(kv::create_lua_object_by_class(
        "self_generated_function_create_bench_script_", "Mover", prepared, &kv::adopt_lua_object<BenchScript>));
    if (!script) {
        state.SkipWithError("the script object was not made");
        return;
    }
    script->push_lua_object(L);
    // luaL_ref pops the pushed object and keeps it in the registry, which leaves the stack
    // balanced and gives the peer a number to fetch the object by.
    const int object = luaL_ref(L, LUA_REGISTRYINDEX);

    bench::run_against_peer(state, {[&] {
                                        for (int i = 0; i < calls_per_iteration; ++i)
                                            script->on_update(0.01f);
                                    },
                                    [&] {
                                        for (int i = 0; i < calls_per_iteration; ++i) {
                                            // The object is pushed, its method is looked up on it,
                                            // and then the object is pushed again as self,
                                            // followed by the time step. The call consumes the
                                            // function and its two arguments and asks for no
                                            // results, so the object is left and the final pop
                                            // removes it. Without that pop the stack would grow by
                                            // one slot per call.
                                            lua_rawgeti(L, LUA_REGISTRYINDEX, object);
                                            lua_getfield(L, -1, "on_update");
                                            lua_pushvalue(L, -2);
                                            lua_pushnumber(L, 0.01);
                                            lua_pcall(L, 2, 0, 0);
                                            lua_pop(L, 1);
                                        }
                                    }});
    // The registry reference and the script go before the state is closed, as both refer to an
    // object living in it.
    luaL_unref(L, LUA_REGISTRYINDEX, object);
    script.reset();
    kv::close_lua_state();
}
BENCHMARK(BM_ScriptUpdateCallback)->Unit(benchmark::kMicrosecond);

// A target of plain values.
struct Target : kv::LuaControllerTarget {
    // Plain fields behind the virtual accessors, so that the cost measured is that of the
    // controllers and not of the target.
    talvo::math::PositionF at;
    float opacity = 1, size = 1, turn = 0;
    talvo::math::PositionF position() const override { return at; }
    void set_position(const talvo::math::PositionF& p) override { at = p; }
    float alpha() const override { return opacity; }
    void set_alpha(float a) override { opacity = a; }
    float scale() const override { return size; }
    void set_scale(float s) override { size = s; }
    float angle() const override { return turn; }
    // The second argument is ignored; just the angle is kept.
    void set_angle(float radians, const talvo::math::PositionF&) override { turn = radians; }
};

// Used for both sides, so they move the same number of targets.
constexpr int controllers_per_frame = 200;

void BM_LuaControllersFrame(benchmark::State& state)
{
    // Keeps shared ownership of the targets for the whole run, next to whatever the controller
    // list holds.
    std::vector<std::shared_ptr<Target>> targets;
    kv::LuaControllerList<Target> list;
    for (int i = 0; i < controllers_per_frame; ++i) {
        targets.push_back(std::make_shared<Target>());
        auto controller = list.create(targets.back());
        // The third argument is a delay: half a second of waiting and two moves of two seconds
        // make the cycle of 4.5 seconds used in the hand-written version.
        controller->move({100, 50}, 2, 0.5f);
        controller->move({0, 0}, 2);
        controller->alpha(0, 1);
        controller->alpha(1, 1);
        controller->scale(2, 3);
        controller->angle(90, 4);
        // The channels have cycles of different lengths, 4.5, 2, 3 and 4 seconds. Looping keeps
        // them at work however many frames the benchmark runs.
        controller->set_move_loop();
        controller->set_alpha_loop();
        controller->set_scale_loop();
        controller->set_angle_loop();
    }
    // The same four loops by hand: one segment each, wrapped by its length.
    std::vector<Target> plain(controllers_per_frame);
    float time = 0;
    bench::run_against_peer(state, {[&] { list.advance(0.01f); },
                                    [&] {
                                        // The time is kept outside the callable, so the motion
                                        // goes on from one run to the next, by the same step as
                                        // the controllers get.
                                        time += 0.01f;
                                        for (Target& t : plain) {
                                            const float m = std::fmod(time, 4.5f);
                                            // Zero during the delay, then a rise to 1 over two
                                            // seconds. At m = 1.5 it is 0.5, which puts the target
                                            // at {50, 25}.
                                            const float s = m < 0.5f ? 0.0f : std::min((m - 0.5f) / 2.0f, 1.0f);
                                            t.set_position({100 * s, 50 * s});
                                            const float a = std::fmod(time, 2.0f);
                                            // Falls from 1 to 0 in the first second and climbs
                                            // back in the next: 0.75 at a = 0.25, and 0.5 at a =
                                            // 1.5.
                                            t.set_alpha(std::clamp(a < 1 ? 1 - a : a - 1, 0.0f, 1.0f));
                                            t.set_scale(1 + std::fmod(time, 3.0f) / 3.0f);
                                            // The factor is a quarter turn in radians, against the
                                            // 90 given to the controller. Two seconds into the
                                            // cycle the angle is about 0.785.
                                            t.set_angle(std::fmod(time, 4.0f) / 4.0f * 1.5707964f, {});
                                        }
                                    }});
}
BENCHMARK(BM_LuaControllersFrame)->Unit(benchmark::kMicrosecond);

// A game without dispatcher, layers or design mode.
struct BenchGame : kv::LuaScriptGame {
    // The hooks of this game return null, so the scripts run without the parts of a game around
    // them.
    std::shared_ptr<kv::LuaGameFace> lua_wrapper() override { return nullptr; }
    std::shared_ptr<kv::LuaActionListeners> listeners() override { return nullptr; }
    std::shared_ptr<kv::LuaRenderableOwner> renderables() override { return nullptr; }
    std::shared_ptr<kv::LuaDebugDrawing> add_debug_drawing(std::weak_ptr<kv::LuaScriptWrapperBase>) override
    {
        return nullptr;
    }
};

constexpr int global_scripts = 20;

// Starts the scripts through their holder, collects their Lua objects for the peer, and then
// compares one frame of each side. Both advance the same objects, so self.t grows from both.
void BM_GlobalScriptsFrame(benchmark::State& state)
{
    kv::create_lua_state();
    lua_State* L = kv::lua_state();
    kv::register_core_lua_bindings(L);
    // Comes after the core bindings and before the script text, whose class derives from
    // GlobalScript and needs that name to exist.
    kv::register_engine_lua_bindings();
    luaL_dostring(L, "class 'Clock' (GlobalScript)\n"
                     "function Clock:__init() GlobalScript.__init(self) self.t = 0 end\n"
                     "function Clock:on_update(dt) self.t = self.t + dt end\n");
    BenchGame game;
    kv::LuaGameScripts scripts(game);
    // Counting from 100 gives names of equal length, "clock100" to "clock119", which differ from
    // each other and sort in the order of starting.
    for (int i = 0; i < global_scripts; ++i)
        scripts.start_script("clock" + std::to_string(100 + i), "Clock");
    // One frame is run ahead of the comparison, so whatever the first frame does besides the plain
    // update is not timed.
    scripts.update(0.01f);
    std::vector<int> objects;
    for (const auto& [name, entry] : scripts.scripts()) {
        entry.script->push_lua_object(L);
        // Takes the object off the stack again and holds it by number, one entry per script.
        objects.push_back(luaL_ref(L, LUA_REGISTRYINDEX));
    }
    // The peer calls one method per collected object, so a short list would give it less work than
    // the constant promises.
    if (objects.size() != global_scripts) {
        state.SkipWithError("the global scripts were not made");
        return;
    }
    bench::run_against_peer(state, {[&] { scripts.update(0.01f); },
                                    [&] {
                                        for (const int object : objects) {
                                            // The same balanced sequence as for the single script:
                                            // object, method, self, time step, call, and a pop of
                                            // the object.
                                            lua_rawgeti(L, LUA_REGISTRYINDEX, object);
                                            lua_getfield(L, -1, "on_update");
                                            lua_pushvalue(L, -2);
                                            lua_pushnumber(L, 0.01);
                                            lua_pcall(L, 2, 0, 0);
                                            lua_pop(L, 1);
                                        }
                                    }});
    for (const int object : objects)
        luaL_unref(L, LUA_REGISTRYINDEX, object);
    // The holder is declared in this function and so is destroyed after the state is closed.
    // Clearing it here lets go of the scripts while their state still exists.
    scripts.clear();
    kv::close_lua_state();
}
BENCHMARK(BM_GlobalScriptsFrame)->Unit(benchmark::kMicrosecond);

} // namespace

// Expands to the program's main function, so it can stand in just one of the files linked into a
// program.
BENCHMARK_MAIN();
