/*
 * Maps a payload kind to the type_info of the record that carries it, so that a record type can be
 * checked against the vocabulary table. The returned objects live as long as the program, so
 * callers may keep the pointer.
 */
#include "game/logic/Actions.h"

namespace talvo::kiln_game::logic {

const std::type_info* payload_record(tables::ActionPayload payload) noexcept
{
    using P = tables::ActionPayload;
    switch (payload) {
    case P::none:
        return &typeid(BaseAction);
    case P::flag:
        return &typeid(FlagAction);
    case P::game_show_now:
        return &typeid(AttachGameAction);
    // A game travels as a plain object pointer, as in the detach_game dispatch, so both kinds
    // share one record.
    case P::game:
    case P::object:
        return &typeid(ObjectAction);
    case P::item_and_target:
        return &typeid(UseItemAction);
    case P::handler:
        return &typeid(InputHandlerAction);
    case P::control_placement:
        return &typeid(AttachControlAction);
    case P::renderable_placement:
        return &typeid(AddRenderableAction);
    case P::layer_switch:
        return &typeid(ControlLayerAction);
    case P::layer_floor:
        return &typeid(LayerFloorAction);
    case P::cursor:
        return &typeid(SetCursorAction);
    case P::name:
        return &typeid(TextAction);
    case P::pointer:
        return &typeid(ObjectPointerAction);
    case P::end_of_scenario:
        return &typeid(ScenarioCompleteAction);
    // Leaves the switch for the null return, as does any value without a case.
    case P::packet:
        break;
    }
    return nullptr;
}

} // namespace talvo::kiln_game::logic
