#include "framework/graphics/image/ImageReader.h"

#include <algorithm>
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

std::size_t MemoryReader::Read(void* buffer, std::size_t size)
{
    const std::size_t count = std::min(size, mSize - mPosition);
    if (count > 0)
        std::memcpy(buffer, mData + mPosition, count);
    mPosition += count;
    return count;
}

} // namespace ImageLib
