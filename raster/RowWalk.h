#pragma once

// Row loops of the two-image routines: lock both images once, then hand each
// row pair to an inlined row function.

#include <cstddef>
#include <cstdint>

#include "raster/Image.h"

namespace talvo::g {

// Locks destination over (x, y, x + w, y + h) for reading and writing, then
// source over source_rect read-only (w and h: the source rectangle's size),
// and calls row(destination_row, source_row, w) for each of the h rows from
// the top. With w or h below 1, or a lock without pixels, no row is visited,
// but the locks are still taken. The source lock is released first; a failing
// source lock releases the destination's.
template <class RowFn>
void walk_rows(Image& destination, std::int32_t x, std::int32_t y, Image& source,
               const Rect& source_rect, RowFn&& row) {
  const std::int32_t w = source_rect.width();
  const std::int32_t h = source_rect.height();
  // Wrapping sums: the caller keeps the area inside the destination.
  const Rect area{x, y, std::int32_t(std::uint32_t(x) + std::uint32_t(w)),
                  std::int32_t(std::uint32_t(y) + std::uint32_t(h))};
  Image::Lock dst(destination, &area, lock_read_write);
  Image::Lock src(source, &source_rect, lock_read);
  if (w <= 0 || h <= 0 || !dst.pixels || !src.pixels) return;
  for (std::int32_t i = 0; i < h; ++i) {
    row(dst.pixels + std::ptrdiff_t(i) * dst.pitch,
        static_cast<const std::uint8_t*>(src.pixels) + std::ptrdiff_t(i) * src.pitch, w);
  }
}

}  // namespace talvo::g
