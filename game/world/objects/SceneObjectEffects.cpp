/*
 * Holds the one factory of emitters and waves as a bare pointer: nothing here deletes it, so the
 * installer keeps it alive while it is installed.
 */
#include "game/world/objects/SceneObjectEffects.h"

#include "game/world/common/NotInstalled.h"

namespace talvo::kiln_game::kv_engine {

namespace {
SceneObjectEffectsFactory* installed_factory = nullptr;
}

SceneObjectEffectsFactory* set_scene_object_effects_factory(SceneObjectEffectsFactory* factory)
{
    SceneObjectEffectsFactory* before = installed_factory;
    installed_factory = factory;
    return before;
}

SceneObjectEffectsFactory& scene_object_effects_factory()
{
    // Throws, so the dereference below never meets null.
    if (!installed_factory)
        not_installed("ParticlesRenderable and RenderableSceneObjectWaveController");
    return *installed_factory;
}

} // namespace talvo::kiln_game::kv_engine
