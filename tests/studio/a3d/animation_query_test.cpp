// Queries without drawing: the covered rectangle, the object under a ray
// (nearest chunk first, through transparent texels, with filters), the
// ray-triangle test and texel sampling.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "support/studio/a3d/a3d_scene.h"

namespace animation_query_test {

using namespace a3d_scene;

namespace {

constexpr std::uint32_t red = 0xFFFF0000;
constexpr std::uint32_t clear = 0x00000000;

// A straight ray into the screen through the animation's pixel (x, y).
Ray through(float x, float y) { return {{x, y, -1000}, {x, y, 1000}}; }

// Left half transparent, right half opaque red.
std::shared_ptr<Kiln::MemoryImage> half_clear() {
  return texture(16, 16, [](int x, int) { return x < 8 ? clear : red; });
}

}  // namespace

TEST(AnimationQueries, DimensionsCoverEveryProjectedVertex) {
  Animation empty;
  EXPECT_EQ(empty.dimensions(0), FloatRect());

  Animation a;
  a.objects = {pixel_quad("a", -20, -30, 5, 0, half_clear()),
               pixel_quad("b", -40, -10, 8, 1, half_clear())};
  EXPECT_EQ(a.dimensions(0), (FloatRect{-40, -30, -15, -2})) << "negative maxima";

  // A chunk without vertices leaves the extremes untouched.
  Animation hollow;
  hollow.objects = {pixel_quad("a", 0, 0, 5, 0, half_clear())};
  hollow.objects[0]->mesh.indices.clear();
  EXPECT_EQ(hollow.dimensions(0), (FloatRect{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX}));
}

TEST(AnimationQueries, ObjectAtFindsTheNearestVisibleTexel) {
  Animation a;
  auto nearer = pixel_quad("near", 0, 0, 16, 1, half_clear());
  auto farther = pixel_quad("far", 0, 0, 16, 5, texture(4, 4, red));
  auto hidden = pixel_quad("hidden", 0, 0, 16, 0.5f, texture(4, 4, red));
  hidden->visibility = 0;
  a.objects = {farther, nearer, hidden};

  EXPECT_EQ(a.object_at(0, through(12, 4)), nearer.get())
      << "the right half of the nearer one is opaque";
  EXPECT_EQ(a.object_at(0, through(3, 4)), farther.get())
      << "through the nearer one's transparent texel";
  EXPECT_EQ(a.object_at(0, through(30, 4)), nullptr);

  // A fully transparent second map hides what the first shows.
  nearer->material.second_map.texture = texture(2, 2, clear);
  EXPECT_EQ(a.object_at(0, through(12, 4)), farther.get());
  nearer->material.second_map.texture.reset();

  // Reversed, the ray reaches the other face of the same triangles; the
  // order is by depth along the ray.
  EXPECT_EQ(a.object_at(0, {{12, 4, 1000}, {12, 4, -1000}}), farther.get());

  // A filter sees every hit with its texel and decides alone.
  std::vector<std::pair<Object*, Kiln::Color>> seen;
  const auto never = [&](Object* o, const Kiln::Color& c) {
    seen.emplace_back(o, c);
    return false;
  };
  EXPECT_EQ(a.object_at(0, through(3, 4), never), nullptr);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, nearer.get());
  EXPECT_EQ(seen[0].second, Kiln::Color(0, 0, 0, 0));
  EXPECT_EQ(seen[1].first, farther.get());
  const auto any = [](Object*, const Kiln::Color&) { return true; };
  EXPECT_EQ(a.object_at(0, through(3, 4), any), nearer.get());
}

TEST(AnimationQueries, ObjectAtFollowsTheObjectsMatricesAndBias) {
  Animation a;
  auto moved = pixel_quad("moved", 0, 0, 4, 1, texture(4, 4, red));
  moved->transformation.default_position = {100, -50, 0};  // pixels (100, 50)
  moved->transformation.default_scale = {2, 2, 1};
  auto pushed = pixel_quad("pushed", 100, 50, 8, 0, texture(4, 4, red));
  pushed->depth_bias = 10;  // nearer by z, farther by bias
  a.objects = {pushed, moved};
  EXPECT_EQ(a.object_at(0, through(106, 55)), moved.get());
  EXPECT_EQ(a.object_at(0, through(110, 50)), nullptr);
  EXPECT_EQ(a.object_at(0, through(99, 55)), nullptr);
}

