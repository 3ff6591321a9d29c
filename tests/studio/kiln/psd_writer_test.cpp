// The PSD writer: flattening of layer trees, the layer records, the
// composite, and a check of the files by ImageMagick's identify.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "studio/kiln/PSDWriter.h"
#include "support/core_fixture.h"

namespace psd_writer_test {

namespace {

using namespace talvo::kiln;

// Every pixel gets the same 32-bit value, with alpha in the top byte and blue in the lowest:
// 0xFF0000FF is opaque blue.
std::shared_ptr<Kiln::MemoryImage> Picture(int width, int height, std::uint32_t pixel) {
  auto image = std::make_shared<Kiln::MemoryImage>();
  image->Create(width, height);
  std::fill_n(image->GetBits(), width * height, pixel);
  image->MarkBitsChanged();
  return image;
}

std::shared_ptr<PSDLayer> Layer(const std::string& name,
                                std::shared_ptr<Kiln::Image> image = nullptr, int x = 0,
                                int y = 0) {
  auto layer = std::make_shared<PSDLayer>();
  layer->set_name(name);
  layer->set_image(std::move(image));
  layer->set_position({x, y});
  return layer;
}

// Reads the big-endian fields of a written file.
class Reader {
 public:
  explicit Reader(std::string bytes) : bytes_(std::move(bytes)) {}
  // The result has 32 bits, so n is at most 4. The first byte ends up highest: 03 ED gives 0x03ED.
  // Without the unsigned cast a byte such as 0xB8 would be sign-extended where char is signed and
  // overwrite the bytes already gathered.
  std::uint32_t Get(int n) {
    if (at_ + n > bytes_.size()) throw std::runtime_error("read past the end");
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<std::uint8_t>(bytes_[at_++]);
    return v;
  }
  // Skip goes through here too, so a length that runs past the end throws there as well instead of
  // reading outside the buffer.
  std::string Text(std::size_t n) {
    if (at_ + n > bytes_.size()) throw std::runtime_error("read past the end");
    at_ += n;
    return bytes_.substr(at_ - n, n);
  }
  void Skip(std::size_t n) { Text(n); }
  std::size_t At() const { return at_; }
  std::size_t Size() const { return bytes_.size(); }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

struct RecordSeen {
  // Signed, because a layer may start left of or above the canvas. Right and bottom lie one past
  // the last pixel.
  std::int32_t top, left, bottom, right;
  std::uint8_t opacity, flags;
  std::string name;
  std::string section;  // "" or the divider type
};

struct FileSeen {
  int width = 0, height = 0;
  std::vector<RecordSeen> records;
  std::vector<std::uint8_t> composite;  // red, green, blue, alpha planes
};

// Walks the file once from front to back, so each field has to be read or skipped in file order.
// The checks are EXPECT ones because ASSERT needs a function returning void; after a mismatch
// reading goes on until the end or an exception.
FileSeen Parse(const std::string& bytes) {
  FileSeen f;
  Reader r(bytes);
  EXPECT_EQ(r.Text(4), "8BPS");
  EXPECT_EQ(r.Get(2), 1u);
  r.Skip(6);
  EXPECT_EQ(r.Get(2), 4u);
  f.height = static_cast<int>(r.Get(4));
  f.width = static_cast<int>(r.Get(4));
  EXPECT_EQ(r.Get(2), 8u);
  EXPECT_EQ(r.Get(2), 3u);
  EXPECT_EQ(r.Get(4), 0u);
  // One resource fills the 28 bytes: signature 4, id 2, name 2, length 4 and data 16, of which the
  // first 4 are checked.
  EXPECT_EQ(r.Get(4), 28u);
  EXPECT_EQ(r.Text(4), "8BIM");
  EXPECT_EQ(r.Get(2), 1005u);
  r.Skip(2 + 4);
  EXPECT_EQ(r.Get(4), 0x0047FFB8u);
  r.Skip(4 + 4 + 4);
  const std::uint32_t mask_length = r.Get(4);
  const std::uint32_t info_length = r.Get(4);
  // The outer length also covers the inner length field and the four zero bytes that follow the
  // channel data, hence the 8.
  EXPECT_EQ(mask_length, info_length + 8);
  const std::size_t info_start = r.At();
  // The count is stored negative, the format's sign that the composite's first extra plane is its
  // transparency. Four records are stored as FFFC, which the cast reads as -4.
  const auto count = static_cast<std::int16_t>(r.Get(2));
  std::vector<std::uint64_t> sizes;
  for (int i = 0; i < -count; ++i) {
    RecordSeen s;
    s.top = static_cast<std::int32_t>(r.Get(4));
    s.left = static_cast<std::int32_t>(r.Get(4));
    s.bottom = static_cast<std::int32_t>(r.Get(4));
    s.right = static_cast<std::int32_t>(r.Get(4));
    EXPECT_EQ(r.Get(2), 4u);
    const std::uint64_t pixels = static_cast<std::uint64_t>(s.bottom - s.top) * (s.right - s.left);
    // Id 0xFFFF is -1 in 16 bits, the transparency plane, and comes before red, green and blue.
    // Each length includes the 2-byte compression word, so a 1 by 1 layer gives 3.
    for (std::uint32_t id : {0xFFFFu, 0u, 1u, 2u}) {
      EXPECT_EQ(r.Get(2), id);
      EXPECT_EQ(r.Get(4), pixels + 2);
    }
    EXPECT_EQ(r.Text(8), "8BIMnorm");
    s.opacity = static_cast<std::uint8_t>(r.Get(1));
    r.Skip(1);
    s.flags = static_cast<std::uint8_t>(r.Get(1));
    r.Skip(1);
    const std::uint32_t extra = r.Get(4);
    const std::size_t extra_start = r.At();
    EXPECT_EQ(r.Get(4), 0u);
    EXPECT_EQ(r.Get(4), 40u);
    r.Skip(40);
    const std::uint32_t name_length = r.Get(1);
    s.name = r.Text(name_length);
    // The length byte and the name together fill a multiple of 4: a name of 2 needs 1 byte of
    // padding, one of 3 needs none, one of 4 needs 3.
    r.Skip((name_length / 4 * 4 + 4) - 1 - name_length);
    // Bytes left over in the extra data mean a divider block. A plain layer has none and keeps an
    // empty section.
    if (r.At() - extra_start < extra) {
      EXPECT_EQ(r.Text(8), "8BIMlsct");
      EXPECT_EQ(r.Get(4), 4u);
      s.section = std::to_string(r.Get(4));
    }
    EXPECT_EQ(r.At() - extra_start, extra);
    sizes.push_back(pixels);
    f.records.push_back(s);
  }
  // The pixels come after all the records and in their order, which is why the sizes were kept.
  // Each plane starts with its own compression word, 0 for raw, then holds one byte per pixel.
  for (std::uint64_t pixels : sizes)
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(r.Get(2), 0u);
      r.Skip(pixels);
    }
  EXPECT_EQ(r.At() - info_start, info_length);
  EXPECT_EQ(r.Get(4), 0u);
  EXPECT_EQ(r.Get(2), 0u);
  const std::string planes = r.Text(static_cast<std::size_t>(f.width) * f.height * 4);
  f.composite.assign(planes.begin(), planes.end());
  EXPECT_EQ(r.At(), r.Size());
  return f;
}

class PsdTest : public core_test::LogFixture {
 protected:
  std::string Path(const std::string& name) { return folder / name; }

