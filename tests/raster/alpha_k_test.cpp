/*
 * Checks blending by a constant factor against a per-pixel model, against worked pixel values and
 * against recorded lock calls. Calls go through blend(), which borrows an operation from the
 * destination's context and hands it back afterwards. Where the model is used, the expected pixels
 * are worked out before the call, because the blend overwrites its destination. The model sets two
 * same-format pairs apart: they mix at every factor, while the others keep the destination at 0
 * and copy at 255.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "raster/AlphaK.h"
#include "support/raster/reference.h"
#include "support/raster/spy_image.h"
#include "talvo/Exception.h"

namespace alpha_k_test {

using namespace talvo::g;
namespace rt = raster_test;

namespace {

using rt::make;
using rt::raises_not_implemented;

// The deleter gives the operation back to its context even when apply_from throws, as it does in
// the not-implemented test. The target is one pixel in size, yet whole images are blended through
// it: the extent comes from the from rectangle, or from the whole source when that is null.
void blend(ImageRow& destination, std::int32_t x, std::int32_t y, Image& source,
           std::uint32_t factor, const Rect* from = nullptr) {
  ImageContext& context = destination.context();
  const auto release = [&context](Op* op) { context.release(op); };
  std::unique_ptr<BOpAlphaK, decltype(release)> op(context.new_alpha_k(factor), release);
  const Rect target{x, y, x + 1, y + 1};
  destination.apply_from(&target, source, from, *op);
}

// Mask of the three colour fields, leaving out alpha and x bits: 0xFFFF for Rgb565, 0x00FFFFFF for
// Rgbx8888.
std::uint32_t colour_bits(const rt::Format& f) {
  std::uint32_t m = 0;
  for (rt::Field c : {f.red, f.green, f.blue}) m |= ((1u << c.bits) - 1) << c.shift;
  return m;
}

// The per-pixel step written from the channel model; sv is a pixel of s (a
// palette entry arrives as a pixel of d).
std::uint32_t model_blend(const rt::Format& d, const rt::Format& s, std::uint32_t dv,
                          std::uint32_t sv, std::uint32_t a) {
  // These two pairs skip the early returns below. Factor 0 still changes nothing for them, since
  // dc * 256 >> 8 is dc and the difference term is 0, but 255 falls short of a copy: white over
  // white in Rgbx8888 gives 0 + 254 per channel.
  const bool split_always = d.id == fmt_rgbx8888 && s.id == fmt_rgbx8888;
  const bool difference_always = d.id == fmt_rgb565 && s.id == fmt_rgb565;
  if (!split_always && !difference_always) {
    if (a == 0) return dv;
    if (a == 255) return rt::copied(d, s, dv, sv);
  }
  const std::uint32_t c = rt::channels(d, s, sv);
  // While mixing, alpha and x bits stay as the destination had them; only the copy at 255 can
  // replace them.
  std::uint32_t out = dv & ~colour_bits(d);
  for (rt::Field f : {d.red, d.green, d.blue}) {
    // Signed values are needed because sc - dc can be negative, and the shift then rounds down:
    // red 31 towards 0 at 128 gives -3968 >> 8 = -16, leaving 15. The split form truncates its two
    // products separately, so 255 over 255 at 128 gives 127 + 127 = 254.
    const std::int32_t dc = std::int32_t(rt::get(dv, f)), sc = std::int32_t(rt::get(c, f));
    const std::int32_t mixed =
        difference_always ? dc + (((sc - dc) * std::int32_t(a)) >> 8)
                          : ((dc * (256 - std::int32_t(a))) >> 8) + ((sc * std::int32_t(a)) >> 8);
    out |= std::uint32_t(mixed) << f.shift;
  }
  return out;
}

TEST(AlphaK, EveryPairFollowsTheBlendRule) {
  for (const rt::Format& d : rt::formats())
    for (const rt::Format& s : rt::formats())
      for (std::uint32_t a : {0u, 1u, 77u, 128u, 254u, 255u}) {
        ImageRow destination, source;
        make(destination, d.id, 9, 7, 1 + a);
        make(source, s.id, 9, 7, 2 + a);
        // Index i walks the 9 by 7 pixels row by row: i = 20 is x 2, y 2.
        std::vector<std::uint32_t> expected;
        for (std::int32_t i = 0; i < 63; ++i)
          expected.push_back(model_blend(d, s, rt::at(destination, i % 9, i / 9),
                                         rt::at(source, i % 9, i / 9), a));
        blend(destination, 0, 0, source, a);
        for (std::int32_t i = 0; i < 63; ++i)
          ASSERT_EQ(rt::at(destination, i % 9, i / 9), expected[i])
              << d.name << " from " << s.name << " a " << a;
      }
}

TEST(AlphaK, PaletteSourcesBlendTheirConvertedEntries) {
  // The indices below are scrambled bytes that may name any entry, so all 256 are set.
  Palette palette(fmt_rgba4444, 256);
  for (std::uint32_t i = 0; i < 256; ++i) palette.set_entry(i, rt::scramble(i) & 0xFFFF);
  for (const rt::Format& d : rt::formats())
    for (std::uint32_t a : {0u, 100u, 255u}) {
      ImageRow destination, source;
      make(destination, d.id, 8, 4, 3);
      source.reset(8, 4, PelFmt(fmt_index8, &palette));
      for (std::int32_t i = 0; i < 32; ++i)
        rt::put(source, i % 8, i / 8, rt::scramble(i + 50) & 0xFF);
      std::vector<std::uint32_t> expected;
      for (std::int32_t i = 0; i < 32; ++i) {
        // The entry arrives already in the destination's format, so the model gets d on both
        // sides. For Rgbx8888 and Rgb565 that selects the always-mixing rules, and a palette
        // source need not copy exactly there even at 255.
        const std::uint32_t entry = palette.convert_entry(rt::at(source, i % 8, i / 8), d.id);
        expected.push_back(model_blend(d, d, rt::at(destination, i % 8, i / 8), entry, a));
      }
      blend(destination, 0, 0, source, a);
      for (std::int32_t i = 0; i < 32; ++i)
        ASSERT_EQ(rt::at(destination, i % 8, i / 8), expected[i]) << d.name << " a " << a;
    }
}

TEST(AlphaK, FactorZeroChangesNothingInAnyPairOrKeyMode) {
  std::vector<std::int32_t> sources = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  Palette palette(fmt_rgb565, 256);
  for (const rt::Format& d : rt::formats())
    for (std::int32_t sid : sources)
      for (bool keyed : {false, true}) {
        ImageRow destination, source;
        make(destination, d.id, 5, 5, 4);
        // Number 9 stands for the paletted source; the others go to make as format ids. The
        // palette entries are not set, since factor 0 gives the source no weight.
        if (sid == 9) {
          source.reset(5, 5, PelFmt(fmt_index8, &palette));
        } else {
          make(source, sid, 5, 5, 5);
        }
        // Taking the key from the source's own first pixel ensures at least one match in the keyed
        // run.
        if (keyed) source.set_color_key(rt::at(source, 0, 0));
        const auto before = rt::bytes_of(destination);
        blend(destination, 0, 0, source, 0);
        EXPECT_EQ(rt::bytes_of(destination), before)
            << d.name << " from " << sid << " keyed " << keyed;
      }
}

TEST(AlphaK, WorkedValues) {
  struct Case {
    std::int32_t d, s;
    std::uint32_t dv, sv, a, expected;
  };
  // Traced for the Rgba5551 row at 200: red is 31 * 56 >> 8 = 6, green 31 * 200 >> 8 = 24, and
  // blue (10 * 56 >> 8) + (10 * 200 >> 8) = 2 + 7 = 9, one below the 10 that both sides hold.
  const Case cases[] = {
      // Rgb565 into Rgbx8888 at 255: each channel rescaled, fourth byte kept
      {fmt_rgbx8888, fmt_rgb565, 0xAB000000u, 0x8410u /*16,32,16*/, 255, 0xAB848284u},
      // Rgbx8888 from Rgbx8888 splits even at 255
      {fmt_rgbx8888, fmt_rgbx8888, 0x55FFFFFFu, 0x00C8FF00u, 255, 0x55C7FE00u},
      {fmt_rgbx8888, fmt_rgbx8888, 0x00FFFFFFu, 0x00FFFFFFu, 128, 0x00FEFEFEu},
      // Rgb565 from Rgb565: the difference blend
      {fmt_rgb565, fmt_rgb565, 31u << 11, 63u << 5 | 31u, 255, 62u << 5 | 30u},
      {fmt_rgb565, fmt_rgb565, 31u << 11, 63u << 5 | 31u, 128, 15u << 11 | 31u << 5 | 15u},
      {fmt_rgb565, fmt_rgb565, 0x1234, 0x1234, 77, 0x1234},
      // Rgba8888 into Rgba5551: the alpha bit stays while mixing, comes from the source at 255
      {fmt_rgba5551, fmt_rgba8888, 0x8000u | 31u << 10 | 10u, 0x4000FF50u, 128,
       0x8000u | 15u << 10 | 15u << 5 | 10u},
      {fmt_rgba5551, fmt_rgba8888, 0x8000u | 31u << 10 | 10u, 0x4000FF50u, 200,
       0x8000u | 6u << 10 | 24u << 5 | 9u},
      {fmt_rgba5551, fmt_rgba8888, 0x8000u | 31u << 10 | 10u, 0x4000FF50u, 255, 31u << 5 | 10u},
      {fmt_rgba5551, fmt_rgba8888, 0x8000u | 31u << 10 | 10u, 0x4000FF50u, 0,
       0x8000u | 31u << 10 | 10u},
      // alpha 255 from a source without alpha; a transparent source is no weight
      {fmt_rgba8888, fmt_rgbx8888, 0x12000000u, 0x00102030u, 255, 0xFF102030u},
      {fmt_rgba8888, fmt_rgba8888, 0x7F000000u, 0x00FFFFFFu, 128, 0x7F7F7F7Fu},
  };
  for (const Case& c : cases) {
    ImageRow destination, source;
    destination.reset(1, 1, PelFmt(c.d));
    source.reset(1, 1, PelFmt(c.s));
    rt::put(destination, 0, 0, c.dv);
    rt::put(source, 0, 0, c.sv);
    blend(destination, 0, 0, source, c.a);
    EXPECT_EQ(rt::at(destination, 0, 0), c.expected) << c.d << " from " << c.s << " a " << c.a;
  }
}

