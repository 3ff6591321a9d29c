/*
 * Runs particle effects that take themselves out of their render layer when spent. One class keeps
 * a single emitter and moves it along with a followed picture; the other adds a new emitter at its
 * target's centre on every update until the target goes. Both hold what they follow weakly, so an
 * effect never keeps a scene object alive.
 */
#include "game/engine/renderables/EffectRenderables.h"

#include "game/engine/renderables/ImageRenderable.h"
#include "game/logic/FileLayout.h"
#include "game/logic/GameResources.h"

namespace talvo::kiln_game::kv_engine {

ParticlesRenderable::ParticlesRenderable(std::shared_ptr<Kiln::Image> image, const kiln::ParticleSettings& settings,
                                         int deep_level)
    : image_(std::move(image))
{
    set_deep_level(deep_level);
    emitter_ = particles_.add(image_, settings, 0.0f, 0.0f);
}

void ParticlesRenderable::follow(const SceneObjectRenderableInterface& followed)
{
    const Kiln::IntPoint at = followed.position();
    // A picture at (100, 40) with offset (5, -10) puts the emitter at (105, 30).
    emitter_position_ = {at.x + offset_.x, at.y + offset_.y};
    // The emitter goes when its particles are spent.
    if (emitter_ && particles_.contains(emitter_))
        emitter_->move_to(static_cast<float>(emitter_position_.x), static_cast<float>(emitter_position_.y), false);
}

void ParticlesRenderable::attach_to(std::weak_ptr<SceneObjectRenderableInterface> followed, const Kiln::IntPoint& offset)
{
    // Following at once puts the emitter in place without waiting for the next update.
    followed_ = std::move(followed);
    offset_ = offset;
    if (const auto picture = followed_.lock())
        follow(*picture);
}

void ParticlesRenderable::update(float dt)
{
    // Once the picture is removed or destroyed, the emitter keeps its last position and depth
    // while the remaining particles run out.
    if (const auto picture = followed_.lock(); picture && !picture->is_removed()) {
        follow(*picture);
        set_deep_level(picture->deep_level() + 1);
    }
    particles_.update(dt);
    if (!particles_.not_empty())
        remove();
}

void ParticlesRenderable::draw(Kiln::Graphics& graphics)
{
    // With no picture to follow, the particles are still drawn; a live but hidden or imageless
    // picture suppresses only the drawing, as update() keeps ageing them.
    const auto picture = followed_.lock();
    if (!picture || (picture->is_visible() && picture->has_image()))
        particles_.draw(graphics);
}

TakeItemParticlesRenderable::TakeItemParticlesRenderable(GameResources* resources, std::weak_ptr<ImageRenderable> target,
                                                         int placement)
    : target_(std::move(target)), placement_(placement)
{
    settings_.load(particles_folder() + "/take_item.psi");
    if (resources)
        star_ = resources->image("particles/sick_star_2");
    if (!star_) {
        remove();
        return;
    }
    call_update(0.0f);
}

void TakeItemParticlesRenderable::update(float dt)
{
    const std::shared_ptr<ImageRenderable> target = target_.lock();
    // Emission never resumes after this; the stars already out live on until the set is empty.
    if (!target || target->is_removed())
        emitting_ = false;
    if (target) {
        // A target at level 7 gives level 6 for placement 0 and 8 for placement 1; other
        // placements leave the level alone.
        if (placement_ == 0)
            set_deep_level(target->deep_level() - 1);
        else if (placement_ == 1)
            set_deep_level(target->deep_level() + 1);
    }
    if (emitting_) {
        const PointF centre = target->center();
        particles_.add(star_, settings_, centre.x, centre.y);
    }
    particles_.update(dt);
    if (!emitting_ && !particles_.not_empty())
        remove();
}

void TakeItemParticlesRenderable::draw(Kiln::Graphics& graphics) { particles_.draw(graphics); }

} // namespace talvo::kiln_game::kv_engine
