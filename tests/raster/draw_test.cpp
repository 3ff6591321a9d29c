/*
 * Checks alpha drawing from one image onto another against pixel values worked out by hand or by a
 * small model. The tests fill a destination and a source, hand both to draw, which runs an
 * operation taken from the destination's context, and read the stored pixels back. model_draw
 * states the expected result for one pixel pair and uses alpha255 to bring the alpha widths to one
 * scale. Further tests cover colour keys, overlapping areas, refused formats and the order of
 * locks.
 */
#include "raster/Draw.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/raster/reference.h"
#include "support/raster/spy_image.h"
#include "talvo/Exception.h"

namespace draw_test {

using namespace talvo::g;
namespace rt = raster_test;

namespace {

using rt::make;
using rt::raises_not_implemented;

void draw(ImageRow& destination, std::int32_t x, std::int32_t y, Image& source,
          const Rect* from = nullptr) {
  ImageContext& context = destination.context();
  const auto release = [&context](Op* op) { context.release(op); };
  // The deleter gives the operation back to its context even when apply_from throws, as it does
  // for a failed lock or a raw source.
  std::unique_ptr<OpDrawStd, decltype(release)> op(context.new_draw(), release);
  // The top left corner alone matters here, as the size comes from the source: at 2,3 a 2 by 1
  // source part covers 2,3,4,4.
  const Rect target{x, y, x + 1, y + 1};
  destination.apply_from(&target, source, from, *op);
}

// Brings the alpha to 0..255 so that a full field gives exactly 255, the value that selects a
// plain copy. Four bits are multiplied by 17: 8 gives 136 and 15 gives 255.
std::uint32_t alpha255(const rt::Format& s, std::uint32_t v) {
  const std::uint32_t a = rt::get(v, s.alpha);
  return s.alpha.bits == 8 ? a : s.alpha.bits == 1 ? a * 255 : a * 17;
}

// The drawing rule written from the channel model: mix each colour field at
// the destination's width, keep everything else.
std::uint32_t model_draw(const rt::Format& d, const rt::Format& s, std::uint32_t dv,
                         std::uint32_t sv) {
  const std::uint32_t a = alpha255(s, sv);
  if (a == 0) return dv;
  // Full alpha needs its own path because the mix below would still darken the colour: 255 * 255
  // >> 8 is 254. The copy also replaces bits outside the colour fields, which the mix keeps.
  if (a == 255) return rt::copied(d, s, dv, sv);
  const std::uint32_t c = rt::channels(d, s, sv);
  std::uint32_t out = dv;
  for (rt::Field f : {d.red, d.green, d.blue}) {
    // Each product is cut down before the sum, so the result can be one lower than cutting the
    // total once. The weights add up to 256, so mixed fits its field and cannot spill into a
    // neighbour.
    const std::uint32_t mixed = ((rt::get(dv, f) * (256 - a)) >> 8) + ((rt::get(c, f) * a) >> 8);
    out = (out & ~(((1u << f.bits) - 1) << f.shift)) | mixed << f.shift;
  }
  return out;
}

TEST(DrawStd, EveryPairWithAlphaFollowsTheDrawingRule) {
  for (const rt::Format& d : rt::formats())
    for (std::int32_t sid : {fmt_rgba8888, fmt_rgba5551, fmt_rgba4444}) {
      const rt::Format& s = rt::format(sid);
      ImageRow destination, source;
      make(destination, d.id, 16, 16, 1);
      make(source, s.id, 16, 16, 2);
      // force transparent and opaque pixels into the mix
      rt::put(source, 0, 0, 0);
      rt::put(source, 1, 0, rt::size_mask(s));
      // The draw changes the destination in place, so the model has to read the old pixels first.
      std::vector<std::uint32_t> expected;
      for (std::int32_t i = 0; i < 256; ++i)
        expected.push_back(
            model_draw(d, s, rt::at(destination, i % 16, i / 16), rt::at(source, i % 16, i / 16)));
      draw(destination, 0, 0, source);
      for (std::int32_t i = 0; i < 256; ++i)
        ASSERT_EQ(rt::at(destination, i % 16, i / 16), expected[i])
            << d.name << " from " << s.name << " pixel " << i;
    }
}

// Alpha 0 leaves the pixel alone whatever its colour. Full alpha replaces the whole value, so the
// source's alpha byte 0xFF lands in the destination's x byte.
TEST(DrawStd, AlphaExtremesSkipOrReplace) {
  ImageRow destination, source;
  make(destination, fmt_rgbx8888, 3, 1, 5);
  rt::put(destination, 0, 0, 0x11223344);
  rt::put(destination, 1, 0, 0x11223344);
  source.reset(2, 1, PelFmt(fmt_rgba8888));
  rt::put(source, 0, 0, 0x00FFFFFFu);
  rt::put(source, 1, 0, 0xFF102030u);
  draw(destination, 0, 0, source);
  EXPECT_EQ(rt::at(destination, 0, 0), 0x11223344u);
  EXPECT_EQ(rt::at(destination, 1, 0), 0xFF102030u);

  ImageRow d565, s5551;
  d565.reset(2, 1, PelFmt(fmt_rgb565));
  rt::put(d565, 0, 0, 0x1234);
  rt::put(d565, 1, 0, 0x1234);
  s5551.reset(2, 1, PelFmt(fmt_rgba5551));
  rt::put(s5551, 0, 0, 0x8000 | 31 << 10);  // opaque red
  rt::put(s5551, 1, 0, 31 << 10);           // transparent red
  draw(d565, 0, 0, s5551);
  EXPECT_EQ(rt::at(d565, 0, 0), 31u << 11);
  EXPECT_EQ(rt::at(d565, 1, 0), 0x1234u);
}

// Alpha 8 scales to 136 and leaves 120 for the old pixel: 100 * 120 >> 8 is 46, 255 * 136 >> 8 is
// 135, and red becomes 181. Alpha 15 scales to 255 and replaces the red.
TEST(DrawStd, HalfAlphaNibbleBlendsWithFactor136) {
  ImageRow destination, source;
  destination.reset(2, 1, PelFmt(fmt_rgb888));
  rt::put(destination, 0, 0, 100u << 16);
  rt::put(destination, 1, 0, 100u << 16);
  source.reset(2, 1, PelFmt(fmt_rgba4444));
  rt::put(source, 0, 0, 0x8F00);  // alpha 8, red 15
  rt::put(source, 1, 0, 0xFF00);  // alpha 15, red 15
  draw(destination, 0, 0, source);
  EXPECT_EQ(rt::at(destination, 0, 0), ((100u * 120 >> 8) + (255u * 136 >> 8)) << 16);
  EXPECT_EQ(rt::at(destination, 1, 0), 255u << 16);
}

TEST(DrawStd, BlendingKeepsTheDestinationsAlphaAndXBits) {
  for (std::int32_t id :
       {fmt_rgbx8888, fmt_rgba8888, fmt_rgbx5551, fmt_rgba5551, fmt_rgbx4444, fmt_rgba4444}) {
    const rt::Format& d = rt::format(id);
    const std::uint32_t keep =
        ~(((1u << d.red.bits) - 1) << d.red.shift | ((1u << d.green.bits) - 1) << d.green.shift |
          ((1u << d.blue.bits) - 1) << d.blue.shift) &
        rt::size_mask(d);
    ImageRow destination, source;
    make(destination, id, 8, 8, 3);
    const auto before = rt::bytes_of(destination);
    source.reset(8, 8, PelFmt(fmt_rgba8888));
    // The alpha runs from 1 to 253, because i * 4 % 254 is at most 252. It meets neither 0 nor
    // 255, so all pixels are blended and none is skipped or replaced.
    for (std::int32_t i = 0; i < 64; ++i)
      rt::put(source, i % 8, i / 8,
              (std::uint32_t(1 + i * 4 % 254) << 24) | (rt::scramble(i) & 0xFFFFFF));
    draw(destination, 0, 0, source);
    for (std::int32_t i = 0; i < 64; ++i) {
      // Rebuilds the old pixel low byte first. Indexing by i * d.bytes works across row ends
      // because the rows have no padding.
      std::uint32_t was = 0;
      for (int b = 0; b < d.bytes; ++b)
        was |= std::uint32_t(before[std::size_t(i * d.bytes + b)]) << (8 * b);
      EXPECT_EQ(rt::at(destination, i % 8, i / 8) & keep, was & keep) << d.name << " " << i;
    }
  }
}

// A match with the key skips the pixel before its alpha counts. The second pixel has alpha 254 and
// is blended over 0, which gives 253 or 0xFD.
TEST(DrawStd, KeyedSourceSkipsKeyPixelsEvenWhenOpaque) {
  ImageRow destination, source;
  destination.reset(3, 1, PelFmt(fmt_rgb888));
  source.reset(3, 1, PelFmt(fmt_rgba8888));
  rt::put(source, 0, 0, 0xFFFF00FFu);  // the key
  rt::put(source, 1, 0, 0xFEFF00FFu);  // differs in alpha only: drawn
  rt::put(source, 2, 0, 0xFF00FF00u);
  source.set_color_key(0xFFFF00FFu);
  draw(destination, 0, 0, source);
  EXPECT_EQ(rt::at(destination, 0, 0), 0u);
  EXPECT_EQ(rt::at(destination, 1, 0), 0xFD00FDu);  // 255 * 254 >> 8
  EXPECT_EQ(rt::at(destination, 2, 0), 0x00FF00u);
}

// The key is compared over the source pixel's own bits, alpha included, as
// the copy and the blend compare it: key bits above a 16-bit pixel play no
// part.
TEST(DrawStd, KeyIsComparedOverThePixelsBits) {
  struct Case {
    std::int32_t source;
    std::uint32_t key, pixel, drawn;  // drawn: the Rgb888 result when not skipped
    bool skipped;
  };
  const Case cases[] = {
      {fmt_rgba4444, 0xABCD0F0Fu, 0xFF0Fu, 0xFF00FFu, false},  // differs in alpha: drawn
      {fmt_rgba4444, 0xABCDFF0Fu, 0xFF0Fu, 0xFF00FFu, true},   // opaque, equal in 16 bits: skipped
      {fmt_rgba5551, 0x00018000u | 31u << 10, 0x8000u | 31u << 10, 0xFF0000u, true},
      {fmt_rgba5551, 31u << 10, 0x8000u | 31u << 10, 0xFF0000u, false},
      {fmt_rgba8888, 0xFFFF00FFu, 0xFFFF00FFu, 0xFF00FFu, true},
      {fmt_rgba8888, 0x7FFF00FFu, 0xFFFF00FFu, 0xFF00FFu, false},
  };
  for (const Case& c : cases) {
    ImageRow destination, source;
    destination.reset(1, 1, PelFmt(fmt_rgb888));
    source.reset(1, 1, PelFmt(c.source));
    rt::put(source, 0, 0, c.pixel);
    source.set_color_key(c.key);
    draw(destination, 0, 0, source);
    EXPECT_EQ(rt::at(destination, 0, 0), c.skipped ? 0u : c.drawn)
        << c.source << " key " << std::hex << c.key;
  }
}

// Both destinations start with the same contents, so the comparison also covers pixels outside the
// drawn area and the key pixel that both calls skip.
TEST(DrawStd, SourcesWithoutAlphaAreCopied) {
  for (std::int32_t sid : {fmt_rgb888, fmt_rgbx8888, fmt_rgb565, fmt_rgbx5551, fmt_rgbx4444}) {
    ImageRow source, drawn, copied;
    make(source, sid, 6, 5, 9);
    rt::put(source, 2, 2, 0x1234);
    source.set_color_key(0x1234);
    make(drawn, fmt_rgba4444, 8, 8, 4);
    make(copied, fmt_rgba4444, 8, 8, 4);
    draw(drawn, 1, 2, source);
    copied.copy_from(1, 2, source);
    EXPECT_EQ(rt::bytes_of(drawn), rt::bytes_of(copied)) << sid;
  }
  // a palette source: the entries converted, no blending
  Palette palette(fmt_rgba8888, 2);
  palette.set_entry(0, 0x00112233u);
  palette.set_entry(1, 0x80445566u);
  ImageRow indexed, destination;
  indexed.reset(2, 1, PelFmt(fmt_index8, &palette));
  rt::put(indexed, 0, 0, 0);
  rt::put(indexed, 1, 0, 1);
  destination.reset(2, 1, PelFmt(fmt_rgba8888));
  draw(destination, 0, 0, indexed);
  EXPECT_EQ(rt::at(destination, 0, 0), 0x00112233u);
  EXPECT_EQ(rt::at(destination, 1, 0), 0x80445566u);
}

// Source and target areas overlap at (1,1), and the draw reads back what it has just written. The
// old (1,1) held 4, so a 4 at (2,2) would mean another order.
TEST(DrawStd, OntoItselfRunsRowsFromTheTopAndPixelsFromTheLeft) {
  ImageRow image;
  image.reset(3, 3, PelFmt(fmt_rgba8888));
  for (std::int32_t i = 0; i < 9; ++i) rt::put(image, i % 3, i / 3, 0xFF000000u | std::uint32_t(i));
  const Rect from{0, 0, 2, 2};
  draw(image, 1, 1, image, &from);
  // (1,1) takes (0,0); (2,1) takes (1,0); (1,2) takes (0,1); (2,2) takes the new (1,1)
  EXPECT_EQ(rt::at(image, 1, 1) & 0xFF, 0u);
  EXPECT_EQ(rt::at(image, 2, 1) & 0xFF, 1u);
  EXPECT_EQ(rt::at(image, 1, 2) & 0xFF, 3u);
  EXPECT_EQ(rt::at(image, 2, 2) & 0xFF, 0u);
}

// Refusal takes two forms: a raw source raises not implemented, while a raw destination, or an
// indexed one given colours, stays unchanged without an exception.
TEST(DrawStd, UnservedFormats) {
  ImageRow raw, rgb, index_source, index_destination;
  raw.reset(2, 2, PelFmt(fmt_raw32));
  rgb.reset(2, 2, PelFmt(fmt_rgb888));
  EXPECT_TRUE(raises_not_implemented([&] { draw(rgb, 0, 0, raw); }));
  make(rgb, fmt_rgb888, 2, 2, 7);
  const auto raw_before = rt::bytes_of(raw);
  draw(raw, 0, 0, rgb);
  EXPECT_EQ(rt::bytes_of(raw), raw_before);
  // indexed destinations take indices from a format-9 source only
  make(index_source, fmt_index8, 2, 2, 11);
  index_destination.reset(2, 2, PelFmt(fmt_index8));
  draw(index_destination, 0, 0, rgb);
  EXPECT_EQ(rt::bytes_of(index_destination), std::vector<std::uint8_t>(4, 0));
  draw(index_destination, 0, 0, index_source);
  EXPECT_EQ(rt::bytes_of(index_destination), rt::bytes_of(index_source));
}

TEST(DrawStd, LocksDestinationThenSourceAndReleasesBoth) {
  std::vector<std::string> log;
  rt::SpyImage destination("destination", log), source("source", log);
  destination.reset(4, 4, PelFmt(fmt_rgb565));
  source.reset(3, 3, PelFmt(fmt_rgba4444));
  const Rect from{1, 1, 3, 2};
  draw(destination, 2, 3, source, &from);
  EXPECT_EQ(log, (std::vector<std::string>{"destination lock 0 2,3,4,4", "source lock 1 1,1,3,2",
                                           "source unlock", "destination unlock"}));
  log.clear();
  // The source lock fails while the destination is already locked. The destination must still be
  // unlocked, and no source unlock may appear for a lock that was not obtained.
  source.fail_lock = true;
  EXPECT_THROW(draw(destination, 0, 0, source), std::runtime_error);
  EXPECT_EQ(log, (std::vector<std::string>{"destination lock 0 0,0,3,3", "source lock failed",
                                           "destination unlock"}));
}

}  // namespace

}  // namespace draw_test
