#pragma once
// Texts that several units use as keys, one definition each for the whole
// program. They are compile-time constants: nothing builds them at start-up
// and any thread may read them.

namespace tables {

// Ids of the two property managers: the common one (the application's shared
// property file) and the one of the current language.
inline constexpr char common_property_manager_id[] = "common_property_manager_id";
inline constexpr char lang_property_manager_id[] = "lang_property_manager_id";

// Value-type names that typed property reads record in the property view.
inline constexpr char property_view_string[] = "string";
inline constexpr char property_view_bool[] = "bool";
inline constexpr char property_view_integer[] = "integer";
inline constexpr char property_view_float[] = "float";
inline constexpr char property_view_color[] = "color";
inline constexpr char property_view_position[] = "position";

// The ordinary cursor.
inline constexpr char normal_cursor[] = "normal";
// The global mark set while the hint runs.
inline constexpr char in_hint_mark[] = "in_hint";
// The tutorial step shown on the first hint into a container.
inline constexpr char tutorial_container_hint[] = "tutorial_container_hint";
// The description file of a resource folder.
inline constexpr char resource_folder_description[] = "common.xml";
// The scenario's node in the scenario file.
inline constexpr char scenario_root[] = "root/kv_engine/scenario";
// The property root of the main menu screen.
inline constexpr char main_menu_root[] = "root/gui/main_menu";
// The blink type of the random blinks; an object of any other type blinks
// for good.
inline constexpr char small_blink_type[] = "small";
// The scene's running-event name while a container plays its opening effect.
inline constexpr char container_opening_event[] = "container_opening_event";
// The prefix of the hint animations that mark a way out of the scene.
inline constexpr char exit_hint_prefix[] = "game/exit_hint_";
// The property roots of the menu screens.
inline constexpr char options_root[] = "root/gui/options";
inline constexpr char new_or_continue_game_root[] = "root/gui/new_or_continue_game";
inline constexpr char select_player_root[] = "root/gui/select_player";
inline constexpr char new_player_root[] = "root/gui/new_player";
inline constexpr char game_menu_root[] = "root/gui/game_menu";
// The property node of the scene dialog's skip-page cursor.
inline constexpr char skip_page_cursor_root[] = "root/gui/dialog/skip_page_cursor";
// The dialog editor's menu entries for page nodes.
inline constexpr char insert_page_entry[] = "Insert Page";
inline constexpr char delete_page_entry[] = "Delete Page";

} // namespace tables
