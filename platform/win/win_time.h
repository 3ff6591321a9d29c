#pragma once
// Time of the window layer: the millisecond clocks and the sleep of the main
// loop. Both go through replaceable hooks so tests drive time exactly.

#include <cstdint>
#include <thread>

#include "platform/posix/clock.h"

namespace platform {

// Milliseconds of the monotonic clock, wrapping at 2^32 like the system's
// multimedia timer and tick count.
std::uint32_t time_get_time();
std::uint32_t get_tick_count();

// Blocks the calling thread for ms milliseconds (through the hook).
void sleep_ms(std::uint32_t ms);

// A replacement sleep; null restores the real one. Returns the previous hook.
using sleep_hook = void (*)(std::uint32_t ms);
sleep_hook set_sleep_hook(sleep_hook hook);
// True while a replacement sleep is set.
bool sleep_is_hooked();

// Timer resolution requests; nothing to do on this platform.
inline void time_begin_period(std::uint32_t) {}
inline void time_end_period(std::uint32_t) {}

// A clock for tests: time stands still until advanced, and a sleep on the
// thread that made the clock advances it by the time slept (other threads
// sleep for real, so a helper thread cannot disturb the counts). One at a
// time; the previous clock and sleep come back on destruction.
class manual_clock {
public:
    explicit manual_clock(std::uint64_t start_ms = 1000);
    ~manual_clock();
    manual_clock(const manual_clock&) = delete;
    manual_clock& operator=(const manual_clock&) = delete;

    void advance_ms(std::uint64_t ms);
    std::uint64_t now_ms() const;
    // Total milliseconds slept on the owning thread, and how many sleeps.
    std::uint64_t slept_ms() const;
    std::uint64_t sleep_count() const;

private:
    clock_hook previous_clock_;
    sleep_hook previous_sleep_;
};

} // namespace platform
