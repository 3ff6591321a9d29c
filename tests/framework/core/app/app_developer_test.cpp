// Developer keys, playback keys, the frame statistics, the developer
// overlays and the marker list of playback.

#include <algorithm>

#include "framework/core/app/VideoDecodeTime.h"
#include "framework/core/widgets/Dialog.h"
#include "support/AppTestDoubles.h"
#include "support/framework/core/widget_test_support.h"

namespace app_developer_test {

using namespace apptest;
using namespace platform;
using widgettest::Only;

namespace {

// Tests drive the application through its key handlers and DrawDirtyStuff, then read its public
// state. Drawing goes to the logs in graphics, and time moves only when a test advances the clock.
class Developer : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        app = std::make_unique<TestApp>();
        // At 10 ms a step, 100 update steps are one second; the playback targets and the times in
        // the marker list are worked out from this.
        app->Clock().SetFrameTime(10);
        // The decode time is kept outside the application object, so a sum left by an earlier test
        // would otherwise carry over.
        Kiln::ResetVideoDecodeTime();
    }
    void TearDown() override
    {
        app->Demo().EndPlayback();
        // The application must go before the base fixture takes down what the application was
        // built on.
        app.reset();
        AppFixture::TearDown();
    }

    // A recording of this many update steps plays.
    void PlayOfLength(std::int32_t length)
    {
        // Only the length matters to the playback keys, so the command buffer stays empty.
        Kiln::DemoFileContents recording;
        recording.demoLength = length;
        app->Demo().StartPlaying(Kiln::Buffer(), recording);
    }

    // Memory images made for the overlay draw into logs of their own.
    void InstallMemoryImages()
    {
        // The factory captures this fixture, so it may be called only while the fixture lives.
        // Each new image is entered in graphics.targets with a fresh log, which lets a test tell
        // drawing into the overlay from drawing on the screen.
        Kiln::GetAppParts().makeMemoryImage = [this](int width, int height) {
            auto image = std::make_shared<widgettest::TestImage>(widgettest::TestImage{"overlay", width, height});
            graphics.targets.push_back({image, std::make_shared<widgettest::DrawLog>()});
            return widgettest::ImageHandle(image);
        };
    }

    manual_clock clock{5000};
    widgettest::RecordingParts graphics;
    std::unique_ptr<TestApp> app;
};

} // namespace

// Developer keys.

TEST_F(Developer, F3WithShiftStepsThroughTheOverlayKinds)
{
    // With Shift held, F3 keeps the overlay shown and moves to the other kind: 0 to 1, to 0, to 1.
    // Without Shift it only hides or shows, and the kind stays at 1.
    parts.widgets->keyDown[VK_SHIFT] = true;
    std::vector<int> kinds;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(app->OnDebugKey(VK_F3)) << "F3 also reaches the widgets";
        EXPECT_TRUE(app->mShowOverlay);
        kinds.push_back(app->mOverlayKind);
    }
    EXPECT_EQ(kinds, (std::vector<int>{1, 0, 1}));

    parts.widgets->keyDown[VK_SHIFT] = false;
    app->OnDebugKey(VK_F3);
    EXPECT_FALSE(app->mShowOverlay);
    app->OnDebugKey(VK_F3);
    EXPECT_TRUE(app->mShowOverlay);
    EXPECT_EQ(app->mOverlayKind, 1);
    // Three presses with Shift and two without: each asks for one redraw, hiding included.
    EXPECT_EQ(parts.widgets->invalidations, 5);
}

TEST_F(Developer, KeysThatActAreSwallowedExceptF3AndF5)
{
    struct Case {
        int key;
        bool used;
    };
    // The second value is the handler's result: true stops the key there, false lets it travel on
    // to the widgets even when, as with F3 and F5, it has already had an effect.
    const Case cases[] = {{VK_F3, false}, {VK_F5, false}, {VK_F8, true}, {VK_F10, true}, {VK_F11, true}, {'A', false}};
    for (const Case& c : cases)
        EXPECT_EQ(app->OnDebugKey(c.key), c.used) << c.key;
    // The F5 in the table turned the wireframe on, so the next press turns it off again.
    EXPECT_TRUE(app->mWireframe);
    app->OnDebugKey(VK_F5);
    EXPECT_FALSE(app->mWireframe);
}

