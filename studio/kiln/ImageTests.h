#pragma once

// Pixel tests between two images placed on the screen: whether their
// opaque parts touch, and whether one hides the other. Both sample the
// images' common area on a grid from its top-left corner and stop at the
// first deciding pixel.

#include <cstdint>

#include "framework/core/types/DrawTypes.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln_game {

// True at the first sampled pixel of the two images' common area whose alpha
// is at least the threshold in both; false when the images do not meet or
// no sampled pixel is. A step of 0 is taken as 1.
bool images_overlap(Kiln::Image& a, const Kiln::IntPoint& a_position, Kiln::Image& b,
                    const Kiln::IntPoint& b_position, std::uint8_t alpha_threshold,
                    int sampling_step);

// Whether image A hides image B: B's area (or, when limited, the part of it
// inside the application's area) must lie within A's rectangle, and no pixel
// sampled every 8 pixels across and down that is at least the threshold in
// B may be below it in A. An empty area counts as covered. Without an
// application there is no area to limit to.
bool image_covers(Kiln::Image& a, const Kiln::IntPoint& a_position, Kiln::Image& b,
                  const Kiln::IntPoint& b_position, std::uint8_t alpha_threshold,
                  bool limit_to_app_area);

}  // namespace talvo::kiln_game
