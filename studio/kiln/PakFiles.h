#pragma once

// What the application layer adds to the framework's pak file access
// (framework/pak/PakFileAccess.h): existence tests and whole-file reads
// through the published pak interface, or the disk without one.

#include <string>

namespace Kiln {

// In a mounted archive or on the disk.
bool PakOrDiskFileExists(const std::string& name);

}  // namespace Kiln

namespace talvo::kiln {

// Reads the whole file (archives first, then the disk) in blocks of 1024
// bytes. False when it cannot be opened.
bool read_pak_or_disk_file(const std::string& name, std::string& bytes);

}  // namespace talvo::kiln
