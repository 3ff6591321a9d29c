#include "studio/kiln_gui/controls/ScrollBarControl.h"

#include <algorithm>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln_gui/controls/Events.h"
#include "talvo/Profiler.h"

namespace talvo::kiln {

namespace {

constexpr int picture_size = 16;
const Kiln::Color face(212, 208, 200);
const Kiln::Color light(255, 255, 255);
const Kiln::Color shadow(128, 128, 128);
const Kiln::Color dark(64, 64, 64);
const Kiln::Color black(0, 0, 0);

struct Line {
  int x1, y1, x2, y2;
};

void raised_frame(Kiln::ImageGraphics& g, int w, int h) {
  g.SetColor(light);
  g.DrawLine(1, 1, w - 2, 1);
  g.DrawLine(1, 1, 1, h - 2);
  g.SetColor(shadow);
  g.DrawLine(w - 2, h - 2, 1, h - 2);
  g.DrawLine(w - 2, h - 2, w - 2, 1);
  g.SetColor(dark);
  g.DrawLine(w - 1, h - 1, 0, h - 1);
  g.DrawLine(w - 1, h - 1, w - 1, 0);
}

std::shared_ptr<Kiln::MemoryImage> blank_face() {
  auto image = std::make_shared<Kiln::MemoryImage>();
  image->Create(picture_size, picture_size);
  Kiln::ImageGraphics g(image.get());
  g.SetColor(face);
  g.FillRect(0, 0, picture_size, picture_size);
  return image;
}

// An arrow button's picture for the state; first is the arrow at the start
// (up or left).
std::shared_ptr<Kiln::Image> arrow_picture(bool vertical, bool first, int state) {
  static const Line up[] = {{4, 9, 10, 9}, {5, 8, 9, 8}, {6, 7, 8, 7}, {7, 6, 7, 6}};
  static const Line down[] = {{4, 6, 10, 6}, {5, 7, 9, 7}, {6, 8, 8, 8}, {7, 9, 7, 9}};
  static const Line left[] = {{8, 4, 8, 10}, {7, 5, 7, 9}, {6, 6, 6, 8}, {5, 7, 5, 7}};
  static const Line right[] = {{6, 4, 6, 10}, {7, 5, 7, 9}, {8, 6, 8, 8}, {9, 7, 9, 7}};
  auto image = blank_face();
  Kiln::ImageGraphics g(image.get());
  const int w = picture_size;
  const int h = picture_size;
  if (state == 0 || state == 1) {
    raised_frame(g, w, h);
  } else if (state == 2) {
    g.SetColor(shadow);
    g.DrawRect(0, 0, w - 1, h - 1);
  }
  const int k = state == 2 ? 1 : 0;
  const Line* lines = vertical ? (first ? up : down) : (first ? left : right);
  g.SetColor(black);
  for (int i = 0; i < 4; ++i)
    g.DrawLine(lines[i].x1 + k, lines[i].y1 + k, lines[i].x2 + k, lines[i].y2 + k);
  return image;
}

std::shared_ptr<Kiln::Image> thumb_picture() {
  auto image = blank_face();
  Kiln::ImageGraphics g(image.get());
  raised_frame(g, picture_size, picture_size);
  return image;
}

void set_state_image(ImagePushButton& button, std::shared_ptr<Kiln::Image> image, int state) {
  if (state < 0 || state > 3) return;
  const math::Dimensions2<int> size =
      image ? math::Dimensions2<int>{image->GetWidth(), image->GetHeight()}
            : math::Dimensions2<int>{0, 0};
  const bool resize = image != nullptr;
  switch (state) {
    case 0:
      button.set_normal_image(std::move(image));
      break;
    case 1:
      button.set_active_image(std::move(image));
      break;
    case 2:
      button.set_selected_image(std::move(image));
      break;
    default:
      button.set_disabled_image(std::move(image));
      break;
  }
  if (resize) button.set_dimensions(size);
}

}  // namespace

ScrollBarControl::ScrollBarControl(int orientation) : orientation_(orientation) {
  add_control(&first_arrow_);
  add_control(&second_arrow_);
  add_control(&thumb_);
}

ScrollBarControl::~ScrollBarControl() {
  // The buttons are members: they leave before the control goes.
  thumb_.detach();
  second_arrow_.detach();
  first_arrow_.detach();
}

void ScrollBarControl::set_callback(ScrollCallback* callback) {
  callback_ = callback;
  place_arrows();
  place_thumb();
}

void ScrollBarControl::set_arrow_image(std::shared_ptr<Kiln::Image> image, int which, int state) {
  if (which == 0)
    set_state_image(first_arrow_, std::move(image), state);
  else if (which == 1)
    set_state_image(second_arrow_, std::move(image), state);
}

void ScrollBarControl::set_thumb_image(std::shared_ptr<Kiln::Image> image, int state) {
  set_state_image(thumb_, std::move(image), state);
}

void ScrollBarControl::set_track_image(std::shared_ptr<Kiln::Image> image) {
  track_image_ = std::move(image);
}

void ScrollBarControl::use_default_images() {
  const bool vertical = orientation_ == 1;
  for (int state = 0; state < 4; ++state) {
    set_state_image(first_arrow_, arrow_picture(vertical, true, state), state);
    set_state_image(second_arrow_, arrow_picture(vertical, false, state), state);
    set_state_image(thumb_, thumb_picture(), state);
  }
}

void ScrollBarControl::update_layout() {
  place_arrows();
  place_thumb();
}

void ScrollBarControl::place_arrows() {
  if (!oriented()) return;
  first_arrow_.set_position({0, 0});
  const math::Dimensions2<int> size = dimensions();
  const math::Dimensions2<int> arrow = second_arrow_.dimensions();
  second_arrow_.set_position(horizontal() ? math::Point2<int>{size.width - arrow.width, 0}
                                          : math::Point2<int>{0, size.height - arrow.height});
}

int ScrollBarControl::track_start() const {
  return along(first_arrow_.position()) + along(first_arrow_.dimensions());
}

int ScrollBarControl::track_length() const {
  return along(second_arrow_.position()) - along(thumb_.dimensions()) - track_start();
}

int ScrollBarControl::scroll_range(math::Point2<int>& offset) const {
  math::Dimensions2<int> content{0, 0};
  math::Dimensions2<int> view{0, 0};
  callback_->offset(offset);
  callback_->content_dimensions(content);
  callback_->view_dimensions(view);
  return along(content) - along(view);
}

void ScrollBarControl::place_thumb() {
  if (!callback_ || !oriented()) return;
  math::Point2<int> offset{0, 0};
  const int range = scroll_range(offset);
  const float ratio =
      range > 0 ? static_cast<float>(-along(offset)) / static_cast<float>(range) : 0;
  const int at =
      track_start() + static_cast<int>(static_cast<float>(track_length()) * ratio + 0.5f);
  math::Point2<int> position = thumb_.position();
  (horizontal() ? position.x : position.y) = at;
  thumb_.set_position(position);
}

void ScrollBarControl::offset_from_thumb() {
  if (!callback_ || !oriented()) return;
  math::Point2<int> offset{0, 0};
  const int range = scroll_range(offset);
  if (range > 0) {
    const int track = track_length();
    // A thumb that fills the track leaves no room to tell positions apart.
    const float ratio = track > 0 ? static_cast<float>(along(thumb_.position()) - track_start()) /
                                        static_cast<float>(track)
                                  : 0.0f;
    (horizontal() ? offset.x : offset.y) =
        -static_cast<int>(ratio * static_cast<float>(range) + 0.5f);
  }
  callback_->set_offset(offset);
}

void ScrollBarControl::drag_thumb_to(int coordinate) {
  const int low = track_start();
  const int high = along(second_arrow_.position()) - along(thumb_.dimensions());
  coordinate = std::max(std::min(coordinate, high), low);
  math::Point2<int> position = thumb_.position();
  (horizontal() ? position.x : position.y) = coordinate;
  thumb_.set_position(position);
  offset_from_thumb();
}

void ScrollBarControl::scroll_by(int dx, int dy, bool move_thumb) {
  if (!callback_) return;
  math::Point2<int> offset{0, 0};
  math::Dimensions2<int> content{0, 0};
  math::Dimensions2<int> view{0, 0};
  callback_->offset(offset);
  callback_->content_dimensions(content);
  callback_->view_dimensions(view);
  auto clamp = [](int value, int content_size, int view_size) {
    if (value > 0) return 0;
    if (value + content_size < view_size)
      return view_size < content_size ? view_size - content_size : 0;
    return value;
  };
  const math::Point2<int> moved{clamp(offset.x + dx * step_, content.width, view.width),
                                clamp(offset.y + dy * step_, content.height, view.height)};
  callback_->set_offset(moved);
  if (move_thumb && (dx != 0 || dy != 0)) place_thumb();
}

void ScrollBarControl::scroll_to(int position) {
  if (!callback_ || !oriented()) return;
  math::Point2<int> offset{0, 0};
  math::Dimensions2<int> content{0, 0};
  math::Dimensions2<int> view{0, 0};
  callback_->offset(offset);
  callback_->content_dimensions(content);
  callback_->view_dimensions(view);
  int value = -position > 0 ? 0 : -position;
  if (along(view) >= along(content))
    value = 0;
  else if (value + along(content) < along(view))
    value = along(view) - along(content);
  (horizontal() ? offset.x : offset.y) = value;
  callback_->set_offset(offset);
  place_thumb();
}

math::Dimensions2<int> ScrollBarControl::minimum_size() const {
  const math::Dimensions2<int> a = first_arrow_.dimensions();
  const math::Dimensions2<int> b = second_arrow_.dimensions();
  const math::Dimensions2<int> t = thumb_.dimensions();
  if (horizontal()) return {a.width + t.width + b.width, std::max({a.height, t.height, b.height})};
  return {std::max({a.width, t.width, b.width}), a.height + t.height + b.height};
}

bool ScrollBarControl::before_view_end(int coordinate) const {
  if (!callback_) return false;
  math::Point2<int> offset{0, 0};
  math::Dimensions2<int> view{0, 0};
  callback_->offset(offset);
  callback_->view_dimensions(view);
  return coordinate + along(offset) < along(view);
}

EventFilterResult ScrollBarControl::filter_event(const events::Event& event) {
  EventFilterResult result;
  if (dynamic_cast<const events::CursorEvent*>(&event)) result.set();
  return result;
}

EventProcessResult ScrollBarControl::process_event(const events::Event& event) {
  EventProcessResult result;
  const auto* cursor_event = dynamic_cast<const CursorEvent*>(&event);
  if (!callback_ || !cursor_event) return result;
  const math::Point2<int> cursor = cursor_event->position();
  if (dynamic_cast<const PositionEvent*>(&event)) {
    if (dragging_) {
      const math::Point2<int> at = absolute_position();
      drag_thumb_to(along(math::Point2<int>{cursor.x - grab_.x - at.x, cursor.y - grab_.y - at.y}));
    }
  } else if (dynamic_cast<const SelectPressEvent*>(&event)) {
    if (thumb_.inside(cursor)) {
      dragging_ = true;
      const math::Point2<int> thumb_at = thumb_.absolute_position();
      grab_ = {cursor.x - thumb_at.x, cursor.y - thumb_at.y};
    }
  } else if (dynamic_cast<const SelectReleaseEvent*>(&event)) {
    dragging_ = false;
  } else if (const auto* wheel = dynamic_cast<const WheelEvent*>(&event)) {
    // The wheel scrolls the vertical offset whatever the orientation.
    if (callback_->inside(cursor) || inside(cursor)) {
      scroll_by(0, wheel->delta() / 120, true);
      result.set();
    }
  }
  return result;
}

bool ScrollBarControl::arrow_pressed(const ImagePushButton& arrow) const {
  return arrow.state() == BasicButton::State::selected;
}

void ScrollBarControl::on_update(float dt) {
  ProfileBlock profile("ScrollBarControl::on_update");
  if (!laid_out_) {
    laid_out_ = true;
    place_arrows();
    place_thumb();
  }

  bool first_step = true;
  bool released = false;
  if (repeat_timer_ > 0) {
    if (arrow_pressed(first_arrow_) || arrow_pressed(second_arrow_)) {
      repeat_timer_ -= dt;
      if (repeat_timer_ <= 0) {
        repeat_timer_ = 0;
        first_step = false;
        scroll_by(repeat_dx_, repeat_dy_, true);
        repeat_dx_ = repeat_dy_ = 0;
      }
    } else {
      repeat_timer_ = 0;
      repeat_dx_ = repeat_dy_ = 0;
      released = true;
    }
  }
  if (!released && repeat_timer_ == 0) {
    const int direction = arrow_pressed(first_arrow_) ? 1 : arrow_pressed(second_arrow_) ? -1 : 0;
    if (direction != 0) {
      (orientation_ == 1 ? repeat_dy_ : repeat_dx_) = direction;
      repeat_timer_ = first_step ? initial_delay_ : repeat_interval_;
      scroll_by(repeat_dx_, repeat_dy_, true);
    }
  }

  if (!callback_ || !oriented()) return;
  math::Point2<int> offset{0, 0};
  math::Dimensions2<int> content{0, 0};
  math::Dimensions2<int> view{0, 0};
  callback_->offset(offset);
  callback_->content_dimensions(content);
  callback_->view_dimensions(view);
  int& value = horizontal() ? offset.x : offset.y;
  const int c = along(content);
  const int v = along(view);
  bool clamped = false;
  if (c >= v && value + c < v) {
    value = v - c;
    clamped = true;
  } else if (c < v && value != 0) {
    value = 0;
    clamped = true;
  }
  if (clamped) {
    callback_->set_offset(offset);
    place_thumb();
  }
}

void ScrollBarControl::on_draw(Kiln::Graphics* g) {
  if (track_image_) draw_image(track_image_.get(), g, 0, 0);
}

void ScrollBarControl::on_dimensions_changed() {
  Control::on_dimensions_changed();
  place_arrows();
  place_thumb();
}

void ScrollBarControl::on_enabled_changed() {
  place_arrows();
  place_thumb();
  const bool on = enabled();
  first_arrow_.set_enabled(on);
  second_arrow_.set_enabled(on);
  thumb_.set_enabled(on);
}

}  // namespace talvo::kiln
