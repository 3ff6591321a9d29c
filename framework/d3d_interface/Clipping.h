#pragma once
// Polygon clipping (Sutherland-Hodgman) of both vertex layouts against
// screen rectangles and the unit square of texture space, and the packing of
// framework colours into vertex colours.

#include <cstdint>

#include "framework/core/types/Color.h"
#include "framework/core/types/IntRect.h"
#include "framework/d3d/Vertices.h"
#include "framework/d3d_interface/VertexList.h"

namespace talvo::g::d3d {
class Device;
}

namespace Kiln {

// 0xAARRGGBB; channels are not clamped.
inline std::uint32_t PackColor(const Color& color) { return color.ToInt(); }

// Which side of a plane a clip keeps.
enum class ClipKeep {
    AtOrAbove, // coordinate >= plane
    Below,     // coordinate < plane
};

// Clip axes: 0 x, 1 y, 2 z, 3 tu, 4 tv; any other axis reads 0.
enum ClipAxis : int { kClipX = 0, kClipY = 1, kClipZ = 2, kClipU = 3, kClipV = 4 };

// Every float field a + (b - a) t; the colour by channel (truncated) unless
// both colours are equal; the specular of a.
_D3DTLVERTEX InterpolateVertex(const _D3DTLVERTEX& a, const _D3DTLVERTEX& b, float t);
_D3DVERTEX InterpolateVertex(const _D3DVERTEX& a, const _D3DVERTEX& b, float t);

// One edge from a to b against the plane: appends the intersection and/or b
// as the kept side requires.
void ClipEdge(ClipKeep keep, int axis, float plane, const _D3DTLVERTEX& a, const _D3DTLVERTEX& b, TLVertexList& out);
void ClipEdge(ClipKeep keep, int axis, float plane, const _D3DVERTEX& a, const _D3DVERTEX& b, UntransformedVertexList& out);

// The polygon against one plane, appended to out (edges from the last vertex
// to the first, then in order). Fewer than 2 vertices add nothing.
void ClipPolygon(ClipKeep keep, int axis, float plane, const TLVertexList& in, TLVertexList& out);
void ClipPolygon(ClipKeep keep, int axis, float plane, const UntransformedVertexList& in, UntransformedVertexList& out);

// Keeps the part with 0 <= tu < 1 and 0 <= tv < 1, in place.
void ClipToTextureSquare(TLVertexList& list);
void ClipToTextureSquare(UntransformedVertexList& list);

// Clips the polygon to the rectangle and draws what remains (more than 2
// vertices) as a triangle fan of screen-space vertices.
void DrawClippedPolygon(const IntRect& rect, const _D3DTLVERTEX* polygon, int count, talvo::g::d3d::Device& device);
void DrawClippedPolygon(const IntRect& rect, const TLVertexList& polygon, talvo::g::d3d::Device& device);

} // namespace Kiln
