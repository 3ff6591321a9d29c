#pragma once
// The scene scripts' profile blocks ("begin_profile_block" and
// "end_profile_block" of the Lua class "Script"): blocks of the profiler
// opened and closed by name, kept in one stack per name, while the switch
// "debug/@lua_profile" of the application configuration is on. Main thread
// only, where Lua runs.

#include <string>

namespace talvo::kiln_game::kv_engine {

// Makes the switch and registers it with the application store; the
// start-up calls it before the configuration loads, so a missing key gets
// its default "false". Later calls do nothing.
void register_lua_profile_switch();
// The switch's value since the configuration was loaded: true for the texts
// "true" and "1" only.
bool lua_profile_enabled();

// Opens a block of the name on top of the name's stack; nothing while the
// switch is off.
void begin_profile_block(const std::string& name);
// Closes the top block of the name's stack; nothing while the switch is
// off, or when the name has no open block.
void end_profile_block(const std::string& name);
// Closes every block still open, last opened first within each name; the
// host calls it when it closes the Lua state.
void close_profile_blocks();

} // namespace talvo::kiln_game::kv_engine
