/*
 * Keeps one process-wide registry pointer in an atomic; installing swaps it in one step, and the
 * registry is not owned here.
 */
#include "game/logic/SelecterRegistry.h"

#include <atomic>

namespace talvo::kiln_game::kv_engine {

namespace {

std::atomic<SelecterRegistryFace*> installed_registry{nullptr};

} // namespace

SelecterRegistryFace* set_selecter_registry(SelecterRegistryFace* registry) { return installed_registry.exchange(registry); }

SelecterRegistryFace* selecter_registry() { return installed_registry.load(); }

} // namespace talvo::kiln_game::kv_engine
