/*
 * Keeps an inventory entry's state and the actions its settings attach to clicking it, taking it,
 * using it on a target, and moving it over or off a target. Attaching to a game opens a property
 * holder for each group, and updaters on those holders fill the action lists and target tables,
 * again whenever a setting is edited. A state change is only noted by set_state() and takes effect
 * in the next on_update(). The query methods then answer from the target table how the item
 * behaves after use. Detaching drops the holders, and a later attach reads the settings again.
 */
#include "game/world/inventory/InventorySlotGameObject.h"

#include <set>
#include <vector>

#include "game/logic/ConfigSwitches.h"
#include "game/logic/ObjectRefs.h"
#include "game/logic/SelecterRegistry.h"
#include "studio/kiln/ListText.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "tables/StringKeys.h"
#include "talvo/io/Stream.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// Row names that set_inventory_targets() adds to every target list. A scene object with one of
// these names would share the row.
const std::string default_target = "default";
const std::string any_click_target = "any_click";
const std::string normal_cursor = "normal";
// The node whose keys every inventory target inherits.
const std::string item_in_hand_path = "root/common/item_in_hand";
const std::string common_manager = tables::common_property_manager_id;

std::vector<std::string> target_names(const std::string& objects)
{
    std::vector<std::string> names;
    talvo::kiln::split_list(names, objects);
    return names;
}

void set_property(talvo::properties::PropertyHolder& holder, const std::string& key, const std::string& value)
{
    // The given value also replaces one that was there before. When no property can be found or
    // added, the call does nothing.
    if (talvo::properties::Property* property = holder.find_or_add_property(key, value))
        property->set_value(value);
}

bool has_own_or_inherited(const talvo::properties::PropertyHolder& holder, const std::string& key)
{
    // A holder without a property set counts as lacking the key.
    return holder.properties() && holder.properties()->property(key);
}

} // namespace

InventorySlotGameObject::InventorySlotGameObject() = default;

InventorySlotGameObject::~InventorySlotGameObject()
{
    // The holders go before the tables their updaters write into.
    state_properties_.reset();
    take_actions_properties_.reset();
    target_actions_properties_.reset();
    over_actions_properties_.reset();
    leave_actions_properties_.reset();
    target_settings_.clear();
    over_settings_.clear();
    leave_settings_.clear();
}

void InventorySlotGameObject::save(talvo::io::OStream& stream) const
{
    stream.write_value(std::int32_t{0});
    stream.write_string(state_);
}

void InventorySlotGameObject::load(talvo::io::IStream& stream)
{
    // Read into a local first, so a failed read leaves the entry's state as it was.
    std::string state;
    if (read_entry_record(stream, state))
        restore_state(std::move(state));
}

bool InventorySlotGameObject::read_entry_record(talvo::io::IStream& stream, std::string& state)
{
    std::int32_t version = 0;
    stream.read_value(version);
    // The stream is tested before the string is read, so a broken version word ends the read at
    // once. The version's value itself is not examined.
    if (logic::detail::failed(stream))
        return false;
    stream.read_string(state);
    return !logic::detail::failed(stream);
}

void InventorySlotGameObject::on_update(float)
{
    if (!state_changed_)
        return;
    // Cleared before the state is applied, so a change made while applying it is kept for the next
    // update. Several set_state() calls between two updates cost one rebuild, for the last state.
    state_changed_ = false;
    apply_state();
}

void InventorySlotGameObject::on_game_attached()
{
    apply_state();
    read_take_actions();

    // The holder is stored before its "objects" are read, because the updater leads to
    // read_inventory_target(), which builds each target's path from this holder's id. The returned
    // text is dropped: the value reaches the table through the updater.
    target_actions_properties_ = make_holder(properties_path() + "/inventory_actions");
    target_actions_properties_->get_string(
        "objects", "",
        talvo::properties::make_string_property_value_updater([this](const std::string& v) { set_inventory_targets(v); }));

    over_actions_properties_ = make_holder(properties_path() + "/inventory_on_over_actions");
    over_actions_properties_->get_string("objects", "",
                                         talvo::properties::make_string_property_value_updater([this](const std::string& v) {
                                             set_hover_targets(v, over_actions_, over_settings_, over_actions_properties_);
                                         }));

    leave_actions_properties_ = make_holder(properties_path() + "/inventory_on_leave_actions");
    leave_actions_properties_->get_string(
        "objects", "", talvo::properties::make_string_property_value_updater([this](const std::string& v) {
            set_hover_targets(v, leave_actions_, leave_settings_, leave_actions_properties_);
        }));

    if (SelecterRegistryFace* registry = selecter_registry())
        registry->set_engine_selecter(target_actions_properties_->id(), "objects", EngineSelecter::material_objects,
                                      {false, true, false});
}

