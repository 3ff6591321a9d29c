#include "studio/kiln_gui/controls/StringPushButton.h"

#include <stdexcept>

#include "framework/core/util/AffineTransform.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyManager.h"

namespace talvo::kiln {

namespace {

// The pressed look's draw mode: the scaled label replaces the pixels.
constexpr int replace_draw_mode = 3;

Skin& button_main_skin() {
  Skin* main = skin();
  if (!main) throw std::logic_error("StringPushButton: there is no main skin");
  return *main;
}

std::unique_ptr<Kiln::MemoryImage> blank(int width, int height) {
  auto image = std::make_unique<Kiln::MemoryImage>();
  image->Create(width, height);
  image->ClearBits();
  return image;
}

std::unique_ptr<Kiln::MemoryImage> rendered(Kiln::Font& font, const std::wstring& text,
                                            const Kiln::Color& color, int width, int height) {
  std::unique_ptr<Kiln::MemoryImage> image = blank(width, height);
  Kiln::ImageGraphics g(image.get());
  font.DrawString(g, 0, font.GetAscent(), text, color, Kiln::IntRect(0, 0, 0, 0));
  return image;
}

}  // namespace

struct StringPushButton::Label {
  std::unique_ptr<Kiln::MemoryImage> normal_image;
  std::unique_ptr<Kiln::MemoryImage> active_image;
  std::unique_ptr<Kiln::MemoryImage> selected_image;
  std::unique_ptr<Kiln::MemoryImage> disabled_image;
  Kiln::MemoryImage* current = nullptr;
  std::shared_ptr<Kiln::Font> font;
  std::shared_ptr<Kiln::Font> active_font;
  std::shared_ptr<Kiln::Font> selected_font;
  std::shared_ptr<Kiln::Font> disabled_font;
  Kiln::Color normal_color{0, 0, 0, 255};
  Kiln::Color active_color{0, 0, 0, 255};
  Kiln::Color selected_color{255, 255, 255, 255};
  Kiln::Color disabled_color{0, 0, 0, 255};
  float on_select_scale = 0.95f;
  std::wstring label;
};

StringPushButton::StringPushButton(Control* parent)
    : BasicButton(parent, "", lang_property_manager_id), label_(std::make_unique<Label>()) {
  use_hand_cursor();
}

StringPushButton::StringPushButton(Control* parent, const std::string& path)
    : BasicButton(parent, path, lang_property_manager_id), label_(std::make_unique<Label>()) {
  use_hand_cursor();
  Skin& main = button_main_skin();
  read_look(path, false);
  label_->label = main.text(path);
  render();
}

StringPushButton::StringPushButton(Control* parent, const std::string& path,
                                   const std::string& style_path)
    : BasicButton(parent, path, lang_property_manager_id), label_(std::make_unique<Label>()) {
  use_hand_cursor();
  Skin& main = button_main_skin();
  set_position(main.position(path));
  read_look(style_path, true);
  set_label(main.text(path + "/@label"));
}

StringPushButton::StringPushButton(Control* parent, const std::string& path,
                                   const std::string& style_path, const std::string& label_path)
    : StringPushButton(parent, path, style_path) {
  set_label(button_main_skin().text(label_path + "/@label"));
}

StringPushButton::~StringPushButton() = default;

// The fonts, colours and scale of a look; through the setters each one
// renders the label again.
void StringPushButton::read_look(const std::string& path, bool through_setters) {
  Skin& main = button_main_skin();
  std::shared_ptr<Kiln::Font> font = main.font(path + "/font");
  std::shared_ptr<Kiln::Font> active_font = main.find_font(path + "/active_font");
  std::shared_ptr<Kiln::Font> disabled_font = main.find_font(path + "/disabled_font");
  const Kiln::Color normal = main.color(path + "/normal");
  const Kiln::Color active = main.color(path + "/active");
  const Kiln::Color disabled = main.color(path + "/disabled");
  const bool has_scale = main.value_exist(path, "on_select_scale");
  const float scale = has_scale ? main.float_variator(path, "on_select_scale") : 0.0f;
  if (through_setters) {
    set_font(std::move(font));
    set_active_font(std::move(active_font));
    set_disabled_font(std::move(disabled_font));
    set_normal_color(normal);
    set_active_color(active);
    set_disabled_color(disabled);
    if (has_scale) set_on_select_scale(scale);
    return;
  }
  label_->font = std::move(font);
  label_->active_font = std::move(active_font);
  label_->disabled_font = std::move(disabled_font);
  label_->normal_color = normal;
  label_->active_color = active;
  label_->disabled_color = disabled;
  if (has_scale) label_->on_select_scale = scale;
}

void StringPushButton::set_font(std::shared_ptr<Kiln::Font> font) {
  label_->font = std::move(font);
  render();
}

void StringPushButton::set_active_font(std::shared_ptr<Kiln::Font> font) {
  label_->active_font = std::move(font);
  render();
}

void StringPushButton::set_selected_font(std::shared_ptr<Kiln::Font> font) {
  label_->selected_font = std::move(font);
  render();
}

void StringPushButton::set_disabled_font(std::shared_ptr<Kiln::Font> font) {
  label_->disabled_font = std::move(font);
  render();
}

void StringPushButton::set_normal_color(const Kiln::Color& color) {
  label_->normal_color = color;
  render();
}

void StringPushButton::set_active_color(const Kiln::Color& color) {
  label_->active_color = color;
  render();
}

void StringPushButton::set_selected_color(const Kiln::Color& color) {
  label_->selected_color = color;
  render();
}

void StringPushButton::set_disabled_color(const Kiln::Color& color) {
  label_->disabled_color = color;
  render();
}

void StringPushButton::set_on_select_scale(float scale) {
  label_->on_select_scale = scale;
  render();
}

void StringPushButton::set_label(const std::wstring& label) {
  label_->label = label;
  render();
}

const std::wstring& StringPushButton::label() const { return label_->label; }

float StringPushButton::on_select_scale() const { return label_->on_select_scale; }

Kiln::MemoryImage* StringPushButton::normal_image() const { return label_->normal_image.get(); }

Kiln::MemoryImage* StringPushButton::active_image() const { return label_->active_image.get(); }

Kiln::MemoryImage* StringPushButton::selected_image() const { return label_->selected_image.get(); }

Kiln::MemoryImage* StringPushButton::disabled_image() const { return label_->disabled_image.get(); }

Kiln::MemoryImage* StringPushButton::current_image() const { return label_->current; }

void StringPushButton::render() {
  Label& d = *label_;
  if (!d.font) return;
  Kiln::Font& font = *d.font;
  const int w = font.StringWidth(d.label);
  const int h = font.GetHeight();
  d.normal_image = rendered(font, d.label, d.normal_color, w, h);
  d.active_image = rendered(d.active_font ? *d.active_font : font, d.label, d.active_color, w, h);
  d.disabled_image =
      rendered(d.disabled_font ? *d.disabled_font : font, d.label, d.disabled_color, w, h);

  std::unique_ptr<Kiln::MemoryImage> unscaled;
  if (d.selected_font) {
    unscaled = rendered(*d.selected_font, d.label, d.selected_color, w, h);
  } else {
    unscaled = blank(w, h);
    Kiln::ImageGraphics g(unscaled.get());
    g.DrawImage(d.active_image.get(), 0, 0);
  }
  d.selected_image = blank(w, h);
  {
    Kiln::ImageGraphics g(d.selected_image.get());
    g.SetDrawMode(replace_draw_mode);
    Kiln::AffineTransform scale;
    scale.Scale(d.on_select_scale, d.on_select_scale);
    g.DrawImageTransformF(unscaled.get(), scale, static_cast<float>(w) / 2.0f,
                          static_cast<float>(h) / 2.0f);
  }

  set_dimensions({d.normal_image->GetWidth(), d.normal_image->GetHeight()});
  d.current = d.normal_image.get();
  invalidate();
}

bool StringPushButton::editable() { return true; }

void StringPushButton::on_draw(Kiln::Graphics* g) {
  Kiln::MemoryImage* image = state() == State::disabled && label_->disabled_image
                                 ? label_->disabled_image.get()
                                 : label_->current;
  if (image) g->DrawImage(image, 0, 0);
}

void StringPushButton::show(Kiln::MemoryImage* image) {
  label_->current = image;
  invalidate();
}

void StringPushButton::on_selected() {
  BasicButton::on_selected();
  show(label_->selected_image.get());
}

void StringPushButton::on_deselected() {
  BasicButton::on_deselected();
  show(active() ? label_->active_image.get() : label_->normal_image.get());
}

void StringPushButton::on_activated() {
  BasicButton::on_activated();
  show(selected() ? label_->selected_image.get() : label_->active_image.get());
}

void StringPushButton::on_deactivated() {
  BasicButton::on_deactivated();
  show(label_->normal_image.get());
}

}  // namespace talvo::kiln
