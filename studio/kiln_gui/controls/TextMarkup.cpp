#include "studio/kiln_gui/controls/TextMarkup.h"

#include <algorithm>
#include <cstdint>
#include <locale>
#include <sstream>
#include <vector>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "studio/a3d/ImageDrawing.h"
#include "studio/kiln/Paths.h"
#include "talvo/Profiler.h"

namespace talvo::kiln {

namespace {

using Blocks = std::list<TextMarkup::Block>;

void replace_all(std::wstring& text, const std::wstring& what, const std::wstring& with) {
  for (auto at = text.find(what); at != std::wstring::npos; at = text.find(what))
    text.replace(at, what.size(), with);
}

// AARRGGBB read as the wide stream reads a hexadecimal unsigned number
// without skipping white space; 0 when nothing can be read or it does not
// fit in 32 bits.
Kiln::Color parse_color(const std::wstring& argument) {
  std::wistringstream stream(argument);
  stream.imbue(std::locale::classic());
  stream.flags(std::ios_base::hex);
  std::uint32_t value = 0;
  stream >> value;
  if (stream.fail()) value = 0;
  return Kiln::Color(value);
}

int text_width(const TextMarkup::Block& block) {
  if (block.image) return block.image->GetWidth();
  if (block.font) return block.font->StringWidth(block.text);
  return 0;
}

}  // namespace

class TextMarkup::Impl {
 public:
  std::shared_ptr<Kiln::Font> font;
  Kiln::Color color{255, 255, 255, 255};
  math::Point2<int> position{0, 0};
  int width = 0;
  int height = 0;
  int max_width = -1;
  int lines_h_align = 0;
  int line_offset = 0;
  std::wstring text;
  std::shared_ptr<FontLoader> font_loader;
  std::shared_ptr<ImageLoader> image_loader;
  Blocks blocks;

  void prepare_blocks();

