#pragma once
// The process's monotonic tick source. Every reading of time in the engine
// goes through here, so tests can replace the clock with one they drive.

#include <cstdint>

namespace platform {

// Ticks of the monotonic clock; ticks_per_second of them make a second.
constexpr std::uint64_t ticks_per_second = 1'000'000'000;

// A replacement clock: returns the current tick count (ticks_per_second per
// second, never going backwards).
using clock_hook = std::uint64_t (*)();

// The current tick count: the installed hook's, else CLOCK_MONOTONIC in
// nanoseconds.
std::uint64_t monotonic_ticks();

// Milliseconds of the same clock (the tick-count fallback of the timers).
std::uint64_t monotonic_ms();

// Installs a replacement clock (null restores the real one) and returns the
// previous hook. Safe to call while other threads read the clock.
clock_hook set_clock_hook(clock_hook hook);

// The real clock, whatever hook is installed.
std::uint64_t real_monotonic_ticks();

} // namespace platform
