#pragma once
// The main loop's clock: the time that builds up between updates and how it
// is spent in update steps, the state of a pass of the loop, the rest the
// loop takes while the picture stands still, and the pacing of presents.
// Main thread only, but for the count of presents.

#include <atomic>
#include <cstdint>

namespace Kiln {

// Update states of UpdateAppStep.
enum UpdateState : std::int32_t {
    UPDATESTATE_MESSAGES = 0,
    UPDATESTATE_PROCESS_1 = 1,
    UPDATESTATE_PROCESS_2 = 2,
    UPDATESTATE_DONE = 3,
};

class LoopClock {
public:
    // Elapsed time. Tick adds the milliseconds since the tick before, times
    // the update speed, to the pending time (never above 1000 ms); the first
    // tick only starts the count. ResetTimer starts it again from now with
    // nothing pending: time spent away from the game (pauses, popups,
    // playback jumps) is not caught up.
    void Tick();
    void ResetTimer();
    double PendingTime() const { return mPendingTime; }
    void SetPendingTime(double ms) { mPendingTime = ms; }
    // An update spent this much of the pending time.
    void SpendPending(double ms) { mPendingTime -= ms; }
    // The time of the last tick (0 before the first).
    std::uint32_t LastTickTime() const { return mLastTimerTime; }

    // How time passes: the fixed scheduler's frame time (ms), the speed,
    // the scheduler, pause and the developer's step mode (0 runs, 1 steps
    // once, 2 waits for the next step).
    int FrameTime() const { return mFrameTime; }
    void SetFrameTime(int ms) { mFrameTime = ms; }
    double Speed() const { return mUpdateSpeed; }
    void SetSpeed(double speed) { mUpdateSpeed = speed; }
    bool Unfixed() const { return mUnfixedTiming; }
    void SetUnfixed(bool unfixed) { mUnfixedTiming = unfixed; }
    bool Paused() const { return mPaused; }
    void SetPaused(bool paused) { mPaused = paused; }
    int StepMode() const { return mStepMode; }
    void SetStepMode(int mode) { mStepMode = mode; }
    bool SleepAllowed() const { return mAllowSleep; }
    void AllowSleep(bool allow) { mAllowSleep = allow; }

    // The milliseconds the current update advances. The unfixed scheduler
    // takes them from the pending time (a replay from its recording), the
    // fixed one from the frame time.
    int UpdateStep() const { return mUpdateStep; }
    void SetUpdateStep(int ms) { mUpdateStep = ms; }
    // The unfixed scheduler's wait before its next update: 0 when the update
    // is due (or the loop may not sleep), else the milliseconds until it is.
    // At rest the update is a look at the picture, due every rest look or at
    // the window timer's tick that comes for it, which this takes.
    int UnfixedWaitMs(int refreshRate, bool allowSleep);
    // The unfixed update's step: all the whole milliseconds pending, unless
    // the step was given (a replay); the step is spent from the pending time.
    int TakeUnfixedStep(bool stepGiven);

    // The fixed scheduler. The length of a step in milliseconds of pending
    // time (0 when time stands still); whether the batch has room for one
    // more update with its time pending (each call counts one); the end of
    // a batch.
    double FixedStepLength() const { return mUpdateSpeed > 0.0 ? mFrameTime / mUpdateSpeed : 0.0; }
    bool NextUpdateInBatch(double stepLength);
    void EndBatch();
    // The rest of the step the fixed scheduler sleeps when a batch ends
    // without a frame to draw.
    int RestOfStepMs(double stepLength) const { return static_cast<int>(stepLength - mPendingTime); }
    int UpdateState() const { return mUpdateState; }
    void SetUpdateState(int state) { mUpdateState = state; }
    bool UpdatedSinceDraw() const { return mUpdatedSinceDraw; }
    void SetUpdatedSinceDraw(bool updated) { mUpdatedSinceDraw = updated; }
    void NoteSleep() { ++mSleepCount; }
    int Sleeps() const { return mSleepCount; }

    // The rest. After kIdleAfterFrames presents in a row of an unchanged
    // picture the loop may rest: it looks at the picture only every
    // kRestLookMs, until input or a changed picture ends the rest. (Looks
    // spaced out further made replays of recorded runs differ from the
    // runs.)
    static constexpr int kIdleAfterFrames = 10;
    static constexpr int kRestLookMs = 100;
    bool AtRest() const { return mAtRest; }
    // A present showed the picture before it; true when it is the one that
    // lets the loop rest.
    bool CountStillFrame() { return ++mUnchangedFrames >= kIdleAfterFrames; }
    int StillFrames() const { return mUnchangedFrames; }
    // True when the rest begins now.
    bool BeginRest();
    // The picture changed or input came: true when a rest ended.
    bool EndRest();
    // A tick of the window timer came: while at rest, the next look is due.
    void NoteWindowTimerTick() { mRestTickCame = mAtRest; }
    // The window timer ticks at the frame rate, or at rest at each look.
    int WindowTimerMs() const { return mAtRest ? kRestLookMs : mFrameTime; }

    // Presents. A frame is presented when something was drawn, a second has
    // passed since the last present or the cursor changed, and never before
    // the last present has ended. A present is timed from the start of its
    // drawing (BeginPresent) through its own start and end.
    void StartPresentPacing();
    bool PresentDue(std::uint32_t drawStart, bool drawn, bool cursorChanged) const;
    void BeginPresent(std::uint32_t drawStart);
    void MarkPresentStart();
    void MarkPresentEnd();
    int Presents() const { return mPresentCount.load(); }
    int DrawTimeTotal() const { return mDrawTimeTotal; }
    int LastPresentDuration() const { return mLastPresentDuration; }
    std::uint32_t EndOfLastPresent() const { return mEndOfLastPresent; }
    // The time the main loop started, for the run's statistics.
    void MarkLoopStart();
    std::uint32_t LoopStartTime() const { return mLoopStartTime; }

private:
    double mPendingTime = 0.0;
    std::uint32_t mLastTimerTime = 0;
    int mFrameTime = 10;
    double mUpdateSpeed = 1.0;
    bool mUnfixedTiming = true;
    bool mPaused = false;
    int mStepMode = 0;
    bool mAllowSleep = true;
    int mUpdateStep = 0;
    int mUpdateState = UPDATESTATE_MESSAGES;
    int mUpdatesInBatch = 0;
    bool mUpdatedSinceDraw = true;
    int mSleepCount = 0;
    // Presents in a row that showed the picture before them.
    int mUnchangedFrames = 0;
    bool mAtRest = false;
    bool mRestTickCame = false;
    std::atomic<int> mPresentCount{0};
    std::uint32_t mLastPresentTime = 0;
    std::uint32_t mEndOfLastPresent = 0;
    int mLastPresentDuration = 0;
    int mDrawTimeTotal = 0;
    std::uint32_t mLoopStartTime = 0;
};

} // namespace Kiln
