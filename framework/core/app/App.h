#pragma once
// The framework's application object: one per process, from the start of
// the program to its end. It owns the main and the invisible window, the
// widget manager, the 3-D interface, sound and music, the resource managers,
// the input recorder and player, and the counters of the main loop.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/core/app/AppParts.h"
#include "framework/core/app/LoopClock.h"
#include "framework/core/demo/DemoCommand.h"
#include "framework/core/demo/DemoFile.h"
#include "framework/core/demo/DemoRecorder.h"
#include "framework/core/types/IntRect.h"
#include "framework/core/util/Buffer.h"
#include "framework/core/widgets/ButtonListener.h"
#include "framework/core/widgets/DialogListener.h"
#include "framework/core/widgets/WidgetClipboard.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_instance.h"
#include "platform/win/win_registry.h"
#include "platform/win/win_window.h"

namespace Kiln {

class D3DInterface;
class Dialog;
class Image;
class MemoryImage;
class MusicInterface;
class ResourceManager;
class SoundManager;
class Font;
class Widget;
class WidgetManager;
class BaseCursorDrawer;

// A window message kept for the update step.
struct QueuedMessage {
    platform::hwnd window = nullptr;
    std::uint32_t message = 0;
    platform::wparam_t wparam = 0;
    platform::lparam_t lparam = 0;
};

// The button of a mouse message: whether it is one, pressed or released,
// and its click code (1 and 2 left single and double, -1 and -2 right, 3
// middle).
struct MouseButtonOf {
    bool isButton = false;
    bool down = false;
    int code = 0;
};
MouseButtonOf MouseButtonOfMessage(std::uint32_t message);

constexpr int kCursorCount = 13;
constexpr std::uintptr_t kWindowTimerId = 100;
// Largest game coordinate a recording can hold (12 bits).
constexpr int kDemoMaxCoordinate = 4095;

class KilnAppBase : public ButtonListener, public DialogListener {
public:
    KilnAppBase();
    KilnAppBase(const KilnAppBase&) = delete;
    KilnAppBase& operator=(const KilnAppBase&) = delete;

