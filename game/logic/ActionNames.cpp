/*
 * Supplies the action names as a list of values, built-in names first and then those of the
 * registered listers. The list is gathered on the first call of count and kept, so listers have to
 * be registered before that, and value reads what count has gathered. The same selecter reacts to
 * a changed "actions" property of a scene by having the list read again and dropping the packets.
 * Apart from these, move_blink_parameters takes blink settings out of an action's property set and
 * hands them to the "blink" set of the object concerned.
 */
#include "game/logic/ActionNames.h"

#include "game/logic/ActionLists.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/EngineFaces.h"
#include "game/logic/PropertyLevels.h"
#include "studio/kiln/properties/ValueText.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln_game::kv_engine {
namespace {

std::vector<ActionNameLister>& listers()
{
    // Created on first use, so a lister can be registered during static initialization without
    // depending on the order of source files.
    static std::vector<ActionNameLister> list;
    return list;
}

// Marks the key of the holder's set as not to be written; true when the set
// has it.
bool retire(talvo::properties::PropertyHolder& holder, const char* key)
{
    // A holder may have no set at all; that counts the same as a set without the key.
    talvo::properties::Properties* set = holder.properties();
    talvo::properties::Property* property = set ? set->own_property(key) : nullptr;
    if (property)
        property->set_changed(true);
    return property != nullptr;
}

std::string own_value(talvo::properties::PropertyHolder& holder, const char* key)
{
    talvo::properties::Properties* set = holder.properties();
    talvo::properties::Property* property = set ? set->own_property(key) : nullptr;
    // Gives an empty text both for a missing property and for one whose value is empty. Callers
    // that must tell these apart test own_property themselves, as move_blink_parameters does.
    return property ? property->value() : std::string();
}

} // namespace

std::shared_ptr<ActionsPropertyValueSelecter> ActionsPropertyValueSelecter::instance()
{
    // One object for the process, and with it one gathered list of names shared by its users.
    static const std::shared_ptr<ActionsPropertyValueSelecter> shared = std::make_shared<ActionsPropertyValueSelecter>();
    return shared;
}

// Reads the changed list through the installed reader. A change to another property, a set outside
// the scenes, or a scene without a property manager ends the call before that.
void ActionsPropertyValueSelecter::notify(const std::string& set_id, const std::string& name, void* /*context*/)
{
    if (name != "actions")
        return;
    static const std::string scenes = "root/scenes/";
    const std::size_t at = set_id.find(scenes);
    if (at == std::string::npos)
        return;
    // The scene is the path part after "root/scenes/". For "root/scenes/cave/door/open" the marker
    // is found at 0, start is 12 and end is 16, which gives "cave". For "root/scenes/cave" there
    // is no further slash and the rest of the text is taken.
    const std::size_t start = at + scenes.size();
    const std::size_t end = set_id.find('/', start);
    const std::string scene = set_id.substr(start, end == std::string::npos ? std::string::npos : end - start);
    PropertyManagerSelecterFace* selecter = property_manager_selecter();
    // The scene name serves as the id of the property manager too, here and in the enum_actions
    // call below.
    talvo::properties::PropertyManager* manager = selecter ? selecter->find_property_manager(scene) : nullptr;
    if (!manager)
        return;
    talvo::properties::PropertyHolder holder(manager, set_id);
    ActionPackets dropped;
    // The packets are not used; the call is made for what the reader does while reading. Without
    // an installed reader it throws std::logic_error, which passes to whoever sent the
    // notification.
    enum_actions(holder.get_string(name, ""), set_id, scene, dropped);
}

std::size_t ActionsPropertyValueSelecter::count()
{
    // Filled once, as the built-in list is not empty. A lister registered after this has run is
    // not asked any more.
    if (names_.empty()) {
        names_.reserve(100);
        // The assignment replaces the contents of names_, so it has to come before the listers,
        // which append. The 100 built-in names take the indexes 0 to 99, and the first name a
        // lister adds gets 100.
        names_ = built_in_action_names();
        // Listers run in the order of registration, and an empty one is passed over.
        for (const ActionNameLister& lister : listers())
            if (lister)
                lister(names_);
    }
    return names_.size();
}

// Does not gather the names itself: before the first call of count there are none to index.
const char* ActionsPropertyValueSelecter::value(std::size_t index) { return talvo::properties::list_value(names_, index); }

// Nothing is checked for duplicates, so a lister registered twice adds its names twice.
void register_action_name_lister(ActionNameLister lister) { listers().push_back(std::move(lister)); }

