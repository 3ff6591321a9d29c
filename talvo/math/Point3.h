/*
 * Holds three coordinates that start at zero and compare equal when all three match.
 */
#pragma once

// Three-component points.

namespace talvo::math {

template <class T>
struct Point3 {
  T x{};
  T y{};
  T z{};

  constexpr Point3() = default;
  constexpr Point3(T x, T y, T z) : x(x), y(y), z(z) {}

  friend constexpr bool operator==(const Point3&, const Point3&) = default;
};

}  // namespace talvo::math