    // Virtual operations, in their fixed order.
    virtual void DestroyResourceManager();
    virtual bool Process(bool allowSleep = true);
    virtual bool ProcessUnfixed(bool allowSleep = true);
    virtual void UpdateFrames();
    virtual bool DoUpdateFrames();
    virtual void UpdateFramesSmooth(float fraction);
    virtual void MakeWindow();
    virtual void ApplyCursor();
    virtual void RebindImagesToDevice();
    virtual void DropImageBuffers();
    virtual void ReleaseImageMemory();
    virtual void CreateResourceManager();
    virtual void RegisterResourceLoaders();
    virtual ~KilnAppBase();
    virtual void CreateMusicInterface(platform::hwnd window);
    virtual void OnInitDone() {}
    virtual void OnShutdownStarted() {}
    virtual void OnMainLoopDone() {}
    virtual void WriteSettingsToRegistry();
    virtual void ReadSettingsFromRegistry();
    virtual Dialog* NewDialog(int id, bool modal, const std::wstring& header, const std::wstring& lines,
                              const std::wstring& footer, int buttonMode);
    virtual void OnBeforeWindow() {}
    virtual void BeginModalPopup();
    virtual void EndModalPopup();
    virtual int ShowMessageBox(const std::wstring& text, const std::wstring& caption, std::uint32_t flags);
    virtual int ShowMessageBox(const std::string& text, const std::string& caption, std::uint32_t flags);
    virtual void ShowFatalError(const std::wstring& text);
    virtual void ShowFatalError(const std::string& text);
    virtual void WriteErrorLog(const std::string& text);
    virtual void QueueWidgetDelete(Widget* widget);
    virtual void OnUrlOpenFailed(const std::string& url);
    virtual void OnUrlOpened(const std::string& url);
    virtual bool OpenUrl(const std::string& url, bool shutdownAfter = false);
    virtual std::string GetProductVersion(const std::string& path);
    virtual void OnUnhandledException();
    virtual std::string GetGameStatsText();
    // Hands the statistics text to the crash catcher when its seconds of
    // run time changed since the last time.
    void RefreshCrashStatsText();
    virtual void AddCrashReportFields(std::map<std::string, std::string>&) {}
    virtual void Shutdown();
    virtual void ParseCommandLine();
    virtual void ParseCommandLineText(const std::string& text);
    virtual void HandleCmdLineParam(const std::string& name, const std::string& value);
    virtual void OnNotifyMessage(platform::wparam_t wparam, platform::lparam_t lparam);
    virtual void OnAlreadyRunning();
    virtual void Start();
    virtual void Init();
    virtual bool OverrideWorkingFolder(const std::string&) { return false; }
    virtual void PlaySample(int soundId, int pan);
    virtual void PlaySample(int soundId);
    virtual double GetMasterVolume();
    virtual double GetMusicVolume();
    virtual double GetSfxVolume();
    virtual bool IsMuted();
    virtual void SetMasterVolume(double volume);
    virtual void SetMusicVolume(double volume);
    virtual void SetSfxVolume(double volume);
    virtual void Mute(bool automatic = false);
    virtual void Unmute(bool automatic = false);
    virtual void FindSharedImage(std::shared_ptr<Image>& result, const std::string& path, bool flag);
    virtual void FindSharedImage(std::shared_ptr<Image>& result, const std::string& path, const std::string& variant,
                                 bool* isNew);
    virtual void SwitchScreenMode(bool windowed, bool is3d, bool force = false);
    virtual void SwitchScreenMode(bool windowed);
    virtual void SwitchScreenMode();
    virtual Dialog* ShowDialog(int id, bool modal, const std::wstring& header, const std::wstring& lines,
                               const std::wstring& footer, int buttonMode);
    virtual Dialog* FindDialog(int id);
    virtual void AddDialog(Dialog* dialog);
    virtual void AddDialog(int id, Dialog* dialog);
    virtual bool RemoveDialog(Dialog* dialog);
    virtual bool RemoveDialog(int id);
    virtual bool RemoveDialog(int id, bool removeWidget, bool deleteWidget);
    virtual int GetDialogCount();
    virtual void OnModalDialogAdded() {}
    virtual void OnModalDialogRemoved() {}
    virtual void OnGotFocus() {}
    virtual void OnLostFocus() {}
    virtual bool SwallowSysChar(int ch);
    virtual bool OnDebugKey(int key);
    virtual bool OnKeyDownFilter(int, bool, bool) { return false; }
    virtual void OnCloseRequest() {}
    virtual bool DrawDirtyStuff();
    virtual void Redraw(const IntRect* clip = nullptr);
    virtual void RunMainLoop();
    virtual bool UpdateAppStep(bool* updated = nullptr);
    virtual bool UpdateApp();
    virtual bool CanRestoreWindow() { return !mDisabled; }
    // The main window's messages, around the framework's own handling: a
    // true answer before it swallows the message (the result is 0); the
    // second runs after it with the same message.
    virtual bool FilterWindowMessage(platform::hwnd, std::uint32_t, platform::wparam_t, platform::lparam_t) { return false; }
    virtual void AfterWindowMessage(platform::hwnd, std::uint32_t, platform::wparam_t, platform::lparam_t) {}

    // Dialog listener: buttons 1000 and 1001 of dialog d reach the button
    // listener as d + 2000 and d + 3000.
    void OnDialogButtonPress(int dialogId, int buttonId) override;
    void OnDialogButtonClick(int dialogId, int buttonId) override;

