#pragma once
// Test access to the draws of the interface helpers.

#include <cstdint>
#include <functional>

namespace talvo::kiln_game::kv_engine::interface_testing {

using RandomSource = std::function<std::int32_t()>;

// Replaces Kiln::NextRandomInt as the source of the helpers' draws (empty:
// back to it); returns the source before.
RandomSource set_random_source(RandomSource source);

} // namespace talvo::kiln_game::kv_engine::interface_testing
