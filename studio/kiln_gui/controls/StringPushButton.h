#pragma once

// A push button that draws a text label, rendered once per state into
// pictures of its own with a font and colour per state; the pressed label
// is the hovered one (or the label in the pressed font) shrunk about its
// centre by a scale. The button takes the label's size.

#include <memory>
#include <string>

#include "framework/core/types/Color.h"
#include "studio/kiln_gui/controls/BasicButton.h"

namespace Kiln {
class Font;
class MemoryImage;
}  // namespace Kiln

namespace talvo::kiln {

class StringPushButton : public BasicButton {
 public:
  // Without a path: no font and no pictures (size 0 x 0) until a font is
  // set.
  explicit StringPushButton(Control* parent);
  // The fonts, colours, scale and label below the path in the main skin;
  // throws the skin's missing-font error when path + "/font" names no
  // font, and std::logic_error without a main skin.
  StringPushButton(Control* parent, const std::string& path);
  // Placed at the path's "position"; the look from the style path and the
  // label from path + "/@label".
  StringPushButton(Control* parent, const std::string& path, const std::string& style_path);
  // The same with the label from label_path + "/@label".
  StringPushButton(Control* parent, const std::string& path, const std::string& style_path,
                   const std::string& label_path);
  ~StringPushButton() override;

  // Each setter renders the label pictures again.
  void set_font(std::shared_ptr<Kiln::Font> font);
  void set_active_font(std::shared_ptr<Kiln::Font> font);
  void set_selected_font(std::shared_ptr<Kiln::Font> font);
  void set_disabled_font(std::shared_ptr<Kiln::Font> font);
  void set_normal_color(const Kiln::Color& color);
  void set_active_color(const Kiln::Color& color);
  void set_selected_color(const Kiln::Color& color);
  void set_disabled_color(const Kiln::Color& color);
  void set_on_select_scale(float scale);
  void set_label(const std::wstring& label);
  const std::wstring& label() const;
  float on_select_scale() const;

  // The rendered pictures; null before the first rendering.
  Kiln::MemoryImage* normal_image() const;
  Kiln::MemoryImage* active_image() const;
  Kiln::MemoryImage* selected_image() const;
  Kiln::MemoryImage* disabled_image() const;
  Kiln::MemoryImage* current_image() const;

  bool editable() override;
  // The disabled picture while disabled, else the current one, unscaled.
  void on_draw(Kiln::Graphics* g) override;
  void on_selected() override;
  void on_deselected() override;
  void on_activated() override;
  void on_deactivated() override;

 private:
  struct Label;

  void read_look(const std::string& path, bool through_setters);
  void render();
  void show(Kiln::MemoryImage* image);

  std::unique_ptr<Label> label_;
};

}  // namespace talvo::kiln
