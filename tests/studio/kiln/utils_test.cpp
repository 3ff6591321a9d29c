// The application layer's small helpers: random values in steps, white with
// an alpha, powers of two, clamping, sizes fitted into boxes, vectors
// through matrices, zero-padded numbers, path pieces and the desktop ratio.

#include "studio/kiln/Utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/win/win_window.h"

namespace utils_test {

namespace {

using namespace talvo::kiln;
using talvo::math::Dimensions2;
using talvo::math::Point2;

TEST(KilnUtils, RandomValuesAreOneOfTheHundredAndOneSteps) {
  // When the bounds are equal or reversed, the first one is returned.
  EXPECT_EQ(random_between(5, 5), 5.0f);
  EXPECT_EQ(random_between(5, 3), 5.0f);
  for (int i = 0; i < 300; ++i) {
    const float value = random_between(0, 1);
    EXPECT_GE(value, 0.0f);
    EXPECT_LE(value, 1.0f);
    // Between 0 and 1 a step is 0.01, so a hundred times the value must be whole; the tolerance
    // covers float rounding.
    EXPECT_NEAR(value * 100, std::round(value * 100), 1e-3) << value;
  }
}

// Alphas outside 0 to 1 are held to that range before scaling; 0.5 * 255 = 127.5 rounds up to 128.
TEST(KilnUtils, WhiteWithAlphaHoldsTheAlphaAndRoundsIt) {
  struct Case {
    float alpha;
    int expected;
  };
  for (const Case& c :
       {Case{-0.2f, 0}, Case{0.5f, 128}, Case{1.7f, 255}, Case{0.0f, 0}, Case{1.0f, 255}}) {
    const Kiln::Color color = white_with_alpha(c.alpha);
    EXPECT_EQ(color, Kiln::Color(255, 255, 255, c.expected)) << c.alpha;
  }
}

TEST(KilnUtils, NextPowerOfTwo) {
  struct Case {
    unsigned int value;
    unsigned int expected;
  };
  // Zero becomes 1, and powers of two stay as they are. Above 0x80000000 no larger power fits in
  // 32 bits, so such values come back unchanged.
  const Case cases[] = {{0, 1},
                        {1, 1},
                        {2, 2},
                        {3, 4},
                        {800, 1024},
                        {1024, 1024},
                        {1025, 2048},
                        {0x80000000u, 0x80000000u},
                        {0x80000001u, 0x80000001u},
                        {0xFFFFFFFFu, 0xFFFFFFFFu}};
  for (const Case& c : cases) {
    unsigned int value = c.value;
    next_power_of_two(value);
    EXPECT_EQ(value, c.expected) << c.value;
  }
}

TEST(KilnUtils, ClampPrefersTheLowBound) {
  float value = 5;
  clamp(value, 0, 3);
  EXPECT_EQ(value, 3.0f);
  value = -1;
  clamp(value, 0, 3);
  EXPECT_EQ(value, 0.0f);
  value = 2;
  clamp(value, 4, 1);  // low above high: low wins for a value below it
  // The high bound is not applied to the result afterwards, or 4 would be cut down to 1.
  EXPECT_EQ(value, 4.0f);
}

TEST(KilnUtils, SizesFitTheirBoxCentred) {
  struct Case {
    Dimensions2<int> box, size, fitted;
    Point2<int> offset;
  };
  // The size is scaled by the smaller of the two ratios and the leftover is halved, dropping
  // fractions: 100x100 in 101x50 becomes 50x50 with x offset (101 - 50) / 2 = 25. A zero side is
  // no obstacle: 3x0 grows to 100x0, and 0x0 stays and gets the middle of the box.
  const Case cases[] = {
      {{100, 100}, {200, 100}, {100, 50}, {0, 25}}, {{300, 200}, {100, 100}, {200, 200}, {50, 0}},
      {{101, 100}, {100, 100}, {100, 100}, {0, 0}}, {{101, 50}, {100, 100}, {50, 50}, {25, 0}},
      {{100, 100}, {3, 0}, {100, 0}, {0, 50}},      {{100, 60}, {0, 0}, {0, 0}, {50, 30}},
  };
  for (const Case& c : cases) {
    Dimensions2<int> size = c.size;
    // Starting at -1 shows that an offset of 0 is really written.
    Point2<int> offset{-1, -1};
    fit_size_centered(c.box, size, offset);
    EXPECT_EQ(size, c.fitted) << c.size.width << "x" << c.size.height;
    EXPECT_EQ(offset, c.offset) << c.size.width << "x" << c.size.height;
  }

  // Floats keep their fractions: 101 / 200 scales the height to 50.5, leaving (101 - 50.5) / 2 =
  // 25.25 above.
  Dimensions2<float> size{200, 100};
  Point2<float> offset;
  fit_size_centered(Dimensions2<float>{101, 101}, size, offset);
  EXPECT_FLOAT_EQ(size.width, 101);
  EXPECT_FLOAT_EQ(size.height, 50.5f);
  EXPECT_FLOAT_EQ(offset.x, 0);
  EXPECT_FLOAT_EQ(offset.y, 25.25f);
}

TEST(KilnUtils, VectorsAreRowVectorsTimesTheMatrix) {
  // Translation in the last row, a scale of 2 on y.
  const float matrix[16] = {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
  float v[4] = {1, 2, 3, 1};
  // Each result sums a column: x = 1 * 1 + 1 * 10 = 11, y = 2 * 2 + 20 = 24, z = 3 + 30 = 33.
  transform_vector4(v, matrix);
  EXPECT_EQ(v[0], 11);
  EXPECT_EQ(v[1], 24);
  EXPECT_EQ(v[2], 33);
  EXPECT_EQ(v[3], 1);
  // The last column takes only z, so w becomes 2 and its former value of 1 drops out.
  const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
  float p[4] = {4, 6, 2, 1};
  transform_vector4(p, projection);
  EXPECT_EQ(p[3], 2);
}

// The minus sign counts as one of the five characters, and longer numbers are not cut.
TEST(KilnUtils, NumbersArePaddedToFiveCharacters) {
  EXPECT_EQ(zero_padded_number(42), "00042");
  EXPECT_EQ(zero_padded_number(0), "00000");
  EXPECT_EQ(zero_padded_number(123456), "123456");
  EXPECT_EQ(zero_padded_number(-42), "-0042");
}

// Both separators count, and the folder keeps its last one, so folder plus name gives the path
// back. The stem loses only the part from the name's last dot.
TEST(KilnUtils, PathPieces) {
  struct Case {
    const char* path;
    const char* name;
    const char* folder;
    const char* stem;
  };
  const Case cases[] = {
      {"a/b.c/d", "d", "a/b.c/", "d"},
      {"fire.png", "fire.png", "", "fire"},
      {"x.tar.gz", "x.tar.gz", "", "x.tar"},
      {"data\\gui\\button.PNG", "button.PNG", "data\\gui\\", "button"},
      {"mixed/a\\b.c", "b.c", "mixed/a\\", "b"},
      {"folder/", "", "folder/", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_file_name(c.path), c.name) << c.path;
    EXPECT_EQ(path_folder(c.path), c.folder) << c.path;
    EXPECT_EQ(path_stem(c.path), c.stem) << c.path;
  }
}

TEST(KilnUtils, TheDesktopRatioIsStrictlyCloserOrNot) {
  struct Case {
    int width, height;
    bool wide;
  };
  const Case cases[] = {{1920, 1080, true}, {1366, 768, true},   {1280, 800, true},
                        {1024, 768, false}, {1280, 1024, false}, {1440, 960, false}};
  // 1440x960 is 1.5, midway between the two ratios, and a tie counts as not closer; 1280x800 is
  // 1.6 and so nearer to the first.
  for (const Case& c : cases) {
    platform::set_display_override(c.width, c.height, {0, 0, c.width, c.height});
    EXPECT_EQ(desktop_ratio_is_closer(1.6666666f, 1.3333334f), c.wide)
        << c.width << "x" << c.height;
  }
  // Otherwise the last case's size would remain in force for later tests.
  platform::set_display_override(0, 0, {});
}

TEST(KilnUtils, WithoutAnApplicationThereIsNoOffset) {
  // An application left over from another test could supply an offset of its own, so its absence
  // is checked first.
  ASSERT_EQ(app(), nullptr);
  EXPECT_EQ(wide_screen_offset(), (Point2<std::int32_t>{0, 0}));
}

}  // namespace

}  // namespace utils_test
