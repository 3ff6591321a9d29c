#pragma once
// A growable byte array with bit-granular read and write positions.
// Bit n is bit (n mod 8) of byte (n div 8); fields are stored least
// significant bit first, never aligned. Writes store their bits at the write
// position (growing the bytes as needed); reads past the end yield zeros.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Kiln {

class Buffer {
public:
    Buffer() = default;
    virtual ~Buffer() = default;
    Buffer(const Buffer&) = default;
    Buffer& operator=(const Buffer&) = default;
    Buffer(Buffer&&) noexcept = default;
    Buffer& operator=(Buffer&&) noexcept = default;

    void Clear();
    // Replaces the bytes; the bit size becomes 8 * count, positions stay.
    void SetData(const void* data, std::size_t count);
    void RewindRead() { mReadPos = 0; }
    // Moves the read position to a bit position taken earlier from
    // GetReadPosition (kept within 0 and the bit size).
    void SetReadPosition(std::int64_t bit) { mReadPos = bit < 0 ? 0 : (bit > mBitSize ? mBitSize : bit); }
    std::size_t GetByteLength() const { return static_cast<std::size_t>((mBitSize + 7) / 8); }
    bool ReadFinished() const { return mReadPos >= mBitSize; }
    // The bytes, or null when there are none.
    const std::uint8_t* GetData() const { return mData.empty() ? nullptr : mData.data(); }

    std::int64_t GetBitSize() const { return mBitSize; }
    std::int64_t GetReadPosition() const { return mReadPos; }
    std::int64_t GetWritePosition() const { return mWritePos; }
    // Whole bytes left to read (what a length read from the stream can claim).
    std::size_t GetBytesLeft() const;

    void WriteByte(std::uint8_t value) { WriteBits(value, 8); }
    // The low count bits of value (count 0 to 32).
    void WriteBits(std::uint32_t value, int count);
    void WriteBool(bool flag) { WriteByte(flag ? 1 : 0); }
    void WriteInt32(std::int32_t value);
    void WriteBytes(const void* data, std::size_t count);
    // Length and bytes. Lengths up to 0x7FFF take two bytes; a longer text
    // writes 0xFFFF and a 32-bit length, so it reads back whole.
    void WriteString16(const std::string& text);

    // 0 without moving when a whole byte is not there.
    std::uint8_t ReadByte();
    // Up to count bits (stopping at the end of the bytes); with signExtend
    // and count < 32 a last bit of 1 sets bits count..31.
    std::int32_t ReadBits(int count, bool signExtend = false);
    bool ReadBool() { return ReadByte() != 0; }
    std::int32_t ReadInt32();
    // count bytes, 0 where none is left.
    void ReadBytes(void* target, std::size_t count);
    std::string ReadString16();

private:
    std::vector<std::uint8_t> mData;
    std::int64_t mBitSize = 0;
    std::int64_t mReadPos = 0;
    std::int64_t mWritePos = 0;
};

} // namespace Kiln
