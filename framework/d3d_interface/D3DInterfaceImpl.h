#pragma once
// The framework's renderer on the Direct3D wrapper: it owns the one device,
// starts it for the main window, keeps the textures of memory images, brings
// the device into the state each draw asks for, ends and presents every
// frame (clearing the bars around the presentation rectangle), draws the
// software cursor, and drops its video memory when the device is lost;
// textures come back on demand.
//
// Everything belongs to the main thread (the one that made the interface),
// except SetCursorPos (the cursor thread, no lock) and RemoveImageTextures,
// AddRTImage, RemoveRTImage and SetCursorDrawer, which take the lock.
// Textures are only ever created on the main thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "framework/core/app/D3DInterface.h"
#include "framework/d3d/Device.h"
#include "framework/d3d_interface/CursorDrawer.h"
#include "framework/d3d_interface/Install.h"
#include "framework/d3d_interface/ScreenImageBase.h"
#include "framework/d3d_interface/TextureData.h"
#include "platform/d3d9/d3d9.h"

namespace Kiln {

class Color;
class ImageGraphics;
class KilnAppBase;

class D3DInterfaceImpl : public D3DInterface {
public:
    // Draws the screen with D3dScreenImage.
    explicit D3DInterfaceImpl(KilnAppBase& app);
    // Draws the screen with what the maker makes; without a maker Init
    // fails.
    D3DInterfaceImpl(KilnAppBase& app, ScreenImageMaker makeScreen, D3DInterfaceSettings settings = {});
    D3DInterfaceImpl(const D3DInterfaceImpl&) = delete;
    D3DInterfaceImpl& operator=(const D3DInterfaceImpl&) = delete;
    ~D3DInterfaceImpl() override;

    // Start-up, frames and device loss.
    bool Init(platform::hwnd window, bool windowed) override;
    bool InitD3D();
    // Completes the failure text with the desktop's mode and logs it.
    void NoteInitFailure();
    void SetupViewport();
    void FreeDevice() override;
    Image* GetScreenImage() override { return mScreenImage.get(); }
    ScreenImageBase* GetScreen() const { return mScreenImage.get(); }
    void BeginScene();
    void EndScene();
    // Ends the frame, presents, clears the bars; always true.
    bool Flush();
    // Draws the software cursor, then Flush, all under the lock.
    bool Redraw() override;
    // The device's free-video-memory handler.
    void ReleaseDeviceResources();

    // Render state for each draw. Draw modes: 0 normal, 1 additive,
    // 2 multiply. False from PreDraw or SetupDrawMode: draw nothing.
    bool PreDraw(ImageGraphics* graphics);
    bool SetupDrawMode(ImageGraphics* graphics);
    void SetBlendAndAddress(int drawMode, const Color& color, Image* source, ImageGraphics* graphics);
    static void SetLinearFilter(talvo::g::d3d::Device& device, bool on);
    // The sampler-0 filter last set (process-wide); off after a device start
    // and at the first draw of a frame.
    static bool GetLinearFilter();
    static void ResetLinearFilter();

    // Textures of memory images.
    bool CreateImageTexture(MemoryImage* image);
    void RemoveImageTextures(MemoryImage* image) override;

    // Render-target images register while they hold a render texture; when
    // the device drops its memory their texture records go and their
    // cleanup runs.
    void AddRTImage(MemoryImage* image, std::function<void()> cleanup);
    void RemoveRTImage(MemoryImage* image);

    // The software cursor: false when the drawer is already the current one.
    bool SetCursorDrawer(std::shared_ptr<BaseCursorDrawer> drawer);
    void SetCursorPos(int x, int y) override;
    void GetCursorPos(int& x, int& y) override;

    // Device states through the device's caches: written only when the
    // cached value differs.
    void SetRenderState(platform::d3d9::render_state state, std::uint32_t value);
    void SetTextureStageState(std::uint32_t stage, platform::d3d9::texture_stage_state type, std::uint32_t value);
    void SetSamplerState(std::uint32_t sampler, platform::d3d9::sampler_state type, std::uint32_t value);
    void SetTexture(std::uint32_t stage, platform::d3d9::texture* texture);

    // What the application and the drawing code read.
    int GetLogicalWidth() override { return mLogicalWidth; }
    int GetLogicalHeight() override { return mLogicalHeight; }
    int GetClientWidth() override { return mClientWidth; }
    int GetClientHeight() override { return mClientHeight; }
    int GetRefreshRate() override { return mRefreshRate; }
    std::string GetInitFailure() override { return mInitFailure; }
    bool LastFrameChanged() override;
    int GetMillisecondsPerRefresh() const { return mMillisecondsPerRefresh; }
    IntRect GetPresentationRect() override { return mPresentationRect; }
    DeviceFrameStatistics GetFrameStatistics() override;
    talvo::g::d3d::Device& GetDevice() const { return *mDevice; }
    // Whether a Direct3D device exists to draw with.
    bool HasDevice() const { return mDevice->d3d_device() != nullptr; }
    platform::d3d9::direct3d* GetDirect3D() const { return mDirect3D; }
    KilnAppBase& GetApp() const { return mApp; }
    platform::hwnd GetWindow() const { return mWindow; }
    bool IsWindowed() const { return mWindowed; }
    bool IsFrameBegun() const { return mFrameBegun; }
    int GetSceneDepth() const { return mSceneDepth; }
    const platform::d3d9::viewport& GetViewport() const { return mViewport; }
    // Copies, taken under the lock.
    std::set<MemoryImage*> GetImageSet();
    std::set<MemoryImage*> GetRTImageSet();

private:
    bool OnMainThread() const { return std::this_thread::get_id() == mMainThread; }

    platform::hwnd mWindow = nullptr;
    int mLogicalWidth = 640;
    int mLogicalHeight = 480;
    int mClientWidth = 0;
    int mClientHeight = 0;
    int mRefreshRate = 60;
    std::string mInitFailure;
    int mSceneDepth = 0;
    platform::d3d9::direct3d* mDirect3D = nullptr;
    platform::d3d9::viewport mViewport;
    IntRect mPresentationRect;
    bool mFrameBegun = false;
    // The clear after the last present reached into the presentation
    // rectangle: the back buffer no longer holds the picture.
    bool mPictureCleared = true;
    bool mWindowed = true;
    std::set<MemoryImage*> mImageSet;
    std::map<MemoryImage*, std::function<void()>> mRTImages;
    int mMillisecondsPerRefresh = 16;
    // x in the high half, y in the low half: the cursor thread writes both
    // at once, so a frame never draws a new x with an old y.
    std::atomic<std::uint64_t> mCursorPos{0};
    KilnAppBase& mApp;
    std::unique_ptr<talvo::g::d3d::Device> mDevice;
    std::shared_ptr<BaseCursorDrawer> mCursorDrawer;
    std::unique_ptr<ScreenImageBase> mScreenImage;
    ScreenImageMaker mMakeScreen;
    std::thread::id mMainThread;
    D3DInterfaceSettings mSettings;
};

// The rectangle from (x, y) to (x + width, y + height).
inline platform::rect RectFromPointAndSize(int x, int y, int width, int height)
{
    return platform::rect{x, y, x + width, y + height};
}

} // namespace Kiln