  // identify's description of every image in the file, or "" (with a
  // skip) when the tool is missing.
  static std::string Identify(const std::string& path, int* status) {
    const std::string command = "identify -format '%m %w %h;' '" + path + "' 2>&1";
    std::string out;
    // If the pipe cannot be opened, status keeps the caller's value, so the caller starts it at
    // something other than 0.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[256];
      while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
      *status = ::pclose(pipe);
    }
    return out;
  }
  static bool HaveIdentify() { return std::system("command -v identify >/dev/null 2>&1") == 0; }
};

TEST_F(PsdTest, AGroupFlattensToItsClosingRecordChildrenAndOpeningRecord) {
  auto group = std::make_shared<PSDLayersGroup>("objects");
  group->add_child(Layer("lamp"));
  const auto flat = flatten_psd_layers({Layer(""), group});
  ASSERT_EQ(flat.size(), 4u);
  EXPECT_EQ(flat[0].name, "Unnamed");
  EXPECT_EQ(flat[1].name, "</Layer group>");
  EXPECT_TRUE(flat[1].group_end);
  EXPECT_EQ(flat[2].name, "lamp");
  EXPECT_EQ(flat[3].name, "objects");
  EXPECT_TRUE(flat[3].group_start);
  // Flattening adds the divider records to its result only; the group itself still has its one
  // child.
  EXPECT_EQ(group->child_count(), 1u);
  EXPECT_THROW(group->child(1), std::out_of_range);
}

TEST_F(PsdTest, RecordsHoldRectanglesNamesFlagsAndDividers) {
  auto hidden = Layer("ab", Picture(2, 3, 0xFF102030), 5, -1);
  hidden->set_visible(false);
  auto faint = Layer("abcd", Picture(1, 1, 0xFF000000), -2, 7);
  faint->set_opacity(40);
  auto group = std::make_shared<PSDLayersGroup>("");
  group->set_visible(false);
  group->add_child(faint);
  ASSERT_TRUE(write_psd(8, 6, {hidden, group}, Path("records.psd")));

  const FileSeen f = Parse(core_test::read_file(Path("records.psd")));
  EXPECT_EQ(f.width, 8);
  EXPECT_EQ(f.height, 6);
  ASSERT_EQ(f.records.size(), 4u);
  const RecordSeen& a = f.records[0];
  // Height 3 from row -1 ends at 2, and width 2 from column 5 ends at 7.
  EXPECT_EQ(std::vector<int>({a.top, a.left, a.bottom, a.right}), std::vector<int>({-1, 5, 2, 7}));
  EXPECT_EQ(a.name, "ab");
  // Bit 2 marks a hidden layer: 10 here against 8 for a visible one.
  EXPECT_EQ(a.flags, 10);
  EXPECT_EQ(f.records[1].name, "</Layer group>");
  EXPECT_EQ(f.records[1].section, "3");
  EXPECT_EQ(f.records[2].name, "abcd");
  EXPECT_EQ(f.records[2].opacity, 40);
  // The layer keeps its own visible flag although its group is hidden; the hiding shows in the
  // group's opening record.
  EXPECT_EQ(f.records[2].flags, 8);
  EXPECT_EQ(f.records[3].name, "Unnamed");
  EXPECT_EQ(f.records[3].section, "2");
  EXPECT_EQ(f.records[3].flags, 10);
  EXPECT_EQ(f.records[3].right, 0);
}

TEST_F(PsdTest, TheCompositeBlendsVisibleLayersOnWhiteWithinTheCanvas) {
  auto opaque = Layer("opaque", Picture(2, 2, 0xFF0000FF), 3, 1);  // partly off the canvas
  auto clear = Layer("clear", Picture(4, 2, 0x00FF0000), 0, 0);
  auto half = Layer("half", Picture(1, 1, 0x80000000), 0, 1);
  auto hidden = Layer("hidden", Picture(4, 2, 0xFF00FF00), 0, 0);
  hidden->set_visible(false);
  auto grey = Layer("grey", Picture(1, 1, 0xFF404040), 1, 0);
  auto over = Layer("over", Picture(1, 1, 0x7FFFFFFF), 1, 0);
  ASSERT_TRUE(write_psd(4, 2, {opaque, clear, half, hidden, grey, over}, Path("composite.psd")));
  const FileSeen f = Parse(core_test::read_file(Path("composite.psd")));
  ASSERT_EQ(f.records[0].right, 5);  // the full rectangle stays in the record
  // A plane of the 4 by 2 canvas has 8 bytes, so blue at (3, 1) is byte 2 * 8 + 1 * 4 + 3 = 23.
  auto at = [&](int plane, int x, int y) {
    return static_cast<int>(f.composite[plane * 8 + y * 4 + x]);
  };
  // Opaque blue replaces white; only its pixel on the canvas.
  EXPECT_EQ(at(0, 3, 1), 0);
  EXPECT_EQ(at(2, 3, 1), 255);
  EXPECT_EQ(at(0, 3, 0), 255);
  // Alpha 0 leaves white, the hidden layer never shows.
  EXPECT_EQ(at(1, 2, 0), 255);
  // Half black over white: 0 + int(0.5 + 0.498 * 255).
  EXPECT_EQ(at(0, 0, 1), 127);
  // White at alpha 127 over grey 64: int(0.5 + 127) + int(0.5 + 128 / 255 * 64).
  EXPECT_EQ(at(0, 1, 0), 127 + 32);
  // The alpha plane starts at 3 * 8 = 24 and is opaque throughout, since the blending starts from
  // white paper.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(f.composite[24 + i], 255);
}

TEST_F(PsdTest, NamesArePaddedAndLongOnesCut) {
  struct Case {
    std::string name;
    std::string stored;
  };
  // The short names sit on both sides of a padding step. 255 is the most that the single length
  // byte can hold.
  const Case cases[] = {{"ab", "ab"},
                        {"abc", "abc"},
                        {"abcd", "abcd"},
                        {"", "Unnamed"},
                        {std::string(300, 'n'), std::string(255, 'n')}};
  for (const Case& c : cases) {
    ASSERT_TRUE(write_psd(1, 1, {Layer(c.name)}, Path("name.psd")));
    const FileSeen f = Parse(core_test::read_file(Path("name.psd")));
    ASSERT_EQ(f.records.size(), 1u);
    EXPECT_EQ(f.records[0].name, c.stored);
  }
}

TEST_F(PsdTest, NothingIsWrittenForAnEmptyTreeABadCanvasOrAnUnwritablePath) {
  EXPECT_FALSE(write_psd(4, 4, {}, Path("empty.psd")));
  // The folder does not exist, so this one fails on opening the file rather than on its arguments.
  EXPECT_FALSE(write_psd(4, 4, {std::make_shared<PSDLayer>()}, Path("none/x.psd")));
  EXPECT_FALSE(write_psd(0, 4, {Layer("a")}, Path("zero.psd")));
  EXPECT_FALSE(write_psd(-3, 4, {Layer("a")}, Path("negative.psd")));
  EXPECT_FALSE(write_psd(40000, 4, {Layer("a")}, Path("wide.psd")));
  // A refused tree or canvas must be noticed before the file is created, or an empty file would
  // stay behind.
  EXPECT_FALSE(std::filesystem::exists(Path("empty.psd")));
  EXPECT_FALSE(std::filesystem::exists(Path("zero.psd")));
  EXPECT_NE(log_text().find("PSD file not written"), std::string::npos);
}

TEST_F(PsdTest, ImageMagickReadsTheFile) {
  if (!HaveIdentify())
    GTEST_SKIP() << "ImageMagick's identify is not installed (scripts/install-deps.sh installs it)";
  auto group = std::make_shared<PSDLayersGroup>("shadows");
  group->add_child(Layer("shade", Picture(3, 2, 0x80000000), 1, 1));
  ASSERT_TRUE(write_psd(6, 4,
                        {Layer("back", Picture(6, 4, 0xFF336699)), group,
                         Layer("mark", Picture(2, 2, 0xFFFF0000), 4, 2)},
                        Path("scene.psd")));
  int status = -1;
  const std::string out = Identify(Path("scene.psd"), &status);
  EXPECT_EQ(status, 0) << out;
  // The composite first, then the layers.
  EXPECT_EQ(out.rfind("PSD 6 4;", 0), 0u) << out;
  EXPECT_NE(out.find("PSD 3 2;"), std::string::npos) << out;
  // Leaving out the first letter matches both "Error" and "error"; the command sends its error
  // output into the same text.
  EXPECT_EQ(out.find("rror"), std::string::npos) << out;
}

}  // namespace

}  // namespace psd_writer_test
