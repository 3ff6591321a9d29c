#pragma once

// A control that shows one picture through an image spot of its own size:
// a picture set in code, or the main skin's picture of a name (the "path"
// property at the name, else the image resource of the name).

#include <memory>
#include <string>

#include "studio/kiln_gui/controls/BasicStatic.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {

class ImageSpot;

class StaticImage : public BasicStatic {
 public:
  StaticImage();
  explicit StaticImage(Control* parent);
  // The image name is the path.
  StaticImage(const std::string& path, const std::string& manager_id);
  StaticImage(Control* parent, const std::string& path, const std::string& manager_id);
  ~StaticImage() override;

  // A picture takes its size to the control; none keeps the size.
  void set_image(std::shared_ptr<Kiln::Image> image);
  // A new name loads its picture (without resizing the control).
  void set_image_name(const std::string& name);
  const std::string& image_name() const;
  math::Dimensions2<int> image_size() const;
  void set_scale(float scale);
  float scale() const;
  void set_mirror(bool mirror);
  bool mirror() const;
  // Sizes the spot to the control.
  void fit_spot();
  ImageSpot& image_spot();

  bool editable() override;
  void on_draw(Kiln::Graphics* g) override;
  void on_dimensions_changed() override;

 private:
  struct Impl;

  void reload();

  std::unique_ptr<Impl> impl_;
};

}  // namespace talvo::kiln
