// Matrix and vector functions beside the Direct3D wrapper, and the raster
// image lock the wrapper's surfaces hand out.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "framework/d3d/Matrix4.h"
#include "raster/Image.h"
#include "talvo/math/Vector3.h"

namespace d3d_matrix_test {

using namespace d3d_test;

namespace {

using Kiln::Matrix4;
using Vec = talvo::math::Vector3<float>;

// Fills the matrix by position. The indices are not checked, so callers pass four rows of four
// values; a skipped element would keep whatever default construction left there.
Matrix4 from_rows(std::initializer_list<std::initializer_list<float>> rows) {
  Matrix4 m;
  int r = 0;
  for (const auto& row : rows) {
    int c = 0;
    for (float v : row) m.m[r][c++] = v;
    ++r;
  }
  return m;
}

// The tolerance is absolute, which suits results near 1. EXPECT lets the loop go on after a
// mismatch, so one failure report shows each wrong element with its position.
void expect_near(const Matrix4& a, const Matrix4& b, float tolerance = 1e-5f) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(a.m[r][c], b.m[r][c], tolerance) << "(" << r << ", " << c << ")";
}

// Affine, as the last column is 0, 0, 0, 1. The upper 3 x 3 block has determinant 1 + 24 = 25, so
// the inverse tests can use it, and its asymmetry exposes swapped rows and columns.
const Matrix4 sample = from_rows({{1, 2, 0, 0}, {0, 1, 3, 0}, {4, 0, 1, 0}, {5, 6, 7, 1}});

TEST(Matrix4, MultiplyFollowsRowTimesColumn) {
  Matrix4 out;
  Matrix4::Multiply(out, Matrix4::Identity(), sample);
  EXPECT_EQ(out, sample);
  Matrix4::Multiply(out, sample, Matrix4::Identity());
  EXPECT_EQ(out, sample);
  // Row 0 of a * b is 1*2 + 4*1 = 6, 2*3 + 4*1 = 10, 3*4 + 4*1 = 16 and 4. The opposite order
  // would give 2, 4, 6, 8, so the result pins down the operand order, which the identity cases
  // cannot.
  const Matrix4 a = from_rows({{1, 2, 3, 4}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
  const Matrix4 b = from_rows({{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {1, 1, 1, 1}});
  Matrix4::Multiply(out, a, b);
  EXPECT_EQ(out, from_rows({{6, 10, 16, 4}, {0, 3, 0, 0}, {0, 0, 4, 0}, {1, 1, 1, 1}}));
}

TEST(Matrix4, MultiplyInPlaceSquares) {
  Matrix4 m = sample;
  Matrix4 expected;
  Matrix4::Multiply(expected, sample, sample);
  // Both operands and the result are one object here. Writing elements straight into the result
  // would spoil values still to be read, so the expected square is computed into a separate matrix
  // first.
  m *= m;
  EXPECT_EQ(m, expected);
  Matrix4 n = sample;
  Matrix4::Multiply(n, n, sample);
  EXPECT_EQ(n, expected) << "the output may be an operand";
}

TEST(Matrix4, TransformPointUsesRowThreeAsTranslation) {
  Vec origin;
  Matrix4::TransformPoint(origin, sample);
  EXPECT_EQ(origin, Vec(5, 6, 7));
  // The point is a row vector multiplied from the left, so each coordinate sums one column plus
  // row 3: x = 10, y = 9, z = 11. The transposed convention would give other sums.
  Vec p(1, 1, 1);
  Matrix4::TransformPoint(p, sample);
  EXPECT_EQ(p, Vec(1 + 0 + 4 + 5, 2 + 1 + 0 + 6, 0 + 3 + 1 + 7));
}

TEST(Matrix4, InverseOfDiagonalAndPermutation) {
  expect_near(Matrix4::Inverse(from_rows({{2, 0, 0, 0}, {0, 4, 0, 0}, {0, 0, 8, 0}, {0, 0, 0, 1}})),
              from_rows({{0.5f, 0, 0, 0}, {0, 0.25f, 0, 0}, {0, 0, 0.125f, 0}, {0, 0, 0, 1}}));
  // The inverse of a permutation matrix is its transpose. The whole diagonal is 0 here, so an
  // elimination that used diagonal elements as pivots without exchanging rows would fail.
  const Matrix4 permutation = from_rows({{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}});
  Matrix4 transposed;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) transposed.m[r][c] = permutation.m[c][r];
  Matrix4 inverse;
  Matrix4::Inverse(inverse, permutation);
  expect_near(inverse, transposed);
}

TEST(Matrix4, InverseTimesMatrixIsIdentity) {
  Matrix4 product;
  Matrix4::Multiply(product, Matrix4::Inverse(sample), sample);
  expect_near(product, Matrix4::Identity());
  // Inverts with input and output being the same object, then multiplies from the other side, so
  // both the left and the right inverse are covered.
  Matrix4 m = sample;
  Matrix4::Inverse(m, m);
  Matrix4::Multiply(product, sample, m);
  expect_near(product, Matrix4::Identity());
}

TEST(Matrix4, ZeroPivotOfASingularMatrixBecomesTenToTheMinusTwenty) {
  // Rows 0 and 3 are equal: the last pivot is exactly 0 and is replaced by
  // 1e-20, so the inverse is finite with entries of about 1e20.
  const Matrix4 singular = from_rows({{1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1}});
  const Matrix4 inverse = Matrix4::Inverse(singular);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(inverse(r, c))) << r << "," << c;
  // The signs match an elimination that takes row 3 as the first pivot: row 0 then leaves 1 /
  // 1e-20 = 1e20 in (3, 0), and clearing the last column puts 0 - 1e20 in (0, 0).
  EXPECT_FLOAT_EQ(inverse(0, 0), -1e20f);
  EXPECT_FLOAT_EQ(inverse(3, 0), 1e20f);
  EXPECT_FLOAT_EQ(inverse(1, 1), 1.0f);
  EXPECT_FLOAT_EQ(inverse(2, 2), 1.0f);
}

TEST(Matrix4, TranslateThenScale) {
  Matrix4 m = Matrix4::Identity();
  m.Translate(2, 3, 4);
  EXPECT_EQ(m, from_rows({{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {2, 3, 4, 1}}));
  // Scaling applies after the existing transform, so the translation row grows as well: 2, 3, 4
  // becomes 4, 6, 8. Multiplied in on the other side, it would leave that row alone.
  m.Scale(2, 2, 2, 1);
  EXPECT_EQ(m, from_rows({{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {4, 6, 8, 1}}));
}

TEST(Vector3, NormalizeAndPerpendicular) {
  Vec v(3, 0, 4);
  v.normalize();
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.z, 0.8f);

  struct Case {
    Vec in, out;
  };
  // Results have unit length and stand at right angles to the input: 3*0.8 - 4*0.6 = 0. Inputs
  // along z have no x or y part to turn, so they yield the y axis with the sign of z; a zero
  // vector yields zero, not NaN.
  for (const Case& c : {Case{Vec(0, 0, -5), Vec(0, -1, 0)}, Case{Vec(3, 4, 0), Vec(0.8f, -0.6f, 0)},
                        Case{Vec(0, 0, 2), Vec(0, 1, 0)}, Case{Vec(0, 0, 0), Vec(0, 0, 0)}}) {
    // Starts from values no case expects, so a component the function fails to write shows up,
    // even for the zero vector.
    Vec out(9, 9, 9);
    talvo::math::perpendicular(out, c.in);
    EXPECT_NEAR(out.x, c.out.x, 1e-6f);
    EXPECT_NEAR(out.y, c.out.y, 1e-6f);
    EXPECT_NEAR(out.z, c.out.z, 1e-6f);
  }
}

// An image that counts its unlock calls.
class CountingImage : public talvo::g::Image {
 public:
  std::unique_ptr<talvo::g::Image> clone() override { return nullptr; }
  void allocate() override {}
  void release() override {}
  // Only a read lock hands out pixels. Any other mode leaves the pointer untouched, which plays
  // the part of a lock that failed.
  void lock(Lock& lock, const talvo::g::Rect*, std::int32_t mode) override {
    if (mode == talvo::g::lock_read) lock.pixels = pixel;
    lock.pitch = 4;
  }
  void unlock(Lock&) override { ++unlocks; }

  std::uint8_t pixel[4] = {};
  int unlocks = 0;
};

// Each guard sits in its own block so that its destructor has run before the counter is read.
TEST(ImageLock, UnlocksOnlyWhatItLocked) {
  CountingImage image;
  { talvo::g::Image::Lock failed(image, nullptr, talvo::g::lock_write); }
  EXPECT_EQ(image.unlocks, 0) << "no bits, no unlock";
  { talvo::g::Image::Lock read(image, nullptr, talvo::g::lock_read); }
  EXPECT_EQ(image.unlocks, 1);
}

}  // namespace

}  // namespace d3d_matrix_test
