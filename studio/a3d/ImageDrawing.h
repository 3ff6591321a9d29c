#pragma once

// Image drawing of the game's code: free functions over a graphics context
// that tolerate null images and contexts, take opacities as floats 0 .. 1
// and pass the framework's draw mode; the animated cursor; and colours
// between RGB and an HSI model, with hue/saturation/intensity-shifted
// copies of images.

#include <memory>

#include "framework/core/types/Color.h"
#include "framework/d3d_interface/CursorDrawer.h"
#include "talvo/math/Point2.h"

namespace Kiln {
class Graphics;
class Image;
class MemoryImage;
}  // namespace Kiln

namespace talvo::kiln {

namespace a3d {
class Animation;
}

// The software cursor drawn as an animation whose time grows with every
// update.
class A3DCursorDrawer : public Kiln::BaseCursorDrawer {
 public:
  explicit A3DCursorDrawer(std::shared_ptr<a3d::Animation> animation);
  void update(float dt) override;
  // The animation at its own point (x, y), scale 1, opaque white.
  void draw(Kiln::Graphics& graphics, int x, int y) override;

  std::shared_ptr<a3d::Animation> animation;
  float time = 0;
};

using PointF = math::Point2<float>;

// The alpha byte an opacity is drawn with: 0 for 0 or less (and NaN),
// 255 above 1, else the nearest.
int opacity_byte(float opacity);

// Each does nothing when the image or the graphics is null. Points are
// translated by the graphics and clipped to its clip rectangle.
void draw_image(Kiln::Image* image, Kiln::Graphics* g, int x, int y);
void draw_shared_image(const std::shared_ptr<Kiln::Image>& image, Kiln::Graphics* g, int x, int y);
// Nothing for an opacity of 0 or less; above 1 is opaque.
void draw_image_alpha(Kiln::Image* image, Kiln::Graphics* g, int x, int y, float opacity,
                      int draw_mode);
// The clipped blit of the whole image at the rounded translated point.
void draw_image_colored(Kiln::Image* image, Kiln::Graphics* g, int x, int y,
                        const Kiln::Color& color, int draw_mode);
void draw_image_scaled_alpha(Kiln::Image* image, Kiln::Graphics* g, int x, int y, float opacity,
                             float scale, int draw_mode);
// Nothing for a scale of 0 or less; 1 is the clipped blit.
void draw_image_scaled(Kiln::Image* image, Kiln::Graphics* g, int x, int y,
                       const Kiln::Color& color, float scale, int draw_mode);
void draw_image_f(Kiln::Image* image, Kiln::Graphics* g, float x, float y, const Kiln::Color& color,
                  int draw_mode);
// Rotated by the angle (radians, the blit's sense negated) about the
// centre, relative to the image.
void draw_image_rotated(Kiln::Image* image, Kiln::Graphics* g, float x, float y,
                        const Kiln::Color& color, float angle, float centre_x, float centre_y,
                        int draw_mode);
void draw_image_rotated_centered(Kiln::Image* image, Kiln::Graphics* g, float x, float y,
                                 const Kiln::Color& color, float angle, int draw_mode);
void draw_image_rotated_alpha(Kiln::Image* image, Kiln::Graphics* g, float x, float y,
                              float opacity, float angle, float centre_x, float centre_y,
                              int draw_mode);
void draw_image_rotated_centered_alpha(Kiln::Image* image, Kiln::Graphics* g, float x, float y,
                                       float opacity, float angle, int draw_mode);
// The image stretched over the quad of the corners top left, top right,
// bottom right, bottom left, as two textured triangles.
void draw_image_quad(Kiln::Image* image, Kiln::Graphics* g, const PointF& p0, const PointF& p1,
                     const PointF& p2, const PointF& p3, const Kiln::Color& color, int draw_mode);
// The opacity is held to 0 .. 1.
void draw_image_quad_alpha(Kiln::Image* image, Kiln::Graphics* g, const PointF& p0,
                           const PointF& p1, const PointF& p2, const PointF& p3, float opacity,
                           int draw_mode);
// Nothing also for a width or height of 0.
void draw_image_stretched(Kiln::Image* image, Kiln::Graphics* g, int x, int y, int width,
                          int height);
// Scaled by (scale x, scale y) with its top left at (x, y), through the
// graphics' transformed draw.
void draw_image_scaled_centered(Kiln::Image* image, Kiln::Graphics* g, float x, float y,
                                float scale_x, float scale_y, const Kiln::Color& color,
                                int draw_mode);

struct Hsi {
  double h = 0;  // 0 .. 1
  double s = 0;  // 0 .. 1
  double i = 0;  // 0 .. 255
};
struct Rgb {
  double r = 0;
  double g = 0;
  double b = 0;
};

// Black has hue and saturation 0.
Hsi rgb_to_hsi(double r, double g, double b);
Rgb hsi_to_rgb(double h, double s, double i);
// A copy with every visible pixel's hue, saturation and intensity moved;
// null for a null image.
std::shared_ptr<Kiln::MemoryImage> hsi_shifted_image(Kiln::Image* image, float dh, float ds,
                                                     float di);

}  // namespace talvo::kiln
