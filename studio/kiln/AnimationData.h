#pragma once

// Frame data of flip-book animations: which rectangle of an image each
// frame is cut from and where it lies inside the whole frame. Regular data
// cuts the image into an even grid; optimized data reads trimmed frames
// from the image's companion file "<name>_anim.dat". The objects do not
// change once built and are shared between threads.

#include <cstdint>
#include <string>
#include <vector>

namespace Kiln {
class Image;
}  // namespace Kiln

namespace talvo::kiln {

struct AnimationFrame {
  // Where the rectangle lies inside the whole frame.
  std::int32_t offset_x = 0;
  std::int32_t offset_y = 0;
  // The source rectangle in the image; right and bottom exclusive.
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  friend bool operator==(const AnimationFrame&, const AnimationFrame&) = default;
};

struct FrameSize {
  std::int32_t width = 0;
  std::int32_t height = 0;

  friend bool operator==(const FrameSize&, const FrameSize&) = default;
};

struct FrameGrid {
  std::int32_t columns = 1;
  std::int32_t rows = 1;
};

class AnimationData {
 public:
  virtual ~AnimationData() = default;

  virtual std::uint32_t frame_count() const = 0;
  // The size of a whole frame.
  virtual FrameSize frame_size() const = 0;
  // The frame of the index; all zeros at or past the count.
  virtual AnimationFrame frame(unsigned index) const = 0;
};

class AnimationRegularData : public AnimationData {
 public:
  // The image's size and cell grid.
  explicit AnimationRegularData(const Kiln::Image& image);
  // Cells of size / grid (truncated), made column by column: frame k lies
  // in column k / rows and row k % rows. A grid without cells, or with more
  // cells than the image has pixels, gives no frames.
  AnimationRegularData(FrameSize size, FrameGrid grid);

  std::uint32_t frame_count() const override { return static_cast<std::uint32_t>(frames_.size()); }
  FrameSize frame_size() const override { return frame_size_; }
  AnimationFrame frame(unsigned index) const override;

 private:
  std::vector<AnimationFrame> frames_;
  FrameSize frame_size_;
};

class AnimationOptimizedData : public AnimationData {
 public:
  AnimationOptimizedData() = default;

  // The companion file of an image path: the extension replaced by
  // "_anim.dat" (images/fire.png gives images/fire_anim.dat).
  static std::string file_name_for(const std::string& image_path);

  // Reads the file (archives first, then the disk). False when it does not
  // exist or open, and when its frame count does not fit in the bytes left
  // in the file (the object then holds no frames).
  bool load(const std::string& path);
  // Writes the file; false when it cannot be opened or written.
  bool save(const std::string& path) const;

  void set_frame_size(FrameSize size) { frame_size_ = size; }
  void add_frame(const AnimationFrame& frame) { frames_.push_back(frame); }

  std::uint32_t frame_count() const override { return static_cast<std::uint32_t>(frames_.size()); }
  FrameSize frame_size() const override { return frame_size_; }
  AnimationFrame frame(unsigned index) const override;

 private:
  std::vector<AnimationFrame> frames_;
  FrameSize frame_size_;
};

}  // namespace talvo::kiln