 private:
  void cut_blocks();
  void place_blocks();
  bool exceeds(std::int64_t extent) const;
  int finish_line(std::vector<Block*>& line, int top);
};

// Widths are compared as unsigned numbers, so a negative maximum never
// wraps.
bool TextMarkup::Impl::exceeds(std::int64_t extent) const {
  return static_cast<std::uint32_t>(extent) > static_cast<std::uint32_t>(max_width);
}

void TextMarkup::Impl::prepare_blocks() {
  if (!blocks.empty()) return;
  ProfileBlock profile("TextMarkup::Impl::prepare_blocks()");
  cut_blocks();
  place_blocks();
}

// First pass: runs of one font and colour, single blanks and line breaks,
// and images.
void TextMarkup::Impl::cut_blocks() {
  Kiln::Color current_color = color;
  std::shared_ptr<Kiln::Font> current_font = font;
  const std::wstring& r = text;
  std::size_t start = 0;
  auto add_text = [&](std::size_t from, std::size_t to) {
    if (to <= from) return;
    Block block;
    block.color = current_color;
    block.font = current_font;
    block.text = r.substr(from, to - from);
    blocks.push_back(std::move(block));
  };
  static const wchar_t* const names[] = {L"color", L"font", L"image"};

  std::size_t i = start;
  while (i < r.size()) {
    const wchar_t ch = r[i];
    if (ch == L'\n' || ch == L' ') {
      add_text(start, i);
      add_text(i, i + 1);
      start = i = i + 1;
      continue;
    }
    if (ch != L'#') {
      ++i;
      continue;
    }
    int tag = -1;
    std::wstring argument;
    std::size_t close = std::wstring::npos;
    for (int n = 0; n < 3 && tag < 0; ++n) {
      const std::wstring name = names[n];
      if (r.compare(i + 1, name.size(), name) != 0) continue;
      // The name, one skipped character, then the opening delimiter.
      const std::size_t open = i + 1 + name.size() + 1;
      if (open >= r.size() || (r[open] != L'(' && r[open] != L'\'')) break;
      close = r.find_first_of(L")'", open + 1);
      if (close == std::wstring::npos) break;
      argument = r.substr(open + 1, close - open - 1);
      argument.erase(std::remove(argument.begin(), argument.end(), L' '), argument.end());
      tag = n;
    }
    if (tag < 0) {
      ++i;
      continue;
    }
    add_text(start, i);
    start = i = close + 1;
    const bool default_value = argument.empty() || argument == L"default";
    if (tag == 0) {
      current_color = default_value ? color : parse_color(argument);
    } else if (tag == 1) {
      if (default_value)
        current_font = font;
      else
        current_font = font_loader ? font_loader->load(to_narrow_string(argument)) : nullptr;
    } else {
      std::shared_ptr<Kiln::Image> image =
          image_loader ? image_loader->load(to_narrow_string(argument)) : nullptr;
      if (image) {
        Block block;
        block.image = std::move(image);
        blocks.push_back(std::move(block));
      }
    }
  }
  add_text(start, r.size());
}

// Places the line's blocks on its bottom edge and returns its height.
int TextMarkup::Impl::finish_line(std::vector<Block*>& line, int top) {
  int line_width = 0;
  if (!line.empty()) {
    const Block& last = *line.back();
    line_width = last.x + text_width(last) - line.front()->x;
  }
  int line_height = 0;
  for (const Block* block : line) {
    if (block->image)
      line_height = std::max(line_height, block->image->GetHeight());
    else if (block->font)
      line_height = std::max(line_height, block->font->GetHeight());
  }
  for (Block* block : line) {
    if (block->image)
      block->y = top + line_height - block->image->GetHeight();
    else if (block->font)
      block->y = top + line_height - block->font->GetHeight() + block->font->GetAscent();
    block->line_width = line_width;
    block->line_height = line_height;
  }
  if (!line.empty() && line_width > width) width = line_width;
  return line_height;
}

// Second pass: lines, wrapping words at blanks and splitting a word that is
// wider than a line.
void TextMarkup::Impl::place_blocks() {
  width = 0;
  height = 0;
  int line_x = 0;
  int next_x = 0;
  int word_width = 0;
  int y = 0;
  std::vector<Block*> line;
  std::size_t word = 0;  // the last blocks of the line that form the word

  auto end_line = [&] {
    y += finish_line(line, y) + line_offset;
    line_x = next_x = word_width = 0;
    line.clear();
    word = 0;
  };

  for (auto it = blocks.begin(); it != blocks.end();) {
    Block& b = *it;
    if (!b.image && b.text == L"\n") {
      const int h = !line.empty() ? finish_line(line, y) : (b.font ? b.font->GetHeight() : 0);
      y += h + line_offset;
      line_x = next_x = word_width = 0;
      line.clear();
      word = 0;
      it = blocks.erase(it);
      continue;
    }
    if (b.image) {
      const int iw = b.image->GetWidth();
      if (line_x != 0 && exceeds(std::int64_t{line_x} + iw)) {
        end_line();
        b.x = 0;
        next_x = line_x = iw;
      } else {
        line_x += iw;
        b.x = next_x;
        next_x += iw;
      }
      b.y = 0;
      line.push_back(&b);
      ++word;
      word_width += iw;
      ++it;
      continue;
    }
    if (!b.font) {
      // No width, but a place, so that a line or a moved word that starts
      // or ends with it is measured from where it stands.
      b.x = next_x;
      b.y = 0;
      line.push_back(&b);
      ++word;
      ++it;
      continue;
    }

    const int w = b.font->StringWidth(b.text);
    const bool blank = b.text == L" ";
    line_x += w;
    if (!exceeds(line_x)) {
      b.x = next_x;
      b.y = 0;
      next_x += b.font->StringWidth(L" " + b.text) - b.font->StringWidth(L" ");
      if (blank) {
        word = 0;
        word_width = 0;
        it = blocks.erase(it);
      } else {
        line.push_back(&b);
        ++word;
        word_width += w;
        ++it;
      }
      continue;
    }
    if (blank) {
      end_line();
      it = blocks.erase(it);
      continue;
    }

    // The word moves to a new line.
    std::vector<Block*> moved(line.end() - static_cast<std::ptrdiff_t>(word), line.end());
    line.resize(line.size() - word);
    y += finish_line(line, y) + line_offset;
    line = moved;
    if (!line.empty()) {
      const int shift = line.front()->x;
      for (Block* block : line) block->x -= shift;
    }
    const int old_word_width = word_width;
    line_x = next_x = old_word_width;
    word_width = 0;
    word = 0;
    if (!exceeds(std::int64_t{old_word_width} + w)) continue;  // again, on the new line

    std::size_t split = b.text.size();
    int accumulated = 0;
    for (std::size_t k = 0; k < b.text.size(); ++k) {
      const int cw = b.font->StringWidth(std::wstring(1, b.text[k]));
      if (exceeds(std::int64_t{accumulated} + cw + old_word_width)) {
        split = k;
        break;
      }
      accumulated += cw;
    }
    if (split == b.text.size()) {
      if (old_word_width != 0) continue;  // again, now on an empty line
      // Every character fits alone but the run does not (kerning that
      // widens pairs): the run takes the empty line whole, so that the
      // layout always ends.
      b.x = next_x;
      b.y = 0;
      line_x = next_x = w;
      line.push_back(&b);
      ++word;
      word_width = w;
      ++it;
      continue;
    }
    if (split == 0 && old_word_width == 0) split = 1;
    if (split == b.text.size()) {
      // A single character wider than the line: it takes the line alone,
      // leaving no empty remainder to open another line.
      b.x = next_x;
      b.y = 0;
      line.push_back(&b);
      end_line();
      ++it;
      continue;
    }
    Block head = b;
    head.text = b.text.substr(0, split);
    head.x = next_x;
    head.y = 0;
    b.text.erase(0, split);
    line.push_back(&*blocks.insert(it, std::move(head)));
    end_line();
  }
  height = y + finish_line(line, y);

  if (lines_h_align == 1 || lines_h_align == 2) {
    for (Block& block : blocks)
      block.x += lines_h_align == 1 ? (width - block.line_width) / 2 : width - block.line_width;
  }
}

TextMarkup::TextMarkup() : impl_(std::make_unique<Impl>()) {}
TextMarkup::~TextMarkup() = default;

void TextMarkup::set_text(const std::wstring& text) {
  impl_->text = text;
  replace_all(impl_->text, L"\\n", L"\n");
  invalidate();
}

void TextMarkup::set_font(std::shared_ptr<Kiln::Font> font) {
  impl_->font = std::move(font);
  invalidate();
}

void TextMarkup::set_color(const Kiln::Color& color) {
  impl_->color = color;
  invalidate();
}

void TextMarkup::set_max_width(int width) {
  impl_->max_width = width;
  invalidate();
}

void TextMarkup::set_lines_h_align(int align) {
  impl_->lines_h_align = align;
  invalidate();
}

void TextMarkup::set_line_offset(int offset) {
  impl_->line_offset = offset;
  invalidate();
}

void TextMarkup::set_font_loader(std::shared_ptr<FontLoader> loader) {
  impl_->font_loader = std::move(loader);
  invalidate();
}

void TextMarkup::set_image_loader(std::shared_ptr<ImageLoader> loader) {
  impl_->image_loader = std::move(loader);
  invalidate();
}

void TextMarkup::set_position(const math::Point2<int>& position) { impl_->position = position; }

const std::wstring& TextMarkup::text() const { return impl_->text; }
const std::shared_ptr<Kiln::Font>& TextMarkup::font() const { return impl_->font; }
const Kiln::Color& TextMarkup::color() const { return impl_->color; }
int TextMarkup::max_width() const { return impl_->max_width; }
int TextMarkup::lines_h_align() const { return impl_->lines_h_align; }
int TextMarkup::line_offset() const { return impl_->line_offset; }
const std::shared_ptr<TextMarkup::FontLoader>& TextMarkup::font_loader() const {
  return impl_->font_loader;
}
const std::shared_ptr<TextMarkup::ImageLoader>& TextMarkup::image_loader() const {
  return impl_->image_loader;
}
const math::Point2<int>& TextMarkup::position() const { return impl_->position; }

void TextMarkup::invalidate() { impl_->blocks.clear(); }

math::Dimensions2<int> TextMarkup::dimensions() {
  impl_->prepare_blocks();
  return {impl_->width, impl_->height};
}

const std::list<TextMarkup::Block>& TextMarkup::blocks() {
  impl_->prepare_blocks();
  return impl_->blocks;
}

void TextMarkup::draw(Kiln::Graphics* g) {
  impl_->prepare_blocks();
  const math::Point2<int> at = impl_->position;
  for (const Block& block : impl_->blocks) {
    if (block.image) {
      draw_image(block.image.get(), g, at.x + block.x, at.y + block.y);
    } else if (block.font && g) {
      block.font->DrawString(*g, at.x + block.x, at.y + block.y, block.text, block.color,
                             Kiln::IntRect());
    }
  }
}

}  // namespace talvo::kiln
