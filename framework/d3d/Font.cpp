/*
 * Renders a range of characters into one texture and records where each one landed. Font::create
 * lays the glyphs out in rows on an 8-bit coverage bitmap, stores their rectangles as fractions of
 * the texture size, and then converts the bitmap into the pixel format of the locked texture
 * level. Text drawing can then fetch rectangles through glyph(), whose references stay meaningful
 * until the next create.
 */
#include "framework/d3d/Font.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "framework/d3d/Device.h"
#include "framework/d3d/Texture.h"
#include "platform/font/font.h"
#include "talvo/Text.h"

namespace talvo::g::d3d {

namespace {

// Screen resolution the point sizes are measured in.
constexpr int pixels_per_inch = 96;

const Glyph no_glyph{};

// a * b / c rounded to the nearest integer.
int mul_div(int a, int b, int c) {
  if (c == 0) return -1;
  const long long product = static_cast<long long>(a) * b;
  const long long half = c / 2;
  return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// The code point of a byte of the ANSI code page.
char32_t code_point(std::uint8_t code) {
  const char byte = static_cast<char>(code);
  std::wstring wide;
  // Falls back to the byte's own value unless the conversion yields exactly one wide character.
  if (talvo::to_wide(&byte, 1, wide) != 1 || wide.empty()) return code;
  return static_cast<char32_t>(wide[0]);
}

// The raw texel for coverage levels 0 to 15 in a pixel format: nothing for
// 0, otherwise white with that alpha, or a grey of that level in a format
// without alpha.
std::array<std::uint32_t, 16> coverage_texels(std::int32_t format_id) {
  const talvo::g::PelFmt format(format_id);
  const bool alpha = format_id == talvo::g::fmt_rgba8888 || format_id == talvo::g::fmt_rgba5551 ||
                     format_id == talvo::g::fmt_rgba4444;
  std::array<std::uint32_t, 16> texels{};
  for (std::uint32_t v = 1; v < 16; ++v) {
    // Multiplying by 17 spreads 4 bits over 8: 1 becomes 17, 8 becomes 136 and 15 becomes 255.
    const auto level = static_cast<std::uint8_t>(v * 17);
    texels[v] = alpha ? format.from_rgba(talvo::g::Rgba8888::rgba(255, 255, 255, level))
                      : format.from_rgba(talvo::g::Rgba8888::rgba(level, level, level, 255));
  }
  return texels;
}

}  // namespace

Font::Font() = default;

Font::~Font() {
  delete_texture();
  m_glyph_map.clear();
}

void Font::delete_texture() {
  // Resetting the pointer afterwards makes a repeated call harmless, as deleting null does
  // nothing.
  if (m_owns_texture) delete m_texture;
  m_texture = nullptr;
}

std::uint32_t Font::texture_side(std::uint32_t point_size) {
  if (point_size <= 20) return 256;
  if (point_size <= 40) return 512;
  return 1024;
}

const Glyph& Font::glyph(std::uint16_t code) const {
  // create stores only byte codes, so the table answers those without a search and higher codes
  // end at no_glyph.
  if (code < 256) return m_glyph_table[code];
  const auto found = m_glyph_map.find(code);
  return found != m_glyph_map.end() ? found->second : no_glyph;
}

void Font::create(Device* device, const char* face_name, std::uint8_t point_size, std::uint8_t bold,
                  std::uint8_t italic, std::uint8_t first_code, std::uint8_t last_code) {
  m_device = device;
  m_first_code = first_code;
  m_last_code = last_code;
  const std::uint32_t side = texture_side(point_size);

  delete_texture();
  m_texture = new Texture(device);
  // Ownership is recorded before the texture is set up, so the destructor frees it even if a later
  // step throws.
  m_owns_texture = 1;
  m_texture->create(side, side, d3d9::fmt_a4r4g4b4, 1, d3d9::pool_managed, 0, 1, nullptr);
  // The device may have fitted the texture smaller than asked; glyphs are
  // laid out on the texture it gave.
  const std::uint32_t width = m_texture->width();
  const std::uint32_t height = m_texture->height();
  const double scale = double(width) / double(side);
  // Converts points to pixels at 72 points per inch, shrunk with the texture. At 30 points, a 512
  // side gives 40 pixels; if the device granted only 256, the height is 20.
  const int char_height = mul_div(point_size, static_cast<int>(pixels_per_inch * scale), 72);

  std::unique_ptr<platform::font::face> face =
      platform::font::face::open(face_name ? face_name : "", char_height, bold != 0, italic != 0);
  if (!face) TALVO_THROW(Exception("Can't create font"));

  std::vector<std::uint8_t> coverage(std::size_t(width) * height, 0);
  m_glyph_map.clear();
  m_glyph_table.fill(Glyph{});
  const int cell_height = face->height();
  long long x = 0;
  long long y = 0;
  // The int counter lets the loop end when last_code is 255; an 8-bit one would wrap to 0.
  for (int code = first_code; code <= last_code; ++code) {
    const char32_t point = code_point(static_cast<std::uint8_t>(code));
    const int advance = face->advance(point);
    // One texel is kept free after each glyph and row, so that neighbours do not touch. At width
    // 256, x = 250 with an advance of 6 gives 257 and starts a new row.
    if (x + advance + 1 > static_cast<long long>(width)) {
      y += cell_height + 1;
      x = 0;
    }
    // Positions past the bitmap are clipped by the drawing.
    if (y < height)
      face->draw(point, static_cast<int>(x), static_cast<int>(y), coverage.data(),
                 static_cast<int>(width), static_cast<int>(height), static_cast<int>(width));
    const Glyph g{float(x) / float(width), float(y) / float(height),
                  float(x + advance) / float(width), float(y + cell_height) / float(height)};
    m_glyph_map[static_cast<std::uint16_t>(code)] = g;
    m_glyph_table[static_cast<std::size_t>(code)] = g;
    x += advance + 1;
  }
  // If the range leaves out code 32, this is the empty glyph and the space width is 0.
  const Glyph& space = glyph(32);
  m_space_width = (space.right - space.left) * float(width);

  // The transfer writes in the format, pitch and size of the locked level.
  {
    std::unique_ptr<Surface> surface = m_texture->get_surface(0);
    const std::int32_t id = surface->format().id();
    if (!talvo::g::is_direct_format(id))
      TALVO_THROW(Exception("d3d::Font::create. The font texture has no colour format."));
    const std::array<std::uint32_t, 16> texels = coverage_texels(id);
    const std::int32_t bytes = talvo::g::bytes_per_pixel(id);
    talvo::g::Image::Lock lock(*surface, nullptr, 2);
    if (lock.pixels) {
      const auto rows =
          std::min<std::uint32_t>(static_cast<std::uint32_t>(surface->height()), height);
      const auto columns =
          std::min<std::uint32_t>(static_cast<std::uint32_t>(surface->width()), width);
      for (std::uint32_t row = 0; row < rows; ++row) {
        std::uint8_t* out = lock.pixels + std::ptrdiff_t(row) * lock.pitch;
        const std::uint8_t* in = coverage.data() + std::size_t(row) * width;
        for (std::uint32_t column = 0; column < columns; ++column, out += bytes) {
          // Reduces 8-bit coverage to 16 levels: 128 becomes 8, and anything below 16 becomes 0,
          // which is the empty texel.
          const std::uint32_t texel = texels[in[column] >> 4];
          // Stores the low byte first, so a two-byte texel 0x8FFF is written as FF, 8F.
          for (std::int32_t b = 0; b < bytes; ++b)
            out[b] = static_cast<std::uint8_t>(texel >> (8 * b));
        }
      }
    }
  }
  // Runs after the block above has destroyed the lock and then the surface, so the smaller levels
  // are built from the finished glyphs.
  m_texture->generate_mipmaps();
}

}  // namespace talvo::g::d3d
