#pragma once
// A session that holds the game the test gives it and, when asked, the
// game resources, without running anything.

#include <memory>
#include <utility>

#include "game/logic/EngineFaces.h"

namespace testsupport {

class HeldSession : public talvo::kiln_game::kv_engine::KelvaneGameSessionFace {
public:
    void hold(const std::shared_ptr<talvo::kiln_game::logic::BaseGame>& game)
    {
        game_ = game;
        if (game)
            set_session(*game, this);
    }
    void set_resources(std::shared_ptr<talvo::kiln_game::GameResources> resources)
    {
        game_resources_ = std::move(resources);
    }
};

} // namespace testsupport
