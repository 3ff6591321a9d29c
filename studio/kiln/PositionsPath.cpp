/*
 * Builds a list of pixel positions from a picture, a stream or single additions, transforms it in
 * place, and moves a point along it at constant speed. reset collects the painted pixels and sorts
 * them into path order; write and read store the same list with its width and height.
 * PositionsPathMover needs start before update: update adds time to the current segment, advance
 * turns that time into a position and hands back what is left over, and next_index and
 * prepare_segment set up the segment that uses the rest. The mover reads the path through a
 * pointer, so changing the path during a run calls for another start.
 */
#include "studio/kiln/PositionsPath.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/Image.h"
#include "studio/kiln/ImagePixels.h"
#include "talvo/Exception.h"
#include "talvo/io/Stream.h"

namespace talvo::kiln {

namespace {

// Adds 0.5 and truncates toward zero.
int round_half(float v) { return static_cast<int>(v + 0.5f); }

// Read in place of a count, this value means that the real count follows in the next 32-bit field.
constexpr std::uint32_t extended_count = 0xFFFFFFFEu;
// Two 32-bit integers, x and y.
constexpr std::int64_t position_bytes = 8;

// Bytes from the read position to the end; -1 when the stream cannot tell.
std::int64_t bytes_left(io::IStream& stream) {
  // Measures by seeking to the end, then returns to the old position so that reading can go on; a
  // failed step gives -1.
  const std::int64_t here = stream.tellg();
  if (here < 0 || !stream.seekg(0, std::ios_base::end)) return -1;
  const std::int64_t end = stream.tellg();
  if (!stream.seekg(here) || end < here) return -1;
  return end - here;
}

}  // namespace

PositionsPath::PositionsPath(Kiln::Image* picture, Comparator comparator) {
  reset(picture, std::move(comparator));
}

void PositionsPath::reset(Kiln::Image* picture, Comparator comparator) {
  positions_.clear();
  width_ = height_ = 0;
  if (!picture) return;
  width_ = picture->GetWidth();
  height_ = picture->GetHeight();
  const std::vector<std::uint32_t> pixels = image_pixels(*picture);
  std::vector<PixelPoint> points;
  bool mixed = false;
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      const std::uint32_t value = pixels[static_cast<std::size_t>(y) * width_ + x];
      if (value == 0) continue;
      // Comparing neighbours is enough: if any two values differ, some neighbouring pair does too.
      if (!points.empty() && points.back().value != value) mixed = true;
      points.push_back({value, x, y});
    }
  }
  // A picture in one colour keeps its scan order, whatever the comparator. Otherwise equal values
  // keep theirs: values 3, 1, 3 at x 0, 1, 2 give the order 1, 0, 2.
  if (mixed && comparator) std::stable_sort(points.begin(), points.end(), comparator);
  positions_.reserve(points.size());
  for (const PixelPoint& p : points) positions_.push_back({p.x, p.y});
}

const PositionsPath::Position& PositionsPath::position(unsigned index) const {
  // A negative index converted to unsigned becomes a huge number and is refused here as well.
  if (index >= positions_.size())
    TALVO_THROW(talvo::Exception("Attempt to take non-existent positions-path's position"));
  return positions_[index];
}

void PositionsPath::add(Position position) { positions_.push_back(position); }

void PositionsPath::add_range(const Position* positions, std::size_t count) {
  // The source must not lie in this path's own list, since a vector cannot insert a range of
  // itself.
  if (positions && count) positions_.insert(positions_.end(), positions, positions + count);
}

void PositionsPath::push_front(Position position) {
  positions_.insert(positions_.begin(), position);
}

void PositionsPath::flip_horizontal() {
  // With width 10, x 0 becomes 9, and a second flip restores it. The width comes from reset or
  // read; a path built only with add has width 0, so x 3 becomes -4.
  for (Position& p : positions_) p.x = width_ - p.x - 1;
}

void PositionsPath::flip_vertical() {
  for (Position& p : positions_) p.y = height_ - p.y - 1;
}

