#include <gtest/gtest.h>

#include <cstdint>

#include "raster/Collectors.h"
#include "support/raster/reference.h"

namespace collector_test {

using namespace talvo::g;

namespace {

Rgb888 rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Rgb888{b, g, r}; }

TEST(Collector, MeanOfWholePixelsIsTruncated) {
  RGBCollector<Rgb888> c;
  for (std::uint8_t red : {255, 254, 254, 254}) c.add(rgb(red, 0, 0));
  Rgb888 out{};
  c.take(out);
  EXPECT_EQ(out.red, 254);
  // take empties the collector for the next pixel
  EXPECT_EQ(c.count(), 0);
  c.add(rgb(1, 2, 3));
  c.take(out);
  EXPECT_EQ(out.value(), rgb(1, 2, 3).value());
}

TEST(Collector, PairSumsAtStoredChannelWidths) {
  RGBCollector<Rgb565> c;
  c.add_pair(Rgb565{0}, Rgb565{std::uint16_t(63 << 5)}, 32768);
  EXPECT_EQ(c.sum(1), 63 * 32768);
  EXPECT_EQ(c.sum(0), 0);
  EXPECT_EQ(c.count(), 1);
}

TEST(Collector, QuadIsBilinear) {
  RGBCollector<Rgb888> c;
  // red: 0, 40 on top; 80, 120 below; a quarter to the right, half down
  c.add_quad(rgb(0, 0, 0), rgb(40, 0, 0), rgb(80, 0, 0), rgb(120, 0, 0), 16384, 32768);
  EXPECT_EQ(c.sum(0), (std::int64_t(10 * 65536) * 32768 + std::int64_t(90 * 65536) * 32768) >> 16);
}

TEST(CollectorVoid, PairMovesTheWeightOffKeyPixels) {
  const Rgb888 key = rgb(255, 0, 255);
  for (std::uint32_t f : {0u, 1u, 32768u, 65536u}) {
    RGBCollectorVoid<Rgb888> c(key.value());
    c.add_pair(key, rgb(10, 0, 0), f);
    c.add_pair(rgb(10, 0, 0), key, f);
    EXPECT_EQ(c.sum(0), 2 * 10 * 65536) << f;
    EXPECT_EQ(c.count(), 2);
    c.add_pair(key, key, f);
    EXPECT_EQ(c.count(), 2);
  }
}

TEST(CollectorVoid, QuadWithKeyTopRowTakesTheBottomRowAlone) {
  const Rgb888 key = rgb(1, 2, 3);
  RGBCollectorVoid<Rgb888> c(key.value());
  c.add_quad(key, key, rgb(100, 0, 0), rgb(200, 0, 0), 32768, 0);
  EXPECT_EQ(c.sum(0), 150 * 65536);
  // a key pixel in the top row does not change the bottom row's weights
  c.add_quad(key, rgb(40, 0, 0), rgb(100, 0, 0), rgb(200, 0, 0), 16384, 32768);
  EXPECT_EQ(c.sum(0) - 150 * 65536,
            (std::int64_t(40 * 65536) * 32768 + std::int64_t(125 * 65536) * 32768) >> 16);
  // bottom row void: the top row alone, even with fy at its maximum
  c.add_quad(rgb(60, 0, 0), rgb(60, 0, 0), key, key, 0, 65535);
  EXPECT_EQ(c.count(), 3);
  // all four void: nothing
  c.add_quad(key, key, key, key, 100, 100);
  EXPECT_EQ(c.count(), 3);
}

TEST(CollectorVoid, NoSamplesGiveTheKeyWithItsXBits) {
  const std::uint32_t key = 0x7F102030u;
  RGBCollectorVoid<Rgbx8888> c(key);
  // differs from the key only in the x byte: still a key pixel
  c.add(Rgbx8888::from_value(0x00102030u));
  Rgbx8888 out = Rgbx8888::from_value(0xAA000000u);
  c.take(out);
  EXPECT_EQ(out.value(), key);
}

TEST(Collector, TakeKeepsTheXBitsOfTheOutPixel) {
  RGBCollector<Rgbx8888> c;
  c.add(Rgbx8888::from_value(0x11223344u));
  Rgbx8888 out = Rgbx8888::from_value(0x99000000u);
  c.take(out);
  EXPECT_EQ(out.value(), 0x99223344u);
}

TEST(Collector, OneBitAlphaIsOneOnlyWhenEverySampleIsOpaque) {
  const Rgba5551 opaque{0x8000 | 31}, clear{31};
  RGBACollector<Rgba5551> c;
  Rgba5551 out{};
  c.add(opaque);
  c.add_pair(opaque, opaque, 12345);
  c.take(out);
  EXPECT_EQ(out.bits >> 15, 1);
  c.add(opaque);
  c.add_pair(opaque, clear, 1);
  c.take(out);
  EXPECT_EQ(out.bits >> 15, 0);
  EXPECT_EQ(out.bits & 31, 31);
}

// The mean must be the exact truncated quotient for every count and sum,
// also where the sums are large.
TEST(Collector, MeanIsExactForManyCountsAndWeights) {
  for (std::uint32_t n :
       {1u, 2u, 3u, 4u, 5u, 7u, 9u, 16u, 100u, 1023u, 4097u, 65535u, 300000u, 1100000u}) {
    RGBACollector<Rgba8888> c;
    std::int64_t sums[4] = {};
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t a = raster_test::scramble(i * 3 + n),
                          b = raster_test::scramble(i * 7 + 1);
      const std::uint32_t f = raster_test::scramble(i + 99) % 65537;
      c.add_pair(Rgba8888::from_value(a), Rgba8888::from_value(b), f);
      for (int ch = 0; ch < 4; ++ch) {
        const int shift = ch == 0 ? 16 : ch == 1 ? 8 : ch == 2 ? 0 : 24;
        sums[ch] +=
            std::int64_t((a >> shift) & 255) * (65536 - f) + std::int64_t((b >> shift) & 255) * f;
      }
    }
    Rgba8888 out{};
    c.take(out);
    EXPECT_EQ(out.red, (sums[0] / n) >> 16) << n;
    EXPECT_EQ(out.green, (sums[1] / n) >> 16) << n;
    EXPECT_EQ(out.blue, (sums[2] / n) >> 16) << n;
    EXPECT_EQ(out.alpha, (sums[3] / n) >> 16) << n;
  }
}

}  // namespace

}  // namespace collector_test
