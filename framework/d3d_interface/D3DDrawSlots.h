#pragma once
// The drawing slots shared by the images the 3-D interface draws into (the
// screen and the render-target images): each slot goes to d3d_slots on the
// interface DrawTarget names, and draws nothing when it names none. Made for
// the two image bases in D3DDrawSlots.cpp.

#include <cstdint>

#include "framework/core/types/Color.h"
#include "framework/core/types/DrawTypes.h"
#include "framework/core/types/IntRect.h"
#include "framework/core/util/AffineTransform.h"

namespace Kiln {

class D3DInterfaceImpl;
class Image;

template <class Base>
class D3DDrawSlots : public Base {
public:
    using Base::Base;

    bool FillPolygon(const IntPoint* points, int count, const IntRect& clip, const Color& color, int drawMode, int tx,
                     int ty, bool convex) override;
    void FillRectangle(const IntRect& rect, const Color& color, int drawMode) override;
    void DrawLineSegment(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void DrawLineSegmentAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void BltImage(Image* source, int x, int y, const IntRect& srcRect, const Color& color, int drawMode) override;
    void BltImageF(Image* source, float x, float y, const IntRect& srcRect, const IntRect& clip, const Color& color,
                   int drawMode) override;
    void BltImageRotated(Image* source, float x, float y, const IntRect& srcRect, const IntRect& clip, const Color& color,
                         int drawMode, double angle, float centerX, float centerY) override;
    void BltImageStretched(Image* source, const IntRect& destRect, const IntRect& srcRect, const IntRect& clip,
                           const Color& color, int drawMode, bool fastStretch) override;
    void BltImageMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const IntRect& clip, const Color& color,
                        int drawMode, const IntRect& srcRect, bool linearBlend) override;
    void BltTexturedTriangles(Image* source, const TexturedTriangle* triangles, int count, const IntRect& clip,
                              const Color& color, int drawMode, float tx, float ty, bool linearBlend) override;
    void BltTexturedTriangleList(Image* source, const TexturedTriangle* const* triangles, int count, const IntRect& clip,
                                 const Color& color, int drawMode, float tx, float ty, bool linearBlend) override;
    void BltImageMirror(Image* source, int x, int y, const IntRect& srcRect, const Color& color, int drawMode) override;
    void BltImageStretchedMirror(Image* source, const IntRect& destRect, const IntRect& srcRect, const IntRect& clip,
                                 const Color& color, int drawMode, bool fastStretch) override;

protected:
    // The interface to draw with now, or null.
    virtual D3DInterfaceImpl* DrawTarget() = 0;
};

} // namespace Kiln
