/*
 * Turns property text into integers, pairs, colours and rows of strings, and writes pairs and
 * colours back as text. read_int moves a position past each number it accepts and parse_ints steps
 * over the separators between; the pair and colour readers then only check the count. The array
 * form is read in two stages: parse_brace_lists finds the outer blocks by counting depth, and
 * parse_brace_list cuts each block into items.
 */
#include "studio/kiln/properties/ValueText.h"

#include <charconv>
#include <cstddef>

namespace talvo::kiln {

namespace {

bool is_text_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void skip_blanks(const std::string& text, std::size_t& at) {
  while (at < text.size() && is_text_blank(text[at])) ++at;
}

// A signed decimal int after blanks; false (at unchanged) when there is
// none or it is out of range.
bool read_int(const std::string& text, std::size_t& at, int& value) {
  std::size_t i = at;
  skip_blanks(text, i);
  bool negative = false;
  // Only a minus is kept, since from_chars does not accept a leading plus. No blanks are skipped
  // after the sign, so "- 5" is not a number.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == digits) return false;
  // Parsed with its sign so that the smallest int is in range.
  std::string number = negative ? "-" : "";
  number.append(text, digits, i - digits);
  int parsed = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), parsed);
  if (result.ec != std::errc()) return false;
  value = parsed;
  at = i;
  return true;
}

}  // namespace

void parse_ints(const std::string& text, std::vector<int>& out) {
  out.clear();
  std::size_t at = 0;
  int value = 0;
  while (read_int(text, at, value)) {
    out.push_back(value);
    skip_blanks(text, at);
    if (at >= text.size()) break;
    // Whatever stands here is skipped unchecked. "10; 20" stops on ';', steps over it and reads
    // 20; in "1;;2" the second ';' is no number, so the list ends at 1.
    ++at;  // the separator
  }
}

std::vector<int> parse_ints(const std::string& text) {
  std::vector<int> out;
  parse_ints(text, out);
  return out;
}

bool parse_int_pair(const std::string& text, math::Point2<int>& out) {
  const std::vector<int> numbers = parse_ints(text);
  if (numbers.size() < 2) return false;
  out = {numbers[0], numbers[1]};
  return true;
}

bool parse_int_pair(const std::string& text, math::Dimensions2<int>& out) {
  const std::vector<int> numbers = parse_ints(text);
  if (numbers.size() < 2) return false;
  out = {numbers[0], numbers[1]};
  return true;
}

bool parse_int_pair(const std::string& text, math::Vector2<int>& out) {
  const std::vector<int> numbers = parse_ints(text);
  if (numbers.size() < 2) return false;
  out = {numbers[0], numbers[1]};
  return true;
}

bool parse_color(const std::string& text, Kiln::Color& out) {
  const std::vector<int> numbers = parse_ints(text);
  if (numbers.size() < 3) return false;
  // Components go in as read, without the cut to eight bits that the updaters' colour conversion
  // makes.
  out = Kiln::Color(numbers[0], numbers[1], numbers[2], numbers.size() > 3 ? numbers[3] : 255);
  return true;
}

std::string int_pair_text(const math::Point2<int>& value) {
  return std::to_string(value.x) + "; " + std::to_string(value.y);
}

std::string int_pair_text(const math::Dimensions2<int>& value) {
  return std::to_string(value.width) + "; " + std::to_string(value.height);
}

std::string int_pair_text(const math::Vector2<int>& value) {
  return std::to_string(value.x) + "; " + std::to_string(value.y);
}

std::string color_text(const Kiln::Color& value) {
  return std::to_string(value.mRed) + "; " + std::to_string(value.mGreen) + "; " +
         std::to_string(value.mBlue) + "; " + std::to_string(value.mAlpha);
}

}  // namespace talvo::kiln

namespace talvo::properties {

bool parse_brace_lists(const std::string& text, std::vector<std::vector<std::string>>& rows) {
  rows.clear();
  std::size_t depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      // In "{{one}{two}}" start becomes 1 and the block closes at 11, so the inside is
      // "{one}{two}". Testing depth before lowering it keeps a stray '}' from wrapping the
      // unsigned count.
      if (depth++ == 0) start = i + 1;
    } else if (text[i] == '}' && depth > 0 && --depth == 0) {
      // Added before the items are read, so "{}" still gives a row, an empty one; a block left
      // open gives none.
      rows.emplace_back();
      parse_brace_list(text.substr(start, i - start), rows.back());
    }
  }
  return true;
}

bool parse_brace_list(const std::string& text, std::vector<std::string>& items) {
  items.clear();
  std::size_t start = 0;
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      start = i + 1;
      open = true;
    } else if (text[i] == '}') {
      // For "{a{b}}" the inner '}' gives "b"; the outer one finds no open brace and gives "{a{b}",
      // taken from the start.
      items.push_back(text.substr(open ? start : 0, i - (open ? start : 0)));
      open = false;
    }
  }
  return true;
}

}  // namespace talvo::properties
