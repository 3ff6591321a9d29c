#pragma once

// The control the screen system shows near the cursor when it rests over a
// control with a tooltip: a frame from one nine-slice picture around a
// content control, with paddings, optionally mirrored. The frame is a small
// 3-D animation of nine textured quads, so the animation renderer stretches
// and mirrors it. Borders ("border": left, top, right, bottom, floats) and
// paddings ("padding": ints) are properties below the tooltip's path and
// take effect at the next draw when edited.

#include <array>
#include <memory>
#include <string>

#include "framework/graphics/Matrix4.h"
#include "studio/kiln_gui/controls/Control.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {

namespace a3d {
class Animation;
}

class Tooltip : public Control {
 public:
  // A piece's source rectangle in the frame picture.
  struct PieceRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
  };
  // The pieces in the order they are built.
  static constexpr std::array<const char*, 9> piece_names = {
      "left",     "top",       "right",       "bottom",      "center",
      "left_top", "right_top", "left_bottom", "right_bottom"};

  // The frame picture is the common skin's image named by the path.
  Tooltip(const std::string& path, const std::string& manager_id);
  Tooltip(const std::string& path, std::shared_ptr<Control> content, const std::string& manager_id);
  // Takes the tooltip down when it is its widget manager's tooltip widget.
  ~Tooltip() override;

  // Lays the frame out when needed and draws it; the content draws itself.
  void on_draw(Kiln::Graphics* g) override;
  // Called by the screen system when it takes the tooltip down.
  virtual void on_hide();

  // Makes the control the content (a child of the tooltip) and fits the
  // tooltip around it.
  void set_content_control(std::shared_ptr<Control> content);
  const std::shared_ptr<Control>& content_control() const;
  // A new frame picture; an empty one drops the frame.
  void set_content_image(std::shared_ptr<Kiln::Image> image);
  // Mirror the frame and swap the left and right (top and bottom) paddings.
  void flip_horizontal();
  void flip_vertical();
  bool flipped_horizontally() const;
  bool flipped_vertically() const;

  // Subtracted by the screen system from the place it computes.
  math::Point2<int> offset() const { return offset_; }
  void set_offset(const math::Point2<int>& offset) { offset_ = offset; }
  // Moves the corner chosen by the flips next to the anchor: by default the
  // tooltip sits above the anchor with its right edge distance pixels to
  // its right.
  void place_at(const math::Point2<int>& anchor, int distance);

  float border_left() const;
  float border_top() const;
  float border_right() const;
  float border_bottom() const;
  int padding_left() const;
  int padding_top() const;
  int padding_right() const;
  int padding_bottom() const;
  // The content's size plus the paddings (the paddings alone without one).
  math::Dimensions2<int> size_for_content() const;
  // Whether this is the tooltip widget of its widget manager.
  bool is_shown() const;

  // The frame as drawn: the animation (null without a picture), the
  // pieces' source rectangles and the mirroring transformation.
  const std::shared_ptr<a3d::Animation>& frame_animation() const;
  const std::array<PieceRect, 9>& piece_rects() const;
  const Kiln::Matrix4& transformation() const;

 private:
  struct Impl;

  void fit_to_content();
  void build_frame(std::shared_ptr<Kiln::Image> image);
  void layout();

  std::unique_ptr<Impl> impl_;
  math::Point2<int> offset_;
  math::Point2<int> content_position_seen_;
  math::Dimensions2<int> content_size_seen_;
};

}  // namespace talvo::kiln
