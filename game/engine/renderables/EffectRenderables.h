#pragma once
// One-off visual effects drawn in render layers: a particle effect that may
// follow a scene object's picture, and the stars sprinkled around an item
// while it is being taken. Both end by themselves once their particles have
// run dry.

#include <memory>

#include "framework/core/types/DrawTypes.h"
#include "game/logic/EngineFaces.h"
#include "game/logic/RenderLayers.h"
#include "talvo/kiln/ParticleEmitter.h"
#include "talvo/kiln/ParticleEmitterSet.h"

namespace talvo::kiln_game {
class GameResources;
class ImageRenderable;
} // namespace talvo::kiln_game

namespace talvo::kiln_game::kv_engine {

class ParticlesRenderable : public BaseRenderable {
public:
    // One emitter of the settings with the image, at (0, 0).
    ParticlesRenderable(std::shared_ptr<Kiln::Image> image, const kiln::ParticleSettings& settings, int deep_level);

    // Emits from the picture's position plus the offset and stays just in
    // front of it; drawn only while the picture is visible.
    void attach_to(std::weak_ptr<SceneObjectRenderableInterface> followed, const Kiln::IntPoint& offset);

    void update(float dt) override;
    void draw(Kiln::Graphics& graphics) override;

    const Kiln::IntPoint& emitter_position() const noexcept { return emitter_position_; }
    const kiln::ParticleEmitterSet& particles() const noexcept { return particles_; }

private:
    void follow(const SceneObjectRenderableInterface& followed);

    std::shared_ptr<Kiln::Image> image_;
    kiln::ParticleEmitter* emitter_ = nullptr;
    std::weak_ptr<SceneObjectRenderableInterface> followed_;
    Kiln::IntPoint offset_;
    Kiln::IntPoint emitter_position_;
    kiln::ParticleEmitterSet particles_{0.0f};
};

class TakeItemParticlesRenderable : public BaseRenderable {
public:
    // Placement 0 draws behind the target, 1 in front of it. Without the
    // star picture ("particles/sick_star_2") it removes itself at once.
    TakeItemParticlesRenderable(GameResources* resources, std::weak_ptr<ImageRenderable> target, int placement);

    void update(float dt) override;
    void draw(Kiln::Graphics& graphics) override;

    bool emitting() const noexcept { return emitting_; }
    const kiln::ParticleEmitterSet& particles() const noexcept { return particles_; }

private:
    std::weak_ptr<ImageRenderable> target_;
    int placement_;
    kiln::ParticleEmitterSet particles_{0.0f};
    kiln::ParticleSettings settings_;
    std::shared_ptr<Kiln::Image> star_;
    bool emitting_ = true;
};

} // namespace talvo::kiln_game::kv_engine
