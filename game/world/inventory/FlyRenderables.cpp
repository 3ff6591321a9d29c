/*
 * Carries pictures of taken items to their places, either by interpolating in update() or by
 * handing the movement to a whirl controller. The straight flight asks for its target and size in
 * each update, so derived flights can follow a moving panel; the whirl is given a fixed rectangle.
 * Both kinds run a completion callback at most once and then remove themselves, the straight one
 * inside update(), the whirl inside draw(). A replaceable maker decides which controller performs
 * the whirl.
 */
#include "game/world/inventory/FlyRenderables.h"

#include <algorithm>
#include <utility>

#include "framework/graphics/Image.h"
#include "game/world/inventory/InventoryControl.h"
#include "game/world/inventory/InventoryShowController.h"
#include "game/world/services/ObjectControllers.h"
#include "studio/kiln/Utils.h"

namespace talvo::kiln_game::kv_engine {

namespace {

// A function-local static is built on first use, so the maker can be set or read whatever the
// initialisation order of other files.
WhirlControllerMaker& whirl_maker()
{
    static WhirlControllerMaker maker;
    return maker;
}

} // namespace

// Adds up offsets from the place outwards and overwrites size with the fitted size. On one axis,
// an open position of 10, a corner of 5, a parent at 100, a play area offset of 20 and a centring
// offset of 3 give 138.
PointI inventory_place_target(InventoryShowController& controller, const InventoryControl& panel, int place,
                              math::Dimensions2<int>& size)
{
    const unsigned index = static_cast<unsigned>(place);
    const PointI opened = controller.opened_position(1);
    const PointI corner = panel.place_target_position(index);
    PointI target{opened.x + corner.x, opened.y + corner.y};
    // The parent's position is used and not the panel's own, because the open position already
    // stands for the panel; its current position would count the slide twice.
    if (const talvo::kiln::Control* parent = panel.parent()) {
        const PointI screen = parent->absolute_position();
        target = {target.x + screen.x, target.y + screen.y};
    }
    const PointI wide = talvo::kiln::wide_screen_offset();
    PointI offset{0, 0};
    talvo::kiln::fit_size_centered(panel.place_dimensions(index), size, offset);
    return {target.x + wide.x + offset.x, target.y + wide.y + offset.y};
}

// FlyImageRenderable

FlyImageRenderable::FlyImageRenderable(std::shared_ptr<Kiln::Image> image, const PointI& start, float duration)
    : ImageRenderable(std::move(image), 0), start_(start), duration_(duration)
{
}

// With the own width as the target width the scale stays 1 for the whole flight; a derived flight
// overrides this to shrink or enlarge the picture.
math::Dimensions2<int> FlyImageRenderable::target_size() { return image_dimensions(); }

void FlyImageRenderable::update(float dt)
{
    if (is_removed())
        return;
    // Both are asked anew in each update, so a target that moves during the flight is followed and
    // the picture still ends exactly on it.
    const PointI target = target_position();
    const math::Dimensions2<int> size = target_size();
    const int width = image_dimensions().width;
    progress_ = duration_ > 0.0f ? progress_ + dt / duration_ : 1.0f;
    // Caps the overshoot of the last step so the picture does not fly past the target. A missing
    // picture has no width to scale from and arrives immediately.
    if (progress_ > 1.0f || width <= 0)
        progress_ = 1.0f;
    if (width > 0) {
        const float w0 = static_cast<float>(width);
        // With an own width of 80 and a target of 40, progress 0.25 gives (80 - 10) / 80 = 0.875.
        set_scale((w0 + (static_cast<float>(size.width) - w0) * progress_) / w0);
    }
    set_position(round_point({static_cast<float>(start_.x) + static_cast<float>(target.x - start_.x) * progress_,
                              static_cast<float>(start_.y) + static_cast<float>(target.y - start_.y) * progress_}));
    if (progress_ >= 1.0f) {
        if (on_complete_) {
            // The callback is moved out and the member cleared before the call, so it cannot run a
            // second time if it leads back here. The explicit reset is needed because a moved-from
            // function is left in an unspecified state.
            const std::function<void()> complete = std::move(on_complete_);
            on_complete_ = nullptr;
            complete();
        }
        // Removal comes after the callback, so the flight is not yet removed while its completion
        // runs.
        remove();
    }
}

// FlyToInventorySlotRenderable

FlyToInventorySlotRenderable::FlyToInventorySlotRenderable(std::shared_ptr<Kiln::Image> image, const PointI& start,
                                                           const std::shared_ptr<InventoryControl>& panel, int place)
    : FlyImageRenderable(std::move(image), start, flight_seconds), panel_(panel), place_(place)
{
}

// Starts from the picture's own size and no offset, which are also the results when the panel is
// gone or has no places.
void FlyToInventorySlotRenderable::fit(math::Dimensions2<int>& size, PointI& offset) const
{
    size = image_dimensions();
    offset = {0, 0};
    const std::shared_ptr<InventoryControl> panel = panel_.lock();
    if (!panel || panel->places_count() <= 0)
        return;
    talvo::kiln::fit_size_centered(panel->place_dimensions(static_cast<unsigned>(place_)), size, offset);
}

void FlyToInventorySlotRenderable::update(float dt)
{
    // Passing the whole flight time as dt adds 0.4 / 0.4 = 1 to the progress, so the ordinary
    // arrival code runs, completion included, instead of a separate path.
    const std::shared_ptr<InventoryControl> panel = panel_.lock();
    // Nowhere to fly: the take completes where the picture is.
    FlyImageRenderable::update(!panel || panel->places_count() <= 0 ? flight_seconds : dt);
}

math::Dimensions2<int> FlyToInventorySlotRenderable::target_size()
{
    math::Dimensions2<int> size;
    PointI offset;
    fit(size, offset);
    return size;
}

// Uses the panel's current screen position, so the target slides along with the panel, unlike
// inventory_place_target(), which aims at the open position.
PointI FlyToInventorySlotRenderable::target_position()
{
    const std::shared_ptr<InventoryControl> panel = panel_.lock();
    if (!panel || panel->places_count() <= 0)
        return start();
    math::Dimensions2<int> size;
    PointI offset;
    fit(size, offset);
    const PointI place = panel->place_position(static_cast<unsigned>(place_));
    const PointI screen = panel->absolute_position();
    const PointI wide = talvo::kiln::wide_screen_offset();
    return {place.x + screen.x + wide.x + offset.x, place.y + screen.y + wide.y + offset.y};
}

// BaseFlyToInventorySlotRenderable

void BaseFlyToInventorySlotRenderable::complete()
{
    if (on_complete_) {
        // Emptied before the call for the same reason as in the straight flight: a repeated
        // complete() finds nothing to run.
        const std::function<void()> run = std::move(on_complete_);
        on_complete_ = nullptr;
        run();
    }
    remove();
}

// The whirl

WhirlControllerMaker set_whirl_controller_maker(WhirlControllerMaker maker)
{
    // Handing back the former maker lets a caller put it back afterwards.
    return std::exchange(whirl_maker(), std::move(maker));
}

std::shared_ptr<BaseController> make_whirl_controller(std::weak_ptr<ImageRenderable> renderable, const PointI& target,
                                                      const math::Dimensions2<int>& size, int turns, float duration,
                                                      std::function<void()> on_complete)
{
    // An installed maker takes over completely, including the duty to run on_complete; the whirl
    // waits for that call to finish.
    if (whirl_maker())
        return whirl_maker()(std::move(renderable), target, size, turns, duration, std::move(on_complete));
    // Negative turns are raised to 0 before the cast, since -1 as an unsigned number would be a
    // huge count of turns.
    auto whirl = std::make_shared<WhirlMoveImageRenderableController>(
        std::move(renderable), Kiln::IntPoint{target.x, target.y}, IntSize{size.width, size.height},
        static_cast<unsigned>(std::max(turns, 0)), duration);
    whirl->set_on_complete(std::move(on_complete));
    return whirl;
}

WhirlFlyToInventorySlotRenderable::WhirlFlyToInventorySlotRenderable(std::shared_ptr<Kiln::Image> image, const PointI& start,
                                                                     const PointI& target,
                                                                     const math::Dimensions2<int>& size)
    : target_position_(target), target_size_(size), image_renderable_(std::make_shared<ImageRenderable>(image, 0))
{
    image_renderable_->set_position(start);
}

void WhirlFlyToInventorySlotRenderable::update(float dt)
{
    if (finished_)
        return;
    // The controller is created on the first update and not in the constructor, and it receives
    // the same dt below, so no time is lost.
    if (!started_) {
        started_ = true;
        // The callback only sets the flag; completion waits for draw(), outside the controller's
        // own update. It captures this, so it must not be called after the flight has been
        // destroyed.
        controllers_.add(make_whirl_controller(image_renderable_, target_position_, target_size_, 1, whirl_seconds,
                                               [this] { finished_ = true; }));
    }
    controllers_.update(dt);
}

void WhirlFlyToInventorySlotRenderable::on_remove() { controllers_.stop_all(); }

void WhirlFlyToInventorySlotRenderable::draw(Kiln::Graphics& graphics)
{
    if (is_removed())
        return;
    // Drawn before the check, so the picture is still shown in the frame in which the completion
    // runs.
    image_renderable_->draw_if_visible(graphics);
    if (finished_)
        complete();
}

} // namespace talvo::kiln_game::kv_engine
