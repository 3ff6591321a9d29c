#include "framework/core/util/AffineTransform.h"

#include <cmath>

namespace Kiln {

Matrix3::Matrix3() { LoadIdentity(); }

Matrix3::Matrix3(float a00, float a01, float a02, float a10, float a11, float a12, float a20, float a21, float a22)
    : m{{a00, a01, a02}, {a10, a11, a12}, {a20, a21, a22}}
{
}

void Matrix3::LoadIdentity()
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = i == j ? 1.0f : 0.0f;
}

Matrix3 Matrix3::Multiply(const Matrix3& b) const
{
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

void Matrix3::TransformPoint(float x, float y, float& outX, float& outY) const
{
    const float nx = m[0][0] * x + m[0][1] * y + m[0][2];
    const float ny = m[1][0] * x + m[1][1] * y + m[1][2];
    outX = nx;
    outY = ny;
}

void Matrix3::TransformVector(float x, float y, float z, float& outX, float& outY, float& outZ) const
{
    const float nx = m[0][0] * x + m[0][1] * y + m[0][2] * z;
    const float ny = m[1][0] * x + m[1][1] * y + m[1][2] * z;
    const float nz = m[2][0] * x + m[2][1] * y + m[2][2] * z;
    outX = nx;
    outY = ny;
    outZ = nz;
}

Matrix3 Matrix3::TranslationMatrix(float x, float y) { return Matrix3(1, 0, x, 0, 1, y, 0, 0, 1); }

Matrix3 Matrix3::RotationMatrix(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return Matrix3(c, s, 0, -s, c, 0, 0, 0, 1);
}

Matrix3 Matrix3::ScaleMatrix(float x, float y) { return Matrix3(x, 0, 0, 0, y, 0, 0, 0, 1); }

void Matrix3::Translate(float x, float y) { *this = TranslationMatrix(x, y).Multiply(*this); }

void Matrix3::Rotate(float angle) { *this = RotationMatrix(angle).Multiply(*this); }

void Matrix3::Scale(float x, float y) { *this = ScaleMatrix(x, y).Multiply(*this); }

AffineTransform::AffineTransform() = default;

void AffineTransform::Translate(float x, float y)
{
    if (mMatrixMode) {
        mMatrix.Translate(x, y);
        return;
    }
    mDirty = true;
    if (mHasRotation || mHasScale) {
        mTx2 += x;
        mTy2 += y;
    } else {
        mTx1 += x;
        mTy1 += y;
    }
}

void AffineTransform::Rotate(float angle)
{
    if (mMatrixMode) {
        mMatrix.Rotate(angle);
        return;
    }
    // A held scale, or a translation already applied after the rotation
    // (which the rotation must turn too), needs the full matrix.
    if (mHasScale || mTx2 != 0 || mTy2 != 0) {
        mMatrixMode = true;
        RebuildMatrix();
        mMatrix.Rotate(angle);
        return;
    }
    mAngle += angle;
    mHasRotation = true;
    mDirty = true;
}

void AffineTransform::Scale(float x, float y)
{
    // The parametric form cannot scale a translation that is already applied
    // after the scale, so one of those also takes the matrix.
    const bool parametric = !mMatrixMode && !mHasRotation && mTx1 == 0 && mTy1 == 0 && mTx2 == 0 && mTy2 == 0 && y >= 0 &&
                            (x >= 0 || mSx * x == -1.0f);
    if (parametric) {
        mSx *= x;
        mSy *= y;
        mHasScale = true;
        mDirty = true;
        return;
    }
    if (!mMatrixMode) {
        mMatrixMode = true;
        RebuildMatrix();
    }
    mMatrix.Scale(x, y);
}

const Matrix3& AffineTransform::GetMatrix()
{
    RebuildMatrix();
    return mMatrix;
}

void AffineTransform::RebuildMatrix()
{
    if (!mDirty)
        return;
    mDirty = false;
    mMatrix = Matrix3::TranslationMatrix(mTx1, mTy1);
    if (mHasScale) {
        mMatrix.m[0][0] = mSx;
        mMatrix.m[1][1] = mSy;
    } else if (mHasRotation) {
        mMatrix.Rotate(mAngle);
    }
    if (mTx2 != 0 || mTy2 != 0)
        mMatrix.Translate(mTx2, mTy2);
}

} // namespace Kiln
