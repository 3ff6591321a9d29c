#pragma once
// Binds the engine's saved classes built so far to their persistent names;
// the program calls it before the persistent factories are registered.

namespace talvo::kiln_game {
class PersistentFactories;
}

namespace talvo::kiln_game::kv_engine {

void bind_engine_classes(PersistentFactories& factories);

} // namespace talvo::kiln_game::kv_engine
