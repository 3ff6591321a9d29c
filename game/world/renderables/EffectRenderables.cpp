/*
 * Runs particle effects and a fading text band as layer objects that remove themselves when
 * finished. The particle renderables hold their target weakly, take position and layer from it on
 * update, then advance their emitter set and end once it is empty. The band polls its scene, moves
 * its opacity up or down, and caches its painted picture, which the setters for text, font and
 * colour discard. The factory joins a settings file with a picture from the running game to build
 * a particle renderable.
 */
#include "game/world/renderables/EffectRenderables.h"

#include <algorithm>

#include "framework/core/app/App.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/FileLayout.h"
#include "game/logic/GameResources.h"
#include "game/world/renderables/ImageRenderable.h"
#include "game/world/scene/KelvaneScene.h"
#include "game/world/scene/SceneResourcesObject.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/Utils.h"

namespace talvo::kiln_game::kv_engine {

ParticlesRenderable::ParticlesRenderable(std::shared_ptr<Kiln::Image> image, const kiln::ParticleSettings& settings,
                                         int deep_level)
    : image_(std::move(image))
{
    set_deep_level(deep_level);
    emitter_ = particles_.add(image_, settings, 0.0f, 0.0f);
}

// The set owns the emitter and emitter_ only points at it, so contains must be asked before the
// pointer is used. The position is recorded even after the emitter has gone: a picture at (120,
// 80) with offset (10, -5) gives (130, 75).
void ParticlesRenderable::follow(const SceneObjectRenderableInterface& followed)
{
    const Kiln::IntPoint at = followed.position();
    emitter_position_ = {at.x + offset_.x, at.y + offset_.y};
    // The emitter goes when its particles are spent.
    if (emitter_ && particles_.contains(emitter_))
        emitter_->move_to(static_cast<float>(emitter_position_.x), static_cast<float>(emitter_position_.y), false);
}

void ParticlesRenderable::attach_to(std::weak_ptr<SceneObjectRenderableInterface> followed, const Kiln::IntPoint& offset)
{
    followed_ = std::move(followed);
    offset_ = offset;
    // Moves the emitter at once, so it does not wait at (0, 0) for the first update.
    if (const auto picture = followed_.lock())
        follow(*picture);
}

void ParticlesRenderable::update(float dt)
{
    // A lost or removed picture leaves the emitter and layer as they were last set, and the effect
    // plays on until the set is empty. Following comes before the particles advance, so this step
    // already uses the new place.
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
    const auto picture = followed_.lock();
    // With no picture to follow, whether none was attached or it has expired, the particles are
    // drawn unconditionally.
    if (!picture || (picture->is_visible() && picture->has_image()))
        particles_.draw(graphics);
}

std::shared_ptr<ParticlesRenderableFace> EngineSceneObjectEffects::make_particles(const std::string& image_id,
                                                                                  const std::string& psi_path)
{
    kiln::ParticleSettings settings;
    settings.load_named(psi_path);
    std::shared_ptr<Kiln::Image> image;
    if (const KelvaneGameFace* game = app_game())
        if (const std::shared_ptr<GameResources> resources = game_resources(*game))
            image = resources->named_image(image_id, "the particles \"" + psi_path + "\"");
    // The image may be null here; the renderable is built all the same. Layer 0 is a starting
    // value that update replaces while a picture is followed.
    return std::make_shared<ParticlesRenderable>(std::move(image), settings, 0);
}

std::shared_ptr<RenderableSceneObjectController> EngineSceneObjectEffects::make_wave_controller(const std::string& name)
{
    return std::make_shared<RenderableSceneObjectWaveController>(name);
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
    // A step of zero length sets the layer and adds the first emitter before any time passes.
    call_update(0.0f);
}

void TakeItemParticlesRenderable::update(float dt)
{
    const std::shared_ptr<ImageRenderable> target = target_.lock();
    // This must precede the emitting block below, which dereferences target without a test of its
    // own. Emission never restarts once stopped; particles already in the set still play out.
    if (!target || target->is_removed())
        emitting_ = false;
    if (target) {
        // Any other placement leaves the layer unchanged.
        if (placement_ == 0)
            set_deep_level(target->deep_level() - 1);
        else if (placement_ == 1)
            set_deep_level(target->deep_level() + 1);
    }
    if (emitting_) {
        const PointF centre = target->center();
        // Adds a further emitter on every update while the target lives, so each starts from the
        // target's centre at that moment.
        particles_.add(star_, settings_, centre.x, centre.y);
    }
    particles_.update(dt);
    if (!emitting_ && !particles_.not_empty())
        remove();
}

void TakeItemParticlesRenderable::draw(Kiln::Graphics& graphics) { particles_.draw(graphics); }

namespace {

// The play area's width when no application runs.
constexpr int default_screen_width = 800;

// A scene without a resources object counts as loaded. The services test comes first because the
// dialog manager is only asked for when the scene has services.
bool scene_ready(const KelvaneScene& scene)
{
    if (const auto resources = scene.resources_object();
        resources && resources->loaded_count() != resources->resources_count())
        return false;
    return !scene.has_services() || !scene.dialog_manager().current_dialog_control();
}

} // namespace

FindCameraTaskRenderable::FindCameraTaskRenderable(std::weak_ptr<KelvaneScene> scene) : scene_(std::move(scene)) {}

FindCameraTaskRenderable::~FindCameraTaskRenderable() = default;

void FindCameraTaskRenderable::set_text(const std::wstring& text)
{
    text_ = text;
    band_.reset();
}

void FindCameraTaskRenderable::set_font(std::shared_ptr<Kiln::Font> font)
{
    font_ = std::move(font);
    band_.reset();
}

void FindCameraTaskRenderable::set_color(const Kiln::Color& color)
{
    color_ = color;
    band_.reset();
}

void FindCameraTaskRenderable::update(float dt)
{
    const std::shared_ptr<KelvaneScene> scene = scene_.lock();
    if (!scene) {
        remove();
        return;
    }
    // A band that hides no longer fades in, so it is gone within half a second.
    if (!hiding_ && alpha_ < 1.0f && scene_ready(*scene))
        alpha_ = std::min(alpha_ + 0.5f * dt, 1.0f);
    // From full opacity this takes 0.5 seconds, from 0.3 only 0.15. A band still at 0 when hiding
    // starts goes at its next update.
    if (hiding_) {
        alpha_ -= 2.0f * dt;
        if (alpha_ <= 0.0f)
            remove();
    }
}

// Needs font_ to be set, which draw checks before calling.
void FindCameraTaskRenderable::build_band()
{
    const Kiln::KilnAppBase* app = kiln::app();
    const int width = app ? app->GetWidth() : default_screen_width;
    band_ = std::make_shared<Kiln::MemoryImage>();
    band_->Create(width, height_);
    band_->FillRectangle(Kiln::IntRect(0, 0, width, height_), Kiln::Color(0, 0, 0, 125), 3);
    Kiln::ImageGraphics graphics(band_.get());
    // Centres the text, with y as its baseline. In an 800 x 50 band, text 200 wide in a font of
    // height 20 and ascent 16 lands at x = 300 and y = 15 + 16 = 31.
    const int x = (width - font_->StringWidth(text_)) / 2;
    const int y = (height_ - font_->GetHeight()) / 2 + font_->GetAscent();
    font_->DrawString(graphics, x, y, text_, color_, Kiln::IntRect(0, 0, width, height_));
}

void FindCameraTaskRenderable::draw(Kiln::Graphics& graphics)
{
    // Without a font no band is built and nothing shows, though update still runs the fade.
    if (!band_ && font_)
        build_band();
    if (band_)
        kiln::draw_image_alpha(band_.get(), &graphics, 0, 0, alpha_, 0);
}

} // namespace talvo::kiln_game::kv_engine
