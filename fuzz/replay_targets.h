#pragma once
// The fuzz targets a replay program holds: their names and entry points,
// listed by the registry fuzz/CMakeLists.txt writes for the program.

#include <cstddef>
#include <cstdint>

namespace fuzz::replay {

struct Target {
    const char* name;
    int (*test_one_input)(const std::uint8_t* data, std::size_t size);
    // Null for a target without a set-up.
    int (*initialize)(int* argc, char*** argv);
};

extern const Target targets[];
extern const std::size_t target_count;

} // namespace fuzz::replay