    // Non-virtual operations.
    int GetWidth() const { return mAppWidth > 0 ? mAppWidth : mWidth; }
    int GetHeight() const { return mAppHeight > 0 ? mAppHeight : mHeight; }
    bool IsWideScreen() const;
    std::pair<int, int> GetScreenOffset() const { return {mScreenOffsetX, mScreenOffsetY}; }
    bool IsMainThread() const { return std::this_thread::get_id() == mMainThreadId; }
    bool IsRecordingDemo() const { return mDemo.IsRecording() && !mDemo.IsSuspended(); }
    bool IsPlayingDemo() const { return mDemo.IsPlaying() && !mDemo.IsSuspended(); }
    // The input recorder and player.
    DemoRecorder& Demo() { return mDemo; }
    const DemoRecorder& Demo() const { return mDemo; }
    bool IsKeyDown(int virtualKey) const;
    void ClearKeyStates();
    void AddMemoryImage(MemoryImage* image);
    void RemoveMemoryImage(MemoryImage* image);
    void DropImageTextures(MemoryImage* image);
    std::pair<const std::string, std::vector<std::uint8_t>>& RegisterDemoFile(const std::string& fileName);
    bool ReadBufferFromFile(const std::string& path, Buffer& buffer);

    // Main window, procedure and focus.
    bool InitDirect3D();
    void RecordScreenSetup();
    // Where the logical screen lies in a client area of this size: the
    // device's presentation rectangle, scaled from the back buffer (the
    // client size the device started with) to the client area it is shown
    // stretched over; the whole client area without a device.
    IntRect MouseWindowRect(int clientWidth, int clientHeight);
    void RehupFocus();
    // Window procedure of the "MainWindow" and "InvisWindow" classes.
    static platform::lresult_t WindowProc(platform::hwnd window, std::uint32_t message, platform::wparam_t wparam,
                                          platform::lparam_t lparam);
    // The framework's handling of one message, between the two hooks.
    static platform::lresult_t HandleWindowMessage(platform::hwnd window, std::uint32_t message, platform::wparam_t wparam,
                                                   platform::lparam_t lparam);
    // Queued input: handles messages from the front; true when some remain.
    bool HandleQueuedMessages(bool oneOnly);
    // The first queued message that may be handled now (the end when none).
    std::list<QueuedMessage>::iterator NextQueuedMessage();
    void ProcessSafeDeleteList();
    void UpdateTimer();

    // Recording: the step delta of a new command (the caller writes the
    // code and payload), or a whole command.
    void WriteDemoStepDelta();
    void RecordDemoCommand(const DemoCommand& command);
    void SaveDemoFile();
    bool LoadDemoFile(std::string& message);
    // Playback of the commands due at the current update count.
    void PlayDemoCommands();
    // Playback: reads the next command's header unless it was read already
    // and returns whether the command is due at the current update count.
    // It does not take the command.
    bool ReadDemoCommandHeader();
    // Reads the screen set-up a recording starts with.
    void ReadDemoScreenSetup();
    // Pauses (or resumes) recording and playback around work whose length
    // differs between runs; see AppDemo.cpp. Each holder's suspends are one;
    // the demo stays suspended while any holder holds it. The form without
    // a holder is the holder shared by every caller that names none.
    void SetDemoSuspended(bool suspended);
    void SetDemoSuspended(bool suspended, const void* holder);
    // Playback: an update waited because the operation that takes the
    // recorded answer due first has not asked yet. Counts the waiting pass;
    // past kDemoAnswerWaitPasses playback ends with an error.
    void NoteDemoAnswerWait();
    // While the demo is suspended: puts the random sequences back where the
    // suspension found them, for work that starts at a point every run
    // reaches (a new scene entered) after updates whose number differs
    // between runs. Otherwise nothing.
    void RestartDemoSuspensionRandoms();
    // While the demo is suspended: the end of the suspension puts the random
    // sequences back where they are now, keeping what that work drew.
    // Otherwise nothing.
    void KeepDemoSuspensionRandoms();
    // Whether the holder is the only one holding the demo suspended.
    bool IsDemoSuspendedOnlyBy(const void* holder) const { return mDemo.IsSuspendedOnlyBy(holder); }
    // While any holder holds it and a recording is made or played, the
    // player's input (keys, characters, the mouse) waits in the queue; the
    // other messages go on. A holder that suspends the demo while it shows a
    // picture the player may act on keeps that input for the update after
    // the suspension, where it is recorded (or replayed) as every run sees
    // it.
    void HoldInput(bool held, const void* holder);
    bool InputWaits() const { return !mInputHolders.empty() && mDemo.IsRecordingOrPlaying(); }
    // Recording: stores the buffer's bytes; playback: replaces them with the
    // recorded ones; otherwise nothing.
    void RoundTripDemoBuffer(Buffer& buffer);
    void RoundTripDemoText(std::string& text);
    // Hands the queued input to a playback tool's own widget manager (its
    // dialogs), apart from the application's widgets; nothing is recorded
    // or replayed. A close request still ends the application.
    void HandleToolInput(WidgetManager& tool);