// Factors above 255 act as 255, in the general pairs and in the two pairs
// that mix at every factor.
TEST(AlphaK, FactorsAbove255ActAs255) {
  for (auto [d, s] : {std::pair{fmt_rgb888, fmt_rgba4444}, std::pair{fmt_rgbx8888, fmt_rgbx8888},
                      std::pair{fmt_rgb565, fmt_rgb565}, std::pair{fmt_rgba5551, fmt_rgb888}}) {
    ImageRow reference, source;
    make(reference, d, 6, 6, 8);
    make(source, s, 6, 6, 9);
    blend(reference, 0, 0, source, 255);
    // These values tell a limit at 255 from a cut to fewer bits, where 256 or 0x10000 could become
    // 0. With no limit, 256 would copy white exactly in the Rgbx8888 pair, where 255 gives 254.
    for (std::uint32_t factor : {256u, 1000u, 0x10000u, 0xFFFFFFFFu}) {
      ImageRow destination;
      make(destination, d, 6, 6, 8);
      blend(destination, 0, 0, source, factor);
      EXPECT_EQ(rt::bytes_of(destination), rt::bytes_of(reference))
          << d << " from " << s << " factor " << factor;
    }
  }
}

TEST(AlphaK, KeyPixelsAreSkippedAtEveryFactor) {
  for (std::uint32_t a : {128u, 255u, 300u}) {
    ImageRow destination, source;
    // A skipped pixel must still show the 0 it has after reset. The key has full green, so a key
    // pixel that was blended would leave a non-zero value.
    destination.reset(3, 1, PelFmt(fmt_rgb888));
    source.reset(3, 1, PelFmt(fmt_rgba4444));
    rt::put(source, 0, 0, 0xF0F0);  // the key
    rt::put(source, 1, 0, 0x70F0);  // differs in alpha only: blended
    rt::put(source, 2, 0, 0xF0F0);
    source.set_color_key(0xF0F0);
    blend(destination, 0, 0, source, a);
    EXPECT_EQ(rt::at(destination, 0, 0), 0u) << a;
    EXPECT_NE(rt::at(destination, 1, 0), 0u) << a;
    EXPECT_EQ(rt::at(destination, 2, 0), 0u) << a;
  }
  // Rgbx4444: a pixel that differs from the key only in its x nibble is skipped
  ImageRow destination, source;
  destination.reset(1, 1, PelFmt(fmt_rgb888));
  source.reset(1, 1, PelFmt(fmt_rgbx4444));
  rt::put(source, 0, 0, 0x30F0);
  source.set_color_key(0xC0F0);
  blend(destination, 0, 0, source, 255);
  EXPECT_EQ(rt::at(destination, 0, 0), 0u);
}