void PositionsPath::translate(Position offset) {
  for (Position& p : positions_) p += offset;
}

void PositionsPath::rotate(float angle, Position centre) {
  if (positions_.empty()) return;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  for (Position& p : positions_) {
    // Both old offsets are taken before p is replaced, because each new coordinate depends on
    // both.
    const float dx = static_cast<float>(p.x - centre.x);
    const float dy = static_cast<float>(p.y - centre.y);
    p = {centre.x + round_half(c * dx - s * dy), centre.y + round_half(c * dy + s * dx)};
  }
}

void PositionsPath::scale(float sx, float sy, Position centre) {
  for (Position& p : positions_) {
    p.x = centre.x + round_half(sx * static_cast<float>(p.x - centre.x));
    p.y = centre.y + round_half(sy * static_cast<float>(p.y - centre.y));
  }
}

bool PositionsPath::inside(Position top_left, math::Dimensions2<int> dimensions) const {
  // An empty path counts as inside. From left 0 with width 10, x 10 still passes and 11 does not.
  return std::all_of(positions_.begin(), positions_.end(), [&](const Position& p) {
    return p.x >= top_left.x && p.x <= top_left.x + dimensions.width && p.y >= top_left.y &&
           p.y <= top_left.y + dimensions.height;
  });
}

void PositionsPath::write(io::OStream& stream) const {
  // Fills the field that read takes as the version and does not check.
  stream.write_uint32(0);
  stream.write_value(static_cast<std::int32_t>(width_));
  stream.write_value(static_cast<std::int32_t>(height_));
  stream.write_uint32(static_cast<std::uint32_t>(positions_.size()));
  for (const Position& p : positions_) {
    stream.write_value(static_cast<std::int32_t>(p.x));
    stream.write_value(static_cast<std::int32_t>(p.y));
  }
}

void PositionsPath::read(io::IStream& stream) {
  positions_.clear();
  std::uint32_t version = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t count = 0;
  if (!stream.read_uint32(version) || !stream.read_value(width) || !stream.read_value(height))
    return;
  width_ = width;
  height_ = height;
  if (!stream.read_uint32(count)) return;
  if (count == extended_count && !stream.read_uint32(count)) return;
  // A damaged count must not reserve memory the stream cannot fill.
  const std::int64_t left = bytes_left(stream);
  // A count of 1000 needs 8000 bytes, so with 80 left the stream is failed before anything is
  // reserved. The 64-bit product cannot overflow for a 32-bit count.
  if (left >= 0 && static_cast<std::int64_t>(count) * position_bytes > left) {
    stream.setstate(io::Stream::failbit | io::Stream::badbit);
    return;
  }
  // If the length is unknown, at most 4096 places are reserved up front and the list grows as
  // positions really arrive.
  positions_.reserve(left >= 0 ? count : std::min<std::uint32_t>(count, 4096));
  for (std::uint32_t i = 0; i < count; ++i) {
    std::int32_t x = 0;
    std::int32_t y = 0;
    // The positions read before the failure are kept.
    if (!stream.read_value(x) || !stream.read_value(y)) return;
    positions_.push_back({x, y});
  }
}

void PositionsPathMover::start(bool reverse) {
  reverse_ = reverse;
  const int size = path_->size();
  index_ = reverse ? size - 1 : 0;
  // On an empty path this call throws; reversed, the index -1 is refused in the same way.
  const PositionsPath::Position& first = path_->position(static_cast<unsigned>(index_));
  position_ = {static_cast<float>(first.x), static_cast<float>(first.y)};
  total_length_ = 0.0f;
  // Measures the open path, without the way from the last position back to the first, which update
  // adds for laps. The direction makes no difference to the sum.
  for (int i = 1; i < size; ++i) {
    const auto& a = path_->positions()[i - 1];
    const auto& b = path_->positions()[i];
    const float dx = static_cast<float>(b.x - a.x);
    const float dy = static_cast<float>(b.y - a.y);
    total_length_ += std::sqrt(dx * dx + dy * dy);
  }
  travelled_ = 0.0f;
  segment_delta_ = {};
  segment_time_ = 0.0f;
  segment_ready_ = false;
  // A new mover counts as finished, so update does nothing until this line has run.
  finished_ = false;
}

