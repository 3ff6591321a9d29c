// The main loop's schedulers, drawing and the safe-delete list, driven by a
// manual clock so every count is exact.

#include <thread>

#include "framework/core/crash/CrashCatcher.h"
#include "framework/core/widgets/Widget.h"
#include "support/AppTestDoubles.h"

namespace app_main_loop_test {

using namespace apptest;

namespace {

class MainLoop : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        app = std::make_unique<TestApp>();
        app->Clock().SetFrameTime(10);
        app->Clock().SetUnfixed(false);
    }
    void TearDown() override
    {
        app.reset();
        AppFixture::TearDown();
    }

    // Runs update steps until the widget tree was drawn n times in all.
    void RunUntilDraws(int n)
    {
        for (int guard = 0; parts.widgets->draws < n; ++guard) {
            ASSERT_LT(guard, 100000) << "the loop stopped drawing";
            app->UpdateAppStep();
        }
    }

    platform::manual_clock clock{5000};
    std::unique_ptr<TestApp> app;
};

struct BatchCase {
    double speed;
    int perBatch;     // updates before the first draw
    int totalUpdates; // what 1000 ms of backlog buys
    int draws;        // draws until the backlog is used up
};

void PrintTo(const BatchCase& c, std::ostream* out) { *out << "speed " << c.speed; }

class FixedStepScheduler : public MainLoop, public ::testing::WithParamInterface<BatchCase> {};

} // namespace

TEST_P(FixedStepScheduler, RunsBatchesOfUpdatesBetweenDraws)
{
    const BatchCase c = GetParam();
    app->Clock().SetSpeed(c.speed);
    app->Clock().SetPendingTime(1000.0);

    RunUntilDraws(1);
    EXPECT_EQ(parts.widgets->updates, c.perBatch);
    EXPECT_EQ(app->mUpdateCount, c.perBatch);

    RunUntilDraws(c.draws);
    EXPECT_EQ(parts.widgets->updates, c.totalUpdates);
    EXPECT_EQ(app->Clock().Sleeps(), 0);
    EXPECT_EQ(parts.d3d3->presents, c.draws);
    EXPECT_EQ(app->Clock().UpdateStep(), 10);
}

INSTANTIATE_TEST_SUITE_P(Speeds, FixedStepScheduler,
                         ::testing::Values(BatchCase{1.0, 9, 100, 12}, BatchCase{2.5, 24, 250, 11},
                                           BatchCase{0.25, 2, 25, 13},
                                           // Below 0.2 every batch still runs one update.
                                           BatchCase{0.05, 1, 5, 5}));

TEST_F(MainLoop, FixedStepFollowsTheClock)
{
    // The first batch has nothing to run but draws (nothing was drawn yet).
    RunUntilDraws(1);
    EXPECT_EQ(parts.widgets->updates, 0);
    // 95 ms of real time at speed 1 buys 9 updates; 5 ms wait for later.
    clock.advance_ms(95);
    RunUntilDraws(2);
    EXPECT_EQ(parts.widgets->updates, 9);
    EXPECT_NEAR(app->Clock().PendingTime(), 5.0, 1e-9);
    EXPECT_EQ(clock.sleep_count(), 0u);
}

TEST_F(MainLoop, FixedStepSleepsOutTheRestOfTheStep)
{
    app->Clock().SetPendingTime(1000.0);
    RunUntilDraws(12);
    EXPECT_EQ(parts.widgets->updates, 100);
    RunUntilDraws(13);
    EXPECT_EQ(parts.widgets->updates, 101);
    EXPECT_EQ(app->Clock().Sleeps(), 1);
    EXPECT_EQ(clock.slept_ms(), 10u);
    RunUntilDraws(20);
    EXPECT_EQ(parts.widgets->updates, 108);
    EXPECT_EQ(clock.slept_ms(), 80u);
}

