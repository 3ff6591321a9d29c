#pragma once
// The animation stream readers under fuzzing, shared by the fuzz target and
// the seed writer: the first byte picks the reader, the rest is an object
// stream with header.

#include <cstdint>
#include <string>
#include <vector>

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

// An animation with its track list and the files beside them, as one input:
// a 16-bit little-endian length and the ".a3d" bytes, the same for the
// ".snd" bytes, then the names of the files beside them, one a line (a
// name starting with "@" is in an archive, the others on the disk).
struct A3dWithTracks {
    std::string a3d;
    std::string snd;
    std::vector<std::string> beside;
};
// Lengths past the end take what is there.
A3dWithTracks split_a3d_with_tracks(const std::string& input);
std::string join_a3d_with_tracks(const A3dWithTracks& parts);

} // namespace fuzz
