/*
 * Flies a picture along a straight line into an inventory place while it drops tinted particles on
 * the way. The constructor reads the settings and fixes the target, and each update then advances
 * the progress and derives scale and position from it. Reaching the target does not end the
 * flight: it is marked finished only when the particle list is empty too. The completion is left
 * to draw(), which runs it after the last picture has been drawn.
 */
#include "game/world/inventory/DialogFlyRenderable.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "framework/graphics/Image.h"
#include "game/world/inventory/InventoryControl.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/inventory/InventoryPanelFaces.h"
#include "game/world/inventory/InventoryShowController.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/kiln/Utils.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "tables/StringKeys.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// A channel value of the settings, held to 0 .. 255.
int channel(talvo::kiln::KilnPropertyHolder& settings, const char* key, int fallback)
{
    // The settings are free integers, so values outside the range are pulled to its ends: 300
    // becomes 255 and -5 becomes 0.
    return std::clamp(settings.get_int(key, fallback), 0, 255);
}

int random_channel(const FlyFromInventoryItemDialogRenderable::ChannelRange& range)
{
    return static_cast<int>(
        std::lround(talvo::kiln::random_between(static_cast<float>(range.low), static_cast<float>(range.high))));
}

} // namespace

// Every setting falls back to the member's initial value or to the full channel range. When no
// flight is possible the constructor leaves early with can_fly_ false and the target equal to the
// start, which makes the first update finish the flight.
FlyFromInventoryItemDialogRenderable::FlyFromInventoryItemDialogRenderable(std::shared_ptr<Kiln::Image> image,
                                                                           const PointI& start,
                                                                           const std::shared_ptr<InventoryControl>& panel,
                                                                           int place)
    : picture_(std::make_shared<ImageRenderable>(image, 0)), start_(start), target_(start)
{
    picture_->set_position(start);

    talvo::kiln::KilnPropertyHolder settings("root/gui/dialog/inventory_item_dialog",
                                             std::string(tables::common_property_manager_id));
    particle_period_ = settings.get_float("time_to_particle", particle_period_);
    // The timer starts with a full period, so the first particle appears after that time and not
    // in the first instant of the flight.
    particle_timer_ = particle_period_;
    fly_time_ = settings.get_float("fly_time", fly_time_);
    red_ = {channel(settings, "min_r_value", 0), channel(settings, "max_r_value", 255)};
    green_ = {channel(settings, "min_g_value", 0), channel(settings, "max_g_value", 255)};
    blue_ = {channel(settings, "min_b_value", 0), channel(settings, "max_b_value", 255)};
    particles_range_ = settings.get_int("particles_range", particles_range_);
    fade_out_begin_ = settings.get_float("fade_out_begin_progress", fade_out_begin_);

    // The panel may be null or have no inventory. Without an inventory, or without its game, the
    // animation stays empty and the flight leaves no trail.
    InventoryGameObject* inventory = panel ? panel->inventory() : nullptr;
    if (inventory && inventory->game())
        particle_animation_ =
            inventory_resources().game_animation(*inventory->game(), "interface/take_inventory_item_particle");

    const math::Dimensions2<int> own = picture_->image_dimensions();
    // Nowhere to fly, or nothing to scale: the item arrives at once.
    if (!panel || panel->places_count() <= 0 || !inventory || !inventory->show_controller() || own.width <= 0)
        return;
    can_fly_ = true;
    // Passed in as the picture's own size and returned as the size fitted into the place; update()
    // scales towards its width.
    target_size_ = own;
    target_ = inventory_place_target(*inventory->show_controller(), *panel, place, target_size_);
}

FlyFromInventoryItemDialogRenderable::~FlyFromInventoryItemDialogRenderable() = default;

