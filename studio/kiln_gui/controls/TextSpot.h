#pragma once

// A spot that draws a wide text in one font and colour, wrapped into lines
// to the spot's width, aligned in its rectangle and optionally revealed
// letter by letter: the first visible_chars letters in the main colour,
// the next fading_chars letters in the main colour with its alpha scaled by
// the fade factor.
//
// The wrapped lines are cached until the text, the font or the size
// changes; a new position, colour, alignment or letter count keeps them,
// and so do new break-words and paragraph settings, which take effect at
// the next rebuild.

#include <functional>
#include <memory>
#include <string>

#include "framework/core/types/Color.h"
#include "studio/kiln_gui/controls/BasicSpot.h"

namespace Kiln {
class Font;
}

namespace talvo::kiln {

class TextSpot : public BasicSpot {
 public:
  struct Line {
    // Without the line break and without the blank the line wrapped at.
    std::wstring text;
    // Added to the line's x.
    int indent = 0;
    // Added to y before the line is drawn.
    int offset = 0;
  };

  TextSpot();
  ~TextSpot() override;

  // Stores the text with "\n" (backslash, n) as a line break, "&quot;" as
  // a double quote and "\t" (backslash, t) as four blanks, shows all of it
  // and calls the text-changed callback. The same text again does nothing.
  void set_text(const std::wstring& text);
  const std::wstring& text() const;
  void set_font(std::shared_ptr<Kiln::Font> font);
  const std::shared_ptr<Kiln::Font>& font() const;
  void set_color(const Kiln::Color& color);
  const Kiln::Color& color() const;
  // Each line: 0 left, 1 centred, 2 right.
  void set_align(int align);
  // The whole text, used while align is 0: 0 left, 1 centre, 2 right.
  void set_rect_alignment_hor(int alignment);
  // The whole text: 0 top, 1 centre, 2 bottom.
  void set_rect_alignment_ver(int alignment);
  int align() const;
  int rect_alignment_hor() const;
  int rect_alignment_ver() const;
  // Letters drawn in the main colour; a negative count draws nothing.
  void set_visible_chars(int count);
  // Letters drawn after them with the alpha scaled by the factor.
  void set_fading_chars(int count, float factor);
  int visible_chars() const;
  int fading_chars() const;
  float fade_factor() const;
  // Whether a word wider than a line may be broken inside.
  void set_break_words(bool break_words);
  // x: indent of a paragraph's first line; y: extra space above a line
  // after an explicit line break.
  void set_paragraph_offset(const math::Point2<int>& offset);
  void set_text_changed_callback(std::function<void()> callback);

  // Sizes the spot to the wrapped text.
  void fit_to_text();
  int line_count();
  // Empty out of range.
  std::wstring line_text(unsigned index);
  // The line's indent and offset; (0, 0) out of range.
  math::Point2<int> line_offset(unsigned index);
  // The wrapped text's width and height.
  math::Dimensions2<int> text_dimensions();

  void on_draw(Kiln::Graphics* g) override;
  // Empties the line cache.
  void on_dimensions_changed() override;

 private:
  struct Impl;

  void build_lines();
  int line_x(const std::wstring& line) const;

  std::unique_ptr<Impl> impl_;
};

}  // namespace talvo::kiln
