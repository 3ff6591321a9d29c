/*
 * Checks the bit stream of Kiln::Buffer by writing values, looking at the packed bytes and reading
 * them back. Values go in from the lowest bit of each byte upwards and need not start on a byte
 * boundary, so reads must repeat the order and widths of the writes. The tests also cover reads
 * beyond the data, string lengths and resetting the positions.
 */
#include <gtest/gtest.h>

#include "framework/core/util/Buffer.h"

namespace buffer_test {

namespace {

using Kiln::Buffer;

TEST(Buffer, UnalignedByteStraddlesTwoBytes)
{
    Buffer b;
    b.WriteBits(5, 3);
    b.WriteByte(0xAB);
    ASSERT_EQ(b.GetByteLength(), 2u);
    // The low three bits hold 5 (101) and the upper five the low bits of 0xAB (01011), giving
    // 01011101. The remaining 101 of 0xAB starts the next byte.
    EXPECT_EQ(b.GetData()[0], 0x5D);
    EXPECT_EQ(b.GetData()[1], 0x05);
    EXPECT_EQ(b.GetBitSize(), 11);
    EXPECT_EQ(b.ReadBits(3), 5);
    EXPECT_EQ(b.ReadByte(), 0xAB);
    EXPECT_TRUE(b.ReadFinished());
}

TEST(Buffer, SignExtension)
{
    struct Case {
        std::uint32_t value;
        int bits;
        std::int32_t expected;
    };
    // The top bit of the field decides the sign: 33 in six bits is 100001, so it reads as 33 - 64
    // = -31, while 31 leaves that bit clear.
    const Case cases[] = {{3, 3, 3}, {7, 3, -1}, {33, 6, -31}, {31, 6, 31}, {0x80, 8, -128}, {0xFFFFFFFFu, 32, -1}};
    for (const Case& c : cases) {
        Buffer b;
        b.WriteBits(c.value, c.bits);
        EXPECT_EQ(b.ReadBits(c.bits, true), c.expected) << c.value << "/" << c.bits;
    }
}

TEST(Buffer, ReadsPastTheEndGiveZerosWithoutMoving)
{
    Buffer b;
    b.WriteBits(0xF, 4);
    b.WriteByte(0xFF);                // 12 bits in two bytes
    EXPECT_EQ(b.ReadBits(12), 0xFFF); // 4 bits before the end of the last byte
    EXPECT_EQ(b.ReadByte(), 0);
    EXPECT_EQ(b.GetReadPosition(), 12);
    EXPECT_EQ(b.ReadBits(16), 0); // the unwritten bits read 0; stops at the end of the bytes
    EXPECT_EQ(b.GetReadPosition(), 16);
    EXPECT_EQ(b.ReadInt32(), 0);
    // Filled with nonzero values so that the check shows ReadBytes clearing the target, not
    // leaving it alone.
    std::uint8_t target[3] = {9, 9, 9};
    b.ReadBytes(target, 3);
    EXPECT_EQ(target[0] | target[1] | target[2], 0);
    EXPECT_EQ(b.ReadString16(), "");
}

TEST(Buffer, IntsBytesAndBools)
{
    Buffer b;
    b.WriteBits(1, 1); // unaligned from here on
    b.WriteInt32(-123456789);
    b.WriteBool(true);
    const std::uint8_t bytes[] = {1, 2, 250};
    b.WriteBytes(bytes, 3);
    // Skips the leading bit; without this each later read would be one bit out of step.
    b.ReadBits(1);
    EXPECT_EQ(b.ReadInt32(), -123456789);
    EXPECT_TRUE(b.ReadBool());
    std::uint8_t back[3];
    b.ReadBytes(back, 3);
    EXPECT_EQ(back[2], 250);
    EXPECT_TRUE(b.ReadFinished());

    Buffer aligned;
    aligned.WriteInt32(0x01020304);
    // The lowest byte is stored first.
    EXPECT_EQ(aligned.GetData()[0], 4);
    EXPECT_EQ(aligned.GetData()[3], 1);
}

TEST(Buffer, Strings16RoundTripAtEveryLength)
{
    for (std::size_t length : {std::size_t{0}, std::size_t{5}, std::size_t{0x7FFF}, std::size_t{0x8000}, std::size_t{0xFFFF},
                               std::size_t{70000}}) {
        Buffer b;
        const std::string text(length, 'q');
        b.WriteBits(1, 3);
        b.WriteString16(text);
        b.WriteInt32(77); // the stream stays in step after the text
        b.ReadBits(3);
        EXPECT_EQ(b.ReadString16(), text) << length;
        EXPECT_EQ(b.ReadInt32(), 77) << length;
    }
    Buffer shortForm;
    shortForm.WriteString16("ab");
    EXPECT_EQ(shortForm.GetByteLength(), 4u); // two length bytes, two text bytes
}

TEST(Buffer, DamagedStringLengthIsBoundedByTheBytes)
{
    Buffer b;
    // The first six bytes are consumed as the length, which claims far more text than the two
    // bytes left.
    const std::uint8_t bytes[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'};
    b.SetData(bytes, sizeof bytes);
    EXPECT_EQ(b.ReadString16(), "ab");
    EXPECT_TRUE(b.ReadFinished());
}

TEST(Buffer, ClearSetDataAndRewind)
{
    Buffer b;
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_TRUE(b.ReadFinished());
    const std::uint8_t bytes[] = {0x12, 0x34};
    b.SetData(bytes, 2);
    EXPECT_EQ(b.GetBitSize(), 16);
    EXPECT_EQ(b.ReadByte(), 0x12);
    b.RewindRead();
    EXPECT_EQ(b.ReadByte(), 0x12);
    b.Clear();
    EXPECT_EQ(b.GetByteLength(), 0u);
    EXPECT_EQ(b.GetReadPosition(), 0);
    EXPECT_EQ(b.GetWritePosition(), 0);
}

} // namespace

} // namespace buffer_test