TEST_F(Developer, F10WithCtrlSwitchesBetweenQuarterAndFullSpeed)
{
    parts.widgets->keyDown[VK_CONTROL] = true;
    // Only a speed of exactly 0.25 goes back to 1.0. The other speeds tried, 0.5 and 2.0 among
    // them, drop to 0.25 and are not remembered.
    const std::pair<double, double> cases[] = {{1.0, 0.25}, {0.25, 1.0}, {0.5, 0.25}, {2.0, 0.25}};
    for (const auto& [before, after] : cases) {
        app->Clock().SetSpeed(before);
        EXPECT_TRUE(app->OnDebugKey(VK_F10));
        EXPECT_EQ(app->Clock().Speed(), after) << before;
    }
    // With Ctrl held the same key must not also begin single stepping.
    EXPECT_EQ(app->Clock().StepMode(), 0);
}

TEST_F(Developer, F10StepsOneUpdateAndShiftF10RunsAgain)
{
    app->OnDebugKey(VK_F10);
    EXPECT_EQ(app->Clock().StepMode(), 1);

    // Pending time and a clock moved on by 123 ms imitate a stay in step mode. Running again has
    // to drop both, otherwise the updates of that stay would be made up in one burst.
    app->Clock().SetPendingTime(400.0);
    clock.advance_ms(123);
    parts.widgets->keyDown[VK_SHIFT] = true;
    app->OnDebugKey(VK_F10);
    EXPECT_EQ(app->Clock().StepMode(), 0);
    EXPECT_EQ(app->Clock().PendingTime(), 0.0);
    EXPECT_EQ(app->Clock().LastTickTime(), time_get_time());
}

// Playback keys.

TEST_F(Developer, PlaybackKeysSetTheFastForwardTarget)
{
    struct Case {
        int ch;
        int target;
    };
    // Digits aim at a time before the end, turned into steps of 10 ms: '4' is 120 s, so 100000 -
    // 12000 = 88000, and '9' is 5 s, so 100000 - 500 = 99500. '0' is the end itself, and 'n' is
    // the step after the current one, 5000 + 1.
    const Case cases[] = {{'0', 100000}, {'4', 88000}, {'5', 91000}, {'6', 94000}, {'7', 97000},
                          {'8', 99000},  {'9', 99500}, {'n', 5001},  {'N', 5001}};
    for (const Case& c : cases) {
        app->mUpdateCount = 5000;
        PlayOfLength(100000);
        // Clearing the target for each case keeps the result of one key from passing as that of
        // the next.
        app->Demo().FastForwardTo(0);
        app->OnPlaybackKey(c.ch);
        EXPECT_EQ(app->Demo().FastForwardTarget(), c.target) << static_cast<char>(c.ch);
    }
    // The table ends with 'N', so single stepping is still on here.
    EXPECT_TRUE(app->Demo().IsSingleStepping());
}

TEST_F(Developer, PlaybackNeverGoesBack)
{
    PlayOfLength(100000);
    app->mUpdateCount = 99600;
    // The 7 only marks the target: finding it unchanged shows that the key was ignored, not that
    // it happened to set the same value.
    app->Demo().FastForwardTo(7);
    app->OnPlaybackKey('8'); // 99000 lies behind
    EXPECT_EQ(app->Demo().FastForwardTarget(), 7);
    app->mUpdateCount = 100000;
    app->OnPlaybackKey('0'); // the end itself is no step ahead
    EXPECT_EQ(app->Demo().FastForwardTarget(), 7);

    // A frame time under 1 ms counts as 1 ms: nothing divides by zero.
    app->Clock().SetFrameTime(0);
    app->mUpdateCount = 0;
    app->OnPlaybackKey('9');
    // Five seconds at 1 ms a step are 5000 steps, so the target is 100000 - 5000.
    EXPECT_EQ(app->Demo().FastForwardTarget(), 95000);
}

