#pragma once

// A list of pixel positions, built in code or traced from a picture in which
// the path is painted (the colour values give the order), and a mover that
// follows such a path at a constant speed.

#include <cstdint>
#include <functional>
#include <vector>

#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Image;
}

namespace talvo::io {
class IStream;
class OStream;
}  // namespace talvo::io

namespace talvo::kiln {

class PositionsPath {
 public:
  using Position = math::Point2<int>;

  // One painted pixel found while tracing.
  struct PixelPoint {
    std::uint32_t value = 0;  // ARGB
    int x = 0;
    int y = 0;
  };
  // True when the first pixel goes before the second.
  using Comparator = std::function<bool(const PixelPoint&, const PixelPoint&)>;
  // Orders by the whole ARGB value as an unsigned number.
  static bool default_comparator(const PixelPoint& a, const PixelPoint& b) {
    return a.value < b.value;
  }

  PositionsPath() = default;
  // A null picture gives an empty path.
  explicit PositionsPath(Kiln::Image* picture, Comparator comparator = default_comparator);

  // Traces the picture again: its non-zero pixels in scan order, sorted
  // (stably) by the comparator when they are not all of one value.
  void reset(Kiln::Image* picture, Comparator comparator = default_comparator);

  int size() const noexcept { return static_cast<int>(positions_.size()); }
  bool empty() const noexcept { return size() < 1; }
  // Throws for an index at or past the size.
  const Position& position(unsigned index) const;
  const std::vector<Position>& positions() const noexcept { return positions_; }
  int width() const noexcept { return width_; }
  int height() const noexcept { return height_; }

  void add(Position position);
  void add_range(const Position* positions, std::size_t count);
  void push_front(Position position);
  void clear() { positions_.clear(); }

  // x becomes width - x - 1 (y: height - y - 1).
  void flip_horizontal();
  void flip_vertical();
  void translate(Position offset);
  // Rotates by the angle (radians) about the centre; results round half up.
  void rotate(float angle, Position centre);
  void scale(float sx, float sy, Position centre);
  // Every position within the rectangle, both bounds inclusive.
  bool inside(Position top_left, math::Dimensions2<int> dimensions) const;

  void write(io::OStream& stream) const;
  // Stops at the first failed read; a count larger than the bytes the
  // stream can still hold fails the stream at once.
  void read(io::IStream& stream);

  friend bool operator==(const PositionsPath&, const PositionsPath&) = default;

 private:
  std::vector<Position> positions_;
  int width_ = 0;
  int height_ = 0;
};

class PositionsPathMover {
 public:
  struct Point {
    float x = 0.0f;
    float y = 0.0f;
  };

  // The path is not owned and must outlive the mover.
  explicit PositionsPathMover(const PositionsPath* path) : path_(path) {}

  void set_speed(float speed) { speed_ = speed; }
  float speed() const noexcept { return speed_; }
  void set_loop(bool loop) { loop_ = loop; }

  // Starts at the first position (the last when reversed); an empty path
  // throws the path's index error.
  void start(bool reverse);
  void update(float seconds);

  Point position() const noexcept { return position_; }
  bool finished() const noexcept { return finished_; }
  bool reversed() const noexcept { return reverse_; }
  // travelled / total length; for a path without length 1 once finished,
  // else 0.
  float progress() const noexcept {
    if (total_length_ > 0.0f) return travelled_ / total_length_;
    return finished_ ? 1.0f : 0.0f;
  }
  void finish();
  // The index after the current one in the direction of travel; -1 past an
  // end without loop.
  int next_index() const;

 private:
  bool prepare_segment();
  float advance();

  const PositionsPath* path_;
  float speed_ = 1.0f;
  float segment_time_ = 0.0f;
  int index_ = 0;
  Point segment_start_;
  Point position_;
  Point segment_delta_;
  float segment_length_ = 0.0f;
  bool segment_ready_ = false;
  bool finished_ = true;
  bool reverse_ = false;
  float travelled_ = 0.0f;
  float total_length_ = 0.0f;
  bool loop_ = false;
};

}  // namespace talvo::kiln
