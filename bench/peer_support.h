#pragma once
// Runs an operation of ours and the same work done by the library a user
// would pick instead, one after the other in every iteration of one run, so
// both see the same machine state. Reports "peer_us" (the peer's time per
// iteration, in microseconds) and "ratio" (our time divided by the peer's:
// below 1 is faster), both in the thread's processor time, which a machine
// shared with other work disturbs less than the clock on the wall; and
// "wall_ratio", the same ratio by the clock on the wall. The benchmark's own
// clock times ours alone.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>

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
    for (auto _ : state) {
        const auto t0 = clock::now();
        const std::int64_t c0 = thread_ns();
        run.ours();
        benchmark::ClobberMemory();
        ours_cpu += thread_ns() - c0;
        ours_total += clock::now() - t0;
        state.PauseTiming();
        if (run.untimed)
            run.untimed();
        const auto t1 = clock::now();
        const std::int64_t c1 = thread_ns();
        run.theirs();
        benchmark::ClobberMemory();
        theirs_cpu += thread_ns() - c1;
        theirs_total += clock::now() - t1;
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["peer_us"] = double(theirs_cpu) / 1000.0 / n;
    state.counters["ratio"] = double(ours_cpu) / double(theirs_cpu);
    state.counters["wall_ratio"] = double(ours_total.count()) / double(theirs_total.count());
}

} // namespace bench