void FlyFromInventoryItemDialogRenderable::update(float dt)
{
    if (finished_)
        return;
    // A step is the elapsed share of the flight time: with 0.4 seconds, a dt of 0.1 adds 0.25. A
    // flight that cannot start, or a flight time of 0 or less, jumps straight to 1 and avoids the
    // division.
    progress_ = can_fly_ && fly_time_ > 0.0f ? std::min(progress_ + dt / fly_time_, 1.0f) : 1.0f;
    // Particles outlive the movement, so at progress 1 the picture waits on the target until the
    // last of them has been erased below. In a flight that never started there are none, and it
    // ends here without moving.
    if (progress_ >= 1.0f && particles_.empty()) {
        finished_ = true;
        return;
    }
    // The scale follows the width alone and is relative to the picture's own width. From 100 to 50
    // at half the way it is (100 - 50 * 0.5) / 100 = 0.75.
    const float width = static_cast<float>(picture_->image_dimensions().width);
    if (width > 0.0f)
        picture_->set_scale((width + (static_cast<float>(target_size_.width) - width) * progress_) / width);
    // Interpolated from the fixed start and not from the last position, so rounding errors do not
    // add up. From x 100 to x 300 at progress 0.25 the picture stands at 150.
    picture_->set_position(
        round_point({static_cast<float>(start_.x) + progress_ * static_cast<float>(target_.x - start_.x),
                     static_cast<float>(start_.y) + progress_ * static_cast<float>(target_.y - start_.y)}));

    // New particles come only while the picture is still moving; otherwise the list might never
    // run empty and the flight would not finish.
    if (progress_ < 1.0f && particle_animation_) {
        particle_timer_ -= dt;
        // At most one particle is made per update, and the overshoot is not carried over: with a
        // period of 0.01 and updates of 0.016 seconds there is one per update.
        if (particle_timer_ <= 0.0f) {
            particle_timer_ = particle_period_;
            make_particle();
        }
    }
    // The iterator is advanced by hand because erase() invalidates the erased element and returns
    // the next one. A particle made just above gets its first step here as well.
    for (auto it = particles_.begin(); it != particles_.end();) {
        (*it)->update(dt);
        if ((*it)->time() >= (*it)->play_time())
            it = particles_.erase(it);
        else
            ++it;
    }
}

// Places a new particle near the centre of the picture as it is scaled and positioned now, so
// update() has to move the picture before calling this. Tint and alpha are chosen once, at
// creation.
void FlyFromInventoryItemDialogRenderable::make_particle()
{
    auto particle = std::make_shared<kiln::a3d::AnimationRender>();
    particle->set_animation(particle_animation_);
    const math::Dimensions2<int> own = picture_->image_dimensions();
    // The range is the full width of the scatter: 50 gives offsets from -25 to 25 on each axis,
    // drawn independently.
    const float half_range = static_cast<float>(particles_range_) / 2.0f;
    const PointI corner = picture_->position();
    const float x = talvo::kiln::random_between(-half_range, half_range);
    const float y = talvo::kiln::random_between(-half_range, half_range);
    particle->set_position({static_cast<float>(corner.x) + static_cast<float>(own.width) * picture_->scale() / 2.0f + x,
                            static_cast<float>(corner.y) + static_cast<float>(own.height) * picture_->scale() / 2.0f + y});
    const int red = random_channel(red_);
    const int green = random_channel(green_);
    const int blue = random_channel(blue_);
    int alpha = 255;
    // From the fade start on, later particles are created fainter: with a start of 0.8 and
    // progress 0.9 half of the span is gone, and alpha is about 127. The only caller runs below
    // progress 1, so a start of 1 never reaches the division by zero.
    if (progress_ > fade_out_begin_)
        alpha = static_cast<int>((1.0f - (progress_ - fade_out_begin_) / (1.0f - fade_out_begin_)) * 255.0f);
    particle->set_color(Kiln::Color(red, green, blue, alpha));
    particles_.push_back(std::move(particle));
}

void FlyFromInventoryItemDialogRenderable::draw(Kiln::Graphics& graphics)
{
    if (is_removed())
        return;
    // Drawn before the picture, so the trail lies beneath it.
    for (const std::shared_ptr<kiln::a3d::AnimationRender>& particle : particles_)
        particle->render(graphics);
    picture_->draw_if_visible(graphics);
    // Comes last because complete() removes this renderable; the picture is thus still drawn in
    // the frame that ends the flight.
    if (finished_)
        complete();
}

} // namespace talvo::kiln_game::kv_engine
