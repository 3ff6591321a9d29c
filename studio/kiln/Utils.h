#pragma once

// Small helpers of the application layer shared by the screens, the engine
// and the scripts: the application object and its wide-screen offset,
// random values, colours, sizes fitted into boxes, vectors through 4 x 4
// matrices, zero-padded numbers and path pieces. None keeps state.

#include <cstdint>
#include <string>

#include "framework/core/types/Color.h"
#include "talvo/math/Dimensions2.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class KilnAppBase;
}

namespace talvo::kiln {

// The framework's one application object; null before it is made.
Kiln::KilnAppBase* app();
// Where the 4:3 play area lies inside the back buffer; (0, 0) without an
// application.
math::Point2<std::int32_t> wide_screen_offset();
// Whether the primary display's width / height is strictly closer to a
// than to b (single precision, so a tie counts as not closer).
bool desktop_ratio_is_closer(float a, float b);

// One of the 101 evenly spaced values from a to b, both included, chosen by
// the framework's random numbers; a when b is not greater than a.
float random_between(float a, float b);
// White with the alpha held to 0..1 and rounded to 0..255.
Kiln::Color white_with_alpha(float alpha);
// The smallest power of two not below the value; 0 becomes 1, a value
// above 2^31 stays.
void next_power_of_two(unsigned int& value);
// Low when low is greater than the value, else high when high is less.
void clamp(float& value, float low, float high);

// Scales the size to fit the box keeping its shape (the smaller of the
// width and height ratios), rounding halves up, and centres it: offset is
// half the space left, rounded toward zero. A size of 0 x 0 stays so.
void fit_size_centered(const math::Dimensions2<int>& box, math::Dimensions2<int>& size,
                       math::Point2<int>& offset);
// The same without rounding.
void fit_size_centered(const math::Dimensions2<float>& box, math::Dimensions2<float>& size,
                       math::Point2<float>& offset);
// The row vector (x, y, z, w) times the matrix stored row by row.
void transform_vector4(float (&vector)[4], const float (&matrix)[16]);

// Decimal, at least five characters, padded with '0' on the left.
std::string zero_padded_number(int number);
// Path pieces; the separators are '/' and '\'.
// The part after the last separator (the whole path without one).
std::string path_file_name(const std::string& path);
// The path up to and including its last separator; empty without one.
std::string path_folder(const std::string& path);
// The file name without its extension (from its last '.').
std::string path_stem(const std::string& path);

}  // namespace talvo::kiln
