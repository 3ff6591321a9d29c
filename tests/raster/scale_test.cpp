/*
 * Checks resizing with scale_image, mostly by comparing its output with sums worked out
 * independently or by hand. Kind 0 takes the nearest pixel; kinds 1 to 4 average the source area
 * under each destination pixel and differ in whether a sample past the right or bottom edge
 * repeats the edge or wraps round. Colour keys, alpha and one-pixel sources change which samples
 * contribute. The remaining tests fix what happens around the arithmetic: exact copies at the same
 * size, refused arguments, unserved formats and the order of locks.
 */
#include "raster/Scale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "support/raster/reference.h"
#include "support/raster/spy_image.h"

namespace scale_test {

using namespace talvo::g;
namespace rt = raster_test;

namespace {

// Re-creates the image with the given format and size, then stores value(x, y) row by row. Callers
// that need a colour key set it afterwards.
void make(ImageRow& image, std::int32_t id, std::int32_t w, std::int32_t h,
          const std::function<std::uint32_t(std::int32_t, std::int32_t)>& value) {
  image.reset(w, h, PelFmt(id));
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x) rt::put(image, x, y, value(x, y));
}

// Lists the pixels row by row. The mask removes bits a test does not care about, such as an x
// byte, or singles out one field.
std::vector<std::uint32_t> pixels(const ImageRow& image, std::uint32_t mask = 0xFFFFFFFFu) {
  std::vector<std::uint32_t> out;
  for (std::int32_t y = 0; y < image.height(); ++y)
    for (std::int32_t x = 0; x < image.width(); ++x) out.push_back(rt::at(image, x, y) & mask);
  return out;
}

// Expects v within 0 to 255; a larger value would spill into the next channel.
std::uint32_t grey(std::uint32_t v) { return v << 16 | v << 8 | v; }

// The averaging written out plainly for Rgb888: the sums of each destination
// pixel built sample by sample, without collectors or row pointers.
std::vector<std::uint32_t> reference_average(const ImageRow& s, std::int32_t w, std::int32_t h,
                                             int kind) {
  const std::int64_t W = s.width(), H = s.height();
  // Kind 2 wraps horizontally, 3 vertically, 4 both ways, and kind 1 repeats the edge on both
  // axes.
  const bool wrap_x = kind == 2 || kind == 4, wrap_y = kind == 3 || kind == 4;
  const std::int64_t sx = (W << 16) / w, sy = (H << 16) / h;
  // Positions reach at most one past the last column, so a single subtraction is enough to wrap,
  // and a one-pixel-wide source ends up at column 0 either way.
  auto col = [&](std::int64_t c) { return c < W ? c : wrap_x ? c - W : W - 1; };
  auto row = [&](std::int64_t r) { return r < H ? r : wrap_y ? r - H : H - 1; };
  auto ch = [&](std::int64_t c, std::int64_t r, int k) -> std::int64_t {
    return (rt::at(s, std::int32_t(col(c)), std::int32_t(row(r))) >> (16 - 8 * k)) & 255;
  };
  // Boundary k of d over e source pixels, in 16.16 fixed point. Computing it from k instead of
  // adding a rounded step keeps the last boundary exact: e = 4 and d = 3 give 0, 87381, 174762 and
  // 262144.
  auto b = [](std::int64_t k, std::int64_t e, std::int64_t d) { return k * e * 65536 / d; };
  // Holds when both axes divide evenly, as in 4 to 2, so that areas consist of whole pixels. A
  // kept axis has a ratio of one and qualifies as well.
  const bool shortcut = (sx & 0xFFFF) == 0 && (sy & 0xFFFF) == 0 && sx && sy && W >= 2 && H >= 2;
  // An axis that is kept or enlarged without wrapping spans one pixel less, so the final samples
  // blend within the last pair. Going from 2 to 4 the areas then start at 0, 0.25, 0.5 and 0.75;
  // with wrapping they start at 0, 0.5, 1 and 1.5.
  const std::int64_t ex = shortcut ? W : (!wrap_x && sx <= 65536 ? W - 1 : W);
  const std::int64_t ey = shortcut ? H : (!wrap_y && sy <= 65536 ? H - 1 : H);
  std::vector<std::uint32_t> out;
  for (std::int64_t i = 0; i < h; ++i) {
    for (std::int64_t j = 0; j < w; ++j) {
      const std::int64_t x0 = b(j, ex, w), x1 = b(j + 1, ex, w), y0 = b(i, ey, h),
                         y1 = b(i + 1, ey, h);
      std::int64_t sum[3] = {}, count = 0;
      if (shortcut) {
        // Whole pixels are shifted left by 16 to share the scale of the blended sums below.
        for (std::int64_t r = y0 >> 16; r < y1 >> 16; ++r)
          for (std::int64_t c = x0 >> 16; c < x1 >> 16; ++c, ++count)
            for (int k = 0; k < 3; ++k) sum[k] += ch(c, r, k) << 16;
      } else {
        const std::int64_t c0 = x0 >> 16, fx = x0 & 65535, r0 = y0 >> 16, fy = y0 & 65535;
        // Subtracting 1 keeps an area that ends exactly on a pixel boundary from taking in the
        // next pixel.
        const std::int64_t cl = (x1 - 1) >> 16, rl = (y1 - 1) >> 16;
        for (int k = 0; k < 3; ++k) {
          // The corner sample is blended from four pixels. Two weights of 16 fraction bits give
          // 32, and the shift after the vertical blend brings them back to 16.
          const std::int64_t top = ch(c0, r0, k) * (65536 - fx) + ch(c0 + 1, r0, k) * fx;
          const std::int64_t bottom = ch(c0, r0 + 1, k) * (65536 - fx) + ch(c0 + 1, r0 + 1, k) * fx;
          sum[k] += (top * (65536 - fy) + bottom * fy) >> 16;
        }
        ++count;
        // Samples on the top edge are blended vertically only, those on the left edge horizontally
        // only, and inner pixels are taken whole. Each one adds 1 to the count whatever its
        // weights are.
        for (std::int64_t c = c0 + 1; c <= cl; ++c, ++count)
          for (int k = 0; k < 3; ++k) sum[k] += ch(c, r0, k) * (65536 - fy) + ch(c, r0 + 1, k) * fy;
        for (std::int64_t r = r0 + 1; r <= rl; ++r) {
          for (int k = 0; k < 3; ++k) sum[k] += ch(c0, r, k) * (65536 - fx) + ch(c0 + 1, r, k) * fx;
          ++count;
          for (std::int64_t c = c0 + 1; c <= cl; ++c, ++count)
            for (int k = 0; k < 3; ++k) sum[k] += ch(c, r, k) << 16;
        }
      }
      std::uint32_t v = 0;
      // Both the division and the shift discard the remainder, so averages are truncated and not
      // rounded.
      for (int k = 0; k < 3; ++k) v |= std::uint32_t((sum[k] / count) >> 16) << (16 - 8 * k);
      out.push_back(v);
    }
  }
  return out;
}

TEST(ScaleImage, AveragingMatchesThePlainSumsForManySizesAndKinds) {
  const std::int32_t sizes[] = {1, 2, 3, 4, 5, 7};
  const std::int32_t targets[] = {1, 2, 3, 4, 6, 9, 13};
  for (std::int32_t W : sizes)
    for (std::int32_t H : sizes) {
      ImageRow source;
      make(source, fmt_rgb888, W, H,
           [&](std::int32_t x, std::int32_t y) { return rt::scramble(x * 31 + y * 7 + W); });
      for (std::int32_t w : targets)
        for (std::int32_t h : targets)
          for (int kind = 1; kind <= 4; ++kind) {
            // An unchanged size is copied without averaging, which the reference sums do not
            // describe.
            if (w == W && h == H) continue;
            ImageRow d;
            scale_image(d, source, w, h, kind);
            ASSERT_EQ(pixels(d), reference_average(source, w, h, kind))
                << W << "x" << H << " to " << w << "x" << h << " kind " << kind;
          }
    }
}

// The routines with key sum through the collectors; without key whole boxes
// take a shorter way. A key that matches no pixel must give the same image.
TEST(ScaleImage, KeyMatchingNoPixelChangesNothing) {
  // The first four pairs reduce by whole boxes, up to 17 by 17 pixels. The last two have
  // fractional areas, one shrinking and one enlarging.
  const std::pair<std::int32_t, std::int32_t> sizes[][2] = {{{8, 6}, {4, 3}}, {{16, 8}, {4, 2}},
                                                            {{9, 9}, {3, 3}}, {{34, 34}, {2, 2}},
                                                            {{7, 5}, {3, 4}}, {{3, 2}, {8, 5}}};
  for (const rt::Format& f : rt::formats())
    for (const auto& [from, to] : sizes)
      for (int kind = 1; kind <= 4; ++kind) {
        ImageRow source, plain, keyed;
        make(source, f.id, from.first, from.second, [&](std::int32_t x, std::int32_t y) {
          const std::uint32_t v =
              rt::scramble(std::uint32_t(x * 131 + y * 17 + f.id)) & rt::size_mask(f);
          // A pixel whose bits outside the x field are zero would match the key, so its lowest bit
          // is set.
          return (v & ~f.x_mask) == 0 ? v | 1u : v;  // 0 is the key
        });
        scale_image(plain, source, to.first, to.second, kind);
        // The key is set after the plain image has been scaled, because it is the source's key
        // that selects the keyed routines.
        source.set_color_key(0);
        scale_image(keyed, source, to.first, to.second, kind);
        // With alpha forced, key 0 is compared as 0xFF000000, which an opaque black pixel could
        // match.
        if (f.id == fmt_rgba8888 && kind == 4) continue;  // the key's alpha is forced
        EXPECT_EQ(rt::bytes_of(plain), rt::bytes_of(keyed))
            << f.name << " " << from.first << "x" << from.second << " kind " << kind;
      }
}

TEST(ScaleImage, SameSizeIsAnExactCopyWhateverTheKind) {
  ImageRow source;
  make(source, fmt_rgb565, 4, 3,
       [](std::int32_t x, std::int32_t y) { return rt::scramble(x + 4 * y) & 0xFFFF; });
  rt::put(source, 1, 1, 0xF81F);
  source.set_color_key(0xF81F);
  // The kind is not examined when the size stays the same, so even 99 and -1 give a copy.
  for (int kind : {0, 3, 99, -1}) {
    ImageRow d;
    // The destination starts with another size and format, which the copy has to replace along
    // with the pixels and the key.
    make(d, fmt_rgbx8888, 2, 2, [](std::int32_t, std::int32_t) { return 0x12345678u; });
    scale_image(d, source, 4, 3, kind);
    EXPECT_EQ(d.format().id(), fmt_rgb565);
    EXPECT_EQ(rt::bytes_of(d), rt::bytes_of(source)) << kind;
    EXPECT_TRUE(d.has_color_key());
    EXPECT_EQ(d.color_key(), 0xF81Fu);
  }
  // onto itself: nothing changes, not even the block
  const std::uint8_t* block = source.block();
  const auto before = rt::bytes_of(source);
  scale_image(source, source, 4, 3, 1);
  EXPECT_EQ(source.block(), block);
  EXPECT_EQ(rt::bytes_of(source), before);
}

TEST(ScaleImage, SameSizeCopiesIndexedImagesWithTheirKey) {
  Palette palette(fmt_rgb888, 4);
  ImageRow source;
  source.reset(3, 2, PelFmt(fmt_index8, &palette));
  for (std::int32_t i = 0; i < 6; ++i) rt::put(source, i % 3, i / 3, std::uint32_t(i % 4));
  // For an indexed image the key is a palette index, not a colour.
  source.set_color_key(2);
  ImageRow d;
  scale_image(d, source, 3, 2, 1);
  EXPECT_EQ(rt::bytes_of(d), rt::bytes_of(source));
  ASSERT_NE(d.format().palette(), nullptr);
  EXPECT_EQ(d.color_key(), 2u);
}

TEST(ScaleImage, InPlaceResizeEqualsScalingACopy) {
  ImageRow image, copy, expected;
  make(image, fmt_rgba4444, 5, 7,
       [](std::int32_t x, std::int32_t y) { return rt::scramble(x * 5 + y) & 0xFFFF; });
  rt::put(image, 2, 3, 0x0F0F);
  image.set_color_key(0x0F0F);
  make(copy, fmt_rgba4444, 5, 7,
       [&](std::int32_t x, std::int32_t y) { return rt::at(image, x, y); });
  copy.set_color_key(0x0F0F);
  for (int kind = 0; kind <= 4; ++kind) {
    // Rebuilt for each kind, because scaling in place overwrites its own source. An implementation
    // that re-created the destination before reading would fail here.
    ImageRow in_place;
    make(in_place, fmt_rgba4444, 5, 7,
         [&](std::int32_t x, std::int32_t y) { return rt::at(image, x, y); });
    in_place.set_color_key(0x0F0F);
    scale_image(in_place, in_place, 3, 4, kind);
    scale_image(expected, copy, 3, 4, kind);
    EXPECT_EQ(rt::bytes_of(in_place), rt::bytes_of(expected)) << kind;
  }
}

TEST(ScaleImage, NearestTakesTheCentresOfTheAreas) {
  ImageRow source, d;
  make(source, fmt_rgb888, 4, 4,
       [](std::int32_t x, std::int32_t y) { return std::uint32_t(10 * y + x); });
  scale_image(d, source, 2, 2, 0);
  // Each area is 2 by 2 and its centre falls on the pixel at offset 1, so the first result is
  // column 1 of row 1, that is 11.
  EXPECT_EQ(pixels(d), (std::vector<std::uint32_t>{11, 13, 31, 33}));
  // format 9 takes the nearest pixel under every kind
  make(source, fmt_index8, 4, 4,
       [](std::int32_t x, std::int32_t y) { return std::uint32_t(10 * y + x); });
  // An average of palette indices would name an unrelated colour, so kinds 1 to 4 must not blend
  // here.
  for (int kind = 0; kind <= 4; ++kind) {
    scale_image(d, source, 2, 2, kind);
    EXPECT_EQ(pixels(d), (std::vector<std::uint32_t>{11, 13, 31, 33})) << kind;
  }
}

TEST(ScaleImage, HalvingAveragesEachBlockTruncated) {
  ImageRow source, d;
  // The block sums to 1017, and 1017 / 4 = 254.25 becomes 254. Alpha changes at column 2, on a
  // block boundary, so it is not mixed.
  const std::uint32_t block[4] = {255, 254, 254, 254};
  make(source, fmt_rgba8888, 4, 4, [&](std::int32_t x, std::int32_t y) {
    return grey(block[(y % 2) * 2 + x % 2]) | std::uint32_t(x < 2 ? 255 : 0) << 24;
  });
  for (int kind = 1; kind <= 4; ++kind) {
    scale_image(d, source, 2, 2, kind);
    EXPECT_EQ(pixels(d), (std::vector<std::uint32_t>{0xFF000000u | grey(254), grey(254),
                                                     0xFF000000u | grey(254), grey(254)}))
        << kind;
  }
}

TEST(ScaleImage, EnlargingClampsOrWrapsTheHorizontalEdge) {
  ImageRow source, d;
  make(source, fmt_rgbx8888, 2, 2,
       [](std::int32_t x, std::int32_t) { return grey(x ? 200 : 100); });
  const std::vector<std::uint32_t> clamped = {100, 125, 150, 175}, wrapped = {100, 150, 200, 150};
  for (int kind = 1; kind <= 4; ++kind) {
    scale_image(d, source, 4, 4, kind);
    // Rows are identical in the source, so vertical wrapping cannot show and kind 3 matches kind
    // 1. When wrapping, the last sample lies halfway between 200 and the first column's 100, hence
    // 150.
    const auto& row = kind == 1 || kind == 3 ? clamped : wrapped;
    for (std::int32_t y = 0; y < 4; ++y)
      for (std::int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(rt::at(d, x, y) & 0xFF, row[x]) << kind << " " << x << "," << y;
  }
}

TEST(ScaleImage, ShrinkingBothAxesIsTheSameForEveryAveragingKind) {
  ImageRow source, first, d;
  make(source, fmt_rgb565, 7, 5,
       [](std::int32_t x, std::int32_t y) { return rt::scramble(x * 3 + y * 11) & 0xFFFF; });
  scale_image(first, source, 3, 2, 1);
  // When both axes shrink, the areas cover the full source and no sample reaches past its edge, so
  // the choice between clamping and wrapping has nothing to act on.
  for (int kind = 2; kind <= 4; ++kind) {
    scale_image(d, source, 3, 2, kind);
    EXPECT_EQ(rt::bytes_of(d), rt::bytes_of(first)) << kind;
  }
}

TEST(ScaleImage, KeptWidthIsResampledOverTheClampedWidth) {
  ImageRow source, d;
  make(source, fmt_rgb888, 4, 3,
       [](std::int32_t x, std::int32_t) { return grey(40 * std::uint32_t(x)); });
  scale_image(d, source, 4, 2, 1);
  // The width stays 4 but spans only 3 source pixels, so areas start at 0, 0.75, 1.5 and 2.25. The
  // second averages the blend 30 with the whole pixel 40 to get 35; the last has just its blend of
  // 80 and 120, which is 90.
  EXPECT_EQ(pixels(d), (std::vector<std::uint32_t>{grey(0), grey(35), grey(70), grey(90), grey(0),
                                                   grey(35), grey(70), grey(90)}));
}

TEST(ScaleImage, KeyPixelsAreLeftOut) {
  const std::uint32_t key = 0xFF00FF;
  ImageRow source, d;
  // left block: three key pixels and one grey 77; right block: all key
  make(source, fmt_rgb888, 4, 2,
       [&](std::int32_t x, std::int32_t y) { return x == 1 && y == 1 ? grey(77) : key; });
  source.set_color_key(key);
  scale_image(d, source, 2, 1, 1);
  // The left area averages its single remaining pixel, so 77 is not diluted by the three left out.
  // An area made up of key pixels yields the key itself.
  EXPECT_EQ(pixels(d), (std::vector<std::uint32_t>{grey(77), key}));
  // A resized image does not take over the source's key, unlike a copy at the same size.
  EXPECT_FALSE(d.has_color_key());

  // enlarging next to a key column: no blend takes in the key's colour
  make(source, fmt_rgb888, 2, 2, [&](std::int32_t x, std::int32_t) { return x ? key : grey(100); });
  source.set_color_key(key);
  for (int kind = 1; kind <= 4; ++kind) {
    scale_image(d, source, 4, 4, kind);
    // This includes samples that start on the key column, such as the third column under kinds 2
    // and 4, which begins at source position 1.0.
    for (std::uint32_t v : pixels(d)) EXPECT_EQ(v, grey(100)) << kind;
  }
}

TEST(ScaleImage, KeyComparesTheFormatsBitsOnly) {
  // Rgbx4444: the x nibble is not compared; the key's x bits are written.
  ImageRow source, d;
  make(source, fmt_rgbx4444, 2, 2,
       [](std::int32_t x, std::int32_t) { return x ? 0x5F0Fu : 0x0123u; });
  source.set_color_key(0xAF0F);
  scale_image(d, source, 1, 2, 1);
  // The pixel 0x5F0F and the key 0xAF0F agree in the low 12 bits, so that column is left out and
  // 0x0123 stays unmixed.
  EXPECT_EQ(pixels(d), (std::vector<std::uint32_t>{0x0123u, 0x0123u}));
  make(source, fmt_rgbx4444, 2, 2, [](std::int32_t, std::int32_t) { return 0x5F0Fu; });
  source.set_color_key(0xAF0F);
  scale_image(d, source, 1, 1, 1);
  EXPECT_EQ(pixels(d), (std::vector<std::uint32_t>{0xAF0Fu}));
}

TEST(ScaleImage, OneBitAlphaSurvivesOnlyFullyOpaqueAreas) {
  ImageRow source, d;
  // the last column is transparent
  make(source, fmt_rgba5551, 4, 2,
       [](std::int32_t x, std::int32_t) { return x == 3 ? 0x7FFFu : 0xFFFFu; });
  scale_image(d, source, 2, 1, 1);
  // The right area mixes opaque and transparent pixels and loses its alpha bit, while its colour
  // remains white.
  EXPECT_EQ(pixels(d), (std::vector<std::uint32_t>{0xFFFFu, 0x7FFFu}));
  // enlarging: areas with a weight on the transparent column lose the bit
  scale_image(d, source, 8, 1, 1);
  const std::vector<std::uint32_t> alpha = pixels(d, 0x8000);
  // Areas start 0.375 source pixels apart. The seventh starts at 2.25 and is the first to blend in
  // column 3; the sixth ends at 2.25 and still uses columns 1 and 2 alone.
  EXPECT_EQ(alpha,
            (std::vector<std::uint32_t>{0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0x8000, 0, 0}));
}

TEST(ScaleImage, KindFourComparesTheRgba8888KeyAsOpaque) {
  const std::uint32_t key = 0x40FF00FFu, opaque_key = 0xFFFF00FFu, green = 0xFF00FF00u;
  ImageRow source, d;
  make(source, fmt_rgba8888, 2, 2, [&](std::int32_t x, std::int32_t) { return x ? green : key; });
  source.set_color_key(key);
  scale_image(d, source, 1, 1, 1);
  EXPECT_EQ(pixels(d), (std::vector<std::uint32_t>{green}));
  scale_image(d, source, 1, 1, 4);
  // Under kind 4 the key counts as 0xFFFF00FF, so pixels with alpha 0x40 no longer match. Alpha
  // becomes (64 + 255) / 2 = 159, or 0x9F, and the colour channels become 127.
  EXPECT_EQ(pixels(d), (std::vector<std::uint32_t>{0x9F7F7F7Fu}));  // the key's pixels averaged in

  make(source, fmt_rgba8888, 2, 2,
       [&](std::int32_t x, std::int32_t) { return x ? green : opaque_key; });
  source.set_color_key(key);
  scale_image(d, source, 1, 1, 4);
  EXPECT_EQ(pixels(d), (std::vector<std::uint32_t>{green}));
  make(source, fmt_rgba8888, 2, 2, [&](std::int32_t, std::int32_t) { return opaque_key; });
  source.set_color_key(key);
  scale_image(d, source, 1, 3, 4);
  // The key is also written in its opaque form, not with the alpha 0x40 it was set with.
  EXPECT_EQ(pixels(d), (std::vector<std::uint32_t>{opaque_key, opaque_key, opaque_key}));
}

// A source one pixel wide or high has no neighbour to blend with; its edge
// pixel stands in, under every kind and size.
TEST(ScaleImage, OnePixelWideOrHighSourcesReadOnlyTheirOwnPixels) {
  ImageRow source, d;
  make(source, fmt_rgbx8888, 1, 1, [](std::int32_t, std::int32_t) { return 0x00A0B0C0u; });
  for (int kind = 0; kind <= 4; ++kind)
    for (auto [w, h] : {std::pair{3, 5}, std::pair{1, 4}, std::pair{7, 1}}) {
      scale_image(d, source, w, h, kind);
      for (std::uint32_t v : pixels(d, 0xFFFFFF))
        EXPECT_EQ(v, 0xA0B0C0u) << kind << " " << w << "x" << h;
    }

  // one column with a key at the top: the column's own pixels only
  const std::uint32_t key = 0x010203;
  make(source, fmt_rgb888, 1, 3,
       [&](std::int32_t, std::int32_t y) { return y == 0 ? key : grey(60 * y); });
  source.set_color_key(key);
  scale_image(d, source, 3, 1, 1);
  // The result is (60 + 60 + 120) / 3 = 80, not the plain mean 90. The sample that starts on the
  // key still counts, with the colour of the row below it.
  EXPECT_EQ(pixels(d), (std::vector<std::uint32_t>{grey(80), grey(80), grey(80)}));
  make(source, fmt_rgb888, 3, 1,
       [&](std::int32_t x, std::int32_t) { return x == 0 ? key : grey(60 * x); });
  source.set_color_key(key);
  scale_image(d, source, 1, 3, 1);
  EXPECT_EQ(pixels(d), (std::vector<std::uint32_t>{grey(80), grey(80), grey(80)}));
}

TEST(ScaleImage, UnservedKindsAndFormatsWriteNothing) {
  ImageRow source, d;
  make(source, fmt_rgb888, 4, 4, [](std::int32_t, std::int32_t) { return 0x808080u; });
  for (int kind : {5, -1}) {
    scale_image(d, source, 2, 3, kind);
    // The destination is re-created at the requested size even though no routine then fills it, so
    // its old content is gone.
    EXPECT_EQ(d.width(), 2);
    EXPECT_EQ(d.height(), 3);
    EXPECT_EQ(pixels(d), std::vector<std::uint32_t>(6, 0)) << kind;
  }
  make(source, fmt_raw32, 4, 4, [](std::int32_t, std::int32_t) { return 0x808080u; });
  scale_image(d, source, 2, 2, 0);
  EXPECT_EQ(d.format().id(), fmt_raw32);
  EXPECT_EQ(pixels(d), std::vector<std::uint32_t>(4, 0));
}

TEST(ScaleImage, RefusesSizesOutsideItsRange) {
  ImageRow source, d;
  make(source, fmt_rgb888, 2, 2, [](std::int32_t, std::int32_t) { return 1u; });
  EXPECT_THROW(scale_image(d, source, 0, 2, 1), std::domain_error);
  EXPECT_THROW(scale_image(d, source, 3, -1, 1), std::domain_error);
  ImageRow empty;
  empty.reset(0, 0, PelFmt(fmt_rgb888));
  EXPECT_THROW(scale_image(d, empty, 3, 3, 1), std::domain_error);
  ImageRow wide;
  wide.reset(max_scale_source + 1, 1, PelFmt(fmt_rgb565));
  EXPECT_THROW(scale_image(d, wide, 2, 1, 1), std::domain_error);
  // The arguments are checked before the destination is touched, so a caller that catches the
  // exception still has its old image.
  EXPECT_EQ(d.width(), 0);  // nothing was re-created
}

TEST(ScaleImage, LocksTheDestinationForWritingThenTheSource) {
  std::vector<std::string> log;
  rt::SpyImage source("source", log), d("destination", log);
  source.reset(4, 4, PelFmt(fmt_rgb565));
  scale_image(d, source, 2, 2, 1);
  // Both images are locked over their full size, the destination first, and they are unlocked in
  // that same order. The log must stay free of further locks.
  EXPECT_EQ(log, (std::vector<std::string>{"destination lock 3 0,0,2,2", "source lock 1 0,0,4,4",
                                           "destination unlock", "source unlock"}));
  // a lost device writes nothing and still unlocks what it locked
  log.clear();
  d.lost = true;
  scale_image(d, source, 3, 3, 2);
  // The destination's lock gave no pixels, so it is not unlocked, but the source was locked all
  // the same and has to be released.
  EXPECT_EQ(log, (std::vector<std::string>{"destination lock 3 0,0,3,3", "source lock 1 0,0,4,4",
                                           "source unlock"}));
}

}  // namespace

}  // namespace scale_test
