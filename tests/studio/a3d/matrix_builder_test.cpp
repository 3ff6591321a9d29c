// The matrix builders against hand-computed matrices.

#include <gtest/gtest.h>

#include <cmath>

#include "studio/a3d/AnimationParts.h"
#include "studio/a3d/MatrixBuilders.h"
#include "studio/a3d/Registry.h"
#include "talvo/io/Stream.h"

namespace matrix_builder_test {

using Kiln::Matrix4;
using namespace talvo::kiln::a3d;

namespace {

// The list is read row by row through an iterator that is not checked against its end, so want
// must hold 16 values. Translation belongs in row 3, because points are row vectors multiplied
// from the left.
void expect_rows(const Matrix4& m, std::initializer_list<float> want, const char* what) {
  auto it = want.begin();
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(m.m[r][c], *it++, 1e-5) << what << " [" << r << "][" << c << "]";
}

}  // namespace

TEST(MatrixBuilders, ProjectionsAndViewport) {
  // The angle spans the width: the x scale is 1 / tan(45 degrees) = 1 and the y scale is that
  // times the aspect, 4/3. With w = z, depth 1 lands on 0 and depth 100 on (100 * 100/99 - 100/99)
  // / 100 = 1.
  expect_rows(matrix_perspective_fov(1, 100, 3.14159265f / 2, 4.0f / 3),
              {1, 0, 0, 0, 0, 4.0f / 3, 0, 0, 0, 0, 100.0f / 99, 1, 0, 0, -100.0f / 99, 0},
              "perspective");
  // Depth 2 to 10 maps to 0 to 1, with scale 1 / (10 - 2) = 0.125 and offset -2 * 0.125 = -0.25.
  expect_rows(matrix_ortho(2, 10, 800, 600),
              {2.0f / 800, 0, 0, 0, 0, 2.0f / 600, 0, 0, 0, 0, 0.125f, 0, 0, 0, -0.25f, 1},
              "ortho");
  // Clip range -1 to 1 becomes 10 to 810 across and 20 to 620 down the matrix's y, which keeps its
  // sign.
  expect_rows(matrix_viewport(10, 20, 800, 600, 0, 1),
              {400, 0, 0, 0, 0, 300, 0, 0, 0, 0, 1, 0, 410, 320, 0, 1}, "viewport");
}

TEST(MatrixBuilders, LookAtAndLookTo) {
  // From (0, 0, -5) towards the origin, y up: the identity moved by 5.
  expect_rows(matrix_look_at({0, 0, -5}, {0, 0, 0}, {0, 1, 0}),
              {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1}, "look at");
  // Looking along +x from (1, 2, 3) with z up: x axis = up x dir = (0, 1, 0)...
  expect_rows(matrix_look_to({1, 2, 3}, {2, 0, 0}, {0, 0, 1}),
              {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, -2, -3, -1, 1}, "look to");

  // An up vector along the direction has a zero cross product with it, so a substitute axis is
  // needed. Length and sign vary to show that neither matters.
  for (const Vector3f up : {Vector3f(0, 0, 1), Vector3f(0, 0, 2), Vector3f(0, 0, -0.5f)}) {
    const Matrix4 m = matrix_look_to({0, 0, 0}, {0, 0, 3}, up);
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        float dot = 0;
        // The view axes lie in the columns, hence the sum over rows k.
        for (int k = 0; k < 3; ++k) dot += m.m[k][i] * m.m[k][j];
        EXPECT_NEAR(dot, i == j ? 1.0f : 0.0f, 1e-6)
            << "up parallel to the direction: orthonormal axes";
      }
    }
  }
}

TEST(Camera, UpdateBuildsViewProjectionAndCombined) {
  Camera camera;
  camera.viewport[2] = 200;
  camera.viewport[3] = 100;
  camera.near = 1;
  camera.far = 100;
  camera.set_fov(3.14159265f / 2);
  camera.update(0);
  // The camera at the origin looks along -y with +z up.
  expect_rows(camera.view, {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1}, "view");
  expect_rows(camera.projection,
              {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 100.0f / 99, 1, 0, 0, -100.0f / 99, 0}, "projection");
  // The comparison is exact, so the order matters: view, then projection, then viewport, each
  // multiplied on the right.
  Matrix4 want = camera.view;
  want *= camera.projection;
  want *= matrix_viewport(0, 0, 200, 100, 0, 1);
  EXPECT_EQ(camera.combined, want);

  camera.orthographic = true;
  camera.update(0);
  EXPECT_EQ(camera.projection, matrix_ortho(1, 100, 200, 100));
}

TEST(Camera, StreamFormOfBothVersions) {
  talvo::kiln::a3d::register_animation_classes();
  Camera source;
  source.viewport[2] = 640;
  source.set_fov(0.5f);
  source.near = 2;
  source.far = 50;
  source.orthographic = true;
  std::stringbuf buffer(std::ios::in | std::ios::out | std::ios::binary);
  {
    talvo::io::OStream out(&buffer, nullptr);
    out.clear();
    out.write_header();
    source.save(out);
  }
  std::string bytes = buffer.str();
  EXPECT_EQ(bytes[21], 1) << "camera version 1";
  // Only the version byte changes between the passes. The flag is true in the source, so version 0
  // must leave the new camera's own false in place.
  for (int version : {1, 0}) {
    std::string b = bytes;
    b[21] = static_cast<char>(version);
    std::stringbuf in(b, std::ios::in | std::ios::binary);
    talvo::io::IStream stream(&in, nullptr);
    stream.clear();
    stream.read_header();
    Camera back;
    back.load(stream);
    ASSERT_FALSE(stream.bad());
    EXPECT_EQ(back.viewport[2], 640);
    EXPECT_EQ(back.fov, 0.5f);
    EXPECT_EQ(back.fov2, source.fov2);
    EXPECT_EQ(back.near, 2);
    EXPECT_EQ(back.far, 50);
    EXPECT_EQ(back.orthographic, version == 1) << "version 0 leaves the flag as it was";
  }
}

}  // namespace matrix_builder_test