// Paused, or at speed 0, the loop neither updates nor draws; each pass
// still reads the input (the key that resumes comes that way) and sleeps a
// step rather than spinning.
TEST_F(MainLoop, SpeedZeroOrPausedNeitherUpdatesNorDrawsButReadsInputAndSleeps)
{
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "speed 0");
        app.reset();
        app = std::make_unique<TestApp>();
        app->Clock().SetFrameTime(10);
        app->Clock().SetUnfixed(false);
        app->Clock().SetSpeed(paused ? 1.0 : 0.0);
        app->Clock().SetPaused(paused);
        app->Clock().SetPendingTime(1000.0);
        const std::uint64_t sleepsBefore = clock.sleep_count();
        const std::uint64_t sleptBefore = clock.slept_ms();
        for (int i = 0; i < 50; ++i) {
            EXPECT_TRUE(app->UpdateAppStep());
            if (i == 20)
                app->mDeferredMessages.push_back({nullptr, platform::WM_KEYDOWN, 'P', 0});
        }
        EXPECT_EQ(parts.widgets->updates, 0);
        EXPECT_EQ(parts.widgets->draws, 0);
        EXPECT_EQ(parts.widgets->keysDown, std::vector<int>{'P'}) << "the input is read";
        EXPECT_EQ(clock.sleep_count() - sleepsBefore, 25u) << "one sleep each pass";
        EXPECT_EQ(clock.slept_ms() - sleptBefore, 250u) << "of a step";
    }
}

TEST_F(MainLoop, ProcessRefusesToSleepWhenNotAllowed)
{
    app->Clock().AllowSleep(false);
    app->Clock().SetUpdatedSinceDraw(false);
    app->UpdateAppStep(); // messages
    app->Clock().SetUpdateState(Kiln::UPDATESTATE_PROCESS_1);
    EXPECT_FALSE(app->Process(false));
    app->Clock().SetUpdateState(Kiln::UPDATESTATE_PROCESS_1);
    EXPECT_TRUE(app->UpdateAppStep());
    EXPECT_EQ(clock.sleep_count(), 0u);
    EXPECT_EQ(parts.widgets->updates, 0);
}

TEST_F(MainLoop, PendingTimeIsCappedAtOneSecond)
{
    app->UpdateTimer();
    clock.advance_ms(5000);
    app->UpdateTimer();
    EXPECT_EQ(app->Clock().PendingTime(), 1000.0);
    app->Clock().SetPendingTime(0.0);
    app->Clock().SetSpeed(2.0);
    clock.advance_ms(100);
    app->UpdateTimer();
    EXPECT_EQ(app->Clock().PendingTime(), 200.0);
}

struct UnfixedCase {
    double speed;
    int refreshRate;
    int step; // update step in ms
    int sleepsPerUpdate;
};

void PrintTo(const UnfixedCase& c, std::ostream* out) { *out << "speed " << c.speed << " at " << c.refreshRate << " Hz"; }

class UnfixedScheduler : public MainLoop, public ::testing::WithParamInterface<UnfixedCase> {};

TEST_P(UnfixedScheduler, OneUpdateAndOneDrawPerFrameLength)
{
    const UnfixedCase c = GetParam();
    app->Clock().SetUnfixed(true);
    app->Clock().SetSpeed(c.speed);
    app->mRefreshRate = c.refreshRate;
    for (int guard = 0; parts.widgets->updates < 10; ++guard) {
        ASSERT_LT(guard, 10000);
        app->UpdateAppStep();
    }
    EXPECT_EQ(app->Clock().UpdateStep(), c.step);
    EXPECT_EQ(parts.widgets->draws, 10);
    EXPECT_EQ(parts.d3d3->presents, 10);
    EXPECT_EQ(clock.sleep_count(), static_cast<std::uint64_t>(10 * c.sleepsPerUpdate));
}

INSTANTIATE_TEST_SUITE_P(Rates, UnfixedScheduler,
                         ::testing::Values(UnfixedCase{1.0, 100, 10, 1}, UnfixedCase{2.0, 100, 10, 1},
                                           UnfixedCase{1.0, 60, 16, 1}, UnfixedCase{1.0, 0, 10, 1}));

