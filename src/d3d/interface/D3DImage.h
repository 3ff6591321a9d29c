#pragma once
// A memory image whose drawing slots go to the 3-D interface: the base of
// the render-target image. Without an interface every slot does nothing.

#include "framework/graphics/MemoryImage.h"

namespace Kiln {

class D3DInterfaceImpl;
class KilnAppBase;

class D3DImage : public MemoryImage {
public:
    // On the process-wide application and its interface.
    D3DImage();
    D3DImage(KilnAppBase* app, D3DInterfaceImpl* d3d);

    D3DInterfaceImpl* GetInterface() const { return mInterface; }
    // Rebinds to the application's current interface (after a device start).
    void Reinitialise() override;

    // Drawing slots.
    bool FillPolygon(const IntPoint* points, int count, const IntRect& clip, const Color& color, int drawMode,
                     int tx, int ty, bool convex) override;
    void FillRectangle(const IntRect& rect, const Color& color, int drawMode) override;
    void DrawLineSegment(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void DrawLineSegmentAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void BltImage(Image* source, int x, int y, const IntRect& srcRect, const Color& color, int drawMode) override;
    void BltImageF(Image* source, float x, float y, const IntRect& srcRect, const IntRect& clip,
                   const Color& color, int drawMode) override;
    void BltImageRotated(Image* source, float x, float y, const IntRect& srcRect, const IntRect& clip,
                         const Color& color, int drawMode, double angle, float centerX, float centerY) override;
    void BltImageStretched(Image* source, const IntRect& destRect, const IntRect& srcRect, const IntRect& clip,
                           const Color& color, int drawMode, bool fastStretch) override;
    void BltImageMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const IntRect& clip,
                        const Color& color, int drawMode, const IntRect& srcRect, bool linearBlend) override;
    void BltTexturedTriangles(Image* source, const TexturedTriangle* triangles, int count, const IntRect& clip,
                              const Color& color, int drawMode, float tx, float ty, bool linearBlend) override;
    void BltTexturedTriangleList(Image* source, const TexturedTriangle* const* triangles, int count,
                                 const IntRect& clip, const Color& color, int drawMode, float tx, float ty,
                                 bool linearBlend) override;
    void BltImageMirror(Image* source, int x, int y, const IntRect& srcRect, const Color& color,
                        int drawMode) override;
    void BltImageStretchedMirror(Image* source, const IntRect& destRect, const IntRect& srcRect, const IntRect& clip,
                                 const Color& color, int drawMode, bool fastStretch) override;

protected:
    // Whether the device draws into this image now; the slots draw nothing
    // otherwise, so that nothing meant for the image lands elsewhere.
    virtual bool IsDrawingInto() const { return true; }

    D3DInterfaceImpl* mInterface = nullptr;

private:
    // The interface to draw with, or null.
    D3DInterfaceImpl* DrawTarget();
};

// The 3-D interface of an application; null when it has none or another
// kind.
D3DInterfaceImpl* InterfaceOf(KilnAppBase* app);

} // namespace Kiln
