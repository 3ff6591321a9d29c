#pragma once

// The 4 x 4 matrices of the animation code: row vectors, left-handed,
// depth 0 to 1 (see Kiln::Matrix4).

#include "framework/graphics/Matrix4.h"
#include "talvo/math/Vector3.h"

namespace talvo::kiln::a3d {

using Vector3f = math::Vector3<float>;

// Perspective projection; fov is the horizontal angle when aspect is
// width / height.
Kiln::Matrix4 matrix_perspective_fov(float near_z, float far_z, float fov, float aspect);
Kiln::Matrix4 matrix_ortho(float near_z, float far_z, float width, float height);
// A view looking along dir; an up parallel to dir is replaced by a
// perpendicular vector.
Kiln::Matrix4 matrix_look_to(const Vector3f& eye, const Vector3f& dir, const Vector3f& up);
Kiln::Matrix4 matrix_look_at(const Vector3f& eye, const Vector3f& target, const Vector3f& up);
// Maps -1..1 to x..x + width and y..y + height (y not flipped), depth to
// z_min..z_max.
Kiln::Matrix4 matrix_viewport(float x, float y, float width, float height, float z_min,
                              float z_max);

}  // namespace talvo::kiln::a3d
