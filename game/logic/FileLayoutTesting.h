#pragma once
// Test access to the file layout: forgetting the built constants and the
// scenes' folders, so the next call builds them again from the current
// folders, language and scenario. References handed out before are invalid.

namespace talvo::kiln_game::kv_engine::file_layout_testing {

void reset();

} // namespace talvo::kiln_game::kv_engine::file_layout_testing
