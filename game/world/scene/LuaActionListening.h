#pragma once
// Scripts hearing the session's actions: listeners registered with the
// dispatcher under the action's name, each handed the action as a script
// sees it. Dropping the listeners removes them all; the dispatcher must
// outlive them (scripts drop theirs when detached).

#include <string>

#include "game/logic/ActionDispatcher.h"
#include "scripting/wrappers/LuaScriptFaces.h"

namespace talvo::kiln_game::kv_engine {

class DispatcherLuaListeners : public LuaActionListeners {
public:
    explicit DispatcherLuaListeners(ActionDispatcher& dispatcher) : registrator_(&dispatcher) {}

    void listen(const std::string& action, LuaActionListener listener) override;

private:
    logic::PacketActionRegistrator registrator_;
};

// The name and what a script reads of the action: a name action's text, the
// names of a used item and its target object, a custom action's packet.
LuaHeardAction heard_action(const logic::BaseAction& action);

} // namespace talvo::kiln_game::kv_engine
