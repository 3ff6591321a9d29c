/*
 * Turns an action list into packets, one for each item, driven by a table of kinds with their
 * parameters, defaults and choosers. An item names a property set below the list's base; a holder
 * bound to that set supplies the table's parameters, or a registered custom reader does the
 * reading, and the keys common to all packets follow. In design mode packets are also kept by set
 * id and refilled in place, so that whoever shares one sees the edit. The table, the custom
 * readers and the kept packets are process-wide.
 */
#include "game/logic/ActionReader.h"

#include <array>
#include <map>
#include <set>
#include <utility>

#include "game/logic/ActionNames.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/PropertyLevels.h"
#include "game/logic/SelecterRegistry.h"
#include "studio/kiln/ListText.h"
#include "studio/kiln/SplitList.h"
#include "studio/kiln/properties/ValueText.h"
#include "tables/StringKeys.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln_game::kv_engine {
namespace {

using talvo::properties::PropertyHolder;
using Flags = std::array<bool, 3>;

// Selects both the typed read from the holder and the conversion of the fallback, which the table
// always writes as text.
enum class Type { text, real, flag, integer, point };

// The chooser a parameter's key gets while the selecter registry exists.
enum class Choose {
    none,
    engine,  // a chooser of the running game (Param::engine)
    scenes,  // the shared scenes chooser
    strings, // a strings chooser over Param::list
};

// One parameter of a kind. The same key names the property in the action's set and the value in
// the packet. The rows rely on the order of the fields, so a new field belongs at the end with a
// default.
struct Param {
    const char* key;
    Type type;
    const char* fallback;
    Choose choose = Choose::none;
    // Looked at only when the chooser is an engine one; the default merely fills the field.
    EngineSelecter engine = EngineSelecter::material_objects;
    const char* list = nullptr;
    Flags flags{};
};

// How a kind is read besides its parameters.
enum class Special { none, skipable_block, enable_blink, actions_group, fake, change_scene };

// One row of the table. The later fields are positional, so a row with a special treatment has to
// spell out the hint mark before it.
struct Kind {
    const char* name;
    std::vector<Param> params;
    // Decides the default of the hint conditions: a kind with false here gets the text "false"
    // unless its set says otherwise.
    bool hint_marked = true;
    Special special = Special::none;
};

Param text(const char* key, const char* fallback = "") { return {key, Type::text, fallback}; }
Param real(const char* key, const char* fallback) { return {key, Type::real, fallback}; }
Param flag(const char* key, const char* fallback) { return {key, Type::flag, fallback}; }
Param integer(const char* key, const char* fallback) { return {key, Type::integer, fallback}; }
Param point(const char* key, const char* fallback) { return {key, Type::point, fallback}; }

// Takes the parameter by value, so that the shared "name" parameter can get a chooser in one row
// without changing the other rows that use it.
Param engine(Param param, EngineSelecter kind, Flags flags = {})
{
    param.choose = Choose::engine;
    param.engine = kind;
    param.flags = flags;
    return param;
}
Param material(const char* key) { return engine(text(key), EngineSelecter::material_objects, {false, true, true}); }
Param renderable(const char* key) { return engine(text(key), EngineSelecter::renderable_objects, {false, true, true}); }
// The list is kept as a bare pointer, so it has to outlive the table, as the literals in the rows
// do.
Param strings(Param param, const char* list, Flags flags = {})
{
    param.choose = Choose::strings;
    param.list = list;
    param.flags = flags;
    return param;
}

// The plain "name" parameter without a chooser, copied into the many rows that need nothing more.
const Param name = text("name");
constexpr bool not_hint = false;

// Built on the first call and constant from then on; the lookup by name keeps pointers into it. A
// new kind without special treatment needs only a row here, since reading, choosers, the hint
// default and the list of kinds all follow from the table.
const std::vector<Kind>& packet_kinds()
{
    using E = EngineSelecter;
    static const std::vector<Kind> table = {
        // Marks, counters and Lua calls.
        {"set_mark", {name}},
        {"reset_mark", {name}},
        {"set_global_mark", {name}},
        {"reset_global_mark", {name}},
        {"inc_counter", {name}},
        {"dec_counter", {name}},
        {"lua_function", {name}},
        // Scene objects.
        {"show_object", {material("name"), real("show_time", "0")}},
        {"hide_object", {material("name"), real("hide_time", "0"), flag("remove_on_hide", "false")}},
        {"remove_object", {material("name")}},
        {"restore_object", {renderable("name")}},
        {"set_animation_time", {material("name"), real("time", "0")}},
        {"pause_animation", {material("name"), flag("pause", "true")}},
        {"set_takeable", {material("name")}},
        {"reset_takeable", {material("name")}},
        {"zoom_object", {text("object")}, not_hint},
        {"take_object", {material("name"), flag("instantly", "false")}},
        {"enable_blink", {material("object_name"), flag("enable", "true")}, true, Special::enable_blink},
        {"set_object_state", {material("object_name"), text("state_name")}},
        {"set_objects_min_deep_level", {integer("deep_level", "0")}, not_hint},
        {"reset_objects_min_deep_level", {}, not_hint},
        {"drop_object",
         {material("name"), point("position", "512; 384"), flag("click_enabled", "false"), real("time", "1"),
          real("x_ra", "0"), real("x_rb", "0"), real("y_ra", "0"), real("y_rb", "0")}},
        {"break_drop", {material("name")}},
        {"rotate_object",
         {material("name"), real("angle", "0"), real("time", "1"), flag("relative", "true"),
          point("rotation_center", "0; 0")}},
        {"set_object_cursor", {material("name"), text("cursor", tables::normal_cursor)}},
        {"add_particles",
         {material("obj_name"), text("particles_name"), text("image_id"), text("psi"), point("offset", "0; 0")}},
        {"remove_particles", {material("obj_name"), text("particles_name")}},
        {"hide_all_zoomed", {}},
        {"show_sub_scene", {name}},
        // Hints and information.
        {"set_hint",
         {text("name", "root/hints/@default_hint"),
          strings(text("other_dialog_policy", "skip_current"), "skip_current_if_same; skip_current; push_back; ignore")},
         not_hint},
        {"random_hint", {text("text_key_base", "root/hints/random_hint")}, not_hint},
        {"set_game_info", {text("text_key", "root/game_info/@default_info")}, not_hint},
        {"show_game_info_dialog", {text("text_key", "root/game_info/@default_info")}, not_hint},
        {"hint_object", {material("name"), flag("infinite", "false")}},
        {"charge_hint", {real("percent", "1")}},
        {"fast_remove_hints", {}, not_hint},
        {"show_hint_button", {flag("show", "true")}},
        // Inventory.
        {"remove_from_inventory", {engine(name, E::items_in_inventory)}},
        {"remove_inventory_slot", {name}},
        {"take_from_inventory", {engine(name, E::items_in_inventory)}, not_hint},
        {"add_global_inventory_item", {engine(name, E::global_inventory_items)}},
        {"inventory_item_takeable", {material("name"), flag("takeable", "false")}},
        {"inventory_item_set_state", {engine(name, E::items_in_inventory), text("state")}},
        {"show_inventory", {real("time", "3")}},
        {"reset_item_in_hand", {flag("need_fly_back", "true")}},
        {"show_inventory_item_dialog", {engine(text("inventory_item"), E::global_inventory_items), flag("common", "true")}},
        // Task lists.
        {"items_by_type_task", {name}},
        {"task_list_size", {integer("size", "4")}},
        {"push_item_in_task", {name}},
        {"inventory_item_task", {text("item_names"), strings(text("view_type", "name"), "name; image")}},
        {"clear_task_list", {}},
        {"enable_group", {name}},
        {"item_by_name_change_group", {text("items"), text("group_name", "new_group")}},
        {"enable_items_by_contour", {text("group")}},
        {"set_task_context", {engine(name, E::task_contexts)}},
        {"activate_task", {name}},
        {"set_task_complete", {name}},
        // Dialogs and diary.
        {"show_dialog", {name, flag("common", "false"), flag("changable_spots", "false")}},
        {"add_diary_record", {name}},
        {"current_dialog_next_page", {}, not_hint},
        // Interface, input and cursor.
        {"show_interface", {flag("instantly", "true")}},
        {"hide_interface", {flag("instantly", "true")}},
        {"set_permanent_cursor", {engine(text("cursor_name"), E::cursors)}},
        {"ultra_violet_on", {}},
        {"ultra_violet_off", {}},
        {"enable_input", {flag("enable", "true")}},
        {"switch_interface_mode",
         {strings(text("mode"), "inventory; item_by_name; item_by_contour; tasks; inventory_item_task",
                  {true, false, false})}},
        // Containers and circles.
        {"enable_container", {engine(name, E::containers, {true, false, false}), flag("enable", "true")}},
        {"open_container", {engine(name, E::containers)}},
        {"close_container", {engine(name, E::containers)}},
        {"enable_close_container", {flag("enable", "true")}},
        {"enable_circles", {name, flag("enable", "true")}},
        {"open_circles", {engine(name, E::circles, {true, false, false})}},
        {"close_circles", {engine(name, E::circles, {true, false, false})}},
        // Skippable blocks.
        {"enter_skipable_block", {name, real("time", "120")}, true, Special::skipable_block},
        {"leave_skipable_block", {name}},
        {"close_skipable_block", {name}},
        {"skip_block", {name}},
        {"check_minigame_enter_skip", {}},
        // Scripts and triggers.
        {"execute", {name}},
        {"start_global_script", {name, text("class_name")}},
        {"start_script",
         {engine(name, E::scripts), engine(text("class_name"), E::scripts), text("param_1"), text("param_2"),
          text("param_3")}},
        {"stop_script", {name, flag("remove", "false")}},
        {"attach_script", {name}},
        {"start_trigger", {name}},
        {"stop_trigger", {name}},
        {"do_trigger", {name}},
        // Sound and music.
        {"play_sound", {name}, not_hint},
        {"enable_sound_group", {name, flag("enable", "true")}, not_hint},
        {"set_sound_group_volume", {name, real("volume", "1"), real("time", "0")}, not_hint},
        {"enter_music_mode", {text("mode")}, not_hint},
        // Scenes, mini games and the scenario.
        {"start_mini_game", {engine(text("type"), E::mini_games), name}},
        {"change_scene",
         {Param{"name", Type::text, "", Choose::scenes}, strings(text("effect", "default"), "default; fade; zoom; none"),
          flag("start_new", "false")},
         not_hint,
         Special::change_scene},
        {"remove_from_visited",
         {engine(name, E::visited_scenes, {true, false, false}), flag("next_time_auto_load", "true")},
         not_hint},
        {"scenario_complete", {}},
        {"survey", {}},
        // Structure.
        {"actions_group", {}, true, Special::actions_group},
        {"fake", {}, true, Special::fake},
    };
    return table;
}

// Null for a kind that is not in the table, which sends the item to the custom readers.
const Kind* find_kind(const std::string& kind)
{
    // The index is built once and points at the rows themselves, which works because the table
    // neither grows nor moves after its construction.
    static const std::map<std::string, const Kind*> by_name = [] {
        std::map<std::string, const Kind*> map;
        for (const Kind& entry : packet_kinds())
            map.emplace(entry.name, &entry);
        return map;
    }();
    const auto found = by_name.find(kind);
    return found == by_name.end() ? nullptr : found->second;
}

// A static inside the function exists as soon as it is asked for, so readers can be registered
// even while other static objects are being constructed.
std::vector<CustomActionReader>& custom_readers()
{
    static std::vector<CustomActionReader> readers;
    return readers;
}

// Design packets by the id of their action's set. The map shares ownership with the lists that
// were handed out, so clearing it does not destroy packets still in use elsewhere.
std::map<std::string, std::shared_ptr<NamedProperties>>& design_packets()
{
    static std::map<std::string, std::shared_ptr<NamedProperties>> packets;
    return packets;
}

talvo::LogChannel& reader_log()
{
    static talvo::LogChannel channel("kv_engine.actions", talvo::log_error_flag | talvo::log_warning_flag);
    return channel;
}

// Null both when there is no selecter yet and when the id is unknown to it.
talvo::properties::PropertyManager* manager_of(const std::string& manager_id)
{
    PropertyManagerSelecterFace* selecter = property_manager_selecter();
    return selecter ? selecter->find_property_manager(manager_id) : nullptr;
}

// A holder bound to the set of the id in the manager of the id; unbound
// (every read gives its default) when no such manager is registered.
std::unique_ptr<PropertyHolder> holder_for(const std::string& set_id, const std::string& manager_id)
{
    return std::make_unique<PropertyHolder>(manager_of(manager_id), set_id);
}

// Parses a pair such as "512; 384". A property text that is not a pair is replaced by the
// fallback, so a "drop_object" with an unreadable position lands at 512; 384 instead of failing.
math::Point2<int> point_of(const std::string& text, const char* fallback)
{
    math::Point2<int> value{};
    if (!talvo::kiln::parse_int_pair(text, value))
        talvo::kiln::parse_int_pair(fallback, value);
    return value;
}

// Copies one parameter from the action's set to the packet, with the fallback converted to the
// parameter's type. The packet therefore has a value for each key of its row, even when the set is
// missing.
void read_param(PropertyHolder& holder, const Param& param, NamedProperties& packet)
{
    switch (param.type) {
    case Type::text:
        packet.set_string(param.key, holder.get_string(param.key, param.fallback));
        break;
    case Type::real:
        packet.set_float(param.key, holder.get_float(param.key, talvo::properties::text_to_float(param.fallback)));
        break;
    case Type::flag:
        // Only the exact text "true" makes a true default.
        packet.set_bool(param.key, holder.get_bool(param.key, std::string(param.fallback) == "true"));
        break;
    case Type::integer:
        packet.set_int(param.key, holder.get_int(param.key, talvo::properties::text_to_int(param.fallback)));
        break;
    case Type::point:
        packet.set_point(param.key, point_of(holder.get_string(param.key, param.fallback), param.fallback));
        break;
    }
}

// Tells the registry which chooser belongs to the parameter's key in this set. The packet is not
// involved.
void offer_chooser(SelecterRegistryFace& registry, const std::string& set_id, const Param& param)
{
    switch (param.choose) {
    case Choose::none:
        break;
    case Choose::engine:
        registry.set_engine_selecter(set_id, param.key, param.engine, param.flags);
        break;
    case Choose::scenes:
        registry.set_scenes_selecter(set_id, param.key);
        break;
    case Choose::strings:
        registry.set_strings_selecter(set_id, param.key, param.list, param.flags);
        break;
    }
}

// The manager ids without a registered manager that were reported.
bool first_report(const std::string& manager_id)
{
    // The insertion reports whether the id is new, so the test and the record are one step. The
    // ids are remembered for the whole run.
    static std::set<std::string> reported;
    return reported.insert(manager_id).second;
}

// Design mode: every property of the action's set is announced to its
// manager as changed. A manager id that nothing is registered under is
// logged once and skipped.
void announce_properties(PropertyHolder& holder, const std::string& manager_id)
{
    talvo::properties::PropertyManager* manager = manager_of(manager_id);
    if (!manager) {
        if (first_report(manager_id))
            reader_log() << "error: no property manager is registered under '" << manager_id
                         << "': the actions read from it are not announced" << std::endl;
        return;
    }
    talvo::properties::Properties* set = holder.properties();
    if (!set)
        return;
    // Walks a copy of the list, so that a listener whose reaction adds to or reorders the set does
    // not disturb the loop. The copy holds pointers only; the properties themselves still belong
    // to the set.
    const std::list<talvo::properties::Property*> properties = set->order();
    for (talvo::properties::Property* property : properties)
        manager->on_property_changed(property);
}

// Builds the packet of one list item and appends it. The order matters: the base set is attached
// before the parameters are read, the parameters are read before the blink settings move, and
// storing and announcing come last, when the packet is complete. An unknown kind is not an error
// and still yields a packet with the common keys.
void read_item(const std::string& item, std::size_t position, const std::string& prop_base, const std::string& manager_id,
               bool design, SelecterRegistryFace* registry, ActionPackets& output)
{
    // The full item, index suffix included, names the set, so several actions of one kind in a
    // list keep separate settings. Under the base "root/a", the item "set_mark" is read from
    // "root/a/set_mark" and its conditions from "root/a/set_mark/conditions".
    const std::string set_id = prop_base + "/" + item;
    std::unique_ptr<PropertyHolder> holder = holder_for(set_id, manager_id);
    // The position in the list picks the style of the set in the property window, so reordering
    // the list changes the styles.
    if (talvo::properties::PropertyWndStyleHolder* styles = talvo::properties::PropertyWndStyleHolder::instance())
        styles->set_style(set_id, talvo::properties::action_wnd_style(static_cast<int>(position)));

    std::string kind = item;
    talvo::kiln_game::strip_index_suffix(kind);
    bool hint_marked = true;

    // A design packet known from an earlier read is reset in place rather than replaced. Other
    // owners keep their pointer and see the new values, and keys of the previous read do not
    // linger.
    std::shared_ptr<NamedProperties> packet = design ? design_action_packet(set_id) : nullptr;
    if (packet)
        *packet = NamedProperties(kind);
    else
        packet = std::make_shared<NamedProperties>(kind);

    const Kind* known = find_kind(kind);
    const Special special = known ? known->special : Special::none;
    if (known) {
        hint_marked = known->hint_marked;
        if (special == Special::skipable_block) {
            const std::string shared_set = "root/common/skipable_block";
            // The result is dropped on purpose; the read itself touches "time" in the shared set
            // while designing.
            if (design)
                holder_for(shared_set, tables::common_property_manager_id)->get_float("time", 120.0f);
            std::shared_ptr<PropertyHolder> base = holder_for(shared_set, tables::common_property_manager_id);
            // Has to come before the parameter loop, which reads "time": by then the shared set
            // must already stand behind the action's own.
            holder->set_base(std::move(base));
        }
        if (special == Special::actions_group) {
            // A group's own list lies one level deeper, in the set "actions" below the group's
            // set. The packet carries the list as plain text with its base and does not expand it
            // here.
            const std::string group_id = set_id + "/actions";
            const std::string nested = holder_for(group_id, manager_id)->get_string("actions", "");
            packet->set_string("actions_group_actions", nested);
            packet->set_string("actions_group_prop_base", group_id);
            if (design) {
                // Reading the nested list in design mode is done for its side effects: choosers,
                // stored packets and announcements for the inner actions. It needs a list of its
                // own, because the reader clears its output and would otherwise drop the packets
                // gathered so far.
                ActionPackets dropped;
                property_action_list_reader().enum_actions(nested, group_id, manager_id, dropped);
            }
        }
        for (const Param& param : known->params)
            read_param(*holder, param, *packet);
        // A pass of its own after the reads; without a registry the packet comes out the same.
        if (registry)
            for (const Param& param : known->params)
                offer_chooser(*registry, set_id, param);
        // The packet has its values by now, so moving the settings out of the set does not change
        // what was just read.
        if (special == Special::enable_blink && design) {
            std::string object_name;
            packet->get_string("object_name", object_name);
            move_blink_parameters(*holder, object_name);
        }
    } else {
        // Readers are asked in the order of registration until one claims the kind by returning
        // true. Kinds of the table never get here, so a custom reader cannot replace a built-in
        // one.
        for (const CustomActionReader& reader : custom_readers())
            if (reader && reader(kind, *holder, *packet))
                break;
    }

    // The keys every packet carries.
    packet->set_float("action_delay", holder->get_float("action_delay", 0.0f));
    // Common keys are set after the kind's own, so a custom reader that sets one of them itself is
    // overruled.
    packet->set_bool("execute_once", holder->get_bool("execute_once", false));
    if (design && holder->properties())
        if (talvo::properties::Property* old = holder->properties()->own_property("mark_for_hint"))
            old->set_changed(true);
    // A "change_scene" packet carries no "scene_name"; its "name" parameter holds the target
    // scene.
    if (special != Special::change_scene) {
        packet->set_string("scene_name", holder->get_string("scene_name", ""));
        if (registry)
            registry->set_scenes_selecter(set_id, "scene_name");
    }
    const std::string conditions_id = set_id + "/conditions";
    const std::string hint_id = set_id + "/marked_for_hint";
    // Conditions are only copied as text here, together with the id of their set; nothing is
    // evaluated while reading.
    const std::string conditions = holder_for(conditions_id, manager_id)->get_string("conditions", "");
    // For "play_sound", whose row is not marked for the hint, a missing property gives "false";
    // for "set_mark" it gives an empty text.
    const std::string hint_conditions =
        holder_for(hint_id, manager_id)->get_string("conditions", hint_marked ? "" : "false");
    if (registry) {
        registry->set_conditions_selecter(conditions_id, "conditions");
        registry->set_conditions_selecter(hint_id, "conditions");
    }
    packet->set_bool("active", holder->get_bool("active", true));
    packet->set_string("conditions", conditions);
    packet->set_string("marked_for_hint_conditions", hint_conditions);
    packet->set_string("conditions_prop_base", conditions_id);
    packet->set_string("marked_for_hint_conditions_prop_base", hint_id);
    // The set id and the manager id let later code find what belongs to the action; the
    // scene-change test needs both to reach the else list.
    packet->set_string("prop_base", set_id);
    packet->set_string("property_manager_id", manager_id);

    if (design) {
        // On the first read this puts the new packet into the map; on later reads the map already
        // holds this very object and nothing changes.
        store_design_action_packet(set_id, packet);
        announce_properties(*holder, manager_id);
    }
    // In design mode the list shares the packet with the map, so a later read of the same set also
    // updates this list. Outside design mode the packet is new for each read.
    output.push_back(std::move(packet));
}

} // namespace

