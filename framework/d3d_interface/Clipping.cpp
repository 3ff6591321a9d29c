/*
 * Clips convex or other polygons one plane at a time: ClipPolygonT walks the edges, ClipEdgeT
 * decides what each edge contributes, and InterpolateVertex makes the vertex where an edge crosses
 * the plane. Templates hold the work for both vertex layouts, and the public overloads only
 * forward to them. Clipping against several planes passes the polygon back and forth between two
 * lists. Since each pass appends to its output, that list has to be emptied before it is reused.
 */
#include "framework/d3d_interface/Clipping.h"

#include <algorithm>

#include "framework/d3d/Device.h"

namespace Kiln {

namespace {

std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, float t)
{
    if (a == b)
        return a;
    std::uint32_t result = 0;
    // Works on one 8-bit channel at a time, from alpha down to blue. A channel going from 0 to 255
    // at t 0.5 gives 127.5, stored as 127.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const float ca = static_cast<float>((a >> shift) & 0xFF);
        const float cb = static_cast<float>((b >> shift) & 0xFF);
        // Truncation toward zero; t outside 0..1 cannot push a channel into
        // its neighbour.
        const int c = std::clamp(static_cast<int>(ca + (cb - ca) * t), 0, 255);
        result |= static_cast<std::uint32_t>(c) << shift;
    }
    return result;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

template <class V>
float Coordinate(const V& v, int axis)
{
    switch (axis) {
    case kClipX:
        return v.x;
    case kClipY:
        return v.y;
    case kClipZ:
        return v.z;
    case kClipU:
        return v.tu;
    case kClipV:
        return v.tv;
    default:
        return 0.0f;
    }
}

template <class V>
void ClipEdgeT(ClipKeep keep, int axis, float plane, const V& a, const V& b, VertexList<V>& out)
{
    const float ca = Coordinate(a, axis);
    const float cb = Coordinate(b, axis);
    // "Inside" is the kept side.
    const bool aIn = keep == ClipKeep::AtOrAbove ? !(ca < plane) : ca < plane;
    const bool bIn = keep == ClipKeep::AtOrAbove ? !(cb < plane) : cb < plane;
    if (!aIn && !bIn)
        return;
    if (aIn && bIn) {
        // Only the end vertex is added; a was already added by the edge that ends at it.
        out.push_back(b);
        return;
    }
    // The ends lie on opposite sides, so for finite coordinates the divisor is not zero. From -10
    // to 30 against plane 0, t is 10 / 40 = 0.25. The cut goes in before b to keep the vertices in
    // order around the polygon.
    const V cut = InterpolateVertex(a, b, (plane - ca) / (cb - ca));
    out.push_back(cut);
    if (bIn)
        out.push_back(b);
}

template <class V>
void ClipPolygonT(ClipKeep keep, int axis, float plane, const VertexList<V>& in, VertexList<V>& out)
{
    const int n = in.size();
    if (n < 2)
        return;
    // Starting with the closing edge makes every vertex the end of exactly one edge. A square from
    // 0 to 10 kept at or above x 5 yields (5,0), (10,0), (10,10) and (5,10).
    ClipEdgeT(keep, axis, plane, in[n - 1], in[0], out);
    for (int i = 0; i + 1 < n; ++i)
        ClipEdgeT(keep, axis, plane, in[i], in[i + 1], out);
}

template <class V>
void ClipToTextureSquareT(VertexList<V>& list)
{
    // Four passes, an even number, leave the result back in the caller's list. It may end up
    // empty.
    VertexList<V> scratch;
    ClipPolygonT(ClipKeep::AtOrAbove, kClipU, 0.0f, list, scratch);
    list.clear();
    ClipPolygonT(ClipKeep::AtOrAbove, kClipV, 0.0f, scratch, list);
    scratch.clear();
    ClipPolygonT(ClipKeep::Below, kClipU, 1.0f, list, scratch);
    list.clear();
    ClipPolygonT(ClipKeep::Below, kClipV, 1.0f, scratch, list);
}

} // namespace

