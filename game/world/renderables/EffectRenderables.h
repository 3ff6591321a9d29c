#pragma once
// One-off visual effects drawn in render layers: a particle effect that may
// follow a scene object's picture, and the stars sprinkled around an item
// while it is being taken. Both end by themselves once their particles have
// run dry.

#include <memory>
#include <string>

#include "framework/core/types/DrawTypes.h"
#include "game/logic/EngineFaces.h"
#include "game/logic/RenderLayers.h"
#include "game/world/objects/SceneObjectEffects.h"
#include "studio/kiln/ParticleEmitter.h"
#include "studio/kiln/ParticleEmitterSet.h"

namespace Kiln {
class Font;
class MemoryImage;
} // namespace Kiln

namespace talvo::kiln_game {
class GameResources;
class ImageRenderable;
} // namespace talvo::kiln_game

namespace talvo::kiln_game::kv_engine {

class ParticlesRenderable : public ParticlesRenderableFace {
public:
    // One emitter of the settings with the image, at (0, 0).
    ParticlesRenderable(std::shared_ptr<Kiln::Image> image, const kiln::ParticleSettings& settings, int deep_level);

    // Emits from the picture's position plus the offset and stays just in
    // front of it; drawn only while the picture is visible.
    void attach_to(std::weak_ptr<SceneObjectRenderableInterface> followed, const Kiln::IntPoint& offset);
    void attach(std::weak_ptr<SceneObjectRenderableInterface> target, int offset_x, int offset_y) override
    {
        attach_to(std::move(target), {offset_x, offset_y});
    }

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

class KelvaneScene;

// The camera task's text on a dark band at the top of the screen: it fades
// in over two seconds once the scene is loaded and shows no dialog, and
// fades out within half a second after start_hiding. It ends with its scene.
class FindCameraTaskRenderable : public BaseRenderable {
public:
    explicit FindCameraTaskRenderable(std::weak_ptr<KelvaneScene> scene);
    ~FindCameraTaskRenderable() override;

    // The text, font and colour rebuild the band at the next draw.
    void set_text(const std::wstring& text);
    void set_font(std::shared_ptr<Kiln::Font> font);
    void set_color(const Kiln::Color& color);
    void set_height(int height) { height_ = height; }
    void start_hiding() { hiding_ = true; }

    void update(float dt) override;
    void draw(Kiln::Graphics& graphics) override;

    float alpha() const noexcept { return alpha_; }
    const std::shared_ptr<Kiln::MemoryImage>& band() const noexcept { return band_; }

private:
    void build_band();

    std::weak_ptr<KelvaneScene> scene_;
    std::wstring text_;
    std::shared_ptr<Kiln::Font> font_;
    Kiln::Color color_{0, 0, 0, 255};
    float alpha_ = 0.0f;
    int height_ = 50;
    bool hiding_ = false;
    std::shared_ptr<Kiln::MemoryImage> band_;
};

// The effects the composition installs for the scene objects: particle
// emitters with the running game's pictures, and waves.
class EngineSceneObjectEffects : public SceneObjectEffectsFactory {
public:
    // Without a running game the particles have no picture.
    std::shared_ptr<ParticlesRenderableFace> make_particles(const std::string& image_id,
                                                            const std::string& psi_path) override;
    std::shared_ptr<RenderableSceneObjectController> make_wave_controller(const std::string& name) override;
};

} // namespace talvo::kiln_game::kv_engine
