#pragma once
// Binds the mini-game classes built so far to their persistent names and to
// their kinds' rows of the mini-game creation table (the default game is
// that table's fallback).

namespace talvo::kiln_game {
class PersistentFactories;
}

namespace talvo::kiln_game::kv_engine {

class MiniGameCreators;

void bind_mini_game_classes(PersistentFactories& factories, MiniGameCreators& creators);

} // namespace talvo::kiln_game::kv_engine
