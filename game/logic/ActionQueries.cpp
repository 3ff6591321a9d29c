/*
 * Tests action packets for a scene change, a hint mark or pending work without running them, and
 * answers two questions about the setup: which interface modes are enabled and which dependencies
 * are missing. The scene-change test descends from a packet whose conditions fail into its else
 * list and applies itself there again. List tests stop at the first packet that settles the
 * answer, so the conditions of later packets are not evaluated. The interface modes sit in one set
 * that is kept between calls.
 */
#include "game/logic/ActionQueries.h"

#include <map>

#include "game/logic/Conditions.h"
#include "game/logic/ConditionsTesting.h"
#include "game/logic/ConfigSwitches.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/PropertyLevels.h"
#include "game/logic/PropertyPaths.h"
#include "game/logic/SelecterRegistry.h"
#include "studio/kiln/ListText.h"
#include "tables/StringKeys.h"
#include "talvo/Profiler.h"
#include "talvo/properties/Holder.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// The else list of a packet whose conditions failed, when its node has one.
bool read_else_actions(const NamedProperties& packet, ActionPackets& packets)
{
    // Both keys are written into a packet when it is read from its property set; a packet put
    // together without them has no else list to look up.
    std::string prop_base;
    std::string manager_id;
    if (!packet.get_string("prop_base", prop_base) || !packet.get_string("property_manager_id", manager_id))
        return false;
    PropertyManagerSelecterFace* selecter = property_manager_selecter();
    talvo::properties::PropertyManager* manager = selecter ? selecter->find_property_manager(manager_id) : nullptr;
    talvo::properties::Properties* set = manager ? manager->find(prop_base + "/else_actions") : nullptr;
    talvo::properties::Property* actions = set ? set->property("actions") : nullptr;
    if (!actions)
        return false;
    // The else set's own id becomes the base of its packets. True means that the list exists, even
    // if it is empty.
    enum_actions(actions->value(), set->id(), manager_id, packets);
    return true;
}

// One body for the two list types of has_hint_action. Without a scene the once-only test excludes
// nothing.
template <class Packets>
bool any_hint_action(const Packets& packets, KelvaneSceneFace* scene)
{
    for (const std::shared_ptr<NamedProperties>& packet : packets)
        if (packet && is_action_marked_for_hint(*packet, scene) && is_action_active(*packet, scene) &&
            !(scene && scene->was_executed_once(*packet)))
            return true;
    return false;
}

std::set<std::string>& interface_modes()
{
    // Made on first use and shared by the reader of the modes and the reset below.
    static std::set<std::string> modes;
    return modes;
}

} // namespace

bool have_change_scene_action(const NamedProperties& packet, KelvaneSceneFace* scene, std::string* target)
{
    talvo::ProfileBlock block("have_change_scene_action");
    bool active = true;
    packet.get_bool("active", active);
    // A switched-off packet ends the test before its else list is considered.
    if (!active)
        return false;
    // Passing conditions settle the answer for this packet: a "set_mark" whose conditions hold
    // gives false at once, whatever its else list contains.
    if (is_action_active(packet, scene)) {
        if (!packet.name().starts_with("change_scene"))
            return false;
        // The target is written only on the way to a true result, so a false answer leaves the
        // caller's text alone.
        if (target)
            packet.get_string("name", *target);
        return true;
    }
    ActionPackets else_packets;
    if (!read_else_actions(packet, else_packets))
        return false;
    // Else packets go through the whole test, including their own switch, conditions and else
    // list, so chains of any depth are followed.
    for (const std::shared_ptr<NamedProperties>& else_packet : else_packets)
        if (else_packet && have_change_scene_action(*else_packet, scene, target))
            return true;
    return false;
}

bool any_change_scene_action(const MaterialSceneObjectFace& object, KelvaneSceneFace* scene, std::string* target)
{
    for (const std::shared_ptr<NamedProperties>& packet : object.current_state_actions())
        if (packet && have_change_scene_action(*packet, scene, target))
            return true;
    return false;
}

bool has_hint_action(const ActionPackets& packets, KelvaneSceneFace* scene) { return any_hint_action(packets, scene); }

bool has_hint_action(const ActionPacketList& packets, KelvaneSceneFace* scene) { return any_hint_action(packets, scene); }

bool has_pending_action(const ActionPackets& packets, KelvaneSceneFace* scene)
{
    // The once-only mark is tested before the conditions, unlike in the hint test, so a packet
    // that has already run causes no evaluation.
    for (const std::shared_ptr<NamedProperties>& packet : packets)
        if (packet && !(scene && scene->was_executed_once(*packet)) && is_action_active(*packet, scene))
            return true;
    return false;
}

void split_into_set(std::set<std::string>& names, const std::string& text)
{
    std::vector<std::string> items;
    talvo::kiln::split_list(items, text);
    // Old names go first, so the set mirrors the text; an item written twice is kept once.
    names.clear();
    names.insert(items.begin(), items.end());
}

bool read_enabled_interface_modes(const std::string& mode)
{
    std::set<std::string>& modes = interface_modes();
    // Outside design mode a filled set is final until it is reset, and later edits of the property
    // go unseen. With the default text, "tasks" gives true and "item_by_name" false.
    if (modes.empty() || design_mode()) {
        PropertyManagerSelecterFace* selecter = property_manager_selecter();
        talvo::properties::PropertyHolder holder(
            selecter ? selecter->find_property_manager(tables::common_property_manager_id) : nullptr, common_params_path());
        split_into_set(modes, holder.get_string("enabled_interface_modes", "inventory; tasks"));
        if (SelecterRegistryFace* registry = selecter_registry())
            registry->set_strings_selecter(common_params_path(), "enabled_interface_modes",
                                           "inventory; item_by_name; item_by_contour; tasks; inventory_item_task",
                                           {true, false, false});
    }
    return modes.count(mode) != 0;
}

bool find_missing_dependency(const logic::BaseScene& scene, std::string& object_name, std::string& dependency)
{
    // Objects of the same name pool their dependencies, and the sorted containers make the result
    // independent of the object order in the scene.
    std::map<std::string, std::set<std::string>> dependencies;
    for (std::size_t i = 0; i < scene.object_count(); ++i)
        if (const auto object = std::dynamic_pointer_cast<ItemByNameSceneObjectFace>(scene.object_at(i)))
            dependencies[object->name()].insert(object->dependencies().begin(), object->dependencies().end());
    // If "box" needs "lamp" and "key" and neither exists, the answer is "box" and "key", as "key"
    // sorts first.
    for (const auto& [name, needed] : dependencies)
        for (const std::string& item : needed)
            if (!find_takeable_object(scene, item)) {
                object_name = name;
                dependency = item;
                return true;
            }
    return false;
}

namespace conditions_testing {

// Emptying the set makes the next question read the property again.
void reset_interface_modes() { interface_modes().clear(); }

} // namespace conditions_testing

} // namespace talvo::kiln_game::kv_engine
