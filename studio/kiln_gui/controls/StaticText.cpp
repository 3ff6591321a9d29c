#include "studio/kiln_gui/controls/StaticText.h"

#include <cmath>

#include "framework/graphics/Font.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln_gui/controls/TextSpot.h"

namespace talvo::kiln {

struct StaticText::Impl : TextSpot {
  explicit Impl(StaticText* owner) : owner(owner) {}

  bool appearance_on = false;
  int chars_per_time = 0;
  int shown_chars = 0;
  int fading_start = 0;
  float fade_fraction = 0;
  float elapsed = 0;
  float time_appear = 0;
  StaticText* owner;
};

StaticText::StaticText() : BasicStatic(), impl_(std::make_unique<Impl>(this)) {
  impl_->set_position({0, 0});
}

StaticText::StaticText(Control* parent)
    : BasicStatic(parent, "", lang_property_manager_id), impl_(std::make_unique<Impl>(this)) {
  impl_->set_position({0, 0});
}

StaticText::StaticText(Control* parent, const std::string& path)
    : BasicStatic(parent, path, lang_property_manager_id), impl_(std::make_unique<Impl>(this)) {
  impl_->set_position({0, 0});
  // The property files may have sized the control before the spot existed.
  impl_->set_dimensions(dimensions());
  if (!path.empty()) load_from_skin(path);
}

StaticText::StaticText(const std::string& path) : StaticText(nullptr, path) {}

StaticText::~StaticText() = default;

void StaticText::load_from_skin(const std::string& path) {
  Skin* main = skin();
  if (!main) return;
  const math::Dimensions2<int> size = main->dimensions(path);
  impl_->set_dimensions(size);
  set_dimensions(size);
  impl_->set_text(main->text(path));
  try {
    const std::string font_path = path + "/font";
    std::shared_ptr<Kiln::Font> font = main->font_by_id(font_path);
    if (!font) font = main->find_font(font_path);
    if (font) impl_->set_font(std::move(font));
  } catch (const std::exception&) {
    // A font that cannot be resolved leaves the text without one.
  }
  impl_->set_color(main->color(path));
}

void StaticText::set_text(const std::wstring& text) {
  impl_->set_text(text);
  if (impl_->appearance_on) restart_appearance();
}

const std::wstring& StaticText::text() const { return impl_->text(); }

void StaticText::set_font(std::shared_ptr<Kiln::Font> font) { impl_->set_font(std::move(font)); }

void StaticText::set_color(const Kiln::Color& color) { impl_->set_color(color); }

TextSpot& StaticText::text_spot() { return *impl_; }

void StaticText::fit_to_text() {
  impl_->set_dimensions(dimensions());
  impl_->fit_to_text();
  set_dimensions(impl_->dimensions());
}

void StaticText::set_appearance(int chars_per_time, float time_appear) {
  Impl& d = *impl_;
  d.appearance_on = time_appear > 0;
  d.chars_per_time = chars_per_time;
  d.time_appear = time_appear;
  if (d.appearance_on) restart_appearance();
}

void StaticText::restart_appearance() {
  Impl& d = *impl_;
  d.elapsed = 0;
  d.fade_fraction = 0;
  d.shown_chars = 0;
  d.fading_start = d.chars_per_time;
  d.set_fading_chars(d.chars_per_time, 0);
  d.set_visible_chars(0);
}

void StaticText::update_appearance(float seconds) {
  Impl& d = *impl_;
  if (!d.appearance_on) return;
  const int length = static_cast<int>(d.text().size());
  d.elapsed += seconds;
  while (d.time_appear < d.elapsed) {
    // Once nothing more can show, the periods left only keep the time.
    if (d.chars_per_time <= 0 || d.shown_chars >= length) {
      d.elapsed = std::fmod(d.elapsed, d.time_appear);
      break;
    }
    d.elapsed -= d.time_appear;
    d.shown_chars += d.chars_per_time;
  }
  d.fade_fraction = d.elapsed / d.time_appear;
  d.set_visible_chars(d.shown_chars);
  d.set_fading_chars(d.fading_start, d.fade_fraction);
}

bool StaticText::appearance_on() const { return impl_->appearance_on; }

bool StaticText::appearance_finished() const {
  return impl_->shown_chars >= static_cast<int>(impl_->text().size());
}

void StaticText::show_whole_text() {
  impl_->shown_chars = static_cast<int>(impl_->text().size());
  impl_->set_visible_chars(impl_->shown_chars);
}

void StaticText::on_draw(Kiln::Graphics* g) { impl_->draw(g); }

void StaticText::correct_dimensions(math::Dimensions2<int>& dimensions) {
  if (impl_) impl_->set_dimensions(dimensions);
}

}  // namespace talvo::kiln
