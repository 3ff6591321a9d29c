/*
 * Wraps a wide text into lines that fit the spot's width and draws them, the first letters in the
 * main colour and the next ones faded. The setters store into one shared Impl, where an empty line
 * list marks the layout as stale; the size and line queries and on_draw then run build_lines
 * before they read anything from it. Alignment, colour and letter counts are applied only while
 * drawing, so changing them costs no new wrapping. A font has to be set first: without one there
 * are no lines and nothing is drawn.
 */
#include "studio/kiln_gui/controls/TextSpot.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "framework/core/app/Graphics.h"
#include "framework/core/types/IntRect.h"
#include "framework/graphics/Font.h"
#include "talvo/Profiler.h"

namespace talvo::kiln {

namespace {

constexpr wchar_t blank_char = L' ';
constexpr wchar_t line_break = L'\n';

void replace_each(std::wstring& text, const std::wstring& from, const std::wstring& to) {
  // No replacement can make a new occurrence, so one pass from the left
  // leaves none.
  for (std::size_t at = text.find(from); at != std::wstring::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

int length_of(const std::wstring& text) { return static_cast<int>(text.size()); }

// Toward zero, held to the range of int; NaN gives 0.
int truncated(double value) {
  // Only NaN differs from itself. It would pass through the clamp, and its conversion to int is
  // undefined.
  if (!(value == value)) return 0;
  // Clamped before the cast, because a double outside the range of int has no defined conversion.
  // 127.5 gives 127, -3.7 gives -3.
  return static_cast<int>(std::clamp(value, static_cast<double>(std::numeric_limits<int>::min()),
                                     static_cast<double>(std::numeric_limits<int>::max())));
}

}  // namespace

struct TextSpot::Impl {
  explicit Impl(TextSpot* owner) : owner(owner) {}

  TextSpot* owner;
  std::wstring text;
  std::shared_ptr<Kiln::Font> font;
  Kiln::Color color{0, 0, 0, 255};
  int align = 0;
  int rect_alignment_hor = 0;
  int rect_alignment_ver = 0;
  int visible_chars = 0;
  int fading_chars = 0;
  float fade_factor = 0.5f;
  // Set by build_lines together with lines and left as it was when lines is cleared, so rebuild
  // before reading it. Indents are included.
  int text_width = 0;
  int text_height = 0;
  bool break_words = true;
  math::Point2<int> paragraph_offset;
  std::function<void()> text_changed;
  std::vector<Line> lines;
};

TextSpot::TextSpot() : impl_(std::make_unique<Impl>(this)) {}

TextSpot::~TextSpot() = default;

void TextSpot::set_text(const std::wstring& text) {
  if (text == impl_->text) return;
  impl_->text = text;
  // Converted before the length is taken below, since the escapes change it: a, backslash, t, b is
  // 4 characters here and 6 afterwards.
  replace_each(impl_->text, L"\\n", L"\n");
  replace_each(impl_->text, L"&quot;", L"\"");
  replace_each(impl_->text, L"\\t", L"    ");
  impl_->lines.clear();
  // Shows the whole new text, so a caller that reveals it bit by bit has to set its own count
  // after this call.
  impl_->visible_chars = length_of(impl_->text);
  // Called last, so that the callback finds the converted text and can already ask for its lines.
  if (impl_->text_changed) impl_->text_changed();
}

const std::wstring& TextSpot::text() const { return impl_->text; }

void TextSpot::set_font(std::shared_ptr<Kiln::Font> font) {
  impl_->font = std::move(font);
  // The breaks were measured with the old font.
  impl_->lines.clear();
}

const std::shared_ptr<Kiln::Font>& TextSpot::font() const { return impl_->font; }

void TextSpot::set_color(const Kiln::Color& color) {
  ProfileBlock block("TextSpotProp::set_color");
  impl_->color = color;
}

const Kiln::Color& TextSpot::color() const { return impl_->color; }

// Read by line_x at each draw. The breaks don't depend on it, so the lines stay.
void TextSpot::set_align(int align) { impl_->align = align; }

void TextSpot::set_rect_alignment_hor(int alignment) { impl_->rect_alignment_hor = alignment; }

void TextSpot::set_rect_alignment_ver(int alignment) { impl_->rect_alignment_ver = alignment; }

int TextSpot::align() const { return impl_->align; }

int TextSpot::rect_alignment_hor() const { return impl_->rect_alignment_hor; }

int TextSpot::rect_alignment_ver() const { return impl_->rect_alignment_ver; }

void TextSpot::set_visible_chars(int count) { impl_->visible_chars = count; }

void TextSpot::set_fading_chars(int count, float factor) {
  impl_->fading_chars = count;
  impl_->fade_factor = factor;
}

int TextSpot::visible_chars() const { return impl_->visible_chars; }

int TextSpot::fading_chars() const { return impl_->fading_chars; }

float TextSpot::fade_factor() const { return impl_->fade_factor; }

void TextSpot::set_break_words(bool break_words) { impl_->break_words = break_words; }

void TextSpot::set_paragraph_offset(const math::Point2<int>& offset) {
  impl_->paragraph_offset = offset;
}

void TextSpot::set_text_changed_callback(std::function<void()> callback) {
  impl_->text_changed = std::move(callback);
}

// Wraps at the width the spot has now, so that width decides the breaks; the spot then takes the
// width of the widest line and the height of all lines.
void TextSpot::fit_to_text() {
  if (impl_->lines.empty()) build_lines();
  set_dimensions({impl_->text_width, impl_->text_height});
}

int TextSpot::line_count() {
  // An empty text never has lines, so it is not laid out again at each call.
  if (impl_->lines.empty() && !impl_->text.empty()) build_lines();
  return static_cast<int>(impl_->lines.size());
}

std::wstring TextSpot::line_text(unsigned index) {
  if (impl_->lines.empty() && !impl_->text.empty()) build_lines();
  return index < impl_->lines.size() ? impl_->lines[index].text : std::wstring();
}

math::Point2<int> TextSpot::line_offset(unsigned index) {
  if (impl_->lines.empty() && !impl_->text.empty()) build_lines();
  if (index >= impl_->lines.size()) return {};
  return {impl_->lines[index].indent, impl_->lines[index].offset};
}

math::Dimensions2<int> TextSpot::text_dimensions() {
  if (impl_->lines.empty()) build_lines();
  return {impl_->text_width, impl_->text_height};
}

void TextSpot::on_dimensions_changed() { impl_->lines.clear(); }

// Greedy wrapping: each character extends the candidate line, which is
// measured whole (the font may kern); a line that grows too wide breaks at
// its last blank, which neither line keeps, or, without a blank and with
// break_words, before the character.
void TextSpot::build_lines() {
  Impl& d = *impl_;
  d.lines.clear();
  // Zeroed before the font check, so that without a font the size reads as 0 by 0 and not as that
  // of an earlier layout.
  d.text_width = 0;
  d.text_height = 0;
  if (!d.font) return;
  Kiln::Font& font = *d.font;
  const std::wstring& text = d.text;
  const int available = dimensions().width;
  const int count = length_of(text);
  // Index of the character before the current line, which therefore begins at start + 1. After a
  // break it is the line break or the dropped blank.
  int start = -1;
  int last_blank = -1;
  int indent = d.paragraph_offset.x;
  int offset = 0;
  std::wstring candidate;
  // Captures indent and offset by reference: a call uses the values of the line being closed, and
  // they may be set for the next line only after it.
  auto take = [&](int from, int to) {  // [from, to)
    d.lines.push_back({text.substr(static_cast<std::size_t>(from),
                                   static_cast<std::size_t>(std::max(to - from, 0))),
                       indent, offset});
  };
  for (int i = 0; i < count; ++i) {
    const wchar_t c = text[static_cast<std::size_t>(i)];
    if (c == blank_char) last_blank = i;
    if (c == line_break) {
      // The line break joins neither line. Two in a row close an empty line here, which still
      // takes up height.
      take(start + 1, i);
      indent = d.paragraph_offset.x;
      offset = d.paragraph_offset.y;
      start = i;
      last_blank = -1;
      continue;
    }
    candidate.assign(text, static_cast<std::size_t>(start + 1),
                     static_cast<std::size_t>(i - start));
    const int width = font.StringWidth(candidate) + indent;
    // With neither a blank nor break_words the line grows past the width until a blank, a line
    // break or the end of the text closes it.
    if (width > available) {
      if (last_blank != -1) {
        // With room for 5 characters of equal width, "ab cde" gets too wide at e: "ab" is taken up
        // to the blank at index 2, and start = 2 makes the next line begin at c.
        take(start + 1, last_blank);
        start = last_blank;
        last_blank = -1;
        // A line made by wrapping does not start a paragraph, so it gets neither the indent nor
        // the extra space.
        indent = 0;
        offset = 0;
      } else if (d.break_words) {
        take(start + 1, i);
        // One before i, because the character that did not fit opens the next line: "abcdefg" with
        // room for 5 gives "abcde", then start = 4 and the next line begins with f.
        start = i - 1;
        indent = 0;
        offset = 0;
      }
    } else if (i == count - 1) {
      take(start + 1, count);
      start = count - 1;
    }
  }
  // Closes the tail when the last character forced a break, such as the "cde" of "ab cde", or
  // stands in an overlong line. A text that ends in a line break has no tail and gets no empty
  // last line.
  if (start + 1 < count) take(start + 1, count);

  const int spacing = font.GetLineSpacingOffset();
  for (const Line& line : d.lines) {
    d.text_width = std::max(d.text_width, line.indent + font.StringWidth(line.text));
    d.text_height += font.GetHeight() + spacing + line.offset;
  }
  if (!d.lines.empty()) d.text_height -= spacing;
}

// Needs a font and a current text_width, both of which on_draw sees to. The line's indent is left
// for the caller to add.
int TextSpot::line_x(const std::wstring& line) const {
  const Impl& d = *impl_;
  const int left = rect().left;
  const int width = dimensions().width;
  // The lines share one left edge and move as a block: in a spot 200 wide, a centred text 120 wide
  // starts 40 from the left.
  if (d.align == 0) {
    if (d.rect_alignment_hor == 1) return left + (width - d.text_width) / 2;
    if (d.rect_alignment_hor == 2) return left + width - d.text_width;
    return left;
  }
  const int line_width = d.font->StringWidth(line);
  if (d.align == 1) return left + (width - line_width) / 2;
  return left + width - line_width;
}

void TextSpot::on_draw(Kiln::Graphics* g) {
  ProfileBlock block("TextSpot::on_draw");
  Impl& d = *impl_;
  if (d.text.empty() || !d.font) return;
  if (d.lines.empty()) build_lines();
  // The lines' font stays alive through the drawing even if a callback
  // replaces the spot's.
  const std::shared_ptr<Kiln::Font> font_hold = d.font;
  Kiln::Font& font = *font_hold;
  const SpotRect& area = rect();
  const math::Dimensions2<int> size = dimensions();

  // y is the baseline of a line, hence the ascent. Centring a text 40 high in a spot 100 high adds
  // 30.
  int y = area.top + font.GetAscent();
  if (d.rect_alignment_ver == 1)
    y += (size.height - d.text_height) / 2;
  else if (d.rect_alignment_ver == 2)
    y += size.height - d.text_height;

  Kiln::Color fading_color = d.color;
  fading_color.mAlpha = truncated(static_cast<double>(d.fade_factor) * d.color.mAlpha);
  // The clip rectangle includes the translation of g, while the x and y passed along with it do
  // not.
  const Kiln::IntRect clip(truncated(static_cast<double>(g->GetTranslateX()) + area.left),
                           truncated(static_cast<double>(g->GetTranslateY()) + area.top),
                           size.width + 1, size.height + 1);

  // Counted down line by line. Line breaks and blanks dropped by wrapping are in no line's text,
  // so they use up none of the count.
  int visible = d.visible_chars;
  int fading = d.fading_chars;
  std::wstring rest;
  for (const Line& line : d.lines) {
    if (visible == 0 && fading == 0) break;
    int x = line_x(line.text) + line.indent;
    y += line.offset;
    // The part of the line left for the fading letters.
    const std::wstring* left_over = &line.text;
    if (visible > 0) {
      if (visible >= length_of(line.text)) {
        font.DrawString(*g, x, y, line.text, d.color, clip);
        visible -= length_of(line.text);
        rest.clear();
      } else {
        const std::wstring head = line.text.substr(0, static_cast<std::size_t>(visible));
        font.DrawString(*g, x, y, head, d.color, clip);
        const wchar_t next = line.text[static_cast<std::size_t>(visible)];
        // The fading part starts where the next letter would stand in an unbroken string. If head
        // is 30 wide and the next letter is 10 wide alone but 8 after head's last letter, x moves
        // by 28.
        x += font.StringWidth(head) + font.CharWidthKern(next, head.back()) - font.CharWidth(next);
        rest = line.text.substr(static_cast<std::size_t>(visible));
        visible = 0;
      }
      left_over = &rest;
    }
    if (visible == 0 && fading > 0 && !left_over->empty()) {
      // Fading letters may run on into later lines: with the lines "Hello" and "world", 3 visible
      // and 4 fading, "Hel" is drawn in full, then "lo" and "wo" faded.
      const int shown = std::min(fading, length_of(*left_over));
      font.DrawString(*g, x, y, left_over->substr(0, static_cast<std::size_t>(shown)), fading_color,
                      clip);
      fading -= shown;
    }
    // The same step as in build_lines; if the two differed, the vertical alignment would no longer
    // match the drawn text.
    y += font.GetHeight() + font.GetLineSpacingOffset();
  }
}

}  // namespace talvo::kiln
