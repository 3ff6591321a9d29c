/*
 * Measures elapsed milliseconds between two readings of the monotonic clock; a running timer is
 * measured afresh on each query, a stopped one returns its stored duration.
 */
#include "framework/core/util/PerfTimer.h"

#include "platform/posix/clock.h"

namespace Kiln {

void PerfTimer::Start()
{
    mRunning = true;
    mStartCount = static_cast<std::int64_t>(platform::monotonic_ticks());
}

void PerfTimer::Measure()
{
    const auto now = static_cast<std::int64_t>(platform::monotonic_ticks());
    // Ticks are nanoseconds: the product stays in range for about 106 days.
    const std::int64_t ticks = (now - mStartCount) * 1000;
    // Scaled by 1000 before the division, so 2,500,000 ticks give 2.5 ms.
    mDuration = static_cast<double>(ticks) / static_cast<double>(platform::ticks_per_second);
}

void PerfTimer::Stop()
{
    // A second Stop must not measure again, or the stored duration would grow.
    if (!mRunning)
        return;
    Measure();
    mRunning = false;
}

double PerfTimer::GetDuration()
{
    if (mRunning)
        Measure();
    return mDuration;
}

} // namespace Kiln