// A picture that stays the same slows the unfixed scheduler to one update
// every 100 ms after ten frames, however long it stays; input brings the
// full rate back at once.
TEST_F(MainLoop, AnUnchangedPictureSlowsTheLoopUntilInputComes)
{
    app->Clock().SetUnfixed(true);
    app->mRefreshRate = 100;
    parts.d3d3->frameChanged = false;
    const auto updatesIn = [&](std::uint64_t ms) {
        const int before = parts.widgets->updates;
        const std::uint64_t end = clock.now_ms() + ms;
        while (clock.now_ms() < end)
            app->UpdateAppStep();
        return parts.widgets->updates - before;
    };
    while (parts.widgets->updates < 10)
        app->UpdateAppStep();
    EXPECT_EQ(app->Clock().StillFrames(), 10);
    EXPECT_EQ(updatesIn(1050), 10);
    EXPECT_EQ(app->Clock().UpdateStep(), 100);

    // A picture still for ten looks more is looked at as often.
    EXPECT_EQ(updatesIn(1000), 10);
    EXPECT_EQ(app->Clock().UpdateStep(), 100);

    // A key: the next frames come at the refresh rate again.
    app->mDeferredMessages.push_back({nullptr, platform::WM_KEYDOWN, 'A', 0});
    EXPECT_EQ(updatesIn(50), 5);
    EXPECT_EQ(app->Clock().UpdateStep(), 10);

    // A changed picture keeps the full rate.
    parts.d3d3->frameChanged = true;
    EXPECT_EQ(updatesIn(300), 30);
    EXPECT_EQ(app->Clock().StillFrames(), 0);
}

// At rest the window timer ticks when the next look at the picture is due:
// its tick is that look, even a little before the pending time gets there,
// so the two never wake the loop apart.
TEST_F(MainLoop, AtRestTheWindowTimersTickIsTheNextLook)
{
    app->Clock().SetUnfixed(true);
    app->mRefreshRate = 100;
    parts.d3d3->frameChanged = false;
    for (int guard = 0; !app->Clock().AtRest(); ++guard) {
        ASSERT_LT(guard, 10000);
        app->UpdateAppStep();
    }
    const int updates = parts.widgets->updates;
    const std::uint64_t sleeps = clock.sleep_count();
    clock.advance_ms(97);
    app->mDeferredMessages.push_back({nullptr, platform::WM_TIMER, Kiln::kWindowTimerId, 0});
    app->UpdateAppStep(); // the messages: the tick
    app->UpdateAppStep(); // the look
    EXPECT_EQ(parts.widgets->updates, updates + 1);
    EXPECT_EQ(app->Clock().UpdateStep(), 97);
    EXPECT_EQ(clock.sleep_count(), sleeps) << "the loop waited again after the tick";

    // Without a tick the look waits for the pending time.
    clock.advance_ms(97);
    app->UpdateAppStep();
    app->UpdateAppStep();
    EXPECT_EQ(parts.widgets->updates, updates + 1);
    EXPECT_EQ(clock.sleep_count(), sleeps + 1);
}

// What counts updates (a caret's blink) keeps its pace with no input: it
// notes its next change, which keeps the loop from resting, so its phases
// come as often as while the pointer moves, each drawn with the update that
// makes it. Once nothing counts, the picture lets the loop rest.
TEST_F(MainLoop, ACountOfUpdatesKeepsItsPaceAtRest)
{
    app->Clock().SetUnfixed(true);
    app->mRefreshRate = 60;
    int counter = 0;
    int phases = 0;
    int flippedAt = -1;
    int lateDraws = 0;
    parts.widgets->onUpdate = [&] {
        parts.widgets->updatesToNextChange = -1;
        if (++counter > 40) {
            counter = 0;
            ++phases;
            flippedAt = app->mUpdateCount;
        }
        parts.widgets->NoteChangeIn(41 - counter);
    };
    parts.widgets->onDraw = [&] {
        parts.d3d3->frameChanged = flippedAt >= 0;
        if (flippedAt >= 0 && flippedAt != app->mUpdateCount)
            ++lateDraws;
        flippedAt = -1;
    };
    struct Counts {
        int phases;
        std::uint64_t waits;
        int restingPasses;
    };
    const auto countsIn = [&](std::uint64_t ms, bool moving) {
        const int phasesBefore = phases;
        const std::uint64_t waits = clock.sleep_count();
        const std::uint64_t end = clock.now_ms() + ms;
        int resting = 0;
        for (int x = 0; clock.now_ms() < end; ++x) {
            if (moving && (app->Clock().UpdateState() == Kiln::UPDATESTATE_DONE ||
                           app->Clock().UpdateState() == Kiln::UPDATESTATE_MESSAGES))
                app->mDeferredMessages.push_back({nullptr, platform::WM_MOUSEMOVE, 0, platform::make_lparam(x % 500, 9)});
            app->UpdateAppStep();
            resting += app->Clock().AtRest() ? 1 : 0;
        }
        return Counts{phases - phasesBefore, clock.sleep_count() - waits, resting};
    };
    const Counts moving = countsIn(6000, true);
    EXPECT_EQ(moving.restingPasses, 0);
    const Counts still = countsIn(6000, false);
    // 41 updates a phase at 60 updates a second.
    EXPECT_NEAR(moving.phases, 6000 / 16 / 41, 1);
    EXPECT_NEAR(still.phases, moving.phases, 1);
    EXPECT_EQ(still.restingPasses, 0);
    EXPECT_EQ(lateDraws, 0);

    // Nothing counts: the still picture rests.
    parts.widgets->onUpdate = [&] { parts.widgets->updatesToNextChange = -1; };
    EXPECT_GT(countsIn(1000, false).restingPasses, 0);
}

