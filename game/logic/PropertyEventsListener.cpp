/*
 * Carries property edits into the action packets and the property window's styles, and runs the
 * action reader over the property sets of a level. watch hooks the shared listener to a manager,
 * whose changes then arrive in on_property_changed; check_actions goes through the sets of the
 * manager with the given id.
 */
#include "game/logic/PropertyEventsListener.h"

#include <vector>

#include "game/logic/ActionLists.h"
#include "game/logic/ActionReader.h"
#include "studio/kiln/properties/PropertyWnd.h"
#include "talvo/properties/Holder.h"

namespace talvo::kiln_game::kv_engine {

KVPropertyEventsListener& KVPropertyEventsListener::instance()
{
    static KVPropertyEventsListener listener;
    return listener;
}

void KVPropertyEventsListener::on_property_changed(talvo::properties::Property* property)
{
    if (!property || !property->owner())
        return;
    const std::string& set_id = property->owner()->id();
    if (property->name() == "active") {
        if (talvo::properties::PropertyWndStyleHolder* styles = talvo::properties::PropertyWndStyleHolder::instance()) {
            const bool active = property->value() == "true";
            talvo::properties::PropertyWndStyle style;
            style.order = 1;
            // The fresh style with order 1 serves only a set that has none stored; a stored style
            // is copied, so its order and other flags survive the change of flags[2].
            if (talvo::properties::PropertyWndStyleHolder::StyleEntry* stored = styles->find_style(set_id))
                style = stored->second;
            style.flags[2] = !active;
            styles->set_style(set_id, style);
            talvo::kiln::PropertyWnd::instance()->update_style(set_id);
        }
    }
    // A change of "active" comes through here too and goes into the set's packet like other
    // properties, when there is a packet.
    if (std::shared_ptr<NamedProperties> packet = design_action_packet(set_id))
        packet->set_string(property->name(), property->value());
}

void read_level_action_lists(const std::string& manager_id)
{
    PropertyManagerSelecterFace* selecter = property_manager_selecter();
    talvo::properties::PropertyManager* manager = selecter ? selecter->find_property_manager(manager_id) : nullptr;
    if (!manager)
        return;
    // The reader may add sets to the manager: walk a copy of the ids.
    std::vector<std::string> ids;
    for (const auto& [id, set] : manager->sets())
        ids.push_back(id);
    for (const std::string& id : ids) {
        // Matches anywhere in the id, so "main_dialogs_1" is passed over as well.
        if (id.find("dialogs") != std::string::npos)
            continue;
        talvo::properties::Properties* set = manager->find(id);
        talvo::properties::Property* actions = set ? set->property("actions") : nullptr;
        if (!actions)
            continue;
        // Nothing here reads the packets, which are dropped after each set; what remains is what
        // enum_actions does on the way.
        ActionPackets packets;
        enum_actions(actions->value(), id, manager_id, packets);
    }
}

void LevelDesignChecks::watch(talvo::properties::PropertyManager& manager)
{
    manager.add_listener(&KVPropertyEventsListener::instance());
}

void LevelDesignChecks::check_actions(const std::string& id) { read_level_action_lists(id); }

LevelDesignChecks& level_design_checks()
{
    static LevelDesignChecks checks;
    return checks;
}

} // namespace talvo::kiln_game::kv_engine
