#pragma once
// Runs an operation of ours and the same work done by the library a user
// would pick instead, one after the other in every iteration of one run, so
// both see the same machine state. Reports "peer_us" (the peer's time per
// iteration, in microseconds) and "ratio" (our time divided by the peer's:
// below 1 is faster). The benchmark's own clock times ours alone.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace bench {

struct PeerRun {
    std::function<void()> ours;
    std::function<void()> theirs;
    // Work after each iteration that neither side is charged for.
    std::function<void()> untimed;
};

inline void run_against_peer(benchmark::State& state, const PeerRun& run)
{
    using clock = std::chrono::steady_clock;
    clock::duration ours_total{}, theirs_total{};
    for (auto _ : state) {
        const auto t0 = clock::now();
        run.ours();
        benchmark::ClobberMemory();
        ours_total += clock::now() - t0;
        state.PauseTiming();
        if (run.untimed)
            run.untimed();
        const auto t1 = clock::now();
        run.theirs();
        benchmark::ClobberMemory();
        theirs_total += clock::now() - t1;
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["peer_us"] = std::chrono::duration<double, std::micro>(theirs_total).count() / n;
    state.counters["ratio"] = double(ours_total.count()) / double(theirs_total.count());
}

} // namespace bench
