/*
 * Checks horizontal, vertical and sloped lines by drawing them into a zeroed image and collecting
 * the pixels that changed. The helpers hline, vline and line create an operation from the image's
 * context and pass it to apply, which runs and releases it; written then gives the set to compare.
 * The helpers' images are larger than their clip rectangles, so a write outside the clip is
 * caught. A colour must leave some bit set in the pixel format, or a drawn pixel would look
 * untouched.
 */
#include "raster/Line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/raster/reference.h"
#include "support/raster/spy_image.h"
#include "talvo/Exception.h"

namespace line_test {

using namespace talvo::g;
namespace rt = raster_test;

namespace {

using Pixels = std::set<std::pair<int, int>>;

using rt::raises_not_implemented;

// The pixels that are no longer 0.
Pixels written(const ImageRow& image) {
  Pixels out;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (rt::at(image, x, y) != 0) out.insert({x, y});
  return out;
}

Pixels row_span(int y, int from, int to) {
  Pixels out;
  for (int x = from; x <= to; ++x) out.insert({x, y});
  return out;
}

Pixels column_span(int x, int from, int to) {
  Pixels out;
  for (int y = from; y <= to; ++y) out.insert({x, y});
  return out;
}

// Takes over op and releases it on both paths, so the caller must not use it afterwards. clip is
// kept as a pointer and has to outlive the call.
void apply(Image& image, Op* op, const Rect* clip) {
  op->destination = &image;
  op->target = clip;
  try {
    image.apply(*op);
  } catch (...) {
    image.context().release(op);
    throw;
  }
  image.context().release(op);
}

Pixels hline(Point start, int length, std::uint32_t pattern = 0xFFFFFFFFu,
             std::int32_t id = fmt_rgb888) {
  ImageRow image;
  image.reset(24, 18, PelFmt(id));
  const Rect clip{2, 2, 12, 10};
  apply(image, image.context().new_hline(0xFFFFFFFFu, start, length, pattern), &clip);
  return written(image);
}

Pixels vline(Point start, int length, std::uint32_t pattern = 0xFFFFFFFFu) {
  ImageRow image;
  image.reset(24, 18, PelFmt(fmt_rgb565));
  const Rect clip{2, 2, 12, 10};
  apply(image, image.context().new_vline(0xFFFFFFFFu, start, length, pattern), &clip);
  return written(image);
}

Pixels line(float x0, float y0, float x1, float y1, std::int32_t id = fmt_rgbx8888) {
  ImageRow image;
  image.reset(24, 18, PelFmt(id));
  // Leaves columns 2 to 19 and rows 2 to 15 to draw in.
  const Rect clip{2, 2, 20, 16};
  apply(image, image.context().new_line(0xFFFFFFFFu, Segment{x0, y0, x1, y1}, 0), &clip);
  return written(image);
}

// The length is a signed distance and the end pixel is drawn too: 3 and 5 give columns 3 to 8. A
// sum wrapped to 32 bits would turn INT32_MAX - 1 plus INT32_MAX into -3, and that line would
// wrongly cross the whole clip.
TEST(HLine, CoversBothEndsClippedToTheRectangle) {
  EXPECT_EQ(hline({3, 4}, 5), row_span(4, 3, 8));
  EXPECT_EQ(hline({3, 4}, -5), row_span(4, 2, 3));
  EXPECT_EQ(hline({3, 4}, 0), row_span(4, 3, 3));
  EXPECT_EQ(hline({-100, 9}, 1000), row_span(9, 2, 11));
  EXPECT_EQ(hline({3, 10}, 5), Pixels{});  // the bottom row is excluded
  EXPECT_EQ(hline({3, 1}, 5), Pixels{});
  EXPECT_EQ(hline({12, 4}, 5), Pixels{});
  EXPECT_EQ(hline({0, 4}, 1), Pixels{});
  // ends that overflow 32 bits are clipped as they are
  EXPECT_EQ(hline({INT32_MAX - 1, 5}, INT32_MAX), Pixels{});
  EXPECT_EQ(hline({INT32_MIN + 20, 5}, INT32_MAX), row_span(5, 2, 11));
}

// 0xB has bits 0, 1 and 3 set. Clipping does not shift them: from column 0, bit 3 alone lands
// inside the clip. A negative length does not mirror them either: from column 8, columns 2 to 7
// fall on bits 26 to 31, which are clear.
TEST(HLine, PatternBitsCountFromTheStartColumn) {
  EXPECT_EQ(hline({3, 4}, 6, 0xB), (Pixels{{3, 4}, {4, 4}, {6, 4}}));
  EXPECT_EQ(hline({0, 4}, 8, 0xB), (Pixels{{3, 4}}));
  EXPECT_EQ(hline({8, 4}, -6, 0xB), (Pixels{{8, 4}}));
  EXPECT_EQ(hline({3, 4}, 6, 0), Pixels{});
  // the pattern repeats every 32 columns
  ImageRow image;
  image.reset(80, 1, PelFmt(fmt_rgb888));
  const Rect clip{0, 0, 80, 1};
  apply(image, image.context().new_hline(1, {5, 0}, 70, 0x80000001u), &clip);
  // Bits 0 and 31 give offsets 0, 31, 32, 63 and 64 from column 5. The next offset, 95, lies past
  // the end at column 75.
  EXPECT_EQ(written(image), (Pixels{{5, 0}, {36, 0}, {37, 0}, {68, 0}, {69, 0}}));
}

// The colour is stored as a raw pixel value without conversion, so two bytes hold 0xC3D4. The zero
// neighbours show that no write runs over the pixel's size.
TEST(HLine, WritesTheColoursLowBytesOnly) {
  for (std::int32_t id : {fmt_rgb888, fmt_rgba8888, fmt_rgb565}) {
    ImageRow image;
    image.reset(4, 1, PelFmt(id));
    apply(image, image.context().new_hline(0xA1B2C3D4u, {1, 0}, 1, 0xFFFFFFFFu), nullptr);
    const std::uint32_t mask = rt::size_mask(rt::format(id));
    EXPECT_EQ(rt::at(image, 0, 0), 0u);
    EXPECT_EQ(rt::at(image, 1, 0), 0xA1B2C3D4u & mask);
    EXPECT_EQ(rt::at(image, 2, 0), 0xA1B2C3D4u & mask);
    EXPECT_EQ(rt::at(image, 3, 0), 0u);
  }
}

// An upward line counts its pattern from the top row, so 9 and -6 give rows 3, 4 and 6. With 12
// and -9, three rows are cut at the bottom and the pattern moves down by three to 6, 7 and 9. A
// downward line counts from its unclipped start.
TEST(VLine, PatternFollowsTheClippedRun) {
  EXPECT_EQ(vline({5, 9}, -6, 0xB), (Pixels{{5, 3}, {5, 4}, {5, 6}}));
  EXPECT_EQ(vline({5, 12}, -9, 0xB), (Pixels{{5, 6}, {5, 7}, {5, 9}}));
  EXPECT_EQ(vline({5, 3}, 6, 0xB), (Pixels{{5, 3}, {5, 4}, {5, 6}}));
  EXPECT_EQ(vline({5, 0}, 6, 0xB), (Pixels{{5, 3}}));
  EXPECT_EQ(vline({11, 0}, 6), column_span(11, 2, 6));
  EXPECT_EQ(vline({11, 12}, -6), column_span(11, 6, 9));
  EXPECT_EQ(vline({12, 3}, 3), Pixels{});
  EXPECT_EQ(vline({5, 3}, 3, 0), Pixels{});
}

// The line advances one pixel at a time along its longer axis and cuts the other coordinate down:
// at column 4 the exact row 3.5 gives row 3.
TEST(Line, SteppedPixelsOfTheSpecifiedSegments) {
  EXPECT_EQ(line(3, 3, 11, 7),
            (Pixels{{3, 3}, {4, 3}, {5, 4}, {6, 4}, {7, 5}, {8, 5}, {9, 6}, {10, 6}, {11, 7}}));
  EXPECT_EQ(line(11, 7, 3, 3), line(3, 3, 11, 7));
  EXPECT_EQ(
      line(3, 12, 11, 8),
      (Pixels{{3, 12}, {4, 11}, {5, 11}, {6, 10}, {7, 10}, {8, 9}, {9, 9}, {10, 8}, {11, 8}}));
  // Here y is the longer axis and x grows by a third per row. The last pixel is (6,12), as the
  // stepped x is still below 7.
  EXPECT_EQ(
      line(4, 3, 7, 12),
      (Pixels{{4, 3}, {4, 4}, {4, 5}, {5, 6}, {5, 7}, {5, 8}, {6, 9}, {6, 10}, {6, 11}, {6, 12}}));
  Pixels diagonal;
  for (int i = 2; i <= 10; ++i) diagonal.insert({i, i});
  EXPECT_EQ(line(0, 0, 10, 10), diagonal);
  Pixels clipped;
  for (int i = 0; i <= 7; ++i) clipped.insert({12 + i, 2 + i});
  EXPECT_EQ(line(10, 0, 25, 15), clipped);
  EXPECT_EQ(line(-5, 8, 30, 8), row_span(8, 2, 19));
  EXPECT_EQ(line(5, 5, 5, 5), (Pixels{{5, 5}}));
  EXPECT_EQ(line(5, -5, 5, 30), column_span(5, 2, 15));
  EXPECT_EQ(line(-5, -5, 0, 40), Pixels{});
}

// Fractional end points can step one pixel past the clipped end: nothing
// outside the clip rectangle (or the line's own bounding box) is written.
TEST(Line, SteppingNeverLeavesTheClipRectangle) {
  const Rect clip{2, 2, 20, 16};
  for (int i = 0; i < 400; ++i) {
    // Spreads x from -4 to 24 and y from -4 to 20, so end points can fall beyond the clip on all
    // four sides.
    const auto coord = [&](int k, float scale) {
      return float(rt::scramble(std::uint32_t(i * 4 + k)) % 10000) / 10000.0f * scale - 4.0f;
    };
    const float x0 = coord(0, 28), y0 = coord(1, 24), x1 = coord(2, 28), y1 = coord(3, 24);
    for (const auto& [x, y] : line(x0, y0, x1, y1)) {
      ASSERT_TRUE(x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom)
          << x0 << "," << y0 << " to " << x1 << "," << y1 << " wrote " << x << "," << y;
    }
  }
  // the end sits just inside the last column: the step to its ceiling is cut
  EXPECT_EQ(line(16.5f, 3.5f, 19.75f, 3.5f), row_span(3, 16, 19));
  EXPECT_EQ(line(3.5f, 12.5f, 3.5f, 15.9f), column_span(3, 12, 15));
  // shorter than a pixel: stays inside
  const Pixels tiny = line(7.2f, 7.1f, 7.2f, 7.9f);
  // An empty result passes as well: so short a line may draw nothing, but no pixel other than this
  // one.
  for (const auto& p : tiny) EXPECT_EQ(p, (std::pair{7, 7}));
  EXPECT_EQ(line(19.9f, 15.9f, 19.95f, 15.95f), (Pixels{{19, 15}}));
}

// A NaN end draws nothing. For infinite ends no exact pixels are expected, but the stepping has to
// finish.
TEST(Line, NonFiniteEndPointsStayInsideTheClipRectangle) {
  const float inf = std::numeric_limits<float>::infinity(),
              nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(line(nan, 3, 10, 3), Pixels{});
  EXPECT_EQ(line(3, nan, 10, 3), Pixels{});
  for (const Segment& s :
       {Segment{-inf, 3, 10, 3}, Segment{3, 3, 10, inf}, Segment{-inf, -inf, inf, inf}}) {
    for (const auto& [x, y] : line(s.x0, s.y0, s.x1, s.y1)) {
      EXPECT_TRUE(x >= 2 && x < 20 && y >= 2 && y < 16) << x << "," << y;
    }
  }
}

// The lock covers the line's own bounding box and not the clip. The lines at columns 30 and 1 miss
// the clip, so they take no lock and leave no log entry.
TEST(Line, LocksOnlyTheBoundingRectangleAndNothingWhenClippedAway) {
  std::vector<std::string> log;
  rt::SpyImage image("image", log);
  image.reset(24, 18, PelFmt(fmt_rgb565));
  const Rect clip{2, 2, 20, 16};
  apply(image, image.context().new_line(1, Segment{3, 12, 11, 8}, 0), &clip);
  apply(image, image.context().new_line(1, Segment{30, 12, 31, 8}, 0), &clip);
  apply(image, image.context().new_hline(1, {3, 4}, 5, 1), &clip);
  apply(image, image.context().new_vline(1, {5, 12}, -9, 1), &clip);
  apply(image, image.context().new_vline(1, {1, 12}, -9, 1), &clip);
  EXPECT_EQ(log, (std::vector<std::string>{"image lock 0 3,8,12,13", "image unlock",
                                           "image lock 0 3,4,9,5", "image unlock",
                                           "image lock 0 5,3,6,13", "image unlock"}));
}

// Each check needs a new operation, because apply has already released the previous one when the
// exception arrives.
TEST(Lines, IndexedAndSizeOnlyImagesRaiseNotImplemented) {
  Palette palette(fmt_rgb888, 4);
  ImageRow indexed, raw;
  indexed.reset(4, 4, PelFmt(fmt_index8, &palette));
  raw.reset(4, 4, PelFmt(fmt_raw16b));
  for (Image* image : {static_cast<Image*>(&indexed), static_cast<Image*>(&raw)}) {
    ImageContext& context = image->context();
    EXPECT_TRUE(raises_not_implemented([&] {
      apply(*image, context.new_hline(1, {0, 0}, 3, 1), nullptr);
    }));
    EXPECT_TRUE(raises_not_implemented([&] {
      apply(*image, context.new_vline(1, {0, 0}, 3, 1), nullptr);
    }));
    EXPECT_TRUE(raises_not_implemented([&] {
      apply(*image, context.new_line(1, Segment{0, 0, 3, 3}, 0), nullptr);
    }));
  }
}

// The end points come back in ascending x, so 8 to 2 becomes 4 to 6. The right edge is exclusive
// and the clipped end lies one before it, 6 for 7 and, with floats too, 19 for 20.
TEST(ClipSegment, IntegerAndFloatVariants) {
  SegmentOf<std::int64_t> s{8, 4, 2, 4};
  ASSERT_TRUE(clip_segment<std::int64_t>(s, 4, 0, 7, 9));
  EXPECT_EQ(std::vector<std::int64_t>({s.x0, s.y0, s.x1, s.y1}),
            std::vector<std::int64_t>({4, 4, 6, 4}));
  SegmentOf<float> f{10, 0, 25, 15};
  ASSERT_TRUE(clip_segment<float>(f, 2, 2, 20, 16));
  EXPECT_EQ(std::vector<float>({f.x0, f.y0, f.x1, f.y1}), std::vector<float>({12, 2, 19, 9}));
  SegmentOf<float> miss{0, 0, 1, 1};
  EXPECT_FALSE(clip_segment<float>(miss, 2, 2, 20, 16));
  EXPECT_EQ(miss.x1, 1.0f);
}

}  // namespace

}  // namespace line_test
