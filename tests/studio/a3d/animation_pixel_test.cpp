// Pixels of both draw paths on tiny textured fixtures (written by the
// fixture writer and read back): in software into memory images and through
// the device into render targets, fog included; and get_pixel in both
// variants.

#include <gtest/gtest.h>

#include <cmath>
#include <span>

#include "support/studio/a3d/a3d_device_fixture.h"
#include "support/studio/a3d/a3d_scene.h"

namespace animation_pixel_test {

using namespace a3d_scene;

namespace {

constexpr std::uint32_t red = 0xFFFF0000;
constexpr std::uint32_t green = 0xFF00FF00;
constexpr std::uint32_t blue = 0xFF0000FF;
constexpr std::uint32_t white = 0xFFFFFFFF;
constexpr float pi = 3.14159265f;
const Kiln::Color opaque(255, 255, 255, 255);

// Red, green / blue, white, in quarters of 8 x 8 texels (filtering inside
// a quarter stays in its colour).
std::shared_ptr<Kiln::MemoryImage> quadrants() {
  return texture(
      16, 16, [](int x, int y) { return y < 8 ? (x < 8 ? red : green) : (x < 8 ? blue : white); });
}

// One 8 x 8 quad at the animation's pixel (0, 0) with the quadrant texture,
// through the fixture writer and back.
std::unique_ptr<Animation> quadrant_fixture(bool use_ut) {
  Animation made;
  made.use_ut = use_ut;
  made.objects.push_back(pixel_quad("q", 0, 0, 8, 0, nullptr));
  auto a = round_trip(made);
  EXPECT_EQ(a->use_ut, use_ut);
  a->objects.at(0)->material.map.texture = quadrants();
  return a;
}

std::uint32_t memory_pixel(Kiln::MemoryImage& image, int x, int y) {
  return image.GetBits()[y * image.GetWidth() + x];
}

// Every channel within a few steps (the software rasteriser's filtering and
// tinting round).
::testing::AssertionResult near_colour(std::uint32_t got, std::uint32_t expected) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = int((got >> shift) & 0xFF);
    const int b = int((expected >> shift) & 0xFF);
    if (std::abs(a - b) > 5)
      return ::testing::AssertionFailure() << std::hex << got << " is not near " << expected;
  }
  return ::testing::AssertionSuccess();
}

// Red, green, blue within tolerance of the expected colour.
void expect_near(std::uint32_t got, float r, float g, float b, const char* what) {
  EXPECT_NEAR(float((got >> 16) & 0xFF), r, 4) << what;
  EXPECT_NEAR(float((got >> 8) & 0xFF), g, 4) << what;
  EXPECT_NEAR(float(got & 0xFF), b, 4) << what;
}

struct Probe {
  int x, y;
  std::uint32_t colour;
};
// The quadrants of the fixture drawn at (4, 4), and a pixel outside.
const Probe quadrant_probes[] = {{6, 6, red},     {10, 6, green}, {6, 10, blue},
                                 {10, 10, white}, {2, 2, 0},      {13, 13, 0}};

}  // namespace

using AnimationPixels = A3dPixelTest;

TEST_F(AnimationPixels, TheTexturedPathDrawsInSoftware) {
  auto a = quadrant_fixture(false);
  Kiln::MemoryImage dest;
  dest.Create(16, 16);
  {
    Kiln::ImageGraphics g(&dest);
    g.SetLinearBlend(false);
    a->render_at(&g, 4, 4, 0, 1, opaque, -1);
  }
  for (const Probe& p : quadrant_probes)
    EXPECT_EQ(memory_pixel(dest, p.x, p.y), p.colour) << p.x << "," << p.y;
}

TEST_F(AnimationPixels, BothPathsDrawThroughTheDevice) {
  StartDevice();
  for (const bool ut : {false, true}) {
    auto a = quadrant_fixture(ut);
    std::shared_ptr<Kiln::Image> target = Kiln::MakeRenderTarget(32, 32);
    {
      Kiln::ImageGraphics g(target.get());
      g.SetLinearBlend(false);
      // Without a camera the hardware path puts y' at y' + height - 768.
      a->render_at(&g, 4, ut ? 4 + 768 - 32 : 4, 0, 1, opaque, -1);
    }
    for (const Probe& p : quadrant_probes)
      EXPECT_EQ(target->ReadPixel(p.x, p.y).ToInt(), p.colour)
          << (ut ? "hardware " : "textured ") << p.x << "," << p.y;
  }
}

TEST_F(AnimationPixels, TheTintColoursAndFadesThePixels) {
  auto a = quadrant_fixture(false);
  a->objects[0]->material.map.texture = texture(2, 2, white);
  a->objects[0]->material.diffuse_color = Kiln::Color(255, 128, 0);
  Kiln::MemoryImage dest;
  dest.Create(16, 16);
  for (std::uint32_t& p : std::span(dest.GetBits(), 256)) p = 0xFF000000;
  dest.MarkBitsChanged();
  {
    Kiln::ImageGraphics g(&dest);
    a->render_at(&g, 4, 4, 0, 1, Kiln::Color(255, 255, 255, 128), -1);
  }
  // Half of (255, 128, 0) over black.
  expect_near(memory_pixel(dest, 8, 8), 128, 64, 0, "tinted");
}

