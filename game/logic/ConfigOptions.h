#pragma once
// The player's options in the user configuration store, each one value
// object that supplies its key's default. The accessors read and write the
// store at every call (a missing key reads as false or 0; a text that is no
// number, as a hand-edited file may hold, reads as the option's default with
// a warning in the log).

namespace talvo::kiln_game::kv_engine {

bool full_screen_option();      // options/@full_screen, true
bool wide_screen_option();      // options/@wide_screen, from the screen's shape
bool custom_cursor_option();    // options/@custom_cursor, true
unsigned sfx_volume_option();   // options/@sfx_volume, 75 (percent)
unsigned music_volume_option(); // options/@music_volume, 50 (percent)

void set_full_screen_option(bool on);
void set_wide_screen_option(bool on);
void set_custom_cursor_option(bool on);
// Volumes above 100 are stored as 100.
void set_sfx_volume_option(unsigned percent);
void set_music_volume_option(unsigned percent);

// Replaces the default of options/@sfx_volume (at most 100) before the
// configuration loads.
void set_sfx_volume_default(unsigned percent);

// Makes the option values and registers them with the user store. The
// wide-screen default is measured now: true when the primary screen is
// closer to 5:3 than to 4:3. Calling it again does nothing.
void register_config_options();

// Every configuration value of the program's vocabulary that this layer
// and the ones below it hold: the application layer's values, the
// developer switches and the options, in that order. The program calls it
// once at its start, after the video system started (the wide-screen
// default asks for the screen) and before the configuration loads.
void register_config_values();

namespace config_options_testing {
// Drops the option values, so that the next use makes and measures new
// ones.
void reset();
} // namespace config_options_testing

} // namespace talvo::kiln_game::kv_engine
