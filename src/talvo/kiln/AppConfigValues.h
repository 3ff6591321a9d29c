#pragma once

// The application keys of the configuration that the application object
// and the screen system read. Each is a value object of the application
// store, made and registered on the first use of any of these functions;
// the configuration's load then gives a missing key its default.

namespace talvo::kiln {

// "app/@dt": the update step in seconds (0.032), demo-synced.
float app_dt();
// "app/@dt_fixed": fixed steps of app/@dt instead of one update per frame
// with the measured time (false), demo-synced.
bool app_dt_fixed();
// "app/@allow_sleep": the main loop may sleep until the next step (true).
bool allow_sleep();
// "app/@use_visual_property_holders": the visual holders editor is
// published (false).
bool use_visual_property_holders();
// "app/@save_window_pos": the window position is kept while the property
// window is shown (false).
bool save_window_pos_enabled();
// "app/@mouse_hover_time": milliseconds of rest before a hover; -1 the
// system's default (-1), demo-synced.
int mouse_hover_time();
// "app/@grm_create": the group resource manager keeps its state in the
// data folder (false).
bool grm_create();

// New defaults, before the configuration loads.
void set_dt_default(float seconds);
void set_dt_fixed_default(bool fixed);
void set_allow_sleep_default(bool allow);

// Makes and registers the value objects (once).
void register_app_config_values();

}  // namespace talvo::kiln
