/*
 * Keeps an image locked for as long as a reader lives and hands out its pixels as ARGB words, with
 * helpers that pack a colour into such a word and bound a number to int.
 */
#include "studio/a3d/ImagePixels.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/graphics/MemoryImage.h"

namespace talvo::kiln {

PixelReader::PixelReader(Kiln::Image* image)
    : image_(image),
      lock_(image, Kiln::IntRect(0, 0, image->GetWidth(), image->GetHeight()), 1),
      width_(image->GetWidth()),
      height_(image->GetHeight()) {}

std::uint32_t PixelReader::at(int x, int y) const {
  if (lock_.mBits) {
    // mPitch is used in bytes, so the row is found through a byte pointer first; this path has no
    // range check.
    const auto* row = reinterpret_cast<const std::uint8_t*>(lock_.mBits) +
                      static_cast<std::ptrdiff_t>(y) * lock_.mPitch;
    return reinterpret_cast<const std::uint32_t*>(row)[x];
  }
  if (auto* memory = dynamic_cast<Kiln::MemoryImage*>(image_))
    return memory->ReadPixelClamped(x, y).ToInt();
  return image_->ReadPixel(x, y).ToInt();
}

std::uint32_t PixelReader::alpha(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return at(x, y) >> 24;
}

std::uint32_t pack_color(const Kiln::Color& c) {
  // Unclamped, a blue of 300 would spill into green; here it packs as 255.
  const auto channel = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
  return channel(c.mAlpha) << 24 | channel(c.mRed) << 16 | channel(c.mGreen) << 8 |
         channel(c.mBlue);
}

int saturate_int(double v) {
  // NaN would pass both comparisons below and reach an undefined cast.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace talvo::kiln
