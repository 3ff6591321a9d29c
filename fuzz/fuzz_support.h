#pragma once
// What the fuzz targets share: the input handed over as a file, since the
// loaders under test read files the way the program does.

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// A folder of this process, made on first use and removed at exit.
const std::string& scratch_folder();

// Writes the bytes to the file of that name in the scratch folder and
// returns its path.
std::string write_scratch_file(const std::string& name, const std::uint8_t* data, std::size_t size);

// Switches logging off as the program's entry point does, so that no log
// file is written while fuzzing.
void quiet_log();

} // namespace fuzz
