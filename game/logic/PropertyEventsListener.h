#pragma once
// The design-mode listener of the level property managers: an edit made in
// the property window restyles a set whose "active" property changed and
// updates the action packet built from the edited set, so a changed action
// parameter takes effect without reloading the level. Beside it, the reading
// of a level's action lists that fills the packet cache and registers the
// choosers of the actions' parameters.

#include <string>

#include "game/logic/PropertyLevels.h"
#include "talvo/properties/PropertySet.h"

namespace talvo::kiln_game::kv_engine {

class KVPropertyEventsListener : public talvo::properties::PropertyManagerEvents {
public:
    // The process-wide listener.
    static KVPropertyEventsListener& instance();

    void on_property_changed(talvo::properties::Property* property) override;
};

// For every set of the level manager of the id, in id order, that has the
// property "actions" and whose id does not contain "dialogs": reads the
// list (the packets go to the design-mode cache). Nothing without a
// manager of the id.
void read_level_action_lists(const std::string& manager_id);

// The design-mode checks of a newly registered level: the listener joins
// the manager's listeners and the level's action lists are read.
class LevelDesignChecks : public DesignModeLevelChecks {
public:
    void watch(talvo::properties::PropertyManager& manager) override;
    void check_actions(const std::string& id) override;
};

LevelDesignChecks& level_design_checks();

} // namespace talvo::kiln_game::kv_engine
