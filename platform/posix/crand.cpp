/*
 * Advances one 32-bit state per thread, wrapping on overflow; from seed 1 the first draw is 41.
 */
#include "platform/posix/crand.h"

namespace platform {

namespace {
constinit thread_local std::uint32_t t_state = 1;
}

int crand()
{
    t_state = t_state * 214013u + 2531011u;
    return static_cast<int>((t_state >> 16) & 0x7FFF);
}

void csrand(std::uint32_t seed) { t_state = seed; }

std::uint32_t crand_state() { return t_state; }

} // namespace platform
