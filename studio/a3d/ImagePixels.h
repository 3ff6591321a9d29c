#pragma once

// Read and write access to the 32-bit ARGB pixels of an image: through a
// lock on the whole image, or pixel by pixel (clamped reads) where the
// image keeps no directly addressable pixels.

#include <cstdint>

#include "framework/graphics/Image.h"

namespace talvo::kiln {

class PixelReader {
 public:
  explicit PixelReader(Kiln::Image* image);
  PixelReader(const PixelReader&) = delete;
  PixelReader& operator=(const PixelReader&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  // The pixel at (x, y), which must lie inside the image.
  std::uint32_t at(int x, int y) const;
  // Its alpha; 0 outside the image.
  std::uint32_t alpha(int x, int y) const;

 private:
  Kiln::Image* image_;
  Kiln::Image::Lock lock_;
  int width_;
  int height_;
};

// The pixel of a colour: alpha << 24 | red << 16 | green << 8 | blue, each
// channel held to 0..255.
std::uint32_t pack_color(const Kiln::Color& c);

// A float converted to int with truncation, saturating (NaN gives 0).
int saturate_int(double v);

}  // namespace talvo::kiln
