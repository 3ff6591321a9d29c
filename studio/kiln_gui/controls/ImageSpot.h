#pragma once

// A spot that draws one image in its rectangle: at the top-left corner or
// centred, optionally tinted, scaled about the image's centre or mirrored.
// Unscaled, only the part of the image that fits the spot from its
// top-left corner is drawn.

#include <memory>

#include "framework/core/types/Color.h"
#include "framework/core/types/IntRect.h"
#include "studio/kiln_gui/controls/BasicSpot.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {

class ImageSpot : public BasicSpot {
 public:
  ImageSpot();
  ~ImageSpot() override;

  void set_image(std::shared_ptr<Kiln::Image> image);
  const std::shared_ptr<Kiln::Image>& image() const;
  // (0, 0) without an image.
  math::Dimensions2<int> image_size() const;
  // White draws the image as it is.
  void set_color(const Kiln::Color& color);
  const Kiln::Color& color() const;
  void set_scale(float scale);
  float scale() const;
  void set_centered(bool centered);
  bool centered() const;
  void set_mirror(bool mirror);
  bool mirror() const;
  // A frame rectangle kept for the owner; drawing does not use it.
  void set_frame(int x, int y, int width, int height);
  void clear_frame();
  // The frame when set, else the whole image.
  Kiln::IntRect frame() const;

  void on_draw(Kiln::Graphics* g) override;
  void on_dimensions_changed() override;

 private:
  struct Impl;

  std::unique_ptr<Impl> impl_;
};

}  // namespace talvo::kiln
