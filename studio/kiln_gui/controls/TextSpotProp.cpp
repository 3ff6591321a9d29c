/*
 * Binds a text spot to properties and to a text of the main skin, and reveals that text over time.
 * The setup step registers updaters that pass each property value on to the spot, so a changed
 * property reaches it without the owner's help. The text comes from the skin under the key. For
 * the appearance, restart_appearance hides the text and update_appearance, fed with the seconds
 * passed, turns them into a count of full letters and a fade factor for the next ones.
 */
#include "studio/kiln_gui/controls/TextSpotProp.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>

#include "framework/graphics/Font.h"
#include "studio/kiln/gui/Skin.h"
#include "studio/kiln/properties/ValueUpdaters.h"

namespace talvo::kiln {

namespace {

// For text access, which cannot go on without a skin; the font loader below returns an empty font
// in that case instead.
Skin& text_skin() {
  Skin* s = skin();
  if (!s) throw std::logic_error("TextSpotProp: no main skin for the text");
  return *s;
}

// -1 for a word outside the list.
int word_index(const std::string& word, const char* first, const char* second, const char* third) {
  // The position in the list is the number the spot's alignment setters take, so the order of the
  // words passed in matters.
  if (word == first) return 0;
  if (word == second) return 1;
  if (word == third) return 2;
  return -1;
}

}  // namespace

std::shared_ptr<Kiln::Font> UniversalFontLoader::load(const std::string& name) {
  Skin* s = skin();
  if (!s || name.empty()) return nullptr;
  // One name is remembered, so asking for A, B and A again searches three times. The second test
  // repeats the search for a name that gave nothing.
  if (name != cached_name_ || !cached_) {
    cached_name_ = name;
    cached_ = s->find_font(name);
    if (!cached_) {
      file_font_ = s->get_font(name, false);
      cached_ = file_font_;
    }
  }
  return cached_;
}

const char* RectHorAligmentPropertyValueSelecter::value(std::size_t index) {
  // In the order of the alignment numbers 0, 1, 2. Static, so the returned pointers stay valid.
  static const char* const words[] = {"left", "center", "right"};
  return index < 3 ? words[index] : nullptr;
}

const char* RectVerAligmentPropertyValueSelecter::value(std::size_t index) {
  static const char* const words[] = {"top", "center", "bottom"};
  return index < 3 ? words[index] : nullptr;
}

// The spot is created before the rectangle holder that takes its raw pointer, and is destroyed
// after it. The setup runs in the body, when all the members its updaters write to exist.
TextSpotProp::TextSpotProp(Control* control, const std::string& path,
                           std::shared_ptr<FontLoader> font_loader, const std::string& text_key,
                           const std::string& rect_manager_id, const std::string& text_manager_id)
    : spot_(std::make_shared<TextSpot>()),
      font_loader_(std::move(font_loader)),
      rect_holder_(spot_.get(), control, path, rect_manager_id),
      text_holder_(path, text_manager_id),
      text_key_(text_key) {
  setup();
}

TextSpotProp::TextSpotProp(Control* control, const std::string& path, const std::string& text_key,
                           const std::string& rect_manager_id, const std::string& text_manager_id)
    : TextSpotProp(control, path, nullptr, text_key, rect_manager_id, text_manager_id) {}

TextSpotProp::~TextSpotProp() = default;

void TextSpotProp::setup() {
  if (!font_loader_) font_loader_ = std::make_shared<UniversalFontLoader>();

  text_holder_.get_string(
      "font", "", properties::make_string_property_value_updater([this](const std::string& name) {
        // A name that gives no font leaves the spot with the one it has.
        if (std::shared_ptr<Kiln::Font> font = font_loader_->load(name))
          spot_->set_font(std::move(font));
      }));
  properties::get_color(text_holder_, "color", Kiln::Color(0, 0, 0, 255),
                        properties::make_color_property_value_updater(
                            [this](const Kiln::Color& color) { spot_->set_color(color); }));
  text_holder_.get_string(
      "align", "left",
      properties::make_string_property_value_updater([this](const std::string& word) {
        // An unknown word gives -1 and keeps the current alignment.
        const int align = word_index(word, "left", "center", "right");
        if (align >= 0) spot_->set_align(align);
      }));

  rect_holder_.get_string(
      "rect_alignment_hor", "left",
      properties::make_string_property_value_updater([this](const std::string& word) {
        const int align = word_index(word, "left", "center", "right");
        if (align >= 0) spot_->set_rect_alignment_hor(align);
      }));
  rect_holder_.get_string(
      "rect_alignment_ver", "top",
      properties::make_string_property_value_updater([this](const std::string& word) {
        const int align = word_index(word, "top", "center", "bottom");
        if (align >= 0) spot_->set_rect_alignment_ver(align);
      }));

  if (PropertyValueSelecterRegistry* registry = PropertyValueSelecterRegistry::instance()) {
    const std::string& id = rect_holder_.id();
    registry->set(id, "rect_alignment_hor",
                  std::make_shared<RectHorAligmentPropertyValueSelecter>());
    registry->set(id, "rect_alignment_ver",
                  std::make_shared<RectVerAligmentPropertyValueSelecter>());
    registry->set(id, "align", std::make_shared<RectHorAligmentPropertyValueSelecter>());
  }

  // Registered before the period, so that the restart caused by time_appear already finds the
  // letter count. A later change of the count passes the unchanged period on, just to restart with
  // the new count.
  text_holder_.get_int("chars_per_time", 0, make_int_value_updater([this](int chars) {
                         chars_per_time_ = chars;
                         set_time_appear(time_appear_);
                       }));
  text_holder_.get_float("time_appear", 0,
                         properties::make_float_property_value_updater(
                             [this](float seconds) { set_time_appear(seconds); }));

  reload_text();
}

// A negative period counts as none: revealing would never end.
void TextSpotProp::set_time_appear(float seconds) {
  time_appear_ = seconds;
  appearance_on_ = seconds > 0;
  if (appearance_on_) restart_appearance();
}

void TextSpotProp::reload_text() {
  if (text_key_.empty()) return;
  Skin& s = text_skin();
  // A key the skin doesn't know yet gets an empty text, so that the read below finds an entry.
  if (!s.has_path(text_key_)) s.write_text(text_key_, std::wstring());
  spot_->set_text(s.text(text_key_));
}

void TextSpotProp::set_text_key(const std::string& key) {
  if (key == text_key_) return;
  text_key_ = key;
  // The reload must come before the restart: set_text makes all letters visible, and the restart
  // then hides them.
  reload_text();
  if (appearance_on_) restart_appearance();
}

// Unlike set_text_key it reads the text again even for the same key and creates no missing entry.
// An empty key leaves the old text in the spot.
void TextSpotProp::assign_text_key(const std::string& key) {
  text_key_ = key;
  if (!key.empty()) spot_->set_text(text_skin().text(key));
}

void TextSpotProp::set_callback(std::function<void()> callback) {
  spot_->set_text_changed_callback(std::move(callback));
}

// The new count reaches fading_start_ only through restart_appearance; until then the group of
// fading letters keeps its size.
void TextSpotProp::set_appearance(int chars, float seconds) {
  time_appear_ = seconds;
  appearance_on_ = seconds > 0;
  chars_per_time_ = chars;
}

void TextSpotProp::restart_appearance() {
  if (!appearance_on_) return;
  elapsed_ = 0;
  fade_fraction_ = 0;
  shown_chars_ = 0;
  fading_start_ = chars_per_time_;
  // The first group is set to fade in from alpha 0, with no letter in full colour yet.
  spot_->set_fading_chars(chars_per_time_, 0);
  spot_->set_visible_chars(0);
}

void TextSpotProp::update_appearance(float seconds) {
  // Also keeps the divisions below valid, since the flag is set only for a period above 0.
  if (!appearance_on_) return;
  elapsed_ += seconds;
  if (time_appear_ < elapsed_) {
    // The whole periods passed, counted at once so that a tiny period
    // cannot stall the update; a time that ends exactly on a period's end
    // does not complete that period yet.
    double periods = std::floor(static_cast<double>(elapsed_) / time_appear_);
    // With a period of 0.5 and 1.0 elapsed, 2 periods become 1 and 0.5 stays, so the next group is
    // at fade 1 and looks complete.
    if (periods * time_appear_ >= elapsed_) periods -= 1;
    elapsed_ -= static_cast<float>(periods * time_appear_);
    // With a period of 0.5, 3 letters per period and 1.25 elapsed since the restart, 2 periods
    // give 6 letters, and the 0.25 left puts the next 3 at half alpha. The sum is kept in double
    // because it goes on growing after the text's end and could overflow an int.
    const double shown = static_cast<double>(shown_chars_) + periods * chars_per_time_;
    shown_chars_ = static_cast<int>(std::clamp(shown, double{INT_MIN}, double{INT_MAX}));
  }
  fade_fraction_ = elapsed_ / time_appear_;
  spot_->set_visible_chars(shown_chars_);
  spot_->set_fading_chars(fading_start_, fade_fraction_);
}

bool TextSpotProp::appearance_finished() const {
  // The length includes line breaks and blanks dropped by wrapping, which use up no letters in
  // drawing, so this can turn true after the last letter is in full colour. An empty text is
  // finished at once.
  return shown_chars_ >= static_cast<int>(spot_->text().size());
}

}  // namespace talvo::kiln
