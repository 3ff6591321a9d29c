#pragma once

// Small pieces the game layers share: the progress of loading renderables,
// the font loader of marked-up text over the game resources, clock parts of
// a time, and the "_<digits>" index suffixes of repeated node names.

#include <memory>
#include <string>

#include "studio/kiln/ListText.h"

namespace Kiln {
class Font;
}

namespace talvo::kiln_game {

// The progress of a loading renderable; the loading screens' progress
// renderables (game/gui/menus) derive from it and from the scene layers'
// BaseRenderable (game/logic/RenderLayers.h), which draws them.
class BaseProgressRenderable {
 public:
  virtual ~BaseProgressRenderable() = default;
  // Held to 0..1.
  void set_progress(float p);
  float progress() const { return progress_; }

 private:
  float progress_ = 0;
};

// What marked-up text asks of a font source: the font of a name.
class MarkupFontLoader {
 public:
  virtual ~MarkupFontLoader() = default;
  virtual std::shared_ptr<Kiln::Font> load(const std::string& font_name) = 0;
};

// The fonts of the game resources, as the loader sees them.
class GameFontSource {
 public:
  virtual ~GameFontSource() = default;
  // Empty when no font has the name.
  virtual std::shared_ptr<Kiln::Font> font(const std::string& name) = 0;
};

// Fonts from the game resources while they exist; empty once they are gone.
class TextMarkupGameResourcesFontLoader : public MarkupFontLoader {
 public:
  explicit TextMarkupGameResourcesFontLoader(std::weak_ptr<GameFontSource> resources);
  std::shared_ptr<Kiln::Font> load(const std::string& font_name) override;

 private:
  std::weak_ptr<GameFontSource> resources_;
};

struct ClockTime {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int milliseconds = 0;

  friend bool operator==(const ClockTime&, const ClockTime&) = default;
};

// Hours, minutes, seconds and milliseconds of seconds (0 and above; a
// negative or not-a-number time counts as 0).
ClockTime split_time(float seconds);

// The number after the last non-digit of a name ("a_12" and "a12" give 12);
// false for a name without trailing digits or made only of digits.
// Digits are those of the "C" locale; too large a number saturates.
bool parse_index_suffix(const std::string& name, int& index);
// Cuts the trailing digits and, when it comes before them, the "_" (then
// the separator); a name without trailing digits, or only digits, stays.
void split_index_suffix(std::string& name, std::string& separator);
// strip_index_suffix is the list texts' one (studio/kiln/ListText.h).

}  // namespace talvo::kiln_game
