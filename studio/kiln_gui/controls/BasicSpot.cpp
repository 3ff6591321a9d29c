/*
 * Keeps a spot's rectangle as four edges and tells derived classes when it moves or changes size.
 * The size is computed from the edges, and the setters write the edges before they call the hooks,
 * so a hook sees the new rectangle.
 */
#include "studio/kiln_gui/controls/BasicSpot.h"

#include <algorithm>
#include <limits>

namespace talvo::kiln {

namespace {

// Positions and sizes come from property files, so sums saturate instead
// of overflowing.
std::int32_t saturate(std::int64_t value) {
  // The sums are made in 64 bits, which two 32-bit values cannot overflow. Left 2147483600 plus
  // width 100 is held to 2147483647, so the width then reads as 47.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::int32_t sum(std::int32_t a, std::int32_t b) { return saturate(std::int64_t{a} + b); }

std::int32_t difference(std::int32_t a, std::int32_t b) { return saturate(std::int64_t{a} - b); }

}  // namespace

BasicSpot::BasicSpot() = default;

BasicSpot::~BasicSpot() = default;

void BasicSpot::on_draw(Kiln::Graphics*) {}

bool BasicSpot::on_update(float) { return false; }

void BasicSpot::on_position_changed() {}

void BasicSpot::on_dimensions_changed() {}

bool BasicSpot::update(float seconds) { return on_update(seconds); }

void BasicSpot::draw(Kiln::Graphics* g) {
  if (rect_.visible) on_draw(g);
}

void BasicSpot::set_visible(bool visible) {
  if (rect_.visible != visible) rect_.visible = visible;
}

void BasicSpot::set_position(const math::Point2<int>& position) {
  // Must be read before left and top change, since it is derived from them.
  const math::Dimensions2<int> size = dimensions();
  rect_.left = position.x;
  rect_.top = position.y;
  rect_.right = sum(position.x, size.width);
  rect_.bottom = sum(position.y, size.height);
  on_position_changed();
}

void BasicSpot::set_dimensions(const math::Dimensions2<int>& dimensions) {
  if (dimensions == this->dimensions()) return;
  rect_.right = sum(rect_.left, dimensions.width);
  rect_.bottom = sum(rect_.top, dimensions.height);
  on_dimensions_changed();
}

math::Dimensions2<int> BasicSpot::dimensions() const {
  return {difference(rect_.right, rect_.left), difference(rect_.bottom, rect_.top)};
}

void BasicSpot::set_rect(int left, int top, int right, int bottom) {
  if (left == rect_.left && top == rect_.top && right == rect_.right && bottom == rect_.bottom)
    return;
  // Size and move are judged against the old edges, so both are worked out before the edges are
  // overwritten.
  const math::Dimensions2<int> old_size = dimensions();
  const bool moved = left != rect_.left || top != rect_.top;
  rect_.left = left;
  rect_.top = top;
  rect_.right = right;
  rect_.bottom = bottom;
  if (moved) on_position_changed();
  if (dimensions() != old_size) on_dimensions_changed();
}

}  // namespace talvo::kiln
