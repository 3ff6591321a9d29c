/*
 * Reads source images through PixelReader and works on their ARGB pixels one by one. Functions
 * that return an image fill a new zeroed one, while combine_image_alpha changes its target in
 * place under a lock. The overlap and cover tests put both images into one coordinate space,
 * intersect their rectangles and subtract each position again to get back to image pixels.
 * Outlines are built by finding the edge pixels of a shape and stamping the image from
 * make_brush_image on each of them.
 */
#include "studio/kiln_game/ImageHelpers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "framework/core/app/App.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/image/ImageWriter.h"
#include "studio/a3d/AnimationRender.h"
#include "studio/a3d/ImagePixels.h"
#include "talvo/Exception.h"
#include "talvo/Folder.h"

namespace talvo::kiln_game {
namespace {

using kiln::PixelReader;

std::shared_ptr<Kiln::MemoryImage> new_image(int width, int height) {
  auto image = std::make_shared<Kiln::MemoryImage>();
  // Negative sizes become 0, and pixels are only asked for when the image has an area.
  image->Create(std::max(width, 0), std::max(height, 0));
  if (width > 0 && height > 0) image->GetBits();  // zeroed
  return image;
}

// The rectangle an image takes up when its top left corner is at p; subtracting p from a point in
// it gives the image's own pixel.
Kiln::IntRect placed(Kiln::Image& image, const IntPoint& p) {
  return Kiln::IntRect(p.x, p.y, image.GetWidth(), image.GetHeight());
}

// The red, green and blue of a colour under the given alpha.
std::uint32_t with_alpha(const Kiln::Color& c, std::uint32_t alpha) {
  // The colour's own alpha is dropped, so only the given one counts.
  return alpha << 24 | (kiln::pack_color(c) & 0x00FFFFFFu);
}

// Round half up for the non-negative values of these helpers.
std::uint32_t round_byte(double v) { return static_cast<std::uint32_t>(v + 0.5); }

// Marks the first and the last pixel of every run of opaque pixels along
// n positions of a line.
template <class Opaque, class Mark>
void mark_runs(int n, Opaque opaque, Mark mark) {
  // With positions 2 to 4 opaque, 2 and 4 are marked. A run of one pixel is marked twice, so mark
  // must bear repetition. The test for k + 1 == n comes first and keeps opaque from being asked
  // past the line.
  bool inside = false;
  for (int k = 0; k < n; ++k) {
    const bool o = opaque(k);
    if (o && !inside) mark(k);
    if (o && (k + 1 == n || !opaque(k + 1))) mark(k);
    inside = o;
  }
}

}  // namespace

std::shared_ptr<Kiln::MemoryImage> make_brush_image(const Kiln::Color& color, unsigned radius) {
  // The cap keeps the doubled size within an int.
  const int size = static_cast<int>(std::min<unsigned>(radius, 0x3FFFFFFF)) * 2;
  auto brush = new_image(size, size);
  if (size == 0) return brush;
  std::uint32_t* bits = brush->GetBits();
  const double r = radius;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // The centre is the pixel (radius, radius). For radius 2 the image is 4 x 4: pixel (2, 2)
      // gets alpha 255, (1, 2) at distance 1 gets 128, and (0, 2) at distance 2 gets 0. Row 0 and
      // column 0 are thus always transparent.
      const double s = std::sqrt((x - r) * (x - r) + (y - r) * (y - r));
      const double f = 1 - s / r;
      bits[static_cast<std::size_t>(y) * size + x] =
          f > 0 ? with_alpha(color, round_byte(f * 255)) : 0;
    }
  }
  // The pixels were written directly through the pointer, so the image has to be told that they
  // changed.
  brush->MarkBitsChanged();
  return brush;
}

