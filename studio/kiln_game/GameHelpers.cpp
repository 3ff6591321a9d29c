/*
 * Clamps progress values, looks fonts up through a weak pointer, splits a time into clock parts
 * and handles trailing digits in names. Both suffix functions rely on the same search for the
 * first trailing digit, so they agree on which names carry an index.
 */
#include "studio/kiln_game/GameHelpers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace talvo::kiln_game {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The start of the trailing digits; npos without any, or when the name is
// only digits.
std::size_t suffix_start(const std::string& name) {
  std::size_t i = name.size();
  while (i > 0 && digit(name[i - 1])) --i;
  // "a_12" gives 2 and "a12" gives 1; "a" and "12" give npos. A found start is therefore at least
  // 1.
  if (i == name.size() || i == 0) return std::string::npos;
  return i;
}

}  // namespace

void BaseProgressRenderable::set_progress(float p) { progress_ = p > 0 ? (p < 1 ? p : 1) : 0; }

TextMarkupGameResourcesFontLoader::TextMarkupGameResourcesFontLoader(
    std::weak_ptr<GameFontSource> resources)
    : resources_(std::move(resources)) {}

std::shared_ptr<Kiln::Font> TextMarkupGameResourcesFontLoader::load(const std::string& font_name) {
  const std::shared_ptr<GameFontSource> resources = resources_.lock();
  return resources ? resources->font(font_name) : nullptr;
}

// For example, 3661.5 gives 1 hour, 1 minute, 1 second and 500 milliseconds. The upper cap keeps
// the hours within an int.
ClockTime split_time(float seconds) {
  // Whole seconds count exactly in double; negative times are no clock.
  const double t = seconds > 0 ? std::min<double>(seconds, 2147483.0 * 3600) : 0;
  ClockTime c;
  c.hours = static_cast<int>(t / 3600);
  c.minutes = static_cast<int>((t - c.hours * 3600.0) / 60);
  c.seconds = static_cast<int>(t - (c.hours * 3600.0 + c.minutes * 60.0));
  const double whole = c.hours * 3600.0 + c.minutes * 60.0 + c.seconds;
  c.milliseconds = static_cast<int>(std::floor(t * 1000 + 0.5) - whole * 1000);
  return c;
}

bool parse_index_suffix(const std::string& name, int& index) {
  const std::size_t start = suffix_start(name);
  if (start == std::string::npos) return false;
  const char* first = name.data() + start;
  const char* last = name.data() + name.size();
  const auto [end, error] = std::from_chars(first, last, index);
  // from_chars leaves index untouched when the number does not fit, so the maximum is set by hand.
  if (error == std::errc::result_out_of_range) index = std::numeric_limits<int>::max();
  return true;
}

void split_index_suffix(std::string& name, std::string& separator) {
  const std::size_t start = suffix_start(name);
  if (start == std::string::npos) return;
  // "a_12" becomes "a" with separator "_", and "a12" becomes "a" with an empty one. Without a
  // suffix, the separator keeps the caller's value.
  if (name[start - 1] == '_') {
    name.erase(start - 1);
    separator = "_";
  } else {
    name.erase(start);
    separator.clear();
  }
}

}  // namespace talvo::kiln_game
