#include "framework/graphics/image/ImageReader.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "framework/pak/PakFileAccess.h"

namespace ImageLib {

int ImageReader::ReadByte()
{
    std::uint8_t byte = 0;
    return Read(&byte, 1) == 1 ? byte : -1;
}

bool ImageReader::ReadU16(std::uint16_t& value)
{
    std::uint8_t bytes[2];
    if (!ReadExact(bytes, 2))
        return false;
    value = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
    return true;
}

PakFileReader::PakFileReader(const std::string& path) : mFile(Kiln::OpenPakOrDiskFile(path, "rb")) {}

PakFileReader::~PakFileReader()
{
    if (mFile)
        Kiln::ClosePakOrDiskFile(mFile);
}

std::size_t PakFileReader::Read(void* buffer, std::size_t size)
{
    if (!mFile || size == 0)
        return 0;
    return Kiln::ReadPakOrDisk(buffer, 1, size, mFile);
}

bool PakFileReader::Seek(std::int64_t position)
{
    if (!mFile || position < 0 || position > INT32_MAX)
        return false;
    return Kiln::SeekPakOrDisk(mFile, static_cast<std::int32_t>(position), 0) == 0;
}

std::int64_t PakFileReader::Size()
{
    if (!mFile)
        return -1;
    const std::int32_t here = Kiln::TellPakOrDisk(mFile);
    if (here < 0 || Kiln::SeekPakOrDisk(mFile, 0, 2) != 0)
        return -1;
    const std::int32_t size = Kiln::TellPakOrDisk(mFile);
    if (Kiln::SeekPakOrDisk(mFile, here, 0) != 0)
        return -1;
    return size;
}

bool MemoryReader::Seek(std::int64_t position)
{
    if (position < 0 || static_cast<std::uint64_t>(position) > mSize)
        return false;
    mPosition = static_cast<std::size_t>(position);
    return true;
}

std::size_t MemoryReader::Read(void* buffer, std::size_t size)
{
    const std::size_t count = std::min(size, mSize - mPosition);
    if (count > 0)
        std::memcpy(buffer, mData + mPosition, count);
    mPosition += count;
    return count;
}

} // namespace ImageLib
