/*
 * Checks 3x3 matrix arithmetic and a transform that postpones it. As long as the operations fit a
 * translation, then one scale or rotation, then another translation, the transform keeps plain
 * numbers; otherwise it changes to a full matrix. Tests look at mMatrixMode to see which form is
 * in use and compare GetMatrix with the product worked out by hand, as both forms must give the
 * same result. Operations apply in call order, each after what is already held.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "framework/core/util/AffineTransform.h"

namespace affine_transform_test {

namespace {

using Kiln::AffineTransform;
using Kiln::Matrix3;

// Compares element by element with a small tolerance, since rotations and chained products leave
// float rounding errors.
void ExpectMatrix(const Matrix3& m, const Matrix3& expected)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m.m[i][j], expected.m[i][j], 1e-5f) << "element " << i << "," << j;
}

TEST(Matrix3, MultiplyAndTransforms)
{
    const Matrix3 a(1, 2, 3, 4, 5, 6, 7, 8, 9);
    const Matrix3 b(9, 8, 7, 6, 5, 4, 3, 2, 1);
    // Rows of a times columns of b; the first element is 1*9 + 2*6 + 3*3 = 30. Swapping the
    // operands would give another matrix.
    ExpectMatrix(a.Multiply(b), Matrix3(30, 24, 18, 84, 69, 54, 138, 114, 90));

    float x, y, z;
    // A point has an implied third coordinate of 1, so x = 1 + 2 + 3 = 6 and y = 4 + 5 + 6 = 15.
    a.TransformPoint(1, 1, x, y); // the third row takes no part
    EXPECT_FLOAT_EQ(x, 6);
    EXPECT_FLOAT_EQ(y, 15);
    a.TransformVector(1, 1, 1, x, y, z);
    EXPECT_FLOAT_EQ(z, 24);
    const float in[3] = {1, 0, 0};
    float out[3];
    a.Apply(in, out);
    EXPECT_FLOAT_EQ(out[2], 7);

    Matrix3 m;
    // The point (1, 1) moves to (3, 4) and is then doubled to (6, 8). The reverse order would give
    // (4, 5).
    m.Translate(2, 3); // operations apply after what the matrix holds
    m.Scale(2, 2);
    m.TransformPoint(1, 1, x, y);
    EXPECT_FLOAT_EQ(x, 6);
    EXPECT_FLOAT_EQ(y, 8);

    Matrix3 r;
    r.Rotate(static_cast<float>(M_PI / 2));
    r.TransformPoint(1, 0, x, y); // rows (cos, sin), (-sin, cos)
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, -1, 1e-6);
}

TEST(AffineTransform, TranslationStaysParametric)
{
    AffineTransform t;
    t.Translate(5, 3);
    EXPECT_FALSE(t.mMatrixMode);
    EXPECT_EQ(t.mTx1, 5);
    EXPECT_EQ(t.mTy1, 3);
    // GetMatrix must run before the next check: it builds the matrix from the stored numbers and
    // clears mDirty.
    ExpectMatrix(t.GetMatrix(), Matrix3::TranslationMatrix(5, 3));
    EXPECT_FALSE(t.mDirty);
}

TEST(AffineTransform, TranslationAfterScaleGoesAfter)
{
    AffineTransform t;
    t.Scale(2, 3);
    t.Translate(1, 1);
    EXPECT_FALSE(t.mMatrixMode);
    // The second translation slot is used because a scale is already held. The offset stays 1 in
    // the matrix and is not scaled.
    EXPECT_EQ(t.mTx2, 1);
    EXPECT_EQ(t.mTy2, 1);
    ExpectMatrix(t.GetMatrix(), Matrix3(2, 0, 1, 0, 3, 1, 0, 0, 1));
}

TEST(AffineTransform, MirrorStaysParametricOnce)
{
    AffineTransform t;
    // A negative horizontal scale can be held as a number only as a single mirror. The second one
    // brings the factor to -1 * -1 = 1 and forces the matrix, though the result is the identity.
    t.Scale(-1, 1);
    EXPECT_FALSE(t.mMatrixMode);
    EXPECT_EQ(t.mSx, -1);
    t.Scale(-1, 1); // sx * x = 1: not a mirror any more
    EXPECT_TRUE(t.mMatrixMode);
    ExpectMatrix(t.GetMatrix(), Matrix3());
}

// A scale can't follow a leading translation in the parametric form, since the offset would have
// to be scaled too. The origin goes to (1, 0), then (2, 0), and the later translation adds 5 to y.
TEST(AffineTransform, ScaleAfterTranslationSwitchesToMatrix)
{
    AffineTransform t;
    t.Translate(1, 0);
    t.Scale(2, 2);
    EXPECT_TRUE(t.mMatrixMode);
    ExpectMatrix(t.GetMatrix(), Matrix3::ScaleMatrix(2, 2).Multiply(Matrix3::TranslationMatrix(1, 0)));
    t.Translate(0, 5); // matrix mode: applied after
    float x, y;
    t.GetMatrix().TransformPoint(0, 0, x, y);
    EXPECT_FLOAT_EQ(x, 2);
    EXPECT_FLOAT_EQ(y, 5);
}

// Two rotations in a row merge into one angle, 0.5 + 0.25. That holds only while no translation
// stands between them.
TEST(AffineTransform, RotationsAddUp)
{
    AffineTransform t;
    t.Rotate(0.5f);
    t.Rotate(0.25f);
    EXPECT_FALSE(t.mMatrixMode);
    EXPECT_TRUE(t.mHasRotation);
    EXPECT_FLOAT_EQ(t.mAngle, 0.75f);
    t.Translate(3, 4); // after the rotation
    Matrix3 expected = Matrix3::RotationMatrix(0.75f);
    expected.Translate(3, 4);
    ExpectMatrix(t.GetMatrix(), expected);
    // A scale after a rotation leaves the parametric form.
    t.Scale(2, 2);
    EXPECT_TRUE(t.mMatrixMode);
}

TEST(AffineTransform, RotationAfterScaleSwitchesToMatrix)
{
    AffineTransform t;
    t.Scale(2, 2);
    t.Rotate(0.3f);
    EXPECT_TRUE(t.mMatrixMode);
    ExpectMatrix(t.GetMatrix(), Matrix3::RotationMatrix(0.3f).Multiply(Matrix3::ScaleMatrix(2, 2)));
}

// A rotation or scale after a translation that already follows the first
// rotation or scale turns or scales that translation too, as the matrix
// operations do.
TEST(AffineTransform, LaterOperationsApplyToTheTranslationAfter)
{
    AffineTransform scaled;
    scaled.Scale(2, 2);
    scaled.Translate(10, 0);
    // The held offset is scaled as well: 10 * 3 = 30, with factors of 2 * 3 = 6. Merging only the
    // factors would leave the offset at 10.
    scaled.Scale(3, 3);
    EXPECT_TRUE(scaled.mMatrixMode);
    ExpectMatrix(scaled.GetMatrix(), Matrix3(6, 0, 30, 0, 6, 0, 0, 0, 1));

    AffineTransform turned;
    turned.Rotate(0.5f);
    turned.Translate(3, 4);
    turned.Rotate(0.25f);
    EXPECT_TRUE(turned.mMatrixMode);
    Matrix3 expected = Matrix3::RotationMatrix(0.5f);
    expected.Translate(3, 4);
    expected.Rotate(0.25f);
    ExpectMatrix(turned.GetMatrix(), expected);

    // Without a translation after, both stay parametric.
    AffineTransform plain;
    // A translation before the rotation is no obstacle, unlike one before a scale, so the two
    // angles can still be added.
    plain.Translate(1, 1);
    plain.Rotate(0.5f);
    plain.Rotate(0.25f);
    EXPECT_FALSE(plain.mMatrixMode);
}

// Only the horizontal factor may be negative in parametric form; a vertical mirror goes to the
// matrix at once.
TEST(AffineTransform, NegativeVerticalScaleUsesMatrix)
{
    AffineTransform t;
    t.Scale(1, -1);
    EXPECT_TRUE(t.mMatrixMode);
    ExpectMatrix(t.GetMatrix(), Matrix3::ScaleMatrix(1, -1));
}

} // namespace

} // namespace affine_transform_test
