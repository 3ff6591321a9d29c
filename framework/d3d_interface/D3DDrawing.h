#pragma once
// The drawing operations of the 3-D interface: image blits (plain, clipped,
// mirrored, stretched, rotated, through a matrix), filled rectangles,
// convex polygons, lines and textured triangle lists. Every image is drawn
// as one screen-space quad per texture piece; triangles stream through a
// vertex batch and are split across the pieces in texture space.
//
// Draw modes: 0 normal, 1 additive, 2 multiply. Colours are packed as
// 0xAARRGGBB. Nothing is reported: a minimized window, a device that is not
// there, a texture that cannot be made or an empty rectangle draws nothing.
// Main thread only.

#include "framework/core/types/Color.h"
#include "framework/core/types/DrawTypes.h"
#include "framework/core/types/IntRect.h"
#include "framework/core/util/AffineTransform.h"

namespace Kiln {

class D3DInterfaceImpl;
class ImageGraphics;
class MemoryImage;

// Where the image range 0..1 of a triangle's texture coordinates lands in
// the textures: (offset + scale x u) for each of the two stages. A sub-image
// of an atlas maps onto its rectangle of the atlas.
struct TriangleMapping {
    float uOffset = 0.0f;
    float vOffset = 0.0f;
    float uScale = 1.0f;
    float vScale = 1.0f;
    float u2Offset = 0.0f;
    float v2Offset = 0.0f;
    float u2Scale = 1.0f;
    float v2Scale = 1.0f;
};

// The source rectangle of image at (x, y), unscaled. linear chooses bilinear
// filtering.
void Blt(D3DInterfaceImpl& d3d, MemoryImage* image, float x, float y, const IntRect& src, const Color& color, int drawMode,
         ImageGraphics* graphics, bool linear);
// The same at a fractional position, clipped to clip.
void BltF(D3DInterfaceImpl& d3d, MemoryImage* image, float x, float y, const IntRect& src, const IntRect& clip,
          const Color& color, int drawMode, ImageGraphics* graphics);
// The source rectangle through transform, shifted by (x, y). Centred: the
// source's centre is the transform's origin and no half-pixel shift is
// applied. Quads that leave clip (when given) are clipped in software.
void BltTransformed(D3DInterfaceImpl& d3d, MemoryImage* image, const IntRect* clip, const Color& color, int drawMode,
                    const IntRect& src, const Matrix3& transform, bool linear, ImageGraphics* graphics, float x, float y,
                    bool centred);
// Mirrored left to right at (x, y).
void BltMirror(D3DInterfaceImpl& d3d, MemoryImage* image, float x, float y, const IntRect& src, const Color& color,
               int drawMode, ImageGraphics* graphics, bool linear);
// Stretched onto dest (mirrored when asked); fastStretch turns filtering off.
void BltStretched(D3DInterfaceImpl& d3d, MemoryImage* image, const IntRect& dest, const IntRect& src, const IntRect& clip,
                  const Color& color, int drawMode, bool fastStretch, ImageGraphics* graphics, bool mirror);
// Rotated by angle (radians) about (centerX, centerY), relative to (x, y).
void BltRotated(D3DInterfaceImpl& d3d, MemoryImage* image, float x, float y, const IntRect& clip, const Color& color,
                int drawMode, double angle, float centerX, float centerY, const IntRect& src, ImageGraphics* graphics);

void FillRect(D3DInterfaceImpl& d3d, const IntRect& rect, const Color& color, int drawMode, ImageGraphics* graphics);
// A convex polygon as a triangle fan, offset by (tx, ty); clipped in software
// when clip is given. Fewer than three points draw nothing.
void FillPolygon(D3DInterfaceImpl& d3d, const IntPoint* points, int count, const IntRect* clip, const Color& color,
                 int drawMode, int tx, int ty, ImageGraphics* graphics);
void DrawLine(D3DInterfaceImpl& d3d, double x1, double y1, double x2, double y2, const Color& color, int drawMode,
              ImageGraphics* graphics);

// Screen-space triangles offset by (x, y). A vertex colour of 0 takes the
// draw colour. Without an image the triangles are drawn untextured.
void DrawTrianglesTex(D3DInterfaceImpl& d3d, const TexturedTriangle* triangles, int count, const Color& color, int drawMode,
                      MemoryImage* image, ImageGraphics* graphics, float x, float y, bool linear,
                      const TriangleMapping& mapping);
// Triangles in 3-D, placed by the Graphics' world, view and projection
// matrices (and texture matrices). Only the first array is read.
void DrawTrianglesTexList(D3DInterfaceImpl& d3d, const TexturedTriangle* const* triangles, int count, const Color& color,
                          int drawMode, MemoryImage* image, ImageGraphics* graphics, bool linear,
                          const TriangleMapping& mapping);

} // namespace Kiln
