/*
 * Reads the time through one atomic hook pointer: monotonic_ticks asks the hook when one is set
 * and the system clock otherwise, and monotonic_ms divides that same answer, so a replaced clock
 * moves both.
 */
#include "platform/posix/clock.h"

#include <time.h>

#include <atomic>
#include <chrono>

namespace platform {

namespace {

std::atomic<clock_hook> g_hook{nullptr};

} // namespace

std::uint64_t real_monotonic_ticks()
{
    timespec ts{};
    if (clock_gettime(CLOCK_MONOTONIC, &ts) == 0)
        return static_cast<std::uint64_t>(ts.tv_sec) * ticks_per_second + static_cast<std::uint64_t>(ts.tv_nsec);
    // Not expected on Linux; the standard steady clock is the fallback.
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint64_t>(ns.count());
}

std::uint64_t monotonic_ticks()
{
    // Loaded once into a local, so a hook cleared by another thread after the test cannot turn the
    // call into a null one.
    if (clock_hook hook = g_hook.load(std::memory_order_acquire))
        return hook();
    return real_monotonic_ticks();
}

std::uint64_t monotonic_ms() { return monotonic_ticks() / (ticks_per_second / 1000); }

clock_hook set_clock_hook(clock_hook hook) { return g_hook.exchange(hook, std::memory_order_acq_rel); }

} // namespace platform
