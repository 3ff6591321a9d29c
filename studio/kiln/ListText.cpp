/*
 * Cuts the trailing number off a name in place, scanning back from its end; "_5" is cut to
 * nothing.
 */
#include "studio/kiln/ListText.h"

#include <cctype>

namespace talvo::kiln_game {

void strip_index_suffix(std::string& text) {
  std::size_t digits = text.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) --digits;
  if (digits == text.size() || digits == 0) return;
  if (text[digits - 1] == '_') --digits;
  text.erase(digits);
}

}  // namespace talvo::kiln_game