std::shared_ptr<Kiln::MemoryImage> make_outline_image(Kiln::Image* source, const Kiln::Color& color,
                                                      int kind, std::uint8_t threshold, int border,
                                                      bool tint, IntPoint* offset) {
  if (!source) return nullptr;
  border = std::max(border, 0);
  const int w = source->GetWidth();
  const int h = source->GetHeight();
  // Padding on each side. It stays 0 for the inner contour, which never draws beyond the source;
  // the caller's offset is then left as it was.
  int d = 0;
  if (kind == 1 || kind == 2) {
    d = border;
    if (offset) *offset = {-border, -border};
  }
  auto out = new_image(w + 2 * d, h + 2 * d);
  // This comes before the threshold test, so without a border even threshold 0 gives a fully
  // transparent image.
  if (border == 0 || w <= 0 || h <= 0) return out;
  const int ow = w + 2 * d;
  // Every alpha reaches 0, so there is no contour to find and the padded area is filled whole.
  if (threshold == 0) {
    out->FillRectangle(Kiln::IntRect(0, 0, ow, h + 2 * d), color, 0);
    return out;
  }

  const PixelReader s(source);
  // The source alphas are copied once, because the stamping below asks for the same pixels again
  // and again.
  std::vector<std::uint32_t> alpha(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) alpha[static_cast<std::size_t>(y) * w + x] = s.at(x, y) >> 24;
  const auto opaque = [&](int x, int y) {
    return alpha[static_cast<std::size_t>(y) * w + x] >= threshold;
  };
  std::uint32_t* n = out->GetBits();
  const auto at = [&](int x, int y) -> std::uint32_t& {
    return n[static_cast<std::size_t>(y) * ow + x];
  };

  // Edge pixels are collected from the rows and then from the columns. Rows alone would miss the
  // middle of a flat top or bottom edge, where only the end pixels of the run get marked. Opaque
  // pixels on the image's own border count as edges too.
  std::vector<std::uint8_t> marked(static_cast<std::size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    if (tint) {
      for (int x = 0; x < w; ++x) {
        const std::uint32_t a = alpha[static_cast<std::size_t>(y) * w + x];
        // Only pixels below the threshold are tinted, and they keep their own alpha. This happens
        // before the stamping, so a brush pixel replaces the tint only where it is stronger.
        if (!opaque(x, y) && a > 0) at(x + d, y + d) = with_alpha(color, a);
      }
    }
    mark_runs(
        w, [&](int x) { return opaque(x, y); },
        [&](int x) { marked[static_cast<std::size_t>(y) * w + x] = 1; });
  }
  for (int x = 0; x < w; ++x)
    mark_runs(
        h, [&](int y) { return opaque(x, y); },
        [&](int y) { marked[static_cast<std::size_t>(y) * w + x] = 1; });

  const std::shared_ptr<Kiln::MemoryImage> brush =
      make_brush_image(color, static_cast<unsigned>(border));
  const std::uint32_t* k = brush->GetBits();
  const int b2 = 2 * border;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!marked[static_cast<std::size_t>(y) * w + x]) continue;
      for (int i = 0; i < b2; ++i) {
        for (int j = 0; j < b2; ++j) {
          // The brush's centre pixel (border, border) falls on the marked pixel. The brush
          // therefore reaches from -border to border - 1 around it, which the padding d keeps
          // inside the output for kinds 1 and 2.
          const int px = x + j - border;
          const int py = y + i - border;
          const bool inside = px >= 0 && py >= 0 && px < w && py < h;
          bool use = false;
          // Kind 0 has no padding, so the inside test also keeps its writes within the output. In
          // both kinds that call opaque, inside is tested first, because opaque must not be asked
          // for a point beyond the source. Any other kind stamps nothing.
          if (kind == 0) {
            use = inside && opaque(px, py);
          } else if (kind == 1) {
            use = !inside || !opaque(px, py);
          } else if (kind == 2) {
            use = true;
          }
          if (!use) continue;
          const std::uint32_t b = k[static_cast<std::size_t>(i) * b2 + j];
          std::uint32_t& target = at(px + d, py + d);
          // Overlapping stamps do not add up: the strongest alpha wins. Each output pixel thus
          // gets the alpha for its nearest edge pixel, which gives an even falloff along the
          // contour.
          if ((b >> 24) > (target >> 24)) target = b;
        }
      }
    }
  }
  out->MarkBitsChanged();
  return out;
}

bool images_overlap(Kiln::Image* a, const IntPoint& pa, Kiln::Image* b, const IntPoint& pb,
                    std::uint8_t threshold, std::uint8_t step) {
  if (!a || !b) return false;
  const Kiln::IntRect i = placed(*a, pa).Intersection(placed(*b, pb));
  if (i.width <= 0 || i.height <= 0) return false;
  // A step of 0 would keep the loops below from advancing.
  const int s = step == 0 ? 1 : step;
  const PixelReader ra(a);
  const PixelReader rb(b);
  for (int y = 0; y < i.height; y += s) {
    for (int x = 0; x < i.width; x += s) {
      const int sx = i.x + x;
      const int sy = i.y + y;
      // With threshold 0 the first sample already matches, so any shared area counts as overlap.
      if (ra.alpha(sx - pa.x, sy - pa.y) >= threshold &&
          rb.alpha(sx - pb.x, sy - pb.y) >= threshold)
        return true;
    }
  }
  return false;
}

