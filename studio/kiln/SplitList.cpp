/*
 * Cuts the text at each semicolon in one pass from left to right and trims every piece.
 */
#include "studio/kiln/SplitList.h"

#include "talvo/Text.h"

namespace talvo::kiln {

void split_list(std::vector<std::string>& out, const std::string& text) {
  out.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(';', start);
    if (end == std::string::npos) break;
    std::string piece = text.substr(start, end - start);
    trim(piece);
    out.push_back(std::move(piece));
    start = end + 1;
    while (start < text.size() && static_cast<unsigned char>(text[start]) <= 32) ++start;
  }
  // For "a;" start already equals the text size here, so no empty last piece is added.
  if (start < text.size()) {
    std::string piece = text.substr(start);
    trim(piece);
    out.push_back(std::move(piece));
  }
}

}  // namespace talvo::kiln
