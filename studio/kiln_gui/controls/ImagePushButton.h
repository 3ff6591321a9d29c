#pragma once

// Push buttons that draw one picture per state, stretched to the button,
// and the plain raised button face with a caption in a system font.

#include <memory>
#include <string>

#include "studio/kiln_gui/controls/BasicButton.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {

class ImagePushButton : public BasicButton {
 public:
  // No pictures.
  ImagePushButton();
  // With a path, the main skin's images path + "/normal", "/active",
  // "/selected" and "/disabled" (missing ones stay empty).
  ImagePushButton(Control* parent, const std::string& path, const std::string& manager_id);
  ~ImagePushButton() override;

  // Also becomes the current picture.
  void set_normal_image(std::shared_ptr<Kiln::Image> image);
  // Show at the next state change.
  void set_active_image(std::shared_ptr<Kiln::Image> image);
  void set_selected_image(std::shared_ptr<Kiln::Image> image);
  void set_disabled_image(std::shared_ptr<Kiln::Image> image);
  const std::shared_ptr<Kiln::Image>& normal_image() const;
  const std::shared_ptr<Kiln::Image>& active_image() const;
  const std::shared_ptr<Kiln::Image>& selected_image() const;
  const std::shared_ptr<Kiln::Image>& disabled_image() const;
  const std::shared_ptr<Kiln::Image>& current_image() const;

  bool editable() override;
  // The disabled picture while disabled when there is one, else the
  // current picture, stretched to the button.
  void on_draw(Kiln::Graphics* g) override;
  void on_selected() override;
  void on_deselected() override;
  void on_activated() override;
  void on_deactivated() override;

 private:
  struct Images;

  void show(const std::shared_ptr<Kiln::Image>& image);

  std::unique_ptr<Images> images_;
};

// A raised face in the classic window colours with a centred caption in
// the system font "Courier New" of size 12; pressed, the face sinks and the
// caption moves down and right by a pixel.
class WinPushButton : public ImagePushButton {
 public:
  WinPushButton();
  ~WinPushButton() override;

  // 8-bit text in the ANSI code page.
  void set_caption(const std::string& caption);
  const std::string& caption() const;
  // The caption's width and the font's height, each plus 4.
  math::Dimensions2<int> preferred_size() const;

  void on_draw(Kiln::Graphics* g) override;

 private:
  std::string caption_;
};

}  // namespace talvo::kiln
