/*
 * Cuts separated lists into trimmed items and strips trailing numbers from names, working in place
 * on the caller's objects.
 */
#include "talvo/kiln/ListText.h"

#include <cctype>

#include "tv/Text.h"

namespace talvo::kiln {

void split_list(std::vector<std::string>& items, const std::string& text) {
  items.clear();
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t separator = text.find(';', position);
    std::string item = text.substr(
        position, separator == std::string::npos ? std::string::npos : separator - position);
    talvo::trim(item);
    items.push_back(std::move(item));
    if (separator == std::string::npos) break;
    // For "a; b; " the skipping below moves the position to the end of the text, so the loop stops
    // without adding an empty last item.
    position = separator + 1;
    while (position < text.size() && static_cast<unsigned char>(text[position]) <= 32) ++position;
  }
}

}  // namespace talvo::kiln

namespace talvo::kiln_game {

void strip_index_suffix(std::string& text) {
  std::size_t digits = text.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) --digits;
  if (digits == text.size() || digits == 0) return;
  // Runs after the test for a text of digits only, so "_7" passes that test and becomes empty.
  if (text[digits - 1] == '_') --digits;
  text.erase(digits);
}

}  // namespace talvo::kiln_game
