#pragma once

// A text spot whose look lives in the property files: position and size,
// font, colour, alignments and the letter-by-letter appearance are
// properties of one path, and the text is the main skin's language text
// under a key. Owners draw and update its spot and switch the key.

#include <functional>
#include <memory>
#include <string>

#include "studio/kiln/properties/KilnPropertyHolder.h"
#include "studio/kiln/properties/ValueSelecters.h"
#include "studio/kiln_gui/controls/FontLoader.h"
#include "studio/kiln_gui/controls/PropertySpotHolder.h"
#include "studio/kiln_gui/controls/TextSpot.h"

namespace talvo::kiln {

class Control;

// Fonts of the main skin: a font resource of the name, else a font file of
// the name. A name that resolved is answered from the cache until another
// is asked for; an empty result is asked for again.
class UniversalFontLoader : public FontLoader {
 public:
  // Empty without a main skin or for an empty name.
  std::shared_ptr<Kiln::Font> load(const std::string& name) override;

 private:
  std::shared_ptr<Kiln::Font> file_font_;
  std::shared_ptr<Kiln::Font> cached_;
  std::string cached_name_;
};

// "left", "center", "right" for the property editor.
class RectHorAligmentPropertyValueSelecter : public properties::StringListPropertyValueSelecter {
 public:
  bool multi_value() override { return false; }
  bool second_option() override { return false; }
  bool third_option() override { return false; }
  std::size_t count() override { return 3; }
  // Null past the list.
  const char* value(std::size_t index) override;
};

// "top", "center", "bottom" for the property editor.
class RectVerAligmentPropertyValueSelecter : public properties::StringListPropertyValueSelecter {
 public:
  bool multi_value() override { return false; }
  bool second_option() override { return false; }
  bool third_option() override { return false; }
  std::size_t count() override { return 3; }
  // Null past the list.
  const char* value(std::size_t index) override;
};

class TextSpotProp {
 public:
  // The control owns the spot's rectangle in the editor. Reads every
  // property at once; a text key needs the main skin (std::logic_error
  // without one).
  TextSpotProp(Control* control, const std::string& path, std::shared_ptr<FontLoader> font_loader,
               const std::string& text_key, const std::string& rect_manager_id,
               const std::string& text_manager_id);
  TextSpotProp(Control* control, const std::string& path, const std::string& text_key,
               const std::string& rect_manager_id, const std::string& text_manager_id);
  ~TextSpotProp();
  TextSpotProp(const TextSpotProp&) = delete;
  TextSpotProp& operator=(const TextSpotProp&) = delete;

  const std::shared_ptr<TextSpot>& spot() const { return spot_; }
  const std::string& text_key() const { return text_key_; }
  PropertySpotHolder& property_holder() { return rect_holder_; }
  KilnPropertyHolder& text_property_holder() { return text_holder_; }
  const std::shared_ptr<FontLoader>& font_loader() const { return font_loader_; }

  // A new key reloads the text and restarts the appearance.
  void set_text_key(const std::string& key);
  // Stores the key and shows its text; nothing else.
  void assign_text_key(const std::string& key);
  void set_callback(std::function<void()> callback);
  // Nothing restarts.
  void set_appearance(int chars, float seconds);
  int chars_per_time() const { return chars_per_time_; }
  float time_appear() const { return time_appear_; }
  int shown_chars() const { return shown_chars_; }
  bool appearance_on() const { return appearance_on_; }

  // Hides the text; updates then reveal chars_per_time letters every
  // time_appear seconds, the next ones fading in.
  void restart_appearance();
  void update_appearance(float seconds);
  bool appearance_finished() const;

 private:
  void setup();
  void reload_text();
  void set_time_appear(float seconds);

  std::shared_ptr<TextSpot> spot_;
  std::shared_ptr<FontLoader> font_loader_;
  PropertySpotHolder rect_holder_;
  KilnPropertyHolder text_holder_;
  std::string text_key_;
  int chars_per_time_ = 0;
  float time_appear_ = 0;
  bool appearance_on_ = false;
  int shown_chars_ = 0;
  int fading_start_ = 0;
  float fade_fraction_ = 0;
  float elapsed_ = 0;
};

}  // namespace talvo::kiln
