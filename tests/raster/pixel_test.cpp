/*
 * Checks the arithmetic of pixel conversion from the bottom up: rescaling one channel between bit
 * widths, converting whole pixels between formats, assigning pixel structs, and then palettes and
 * the formats that refer to them. Expected values come either from a plain model in the
 * raster_test helpers or from numbers written out by hand. Conversion by value and assignment
 * between structs treat unused x bits differently, and several tests fix that difference. The
 * palette tests also fix who owns the entries and when a converted copy becomes stale.
 */
#include "raster/Pixel.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "raster/PelFmt.h"
#include "support/raster/reference.h"

namespace pixel_test {

using namespace talvo::g;
namespace rt = raster_test;

namespace {

// Runs through the whole range of an S-bit channel, 256 values for S = 8, and holds both the table
// and the function to the model, so the two cannot drift apart.
template <int S, int T>
void expect_table_follows_rule() {
  for (std::uint32_t v = 0; v < (1u << S); ++v) {
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument list.
    EXPECT_EQ((rescale_table<S, T>[v]), rt::rescale(v, S, T)) << S << " to " << T << " at " << v;
    EXPECT_EQ((rescale<S, T>(v)), rt::rescale(v, S, T)) << S << " to " << T << " at " << v;
  }
}

}  // namespace

TEST(RescaleTables, EveryEntryFollowsTheRoundingRule) {
  // A one-bit channel occurs only as alpha, and alpha is 1, 4 or 8 bits wide, so no pair joins 1
  // with 5 or 6.
  expect_table_follows_rule<1, 4>();
  expect_table_follows_rule<1, 8>();
  expect_table_follows_rule<4, 1>();
  expect_table_follows_rule<4, 5>();
  expect_table_follows_rule<4, 6>();
  expect_table_follows_rule<4, 8>();
  expect_table_follows_rule<5, 4>();
  expect_table_follows_rule<5, 6>();
  expect_table_follows_rule<5, 8>();
  expect_table_follows_rule<6, 4>();
  expect_table_follows_rule<6, 5>();
  expect_table_follows_rule<6, 8>();
  expect_table_follows_rule<8, 1>();
  expect_table_follows_rule<8, 4>();
  expect_table_follows_rule<8, 5>();
  expect_table_follows_rule<8, 6>();
}

TEST(RescaleTables, TellingRows) {
  EXPECT_EQ((rescale<1, 4>(1)), 15u);
  EXPECT_EQ((rescale<1, 8>(1)), 255u);
  EXPECT_EQ((rescale<4, 1>(7)), 0u);
  EXPECT_EQ((rescale<4, 1>(8)), 1u);
  // The rule is v * max_to / max_from rounded to nearest. For 4 to 5 bits, 7 gives 14.47 and so
  // 14, while 8 gives 16.53 and so 17, which is where the steps of two jump.
  const std::uint8_t four_to_five[] = {0, 2, 4, 6, 8, 10, 12, 14, 17, 19, 21, 23, 25, 27, 29, 31};
  const std::uint8_t four_to_six[] = {0, 4, 8, 13, 17, 21, 25, 29, 34};
  // Repeating the high bits is not a substitute: for the value 3 it would give 24, but 3 * 255 /
  // 31 is 24.68 and the table holds 25.
  const std::uint8_t five_to_eight[] = {0, 8, 16, 25, 33, 41, 49, 58};
  const std::uint8_t six_to_eight[] = {0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 45};
  for (std::uint32_t v = 0; v < 16; ++v) EXPECT_EQ((rescale<4, 5>(v)), four_to_five[v]);
  for (std::uint32_t v = 0; v < 9; ++v) EXPECT_EQ((rescale<4, 6>(v)), four_to_six[v]);
  for (std::uint32_t v = 0; v < 8; ++v) EXPECT_EQ((rescale<5, 8>(v)), five_to_eight[v]);
  for (std::uint32_t v = 0; v < 12; ++v) EXPECT_EQ((rescale<6, 8>(v)), six_to_eight[v]);
  for (std::uint32_t v = 0; v < 16; ++v) EXPECT_EQ((rescale<4, 8>(v)), v * 17);
  EXPECT_EQ((rescale<5, 8>(16)), 132u);
  EXPECT_EQ((rescale<6, 8>(32)), 130u);
  EXPECT_EQ((rescale<8, 5>(128)), 16u);
  EXPECT_EQ((rescale<8, 6>(128)), 32u);
  // Rounding thresholds: 4 * 31 / 255 is 0.49 and falls to 0, 5 * 31 / 255 is 0.61 and rises to 1.
  EXPECT_EQ((rescale<8, 5>(4)), 0u);
  EXPECT_EQ((rescale<8, 5>(5)), 1u);
  EXPECT_EQ((rescale<8, 4>(8)), 0u);
  EXPECT_EQ((rescale<8, 4>(9)), 1u);
  EXPECT_EQ((rescale<8, 4>(25)), 1u);
  EXPECT_EQ((rescale<8, 4>(26)), 2u);
  EXPECT_EQ((rescale<8, 1>(127)), 0u);
  EXPECT_EQ((rescale<8, 1>(128)), 1u);
  // Rounding to nearest coincides with halving here: 30 * 15 / 31 is 14.52, which rounds to 15.
  for (std::uint32_t v = 0; v < 32; ++v) EXPECT_EQ((rescale<5, 4>(v)), v / 2);
  for (std::uint32_t v = 0; v < 64; ++v) EXPECT_EQ((rescale<6, 5>(v)), v / 2);
}

TEST(PixelFormats, BytesPerPixelTable) {
  // The position in the list is the format id. Id 0 has a size of 4 although it converts to
  // nothing, and ids outside 0 to 12 have size 0.
  const std::int32_t expected[] = {4, 3, 4, 4, 2, 2, 2, 2, 2, 1, 2, 4, 2};
  for (std::int32_t id = 0; id <= 12; ++id) EXPECT_EQ(bytes_per_pixel(id), expected[id]) << id;
  EXPECT_EQ(bytes_per_pixel(13), 0);
  EXPECT_EQ(bytes_per_pixel(-1), 0);
}

// Every pair of direct formats against the model: all values of the 16-bit
// formats, a spread of the 24- and 32-bit ones.
TEST(PelFmtConvert, AllPairsFollowTheChannelRules) {
  for (const rt::Format& s : rt::formats()) {
    const PelFmt from(s.id);
    const std::uint32_t n = s.bytes == 2 ? 65536 : 40000;
    for (std::uint32_t i = 0; i < n; ++i) {
      // The mask keeps the scrambled value within the pixel size, so a three-byte pixel never
      // carries a fourth byte into the comparison.
      const std::uint32_t v = (s.bytes == 2 ? i : rt::scramble(i)) & rt::size_mask(s);
      for (const rt::Format& t : rt::formats()) {
        std::uint32_t expected = rt::channels(t, s, v);
        // Converting to the same format bypasses the channel rules. The value comes back whole, x
        // bits included, except for id 2, whose top byte is cleared.
        if (s.id == t.id) expected = s.id == 2 ? v & 0xFFFFFF : v;
        ASSERT_EQ(from.convert(v, t.id), expected)
            << s.name << " to " << t.name << " of " << std::hex << v;
      }
    }
  }
}

TEST(PelFmtConvert, EdgeValues) {
  const PelFmt rgb565(fmt_rgb565);
  // The target decides the top byte: an x field becomes 0, while an alpha field that the source
  // cannot supply becomes fully opaque.
  EXPECT_EQ(rgb565.convert(0xFFFF, fmt_rgbx8888), 0x00FFFFFFu);
  EXPECT_EQ(rgb565.convert(0xFFFF, fmt_rgba8888), 0xFFFFFFFFu);
  // Green 32 of 63 scales to 129.52, rounds to 130 and lands in bits 8 to 15.
  EXPECT_EQ(rgb565.convert(32u << 5, fmt_rgbx8888), 130u << 8);
  // Only the low 16 bits of a 2-byte pixel count.
  EXPECT_EQ(rgb565.convert(0xABCD0000u | 0xFFFF, fmt_rgb565), 0xFFFFu);

  const PelFmt rgba8888(fmt_rgba8888);
  // One-bit alpha switches at the middle of the range: 127 of 255 gives 0 and 128 gives 1. From
  // four bits the switch lies between 7 and 8.
  EXPECT_EQ(rgba8888.convert(0x7F000000u, fmt_rgba5551), 0u);
  EXPECT_EQ(rgba8888.convert(0x80000000u, fmt_rgba5551), 0x8000u);
  const PelFmt rgba4444(fmt_rgba4444);
  EXPECT_EQ(rgba4444.convert(0x7000, fmt_rgba5551), 0u);
  EXPECT_EQ(rgba4444.convert(0x8000, fmt_rgba5551), 0x8000u);

  // The 16-bit formats keep their x bits when converted to themselves, but rgbx8888 drops them.
  EXPECT_EQ(PelFmt(fmt_rgbx5551).convert(0x8123, fmt_rgbx5551), 0x8123u);
  EXPECT_EQ(PelFmt(fmt_rgbx4444).convert(0xA123, fmt_rgbx4444), 0xA123u);
  EXPECT_EQ(PelFmt(fmt_rgbx8888).convert(0x5A123456u, fmt_rgbx8888), 0x00123456u);
  EXPECT_EQ(PelFmt(fmt_rgb888).convert(0xFF123456u, fmt_rgb888), 0x00123456u);
  EXPECT_EQ(PelFmt(fmt_rgba8888).convert(0x5A123456u, fmt_rgbx8888), 0x00123456u);

  // A target without channels of its own gives 0 instead of raising, and the same holds for the
  // sources below.
  for (std::int32_t target : {0, 9, 10, 11, 12, 13, -1}) {
    EXPECT_EQ(rgb565.convert(0xFFFF, target), 0u) << target;
  }
  for (std::int32_t id : {0, 9, 10, 11, 12}) {
    EXPECT_EQ(PelFmt(id).convert(0xFFFF, fmt_rgbx8888), 0u) << id;
  }
}

TEST(PixelStructs, AssignmentConvertsAndKeepsTheTargetsXBits) {
  Rgbx8888 x8{1, 2, 3, 0x5A};
  // Only the colour channels are replaced. The 0x5A already in the target survives, whereas
  // convert would have written 0 there.
  x8 = Rgb565{0xFFFF};
  EXPECT_EQ(x8.value(), 0x5AFFFFFFu);
  x8 = Rgba8888{0x10, 0x20, 0x30, 0x40};
  EXPECT_EQ(x8.value(), 0x5A302010u);

  Rgba8888 a8{0, 0, 0, 0};
  // The source's x byte, 0x77, is not mistaken for alpha; the result is opaque.
  a8 = Rgbx8888{0x10, 0x20, 0x30, 0x77};
  EXPECT_EQ(a8.value(), 0xFF302010u);

  Rgbx5551 x5{0x8000};
  x5 = Rgb888{0xFF, 0xFF, 0xFF};
  EXPECT_EQ(x5.value(), 0xFFFFu);
  Rgbx4444 x4{0xA000};
  x4 = Rgba4444{0x0123};
  EXPECT_EQ(x4.value(), 0xA123u);

  Rgb888 p{};
  p = Rgb565{0x07E0};  // full green
  EXPECT_EQ(p.value(), 0x00FF00u);

  // Same type: a plain copy, x bits included.
  Rgbx8888 copy{};
  copy = Rgbx8888{1, 2, 3, 4};
  EXPECT_EQ(copy.value(), 0x04030201u);
}

TEST(PixelStructs, KeyMaskLeavesOutTheXField) {
  // The mask covers the bits that take part in a colour key comparison. Alpha counts, x bits do
  // not, hence 0x7FFF for Rgbx5551 against 0xFFFF for Rgba5551.
  EXPECT_EQ(Rgb888::key_mask, 0xFFFFFFu);
  EXPECT_EQ(Rgbx8888::key_mask, 0xFFFFFFu);
  EXPECT_EQ(Rgba8888::key_mask, 0xFFFFFFFFu);
  EXPECT_EQ(Rgb565::key_mask, 0xFFFFu);
  EXPECT_EQ(Rgbx5551::key_mask, 0x7FFFu);
  EXPECT_EQ(Rgba5551::key_mask, 0xFFFFu);
  EXPECT_EQ(Rgbx4444::key_mask, 0x0FFFu);
  EXPECT_EQ(Rgba4444::key_mask, 0xFFFFu);
}

// ---------------------------------------------------------------------------
// Palettes

namespace {

// Values are raw pixels in the given format. The palette gets its size first, since set_entry
// addresses existing entries.
Palette make_palette(std::int32_t format, std::initializer_list<std::uint32_t> values) {
  Palette p(format, std::uint32_t(values.size()));
  std::uint32_t i = 0;
  for (std::uint32_t v : values) p.set_entry(i++, v);
  return p;
}

}  // namespace

TEST(Palette, ConvertEntryUsesTheEntryFormatsSize) {
  const Palette rgb = make_palette(fmt_rgb888, {0x102030, 0xFFFFFF, 0x000000});
  EXPECT_EQ(rgb.convert_entry(1, fmt_rgba8888), 0xFFFFFFFFu);
  EXPECT_EQ(rgb.convert_entry(0, fmt_rgbx8888), 0x102030u);
  EXPECT_EQ(rgb.convert_entry(2, fmt_rgb565), 0u);
  const Palette w = make_palette(fmt_rgb565, {0x1234, 0xF800});
  EXPECT_EQ(w.convert_entry(1, fmt_rgb888), 0xFF0000u);
  EXPECT_EQ(w.convert_entry(0, fmt_rgb565), 0x1234u);
  // A target without channels yields 0, the same answer as an index past the end, so 0 alone does
  // not tell a caller what happened.
  EXPECT_EQ(w.convert_entry(0, fmt_index8), 0u);
  EXPECT_EQ(w.convert_entry(2, fmt_rgb888), 0u) << "past the end";
}

TEST(Palette, ConvertedIsCachedPerTargetFormat) {
  Palette p = make_palette(fmt_rgba8888, {0xFF0000FFu, 0x80FF0000u, 0x00FFFFFFu});
  const std::uint8_t* a = p.converted(fmt_rgb565);
  EXPECT_EQ(p.converted_format(), fmt_rgb565);
  std::uint16_t w[3];
  // The result is a byte pointer, so the 16-bit entries are copied out instead of being read
  // through a cast that might be misaligned.
  std::memcpy(w, a, sizeof w);
  EXPECT_EQ(w[0], 0x001Fu);
  EXPECT_EQ(w[1], 0xF800u);
  EXPECT_EQ(w[2], 0xFFFFu);
  EXPECT_EQ(p.converted(fmt_rgb565), a) << "same target: the stored copy";

  // The palette reports one converted format at a time, so the earlier pointer is not used again
  // once another format has been asked for.
  const std::uint8_t* b = p.converted(fmt_rgb888);
  EXPECT_EQ(p.converted_format(), fmt_rgb888);
  EXPECT_EQ(b[3] | b[4] << 8 | b[5] << 16, 0xFF0000);
  // Indices past the count read zeros rather than past the array.
  for (int i = 3 * 3; i < 256 * 3; ++i) ASSERT_EQ(b[i], 0) << i;

  p.set_entry(1, 0xFF00FF00u);
  const std::uint8_t* c = p.converted(fmt_rgb888);
  EXPECT_EQ(c[3] | c[4] << 8 | c[5] << 16, 0x00FF00) << "a changed entry rebuilds the cache";
}

TEST(Palette, AssignmentCopiesEntriesAndDropsTheCache) {
  Palette source = make_palette(fmt_rgbx8888, {0x112233, 0x445566});
  Palette target = make_palette(fmt_rgb565, {0xFFFF});
  // Builds a converted copy first, so that the assignment has a stale one to drop.
  target.converted(fmt_rgb888);
  target = source;
  EXPECT_EQ(target.entry_format(), fmt_rgbx8888);
  EXPECT_EQ(target.size(), 2u);
  EXPECT_NE(target.entries(), source.entries());
  EXPECT_EQ(target.entry(1), 0x445566u);
  EXPECT_EQ(target.converted_format(), fmt_none);

  const Palette& same = target;
  // Releasing the old entries before copying would destroy the very data being copied here.
  target = same;  // self-assignment keeps the entries
  EXPECT_EQ(target.entry(0), 0x112233u);

  target = Palette();
  EXPECT_EQ(target.size(), 0u);
  EXPECT_EQ(target.entries(), nullptr);
}

TEST(Palette, NearestIndex) {
  const Palette p = make_palette(fmt_rgbx8888, {0x000000, 0xFF0000, 0x00FF00, 0xFF0000, 0x0000FF});
  // Entries 1 and 3 are the same red, at squared distance 25 + 100 = 125; the lower index is
  // returned.
  EXPECT_EQ(p.nearest_index(Rgba8888::rgba(250, 10, 0)), 1u);
  EXPECT_EQ(p.nearest_index(Rgba8888::rgba(255, 0, 0)), 1u) << "the first exact match";
  EXPECT_EQ(p.nearest_index(Rgba8888::rgba(0, 0, 250, 0)), 4u) << "alpha is ignored";

  // Two entries at the same distance: the lower index.
  const Palette tie = make_palette(fmt_rgbx8888, {0x101010, 0x000000, 0x202020});
  // Both greys differ by 8 in each channel, a squared distance of 192, against 1728 for black.
  EXPECT_EQ(tie.nearest_index(Rgba8888::rgba(0x18, 0x18, 0x18)), 0u);

  // All entries farther than squared distance 10000: the nearest still wins.
  const Palette far = make_palette(fmt_rgbx8888, {0x000000, 0xC8C8C8});
  EXPECT_EQ(far.nearest_index(Rgba8888::rgba(255, 255, 255)), 1u);

  // An empty palette also answers 0, although it has no entry 0.
  EXPECT_EQ(Palette().nearest_index(Rgba8888::rgba(1, 2, 3)), 0u);
  // Entries of a format without channels count as black.
  const Palette raw = make_palette(fmt_raw16, {0xFFFF, 0xFFFF});
  EXPECT_EQ(raw.nearest_index(Rgba8888::rgba(255, 255, 255)), 0u);
}

TEST(Palette, ReadEntry) {
  const Palette a = make_palette(fmt_rgba8888, {0x80112233u});
  std::uint8_t out[4] = {9, 9, 9, 9};
  a.read_entry(out, 0);
  // The bytes come out in the order red, green, blue, alpha, which is not the order in which the
  // pixel value holds them from its low byte up.
  EXPECT_EQ((std::vector<int>{out[0], out[1], out[2], out[3]}),
            (std::vector<int>{0x11, 0x22, 0x33, 0x80}));

  const Palette x = make_palette(fmt_rgbx8888, {0x7F445566u});
  std::uint8_t keep[4] = {9, 9, 9, 9};
  x.read_entry(keep, 0);
  // The fourth byte keeps its 9: without alpha in the entry format nothing is written there, and
  // the x value 0x7F is not passed on.
  EXPECT_EQ((std::vector<int>{keep[0], keep[1], keep[2], keep[3]}),
            (std::vector<int>{0x44, 0x55, 0x66, 9}));

  const Palette w = make_palette(fmt_rgb565, {0xFFFF});
  std::uint8_t zero[4] = {9, 9, 9, 9};
  w.read_entry(zero, 0);
  // Two-byte entries are not converted. Even a white one yields four zero bytes, and the fourth
  // byte is overwritten too.
  EXPECT_EQ((std::vector<int>{zero[0], zero[1], zero[2], zero[3]}), (std::vector<int>{0, 0, 0, 0}));
}

TEST(PelFmt, BorrowedPaletteOutlivesAndAssignmentCopiesDeep) {
  Palette palette = make_palette(fmt_rgbx8888, {0x010203, 0x040506});
  {
    // A format built with a palette pointer only refers to that palette, so the palette has to
    // live at least as long as the format.
    PelFmt borrowed(fmt_index8, &palette);
    EXPECT_FALSE(borrowed.owns_palette());
    EXPECT_EQ(borrowed.palette(), &palette);
    EXPECT_EQ(borrowed.convert(1, fmt_rgbx8888), 0x040506u);
    EXPECT_EQ(borrowed.convert(7, fmt_rgbx8888), 0u) << "an index past the count";

    PelFmt owner;
    // Assigning from a borrowing format makes a private copy, which frees the new owner from the
    // lifetime of the original.
    owner = borrowed;
    EXPECT_TRUE(owner.owns_palette());
    ASSERT_NE(owner.palette(), nullptr);
    EXPECT_NE(owner.palette(), &palette);
    EXPECT_EQ(owner.palette()->entry(0), 0x010203u);
    EXPECT_EQ(owner.id(), fmt_index8);

    const PelFmt copied(owner);
    EXPECT_TRUE(copied.owns_palette());
    EXPECT_NE(copied.palette(), owner.palette());

    // Assigning a format without a palette also drops the one owned until now.
    owner = PelFmt(fmt_rgb565);
    EXPECT_EQ(owner.palette(), nullptr);
    EXPECT_FALSE(owner.owns_palette());
    const PelFmt& same = owner;
    owner = same;  // self-assignment
    EXPECT_EQ(owner.id(), fmt_rgb565);
  }
  EXPECT_EQ(palette.entry(1), 0x040506u) << "the borrowed palette is alive";
}

TEST(PelFmt, FromRgba) {
  EXPECT_EQ(PelFmt(fmt_rgb565).from_rgba(Rgba8888::rgba(255, 255, 255)), 0xFFFFu);
  EXPECT_EQ(PelFmt(fmt_rgba8888).from_rgba(Rgba8888::rgba(1, 2, 3, 4)), 0x04010203u);
  EXPECT_EQ(PelFmt(fmt_rgbx8888).from_rgba(Rgba8888::rgba(1, 2, 3, 4)), 0x00010203u);
  EXPECT_EQ(PelFmt(fmt_raw32).from_rgba(Rgba8888::rgba(1, 2, 3, 4)), 0u);
  Palette palette = make_palette(fmt_rgb888, {0x000000, 0xFFFFFF});
  // For an indexed format the result is the nearest entry's index: 200 is 55 away from white but
  // 200 away from black.
  EXPECT_EQ(PelFmt(fmt_index8, &palette).from_rgba(Rgba8888::rgba(200, 200, 200)), 1u);
}

}  // namespace pixel_test
