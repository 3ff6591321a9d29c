#include "studio/kiln_gui/controls/Tooltip.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/core/widgets/WidgetManager.h"
#include "framework/graphics/Image.h"
#include "studio/a3d/Animation.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueUpdaters.h"
#include "talvo/Profiler.h"

namespace talvo::kiln {

namespace {

enum Piece { left, top, right, bottom, center, left_top, right_top, left_bottom, right_bottom };

int rounded_border(float value) { return static_cast<int>(value + 0.5f); }

// The scale that stretches a piece of the source size to the wanted size;
// a piece of no size stays invisible.
float stretch(float wanted, float source) { return source > 0 ? wanted / source : 0.0f; }

// One textured quad centred on the object's origin, in the picture's y-down
// sense (the object's scale turns it into the animation's y-up space).
std::shared_ptr<a3d::Object> piece_object(const char* name, const Tooltip::PieceRect& rect,
                                          float picture_width, float picture_height,
                                          const std::shared_ptr<Kiln::Image>& image) {
  auto object = std::make_shared<a3d::Object>();
  object->name = name;
  object->render_kind = a3d::Object::static_mesh;
  const float u0 = rect.x / picture_width;
  const float u1 = (rect.x + rect.width) / picture_width;
  const float v0 = rect.y / picture_height;
  const float v1 = (rect.y + rect.height) / picture_height;
  const float hw = rect.width / 2;
  const float hh = rect.height / 2;
  constexpr std::uint32_t white = 0xFFFFFFFF;
  object->mesh.vertices = {{-hw, -hh, 0, u0, v0, white},
                           {hw, -hh, 0, u1, v0, white},
                           {-hw, hh, 0, u0, v1, white},
                           {hw, hh, 0, u1, v1, white}};
  object->mesh.indices = {0, 1, 2, 3, 2, 1};
  object->material.map.texture = image;
  object->material.map.texture_matrix = Kiln::Matrix4::Identity();
  object->material.diffuse_color = Kiln::Color(255, 255, 255, 255);
  object->material.alpha = 1;
  object->material.draw_mode = 0;
  object->material.no_culling = true;
  g::TransformationController& place = object->transformation;
  place.default_scale = {1, -1, 1};
  place.set_base(Kiln::Matrix4::Identity());
  // Still: the frame spans no time and never loops.
  place.min_time = 0;
  place.max_time = 0;
  place.loop_mode = g::Controller::clamp;
  return object;
}

}  // namespace

struct Tooltip::Impl {
  Impl(const std::string& path, const std::string& manager_id)
      : path(path),
        border_holder(path + "/border", manager_id),
        padding_holder(path + "/padding", manager_id) {}

