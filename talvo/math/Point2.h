/*
 * Adds, subtracts and compares points component by component; both components start at zero.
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

  constexpr Point2& operator+=(const Point2& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  // The first operand comes by value, so += changes a copy.
  friend constexpr Point2 operator+(Point2 a, const Point2& b) { return a += b; }
  friend constexpr Point2 operator-(const Point2& a, const Point2& b) {
    return {a.x - b.x, a.y - b.y};
  }
  friend constexpr bool operator==(const Point2&, const Point2&) = default;
};

}  // namespace talvo::math
