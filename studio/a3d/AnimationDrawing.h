#pragma once

// Helpers shared by posing, the chunk builders, the draw paths and the
// queries of an animation.

#include <cmath>

#include "framework/graphics/Matrix4.h"
#include "studio/a3d/Animation.h"
#include "studio/a3d/MatrixBuilders.h"

namespace Kiln {
class ImageGraphics;
}

namespace talvo::kiln::a3d {

// Model space to the animation's pixel space through a camera:
// view x S(1, -1, 1) x projection x viewport.
Kiln::Matrix4 camera_pixel_matrix(const Camera& camera);
// The pose of a named transformation at a time: base x its pose matrix
// for its local time.
Kiln::Matrix4 named_pose(g::TransformationController& c, float time);

// A texture size that may wrap: a power of two.
inline bool power_of_two(int v) { return v > 0 && (v & (v - 1)) == 0; }

// A texture, a visible material and a visible object.
inline bool drawable(const Object& o) {
  return o.material.map.texture && o.material.alpha > 0 && o.visibility > 0;
}

// The first two components of (u, v, 1, 1) x m.
inline void map_uv(const Kiln::Matrix4& m, float u, float v, float& out_u, float& out_v) {
  out_u = u * m.m[0][0] + v * m.m[1][0] + m.m[2][0] + m.m[3][0];
  out_v = u * m.m[0][1] + v * m.m[1][1] + m.m[2][1] + m.m[3][1];
}

// Depth orders that keep a strict weak order when a depth is NaN (such
// chunks go last).
inline bool farther_first(float a, float b) { return a > b || (!std::isnan(a) && std::isnan(b)); }
inline bool nearer_first(float a, float b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

// The image context behind a graphics face; throws for anything else.
Kiln::ImageGraphics& image_graphics(Kiln::Graphics* g);

// In debug builds, stops when drawing moves off the thread that drew
// first (the batch and the chunk caches are shared).
void check_draw_thread();

}  // namespace talvo::kiln::a3d