// Kept for the rest of the run. Lists read earlier are not read again for a new reader.
void register_custom_action_reader(CustomActionReader reader) { custom_readers().push_back(std::move(reader)); }

void PropertyActionListReader::enum_actions(const std::string& actions, const std::string& prop_base,
                                            const std::string& property_manager_id, ActionPackets& output)
{
    talvo::ProfileBlock block("enum_actions");
    SelecterRegistryFace* registry = selecter_registry();
    // Without a registry no choosers are offered, and the reading goes on as usual.
    if (registry)
        registry->set_actions_selecter(prop_base, "actions");
    // The output is replaced, not extended, also when the list is empty. A caller that collects
    // several lists needs a separate one for each call.
    output.clear();
    std::vector<std::string> items;
    talvo::kiln::split_list(items, actions);
    // Asked once, so that the items of one list are all read in the same mode.
    const bool design = design_mode();
    for (std::size_t i = 0; i < items.size(); ++i)
        read_item(items[i], i, prop_base, property_manager_id, design, registry, output);
}

PropertyActionListReader& property_action_list_reader()
{
    static PropertyActionListReader reader;
    return reader;
}

// The names in the order of the table, copied once; kinds known only to custom readers are not
// among them.
const std::vector<std::string>& action_kinds()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const Kind& kind : packet_kinds())
            list.emplace_back(kind.name);
        return list;
    }();
    return names;
}

