#pragma once
// The animation stream readers under fuzzing, shared by the fuzz target and
// the seed writer: the first byte picks the reader, the rest is an object
// stream with header.

#include <cstdint>
#include <string>

namespace fuzz {

enum class A3dReader : std::uint8_t {
    controller_list,
    transformation,
    discrete_transformation,
    cubic,
    linear_quaternion,
    discrete_string,
    camera,
    count
};

// Reads the stream with the reader, updates, copies and writes what was
// read (a thrown stream failure ends the read); returns a checksum so the
// work is not optimised away.
double run_a3d_reader(A3dReader reader, const std::string& stream_bytes, unsigned exception_mask);

// Seed streams written by the classes' own save, one per reader.
std::string a3d_reader_seed(A3dReader reader);

} // namespace fuzz
