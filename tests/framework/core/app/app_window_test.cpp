// The application object, its main window, the window procedure's queue and
// the screen modes.

#include <fstream>

#include "support/AppTestDoubles.h"
#include "talvo/Exception.h"

namespace app_window_test {

using namespace apptest;
using namespace platform;

namespace {

// Drives a TestApp through construction, window making, message handling and changes of screen
// mode, while fake parts note what the application asks of them. Most window tests start with
// InitApp, act through the application or by sending messages to its main window, and then compare
// its fields, its queue of deferred messages, the shared event log and the fakes' counters.
// Start-up can leave entries in the queue and the log, so tests that compare exact contents clear
// them just before acting. Remaking the window replaces its handle, so mMainWindow has to be
// loaded again afterwards.
class AppWindow : public AppFixture {
protected:
    // The mode must be set before Init, which makes the window. The application is returned even
    // when Init fails; the start-up failure tests depend on that and inspect what it left behind.
    std::unique_ptr<TestApp> InitApp(bool windowed = true)
    {
        auto app = std::make_unique<TestApp>();
        app->mWindowed = windowed;
        app->Init();
        return app;
    }

    static rect WindowRect(hwnd w)
    {
        rect r;
        get_window_rect(w, r);
        return r;
    }

    platform::manual_clock clock{5000};
};

// Counts exact matches in the whole log since it was last cleared, so a test interested in one
// step must clear the log or remember the earlier count.
int Count(const std::string& event) { return static_cast<int>(std::count(Events().begin(), Events().end(), event)); }

// Has to match the style the application gives its framed window, because the tests derive the
// border sizes from it.
constexpr std::uint32_t kFramed = WS_POPUPWINDOW | WS_CLIPCHILDREN | WS_DLGFRAME | WS_MINIMIZEBOX;

} // namespace

TEST_F(AppWindow, ConstructionSetsDefaultsAndTheGlobalPointer)
{
    {
        // The inner block ends the application's life before the last check, which needs the
        // destructor to have reset the global pointer.
        TestApp app;
        EXPECT_EQ(Kiln::GetKilnApp(), &app);
        EXPECT_EQ(app.mWidth, 640);
        EXPECT_EQ(app.mHeight, 480);
        EXPECT_EQ(app.mProductName, "Product");
        EXPECT_EQ(app.mTitle, L"KilnApp");
        EXPECT_EQ(app.Demo().FileName(), "kilnapp.dmo");
        EXPECT_EQ(app.mDesktopWidth, 1600);
        // Entries equal their index up to 255 and stay at 255 above it, so a lookup clamps a sum
        // that no longer fits in a byte.
        EXPECT_EQ(app.mAdd8BitMaxTable[200], 200);
        EXPECT_EQ(app.mAdd8BitMaxTable[300], 255);
        EXPECT_EQ(app.mProductVersion, "1.0.0.0");
        EXPECT_TRUE(app.IsMainThread());
        EXPECT_NE(app.mD3DInterface, nullptr);
        EXPECT_NE(app.mWidgetManager, nullptr);
        EXPECT_NE(app.mResourceManager, nullptr);
    }
    EXPECT_EQ(Kiln::GetKilnApp(), nullptr);
}

TEST_F(AppWindow, MissingPartFailsConstructionLoudly)
{
    Kiln::GetAppParts().makeD3DInterface = nullptr;
    // A constructor that throws never gets its own destructor run, so a null pointer afterwards
    // shows that the failed construction itself leaves no pointer to a dead object.
    EXPECT_THROW(TestApp app, talvo::Exception);
    EXPECT_EQ(Kiln::GetKilnApp(), nullptr);
}

TEST_F(AppWindow, FramedWindowIsPlacedInTheWorkArea)
{
    auto app = InitApp();
    // Expected positions use the outer size, borders included, within a work area of 1600 by 860.
    // With an outer height of 510, for example, the top would be (860 - 510) * 0.382 = 133.7, cut
    // to 133.
    const rect outer = adjust_window_rect({0, 0, 640, 480}, kFramed, 0);
    const int ow = outer.width();
    const int oh = outer.height();
    // Centred across, its top at 38.2 % of the vertical slack.
    EXPECT_EQ(WindowRect(app->mMainWindow.load()), (rect{(1600 - ow) / 2, static_cast<int>((860 - oh) * 0.382),
                                                         (1600 - ow) / 2 + ow, static_cast<int>((860 - oh) * 0.382) + oh}));

    // A preferred position is kept if the whole window fits there; otherwise it is moved to stay 4
    // pixels inside the work area. At 1500 the right edge would pass 1600, so the left edge
    // becomes 1596 less the outer width.
    const std::pair<std::pair<int, int>, std::pair<int, int>> table[] = {
        {{-500, -500}, {4, 4}},
        {{100, 200}, {100, 200}},
        {{1500, 800}, {1600 - 4 - ow, 860 - 4 - oh}},
    };
    for (const auto& [preferred, expected] : table) {
        app->mPreferredX = preferred.first;
        app->mPreferredY = preferred.second;
        app->MakeWindow();
        const rect r = WindowRect(app->mMainWindow.load());
        EXPECT_EQ(r.left, expected.first) << preferred.first;
        EXPECT_EQ(r.top, expected.second) << preferred.second;
    }
    rect client;
    get_client_rect(app->mMainWindow.load(), client);
    // The borders are added around the requested size, so the drawing area keeps its full 640 by
    // 480.
    EXPECT_EQ(client, (rect{0, 0, 640, 480}));
    EXPECT_TRUE(app->mPhysicallyWindowed);
    EXPECT_EQ(parts.widgets->screenImage, parts.d3d3->GetScreenImage());
}

TEST_F(AppWindow, FullScreenWindowCoversTheDesktop)
{
    auto app = InitApp(false);
    EXPECT_FALSE(app->mPhysicallyWindowed);
    // The height is the desktop's 900, not the work area's 860.
    EXPECT_EQ(WindowRect(app->mMainWindow.load()), (rect{0, 0, 1600, 900}));
    // The list holds one entry for each start of the 3-D interface, true for windowed, in the
    // order they happened.
    EXPECT_EQ(parts.d3d3->inits, std::vector<bool>{false});
    EXPECT_TRUE(app->mActive); // a visible full-screen window is active at once
}

TEST_F(AppWindow, NarrowSizeShowsTheMiddleOfTheWideContent)
{
    auto app = std::make_unique<TestApp>();
    app->mWidth = 1280;
    app->mHeight = 768;
    app->mNarrowWidth = 1024;
    app->mNarrowHeight = 768;
    app->mUseNarrowSize = true;
    EXPECT_TRUE(app->IsWideScreen());
    app->Init();
    rect client;
    get_client_rect(app->mMainWindow.load(), client);
    EXPECT_EQ(client, (rect{0, 0, 1024, 768}));
    EXPECT_EQ(app->GetWidth(), 1280);
    EXPECT_EQ(app->GetHeight(), 768);
    // The content is 256 wider than the window, and half of that, 128, is hidden on each side.
    // GetWidth goes on reporting the content's 1280 while mWidth becomes the window's 1024, which
    // is why IsWideScreen now says no.
    EXPECT_EQ(app->GetScreenOffset(), std::make_pair(128, 0));
    EXPECT_FALSE(app->IsWideScreen());
    // Remaking the window does not narrow twice.
    app->MakeWindow();
    EXPECT_EQ(app->GetWidth(), 1280);
    EXPECT_EQ(app->mWidth, 1024);
    // Clearing the flag changes nothing until the window is made again; only then do the full
    // width and the zero offset return.
    app->mUseNarrowSize = false;
    app->MakeWindow();
    EXPECT_EQ(app->mWidth, 1280);
    EXPECT_EQ(app->GetScreenOffset(), std::make_pair(0, 0));
}

TEST(AppObject, WideScreenComparesWithFourByThree)
{
    // 1280 by 768 is wide because 1280 * 3 = 3840 exceeds 768 * 4 = 3072, while an exact 4:3 size
    // is not. The 0 by 0 row has no ratio at all and must still give an answer.
    const std::tuple<int, int, bool> table[] = {
        {640, 480, false}, {1024, 768, false}, {1280, 768, true}, {1280, 720, true}, {800, 600, false}, {0, 0, false},
    };
    apptest::FakeParts parts;
    for (const auto& [w, h, wide] : table) {
        // Made afresh for each row, so that one application is gone before the next sets the
        // global pointer.
        TestApp app;
        app.mWidth = w;
        app.mHeight = h;
        EXPECT_EQ(app.IsWideScreen(), wide) << w << "x" << h;
    }
}

TEST_F(AppWindow, FailedFullScreenStartTriesAFramedWindowAndStillEnds)
{
    // Only the full-screen start fails here. The framed one succeeds, yet the run still ends with
    // one error box, and mInitialized stays false.
    parts.fullscreenWorks = false;
    auto app = InitApp(false);
    EXPECT_EQ(parts.d3d3->inits, (std::vector<bool>{false, true}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].flags & MB_ICONMASK, MB_ICONERROR);
    EXPECT_TRUE(app->mShutdown);
    EXPECT_TRUE(app->mPhysicallyWindowed);
    EXPECT_TRUE(app->mForceWindowed);
    EXPECT_FALSE(app->mInitialized);
}

TEST_F(AppWindow, SecondFailureInARowTriesFullScreenOnceMore)
{
    // Each start of the interface takes the next result. The third succeeds, but the application
    // shuts down all the same, having shown a single box.
    parts.results = {false, false, true}; // full screen, framed, full screen
    auto app = InitApp(false);
    EXPECT_EQ(parts.d3d3->inits, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(app->mForceFullscreen);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(app->mShutdown);
}

TEST_F(AppWindow, FramedFailureShowsOneBoxWhateverFollows)
{
    // Every start fails here, so a box for each failure would show up as more than one.
    parts.results = {false, false, false, false, false};
    auto app = InitApp(false);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(app->mShutdown);
}

TEST_F(AppWindow, ScreenModeSwitchesRespectForcedModes)
{
    auto app = InitApp(false);
    Events().clear();
    app->mForceFullscreen = true;
    // With full screen forced, a request for a window is dropped: nothing is remade and mWindowed
    // is left alone. The call further down does remake the window, but still in full screen.
    app->SwitchScreenMode(true);
    EXPECT_EQ(Count("MakeWindow"), 0);
    EXPECT_FALSE(app->mWindowed);
    app->SwitchScreenMode(true, true, true);
    EXPECT_EQ(Count("MakeWindow"), 1);
    EXPECT_FALSE(app->mWindowed);
    EXPECT_FALSE(app->mPhysicallyWindowed);
    // The old handle died with the old window, so the sound manager must be given the new one.
    EXPECT_EQ(parts.sound->window, app->mMainWindow.load());
    EXPECT_EQ(get_active_window(), app->mMainWindow.load());
}

TEST_F(AppWindow, PlaybackAlwaysUsesAFramedWindow)
{
    auto app = InitApp();
    app->Demo().StartPlaying();
    app->SwitchScreenMode(false);
    EXPECT_TRUE(app->mWindowed);
    EXPECT_TRUE(app->mPhysicallyWindowed);
    app->Demo().EndPlayback();
}

// The live window's activation at its making is an input like the later
// ones: a recording keeps it, and a playback ignores the live window's and
// goes on with what the recording says.
TEST_F(AppWindow, TheWindowsActivationIsRecordedAndAPlaybackKeepsTheRecordedOne)
{
    auto app = InitApp();
    app->Demo().StartRecording();
    // The activation during Init came before recording began; remaking the window produces one
    // that falls inside it.
    app->SwitchScreenMode();
    std::vector<bool> recorded;
    for (const Kiln::DemoCommand& c : InputCommands(app->Demo().Commands()))
        if (!c.isShort && c.code == Kiln::DemoActivate)
            recorded.push_back(c.flag);
    ASSERT_FALSE(recorded.empty()) << "the activation at the window's making is recorded";
    app->Demo().StopRecording();

    app->Demo().StartPlaying(Kiln::Buffer(app->Demo().Commands()));
    // Set to false beforehand, so that an activation of the live window that got through would
    // show as true.
    app->mActive = false;
    const int made = Count("MakeWindow");
    app->SwitchScreenMode();
    // A new window may take the freed one's address: count the makings.
    ASSERT_EQ(Count("MakeWindow"), made + 1) << "a new window";
    ASSERT_NE(app->mMainWindow.load(), nullptr);
    EXPECT_EQ(get_active_window(), app->mMainWindow.load()) << "the live window is active";
    EXPECT_FALSE(app->mActive) << "yet the playback keeps the recorded state";
    app->Demo().EndPlayback();
}

TEST_F(AppWindow, SwitchingWhileAUrlOpensDoesNotActivate)
{
    auto app = InitApp();
    // While a URL is opening, another program may be coming to the front; the remade window must
    // appear without taking the activation from it.
    app->mOpeningURL = true;
    app->SwitchScreenMode(); // remakes the framed window
    EXPECT_TRUE(is_window_visible(app->mMainWindow.load()));
    EXPECT_NE(get_active_window(), app->mMainWindow.load());
}

TEST_F(AppWindow, TimerMessagesAreQueuedOnceInARow)
{
    auto app = InitApp();
    const hwnd main = app->mMainWindow.load();
    app->mDeferredMessages.clear();
    send_message(main, WM_TIMER, 100, 0);
    send_message(main, WM_TIMER, 100, 0);
    send_message(main, WM_KEYDOWN, 'A', 0);
    send_message(main, WM_TIMER, 100, 0);
    std::vector<std::uint32_t> queued;
    for (const auto& m : app->mDeferredMessages)
        queued.push_back(m.message);
    // A timer message is dropped only when the last queued entry is a timer too. The second one
    // therefore disappears, while the one after the key stays, which keeps its place relative to
    // the input.
    EXPECT_EQ(queued, (std::vector<std::uint32_t>{WM_TIMER, WM_KEYDOWN, WM_TIMER}));
}

TEST_F(AppWindow, NothingIsQueuedBehindAClose)
{
    auto app = InitApp();
    const hwnd main = app->mMainWindow.load();
    app->mDeferredMessages.clear();
    // The close is answered with 0 and queued, and the window survives for the application to
    // close later. Messages that arrive after it are dropped, as the key below shows.
    EXPECT_EQ(send_message(main, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(Count("OnCloseRequest"), 1);
    send_message(main, WM_KEYDOWN, 'A', 0);
    // A second close is not queued and does not destroy the window, but the
    // application still hears of it; so does Alt+F4 after the close.
    send_message(main, WM_CLOSE, 0, 0);
    send_message(main, WM_SYSKEYDOWN, VK_F4, static_cast<lparam_t>(1 << 29));
    // Bit 29 of lparam says that Alt is held. Another Alt key is consumed as well but is no
    // request to close, so the count ends at three: two closes and one Alt+F4.
    EXPECT_EQ(send_message(main, WM_SYSKEYDOWN, 'X', static_cast<lparam_t>(1 << 29)), 0);
    EXPECT_EQ(app->mDeferredMessages.size(), 1u);
    EXPECT_TRUE(is_window(main));
    EXPECT_EQ(Count("OnCloseRequest"), 3);
}

TEST_F(AppWindow, ColourAndDisplayChangesWaitOnce)
{
    auto app = InitApp();
    const hwnd main = app->mMainWindow.load();
    app->mDeferredMessages.clear();
    send_message(main, WM_SYSCOLORCHANGE, 0, 0);
    send_message(main, WM_DISPLAYCHANGE, 0, 0);
    send_message(main, WM_SYSCOLORCHANGE, 0, 0);
    // One waiting entry stands for both kinds of message, whichever came first. Once it has been
    // handled, a new change can be queued again.
    EXPECT_EQ(app->mDeferredMessages.size(), 1u);
    app->HandleQueuedMessages(false);
    EXPECT_EQ(parts.widgets->colourChanges, 1);
    send_message(main, WM_DISPLAYCHANGE, 0, 0);
    EXPECT_EQ(app->mDeferredMessages.size(), 1u);
}

TEST_F(AppWindow, AltF4ClosesAndOtherAltKeysAreSwallowed)
{
    auto app = InitApp();
    const hwnd main = app->mMainWindow.load();
    app->mDeferredMessages.clear();
    const lparam_t alt = static_cast<lparam_t>(1 << 29);
    send_message(main, WM_SYSKEYDOWN, VK_F4, alt);
    std::vector<std::uint32_t> queued;
    for (const auto& m : app->mDeferredMessages)
        queued.push_back(m.message);
    // One key press leaves two entries, the key itself and then a close, so the key is handled
    // first. OnCloseRequest has already been called by now, before the queue is worked through.
    EXPECT_EQ(queued, (std::vector<std::uint32_t>{WM_SYSKEYDOWN, WM_CLOSE}));
    EXPECT_TRUE(is_window(main));
    EXPECT_EQ(Count("OnCloseRequest"), 1);
}

TEST_F(AppWindow, KeyDownFilterStopsTheKey)
{
    struct FilteringApp : TestApp {
        bool OnKeyDownFilter(int key, bool ctrl, bool alt) override
        {
            seen.push_back({key, ctrl, alt});
            return key == 'Q';
        }
        std::vector<std::tuple<int, bool, bool>> seen;
    };
    FilteringApp app;
    app.Init();
    const hwnd main = app.mMainWindow.load();
    app.mDeferredMessages.clear();
    send_message(main, WM_KEYDOWN, VK_CONTROL, 0);
    send_message(main, WM_KEYDOWN, 'Q', 0);
    send_message(main, WM_KEYUP, VK_CONTROL, 0);
    // The filter sees key presses but not releases. Ctrl already counts as held during its own
    // press, so the state is updated before the filter is asked.
    EXPECT_EQ(app.seen, (std::vector<std::tuple<int, bool, bool>>{{VK_CONTROL, true, false}, {'Q', true, false}}));
    // The two entries are Ctrl going down and coming up; Q was stopped by the filter and never
    // queued.
    EXPECT_EQ(app.mDeferredMessages.size(), 2u);
    EXPECT_FALSE(app.mCtrlDown);
}

TEST_F(AppWindow, NoDeferPassesInputOn)
{
    auto app = InitApp();
    app->mDeferredMessages.clear();
    app->mNoDefer = true;
    send_message(app->mMainWindow.load(), WM_KEYDOWN, 'A', 0);
    send_message(app->mMainWindow.load(), WM_CLOSE, 0, 0); // the default procedure closes
    EXPECT_TRUE(app->mDeferredMessages.empty());
    EXPECT_FALSE(is_window(app->mMainWindow.load()));
    // The field still holds the handle of the destroyed window; clearing it keeps the
    // application's destructor from using it.
    app->mMainWindow = nullptr;
}

TEST_F(AppWindow, SizeStoresTheClientAreaUnlessMinimized)
{
    auto app = InitApp();
    const hwnd main = app->mMainWindow.load();
    set_window_pos(main, 10, 10, 300, 200);
    // Adjusting an empty rectangle gives the borders alone, and taking them from the outer 300 by
    // 200 leaves the client area.
    const rect outer = adjust_window_rect({0, 0, 0, 0}, kFramed, 0);
    EXPECT_EQ(parts.widgets->windowRect, Kiln::IntRect(0, 0, 300 - outer.width(), 200 - outer.height()));
    show_window(main, SW_SHOWMINIMIZED);
    // Minimizing must leave the stored size as it was, or the widgets would be laid out for a
    // window with no usable area.
    EXPECT_EQ(parts.widgets->windowRect, Kiln::IntRect(0, 0, 300 - outer.width(), 200 - outer.height()));
}

TEST_F(AppWindow, EnableAndRestoreFollowTheDisabledFlag)
{
    auto app = InitApp();
    const hwnd main = app->mMainWindow.load();
    enable_window(main, false);
    EXPECT_TRUE(app->mDisabled);
    EXPECT_FALSE(app->CanRestoreWindow());
    // Answering 0 to WM_QUERYOPEN refuses to restore a minimized window, so a disabled one cannot
    // be opened.
    EXPECT_EQ(send_message(main, WM_QUERYOPEN, 0, 0), 0);
    enable_window(main, true);
    EXPECT_EQ(send_message(main, WM_QUERYOPEN, 0, 0), 1);
}

TEST_F(AppWindow, SysCharsOfTheScreenKeysAreSwallowed)
{
    TestApp app;
    // Enter is accepted, and R in both cases because character messages carry the case; other
    // characters go on to the usual handling.
    EXPECT_TRUE(app.SwallowSysChar('\r'));
    EXPECT_TRUE(app.SwallowSysChar('r'));
    EXPECT_TRUE(app.SwallowSysChar('R'));
    EXPECT_FALSE(app.SwallowSysChar('a'));
}

TEST_F(AppWindow, FocusChangesMuteAndReleaseCapture)
{
    auto app = InitApp();
    set_capture(app->mMainWindow.load());
    Events().clear();
    app->mActive = false;
    // Acts only when mActive differs from the focus state it last handled. Losing focus adds one
    // automatic mute, and gaining it takes that mute away again, so a repeated call must not add a
    // second.
    app->RehupFocus();
    EXPECT_EQ(Events(), (std::vector<std::string>{"widgets.lostFocus", "OnLostFocus"}));
    EXPECT_TRUE(app->IsMuted());
    EXPECT_EQ(app->mAutoMuteCount, 1);
    EXPECT_EQ(parts.music->volume, 0.0);
    EXPECT_EQ(get_capture(), nullptr);
    EXPECT_EQ(parts.widgets->releasedCaptures, 1);
    app->RehupFocus(); // no change, nothing happens
    EXPECT_EQ(Events().size(), 2u);
    app->mActive = true;
    app->RehupFocus();
    EXPECT_FALSE(app->IsMuted());
    EXPECT_EQ(parts.music->volume, 0.85);
    EXPECT_EQ(Events().back(), "OnGotFocus");
}

TEST_F(AppWindow, MuteCountsNest)
{
    auto app = InitApp();
    app->Mute(true);
    app->Unmute(false);
    // The automatic mute raised both counts, but this unmute lowers only the total. Sound returns
    // as soon as the total is 0, even though the automatic count still stands at 1.
    EXPECT_EQ(app->mMuteCount, 0);
    EXPECT_EQ(app->mAutoMuteCount, 1);
    EXPECT_EQ(parts.sound->volume, 0.85);
    // One unmute too many stops at 0. If the total went to -1, the next mute would only bring it
    // back to 0 and silence nothing.
    app->Unmute(false);
    EXPECT_EQ(app->mMuteCount, 0);
    app->SetMusicVolume(0.5);
    app->Mute(false);
    // Muting sends 0 to the music but keeps the chosen volume, so unmuting can restore it.
    EXPECT_EQ(parts.music->volume, 0.0);
    EXPECT_EQ(app->GetMusicVolume(), 0.5);
    app->SetMasterVolume(0.3);
    EXPECT_EQ(app->GetMasterVolume(), 0.3);
    EXPECT_EQ(app->GetSfxVolume(), 0.3);
}

TEST_F(AppWindow, DialogButtonsReachTheApplicationWithOffsets)
{
    TestApp app;
    app.OnDialogButtonPress(7, 1001);
    app.OnDialogButtonPress(5, 1000);
    app.OnDialogButtonPress(5, 999);
    app.OnDialogButtonClick(7, 1000);
    // The second argument picks the range: 1000 adds 2000 to the first argument and 1001 adds
    // 3000, giving 2005 and 3007. The 999 falls outside and is ignored.
    EXPECT_EQ(app.pressed, (std::vector<int>{3007, 2005}));
    EXPECT_EQ(app.clicked, (std::vector<int>{2007}));
    app.OnButtonPressCount(4, 2);
    EXPECT_EQ(app.pressed.back(), 4);
}

TEST_F(AppWindow, MemoryImagesAreTrackedUnderTheInterfaceLock)
{
    TestApp app;
    auto* image = reinterpret_cast<Kiln::MemoryImage*>(&app); // an address is all the set needs
    // Removing an image that was never added must not reach the 3-D interface, so its counter
    // stays at 0.
    app.RemoveMemoryImage(image);
    EXPECT_EQ(parts.d3d3->removedTextures, 0);
    app.AddMemoryImage(image);
    // Without the image layer, rebinding registered images cannot be done.
    EXPECT_THROW(app.RebindImagesToDevice(), talvo::Exception);
    std::vector<Kiln::MemoryImage*> rebound;
    // Once this function is installed, the call that threw above visits each registered image.
    Kiln::GetAppParts().reinitialiseImage = [&rebound](Kiln::MemoryImage* i) { rebound.push_back(i); };
    app.RebindImagesToDevice();
    EXPECT_EQ(rebound, std::vector<Kiln::MemoryImage*>{image});
    app.RemoveMemoryImage(image);
    EXPECT_EQ(parts.d3d3->removedTextures, 1);
}

TEST_F(AppWindow, RecordedFilesAreNumberedPerRun)
{
    TestApp app;
    auto& first = app.RegisterDemoFile("profile.xml");
    // Written through the reference after registration, and the reference must stay valid when a
    // second file is added. Both get their own number although the names are equal, so reading one
    // file twice keeps both contents.
    first.second = {1, 2, 3};
    auto& second = app.RegisterDemoFile("profile.xml");
    EXPECT_EQ(first.first, "any_file0");
    EXPECT_EQ(second.first, "any_file1");
    EXPECT_EQ(app.Demo().RecordedFiles().at("any_file0"), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(AppWindow, MissingSubsystemsFailLoudly)
{
    TestApp app;
    app.AddDialog(1, nullptr); // no dialog: nothing to add
    EXPECT_FALSE(app.RemoveDialog(42));
    EXPECT_EQ(app.FindDialog(42), nullptr);
    EXPECT_EQ(app.GetDialogCount(), 0);
    // A key is needed for the missing store to be noticed, since an empty one switches the
    // registry off before the store is asked. For the same reason the key is cleared at the end,
    // before the application is destroyed.
    app.mRegKey = "Studio\\Product";
    EXPECT_THROW(app.ReadSettingsFromRegistry(), talvo::Exception);
    // No registry store is installed.
    std::uint32_t type = 0;
    std::uint32_t length = 0;
    EXPECT_THROW(app.RegistryRead("Level", type, nullptr, length), talvo::Exception);
    EXPECT_THROW(app.RegistryWriteString("Level", "1"), talvo::Exception);
    app.mRegKey.clear();
}

TEST_F(AppWindow, ReadBufferFromFileTakesTheWholeFile)
{
    TestApp app;
    const std::string path = Folder() + "/bytes.bin";
    // The length is given because the bytes contain a zero, where a plain C string would end. The
    // temporary stream closes at the end of the statement, so the file is complete before it is
    // read.
    std::ofstream(path, std::ios::binary) << std::string("\x01\x02\x00\x04", 4);
    Kiln::Buffer buffer;
    // Existing content has to be replaced, not added to. A failed read, in contrast, leaves the
    // buffer as it was.
    buffer.WriteInt32(77);
    ASSERT_TRUE(app.ReadBufferFromFile(path, buffer));
    ASSERT_EQ(buffer.GetByteLength(), 4u);
    EXPECT_EQ(buffer.GetData()[3], 4);
    EXPECT_FALSE(app.ReadBufferFromFile(Folder() + "/missing.bin", buffer));
    EXPECT_EQ(buffer.GetByteLength(), 4u);
}

TEST_F(AppWindow, UnhandledExceptionHidesTheWindowAndSilencesMusic)
{
    auto app = InitApp();
    // Shown explicitly, so that the later check really sees the window being hidden.
    show_window(app->mMainWindow.load(), SW_SHOW);
    app->OnUnhandledException();
    EXPECT_TRUE(app->mHiddenAfterCrash);
    EXPECT_FALSE(is_window_visible(app->mMainWindow.load()));
    EXPECT_EQ(parts.music->volume, 0.0);
    // Unlike muting, which keeps the chosen volume, this sets the volume itself to 0.
    EXPECT_EQ(app->GetMusicVolume(), 0.0);
}

namespace {

// An application that watches its main window's messages around the
// framework's handling.
class HookApp : public TestApp {
public:
    // Returning true swallows the message. It is noted before that decision, so swallowed messages
    // appear in the list too.
    bool FilterWindowMessage(hwnd, std::uint32_t message, wparam_t wparam, lparam_t) override
    {
        seen.push_back("filter " + std::to_string(message));
        return message == WM_CLOSE && wparam == 0 && swallowClose;
    }
    void AfterWindowMessage(hwnd, std::uint32_t message, wparam_t, lparam_t) override
    {
        seen.push_back("after " + std::to_string(message));
    }
    std::vector<std::string> seen;
    bool swallowClose = false;
};

} // namespace

TEST_F(AppWindow, TheMainWindowsMessagesPassTheHooksAroundTheFrameworksHandling)
{
    HookApp app;
    app.Init();
    app.seen.clear();
    send_message(app.mMainWindow.load(), WM_KEYDOWN, 'A', 0);
    // 256 is WM_KEYDOWN, and the 16 further down is WM_CLOSE.
    EXPECT_EQ(app.seen, (std::vector<std::string>{"filter 256", "after 256"}));
    EXPECT_EQ(app.mDeferredMessages.size(), 1u);

    // A swallowed message reaches neither the framework nor the second hook.
    app.seen.clear();
    app.swallowClose = true;
    send_message(app.mMainWindow.load(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app.seen, std::vector<std::string>{"filter 16"});
    EXPECT_EQ(Count("OnCloseRequest"), 0);

    // The invisible window's messages do not pass them.
    app.seen.clear();
    // The application owns a second, hidden window; sending it the same key shows that the hooks
    // belong to the main window alone.
    send_message(app.mInvisWindow, WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(app.seen.empty());
}

} // namespace app_window_test