TEST_F(Developer, PlaybackKeysChangeSpeedPauseAndRunToTheEnd)
{
    // Each '+' multiplies the speed by 1.5 and '-' divides by it, so 1 goes to 1.5, 2.25 and back
    // to 1.5. '=' sets exactly 1, whatever came before.
    app->OnPlaybackKey('+');
    EXPECT_DOUBLE_EQ(app->Clock().Speed(), 1.5);
    app->OnPlaybackKey('+');
    EXPECT_DOUBLE_EQ(app->Clock().Speed(), 2.25);
    app->OnPlaybackKey('-');
    EXPECT_DOUBLE_EQ(app->Clock().Speed(), 1.5);
    app->OnPlaybackKey('=');
    EXPECT_EQ(app->Clock().Speed(), 1.0);

    // Pausing drops the 300 ms still owed and moves the last tick to now, so neither they nor the
    // 40 ms just passed are made up later.
    app->Clock().SetPendingTime(300.0);
    clock.advance_ms(40);
    app->OnPlaybackKey('P');
    EXPECT_TRUE(app->Clock().Paused());
    EXPECT_EQ(app->Clock().PendingTime(), 0.0);
    EXPECT_EQ(app->Clock().LastTickTime(), time_get_time());
    app->OnPlaybackKey('p');
    EXPECT_FALSE(app->Clock().Paused());

    app->OnPlaybackKey('M');
    EXPECT_TRUE(app->Demo().RunsToEnd());
    // The jump dialog is not there yet: it says so and nothing changes.
    app->OnPlaybackKey('j');
    EXPECT_EQ(app->Demo().FastForwardTarget(), 0);
}

TEST_F(Developer, TheSoundKeySilencesAndRestoresMusicAndSounds)
{
    // Two different volumes show that each is kept and given back on its own. Exact comparison
    // works because the values are stored, not recalculated.
    app->mMusicVolume = 0.7;
    app->mSfxVolume = 0.4;
    app->OnPlaybackKey('s');
    EXPECT_EQ(app->GetMusicVolume(), 0.0);
    EXPECT_EQ(app->GetSfxVolume(), 0.0);
    EXPECT_EQ(app->Demo().KeptMusicVolume(), 0.7);
    EXPECT_EQ(app->Demo().KeptSfxVolume(), 0.4);
    app->OnPlaybackKey('S');
    EXPECT_EQ(app->GetMusicVolume(), 0.7);
    EXPECT_EQ(app->GetSfxVolume(), 0.4);
}

TEST_F(Developer, DuringPlaybackTheWindowHandsKeysToBothKindsOfKeys)
{
    app->Init();
    app->Demo().StartPlaying();
    // The speed starts away from 1.0 so that '=' has something to change.
    app->Clock().SetSpeed(2.0);
    const hwnd main = app->mMainWindow.load();
    // The two keys take different ways: F5 arrives as a key press for the developer keys, '=' as a
    // character for the playback keys.
    post_message(main, WM_KEYDOWN, VK_F5, 0);
    post_message(main, WM_CHAR, '=', 0);
    Pump(*app);
    EXPECT_TRUE(app->mWireframe);
    EXPECT_EQ(app->Clock().Speed(), 1.0);
    EXPECT_TRUE(parts.widgets->keysDown.empty()) << "live keys still do not reach the widgets";
    app->Demo().EndPlayback();
}

// Frame statistics and overlays.

TEST_F(Developer, EachFrameRaisesTheMaximaWhichStartAgainEvery100Frames)
{
    struct Frame {
        Kiln::DeviceFrameStatistics device;
        int video;
    };
    Frame frame{{30, 12, 4}, 7};
    // The figures are set while the widgets draw, as a real frame would produce them;
    // DrawDirtyStuff reads them once the drawing is done.
    parts.widgets->onDraw = [&] {
        parts.d3d3->frameStatistics = frame.device;
        Kiln::AddVideoDecodeTime(frame.video);
    };
    Kiln::ResetVideoDecodeTime();
    // If the sum were not started anew for each frame, the video maximum below would be at least
    // 99 instead of 7.
    Kiln::AddVideoDecodeTime(99); // from before the frame: not this frame's
    app->DrawDirtyStuff();
    EXPECT_EQ((std::vector<int>{app->mMaxTriangles, app->mMaxRenderStates, app->mMaxVideoTime, app->mMaxDrawPrimitives}),
              (std::vector<int>{30, 12, 7, 4}));

    frame = {{10, 50, 1}, 2};
    // Each maximum moves on its own: render states rise from 12 to 50 while the other three keep
    // the larger values of the first frame.
    app->DrawDirtyStuff();
    EXPECT_EQ((std::vector<int>{app->mMaxTriangles, app->mMaxRenderStates, app->mMaxVideoTime, app->mMaxDrawPrimitives}),
              (std::vector<int>{30, 50, 7, 4}));

    frame = {{1, 1, 1}, 0};
    // Two frames are drawn already, and i runs from 2 to 98, which adds 97 and makes 99. The call
    // after the loop is the hundredth frame; it starts the maxima again from its own figures.
    for (int i = 2; i < 99; ++i)
        app->DrawDirtyStuff();
    EXPECT_EQ(app->mMaxRenderStates, 50) << "frame 99 is still in the window";
    app->DrawDirtyStuff();
    EXPECT_EQ((std::vector<int>{app->mMaxTriangles, app->mMaxRenderStates, app->mMaxVideoTime, app->mMaxDrawPrimitives}),
              (std::vector<int>{1, 1, 0, 1}));
}

