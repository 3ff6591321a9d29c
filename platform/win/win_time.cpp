#include "platform/win/win_time.h"

#include <time.h>

#include <atomic>
#include <cerrno>

namespace platform {

namespace {

std::atomic<sleep_hook> g_sleep{nullptr};

void real_sleep(std::uint32_t ms)
{
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

struct manual_state {
    std::atomic<std::uint64_t> ticks{0};
    std::atomic<std::uint64_t> slept{0};
    std::atomic<std::uint64_t> sleeps{0};
    std::atomic<std::thread::id> owner{};
};

manual_state& manual()
{
    static manual_state state;
    return state;
}

std::uint64_t manual_read() { return manual().ticks.load(); }

void manual_sleep(std::uint32_t ms)
{
    manual_state& m = manual();
    if (std::this_thread::get_id() != m.owner.load()) {
        real_sleep(ms);
        return;
    }
    m.ticks += static_cast<std::uint64_t>(ms) * (ticks_per_second / 1000);
    m.slept += ms;
    ++m.sleeps;
}

} // namespace

std::uint32_t time_get_time() { return static_cast<std::uint32_t>(monotonic_ms()); }

std::uint32_t get_tick_count() { return static_cast<std::uint32_t>(monotonic_ms()); }

void sleep_ms(std::uint32_t ms)
{
    if (sleep_hook hook = g_sleep.load(std::memory_order_acquire))
        hook(ms);
    else
        real_sleep(ms);
}

sleep_hook set_sleep_hook(sleep_hook hook) { return g_sleep.exchange(hook, std::memory_order_acq_rel); }

bool sleep_is_hooked() { return g_sleep.load(std::memory_order_acquire) != nullptr; }

manual_clock::manual_clock(std::uint64_t start_ms)
{
    manual_state& m = manual();
    m.ticks = start_ms * (ticks_per_second / 1000);
    m.slept = 0;
    m.sleeps = 0;
    m.owner = std::this_thread::get_id();
    previous_clock_ = set_clock_hook(&manual_read);
    previous_sleep_ = set_sleep_hook(&manual_sleep);
}

manual_clock::~manual_clock()
{
    set_sleep_hook(previous_sleep_);
    set_clock_hook(previous_clock_);
    manual().owner = std::thread::id{};
}

void manual_clock::advance_ms(std::uint64_t ms) { manual().ticks += ms * (ticks_per_second / 1000); }

std::uint64_t manual_clock::now_ms() const { return manual().ticks.load() / (ticks_per_second / 1000); }

std::uint64_t manual_clock::slept_ms() const { return manual().slept.load(); }

std::uint64_t manual_clock::sleep_count() const { return manual().sleeps.load(); }

} // namespace platform
