#pragma once

// The game's short-lived time-driven effects: controllers that a manager
// advances once per game update and drops once they report themselves
// finished (arcs, corner and alpha fades of image renderables, waiters).
// Main thread only.

#include <functional>
#include <list>
#include <memory>

#include "studio/a3d/Interpolator.h"
#include "talvo/math/Point2.h"

namespace talvo::kiln_game {

using Position = math::Point2<float>;

class BaseController {
 public:
  virtual ~BaseController() = default;
  virtual void update(float dt) = 0;
  void finish() { finished_ = true; }
  bool finished() const { return finished_; }

 private:
  bool finished_ = false;
};

class ControllerManager {
 public:
  ~ControllerManager();
  // Takes part from the next update on; safe inside a controller's update.
  void add(std::shared_ptr<BaseController> controller);
  // Drops the finished controllers and updates the others, in order; new
  // ones join at the end first.
  void update(float dt);
  // Finishes every controller (none is updated, no completion runs) and
  // drops them.
  void stop_all();

  const std::list<std::shared_ptr<BaseController>>& active() const { return active_; }

 private:
  std::list<std::shared_ptr<BaseController>> active_;
  std::list<std::shared_ptr<BaseController>> added_;
};

// What the image controllers drive of an image renderable of the scene
// layers, which implement it.
class ImageRenderableTarget {
 public:
  virtual ~ImageRenderableTarget() = default;
  // Marked for removal from its layer.
  virtual bool removed() const = 0;
  // Draws through the four corners from then on.
  virtual void set_corners(const Position (&corners)[4]) = 0;
  // Held to 0..1 by the renderable.
  virtual void set_alpha(float alpha) = 0;
};

// A point moving from start to end along two cubic curves (straight lines
// until tangents are fixed); the position function gets each step's point.
class ArcController : public BaseController {
 public:
  ArcController(const Position& start, const Position& end, float duration);
  void update(float dt) override;

  // Fix the start (ra) or end (rb) tangent of the x or y curve.
  void set_x_ra(float v);
  void set_x_rb(float v);
  void set_y_ra(float v);
  void set_y_rb(float v);

  std::function<void(const Position&)> position_function;
  Position start;
  Position end;
  float duration;
  float remaining;
  g::CubicInterpolator x_curve;
  g::CubicInterpolator y_curve;
};

// The four corners of an image renderable moving from start to end.
class CoordinatesImageRenderableController : public BaseController {
 public:
  CoordinatesImageRenderableController(std::weak_ptr<ImageRenderableTarget> renderable,
                                       const Position& start1, const Position& start2,
                                       const Position& start3, const Position& start4,
                                       const Position& end1, const Position& end2,
                                       const Position& end3, const Position& end4, float duration);
  void update(float dt) override;
  void set_on_complete(std::function<void()> f) { on_complete = std::move(f); }

  std::weak_ptr<ImageRenderableTarget> renderable;
  Position start_corners[4];
  Position end_corners[4];
  float duration;
  float remaining;
  std::function<void()> on_complete;
};

// The alpha of an image renderable from start to end (both held to 0..1).
class AlphaImageRenderableController : public BaseController {
 public:
  AlphaImageRenderableController(std::weak_ptr<ImageRenderableTarget> renderable, float start_alpha,
                                 float end_alpha, float duration);
  void update(float dt) override;

  std::weak_ptr<ImageRenderableTarget> renderable;
  float start_alpha;
  float end_alpha;
  float duration;
  float remaining;
  std::function<void()> on_complete;
};

// Calls the function once the delay has passed.
class WaiterController : public BaseController {
 public:
  WaiterController(float delay, std::function<void()> function);
  void update(float dt) override;

  float remaining;
  std::function<void()> function;
};

}  // namespace talvo::kiln_game
