#pragma once
// The drawing slots of the images the 3-D interface draws into (the screen
// and render-target images), mapped onto the interface's operations. The
// Graphics of a draw is the one currently drawing on the destination.
// Sources that are sub-images of an atlas are drawn from the atlas, with the
// source rectangle moved by the sub-image's offset; the image actually drawn
// gets its drawn flag.

#include <cstdint>

#include "framework/core/types/Color.h"
#include "framework/core/types/DrawTypes.h"
#include "framework/core/types/IntRect.h"
#include "framework/core/util/AffineTransform.h"

namespace Kiln {

class D3DInterfaceImpl;
class Image;

namespace d3d_slots {

bool FillPolygon(D3DInterfaceImpl& d3d, Image& dest, const IntPoint* points, int count, const IntRect& clip,
                 const Color& color, int drawMode, int tx, int ty);
void FillRectangle(D3DInterfaceImpl& d3d, Image& dest, const IntRect& rect, const Color& color, int drawMode);
void DrawLineSegment(D3DInterfaceImpl& d3d, Image& dest, double x1, double y1, double x2, double y2, const Color& color,
                     int drawMode);
// Clipped to the destination; nothing when nothing of it is left.
void BltImage(D3DInterfaceImpl& d3d, Image& dest, Image* source, int x, int y, const IntRect& src, const Color& color,
              int drawMode);
void BltImageF(D3DInterfaceImpl& d3d, Image& dest, Image* source, float x, float y, const IntRect& src, const IntRect& clip,
               const Color& color, int drawMode);
void BltImageRotated(D3DInterfaceImpl& d3d, Image& dest, Image* source, float x, float y, const IntRect& src,
                     const IntRect& clip, const Color& color, int drawMode, double angle, float centerX, float centerY);
void BltImageStretched(D3DInterfaceImpl& d3d, Image& dest, Image* source, const IntRect& destRect, const IntRect& src,
                       const IntRect& clip, const Color& color, int drawMode, bool fastStretch, bool mirror);
void BltImageMatrix(D3DInterfaceImpl& d3d, Image& dest, Image* source, float x, float y, const Matrix3& matrix,
                    const IntRect& clip, const Color& color, int drawMode, const IntRect& src, bool linear);
void BltTexturedTriangles(D3DInterfaceImpl& d3d, Image& dest, Image* source, const TexturedTriangle* triangles, int count,
                          const Color& color, int drawMode, float tx, float ty, bool linear);
void BltTexturedTriangleList(D3DInterfaceImpl& d3d, Image& dest, Image* source, const TexturedTriangle* const* triangles,
                             int count, const Color& color, int drawMode, bool linear);
void BltImageMirror(D3DInterfaceImpl& d3d, Image& dest, Image* source, int x, int y, const IntRect& src, const Color& color,
                    int drawMode);

} // namespace d3d_slots
} // namespace Kiln
