/*
 * Joins a C++ script wrapper to its Lua half, forwards callbacks into Lua and takes the two apart
 * again. create_lua_object_by_class calls a small generated function, lets the adopter take over
 * the result and has hold_lua_self store a registry reference and enter the wrapper in
 * held_wrappers. release_lua_script_objects walks that set before a state closes, and a wrapper
 * leaves it when destroyed. Callbacks go through call_lua, which drops errors; save, load and
 * serialize use invoke_lua, which lets them out.
 */
#include "scripting/wrappers/LuaScriptWrapperBase.h"

#include <algorithm>
#include <array>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "scripting/bindings/LuaGraphicsWrapper.h"
#include "scripting/bindings/LuaViews.h"
#include "scripting/host/LuaHost.h"
#include "scripting/wrappers/LuaInstances.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Restores the stack height when the scope ends, errors included.
class StackTop {
public:
    explicit StackTop(lua_State* state) : state_(state), top_(lua_gettop(state)) {}
    ~StackTop() { lua_settop(state_, top_); }
    StackTop(const StackTop&) = delete;
    StackTop& operator=(const StackTop&) = delete;

private:
    lua_State* state_;
    int top_;
};

// The wrappers that keep their Lua half alive, released when their state
// closes.
std::set<LuaScriptWrapperBase*>& held_wrappers()
{
    static auto* held = new std::set<LuaScriptWrapperBase*>; // wrappers may go after exit's destructors
    return *held;
}

} // namespace

LuaScriptWrapperBase::LuaScriptWrapperBase() = default;

LuaScriptWrapperBase::~LuaScriptWrapperBase()
{
    // The set holds raw pointers, so a destroyed wrapper must not stay in it for
    // release_lua_script_objects to visit.
    held_wrappers().erase(this);
    drop_strong_self();
}

// The wrapper itself lives on; with strong_state_ null afterwards, drop_strong_self makes no Lua
// call when the destructor runs later.
void LuaScriptWrapperBase::release_lua_half()
{
    drop_strong_self();
    release_wrapper_references(*this);
}

void LuaScriptWrapperBase::drop_strong_self()
{
    if (strong_self_ != LUA_NOREF && strong_state_) {
        // The object is fetched and orphaned while the registry still holds it; the reference is
        // given back last.
        lua_rawgeti(strong_state_, LUA_REGISTRYINDEX, strong_self_);
        orphan_lua_instance(strong_state_, -1);
        lua_pop(strong_state_, 1);
        luaL_unref(strong_state_, LUA_REGISTRYINDEX, strong_self_);
    }
    // Resetting both fields makes a second call do nothing.
    strong_self_ = LUA_NOREF;
    strong_state_ = nullptr;
}

void release_lua_script_objects(lua_State* state)
{
    std::set<LuaScriptWrapperBase*>& held = held_wrappers();
    for (auto it = held.begin(); it != held.end();) {
        LuaScriptWrapperBase* wrapper = *it;
        // Wrappers held in another state keep their entry and their Lua half.
        if (wrapper->strong_state_ != state) {
            ++it;
            continue;
        }
        wrapper->release_lua_half();
        // The iterator to the erased element is no longer valid, so the walk goes on from the one
        // erase returns.
        it = held.erase(it);
    }
}

lua_State* LuaScriptWrapperBase::lua_state() const { return wrapper_lua_state(*this); }

bool LuaScriptWrapperBase::has_lua_object() const { return lua_state() != nullptr; }

void LuaScriptWrapperBase::push_lua_object(lua_State* state) const
{
    // Callers pop one value, so a wrapper without a Lua half pushes nil rather than nothing.
    if (lua_state())
        push_wrapper_object(*this, state);
    else
        lua_pushnil(state);
}

bool LuaScriptWrapperBase::have_lua_function_implementation(const std::string& name) const
{
    lua_State* state = lua_state();
    if (!state)
        return false;
    push_lua_object(state);
    const bool implemented = lua_class_implements(state, -1, name);
    lua_pop(state, 1);
    return implemented;
}

void LuaScriptWrapperBase::on_create()
{
    ProfileBlock block("LuaScriptWrapperBase::on_create");
    // The result is ignored here and in the other callbacks that have no failure flag, so one that
    // failed is tried again at its next event.
    call_lua("on_create");
}

void LuaScriptWrapperBase::on_attach()
{
    ProfileBlock block("LuaScriptWrapperBase::on_attach");
    call_lua("on_attach");
}

void LuaScriptWrapperBase::on_detach()
{
    ProfileBlock block("LuaScriptWrapperBase::on_detach");
    call_lua("on_detach");
}

void LuaScriptWrapperBase::on_update(float dt)
{
    ProfileBlock block("LuaScriptWrapperBase::on_update");
    // The flag is tested first, so Lua is not entered after a failure. call_lua also answers false
    // without a Lua half, which sets the flag too.
    if (!update_failed_ && !call_lua("on_update", dt))
        update_failed_ = true;
}

void LuaScriptWrapperBase::on_mouse_move()
{
    ProfileBlock block("LuaScriptWrapperBase::on_mouse_move");
    call_lua("on_mouse_move");
}

void LuaScriptWrapperBase::on_lb_down()
{
    ProfileBlock block("LuaScriptWrapperBase::on_lb_down");
    call_lua("on_lb_down");
}

void LuaScriptWrapperBase::on_lb_up()
{
    ProfileBlock block("LuaScriptWrapperBase::on_lb_up");
    call_lua("on_lb_up");
}

