#pragma once
// 3x3 matrices and 2-D affine transforms with a cheap parametric form.

namespace Kiln {

// Row-major 3x3 matrix acting on column vectors.
class Matrix3 {
public:
    // Identity.
    Matrix3();
    Matrix3(float a00, float a01, float a02, float a10, float a11, float a12, float a20, float a21, float a22);

    void LoadIdentity();
    // this * b.
    Matrix3 Multiply(const Matrix3& b) const;
    // (m00 x + m01 y + m02, m10 x + m11 y + m12); the third row takes no part.
    void TransformPoint(float x, float y, float& outX, float& outY) const;
    // The full product this * (x, y, z).
    void TransformVector(float x, float y, float z, float& outX, float& outY, float& outZ) const;
    void Apply(const float in[3], float out[3]) const { TransformVector(in[0], in[1], in[2], out[0], out[1], out[2]); }

    // Each applies after what the matrix already holds (multiplies on the left).
    void Translate(float x, float y);
    void Rotate(float angle);
    void Scale(float x, float y);

    static Matrix3 TranslationMatrix(float x, float y);
    static Matrix3 RotationMatrix(float angle);
    static Matrix3 ScaleMatrix(float x, float y);

    float m[3][3];
};

using Matrix3x3 = Matrix3;

// A 2-D transform that stays in its parametric form (translations, a scale
// pair or one rotation) while it can, so drawing can pick fast blits, and
// falls back to a full matrix otherwise. The drawing code reads the fields.
class AffineTransform {
public:
    AffineTransform();

    void Translate(float x, float y);
    void Rotate(float angle);
    void Scale(float x, float y);
    // The matrix, rebuilt from the parametric fields when out of date.
    const Matrix3& GetMatrix();

    Matrix3 mMatrix;          // valid while mDirty is clear
    bool mDirty = true;       // rebuild the matrix before use
    bool mMatrixMode = false; // only the matrix describes the transform
    bool mHasRotation = false;
    bool mHasScale = false;
    float mTx1 = 0, mTy1 = 0; // translation before
    float mTx2 = 0, mTy2 = 0; // translation after
    float mSx = 1, mSy = 1;
    float mAngle = 0; // radians

private:
    void RebuildMatrix();
};

} // namespace Kiln
