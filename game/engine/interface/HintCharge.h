#pragma once
// The members of the game's hint object that the interface, the task list
// and the scripts use: its charge (0..1, full at exactly 1), the charge
// time and its length under the game's difficulty, the placing of the hint
// button in the interface layer and two display flags. The hint game
// object derives from this base and adds the charging, the prices and the
// search.

#include <memory>

#include "game/logic/BaseObjects.h"
#include "game/logic/EngineFaces.h"
#include "scripting/bindings/LuaGameSceneWrappers.h"

namespace talvo::kiln {
class Control;
class KilnPropertyHolder;
} // namespace talvo::kiln

namespace talvo::kiln_game::kv_engine {

// Scripts reach it as the game's LuaHintSource.
class HintChargeAccess : public logic::BaseGameObject, public HintGameObjectFace, public LuaHintSource {
public:
    float charge() const override { return charge_; }
    // Holds the charge to 0..1.
    void set_charge(float charge) override;
    // Adds the signed amount and holds the charge to 0..1.
    void add_charge(float amount);
    // The charge time times the game's hint charge factor (1 when the game
    // is not the engine's or has no rules).
    float effective_charge_time() const override;
    float charge_time() const noexcept { return charge_time_; }
    // Dispatches "attach_control" with the hint control, layer 1, order 2,
    // above the other buttons of the panel; nothing without a control.
    void attach_control();
    void set_indicator_hidden(bool hidden) noexcept { indicator_hidden_ = hidden; }
    bool indicator_hidden() const noexcept { return indicator_hidden_; }
    bool hidden_mode() const noexcept override { return hidden_mode_; }
    // The holder of the indicator settings; may be empty.
    const std::shared_ptr<talvo::kiln::KilnPropertyHolder>& property_holder() const noexcept { return property_holder_; }

protected:
    float charge_ = 0.0f;
    float charge_time_ = 0.0f;
    bool indicator_hidden_ = false;
    bool hidden_mode_ = false;
    std::shared_ptr<talvo::kiln::Control> hint_control_;
    std::shared_ptr<talvo::kiln::KilnPropertyHolder> property_holder_;
};

} // namespace talvo::kiln_game::kv_engine
