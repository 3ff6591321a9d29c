#pragma once

// Spots: light drawable rectangles that are not widgets. A spot has no
// parent, children or input of its own; its owner (a control, a panel, a
// dialog page) places, updates and draws it from its own handlers. Spots
// are held by shared pointers. Main thread only.

#include <cstdint>

#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Graphics;
}

namespace talvo::kiln {

// The rectangle of a spot; width is right - left, height bottom - top.
struct SpotRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool visible = true;
};

class BasicSpot {
 public:
  BasicSpot();
  BasicSpot(const BasicSpot&) = delete;
  BasicSpot& operator=(const BasicSpot&) = delete;
  virtual ~BasicSpot();

  // Virtual operations; all empty in the base, on_update answers false.
  virtual void on_draw(Kiln::Graphics* g);
  virtual bool on_update(float seconds);
  virtual void on_position_changed();
  virtual void on_dimensions_changed();

  // on_update's answer.
  bool update(float seconds);
  // Draws only while visible.
  void draw(Kiln::Graphics* g);

  void set_visible(bool visible);
  void hide() { set_visible(false); }
  bool visible() const { return rect_.visible; }
  const SpotRect& rect() const { return rect_; }

  // Moves the rectangle keeping its size; the hook runs even when the
  // position stays.
  void set_position(const math::Point2<int>& position);
  // Keeps (left, top); nothing when the size stays.
  void set_dimensions(const math::Dimensions2<int>& dimensions);
  math::Dimensions2<int> dimensions() const;
  // Nothing when all four stay; otherwise the position hook when left or
  // top moved, then the size hook when the width or height changed.
  void set_rect(int left, int top, int right, int bottom);

 private:
  SpotRect rect_;
};

}  // namespace talvo::kiln