void LuaScriptWrapperBase::on_debug_draw(const std::shared_ptr<LuaGraphicsWrapper>& graphics)
{
    if (!debug_draw_failed_ && !call_lua("on_debug_draw", graphics))
        debug_draw_failed_ = true;
}

void LuaScriptWrapperBase::save(const std::shared_ptr<LuaIOStreamWrapper>& stream)
{
    lua_State* state = lua_state();
    // A silent return would leave the script's data out of the record without the caller knowing.
    if (!state)
        throw std::runtime_error("Script object without a Lua object cannot be saved");
    // invoke_lua may throw; the destructor then still puts the stack height back.
    StackTop top(state);
    invoke_lua(have_lua_function_implementation("save") ? "save" : "serialize", stream);
}

void LuaScriptWrapperBase::load(const std::shared_ptr<LuaIOStreamWrapper>& stream)
{
    lua_State* state = lua_state();
    if (!state)
        throw std::runtime_error("Script object without a Lua object cannot be loaded");
    StackTop top(state);
    invoke_lua(have_lua_function_implementation("load") ? "load" : "serialize", stream);
}

void LuaScriptWrapperBase::serialize(const std::shared_ptr<LuaIOStreamWrapper>& stream)
{
    lua_State* state = lua_state();
    if (!state)
        throw std::runtime_error("Script object without a Lua object cannot be serialized");
    StackTop top(state);
    invoke_lua("serialize", stream);
}

void hold_lua_self(LuaScriptWrapperBase* wrapper)
{
    if (!wrapper)
        return;
    lua_State* state = wrapper->lua_state();
    if (!state)
        return;
    wrapper->push_lua_object(state);
    // luaL_ref pops the object just pushed, so the stack is level again.
    const int reference = luaL_ref(state, LUA_REGISTRYINDEX);
    // The new reference is taken before the old one is given back, so an object held by both is
    // never without one in between.
    if (wrapper->strong_self_ != LUA_NOREF && wrapper->strong_state_)
        luaL_unref(wrapper->strong_state_, LUA_REGISTRYINDEX, wrapper->strong_self_);
    wrapper->strong_state_ = state;
    wrapper->strong_self_ = reference;
    held_wrappers().insert(wrapper);
}

// Compares ASCII ranges directly, so the locale plays no part. "Door_2" passes, "2Door" fails on
// its first character, "my-door" fails on the hyphen, and "end" passes the loop but is refused as
// a keyword.
bool is_lua_identifier(const std::string& text)
{
    static constexpr std::array<const char*, 21> keywords = {
        "and",   "break", "do",  "else", "elseif", "end",    "false", "for",  "function", "if",   "in",
        "local", "nil",   "not", "or",   "repeat", "return", "then",  "true", "until",    "while"};
    if (text.empty() || (text[0] >= '0' && text[0] <= '9'))
        return false;
    for (const char c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_')
            return false;
    }
    return std::none_of(keywords.begin(), keywords.end(), [&](const char* word) { return text == word; });
}

LuaScriptWrapperBase* create_lua_object_by_class(const std::string& prefix, const std::string& class_name,
                                                 std::set<std::string>& prepared, const LuaScriptAdopter& adopter)
{
    // The name is pasted into Lua source and into a global's name below, so anything but a plain
    // identifier has to stop here.
    if (!is_lua_identifier(class_name)) {
        log_error.write("Script class name is no Lua name, no script is made: ") << class_name << '\n';
        return nullptr;
    }
    lua_State* state = kv_engine::lua_state();
    if (!state)
        return nullptr;
    const std::string function = prefix + class_name;
    StackTop top(state);
    // A class is compiled once; a state that lost the function (a new state,
    // a script that cleared it) gets it again.
    lua_getglobal(state, function.c_str());
    const bool defined = lua_isfunction(state, -1);
    lua_pop(state, 1);
    // insert is evaluated first, so the name is recorded in every case; a class new to this set is
    // compiled even if the function already exists.
    if (prepared.insert(class_name).second || !defined) {
        const int base = lua_gettop(state);
        // For the prefix "make_" and the class "Door" this defines make_Door(), whose body is
        // "return Door()".
        const std::string code = "function " + function + "()\nreturn " + class_name + "()\nend";
        if (luaL_loadstring(state, code.c_str()) == 0)
            lua_pcall(state, 0, 0, 0);
        // Drops the message a failed load or run leaves behind. Nothing is shown here; if the
        // function is missing afterwards, the call below fails with the message box handler in
        // place.
        lua_settop(state, base);
    }
    // The handler goes on the stack before the function, because lua_pcall takes its index and
    // removes the function above it.
    lua_pushcfunction(state, &lua_error_message_box);
    const int handler = lua_gettop(state);
    lua_getglobal(state, function.c_str());
    if (lua_pcall(state, 0, 1, handler) != 0)
        return nullptr;
    LuaScriptWrapperBase* wrapper = nullptr;
    // An exception from the adopter, such as a failed cast, becomes a null result, which
    // hold_lua_self ignores.
    try {
        wrapper = adopter(state, -1);
    } catch (...) {
        wrapper = nullptr;
    }
    // The reference is taken while the object is still on the stack; StackTop drops that slot on
    // return, and the registry then keeps the Lua half from being collected.
    hold_lua_self(wrapper);
    return wrapper;
}

} // namespace talvo::kiln_game::kv_engine
