#pragma once
// Tests script the group resource manager's idle state.

#include <functional>

namespace talvo::kiln_game::kv_engine::testing {

// Replaces the manager as the answer of resources_idle (empty: back to it);
// returns the one before.
std::function<bool()> set_resources_idle_probe(std::function<bool()> probe);

} // namespace talvo::kiln_game::kv_engine::testing
