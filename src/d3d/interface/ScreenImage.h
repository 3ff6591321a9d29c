#pragma once
// The screen as an image: every Graphics can draw on it, and its drawing
// slots go to the 3-D interface. Its size is the logical size the
// application draws in. When that differs from the back buffer, drawing
// goes to an off-screen texture that the end of each frame stretches into
// the presentation rectangle: the whole back buffer when the aspect ratios
// are close, otherwise the largest centred rectangle of the logical aspect
// ratio, with bars around it.
//
// With a real display, the screen made last also shows the presented back
// buffers in the device's window.

#include <memory>

#include "d3d/interface/ScreenImageBase.h"
#include "platform/d3d9/present.h"
#include "platform/d3d9/types.h"
#include "tv/g/d3d/Surface.h"

namespace Kiln {

class D3DInterfaceImpl;

class D3dScreenImage : public ScreenImageBase {
public:
    explicit D3dScreenImage(D3DInterfaceImpl& d3d);
    D3dScreenImage(const D3dScreenImage&) = delete;
    D3dScreenImage& operator=(const D3dScreenImage&) = delete;
    ~D3dScreenImage() override;

    // The logical size; also places it in the back buffer of the interface's
    // client size.
    void Create(int width, int height) override;
    // A Graphics starts (or ends) drawing on the screen: the off-screen
    // texture becomes (or stops being) the render target.
    void begin_draw() override;
    void end_draw() override;

    // ScreenImageBase.
    platform::d3d9::rect GetPresentationRect() const override { return mPresentation; }
    void PresentToBackBuffer() override;
    void ReleaseTextures() override;

    // The off-screen texture, unless the screen draws straight into the back
    // buffer.
    void CreateRenderTexture();
    platform::d3d9::texture* GetOffscreenTexture() const { return mTexture; }
    int GetBackBufferWidth() const { return mBackBufferWidth; }
    int GetBackBufferHeight() const { return mBackBufferHeight; }
    D3DInterfaceImpl& GetInterface() const { return mInterface; }

    // Drawing slots.
    bool FillPolygon(const IntPoint* points, int count, const IntRect& clip, const Color& color, int drawMode,
                     int tx, int ty, bool convex) override;
    void FillRectangle(const IntRect& rect, const Color& color, int drawMode) override;
    void DrawLineSegment(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void DrawLineSegmentAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    // Rendered in software into a temporary image of the spans' bounding
    // box, which is then drawn like any image.
    void FillSpansCoverage(const Span* spans, int count, const Color& color, int drawMode,
                           const std::uint8_t* coverage, int coverX, int coverY, int coverWidth,
                           int coverHeight) override;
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

private:
    platform::d3d9::rect mPresentation;
    D3DInterfaceImpl& mInterface;
    platform::d3d9::texture* mTexture = nullptr;
    platform::d3d9::surface* mSurface = nullptr;
    platform::d3d9::viewport mViewport;
    platform::d3d9::viewport mSavedViewport;
    talvo::g::d3d::SurfacePtr mSavedTarget;
    talvo::g::d3d::SurfacePtr mSavedDepth;
    int mBackBufferWidth = 0;
    int mBackBufferHeight = 0;
    std::unique_ptr<platform::d3d9::window_presenter> mPresenter;
};

// Whether an image is the Direct3D screen.
bool IsD3dScreenImage(const Image* image);

// Makes the 3-D interface draw the screen with D3dScreenImage, lets every
// Graphics recognise it, and makes render-target images the framework's
// render targets.
void InstallD3DImages();

} // namespace Kiln
