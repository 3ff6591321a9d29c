#pragma once

// Rich wide text: words in changing colours and fonts with small images
// between them, wrapped to a maximum width and aligned line by line. A
// number sign starts a tag:
//
//   #color (AARRGGBB)   #color 'default'   #font (name)   #image (name)
//
// One character of any kind follows the tag name, then the argument between
// an opening parenthesis or apostrophe and the first closing parenthesis or
// apostrophe; blanks inside it are dropped. Anything else is text. The text
// is cut into blocks, the blocks are placed on lines and the result is kept
// until a setting changes. Not a widget: the owner draws it at its position.

#include <list>
#include <memory>
#include <string>

#include "framework/core/types/Color.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Font;
class Graphics;
class Image;
}  // namespace Kiln

namespace talvo::kiln {

class TextMarkup {
 public:
  class FontLoader {
   public:
    virtual ~FontLoader() = default;
    // Empty when there is no font of the name.
    virtual std::shared_ptr<Kiln::Font> load(const std::string& name) = 0;
  };
  class ImageLoader {
   public:
    virtual ~ImageLoader() = default;
    // Empty when there is no image of the name.
    virtual std::shared_ptr<Kiln::Image> load(const std::string& name) = 0;
  };

  // A run of one font and colour, or an image. x is relative to the
  // position; y is a text block's baseline or an image block's top edge.
  struct Block {
    int x = 0;
    int y = 0;
    Kiln::Color color;
    std::shared_ptr<Kiln::Font> font;
    std::wstring text;
    std::shared_ptr<Kiln::Image> image;
    // Of the line that holds the block.
    int line_width = 0;
    int line_height = 0;
  };

  TextMarkup();
  virtual ~TextMarkup();
  TextMarkup(const TextMarkup&) = delete;
  TextMarkup& operator=(const TextMarkup&) = delete;

  // Backslash + n becomes a line break.
  void set_text(const std::wstring& text);
  void set_font(std::shared_ptr<Kiln::Font> font);
  void set_color(const Kiln::Color& color);
  // A negative width never wraps.
  void set_max_width(int width);
  // 0 left, 1 centre, 2 right.
  void set_lines_h_align(int align);
  // Extra space below each line break.
  void set_line_offset(int offset);
  void set_font_loader(std::shared_ptr<FontLoader> loader);
  void set_image_loader(std::shared_ptr<ImageLoader> loader);
  // Keeps the layout.
  void set_position(const math::Point2<int>& position);

  const std::wstring& text() const;
  const std::shared_ptr<Kiln::Font>& font() const;
  const Kiln::Color& color() const;
  int max_width() const;
  int lines_h_align() const;
  int line_offset() const;
  const std::shared_ptr<FontLoader>& font_loader() const;
  const std::shared_ptr<ImageLoader>& image_loader() const;
  const math::Point2<int>& position() const;

  // Drops the layout.
  void invalidate();
  // The size of the laid-out text, laying it out when needed.
  math::Dimensions2<int> dimensions();
  // Lays the text out when needed and draws it at the position.
  void draw(Kiln::Graphics* g);
  // The laid-out blocks, laying the text out when needed.
  const std::list<Block>& blocks();

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace talvo::kiln
