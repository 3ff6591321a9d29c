/*
 * Holds a width and a height that start at zero and compare equal when both match.
 */
#pragma once

// Widths and heights.

namespace talvo::math {

template <class T>
struct Dimensions2 {
  T width{};
  T height{};

  constexpr Dimensions2() = default;
  constexpr Dimensions2(T width, T height) : width(width), height(height) {}

  friend constexpr bool operator==(const Dimensions2&, const Dimensions2&) = default;
};

}  // namespace talvo::math
