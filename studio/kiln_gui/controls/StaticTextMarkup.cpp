#include "studio/kiln_gui/controls/StaticTextMarkup.h"

#include <stdexcept>

#include "studio/kiln/gui/Skin.h"

namespace talvo::kiln {

class StaticTextMarkup::Impl : public TextMarkup {
 public:
  Impl(StaticTextMarkup* control, std::shared_ptr<FontLoader> font_loader,
       std::shared_ptr<ImageLoader> image_loader, std::string manager_id)
      : owner(control), property_manager_id(std::move(manager_id)) {
    set_position({0, 0});
    set_font_loader(std::move(font_loader));
    set_image_loader(std::move(image_loader));
  }

  StaticTextMarkup* owner;
  int rect_alignment_hor = 0;
  int rect_alignment_ver = 0;
  std::string property_manager_id;
};

StaticTextMarkup::StaticTextMarkup()
    : impl_(std::make_unique<Impl>(this, nullptr, nullptr, lang_property_manager_id)) {}

StaticTextMarkup::StaticTextMarkup(Control* parent)
    : BasicStatic(parent, std::string(), lang_property_manager_id),
      impl_(std::make_unique<Impl>(this, nullptr, nullptr, lang_property_manager_id)) {}

StaticTextMarkup::StaticTextMarkup(Control* parent, const std::string& path,
                                   std::shared_ptr<TextMarkup::FontLoader> font_loader,
                                   std::shared_ptr<TextMarkup::ImageLoader> image_loader,
                                   const std::string& manager_id)
    : BasicStatic(parent, path, manager_id),
      impl_(std::make_unique<Impl>(this, std::move(font_loader), std::move(image_loader),
                                   manager_id)) {
  load_from_skin(path);
  update_layout();
}

StaticTextMarkup::StaticTextMarkup(const std::string& path,
                                   std::shared_ptr<TextMarkup::FontLoader> font_loader,
                                   std::shared_ptr<TextMarkup::ImageLoader> image_loader,
                                   const std::string& manager_id)
    : BasicStatic(path, manager_id),
      impl_(std::make_unique<Impl>(this, std::move(font_loader), std::move(image_loader),
                                   manager_id)) {
  load_from_skin(path);
  update_layout();
}

StaticTextMarkup::~StaticTextMarkup() = default;

void StaticTextMarkup::load_from_skin(const std::string& path) {
  if (path.empty()) return;
  Skin* s = skin();
  if (!s) throw std::logic_error("StaticTextMarkup: no main skin for \"" + path + "\"");
  set_dimensions(s->dimensions(path));
}

void StaticTextMarkup::set_text(const std::wstring& text) {
  impl_->set_text(text);
  update_layout();
}

void StaticTextMarkup::set_font(std::shared_ptr<Kiln::Font> font) {
  impl_->set_font(std::move(font));
  update_layout();
}

void StaticTextMarkup::set_color(const Kiln::Color& color) { impl_->set_color(color); }

void StaticTextMarkup::set_rect_alignment_hor(int alignment) {
  impl_->rect_alignment_hor = alignment;
  update_layout();
}

void StaticTextMarkup::set_rect_alignment_ver(int alignment) {
  impl_->rect_alignment_ver = alignment;
  update_layout();
}

int StaticTextMarkup::rect_alignment_hor() const { return impl_->rect_alignment_hor; }
int StaticTextMarkup::rect_alignment_ver() const { return impl_->rect_alignment_ver; }
const std::wstring& StaticTextMarkup::text() const { return impl_->text(); }
TextMarkup& StaticTextMarkup::markup() { return *impl_; }

void StaticTextMarkup::fit_to_text() { set_dimensions(impl_->dimensions()); }

void StaticTextMarkup::update_layout() {
  const math::Dimensions2<int> box = dimensions();
  const math::Dimensions2<int> text = impl_->dimensions();
  auto place = [](int alignment, int room, int used) {
    if (alignment == 1) return (room - used) / 2;
    if (alignment == 2) return room - used;
    return 0;
  };
  impl_->set_position({place(impl_->rect_alignment_hor, box.width, text.width),
                       place(impl_->rect_alignment_ver, box.height, text.height)});
}

void StaticTextMarkup::on_draw(Kiln::Graphics* g) { impl_->draw(g); }

bool StaticTextMarkup::editable() { return true; }

}  // namespace talvo::kiln
