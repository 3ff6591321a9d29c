#pragma once

#include <cstdint>

namespace Kiln {

// Millisecond stopwatch on the process's monotonic clock (tests drive it
// through platform::set_clock_hook).
class PerfTimer {
public:
    void Start();
    void Stop();
    double GetDuration();

private:
    void Measure();

    std::int64_t mStartCount = 0;
    double mDuration = 0.0;
    bool mRunning = false;
};

} // namespace Kiln
