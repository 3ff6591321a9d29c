/*
 * Presents the screen as an image and carries what is drawn on it into the back buffer. Between
 * begin_draw and end_draw the device draws into an off-screen texture when the logical and client
 * sizes differ; PresentToBackBuffer then stretches that texture into the rectangle Create worked
 * out. SameAsLastFrame compares the texture with a stored copy to recognise an unchanged picture.
 * A non-null mSurface marks a running off-screen pass.
 */
#include "framework/d3d_interface/ScreenImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "framework/core/app/Graphics.h"
#include "framework/d3d/Device.h"
#include "framework/d3d_interface/D3DDrawingInternal.h"
#include "framework/d3d_interface/D3DInterfaceImpl.h"
#include "framework/d3d_interface/DXError.h"
#include "framework/d3d_interface/RenderTargetImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

namespace Kiln {

namespace d3d9 = platform::d3d9;

namespace {

// The screen image whose presenter the device uses; a newer screen takes
// over before the older one goes.
const D3dScreenImage* gPresenterOwner = nullptr;

} // namespace

// The device gets a raw pointer to the presenter, which the destructor has to take back before
// mPresenter is destroyed.
D3dScreenImage::D3dScreenImage(D3DInterfaceImpl& d3d) : mInterface(d3d)
{
    if (!d3d.HasDevice())
        return;
    mPresenter = d3d9::make_window_presenter();
    if (!mPresenter)
        return;
    d3d.GetDevice().d3d_device()->set_present_target(mPresenter.get());
    gPresenterOwner = this;
}

D3dScreenImage::~D3dScreenImage()
{
    ReleaseTextures();
    // When a newer screen was made before this one goes, the device already points at the newer
    // presenter, and clearing the target here would cut that one off.
    if (gPresenterOwner == this) {
        if (mInterface.HasDevice())
            mInterface.GetDevice().d3d_device()->set_present_target(nullptr);
        gPresenterOwner = nullptr;
    }
}

void D3dScreenImage::Create(int width, int height)
{
    // A new size needs a new texture.
    ReleaseTextures();
    mWidth = width;
    mHeight = height;
    mBackBufferWidth = mInterface.GetClientWidth();
    mBackBufferHeight = mInterface.GetClientHeight();
    const int bw = mBackBufferWidth;
    const int bh = mBackBufferHeight;
    mPresentation = d3d9::rect{0, 0, bw, bh};
    // An empty side would divide by zero below.
    if (width <= 0 || height <= 0 || bw <= 0 || bh <= 0)
        return;

    const float backRatio = static_cast<float>(bw) / static_cast<float>(bh);
    const float logicalRatio = static_cast<float>(width) / static_cast<float>(height);
    // 1024 x 768 in a 1280 x 1024 back buffer gives 1.333 against 1.25, close enough to stretch.
    // 800 x 600 in 1280 x 720 gives 1.333 against 1.778 and goes on to the centred rectangle.
    if (std::fabs(backRatio - logicalRatio) < 0.2f)
        return; // stretched over the whole back buffer

    // The smaller scale makes the whole picture fit. For 800 x 600 in 1280 x 720 the scales are
    // 1.2 and 1.6, so the picture becomes 960 x 720, with left 160, right 1120, top 0 and bottom
    // 720.
    const float scale =
        std::min(static_cast<float>(bh) / static_cast<float>(height), static_cast<float>(bw) / static_cast<float>(width));
    const int pw = static_cast<int>(static_cast<float>(width) * scale + 0.5f);
    const int ph = static_cast<int>(static_cast<float>(height) * scale + 0.5f);
    mPresentation.left = (bw - pw) / 2;
    mPresentation.right = mPresentation.left + pw;
    mPresentation.top = (bh - ph) / 2;
    mPresentation.bottom = mPresentation.top + ph;
}

void D3dScreenImage::CreateRenderTexture()
{
    if (mTexture || !mInterface.HasDevice())
        return;
    if (mWidth == mInterface.GetClientWidth() && mHeight == mInterface.GetClientHeight())
        return;
    if (mWidth <= 0 || mHeight <= 0)
        return;
    // Direct3D wants render targets in the default pool, which does not survive a device reset,
    // hence ReleaseTextures. A failed creation leaves mTexture null, and drawing falls back to the
    // back buffer.
    mTexture = mInterface.GetDevice().create_direct3d_texture(std::nothrow, static_cast<std::uint32_t>(mWidth),
                                                              static_cast<std::uint32_t>(mHeight), d3d9::fmt_x8r8g8b8, 1,
                                                              d3d9::usage_render_target, d3d9::pool_default);
    mViewport.x = 0;
    mViewport.y = 0;
    mViewport.width = static_cast<std::uint32_t>(mWidth);
    mViewport.height = static_cast<std::uint32_t>(mHeight);
    mViewport.min_z = 0.0f;
    mViewport.max_z = 1.0f;
}

void D3dScreenImage::begin_draw()
{
    // mSurface stays set for the length of a pass, so a nested begin_draw returns here and does
    // not overwrite the saved target with the off-screen one.
    if (!mInterface.HasDevice() || mSurface)
        return;
    if (!mTexture)
        CreateRenderTexture();
    // Without the texture the screen draws straight into the back buffer.
    if (!mTexture)
        return;
    if (d3d9::failed(mTexture->get_surface_level(0, &mSurface)) || !mSurface) {
        mSurface = nullptr;
        return;
    }

    talvo::g::d3d::Device& device = mInterface.GetDevice();
    // The old state is saved before the target changes. Direct3D resets the viewport when a render
    // target is set, so the viewport comes after the target, here and in end_draw.
    device.get_viewport(mSavedViewport);
    mSavedTarget = device.get_render_target(0);
    mSavedDepth = device.get_depth_stencil_surface();
    device.set_render_target(mSurface, static_cast<d3d9::surface*>(nullptr));
    device.set_viewport(mViewport);
    mInterface.SetupDrawMode(ImageGraphics::Of(GetDrawingGraphics()));
    mInterface.BeginScene();
}

void D3dScreenImage::end_draw()
{
    // A null mSurface means begin_draw redirected nothing and opened no scene, so there is nothing
    // to restore and no EndScene to pair.
    if (!mSurface)
        return;
    if (mInterface.HasDevice()) {
        talvo::g::d3d::Device& device = mInterface.GetDevice();
        device.set_render_target(mSavedTarget.get(), mSavedDepth.get());
        device.set_viewport(mSavedViewport);
    }
    mSavedTarget.reset();
    mSavedDepth.reset();
    ReleaseAndClear(mSurface);
    mInterface.EndScene();
}

void D3dScreenImage::PresentToBackBuffer()
{
    if (!mTexture || !mInterface.HasDevice())
        return;
    d3d9::surface* source = nullptr;
    if (d3d9::failed(mTexture->get_surface_level(0, &source)) || !source)
        return;
    talvo::g::d3d::Device& device = mInterface.GetDevice();
    // The copy goes to whatever is render target 0 at this moment, so end_draw must have put the
    // back buffer back first.
    talvo::g::d3d::SurfacePtr target = device.get_render_target(0);
    if (target && target->d3d_surface()) {
        const d3d9::rect dest = mPresentation;
        CheckDXError(device.d3d_device()->stretch_rect(source, nullptr, target->d3d_surface(), &dest, d3d9::texf_linear),
                     "");
    }
    source->release();
}

bool D3dScreenImage::SameAsLastFrame()
{
    if (!mTexture)
        return false;
    // A frame that has made all the drawing calls of the device's last still
    // frame, in which this found the picture unchanged after its drawing,
    // leaves it unchanged again; reading it would make the device draw the
    // calls it lets wait.
    if (mLastSame && mInterface.HasDevice() && mInterface.GetDevice().d3d_device()->repeats_so_far())
        return true;
    d3d9::surface* level = nullptr;
    if (d3d9::failed(mTexture->get_surface_level(0, &level)) || !level) {
        mLastSame = false;
        return false;
    }
    // This refers to the surface's own pixels, so the level is released only after the comparison
    // and the copy.
    const std::vector<std::uint8_t>& now = std::as_const(*level).pixels().bytes;
    const bool same = now == mLastFrame;
    if (!same)
        mLastFrame = now;
    level->release();
    mLastSame = same;
    return same;
}

void D3dScreenImage::ReleaseTextures()
{
    mLastFrame.clear();
    mLastSame = false;
    ReleaseAndClear(mSurface);
    ReleaseAndClear(mTexture);
    mSavedTarget.reset();
    mSavedDepth.reset();
}

// ---------------------------------------------------------------------------
// Drawing slots

void D3dScreenImage::FillSpansCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                       const std::uint8_t* coverage, int coverX, int coverY, int coverWidth, int coverHeight)
{
    if (!spans || count <= 0)
        return;
    // The bounding box of the spans, cut to the screen: nothing outside it
    // can show.
    std::int64_t left = INT64_MAX;
    // The limits use 64 bits because x plus width can exceed an int. If no span has a positive
    // width, the box stays inverted and the size test below returns.
    std::int64_t top = INT64_MAX;
    std::int64_t right = INT64_MIN;
    std::int64_t bottom = INT64_MIN;
    for (int i = 0; i < count; ++i) {
        if (spans[i].width <= 0)
            continue;
        left = std::min<std::int64_t>(left, spans[i].x);
        top = std::min<std::int64_t>(top, spans[i].y);
        right = std::max<std::int64_t>(right, static_cast<std::int64_t>(spans[i].x) + spans[i].width);
        bottom = std::max<std::int64_t>(bottom, static_cast<std::int64_t>(spans[i].y) + 1);
    }
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(right, mWidth);
    bottom = std::min<std::int64_t>(bottom, mHeight);
    if (right <= left || bottom <= top)
        return;
    const int boxX = static_cast<int>(left);
    const int boxY = static_cast<int>(top);
    const int boxWidth = static_cast<int>(right - left);
    const int boxHeight = static_cast<int>(bottom - top);

    // Spans and coverage mask move by the same offset and so stay aligned. With the box at 100,
    // 50, a span at x 110, y 52 becomes x 10, y 2.
    std::vector<Span> moved;
    moved.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        moved.push_back(Span{spans[i].y - boxY, spans[i].x - boxX, spans[i].width});

    // Registered with the application, so its textures go with it.
    MemoryImage box(&mInterface.GetApp());
    box.Create(boxWidth, boxHeight);
    box.ClearBits();
    box.MemoryImage::FillSpansCoverage(moved.data(), count, color, drawMode, coverage, coverX - boxX, coverY - boxY,
                                       coverWidth, coverHeight);
    BltImage(&box, boxX, boxY, IntRect(0, 0, boxWidth, boxHeight), Color::White, drawMode);
}

// ---------------------------------------------------------------------------

bool IsD3dScreenImage(const Image* image) { return dynamic_cast<const D3dScreenImage*>(image) != nullptr; }

std::unique_ptr<ScreenImageBase> MakeD3dScreenImage(D3DInterfaceImpl& d3d) { return std::make_unique<D3dScreenImage>(d3d); }

// Fills two hooks of the framework: the test that recognises the screen image, and the maker of
// render-target images, which returns an RTImage already created at the requested size.
void InstallD3DImages()
{
    SetScreenImageTest(&IsD3dScreenImage);
    GetGraphicsParts().makeRenderTarget = [](int width, int height) -> std::shared_ptr<Image> {
        auto image = std::make_shared<RTImage>();
        image->Create(width, height);
        return image;
    };
}

} // namespace Kiln
