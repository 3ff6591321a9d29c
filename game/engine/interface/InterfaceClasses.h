#pragma once
// Binds the saved classes of the in-game interface to their persistent
// names (the current and the older one of each).

namespace talvo::kiln_game {
class PersistentFactories;
}

namespace talvo::kiln_game::kv_engine {

void bind_interface_classes(PersistentFactories& factories);

} // namespace talvo::kiln_game::kv_engine
