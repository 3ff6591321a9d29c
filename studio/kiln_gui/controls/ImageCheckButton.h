#pragma once

// A button with a checked flag and two sets of four state pictures, one
// for each value of the flag. Releasing a press over the button flips the
// flag and reports the new value.

#include <functional>
#include <memory>
#include <string>

#include "studio/kiln_gui/controls/BasicButton.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {

class ImageCheckButton : public BasicButton {
 public:
  // The main skin's images path + "/normal", "/active", "/selected",
  // "/disabled", "/checked-normal", "/checked-active", "/checked-selected"
  // and "/checked-disabled" (missing ones stay empty).
  ImageCheckButton(Control* parent, const std::string& path);
  ~ImageCheckButton() override;

  // Also becomes the current picture while there is none.
  void set_normal_image(std::shared_ptr<Kiln::Image> image);
  void set_active_image(std::shared_ptr<Kiln::Image> image);
  void set_selected_image(std::shared_ptr<Kiln::Image> image);
  void set_disabled_image(std::shared_ptr<Kiln::Image> image);
  void set_checked_normal_image(std::shared_ptr<Kiln::Image> image);
  void set_checked_active_image(std::shared_ptr<Kiln::Image> image);
  void set_checked_selected_image(std::shared_ptr<Kiln::Image> image);
  void set_checked_disabled_image(std::shared_ptr<Kiln::Image> image);
  const std::shared_ptr<Kiln::Image>& current_image() const;

  bool checked() const;
  // A change shows the look of the new value and calls the callback.
  void set_checked(bool checked);
  void set_check_callback(std::function<void(bool)> callback);

  bool editable() override;
  // The disabled picture of the checked value while disabled when there is
  // one, else the current picture, unscaled.
  void on_draw(Kiln::Graphics* g) override;
  void on_selected() override;
  // The release: over the button it flips the flag.
  void on_deselected() override;
  void on_activated() override;
  void on_deactivated() override;

 private:
  struct Record;

  void show(const std::shared_ptr<Kiln::Image>& image);

  std::unique_ptr<Record> record_;
};

}  // namespace talvo::kiln
