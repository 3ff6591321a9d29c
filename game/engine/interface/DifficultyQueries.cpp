#include "game/engine/interface/DifficultyQueries.h"

#include <memory>

#include "game/engine/session/KelvaneGame.h"
#include "game/world/common/GameDifficultRules.h"

namespace talvo::kiln_game::kv_engine {

// Each query holds the rules for the length of the call, so that a change of
// the game's rules meanwhile cannot free them under it.

bool is_casual_difficulty(const KelvaneGame& game)
{
    const std::shared_ptr<GameDifficultRules> rules = game.difficulty_rules();
    return !rules || rules->is_casual();
}

float hint_charge_factor(const KelvaneGame& game)
{
    const std::shared_ptr<GameDifficultRules> rules = game.difficulty_rules();
    return rules ? rules->time_factor() : 1.0f;
}

void append_difficulty_suffix(const KelvaneGame& game, std::string& key)
{
    const std::shared_ptr<GameDifficultRules> rules = game.difficulty_rules();
    if (rules)
        key = rules->add_key_suffix(key);
}

} // namespace talvo::kiln_game::kv_engine
