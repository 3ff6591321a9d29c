/*
 * Copies a framework image into one vector, in a single block when the pixels lie in an unlinked
 * memory image and pixel by pixel otherwise.
 */
#include "studio/kiln/ImagePixels.h"

#include <algorithm>

#include "framework/graphics/MemoryImage.h"

namespace talvo::kiln {

std::vector<std::uint32_t> image_pixels(Kiln::Image& image) {
  const int width = image.GetWidth();
  const int height = image.GetHeight();
  if (width <= 0 || height <= 0) return {};
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::vector<std::uint32_t> pixels(count);
  auto* memory = dynamic_cast<Kiln::MemoryImage*>(&image);
  if (memory && !memory->IsLinked()) {
    const std::uint32_t* bits = memory->GetBits();
    std::copy(bits, bits + count, pixels.begin());
    return pixels;
  }
  // Row y starts at y * width, so in a 4-wide image pixel (1, 2) goes to index 9.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[static_cast<std::size_t>(y) * width + x] = image.ReadPixel(x, y).ToInt();
  return pixels;
}

}  // namespace talvo::kiln
