#pragma once
// Test access to the creation hook of mini-game kinds, which the program
// itself never sets.

#include <functional>
#include <memory>
#include <string>

#include "game/logic/BaseObjects.h"

namespace talvo::kiln_game::kv_engine::mini_game_testing {

using CreationHook =
    std::function<std::shared_ptr<logic::BaseSceneObject>(const std::string& kind, const std::string& name)>;

// Installs the hook (empty: none); returns the hook before.
CreationHook set_creation_hook(CreationHook hook);

} // namespace talvo::kiln_game::kv_engine::mini_game_testing
