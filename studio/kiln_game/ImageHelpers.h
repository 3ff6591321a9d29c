#pragma once

// Pixel-level helpers over images: outlines and glows, round brushes,
// overlap and cover tests between placed images and against animations,
// alpha combining, desaturated copies and PNG saving. Pixels are 32-bit
// ARGB; new images are shared memory images. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/types/Color.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Image;
class MemoryImage;
}  // namespace Kiln

namespace talvo::kiln::a3d {
class AnimationRender;
}

namespace talvo::kiln_game {

using IntPoint = math::Point2<int>;

// The contour (kind 0: inside the shape), glow (kind 1: outside) or both
// (kind 2) of the pixels whose alpha reaches the threshold, stamped with a
// round brush of the border width. Kinds 1 and 2 pad the result by the
// border on every side and set the offset to (-border, -border); with the
// tint flag, the half-transparent pixels of the source come along in the
// colour. Threshold 0 gives a solid rectangle of the colour.
std::shared_ptr<Kiln::MemoryImage> make_outline_image(Kiln::Image* source, const Kiln::Color& color,
                                                      int kind, std::uint8_t threshold, int border,
                                                      bool tint, IntPoint* offset = nullptr);
// 2r x 2r pixels of the colour whose alpha falls from 255 at the centre to
// 0 at the radius.
std::shared_ptr<Kiln::MemoryImage> make_brush_image(const Kiln::Color& color, unsigned radius);
// Whether both images reach the threshold at one screen point, sampled
// every step-th row and column (0 counts as 1).
bool images_overlap(Kiln::Image* a, const IntPoint& position_a, Kiln::Image* b,
                    const IntPoint& position_b, std::uint8_t threshold, std::uint8_t step);
// Whether A covers B: B lies wholly inside A and, sampled every eighth
// pixel, A reaches the threshold wherever B does. With the clip flag only
// the part on the screen (the application's play area, or the given size)
// counts.
bool image_covers_image(Kiln::Image* a, const IntPoint& position_a, Kiln::Image* b,
                        const IntPoint& position_b, std::uint8_t threshold, bool clip_to_screen);
bool image_covers_image(Kiln::Image* a, const IntPoint& position_a, Kiln::Image* b,
                        const IntPoint& position_b, std::uint8_t threshold, int screen_width,
                        int screen_height);
// Whether the image, where it reaches the threshold, meets an object of
// the player's animation, sampled every eighth pixel.
bool image_hits_animation(Kiln::Image* image, const IntPoint& position,
                          const kiln::a3d::AnimationRender& player, std::uint8_t threshold);
// New alphas of the target (at (0, 0)) where the source (at its position)
// covers it: 0 multiply, 1 add, 2 subtract, 3 replace; other modes change
// nothing.
void combine_image_alpha(Kiln::Image* target, Kiln::Image* source, const IntPoint& source_position,
                         int mode);
// Each colour moved towards the pixel's grey by the amount (1: grey).
std::shared_ptr<Kiln::MemoryImage> make_desaturated_image(Kiln::Image* image, float amount);
// An 8-bit RGBA PNG file, its folders made first; false when not written.
bool save_image_as_png(const std::string& file_name, Kiln::Image* image);

}  // namespace talvo::kiln_game

namespace talvo::kiln {

// Inside the image and not fully transparent there.
bool image_pixel_hit(Kiln::Image* image, const math::Point2<int>& point);
// Outside the image, or not fully opaque there.
bool image_pixel_not_opaque(Kiln::Image* image, const math::Point2<int>& point);

}  // namespace talvo::kiln