bool image_covers_image(Kiln::Image* a, const IntPoint& pa, Kiln::Image* b, const IntPoint& pb,
                        std::uint8_t threshold, bool clip_to_screen) {
  // The negative screen size turns clipping off in the other overload, so the application is only
  // needed when clipping is wanted.
  if (!clip_to_screen) return image_covers_image(a, pa, b, pb, threshold, -1, -1);
  const Kiln::KilnAppBase* app = Kiln::GetKilnApp();
  if (!app) throw Exception("image_covers_image: no application, so no screen to clip to");
  return image_covers_image(a, pa, b, pb, threshold, app->GetWidth(), app->GetHeight());
}

bool image_covers_image(Kiln::Image* a, const IntPoint& pa, Kiln::Image* b, const IntPoint& pb,
                        std::uint8_t threshold, int screen_width, int screen_height) {
  if (!a || !b) return false;
  Kiln::IntRect i = placed(*a, pa).Intersection(placed(*b, pb));
  // Only the width decides whether to clip; with a negative width the height is ignored.
  if (screen_width >= 0) {
    const Kiln::IntRect screen(0, 0, screen_width, screen_height);
    i = i.Intersection(screen);
    const Kiln::IntRect visible_b = placed(*b, pb).Intersection(screen);
    // The intersection equals the visible part of B only if A's rectangle contains all of that
    // part.
    if (!(i == visible_b)) return false;
    // With no part of B on the screen there is nothing left to cover, so the answer is true.
    if (i.width <= 0 || i.height <= 0) return true;
  } else if (!(i == placed(*b, pb))) {
    return false;
  }
  const PixelReader ra(a);
  const PixelReader rb(b);
  for (int y = 0; y < i.height; y += 8) {
    for (int x = 0; x < i.width; x += 8) {
      const int sx = i.x + x;
      const int sy = i.y + y;
      // Places where B stays below the threshold ask nothing of A. A single sample where B reaches
      // it and A does not settles the answer.
      if (rb.alpha(sx - pb.x, sy - pb.y) >= threshold && ra.alpha(sx - pa.x, sy - pa.y) < threshold)
        return false;
    }
  }
  return true;
}

bool image_hits_animation(Kiln::Image* image, const IntPoint& position,
                          const kiln::a3d::AnimationRender& player, std::uint8_t threshold) {
  if (!image || !player.has_animation()) return false;
  const kiln::a3d::FloatRect box = player.out_box();
  const auto round = [](float v) { return kiln::saturate_int(std::round(double(v))); };
  const int x0 = round(box.min_x);
  const int y0 = round(box.min_y);
  // The width and height are subtracted in double and then saturated, since the difference of two
  // far apart int edges could overflow.
  const Kiln::IntRect screen_box(x0, y0, kiln::saturate_int(double(round(box.max_x)) - x0),
                                 kiln::saturate_int(double(round(box.max_y)) - y0));
  const Kiln::IntRect r = placed(*image, position).Intersection(screen_box);
  if (r.width <= 0 || r.height <= 0) return false;
  const PixelReader pixels(image);
  for (int y = 0; y < r.height; y += 8) {
    for (int x = 0; x < r.width; x += 8) {
      const int sx = r.x + x;
      const int sy = r.y + y;
      // The animation is only asked about points where the image itself reaches the threshold.
      if (pixels.alpha(sx - position.x, sy - position.y) >= threshold &&
          player.object_at({static_cast<float>(sx), static_cast<float>(sy)}))
        return true;
    }
  }
  return false;
}

