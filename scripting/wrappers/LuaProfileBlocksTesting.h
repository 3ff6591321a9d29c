#pragma once
// Test access to the scene scripts' profile blocks.

#include <cstddef>
#include <string>
#include <vector>

namespace talvo::kiln_game::kv_engine::lua_profile_testing {

// The open blocks of a name.
std::size_t open_blocks(const std::string& name);
// The names that have a stack, in the map's order.
std::vector<std::string> stack_names();
// Drops the switch and the stacks (closing open blocks), so that the next
// use makes and registers a new switch.
void reset();

} // namespace talvo::kiln_game::kv_engine::lua_profile_testing
