// The texture font: layout of the glyphs, the texture it renders into, and
// the transfer into whatever texture the device gave.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "framework/d3d/Font.h"
#include "framework/d3d/Texture.h"
#include "platform/font/font.h"
#include "support/framework/d3d/d3d_device_fixture.h"

namespace d3d_font_test {

using namespace d3d_test;

namespace {

using namespace talvo::g::d3d;

// The level-0 texels of a font's texture as 0xAARRGGBB.
std::vector<std::uint32_t> font_texels(const Font& font) {
  const d3d9::surface* level = font.texture()->system_texture()->level(0);
  std::vector<std::uint32_t> out;
  for (std::uint32_t y = 0; y < level->height(); ++y)
    for (std::uint32_t x = 0; x < level->width(); ++x) out.push_back(level->read_pixel(x, y));
  return out;
}

// Texels with any coverage inside a glyph's rectangle.
int covered_texels(const Font& font, const Glyph& g) {
  const d3d9::surface* level = font.texture()->system_texture()->level(0);
  const auto w = level->width(), h = level->height();
  int n = 0;
  // Glyph rectangles are stored as fractions of the texture: 0.5 on a side of 256 is texel 128.
  // The extra tests against h and w keep the loop on the surface should rounding reach past the
  // edge.
  for (auto y = std::uint32_t(g.top * h); y < std::uint32_t(g.bottom * h) && y < h; ++y)
    for (auto x = std::uint32_t(g.left * w); x < std::uint32_t(g.right * w) && x < w; ++x)
      if (level->read_pixel(x, y) != 0) ++n;
  return n;
}

// Glyphs follow each other with one texel between them and start a new row
// only when the next one would not fit.
void expect_rows_fit(const Font& font, std::uint32_t side) {
  const Glyph* previous = nullptr;
  for (const auto& [code, g] : font.glyphs()) {
    const float width = (g.right - g.left) * side;
    // One texel stays free at the right edge as well. The 0.01 allows for the rounding of
    // fractions turned back into texels.
    EXPECT_LE(g.right * side + 1, side + 0.01f) << "code " << code << " crosses the right edge";
    if (previous) {
      if (g.top == previous->top) {
        EXPECT_NEAR(g.left * side, previous->right * side + 1, 0.01f) << code;
      } else {
        EXPECT_EQ(g.left, 0.0f) << code;
        // On a side of 256 with the previous glyph ending at 245, a width of 10 needs 245 + 1 + 10
        // + 1 = 257 and must wrap, while a width of 9 needs exactly 256 and must not.
        EXPECT_GT(previous->right * side + 1 + width + 1, side)
            << "code " << code << " would have fitted";
        // The previous glyph's bottom stands for its whole row, so the glyphs of a row must share
        // one height.
        EXPECT_NEAR(g.top * side, previous->bottom * side + 1, 0.01f) << code;
      }
    }
    previous = &g;
  }
}

TEST_F(DeviceTest, DeviceFontHoldsThePrintableCharacters) {
  Device& device = create_device();
  const Font& font = *device.font();
  Texture& texture = *font.texture();
  EXPECT_EQ(texture.width(), 256u);
  EXPECT_EQ(texture.format(), d3d9::fmt_a4r4g4b4);
  EXPECT_EQ(texture.pool(), d3d9::pool_managed);
  EXPECT_EQ(texture.level_count(), 1u);
  EXPECT_EQ(font.glyphs().size(), 97u);

  const Glyph& a = font.glyph('A');
  EXPECT_GT(a.right, a.left);
  EXPECT_GT(a.bottom, a.top);
  EXPECT_GT(covered_texels(font, a), 10);
  EXPECT_EQ(covered_texels(font, font.glyph(' ')), 0);
  // An unknown code gives an empty glyph and no exception, so a caller can measure any text
  // without checking its characters first.
  EXPECT_EQ(font.glyph(300), Glyph{});
  EXPECT_EQ(font.glyph(20), Glyph{}) << "outside the created range";
  // space_width() is in texels while the glyph holds fractions, hence the factor 256, the side of
  // this texture.
  EXPECT_FLOAT_EQ(font.space_width(), (font.glyph(32).right - font.glyph(32).left) * 256.0f);
  EXPECT_GT(font.space_width(), 0.0f);
  expect_rows_fit(font, 256);

  // White with the coverage as alpha, or nothing.
  const d3d9::surface* level = texture.system_texture()->level(0);
  int inked = 0;
  for (std::uint32_t y = 0; y < 256; ++y)
    for (std::uint32_t x = 0; x < 256; ++x) {
      std::uint16_t raw;
      // The texels are two bytes in A4R4G4B4. The top four bits are the alpha and the low twelve
      // the colour, so a partly covered white texel reads, for example, 0x8FFF.
      std::memcpy(&raw, level->pixels().at(x, y), 2);
      if (raw == 0) continue;
      ++inked;
      EXPECT_EQ(raw & 0x0FFF, 0x0FFF) << x << "," << y;
    }
  EXPECT_GT(inked, 500);
}

TEST_F(DeviceTest, FontTextureSideFollowsThePointSize) {
  Device& device = create_device();
  // The pairs stand on both sides of the two limits: 20 points still fit a side of 256 and 21 do
  // not, and the same holds for 40 and 41 with 512.
  const std::pair<int, std::uint32_t> sizes[] = {{20, 256}, {21, 512}, {40, 512}, {41, 1024}};
  for (const auto& [points, side] : sizes) {
    EXPECT_EQ(Font::texture_side(points), side);
    Font font;
    font.create(&device, "Arial", static_cast<std::uint8_t>(points), 0, 0, 32, 127);
    EXPECT_EQ(font.texture()->width(), side) << points;
    expect_rows_fit(font, side);
  }
}

TEST_F(DeviceTest, FontWithAnEmptyRangeHasNoGlyphs) {
  Device& device = create_device();
  Font font;
  // The first code, 65, lies above the last, 64. This is accepted as an empty range and still
  // yields a texture, which must be cleared since nothing is drawn into it.
  font.create(&device, "Arial", 11, 0, 0, 65, 64);
  EXPECT_TRUE(font.glyphs().empty());
  EXPECT_EQ(font.space_width(), 0.0f);
  EXPECT_EQ(font.glyph('A'), Glyph{});
  // Asserting stops at the first stray texel and avoids up to 65536 messages from a 256 x 256
  // texture.
  for (std::uint32_t texel : font_texels(font)) ASSERT_EQ(texel, 0u);
}

TEST_F(DeviceTest, FontThatCannotBeMadeThrows) {
  Device& device = create_device();
  Font font;
  try {
    // A size of 0 points has no face. platform::font::face::open() returns null for a height of 0
    // too, as the last test checks.
    font.create(&device, "Arial", 0, 0, 0, 32, 127);
    FAIL() << "no exception";
  } catch (const talvo::Exception& e) {
    EXPECT_STREQ(e.what(), "Can't create font");
  }
}

TEST_F(DeviceTest, FontTransferUsesTheSubstitutedFormat) {
  d3d9::machine m = d3d9::machine::standard();
  auto& formats = m.adapters[0].hal.formats;
  formats.erase(
      std::remove_if(formats.begin(), formats.end(),
                     [](const d3d9::format_support& f) { return f.fmt == d3d9::fmt_a4r4g4b4; }),
      formats.end());
  // With A4R4G4B4 gone from the adapter's list, the substitution map leads the font to A8R8G8B8,
  // and the transfer has to write four bytes a texel instead of two.
  d3d9::configure(m);
  Device& device = create_device();
  const Font& font = *device.font();
  ASSERT_EQ(font.texture()->format(), d3d9::fmt_a8r8g8b8);
  int inked = 0;
  for (std::uint32_t texel : font_texels(font)) {
    if (texel == 0) continue;
    ++inked;
    EXPECT_EQ(texel & 0xFFFFFF, 0xFFFFFFu);
    // Four bits of coverage widen to eight by a factor of 17: 8 becomes 136 and 15 becomes 255, so
    // every alpha is a multiple of 17.
    EXPECT_EQ((texel >> 24) % 17, 0u) << "sixteen coverage levels";
  }
  EXPECT_GT(inked, 500);
  EXPECT_GT(covered_texels(font, font.glyph('W')), 10);
}

TEST_F(DeviceTest, FontTransferFollowsThePitch) {
  std::vector<std::uint32_t> plain;
  {
    Device& device = create_device();
    plain = font_texels(*device.font());
    // The first device goes before the machine is configured anew, and the block ends the life of
    // the reference to it.
    device_.reset();
  }
  d3d9::machine m = d3d9::machine::standard();
  m.pitch_alignment = 2048;  // rows of 512 bytes padded to 2048
  d3d9::configure(m);
  Device& device = create_device();
  // Asserted first, because without the padding the comparison below would prove nothing. A
  // transfer that took 512 bytes as the row step would put the rows in the wrong places.
  ASSERT_EQ(device.font()->texture()->system_texture()->level(0)->pixels().pitch, 2048);
  EXPECT_EQ(font_texels(*device.font()), plain);
}

TEST_F(DeviceTest, FontIsLaidOutOnTheTextureTheDeviceGave) {
  d3d9::machine m = d3d9::machine::standard();
  m.adapters[0].hal.device_caps.max_texture_width = 128;
  m.adapters[0].hal.device_caps.max_texture_height = 128;
  d3d9::configure(m);
  Device& device = create_device();
  const Font& font = *device.font();
  ASSERT_EQ(font.texture()->width(), 128u);
  ASSERT_EQ(font.texture()->height(), 128u);
  // The layout is checked against the real side of 128. Had the font kept the 256 it asked for,
  // its rows would break in the wrong places and the fractions would be off by a factor of two.
  expect_rows_fit(font, 128);
  EXPECT_GT(covered_texels(font, font.glyph('A')), 3);
  // The glyphs are drawn at the reduced resolution: a line is about half as
  // many texels high as at full size.
  const Glyph& a = font.glyph('A');
  EXPECT_LE((a.bottom - a.top) * 128, 10.0f);
}

TEST_F(DeviceTest, FontStylesAreLoaded) {
  Device& device = create_device();
  Font regular, bold, italic;
  // A family whose bold glyphs are wider (Arial's W is as wide in bold).
  regular.create(&device, "DejaVu Sans", 11, 0, 0, 'W', 'W');
  bold.create(&device, "DejaVu Sans", 11, 1, 0, 'W', 'W');
  italic.create(&device, "DejaVu Sans", 11, 0, 1, 'W', 'W');
  // W is the only glyph in each font and the textures have the same side, so the right edges
  // compare the widths.
  EXPECT_GT(bold.glyph('W').right, regular.glyph('W').right);
  EXPECT_GT(covered_texels(italic, italic.glyph('W')), 10);
}

TEST(PlatformFont, FindsAFaceForAnyFamilyAndClipsItsDrawing) {
  auto face = platform::font::face::open("Arial", 15, false, false);
  ASSERT_NE(face, nullptr);
  EXPECT_FALSE(face->file().empty());
  EXPECT_GT(face->ascent(), 0);
  EXPECT_GT(face->descent(), 0);
  EXPECT_GE(face->height(), 15);
  const int w = face->advance(U'W');
  EXPECT_GT(w, face->advance(U'i'));
  EXPECT_GT(face->advance(U'\u0416'), 0) << "Cyrillic of the ANSI code page";

  std::vector<std::uint8_t> bitmap(16 * 16, 0);
  // The positions cut the glyph at the upper left and at the lower right, miss the bitmap
  // altogether twice, and last draw it from the corner. The bitmap has exactly 256 bytes, so
  // drawing that is not clipped would write outside it.
  for (const auto& [x, y] : {std::pair{-8, -8}, {12, 12}, {-100, 4}, {4, 100}, {0, 0}})
    face->draw(U'W', x, y, bitmap.data(), 16, 16, 16);
  EXPECT_GT(*std::max_element(bitmap.begin(), bitmap.end()), 200);

  EXPECT_EQ(platform::font::face::open("Arial", 0, false, false), nullptr);
  // Bold glyphs of a family that has wider ones (Arial's W is not).
  auto plain = platform::font::face::open("DejaVu Sans", 15, false, false);
  auto bold = platform::font::face::open("DejaVu Sans", 15, true, false);
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(bold, nullptr);
  EXPECT_GT(bold->advance(U'W'), plain->advance(U'W'));
}

}  // namespace

}  // namespace d3d_font_test