// A kind outside the table counts as marked, which matches the value an item starts with while it
// is read.
bool hint_marked_by_default(const std::string& kind)
{
    const Kind* known = find_kind(kind);
    return !known || known->hint_marked;
}

void store_design_action_packet(const std::string& set_id, const std::shared_ptr<NamedProperties>& packet)
{
    // Tested before the lookup, because indexing the map would leave an empty entry behind for the
    // id.
    if (!packet)
        return;
    std::shared_ptr<NamedProperties>& stored = design_packets()[set_id];
    // A different packet for a known set is copied into the stored object, so that pointers handed
    // out earlier stay current. Consequently the caller's own packet is not the one in the map
    // afterwards.
    if (stored && stored != packet)
        *stored = *packet;
    else
        stored = packet;
}

std::shared_ptr<NamedProperties> design_action_packet(const std::string& set_id)
{
    const auto found = design_packets().find(set_id);
    return found == design_packets().end() ? nullptr : found->second;
}

// The next design-mode read of a set then starts with a new packet, and lists that hold the old
// ones no longer follow its edits.
void clear_design_action_packets() { design_packets().clear(); }

// Has the form of a custom action reader: for another kind it returns false with the packet
// untouched, so the next reader gets its turn. A missing or unreadable offset becomes 0; 0.
bool read_set_scene_objects_offset(const std::string& kind, PropertyHolder& holder, NamedProperties& packet)
{
    if (kind != "set_scene_objects_offset")
        return false;
    packet.set_point_unchecked("offset", point_of(holder.get_string("offset", "0; 0"), "0; 0"));
    return true;
}

} // namespace talvo::kiln_game::kv_engine
