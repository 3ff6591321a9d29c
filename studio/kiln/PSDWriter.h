#pragma once

// A tree of picture layers and layer groups, written as a layered PSD file
// (version 1, RGB with alpha, raw channels) with a flattened composite.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "talvo/math/Point2.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln {

class BasePSDLayer {
 public:
  virtual ~BasePSDLayer() = default;
};

class PSDLayer : public BasePSDLayer {
 public:
  PSDLayer() = default;

  void set_name(const std::string& name) { name_ = name; }
  const std::string& name() const noexcept { return name_; }
  void set_image(const std::shared_ptr<Kiln::Image>& image) { image_ = image; }
  const std::shared_ptr<Kiln::Image>& image() const noexcept { return image_; }
  // The image's top-left corner on the canvas.
  void set_position(math::Point2<int> position) { position_ = position; }
  math::Point2<int> position() const noexcept { return position_; }
  void set_visible(bool visible) { visible_ = visible; }
  bool visible() const noexcept { return visible_; }
  void set_opacity(std::uint8_t opacity) { opacity_ = opacity; }
  std::uint8_t opacity() const noexcept { return opacity_; }

 private:
  std::string name_;
  std::shared_ptr<Kiln::Image> image_;
  math::Point2<int> position_;
  bool visible_ = true;
  std::uint8_t opacity_ = 255;
};

class PSDLayersGroup : public BasePSDLayer {
 public:
  explicit PSDLayersGroup(const std::string& name) : name_(name) {}

  void add_child(const std::shared_ptr<BasePSDLayer>& child) { children_.push_back(child); }
  void set_visible(bool visible) { visible_ = visible; }
  bool visible() const noexcept { return visible_; }
  const std::string& name() const noexcept { return name_; }
  std::size_t child_count() const noexcept { return children_.size(); }
  // Throws std::out_of_range ("invalid vector<T> subscript") past the end.
  const std::shared_ptr<BasePSDLayer>& child(std::size_t index) const;

 private:
  std::string name_;
  bool visible_ = true;
  std::vector<std::shared_ptr<BasePSDLayer>> children_;
};

// One layer record of the file, bottom first: a layer, or the opening or
// closing record of a group.
struct PSDFlatLayer {
  std::string name;
  std::shared_ptr<Kiln::Image> image;
  int x = 0;
  int y = 0;
  bool visible = true;
  std::uint8_t opacity = 255;
  bool group_start = false;
  bool group_end = false;
};

// The records of the tree in file order: a group gives its closing record
// "</Layer group>", its children, then its own record. Empty names become
// "Unnamed".
std::vector<PSDFlatLayer> flatten_psd_layers(
    const std::vector<std::shared_ptr<BasePSDLayer>>& roots);

// Writes the file when the tree has at least one record; false when nothing
// was written (no records, a canvas or tree the format cannot hold, or a
// file that cannot be written, which is logged).
bool write_psd(int width, int height, const std::vector<std::shared_ptr<BasePSDLayer>>& roots,
               const std::string& path);

}  // namespace talvo::kiln
