#pragma once
// The game's difficulty as the code that behaves by it asks: each query
// asks the game's rules as they are at the call and answers as a casual
// game when the game holds none.

#include <string>

namespace talvo::kiln_game::kv_engine {

class KelvaneGame;

// True without rules.
bool is_casual_difficulty(const KelvaneGame& game);
// The factor of waiting times (the hint's recharge, skip times); 1 without
// rules.
float hint_charge_factor(const KelvaneGame& game);
// The key of a setting with its difficulty variant ("_expert" appended in
// expert mode, whatever the key ends in); unchanged without rules.
void append_difficulty_suffix(const KelvaneGame& game, std::string& key);

} // namespace talvo::kiln_game::kv_engine
