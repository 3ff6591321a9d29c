#pragma once
// The classic C library generator: a 15-bit linear congruential sequence
// (state * 214013 + 2531011, result (state >> 16) & 0x7FFF), the same on
// every platform so ranges and replays repeat.

#include <cstdint>

namespace platform {

constexpr int crand_max = 0x7FFF;

// Next number, 0 .. 32767. Like the C library's, the state is the calling
// thread's: a thread starts at seed 1, and what a worker draws never moves
// another thread's sequence.
int crand();
void csrand(std::uint32_t seed);
// The calling thread's state, which csrand puts back.
std::uint32_t crand_state();

} // namespace platform
