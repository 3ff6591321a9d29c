#pragma once

// Rays against textured triangles: the intersection and the texel a hit
// lands on.

#include "framework/core/types/Color.h"
#include "framework/graphics/Matrix4.h"
#include "talvo/math/Vector3.h"

namespace Kiln {
class Image;
}

namespace talvo::kiln::a3d {

using Vector3f = math::Vector3<float>;

// From the origin towards the end point.
struct Ray {
  Vector3f origin;
  Vector3f end;
};

// Barycentric weights of the second and third corner, and the ray
// parameter.
struct RayHit {
  float w2 = 0;
  float w3 = 0;
  float t = 0;
};

// Whether the line through o and e crosses the triangle (either face);
// nearly parallel rays miss.
bool intersect_ray_triangle(const Vector3f& o, const Vector3f& e, const Vector3f& t1,
                            const Vector3f& t2, const Vector3f& t3, RayHit& hit);

// The pixel of the image under (u, v) mapped by m: wrapped where asked and
// the image's sides are powers of two, clamped otherwise. Transparent black
// for no image.
Kiln::Color sample_texel(const Kiln::Matrix4& m, Kiln::Image* image, float u, float v, bool wrap_u,
                         bool wrap_v);

}  // namespace talvo::kiln::a3d
