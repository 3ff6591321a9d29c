#pragma once

// The application store's keys that the application layer and the
// program's start-up read, each one value object with its default. They are
// made and registered in one explicit step before the configuration loads
// (register_app_config_values, from the program's start); reading a value
// before that makes and registers them as well.
//
// Demo-synced values (app/@dt, app/@dt_fixed, app/@mouse_hover_time,
// app/@survey_mode) are stored in an input recording at their first read
// and taken from it during a playback; the others are read once when the
// configuration loads.

namespace talvo::kiln {

void register_app_config_values();

// app/@dt: the update step in seconds, 0.032.
float app_dt();
// app/@dt_fixed: fixed update steps of app/@dt, false.
bool app_dt_fixed();
// app/@allow_sleep: sleep for the rest of a frame, true.
bool allow_sleep();
// app/@use_visual_property_holders: the visual holders editor, false.
bool use_visual_property_holders();
// app/@save_window_pos: keep the window position, false.
bool save_window_pos_enabled();
// app/@mouse_hover_time: milliseconds, -1 for the system's time.
int mouse_hover_time();
// app/@survey_mode: false.
bool survey_mode();
// app/@check_for_patches: the statistics sender, true.
bool check_for_patches();
// app/@grm_create: the group resource manager keeps its state in the data
// folder, false.
bool grm_create();
// debug/@load_all_property_levels: false.
bool load_all_property_levels();
// debug/@create_path_in_language_xml: false.
bool create_path_in_language_xml();
// debug/@saved_game_mailer: false.
bool saved_game_mailer();
// debug/@can_edit_text: false.
bool can_edit_text();

// Replace a default before the configuration loads; the new default is
// what a missing key receives.
void set_dt_default(float seconds);
void set_dt_fixed_default(bool fixed);
void set_allow_sleep_default(bool allow);

// Whether the primary screen's width / height is strictly closer to first
// than to second (single precision throughout; equal distances give
// false).
bool screen_ratio_closer_to(float first, float second);
// The same rule for a given size.
bool size_ratio_closer_to(int width, int height, float first, float second);

namespace app_config_values_testing {
// Drops the value objects, so that the next use makes new ones.
void reset();
}  // namespace app_config_values_testing

}  // namespace talvo::kiln
