#include "platform/posix/crand.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<std::uint32_t> g_state{1};
}

int crand()
{
    std::uint32_t state = g_state.load(std::memory_order_relaxed);
    std::uint32_t next;
    do {
        next = state * 214013u + 2531011u;
    } while (!g_state.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return static_cast<int>((next >> 16) & 0x7FFF);
}

void csrand(std::uint32_t seed) { g_state.store(seed, std::memory_order_relaxed); }

std::uint32_t crand_state() { return g_state.load(std::memory_order_relaxed); }

} // namespace platform
