/*
 * Holds the one installed reader behind an atomic pointer and routes both forms of enum_actions
 * through it, the list form by way of the vector form.
 */
#include "game/logic/ActionLists.h"

#include <atomic>

#include "talvo/Exception.h"

namespace talvo::kiln_game::kv_engine {

namespace {

std::atomic<ActionListReader*> installed_reader{nullptr};

} // namespace

// The registry does not own the reader; whoever installs it keeps it alive while lists are read.
ActionListReader* set_action_list_reader(ActionListReader* reader) { return installed_reader.exchange(reader); }

void enum_actions(const std::string& actions, const std::string& prop_base, const std::string& property_manager_id,
                  ActionPackets& output)
{
    ActionListReader* reader = installed_reader.load();
    if (!reader) {
        const std::string text = "No action-list reader is installed to read '" + actions + "' of " + prop_base;
        talvo::throw_logic_error(TALVO_SOURCE_LOCATION, text.c_str());
    }
    reader->enum_actions(actions, prop_base, property_manager_id, output);
}

void enum_actions(const std::string& actions, const std::string& prop_base, const std::string& property_manager_id,
                  ActionPacketList& output)
{
    // Read into a temporary first, so an exception leaves the caller's list as it was.
    ActionPackets packets;
    enum_actions(actions, prop_base, property_manager_id, packets);
    output.assign(packets.begin(), packets.end());
}

} // namespace talvo::kiln_game::kv_engine
