/*
 * Forwards drawing calls on an image to the free functions of d3d_slots, handing them the
 * interface and the image itself ahead of the caller's arguments. Every drawing method first asks
 * DrawTarget() for the interface, and a null answer ends the call with nothing drawn. The pointer
 * behind that answer is set at construction and looked up again by Reinitialise(), in both cases
 * without taking ownership.
 */
#include "d3d/interface/D3DImage.h"

#include "d3d/interface/D3DImageSlots.h"
#include "d3d/interface/D3DInterfaceImpl.h"
#include "framework/core/app/App.h"

namespace Kiln {

D3DInterfaceImpl* InterfaceOf(KilnAppBase* app)
{
    // The application is tested before its member is read, so a null application gives a null
    // interface instead of a crash.
    if (!app || !app->mD3DInterface)
        return nullptr;
    // The dynamic_cast turns an interface of another class into null, which the drawing methods
    // already handle as having nothing to draw with.
    return dynamic_cast<D3DInterfaceImpl*>(app->mD3DInterface.get());
}

D3DImage::D3DImage() : D3DImage(GetKilnApp(), InterfaceOf(GetKilnApp())) {}

// The interface is stored as given and not compared with the application's own. A later
// Reinitialise() replaces it with whatever GetApp() holds by then.
D3DImage::D3DImage(KilnAppBase* app, D3DInterfaceImpl* d3d) : MemoryImage(app), mInterface(d3d) {}

// IsDrawingInto() is virtual and asked again on each drawing call, so the answer can change
// between two calls. It is asked only once mInterface is known to be set, so an override reached
// from here can count on that.
D3DInterfaceImpl* D3DImage::DrawTarget() { return mInterface && IsDrawingInto() ? mInterface : nullptr; }

// When the application has no suitable interface, the member ends up null and drawing is skipped
// until a later call finds one.
void D3DImage::Reinitialise()
{
    mInterface = nullptr;
    mInterface = InterfaceOf(GetApp());
}

// Gives false without a target, otherwise the slot's own result. The last parameter is unnamed
// because the slot takes no convexity flag.
bool D3DImage::FillPolygon(const IntPoint* points, int count, const IntRect& clip, const Color& color, int drawMode,
                           int tx, int ty, bool)
{
    D3DInterfaceImpl* d3d = DrawTarget();
    if (!d3d)
        return false;
    return d3d_slots::FillPolygon(*d3d, *this, points, count, clip, color, drawMode, tx, ty);
}

void D3DImage::FillRectangle(const IntRect& rect, const Color& color, int drawMode)
{
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::FillRectangle(*d3d, *this, rect, color, drawMode);
}

void D3DImage::DrawLineSegment(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::DrawLineSegment(*d3d, *this, x1, y1, x2, y2, color, drawMode);
}

// Uses the same slot as DrawLineSegment(), so the choice between the two methods makes no
// difference to what the slot receives.
void D3DImage::DrawLineSegmentAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::DrawLineSegment(*d3d, *this, x1, y1, x2, y2, color, drawMode);
}

void D3DImage::BltImage(Image* source, int x, int y, const IntRect& srcRect, const Color& color, int drawMode)
{
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::BltImage(*d3d, *this, source, x, y, srcRect, color, drawMode);
}

void D3DImage::BltImageF(Image* source, float x, float y, const IntRect& srcRect, const IntRect& clip,
                         const Color& color, int drawMode)
{
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::BltImageF(*d3d, *this, source, x, y, srcRect, clip, color, drawMode);
}

void D3DImage::BltImageRotated(Image* source, float x, float y, const IntRect& srcRect, const IntRect& clip,
                               const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::BltImageRotated(*d3d, *this, source, x, y, srcRect, clip, color, drawMode, angle, centerX,
                                   centerY);
}

// The closing false is the mirror flag: BltImageStretchedMirror() calls the same slot with true,
// so a change to the slot's parameters affects both methods.
void D3DImage::BltImageStretched(Image* source, const IntRect& destRect, const IntRect& srcRect, const IntRect& clip,
                                 const Color& color, int drawMode, bool fastStretch)
{
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::BltImageStretched(*d3d, *this, source, destRect, srcRect, clip, color, drawMode,
                                     fastStretch, false);
}

void D3DImage::BltImageMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const IntRect& clip,
                              const Color& color, int drawMode, const IntRect& srcRect, bool linearBlend)
{
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::BltImageMatrix(*d3d, *this, source, x, y, matrix, clip, color, drawMode, srcRect,
                                  linearBlend);
}

// The clip rectangle is unnamed and not passed on, while the offset tx, ty is.
void D3DImage::BltTexturedTriangles(Image* source, const TexturedTriangle* triangles, int count, const IntRect&,
                                    const Color& color, int drawMode, float tx, float ty, bool linearBlend)
{
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::BltTexturedTriangles(*d3d, *this, source, triangles, count, color, drawMode, tx, ty,
                                        linearBlend);
}

// Here neither the clip rectangle nor the offset is passed on: the slot gets its positions from
// the triangles alone.
void D3DImage::BltTexturedTriangleList(Image* source, const TexturedTriangle* const* triangles, int count,
                                       const IntRect&, const Color& color, int drawMode, float, float,
                                       bool linearBlend)
{
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::BltTexturedTriangleList(*d3d, *this, source, triangles, count, color, drawMode,
                                           linearBlend);
}

void D3DImage::BltImageMirror(Image* source, int x, int y, const IntRect& srcRect, const Color& color, int drawMode)
{
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::BltImageMirror(*d3d, *this, source, x, y, srcRect, color, drawMode);
}

void D3DImage::BltImageStretchedMirror(Image* source, const IntRect& destRect, const IntRect& srcRect,
                                       const IntRect& clip, const Color& color, int drawMode, bool fastStretch)
{
    if (D3DInterfaceImpl* d3d = DrawTarget())
        d3d_slots::BltImageStretched(*d3d, *this, source, destRect, srcRect, clip, color, drawMode,
                                     fastStretch, true);
}

} // namespace Kiln
