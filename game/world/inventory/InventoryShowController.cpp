/*
 * Slides the inventory panel between a closed and an opened position and counts who wants it open.
 * open() adds a request and release() takes one away; the panel turns back when the count reaches
 * zero and the cursor is outside it. Both directions go through slide_to(), which replaces the
 * running path, and update() moves the panel along it, then runs the release timers. The second
 * controller changes just the opened position, taking it from a configured offset.
 */
#include "game/world/inventory/InventoryShowController.h"

#include <algorithm>

#include "game/logic/EngineAccess.h"
#include "game/world/inventory/InventoryControl.h"
#include "game/world/inventory/InventoryGameObject.h"
#include "game/world/renderables/ImageRenderable.h"
#include "studio/kiln/PositionsPath.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "tables/StringKeys.h"
#include "talvo/Log.h"

namespace talvo::kiln_game::kv_engine {

KVInventoryShowController::KVInventoryShowController(InventoryControl* panel) : panel_(panel)
{
    // The panel's bottom edge as laid out, so the panel must have its final place and height
    // before the controller is made. With y 0 and height 100 the base is 100 and the closed y is
    // 100 - 100 - 1 = -1.
    closed_base_ = panel_->position().y + panel_->dimensions().height;
    deactivate();
}

KVInventoryShowController::~KVInventoryShowController() = default;

math::Point2<int> KVInventoryShowController::closed_position() const
{
    return {panel_->position().x, closed_base_ - panel_->dimensions().height - 1};
}

void KVInventoryShowController::slide_to(const math::Point2<int>& target, float speed)
{
    // The walker holds a plain pointer to the path, so it goes before the path is replaced.
    walker_.reset();
    path_ = std::make_unique<talvo::kiln::PositionsPath>();
    path_->add(panel_->position());
    path_->add(target);
    walker_ = std::make_unique<talvo::kiln::PositionsPathMover>(path_.get());
    walker_->set_speed(speed);
    walker_->start(false);
}

void KVInventoryShowController::open_to(unsigned count)
{
    // An open panel never shrinks to a smaller count: after a request for 3 places, one for 2
    // changes nothing and one for 5 slides further. deactivate() sets the count back to 0, so the
    // next opening passes this test.
    if (shown_count_ >= count)
        return;
    shown_count_ = count;
    state_ = opening;
    slide_to(opened_position(count), opening_speed);
}

void KVInventoryShowController::update(float elapsed)
{
    if (walker_) {
        walker_->update(elapsed);
        // The speed grows after the move, in proportion to the time: 0.016 seconds add 75. A
        // closing slide starts at speed 0 and gets moving through this line.
        walker_->set_speed(walker_->speed() + elapsed / speed_step_seconds * speed_step);
        const talvo::kiln::PositionsPathMover::Point at = walker_->position();
        panel_->set_position(round_point({at.x, at.y}));
        if (walker_->finished()) {
            if (state_ == opening)
                state_ = open_state;
            else if (state_ == closing)
                state_ = closed;
            walker_.reset();
            path_.reset();
        }
    }
    for (auto it = release_timers_.begin(); it != release_timers_.end();) {
        *it -= elapsed;
        if (*it <= 0.0f) {
            // The timer is erased before release(), which may start a closing slide but does not
            // touch this list, so the iterator stays valid.
            it = release_timers_.erase(it);
            release();
        } else {
            ++it;
        }
    }
}

void KVInventoryShowController::activate()
{
    unsigned count = 0;
    const int places = panel_->places_count();
    if (places > 0 && panel_->inventory())
        count = static_cast<unsigned>(std::min<std::size_t>(places, panel_->inventory()->slots_count()));
    // An empty inventory still opens for one place, since a count of 0 would be refused by
    // open_to().
    open_to(count == 0 ? 1 : count);
}

void KVInventoryShowController::deactivate()
{
    if (is_requested())
        return;
    slide_to(closed_position(), 0.0f);
    state_ = closing;
    shown_count_ = 0;
}

void KVInventoryShowController::open(unsigned count, float time)
{
    ++requests_;
    open_to(count);
    if (time > 0.0f)
        release_timers_.push_back(time);
}

void KVInventoryShowController::release()
{
    if (requests_ <= 0) {
        talvo::log_warning << "The inventory panel was released without an open request" << std::endl;
        return;
    }
    --requests_;
    // With the cursor inside, the request is gone but the panel stays open until a later call
    // closes it.
    if (is_requested() || panel_->is_cursor_inside())
        return;
    deactivate();
}

math::Point2<int> KVInventoryShowController::opened_position(unsigned count)
{
    if (panel_->places_count() <= 0)
        return closed_position();
    // With base 100 and the last wanted place at y 60 inside the panel, the panel's y becomes 40,
    // which puts that place at 100. The count must be at least 1, as count - 1 would wrap round at
    // 0.
    return {panel_->position().x, closed_base_ - panel_->place_position(count - 1).y};
}

float KVInventoryShowController::speed() const { return walker_ ? walker_->speed() : 0.0f; }

std::string inventory_panel_path()
{
    return is_wide_screen() ? "root/gui/interface/inventory_wide" : "root/gui/interface/inventory";
}

Ambrith3InventoryShowController::Ambrith3InventoryShowController(InventoryControl* panel)
    : KVInventoryShowController(panel), properties_(std::make_unique<talvo::kiln::KilnPropertyHolder>(
                                            inventory_panel_path(), std::string(tables::common_property_manager_id)))
{
    opened_offset_ = talvo::properties::get_position(*properties_, "opened_offset", opened_offset_,
                                                     talvo::properties::make_point_value_updater(&opened_offset_));
}

Ambrith3InventoryShowController::~Ambrith3InventoryShowController() = default;

math::Point2<int> Ambrith3InventoryShowController::opened_position(unsigned)
{
    // The base minus the height gives the laid-out y while the height is unchanged: base 100,
    // height 100 and offset -100 give y -100.
    return {panel()->position().x + opened_offset_.x, closed_base() + opened_offset_.y - panel()->dimensions().height};
}

} // namespace talvo::kiln_game::kv_engine
