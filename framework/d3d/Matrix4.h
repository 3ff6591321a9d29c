#pragma once

// The 4 x 4 transform of the framework: sixteen floats row by row, element
// [row][column]. Points are row vectors multiplied on the left, so the
// translation sits in row 3; the layout goes to Direct3D unchanged.

#include <cmath>
#include <cstddef>

#include "talvo/math/Vector3.h"

namespace Kiln {

class Matrix4 {
 public:
  float m[4][4] = {};

  static Matrix4 Identity() {
    Matrix4 r;
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
    return r;
  }

  float& operator()(int row, int column) { return m[row][column]; }
  float operator()(int row, int column) const { return m[row][column]; }

  friend bool operator==(const Matrix4&, const Matrix4&) = default;

  // out = a x b. The product is formed apart, so out may be a or b.
  static void Multiply(Matrix4& out, const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 4; ++col) {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) sum += a.m[row][k] * b.m[k][col];
        r.m[row][col] = sum;
      }
    out = r;
  }

  // this = this x t; t may be this matrix.
  Matrix4& operator*=(const Matrix4& t) {
    Multiply(*this, *this, t);
    return *this;
  }
  Matrix4& PostMultiply(const Matrix4& t) { return *this *= t; }

  // Multiplies on the right by a translation.
  Matrix4& Translate(float x, float y, float z) {
    for (int i = 0; i < 4; ++i) {
      m[i][0] += x * m[i][3];
      m[i][1] += y * m[i][3];
      m[i][2] += z * m[i][3];
    }
    return *this;
  }

  // Multiplies on the right by the diagonal matrix of s.
  Matrix4& Scale(const float (&s)[4]) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) m[i][j] *= s[j];
    return *this;
  }
  Matrix4& Scale(float s0, float s1, float s2, float s3) {
    const float s[4] = {s0, s1, s2, s3};
    return Scale(s);
  }

  // (x, y, z, 1) x t, in place, without a perspective divide.
  static void TransformPoint(talvo::math::Vector3<float>& point, const Matrix4& t) {
    const float x = point.x, y = point.y, z = point.z;
    point.x = x * t.m[0][0] + y * t.m[1][0] + z * t.m[2][0] + t.m[3][0];
    point.y = x * t.m[0][1] + y * t.m[1][1] + z * t.m[2][1] + t.m[3][1];
    point.z = x * t.m[0][2] + y * t.m[1][2] + z * t.m[2][2] + t.m[3][2];
  }

  // The inverse of t by LU decomposition (Crout, implicit scaling, partial
  // pivoting). Singularity is not reported: a zero pivot becomes 1e-20.
  static void Inverse(Matrix4& out, const Matrix4& t) {
    float a[4][4];
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) a[i][j] = t.m[i][j];

    float scale[4];
    int pivots[4] = {};
    for (int i = 0; i < 4; ++i) {
      float big = 0.0f;
      for (int j = 0; j < 4; ++j) big = std::fmax(big, std::fabs(a[i][j]));
      scale[i] = 1.0f / big;
    }
    for (int j = 0; j < 4; ++j) {
      for (int i = 0; i < j; ++i) {
        float sum = a[i][j];
        for (int k = 0; k < i; ++k) sum -= a[i][k] * a[k][j];
        a[i][j] = sum;
      }
      float big = 0.0f;
      int pivot = j;
      for (int i = j; i < 4; ++i) {
        float sum = a[i][j];
        for (int k = 0; k < j; ++k) sum -= a[i][k] * a[k][j];
        a[i][j] = sum;
        const float weight = scale[i] * std::fabs(sum);
        if (weight >= big) {
          big = weight;
          pivot = i;
        }
      }
      if (pivot != j) {
        for (int k = 0; k < 4; ++k) {
          const float v = a[pivot][k];
          a[pivot][k] = a[j][k];
          a[j][k] = v;
        }
        scale[pivot] = scale[j];
      }
      pivots[j] = pivot;
      if (a[j][j] == 0.0f) a[j][j] = 1.0e-20f;
      if (j < 3)
        for (int i = j + 1; i < 4; ++i) a[i][j] /= a[j][j];
    }

    Matrix4 r;
    for (int c = 0; c < 4; ++c) {
      float b[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      b[c] = 1.0f;
      int first = -1;
      for (int i = 0; i < 4; ++i) {
        const int p = pivots[i];
        float sum = b[p];
        b[p] = b[i];
        if (first >= 0) {
          for (int k = first; k < i; ++k) sum -= a[i][k] * b[k];
        } else if (sum != 0.0f) {
          first = i;
        }
        b[i] = sum;
      }
      for (int i = 3; i >= 0; --i) {
        float sum = b[i];
        for (int k = i + 1; k < 4; ++k) sum -= a[i][k] * b[k];
        b[i] = sum / a[i][i];
      }
      for (int i = 0; i < 4; ++i) r.m[i][c] = b[i];
    }
    out = r;
  }

  static Matrix4 Inverse(const Matrix4& t) {
    Matrix4 r;
    Inverse(r, t);
    return r;
  }
};

}  // namespace Kiln
