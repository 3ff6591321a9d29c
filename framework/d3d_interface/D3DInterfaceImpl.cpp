/*
 * Builds the Direct3D device for the main window and drives its frames. Init records the window
 * and its sizes, then InitD3D chooses the mode, creates the device, publishes its limits and makes
 * the screen image. For a frame, Redraw draws the cursor into the screen image and hands over to
 * Flush, which copies the picture, closes the scene, presents and clears the borders. What one
 * Flush leaves in the back buffer decides whether the next may skip its copy. Registered images
 * are borrowed pointers whose texture records are deleted here when the device asks for video
 * memory.
 */
#include "framework/d3d_interface/D3DInterfaceImpl.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/app/App.h"
#include "framework/core/app/AppParts.h"
#include "framework/d3d/D3d.h"
#include "framework/d3d/DeviceMode.h"
#include "framework/d3d/Formats.h"
#include "framework/d3d_interface/AppCursor.h"
#include "framework/d3d_interface/DXError.h"
#include "framework/d3d_interface/ScreenImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/video/VideoImage.h"
#include "talvo/Timer.h"

namespace Kiln {

namespace d3d9 = platform::d3d9;
namespace d3d = talvo::g::d3d;

namespace {

// Measures the time between cursor updates; started by the first frame
// that draws a cursor.
talvo::Stopwatch gCursorStopwatch;
bool gCursorStopwatchStarted = false;

// The search is case-sensitive and matches anywhere in the description.
bool DescriptionContains(const d3d9::adapter_identifier& id, std::string_view text)
{
    // The length is bounded by the field's size, so a description without a terminating zero is
    // not read past its end.
    const std::string_view description(id.description, strnlen(id.description, sizeof(id.description)));
    return description.find(text) != std::string_view::npos;
}

} // namespace

D3DInterfaceImpl::D3DInterfaceImpl(KilnAppBase& app) : D3DInterfaceImpl(app, &MakeD3dScreenImage) {}

// The wrapper object exists from here on, so HasDevice and GetDevice work before Init; the
// Direct3D device inside it is only created by InitD3D.
D3DInterfaceImpl::D3DInterfaceImpl(KilnAppBase& app, ScreenImageMaker makeScreen, D3DInterfaceSettings settings)
    : mApp(app), mDevice(std::make_unique<d3d::Device>()), mMakeScreen(std::move(makeScreen)),
      mMainThread(std::this_thread::get_id()), mSettings(settings)
{
    // Limits and filter state outlive a single interface, so values left by an earlier one are
    // dropped here.
    GetTextureLimits() = TextureLimits{};
    ResetLinearFilter();
    // The handler captures this, which is why the destructor has to take it out again before the
    // members go.
    mDevice->set_free_video_mem_handler([this] { ReleaseDeviceResources(); });
    try {
        d3d::init();
        mDirect3D = d3d::d3d_p;
    } catch (...) {
        // Without the wrapper Init fails; the application reacts there.
        mDirect3D = nullptr;
    }
}

D3DInterfaceImpl::~D3DInterfaceImpl()
{
    try {
        // Runs first, while the screen image and the image sets still exist, so a call of the
        // memory handler would find them whole. An exception leaving a destructor would end the
        // process.
        FreeDevice();
    } catch (...) {
        // Reported where it was thrown.
    }
    mScreenImage.reset();
    {
        AutoCrit lock(GetLock());
        mCursorDrawer.reset();
    }
    // The device must not call back into a half-destroyed interface.
    mDevice->set_free_video_mem_handler({});
    mDevice.reset();
    d3d::exit();
    mDirect3D = nullptr;
}

bool D3DInterfaceImpl::Init(platform::hwnd window, bool windowed)
{
    mWindow = window;
    platform::rect client;
    // Without a usable window the client area counts as 0 x 0, and start-up still goes on to
    // InitD3D.
    if (!window || !platform::get_client_rect(window, client))
        client = platform::rect{};
    // A client rectangle starts at (0, 0), so its right and bottom edges are the width and height.
    mClientWidth = client.right;
    mClientHeight = client.bottom;
    // The window's size, the narrow one while it is in use: the wider content
    // is cropped around its centre by the screens' placement, not scaled.
    mLogicalWidth = mApp.mWidth;
    mLogicalHeight = mApp.mHeight;
    mWindowed = windowed;
    // NoteInitFailure appends to this text, so a second Init must not start with the message of
    // the first.
    mInitFailure.clear();
    const bool ok = InitD3D();
    if (!ok)
        NoteInitFailure();
    return ok;
}

void D3DInterfaceImpl::NoteInitFailure()
{
    // Several failure paths of InitD3D return false without a text of their own; this sentence
    // stands in for them.
    if (mInitFailure.empty())
        mInitFailure = "The device could not be made.";
    // Stays when there is no wrapper or the desktop's mode can't be read, so that failure doesn't
    // hide the first one.
    std::string mode = "unknown";
    d3d9::display_mode desktop;
    if (mDirect3D && d3d9::succeeded(mDirect3D->get_adapter_display_mode(0, &desktop))) {
        mode = std::to_string(desktop.width) + " x " + std::to_string(desktop.height) + ", " +
               talvo::g::d3d::format_name(desktop.fmt) + ", " + std::to_string(desktop.refresh_rate) + " Hz";
    }
    mInitFailure += "\nDesktop: " + mode + "; " + (mWindowed ? "window " : "full screen ") + std::to_string(mClientWidth) +
                    " x " + std::to_string(mClientHeight) + ".";
    WriteD3DLog("", mInitFailure.c_str());
}

bool D3DInterfaceImpl::InitD3D()
{
    if (!mDirect3D) {
        mInitFailure = "Direct3D is not available.";
        return false;
    }

    // The first adapter with the marker in its description is used with the reference device kind;
    // with no match the device goes on adapter 0.
    std::uint32_t adapter = 0;
    bool reference = false;
    const std::uint32_t count = mDirect3D->get_adapter_count();
    for (std::uint32_t i = 0; i < count; ++i) {
        d3d9::adapter_identifier id;
        if (d3d9::succeeded(mDirect3D->get_adapter_identifier(i, 0, &id)) && DescriptionContains(id, "PerfHUD")) {
            adapter = i;
            reference = true;
            break;
        }
    }

    d3d::DeviceModeRequest request;
    request.m_window = mWindow;
    request.m_adapter = 0;
    // A negative size must become 0 before the cast: -1 would turn into 4294967295.
    request.m_width = static_cast<std::uint32_t>(std::max(mClientWidth, 0));
    request.m_height = static_cast<std::uint32_t>(std::max(mClientHeight, 0));
    request.m_format_class = 3;
    request.m_refresh_policy = 0;
    request.m_full_screen = mWindowed ? 0 : 1;
    request.m_device_requirement = reference ? 4 : 0;
    request.m_back_buffer_count = 2;
    request.m_lockable_back_buffer = 0;
    request.m_multisample_request = 0;
    request.m_depth_class = 0;
    request.m_depth_variant = 0;
    request.m_allow_pure_device = 0;
    try {
        // The mode is worked out for adapter 0. The chosen adapter, the multithreading flag and
        // the reference kind are written over the result afterwards, so they must follow
        // create(request) and precede the device's creation.
        d3d::DeviceMode mode;
        mode.create(request);
        mode.m_adapter = adapter;
        mode.m_multithreaded = 1;
        if (reference)
            mode.m_device_kind = d3d::kind_ref;
        mDevice->create(mode);
        if (mSettings.drawEveryFrame)
            mDevice->d3d_device()->set_frame_repeat(false);
    } catch (const std::exception& e) {
        mInitFailure = e.what();
        return false;
    }

    d3d9::display_mode display;
    if (CheckDXError(mDirect3D->get_adapter_display_mode(0, &display), "") || display.fmt == d3d9::fmt_unknown)
        return false;
    // A display that reports no rate keeps the previous one.
    if (display.refresh_rate > 0) {
        // The cap of 1000 keeps the division below from giving 0: 60 Hz gives 16 ms, 144 Hz gives
        // 6 ms, and 1000 Hz or more gives 1 ms.
        mRefreshRate = static_cast<int>(std::min<std::uint32_t>(display.refresh_rate, 1000));
        mMillisecondsPerRefresh = 1000 / mRefreshRate;
    }

    d3d9::caps caps;
    if (CheckDXError(mDevice->d3d_device()->get_device_caps(&caps), ""))
        return false;

    SetTextureLimitsFromCaps(caps);
    // The caps are unsigned, so they are limited to INT_MAX before the cast could make them
    // negative.
    SetVideoFrameMaximum(static_cast<int>(std::min<std::uint32_t>(caps.max_texture_width, INT_MAX)),
                         static_cast<int>(std::min<std::uint32_t>(caps.max_texture_height, INT_MAX)));
    ResetLinearFilter();

    SetupViewport();
    mDevice->clear(0, nullptr, d3d9::clear_target, 0, 0, 1.0f);

    if (!mMakeScreen) {
        WriteD3DLog("", "The 3-D interface has no screen image to draw on");
        return false;
    }
    std::unique_ptr<ScreenImageBase> screen = mMakeScreen(*this);
    if (!screen)
        return false;
    // Stored before Create runs, so GetScreenImage already returns the new screen during that
    // call. A maker that returns null leaves the previous screen in place.
    mScreenImage = std::move(screen);
    mScreenImage->Create(mLogicalWidth, mLogicalHeight);
    // Edges become position and size: left 80 and right 720 give x 80 and width 640.
    const d3d9::rect r = mScreenImage->GetPresentationRect();
    mPresentationRect = IntRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    mFrameBegun = false;
    // The back buffer holds no picture yet, so the first Flush can't take the path that skips the
    // copy.
    mPictureCleared = true;
    mSceneDepth = 0;
    return true;
}

void D3DInterfaceImpl::SetupViewport()
{
    platform::rect client;
    if (!mWindow || !platform::get_client_rect(mWindow, client))
        client = platform::rect{};
    platform::point topLeft{0, 0};
    // Both client corners are moved to screen coordinates, but only their difference is used; the
    // viewport itself starts at (0, 0) of the render target.
    platform::point bottomRight{client.right, client.bottom};
    if (mWindow) {
        platform::client_to_screen(mWindow, topLeft);
        platform::client_to_screen(mWindow, bottomRight);
    }
    d3d9::viewport viewport;
    viewport.x = 0;
    viewport.y = 0;
    viewport.width = static_cast<std::uint32_t>(std::max(bottomRight.x - topLeft.x, 0));
    viewport.height = static_cast<std::uint32_t>(std::max(bottomRight.y - topLeft.y, 0));
    viewport.min_z = 0.0f;
    viewport.max_z = 1.0f;
    mViewport = viewport;
    mDevice->set_viewport(viewport);
}

void D3DInterfaceImpl::FreeDevice() { mDevice->free(); }

bool D3DInterfaceImpl::LastFrameChanged()
{
    // With no device the frame counts as changed, so nobody relies on a picture that was never
    // shown.
    const d3d9::device* device = mDevice ? mDevice->d3d_device() : nullptr;
    return !device || device->last_present_changed();
}

void D3DInterfaceImpl::BeginScene()
{
    // Scenes nest, and only the outermost pair reaches the device. The depth is raised after the
    // call, so an exception from begin_scene leaves it at 0.
    if (mSceneDepth == 0)
        mDevice->begin_scene();
    ++mSceneDepth;
}

void D3DInterfaceImpl::EndScene()
{
    // A surplus EndScene is ignored, so the depth never becomes negative and the next BeginScene
    // still opens a scene.
    if (mSceneDepth <= 0)
        return;
    if (--mSceneDepth == 0)
        mDevice->end_scene();
}

bool D3DInterfaceImpl::Flush()
{
    if (mApp.mDrawAttempts == 0)
        WriteD3DLog("", "Flush without drawing");
    mApp.mDrawAttempts = 0;

    // Without a device the frame is dropped and still reported as done; the scene depth is left as
    // it is.
    if (!HasDevice()) {
        mFrameBegun = false;
        return true;
    }

    // A logical picture equal to the one before, after a present that showed
    // no change either, is in the back buffer already: it is neither
    // stretched again nor compared at the back buffer's size.
    bool kept = false;
    if (mFrameBegun) {
        // Only a still picture is compared, so frames that move cost nothing more.
        kept = !mSettings.drawEveryFrame && mScreenImage && !mPictureCleared && !LastFrameChanged() &&
               mScreenImage->SameAsLastFrame();
        if (mScreenImage && !kept)
            mScreenImage->PresentToBackBuffer();
        // The copy to the back buffer comes before this, while the scene is still open.
        EndScene();
        mFrameBegun = false;
    }
    if (kept)
        mDevice->d3d_device()->keep_back_buffer();

    mDevice->present(nullptr, nullptr, nullptr);
    // A kept frame returns before the clearing: the borders and mPictureCleared stay as the last
    // copied frame left them.
    if (kept)
        return true;

    const int x = mPresentationRect.x;
    const int y = mPresentationRect.y;
    const int w = mPresentationRect.width;
    const int h = mPresentationRect.height;
    const int W = mClientWidth;
    const int H = mClientHeight;
    // At most one strip for each side, given as left, top, right and bottom edges. With a 1000 x
    // 600 client and a picture of 800 x 600 at (100, 0), the strips are {0, 0, 100, 600} and {900,
    // 0, 1000, 600}. Strips may overlap in the corners, which does no harm in a clear to one
    // colour.
    d3d9::clear_rect rects[4];
    std::uint32_t count = 0;
    if (x >= 1)
        rects[count++] = {0, 0, x, H};
    if (x + w < W)
        rects[count++] = {x + w, 0, W, H};
    if (y > 0)
        rects[count++] = {0, 0, W, y};
    if (y + h < H)
        rects[count++] = {0, y + h, W, H};
    // A picture that fills the target leaves no border: the whole target is
    // cleared for the next frame, unless an off-screen picture is copied
    // over all of it, which keeps a still picture in the back buffer.
    const bool picture = w > 0 && h > 0;
    if (count > 0 || !picture || !mScreenImage || !mScreenImage->DrawsOffScreen())
        mDevice->clear(count, count > 0 ? rects : nullptr, d3d9::clear_target, 0, 0, 1.0f);
    // An empty picture has its borders over the whole target.
    mPictureCleared = !picture || (count == 0 && (!mScreenImage || !mScreenImage->DrawsOffScreen()));
    return true;
}

bool D3DInterfaceImpl::Redraw()
{
    // Held until Flush returns, so SetCursorDrawer can't exchange the drawer in the middle of a
    // frame.
    AutoCrit lock(GetLock());
    if (mCursorDrawer && mScreenImage && HasDevice()) {
        // Starting the watch here gives the first update a step of about zero instead of the time
        // since program start.
        if (!gCursorStopwatchStarted) {
            gCursorStopwatch.restart();
            gCursorStopwatchStarted = true;
        }
        const float seconds = static_cast<float>(gCursorStopwatch.elapsed_ms()) / 1000.0f;
        mCursorDrawer->update(seconds);
        // Restarted after the update, so the time the update itself takes is not part of the next
        // step.
        gCursorStopwatch.restart();
        // The cursor goes into the screen image before Flush compares pictures, so a cursor that
        // changes the picture also prevents the frame from being kept.
        ImageGraphics graphics(mScreenImage.get());
        int x = 0;
        int y = 0;
        GetCursorPos(x, y);
        mCursorDrawer->draw(graphics, x, y);
    }
    return Flush();
}

DeviceFrameStatistics D3DInterfaceImpl::GetFrameStatistics()
{
    namespace d3d = talvo::g::d3d;
    const auto clamp = [](std::uint64_t v) { return static_cast<int>(std::min<std::uint64_t>(v, INT_MAX)); };
    const d3d::Device& device = *mDevice;
    DeviceFrameStatistics stats;
    stats.triangles = clamp(device.statistic(d3d::stat_triangles));
    // The three counters are added in 64 bits and limited afterwards, so a large sum ends at
    // INT_MAX instead of wrapping.
    stats.renderStates = clamp(std::uint64_t(device.statistic(d3d::stat_render_states)) +
                               device.statistic(d3d::stat_stage_states) + device.statistic(d3d::stat_sampler_states));
    stats.drawPrimitives = clamp(device.statistic(d3d::stat_draw_calls));
    return stats;
}

void D3DInterfaceImpl::ReleaseDeviceResources()
{
    // A cleanup that calls RemoveRTImage takes this lock again on the same thread, so the lock has
    // to be re-entrant.
    AutoCrit lock(GetLock());
    for (MemoryImage* image : mImageSet) {
        delete static_cast<TextureData*>(image->GetTextureData());
        // The image outlives its record; the null pointer keeps it from using the deleted one.
        image->SetTextureData(nullptr);
    }
    mImageSet.clear();

    // A cleanup may unregister its image: work on a copy.
    std::map<MemoryImage*, std::function<void()>> targets;
    targets.swap(mRTImages);
    for (auto& [image, cleanup] : targets) {
        delete static_cast<TextureData*>(image->GetTextureData());
        image->SetTextureData(nullptr);
        if (cleanup)
            cleanup();
    }

    if (mScreenImage)
        mScreenImage->ReleaseTextures();
}

void D3DInterfaceImpl::AddRTImage(MemoryImage* image, std::function<void()> cleanup)
{
    if (!image)
        return;
    AutoCrit lock(GetLock());
    // Registering an image again replaces its cleanup. The map doesn't own the image, so it must
    // be removed before it is destroyed, or ReleaseDeviceResources would use a dead pointer.
    mRTImages[image] = std::move(cleanup);
}

void D3DInterfaceImpl::RemoveRTImage(MemoryImage* image)
{
    AutoCrit lock(GetLock());
    mRTImages.erase(image);
}

bool D3DInterfaceImpl::SetCursorDrawer(std::shared_ptr<BaseCursorDrawer> drawer)
{
    // Declared before the lock and therefore destroyed after it: if this was the last reference,
    // the old drawer's destructor runs with the lock released.
    std::shared_ptr<BaseCursorDrawer> previous;
    AutoCrit lock(GetLock());
    if (drawer == mCursorDrawer)
        return false;
    previous = std::exchange(mCursorDrawer, std::move(drawer));
    return true;
}

void D3DInterfaceImpl::SetCursorPos(int x, int y)
{
    // Going through 32 unsigned bits stops sign extension: x 5 and y -1 pack to
    // 0x00000005FFFFFFFF, where a directly widened -1 would overwrite the x half.
    mCursorPos = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
}

void D3DInterfaceImpl::GetCursorPos(int& x, int& y)
{
    // One load supplies both halves; two loads could mix two positions.
    const std::uint64_t position = mCursorPos.load();
    x = static_cast<int>(static_cast<std::uint32_t>(position >> 32));
    y = static_cast<int>(static_cast<std::uint32_t>(position));
}

std::set<MemoryImage*> D3DInterfaceImpl::GetImageSet()
{
    AutoCrit lock(GetLock());
    return mImageSet;
}

std::set<MemoryImage*> D3DInterfaceImpl::GetRTImageSet()
{
    AutoCrit lock(GetLock());
    std::set<MemoryImage*> result;
    for (const auto& entry : mRTImages)
        result.insert(entry.first);
    return result;
}

void InstallD3DInterface(D3DInterfaceSettings settings)
{
    // The settings are captured by value because the factory runs after this function has
    // returned.
    GetAppParts().makeD3DInterface = [settings](KilnAppBase& app) -> std::unique_ptr<D3DInterface> {
        return std::make_unique<D3DInterfaceImpl>(app, &MakeD3dScreenImage, settings);
    };
    GetAppParts().applyCursor = [](KilnAppBase& app) { ApplyAppCursor(app); };
    InstallD3DImages();
    // Failures are recorded in the application's registry.
    GetD3DReportHooks().writeRegistryString = [](const std::string& name, const std::string& value) {
        // The application is looked up at each report, so no pointer to it is kept; a report made
        // without one is dropped.
        if (KilnAppBase* app = GetKilnApp())
            app->RegistryWriteString(name, value);
    };
}

// Clears only the registry hook; the interface factory and the cursor function stay installed.
void UninstallD3DReportHooks() { GetD3DReportHooks().writeRegistryString = nullptr; }

} // namespace Kiln
