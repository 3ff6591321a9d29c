/*
 * Writes a tree of layers and groups as a layered PSD file with 8-bit RGB and alpha. write_psd
 * flattens the tree to a list, loads the pixels into one Record per entry, adds up the section
 * length, and writes the sections in order through a big-endian writer. The length is written
 * before the data it counts, so the sum in write_psd and the bytes put out by write_layer_record
 * and write_channels must change together.
 */
#include "studio/kiln/PSDWriter.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "framework/graphics/Image.h"
#include "platform/posix/file.h"
#include "studio/kiln/ImagePixels.h"
#include "talvo/Log.h"

namespace talvo::kiln {

namespace {

constexpr int max_canvas_side = 30000;  // the format's limit
constexpr std::size_t max_name_length = 255;

// Goes depth first, with a group as two marker records around its children: the end marker comes
// first because PSD lists layers from the bottom up. A group "G" holding "a" and "b" gives the end
// marker, a, b, G. A null entry fails both casts and adds nothing.
void flatten(const std::shared_ptr<BasePSDLayer>& entry, std::vector<PSDFlatLayer>& out) {
  if (auto* layer = dynamic_cast<const PSDLayer*>(entry.get())) {
    PSDFlatLayer record;
    record.name = layer->name().empty() ? "Unnamed" : layer->name();
    record.image = layer->image();
    record.x = layer->position().x;
    record.y = layer->position().y;
    record.visible = layer->visible();
    record.opacity = layer->opacity();
    out.push_back(std::move(record));
    return;
  }
  auto* group = dynamic_cast<const PSDLayersGroup*>(entry.get());
  if (!group) return;
  PSDFlatLayer closing;
  closing.name = "</Layer group>";
  closing.group_end = true;
  out.push_back(std::move(closing));
  for (std::size_t i = 0; i < group->child_count(); ++i) flatten(group->child(i), out);
  PSDFlatLayer opening;
  opening.name = group->name().empty() ? "Unnamed" : group->name();
  opening.visible = group->visible();
  opening.group_start = true;
  out.push_back(std::move(opening));
}

// A flat record with its pixels.
struct Record {
  // Points into the flat list, which must outlive the records and not be resized.
  const PSDFlatLayer* layer = nullptr;
  std::string name;  // cut to what one length byte can count
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  std::uint64_t pixel_count() const {
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
  }
  bool is_group() const { return layer->group_start || layer->group_end; }
  // Counts the length byte, the name and its zero padding to a multiple of 4: 3 letters take 4
  // bytes, 4 letters take 8.
  std::uint32_t padded_name_length() const {
    return static_cast<std::uint32_t>(name.size() / 4 * 4 + 4);
  }
};

class BigEndianWriter {
 public:
  explicit BigEndianWriter(std::ofstream& out) : out_(out) {}
  void bytes(const void* data, std::size_t n) {
    out_.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
  }
  void text(const char* s) { bytes(s, std::char_traits<char>::length(s)); }
  void u8(std::uint8_t v) { out_.put(static_cast<char>(v)); }
  void u16(std::uint16_t v) {
    const std::uint8_t b[2] = {std::uint8_t(v >> 8), std::uint8_t(v)};
    bytes(b, 2);
  }
  void u32(std::uint32_t v) {
    const std::uint8_t b[4] = {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8),
                               std::uint8_t(v)};
    bytes(b, 4);
  }
  void zeros(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) u8(0);
  }

 private:
  std::ofstream& out_;
};

