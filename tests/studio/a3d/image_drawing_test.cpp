// The image drawing helpers (opacities, clipping, scaling, rotation, quads,
// transformed draws), the animated cursor, and colours through the HSI
// model with shifted copies of small images.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "studio/a3d/ImageDrawing.h"
#include "support/studio/a3d/a3d_device_fixture.h"
#include "support/studio/a3d/a3d_scene.h"
#include "support/studio/a3d/recording_image.h"

namespace image_drawing_test {

using namespace a3d_scene;
using namespace talvo::kiln;

namespace {

// The pixels are left as Create() makes them, since the callers look at sizes and recorded calls,
// not at colours.
std::shared_ptr<Kiln::MemoryImage> sized(int width, int height) {
  auto image = std::make_shared<Kiln::MemoryImage>();
  image->Create(width, height);
  return image;
}

// The image must be declared before the graphics, because members are built in order and destroyed
// in reverse, and the graphics hold its address. The 200 by 100 size is the destination edge that
// the clipping cases count on.
struct Drawn {
  RecordingImage image{200, 100};
  Kiln::ImageGraphics g{&image};
};

const float not_a_number = std::numeric_limits<float>::quiet_NaN();

}  // namespace

// Opacity is held at 1 and scaled to 255 with rounding, so 0.5 gives 127.5 and then 128. Zero,
// negative and NaN opacities skip the draw altogether. NaN compares false with every number, so
// the check has to be one that it fails.
TEST(ImageDrawing, OpacitiesBecomeTheAlphaOfWhite) {
  struct Case {
    float opacity;
    const char* blit;  // empty: nothing drawn
  };
  const Case cases[] = {
      {1.7f, "blt (5,6) [0,0,8,4] rgba(255,255,255,255) 1"},
      {1, "blt (5,6) [0,0,8,4] rgba(255,255,255,255) 1"},
      {0.5f, "blt (5,6) [0,0,8,4] rgba(255,255,255,128) 1"},
      {0, ""},
      {-1, ""},
      {not_a_number, ""},
  };
  auto image = sized(8, 4);
  for (const Case& c : cases) {
    Drawn d;
    draw_image_alpha(image.get(), &d.g, 5, 6, c.opacity, 1);
    // An empty expected string stands for an empty log, not for one blank entry, hence the choice
    // between two vectors.
    EXPECT_EQ(d.image.blits,
              c.blit[0] ? std::vector<std::string>{c.blit} : std::vector<std::string>{})
        << c.opacity;
  }
  // The two plain draws use opaque white and mode 0. The calls with a null image or null graphics
  // must return quietly, so the log ends after two entries.
  Drawn d;
  draw_image(image.get(), &d.g, 1, 2);
  draw_shared_image(image, &d.g, 3, 4);
  draw_image(nullptr, &d.g, 1, 2);
  draw_image(image.get(), nullptr, 1, 2);
  EXPECT_EQ(d.image.blits,
            (std::vector<std::string>{"blt (1,2) [0,0,8,4] rgba(255,255,255,255) 0",
                                      "blt (3,4) [0,0,8,4] rgba(255,255,255,255) 0"}));
}

// Cutting the left or top edge has to move the source origin by the same amount. At x = -10 the 64
// pixel image starts at 0, reads from source column 10 and keeps 54 columns. At x = 150 only 50
// columns fit before 200, and the source origin stays at 0.
TEST(ImageDrawing, TheClippedBlitDrawsOnlyWhatIsInsideDestinationAndClip) {
  auto wide = sized(64, 10);
  struct Case {
    int x, y;
    Kiln::IntRect clip;
    const char* blit;
  };
  // With the clip at (30,25) and the image at (20,20), the source starts at (10,5) and takes the
  // clip's 10 by 3 size. At x = -64 the right edge lands exactly on column 0, so nothing is left
  // to draw.
  const Case cases[] = {
      {-10, 5, {0, 0, 200, 100}, "blt (0,5) [10,0,54,10] rgba(1,2,3,4) 2"},
      {150, 95, {0, 0, 200, 100}, "blt (150,95) [0,0,50,5] rgba(1,2,3,4) 2"},
      {20, 20, {30, 25, 10, 3}, "blt (30,25) [10,5,10,3] rgba(1,2,3,4) 2"},
      {-64, 0, {0, 0, 200, 100}, ""},
      {-1, 0, {0, 0, 200, 100}, "blt (0,0) [1,0,63,10] rgba(1,2,3,4) 2"},
      {199, 99, {0, 0, 200, 100}, "blt (199,99) [0,0,1,1] rgba(1,2,3,4) 2"},
  };
  for (const Case& c : cases) {
    Drawn d;
    d.g.ClipRect(c.clip.x, c.clip.y, c.clip.width, c.clip.height);
    draw_image_colored(wide.get(), &d.g, c.x, c.y, Kiln::Color(1, 2, 3, 4), 2);
    EXPECT_EQ(d.image.blits,
              c.blit[0] ? std::vector<std::string>{c.blit} : std::vector<std::string>{})
        << c.x << "," << c.y;
  }
  // The translation moves the point, rounded.
  Drawn d;
  // Rounding applies to the sum: 1 + 2.6 = 3.6 becomes 4, and 1 + 0.4 = 1.4 becomes 1. Truncating
  // would give 3 for x.
  d.g.SetTranslation(2.6f, 0.4f);
  draw_image_colored(wide.get(), &d.g, 1, 1, Kiln::Color(1, 2, 3, 4), 0);
  EXPECT_EQ(d.image.blits, (std::vector<std::string>{"blt (4,1) [0,0,64,10] rgba(1,2,3,4) 0"}));
}

TEST(ImageDrawing, ScaledFloatRotatedAndStretchedDraws) {
  auto image = sized(10, 4);
  Drawn d;
  // The translation (1,2) is added to the point in all of these draws, so (5,6) is logged as (6,8)
  // and (3,4) as (4,6).
  d.g.SetTranslation(1, 2);
  draw_image_scaled(image.get(), &d.g, 5, 6, Kiln::Color(9, 9, 9, 9), 1,
                    1);  // scale 1: the clipped blit
  draw_image_scaled(image.get(), &d.g, 5, 6, Kiln::Color(9, 9, 9, 9), 2.5f, 1);
  // A scale of zero draws nothing, and neither does the negative scale in the next call. Both
  // leave no entry in the log.
  draw_image_scaled(image.get(), &d.g, 5, 6, Kiln::Color(9, 9, 9, 9), 0, 1);
  draw_image_scaled_alpha(image.get(), &d.g, 5, 6, 0.5f, -2, 1);
  // The opacity comes before the scale in this call: 2 is held to alpha 255, and 0.5 turns the 10
  // by 4 image into 5 by 2.
  draw_image_scaled_alpha(image.get(), &d.g, 5, 6, 2, 0.5f, 0);
  // The float draw keeps fractions, giving (1.25,2.5), where the integer blits round.
  draw_image_f(image.get(), &d.g, 0.25f, 0.5f, Kiln::Color(1, 1, 1, 1), 0);
  // The angle reaches the image with its sign reversed, so 0.5 is logged as -0.5, while the pivot
  // (2,1) is passed on unchanged.
  draw_image_rotated(image.get(), &d.g, 3, 4, Kiln::Color(1, 1, 1, 1), 0.5f, 2, 1, 0);
  // The centred form takes half the image size as its pivot, (5,2) for 10 by 4.
  draw_image_rotated_centered_alpha(image.get(), &d.g, 3, 4, 1, -0.25f, 1);
  draw_image_rotated_alpha(image.get(), &d.g, 3, 4, 0, 1, 0, 0, 1);
  EXPECT_EQ(d.image.blits, (std::vector<std::string>{
                               "blt (6,8) [0,0,10,4] rgba(9,9,9,9) 1",
                               "stretched [6,8,25,10] [0,0,10,4] rgba(9,9,9,9) 1",
                               "stretched [6,8,5,2] [0,0,10,4] rgba(255,255,255,255) 0",
                               "float (1.25,2.5) [0,0,10,4] rgba(1,1,1,1) 0",
                               "rotated (4,6) [0,0,10,4] rgba(1,1,1,1) 0 -0.5 (2,1)",
                               "rotated (4,6) [0,0,10,4] rgba(255,255,255,255) 1 0.25 (5,2)",
                           }));
}

// Unlike the blits, a quad with zero, negative or NaN opacity is still submitted, with alpha 0.
// The colour is packed with alpha in the top byte, so 0.5 becomes 0x80FFFFFF.
TEST(ImageDrawing, QuadsAreTwoTrianglesWithTheOpacityHeldInRange) {
  auto image = sized(8, 8);
  struct Case {
    float opacity;
    std::uint32_t colour;
  };
  const Case cases[] = {
      {1.7f, 0xFFFFFFFF}, {0.5f, 0x80FFFFFF}, {-0.5f, 0x00FFFFFF}, {not_a_number, 0x00FFFFFF}};
  for (const Case& c : cases) {
    Drawn d;
    // Mode 2 differs from the mode 1 passed to the draw, so the test can see both the switch
    // during the call and the return to the old mode.
    d.g.SetDrawMode(2);
    draw_image_quad_alpha(image.get(), &d.g, {0, 0}, {10, 0}, {10, 5}, {0, 5}, c.opacity, 1);
    ASSERT_EQ(d.image.calls.size(), 1u) << c.opacity;
    const DrawCall& call = d.image.calls[0];
    EXPECT_EQ(call.triangles, 2);
    EXPECT_EQ(call.draw_mode, 1);
    EXPECT_EQ(d.g.GetDrawMode(), 2) << "restored";
    // Columns are x, y, u and v. The corners are given in the order 0, 1, 2, 3 around the quad,
    // and the triangles use 0, 1, 2 and 0, 3, 2, sharing the diagonal from the first corner to the
    // third.
    const float expected[6][4] = {{0, 0, 0, 0}, {10, 0, 1, 0}, {10, 5, 1, 1},
                                  {0, 0, 0, 0}, {0, 5, 0, 1},  {10, 5, 1, 1}};
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(call.vertices[i].x, expected[i][0]);
      EXPECT_EQ(call.vertices[i].y, expected[i][1]);
      EXPECT_EQ(call.vertices[i].u, expected[i][2]);
      EXPECT_EQ(call.vertices[i].v, expected[i][3]);
      EXPECT_EQ(call.vertices[i].rhw, 1);
      EXPECT_EQ(call.vertices[i].color, c.colour) << c.opacity;
    }
  }
  Drawn d;
  // A stretch to zero height or zero width has no area, so neither call may reach the image.
  draw_image_stretched(image.get(), &d.g, 1, 1, 10, 0);
  draw_image_stretched(image.get(), &d.g, 1, 1, 0, 10);
  EXPECT_TRUE(d.image.blits.empty());
}

