#pragma once

// A scroll bar over a content area that somebody else owns: two arrow
// buttons, a draggable thumb and an optional track picture. It asks its
// callback for the content's offset and size and the size of the view, and
// tells it the new offset; it scrolls by the arrows (repeating while one is
// held), the thumb and the mouse wheel. Orientation 0 is horizontal, 1
// vertical; any other value makes every geometric operation do nothing.

#include <memory>

#include "studio/kiln_gui/controls/Control.h"
#include "studio/kiln_gui/controls/ImagePushButton.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {

class ScrollBarControl : public Control {
 public:
  class ScrollCallback {
   public:
    virtual ~ScrollCallback() = default;
    // The content's top-left corner relative to the view: 0 or negative.
    virtual void offset(math::Point2<int>& out) = 0;
    virtual void content_dimensions(math::Dimensions2<int>& out) = 0;
    virtual void view_dimensions(math::Dimensions2<int>& out) = 0;
    virtual void set_offset(const math::Point2<int>& offset) = 0;
    // Whether the screen point is over the scrolled area.
    virtual bool inside(const math::Point2<int>& point) = 0;
  };

  explicit ScrollBarControl(int orientation);
  ~ScrollBarControl() override;

  // Not owned; it must outlive the scroll bar or be replaced first.
  void set_callback(ScrollCallback* callback);
  // which 0 the first arrow, 1 the second; state 0 normal, 1 active, 2
  // selected, 3 disabled. A picture resizes the button to its size.
  void set_arrow_image(std::shared_ptr<Kiln::Image> image, int which, int state);
  void set_thumb_image(std::shared_ptr<Kiln::Image> image, int state);
  void set_track_image(std::shared_ptr<Kiln::Image> image);
  // Generated 16 x 16 pictures in the classic window colours.
  void use_default_images();
  void update_layout();
  // Scrolls so that the content coordinate is at the view's start.
  void scroll_to(int position);
  // Steps of step pixels, clamped to the content.
  void scroll_by(int dx, int dy, bool move_thumb);
  math::Dimensions2<int> minimum_size() const;
  // Whether the content coordinate lies before the view's end.
  bool before_view_end(int coordinate) const;

  int orientation() const { return orientation_; }
  int step() const { return step_; }
  void set_step(int step) { step_ = step; }
  float initial_delay() const { return initial_delay_; }
  float repeat_interval() const { return repeat_interval_; }
  ImagePushButton& first_arrow() { return first_arrow_; }
  ImagePushButton& second_arrow() { return second_arrow_; }
  ImagePushButton& thumb() { return thumb_; }

  // Every cursor event.
  EventFilterResult filter_event(const events::Event& event) override;
  EventProcessResult process_event(const events::Event& event) override;
  void on_update(float seconds) override;
  void on_draw(Kiln::Graphics* g) override;
  void on_dimensions_changed() override;
  void on_enabled_changed() override;

 private:
  bool horizontal() const { return orientation_ == 0; }
  bool oriented() const { return orientation_ == 0 || orientation_ == 1; }
  // Along the scroll bar's axis.
  int along(const math::Point2<int>& p) const { return horizontal() ? p.x : p.y; }
  int along(const math::Dimensions2<int>& d) const { return horizontal() ? d.width : d.height; }
  void place_arrows();
  // The callback's offset, and how far its content scrolls along the bar.
  int scroll_range(math::Point2<int>& offset) const;
  void place_thumb();
  void offset_from_thumb();
  void drag_thumb_to(int coordinate);
  int track_start() const;
  int track_length() const;
  bool arrow_pressed(const ImagePushButton& arrow) const;

  int orientation_;
  std::shared_ptr<Kiln::Image> track_image_;
  ScrollCallback* callback_ = nullptr;
  bool laid_out_ = false;
  float initial_delay_ = 0.5f;
  float repeat_interval_ = 0.1f;
  int step_ = 20;
  float repeat_timer_ = 0;
  int repeat_dx_ = 0;
  int repeat_dy_ = 0;
  bool dragging_ = false;
  math::Point2<int> grab_{0, 0};
  ImagePushButton first_arrow_;
  ImagePushButton second_arrow_;
  ImagePushButton thumb_;
};

}  // namespace talvo::kiln
