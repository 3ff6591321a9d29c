/*
 * Moves, ages and draws the markers that point the player at something. A marker's update first
 * runs its controllers, which may move its point, then advances its own clock or animation and
 * calls remove() at the end of its life. finish() just sets a flag, and the fade is done step by
 * step in the updates that follow. Markers on objects and items hold weak pointers and look at
 * their target at each update, so they never keep it alive. MoveHintRenderableToObject works from
 * the other side, as a controller that sets a marker's position.
 */
#include "game/engine/interface/HintRenderables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/core/app/App.h"
#include "framework/graphics/Image.h"
#include "game/logic/EngineAccess.h"
#include "game/logic/ExitHint.h"
#include "game/logic/GameResources.h"
#include "game/world/inventory/InventoryControl.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventorySlotGameObject.h"
#include "game/world/objects/MaterialSceneObject.h"
#include "game/world/objects/RenderableSceneObject.h"
#include "game/world/renderables/ImageRenderable.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln_gui/controls/Control.h"

namespace talvo::kiln_game::kv_engine {
namespace {

bool object_on_show(const RenderableSceneObject& object) { return object.scene() && object.shown(); }

// Only objects on render layer 0 count as covered by the mini game; on other layers they keep
// their marker. An object without a scene gives false, since the cast of a null pointer is null.
bool below_running_mini_game(const RenderableSceneObject& object)
{
    const auto* scene = dynamic_cast<const KelvaneSceneFace*>(object.scene());
    return scene && scene->active_mini_game() && object.render_layer() == 0;
}

std::shared_ptr<Kiln::Image> hint_image(const std::shared_ptr<GameResources>& resources)
{
    return resources ? resources->image("game/hint") : nullptr;
}

} // namespace

math::Point2<int> scene_object_hint_point(const RenderableSceneObject& object)
{
    const Kiln::IntPoint at = object.rounded_position();
    const math::Vector2<int>& offset = object.hint_offset();
    // A material object without a mask falls through to the rectangle below. With one, an object
    // at (100, 200), a mask offset of (10, 20), a mask of 40 by 60 and a hint offset of (0, -5)
    // give (130, 245).
    if (const auto* material = dynamic_cast<const MaterialSceneObject*>(&object)) {
        if (const std::shared_ptr<Kiln::Image> mask = material->input_mask()) {
            const Kiln::IntPoint mask_at = material->mask_offset();
            return {at.x + mask_at.x + mask->GetWidth() / 2 + offset.x, at.y + mask_at.y + mask->GetHeight() / 2 + offset.y};
        }
    }
    const math::Dimensions2<int>& size = object.dimensions();
    return {at.x + size.width / 2 + offset.x, at.y + size.height / 2 + offset.y};
}

// BaseHintRenderable

void BaseHintRenderable::update(float dt) { controllers_.update(dt); }

void BaseHintRenderable::set_position(const math::Point2<int>& position)
{
    // Stored before the hook runs, because overrides read the new point through position().
    position_ = position;
    on_position_changed();
}

// HintRenderable

void HintRenderable::update(float dt)
{
    BaseHintRenderable::update(dt);
    // The angle is in radians, so a full turn takes about 12.6 seconds.
    angle_ += 0.5f * dt;
    time_left_ -= dt;
    // Tested before the finishing fade, so a finish() near the end of the ring's life does not
    // prolong it.
    if (time_left_ <= 0.0f && !infinite_) {
        remove();
        return;
    }
    // The fade goes down from the alpha reached so far: a ring told to finish at 0.3 is gone in
    // 0.3 seconds. The return below keeps the age curve from overwriting that alpha.
    if (is_finishing()) {
        alpha_ -= dt;
        if (alpha_ <= 0.0f) {
            alpha_ = 0.0f;
            remove();
        }
        return;
    }
    // Share of the life already spent, from 0 to 1. With a life of 20 seconds, second 1 gives 0.05
    // and alpha 0.5, and second 16 gives 0.8 and alpha 0.8. The last branch starts at exactly 1
    // for 0.75, so the alpha does not jump.
    const float progress = 1.0f - time_left_ / life_;
    if (progress <= 0.1f) {
        alpha_ = progress / 0.1f;
    } else if (progress < 0.75f) {
        alpha_ = 1.0f;
        // Sets the clock back to 8.5 of 20 seconds, a progress of 0.575, well inside the
        // full-alpha range. Since this happens at each update there, a single step would have to
        // last 3.5 seconds to carry the ring into the fade-out.
        if (infinite_)
            time_left_ = life_ * 0.425f;
    } else {
        alpha_ = 4.0f - 4.0f * progress;
    }
}

void HintRenderable::draw(Kiln::Graphics& graphics)
{
    if (!image_)
        return;
    // Half of the scaled size is taken off each position, so that the images are centred on the
    // circle and do not hang from it by their corner.
    const float half_width = static_cast<float>(image_->GetWidth()) * scale_ * 0.5f;
    const float half_height = static_cast<float>(image_->GetHeight()) * scale_ * 0.5f;
    for (int i = 0; i < count_; ++i) {
        // The images are spread evenly, the share of a full turn being converted from degrees to
        // radians. With 20 images they stand 18 degrees apart, so image 5 is a quarter turn on
        // from image 0.
        const float theta =
            angle_ + (360.0f / static_cast<float>(count_) * static_cast<float>(i)) / 180.0f * std::numbers::pi_v<float>;
        const float x = static_cast<float>(position().x) - half_width + std::cos(theta) * static_cast<float>(radius_);
        const float y = static_cast<float>(position().y) - half_height + std::sin(theta) * static_cast<float>(radius_);
        talvo::kiln::draw_image_scaled_alpha(image_.get(), &graphics, static_cast<int>(x + 0.5f), static_cast<int>(y + 0.5f),
                                             alpha_, scale_, 0);
    }
}

// RenderableSceneObjectHintRenderable

RenderableSceneObjectHintRenderable::RenderableSceneObjectHintRenderable(std::weak_ptr<RenderableSceneObject> object)
    : object_(std::move(object))
{
    // The point is taken once, here. If the object is already gone, the ring has no image, draws
    // nothing and is told to finish at its first update.
    if (const std::shared_ptr<RenderableSceneObject> target = object_.lock()) {
        set_position(scene_object_hint_point(*target));
        if (target->scene())
            set_image(hint_image(scene_game_resources(*target->scene())));
    }
}

void RenderableSceneObjectHintRenderable::update(float dt)
{
    HintRenderable::update(dt);
    const std::shared_ptr<RenderableSceneObject> target = object_.lock();
    // The fade starts with the next update. There is no way back: an object that is shown again
    // later does not revive its ring.
    if (!target || !object_on_show(*target) || below_running_mini_game(*target))
        finish();
}

// InventoryItemSceneObjectHintRenderable

InventoryItemSceneObjectHintRenderable::InventoryItemSceneObjectHintRenderable(std::weak_ptr<InventorySlotGameObject> item)
    : item_(std::move(item))
{
    set_radius(50);
    if (const std::shared_ptr<InventorySlotGameObject> entry = item_.lock(); entry && entry->game())
        set_image(hint_image(game_resources(*entry->game())));
    // Placed at once, so that a draw before the first update already finds the slot.
    place();
}

void InventoryItemSceneObjectHintRenderable::update(float dt)
{
    HintRenderable::update(dt);
    // Repeated at each update, as the item may have moved to another slot or the panel may have
    // moved.
    place();
}

void InventoryItemSceneObjectHintRenderable::place()
{
    const std::shared_ptr<InventorySlotGameObject> entry = item_.lock();
    // Only a lost item or game ends the ring. The later checks return without moving it, so it
    // waits at its last point until the item has a slot again.
    if (!entry || !entry->game()) {
        finish();
        return;
    }
    const auto inventory = std::dynamic_pointer_cast<InventoryGameObject>(find_inventory_game_object(*entry->game()));
    if (!inventory || !inventory->control())
        return;
    const int index = inventory->find_item_index(entry->name());
    // The negative test comes first, because a negative index turned into size_t would become a
    // huge number.
    if (index < 0 || static_cast<std::size_t>(index) >= inventory->slots_count())
        return;
    const InventoryControl& panel = *inventory->control();
    const math::Point2<int> corner = panel.place_position(static_cast<unsigned>(index));
    const math::Dimensions2<int> size = panel.place_dimensions(static_cast<unsigned>(index));
    const math::Point2<int> at = panel.absolute_position();
    // The slot's corner is added to the panel's absolute position: a panel at (0, 500) with a slot
    // at (80, 10) of 60 by 60 puts the centre at (110, 540).
    set_position(math::Point2<int>{at.x + corner.x + size.width / 2, at.y + corner.y + size.height / 2});
}

// Animation3DHintRenderable

Animation3DHintRenderable::Animation3DHintRenderable(std::shared_ptr<talvo::kiln::a3d::Animation> animation)
    : render_(std::make_unique<talvo::kiln::a3d::AnimationRender>())
{
    render_->set_animation(std::move(animation));
}

Animation3DHintRenderable::~Animation3DHintRenderable() = default;

void Animation3DHintRenderable::update(float dt)
{
    BaseHintRenderable::update(dt);
    if (is_finishing()) {
        // The fade has no field of its own; the opacity lives in the render's colour and is read
        // back at each step. From an alpha of 255, a step of 0.2 seconds gives 0.8 and stores 204.
        Kiln::Color color = render_->color();
        const float opacity = static_cast<float>(color.mAlpha) / 255.0f - dt;
        if (opacity <= 0.0f) {
            remove();
            return;
        }
        color.mAlpha = static_cast<std::uint8_t>(round_half_away(opacity * 255.0f));
        render_->set_color(color);
    }
    render_->update(dt);
    // The end of the animation removes the marker with or without finish(), so a fade begun late
    // is cut short.
    if (render_->time() >= render_->play_time())
        remove();
}

void Animation3DHintRenderable::draw(Kiln::Graphics& graphics) { render_->render(graphics); }

void Animation3DHintRenderable::on_position_changed()
{
    // The render draws at its own position, so each change of the marker's point has to be passed
    // on.
    render_->set_position({static_cast<float>(position().x), static_cast<float>(position().y)});
}

// Ambrith3HintRenderable

namespace {

// Makes a separate render for each call, so track pieces can share one animation and still run on
// their own time. The result is never null, even for a null animation.
std::unique_ptr<talvo::kiln::a3d::AnimationRender> render_of(std::shared_ptr<talvo::kiln::a3d::Animation> animation)
{
    auto render = std::make_unique<talvo::kiln::a3d::AnimationRender>();
    render->set_animation(std::move(animation));
    return render;
}

} // namespace

Ambrith3HintRenderable::Ambrith3HintRenderable() = default;
Ambrith3HintRenderable::~Ambrith3HintRenderable() = default;

// Needs load_animations() first: before it there is no main render and the value is lost, and
// loading again replaces the render that was scaled.
void Ambrith3HintRenderable::set_scale(float scale)
{
    if (main_)
        main_->scale = scale;
}

void Ambrith3HintRenderable::load_animations(GameResources& resources)
{
    main_ = render_of(resources.animation("game/hint_anim"));
    star_ = render_of(resources.animation("game/hint_anim_star"));
    track_animation_ = resources.animation("game/hint_anim_track");
    load_extra_animations(resources);
}

// The clamp keeps the product within 0 to 255, so the cast to a byte cannot wrap. With 0.4 seconds
// left the alpha is 102.
void Ambrith3HintRenderable::paint_fade(talvo::kiln::a3d::AnimationRender& render) const
{
    const float opacity = std::clamp(fade_left_, 0.0f, 1.0f);
    render.set_color(Kiln::Color(255, 255, 255, static_cast<std::uint8_t>(round_half_away(opacity * 255.0f))));
}

void Ambrith3HintRenderable::update(float dt)
{
    BaseHintRenderable::update(dt);
    // Read after the controllers have run, so the star heads for the point as it is in this
    // update.
    const math::Point2<float> target{static_cast<float>(position().x), static_cast<float>(position().y)};
    if (flight_left_ > 0.0f) {
        flight_left_ -= dt;
        if (flight_left_ <= 0.0f) {
            flight_left_ = 0.0f;
            // Dropping the star on landing lets the block below start the main animation in the
            // same update, without an empty frame between them.
            star_.reset();
        } else if (star_) {
            // Share of the flight done, from 0 to 1. With 0.75 of 1 second left it is 0.25, so a
            // star going from (0, 0) to (400, 200) stands at (100, 50).
            const float t = 1.0f - flight_left_ / flight_time_;
            star_->set_position({start_.x + (target.x - start_.x) * t, start_.y + (target.y - start_.y) * t});
            star_->update(dt);
            track_timer_ -= dt;
            if (track_timer_ <= 0.0f) {
                // The timer is set anew, not topped up, so a long frame leaves one track piece and
                // not several.
                track_timer_ = track_interval_;
                if (track_animation_) {
                    track_.push_back(render_of(track_animation_));
                    track_.back()->set_position(star_->position());
                }
            }
        }
    }
    // Without a star the main animation runs from the start, but its show time still begins only
    // after the flight time has passed.
    if (!star_ || flight_left_ <= 0.0f) {
        if (main_) {
            main_->set_position(target);
            main_->update(dt);
        }
        if (flight_left_ <= 0.0f && show_left_ > 0.0f) {
            show_left_ -= dt;
            if (show_left_ <= 0.0f) {
                show_left_ = 0.0f;
                // Reached once, because show_left_ is then zero. The fade below takes its first
                // step in this same update.
                finish();
            }
        }
    }
    // Pieces outlive the star and go when their own animation has played. erase() returns the next
    // piece, so the iterator is advanced in one place only.
    for (auto piece = track_.begin(); piece != track_.end();) {
        (*piece)->update(dt);
        piece = (*piece)->time() >= (*piece)->play_time() ? track_.erase(piece) : std::next(piece);
    }
    // The fade lasts fade_left_, whatever phase the marker is in. A star told to finish in flight
    // flies on while it fades.
    if (is_finishing()) {
        fade_left_ -= dt;
        if (fade_left_ <= 0.0f) {
            remove();
            return;
        }
        for (auto* render : {main_.get(), star_.get()})
            if (render)
                paint_fade(*render);
        for (auto& piece : track_)
            paint_fade(*piece);
    }
}

void Ambrith3HintRenderable::draw(Kiln::Graphics& graphics)
{
    // The same condition as in update(), so the render drawn is the one that was advanced. The
    // track is drawn on top of it.
    if (star_ && flight_left_ > 0.0f)
        star_->render(graphics);
    else if (main_)
        main_->render(graphics);
    for (auto& piece : track_)
        piece->render(graphics);
}

// Ambrith3DoubleHintRenderable

Ambrith3DoubleHintRenderable::~Ambrith3DoubleHintRenderable() = default;

void Ambrith3DoubleHintRenderable::load_extra_animations(GameResources& resources)
{
    second_ = render_of(resources.animation("game/hint_anim"));
    second_->set_position(start());
    second_->scale = 0.5f;
}

void Ambrith3DoubleHintRenderable::update(float dt)
{
    Ambrith3HintRenderable::update(dt);
    if (!second_ || is_removed())
        return;
    // set_target() can move the start point at any time, so the position is passed on at each
    // update.
    second_->set_position(start());
    second_->update(dt);
    // Uses the base's remaining fade time, so the second animation fades in step with the rest.
    if (is_finishing())
        paint_fade(*second_);
}

void Ambrith3DoubleHintRenderable::draw(Kiln::Graphics& graphics)
{
    Ambrith3HintRenderable::draw(graphics);
    if (second_)
        second_->render(graphics);
}

// The exit marker

std::shared_ptr<BaseHintRenderable> make_exit_marker(logic::BaseGame& game, const math::Point2<int>& point,
                                                     const std::string& cursor)
{
    const std::shared_ptr<GameResources> resources = kv_engine::game_resources(game);
    const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
    // The lambda tells the chooser which animations exist; without resources it refuses every
    // name. Without an app the screen size is given as 0 by 0.
    const ExitHintPicture picture = choose_exit_hint_picture(
        static_cast<float>(point.x), static_cast<float>(point.y), app ? app->mWidth : 0, app ? app->mHeight : 0, cursor,
        [&](const std::string& name) { return resources && resources->animation(name) != nullptr; });
    std::shared_ptr<BaseHintRenderable> marker;
    if (picture.kind == ExitHintPicture::Kind::animation) {
        // Uses resources without a test, counting on the animation kind being chosen only for a
        // name that the lambda accepted.
        marker = std::make_shared<Animation3DHintRenderable>(resources->animation(picture.name));
    } else {
        marker = std::make_shared<HintRenderable>();
        marker->set_image(resources ? resources->image(picture.name) : nullptr);
    }
    // Set after the marker is built, through the virtual call, so an animation marker also moves
    // its render.
    marker->set_position(point);
    return marker;
}

// MoveHintRenderableToObject

MoveHintRenderableToObject::MoveHintRenderableToObject(std::weak_ptr<BaseHintRenderable> marker,
                                                       std::weak_ptr<RenderableSceneObject> object)
    : marker_(std::move(marker)), object_(std::move(object))
{
    // The start is fixed here, so the marker must already stand where the slide is to begin.
    if (const std::shared_ptr<BaseHintRenderable> shown = marker_.lock())
        from_ = {static_cast<float>(shown->position().x), static_cast<float>(shown->position().y)};
}

void MoveHintRenderableToObject::update(float dt)
{
    progress_ += 2.0f * dt;
    if (progress_ >= 1.0f) {
        // Held at 1 so that the last step lands exactly on the centre. finish() comes before that
        // step, but the move below is still made.
        progress_ = 1.0f;
        finish();
    }
    const std::shared_ptr<BaseHintRenderable> marker = marker_.lock();
    if (!marker || marker->is_removed()) {
        finish();
        return;
    }
    const std::shared_ptr<RenderableSceneObject> target = object_.lock();
    // An object that is hidden or out of its scene ends the slide, and the marker stays where it
    // had got to.
    if (!target || !object_on_show(*target)) {
        finish();
        return;
    }
    const Kiln::IntPoint at = target->rounded_position();
    const math::Dimensions2<int>& size = target->dimensions();
    const float x = static_cast<float>(at.x + size.width / 2);
    const float y = static_cast<float>(at.y + size.height / 2);
    // Measured from the fixed start to the object's present centre, so an object that moves is
    // still met. From (100, 100) to (300, 200), a progress of 0.25 gives (150, 125).
    marker->set_position(round_point({from_.x + (x - from_.x) * progress_, from_.y + (y - from_.y) * progress_}));
}

} // namespace talvo::kiln_game::kv_engine
