#pragma once

// A control that shows a marked-up text inside its rectangle and places the
// laid-out text left, centred or right and top, centred or bottom. The
// placement is recomputed by the setters of text, font and alignment and by
// update_layout; resizing the control alone does not move the text.

#include <memory>
#include <string>

#include "studio/kiln_gui/controls/BasicStatic.h"
#include "studio/kiln_gui/controls/TextMarkup.h"

namespace talvo::kiln {

class StaticTextMarkup : public BasicStatic {
 public:
  StaticTextMarkup();
  explicit StaticTextMarkup(Control* parent);
  // A non-empty path takes the control's size from the main skin (throws
  // std::logic_error without one).
  StaticTextMarkup(Control* parent, const std::string& path,
                   std::shared_ptr<TextMarkup::FontLoader> font_loader,
                   std::shared_ptr<TextMarkup::ImageLoader> image_loader,
                   const std::string& manager_id);
  StaticTextMarkup(const std::string& path, std::shared_ptr<TextMarkup::FontLoader> font_loader,
                   std::shared_ptr<TextMarkup::ImageLoader> image_loader,
                   const std::string& manager_id);
  ~StaticTextMarkup() override;

  void set_text(const std::wstring& text);
  void set_font(std::shared_ptr<Kiln::Font> font);
  // Keeps the layout and the placement.
  void set_color(const Kiln::Color& color);
  // 0 left, 1 centre, 2 right; 0 top, 1 centre, 2 bottom.
  void set_rect_alignment_hor(int alignment);
  void set_rect_alignment_ver(int alignment);
  int rect_alignment_hor() const;
  int rect_alignment_ver() const;
  const std::wstring& text() const;
  // For the maximum width, line alignment, line offset and loaders; call
  // update_layout after changing them when the placement must follow.
  TextMarkup& markup();
  // The control takes the laid-out text's size.
  void fit_to_text();
  // Places the text in the control by the two alignments.
  void update_layout();

  void on_draw(Kiln::Graphics* g) override;
  bool editable() override;

 private:
  class Impl;
  void load_from_skin(const std::string& path);

  std::unique_ptr<Impl> impl_;
};

}  // namespace talvo::kiln
