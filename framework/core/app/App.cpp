/*
 * Builds the application object out of the makers registered in AppParts, and takes it apart again
 * in a set order. The maker of the 3-D interface must be registered before construction; the
 * resource registry and the music interface are made by later calls, which throw if their maker is
 * missing. Memory images enrol in a set that is walked under the 3-D interface's lock whenever
 * their buffers or textures must be rebuilt or dropped. Music and effect volumes pass through a
 * mute count, which sends 0 to the sound side while the requested values are kept.
 */
#include "framework/core/app/App.h"

#include <cmath>
#include <numeric>

#include "framework/core/app/D3DInterface.h"
#include "framework/core/crash/CrashCatcher.h"
#include "framework/core/resources/ResourceManager.h"
#include "framework/core/sound/MusicInterface.h"
#include "framework/core/sound/SoundManager.h"
#include "framework/core/util/CritSect.h"
#include "framework/core/util/Paths.h"
#include "framework/core/widgets/Widget.h"
#include "framework/core/widgets/WidgetManager.h"
#include "framework/pak/PakFileAccess.h"
#include "platform/posix/process.h"
#include "platform/win/win_time.h"
#include "talvo/Exception.h"
#include "talvo/Log.h"

namespace Kiln {

// Set at the very start of construction and cleared near the end of destruction, so a non-null
// pointer does not mean that the object is complete. After a failed construction it is null again.
std::atomic<KilnAppBase*> gKilnApp{nullptr};

AppParts& GetAppParts()
{
    static AppParts parts;
    return parts;
}

namespace {

// A part that the application cannot do without.
template <class Maker>
const Maker& RequirePart(const Maker& maker, const char* name)
{
    // Turns a missing registration into an exception that names the part. The maker comes back by
    // reference, so callers can invoke it in the same expression.
    if (!maker)
        TALVO_THROW(talvo::Exception(std::string("No maker registered for the ") + name));
    return maker;
}

} // namespace

bool IsVistaOrLater() { return true; }

bool IsAbsoluteDemoPath(const std::string& path)
{
    // A drive prefix is enough, even without a separator behind it: "C:demo" counts as absolute.
    // The size checks come first, so short names are never read past their end.
    if (!path.empty() && path[0] == '/')
        return true;
    return path.size() >= 2 && (path[1] == ':' || (path.size() >= 3 && path[2] == '\\'));
}

KilnAppBase::KilnAppBase()
{
    // Published before the parts are made, so code run by their makers can already reach the
    // application through the pointer.
    gKilnApp = this;
    try {
        mMainThreadId = std::this_thread::get_id();
        const std::string exe = platform::executable_path().substr(0, 256);
        mProductVersion = GetProductVersion(exe);
        mProgramFolder = GetFileDirPart(exe);

        mDesktopWidth = platform::get_system_metrics(platform::SM_CXSCREEN);
        mDesktopHeight = platform::get_system_metrics(platform::SM_CYSCREEN);
        mLoadTick = platform::get_tick_count();
        mClock.StartPresentPacing();
        // Looks up the sum of two bytes, capped at 255: 200 + 100 = 300 gives 255. The largest
        // sum, 510, is still inside the table.
        for (int i = 0; i < 512; ++i)
            mAdd8BitMaxTable[i] = static_cast<std::uint8_t>(i < 256 ? i : 255);

        AppParts& parts = GetAppParts();
        mD3DInterface = RequirePart(parts.makeD3DInterface, "3-D interface")(*this);
        // The framework's own widget manager unless a layer registered another.
        mWidgetManager = parts.makeWidgetManager ? parts.makeWidgetManager(*this) : std::make_unique<WidgetManager>(this);
        mResourceManager = std::make_unique<ResourceManager>(this);
        if (parts.loadImageCodecs)
            parts.loadImageCodecs();

        mTabletPC = platform::get_system_metrics(platform::SM_TABLETPC) != 0;
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the pointer has to be
        // cleared here or it would dangle.
        gKilnApp = nullptr;
        throw;
    }
    // The widgets copy and paste through this application from now on.
    mPreviousClipboard = SetWidgetClipboard(&mWidgetClipboard);
}

KilnAppBase::~KilnAppBase()
{
    SetCrashStatsText({});
    // Gives back the clipboard that was installed before this object, since mWidgetClipboard is
    // about to go.
    SetWidgetClipboard(mPreviousClipboard);
    mDebugFont.reset();
    if (const auto& clear = GetAppParts().clearImageLinks)
        clear();
    for (auto& drawer : mCursorDrawers)
        drawer.reset();

    try {
        // The exception is caught here because one leaving a destructor would end the process.
        KilnAppBase::Shutdown();
    } catch (const std::exception& e) {
        talvo::log_error.write("Shut-down failed: ") << e.what() << '\n';
    }
    // The thread is woken before the join so that the join does not wait for a sleeping one;
    // destroying a std::thread that is still joinable would terminate the program.
    WakeCursorThread();
    if (mCursorThread.joinable())
        mCursorThread.join();

    RemoveAllDialogs();

    if (mInvisWindow) {
        // The user data is cleared first, so messages sent while the window is destroyed no longer
        // find this object.
        platform::set_window_user_data(mInvisWindow, nullptr);
        platform::destroy_window(mInvisWindow);
        mInvisWindow = nullptr;
    }

    mWidgetManager.reset();
    mResourceManager.reset();
    mOverlayImage.reset();
    mResourceRegistry.reset();
    mD3DInterface.reset();
    mMusicInterface.reset();
    mSoundManager.reset();

    // The exchange takes the handle and leaves null in one step, so no other thread can load a
    // handle that is being destroyed.
    if (platform::hwnd main = mMainWindow.exchange(nullptr)) {
        platform::set_window_user_data(main, nullptr);
        platform::destroy_window(main);
    }
    platform::destroy_cursor(mHandCursor);
    platform::destroy_cursor(mDraggingCursor);
    mHandCursor = mDraggingCursor = nullptr;

    // Cleared only after the parts are gone, since their destructors may still use the pointer.
    gKilnApp = nullptr;
    SaveDemoFile();

    // Let go last, after the demo file has been saved.
    mInstanceMutex.reset();
}

void KilnAppBase::DestroyResourceManager() { mResourceRegistry.reset(); }

void KilnAppBase::CreateResourceManager()
{
    // The old registry is destroyed before its successor is made. If no maker is registered, the
    // call throws and leaves no registry at all.
    mResourceRegistry.reset();
    mResourceRegistry = RequirePart(GetAppParts().makeResourceRegistry, "resource loader registry")();
}

void KilnAppBase::RegisterResourceLoaders()
{
    RequirePart(GetAppParts().registerResourceLoaders, "image and font resource loaders")(*this);
}

void KilnAppBase::RebindImagesToDevice()
{
    // The lock is held for the whole walk, so AddMemoryImage and RemoveMemoryImage on other
    // threads cannot change the set. The operation itself must not erase the image the loop stands
    // on.
    AutoCrit lock(mD3DInterface->GetLock());
    if (mMemoryImageSet.empty())
        return;
    const auto& op = RequirePart(GetAppParts().reinitialiseImage, "memory image operations");
    for (MemoryImage* image : mMemoryImageSet)
        op(image);
}

void KilnAppBase::DropImageBuffers()
{
    AutoCrit lock(mD3DInterface->GetLock());
    // With no images the maker is not asked for, so a program that never registered these
    // operations does not throw here.
    if (mMemoryImageSet.empty())
        return;
    const auto& op = RequirePart(GetAppParts().dropDerivedBuffers, "memory image operations");
    for (MemoryImage* image : mMemoryImageSet)
        op(image);
}

void KilnAppBase::ReleaseImageMemory()
{
    AutoCrit lock(mD3DInterface->GetLock());
    if (mMemoryImageSet.empty())
        return;
    const auto& op = RequirePart(GetAppParts().dropBuffersAndTextures, "memory image operations");
    for (MemoryImage* image : mMemoryImageSet)
        op(image);
}

void KilnAppBase::CreateMusicInterface(platform::hwnd window)
{
    MusicKind kind = MusicKind::Silent;
    // mNoSound wins over mUseFmod. The silent kind still goes through the maker, so one must be
    // registered even without sound.
    if (!mNoSound)
        kind = mUseFmod ? MusicKind::Fmod : MusicKind::Bass;
    mMusicInterface = RequirePart(GetAppParts().makeMusicInterface, "music interface")(*this, kind, window);
}

std::string KilnAppBase::GetProductVersion(const std::string& path)
{
    // Version information exists only for this program's own executable:
    // the version it was built as.
    if (!path.empty() && path == platform::executable_path())
        return ORVELLE_PRODUCT_VERSION;
    return {};
}

void KilnAppBase::OnUnhandledException()
{
    // This also overwrites the stored volume, so a later Mute or Unmute sends 0 again instead of
    // bringing the music back.
    SetMusicVolume(0.0);
    if (platform::hwnd main = mMainWindow.load())
        platform::show_window(main, platform::SW_HIDE);
    mHiddenAfterCrash = true;
    ApplyCursor();
}

void KilnAppBase::OnDialogButtonPress(int dialogId, int buttonId)
{
    // The two buttons map to separate id ranges: for dialog 5, button 1000 reports 2005 and button
    // 1001 reports 3005. Other buttons are dropped.
    if (buttonId == 1000)
        OnButtonPress(dialogId + 2000);
    else if (buttonId == 1001)
        OnButtonPress(dialogId + 3000);
}

void KilnAppBase::OnDialogButtonClick(int dialogId, int buttonId)
{
    if (buttonId == 1000)
        OnButtonClick(dialogId + 2000);
    else if (buttonId == 1001)
        OnButtonClick(dialogId + 3000);
}

int KilnAppBase::GetDialogCount() { return static_cast<int>(mDialogMap.size()); }

bool KilnAppBase::IsWideScreen() const
{
    // Also keeps the divisor below from being zero.
    if (mWidth <= 0 || mHeight <= 0)
        return false;
    const int d = std::gcd(mWidth, mHeight);
    // The size is reduced to its smallest ratio: 1024 x 768 divides by 256 to 4:3 and gives false,
    // 1280 x 720 divides by 80 to 16:9 and gives true.
    return !(mWidth / d == 4 && mHeight / d == 3);
}

bool KilnAppBase::IsKeyDown(int virtualKey) const
{
    // The table has 255 entries, so 254 is the last valid key.
    if (virtualKey < 0 || virtualKey >= 255)
        return false;
    return mWidgetManager->keyDown[virtualKey];
}

void KilnAppBase::ClearKeyStates()
{
    for (bool& down : mWidgetManager->keyDown)
        down = false;
    mCtrlDown = false;
    mAltDown = false;
}

void KilnAppBase::AddMemoryImage(MemoryImage* image)
{
    // Without the interface there is no lock to take, so the set is changed directly.
    if (!mD3DInterface) {
        mMemoryImageSet.insert(image);
        return;
    }
    AutoCrit lock(mD3DInterface->GetLock());
    mMemoryImageSet.insert(image);
}

void KilnAppBase::RemoveMemoryImage(MemoryImage* image)
{
    // Images released while the 3-D interface is being destroyed (its cursor
    // image, say) have no textures left to remove.
    if (!mD3DInterface) {
        mMemoryImageSet.erase(image);
        return;
    }
    AutoCrit lock(mD3DInterface->GetLock());
    // Textures are removed only if the image was still enrolled, so a second call for the same
    // image does nothing.
    if (mMemoryImageSet.erase(image) != 0)
        mD3DInterface->RemoveImageTextures(image);
}

void KilnAppBase::DropImageTextures(MemoryImage* image)
{
    if (mD3DInterface)
        mD3DInterface->RemoveImageTextures(image);
}

std::pair<const std::string, std::vector<std::uint8_t>>& KilnAppBase::RegisterDemoFile(const std::string&)
{
    return mDemo.RegisterFile();
}

bool KilnAppBase::ReadBufferFromFile(const std::string& path, Buffer& buffer)
{
    PakFile* file = OpenPakOrDiskFile(path, "rb");
    if (!file)
        return false;
    // The length is found by seeking to the end (origin 2) and reading the position; the second
    // seek returns to the start, without which the read would get nothing.
    SeekPakOrDisk(file, 0, 2);
    const std::int32_t length = TellPakOrDisk(file);
    SeekPakOrDisk(file, 0, 0);
    std::vector<std::uint8_t> bytes(length > 0 ? static_cast<std::size_t>(length) : 0);
    const std::size_t got = bytes.empty() ? 0 : ReadPakOrDisk(bytes.data(), 1, bytes.size(), file);
    ClosePakOrDiskFile(file);
    // Keeps only what was really read. An empty file or a short read still returns true; when the
    // file cannot be opened, the buffer keeps its old content.
    bytes.resize(got);
    buffer.Clear();
    buffer.SetData(bytes.data(), bytes.size());
    return true;
}

// Volumes.

double KilnAppBase::GetMasterVolume() { return mSoundManager ? mSoundManager->GetSystemVolume() : 0.0; }

double KilnAppBase::GetMusicVolume() { return mMusicVolume; }

double KilnAppBase::GetSfxVolume() { return mSfxVolume; }

bool KilnAppBase::IsMuted() { return mMuteCount > 0; }

void KilnAppBase::SetMasterVolume(double volume)
{
    mSfxVolume = volume;
    if (mSoundManager)
        mSoundManager->SetSystemVolume(volume);
}

void KilnAppBase::SetMusicVolume(double volume)
{
    // The requested volume is kept even while muted, which is what lets Unmute restore it.
    mMusicVolume = volume;
    if (mMusicInterface)
        mMusicInterface->SetVolume(mMuteCount > 0 ? 0.0 : volume);
}

void KilnAppBase::SetSfxVolume(double volume)
{
    mSfxVolume = volume;
    if (mSoundManager)
        mSoundManager->SetVolume(mMuteCount > 0 ? 0.0 : volume);
}

void KilnAppBase::Mute(bool automatic)
{
    ++mMuteCount;
    if (automatic)
        ++mAutoMuteCount;
    // Sending the stored volumes again applies the new count. Mutes nest: at volume 0.8, two Mute
    // calls and one Unmute still send 0, and the second Unmute sends 0.8.
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
}

void KilnAppBase::Unmute(bool automatic)
{
    if (mMuteCount > 0) {
        --mMuteCount;
        if (automatic)
            --mAutoMuteCount;
    }
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mSfxVolume);
}

void KilnAppBase::OnUrlOpenFailed(const std::string&) { mOpeningURL = false; }

void KilnAppBase::OnUrlOpened(const std::string&)
{
    mOpeningURL = false;
    // Only a successful opening leads to the shut-down; after a failed one the program keeps
    // running.
    if (mShutdownOnURLOpen)
        Shutdown();
}

} // namespace Kiln
