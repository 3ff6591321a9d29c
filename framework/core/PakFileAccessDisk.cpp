// Disk-only implementation of the content file functions, used until pak
// archives can be mounted: every name is opened from the disk.

#include "framework/core/PakFileAccess.h"

#include "platform/posix/file.h"

#include <cstdio>

// Owns one open stdio stream. A handle from OpenPakOrDiskFile holds a non-null stream, so the
// functions below need to test only the handle.
struct PakFile {
    std::FILE* file = nullptr;
};

namespace Kiln {

PakFile* OpenPakOrDiskFile(const std::string& name, const char* mode)
{
    const std::string path = platform::resolve_path(name);
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (!file)
        return nullptr;
    return new PakFile{file};
}

int ClosePakOrDiskFile(PakFile* file)
{
    if (file) {
        std::fclose(file->file);
        delete file;
    }
    return 0;
}

int SeekPakOrDisk(PakFile* file, std::int32_t offset, int origin)
{
    // Origins 0, 1 and 2 mean start, current position and end; another value becomes -1 and fails
    // before the stream is touched.
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
    if (!file || whence < 0)
        return -1;
    return std::fseek(file->file, offset, whence);
}

std::int32_t TellPakOrDisk(PakFile* file)
{
    return file ? static_cast<std::int32_t>(std::ftell(file->file)) : -1;
}

std::size_t ReadPakOrDisk(void* buffer, std::size_t size, std::size_t count, PakFile* file)
{
    return file ? std::fread(buffer, size, count, file->file) : 0;
}

int ReadCharPakOrDisk(PakFile* file)
{
    return file ? std::fgetc(file->file) : -1;
}

int UngetCharPakOrDisk(int c, PakFile* file)
{
    return file ? std::ungetc(c, file->file) : -1;
}

// Turns true only after a read has hit the end: just behind the last byte, feof is still false. A
// null handle counts as being at the end.
bool AtEndPakOrDisk(PakFile* file)
{
    return !file || std::feof(file->file) != 0;
}

} // namespace Kiln
