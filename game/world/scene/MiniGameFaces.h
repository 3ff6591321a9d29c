#pragma once
// What a scene needs of the mini games above it: the end of the active mini
// game (whether it leaves, what comes after it, the actions of its end).

#include <string>

#include "game/world/scene/SceneActionFaces.h"

namespace talvo::kiln_game::kv_engine {

// The active mini game as the scene ends it.
class MiniGameEndFace : public MiniGameActionsFace {
public:
    virtual bool is_leaving() const = 0;
    // Still holds its running game (the control, or its fading snapshot).
    virtual bool has_game() const = 0;
    // The mini game that follows a complete one; empty for none.
    virtual const std::string& attached_mini_game_type() const = 0;
    virtual const std::string& attached_mini_game_name() const = 0;
    virtual const ActionPackets& on_complete_actions() const = 0;
    virtual const ActionPackets& on_leave_actions() const = 0;
};

} // namespace talvo::kiln_game::kv_engine
