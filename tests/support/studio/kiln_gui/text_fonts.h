#pragma once
// A font for layout tests: every character has a fixed width (or its own),
// pairs may be widened, and every measure and drawn string is recorded.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Font.h"

namespace guitest {

class TestFont : public Kiln::Font {
 public:
  struct Drawn {
    int x;
    int y;
    std::wstring text;
    Kiln::Color color;
    Kiln::IntRect clip;
  };

  explicit TestFont(int height = 20, int ascent = 15, int width = 10, int line_spacing_offset = 0)
      : width_(width) {
    mHeight = height;
    mAscent = ascent;
    mLineSpacingOffset = line_spacing_offset;
  }

  int StringWidth(const std::wstring& text) override {
    ++measures;
    int total = 0;
    for (wchar_t c : text) {
      auto it = widths.find(c);
      total += it == widths.end() ? width_ : it->second;
    }
    if (text.size() > 1) total += pair_extra * static_cast<int>(text.size() - 1);
    return total;
  }
  int CharWidth(wchar_t c) override {
    auto it = widths.find(c);
    return it == widths.end() ? width_ : it->second;
  }
  int CharWidthKern(wchar_t c, wchar_t) override { return CharWidth(c) + kern; }
  void DrawString(Kiln::Graphics&, int x, int y, const std::wstring& text, const Kiln::Color& color,
                  const Kiln::IntRect& clip) override {
    drawn.push_back({x, y, text, color, clip});
  }
  std::unique_ptr<Font> Duplicate() override { return std::make_unique<TestFont>(*this); }

  std::map<wchar_t, int> widths;
  int pair_extra = 0;  // added once for every neighbouring pair
  int kern = 0;        // added by CharWidthKern
  int measures = 0;
  std::vector<Drawn> drawn;

 private:
  int width_;
};

}  // namespace guitest