void write_layer_record(BigEndianWriter& w, const Record& r) {
  const PSDFlatLayer& l = *r.layer;
  const int top = r.is_group() ? 0 : l.y;
  const int left = r.is_group() ? 0 : l.x;
  w.u32(static_cast<std::uint32_t>(top));
  w.u32(static_cast<std::uint32_t>(left));
  // Unsigned addition wraps as two's complement, so top -10 with height 4 gives the bits of -6.
  w.u32(static_cast<std::uint32_t>(top) + static_cast<std::uint32_t>(r.height));
  w.u32(static_cast<std::uint32_t>(left) + static_cast<std::uint32_t>(r.width));
  w.u16(4);
  // The 2 extra bytes are the compression word write_channels puts before each plane.
  const std::uint32_t channel_length = static_cast<std::uint32_t>(r.pixel_count() + 2);
  // -1 is transparency, then come red, green and blue; channel_shifts must keep this order.
  for (const std::int16_t id : {-1, 0, 1, 2}) {
    w.u16(static_cast<std::uint16_t>(id));
    w.u32(channel_length);
  }
  w.text("8BIM");
  w.text("norm");
  w.u8(l.opacity);
  w.u8(0);                   // clipping
  w.u8(l.visible ? 8 : 10);  // bit 1: hidden
  w.u8(0);
  // 48 is the mask length word, the blending length word and its 40 bytes; 16 is the divider block
  // at the end, four 4-byte fields.
  w.u32(r.padded_name_length() + 48 + (r.is_group() ? 16 : 0));
  w.u32(0);   // no layer mask
  w.u32(40);  // blending ranges: composite gray, then each channel
  for (int i = 0; i < 10; ++i) {
    w.u16(0);
    w.u16(0xFFFF);
  }
  w.u8(static_cast<std::uint8_t>(r.name.size()));
  w.bytes(r.name.data(), r.name.size());
  w.zeros(r.padded_name_length() - 1 - r.name.size());
  if (r.is_group()) {
    w.text("8BIM");
    w.text("lsct");
    w.u32(4);
    w.u32(l.group_start ? 2 : 3);  // closed folder; bounding section divider
  }
}

// Channel planes of 0xAARRGGBB pixels: alpha, red, green, blue.
constexpr std::array<int, 4> channel_shifts = {24, 16, 8, 0};

void write_channels(BigEndianWriter& w, const Record& r) {
  std::vector<std::uint8_t> plane(r.pixels.size());
  for (const int shift : channel_shifts) {
    // 0 means uncompressed. A record without pixels still writes its four words, matching the
    // channel length of 2.
    w.u16(0);
    std::transform(r.pixels.begin(), r.pixels.end(), plane.begin(),
                   [shift](std::uint32_t p) { return static_cast<std::uint8_t>(p >> shift); });
    w.bytes(plane.data(), plane.size());
  }
}

// Rounds both shares separately: source 200 over 100 at a = 0.2 gives 40 + 80 = 120.
std::uint8_t blend(std::uint8_t source, std::uint8_t destination, double a) {
  const int v =
      static_cast<int>(0.5 + a * source) + static_cast<int>(0.5 + (1.0 - a) * destination);
  return static_cast<std::uint8_t>(v);
}

void write_composite(BigEndianWriter& w, int width, int height,
                     const std::vector<Record>& records) {
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  std::array<std::vector<std::uint8_t>, 4> planes;  // red, green, blue, alpha
  // The canvas starts as opaque white, and records are drawn in list order, so later ones lie on
  // top.
  for (auto& plane : planes) plane.assign(count, 255);
  for (const Record& r : records) {
    if (!r.layer->visible || r.pixels.empty()) continue;
    for (int sy = 0; sy < r.height; ++sy) {
      const std::int64_t y = static_cast<std::int64_t>(r.layer->y) + sy;
      if (y < 0 || y >= height) continue;
      for (int sx = 0; sx < r.width; ++sx) {
        const std::int64_t x = static_cast<std::int64_t>(r.layer->x) + sx;
        if (x < 0 || x >= width) continue;
        const std::uint32_t p = r.pixels[static_cast<std::size_t>(sy) * r.width + sx];
        const double a = static_cast<double>(p >> 24) / 255.0;
        const std::size_t i = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
        planes[0][i] = blend(static_cast<std::uint8_t>(p >> 16), planes[0][i], a);
        planes[1][i] = blend(static_cast<std::uint8_t>(p >> 8), planes[1][i], a);
        planes[2][i] = blend(static_cast<std::uint8_t>(p), planes[2][i], a);
        planes[3][i] = 255;
      }
    }
  }
  // One compression word covers all four planes here, unlike the layers, which have one per
  // channel.
  w.u16(0);
  for (const auto& plane : planes) w.bytes(plane.data(), plane.size());
}

}  // namespace

