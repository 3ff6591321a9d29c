#include "studio/a3d/ImageDrawing.h"

#include <algorithm>
#include <cmath>

#include "framework/core/util/AffineTransform.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/AnimationDrawing.h"
#include "studio/a3d/ImagePixels.h"

namespace talvo::kiln {
namespace {

constexpr double two_pi = 6.2831854820251465;
constexpr double third_pi = 1.0471975803375244;

// The image context of a non-null graphics.
Kiln::ImageGraphics* context(Kiln::Graphics* g) { return g ? &a3d::image_graphics(g) : nullptr; }

// The destination, told which graphics draws on it.
Kiln::Image* destination(Kiln::ImageGraphics& g) {
  Kiln::Image* dest = g.GetDestImage();
  dest->SetDrawingGraphics(&g);
  return dest;
}

// (255, 255, 255, A) of an opacity above 0; false for 0 or less (and NaN).
bool opacity_color(float opacity, Kiln::Color& out) {
  if (!(opacity > 0)) return false;
  out = Kiln::Color(255, 255, 255, opacity_byte(opacity));
  return true;
}

Kiln::IntRect whole(Kiln::Image& image) {
  return Kiln::IntRect(0, 0, image.GetWidth(), image.GetHeight());
}

// The nearest pixel, halves up: truncating v + 0.5 would put every negative
// position one pixel to the right.
int round_position(double v) { return saturate_int(std::floor(v + 0.5)); }

}  // namespace

A3DCursorDrawer::A3DCursorDrawer(std::shared_ptr<a3d::Animation> a) : animation(std::move(a)) {}

void A3DCursorDrawer::update(float dt) { time += dt; }

void A3DCursorDrawer::draw(Kiln::Graphics& graphics, int x, int y) {
  if (!animation) return;
  animation->render_at(&graphics, static_cast<float>(x), static_cast<float>(y), time, 1,
                       Kiln::Color(255, 255, 255, 255), -1);
}

int opacity_byte(float opacity) {
  if (!(opacity > 0)) return 0;
  return static_cast<int>(std::min(opacity, 1.0f) * 255 + 0.5f);
}

void draw_image(Kiln::Image* image, Kiln::Graphics* g, int x, int y) {
  draw_image_alpha(image, g, x, y, 1, 0);
}

void draw_shared_image(const std::shared_ptr<Kiln::Image>& image, Kiln::Graphics* g, int x, int y) {
  draw_image(image.get(), g, x, y);
}

void draw_image_alpha(Kiln::Image* image, Kiln::Graphics* g, int x, int y, float opacity,
                      int draw_mode) {
  Kiln::Color color;
  if (opacity_color(opacity, color)) draw_image_colored(image, g, x, y, color, draw_mode);
}

void draw_image_colored(Kiln::Image* image, Kiln::Graphics* face, int x, int y,
                        const Kiln::Color& color, int draw_mode) {
  Kiln::ImageGraphics* g = context(face);
  if (!image || !g) return;
  Kiln::Image* dest = destination(*g);
  const int left0 = round_position(double(g->GetTranslateX()) + x);
  const int top0 = round_position(double(g->GetTranslateY()) + y);
  const Kiln::IntRect target(left0, top0, image->GetWidth(), image->GetHeight());
  const Kiln::IntRect r =
      target.Intersection(Kiln::IntRect(0, 0, dest->GetWidth(), dest->GetHeight()))
          .Intersection(g->GetClipRect());
  if (r.width < 1 || r.height < 1) return;
  const Kiln::IntRect source(r.x - left0, r.y - top0, r.width, r.height);
  dest->BltImage(image, r.x, r.y, source, color, draw_mode);
}

void draw_image_scaled_alpha(Kiln::Image* image, Kiln::Graphics* g, int x, int y, float opacity,
                             float scale, int draw_mode) {
  Kiln::Color color;
  if (!(scale > 0) || !opacity_color(opacity, color)) return;
  draw_image_scaled(image, g, x, y, color, scale, draw_mode);
}

void draw_image_scaled(Kiln::Image* image, Kiln::Graphics* face, int x, int y,
                       const Kiln::Color& color, float scale, int draw_mode) {
  Kiln::ImageGraphics* g = context(face);
  if (!image || !g || !(scale > 0)) return;
  if (scale == 1) {
    draw_image_colored(image, face, x, y, color, draw_mode);
    return;
  }
  Kiln::Image* dest = destination(*g);
  const Kiln::IntRect target(round_position(double(g->GetTranslateX()) + x),
                             round_position(double(g->GetTranslateY()) + y),
                             saturate_int(double(scale) * image->GetWidth() + 0.5),
                             saturate_int(double(scale) * image->GetHeight() + 0.5));
  dest->BltImageStretched(image, target, whole(*image), g->GetClipRect(), color, draw_mode, false);
}

void draw_image_f(Kiln::Image* image, Kiln::Graphics* face, float x, float y,
                  const Kiln::Color& color, int draw_mode) {
  Kiln::ImageGraphics* g = context(face);
  if (!image || !g) return;
  destination(*g)->BltImageF(image, g->GetTranslateX() + x, g->GetTranslateY() + y, whole(*image),
                             g->GetClipRect(), color, draw_mode);
}

void draw_image_rotated(Kiln::Image* image, Kiln::Graphics* face, float x, float y,
                        const Kiln::Color& color, float angle, float centre_x, float centre_y,
                        int draw_mode) {
  Kiln::ImageGraphics* g = context(face);
  if (!image || !g) return;
  destination(*g)->BltImageRotated(image, g->GetTranslateX() + x, g->GetTranslateY() + y,
                                   whole(*image), g->GetClipRect(), color, draw_mode, -angle,
                                   centre_x, centre_y);
}

void draw_image_rotated_centered(Kiln::Image* image, Kiln::Graphics* g, float x, float y,
                                 const Kiln::Color& color, float angle, int draw_mode) {
  if (!image) return;
  draw_image_rotated(image, g, x, y, color, angle, static_cast<float>(image->GetWidth()) * 0.5f,
                     static_cast<float>(image->GetHeight()) * 0.5f, draw_mode);
}

void draw_image_rotated_alpha(Kiln::Image* image, Kiln::Graphics* g, float x, float y,
                              float opacity, float angle, float centre_x, float centre_y,
                              int draw_mode) {
  Kiln::Color color;
  if (opacity_color(opacity, color))
    draw_image_rotated(image, g, x, y, color, angle, centre_x, centre_y, draw_mode);
}

void draw_image_rotated_centered_alpha(Kiln::Image* image, Kiln::Graphics* g, float x, float y,
                                       float opacity, float angle, int draw_mode) {
  Kiln::Color color;
  if (opacity_color(opacity, color))
    draw_image_rotated_centered(image, g, x, y, color, angle, draw_mode);
}

void draw_image_quad(Kiln::Image* image, Kiln::Graphics* face, const PointF& p0, const PointF& p1,
                     const PointF& p2, const PointF& p3, const Kiln::Color& color, int draw_mode) {
  Kiln::ImageGraphics* g = context(face);
  if (!image || !g) return;
  const std::uint32_t packed = pack_color(color);
  const auto corner = [packed](const PointF& p, float u, float v) {
    Kiln::TriangleVertex r;
    r.x = p.x;
    r.y = p.y;
    r.z = 0;
    r.rhw = 1;
    r.u = u;
    r.v = v;
    r.u2 = 0;
    r.v2 = 0;
    r.color = packed;
    return r;
  };
  const Kiln::TexturedTriangle triangles[2] = {
      {corner(p0, 0, 0), corner(p1, 1, 0), corner(p2, 1, 1)},
      {corner(p0, 0, 0), corner(p3, 0, 1), corner(p2, 1, 1)}};
  const int saved = g->GetDrawMode();
  g->SetDrawMode(draw_mode);
  g->DrawTrianglesTex(image, triangles, 2);
  g->SetDrawMode(saved);
}

void draw_image_quad_alpha(Kiln::Image* image, Kiln::Graphics* g, const PointF& p0,
                           const PointF& p1, const PointF& p2, const PointF& p3, float opacity,
                           int draw_mode) {
  // Held to 0 .. 1 like the other opacities: above 1 the alpha would spill
  // into the packed colour's other channels.
  const float a = opacity > 0 ? std::min(opacity, 1.0f) : 0.0f;
  draw_image_quad(image, g, p0, p1, p2, p3,
                  Kiln::Color(255, 255, 255, static_cast<int>(a * 255 + 0.5f)), draw_mode);
}

void draw_image_stretched(Kiln::Image* image, Kiln::Graphics* face, int x, int y, int width,
                          int height) {
  Kiln::ImageGraphics* g = context(face);
  if (!image || !g || width == 0 || height == 0) return;
  g->DrawImageStretched(image, x, y, width, height);
}

void draw_image_scaled_centered(Kiln::Image* image, Kiln::Graphics* face, float x, float y,
                                float scale_x, float scale_y, const Kiln::Color& color,
                                int draw_mode) {
  Kiln::ImageGraphics* g = context(face);
  if (!image || !g) return;
  const int saved_mode = g->GetDrawMode();
  const Kiln::Color saved_color = g->GetColor();
  const bool saved_colorize = g->GetColorizeImages();
  g->SetDrawMode(draw_mode);
  g->SetColor(color);
  g->SetColorizeImages(true);
  const float w = static_cast<float>(image->GetWidth());
  const float h = static_cast<float>(image->GetHeight());
  Kiln::AffineTransform t;
  t.Translate(-w * 0.5f, -h * 0.5f);
  t.Scale(scale_x, scale_y);
  t.Translate(w * scale_x, h * scale_y);
  t.Translate(x, y);
  g->DrawImageTransform(image, t, 0, 0);
  g->SetDrawMode(saved_mode);
  g->SetColor(saved_color);
  g->SetColorizeImages(saved_colorize);
}

Hsi rgb_to_hsi(double r, double g, double b) {
  Hsi out;
  out.i = (r + g + b) / 3;
  // Black has no saturation (and no hue): the division below would give
  // NaN.
  if (!(out.i > 0)) return {0, 0, out.i > 0 ? out.i : 0};
  out.s = 1 - std::min({r, g, b}) / out.i;
  if (out.s == 0) return out;
  const double d = std::sqrt((g - b) * (r - b) + (r - g) * (r - g));
  const double c = d > 0 ? std::clamp((((r - b) + (r - g)) * 0.5) / d, -1.0, 1.0) : 1.0;
  const double theta = std::acos(c);
  out.h = g < b ? (two_pi - theta) / two_pi : theta / two_pi;
  return out;
}

Rgb hsi_to_rgb(double h, double s, double i) {
  const auto c = [s](double x) {
    return (1 + s * std::cos(two_pi * x) / std::cos(third_pi - two_pi * x)) / 3;
  };
  Rgb out;
  if (h < 1.0 / 3) {
    out.b = (1 - s) / 3;
    out.r = c(h);
    out.g = 1 - (out.r + out.b);
  } else if (h < 2.0 / 3) {
    out.r = (1 - s) / 3;
    out.g = c(h - 1.0 / 3);
    out.b = 1 - (out.r + out.g);
  } else {
    out.g = (1 - s) / 3;
    out.b = c(h - 2.0 / 3);
    out.r = 1 - (out.g + out.b);
  }
  out.r *= 3 * i;
  out.g *= 3 * i;
  out.b *= 3 * i;
  return out;
}

std::shared_ptr<Kiln::MemoryImage> hsi_shifted_image(Kiln::Image* image, float dh, float ds,
                                                     float di) {
  if (!image) return nullptr;
  const int w = image->GetWidth();
  const int h = image->GetHeight();
  auto copy = std::make_shared<Kiln::MemoryImage>();
  copy->Create(w, h);
  if (w <= 0 || h <= 0) return copy;
  const PixelReader source(image);
  std::uint32_t* bits = copy->GetBits();
  const auto channel = [](double v) { return std::uint32_t(std::clamp(saturate_int(v), 0, 255)); };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = source.at(x, y);
      std::uint32_t& out = bits[static_cast<std::size_t>(y) * w + x];
      if ((p >> 24) == 0) {
        out = p;
        continue;
      }
      Hsi c = rgb_to_hsi((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
      c.h += dh;
      c.s += ds;
      c.i += di;
      if (c.h < 0) {
        c.h += 1;
      } else if (c.h > 1) {
        c.h -= 1;
      }
      c.s = std::clamp(c.s, 0.0, 1.0);
      c.i = std::clamp(c.i, 0.0, 255.0);
      const Rgb rgb = hsi_to_rgb(c.h, c.s, c.i);
      out = (p & 0xFF000000u) | channel(rgb.r) << 16 | channel(rgb.g) << 8 | channel(rgb.b);
    }
  }
  copy->MarkBitsChanged();
  return copy;
}

}  // namespace talvo::kiln
