#pragma once
// The action vocabulary: the closed set of names under which the parts of the
// game talk through a game session's action dispatcher, with the payload
// each name carries. The key registry interns this table first, in its
// order, so the names' ids are their indices here whatever the order in
// which the program's units start; the key constants are compile-time values
// made from it (game/logic/ActionVocabulary.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tables {

// Which list a name belongs to: the application's sixteen names come first,
// the engine's after them.
enum class ActionList : std::uint8_t { app, engine };

// The record that follows the key of an action, fixed per name.
enum class ActionPayload : std::uint8_t {
    none,                 // the key alone
    flag,                 // a bool
    game_show_now,        // the game and whether to show its screen at once
    game,                 // the game
    object,               // the object concerned, possibly empty
    item_and_target,      // an inventory item and the object it is used on
    handler,              // an input handler
    control_placement,    // a control, its layer and priority
    renderable_placement, // a renderable, its layer and priority
    layer_switch,         // a control layer and on or off
    layer_floor,          // a control layer, a sub-layer and the lowest priority
    cursor,               // the name of a cursor
    name,                 // a name
    packet,               // a copy of an action packet
    pointer,              // a scene or scene object, not owned
    end_of_scenario,      // play time, user and game
};

struct ActionName {
    std::string_view name;
    ActionList list;
    ActionPayload payload;
};

inline constexpr std::size_t app_action_count = 16;

inline constexpr std::array<ActionName, 68> action_vocabulary{{
    {"attach_game", ActionList::app, ActionPayload::game_show_now},
    {"detach_game", ActionList::app, ActionPayload::game},
    {"attach_input_handler", ActionList::app, ActionPayload::handler},
    {"detach_input_handler", ActionList::app, ActionPayload::handler},
    {"set_cursor", ActionList::app, ActionPayload::cursor},
    {"save_game", ActionList::app, ActionPayload::none},
    {"load_game", ActionList::app, ActionPayload::none},
    {"custom_action", ActionList::app, ActionPayload::packet},
    {"add_renderable", ActionList::app, ActionPayload::renderable_placement},
    {"attach_control", ActionList::app, ActionPayload::control_placement},
    {"make_app_window", ActionList::app, ActionPayload::none},
    {"app_lost_focus", ActionList::app, ActionPayload::none},
    {"app_got_focus", ActionList::app, ActionPayload::none},
    {"survey_screen_pushing", ActionList::app, ActionPayload::none},
    {"pause", ActionList::app, ActionPayload::none},
    {"resume", ActionList::app, ActionPayload::none},

    {"restart_current_scene", ActionList::engine, ActionPayload::flag},
    {"cheat_start_next_scene", ActionList::engine, ActionPayload::none},
    {"user_defined", ActionList::engine, ActionPayload::none},
    {"create_input_mask", ActionList::engine, ActionPayload::object},
    {"attach_scene", ActionList::engine, ActionPayload::object},
    {"detach_scene", ActionList::engine, ActionPayload::object},
    {"game_button_open", ActionList::engine, ActionPayload::name},
    {"skipable_block_skipped", ActionList::engine, ActionPayload::name},
    {"lb_down", ActionList::engine, ActionPayload::object},
    {"click_material_object", ActionList::engine, ActionPayload::object},
    {"click_takeable_object", ActionList::engine, ActionPayload::object},
    {"click_inventory_item", ActionList::engine, ActionPayload::object},
    {"use_inventory_item", ActionList::engine, ActionPayload::item_and_target},
    {"find_camera_mode_click_material_object", ActionList::engine, ActionPayload::object},
    {"take_object", ActionList::engine, ActionPayload::object},
    {"take_object_by_name", ActionList::engine, ActionPayload::object},
    {"take_object_by_type", ActionList::engine, ActionPayload::object},
    {"take_object_by_contour", ActionList::engine, ActionPayload::object},
    {"take_inventory_item", ActionList::engine, ActionPayload::object},
    {"necessary_objects_by_name_taked", ActionList::engine, ActionPayload::none},
    {"necessary_objects_by_type_taked", ActionList::engine, ActionPayload::none},
    {"necessary_objects_by_contour_taked", ActionList::engine, ActionPayload::none},
    {"scene_complete", ActionList::engine, ActionPayload::pointer},
    {"scenario_complete", ActionList::engine, ActionPayload::end_of_scenario},
    {"survey", ActionList::engine, ActionPayload::none},
    {"take_item_from_inventory", ActionList::engine, ActionPayload::object},
    {"start_resources_loading", ActionList::engine, ActionPayload::none},
    {"resources_loaded", ActionList::engine, ActionPayload::none},
    {"draw_deep_level_map", ActionList::engine, ActionPayload::none},
    {"draw_input_masks", ActionList::engine, ActionPayload::none},
    {"draw_marks", ActionList::engine, ActionPayload::none},
    {"make_psd_from_scene", ActionList::engine, ActionPayload::flag},
    {"import_scene_from_psd", ActionList::engine, ActionPayload::none},
    {"glue_scene_objects", ActionList::engine, ActionPayload::flag},
    {"make_scene_objects_name_html", ActionList::engine, ActionPayload::none},
    {"reread_layer_positions", ActionList::engine, ActionPayload::none},
    {"show_control_layer", ActionList::engine, ActionPayload::layer_switch},
    {"freeze_control_layer", ActionList::engine, ActionPayload::layer_switch},
    {"set_sub_layer_min_priority", ActionList::engine, ActionPayload::layer_floor},
    {"container_fader_attached", ActionList::engine, ActionPayload::none},
    {"container_fader_detached", ActionList::engine, ActionPayload::none},
    {"container_opened", ActionList::engine, ActionPayload::name},
    {"container_closed", ActionList::engine, ActionPayload::name},
    {"activate_inventory", ActionList::engine, ActionPayload::none},
    {"deactivate_inventory", ActionList::engine, ActionPayload::none},
    {"want_hint", ActionList::engine, ActionPayload::object},
    {"hint_button_pressed", ActionList::engine, ActionPayload::none},
    {"want_game_menu", ActionList::engine, ActionPayload::none},
    {"take_inventory_item_from_dialog", ActionList::engine, ActionPayload::name},
    {"take_camera", ActionList::engine, ActionPayload::pointer},
    {"container_hint", ActionList::engine, ActionPayload::pointer},
    {"item_by_name_change_title", ActionList::engine, ActionPayload::name},
}};

// The index of a vocabulary name; a name outside the table does not compile.
consteval std::uint32_t action_index(std::string_view name)
{
    for (std::size_t i = 0; i < action_vocabulary.size(); ++i)
        if (action_vocabulary[i].name == name)
            return static_cast<std::uint32_t>(i);
    throw "not a name of the action vocabulary";
}

} // namespace tables
