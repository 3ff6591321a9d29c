#pragma once

// Text forms of pairs and colours in property files: decimal integers
// joined by "; " when written, any one non-blank character between them
// when read.

#include <string>
#include <vector>

#include "framework/core/types/Color.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"
#include "talvo/math/Vector2.h"

namespace talvo::kiln {

// Reads a number, a separator, a number and so on, until a number or a
// separator cannot be read; keeps what was read. A number is a decimal int
// with an optional sign after blanks; a separator is one non-blank
// character after blanks. "10 20" gives 10 and 0: the 2 is the separator.
// A number outside the int range ends the list.
std::vector<int> parse_ints(const std::string& text);
// The same into a list that is emptied first.
void parse_ints(const std::string& text, std::vector<int>& out);

// False, with the output untouched, for fewer than two numbers; further
// numbers are ignored.
bool parse_int_pair(const std::string& text, math::Point2<int>& out);
bool parse_int_pair(const std::string& text, math::Dimensions2<int>& out);
bool parse_int_pair(const std::string& text, math::Vector2<int>& out);
// False, with the output untouched, for fewer than three numbers; the
// fourth is the alpha, 255 when absent.
bool parse_color(const std::string& text, Kiln::Color& out);

// "x; y", "width; height".
std::string int_pair_text(const math::Point2<int>& value);
std::string int_pair_text(const math::Dimensions2<int>& value);
std::string int_pair_text(const math::Vector2<int>& value);
// "red; green; blue; alpha".
std::string color_text(const Kiln::Color& value);

}  // namespace talvo::kiln

namespace talvo::properties {

// The array form: top-level blocks in braces, each holding items in braces,
// "{{one}{two}}{{three}}" for the rows (one, two) and (three). Characters
// outside blocks are ignored. Always true.
bool parse_brace_lists(const std::string& text, std::vector<std::vector<std::string>>& rows);
// The items of one block's inside: the text between the last opening brace
// and each closing brace (from the block's start when no brace is open).
// Always true.
bool parse_brace_list(const std::string& text, std::vector<std::string>& items);

}  // namespace talvo::properties