// The cursor thread waits while the loop rests; the shut-down wakes it, so
// the program ends.
TEST_F(MainLoop, ShutdownEndsACursorThreadWaitingAtRest)
{
    app->EnterRest();
    app->mCursorThreadRunning = true;
    std::thread cursor([this] { app->CursorThreadProc(); });
    app->Shutdown();
    EXPECT_FALSE(app->mCursorThreadRunning);
    cursor.join();
}

TEST_F(MainLoop, UnfixedUpdatesDoNotDrawDuringShutdownOrPause)
{
    app->Clock().SetUnfixed(true);
    app->Clock().AllowSleep(false);
    app->Clock().ResetTimer();
    app->Clock().SetPendingTime(30.0);
    app->Clock().SetPaused(true);
    app->ProcessUnfixed(false);
    EXPECT_EQ(parts.widgets->updates, 0);
    EXPECT_EQ(app->Clock().PendingTime(), 0.0);

    app->Clock().SetPaused(false);
    app->Clock().SetPendingTime(30.0);
    app->mShutdown = true;
    app->ProcessUnfixed(false);
    EXPECT_EQ(parts.widgets->updates, 1);
    EXPECT_EQ(parts.widgets->draws, 0);
}

TEST_F(MainLoop, DrawPresentsEveryTimeButNeverWhileDrawingOrShutDown)
{
    EXPECT_TRUE(app->DrawDirtyStuff());
    EXPECT_TRUE(app->DrawDirtyStuff());
    EXPECT_EQ(parts.d3d3->presents, 2);
    EXPECT_EQ(app->Clock().Presents(), 2);
    EXPECT_EQ(app->mDrawAttempts, 2);
    EXPECT_FALSE(app->mDrawing);

    app->mDrawing = true;
    app->Redraw();
    EXPECT_EQ(parts.d3d3->presents, 2);
    app->mDrawing = false;
    app->mShutdown = true;
    app->Redraw();
    EXPECT_EQ(parts.d3d3->presents, 2);
}

TEST_F(MainLoop, UndrawnFramesArePresentedOncePerSecond)
{
    // The last present time starts at construction.
    parts.widgets->drawResult = false;

    struct Case {
        std::uint64_t wait;
        bool cursorChanged;
        bool presents;
    };
    const Case table[] = {
        {999, false, false}, {1, false, true}, // 1000 ms since construction
        {10, false, false},  {0, true, true},  // a changed custom cursor forces it
        {0, false, false},
    };
    int expected = 0;
    for (const Case& c : table) {
        clock.advance_ms(c.wait);
        app->mCustomCursorChanged = c.cursorChanged;
        app->Clock().SetUpdatedSinceDraw(true);
        EXPECT_EQ(app->DrawDirtyStuff(), c.presents) << c.wait;
        expected += c.presents ? 1 : 0;
        EXPECT_EQ(parts.d3d3->presents, expected) << c.wait;
        EXPECT_FALSE(app->Clock().UpdatedSinceDraw());
    }

    // Never before the end of the last present: a clock that reads earlier.
    parts.widgets->drawResult = true;
    platform::manual_clock earlier{app->Clock().EndOfLastPresent() - 5};
    EXPECT_FALSE(app->DrawDirtyStuff());
    earlier.advance_ms(5);
    EXPECT_TRUE(app->DrawDirtyStuff());
}