    // Registry values under "SOFTWARE\" + the registry key; a name
    // "Sub\Value" names Value of the sub-key Sub. Recorded while recording,
    // answered from the recording during playback. false with an empty key.
    // A read copies at most length bytes and sets length to the bytes
    // copied (with data null, to the value's size).
    bool RegistryRead(const std::string& valueName, std::uint32_t& type, void* data, std::uint32_t& length,
                      RegistryRoot root = RegistryRoot::CurrentUser);
    bool RegistryWrite(const std::string& valueName, std::uint32_t type, const void* data, std::uint32_t length);
    bool RegistryWriteString(const std::string& valueName, const std::string& text);
    // The registry itself, neither recorded nor replayed; throws when the
    // program has no registry store.
    bool ReadRegistryValue(const std::string& valueName, RegistryValue& value,
                           RegistryRoot root = RegistryRoot::CurrentUser);
    bool WriteRegistryValue(const std::string& valueName, std::uint32_t type, const std::uint8_t* data, std::size_t length);

    // A character typed while a recording plays (the playback keys).
    void OnPlaybackKey(int ch);
    // Playback key s: silences music and sounds, or brings them back.
    void ToggleDemoSound();
    // Playback key l: lists the markers after the current step; a double
    // click on one fast-forwards to it. 1 after a jump, 0 when closed
    // without one, -1 when the list cannot be shown.
    int ShowMarkerList();
    // The developer overlays, redrawn by DrawDirtyStuff while shown.
    void DrawStatsOverlay();
    void DrawCursorPosOverlay();
    void ResetFrameStatistics();
    // Developer tools: the next numbered screenshot, the video statistics
    // box, and the page of every memory image with its pictures.
    void TakeScreenshot();
    int GetSystemInfoText();
    void DumpImageList();

    // Clipboard text in the 8-bit code page; a recording keeps what was
    // read, so a replay reads the same.
    void CopyToClipboard(const std::string& text);
    std::string GetClipboard();
    // Where a file the application writes of its own accord goes (never the
    // working folder): the user-data folder (ends with '/'; empty when none
    // is known).
    std::string FallbackOutputFolder() const;
    // The cursor thread's body.
    void CursorThreadProc();
    // One look of the cursor thread: the drawn cursor goes where the mouse
    // is (last: the position passed on before).
    void FollowMouseWithDrawnCursor(int& lastX, int& lastY);
    // Wakes the cursor thread where it waits for the loop's rest to end.
    void WakeCursorThread();
    // The loop's rest begins (the picture stood still for some presents)
    // and ends (input, or a changed picture).
    void EnterRest();
    void LeaveRest();
    // A widget noted, in the last update, a change that comes after a count
    // of updates.
    bool ChangeDue() const;
    // The window timer ticks at the frame rate, or at rest as often as the
    // loop looks at the picture.
    void SetWindowTimer(int intervalMs);
    // The main loop's clock: pending time, update steps, the rest and the
    // pacing of presents.
    LoopClock& Clock() { return mClock; }
    const LoopClock& Clock() const { return mClock; }

