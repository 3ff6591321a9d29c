/*
 * Runs timed effects from one clock step per update. The manager keeps additions in a waiting list
 * and splices them into the active list before it walks that list, so the walk never meets a
 * controller added during it. A controller subtracts the step from its remaining time and ends by
 * calling finish(), which only sets a flag; the manager erases it on the following pass. The image
 * controllers hold their renderable weakly and end early once it is gone or removed.
 */
#include "studio/kiln_game/Controllers.h"

#include <algorithm>

namespace talvo::kiln_game {
namespace {

// The renderable while it is there and not marked removed.
std::shared_ptr<ImageRenderableTarget> live(const std::weak_ptr<ImageRenderableTarget>& weak) {
  std::shared_ptr<ImageRenderableTarget> r = weak.lock();
  return r && !r->removed() ? r : nullptr;
}

// A NaN fails the comparison and gives 0.
float clamp01(float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; }

void fix(g::CubicInterpolator& curve, bool start, float v) {
  if (start) {
    curve.start_tangent = v;
    curve.fixed_start_tangent = true;
  } else {
    curve.end_tangent = v;
    curve.fixed_end_tangent = true;
  }
  curve.prepared = false;
}

}  // namespace

// Drops the controllers without finishing them, unlike stop_all().
ControllerManager::~ControllerManager() {
  active_.clear();
  added_.clear();
}

void ControllerManager::add(std::shared_ptr<BaseController> controller) {
  added_.push_back(std::move(controller));
}

void ControllerManager::update(float dt) {
  if (!added_.empty()) active_.splice(active_.end(), added_);
  for (auto it = active_.begin(); it != active_.end();) {
    BaseController* c = it->get();
    // A controller that finished in the previous update is erased here, so until then it still
    // shows in active(). Null entries go the same way.
    if (!c || c->finished()) {
      it = active_.erase(it);
      continue;
    }
    // A controller may add others here; they wait in the added list.
    c->update(dt);
    ++it;
  }
}

void ControllerManager::stop_all() {
  // Controllers still waiting are taken in too, so they are finished without ever having been
  // updated.
  active_.splice(active_.end(), added_);
  for (const auto& c : active_)
    if (c) c->finish();
  active_.clear();
}

ArcController::ArcController(const Position& s, const Position& e, float d)
    : start(s), end(e), duration(d), remaining(d) {
  // The curves are keyed by elapsed time, from 0 to the duration, which is why update() reads them
  // at duration - remaining.
  x_curve.add_key(s.x, 0);
  x_curve.add_key(e.x, d);
  y_curve.add_key(s.y, 0);
  y_curve.add_key(e.y, d);
}

void ArcController::set_x_ra(float v) { fix(x_curve, true, v); }
void ArcController::set_x_rb(float v) { fix(x_curve, false, v); }
void ArcController::set_y_ra(float v) { fix(y_curve, true, v); }
void ArcController::set_y_rb(float v) { fix(y_curve, false, v); }

void ArcController::update(float dt) {
  if (remaining > 0) remaining -= dt;
  if (remaining <= 0) {
    finish();
    return;
  }
  if (position_function) {
    const float t = duration - remaining;
    position_function({x_curve.value(t), y_curve.value(t)});
  }
}

CoordinatesImageRenderableController::CoordinatesImageRenderableController(
    std::weak_ptr<ImageRenderableTarget> r, const Position& s1, const Position& s2,
    const Position& s3, const Position& s4, const Position& e1, const Position& e2,
    const Position& e3, const Position& e4, float d)
    : renderable(std::move(r)),
      start_corners{s1, s2, s3, s4},
      end_corners{e1, e2, e3, e4},
      duration(d),
      remaining(d) {}

void CoordinatesImageRenderableController::update(float dt) {
  const std::shared_ptr<ImageRenderableTarget> r = live(renderable);
  // The completion runs even when the renderable is gone, so a caller that chains on it still
  // continues.
  if (!r) {
    if (on_complete) on_complete();
    finish();
    return;
  }
  remaining -= dt;
  // With a step of 0 or more, a duration of 0 or less always ends here, so the division below only
  // sees a positive duration. The end corners are set exactly, free of rounding.
  if (remaining <= 0) {
    r->set_corners(end_corners);
    if (on_complete) on_complete();
    finish();
    return;
  }
  // With a duration of 2 and 0.5 remaining, p is 0.75.
  const float p = 1 - remaining / duration;
  Position corners[4];
  for (int i = 0; i < 4; ++i) {
    corners[i] = {start_corners[i].x + (end_corners[i].x - start_corners[i].x) * p,
                  start_corners[i].y + (end_corners[i].y - start_corners[i].y) * p};
  }
  r->set_corners(corners);
}

AlphaImageRenderableController::AlphaImageRenderableController(
    std::weak_ptr<ImageRenderableTarget> r, float s, float e, float d)
    : renderable(std::move(r)),
      start_alpha(clamp01(s)),
      end_alpha(clamp01(e)),
      duration(d),
      remaining(d) {}

void AlphaImageRenderableController::update(float dt) {
  const std::shared_ptr<ImageRenderableTarget> r = live(renderable);
  if (!r) {
    if (on_complete) on_complete();
    finish();
    return;
  }
  remaining -= dt;
  if (remaining <= 0) {
    r->set_alpha(end_alpha);
    if (on_complete) on_complete();
    finish();
    return;
  }
  // From alpha 1 to 0.2 over 2 seconds, 0.5 seconds before the end gives 1 - 0.8 * 0.75 = 0.4.
  r->set_alpha(start_alpha + (end_alpha - start_alpha) * (1 - remaining / duration));
}

WaiterController::WaiterController(float delay, std::function<void()> f)
    : remaining(delay), function(std::move(f)) {}

void WaiterController::update(float dt) {
  remaining -= dt;
  // A delay of 0 fires on the first update, not in the constructor.
  if (remaining <= 0) {
    if (function) function();
    finish();
  }
}

}  // namespace talvo::kiln_game