TEST_F(MainLoop, UpdateAppReturnsOnceAnUpdateRan)
{
    app->Clock().SetPendingTime(1000.0);
    EXPECT_TRUE(app->UpdateApp());
    EXPECT_EQ(parts.widgets->updates, 1);
    EXPECT_TRUE(app->UpdateApp());
    EXPECT_EQ(parts.widgets->updates, 2);
    app->mExitToTop = true;
    EXPECT_FALSE(app->UpdateApp());
    EXPECT_FALSE(app->UpdateAppStep());
}

TEST_F(MainLoop, RunMainLoopEndsWithShutdown)
{
    app->Clock().SetPendingTime(1000.0);
    parts.widgets->onUpdate = [this] {
        if (parts.widgets->updates == 25)
            app->Shutdown();
    };
    app->RunMainLoop();
    EXPECT_EQ(parts.widgets->updates, 25);
    EXPECT_TRUE(app->mShutdown);
}

namespace {

struct CountedWidget : Kiln::Widget {
    explicit CountedWidget(std::vector<int>& log, int id, Kiln::KilnAppBase* queueOnDelete = nullptr)
        : log_(log), id_(id), queue_(queueOnDelete)
    {
    }
    ~CountedWidget() override
    {
        log_.push_back(id_);
        if (queue_)
            queue_->QueueWidgetDelete(new CountedWidget(log_, id_ + 100));
    }
    std::vector<int>& log_;
    int id_;
    Kiln::KilnAppBase* queue_;
};

} // namespace

TEST_F(MainLoop, SafeDeleteWaitsForTheStepThatQueued)
{
    std::vector<int> deleted;
    app->mUpdateDepth = 1;
    app->QueueWidgetDelete(new CountedWidget(deleted, 1));
    app->mUpdateDepth = 2; // a nested update step
    app->QueueWidgetDelete(new CountedWidget(deleted, 2));
    app->ProcessSafeDeleteList();
    EXPECT_EQ(deleted, (std::vector<int>{2}));
    app->mUpdateDepth = 1;
    app->ProcessSafeDeleteList();
    EXPECT_EQ(deleted, (std::vector<int>{2, 1}));
    app->mUpdateDepth = 0;
}

TEST_F(MainLoop, WidgetsQueuedWhileDeletingGoInTheSameWalk)
{
    std::vector<int> deleted;
    app->QueueWidgetDelete(new CountedWidget(deleted, 1, app.get()));
    app->ProcessSafeDeleteList();
    EXPECT_EQ(deleted, (std::vector<int>{1, 101}));
    EXPECT_TRUE(app->mSafeDeleteList.empty());
}

TEST_F(MainLoop, UpdatesSkipTheWidgetTreeWhileMinimized)
{
    app->mMinimized = true;
    app->UpdateFrames();
    EXPECT_EQ(app->mUpdateCount, 1);
    EXPECT_EQ(parts.widgets->updates, 0);
}

TEST_F(MainLoop, UpdatesHandTheStatisticsTextToTheCrashCatcherOncePerSecond)
{
    app->mProductName = "Game";
    app->mLoadTick = platform::get_tick_count();
    char text[Kiln::kCrashStatsTextMax];
    auto kept = [&] { return std::string(text, Kiln::CopyCrashStatsText(text, sizeof text)); };
    app->UpdateFrames();
    EXPECT_EQ(kept(), app->GetGameStatsText());
    EXPECT_NE(kept().find("Time Loaded: 00:00:00\r\n"), std::string::npos) << kept();

    app->mProductName = "Renamed";
    clock.advance_ms(999);
    app->UpdateFrames();
    EXPECT_NE(kept().find("Product: Game\r\n"), std::string::npos) << "the same second keeps the text";
    clock.advance_ms(1);
    app->UpdateFrames();
    EXPECT_NE(kept().find("Product: Renamed\r\n"), std::string::npos) << kept();
    EXPECT_NE(kept().find("Time Loaded: 00:00:01\r\n"), std::string::npos) << kept();

    app.reset();
    EXPECT_EQ(kept(), "") << "no application, no text";
}

} // namespace app_main_loop_test
