/*
 * Compares two placed images by turning each into a screen rectangle, intersecting them, and
 * sampling alpha inside the common part. Both tests walk screen coordinates, and alpha_at turns
 * these back into each image's own. Since the walk stays inside both rectangles, the pixels read
 * exist in both images.
 */
#include "studio/kiln/ImageTests.h"

#include <algorithm>

#include "framework/core/app/App.h"
#include "framework/graphics/Image.h"

namespace talvo::kiln_game {

namespace {

// left, top, right, bottom; 64-bit so that far positions cannot overflow.
struct Area {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t right = 0;
  std::int64_t bottom = 0;

  bool empty() const { return right <= left || bottom <= top; }
  friend bool operator==(const Area&, const Area&) = default;
};

Area area_of(Kiln::Image& image, const Kiln::IntPoint& position) {
  // A negative size counts as 0, so right and bottom never lie before left and top.
  return {position.x, position.y, std::int64_t{position.x} + std::max(image.GetWidth(), 0),
          std::int64_t{position.y} + std::max(image.GetHeight(), 0)};
}

// The common part; apart areas give an empty one at the larger left and top.
Area intersect(const Area& a, const Area& b) {
  Area r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // Spans 0 to 10 and 20 to 30 first give left 20 and right 10; right is then raised to 20.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

int alpha_at(Kiln::Image& image, const Kiln::IntPoint& position, std::int64_t x, std::int64_t y) {
  return image.ReadPixel(static_cast<int>(x - position.x), static_cast<int>(y - position.y))
      .GetAlpha();
}

}  // namespace

bool images_overlap(Kiln::Image& a, const Kiln::IntPoint& a_position, Kiln::Image& b,
                    const Kiln::IntPoint& b_position, std::uint8_t alpha_threshold,
                    int sampling_step) {
  // A negative step also becomes 1, as the loops must move forward to end.
  const int step = sampling_step > 0 ? sampling_step : 1;
  const Area common = intersect(area_of(a, a_position), area_of(b, b_position));
  for (std::int64_t y = common.top; y < common.bottom; y += step) {
    for (std::int64_t x = common.left; x < common.right; x += step) {
      // With a threshold of 0 the first sampled pixel already decides.
      if (alpha_at(a, a_position, x, y) >= alpha_threshold &&
          alpha_at(b, b_position, x, y) >= alpha_threshold)
        return true;
    }
  }
  return false;
}

bool image_covers(Kiln::Image& a, const Kiln::IntPoint& a_position, Kiln::Image& b,
                  const Kiln::IntPoint& b_position, std::uint8_t alpha_threshold,
                  bool limit_to_app_area) {
  const Area b_area = area_of(b, b_position);
  Area common = intersect(area_of(a, a_position), b_area);
  const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  if (limit_to_app_area && app) {
    const Area screen{0, 0, app->GetWidth(), app->GetHeight()};
    common = intersect(common, screen);
    // On an 800-wide screen, B from 700 to 900 and A from 600 to 850 both leave 700 to 800, so the
    // test goes on to the pixels; an A ending at 750 would return false.
    if (intersect(b_area, screen) != common) return false;
    if (common.empty()) return true;
  } else if (common != b_area) {
    return false;
  }
  constexpr int kStep = 8;
  for (std::int64_t y = common.top; y < common.bottom; y += kStep) {
    for (std::int64_t x = common.left; x < common.right; x += kStep) {
      if (alpha_at(b, b_position, x, y) >= alpha_threshold &&
          alpha_at(a, a_position, x, y) < alpha_threshold)
        return false;
    }
  }
  return true;
}

}  // namespace talvo::kiln_game
