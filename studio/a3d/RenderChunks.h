#pragma once

// The geometry of drawn animations: the vertex record of the render chunks
// and of the draw batch, float rectangles, billboard quads and the blend of
// packed vertex colours.

#include <cstdint>
#include <vector>

#include "framework/core/types/DrawTypes.h"

namespace talvo::kiln::a3d {

class Object;

// The graphics' textured-triangle vertex, taken by the triangle operations
// as it is (36 bytes): x, y, z, rhw, u, v, u2, v2 and a 0xAARRGGBB colour.
// Three consecutive vertices make a triangle.
using RenderVertex = Kiln::TriangleVertex;

// (min x, min y, max x, max y); texture rectangles are (left u, top v,
// right u, bottom v).
struct FloatRect {
  float min_x = 0;
  float min_y = 0;
  float max_x = 0;
  float max_y = 0;

  friend constexpr bool operator==(const FloatRect&, const FloatRect&) = default;
};

// The six vertices of the billboard of the object's current map frame, in
// y-up model space around the origin. Throws std::out_of_range when the
// frame index is outside the map's frames or images.
void build_billboard_quad(std::vector<RenderVertex>& vertices, const Object& object);
// Two triangles (0, 1, 2) and (3, 2, 1) over a pixel rectangle (y down),
// written with y negated and z 0.
void fill_quad(const FloatRect& position, const FloatRect& texture,
               std::vector<RenderVertex>& vertices);
// Each channel of two packed colours blended by f (0: a, 1: b), truncated.
std::uint32_t lerp_packed_color(std::uint32_t a, std::uint32_t b, float f);

}  // namespace talvo::kiln::a3d