  float border_left = 0, border_top = 0, border_right = 0, border_bottom = 0;
  int padding_left = 0, padding_top = 0, padding_right = 0, padding_bottom = 0;
  std::shared_ptr<Kiln::Image> frame_image;
  std::shared_ptr<Control> content;
  std::string path;
  bool flipped_horizontally = false;
  bool flipped_vertically = false;
  Kiln::Matrix4 transformation = Kiln::Matrix4::Identity();
  std::array<PieceRect, 9> pieces{};
  bool layout_needed = true;
  bool frame_needed = true;
  bool size_needed = true;
  std::shared_ptr<a3d::Animation> frame;
  KilnPropertyHolder border_holder;
  KilnPropertyHolder padding_holder;
};

Tooltip::Tooltip(const std::string& path, const std::string& manager_id)
    : impl_(std::make_unique<Impl>(path, manager_id)) {
  widget()->hasAlpha = true;
  Impl& m = *impl_;
  const auto border = [&m](const char* name, float& value) {
    value = m.border_holder.get_float(
        name, 0.0f, properties::make_float_value_updater(&value, [&m] { m.frame_needed = true; }));
  };
  border("left", m.border_left);
  border("top", m.border_top);
  border("right", m.border_right);
  border("bottom", m.border_bottom);

  // Each padding lands on the other side while its axis is mirrored.
  const auto padding = [&m](const char* name, float border_value, int& own, int& mirrored,
                            const bool& flipped) {
    own = m.padding_holder.get_int(name, rounded_border(border_value),
                                   make_int_value_updater([&m, &own, &mirrored, &flipped](int v) {
                                     (flipped ? mirrored : own) = v;
                                     m.size_needed = true;
                                   }));
  };
  padding("left", m.border_left, m.padding_left, m.padding_right, m.flipped_horizontally);
  padding("top", m.border_top, m.padding_top, m.padding_bottom, m.flipped_vertically);
  padding("right", m.border_right, m.padding_right, m.padding_left, m.flipped_horizontally);
  padding("bottom", m.border_bottom, m.padding_bottom, m.padding_top, m.flipped_vertically);

  std::shared_ptr<Kiln::Image> picture;
  if (Skin* common = common_skin()) picture = common->find_image(path);
  build_frame(std::move(picture));
}

Tooltip::Tooltip(const std::string& path, std::shared_ptr<Control> content,
                 const std::string& manager_id)
    : Tooltip(path, manager_id) {
  set_content_control(std::move(content));
}

Tooltip::~Tooltip() {
  Kiln::WidgetManager* manager = widget()->manager;
  if (manager && manager->tooltipWidget == widget()) manager->RemoveTooltipWidget();
}

void Tooltip::on_hide() {}

void Tooltip::set_content_control(std::shared_ptr<Control> content) {
  if (impl_->content && impl_->content != content && impl_->content->parent() == this)
    impl_->content->detach();
  if (content) add_control(content.get());
  impl_->content = std::move(content);
  fit_to_content();
}

const std::shared_ptr<Control>& Tooltip::content_control() const { return impl_->content; }

void Tooltip::set_content_image(std::shared_ptr<Kiln::Image> image) {
  build_frame(std::move(image));
}

void Tooltip::flip_horizontal() {
  std::swap(impl_->padding_left, impl_->padding_right);
  impl_->flipped_horizontally = !impl_->flipped_horizontally;
  impl_->layout_needed = true;
  if (impl_->content) fit_to_content();
}

void Tooltip::flip_vertical() {
  std::swap(impl_->padding_top, impl_->padding_bottom);
  impl_->flipped_vertically = !impl_->flipped_vertically;
  impl_->layout_needed = true;
  if (impl_->content) fit_to_content();
}

bool Tooltip::flipped_horizontally() const { return impl_->flipped_horizontally; }
bool Tooltip::flipped_vertically() const { return impl_->flipped_vertically; }

void Tooltip::place_at(const math::Point2<int>& anchor, int distance) {
  const math::Dimensions2<int> size = dimensions();
  const int dx = impl_->flipped_horizontally ? -distance : distance - size.width;
  const int dy = impl_->flipped_vertically ? 0 : -size.height;
  set_position({anchor.x + dx, anchor.y + dy});
}

float Tooltip::border_left() const { return impl_->border_left; }
float Tooltip::border_top() const { return impl_->border_top; }
float Tooltip::border_right() const { return impl_->border_right; }
float Tooltip::border_bottom() const { return impl_->border_bottom; }
int Tooltip::padding_left() const { return impl_->padding_left; }
int Tooltip::padding_top() const { return impl_->padding_top; }
int Tooltip::padding_right() const { return impl_->padding_right; }
int Tooltip::padding_bottom() const { return impl_->padding_bottom; }

math::Dimensions2<int> Tooltip::size_for_content() const {
  const math::Dimensions2<int> content =
      impl_->content ? impl_->content->dimensions() : math::Dimensions2<int>{};
  return {content.width + impl_->padding_left + impl_->padding_right,
          content.height + impl_->padding_top + impl_->padding_bottom};
}

bool Tooltip::is_shown() const {
  const Kiln::WidgetManager* manager = widget()->manager;
  return manager && manager->tooltipWidget == widget();
}

const std::shared_ptr<a3d::Animation>& Tooltip::frame_animation() const { return impl_->frame; }

const std::array<Tooltip::PieceRect, 9>& Tooltip::piece_rects() const { return impl_->pieces; }

const Kiln::Matrix4& Tooltip::transformation() const { return impl_->transformation; }

void Tooltip::fit_to_content() {
  Impl& m = *impl_;
  if (m.content) m.content->set_position({m.padding_left, m.padding_top});
  const math::Dimensions2<int> wanted = size_for_content();
  set_dimensions({std::max(wanted.width, rounded_border(m.border_left + m.border_right)),
                  std::max(wanted.height, rounded_border(m.border_top + m.border_bottom))});
  m.layout_needed = true;
  m.size_needed = true;
}

void Tooltip::build_frame(std::shared_ptr<Kiln::Image> image) {
  Impl& m = *impl_;
  m.frame_image = std::move(image);
  m.frame_needed = false;
  if (!m.frame_image) {
    m.frame.reset();
    return;
  }
  const float W = static_cast<float>(m.frame_image->GetWidth());
  const float H = static_cast<float>(m.frame_image->GetHeight());
  const float L = m.border_left, T = m.border_top, R = m.border_right, B = m.border_bottom;
  // Borders larger than the picture leave pieces of no size.
  const auto rect = [](float x, float y, float w, float h) {
    return PieceRect{x, y, std::max(w, 0.0f), std::max(h, 0.0f)};
  };
  m.pieces[left] = rect(0, T, L, H - T - B);
  m.pieces[top] = rect(L, 0, W - L - R, T);
  m.pieces[right] = rect(W - R, T, R, H - T - B);
  m.pieces[bottom] = rect(L, H - B, W - L - R, B);
  m.pieces[center] = rect(L, T, W - L - R, H - T - B);
  m.pieces[left_top] = rect(0, 0, L, T);
  m.pieces[right_top] = rect(W - R, 0, R, T);
  m.pieces[left_bottom] = rect(0, H - B, L, B);
  m.pieces[right_bottom] = rect(W - R, H - B, R, B);

  m.frame = std::make_shared<a3d::Animation>();
  for (std::size_t i = 0; i < piece_names.size(); ++i)
    m.frame->objects.push_back(piece_object(piece_names[i], m.pieces[i], W, H, m.frame_image));
  m.layout_needed = true;
}

void Tooltip::layout() {
  Impl& m = *impl_;
  if (m.frame_needed) build_frame(m.frame_image);
  if (!m.frame) return;
  if (m.content && (m.content->dimensions() != content_size_seen_ ||
                    m.content->position() != content_position_seen_)) {
    content_size_seen_ = m.content->dimensions();
    content_position_seen_ = m.content->position();
    m.layout_needed = true;
    m.size_needed = true;
  }
  if (m.size_needed && m.content) {
    fit_to_content();
    m.size_needed = false;
  }
  const float w = static_cast<float>(dimensions().width);
  const float h = static_cast<float>(dimensions().height);
  m.transformation = Kiln::Matrix4::Identity();
  if (m.flipped_horizontally || m.flipped_vertically) {
    m.transformation.Translate(-w / 2, -h / 2, 0);
    if (m.flipped_horizontally) m.transformation.Scale(-1, 1, 1, 1);
    if (m.flipped_vertically) m.transformation.Scale(1, -1, 1, 1);
    m.transformation.Translate(w / 2, h / 2, 0);
  }
  if (!m.layout_needed) return;

  const float L = m.border_left, T = m.border_top, R = m.border_right, B = m.border_bottom;
  const auto place = [&m](Piece piece, float x, float y, float sx, float sy) {
    std::vector<std::shared_ptr<a3d::Object>> found;
    m.frame->find_objects(piece_names[piece], found);
    if (found.empty()) return;
    g::TransformationController& t = found.front()->transformation;
    t.default_position = {x, -y, 0};
    t.default_scale = {sx, -sy, 1};
  };
  const auto& p = m.pieces;
  place(left_top, p[left_top].width / 2, p[left_top].height / 2, 1, 1);
  place(right_top, w - p[right_top].width / 2, p[right_top].height / 2, 1, 1);
  place(left_bottom, p[left_bottom].width / 2, h - p[left_bottom].height / 2, 1, 1);
  place(right_bottom, w - p[right_top].width + p[right_bottom].width / 2,
        h - p[left_bottom].height + p[right_bottom].height / 2, 1, 1);
  const float middle_w = w - L - R;
  const float middle_h = h - T - B;
  place(left, L / 2, T + middle_h / 2, stretch(L, p[left].width),
        stretch(middle_h, p[left].height));
  place(top, L + middle_w / 2, T / 2, stretch(middle_w, p[top].width), stretch(T, p[top].height));
  place(right, w - R + R / 2, T + middle_h / 2, stretch(R, p[right].width),
        stretch(middle_h, p[right].height));
  place(bottom, L + middle_w / 2, h - B + B / 2, stretch(middle_w, p[bottom].width),
        stretch(B, p[bottom].height));
  place(center, L + middle_w / 2, T + middle_h / 2, stretch(middle_w, p[center].width),
        stretch(middle_h, p[center].height));
  m.layout_needed = false;
  m.frame->reset_cache();
}

void Tooltip::on_draw(Kiln::Graphics* g) {
  ProfileBlock block("Tooltip::on_draw");
  if (!impl_->frame) return;
  layout();
  if (!impl_->frame) return;
  impl_->frame->render(g, &impl_->transformation, 0, Kiln::Color(255, 255, 255, 255), -1, -1);
}

}  // namespace talvo::kiln
