#pragma once

// Raster rectangles and points: right and bottom are excluded.

#include <cstdint>

namespace talvo::g {

struct Rect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  constexpr std::int32_t width() const noexcept { return right - left; }
  constexpr std::int32_t height() const noexcept { return bottom - top; }
  // Width or height below 1.
  constexpr bool empty() const noexcept { return right <= left || bottom <= top; }
  friend constexpr bool operator==(const Rect&, const Rect&) noexcept = default;
};

struct Point {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend constexpr bool operator==(const Point&, const Point&) noexcept = default;
};

}  // namespace talvo::g
