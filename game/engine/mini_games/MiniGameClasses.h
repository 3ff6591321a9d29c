#pragma once
// Binds the mini-game classes built so far to their persistent names and to
// their kinds' rows of the mini-game creation table (the default game is
// that table's fallback), and the level's objects they build to the scene
// object creators.

namespace talvo::kiln_game {
class PersistentFactories;
}

namespace talvo::kiln_game::kv_engine {

class MiniGameCreators;
class SceneObjectCreators;

void bind_mini_game_classes(PersistentFactories& factories, MiniGameCreators& creators);
// Binds the scene objects of a level that the mini games build (the
// differences to find, the printed password's note pad).
void bind_mini_game_scene_objects(SceneObjectCreators& creators);

} // namespace talvo::kiln_game::kv_engine