void InventorySlotGameObject::on_game_detached()
{
    // set_inventory_targets() skips names already in the table, so it is emptied here for a later
    // attach to build each target with a new holder.
    target_settings_.clear();
    state_properties_.reset();
    take_actions_properties_.reset();
    target_actions_properties_.reset();
    over_actions_properties_.reset();
    leave_actions_properties_.reset();
}

void InventorySlotGameObject::set_state(const std::string& state)
{
    state_ = state;
    state_changed_ = true;
}

bool InventorySlotGameObject::releases_after_use(const std::string& target) const
{
    const auto found = target_settings_.find(target);
    // A target without a row counts as released after use. There is no fallback to the "default"
    // row in these queries; a caller who wants that row asks for it by name.
    if (found == target_settings_.end())
        return true;
    return found->second.remove_after_use || found->second.remove_from_inventory;
}

bool InventorySlotGameObject::flies_back_after_use(const std::string& target) const
{
    const auto found = target_settings_.find(target);
    if (found == target_settings_.end())
        return true;
    const ObjectData& data = found->second;
    // With the initial flags (fly back, remove after use, keep in inventory) the picture flies
    // back. An item that leaves the inventory has no slot to return to, and one that stays in the
    // hand has nothing to fly.
    return data.need_fly_back && data.remove_after_use && !data.remove_from_inventory;
}

bool InventorySlotGameObject::removes_from_inventory(const std::string& target) const
{
    const auto found = target_settings_.find(target);
    // An unknown target gives false, so together with the queries above the item leaves the hand,
    // flies back and stays in the inventory.
    return found != target_settings_.end() && found->second.remove_from_inventory;
}

std::string InventorySlotGameObject::over_object_cursor(const std::string& target) const
{
    const auto found = target_settings_.find(target);
    return found == target_settings_.end() ? normal_cursor : found->second.over_object_cursor;
}

std::shared_ptr<talvo::properties::PropertyHolder>
InventorySlotGameObject::target_properties(const std::string& target) const
{
    const auto found = target_settings_.find(target);
    if (found == target_settings_.end())
        return nullptr;
    return found->second.properties;
}

InventorySlotGameObject::HolderPtr InventorySlotGameObject::make_holder(const std::string& path) const
{
    // owner_scene_name() is virtual and overridden by the kinds of entry, so holders are made once
    // the game is attached, not in this class's constructor.
    return std::make_shared<talvo::kiln::KilnPropertyHolder>(path, owner_scene_name());
}

void InventorySlotGameObject::fill_actions(ActionPackets& list, const std::string& text,
                                           const talvo::kiln::KilnPropertyHolder& holder) const
{
    // The list is emptied in place and not replaced, because the target rows keep pointers to
    // their lists.
    list.clear();
    enum_actions(text, holder.id(), owner_scene_name(), list);
}

void InventorySlotGameObject::apply_state()
{
    // Replacing the holder lets go of the one for the previous state. The updater below reads
    // state_properties_ when it runs, so the new holder must be in place before "click_actions" is
    // read. State "normal" gives a path ending in "/states/normal".
    state_properties_ = make_holder(properties_path() + "/states/" + state_);
    talvo::kiln::KilnPropertyHolder& holder = *state_properties_;
    // In design mode a "normal" state without click actions gets take_from_inventory as its
    // default, with the entry's name in that action's own node. Other states are left as they are.
    if (design_mode() && state_ == "normal" && holder.properties() && !holder.properties()->property("click_actions")) {
        holder.get_string("click_actions", "take_from_inventory");
        talvo::kiln::KilnPropertyHolder take(holder.id() + "/take_from_inventory", owner_scene_name());
        take.get_string("name", name());
        take.get_float("action_delay", -1.0f);
    }
    holder.get_string("click_actions", "",
                      talvo::properties::make_string_property_value_updater(
                          [this](const std::string& v) { fill_actions(click_actions_, v, *state_properties_); }));
    if (SelecterRegistryFace* registry = selecter_registry())
        registry->set_actions_selecter(holder.id(), "click_actions");
}

void InventorySlotGameObject::read_take_actions()
{
    take_actions_properties_ = make_holder(properties_path() + "/inventory_take_actions");
    take_actions_properties_->get_string("actions", "",
                                         talvo::properties::make_string_property_value_updater([this](const std::string& v) {
                                             fill_actions(take_actions_, v, *take_actions_properties_);
                                         }));
}