void combine_image_alpha(Kiln::Image* target, Kiln::Image* source, const IntPoint& p, int mode) {
  // Modes outside 0 to 3 are turned away here, so the default case below handles just mode 3.
  if (!target || !source || mode < 0 || mode > 3) return;
  const Kiln::IntRect i =
      Kiln::IntRect(0, 0, target->GetWidth(), target->GetHeight()).Intersection(placed(*source, p));
  if (i.width <= 0 || i.height <= 0) return;
  const PixelReader s(source);
  // Only the shared area is locked, so row and column 0 below mean its top left corner, not the
  // target's.
  Kiln::Image::Lock lock(target, i, 0);
  if (!lock.mBits)
    throw std::logic_error("combine_image_alpha: the target keeps no pixels to write");
  for (int y = 0; y < i.height; ++y) {
    // The pitch counts bytes, so the row is found with a byte pointer before it is read as pixels.
    auto* row = reinterpret_cast<std::uint32_t*>(reinterpret_cast<std::uint8_t*>(lock.mBits) +
                                                 static_cast<std::ptrdiff_t>(y) * lock.mPitch);
    for (int x = 0; x < i.width; ++x) {
      std::uint32_t& pixel = row[x];
      const std::uint32_t t = pixel >> 24;
      // The target sits at (0, 0), so a point in the shared area is already a target pixel, and
      // subtracting p gives the source pixel.
      const std::uint32_t a = s.at(i.x + x - p.x, i.y + y - p.y) >> 24;
      std::uint32_t n = t;
      switch (mode) {
        case 0:
          // A source alpha of 128 over a target alpha of 200 gives 100.
          n = round_byte(a / 255.0 * t);
          break;
        case 1:
          n = std::min<std::uint32_t>(t + a, 255);
          break;
        case 2:
          // The comparison comes first because the unsigned difference would wrap around below 0.
          n = t > a ? t - a : 0;
          break;
        default:
          n = a;
          break;
      }
      pixel = (pixel & 0x00FFFFFFu) | n << 24;
    }
  }
}

std::shared_ptr<Kiln::MemoryImage> make_desaturated_image(Kiln::Image* image, float amount) {
  if (!image) return nullptr;
  const int w = image->GetWidth();
  const int h = image->GetHeight();
  auto out = new_image(w, h);
  if (w <= 0 || h <= 0) return out;
  const PixelReader s(image);
  std::uint32_t* bits = out->GetBits();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = s.at(x, y);
      const int c[3] = {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
      // Grey is the plain mean of the three channels: (200, 100, 50) gives 117.
      const int grey = static_cast<int>((c[0] + c[1] + c[2]) / 3.0 + 0.5);
      std::uint32_t q = p & 0xFF000000u;
      for (int k = 0; k < 3; ++k) {
        int v = grey;
        // An amount of exactly 1 takes the grey itself and skips the rounding.
        if (amount != 1) {
          // For that pixel, an amount of 0.5 moves red by -41.5, rounded to -42, and gives (158,
          // 109, 84).
          const float add = static_cast<float>(grey - c[k]) * amount;
          // Amounts outside 0..1 are held to the channel's range.
          v = std::clamp(kiln::saturate_int(c[k] + std::round(double(add))), 0, 255);
        }
        q |= static_cast<std::uint32_t>(v) << (16 - 8 * k);
      }
      bits[static_cast<std::size_t>(y) * w + x] = q;
    }
  }
  out->MarkBitsChanged();
  return out;
}

bool save_image_as_png(const std::string& file_name, Kiln::Image* image) {
  // An image without an area is refused before any folder is made.
  if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0) return false;
  create_folders(file_name.c_str());
  const int w = image->GetWidth();
  const int h = image->GetHeight();
  const PixelReader s(image);
  // The rows are packed without gaps, so the stride passed to the writer is the width times 4
  // bytes.
  std::vector<std::uint32_t> rows(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rows[static_cast<std::size_t>(y) * w + x] = s.at(x, y);
  return ImageLib::WritePngRows(file_name, rows.data(), w, h,
                                static_cast<std::ptrdiff_t>(w) * sizeof(std::uint32_t));
}

}  // namespace talvo::kiln_game

namespace talvo::kiln {

bool image_pixel_hit(Kiln::Image* image, const math::Point2<int>& p) {
  // A null image is never hit, yet image_pixel_not_opaque answers true for one. A pixel with alpha
  // 128 makes both functions answer true.
  if (!image) return false;
  const PixelReader s(image);
  return s.alpha(p.x, p.y) != 0;
}

bool image_pixel_not_opaque(Kiln::Image* image, const math::Point2<int>& p) {
  if (!image) return true;
  const PixelReader s(image);
  // The bounds are tested before at() is called, and a point outside counts as see-through.
  if (p.x < 0 || p.y < 0 || p.x >= s.width() || p.y >= s.height()) return true;
  return (s.at(p.x, p.y) >> 24) < 255;
}

}  // namespace talvo::kiln
