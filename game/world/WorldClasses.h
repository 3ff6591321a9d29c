#pragma once
// Binds the scene world's saved classes (the scene, its objects, services,
// input handlers and the inventory) to their persistent names; the engine's
// binding calls it, and so may the world's tests.

namespace talvo::kiln_game {
class PersistentFactories;
}

namespace talvo::kiln_game::kv_engine {

void bind_world_classes(PersistentFactories& factories);

} // namespace talvo::kiln_game::kv_engine