// Intensity is the mean of the channels, so pure red gives 255 / 3 = 85. Hue runs from 0 up to but
// not including 1, with red at 0.
TEST(ImageDrawing, ColoursGoThroughTheHsiModel) {
  const Hsi red = rgb_to_hsi(255, 0, 0);
  EXPECT_DOUBLE_EQ(red.h, 0);
  EXPECT_DOUBLE_EQ(red.s, 1);
  EXPECT_DOUBLE_EQ(red.i, 85);
  const Rgb back = hsi_to_rgb(red.h, red.s, red.i);
  EXPECT_NEAR(back.r, 255, 1e-5);
  EXPECT_NEAR(back.g, 0, 1e-5);
  EXPECT_NEAR(back.b, 0, 1e-5);

  struct Case {
    double r, g, b;
  };
  // The colours include the other primaries, mixed hues, a grey whose saturation is zero, and a
  // nearly black red.
  const Case round_trips[] = {{0, 255, 0},    {0, 0, 255},     {10, 200, 90},
                              {250, 20, 180}, {128, 128, 128}, {1, 0, 0}};
  for (const Case& c : round_trips) {
    const Hsi hsi = rgb_to_hsi(c.r, c.g, c.b);
    EXPECT_GE(hsi.h, 0);
    EXPECT_LT(hsi.h, 1);
    const Rgb rgb = hsi_to_rgb(hsi.h, hsi.s, hsi.i);
    EXPECT_NEAR(rgb.r, c.r, 1e-4) << c.r << "," << c.g << "," << c.b;
    EXPECT_NEAR(rgb.g, c.g, 1e-4) << c.r << "," << c.g << "," << c.b;
    EXPECT_NEAR(rgb.b, c.b, 1e-4) << c.r << "," << c.g << "," << c.b;
  }

  // Black has no hue or saturation to divide out.
  const Hsi black = rgb_to_hsi(0, 0, 0);
  // Exact comparison also catches a NaN left by dividing by the zero intensity, since NaN equals
  // nothing.
  EXPECT_EQ(black.h, 0);
  EXPECT_EQ(black.s, 0);
  EXPECT_EQ(black.i, 0);
}

