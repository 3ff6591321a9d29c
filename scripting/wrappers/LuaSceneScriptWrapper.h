#pragma once
// The engine's side of a scene script's Lua object (Lua class "Script"):
// it keeps the object alive in the Lua registry and answers whether the
// script's class overrides a function of its engine-bound base. Attaching
// to a scene, its listeners and saving through the script come with the
// engine's script objects.

#include <string>

struct lua_State;

namespace talvo::kiln_game::kv_engine {

class LuaSceneScriptWrapper {
public:
    // Wraps the value at the stack index of the state.
    LuaSceneScriptWrapper(lua_State* state, int index);
    ~LuaSceneScriptWrapper();
    LuaSceneScriptWrapper(const LuaSceneScriptWrapper&) = delete;
    LuaSceneScriptWrapper& operator=(const LuaSceneScriptWrapper&) = delete;

    lua_State* lua_state() const noexcept { return state_; }
    // Pushes the script object.
    void push_object() const;

    // Whether the name, looked up without metamethods in the member table of
    // the object's Lua class, is something else than a function bound from
    // the engine: a function written in Lua (or any other value) overrides
    // the engine's one. A name the class lacks, and an object that is no
    // class instance, have no implementation. The stack is left as found.
    bool have_lua_function_implementation(const std::string& name) const;

private:
    lua_State* state_;
    int reference_;
};

} // namespace talvo::kiln_game::kv_engine
