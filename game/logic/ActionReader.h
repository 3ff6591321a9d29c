#pragma once
// The engine's reader of action lists from the property trees: one packet per
// item of a ";"-separated list, named after the item's kind (the item name
// without its trailing number), with the kind's parameters read from the
// item's set and the keys every packet carries (delay, once-only mark, scene,
// switch, conditions, hint marking, prop bases, manager id). Kinds that no
// table reads go to the custom readers, in registration order.
//
// In design mode the reader also keeps one packet per action set in the
// design-mode packet cache (editing the set in the property window updates
// every list holding that packet), announces the read properties to their
// manager, reads nested groups for their editor hooks and moves old blink
// settings. Choosers are offered while the selecter registry exists.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/logic/ActionLists.h"

namespace talvo::properties {
class PropertyHolder;
}

namespace talvo::kiln_game::kv_engine {

// Reads the kind into the packet and returns true, or returns false when the
// kind is not its own.
using CustomActionReader =
    std::function<bool(const std::string& kind, talvo::properties::PropertyHolder& holder, NamedProperties& packet)>;

// Appends a reader; readers are never removed.
void register_custom_action_reader(CustomActionReader reader);

class PropertyActionListReader : public ActionListReader {
public:
    void enum_actions(const std::string& actions, const std::string& prop_base, const std::string& property_manager_id,
                      ActionPackets& output) override;
};

// The process-wide reader that the program installs.
PropertyActionListReader& property_action_list_reader();

// The kinds the reader knows by name, in table order (98).
const std::vector<std::string>& action_kinds();
// Whether packets of the kind are offered to the hint search unless their
// node says otherwise (all but 16 kinds).
bool hint_marked_by_default(const std::string& kind);

// The design-mode packet cache: one shared packet per action set id.
// Storing under an id that holds a packet copies the new packet's name and
// parameters into the stored one; otherwise the pointer is stored.
void store_design_action_packet(const std::string& set_id, const std::shared_ptr<NamedProperties>& packet);
// The packet stored for the id; empty when none.
std::shared_ptr<NamedProperties> design_action_packet(const std::string& set_id);
// Forgets every stored packet.
void clear_design_action_packets();

// The product's kind "set_scene_objects_offset": reads "offset" (point,
// 0 0) and accepts no other kind. The product's start-up registers it.
bool read_set_scene_objects_offset(const std::string& kind, talvo::properties::PropertyHolder& holder,
                                   NamedProperties& packet);

} // namespace talvo::kiln_game::kv_engine
