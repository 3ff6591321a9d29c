/*
 * Paints a rectangle with one raw pixel value: the first row is built pixel by pixel and then
 * serves as the source for every row below it.
 */
#include "raster/Fill.h"

#include <cstddef>
#include <cstring>

namespace talvo::g {

template <int N>
void fill_rect(Image& image, const Rect& rect, std::uint32_t colour) {
  Image::Lock lock(image, &rect, lock_read_write);
  const std::int32_t w = rect.width();
  const std::int32_t h = rect.height();
  // A negative width has to stop here: as std::size_t it would turn into a huge row length.
  if (!lock.pixels || w <= 0 || h <= 0) return;
  const std::size_t row_bytes = std::size_t(w) * N;
  std::uint8_t* first = lock.pixels;
  // The first row pixel by pixel, the others as copies of it.
  if constexpr (N == 4) {
    for (std::int32_t x = 0; x < w; ++x) std::memcpy(first + std::size_t(x) * 4, &colour, 4);
  } else if constexpr (N == 2) {
    const std::uint16_t c = std::uint16_t(colour);
    for (std::int32_t x = 0; x < w; ++x) std::memcpy(first + std::size_t(x) * 2, &c, 2);
  } else {
    // Low byte first: 0x112233 is stored as 33 22 11.
    const std::uint8_t b0 = std::uint8_t(colour), b1 = std::uint8_t(colour >> 8),
                       b2 = std::uint8_t(colour >> 16);
    for (std::int32_t x = 0; x < w; ++x) {
      std::uint8_t* p = first + std::size_t(x) * 3;
      p[0] = b0, p[1] = b1, p[2] = b2;
    }
  }
  for (std::int32_t y = 1; y < h; ++y) {
    // Only row_bytes are copied, not the whole pitch, so pixels beside the rectangle keep their
    // values.
    std::memcpy(first + std::ptrdiff_t(y) * lock.pitch, first, row_bytes);
  }
}

template void fill_rect<2>(Image&, const Rect&, std::uint32_t);
template void fill_rect<3>(Image&, const Rect&, std::uint32_t);
template void fill_rect<4>(Image&, const Rect&, std::uint32_t);

}  // namespace talvo::g