    // Fields, in declaration order.
    std::uint32_t mRandomSeed = 0;
    std::string mCompanyName;
    std::string mProductName = "Product";
    std::wstring mTitle = L"KilnApp";
    std::string mRegKey;
    std::string mProgramFolder;
    int mPreferredX = -1;
    int mPreferredY = -1;
    int mWidth = 640;
    int mHeight = 480;
    int mNarrowWidth = 0;
    int mNarrowHeight = 0;
    bool mUseNarrowSize = false;
    int mDesktopWidth = 0;
    int mDesktopHeight = 0;
    double mMusicVolume = 0.85;
    double mSfxVolume = 0.85;
    bool mNoSound = false;
    bool mUseFmod = false;
    bool mCmdLineParsed = false;
    bool mDrawing = false;
    std::unique_ptr<platform::instance_mutex> mInstanceMutex;
    bool mQuitWhenAlreadyRunning = true;
    std::uint32_t mNotifyMessage = 0;
    std::uint8_t mAdd8BitMaxTable[512] = {};
    std::unique_ptr<WidgetManager> mWidgetManager;
    std::map<int, Dialog*> mDialogMap;
    std::list<Dialog*> mDialogList;
    std::uint32_t mPrimaryThreadId = 0; // the system's id of the thread that ran Init
    std::atomic<bool> mHiddenAfterCrash{false};
    std::atomic<bool> mShutdown{false};
    bool mNoDevice = false; // no display or no 3-D device: the run ends on an error
    bool mExitToTop = false;
    bool mWindowed = true;
    bool mPhysicallyWindowed = true;
    bool mForceFullscreen = false;
    bool mForceWindowed = false;
    bool mInitialized = false;
    std::uint32_t mLoadTick = 0;
    std::uint32_t mCrashStatsSecond = 0xFFFFFFFFu; // the run time of the crash catcher's text
    std::atomic<platform::hwnd> mMainWindow{nullptr};
    platform::hwnd mInvisWindow = nullptr;
    int mDrawAttempts = 0;
    bool mScreenSaverMode = false;
    std::list<QueuedMessage> mDeferredMessages;
    std::set<const void*> mInputHolders;
    bool mNoDefer = false;
    bool mTabletPC = false;
    std::unique_ptr<D3DInterface> mD3DInterface;
    std::unique_ptr<MusicInterface> mMusicInterface;
    bool mSettingsRead = false;
    std::string mProductVersion;
    std::shared_ptr<BaseCursorDrawer> mCursorDrawers[kCursorCount];
    bool mOpeningURL = false;
    bool mShutdownOnURLOpen = false;
    std::string mOpeningURLName;
    std::uint32_t mOpeningURLTick = 0;
    std::uint32_t mInputTimeStamp = 0;
    int mMuteCount = 0;
    int mAutoMuteCount = 0;
    bool mMuteOnLostFocus = true;
    std::set<MemoryImage*> mMemoryImageSet;
    bool mPurgeImages = true;
    int mUpdateCount = 0;
    int mUpdateDepth = 0;
    int mCursorNum = 0;
    std::unique_ptr<SoundManager> mSoundManager;
    platform::cursor* mHandCursor = nullptr;
    platform::cursor* mDraggingCursor = nullptr;
    std::list<std::pair<int, Widget*>> mSafeDeleteList;
    bool mMouseIn = false;
    std::atomic<bool> mRunning{false};
    bool mActive = true;
    bool mMinimized = false;
    bool mDisabled = false;
    bool mHasFocus = true;
    bool mShowOverlay = false;
    int mOverlayKind = 0;
    std::atomic<bool> mCursorThreadRunning{false};
    bool mCustomCursorsEnabled = false;
    bool mCustomCursorChanged = false;
    bool mLastRunEndedCleanly = true;
    bool mUnicodeWindows = true;
    bool mCloseRequested = false;
    bool mWireframe = false;
    int mMaxTriangles = 0;
    int mMaxRenderStates = 0;
    int mMaxVideoTime = 0;
    int mMaxDrawPrimitives = 0;
    int mStatsCountdown = 100;
    bool mDebugKeysEnabled = false;
    bool mCtrlDown = false;
    bool mAltDown = false;
    int mRefreshRate = 100;
    bool mVSyncUpdates = false;
    bool mWaitForVSync = false;
    IntRect mScreenRect;
    std::unique_ptr<ResourceManager> mResourceManager;
    std::shared_ptr<Font> mDebugFont;
    std::shared_ptr<talvo::resources::ResourceManager> mResourceRegistry;
    std::thread::id mMainThreadId;
    int mAppWidth = 0;
    int mAppHeight = 0;
    int mScreenOffsetX = 0;
    int mScreenOffsetY = 0;
    // The developer overlays' image and frame-rate measure.
    std::shared_ptr<Image> mOverlayImage;
    std::uint32_t mOverlayWatchStart = 0;
    int mOverlayFrames = 0;
    int mOverlayFps = 0;
    bool mOverlayFirstMeasure = true;
    bool mErrorLogStarted = false; // "ScrError.txt" was started this run

private:
    // The widgets' clipboard: UTF-8 text through the application's
    // clipboard, so characters outside the code page survive.
    class WidgetClipboardAccess final : public ClipboardAccess {
    public:
        explicit WidgetClipboardAccess(KilnAppBase& app) : mApp(app) {}
        void CopyToClipboard(const std::string& text) override;
        std::string GetClipboard() override;

