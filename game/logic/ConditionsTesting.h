#pragma once
// Test access to the conditions and the list queries: the draws of the
// "random" condition, the record of property manager ids already reported,
// and the process-wide set of interface modes.

#include <cstdint>
#include <functional>

namespace talvo::kiln_game::kv_engine::conditions_testing {

using RandomSource = std::function<std::int32_t()>;

// Replaces Kiln::NextRandomInt as the source of draws (empty: back to it);
// returns the source before.
RandomSource set_random_source(RandomSource source);
// Forgets which property manager ids were reported missing.
void forget_reported_managers();
// Empties the set of enabled interface modes, so that the next question
// reads the key again.
void reset_interface_modes();

} // namespace talvo::kiln_game::kv_engine::conditions_testing
