#pragma once

// A control that shows a wrapped text through a text spot laid out in the
// control's own coordinates and sized with the control, optionally
// revealed letter by letter: every period chars_per_time more letters show
// fully while the next ones fade in. The owner advances the appearance
// with update_appearance; the control's own update does not.

#include <memory>
#include <string>

#include "framework/core/types/Color.h"
#include "studio/kiln_gui/controls/BasicStatic.h"

namespace Kiln {
class Font;
}

namespace talvo::kiln {

class TextSpot;

class StaticText : public BasicStatic {
 public:
  StaticText();
  explicit StaticText(Control* parent);
  // With a path, the size, text, font and colour come from the main skin.
  StaticText(Control* parent, const std::string& path);
  explicit StaticText(const std::string& path);
  ~StaticText() override;

  // Shows the whole text, or starts the appearance again while it is on.
  void set_text(const std::wstring& text);
  const std::wstring& text() const;
  void set_font(std::shared_ptr<Kiln::Font> font);
  void set_color(const Kiln::Color& color);
  // For alignment and the other spot settings.
  TextSpot& text_spot();
  // Wraps the text to the control's width, then takes the wrapped size.
  void fit_to_text();

  // A time of 0 switches the appearance off and leaves the letter counts;
  // any other starts it again. A negative time counts as switched off.
  void set_appearance(int chars_per_time, float time_appear);
  void update_appearance(float seconds);
  bool appearance_on() const;
  bool appearance_finished() const;
  void show_whole_text();

  void on_draw(Kiln::Graphics* g) override;
  // The spot takes the requested size.
  void correct_dimensions(math::Dimensions2<int>& dimensions) override;

 private:
  struct Impl;

  void load_from_skin(const std::string& path);
  void restart_appearance();

  std::unique_ptr<Impl> impl_;
};

}  // namespace talvo::kiln
