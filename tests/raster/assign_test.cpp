/*
 * Checks plain copies between images: pixel conversion, colour keys, palettes, locking and copies
 * of an image onto itself. Expected pixels come from a per-pixel model or from worked values, and
 * the locking tests use spy images that share one log, cleared after set-up so that it holds only
 * the copy's own calls. Together the tests fix an order of decisions: a destination without a
 * routine is left alone quietly, then an unsuitable source raises, and only after that are locks
 * taken, the destination's first.
 */
#include "raster/Assign.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "raster/Image.h"
#include "support/raster/reference.h"
#include "support/raster/spy_image.h"
#include "talvo/Exception.h"

namespace assign_test {

using namespace talvo::g;
namespace rt = raster_test;

namespace {

using rt::raises_not_implemented;

// Writes straight into the block over pitch() times height() bytes, so x and alpha bits get varied
// values too, as well as any bytes between the rows.
void scribble(ImageRow& image, std::uint32_t seed) {
  std::uint8_t* p = image.block();
  for (std::int32_t i = 0; i < image.pitch() * image.height(); ++i)
    p[i] = std::uint8_t(rt::scramble(seed + i));
}

}  // namespace

// All 64 pairs in both key modes against the model: a source rectangle copied
// into the middle of a destination full of other values.
TEST(Copy, EveryPairOfFormatsInBothKeyModes) {
  // The images are larger than the copied area, so that writes outside it are noticed: the source
  // has spare columns and rows on all sides, and the destination keeps a border of 3 and 2 columns
  // and of 2 and 2 rows.
  constexpr std::int32_t w = 61, h = 9;
  for (const rt::Format& s : rt::formats()) {
    for (const rt::Format& d : rt::formats()) {
      for (bool keyed : {false, true}) {
        ImageRow source, destination;
        source.reset(w + 3, h + 2, PelFmt(s.id));
        destination.reset(w + 5, h + 4, PelFmt(d.id));
        scribble(source, 1000 * s.id);
        scribble(destination, 7 + 100 * d.id);
        // Pixels equal to the key, and equal but for the x field.
        const std::uint32_t key = rt::at(source, 4, 2);
        // All three pixels lie inside the copied rectangle. With a key set, the first two must be
        // skipped and the third, which differs in bit 0, must be copied. In a format without an x
        // field the second equals the key as well.
        rt::put(source, 9, 3, key);
        rt::put(source, 10, 3, key ^ s.x_mask);
        rt::put(source, 11, 3, key ^ 1);
        if (keyed)
          source.set_color_key(
              key | (0xABCDEF00u & ~rt::size_mask(s)));  // bits above the pixel play no part
        const std::vector<std::uint8_t> source_before = rt::bytes_of(source);
        const Rect from{2, 1, 2 + w, 1 + h};

        // The expected image starts as a full copy of the destination, so pixels that are skipped
        // or lie outside the rectangle must come out unchanged. Both have the same size and
        // format, which lets one byte count serve for both blocks.
        ImageRow expected;
        expected.reset(destination.width(), destination.height(), destination.format());
        std::memcpy(expected.block(), destination.block(),
                    std::size_t(destination.pitch()) * destination.height());
        for (std::int32_t y = 0; y < h; ++y) {
          for (std::int32_t x = 0; x < w; ++x) {
            const std::uint32_t sv = rt::at(source, 2 + x, 1 + y);
            // A pixel matches the key when no bit differs within the pixel size and outside the x
            // field. Alpha does count: 0x5123 against 0x0123 differs by 0x5000, which is masked
            // away in Rgbx4444 but not in Rgba4444.
            if (keyed && ((sv ^ key) & rt::size_mask(s) & ~s.x_mask) == 0) continue;
            // The old destination pixel goes in too, because some pairs keep part of it, such as
            // the fourth byte when Rgb565 is copied into Rgbx8888.
            rt::put(expected, 3 + x, 2 + y, rt::copied(d, s, rt::at(expected, 3 + x, 2 + y), sv));
          }
        }
        destination.copy_from(3, 2, source, &from);
        ASSERT_EQ(rt::bytes_of(destination), rt::bytes_of(expected))
            << s.name << " into " << d.name << (keyed ? " keyed" : "");
        EXPECT_EQ(rt::bytes_of(source), source_before) << "the source is not changed";
      }
    }
  }
}

TEST(Copy, KeyedRgb565IntoRgbx8888) {
  ImageRow source, destination;
  source.reset(3, 1, PelFmt(fmt_rgb565));
  destination.reset(3, 1, PelFmt(fmt_rgbx8888));
  destination.fill(0x5A010203u);
  // The expected channels equal each field shifted up with its top bits repeated below: red 16 * 8
  // + 16 / 4 = 132, green 32 * 4 + 32 / 16 = 130, blue 1 * 8 + 0 = 8.
  rt::put(source, 0, 0, (16u << 11) | (32u << 5) | 1u);
  rt::put(source, 1, 0, 0xF81F);
  rt::put(source, 2, 0, 0xFFFF);
  source.set_color_key(0xF81F);
  destination.copy_from(0, 0, source);
  EXPECT_EQ(rt::at(destination, 0, 0), 0x5A848208u)
      << "red 132, green 130, blue 8, fourth byte kept";
  EXPECT_EQ(rt::at(destination, 1, 0), 0x5A010203u) << "a key pixel leaves the destination";
  EXPECT_EQ(rt::at(destination, 2, 0), 0x5AFFFFFFu);
}

TEST(Copy, KeyTestOfTheXAndAlphaFields) {
  ImageRow x4, a4, destination;
  x4.reset(2, 1, PelFmt(fmt_rgbx4444));
  a4.reset(2, 1, PelFmt(fmt_rgba4444));
  destination.reset(2, 1, PelFmt(fmt_rgb565));
  rt::put(x4, 0, 0, 0x5123);
  rt::put(x4, 1, 0, 0x0124);
  x4.set_color_key(0x0123);
  // 0xAAAA marks pixels that were not written; neither source pixel converts to it.
  destination.fill(0xAAAA);
  destination.copy_from(0, 0, x4);
  EXPECT_EQ(rt::at(destination, 0, 0), 0xAAAAu) << "differs only in the x nibble: skipped";
  EXPECT_NE(rt::at(destination, 1, 0), 0xAAAAu);

  // The same pixel and key values as before, now in a format where the top nibble is alpha and
  // takes part in the comparison.
  rt::put(a4, 0, 0, 0x5123);
  a4.set_color_key(0x0123);
  destination.fill(0xAAAA);
  destination.copy_from(0, 0, a4);
  EXPECT_NE(rt::at(destination, 0, 0), 0xAAAAu) << "differs only in alpha: copied";
}

TEST(Copy, WholePixelPairs) {
  ImageRow x8, a8;
  x8.reset(1, 1, PelFmt(fmt_rgbx8888));
  a8.reset(1, 1, PelFmt(fmt_rgba8888));
  // The two directions are not alike: a source without alpha gives alpha 255, while Rgba8888 into
  // Rgbx8888 moves all 32 bits, so 0x80 lands in the x byte.
  rt::put(x8, 0, 0, 0x12345678u);
  a8.copy_from(0, 0, x8);
  EXPECT_EQ(rt::at(a8, 0, 0), 0xFF345678u) << "Rgbx8888 into Rgba8888: alpha 255";
  rt::put(a8, 0, 0, 0x80345678u);
  x8.copy_from(0, 0, a8);
  EXPECT_EQ(rt::at(x8, 0, 0), 0x80345678u) << "Rgba8888 into Rgbx8888: the alpha byte travels";

  ImageRow a5, x5;
  a5.reset(1, 1, PelFmt(fmt_rgba5551));
  x5.reset(1, 1, PelFmt(fmt_rgbx5551));
  // Unlike the 32-bit pair above, Rgba5551 into Rgbx5551 does not carry alpha over: the source's
  // top bit is 0 and the destination's 1 survives.
  rt::put(x5, 0, 0, 0x8000);
  rt::put(a5, 0, 0, 0x7FFF);
  x5.copy_from(0, 0, a5);
  EXPECT_EQ(rt::at(x5, 0, 0), 0xFFFFu) << "the destination's top bit is kept";
  ImageRow x5b;
  x5b.reset(1, 1, PelFmt(fmt_rgbx5551));
  rt::put(x5, 0, 0, 0x8001);
  x5b.copy_from(0, 0, x5);
  EXPECT_EQ(rt::at(x5b, 0, 0), 0x8001u) << "equal formats copy the x bit";

  ImageRow w, a44;
  w.reset(1, 1, PelFmt(fmt_rgb565));
  a44.reset(1, 1, PelFmt(fmt_rgba4444));
  // The expected fields equal the source fields with their low bits dropped: 31 >> 1 = 15, 32 >> 2
  // = 8 and 2 >> 1 = 1. Alpha is full because Rgb565 has none to give.
  rt::put(w, 0, 0, (31u << 11) | (32u << 5) | 2u);
  a44.copy_from(0, 0, w);
  EXPECT_EQ(rt::at(a44, 0, 0), 0xFF81u) << "alpha 15, red 15, green 8, blue 1";
}

TEST(Copy, PaletteSource) {
  Palette palette(fmt_rgba8888, 9);
  // Alpha rises by 0x10 with each index, so index 8 is the only entry with the top alpha bit set,
  // the one that a single alpha bit can show.
  for (std::uint32_t i = 0; i < 9; ++i) palette.set_entry(i, 0x10000000u * i + 0x00102030u * i);
  ImageRow source;
  source.reset(9, 1, PelFmt(fmt_index8, &palette));
  for (std::int32_t i = 0; i < 9; ++i) rt::put(source, i, 0, std::uint32_t(i));

  for (const rt::Format& d : rt::formats()) {
    ImageRow destination;
    destination.reset(9, 1, PelFmt(d.id));
    // The filler is cut to the pixel size and must vanish completely: the expected value below
    // does not depend on the old destination pixel, whereas a direct source may leave its x field
    // in place.
    destination.fill(0x7777u & rt::size_mask(d));
    destination.copy_from(0, 0, source);
    for (std::int32_t i = 0; i < 9; ++i) {
      // The whole converted entry, x field included.
      EXPECT_EQ(rt::at(destination, i, 0),
                rt::channels(d, rt::format(fmt_rgba8888), palette.entry(i)))
          << d.name << " index " << i;
    }
  }

  ImageRow destination;
  destination.reset(9, 1, PelFmt(fmt_rgb888));
  // For a paletted source the key is compared with the index and not with the colour of the entry,
  // so only pixel 7 keeps the filler.
  source.set_color_key(7);
  destination.fill(0xABCDEF);
  destination.copy_from(0, 0, source);
  EXPECT_EQ(rt::at(destination, 7, 0), 0xABCDEFu);
  EXPECT_EQ(rt::at(destination, 6, 0), palette.entry(6) & 0xFFFFFFu);
  source.set_color_key(263);
  destination.fill(0xABCDEF);
  destination.copy_from(0, 0, source);
  EXPECT_EQ(rt::at(destination, 7, 0), palette.entry(7) & 0xFFFFFFu)
      << "a key above 255 matches no index";
}

TEST(Copy, IndexCopy) {
  Palette palette(fmt_rgb888, 2);
  ImageRow source, destination, paletted;
  source.reset(4, 2, PelFmt(fmt_index8));
  destination.reset(4, 2, PelFmt(fmt_index8));
  paletted.reset(4, 2, PelFmt(fmt_index8, &palette));
  // The indices run from 4 to 11, beyond the two entries of the palette, so a copy that looked up
  // colours could not give these bytes.
  for (std::int32_t i = 0; i < 8; ++i) rt::put(source, i % 4, i / 4, std::uint32_t(i + 4));
  destination.copy_from(0, 0, source);
  EXPECT_EQ(rt::bytes_of(destination), rt::bytes_of(source));
  paletted.copy_from(0, 0, source);
  EXPECT_EQ(rt::bytes_of(paletted), rt::bytes_of(source)) << "no palette consulted";

  // The low 8 bits of the key: 263 skips index 7.
  source.set_color_key(263);
  // 0xEE is not among the copied indices, so it marks the skipped pixel. Here 263 is cut to 7 and
  // skips it, whereas the conversion through a palette compares the whole key and matches nothing.
  std::vector<std::uint8_t> filler(8, 0xEE);
  std::memcpy(destination.block(), filler.data(), 8);
  destination.copy_from(0, 0, source);
  for (std::int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(rt::at(destination, i % 4, i / 4), i + 4 == 7 ? 0xEEu : std::uint32_t(i + 4)) << i;
  }
}

// An index8 source without a palette has no colours to convert, and the raw formats are refused as
// well. The empty log shows that the refusal comes before either image is locked.
TEST(Copy, IndexedAndRawSourcesIntoDirectFormatsRaiseBeforeAnyLock) {
  for (std::int32_t id : {fmt_index8, fmt_raw16, fmt_raw32, fmt_raw16b}) {
    std::vector<std::string> log;
    rt::SpyImage source("s", log), destination("d", log);
    source.reset(2, 2, PelFmt(id));
    destination.reset(2, 2, PelFmt(fmt_rgb888));
    rt::put(source, 0, 0, 0xFF);
    log.clear();
    EXPECT_TRUE(raises_not_implemented([&] { destination.copy_from(0, 0, source); })) << id;
    EXPECT_TRUE(log.empty());
    for (std::uint8_t b : rt::bytes_of(destination)) ASSERT_EQ(b, 0);
  }
}

TEST(Copy, DestinationsWithoutARoutineAreLeftAlone) {
  Palette palette(fmt_rgb888, 2);
  struct Case {
    PelFmt destination;
    std::int32_t source;
  };
  // These destinations are ignored without an exception, even where the source alone would raise:
  // index8 without a palette into raw16b passes quietly, but into Rgb888 it raises. The
  // destination format is therefore decided first.
  for (const Case& c :
       {Case{PelFmt(fmt_index8), fmt_rgb888}, Case{PelFmt(fmt_index8, &palette), fmt_rgb565},
        Case{PelFmt(fmt_raw16), fmt_raw16}, Case{PelFmt(fmt_raw32), fmt_rgbx8888},
        Case{PelFmt(fmt_raw16b), fmt_index8}, Case{PelFmt(14), fmt_rgb888}}) {
    std::vector<std::string> log;
    rt::SpyImage source("s", log), destination("d", log);
    source.reset(2, 2, PelFmt(c.source));
    destination.reset(2, 2, c.destination);
    scribble(source, 3);
    log.clear();
    EXPECT_NO_THROW(destination.copy_from(0, 0, source));
    EXPECT_TRUE(log.empty()) << c.destination.id();
    for (std::uint8_t b : rt::bytes_of(destination)) ASSERT_EQ(b, 0);
  }
}

TEST(Copy, LocksDestinationThenSourceAndReleasesInReverse) {
  std::vector<std::string> log;
  rt::SpyImage source("s", log), destination("d", log);
  source.reset(8, 8, PelFmt(fmt_rgb565));
  destination.reset(8, 8, PelFmt(fmt_rgb888));
  log.clear();
  // The source rectangle is 3 wide and 5 high, so at position 3,1 the destination lock is 3,1,6,6.
  // The number after the word lock is 0 for the destination and 1 for the source.
  const Rect from{1, 2, 4, 7};
  destination.copy_from(3, 1, source, &from);
  EXPECT_EQ(log, (std::vector<std::string>{"d lock 0 3,1,6,6", "s lock 1 1,2,4,7", "s unlock",
                                           "d unlock"}));

  // A width of 0 changes nothing but still takes and releases both locks.
  scribble(source, 5);
  log.clear();
  const Rect none{2, 2, 2, 6};
  destination.copy_from(0, 0, source, &none);
  EXPECT_EQ(log, (std::vector<std::string>{"d lock 0 0,0,0,4", "s lock 1 2,2,2,6", "s unlock",
                                           "d unlock"}));
  for (std::uint8_t b : rt::bytes_of(destination)) ASSERT_EQ(b, 0);
}

TEST(Copy, AFailingSourceLockReleasesTheDestination) {
  std::vector<std::string> log;
  rt::SpyImage source("s", log), destination("d", log);
  source.reset(2, 2, PelFmt(fmt_rgb565));
  destination.reset(2, 2, PelFmt(fmt_rgb565));
  source.fail_lock = true;
  log.clear();
  EXPECT_THROW(destination.copy_from(0, 0, source), std::runtime_error);
  // The destination is already locked when the source lock throws, so it must be released on the
  // way out. The source has no unlock entry because its lock was never obtained.
  EXPECT_EQ(log, (std::vector<std::string>{"d lock 0 0,0,2,2", "s lock failed", "d unlock"}));
}

TEST(Copy, ALockWithoutPixelsWritesNothing) {
  std::vector<std::string> log;
  rt::SpyImage source("s", log), destination("d", log);
  source.reset(2, 2, PelFmt(fmt_rgb565));
  destination.reset(2, 2, PelFmt(fmt_rgbx8888));
  scribble(source, 9);
  source.lost = true;
  log.clear();
  destination.copy_from(0, 0, source);
  // Here the source lock succeeds but gives no pixels. It gets no unlock, while the destination
  // lock, which did give pixels, is still released.
  EXPECT_EQ(log, (std::vector<std::string>{"d lock 0 0,0,2,2", "s lock 1 0,0,2,2", "d unlock"}));
  for (std::uint8_t b : rt::bytes_of(destination)) ASSERT_EQ(b, 0);
}

TEST(Copy, NullSourceRectangleCopiesTheWholeSource) {
  ImageRow source, destination;
  source.reset(2, 3, PelFmt(fmt_rgb888));
  destination.reset(5, 5, PelFmt(fmt_rgb888));
  scribble(source, 11);
  destination.copy_from(2, 1, source);
  for (std::int32_t y = 0; y < 5; ++y) {
    for (std::int32_t x = 0; x < 5; ++x) {
      const bool inside = x >= 2 && x < 4 && y >= 1 && y < 4;
      EXPECT_EQ(rt::at(destination, x, y), inside ? rt::at(source, x - 2, y - 1) : 0u)
          << x << "," << y;
    }
  }
}

TEST(Copy, TargetRectangleGivesOnlyThePosition) {
  ImageRow source, destination;
  source.reset(2, 2, PelFmt(fmt_rgb565));
  destination.reset(4, 4, PelFmt(fmt_rgb565));
  source.fill(0x1111);
  OpAssignStd op;
  const Rect target{1, 1, 100, -100};  // used unchanged: only left and top count
  destination.apply_from(&target, source, nullptr, op);
  // The 2 by 2 size comes from the source, so pixels 1,1 to 2,2 are written and 3,3 stays 0.
  EXPECT_EQ(rt::at(destination, 1, 1), 0x1111u);
  EXPECT_EQ(rt::at(destination, 2, 2), 0x1111u);
  EXPECT_EQ(rt::at(destination, 3, 3), 0u);
  // The operation holds the caller's own pointer and not a corrected copy, so the rectangle must
  // still exist when op.target is read.
  EXPECT_EQ(op.target, &target);
}

TEST(Copy, OntoItselfRowByRowFromTheTopLeft) {
  ImageRow image;
  image.reset(5, 3, PelFmt(fmt_rgb565));
  for (std::int32_t i = 0; i < 15; ++i) rt::put(image, i % 5, i / 5, std::uint32_t(i + 1));
  // To the right within a row: each pixel reads one just written.
  const Rect right{0, 0, 3, 1};
  image.copy_from(1, 0, image, &right);
  // The 1 from column 0 is carried along through columns 1 to 3. A copy that allowed for the
  // overlap would give 1, 1, 2, 3, 5 instead.
  EXPECT_EQ(
      (std::vector<std::uint32_t>{rt::at(image, 0, 0), rt::at(image, 1, 0), rt::at(image, 2, 0),
                                  rt::at(image, 3, 0), rt::at(image, 4, 0)}),
      (std::vector<std::uint32_t>{1, 1, 1, 1, 5}));
  // To the left: a plain move.
  const Rect left{2, 1, 5, 2};
  // Row 1 holds 6 to 10. Moving left reads each pixel before it is overwritten, so 8, 9, 10 arrive
  // intact and the last two columns stay.
  image.copy_from(0, 1, image, &left);
  EXPECT_EQ(
      (std::vector<std::uint32_t>{rt::at(image, 0, 1), rt::at(image, 1, 1), rt::at(image, 2, 1),
                                  rt::at(image, 3, 1), rt::at(image, 4, 1)}),
      (std::vector<std::uint32_t>{8, 9, 10, 9, 10}));
  // Downwards: row 1 reads row 0 before row 2 reads the new row 1.
  const Rect down{0, 0, 5, 2};
  image.copy_from(0, 1, image, &down);
  // Row 1 has become a copy of row 0 by the time it is read for row 2, so all three rows end up
  // equal; the old row 1 is lost.
  for (std::int32_t x = 0; x < 5; ++x) EXPECT_EQ(rt::at(image, x, 2), rt::at(image, x, 0)) << x;
}

}  // namespace assign_test
