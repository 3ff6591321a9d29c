#include "framework/core/app/LoopClock.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/win/win_time.h"

namespace Kiln {

namespace {

// Elapsed time beyond it is dropped, so that a stalled machine does not run
// a long burst of catch-up updates.
constexpr double kPendingTimeCap = 1000.0;

} // namespace

void LoopClock::Tick()
{
    const std::uint32_t now = platform::time_get_time();
    if (mLastTimerTime != 0) {
        mPendingTime += static_cast<double>(now - mLastTimerTime) * mUpdateSpeed;
        if (mPendingTime > kPendingTimeCap)
            mPendingTime = kPendingTimeCap;
    }
    mLastTimerTime = now;
}

void LoopClock::ResetTimer()
{
    mPendingTime = 0.0;
    mLastTimerTime = platform::time_get_time();
}

int LoopClock::UnfixedWaitMs(int refreshRate, bool allowSleep)
{
    // An unknown refresh rate counts as the default one.
    int frameMs = 1000 / (refreshRate > 0 ? refreshRate : 100);
    if (mAtRest)
        frameMs = std::max(frameMs, kRestLookMs);
    // A tick that comes a little before the pending time gets there is the
    // look it was set for.
    const bool restTick = std::exchange(mRestTickCame, false) && mAtRest;
    if (!allowSleep || frameMs <= mPendingTime || restTick)
        return 0;
    const double rest = (frameMs - mPendingTime) / (mUpdateSpeed > 0.0 ? mUpdateSpeed : 1.0);
    return static_cast<int>(std::max(1.0, std::ceil(rest)));
}

int LoopClock::TakeUnfixedStep(bool stepGiven)
{
    if (!stepGiven)
        mUpdateStep = static_cast<int>(mPendingTime);
    SpendPending(mUpdateStep);
    return mUpdateStep;
}

bool LoopClock::NextUpdateInBatch(double stepLength)
{
    ++mUpdatesInBatch;
    // At least one update per batch, so that slow speeds (0.1 and below)
    // still advance.
    const int batchLimit = std::max(2, static_cast<int>(std::ceil(mUpdateSpeed * 10.0)));
    return mUpdatesInBatch < batchLimit && stepLength <= mPendingTime;
}

void LoopClock::EndBatch()
{
    mUpdateState = UPDATESTATE_DONE;
    mUpdatesInBatch = 0;
}

bool LoopClock::BeginRest()
{
    if (mAtRest)
        return false;
    mAtRest = true;
    return true;
}

bool LoopClock::EndRest()
{
    mUnchangedFrames = 0;
    if (!mAtRest)
        return false;
    mAtRest = false;
    mRestTickCame = false;
    return true;
}

void LoopClock::StartPresentPacing()
{
    mLastPresentTime = platform::time_get_time();
    mEndOfLastPresent = mLastPresentTime;
}

bool LoopClock::PresentDue(std::uint32_t drawStart, bool drawn, bool cursorChanged) const
{
    const bool wanted = drawn || drawStart - mLastPresentTime >= 1000 || cursorChanged;
    const bool presentOver = static_cast<std::int32_t>(drawStart - mEndOfLastPresent) >= 0;
    return wanted && presentOver;
}

void LoopClock::BeginPresent(std::uint32_t drawStart)
{
    ++mPresentCount;
    mUpdatedSinceDraw = false;
    mDrawTimeTotal += static_cast<int>(platform::time_get_time() - drawStart);
}

void LoopClock::MarkPresentStart() { mLastPresentTime = platform::time_get_time(); }

void LoopClock::MarkPresentEnd()
{
    const std::uint32_t end = platform::time_get_time();
    mLastPresentDuration = static_cast<int>(end - mLastPresentTime);
    mEndOfLastPresent = end;
}

void LoopClock::MarkLoopStart() { mLoopStartTime = platform::time_get_time(); }

} // namespace Kiln
