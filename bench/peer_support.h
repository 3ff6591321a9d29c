#pragma once
// Runs an operation of ours and the same work done by the library a user
// would pick instead, one after the other in every iteration of one run, so
// both see the same machine state. Reports "peer_us" (the peer's time per
// iteration, in microseconds) and "ratio" (our time divided by the peer's:
// below 1 is faster), both in the thread's processor time, which a machine
// shared with other work disturbs less than the clock on the wall; and
// "wall_ratio", the same ratio by the clock on the wall; and "ratio_median",
// the median over the iterations of each one's ratio in processor time,
// which a few iterations disturbed by other work on the machine do not move.
// The benchmark's own clock times ours alone.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <vector>

namespace bench {

struct PeerRun {
    std::function<void()> ours;
    std::function<void()> theirs;
    // Work after each iteration that neither side is charged for.
    std::function<void()> untimed;
};

// Processor time of the calling thread, in nanoseconds.
inline std::int64_t thread_ns()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

inline void run_against_peer(benchmark::State& state, const PeerRun& run)
{
    using clock = std::chrono::steady_clock;
    clock::duration ours_total{}, theirs_total{};
    std::int64_t ours_cpu = 0, theirs_cpu = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto t0 = clock::now();
        const std::int64_t c0 = thread_ns();
        run.ours();
        benchmark::ClobberMemory();
        const std::int64_t ours_ns = thread_ns() - c0;
        ours_total += clock::now() - t0;
        state.PauseTiming();
        if (run.untimed)
            run.untimed();
        const auto t1 = clock::now();
        const std::int64_t c1 = thread_ns();
        run.theirs();
        benchmark::ClobberMemory();
        const std::int64_t theirs_ns = thread_ns() - c1;
        theirs_total += clock::now() - t1;
        ours_cpu += ours_ns;
        theirs_cpu += theirs_ns;
        if (theirs_ns > 0)
            ratios.push_back(double(ours_ns) / double(theirs_ns));
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["peer_us"] = double(theirs_cpu) / 1000.0 / n;
    state.counters["ratio"] = double(ours_cpu) / double(theirs_cpu);
    state.counters["wall_ratio"] = double(ours_total.count()) / double(theirs_total.count());
    if (!ratios.empty()) {
        auto middle = ratios.begin() + std::ptrdiff_t(ratios.size() / 2);
        std::nth_element(ratios.begin(), middle, ratios.end());
        state.counters["ratio_median"] = *middle;
    }
}

} // namespace bench
