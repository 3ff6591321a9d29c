/*
 * Holds an x and y offset, zero for number types until set, with memberwise equality.
 */
#pragma once

// Two-component offsets.

namespace talvo::math {

template <class T>
struct Vector2 {
  T x{};
  T y{};

  constexpr Vector2() = default;
  constexpr Vector2(T x, T y) : x(x), y(y) {}

  friend constexpr bool operator==(const Vector2&, const Vector2&) = default;
};

}  // namespace talvo::math
