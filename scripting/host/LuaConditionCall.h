#pragma once
// Calling a global Lua function as a condition of an action: one argument,
// the game's Lua wrapper, and a boolean answer. A script that fails, or
// answers with something else than a boolean, gives no answer: its error is
// shown in the "Lua Error" box and handed back, so content can never end
// the game through a condition. Main thread only.

#include <string>

struct lua_State;

namespace talvo::kiln_game::kv_engine {

// The game's Lua wrapper (a registered Lua class) as the call needs it.
class LuaGameWrapperFace {
public:
    virtual ~LuaGameWrapperFace() = default;
    // Pushes the wrapper's Lua object: one value.
    virtual void push_lua_object(lua_State* state) const = 0;
};

struct LuaConditionAnswer {
    bool holds = false;
    // Empty when the function answered with a boolean; then holds is it.
    std::string error;
};

// Calls the global function of the name of the host's state with the
// wrapper (nil when null). A missing state or function, an error raised on
// the way (the lookup, the wrapper's push, the function), or a result that
// is not a boolean gives holds false and the error, after the "Lua Error"
// box has shown it. The stack is left as found.
LuaConditionAnswer call_lua_condition(const std::string& name, const LuaGameWrapperFace* game_wrapper);

} // namespace talvo::kiln_game::kv_engine
