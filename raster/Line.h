#pragma once

// Lines of one raw colour: horizontal and vertical lines under a 32-bit
// on/off pattern, and solid lines between two float end points. Each is
// clipped to the target rectangle and written without blending.

#include <cstdint>

#include "raster/Op.h"

namespace talvo::g {

// The end points of a general line.
struct Segment {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// A segment in the coordinates of clip_segment.
template <class T>
struct SegmentOf {
  T x0, y0, x1, y1;
};

// Clips segment to the rectangle left <= x < right, top <= y < bottom. The
// result is ordered by x; its ends lie inside the rectangle. False when no
// part of the segment could be kept; the segment is then unchanged.
template <class T>
bool clip_segment(SegmentOf<T>& segment, T left, T top, T right, T bottom) noexcept {
  T x0 = segment.x0, y0 = segment.y0, x1 = segment.x1, y1 = segment.y1;
  if (x1 < x0) {
    T t = x0;
    x0 = x1, x1 = t;
    t = y0;
    y0 = y1, y1 = t;
  }
  const auto inside = [&](T x, T y) { return left <= x && x < right && top <= y && y < bottom; };
  // Edges lie on the outermost pixel rows and columns.
  const T last_column = right - 1, last_row = bottom - 1;
  const T low_y = y0 < y1 ? y0 : y1, high_y = y0 < y1 ? y1 : y0;

  // Intersections with the row e and with the column c, within the edge.
  const auto on_row = [&](T e, T& x, T& y) {
    if (!(low_y <= e && e <= high_y)) return false;
    if (x0 == x1) {
      if (!(left <= x0 && x0 <= last_column)) return false;
      x = x0, y = e;
      return true;
    }
    const T slope = (y1 - y0) / (x1 - x0);
    if (slope == 0) return false;
    const T at = x0 + (e - y0) / slope;
    if (!(left <= at && at <= last_column)) return false;
    x = at, y = e;
    return true;
  };
  const auto on_column = [&](T c, T& x, T& y) {
    if (x0 == x1 || !(x0 <= c && c <= x1)) return false;
    const T slope = (y1 - y0) / (x1 - x0);
    const T at = y0 + slope * (c - x0);
    if (!(top <= at && at <= last_row)) return false;
    x = c, y = at;
    return true;
  };

  T sx{}, sy{}, ex{}, ey{};
  bool has_start = false, has_end = false;
  if (inside(x0, y0)) {
    sx = x0, sy = y0, has_start = true;
    if (inside(x1, y1)) {
      segment = {x0, y0, x1, y1};
      return true;
    }
  }
  if (inside(x1, y1)) ex = x1, ey = y1, has_end = true;
  // The later edge wins.
  const T start_row = y0 < y1 ? top : last_row, end_row = y0 < y1 ? last_row : top;
  has_start |= on_row(start_row, sx, sy);
  has_start |= on_column(left, sx, sy);
  has_end |= on_row(end_row, ex, ey);
  has_end |= on_column(last_column, ex, ey);
  if (!has_start || !has_end) return false;
  segment = {sx, sy, ex, ey};
  return true;
}

// The routines of the three line operations for a pixel size N (4, 3 or 2
// bytes); they write the colour's low N bytes. clip is the target rectangle,
// which the caller keeps inside the image.

// The pixels from start to start + (length, 0), both ends included; column c
// is written when bit (c - start.x) mod 32 of pattern is set.
template <int N>
void draw_hline(Image& image, const Rect& clip, std::uint32_t colour, const Point& start,
                std::int32_t length, std::uint32_t pattern);
// The pixels from start to start + (0, length). The pattern runs from the
// clipped end on the start's side: with length >= 0 row r uses bit
// (r - start.y) mod 32, with length < 0 the pattern begins at the upper end
// of the clipped run, shifted by how far clipping moved the start.
template <int N>
void draw_vline(Image& image, const Rect& clip, std::uint32_t colour, const Point& start,
                std::int32_t length, std::uint32_t pattern);
// A solid line stepped along its major axis in single precision. Only
// pixels inside the clipped segment's bounding rectangle are written.
template <int N>
void draw_line(Image& image, const Rect& clip, std::uint32_t colour, const Segment& segment,
               std::uint32_t word);

// The destination of a one-image operation; a missing one is a logic error.
Image& destination_of(const Op& op);

template <class F>
class UOpHLineStdImplementation;
template <class F>
class UOpVLineStdImplementation;
template <class F>
class UOpLineStdImplementation;

// Images with a palette or of format 9 to 12 raise "NOT IMPLEMENTED".
class UOpHLineStd : public DirectCases<UOpHLineStd, UOp> {
 public:
  UOpHLineStd(std::uint32_t colour, const Point& start, std::int32_t length,
              std::uint32_t pattern) noexcept
      : colour(colour), start(start), length(length), pattern(pattern) {}

