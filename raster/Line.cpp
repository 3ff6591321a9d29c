/*
 * Draws one-colour lines into a locked rectangle. Each routine clips its segment to the target,
 * locks just the box around what is left and stores the colour's low bytes pixel by pixel.
 * Horizontal and vertical lines clip in 64-bit integers and test a pattern bit for each pixel;
 * general lines clip and step in float. The ImageContext functions create the operations that lead
 * to these routines through the format dispatch.
 */
#include "raster/Line.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "talvo/Exception.h"

namespace talvo::g {

namespace {

template <int N>
inline void store(std::uint8_t* p, std::uint32_t colour) noexcept {
  if constexpr (N == 3) {
    p[0] = std::uint8_t(colour), p[1] = std::uint8_t(colour >> 8),
    p[2] = std::uint8_t(colour >> 16);
  } else if constexpr (N == 2) {
    const std::uint16_t v = std::uint16_t(colour);
    // The bytes are copied because a pixel's address need not be aligned for a 16-bit store.
    std::memcpy(p, &v, 2);
  } else {
    std::memcpy(p, &colour, 4);
  }
}

// The axis-aligned segment from (x0, y0) to (x1, y1) clipped to clip, in
// 64-bit integers so that no end point overflows.
bool clip_axis_segment(SegmentOf<std::int64_t>& s, const Rect& clip) noexcept {
  return clip_segment<std::int64_t>(s, clip.left, clip.top, clip.right, clip.bottom);
}

}  // namespace

Image& destination_of(const Op& op) {
  // The line operations call this before their second dispatch, so a missing destination raises an
  // error instead of being dereferenced.
  if (!op.destination)
    throw_logic_error(TALVO_SOURCE_LOCATION, "operation has no destination image");
  return *op.destination;
}

template <int N>
void draw_hline(Image& image, const Rect& clip, std::uint32_t colour, const Point& start,
                std::int32_t length, std::uint32_t pattern) {
  // The end point is inclusive, so length 0 is one pixel and a negative length runs to the left.
  // The sum is made in 64 bits because start.x + length may not fit 32.
  SegmentOf<std::int64_t> s{start.x, start.y, std::int64_t(start.x) + length, start.y};
  if (!clip_axis_segment(s, clip)) return;
  // ordered by x
  const std::int32_t first = std::int32_t(s.x0), last = std::int32_t(s.x1),
                     row = std::int32_t(s.y0);
  // The ends are inclusive and Rect is half-open, hence the + 1; it cannot overflow, since last
  // lies below clip.right.
  const Rect area{first, row, last + 1, row + 1};
  Image::Lock lock(image, &area, lock_read_write);
  if (!lock.pixels) return;
  std::uint8_t* p = lock.pixels;
  for (std::int64_t c = first; c <= last; ++c, p += N) {
    // Bits are counted from the unclipped start, so clipping does not shift the pattern: a start
    // at x = 5 clipped to column 8 begins with bit 3. Left of the start the mask wraps, and column
    // start.x - 1 tests bit 31.
    if ((pattern >> ((c - start.x) & 31)) & 1u) store<N>(p, colour);
  }
}

template <int N>
void draw_vline(Image& image, const Rect& clip, std::uint32_t colour, const Point& start,
                std::int32_t length, std::uint32_t pattern) {
  // Both ends share one x, so clip_segment does not swap them and s.y0 stays on the start's side
  // even for a negative length.
  SegmentOf<std::int64_t> s{start.x, start.y, start.x, std::int64_t(start.y) + length};
  if (!clip_axis_segment(s, clip)) return;
  // s.y0 is the clipped end on the start's side; the run is walked downwards
  // from its upper end with the pattern rotated by the clipped distance.
  const std::int64_t start_side = s.y0;
  const std::int32_t upper = std::int32_t(s.y0 < s.y1 ? s.y0 : s.y1),
                     lower = std::int32_t(s.y0 < s.y1 ? s.y1 : s.y0);
  const std::int32_t column = std::int32_t(s.x0);
  const Rect area{column, upper, column + 1, lower + 1};
  Image::Lock lock(image, &area, lock_read_write);
  if (!lock.pixels) return;
  // Zero when the start was not clipped. A start at y = -3 clipped to row 0 gives -3, so row 0
  // tests bit 3.
  const std::int64_t rotation = start.y - start_side;
  for (std::int64_t r = upper; r <= lower; ++r) {
    if ((pattern >> (((r - upper) - rotation) & 31)) & 1u)
      store<N>(lock.pixels + (r - upper) * lock.pitch, colour);
  }
}

template <int N>
void draw_line(Image& image, const Rect& clip, std::uint32_t colour, const Segment& segment,
               std::uint32_t /*word*/) {
  SegmentOf<float> s{segment.x0, segment.y0, segment.x1, segment.y1};
  if (!clip_segment<float>(s, float(clip.left), float(clip.top), float(clip.right),
                           float(clip.bottom)))
    return;

  // The clipped ends lie inside clip, so every conversion below is in range.
  const float dx = std::fabs(s.x1 - s.x0), dy = std::fabs(s.y1 - s.y0);
  const float min_x = s.x0 < s.x1 ? s.x0 : s.x1, min_y = s.y0 < s.y1 ? s.y0 : s.y1;
  const std::int32_t left = std::int32_t(min_x), top = std::int32_t(min_y);
  // The extra 1 makes the box include the pixel of the far end: x from 2.5 to 6.2 gives left 2 and
  // right 7, which is columns 2 to 6. The clamps below keep it inside clip.
  std::int32_t right = std::int32_t(min_x + (dx + 1.0f)),
               bottom = std::int32_t(min_y + (dy + 1.0f));
  if (right > clip.right) right = clip.right;
  if (bottom > clip.bottom) bottom = clip.bottom;
  const Rect area{left, top, right, bottom};
  Image::Lock lock(image, &area, lock_read_write);
  if (!lock.pixels) return;

  // Stepping can run one pixel past the clipped end; only pixels inside the
  // locked rectangle are written.
  const std::int32_t w = right - left, h = bottom - top;
  const auto put = [&](std::int64_t x, std::int64_t y) {
    if (x < left || x >= right || y < top || y >= bottom) return;
    store<N>(lock.pixels + (y - top) * lock.pitch + (x - left) * N, colour);
  };

  // The lengths are compared as whole numbers, so dx = 3.2 and dy = 3.9 still count as x-major.
  if (std::int32_t(dx) >= std::int32_t(dy)) {
    // x-major; the clipped segment is ordered by x
    put(std::int64_t(s.x0), std::int64_t(s.y0));
    // A segment shorter than one pixel can have equal x ends here; the test avoids a division by
    // zero.
    const float slope = s.x1 != s.x0 ? (s.y1 - s.y0) / (s.x1 - s.x0) : 0.0f;
    // Columns are visited at whole x values. From x0 = 2.5 the loop begins at 3, so column 2 gets
    // its pixel only from the put before it.
    const float first = std::ceil(s.x0), last = std::ceil(s.x1);
    // y is moved along to the first whole column and made relative to top, so the loop can test it
    // against h.
    float y = s.y0 + (first - s.x0) * slope - float(top);
    for (std::int64_t x = std::int64_t(first); x <= std::int64_t(last); ++x) {
      if (y >= 0.0f && y < float(h)) put(x, top + std::int64_t(std::floor(y)));
      y += slope;
    }
  } else {
    // y-major; order by y
    if (s.y1 < s.y0) s = {s.x1, s.y1, s.x0, s.y0};
    put(std::int64_t(s.x0), std::int64_t(s.y0));
    // No zero test is needed: this branch requires the whole part of dy to exceed that of dx, so
    // dy is at least 1.
    const float step = (s.x1 - s.x0) / (s.y1 - s.y0);
    const float first = std::ceil(s.y0), last = std::ceil(s.y1);
    float x = s.x0 + (first - s.y0) * step - float(left);
    for (std::int64_t y = std::int64_t(first); y <= std::int64_t(last); ++y) {
      if (x >= 0.0f && x < float(w)) put(left + std::int64_t(std::floor(x)), y);
      x += step;
    }
  }
}

// These functions leave the destination and target to the caller. The destination must be set
// before the operation is applied, while a null target becomes the whole image in Image::apply.
UOpHLineStd* ImageContext::new_hline(std::uint32_t colour, const Point& start, std::int32_t length,
                                     std::uint32_t pattern) {
  return new UOpHLineStd(colour, start, length, pattern);
}

UOpVLineStd* ImageContext::new_vline(std::uint32_t colour, const Point& start, std::int32_t length,
                                     std::uint32_t pattern) {
  return new UOpVLineStd(colour, start, length, pattern);
}

UOpLineStd* ImageContext::new_line(std::uint32_t colour, const Segment& segment,
                                   std::uint32_t word) {
  return new UOpLineStd(colour, segment, word);
}

// These sizes match the extern declarations in the header. Another size would need an entry in
// both places and its own branch in store, whose last branch writes four bytes.
template void draw_hline<2>(Image&, const Rect&, std::uint32_t, const Point&, std::int32_t,
                            std::uint32_t);
template void draw_hline<3>(Image&, const Rect&, std::uint32_t, const Point&, std::int32_t,
                            std::uint32_t);
template void draw_hline<4>(Image&, const Rect&, std::uint32_t, const Point&, std::int32_t,
                            std::uint32_t);
template void draw_vline<2>(Image&, const Rect&, std::uint32_t, const Point&, std::int32_t,
                            std::uint32_t);
template void draw_vline<3>(Image&, const Rect&, std::uint32_t, const Point&, std::int32_t,
                            std::uint32_t);
template void draw_vline<4>(Image&, const Rect&, std::uint32_t, const Point&, std::int32_t,
                            std::uint32_t);
template void draw_line<2>(Image&, const Rect&, std::uint32_t, const Segment&, std::uint32_t);
template void draw_line<3>(Image&, const Rect&, std::uint32_t, const Segment&, std::uint32_t);
template void draw_line<4>(Image&, const Rect&, std::uint32_t, const Segment&, std::uint32_t);

}  // namespace talvo::g