TEST(AlphaK, PaletteKeyComparesTheWholeValue) {
  Palette palette(fmt_rgb888, 256);
  for (std::uint32_t i = 0; i < 256; ++i) palette.set_entry(i, 0xFFFFFF);
  ImageRow source;
  source.reset(2, 1, PelFmt(fmt_index8, &palette));
  rt::put(source, 0, 0, 7);
  rt::put(source, 1, 0, 8);
  // 263 is 256 + 7, so a comparison of the low byte alone would wrongly skip index 7 in the second
  // round.
  for (auto [key, skipped] : {std::pair{7u, true}, std::pair{263u, false}}) {
    ImageRow destination;
    destination.reset(2, 1, PelFmt(fmt_rgb888));
    source.set_color_key(key);
    blend(destination, 0, 0, source, 255);
    EXPECT_EQ(rt::at(destination, 0, 0), skipped ? 0u : 0xFFFFFFu) << key;
    EXPECT_EQ(rt::at(destination, 1, 0), 0xFFFFFFu) << key;
  }
}

TEST(AlphaK, IndexedAndSizeOnlyFormatsRaiseNotImplemented) {
  Palette palette(fmt_rgb888, 4);
  ImageRow rgb, indexed, bare_index, raw;
  make(rgb, fmt_rgb888, 2, 2, 1);
  indexed.reset(2, 2, PelFmt(fmt_index8, &palette));
  bare_index.reset(2, 2, PelFmt(fmt_index8));
  raw.reset(2, 2, PelFmt(fmt_raw16));
  // Taken before the calls that use rgb as destination: a refused pair must raise without having
  // written a pixel.
  const auto rgb_before = rt::bytes_of(rgb);
  EXPECT_TRUE(raises_not_implemented([&] { blend(indexed, 0, 0, bare_index, 9); }));
  EXPECT_TRUE(raises_not_implemented([&] { blend(bare_index, 0, 0, bare_index, 9); }));
  EXPECT_TRUE(raises_not_implemented([&] { blend(raw, 0, 0, rgb, 9); }));
  EXPECT_TRUE(raises_not_implemented([&] { blend(rgb, 0, 0, bare_index, 9); }));
  EXPECT_TRUE(raises_not_implemented([&] { blend(rgb, 0, 0, raw, 9); }));
  EXPECT_EQ(rt::bytes_of(rgb), rgb_before);
}

