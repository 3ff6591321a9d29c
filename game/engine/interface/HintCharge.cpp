/*
 * Keeps a charge within 0..1, scales the charge time by the difficulty factor and sends the hint
 * control to the interface layer.
 */
#include "game/engine/interface/HintCharge.h"

#include <algorithm>

#include "game/engine/interface/DifficultyQueries.h"
#include "game/engine/session/KelvaneGame.h"
#include "game/logic/ActionDispatcher.h"
#include "game/logic/Actions.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"

namespace talvo::kiln_game::kv_engine {

void HintChargeAccess::set_charge(float charge) { charge_ = std::clamp(charge, 0.0f, 1.0f); }

// Takes negative amounts as well, since prices are paid through it: 0.9 plus 0.3 ends at 1, and
// 0.2 minus 0.33 ends at 0.
void HintChargeAccess::add_charge(float amount) { set_charge(charge_ + amount); }

float HintChargeAccess::effective_charge_time() const
{
    const auto* game = dynamic_cast<const KelvaneGame*>(this->game());
    const float factor = game ? hint_charge_factor(*game) : 1.0f;
    return static_cast<float>(charge_time_ * factor);
}

void HintChargeAccess::attach_control()
{
    if (hint_control_)
        logic::game_object_dispatcher(*this).dispatch(logic::AttachControlAction(hint_control_.get(), 1, 2));
}

} // namespace talvo::kiln_game::kv_engine