void PositionsPathMover::finish() {
  // Makes progress report 1 for a path with length; the position stays where it is.
  travelled_ = total_length_;
  finished_ = true;
}

int PositionsPathMover::next_index() const {
  const int size = path_->size();
  if (!reverse_) {
    const int next = index_ + 1;
    if (next < size) return next;
    // A looping path with one position leads back to itself, as a segment of length zero.
    return loop_ && size > 0 ? 0 : -1;
  }
  const int next = index_ - 1;
  if (next >= 0) return next;
  return loop_ && size > 0 ? size - 1 : -1;
}

bool PositionsPathMover::prepare_segment() {
  if (index_ < 0 || index_ >= path_->size()) return false;
  const auto& start = path_->positions()[static_cast<std::size_t>(index_)];
  segment_start_ = {static_cast<float>(start.x), static_cast<float>(start.y)};
  const int next = next_index();
  if (next < 0) return false;
  const auto& end = path_->positions()[static_cast<std::size_t>(next)];
  segment_delta_ = {static_cast<float>(end.x) - segment_start_.x,
                    static_cast<float>(end.y) - segment_start_.y};
  segment_length_ =
      std::sqrt(segment_delta_.x * segment_delta_.x + segment_delta_.y * segment_delta_.y);
  return true;
}

// Places the point for segment_time_ and returns the seconds that reach past the segment's end. At
// speed 10 on a length of 5, 0.8 s covers 8: f is cut to 1 and (8 - 5) / 10 = 0.3 s is returned.
// Dividing by speed_ relies on update having refused speeds of zero or less.
float PositionsPathMover::advance() {
  const float d = segment_time_ * speed_;
  // Two equal positions in a row would divide by zero below; instead the segment takes no time and
  // all of it is handed on.
  if (segment_length_ == 0.0f) {
    position_ = segment_start_;
    return d / speed_;
  }
  float f = d / segment_length_;
  float left_over = 0.0f;
  if (f > 1.0f) {
    f = 1.0f;
    left_over = (d - segment_length_) / speed_;
  }
  position_ = {segment_start_.x + f * segment_delta_.x, segment_start_.y + f * segment_delta_.y};
  return left_over;
}

void PositionsPathMover::update(float seconds) {
  if (finished_ || speed_ <= 0.0f) return;
  if (!segment_ready_) {
    segment_ready_ = prepare_segment();
    if (!segment_ready_) {
      finish();
      return;
    }
  }
  segment_time_ += seconds;
  for (;;) {
    float left_over = advance();
    // Landing exactly on the end leaves nothing over, so the change of segment, or the finish,
    // waits for the next update that brings time.
    if (left_over == 0.0f) break;
    if (loop_) {
      // Whole laps change nothing; a path without length has nowhere to go.
      const auto& all = path_->positions();
      const float back_x = static_cast<float>(all.front().x - all.back().x);
      const float back_y = static_cast<float>(all.front().y - all.back().y);
      const float lap_length = total_length_ + std::sqrt(back_x * back_x + back_y * back_y);
      // Without this exit a loop of equal positions would run for ever, since advance hands back
      // the whole time on each pass.
      if (lap_length == 0.0f) break;
      const float lap = lap_length / speed_;
      // With a lap of 2 s, 7 s left over shrink to 1 s, which bounds the passes after a long
      // frame.
      if (left_over > lap) left_over = std::fmod(left_over, lap);
    }
    index_ = next_index();
    if (index_ < 0 || !prepare_segment()) {
      // The point already stands on the last position because advance cut f to 1; returning here
      // keeps travelled_ at the total length.
      finish();
      return;
    }
    segment_time_ = left_over;
  }
  // In a loop this goes on growing from lap to lap, so progress can pass 1.
  travelled_ += seconds * speed_;
}

}  // namespace talvo::kiln
