#include "framework/core/util/Buffer.h"

#include <algorithm>
#include <cstring>

namespace Kiln {

namespace {
constexpr std::uint32_t kLongString16 = 0xFFFF;
constexpr std::size_t kMaxShortString16 = 0x7FFF;
} // namespace

void Buffer::Clear()
{
    mData.clear();
    mBitSize = 0;
    mReadPos = 0;
    mWritePos = 0;
}

void Buffer::SetData(const void* data, std::size_t count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    mData.assign(bytes, bytes + count);
    mBitSize = static_cast<std::int64_t>(count) * 8;
}

std::size_t Buffer::GetBytesLeft() const
{
    const std::int64_t total = static_cast<std::int64_t>(mData.size()) * 8;
    return mReadPos >= total ? 0 : static_cast<std::size_t>((total - mReadPos) / 8);
}

void Buffer::WriteBits(std::uint32_t value, int count)
{
    if (count <= 0)
        return;
    if (count > 32)
        count = 32;
    std::uint64_t bits = value;
    if (count < 32)
        bits &= (std::uint64_t{1} << count) - 1;
    const std::int64_t end = mWritePos + count;
    const auto needed = static_cast<std::size_t>((end + 7) / 8);
    if (mData.size() < needed)
        mData.resize(needed, 0);

    std::int64_t pos = mWritePos;
    int left = count;
    while (left > 0) {
        const auto index = static_cast<std::size_t>(pos >> 3);
        const int offset = static_cast<int>(pos & 7);
        const int n = std::min(8 - offset, left);
        const auto mask = static_cast<std::uint8_t>(((1u << n) - 1) << offset);
        mData[index] = static_cast<std::uint8_t>((mData[index] & ~mask) | ((bits << offset) & mask));
        bits >>= n;
        pos += n;
        left -= n;
    }
    mWritePos = end;
    mBitSize = std::max(mBitSize, mWritePos);
}

void Buffer::WriteInt32(std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    if ((mWritePos & 7) == 0 && static_cast<std::size_t>(mWritePos / 8) == mData.size()) {
        // Aligned at the end: append the four bytes at once.
        const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                       static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
        mData.insert(mData.end(), bytes, bytes + 4);
        mWritePos += 32;
        mBitSize = std::max(mBitSize, mWritePos);
        return;
    }
    WriteBits(v, 32);
}

void Buffer::WriteBytes(const void* data, std::size_t count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if ((mWritePos & 7) == 0 && static_cast<std::size_t>(mWritePos / 8) == mData.size()) {
        mData.insert(mData.end(), bytes, bytes + count);
        mWritePos += static_cast<std::int64_t>(count) * 8;
        mBitSize = std::max(mBitSize, mWritePos);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        WriteByte(bytes[i]);
}

void Buffer::WriteString16(const std::string& text)
{
    if (text.size() <= kMaxShortString16) {
        WriteBits(static_cast<std::uint32_t>(text.size()), 16);
    } else {
        WriteBits(kLongString16, 16);
        WriteInt32(static_cast<std::int32_t>(std::min<std::size_t>(text.size(), 0x7FFFFFFF)));
    }
    WriteBytes(text.data(), std::min<std::size_t>(text.size(), 0x7FFFFFFF));
}

std::uint8_t Buffer::ReadByte()
{
    if (static_cast<std::size_t>((mReadPos + 7) / 8) >= mData.size())
        return 0;
    const auto index = static_cast<std::size_t>(mReadPos >> 3);
    const int offset = static_cast<int>(mReadPos & 7);
    std::uint32_t value = mData[index] >> offset;
    if (offset)
        value |= static_cast<std::uint32_t>(mData[index + 1]) << (8 - offset);
    mReadPos += 8;
    return static_cast<std::uint8_t>(value);
}

std::int32_t Buffer::ReadBits(int count, bool signExtend)
{
    if (count <= 0)
        return 0;
    if (count > 32)
        count = 32;
    const std::int64_t total = static_cast<std::int64_t>(mData.size()) * 8;
    const int n = static_cast<int>(std::clamp<std::int64_t>(total - mReadPos, 0, count));
    std::uint64_t value = 0;
    int got = 0;
    while (got < n) {
        const auto index = static_cast<std::size_t>(mReadPos >> 3);
        const int offset = static_cast<int>(mReadPos & 7);
        const int take = std::min(8 - offset, n - got);
        const std::uint64_t part = (mData[index] >> offset) & ((1u << take) - 1);
        value |= part << got;
        got += take;
        mReadPos += take;
    }
    auto result = static_cast<std::uint32_t>(value);
    if (signExtend && count < 32 && n > 0 && ((value >> (n - 1)) & 1))
        result |= ~std::uint32_t{0} << count;
    return static_cast<std::int32_t>(result);
}

std::int32_t Buffer::ReadInt32()
{
    std::uint32_t v = ReadByte();
    v |= static_cast<std::uint32_t>(ReadByte()) << 8;
    v |= static_cast<std::uint32_t>(ReadByte()) << 16;
    v |= static_cast<std::uint32_t>(ReadByte()) << 24;
    return static_cast<std::int32_t>(v);
}

void Buffer::ReadBytes(void* target, std::size_t count)
{
    auto* out = static_cast<std::uint8_t*>(target);
    if ((mReadPos & 7) == 0) {
        const std::size_t n = std::min(count, GetBytesLeft());
        if (n)
            std::memcpy(out, mData.data() + (mReadPos >> 3), n);
        mReadPos += static_cast<std::int64_t>(n) * 8;
        // An empty target may be null: nothing to clear then.
        if (count > n)
            std::memset(out + n, 0, count - n);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        out[i] = ReadByte();
}

std::string Buffer::ReadString16()
{
    std::uint32_t length = ReadByte();
    length |= static_cast<std::uint32_t>(ReadByte()) << 8;
    if (length == kLongString16) {
        const std::int32_t longLength = ReadInt32();
        length = longLength < 0 ? 0 : static_cast<std::uint32_t>(longLength);
    }
    // A damaged length cannot claim more than the bytes that are there.
    const std::size_t n = std::min<std::size_t>(length, GetBytesLeft());
    std::string text(n, '\0');
    ReadBytes(text.data(), n);
    return text;
}

} // namespace Kiln