void InventorySlotGameObject::set_inventory_targets(const std::string& objects)
{
    std::vector<std::string> names = target_names(objects);
    // Both special rows are present even for an empty text: "door" gives door, default and
    // any_click.
    names.push_back(default_target);
    names.push_back(any_click_target);
    const std::set<std::string> listed(names.begin(), names.end());
    for (const std::string& name : names) {
        // A known target keeps its row, holder and flags when the list is edited. This also passes
        // over a name listed twice.
        if (target_settings_.count(name))
            continue;
        ObjectData& entry = target_settings_[name];
        entry.name = name;
        // The row points at its action list, and the updaters point at the row's own fields. Both
        // tables therefore need elements that do not move when others are added or erased.
        entry.actions = &target_actions_[name];
        // Set before the settings are read, because the special rows take nothing but actions from
        // there and keep these values.
        entry.remove_after_use = true;
        entry.need_fly_back = true;
        entry.remove_from_inventory = false;
        entry.over_object_cursor = normal_cursor;
        read_inventory_target(entry);
    }
    // Rows whose names have left the list go, together with their hold on the property holder. The
    // action list in target_actions_ stays and is used again if the name returns.
    for (auto it = target_settings_.begin(); it != target_settings_.end();)
        it = listed.count(it->first) ? std::next(it) : target_settings_.erase(it);
}

void InventorySlotGameObject::read_inventory_target(ObjectData& entry)
{
    namespace props = talvo::properties;
    entry.properties = make_holder(target_actions_properties_->id() + "/" + entry.name);
    // The base is set before the first read, so keys missing from the target's node can come from
    // the common item_in_hand node.
    talvo::kiln::set_prop_base(*entry.properties, item_in_hand_path, common_manager);
    talvo::kiln::KilnPropertyHolder& holder = *entry.properties;
    const bool special = entry.name == default_target || entry.name == any_click_target;
    if (design_mode()) {
        talvo::kiln::KilnPropertyHolder common(item_in_hand_path, common_manager);
        common.get_string("over_object_cursor", normal_cursor);
        // Only the default row gets the hint action, and not when a setting of its own or of the
        // base already supplies actions.
        if (entry.name == default_target && !has_own_or_inherited(holder, "actions"))
            set_property(holder, "actions", "random_hint");
    }
    ActionPackets* list = entry.actions;
    // The updater refers to the holder and the list without owning them: the row keeps the holder,
    // and the list lives in target_actions_.
    holder.get_string("actions", "", props::make_string_property_value_updater([this, list, &holder](const std::string& v) {
                          fill_actions(*list, v, holder);
                      }));
    if (special)
        return;
    holder.get_bool("remove_after_use", true, props::make_bool_value_updater(&entry.remove_after_use));
    holder.get_bool("need_fly_back", true, props::make_bool_value_updater(&entry.need_fly_back));
    holder.get_bool("remove_from_inventory", false, props::make_bool_value_updater(&entry.remove_from_inventory));
    holder.get_string("over_object_cursor", normal_cursor, props::make_string_value_updater(&entry.over_object_cursor));
    if (!design_mode())
        return;
    // Design mode brings contradictory flags into line, and the order matters little to the
    // result, as both tests look at remove_from_inventory. With remove_from_inventory true,
    // remove_after_use false and need_fly_back true, the first step writes remove_after_use true
    // and the second need_fly_back false.
    if (entry.remove_from_inventory && !entry.remove_after_use)
        set_property(holder, "remove_after_use", "true");
    if ((!entry.remove_after_use || entry.remove_from_inventory) && entry.need_fly_back)
        set_property(holder, "need_fly_back", "false");
}

// Serves the over and the leave table alike. Unlike the inventory targets, these rows get no
// special names, no common base and no flags, just actions. The table holder must already be
// stored, since its id starts each row's path.
void InventorySlotGameObject::set_hover_targets(const std::string& objects, ActionTable& actions, SettingsTable& settings,
                                                const HolderPtr& table_holder)
{
    const std::vector<std::string> names = target_names(objects);
    const std::set<std::string> listed(names.begin(), names.end());
    for (const std::string& name : names) {
        // Rows that are already there keep their holder, whose updater goes on following edits of
        // that target's actions.
        if (settings.count(name))
            continue;
        ObjectData& entry = settings[name];
        entry.name = name;
        entry.actions = &actions[name];
        entry.properties = make_holder(table_holder->id() + "/" + name);
        ActionPackets* list = entry.actions;
        talvo::kiln::KilnPropertyHolder& holder = *entry.properties;
        holder.get_string("actions", "",
                          talvo::properties::make_string_property_value_updater(
                              [this, list, &holder](const std::string& v) { fill_actions(*list, v, holder); }));
    }
    // Erasing through the returned iterator keeps the loop valid. An empty text removes every row,
    // while the lists in the action table remain.
    for (auto it = settings.begin(); it != settings.end();)
        it = listed.count(it->first) ? std::next(it) : settings.erase(it);
}

} // namespace talvo::kiln_game::kv_engine
