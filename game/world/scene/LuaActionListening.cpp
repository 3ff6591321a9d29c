/*
 * Turns engine actions into flat records for script listeners: each registered listener is wrapped
 * so that, when its action fires, it receives a fresh LuaHeardAction with the name and whatever
 * the payload kind provides.
 */
#include "game/world/scene/LuaActionListening.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "game/logic/ActionExecutor.h"
#include "game/logic/EngineFaces.h"

namespace talvo::kiln_game::kv_engine {

void DispatcherLuaListeners::listen(const std::string& action, LuaActionListener listener)
{
    registrator_.add(logic::ActionKey(action),
                     [listener = std::move(listener)](const logic::BaseAction& heard) { listener(heard_action(heard)); });
}

LuaHeardAction heard_action(const logic::BaseAction& action)
{
    LuaHeardAction heard;
    heard.name = action.key().name();
    // Records have no virtual operations: the key's row tells which it is.
    const std::uint32_t id = action.key().id();
    // An id equal to the table size is already out of range; such an action keeps only its name.
    if (id >= tables::action_vocabulary.size())
        return heard;
    // The static_casts below are unchecked, so a row's payload must match the record type sent
    // under that key.
    switch (tables::action_vocabulary[id].payload) {
    case tables::ActionPayload::name:
        heard.text = static_cast<const logic::TextAction&>(action).text;
        break;
    case tables::ActionPayload::item_and_target: {
        const auto& use = static_cast<const logic::UseItemAction&>(action);
        // A null or differently typed item leaves its field as constructed, and the target is
        // still tried.
        if (const auto* item = dynamic_cast<const InventorySlotGameObjectFace*>(use.item.get()))
            heard.item = item->item_name();
        if (const auto* target = dynamic_cast<const RenderableSceneObjectFace*>(use.target.get()))
            heard.target = target->name();
        break;
    }
    case tables::ActionPayload::packet:
        // Builds a new shared object instead of pointing into the action.
        heard.packet = std::make_shared<const NamedProperties>(static_cast<const ActionPacket&>(action).packet);
        break;
    default:
        break;
    }
    return heard;
}

} // namespace talvo::kiln_game::kv_engine