const std::vector<std::string>& built_in_action_names()
{
    // The position in this list is the index that value takes. A name put in the middle shifts the
    // indexes of those behind it, and one added at the end still shifts the names of the listers.
    static const std::vector<std::string> names = {"set_mark",
                                                   "reset_mark",
                                                   "set_global_mark",
                                                   "reset_global_mark",
                                                   "inc_counter",
                                                   "dec_counter",
                                                   "lua_function",
                                                   "show_object",
                                                   "hide_object",
                                                   "remove_object",
                                                   "restore_object",
                                                   "set_animation_time",
                                                   "pause_animation",
                                                   "set_hint",
                                                   "random_hint",
                                                   "set_game_info",
                                                   "set_takeable",
                                                   "reset_takeable",
                                                   "remove_from_inventory",
                                                   "remove_inventory_slot",
                                                   "take_from_inventory",
                                                   "add_global_inventory_item",
                                                   "zoom_object",
                                                   "show_dialog",
                                                   "show_inventory_item_dialog",
                                                   "show_game_info_dialog",
                                                   "add_diary_record",
                                                   "current_dialog_next_page",
                                                   "take_object",
                                                   "hint_object",
                                                   "charge_hint",
                                                   "items_by_type_task",
                                                   "task_list_size",
                                                   "push_item_in_task",
                                                   "inventory_item_task",
                                                   "inventory_item_takeable",
                                                   "inventory_item_set_state",
                                                   "show_interface",
                                                   "hide_interface",
                                                   "set_permanent_cursor",
                                                   "show_hint_button",
                                                   "add_particles",
                                                   "remove_particles",
                                                   "hide_all_zoomed",
                                                   "fast_remove_hints",
                                                   "ultra_violet_on",
                                                   "ultra_violet_off",
                                                   "lantern_on",
                                                   "lantern_off",
                                                   "drop_object",
                                                   "break_drop",
                                                   "rotate_object",
                                                   "show_inventory",
                                                   "enable_container",
                                                   "open_container",
                                                   "close_container",
                                                   "enable_close_container",
                                                   "enable_input",
                                                   "clear_task_list",
                                                   "enable_blink",
                                                   "enter_skipable_block",
                                                   "leave_skipable_block",
                                                   "close_skipable_block",
                                                   "skip_block",
                                                   "enable_group",
                                                   "item_by_name_change_group",
                                                   "enable_items_by_contour",
                                                   "execute",
                                                   "start_global_script",
                                                   "start_script",
                                                   "stop_script",
                                                   "attach_script",
                                                   "start_trigger",
                                                   "stop_trigger",
                                                   "do_trigger",
                                                   "check_minigame_enter_skip",
                                                   "set_object_state",
                                                   "enable_circles",
                                                   "open_circles",
                                                   "close_circles",
                                                   "play_sound",
                                                   "set_sound_group_volume",
                                                   "enable_sound_group",
                                                   "set_objects_min_deep_level",
                                                   "reset_objects_min_deep_level",
                                                   "enter_music_mode",
                                                   "start_mini_game",
                                                   "set_object_cursor",
                                                   "show_sub_scene",
                                                   "change_scene",
                                                   "reset_item_in_hand",
                                                   "remove_from_visited",
                                                   "scenario_complete",
                                                   "switch_interface_mode",
                                                   "set_task_context",
                                                   "activate_task",
                                                   "set_task_complete",
                                                   "actions_group",
                                                   "fake",
                                                   "survey"};
    return names;
}

// Has the form of a lister: it appends to the names already there and must not clear them. It has
// an effect on the list once it is passed to register_action_name_lister.
void list_set_scene_objects_offset(std::vector<std::string>& names) { names.emplace_back("set_scene_objects_offset"); }

// Hands "blink_type", "offset" and "area_dim" to the object's "blink" set and retires them in the
// action's set, along with the two delay keys and "blink_name".
void move_blink_parameters(talvo::properties::PropertyHolder& holder, const std::string& object_name)
{
    talvo::properties::Properties* set = holder.properties();
    // "blink_name" decides whether there is anything to do: a set without it is left untouched,
    // even if it has an "offset" or "area_dim", which may then belong to something else.
    if (!set || !set->own_property("blink_name"))
        return;
    // Stays null when there is no current scene or the scene has no object of that name. The keys
    // are then still retired below, but their values are not handed on.
    talvo::properties::PropertyHolder* object_holder = nullptr;
    if (const std::shared_ptr<KelvaneSceneFace> scene = app_current_scene())
        if (const std::shared_ptr<RenderableSceneObjectFace> object = find_ordered_object(*scene, object_name))
            object_holder = object->prop_holder();
    // A fresh holder of the object's "blink" set for each key.
    const auto blink = [&] {
        // Uses object_holder without a test, so it may be called only where that is known not to
        // be null. For an object with the id "root/scenes/cave/door" it opens
        // "root/scenes/cave/door/blink".
        return std::make_unique<talvo::properties::PropertyHolder>(object_holder->manager(), object_holder->id() + "/blink");
    };
    if (set->own_property("blink_type")) {
        // The value goes in as the default of a read whose result is dropped, so the effect rests
        // on how the holder treats a default. It is fetched before the key is retired.
        if (object_holder)
            blink()->get_string("blink_type", own_value(holder, "blink_type"));
        retire(holder, "blink_type");
    }
    // The two delays are retired without being handed to the object.
    retire(holder, "blink_delay_min");
    retire(holder, "blink_delay_max");
    for (const char* key : {"offset", "area_dim"}) {
        if (!set->own_property(key))
            continue;
        if (object_holder) {
            // Starts as 0, 0, so a coordinate that the parser leaves alone is passed on as 0.
            math::Point2<int> pair{};
            talvo::kiln::parse_int_pair(own_value(holder, key), pair);
            // Both numbers are written out afresh in one form: x 10 and y 20 give "10; 20",
            // however the source text was spaced.
            blink()->get_string(key, std::to_string(pair.x) + "; " + std::to_string(pair.y));
        }
        retire(holder, key);
    }
    // Retired last, so if a step above throws, the key that marks the set as having blink settings
    // has not been retired yet.
    retire(holder, "blink_name");
}

} // namespace talvo::kiln_game::kv_engine
