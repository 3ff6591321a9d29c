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

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/d3d/Surface.h"
#include "framework/d3d_interface/D3DDrawSlots.h"
#include "framework/d3d_interface/Install.h"
#include "framework/d3d_interface/ScreenImageBase.h"
#include "platform/d3d9/present.h"
#include "platform/d3d9/types.h"

namespace Kiln {

class D3DInterfaceImpl;

extern template class D3DDrawSlots<ScreenImageBase>;

class D3dScreenImage : public D3DDrawSlots<ScreenImageBase> {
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
    bool SameAsLastFrame() override;
    bool DrawsOffScreen() const override { return mTexture != nullptr; }
    void ReleaseTextures() override;

    // The off-screen texture, unless the screen draws straight into the back
    // buffer.
    void CreateRenderTexture();
    platform::d3d9::texture* GetOffscreenTexture() const { return mTexture; }
    int GetBackBufferWidth() const { return mBackBufferWidth; }
    int GetBackBufferHeight() const { return mBackBufferHeight; }
    D3DInterfaceImpl& GetInterface() const { return mInterface; }

    // The one drawing slot of its own: rendered in software into a
    // temporary image of the spans' bounding box, which is then drawn like
    // any image.
    void FillSpansCoverage(const Span* spans, int count, const Color& color, int drawMode, const std::uint8_t* coverage,
                           int coverX, int coverY, int coverWidth, int coverHeight) override;

private:
    D3DInterfaceImpl* DrawTarget() override { return &mInterface; }

    platform::d3d9::rect mPresentation;
    D3DInterfaceImpl& mInterface;
    platform::d3d9::texture* mTexture = nullptr;
    platform::d3d9::surface* mSurface = nullptr;
    // The off-screen texture's pixels at the last SameAsLastFrame.
    std::vector<std::uint8_t> mLastFrame;
    // The last SameAsLastFrame found the picture unchanged.
    bool mLastSame = false;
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

// The interface's screen image (the maker D3DInterfaceImpl uses by default).
std::unique_ptr<ScreenImageBase> MakeD3dScreenImage(D3DInterfaceImpl& d3d);

} // namespace Kiln
