#pragma once
// What the inventory panels need of the hint object above them: taking the
// hint markers off at once when the panel scrolls.

namespace talvo::kiln_game::kv_engine {

class HintMarkersFace {
public:
    virtual ~HintMarkersFace() = default;
    // Removes every hint marker shown, without its fade.
    virtual void fast_remove_hints() = 0;
};

} // namespace talvo::kiln_game::kv_engine
