/*
 * Builds the frame rectangles of flip-book animations, either by cutting an image size into a grid
 * or by reading a companion file. Both kinds keep a frame list and a whole-frame size, and share
 * one lookup that returns an empty frame for an index past the end. The file starts with a format
 * byte and a frame count, followed by the frames and then the whole-frame size; load and save have
 * to agree on that order.
 */
#include "studio/kiln/AnimationData.h"

#include <algorithm>

#include "framework/graphics/Image.h"
#include "framework/pak/PakFileAccess.h"
#include "studio/kiln/PakIFStream.h"
#include "talvo/File.h"
#include "talvo/Log.h"
#include "talvo/io/FileStream.h"

namespace talvo::kiln {

namespace {

// The count field's marker: the real count follows.
constexpr std::uint32_t long_count_marker = 0xFFFFFFFE;
// A frame entry in the file: a byte, the rectangle and the offset.
constexpr std::int64_t frame_entry_bytes = 1 + 6 * 4;

AnimationFrame frame_at(const std::vector<AnimationFrame>& frames, unsigned index) {
  return index < frames.size() ? frames[index] : AnimationFrame{};
}

// The file's size in bytes; -1 when it does not open.
std::int64_t file_size(const std::string& path) {
  PakFile* file = Kiln::OpenPakOrDiskFile(path, "rb");
  if (!file) return -1;
  std::int64_t size = -1;
  // Origin 2 seeks relative to the end, so the position told is the size. A failed seek leaves -1,
  // and the file is still closed.
  if (Kiln::SeekPakOrDisk(file, 0, 2) == 0) size = Kiln::TellPakOrDisk(file);
  Kiln::ClosePakOrDiskFile(file);
  return size;
}

// The file holds the rectangle before the offsets, unlike the order of the struct's members.
// Reading stops at the first field that fails.
bool read_frame(io::IStream& in, AnimationFrame& frame) {
  std::uint8_t ignored = 0;
  return in.read_value(ignored) && in.read_value(frame.left) && in.read_value(frame.top) &&
         in.read_value(frame.right) && in.read_value(frame.bottom) &&
         in.read_value(frame.offset_x) && in.read_value(frame.offset_y);
}

}  // namespace

AnimationRegularData::AnimationRegularData(const Kiln::Image& image)
    : AnimationRegularData(FrameSize{image.GetWidth(), image.GetHeight()},
                           FrameGrid{image.GetColumns(), image.GetRows()}) {}

AnimationRegularData::AnimationRegularData(FrameSize size, FrameGrid grid) {
  const std::int32_t columns = grid.columns;
  const std::int32_t rows = grid.rows;
  if (columns <= 0 || rows <= 0) return;
  // Integer division drops the remainder: a width of 100 in 3 columns gives cells of 33, and the
  // last pixel column belongs to no frame.
  const std::int32_t width = size.width / columns;
  const std::int32_t height = size.height / rows;
  frame_size_ = {width, height};
  // Every cell but those of a degenerate grid holds a pixel; more cells
  // than pixels is a broken grid, not an animation.
  const std::int64_t cells = std::int64_t{columns} * rows;
  // At least one pixel is assumed, so a 1 by 1 grid over an empty image still gives one frame,
  // with an empty rectangle. Negative sizes count as 0.
  const std::int64_t pixels =
      std::max<std::int64_t>(1, std::int64_t{std::max(size.width, 0)} * std::max(size.height, 0));
  // The frame size is already set here, so a refused grid keeps it while having no frames.
  if (cells > pixels) return;
  frames_.reserve(static_cast<std::size_t>(cells));
  // For a 64 by 32 image in 4 columns and 2 rows, frame 3 is column 1, row 1: left 16, top 16,
  // right 32, bottom 32.
  for (std::int32_t c = 0; c < columns; ++c) {
    for (std::int32_t r = 0; r < rows; ++r) {
      frames_.push_back(
          AnimationFrame{0, 0, c * width, r * height, (c + 1) * width, (r + 1) * height});
    }
  }
}

AnimationFrame AnimationRegularData::frame(unsigned index) const {
  return frame_at(frames_, index);
}

std::string AnimationOptimizedData::file_name_for(const std::string& image_path) {
  const std::size_t separator = image_path.find_last_of("\\/");
  const std::size_t name_start = separator == std::string::npos ? 0 : separator + 1;
  std::size_t name_end = image_path.rfind('.');
  // A dot before the last separator belongs to a folder, so a.b/fire gives a.b/fire_anim.dat.
  if (name_end == std::string::npos || name_end < name_start) name_end = image_path.size();
  return image_path.substr(0, name_end) + "_anim.dat";
}

bool AnimationOptimizedData::load(const std::string& path) {
  if (!Kiln::ExistsPakOrDisk(path)) return false;
  const std::int64_t size = file_size(path);
  PakIFStream in(path);
  if (size < 0 || !in.is_open()) return false;

  std::uint8_t format = 0;
  in.read_value(format);
  // Cleared only once the file is open, so a missing file leaves earlier frames untouched.
  frames_.clear();
  std::uint32_t count = 0;
  in.read_uint32(count);
  if (count == long_count_marker) in.read_uint32(count);
  if (!in.bad() && count != 0) {
    const std::int64_t position = in.tellg();
    const std::int64_t left = position < 0 ? 0 : std::max<std::int64_t>(0, size - position);
    // Checked before reserving, so a damaged count cannot ask for a huge allocation. Dividing
    // avoids a product: 60 bytes left hold 2 entries of 25, so a count of 3 is refused. An unknown
    // position counts as nothing left.
    if (std::int64_t{count} > left / frame_entry_bytes) {
      if (LogEntry e = log_error.open_entry(); e.stream)
        *e.stream << path << ": " << count << " frames do not fit in the file" << std::endl;
      return false;
    }
    frames_.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      AnimationFrame frame;
      read_frame(in, frame);
      frames_.push_back(frame);
    }
  }
  in.read_value(frame_size_.width);
  in.read_value(frame_size_.height);
  return true;
}

bool AnimationOptimizedData::save(const std::string& path) const {
  io::OFStream out(path.c_str(), open_write | open_truncate);
  if (!out.is_open()) return false;
  out.write_value(std::uint8_t{0});
  out.write_uint32(static_cast<std::uint32_t>(frames_.size()));
  for (const AnimationFrame& frame : frames_) {
    out.write_value(std::uint8_t{0});
    out.write_value(frame.left);
    out.write_value(frame.top);
    out.write_value(frame.right);
    out.write_value(frame.bottom);
    out.write_value(frame.offset_x);
    out.write_value(frame.offset_y);
  }
  out.write_value(frame_size_.width);
  out.write_value(frame_size_.height);
  const bool written = !out.bad();
  // Closing comes first in the expression so that it also happens after a failed write; success
  // needs both.
  return out.close() && written;
}

AnimationFrame AnimationOptimizedData::frame(unsigned index) const {
  return frame_at(frames_, index);
}

}  // namespace talvo::kiln