const std::shared_ptr<BasePSDLayer>& PSDLayersGroup::child(std::size_t index) const {
  if (index >= children_.size()) throw std::out_of_range("invalid vector<T> subscript");
  return children_[index];
}

std::vector<PSDFlatLayer> flatten_psd_layers(
    const std::vector<std::shared_ptr<BasePSDLayer>>& roots) {
  std::vector<PSDFlatLayer> out;
  for (const auto& root : roots) flatten(root, out);
  return out;
}

bool write_psd(int width, int height, const std::vector<std::shared_ptr<BasePSDLayer>>& roots,
               const std::string& path) {
  const std::vector<PSDFlatLayer> flat = flatten_psd_layers(roots);
  if (flat.empty()) return false;
  // The count is later written as a negative int16, hence the limit of 32767 records; a group uses
  // two of them besides its children.
  if (width <= 0 || height <= 0 || width > max_canvas_side || height > max_canvas_side ||
      flat.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) {
    talvo::log_error.write(
        "PSD file not written (the format cannot hold the canvas or the layer count): ")
        << path << '\n';
    return false;
  }

  std::vector<Record> records;
  records.reserve(flat.size());
  std::uint64_t layer_info_length = 2;
  for (const PSDFlatLayer& layer : flat) {
    Record r;
    r.layer = &layer;
    r.name = layer.name.substr(0, max_name_length);
    if (layer.image && !r.is_group()) {
      r.pixels = image_pixels(*layer.image);
      if (!r.pixels.empty()) {
        r.width = layer.image->GetWidth();
        r.height = layer.image->GetHeight();
      }
    }
    // Per record: 110 fixed bytes including the name field's smallest size of 4, the rest of the
    // name field, 8 for four compression words, and 4 bytes a pixel. A lone 10 by 10 layer named
    // "Logo" gives 2 + 110 + 4 + 8 + 400 = 524.
    layer_info_length +=
        110 + r.name.size() / 4 * 4 + 8 + r.pixel_count() * 4 + (r.is_group() ? 16 : 0);
    records.push_back(std::move(r));
  }
  // The 8 covers the layer info's own length word and the global mask's. Checking before the file
  // is opened leaves an existing file untouched, and keeps the 32-bit length casts from losing
  // bits.
  if (layer_info_length + 8 > std::numeric_limits<std::uint32_t>::max()) {
    talvo::log_error.write("PSD file not written (its layers exceed the format's 4 GiB): ")
        << path << '\n';
    return false;
  }

  std::ofstream out(platform::resolve_path(path), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  BigEndianWriter w(out);
  w.text("8BPS");
  w.u16(1);
  w.zeros(6);
  w.u16(4);
  w.u32(static_cast<std::uint32_t>(height));
  w.u32(static_cast<std::uint32_t>(width));
  w.u16(8);
  w.u16(3);
  w.u32(0);  // colour mode data
  // Resolution information: 16.16 fixed point just under 72 dots per inch.
  static constexpr std::uint8_t resolution[4] = {0x00, 0x47, 0xFF, 0xB8};
  // 28 is 4 + 2 + 2 + 4 for the header fields plus 16 of data, two axes of 8 bytes.
  w.u32(28);
  w.text("8BIM");
  w.u16(1005);
  w.zeros(2);
  w.u32(16);
  for (int axis = 0; axis < 2; ++axis) {
    w.bytes(resolution, 4);
    w.u16(1);
    w.u16(2);
  }
  w.u32(static_cast<std::uint32_t>(layer_info_length + 8));
  w.u32(static_cast<std::uint32_t>(layer_info_length));
  // Negative: the first alpha channel holds the composite's transparency.
  w.u16(static_cast<std::uint16_t>(-static_cast<std::int16_t>(records.size())));
  for (const Record& r : records) write_layer_record(w, r);
  // The planes follow after all the records and in the same order, as readers match them by
  // position.
  for (const Record& r : records) write_channels(w, r);
  w.u32(0);  // global layer mask
  write_composite(w, width, height, records);
  // Closing flushes the buffer, so a failure to write the last bytes shows in the test below.
  out.close();
  if (!out) {
    talvo::log_error.write("PSD file could not be written: ") << path << '\n';
    return false;
  }
  return true;
}

}  // namespace talvo::kiln