TEST_F(Developer, TheStatisticsOverlayShowsFrameSoundAndMemoryFiguresAtTheBottomRight)
{
    InstallMemoryImages();
    auto sound = std::make_unique<FakeSoundManager>();
    // The sound line shows 32, 3, 29, where the first number equals the 3 playing and 29 free
    // channels together.
    sound->loadedSounds = 17;
    sound->freeChannels = 29;
    sound->playingChannels = 3;
    app->mSoundManager = std::move(sound);
    parts.d3d3->frameStatistics = {30, 12, 4};
    app->OnDebugKey(VK_F3);
    app->DrawDirtyStuff();

    ASSERT_EQ(graphics.fontsMade, std::vector<std::string>{"Tahoma 8 0"});
    ASSERT_EQ(graphics.targets.size(), 1u);
    EXPECT_EQ(graphics.targets[0].image->width, 150);
    // The height is 8 * 14 + 32 = 144, the same as in the background fill checked below.
    EXPECT_EQ(graphics.targets[0].image->height, 8 * 14 + 32);
    // This refers to the live log, so the count grows as later frames redraw the image. One redraw
    // is ten entries: the fill, seven lines with known text and two memory lines.
    const auto& ops = graphics.targets[0].log->ops;
    ASSERT_EQ(ops.size(), 10u);
    EXPECT_EQ(ops[0].rfind("fill 0,0,150,144 0,0,0,255", 0), 0u);
    // The statistics are those of the frames drawn before this one.
    const std::vector<std::string> expected = {
        "text \"FPS: 0\" at 2,10 255,255,255,255",          "text \"Triangles: 0\" at 2,28 255,255,255,255",
        "text \"RenderStates: 0\" at 2,42 255,255,255,255", "text \"VP8 time: 0\" at 2,56 255,255,255,255",
        "text \"n_dp: 0\" at 2,70 255,255,255,255",         "text \"c(a, p, f): 32, 3, 29\" at 2,84 255,255,255,255",
        "text \"snds: 17/ 512\" at 2,98 255,255,255,255",
    };
    EXPECT_EQ(std::vector<std::string>(ops.begin() + 1, ops.begin() + 8), expected);
    // The memory figures depend on the machine running the test, so only the start of these lines
    // is compared.
    EXPECT_EQ(ops[8].rfind("text \"memory (MB): ", 0), 0u);
    EXPECT_EQ(ops[9].rfind("text \"mem free (MB): ", 0), 0u);
    // The image keeps 10 pixels from the right and bottom edges of a 640 by 480 screen: 640 - 150
    // - 10 = 480 and 480 - 144 - 10 = 326.
    EXPECT_EQ(Only(graphics.screen->ops, "image overlay").back(), "image overlay at 480,326 clip 0,0,10000,10000");

    // Half a second later the image keeps its content; after a whole one it
    // shows the frame rate of the frames between.
    clock.advance_ms(500);
    app->DrawDirtyStuff();
    EXPECT_EQ(ops.size(), 10u);
    clock.advance_ms(500);
    app->DrawDirtyStuff();
    ASSERT_EQ(ops.size(), 20u);
    // The second set of ten entries starts at index 10 with the fill, so the frame rate is at 11.
    // Two frames over 1000 ms give 2.
    EXPECT_EQ(ops[11], "text \"FPS: 2\" at 2,10 255,255,255,255");
    EXPECT_EQ(ops[12], "text \"Triangles: 30\" at 2,28 255,255,255,255");
    // The image goes to the screen in all three frames although its content was redrawn only once
    // after the first.
    EXPECT_EQ(Only(graphics.screen->ops, "image overlay").size(), 3u);
}

