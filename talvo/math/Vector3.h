#pragma once

// Three-component vectors.

#include <cmath>

namespace talvo::math {

template <class T>
struct Vector3 {
  T x{};
  T y{};
  T z{};

  constexpr Vector3() = default;
  constexpr Vector3(T x, T y, T z) : x(x), y(y), z(z) {}

  T length() const { return static_cast<T>(std::sqrt(x * x + y * y + z * z)); }

  // Divides every component by the length.
  void normalize() {
    const T len = length();
    x /= len;
    y /= len;
    z /= len;
  }

  friend constexpr bool operator==(const Vector3&, const Vector3&) = default;
  friend constexpr Vector3 operator-(const Vector3& a, const Vector3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
  }
};

template <class T>
constexpr Vector3<T> cross(const Vector3<T>& a, const Vector3<T>& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

template <class T>
constexpr T dot(const Vector3<T>& a, const Vector3<T>& b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A unit vector perpendicular to v: v x (0, 0, 1) normalised when x or y is
// not 0, v x (1, 0, 0) normalised when only z is, the zero vector for the
// zero vector.
template <class T>
void perpendicular(Vector3<T>& out, const Vector3<T>& v) {
  if (v.x != T(0) || v.y != T(0)) {
    out = cross(v, Vector3<T>(0, 0, 1));
  } else if (v.z != T(0)) {
    out = cross(v, Vector3<T>(1, 0, 0));
  } else {
    out = Vector3<T>();
    return;
  }
  out.normalize();
}

}  // namespace talvo::math
