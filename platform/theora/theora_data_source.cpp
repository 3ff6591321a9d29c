/*
 * Serves a byte vector as a seekable source, with one position that reads advance and seeks keep
 * between 0 and the size.
 */
#include "platform/theora/theora_data_source.h"

#include <algorithm>
#include <cstring>

TheoraMemoryDataSource::TheoraMemoryDataSource(std::vector<std::uint8_t> bytes, std::string name)
    : mBytes(std::move(bytes)), mName(std::move(name))
{
}

int TheoraMemoryDataSource::Read(void* buffer, int count)
{
    if (count <= 0)
        return 0;
    const std::int64_t left = GetSize() - mPosition;
    // With 10 bytes and the position at 8, a count of 4 gives 2.
    const int n = static_cast<int>(std::clamp<std::int64_t>(left, 0, count));
    if (n > 0)
        std::memcpy(buffer, mBytes.data() + mPosition, static_cast<std::size_t>(n));
    mPosition += n;
    return n;
}

void TheoraMemoryDataSource::Seek(std::int64_t position) { mPosition = std::clamp<std::int64_t>(position, 0, GetSize()); }