TEST_F(Developer, TheMousePositionOverlayIsRedrawnEveryFrame)
{
    // Shift moves the overlay from kind 0 to kind 1, the mouse position, and shows it with the
    // same press.
    parts.widgets->keyDown[VK_SHIFT] = true;
    app->OnDebugKey(VK_F3);
    parts.widgets->lastMouseX = 12;
    parts.widgets->lastMouseY = 34;
    app->DrawDirtyStuff();
    parts.widgets->lastMouseX = 56;
    app->DrawDirtyStuff();

    // Both frames draw into one image: a second entry here would mean that the overlay makes a new
    // image for each frame.
    ASSERT_EQ(graphics.targets.size(), 1u);
    EXPECT_EQ(graphics.targets[0].image->name, "rt1");
    EXPECT_EQ(graphics.targets[0].image->width, 50);
    EXPECT_EQ(graphics.targets[0].image->height, 18);
    EXPECT_EQ(
        Only(graphics.targets[0].log->ops, "text"),
        (std::vector<std::string>{"text \"12,34\" at 2,10 255,255,255,255", "text \"56,34\" at 2,10 255,255,255,255"}));
    // The same margin of 10 as for the statistics: 640 - 50 - 10 = 580 and 480 - 18 - 10 = 452.
    EXPECT_EQ(Only(graphics.screen->ops, "image rt1").back(), "image rt1 at 580,452 clip 0,0,10000,10000");
}

TEST_F(Developer, AnOverlayThatCannotBeDrawnSwitchesItselfOff)
{
    // Without a font factory the overlay has nothing to write with. It must turn itself off rather
    // than fail the frame, which is still presented once.
    Kiln::GetGraphicsParts().makeSysFont = nullptr;
    app->OnDebugKey(VK_F3);
    EXPECT_TRUE(app->DrawDirtyStuff()) << "the frame is still presented";
    EXPECT_FALSE(app->mShowOverlay);
    EXPECT_EQ(parts.d3d3->presents, 1);
}

// The marker list.

namespace {

// Runs a test's action at the marker list's first pause, and closes the
// program window after many, so a list that never ends fails the test
// instead of hanging it.
struct ListDriver {
    std::function<void()> action;
    int pauses = 0;
    hwnd window = nullptr;
};
// The sleep hook is a plain function without room for a context, so it finds the current test's
// driver through this pointer.
ListDriver* gDriver = nullptr;

void DriverPause(std::uint32_t)
{
    ListDriver& d = *gDriver;
    // Counting before comparing makes the action run exactly once, at the first pause, when the
    // list is already waiting for input.
    if (++d.pauses == 1 && d.action)
        d.action();
    // Testing for equality posts a single close message, however many pauses follow.
    if (d.pauses == 200)
        post_message(d.window, WM_CLOSE, 0, 0);
}

// These tests run the real widget manager and a modal list that blocks inside ShowMarkerList.
// Input is therefore posted from the sleep hook, the one place where the test gets control while
// the list is open.
class MarkerList : public Developer {
protected:
    void SetUp() override
    {
        // The base set-up is called directly, passing over Developer's, because the widget manager
        // factory must be replaced before the application is made and initialised.
        AppFixture::SetUp();
        // The framework's own widget manager, so clicks find the list.
        Kiln::GetAppParts().makeWidgetManager = [](Kiln::KilnAppBase& owner) {
            return std::make_unique<Kiln::WidgetManager>(&owner);
        };
        app = std::make_unique<TestApp>();
        app->Init();
        app->Clock().SetFrameTime(10);
        Kiln::DemoFileContents recording;
        recording.demoLength = 7200;
        // Playback stands at step 1000, so "start" lies behind and "now" is exactly the current
        // step; neither counts as ahead, which leaves "mid" and "late".
        recording.markers = {{"start", 500}, {"mid", 3600}, {"late", 7000}, {"now", 1000}};
        app->Demo().StartPlaying(Kiln::Buffer(), recording);
        app->mUpdateCount = 1000;
        driver.window = app->mMainWindow.load();
        gDriver = &driver;
        // The hook goes in last, when the driver has its window and gDriver is set; DriverPause
        // uses both without checking them.
        oldSleep = set_sleep_hook(&DriverPause);
    }
    void TearDown() override
    {
        // The old hook comes back before gDriver is cleared, so a pause in between cannot reach a
        // null driver.
        set_sleep_hook(oldSleep);
        gDriver = nullptr;
        Developer::TearDown();
    }

