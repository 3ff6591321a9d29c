#include "framework/core/util/Random.h"

#include "platform/posix/crand.h"

namespace Kiln {

namespace {

constexpr int M = 397;
constexpr std::uint32_t kMatrix = 0x9908B0DFu;
constexpr std::uint32_t kUpper = 0x80000000u;
constexpr std::uint32_t kLower = 0x7FFFFFFFu;

// Ready before any dynamic initialisation can draw numbers. Each thread
// has its own, as it has its own C library sequence: a worker's draws never
// move the main thread's numbers, whatever the timing.
constinit thread_local MersenneTwister g_generator;
constinit thread_local MersenneTwister g_saved;
constinit thread_local std::int32_t g_sideScopes = 0;

} // namespace

void MersenneTwister::Regenerate()
{
    auto twist = [this](int i, std::uint32_t next, std::uint32_t partner) {
        const std::uint32_t y = (mState[i] & kUpper) | (next & kLower);
        mState[i] = partner ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
    };
    int i = 0;
    for (; i < N - M; ++i)
        twist(i, mState[i + 1], mState[i + M]);
    for (; i < N - 1; ++i)
        twist(i, mState[i + 1], mState[i + M - N]);
    twist(N - 1, mState[0], mState[M - 1]);
    mIndex = 0;
}

std::int32_t MersenneTwister::NextInt()
{
    if (mIndex >= N)
        Regenerate();
    std::uint32_t y = mState[mIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return static_cast<std::int32_t>(y & 0x7FFFFFFFu);
}

void InitProgramRandoms()
{
    g_generator.Seed(4357);
    g_saved.Seed(4357);
}

void SeedRandom(std::uint32_t seed) { g_generator.Seed(seed); }

std::int32_t NextRandomInt()
{
    if (g_sideScopes != 0)
        return g_generator.NextInt();
    return platform::crand();
}

void EnterRandomSideScope() { ++g_sideScopes; }

void LeaveRandomSideScope()
{
    if (g_sideScopes > 0)
        --g_sideScopes;
}

void SaveRandomState() { g_saved = g_generator; }

void RestoreRandomState() { g_generator = g_saved; }

} // namespace Kiln
