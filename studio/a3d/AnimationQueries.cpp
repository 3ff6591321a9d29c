// Questions about an animation at a time: the rectangle its triangles
// cover, the colour it draws at a point and the object under a ray.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "framework/core/app/Graphics.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/AnimationDrawing.h"
#include "talvo/Profiler.h"

namespace talvo::kiln::a3d {
namespace {

// The render target the device variant of get_pixel draws into.
std::shared_ptr<Kiln::Image>& pixel_target() {
  // One target is shared by all animations and kept between calls. After release_pixel_target the
  // next device read makes a new one.
  static std::shared_ptr<Kiln::Image> target;
  return target;
}

// Within [0, 1]; NaN gives 0.
float clamp01(float x) { return x > 0 ? (x < 1 ? x : 1) : 0; }

// Keeps the fraction of a coordinate outside 0..1: 2.25 gives 0.25 and -0.25 gives 0.75. Exactly 1
// stays 1, so the far edge of a texture does not jump back to its start. NaN ends as 0 through
// clamp01.
float wrap01(float x) {
  if (x >= 0 && x <= 1) return x;
  if (x > 1) return clamp01(x - std::trunc(x));
  return clamp01(x - std::trunc(x) + 1);
}

Vector3f position(const RenderVertex& v) { return {v.x, v.y, v.z}; }

}  // namespace

// Rebuilds the chunks for the time and bounds their vertices in x and y; depth is ignored. Chunks
// without a single vertex leave the rectangle inverted, with max below min, which get_pixel
// recognises as empty.
FloatRect Animation::dimensions(float time) {
  ProfileBlock block("a3d::Animation::dimensions");
  get_render_chunks(time);
  if (chunks.empty()) return {};
  FloatRect r{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (const auto& chunk : chunks) {
    if (!chunk) continue;
    for (const RenderVertex& v : chunk->vertices) {
      r.min_x = std::min(r.min_x, v.x);
      r.min_y = std::min(r.min_y, v.y);
      r.max_x = std::max(r.max_x, v.x);
      r.max_y = std::max(r.max_y, v.y);
    }
  }
  return r;
}

// Draws the animation shifted so that the wanted point falls on the first pixel of a tiny image,
// then reads that pixel. The bounds test comes first and spares the drawing for points outside.
std::uint32_t Animation::get_pixel(const Point2f& point, float time, bool software, float scale) {
  ProfileBlock block("a3d::Animation::get_pixel()");
  ProfileBlock global("Animation::get_pixel() [global]", true);
  const FloatRect r = dimensions(time);
  // Written as a negated condition so that NaN bounds return 0 along with inverted ones.
  if (!(r.max_x >= r.min_x && r.max_y >= r.min_y)) return 0;
  // The point is sampled at point / scale of the animation: test it in the
  // same scaled space.
  const float x0 = std::min(r.min_x * scale, r.max_x * scale);
  // A negative scale swaps the edges: 10..20 scaled by -1 becomes -20..-10, so the smaller and
  // larger must be picked again.
  const float x1 = std::max(r.min_x * scale, r.max_x * scale);
  const float y0 = std::min(r.min_y * scale, r.max_y * scale);
  const float y1 = std::max(r.min_y * scale, r.max_y * scale);
  if (!(x0 <= point.x && point.x < x1 && y0 <= point.y && point.y < y1)) return 0;

  // The point lands on pixel (0, 0). Always the textured path: the
  // hardware path's view does not fit a 2 x 2 image.
  Kiln::Matrix4 placement = Kiln::Matrix4::Identity();
  // Scaling comes before the shift because the point is in scaled units: at scale 2 the point (30,
  // 40) shows the animation's (15, 20), which goes to (30, 40) and then to (0, 0).
  placement.Scale(scale, scale, scale, 1);
  placement.Translate(-point.x, -point.y, 0);
  const Kiln::Color white(255, 255, 255, 255);
  if (software) {
    Kiln::MemoryImage image;
    image.Create(2, 2);
    {
      // The graphics object lives in its own block, so it is destroyed before the pixel is read.
      Kiln::ImageGraphics g(&image);
      // Cleared so that a point no triangle covers reads as 0.
      image.GetBits()[0] = 0;
      render_t(&g, &placement, time, white, -1, -1);
    }
    return image.GetBits()[0];
  }
  std::shared_ptr<Kiln::Image>& target = pixel_target();
  if (!target) target = Kiln::MakeRenderTarget(2, 2);
  {
    Kiln::ImageGraphics g(target.get());
    g.BeginImageDraw();
    render_t(&g, &placement, time, white, -1, -1);
    g.EndImageDraw();
  }
  return target->ReadPixel(0, 0).ToInt();
}

void Animation::release_pixel_target() { pixel_target().reset(); }

// Walks the chunks from near to far and returns the object of the first triangle that is hit and
// accepted. Within one chunk the triangles are tried in vertex order, not by depth.
Object* Animation::object_at(float time, const Ray& ray, const ObjectFilter& filter) {
  // The ray arrives with y in the pixel sense, opposite to that of the chunks' world space, so y
  // is negated at both ends.
  const Vector3f o{ray.origin.x, -ray.origin.y, ray.origin.z};
  const Vector3f e{ray.end.x, -ray.end.y, ray.end.z};
  get_render_chunks_ut(time, matrix_look_at(o, e, {0, -1, 0}));
  // Nearest first: the depths are distances along the ray.
  std::sort(chunks_ut.begin(), chunks_ut.end(),
            [](const auto& a, const auto& b) { return nearer_first(a->depth, b->depth); });
  for (const auto& chunk : chunks_ut) {
    if (!chunk) continue;
    // Moving the two ray ends into the chunk's own space once is cheaper than moving each vertex
    // into the world.
    const Kiln::Matrix4 inverse = Kiln::Matrix4::Inverse(chunk->world);
    Vector3f lo = o;
    Vector3f le = e;
    Kiln::Matrix4::TransformPoint(lo, inverse);
    Kiln::Matrix4::TransformPoint(le, inverse);
    // round(alpha x 255) <= 0, or NaN.
    if (!(chunk->alpha * 255 + 0.5f >= 1)) continue;
    const Material& material = *chunk->material;
    const Map& map = material.map;
    const Map& second = material.second_map;
    if (!map.texture) continue;
    const std::vector<RenderVertex>& v = chunk->vertices;
    // Vertices come in threes without indices; the bound k + 2 ignores an incomplete last
    // triangle.
    for (std::size_t k = 0; k + 2 < v.size(); k += 3) {
      RayHit hit;
      if (!intersect_ray_triangle(lo, le, position(v[k]), position(v[k + 1]), position(v[k + 2]),
                                  hit))
        continue;
      // The three weights sum to 1, so the texture coordinates at the hit are a weighted mean of
      // the corners'.
      const float w1 = 1 - hit.w2 - hit.w3;
      const float u = w1 * v[k].u + hit.w2 * v[k + 1].u + hit.w3 * v[k + 2].u;
      const float tv = w1 * v[k].v + hit.w2 * v[k + 1].v + hit.w3 * v[k + 2].v;
      // Opaque white stands in for an absent second texture, leaving the first map's alpha to
      // decide alone.
      const Kiln::Color c2 = second.texture
                                 ? sample_texel(second.texture_matrix, second.texture.get(), u, tv,
                                                second.wrap_u != 0, second.wrap_v != 0)
                                 : Kiln::Color(255, 255, 255, 255);
      const Kiln::Color c1 = sample_texel(map.texture_matrix, map.texture.get(), u, tv,
                                          map.wrap_u != 0, map.wrap_v != 0);
      // A filter replaces the alpha test entirely and sees just the first map's colour. Without
      // one, the product of both alphas must reach 255: 15 x 17 is a hit, 15 x 16 is not.
      if (filter) {
        if (filter(chunk->object, c1)) return chunk->object;
      } else if (c1.mAlpha * c2.mAlpha / 255 > 0) {
        return chunk->object;
      }
    }
  }
  return nullptr;
}

// Solves for the weights of t2 and t3 and the position along the ray, the Möller-Trumbore way. The
// position is not limited to the segment: hit.t is 0 at o, 1 at e, and may lie outside that range.
bool intersect_ray_triangle(const Vector3f& o, const Vector3f& e, const Vector3f& t1,
                            const Vector3f& t2, const Vector3f& t3, RayHit& hit) {
  const Vector3f d = e - o;
  const Vector3f e1 = t2 - t1;
  const Vector3f e2 = t3 - t1;
  const Vector3f p = math::cross(d, e2);
  float det = math::dot(e1, p);
  Vector3f s;
  // The sign of det tells which side the ray comes from. Negating s and det together makes both
  // sides of a triangle count.
  if (det > 0) {
    s = o - t1;
  } else {
    s = t1 - o;
    det = -det;
  }
  // Rejects rays nearly parallel to the triangle, degenerate triangles and NaN, and keeps the
  // divisions below away from zero.
  if (!(det >= 0.0001f)) return false;
  // Both weights are still multiplied by det here, so they are compared with det instead of 1 and
  // divided only after a hit is certain.
  const float w2 = math::dot(s, p);
  if (!(w2 >= 0 && w2 <= det)) return false;
  const Vector3f q = math::cross(s, e1);
  const float w3 = math::dot(d, q);
  if (!(w3 >= 0 && w2 + w3 <= det)) return false;
  hit.w2 = w2 / det;
  hit.w3 = w3 / det;
  hit.t = math::dot(e2, q) / det;
  return true;
}

Kiln::Color sample_texel(const Kiln::Matrix4& m, Kiln::Image* image, float u, float v, bool wrap_u,
                         bool wrap_v) {
  if (!image || image->GetWidth() <= 0 || image->GetHeight() <= 0) return Kiln::Color(0, 0, 0, 0);
  const int width = image->GetWidth();
  const int height = image->GetHeight();
  float mu = 0;
  float mv = 0;
  map_uv(m, u, v, mu, mv);
  // Wrapping needs both sides to be powers of two; for other sizes the wrap flags have no effect
  // and the coordinate is clamped.
  const bool wraps = power_of_two(width) && power_of_two(height);
  mu = wraps && wrap_u ? wrap01(mu) : clamp01(mu);
  mv = wraps && wrap_v ? wrap01(mv) : clamp01(mv);
  // Picks the nearest texel, with 0 and 1 on the centres of the outer ones: at width 256, 0.5
  // gives 127.5 + 0.5 = 128 and 1 gives 255.
  const int x = static_cast<int>(static_cast<float>(width - 1) * mu + 0.5f);
  const int y = static_cast<int>(static_cast<float>(height - 1) * mv + 0.5f);
  if (auto* memory = dynamic_cast<Kiln::MemoryImage*>(image)) return memory->ReadPixelClamped(x, y);
  return image->ReadPixel(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
}

}  // namespace talvo::kiln::a3d
