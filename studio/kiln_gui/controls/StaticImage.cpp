#include "studio/kiln_gui/controls/StaticImage.h"

#include "framework/graphics/Image.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyManager.h"
#include "studio/kiln_gui/controls/ImageSpot.h"

namespace talvo::kiln {

struct StaticImage::Impl {
  explicit Impl(StaticImage* owner, std::string name) : owner(owner), image_name(std::move(name)) {}

  StaticImage* owner;
  std::string image_name;
  ImageSpot spot;
};

StaticImage::StaticImage()
    : BasicStatic("", lang_property_manager_id), impl_(std::make_unique<Impl>(this, "")) {
  reload();
}

StaticImage::StaticImage(Control* parent)
    : BasicStatic(parent, "", lang_property_manager_id), impl_(std::make_unique<Impl>(this, "")) {
  reload();
}

StaticImage::StaticImage(const std::string& path, const std::string& manager_id)
    : BasicStatic(path, manager_id), impl_(std::make_unique<Impl>(this, path)) {
  reload();
}

StaticImage::StaticImage(Control* parent, const std::string& path, const std::string& manager_id)
    : BasicStatic(parent, path, manager_id), impl_(std::make_unique<Impl>(this, path)) {
  reload();
}

StaticImage::~StaticImage() = default;

void StaticImage::reload() {
  if (impl_->image_name.empty()) return;
  std::shared_ptr<Kiln::Image> image;
  if (Skin* main = skin()) {
    image = main->image_by_path(impl_->image_name);
    if (!image) image = main->find_image(impl_->image_name);
  }
  impl_->spot.set_image(std::move(image));
  fit_spot();
}

void StaticImage::set_image(std::shared_ptr<Kiln::Image> image) {
  Kiln::Image* shown = image.get();
  impl_->spot.set_image(std::move(image));
  if (shown) set_dimensions({shown->GetWidth(), shown->GetHeight()});
}

void StaticImage::set_image_name(const std::string& name) {
  if (name == impl_->image_name) return;
  impl_->image_name = name;
  reload();
}

const std::string& StaticImage::image_name() const { return impl_->image_name; }

math::Dimensions2<int> StaticImage::image_size() const { return impl_->spot.image_size(); }

void StaticImage::set_scale(float scale) { impl_->spot.set_scale(scale); }

float StaticImage::scale() const { return impl_->spot.scale(); }

void StaticImage::set_mirror(bool mirror) { impl_->spot.set_mirror(mirror); }

bool StaticImage::mirror() const { return impl_->spot.mirror(); }

void StaticImage::fit_spot() { impl_->spot.set_dimensions(dimensions()); }

ImageSpot& StaticImage::image_spot() { return impl_->spot; }

bool StaticImage::editable() { return true; }

void StaticImage::on_draw(Kiln::Graphics* g) {
  BasicStatic::on_draw(g);
  impl_->spot.draw(g);
}

void StaticImage::on_dimensions_changed() {
  BasicStatic::on_dimensions_changed();
  if (impl_) fit_spot();
}

}  // namespace talvo::kiln
