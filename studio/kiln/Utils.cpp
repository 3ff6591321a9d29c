/*
 * Small independent helpers that work from their arguments or from what the application, the
 * display or the random source reports at the call. Both fit_size_centered overloads take their
 * ratio from fit_scale, and the path functions find their cut through last_separator, so a change
 * there reaches all of them.
 */
#include "studio/kiln/Utils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/core/app/App.h"
#include "framework/core/util/Random.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_window.h"

namespace talvo::kiln {

namespace {

std::string::size_type last_separator(const std::string& path) { return path.find_last_of("/\\"); }

// With a box that has positive sides, a single zero dimension gives an infinite ratio, so the
// other dimension decides.
float fit_scale(float box_width, float box_height, float width, float height) {
  const float by_width = box_width / width;
  const float by_height = box_height / height;
  const float scale = by_height < by_width ? by_height : by_width;
  // A size of 0 x 0 has no shape to keep.
  return std::isfinite(scale) ? scale : 1.0f;
}

}  // namespace

Kiln::KilnAppBase* app() { return Kiln::GetKilnApp(); }

math::Point2<std::int32_t> wide_screen_offset() {
  const Kiln::KilnAppBase* application = app();
  if (!application) return {};
  const auto [x, y] = application->GetScreenOffset();
  return {x, y};
}

bool desktop_ratio_is_closer(float a, float b) {
  const int width = platform::get_system_metrics(platform::SM_CXSCREEN);
  const int height = platform::get_system_metrics(platform::SM_CYSCREEN);
  // This also keeps the division below from a zero height.
  if (height <= 0) return false;
  const float ratio = static_cast<float>(width) / static_cast<float>(height);
  const float to_a = std::fabs(a - ratio);
  const float to_b = std::fabs(b - ratio);
  return to_b > to_a;
}

float random_between(float a, float b) {
  // Written as a negation so that a NaN bound returns a as well.
  if (!(b > a)) return a;
  const int n = Kiln::NextRandomInt();
  // From 2 to 6, a remainder of 25 gives 2 + 4 * 0.25 = 3.
  return a + (b - a) * (static_cast<float>(n % 101) / 100.0f);
}

Kiln::Color white_with_alpha(float alpha) {
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  // An alpha of 0.5 becomes 127.5 + 0.5, cut to 128.
  return Kiln::Color(255, 255, 255, static_cast<int>(alpha * 255.0f + 0.5f));
}

void next_power_of_two(unsigned int& value) {
  // 5 is tried against 1, 2, 4 and 8 and becomes 8. The loop ends at bit 31 because shifting by 32
  // is undefined.
  for (int i = 0; i < 32; ++i) {
    const unsigned int power = 1u << i;
    if (power >= value) {
      value = power;
      return;
    }
  }
}

void clamp(float& value, float low, float high) {
  // Low is tested first, so it wins when low is above high.
  if (low > value)
    value = low;
  else if (high < value)
    value = high;
}

void fit_size_centered(const math::Dimensions2<int>& box, math::Dimensions2<int>& size,
                       math::Point2<int>& offset) {
  const float scale = fit_scale(static_cast<float>(box.width), static_cast<float>(box.height),
                                static_cast<float>(size.width), static_cast<float>(size.height));
  // A 100 x 50 size in a 640 x 480 box has ratios 6.4 and 9.6; it becomes 640 x 320 at offset (0,
  // 80).
  size.width = static_cast<int>(static_cast<float>(size.width) * scale + 0.5f);
  size.height = static_cast<int>(static_cast<float>(size.height) * scale + 0.5f);
  offset = {(box.width - size.width) / 2, (box.height - size.height) / 2};
}

void fit_size_centered(const math::Dimensions2<float>& box, math::Dimensions2<float>& size,
                       math::Point2<float>& offset) {
  const float scale = fit_scale(box.width, box.height, size.width, size.height);
  size.width *= scale;
  size.height *= scale;
  offset = {(box.width - size.width) * 0.5f, (box.height - size.height) * 0.5f};
}

void transform_vector4(float (&v)[4], const float (&m)[16]) {
  // Copied first, since the loop overwrites v while later columns still need the old values.
  const float x = v[0], y = v[1], z = v[2], w = v[3];
  for (int column = 0; column < 4; ++column)
    v[column] = x * m[column] + y * m[4 + column] + z * m[8 + column] + w * m[12 + column];
}

std::string zero_padded_number(int number) {
  char text[16];
  // The width counts the sign: 42 gives "00042" and -42 gives "-0042".
  std::snprintf(text, sizeof text, "%05d", number);
  return text;
}

std::string path_file_name(const std::string& path) {
  const auto at = last_separator(path);
  return at == std::string::npos ? path : path.substr(at + 1);
}

std::string path_folder(const std::string& path) {
  const auto at = last_separator(path);
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string path_stem(const std::string& path) {
  // Dropping the folder first keeps a dot in a folder name from being taken for the extension:
  // "a.b/c" gives "c".
  const std::string name = path_file_name(path);
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace talvo::kiln