TEST(AlphaK, OntoItselfRunsPixelsFromTheLeft) {
  for (std::int32_t id : {fmt_rgbx8888, fmt_rgba8888, fmt_rgb565}) {
    const rt::Format& f = rt::format(id);
    ImageRow image;
    make(image, id, 11, 2, 21);
    std::vector<std::uint32_t> expected;
    for (std::int32_t x = 0; x < 11; ++x) expected.push_back(rt::at(image, x, 0));
    // expected[x - 1] already holds its blended value when x is reached, so each result feeds the
    // next pixel. Reading the whole source row beforehand, or running from the right, would give
    // other values.
    for (std::int32_t x = 1; x < 11; ++x)
      expected[x] = model_blend(f, f, expected[x], expected[x - 1], 100);
    const Rect from{0, 0, 10, 1};
    blend(image, 1, 0, image, 100, &from);
    for (std::int32_t x = 0; x < 11; ++x)
      EXPECT_EQ(rt::at(image, x, 0), expected[x]) << f.name << " " << x;
  }
}

TEST(AlphaK, EmptySourceRectangleStillLocksAndUnlocks) {
  std::vector<std::string> log;
  rt::SpyImage destination("destination", log), source("source", log);
  destination.reset(4, 4, PelFmt(fmt_rgbx8888));
  source.reset(4, 4, PelFmt(fmt_rgbx8888));
  for (std::int32_t i = 0; i < 16; ++i) rt::put(source, i % 4, i / 4, 0x00FFFFFF);
  // Width 0, height 2. The destination lock covers the position plus this size, 2,0,2,2, and not
  // the one-pixel target that blend passes.
  const Rect from{1, 1, 1, 3};
  blend(destination, 2, 0, source, 128, &from);
  EXPECT_EQ(rt::bytes_of(destination), std::vector<std::uint8_t>(64, 0));
  // The log is not cleared after the set-up, so this comparison also needs reset and put to leave
  // no entries in it.
  EXPECT_EQ(log, (std::vector<std::string>{"destination lock 0 2,0,2,2", "source lock 1 1,1,1,3",
                                           "source unlock", "destination unlock"}));
}

}  // namespace

}  // namespace alpha_k_test