TEST_F(AnimationPixels, FogBlendsTowardsItsColourWithDistanceOnBothPaths) {
  StartDevice();
  // Textured path: the projected z of a quad 50 deep, density 0.02.
  {
    Animation made;
    made.objects.push_back(pixel_quad("q", 0, 0, 8, 50, nullptr));
    made.fog.enabled = true;
    made.fog.density = 0.02f;
    made.fog.color = Kiln::Color(0, 0, 255);
    auto a = round_trip(made);
    ASSERT_TRUE(a->fog.enabled);
    a->objects[0]->material.map.texture = texture(2, 2, red);
    std::shared_ptr<Kiln::Image> target = Kiln::MakeRenderTarget(16, 16);
    {
      Kiln::ImageGraphics g(target.get());
      a->render_at(&g, 4, 4, 0, 1, opaque, -1);
    }
    const float f = std::exp(-1.0f);
    expect_near(target->ReadPixel(8, 8).ToInt(), 255 * f, 0, 255 * (1 - f), "textured fog");
  }
  // Hardware path: a floor 100 units below a perspective camera, density
  // 0.01.
  {
    Animation made;
    made.use_ut = true;
    auto floor = pixel_quad("floor", 0, 0, 8, 0, nullptr);
    floor->mesh.vertices = {
        {-50, 0, 50, 0, 0, 0}, {50, 0, 50, 1, 0, 0}, {-50, 0, -50, 0, 1, 0}, {50, 0, -50, 1, 1, 0}};
    made.objects.push_back(floor);
    auto camera = ortho_camera({0, 100, 0}, 32, 32);
    camera->orthographic = false;
    camera->set_fov(pi / 2);
    made.cameras["cam"] = camera;
    made.camera_switch = std::make_shared<Animation::CameraSwitch>();
    made.camera_switch->add_key({"cam", 0});
    made.fog.enabled = true;
    made.fog.density = 0.01f;
    made.fog.color = Kiln::Color(0, 0, 255);
    auto a = round_trip(made);
    ASSERT_NE(a->cameras["cam"], nullptr);
    a->objects[0]->material.map.texture = texture(2, 2, red);
    std::shared_ptr<Kiln::Image> target = Kiln::MakeRenderTarget(32, 32);
    {
      Kiln::ImageGraphics g(target.get());
      a->render_at(&g, 0, 0, 0, 1, opaque, -1);
    }
    const float f = std::exp(-1.0f);
    expect_near(target->ReadPixel(16, 16).ToInt(), 255 * f, 0, 255 * (1 - f), "hardware fog");
    // A 100-wide floor at distance 100 in a 90 degree view 32 pixels
    // wide covers the middle half.
    EXPECT_EQ(target->ReadPixel(4, 16).ToInt(), 0u);
    EXPECT_NE(target->ReadPixel(10, 16).ToInt(), 0u);
  }
}

TEST_F(AnimationPixels, GetPixelAnswersTheColourAtAPointInBothVariants) {
  StartDevice();
  struct Case {
    Point2f point;
    float scale;
    std::uint32_t colour;
  };
  // The point lands on pixel (0, 0).
  const Case cases[] = {
      {{2, 2}, 1, red},
      {{6, 2}, 1, green},
      {{2, 6}, 1, blue},
      {{6, 6}, 1, white},
      {{8, 2}, 1, 0},  // the maximum x is outside
      {{2, 8}, 1, 0},
      {{-1, 2}, 1, 0},
      // Scaled, the bounds are those of the scaled picture: (12, 4) of a
      // picture drawn twice as large is (6, 2) of the animation.
      {{12, 4}, 2, green},
      {{12, 12}, 2, white},
      {{16, 4}, 2, 0},
      {{3, 3}, 0.5f, white},
      {{5, 1}, 0.5f, 0},
      {{1, 1}, 0, 0},
  };
  // Also a hardware-path animation: the query draws its textured chunks.
  for (const bool ut : {false, true}) {
    auto a = quadrant_fixture(ut);
    for (const bool software : {true, false}) {
      for (const Case& c : cases)
        EXPECT_TRUE(near_colour(a->get_pixel(c.point, 0, software, c.scale), c.colour))
            << (ut ? "hardware animation, " : "") << (software ? "software " : "device ")
            << c.point.x << "," << c.point.y << " x" << c.scale;
      // The minimum corner samples (blended with the edge).
      EXPECT_NE(a->get_pixel({0, 0}, 0, software, 1), 0u);
    }
  }
}

TEST_F(AnimationPixels, AnOpaqueTextureIsOpaqueUpToItsEdgesOnBothPaths) {
  StartDevice();
  // Corners and edges of the 8 x 8 quad, whether its texture wraps or
  // not: filtering takes no transparency from outside the texture.
  const Point2f points[] = {{0, 0}, {7.5f, 0}, {0, 7.5f}, {7.5f, 7.5f},
                            {4, 0}, {0, 4},    {7.5f, 4}, {4, 7.5f}};
  for (const bool wraps : {true, false}) {
    for (const int size : {16, 8, 12}) {
      auto a = quadrant_fixture(false);
      Map& map = a->objects.at(0)->material.map;
      map.texture = texture(size, size, white);
      map.wrap_u = map.wrap_v = wraps ? 1 : 0;
      for (const bool software : {true, false})
        for (const Point2f& p : points)
          EXPECT_EQ(a->get_pixel(p, 0, software, 1) >> 24, 0xFFu)
              << (software ? "software " : "device ") << (wraps ? "wrapping " : "clamped ") << size
              << " texels at " << p.x << "," << p.y;
    }
  }
}

}  // namespace animation_pixel_test
