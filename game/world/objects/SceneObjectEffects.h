#pragma once
// What a renderable scene object needs of the effect classes of the scene
// layers: controllers that act on it (fades, waves), particle emitters that
// follow its picture, and the input lock of the scene's input handler. The
// effect classes implement these faces; the composition installs the
// factory that makes them. Without a factory, asking for a particle
// emitter or a wave fails with NotInstalled.

#include <memory>
#include <string>

#include "game/logic/EngineFaces.h"
#include "game/world/services/ObjectControllers.h"
#include "studio/kiln_game/Controllers.h"

namespace talvo::kiln_game::kv_engine {

// A particle system drawn in a render layer.
class ParticlesRenderableFace : public BaseRenderable {
public:
    // Follows the target's position plus the offset, and its deep level.
    virtual void attach(std::weak_ptr<SceneObjectRenderableInterface> target, int offset_x, int offset_y) = 0;
};

class SceneObjectEffectsFactory {
public:
    virtual ~SceneObjectEffectsFactory() = default;
    // The emitter of the settings file (a path) with the game resources'
    // image of the id.
    virtual std::shared_ptr<ParticlesRenderableFace> make_particles(const std::string& image_id,
                                                                    const std::string& psi_path) = 0;
    // A wave that reads its settings by its name when started.
    virtual std::shared_ptr<RenderableSceneObjectController> make_wave_controller(const std::string& name) = 0;
};

// Installs the factory (null: none) and returns the one before. Main thread.
SceneObjectEffectsFactory* set_scene_object_effects_factory(SceneObjectEffectsFactory* factory);
// Throws NotInstalled without a factory.
SceneObjectEffectsFactory& scene_object_effects_factory();

// The two input-lock counters of the scene's input handler: clicks are
// blocked while one is raised.
class SceneInputLockFace {
public:
    virtual ~SceneInputLockFace() = default;
    // enable true lowers the counter, false raises it.
    virtual void enable_input(bool enable, int counter) = 0;
};

} // namespace talvo::kiln_game::kv_engine
