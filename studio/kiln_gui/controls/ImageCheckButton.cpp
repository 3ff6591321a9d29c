#include "studio/kiln_gui/controls/ImageCheckButton.h"

#include "framework/core/app/Graphics.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/KilnPropertyManager.h"

namespace talvo::kiln {

struct ImageCheckButton::Record {
  std::shared_ptr<Kiln::Image> normal;
  std::shared_ptr<Kiln::Image> active;
  std::shared_ptr<Kiln::Image> selected;
  std::shared_ptr<Kiln::Image> disabled;
  std::shared_ptr<Kiln::Image> checked_normal;
  std::shared_ptr<Kiln::Image> checked_active;
  std::shared_ptr<Kiln::Image> checked_selected;
  std::shared_ptr<Kiln::Image> checked_disabled;
  std::shared_ptr<Kiln::Image> current;
  bool checked = false;
  std::function<void(bool)> check_changed;
};

ImageCheckButton::ImageCheckButton(Control* parent, const std::string& path)
    : BasicButton(parent, path, lang_property_manager_id), record_(std::make_unique<Record>()) {
  if (Skin* main = skin()) {
    Record& r = *record_;
    r.normal = main->find_image(path + "/normal");
    r.active = main->find_image(path + "/active");
    r.selected = main->find_image(path + "/selected");
    r.disabled = main->find_image(path + "/disabled");
    r.checked_normal = main->find_image(path + "/checked-normal");
    r.checked_active = main->find_image(path + "/checked-active");
    r.checked_selected = main->find_image(path + "/checked-selected");
    r.checked_disabled = main->find_image(path + "/checked-disabled");
    r.current = r.normal;
  }
}

ImageCheckButton::~ImageCheckButton() = default;

void ImageCheckButton::set_normal_image(std::shared_ptr<Kiln::Image> image) {
  if (!record_->current) record_->current = image;
  record_->normal = std::move(image);
}

void ImageCheckButton::set_active_image(std::shared_ptr<Kiln::Image> image) {
  record_->active = std::move(image);
}

void ImageCheckButton::set_selected_image(std::shared_ptr<Kiln::Image> image) {
  record_->selected = std::move(image);
}

void ImageCheckButton::set_disabled_image(std::shared_ptr<Kiln::Image> image) {
  record_->disabled = std::move(image);
}

void ImageCheckButton::set_checked_normal_image(std::shared_ptr<Kiln::Image> image) {
  record_->checked_normal = std::move(image);
}

void ImageCheckButton::set_checked_active_image(std::shared_ptr<Kiln::Image> image) {
  record_->checked_active = std::move(image);
}

void ImageCheckButton::set_checked_selected_image(std::shared_ptr<Kiln::Image> image) {
  record_->checked_selected = std::move(image);
}

void ImageCheckButton::set_checked_disabled_image(std::shared_ptr<Kiln::Image> image) {
  record_->checked_disabled = std::move(image);
}

const std::shared_ptr<Kiln::Image>& ImageCheckButton::current_image() const {
  return record_->current;
}

bool ImageCheckButton::checked() const { return record_->checked; }

void ImageCheckButton::set_checked(bool checked) {
  Record& r = *record_;
  if (checked == r.checked) return;
  r.checked = checked;
  if (checked)
    show(active() ? r.checked_active : r.checked_normal);
  else
    show(active() ? r.active : r.normal);
  if (r.check_changed) r.check_changed(checked);
}

void ImageCheckButton::set_check_callback(std::function<void(bool)> callback) {
  record_->check_changed = std::move(callback);
}

bool ImageCheckButton::editable() { return true; }

void ImageCheckButton::on_draw(Kiln::Graphics* g) {
  const Record& r = *record_;
  const std::shared_ptr<Kiln::Image>& disabled_look = r.checked ? r.checked_disabled : r.disabled;
  Kiln::Image* image =
      state() == State::disabled && disabled_look ? disabled_look.get() : r.current.get();
  if (image) g->DrawImage(image, 0, 0);
}

void ImageCheckButton::show(const std::shared_ptr<Kiln::Image>& image) {
  record_->current = image;
  invalidate();
}

void ImageCheckButton::on_selected() {
  BasicButton::on_selected();
  show(record_->checked ? record_->checked_selected : record_->selected);
}

void ImageCheckButton::on_deselected() {
  BasicButton::on_deselected();
  Record& r = *record_;
  if (!active()) {
    show(r.checked ? r.checked_normal : r.normal);
    return;
  }
  r.checked = !r.checked;
  show(r.checked ? r.checked_active : r.active);
  if (r.check_changed) r.check_changed(r.checked);
}

void ImageCheckButton::on_activated() {
  BasicButton::on_activated();
  const Record& r = *record_;
  if (r.checked)
    show(selected() ? r.checked_selected : r.checked_active);
  else
    show(selected() ? r.selected : r.active);
}

void ImageCheckButton::on_deactivated() {
  BasicButton::on_deactivated();
  show(record_->checked ? record_->checked_normal : record_->normal);
}

}  // namespace talvo::kiln
