/*
 * Routes the drawing operations of an image to the 3-D interface. Each method asks DrawTarget for
 * the interface and, when it gets one, calls the matching d3d_slots function with *this as the
 * image the call was made on. With a null target nothing is drawn, and no other drawing path is
 * tried here. The class is a template over its base, so memory images and screen images share
 * these bodies.
 */
#include "framework/d3d_interface/D3DDrawSlots.h"

// D3DImage.h and ScreenImage.h declare the instantiations at the end extern;
// included here, their declarations come first in a unity batch too.
#include "framework/d3d_interface/D3DImage.h"
#include "framework/d3d_interface/D3DImageSlots.h"
#include "framework/d3d_interface/ScreenImage.h"
#include "framework/d3d_interface/ScreenImageBase.h"
#include "framework/graphics/MemoryImage.h"

namespace Kiln {

// The one operation here that reports back: false means there was no target, otherwise the result
// is that of the shared function. The unnamed last flag has no effect.
template <class Base>
bool D3DDrawSlots<Base>::FillPolygon(const IntPoint* points, int count, const IntRect& clip, const Color& color,
                                     int drawMode, int tx, int ty, bool)
{
    D3DInterfaceImpl* d3d = DrawTarget();
    if (!d3d)
        return false;
    return d3d_slots::FillPolygon(*d3d, *this, points, count, clip, color, drawMode, tx, ty);
}

template <class Base>
void D3DDrawSlots<Base>::FillRectangle(const IntRect& rect, const Color& color, int drawMode)
{
    // The pointer is declared in the condition, so it exists only where it is known to be
    // non-null. The methods below use the same form.
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::FillRectangle(*d3d, *this, rect, color, drawMode);
}

template <class Base>
void D3DDrawSlots<Base>::DrawLineSegment(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::DrawLineSegment(*d3d, *this, x1, y1, x2, y2, color, drawMode);
}

// Makes the same call as DrawLineSegment, so on this path both kinds of line come out alike.
template <class Base>
void D3DDrawSlots<Base>::DrawLineSegmentAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::DrawLineSegment(*d3d, *this, x1, y1, x2, y2, color, drawMode);
}

template <class Base>
void D3DDrawSlots<Base>::BltImage(Image* source, int x, int y, const IntRect& srcRect, const Color& color, int drawMode)
{
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::BltImage(*d3d, *this, source, x, y, srcRect, color, drawMode);
}

// Unlike BltImage, this takes a float position and a clip rectangle, and both are passed on
// unchanged.
template <class Base>
void D3DDrawSlots<Base>::BltImageF(Image* source, float x, float y, const IntRect& srcRect, const IntRect& clip,
                                   const Color& color, int drawMode)
{
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::BltImageF(*d3d, *this, source, x, y, srcRect, clip, color, drawMode);
}

template <class Base>
void D3DDrawSlots<Base>::BltImageRotated(Image* source, float x, float y, const IntRect& srcRect, const IntRect& clip,
                                         const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    // Angle and rotation centre go through as given; no conversion of units or origin happens at
    // this level.
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::BltImageRotated(*d3d, *this, source, x, y, srcRect, clip, color, drawMode, angle, centerX, centerY);
}

template <class Base>
void D3DDrawSlots<Base>::BltImageStretched(Image* source, const IntRect& destRect, const IntRect& srcRect,
                                           const IntRect& clip, const Color& color, int drawMode, bool fastStretch)
{
    // The closing false asks for the unmirrored form; BltImageStretchedMirror calls the same
    // function with true.
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::BltImageStretched(*d3d, *this, source, destRect, srcRect, clip, color, drawMode, fastStretch, false);
}

template <class Base>
void D3DDrawSlots<Base>::BltImageMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const IntRect& clip,
                                        const Color& color, int drawMode, const IntRect& srcRect, bool linearBlend)
{
    // The argument order differs from the method's own: srcRect follows the draw mode here in
    // both, but the clip comes right after the matrix, so keep the two rectangles apart when
    // editing.
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::BltImageMatrix(*d3d, *this, source, x, y, matrix, clip, color, drawMode, srcRect, linearBlend);
}

// The clip rectangle is unnamed and does not reach the shared function, while the offset tx, ty
// does.
template <class Base>
void D3DDrawSlots<Base>::BltTexturedTriangles(Image* source, const TexturedTriangle* triangles, int count, const IntRect&,
                                              const Color& color, int drawMode, float tx, float ty, bool linearBlend)
{
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::BltTexturedTriangles(*d3d, *this, source, triangles, count, color, drawMode, tx, ty, linearBlend);
}

// Takes an array of pointers to triangles instead of a contiguous array. Neither the clip
// rectangle nor the two offsets are passed on, so changing them has no effect on this path.
template <class Base>
void D3DDrawSlots<Base>::BltTexturedTriangleList(Image* source, const TexturedTriangle* const* triangles, int count,
                                                 const IntRect&, const Color& color, int drawMode, float, float,
                                                 bool linearBlend)
{
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::BltTexturedTriangleList(*d3d, *this, source, triangles, count, color, drawMode, linearBlend);
}

// Mirroring at natural size has a shared function of its own, unlike the stretched mirror below,
// which is a flag on the ordinary stretch.
template <class Base>
void D3DDrawSlots<Base>::BltImageMirror(Image* source, int x, int y, const IntRect& srcRect, const Color& color,
                                        int drawMode)
{
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::BltImageMirror(*d3d, *this, source, x, y, srcRect, color, drawMode);
}

template <class Base>
void D3DDrawSlots<Base>::BltImageStretchedMirror(Image* source, const IntRect& destRect, const IntRect& srcRect,
                                                 const IntRect& clip, const Color& color, int drawMode, bool fastStretch)
{
    // Only the closing true differs from BltImageStretched, so a change to the shared function
    // affects both.
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::BltImageStretched(*d3d, *this, source, destRect, srcRect, clip, color, drawMode, fastStretch, true);
}

// The method bodies are visible only in this source file, so other sources link against these two
// instantiations. Using the template with a further base needs another line here, or its methods
// will be unresolved at link time.
template class D3DDrawSlots<MemoryImage>;
template class D3DDrawSlots<ScreenImageBase>;

} // namespace Kiln
