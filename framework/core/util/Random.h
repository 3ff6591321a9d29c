#pragma once
// The framework's random numbers: the C library's sequence in ordinary code,
// a Mersenne twister inside side scopes (work whose amount differs between a
// recorded and a replayed run). Generators and scopes are the calling
// thread's; the program seeds the main thread's.

#include <cstdint>

namespace Kiln {

// MT19937 with the top bit of each output cleared.
class MersenneTwister {
public:
    static constexpr int N = 624;

    constexpr MersenneTwister() { Seed(4357); }
    constexpr void Seed(std::uint32_t seed) // 0 seeds 4357
    {
        mState[0] = seed ? seed : 4357u;
        for (int i = 1; i < N; ++i)
            mState[i] = 1812433253u * (mState[i - 1] ^ (mState[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
        mIndex = N;
    }
    std::int32_t NextInt(); // 0 .. 2^31 - 1

private:
    void Regenerate();

    std::uint32_t mState[N] = {};
    std::int32_t mIndex = N;
};

// Puts the program's twister and its saved copy in their start state, both
// seeded with 4357 (the start-up step of the program; they are constant
// data until then, in the same state).
void InitProgramRandoms();
void SeedRandom(std::uint32_t seed);
// The twister inside a side scope, else the C library's generator.
std::int32_t NextRandomInt();
void EnterRandomSideScope();
void LeaveRandomSideScope();
// Copy the framework twister into the saved one, or back.
void SaveRandomState();
void RestoreRandomState();

// A side scope for the lifetime of the object, left on every way out.
class RandomSideScope {
public:
    RandomSideScope() { EnterRandomSideScope(); }
    ~RandomSideScope() { LeaveRandomSideScope(); }
    RandomSideScope(const RandomSideScope&) = delete;
    RandomSideScope& operator=(const RandomSideScope&) = delete;
};

} // namespace Kiln
