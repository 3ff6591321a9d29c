#pragma once
// Action lists as sequences of shared packets, and the reader that turns a
// list text of the property tree into them (enum_actions). The reader is
// the engine's action-list reader; until the program installs it, reading a
// list throws std::logic_error instead of giving an empty list.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "studio/kiln/NamedProperties.h"

namespace talvo::kiln_game::kv_engine {

using ActionPackets = std::vector<std::shared_ptr<NamedProperties>>;
using ActionPacketList = std::list<std::shared_ptr<NamedProperties>>;

// Reads the ";"-separated list text into packets in list order: one packet
// per item, read from the set prop_base + "/" + item of the property
// manager registered under the id.
class ActionListReader {
public:
    virtual ~ActionListReader() = default;
    // Clears the output first.
    virtual void enum_actions(const std::string& actions, const std::string& prop_base,
                              const std::string& property_manager_id, ActionPackets& output) = 0;
};

// Installs the reader (null: none) and returns the one before.
ActionListReader* set_action_list_reader(ActionListReader* reader);

// The list read by the installed reader into the output (cleared first).
// Throws std::logic_error when no reader is installed.
void enum_actions(const std::string& actions, const std::string& prop_base, const std::string& property_manager_id,
                  ActionPackets& output);
// The same packets, element for element, in a list.
void enum_actions(const std::string& actions, const std::string& prop_base, const std::string& property_manager_id,
                  ActionPacketList& output);

} // namespace talvo::kiln_game::kv_engine
