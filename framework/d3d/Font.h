#pragma once

// A system font rendered once into a texture, with the texture rectangle of
// every character it holds.

#include <array>
#include <cstdint>
#include <map>
#include <memory>

namespace talvo::g::d3d {

class Device;
class Texture;

// A glyph's rectangle in texture coordinates (texels divided by the texture
// side).
struct Glyph {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;

  friend bool operator==(const Glyph&, const Glyph&) = default;
};

class Font {
 public:
  Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  virtual ~Font();

  // Renders the characters first_code to last_code (bytes of the ANSI code
  // page) of the face at point_size into a new texture of the device; throws
  // "Can't create font" when no such face can be loaded.
  void create(Device* device, const char* face_name, std::uint8_t point_size, std::uint8_t bold,
              std::uint8_t italic, std::uint8_t first_code, std::uint8_t last_code);

  // The glyph of a code; an all-zero glyph for a code the font lacks.
  const Glyph& glyph(std::uint16_t code) const;

  Texture* texture() const { return m_texture; }
  float space_width() const { return m_space_width; }
  std::uint16_t first_code() const { return m_first_code; }
  std::uint16_t last_code() const { return m_last_code; }
  const std::map<std::uint16_t, Glyph>& glyphs() const { return m_glyph_map; }

  // Texture side for a point size: 256 up to 20 points, 512 up to 40, 1024
  // above.
  static std::uint32_t texture_side(std::uint32_t point_size);

 private:
  void delete_texture();

  Device* m_device = nullptr;
  Texture* m_texture = nullptr;
  std::uint8_t m_owns_texture = 1;
  float m_space_width = 0.0f;
  std::uint16_t m_first_code = 0;
  std::uint16_t m_last_code = 0;
  std::map<std::uint16_t, Glyph> m_glyph_map;
  std::array<Glyph, 256> m_glyph_table{};
};

}  // namespace talvo::g::d3d
