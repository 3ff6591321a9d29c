/*
 * Keeps a list of spots and passes updates, drawing and hit tests on to those whose key fits the
 * checked flag. Adding a spot or changing its level only marks the list; the next on_update sorts
 * it by ascending level before the spots are updated. Drawing and hit tests therefore use the
 * order of the last update. Each spot has a raw pointer back to its button, which clear_spots
 * resets, also on destruction.
 */
#include "game/gui/buttons/ButtonWithSpots.h"

#include <algorithm>
#include <climits>

#include "talvo/Profiler.h"
#include "talvo/properties/Holder.h"

namespace talvo::kiln_game::gui {

void ButtonWithSpots::BaseSpot::set_deep_level(int level)
{
    if (level == deep_level_)
        return;
    deep_level_ = level;
    if (owner_)
        owner_->needs_sort_ = true;
}

ButtonWithSpots::ButtonWithSpots() { setup(); }

ButtonWithSpots::ButtonWithSpots(talvo::kiln::Control* parent)
{
    setup();
    if (parent)
        parent->add_control(this);
}

void ButtonWithSpots::setup()
{
    use_hand_cursor();
    widget()->clip = false;
}

ButtonWithSpots::~ButtonWithSpots() { clear_spots(); }

void ButtonWithSpots::add_spot(std::shared_ptr<BaseSpot> spot, int key)
{
    if (!spot)
        return;
    spot->owner_ = this;
    spots_.push_back({std::move(spot), key});
    needs_sort_ = true;
}

void ButtonWithSpots::clear_spots()
{
    // The list shares its spots, so one may live on elsewhere; without this reset its
    // set_deep_level would write to a button that is gone.
    for (Entry& entry : spots_)
        entry.spot->owner_ = nullptr;
    spots_.clear();
}

void ButtonWithSpots::set_property_holder(std::shared_ptr<properties::PropertyHolder> holder)
{
    property_holder_ = std::move(holder);
}

bool ButtonWithSpots::shown(const Entry& entry) const
{
    switch (entry.key) {
    case 0:
        return true;
    case 1:
        return checked_;
    case 2:
        return !checked_;
    default:
        return false;
    }
}

math::Point2<int> ButtonWithSpots::spots_top_left()
{
    // Starting at the largest int lets the first spot replace both values. The axes are
    // independent: spots at (5, -3) and (-2, 4) give (-2, -3), where no spot need lie.
    math::Point2<int> corner{INT_MAX, INT_MAX};
    const State current = state();
    for (Entry& entry : spots_) {
        const math::Point2<int> p = entry.spot->position(current);
        corner.x = std::min(corner.x, p.x);
        corner.y = std::min(corner.y, p.y);
    }
    return corner;
}

math::Point2<int> ButtonWithSpots::spots_bottom_right()
{
    math::Point2<int> corner{INT_MIN, INT_MIN};
    const State current = state();
    for (Entry& entry : spots_) {
        const math::Point2<int> p = entry.spot->position(current);
        const math::Dimensions2<int> d = entry.spot->dimensions(current);
        corner.x = std::max(corner.x, p.x + d.width);
        corner.y = std::max(corner.y, p.y + d.height);
    }
    return corner;
}

bool ButtonWithSpots::inside(const math::Point2<int>& point)
{
    ProfileBlock block("ButtonWithSpots::inside");
    if (!Control::inside(point))
        return false;
    const math::Point2<int> origin = absolute_position();
    // Spots work in the button's own coordinates: with the button at (100, 50), the point (110,
    // 70) becomes (10, 20).
    const math::Point2<int> local{point.x - origin.x, point.y - origin.y};
    const State current = state();
    // A copy: a spot may change the list meanwhile.
    const std::vector<Entry> entries = spots_;
    for (const Entry& entry : entries)
        if (shown(entry) && entry.spot->inside(local, current))
            return true;
    return false;
}

void ButtonWithSpots::on_update(float seconds)
{
    ProfileBlock block("ButtonWithSpots::on_update");
    BasicButton::on_update(seconds);
    if (needs_sort_) {
        // The stable sort keeps spots of equal level in the order they were added: A, B, C with
        // levels 1, 0, 1 become B, A, C.
        std::stable_sort(spots_.begin(), spots_.end(),
                         [](const Entry& a, const Entry& b) { return a.spot->deep_level() < b.spot->deep_level(); });
        needs_sort_ = false;
    }
    // Read after the base update, so the spots get the state which that update leaves.
    const State current = state();
    const std::vector<Entry> entries = spots_;
    for (const Entry& entry : entries)
        if (shown(entry))
            entry.spot->update(seconds, current);
}

void ButtonWithSpots::on_draw(Kiln::Graphics* g)
{
    ProfileBlock block("ButtonWithSpots::on_draw");
    // The base draws first, so the spots lie over it, higher levels over lower ones.
    BasicButton::on_draw(g);
    const State current = state();
    const std::vector<Entry> entries = spots_;
    for (const Entry& entry : entries)
        if (shown(entry))
            entry.spot->draw(g, current);
}

} // namespace talvo::kiln_game::gui
