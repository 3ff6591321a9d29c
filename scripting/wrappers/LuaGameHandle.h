#pragma once
// The game's Lua object ("Game") as the condition calls hand it to Lua.
// Free of Lua and luabind. Main thread only.

#include <memory>

#include "scripting/host/LuaConditionCall.h"

namespace talvo::kiln_game::kv_engine {

class LuaGameFace;

class LuaGameHandle : public LuaGameWrapperFace {
public:
    explicit LuaGameHandle(std::shared_ptr<LuaGameFace> game) : game_(std::move(game)) {}

    // Pushes the game as a "Game" object (nil without one).
    void push_lua_object(lua_State* state) const override;
    const std::shared_ptr<LuaGameFace>& game() const noexcept { return game_; }

private:
    std::shared_ptr<LuaGameFace> game_;
};

} // namespace talvo::kiln_game::kv_engine