    private:
        KilnAppBase& mApp;
    };
    void PutClipboardUtf8(const std::string& utf8);
    std::string TakeClipboardUtf8();
    // The loop of a developer window over a running or playing game: live
    // input goes to the widgets (of which only the modal one takes it),
    // only the widgets given are updated, frames are drawn, and no update
    // step of the game runs, until done() or shut-down.
    void RunDeveloperModalLoop(const std::vector<Widget*>& updated, const std::function<bool()>& done);

    void RemoveAllDialogs();
    void ClampToWorkArea(int& x, int& y, int outerWidth, int outerHeight) const;
    void HandleQueuedMessage(const QueuedMessage& m);
    void RecordQueuedMessage(const QueuedMessage& m);
    void HandleKeyDownMessage(const QueuedMessage& m);
    void HandleMouseMessage(const QueuedMessage& m);
    void HandleTimerMessage(const QueuedMessage& m);
    void QueueMessage(platform::hwnd window, std::uint32_t message, platform::wparam_t wparam, platform::lparam_t lparam);
    std::pair<int, int> MouseGamePosition(platform::lparam_t lparam);
    void ExecuteDemoCommand(const DemoCommand& c);
    // The scheduler's pass ends without an update: a step's sleep (false
    // when sleeping is not allowed), or the wait for a recorded answer.
    bool SleepOneFrame(bool allowSleep);
    bool WaitForDemoAnswer(bool allowSleep);

    LoopClock mClock;
    std::thread mCursorThread;
    // The cursor thread waits on it while the loop is at rest.
    std::mutex mCursorGateLock;
    std::condition_variable mCursorGate;
    bool mCursorAtRest = false;
    int mD3DFailures = 0; // consecutive failures to start the 3-D device
    std::uint32_t mLastTimerTick = 0;
    std::uint32_t mLastStallTick = 0;
    DemoRecorder mDemo;
    WidgetClipboardAccess mWidgetClipboard{*this};
    ClipboardAccess* mPreviousClipboard = nullptr;
};

// The process-wide application (set during construction, cleared during
// destruction).
extern std::atomic<KilnAppBase*> gKilnApp;
inline KilnAppBase* GetKilnApp() { return gKilnApp.load(); }

// Playback keys j and J: the dialog that fast-forwards to a typed time
// before the end of the recording; the dialog result, or -1.
int ShowDemoJumpDialog();

// Wide text (UTF-32 here) as UTF-16 units.
std::u16string WideToUtf16(const std::wstring& text);

// Whether the system is Windows Vista or later; always here.
bool IsVistaOrLater();

// Whether a demo file name is absolute: a drive ("x:"), a UNC or drive root
// ("x:\"), or a path from the file-system root ('/').
bool IsAbsoluteDemoPath(const std::string& path);

// The highest number n of the files prefix + n + ".dmo" (0 when none); with
// deleteOldest, removes the lowest-numbered one when at least count exist.
int ScanNumberedDemoFiles(const std::string& prefix, int count, bool deleteOldest);

} // namespace Kiln
