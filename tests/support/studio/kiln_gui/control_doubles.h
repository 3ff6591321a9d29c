#pragma once
// Doubles for the tests of spots, buttons and static controls: a font that
// measures by fixed widths (with optional kerning pairs) and records what
// it draws, and pictures whose pixels tell where they came from.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/app/Graphics.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/MemoryImage.h"
#include "studio/kiln/ResourceManager.h"

namespace guitest {

class RecordingFont : public Kiln::Font {
 public:
  struct Drawn {
    int x;
    int y;
    std::wstring text;
    Kiln::Color color;
    Kiln::IntRect clip;
  };

  explicit RecordingFont(int ascent = 10, int height = 13, int lineSpacingOffset = 2,
                         int width = 10)
      : width_(width) {
    mAscent = ascent;
    mHeight = height;
    mLineSpacingOffset = lineSpacingOffset;
  }

  int StringWidth(const std::wstring& text) override {
    ++measured;
    int total = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
      total += i == 0 ? Width(text[i]) : CharWidthKern(text[i], text[i - 1]);
    return total;
  }
  int CharWidth(wchar_t ch) override { return Width(ch); }
  int CharWidthKern(wchar_t ch, wchar_t previous) override {
    const auto pair = kerning.find({previous, ch});
    return Width(ch) + (pair == kerning.end() ? 0 : pair->second);
  }
  void DrawString(Kiln::Graphics& g, int x, int y, const std::wstring& text,
                  const Kiln::Color& color, const Kiln::IntRect& clip) override {
    drawn.push_back({x, y, text, color, clip});
    if (fillWhenDrawn) {
      const Kiln::Color saved = g.GetColor();
      g.SetColor(color);
      g.FillRect(x, y - mAscent, StringWidth(text), mHeight);
      g.SetColor(saved);
    }
  }
  std::unique_ptr<Font> Duplicate() override { return std::make_unique<RecordingFont>(*this); }

  std::vector<Drawn> drawn;
  std::map<wchar_t, int> widths;
  // (previous, character) -> pixels added to the character's width.
  std::map<std::pair<wchar_t, wchar_t>, int> kerning;
  int measured = 0;
  // Draws each text as a block of its width and the font's height.
  bool fillWhenDrawn = false;

 private:
  int Width(wchar_t ch) const {
    const auto it = widths.find(ch);
    return it == widths.end() ? width_ : it->second;
  }

  int width_;
};

// A picture whose pixel (x, y) is 0xFF000000 | x << 12 | y, so a drawn copy
// tells which source pixel landed where.
inline std::shared_ptr<Kiln::MemoryImage> CoordinateImage(int width, int height) {
  auto image = std::make_shared<Kiln::MemoryImage>();
  image->Create(width, height);
  std::uint32_t* bits = image->GetBits();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x)] =
          0xFF000000u | static_cast<std::uint32_t>(x) << 12 | static_cast<std::uint32_t>(y);
  image->MarkBitsChanged();
  return image;
}

constexpr std::uint32_t Coordinate(int x, int y) {
  return 0xFF000000u | static_cast<std::uint32_t>(x) << 12 | static_cast<std::uint32_t>(y);
}

// A pixel after one opaque blit onto a blank picture: the raster scales
// each colour channel by 255 / 256.
constexpr std::uint32_t Blitted(std::uint32_t c) {
  auto channel = [c](int shift) { return ((c >> shift & 0xFFu) * 255u >> 8) << shift; };
  return (c & 0xFF000000u) | channel(16) | channel(8) | channel(0);
}

// Whether every channel of the two pixels differs by at most the tolerance.
inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance = 4) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

// A picture of one colour, 0xAARRGGBB.
inline std::shared_ptr<Kiln::MemoryImage> SolidImage(int width, int height, std::uint32_t colour) {
  auto image = std::make_shared<Kiln::MemoryImage>();
  image->Create(width, height);
  std::uint32_t* bits = image->GetBits();
  for (int i = 0; i < width * height; ++i) bits[i] = colour;
  image->MarkBitsChanged();
  return image;
}

// A resource manager whose images and fonts a test hands in by id, for
// skins that look resources up by name.
class HandedResources : public talvo::kiln::ResourceManager {
 public:
  HandedResources() : ResourceManager(nullptr) {}
  void AddImage(const std::string& id, std::shared_ptr<Kiln::Image> image) {
    auto entry = std::make_unique<ImageRes>();
    entry->mId = id;
    entry->mImage = std::move(image);
    mImageMap[id] = std::move(entry);
  }
  void AddFont(const std::string& id, std::shared_ptr<Kiln::Font> font) {
    auto entry = std::make_unique<FontRes>();
    entry->mId = id;
    entry->mFont = std::move(font);
    mFontMap[id] = std::move(entry);
  }
};

}  // namespace guitest
