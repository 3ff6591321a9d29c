#pragma once

// Value types of the animation keys: rotations as quaternions (w last) and
// colours as four floats.

#include <cmath>

#include "talvo/math/Vector3.h"

namespace talvo::math {

template <class T>
struct Quaternion {
  T x{};
  T y{};
  T z{};
  T w{1};

  constexpr Quaternion() = default;
  constexpr Quaternion(T x, T y, T z, T w) : x(x), y(y), z(z), w(w) {}

  T length() const { return static_cast<T>(std::sqrt(x * x + y * y + z * z + w * w)); }

  friend constexpr bool operator==(const Quaternion&, const Quaternion&) = default;
};

}  // namespace talvo::math

namespace talvo::kiln::a3d {

struct RgbaF {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 0;

  friend constexpr bool operator==(const RgbaF&, const RgbaF&) = default;
};

}  // namespace talvo::kiln::a3d