  template <class F>
  void on_direct() {
    apply_implementation<UOpHLineStdImplementation<F>>(*this, destination_of(*this));
  }

  std::uint32_t colour;
  Point start;
  std::int32_t length;  // offset from the start to the end point along x
  std::uint32_t pattern;
};

class UOpVLineStd : public DirectCases<UOpVLineStd, UOp> {
 public:
  UOpVLineStd(std::uint32_t colour, const Point& start, std::int32_t length,
              std::uint32_t pattern) noexcept
      : colour(colour), start(start), length(length), pattern(pattern) {}

  template <class F>
  void on_direct() {
    apply_implementation<UOpVLineStdImplementation<F>>(*this, destination_of(*this));
  }

  std::uint32_t colour;
  Point start;
  std::int32_t length;  // offset from the start to the end point along y
  std::uint32_t pattern;
};

class UOpLineStd : public DirectCases<UOpLineStd, UOp> {
 public:
  UOpLineStd(std::uint32_t colour, const Segment& segment, std::uint32_t word) noexcept
      : colour(colour), segment(segment), word(word) {}

  template <class F>
  void on_direct() {
    apply_implementation<UOpLineStdImplementation<F>>(*this, destination_of(*this));
  }

  std::uint32_t colour;
  Segment segment;
  std::uint32_t word;  // carried, never consulted
};

// The second dispatch, by the same image's format: only the pixel size of
// the format chooses the routine.
template <class F>
class UOpHLineStdImplementation : public DirectCases<UOpHLineStdImplementation<F>, UOpHLineStd> {
 public:
  explicit UOpHLineStdImplementation(const UOpHLineStd& op)
      : DirectCases<UOpHLineStdImplementation<F>, UOpHLineStd>(op) {}
  template <class P>
  void on_direct() {
    draw_hline<P::bytes>(*this->destination, *this->target, this->colour, this->start, this->length,
                         this->pattern);
  }
};

template <class F>
class UOpVLineStdImplementation : public DirectCases<UOpVLineStdImplementation<F>, UOpVLineStd> {
 public:
  explicit UOpVLineStdImplementation(const UOpVLineStd& op)
      : DirectCases<UOpVLineStdImplementation<F>, UOpVLineStd>(op) {}
  template <class P>
  void on_direct() {
    draw_vline<P::bytes>(*this->destination, *this->target, this->colour, this->start, this->length,
                         this->pattern);
  }
};

template <class F>
class UOpLineStdImplementation : public DirectCases<UOpLineStdImplementation<F>, UOpLineStd> {
 public:
  explicit UOpLineStdImplementation(const UOpLineStd& op)
      : DirectCases<UOpLineStdImplementation<F>, UOpLineStd>(op) {}
  template <class P>
  void on_direct() {
    draw_line<P::bytes>(*this->destination, *this->target, this->colour, this->segment, this->word);
  }
};

extern template void draw_hline<2>(Image&, const Rect&, std::uint32_t, const Point&, std::int32_t,
                                   std::uint32_t);
extern template void draw_hline<3>(Image&, const Rect&, std::uint32_t, const Point&, std::int32_t,
                                   std::uint32_t);
extern template void draw_hline<4>(Image&, const Rect&, std::uint32_t, const Point&, std::int32_t,
                                   std::uint32_t);
extern template void draw_vline<2>(Image&, const Rect&, std::uint32_t, const Point&, std::int32_t,
                                   std::uint32_t);
extern template void draw_vline<3>(Image&, const Rect&, std::uint32_t, const Point&, std::int32_t,
                                   std::uint32_t);
extern template void draw_vline<4>(Image&, const Rect&, std::uint32_t, const Point&, std::int32_t,
                                   std::uint32_t);
extern template void draw_line<2>(Image&, const Rect&, std::uint32_t, const Segment&,
                                  std::uint32_t);
extern template void draw_line<3>(Image&, const Rect&, std::uint32_t, const Segment&,
                                  std::uint32_t);
extern template void draw_line<4>(Image&, const Rect&, std::uint32_t, const Segment&,
                                  std::uint32_t);

}  // namespace talvo::g