// Every channel within tolerance steps.
::testing::AssertionResult near_pixel(std::uint32_t got, std::uint32_t expected,
                                      int tolerance = 1) {
  // Channels are compared one at a time. As whole numbers 0x0100 and 0x00FF differ by 1, though
  // one of their channels is 255 steps off.
  for (int shift = 0; shift < 32; shift += 8) {
    // The conversion to int makes the difference signed; subtracting the unsigned values would
    // wrap around when the first is smaller.
    const int a = int((got >> shift) & 0xFF);
    const int b = int((expected >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance)
      return ::testing::AssertionFailure() << std::hex << got << " is not near " << expected;
  }
  return ::testing::AssertionSuccess();
}

TEST(ImageDrawing, ShiftedCopiesKeepAlphaBlackAndGrey) {
  // Red, black, grey, transparent green.
  const std::uint32_t pixels[4] = {0xFFFF0000, 0xFF000000, 0x80808080, 0x0000FF00};
  auto image = texture(2, 2, [&](int x, int y) { return pixels[y * 2 + x]; });
  struct Case {
    float dh, ds, di;
    std::uint32_t expected[4];
  };
  // A third of the hue circle leads from one primary to the next. Removing red's saturation leaves
  // its mean, 85 or 0x55, in all channels. Adding 10 turns black into 0x0A and grey 0x80 into
  // 0x8A, while red would reach 285 and is held at 255. Intensity pushed below zero, or a NaN
  // shift, gives black with the alpha kept. The fully transparent pixel is unchanged in all rows.
  const Case cases[] = {
      {0, 0, 0, {0xFFFF0000, 0xFF000000, 0x80808080, 0x0000FF00}},
      {1.0f / 3, 0, 0, {0xFF00FF00, 0xFF000000, 0x80808080, 0x0000FF00}},   // red to green
      {-1.0f / 3, 0, 0, {0xFF0000FF, 0xFF000000, 0x80808080, 0x0000FF00}},  // red to blue
      {0, -1, 0, {0xFF555555, 0xFF000000, 0x80808080, 0x0000FF00}},         // no saturation: grey
      {0,
       0,
       10,
       {0xFFFF0000, 0xFF0A0A0A, 0x808A8A8A, 0x0000FF00}},  // brighter (red saturates), black too
      {0, 0, -300, {0xFF000000, 0xFF000000, 0x80000000, 0x0000FF00}},
      {not_a_number, not_a_number, not_a_number, {0xFF000000, 0xFF000000, 0x80000000, 0x0000FF00}},
  };
  for (const Case& c : cases) {
    const std::shared_ptr<Kiln::MemoryImage> shifted =
        hsi_shifted_image(image.get(), c.dh, c.ds, c.di);
    ASSERT_NE(shifted, nullptr);
    ASSERT_EQ(shifted->GetWidth(), 2);
    const std::uint32_t* bits = shifted->GetBits();
    for (int i = 0; i < 4; ++i)
      EXPECT_TRUE(near_pixel(bits[i], c.expected[i]))
          << "pixel " << i << " shift " << c.dh << "," << c.ds << "," << c.di;
  }
  EXPECT_EQ(hsi_shifted_image(nullptr, 0, 0, 0), nullptr);
}

using ImageDrawingPixels = A3dPixelTest;

// The 4 by 4 image scaled by 2 and 3 covers 8 by 12 pixels from (10,10), so columns 10 to 17 and
// rows 10 to 21. Were the point the centre, (16,20) would be blank.
TEST_F(ImageDrawingPixels, ScaledCenteredDrawsTheScaledImageFromThePoint) {
  auto image = texture(4, 4, 0xFFFF0000);
  Kiln::MemoryImage dest;
  dest.Create(32, 32);
  {
    Kiln::ImageGraphics g(&dest);
    // The colour and draw mode differ from those passed to the draw, so the checks after it show
    // that the caller's state is put back.
    g.SetColor(Kiln::Color(1, 2, 3));
    g.SetDrawMode(1);
    draw_image_scaled_centered(image.get(), &g, 10, 10, 2, 3, Kiln::Color(255, 255, 255, 255), 0);
    EXPECT_EQ(g.GetColor(), Kiln::Color(1, 2, 3));
    EXPECT_EQ(g.GetDrawMode(), 1);
    EXPECT_FALSE(g.GetColorizeImages());
  }
  const std::uint32_t* bits = dest.GetBits();
  const auto at = [&](int x, int y) { return bits[y * 32 + x]; };
  // Samples are taken inside the covered area with a small tolerance, and the blank ones lie a
  // pixel or more outside it, so the exact treatment of edge pixels does not decide the result.
  EXPECT_TRUE(near_pixel(at(11, 11), 0xFFFF0000u, 3));
  EXPECT_TRUE(near_pixel(at(16, 20), 0xFFFF0000u, 3));
  EXPECT_EQ(at(9, 11), 0u);
  EXPECT_EQ(at(19, 11), 0u);
  EXPECT_EQ(at(11, 23), 0u);
}

// Updates add up, 0.25 + 0.5 = 0.75, and drawing hands that sum to the animation. The test shares
// ownership of the animation, so it can read the time there afterwards.
TEST(AnimatedCursor, DrawsItsAnimationAtTheCursorWithAGrowingTime) {
  auto a = std::make_shared<Animation>();
  a->objects.push_back(pixel_quad("q", 0, 0, 4, 0, sized(8, 8)));
  A3DCursorDrawer cursor(a);
  cursor.update(0.25f);
  cursor.update(0.5f);
  EXPECT_EQ(cursor.time, 0.75f);
  RecordingImage dest(64, 64);
  Kiln::ImageGraphics g(&dest);
  cursor.draw(g, 30, 40);
  ASSERT_EQ(dest.calls.size(), 1u);
  // The quad's first corner is at the origin, so its recorded position equals the cursor position.
  EXPECT_EQ(dest.calls[0].vertices[0].x, 30);
  EXPECT_EQ(dest.calls[0].vertices[0].y, 40);
  EXPECT_EQ(a->chunks_time, 0.75f);

  // A cursor without an animation is allowed and draws nothing, so the count of recorded calls
  // stays at one.
  A3DCursorDrawer empty(nullptr);
  empty.draw(g, 1, 1);
  EXPECT_EQ(dest.calls.size(), 1u);
}

}  // namespace image_drawing_test