TEST(AnimationQueries, ChunksOfUnorderedDepthAreTriedLast) {
  Animation a;
  talvo::g::TransformationController lost;
  lost.default_position = {0, 0, std::numeric_limits<float>::quiet_NaN()};
  still(lost);
  a.named_transformations.emplace("lost", lost);
  // Enough chunks for the sort to partition; two in three have a NaN
  // depth (an order that compares NaN plainly picks one of them).
  std::shared_ptr<Object> nearest;
  for (int i = 0; i < 200; ++i) {
    auto o = pixel_quad("q" + std::to_string(i), 0, 0, 8, 100 - float(i), texture(2, 2, red));
    if (i % 3 != 1)
      o->transformation_name = "lost";
    else
      nearest = o;
    a.objects.push_back(o);
  }
  EXPECT_EQ(a.object_at(0, through(4, 4)), nearest.get());
}

TEST(AnimationQueries, RaysHitTrianglesFromBothSides) {
  const Vector3f t1{0, 0, 0}, t2{4, 0, 0}, t3{0, 4, 0};
  struct Case {
    Vector3f o, e;
    bool hit;
    float w2, w3, t;
  };
  const Case cases[] = {
      {{1, 2, -1}, {1, 2, 1}, true, 0.25f, 0.5f, 0.5f},
      {{1, 2, 1}, {1, 2, -1}, true, 0.25f, 0.5f, 0.5f},  // the back face
      {{0, 0, -1}, {0, 0, 1}, true, 0, 0, 0.5f},         // a corner
      {{3, 3, -1}, {3, 3, 1}, false, 0, 0, 0},           // beyond the long edge
      {{-1, 1, -1}, {-1, 1, 1}, false, 0, 0, 0},
      {{1, 1, 0}, {3, 1, 0}, false, 0, 0, 0},    // in the plane
      {{1, 1, -1}, {1, 1, -1}, false, 0, 0, 0},  // no direction
  };
  for (const Case& c : cases) {
    RayHit hit;
    ASSERT_EQ(intersect_ray_triangle(c.o, c.e, t1, t2, t3, hit), c.hit)
        << c.o.x << "," << c.o.y << "," << c.o.z;
    if (!c.hit) continue;
    EXPECT_FLOAT_EQ(hit.w2, c.w2);
    EXPECT_FLOAT_EQ(hit.w3, c.w3);
    EXPECT_NEAR(std::abs(hit.t), c.t, 1e-6);
  }
}

TEST(AnimationQueries, TexelsWrapOnlyOnPowerOfTwoTextures) {
  // Column x of a 4-wide texture has blue x, row y green y.
  auto pow2 = texture(
      4, 4, [](int x, int y) { return 0xFF000000u | std::uint32_t(y) << 8 | std::uint32_t(x); });
  auto odd = texture(
      3, 3, [](int x, int y) { return 0xFF000000u | std::uint32_t(y) << 8 | std::uint32_t(x); });
  const Kiln::Matrix4 identity = Kiln::Matrix4::Identity();
  Kiln::Matrix4 shift = identity;
  shift.m[2][0] = 0.5f;  // u + 0.5
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Kiln::MemoryImage* image;
    const Kiln::Matrix4* m;
    float u, v;
    bool wrap_u, wrap_v;
    int x, y;
  };
  const Case cases[] = {
      {pow2.get(), &identity, 0, 0, true, true, 0, 0},
      {pow2.get(), &identity, 1, 1, true, true, 3, 3},
      {pow2.get(), &identity, 1.25f, 0.5f, true, true, 1, 2},  // trunc((4 - 1) x 0.25 + 0.5)
      {pow2.get(), &identity, -0.25f, 2, true, true, 2, 0},    // -0.25 wraps to 0.75, 2 to 0
      {pow2.get(), &identity, 1.25f, -3, false, false, 3, 0},  // clamped
      {pow2.get(), &shift, 0.75f, 0, true, false, 1, 0},       // 1.25 wraps to 0.25
      {odd.get(), &identity, 1.5f, -0.5f, true, true, 2, 0},   // not a power of two: clamped
      {odd.get(), &identity, nan, nan, true, true, 0, 0},
      {pow2.get(), &identity, nan, INFINITY, true, true, 0, 0},
  };
  for (const Case& c : cases) {
    const Kiln::Color got = sample_texel(*c.m, c.image, c.u, c.v, c.wrap_u, c.wrap_v);
    EXPECT_EQ(got.mBlue, c.x) << c.u << "," << c.v;
    EXPECT_EQ(got.mGreen, c.y) << c.u << "," << c.v;
  }
  EXPECT_EQ(sample_texel(identity, nullptr, 0, 0, true, true), Kiln::Color(0, 0, 0, 0));
  auto none = std::make_shared<Kiln::MemoryImage>();
  EXPECT_EQ(sample_texel(identity, none.get(), 0, 0, true, true), Kiln::Color(0, 0, 0, 0));
}

}  // namespace animation_query_test
