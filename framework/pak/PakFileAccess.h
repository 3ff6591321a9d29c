#pragma once
// Reading content files: archives first, then the disk. Framework code opens
// content through these functions, never through the C library directly.

#include <cstddef>
#include <cstdint>
#include <string>

struct PakFile; // an open archive entry or disk file

namespace Kiln {

// Null when the file cannot be opened. mode as for fopen ("rb", ...).
PakFile* OpenPakOrDiskFile(const std::string& name, const char* mode);
// Closes and frees the handle; 0.
int ClosePakOrDiskFile(PakFile* file);
// origin 0 start, 1 current, 2 end; 0 on success.
int SeekPakOrDisk(PakFile* file, std::int32_t offset, int origin);
std::int32_t TellPakOrDisk(PakFile* file);
// Whole elements read.
std::size_t ReadPakOrDisk(void* buffer, std::size_t size, std::size_t count, PakFile* file);
// The next byte (0 to 255), or -1 at the end.
int ReadCharPakOrDisk(PakFile* file);
int UngetCharPakOrDisk(int c, PakFile* file);
bool AtEndPakOrDisk(PakFile* file);
// In a mounted archive or on the disk.
bool ExistsPakOrDisk(const std::string& name);

} // namespace Kiln
