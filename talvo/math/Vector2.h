#pragma once

// Two-component offsets.

#include "talvo/math/Point2.h"

namespace talvo::math {

template <class T>
struct Vector2 {
  T x{};
  T y{};

  constexpr Vector2() = default;
  constexpr Vector2(T x, T y) : x(x), y(y) {}
  // The offset from one point to another.
  constexpr Vector2(const Point2<T>& from, const Point2<T>& to)
      : x(to.x - from.x), y(to.y - from.y) {}

  friend constexpr bool operator==(const Vector2&, const Vector2&) = default;
};

}  // namespace talvo::math
