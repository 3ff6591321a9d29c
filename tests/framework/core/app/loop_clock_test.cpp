// The main loop's clock on its own: pending time, batches, the rest and the
// pacing of presents, on a manual clock.

#include <gtest/gtest.h>

#include "framework/core/app/LoopClock.h"
#include "platform/win/win_time.h"

namespace loop_clock_test {

using Kiln::LoopClock;

TEST(LoopClock, PendingTimeGrowsBySpeedUpToASecondAndResetsToNothing)
{
    // Time moves here only through advance_ms, which is why the sums below can be compared
    // exactly, as in 40 ms * 2.5 = 100.
    platform::manual_clock time{5000};
    LoopClock clock;
    clock.Tick(); // the first tick only starts the count
    EXPECT_EQ(clock.PendingTime(), 0.0);
    clock.SetSpeed(2.5);
    time.advance_ms(40);
    clock.Tick();
    EXPECT_EQ(clock.PendingTime(), 100.0);
    // 600 ms at speed 2.5 would add 1500 to the 100 already pending; the total stops at 1000, so a
    // long stall cannot pile up work.
    time.advance_ms(600);
    clock.Tick();
    EXPECT_EQ(clock.PendingTime(), 1000.0);
    clock.ResetTimer();
    EXPECT_EQ(clock.PendingTime(), 0.0);
    // The reset also moves the last tick to now; otherwise the next tick would count the time
    // before the reset again.
    EXPECT_EQ(clock.LastTickTime(), platform::time_get_time());
}

TEST(LoopClock, ABatchHoldsUpdatesBySpeedWhileTheirTimeIsPending)
{
    struct Case {
        double speed;
        int updates; // before the batch has no more room
    };
    for (const Case c : {Case{1.0, 9}, Case{2.5, 24}, Case{0.25, 2}, Case{0.05, 1}}) {
        LoopClock clock;
        clock.SetSpeed(c.speed);
        // So much time is pending that it cannot be what ends the loop; the batch's own room does.
        // Even the slowest speed gets one update, so the loop still moves on.
        clock.SetPendingTime(1e9);
        int updates = 0;
        while (clock.NextUpdateInBatch(clock.FixedStepLength()))
            ++updates;
        EXPECT_EQ(updates, c.updates) << c.speed;
        clock.EndBatch();
        EXPECT_EQ(clock.UpdateState(), Kiln::UPDATESTATE_DONE);
        EXPECT_TRUE(clock.NextUpdateInBatch(clock.FixedStepLength())) << "a new batch starts empty";
    }
    LoopClock clock;
    clock.SetPendingTime(9.0);
    EXPECT_FALSE(clock.NextUpdateInBatch(clock.FixedStepLength())) << "less than a step pending";
    EXPECT_EQ(clock.RestOfStepMs(clock.FixedStepLength()), 1);
}

TEST(LoopClock, UnfixedStepsSpendWhatIsPendingOrTheGivenStep)
{
    LoopClock clock;
    // With nothing pending the wait is one refresh: 1000 ms / 100 = 10.
    EXPECT_EQ(clock.UnfixedWaitMs(100, true), 10);
    EXPECT_EQ(clock.UnfixedWaitMs(0, true), 10) << "an unknown refresh rate counts as 100";
    EXPECT_EQ(clock.UnfixedWaitMs(100, false), 0) << "a loop that may not sleep never waits";
    // Only whole milliseconds are spent: 17 of the 17.6 are taken and 0.6 stays for the next step,
    // so fractions are not lost.
    clock.SetPendingTime(17.6);
    EXPECT_EQ(clock.UnfixedWaitMs(100, true), 0);
    EXPECT_EQ(clock.TakeUnfixedStep(false), 17);
    EXPECT_NEAR(clock.PendingTime(), 0.6, 1e-9);
    // The given step is taken whether or not enough is pending: 0.6 - 5 = -4.4, and the debt is
    // kept rather than cut to zero.
    clock.SetUpdateStep(5);
    EXPECT_EQ(clock.TakeUnfixedStep(true), 5) << "a replay's step";
    EXPECT_NEAR(clock.PendingTime(), -4.4, 1e-9);
}

TEST(LoopClock, StillFramesBringTheRestWhoseLooksComeAtTheTimersTicks)
{
    LoopClock clock;
    for (int i = 1; i < LoopClock::kIdleAfterFrames; ++i)
        EXPECT_FALSE(clock.CountStillFrame());
    EXPECT_TRUE(clock.CountStillFrame());
    EXPECT_EQ(clock.WindowTimerMs(), 10);
    EXPECT_TRUE(clock.BeginRest());
    EXPECT_FALSE(clock.BeginRest()) << "once";
    EXPECT_EQ(clock.WindowTimerMs(), LoopClock::kRestLookMs);

    // The 40 ms pending count towards the rest look, which leaves 60.
    clock.SetPendingTime(40.0);
    EXPECT_EQ(clock.UnfixedWaitMs(100, true), 60) << "at rest a look is due every rest look";
    clock.NoteWindowTimerTick();
    EXPECT_EQ(clock.UnfixedWaitMs(100, true), 0) << "the tick set for the look";
    EXPECT_EQ(clock.UnfixedWaitMs(100, true), 60) << "a tick is taken once";

    EXPECT_TRUE(clock.EndRest());
    EXPECT_FALSE(clock.EndRest());
    EXPECT_EQ(clock.StillFrames(), 0);
    clock.NoteWindowTimerTick();
    EXPECT_EQ(clock.UnfixedWaitMs(100, true), 0) << "pending time enough away from rest";
    clock.SetPendingTime(0.0);
    EXPECT_EQ(clock.UnfixedWaitMs(100, true), 10) << "a tick away from rest brings no look";
}

TEST(LoopClock, APresentIsDueWhenDrawnAfterASecondOrForTheCursorButNotBeforeTheLastEnds)
{
    platform::manual_clock time{5000};
    LoopClock clock;
    clock.StartPresentPacing();
    // The present times below are offsets from the moment pacing started, so the clock's own
    // starting value does not matter.
    const std::uint32_t start = platform::time_get_time();
    EXPECT_TRUE(clock.PresentDue(start, true, false));
    EXPECT_FALSE(clock.PresentDue(start + 999, false, false));
    EXPECT_TRUE(clock.PresentDue(start + 1000, false, false));
    EXPECT_TRUE(clock.PresentDue(start, false, true));
    EXPECT_FALSE(clock.PresentDue(start - 1, true, false)) << "before the last present ended";

    clock.SetUpdatedSinceDraw(true);
    clock.BeginPresent(start);
    time.advance_ms(3);
    clock.MarkPresentStart();
    time.advance_ms(4);
    clock.MarkPresentEnd();
    EXPECT_EQ(clock.Presents(), 1);
    EXPECT_FALSE(clock.UpdatedSinceDraw());
    // The duration runs from the start mark to the end mark, so the 3 ms after BeginPresent are
    // left out; the end time includes them: 3 + 4 = 7.
    EXPECT_EQ(clock.LastPresentDuration(), 4);
    EXPECT_EQ(clock.EndOfLastPresent(), start + 7);
}

} // namespace loop_clock_test
