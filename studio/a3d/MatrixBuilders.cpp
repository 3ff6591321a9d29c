/*
 * Builds projection, view and viewport matrices for row vectors, so translations sit in the fourth
 * row. Each builder fills in only some elements and relies on a new Matrix4 holding zeros in the
 * rest. The near and far distances must differ, because the projections divide by their
 * difference.
 */
#include "studio/a3d/MatrixBuilders.h"

#include <cmath>

namespace talvo::kiln::a3d {
namespace {

Vector3f normalized(Vector3f v) {
  const float len = v.length();
  // A zero vector is returned as it is, since dividing by its length would give NaN.
  if (len > 0) v = {v.x / len, v.y / len, v.z / len};
  return v;
}

}  // namespace

Kiln::Matrix4 matrix_perspective_fov(float near_z, float far_z, float fov, float aspect) {
  Kiln::Matrix4 m;
  m.m[0][0] = 1.0f / std::tan(fov / 2);
  m.m[1][1] = m.m[0][0] * aspect;
  m.m[2][2] = far_z / (far_z - near_z);
  // Copies view z into w for the perspective divide. With near 1 and far 3, z = 1 gives depth (1.5
  // - 1.5) / 1 = 0 and z = 3 gives (4.5 - 1.5) / 3 = 1.
  m.m[2][3] = 1;
  m.m[3][2] = -near_z * far_z / (far_z - near_z);
  return m;
}

Kiln::Matrix4 matrix_ortho(float near_z, float far_z, float width, float height) {
  Kiln::Matrix4 m;
  m.m[0][0] = 2 / width;
  m.m[1][1] = 2 / height;
  m.m[2][2] = 1 / (far_z - near_z);
  m.m[3][2] = -near_z / (far_z - near_z);
  m.m[3][3] = 1;
  return m;
}

Kiln::Matrix4 matrix_look_to(const Vector3f& eye, const Vector3f& dir, const Vector3f& up0) {
  const Vector3f z = normalized(dir);
  Vector3f up = up0;
  Vector3f side = math::cross(up, z);
  // An up parallel to the view, of any length, would leave no side axis.
  if (std::fabs(std::fabs(math::dot(z, up)) - 1) < 1.1920929e-7f || side.length() == 0) {
    math::perpendicular(up, up0);
    side = math::cross(up, z);
  }
  const Vector3f x = normalized(side);
  // Recomputed from z and x, so up need not be perpendicular to the view.
  const Vector3f y = normalized(math::cross(z, x));
  Kiln::Matrix4 m;
  m.m[0][0] = x.x;
  m.m[0][1] = y.x;
  m.m[0][2] = z.x;
  m.m[1][0] = x.y;
  m.m[1][1] = y.y;
  m.m[1][2] = z.y;
  m.m[2][0] = x.z;
  m.m[2][1] = y.z;
  m.m[2][2] = z.z;
  // Moves the eye to the origin: an eye at z = -5 looking along +z gives 5 here for depth, so the
  // world origin lies 5 ahead.
  m.m[3][0] = -math::dot(x, eye);
  m.m[3][1] = -math::dot(y, eye);
  m.m[3][2] = -math::dot(z, eye);
  m.m[3][3] = 1;
  return m;
}

Kiln::Matrix4 matrix_look_at(const Vector3f& eye, const Vector3f& target, const Vector3f& up) {
  return matrix_look_to(eye, target - eye, up);
}

Kiln::Matrix4 matrix_viewport(float x, float y, float width, float height, float z_min,
                              float z_max) {
  Kiln::Matrix4 m;
  m.m[0][0] = width / 2;
  m.m[1][1] = height / 2;
  m.m[2][2] = z_max - z_min;
  // With x = 10 and width = 200, -1 maps to 10 and 1 to 210.
  m.m[3][0] = x + width / 2;
  m.m[3][1] = y + height / 2;
  m.m[3][2] = z_min;
  m.m[3][3] = 1;
  return m;
}

}  // namespace talvo::kiln::a3d
