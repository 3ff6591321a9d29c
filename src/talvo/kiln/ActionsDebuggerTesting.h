#pragma once

// Test access to the actions debugger's holder: forgetting that the first
// call was made, so that the next instance() tries again.

namespace talvo::kiln_game::kv_engine::actions_debugger_testing {

// Destroys a held debugger and forgets the first call.
void reset();

}  // namespace talvo::kiln_game::kv_engine::actions_debugger_testing
