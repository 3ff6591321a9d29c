/*
 * Checks how an image allocates, locks, reads, keys and clones its pixels. The tests size an image
 * with reset, store raw pixel values in it and compare what it reports with fixed numbers. A reset
 * replaces the pixels and switches the colour key off, so both have to be set after it. Rectangles
 * are half-open: right and bottom lie one past the last pixel.
 */
#include "raster/Image.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/raster/reference.h"
#include "support/raster/spy_image.h"

namespace image_test {

using namespace talvo::g;
namespace rt = raster_test;

TEST(ImageRow, ResetAllocatesZeroedRowsWithoutGaps) {
  ImageRow image;
  EXPECT_EQ(image.block(), nullptr);
  for (const auto& [id, bpp] : std::vector<std::pair<std::int32_t, int>>{
           {1, 3}, {2, 4}, {4, 2}, {9, 1}, {11, 4}, {12, 2}}) {
    image.reset(7, 5, PelFmt(id));
    EXPECT_EQ(image.width(), 7);
    EXPECT_EQ(image.height(), 5);
    EXPECT_EQ(image.pitch(), 7 * bpp) << id;
    ASSERT_NE(image.block(), nullptr);
    for (std::uint8_t b : rt::bytes_of(image)) ASSERT_EQ(b, 0);
  }
}

TEST(ImageRow, RefusesABlockItCannotAddress) {
  ImageRow image;
  image.reset(2, 2, PelFmt(fmt_rgb565));
  // 100000 x 100000 x 4 bytes overflows 32 bits; it must not be allocated short.
  EXPECT_THROW(image.reset(100000, 100000, PelFmt(fmt_rgba8888)), std::runtime_error);
  // The refused reset has also given up the earlier 2 by 2 image, so the object is empty and not
  // unchanged.
  EXPECT_EQ(image.width(), 0);
  EXPECT_EQ(image.height(), 0);
  EXPECT_EQ(image.block(), nullptr);
  // 0x40000000 pixels of 4 bytes make a row of exactly 2^32 bytes, which would wrap to a pitch of
  // 0.
  EXPECT_THROW(image.reset(0x40000000, 1, PelFmt(fmt_rgbx8888)), std::runtime_error)
      << "pitch overflow";
  EXPECT_THROW(image.reset(-1, 4, PelFmt(fmt_rgb565)), std::runtime_error);
  EXPECT_THROW(image.reset(4, -1, PelFmt(fmt_rgb565)), std::runtime_error);
  image.reset(65536, 0, PelFmt(fmt_rgba8888));  // empty, not refused
  EXPECT_EQ(image.pitch(), 65536 * 4);
}

// The offset is 3 rows of 30 bytes plus 2 pixels of 3 bytes, 96 in all. The pitch stays that of
// the full image, so it also steps between rows inside the rectangle.
TEST(ImageRow, LockPointsAtTheRectanglesTopLeftPixel) {
  ImageRow image;
  image.reset(10, 6, PelFmt(fmt_rgb888));
  const Rect r{2, 3, 5, 6};
  Image::Lock lock(image, &r, lock_read_write);
  EXPECT_EQ(lock.pixels, image.block() + 3 * 30 + 2 * 3);
  EXPECT_EQ(lock.pitch, 30);
  EXPECT_EQ(lock.rect, r);
  EXPECT_EQ(lock.mode, lock_read_write);

  // Taken while the first lock is still held, so locks on one image may overlap. A null rectangle
  // means the whole image.
  Image::Lock whole(image, nullptr, lock_read);
  EXPECT_EQ(whole.pixels, image.block());
  EXPECT_EQ(whole.rect, (Rect{0, 0, 10, 6}));
}

// A bad rectangle raises logic_error, whereas a refused reset raises runtime_error. Touching the
// edge is allowed, since right and bottom may equal the width and height.
TEST(ImageRow, LockOfARectangleOutsideTheImageIsRefused) {
  ImageRow image;
  image.reset(4, 4, PelFmt(fmt_rgb565));
  for (const Rect& r : {Rect{-1, 0, 2, 2}, Rect{0, 0, 5, 1}, Rect{3, 3, 4, 5}, Rect{4, 0, 5, 1}}) {
    EXPECT_THROW({ Image::Lock lock(image, &r, lock_read); }, std::logic_error);
  }
  // Empty rectangles touch nothing and lock anywhere.
  const Rect empty{4, 4, 4, 4};
  const Rect inverted{9, 9, 2, 2};
  EXPECT_NO_THROW({ Image::Lock lock(image, &empty, lock_read); });
  EXPECT_NO_THROW({ Image::Lock lock(image, &inverted, lock_read); });
}

// The x byte of a 32-bit pixel is masked off and alpha is kept, but the x bit of a 16-bit pixel
// stays in the result. Raw formats read as 0 whatever they hold.
TEST(Image, GetPixelReadsTheFormatsBytes) {
  struct Case {
    std::int32_t id;
    std::uint32_t stored;
    std::uint32_t read;
  };
  for (const Case& c :
       {Case{fmt_rgb888, 0x123456, 0x123456}, Case{fmt_rgbx8888, 0xAB123456u, 0x123456},
        Case{fmt_rgba8888, 0xAB123456u, 0xAB123456u}, Case{fmt_rgb565, 0xF00F, 0xF00F},
        Case{fmt_rgbx5551, 0x8001, 0x8001}, Case{fmt_rgba4444, 0xF123, 0xF123},
        Case{fmt_index8, 0x7E, 0x7E}, Case{fmt_raw16, 0x1234, 0}, Case{fmt_raw32, 0x1234, 0},
        Case{fmt_raw16b, 0x1234, 0}}) {
    ImageRow image;
    image.reset(3, 2, PelFmt(c.id));
    rt::put(image, 2, 1, c.stored);
    EXPECT_EQ(image.get_pixel(2, 1), c.read) << c.id;
    EXPECT_EQ(image.get_pixel(0, 0), 0u);
  }
}

TEST(Image, GetPixelLocksOnePixelReadOnly) {
  std::vector<std::string> log;
  rt::SpyImage image("i", log);
  image.reset(4, 4, PelFmt(fmt_rgb565));
  log.clear();
  image.get_pixel(1, 2);
  EXPECT_EQ(log, (std::vector<std::string>{"i lock 1 1,2,2,3", "i unlock"}));
  image.lost = true;
  EXPECT_EQ(image.get_pixel(1, 2), 0u) << "no pixels, nothing read";
}

// The result is the smallest rectangle around the pixels that are not background. A pixel of value
// 0 counts as content here because the key is 0x1234; (1,1) and (2,2) together give 1,1,3,3.
TEST(Image, OpaqueBounds) {
  ImageRow image;
  image.reset(4, 3, PelFmt(fmt_rgb565));
  image.fill(0x1234);
  image.set_color_key(0x1234);
  rt::put(image, 1, 1, 0x0000);
  rt::put(image, 2, 2, 0xFFFF);
  Rect out{9, 9, 9, 9};
  image.opaque_bounds(out);
  EXPECT_EQ(out, (Rect{1, 1, 3, 3}));

  // The stored key counts even while it is switched off.
  image.clear_color_key();
  // Now the whole image equals the stored key, and out is overwritten with zeros instead of
  // keeping the previous bounds.
  rt::put(image, 1, 1, 0x1234);
  rt::put(image, 2, 2, 0x1234);
  image.opaque_bounds(out);
  EXPECT_EQ(out, (Rect{0, 0, 0, 0}));

  // Rgba8888: alpha 0 is background whatever the colour and key.
  ImageRow rgba;
  rgba.reset(5, 5, PelFmt(fmt_rgba8888));
  rgba.set_color_key(0xFF00FF00u);
  rgba.fill(0x00FFFFFFu);
  // Equal to the key, yet counted because its alpha is not 0. With the pixel at (0,4) it spans
  // columns 0 to 3 and rows 0 to 4.
  rt::put(rgba, 3, 0, 0xFF00FF00u);
  rt::put(rgba, 0, 4, 0x01000000u);
  rgba.opaque_bounds(out);
  EXPECT_EQ(out, (Rect{0, 0, 4, 5}));

  // The x field is no colour.
  ImageRow x5;
  x5.reset(3, 3, PelFmt(fmt_rgbx5551));
  x5.set_color_key(0x001F);
  // Differs from the key in the x bit alone, so the whole image is background.
  x5.fill(0x801F);
  x5.opaque_bounds(out);
  EXPECT_EQ(out, (Rect{0, 0, 0, 0}));
  rt::put(x5, 2, 1, 0x001E);
  x5.opaque_bounds(out);
  EXPECT_EQ(out, (Rect{2, 1, 3, 2}));

  ImageRow x8;
  x8.reset(2, 2, PelFmt(fmt_rgbx8888));
  x8.set_color_key(0x00ABCDEF);
  x8.fill(0xFFABCDEFu);
  x8.opaque_bounds(out);
  EXPECT_EQ(out, (Rect{0, 0, 0, 0}));

  ImageRow raw;
  raw.reset(3, 3, PelFmt(fmt_raw32));
  raw.set_color_key(0x11223344u);
  rt::put(raw, 1, 1, 0x11223345u);
  raw.opaque_bounds(out);
  EXPECT_EQ(out, (Rect{0, 0, 3, 3}));

  ImageRow none;
  none.reset(2, 2, PelFmt(13));
  // For this format out is not written at all, so a caller cannot tell an unhandled format from a
  // result by looking for zeros.
  Rect untouched{1, 2, 3, 4};
  none.opaque_bounds(untouched);
  EXPECT_EQ(untouched, (Rect{1, 2, 3, 4}));
}

TEST(Image, ColourKeySwitch) {
  ImageRow image;
  image.reset(2, 2, PelFmt(fmt_rgb565));
  EXPECT_FALSE(image.has_color_key());
  image.set_color_key(0xF81F);
  image.clear_color_key();
  EXPECT_FALSE(image.has_color_key());
  EXPECT_EQ(image.color_key(), 0xF81Fu);
  image.set_color_key(image.color_key());
  EXPECT_TRUE(image.has_color_key());
  EXPECT_EQ(image.color_key(), 0xF81Fu);

  image.reset(3, 3, PelFmt(fmt_rgb565));
  EXPECT_FALSE(image.has_color_key()) << "re-creation switches the key off";

  // The colour is converted to the pixel format first: red 31 at bit 11 and blue 31 give 0xF81F.
  image.set_color_key_rgba(Rgba8888::rgba(255, 0, 255));
  EXPECT_EQ(image.color_key(), 0xF81Fu);

  Palette palette(fmt_rgbx8888, 3);
  palette.set_entry(2, 0xFF00FF);
  ImageRow indexed;
  indexed.reset(2, 2, PelFmt(fmt_index8, &palette));
  // For an indexed image the key is a palette index. Red and blue are 5 off entry 2, so no exact
  // match is needed.
  indexed.set_color_key_rgba(Rgba8888::rgba(250, 0, 250));
  EXPECT_EQ(indexed.color_key(), 2u);
  EXPECT_TRUE(indexed.format().owns_palette()) << "an image owns a deep copy of its palette";
}

// Key pixels are recognised without their x byte and come out as the key value itself, so
// 0x7F00FF00 loses its 0x7F. Other pixels keep their x byte.
TEST(ImageRow, CloneOfAKeyedImageHoldsTheKeyAtKeyPositions) {
  ImageRow image;
  image.reset(4, 2, PelFmt(fmt_rgbx8888));
  rt::put(image, 0, 0, 0x11223344u);
  rt::put(image, 1, 0, 0x7F00FF00u);  // the key's colour with another x byte
  rt::put(image, 3, 1, 0xAB000001u);
  image.set_color_key(0x0000FF00u);
  const auto copy = image.clone();
  auto& c = dynamic_cast<ImageRow&>(*copy);
  EXPECT_EQ(c.width(), 4);
  EXPECT_EQ(c.height(), 2);
  EXPECT_EQ(c.format().id(), fmt_rgbx8888);
  EXPECT_TRUE(c.has_color_key());
  EXPECT_EQ(c.color_key(), 0x0000FF00u);
  EXPECT_EQ(rt::at(c, 0, 0), 0x11223344u);
  EXPECT_EQ(rt::at(c, 1, 0), 0x0000FF00u) << "a key position holds the key value";
  EXPECT_EQ(rt::at(c, 3, 1), 0xAB000001u);
  EXPECT_EQ(rt::at(c, 2, 0), 0x00000000u);
}

TEST(ImageRow, CloneCopiesEveryFormatsPixels) {
  Palette palette(fmt_rgb888, 4);
  // Formats with x bits are left out: a clone may change those bits in key pixels, and the byte
  // comparison below would fail.
  for (const PelFmt& format :
       {PelFmt(fmt_rgb888), PelFmt(fmt_rgba4444), PelFmt(fmt_index8), PelFmt(fmt_raw16),
        PelFmt(fmt_raw32), PelFmt(fmt_raw16b), PelFmt(fmt_index8, &palette)}) {
    for (bool keyed : {false, true}) {
      ImageRow image;
      image.reset(5, 3, format);
      std::uint8_t* p = image.block();
      // Values from 0 to 3 stay inside the palette of four entries and let the key 2 match indexed
      // pixels.
      for (std::int32_t i = 0; i < image.pitch() * image.height(); ++i)
        p[i] = std::uint8_t(rt::scramble(i) & 3);
      if (keyed) image.set_color_key(2);
      const auto copy = image.clone();
      auto& c = dynamic_cast<ImageRow&>(*copy);
      EXPECT_EQ(rt::bytes_of(c), rt::bytes_of(image)) << format.id() << " keyed " << keyed;
      EXPECT_EQ(c.has_color_key(), keyed);
      EXPECT_EQ(c.format().palette() != nullptr, format.palette() != nullptr);
    }
  }
}

}  // namespace image_test