namespace {

// Every field but the specular colour, which is taken from the first vertex.
template <class V>
V LerpVertex(const V& a, const V& b, float t)
{
    // Copying a first is what carries its specular colour over, since no line below touches that
    // field.
    V r = a;
    r.x = Lerp(a.x, b.x, t);
    r.y = Lerp(a.y, b.y, t);
    r.z = Lerp(a.z, b.z, t);
    // Only the screen-space layout has rhw; for the other layout this line is dropped at compile
    // time.
    if constexpr (requires { r.rhw; })
        r.rhw = Lerp(a.rhw, b.rhw, t);
    r.diffuse = Lerp(a.diffuse, b.diffuse, t);
    r.tu = Lerp(a.tu, b.tu, t);
    r.tv = Lerp(a.tv, b.tv, t);
    r.tu2 = Lerp(a.tu2, b.tu2, t);
    r.tv2 = Lerp(a.tv2, b.tv2, t);
    return r;
}

} // namespace

_D3DTLVERTEX InterpolateVertex(const _D3DTLVERTEX& a, const _D3DTLVERTEX& b, float t) { return LerpVertex(a, b, t); }

_D3DVERTEX InterpolateVertex(const _D3DVERTEX& a, const _D3DVERTEX& b, float t) { return LerpVertex(a, b, t); }

void ClipEdge(ClipKeep keep, int axis, float plane, const _D3DTLVERTEX& a, const _D3DTLVERTEX& b, TLVertexList& out)
{
    ClipEdgeT(keep, axis, plane, a, b, out);
}

void ClipEdge(ClipKeep keep, int axis, float plane, const _D3DVERTEX& a, const _D3DVERTEX& b, UntransformedVertexList& out)
{
    ClipEdgeT(keep, axis, plane, a, b, out);
}

void ClipPolygon(ClipKeep keep, int axis, float plane, const TLVertexList& in, TLVertexList& out)
{
    ClipPolygonT(keep, axis, plane, in, out);
}

void ClipPolygon(ClipKeep keep, int axis, float plane, const UntransformedVertexList& in, UntransformedVertexList& out)
{
    ClipPolygonT(keep, axis, plane, in, out);
}

void ClipToTextureSquare(TLVertexList& list) { ClipToTextureSquareT(list); }

void ClipToTextureSquare(UntransformedVertexList& list) { ClipToTextureSquareT(list); }

void DrawClippedPolygon(const IntRect& rect, const TLVertexList& polygon, talvo::g::d3d::Device& device)
{
    // The caller's polygon is const, so the passes alternate between a copy and a second list,
    // ending in the copy.
    TLVertexList a(polygon);
    TLVertexList b;
    const float left = static_cast<float>(rect.x);
    const float top = static_cast<float>(rect.y);
    // Converted before adding, so a large x plus width cannot overflow an int.
    const float right = static_cast<float>(rect.x) + static_cast<float>(rect.width);
    const float bottom = static_cast<float>(rect.y) + static_cast<float>(rect.height);
    ClipPolygon(ClipKeep::AtOrAbove, kClipX, left, a, b);
    a.clear();
    ClipPolygon(ClipKeep::AtOrAbove, kClipY, top, b, a);
    b.clear();
    ClipPolygon(ClipKeep::Below, kClipX, right, a, b);
    a.clear();
    ClipPolygon(ClipKeep::Below, kClipY, bottom, b, a);
    // A fan of n vertices has n - 2 triangles, so 5 vertices draw 3. Returning here also keeps a
    // negative count from turning into a huge unsigned one below.
    if (a.size() <= 2)
        return;
    // Vertex format is the only device state set here; texture and blending stay as the caller
    // left them.
    if (device.fvf() != _D3DTLVERTEX::fvf)
        device.set_fvf(_D3DTLVERTEX::fvf);
    device.draw_primitive_up(platform::d3d9::pt_triangle_fan, static_cast<std::uint32_t>(a.size() - 2), a.Data(),
                             sizeof(_D3DTLVERTEX));
}

void DrawClippedPolygon(const IntRect& rect, const _D3DTLVERTEX* polygon, int count, talvo::g::d3d::Device& device)
{
    TLVertexList list;
    for (int i = 0; i < count; ++i)
        list.push_back(polygon[i]);
    DrawClippedPolygon(rect, list, device);
}

} // namespace Kiln
