/*
 * Holds an x and y pair that starts value-initialised and compares member by member.
 */
#pragma once

// Two-component points.

namespace talvo::math {

template <class T>
struct Point2 {
  T x{};
  T y{};

  constexpr Point2() = default;
  constexpr Point2(T x, T y) : x(x), y(y) {}

  friend constexpr bool operator==(const Point2&, const Point2&) = default;
};

}  // namespace talvo::math
