#pragma once
// The engine's twin of a script object: a Lua class derived from one of the
// engine's script classes gets its callbacks through the virtual operations
// here, each calling the Lua function of the same name. A failing callback
// shows the "Lua Error" box and is dropped; a failing on_update or
// on_debug_draw is not called again. The engine owns the twin and keeps its
// Lua half alive. Includes luabind: for binding sources and the script
// classes only. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

extern "C" {
#include <lua.h>
}
// The shared-pointer converter before anything of luabind is used.
#include <luabind/back_reference.hpp>
#include <luabind/error.hpp>
#include <luabind/object.hpp>
#include <luabind/std_shared_ptr_converter.hpp>
#include <luabind/wrapper_base.hpp>

namespace talvo::kiln_game {
class LuaIOStreamWrapper;
}

namespace talvo::kiln_game::kv_engine {

class LuaGraphicsWrapper;

class LuaScriptWrapperBase : public luabind::wrap_base {
public:
    LuaScriptWrapperBase();
    // Releases the Lua half; a Lua object still reachable from scripts is
    // cut off, so using it raises a Lua error.
    virtual ~LuaScriptWrapperBase();
    LuaScriptWrapperBase(const LuaScriptWrapperBase&) = delete;
    LuaScriptWrapperBase& operator=(const LuaScriptWrapperBase&) = delete;

    virtual void on_create();
    virtual void on_attach();
    virtual void on_detach();
    // Not called into Lua again once it failed.
    virtual void on_update(float dt);
    virtual void on_mouse_move();
    virtual void on_lb_down();
    virtual void on_lb_up();
    // The view is valid during this call only; not called again once failed.
    virtual void on_debug_draw(const std::shared_ptr<LuaGraphicsWrapper>& graphics);
    // "save" (or "load") when the Lua class defines it, else "serialize".
    // Errors propagate to the caller.
    virtual void save(const std::shared_ptr<LuaIOStreamWrapper>& stream);
    virtual void load(const std::shared_ptr<LuaIOStreamWrapper>& stream);

    // Calls the Lua member "serialize" with the stream.
    void serialize(const std::shared_ptr<LuaIOStreamWrapper>& stream);

    // Whether the Lua class has its own implementation of the name.
    bool have_lua_function_implementation(const std::string& name) const;
    // Whether the wrapper has a Lua half (made by a Lua constructor).
    bool has_lua_object() const;
    // Pushes the Lua half (nil when there is none).
    void push_lua_object(lua_State* state) const;

    bool update_failed() const { return update_failed_; }
    bool debug_draw_failed() const { return debug_draw_failed_; }

protected:
    // Calls the Lua function of the name with the arguments; exceptions are
    // dropped (the "Lua Error" box has shown a Lua error). False on failure.
    template <class... Args>
    bool call_lua(const char* name, const Args&... args) noexcept;
    // Calls the Lua function of the name; luabind::error after the "Lua
    // Error" box when it raises. The call is made as the proxy goes: the
    // proxy of a void call could not let the error out.
    template <class... Args>
    void invoke_lua(const char* name, const Args&... args) const
    {
        static_cast<void>(call<luabind::object>(name, args...));
    }
    // Lua's boolean answer of the function of the name; the fallback when
    // the call fails or the answer is no boolean.
    template <class... Args>
    bool ask_lua(const char* name, bool fallback, const Args&... args) noexcept;

private:
    friend void hold_lua_self(LuaScriptWrapperBase* wrapper);
    friend void release_lua_script_objects(lua_State* state);

    // Cuts the Lua half off and drops every reference into Lua.
    void release_lua_half();
    // Cuts the Lua half off and drops the engine's own reference to it.
    void drop_strong_self();

    lua_State* lua_state() const;

    lua_State* strong_state_ = nullptr;
    int strong_self_ = -2; // Lua's no-reference value
    bool update_failed_ = false;
    bool debug_draw_failed_ = false;
};

// Keeps the wrapper's Lua half alive through a registry reference (the one
// held before is released). Nothing for a null pointer.
void hold_lua_self(LuaScriptWrapperBase* wrapper);

// Cuts every wrapper the engine holds off its Lua half in the state and
// drops their references into it; the host calls it before it closes the
// state, so wrappers destroyed later touch no closed state.
void release_lua_script_objects(lua_State* state);

// Turns the value at the index into the caller's wrapper type, taking it
// over from Lua (see adopt_lua_object). Throws when it is not one.
using LuaScriptAdopter = std::function<LuaScriptWrapperBase*(lua_State* state, int index)>;

// Makes a script object from a Lua class name through the generated global
// function prefix + class name (compiled once per class and caller set).
// A class name that is no plain Lua identifier is refused and logged. Null
// when the object cannot be made (the "Lua Error" box has shown a Lua
// error).
LuaScriptWrapperBase* create_lua_object_by_class(const std::string& prefix, const std::string& class_name,
                                                 std::set<std::string>& prepared, const LuaScriptAdopter& adopter);

// Whether the text is a Lua name (letters, digits, underscores, not a
// keyword, not starting with a digit).
bool is_lua_identifier(const std::string& text);

template <class... Args>
bool LuaScriptWrapperBase::call_lua(const char* name, const Args&... args) noexcept
{
    lua_State* state = lua_state();
    if (!state)
        return false;
    const int top = lua_gettop(state);
    bool called = false;
    try {
        invoke_lua(name, args...);
        called = true;
    } catch (...) {
    }
    lua_settop(state, top);
    return called;
}

template <class... Args>
bool LuaScriptWrapperBase::ask_lua(const char* name, bool fallback, const Args&... args) noexcept
{
    lua_State* state = lua_state();
    if (!state)
        return fallback;
    const int top = lua_gettop(state);
    bool answer = fallback;
    try {
        const luabind::object result = call<luabind::object>(name, args...);
        if (luabind::type(result) == LUA_TBOOLEAN)
            answer = luabind::object_cast<bool>(result);
    } catch (...) {
    }
    lua_settop(state, top);
    return answer;
}

} // namespace talvo::kiln_game::kv_engine
