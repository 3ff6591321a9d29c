#pragma once
// Test access to the switches: dropping the value objects, so that the next
// read makes and registers new ones that have not met the recording yet.

namespace talvo::kiln_game::kv_engine::config_switches_testing {

void reset();

} // namespace talvo::kiln_game::kv_engine::config_switches_testing
