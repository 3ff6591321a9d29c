/*
 * Keeps an image and its drawing options behind impl_ and draws it at the spot's rectangle. The
 * setters only store values; on_draw() reads them, works out the position, applies a tint through
 * the state of the graphics and then takes one of two paths. At scale 1 it copies no more of the
 * image than the spot's size, while at another scale the whole image goes into a computed
 * rectangle.
 */
#include "studio/kiln_gui/controls/ImageSpot.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"

namespace talvo::kiln {

namespace {

const Kiln::Color image_untinted{255, 255, 255, 255};

// Adds one half and truncates toward zero, held to the range of int (a
// scale may come from a property file).
int rounded(float value) {
  // Works in double because it holds both limits of int exactly, and clamps before the cast
  // because converting an out-of-range value is undefined. 2.5 gives 3, while -50 gives -49, as
  // -49.5 loses its fraction.
  const double v = static_cast<double>(value) + 0.5;
  // Only NaN differs from itself, and the clamp could not bring it into range.
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

}  // namespace

struct ImageSpot::Impl {
  std::shared_ptr<Kiln::Image> image;
  Kiln::IntRect frame;
  bool use_frame = false;
  bool centered = false;
  Kiln::Color color = image_untinted;
  float scale = 1.0f;
  bool mirror = false;
};

ImageSpot::ImageSpot() : impl_(std::make_unique<Impl>()) {}

ImageSpot::~ImageSpot() = default;

void ImageSpot::set_image(std::shared_ptr<Kiln::Image> image) { impl_->image = std::move(image); }

const std::shared_ptr<Kiln::Image>& ImageSpot::image() const { return impl_->image; }

math::Dimensions2<int> ImageSpot::image_size() const {
  if (!impl_->image) return {};
  return {impl_->image->GetWidth(), impl_->image->GetHeight()};
}

void ImageSpot::set_color(const Kiln::Color& color) { impl_->color = color; }

const Kiln::Color& ImageSpot::color() const { return impl_->color; }

void ImageSpot::set_scale(float scale) { impl_->scale = scale; }

float ImageSpot::scale() const { return impl_->scale; }

void ImageSpot::set_centered(bool centered) { impl_->centered = centered; }

bool ImageSpot::centered() const { return impl_->centered; }

void ImageSpot::set_mirror(bool mirror) { impl_->mirror = mirror; }

bool ImageSpot::mirror() const { return impl_->mirror; }

void ImageSpot::set_frame(int x, int y, int width, int height) {
  impl_->frame = Kiln::IntRect(x, y, width, height);
  impl_->use_frame = true;
}

// Only drops the flag; the stored rectangle stays, but frame() reports the whole image again.
void ImageSpot::clear_frame() { impl_->use_frame = false; }

Kiln::IntRect ImageSpot::frame() const {
  if (impl_->use_frame) return impl_->frame;
  const math::Dimensions2<int> size = image_size();
  return Kiln::IntRect(0, 0, size.width, size.height);
}

void ImageSpot::on_dimensions_changed() {}

void ImageSpot::on_draw(Kiln::Graphics* g) {
  Kiln::Image* image = impl_->image.get();
  if (!image) return;
  // Every context of the program draws into an image; mirroring and
  // stretching need that context's operations.
  Kiln::ImageGraphics* graphics = Kiln::ImageGraphics::Of(g);
  if (!graphics) throw std::logic_error("ImageSpot: the graphics does not draw into an image");

  const int width = image->GetWidth();
  const int height = image->GetHeight();
  const math::Dimensions2<int> size = dimensions();
  int x = rect().left;
  int y = rect().top;
  if (impl_->centered) {
    // An image 40 wide in a spot of 100 moves in by 30; for an image larger than the spot the
    // shift is negative.
    x += (size.width - width) / 2;
    y += (size.height - height) / 2;
  }

  const bool tinted = impl_->color != image_untinted;
  // Both settings are read before a tint changes them and are put back after drawing. An untinted
  // image leaves them alone, so a colour mode already set on the graphics still applies to it.
  const Kiln::Color saved_color = graphics->GetColor();
  const bool saved_colorize = graphics->GetColorizeImages();
  if (tinted) {
    graphics->SetColor(impl_->color);
    graphics->SetColorizeImages(true);
  }
  const float scale = impl_->scale;
  if (scale != 1.0f) {
    // The shift is half the change in size, which keeps the image's centre in place: a width of
    // 100 at scale 0.5 moves in by 25 and is drawn 50 wide.
    const Kiln::IntRect dest(x + rounded((1.0f - scale) * static_cast<float>(width) * 0.5f),
                             y + rounded((1.0f - scale) * static_cast<float>(height) * 0.5f),
                             rounded(static_cast<float>(width) * scale),
                             rounded(static_cast<float>(height) * scale));
    graphics->DrawImageMirrorToRect(image, dest, Kiln::IntRect(0, 0, width, height), impl_->mirror);
  } else {
    const Kiln::IntRect source(0, 0, std::min(size.width, width), std::min(size.height, height));
    graphics->DrawImageMirror(image, x, y, source, impl_->mirror);
  }
  if (tinted) {
    graphics->SetColor(saved_color);
    graphics->SetColorizeImages(saved_colorize);
  }
}

}  // namespace talvo::kiln
