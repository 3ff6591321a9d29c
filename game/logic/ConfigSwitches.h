#pragma once
// The developer switches of the configuration (attributes of its "debug"
// node). Each is a configuration value object of the application store,
// loaded with the configuration at start-up; the first read of a switch
// synchronises it with the input recording (stored while recording, taken
// from the recording during a playback), so a replay runs with the values
// it was recorded with.

#include <string>

namespace talvo::kiln_game::kv_engine {

bool cheat_enabled();          // debug/@cheat_enabled, false
bool design_mode();            // debug/@design_mode, false
bool pause_on_lost_focus();    // debug/@pause_on_lost_focus, true
bool collect_whole_group();    // debug/@collect_whole_group, false
bool show_all_diary_records(); // debug/@show_all_diary_records, false
bool unlimit_hint();           // debug/@unlimit_hint, false
bool show_logo();              // debug/@show_logo, true
bool fast_start();             // debug/@fast_start, false
std::string start_level();     // debug/@start_level, empty
// debug/@always_blink, false; read once when the configuration loads, not
// synchronised with recordings.
bool always_blink();

// Makes the switches' value objects and registers them with the
// application store; the start-up calls it before the configuration
// loads. Calling it again does nothing.
void register_config_switches();

} // namespace talvo::kiln_game::kv_engine