    // Finds the first dialog among the top-level widgets, or null when none is shown, which is
    // also how a test sees that the list has closed.
    Kiln::Dialog* ShownDialog()
    {
        for (Kiln::Widget* w : app->mWidgetManager->children)
            if (auto* dialog = dynamic_cast<Kiln::Dialog*>(w))
                return dialog;
        return nullptr;
    }
    // Posts the messages without handling them; the list's own loop takes them up after the pause.
    // A double click is press, release, double-click message, release, the sequence that Windows
    // sends.
    void Click(int x, int y, bool twice)
    {
        const hwnd main = app->mMainWindow.load();
        post_message(main, WM_MOUSEMOVE, 0, make_lparam(x, y));
        post_message(main, WM_LBUTTONDOWN, 0, make_lparam(x, y));
        post_message(main, WM_LBUTTONUP, 0, make_lparam(x, y));
        if (twice) {
            post_message(main, WM_LBUTTONDBLCLK, 0, make_lparam(x, y));
            post_message(main, WM_LBUTTONUP, 0, make_lparam(x, y));
        }
    }

    ListDriver driver;
    sleep_hook oldSleep = nullptr;
};

} // namespace

TEST_F(MarkerList, ADoubleClickOnAMarkerAheadFastForwardsToIt)
{
    driver.action = [this] {
        Kiln::Dialog* dialog = ShownDialog();
        // A failed assertion here leaves only the lambda. The list stays open until the driver
        // closes the window at pause 200, and the checks after ShowMarkerList then fail.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(app->mWidgetManager->baseModalWidget, dialog);
        ASSERT_EQ(dialog->children.size(), 1u);
        const Kiln::IntPoint at = dialog->children.front()->GetAbsolutePosition();
        // This point is inside the first row, which is "mid", so the jump goes to step 3600.
        Click(at.x + 10, at.y + 4, true);
    };
    EXPECT_EQ(app->ShowMarkerList(), 1);
    EXPECT_EQ(app->Demo().FastForwardTarget(), 3600);

    // Only the marks ahead are listed, with the time from each to the end.
    std::vector<std::string> shown;
    // The list is drawn again in many frames, so repeated texts are dropped and the order of first
    // appearance is kept. The times are (7200 - 3600) * 10 ms = 36 s and (7200 - 7000) * 10 ms = 2
    // s.
    for (const std::string& op : Only(graphics.screen->ops, "text \"")) {
        const std::string text = op.substr(0, op.find(" at "));
        if (std::find(shown.begin(), shown.end(), text) == shown.end())
            shown.push_back(text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"text \"Marker List\"", "text \"mid (00:00:36)\"", "text \"late (00:00:02)\"",
                                               "text \"CLOSE\""}));

    // The list is gone and the game takes input again.
    EXPECT_EQ(ShownDialog(), nullptr);
    EXPECT_EQ(app->mWidgetManager->baseModalWidget, nullptr);
    EXPECT_TRUE(app->mWidgetManager->modalStack.empty());
    EXPECT_FALSE(app->Demo().IsMarkerListOpen());
}

TEST_F(MarkerList, TheCloseButtonLeavesWithoutAJump)
{
    driver.action = [this] {
        Kiln::Dialog* dialog = ShownDialog();
        ASSERT_NE(dialog, nullptr);
        // The list's close button is the dialog's yes button, yet pressing it makes ShowMarkerList
        // return 0, not 1.
        ASSERT_TRUE(dialog->yesButton);
        const Kiln::ButtonWidget& close = *dialog->yesButton;
        Click(close.x + close.width / 2, close.y + close.height / 2, false);
    };
    app->Demo().FastForwardTo(0);
    EXPECT_EQ(app->ShowMarkerList(), 0);
    EXPECT_EQ(app->Demo().FastForwardTarget(), 0);
    EXPECT_TRUE(app->pressed.empty() && app->clicked.empty()) << "the game hears nothing of the list's button";
}

TEST_F(MarkerList, ClosingTheProgramEndsTheListAndReachesTheMainLoop)
{
    driver.action = [this] {
        const hwnd main = app->mMainWindow.load();
        // Taken as a playback key, '0' would set the target to the end, 7200; the target still
        // being 0 shows that it was not.
        post_message(main, WM_CHAR, '0', 0); // a playback key: not while the list is open
        post_message(main, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(app->ShowMarkerList(), 0);
    EXPECT_EQ(app->Demo().FastForwardTarget(), 0);
    EXPECT_FALSE(app->mShutdown);
    // The list ends on the close message but does not act on it. The message is left as the last
    // deferred one, and the main loop's next pass shuts the program down.
    ASSERT_FALSE(app->mDeferredMessages.empty());
    EXPECT_EQ(app->mDeferredMessages.back().message, WM_CLOSE);
    app->HandleQueuedMessages(false);
    EXPECT_TRUE(app->mShutdown);
}

} // namespace app_developer_test
