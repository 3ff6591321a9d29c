#pragma once
// A clock that only moves when a test moves it. Installed for the lifetime
// of a FakeClock object; the previous clock comes back afterwards.

#include <atomic>
#include <cstdint>

#include "platform/posix/clock.h"

namespace test {

class FakeClock {
public:
    explicit FakeClock(std::uint64_t start = 1000 * platform::ticks_per_second)
    {
        now().store(start);
        previous_ = platform::set_clock_hook(&read);
    }
    ~FakeClock() { platform::set_clock_hook(previous_); }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void advance(std::uint64_t ticks) { now() += ticks; }
    void advance_ms(std::uint64_t ms) { advance(ms * (platform::ticks_per_second / 1000)); }
    void set(std::uint64_t ticks) { now().store(ticks); }
    std::uint64_t ticks() const { return now().load(); }

private:
    static std::atomic<std::uint64_t>& now()
    {
        static std::atomic<std::uint64_t> value{0};
        return value;
    }
    static std::uint64_t read() { return now().load(); }

    platform::clock_hook previous_;
};

} // namespace test
