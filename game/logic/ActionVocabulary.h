/*
 * Gives senders and listeners of actions one shared constant per action name. A sender puts the
 * constant into a record from game/logic/Actions.h and dispatches it; the listener uses the key to
 * decide which record type it was handed. Some records set their key themselves, while others take
 * it as an argument because several actions share their layout. Being inline constexpr, each
 * constant is a single object for the whole program and has its value before any dynamic
 * initialisation, so static constructors may use it.
 */
#pragma once
// The action vocabulary's keys, one constant per name for the whole program.
// Their ids are fixed when the program is built (the registry interns the
// vocabulary first), so no unit builds a key at start-up and the constants
// equal every key made later from the same text.

#include "game/logic/ActionKey.h"

namespace talvo::kiln_game::actions {

// The application's names.
inline constexpr logic::ActionKey attach_game = logic::ActionKey::vocabulary("attach_game");
// BaseGameSession::detach_game sends this in an ObjectAction holding the game. It goes out after
// the game's objects have had their detach hooks but before the session pointer is cleared, so a
// listener can still reach the session through the game.
inline constexpr logic::ActionKey detach_game = logic::ActionKey::vocabulary("detach_game");
// Shares InputHandlerAction with detach_input_handler, so the key is the only thing that tells the
// two requests apart. The record holds a plain pointer and does not keep the handler alive.
inline constexpr logic::ActionKey attach_input_handler = logic::ActionKey::vocabulary("attach_input_handler");
inline constexpr logic::ActionKey detach_input_handler = logic::ActionKey::vocabulary("detach_input_handler");
// SetCursorAction fills in this key itself, so a sender cannot pair the cursor name with another
// action.
inline constexpr logic::ActionKey set_cursor = logic::ActionKey::vocabulary("set_cursor");
inline constexpr logic::ActionKey save_game = logic::ActionKey::vocabulary("save_game");
inline constexpr logic::ActionKey load_game = logic::ActionKey::vocabulary("load_game");
// The payload of this action is a packet, for which payload_record returns null instead of a
// record type. Code that looks up a record type by payload must handle that null.
inline constexpr logic::ActionKey custom_action = logic::ActionKey::vocabulary("custom_action");
// The record shares ownership of the renderable, so a listener can copy the pointer to keep it
// after the dispatch. AddRenderableAction is declared in talvo::kiln_game, not in the logic
// namespace with the other records.
inline constexpr logic::ActionKey add_renderable = logic::ActionKey::vocabulary("add_renderable");
// Unlike add_renderable, the record carries a plain pointer, so the sender's side must keep the
// control alive for as long as a listener uses it.
inline constexpr logic::ActionKey attach_control = logic::ActionKey::vocabulary("attach_control");
inline constexpr logic::ActionKey make_app_window = logic::ActionKey::vocabulary("make_app_window");
inline constexpr logic::ActionKey app_lost_focus = logic::ActionKey::vocabulary("app_lost_focus");
inline constexpr logic::ActionKey app_got_focus = logic::ActionKey::vocabulary("app_got_focus");
inline constexpr logic::ActionKey survey_screen_pushing = logic::ActionKey::vocabulary("survey_screen_pushing");
// Write it qualified, as actions::pause: POSIX has a global function of the same name, and a
// using-directive for this namespace can make the bare name ambiguous.
inline constexpr logic::ActionKey pause = logic::ActionKey::vocabulary("pause");
inline constexpr logic::ActionKey resume = logic::ActionKey::vocabulary("resume");

// The engine's names.
inline constexpr logic::ActionKey restart_current_scene = logic::ActionKey::vocabulary("restart_current_scene");
inline constexpr logic::ActionKey cheat_start_next_scene = logic::ActionKey::vocabulary("cheat_start_next_scene");
inline constexpr logic::ActionKey user_defined = logic::ActionKey::vocabulary("user_defined");
inline constexpr logic::ActionKey create_input_mask = logic::ActionKey::vocabulary("create_input_mask");
inline constexpr logic::ActionKey attach_scene = logic::ActionKey::vocabulary("attach_scene");
inline constexpr logic::ActionKey detach_scene = logic::ActionKey::vocabulary("detach_scene");
inline constexpr logic::ActionKey game_button_open = logic::ActionKey::vocabulary("game_button_open");
// The text inside the quotes is what makes the key, so its spelling is part of its identity.
// Changing it here alone would stop the constant from matching keys made elsewhere from the old
// text.
inline constexpr logic::ActionKey skipable_block_skipped = logic::ActionKey::vocabulary("skipable_block_skipped");
inline constexpr logic::ActionKey lb_down = logic::ActionKey::vocabulary("lb_down");
inline constexpr logic::ActionKey click_material_object = logic::ActionKey::vocabulary("click_material_object");
inline constexpr logic::ActionKey click_takeable_object = logic::ActionKey::vocabulary("click_takeable_object");
inline constexpr logic::ActionKey click_inventory_item = logic::ActionKey::vocabulary("click_inventory_item");
// UseItemAction sets this key and carries two objects. The target may be empty, so a listener
// tests it before use.
inline constexpr logic::ActionKey use_inventory_item = logic::ActionKey::vocabulary("use_inventory_item");
inline constexpr logic::ActionKey find_camera_mode_click_material_object =
    logic::ActionKey::vocabulary("find_camera_mode_click_material_object");
inline constexpr logic::ActionKey take_object = logic::ActionKey::vocabulary("take_object");
inline constexpr logic::ActionKey take_object_by_name = logic::ActionKey::vocabulary("take_object_by_name");
inline constexpr logic::ActionKey take_object_by_type = logic::ActionKey::vocabulary("take_object_by_type");
inline constexpr logic::ActionKey take_object_by_contour = logic::ActionKey::vocabulary("take_object_by_contour");
inline constexpr logic::ActionKey take_inventory_item = logic::ActionKey::vocabulary("take_inventory_item");
// As with skipable_block_skipped, the unusual spelling has to stay the same in the constant's text
// and wherever else the key is made from text.
inline constexpr logic::ActionKey necessary_objects_by_name_taked =
    logic::ActionKey::vocabulary("necessary_objects_by_name_taked");
inline constexpr logic::ActionKey necessary_objects_by_type_taked =
    logic::ActionKey::vocabulary("necessary_objects_by_type_taked");
inline constexpr logic::ActionKey necessary_objects_by_contour_taked =
    logic::ActionKey::vocabulary("necessary_objects_by_contour_taked");
inline constexpr logic::ActionKey scene_complete = logic::ActionKey::vocabulary("scene_complete");
// ScenarioCompleteAction holds shared pointers to the user and the game, so both stay alive during
// the dispatch even if a listener makes the session drop them.
inline constexpr logic::ActionKey scenario_complete = logic::ActionKey::vocabulary("scenario_complete");
inline constexpr logic::ActionKey survey = logic::ActionKey::vocabulary("survey");
inline constexpr logic::ActionKey take_item_from_inventory = logic::ActionKey::vocabulary("take_item_from_inventory");
inline constexpr logic::ActionKey start_resources_loading = logic::ActionKey::vocabulary("start_resources_loading");
inline constexpr logic::ActionKey resources_loaded = logic::ActionKey::vocabulary("resources_loaded");
inline constexpr logic::ActionKey draw_deep_level_map = logic::ActionKey::vocabulary("draw_deep_level_map");
inline constexpr logic::ActionKey draw_input_masks = logic::ActionKey::vocabulary("draw_input_masks");
inline constexpr logic::ActionKey draw_marks = logic::ActionKey::vocabulary("draw_marks");
inline constexpr logic::ActionKey make_psd_from_scene = logic::ActionKey::vocabulary("make_psd_from_scene");
inline constexpr logic::ActionKey import_scene_from_psd = logic::ActionKey::vocabulary("import_scene_from_psd");
inline constexpr logic::ActionKey glue_scene_objects = logic::ActionKey::vocabulary("glue_scene_objects");
inline constexpr logic::ActionKey make_scene_objects_name_html =
    logic::ActionKey::vocabulary("make_scene_objects_name_html");
inline constexpr logic::ActionKey reread_layer_positions = logic::ActionKey::vocabulary("reread_layer_positions");
// Shares ControlLayerAction with freeze_control_layer. The flag only says on or off; which
// property of the layer is switched follows from the key.
inline constexpr logic::ActionKey show_control_layer = logic::ActionKey::vocabulary("show_control_layer");
inline constexpr logic::ActionKey freeze_control_layer = logic::ActionKey::vocabulary("freeze_control_layer");
// The record uses INT_MIN as its "no floor" value. No int is lower, so even a plain comparison
// against it lets every priority through.
inline constexpr logic::ActionKey set_sub_layer_min_priority = logic::ActionKey::vocabulary("set_sub_layer_min_priority");
inline constexpr logic::ActionKey container_fader_attached = logic::ActionKey::vocabulary("container_fader_attached");
inline constexpr logic::ActionKey container_fader_detached = logic::ActionKey::vocabulary("container_fader_detached");
inline constexpr logic::ActionKey container_opened = logic::ActionKey::vocabulary("container_opened");
inline constexpr logic::ActionKey container_closed = logic::ActionKey::vocabulary("container_closed");
inline constexpr logic::ActionKey activate_inventory = logic::ActionKey::vocabulary("activate_inventory");
inline constexpr logic::ActionKey deactivate_inventory = logic::ActionKey::vocabulary("deactivate_inventory");
inline constexpr logic::ActionKey want_hint = logic::ActionKey::vocabulary("want_hint");
inline constexpr logic::ActionKey hint_button_pressed = logic::ActionKey::vocabulary("hint_button_pressed");
inline constexpr logic::ActionKey want_game_menu = logic::ActionKey::vocabulary("want_game_menu");
inline constexpr logic::ActionKey take_inventory_item_from_dialog =
    logic::ActionKey::vocabulary("take_inventory_item_from_dialog");
inline constexpr logic::ActionKey take_camera = logic::ActionKey::vocabulary("take_camera");
inline constexpr logic::ActionKey container_hint = logic::ActionKey::vocabulary("container_hint");
inline constexpr logic::ActionKey item_by_name_change_title = logic::ActionKey::vocabulary("item_by_name_change_title");

} // namespace talvo::kiln_game::actions
