#pragma once
// The names of a fuzz target's entry points: libFuzzer's own in the fuzz
// build, and in a replay program (ORVELLE_FUZZ_REPLAY) names after the
// target, which the program's registry lists, so that many targets link
// into one program. The argument is the target's name, that of its file:
//
//   extern "C" int ORVELLE_FUZZ_INITIALIZE(fuzz_pak)(int* argc, char*** argv)
//   extern "C" int ORVELLE_FUZZ_TEST_ONE_INPUT(fuzz_pak)(const std::uint8_t* data, std::size_t size)

#ifdef ORVELLE_FUZZ_REPLAY
#define ORVELLE_FUZZ_INITIALIZE(target) target##_initialize
#define ORVELLE_FUZZ_TEST_ONE_INPUT(target) target##_test_one_input
#else
#define ORVELLE_FUZZ_INITIALIZE(target) LLVMFuzzerInitialize
#define ORVELLE_FUZZ_TEST_ONE_INPUT(target) LLVMFuzzerTestOneInput
#endif
