// The first picture of a GIF87a or GIF89a file.

#include <array>
#include <cstring>
#include <vector>

#include "framework/graphics/image/ImageDecoders.h"
#include "framework/graphics/image/ImageReader.h"

namespace ImageLib {
namespace {

constexpr int kMaxCodes = 4096;
// One more than the number of codes: a string is unwound to at most kMaxCodes entries, then its
// root is pushed on top.
constexpr int kStackSize = kMaxCodes + 1;

// One data sub-block: a count byte, then that many bytes. Returns the count
// (0 ends the list) or -1 when the file ends inside the block.
int ReadGifSubBlock(ImageReader& reader, std::uint8_t* buffer)
{
    // The count is a single byte, so the buffer must have room for 255 bytes.
    const int count = reader.ReadByte();
    if (count < 0)
        return -1;
    if (!reader.ReadExact(buffer, static_cast<std::size_t>(count)))
        return -1;
    return count;
}

bool ReadColorTable(ImageReader& reader, int count, std::vector<std::uint32_t>& table)
{
    // Sized for the largest table; callers pass 1 << 1 to 1 << 8, so count is 2 to 256.
    std::array<std::uint8_t, 256 * 3> bytes;
    if (!reader.ReadExact(bytes.data(), static_cast<std::size_t>(count) * 3))
        return false;
    table.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Entries become opaque ARGB: the bytes 10 20 30 (hex) give 0xFF102030.
        table[i] = 0xFF000000u | std::uint32_t{bytes[i * 3]} << 16 | std::uint32_t{bytes[i * 3 + 1]} << 8 | bytes[i * 3 + 2];
    }
    return true;
}

// Places decoded pixels row by row, in interlaced pass order when asked.
class RowWriter {
public:
    RowWriter(Image& image, bool interlaced) : mImage(image), mInterlaced(interlaced) {}

    bool Done() const { return mRow >= mImage.mHeight; }

    void Put(std::uint32_t pixel)
    {
        // Has no bounds check of its own: callers must see Done() return false before each call.
        mImage.Bits()[static_cast<std::size_t>(mRow) * mImage.mWidth + mColumn] = pixel;
        if (++mColumn < mImage.mWidth)
            return;
        mColumn = 0;
        if (!mInterlaced) {
            ++mRow;
            return;
        }
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        // For 10 rows the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9. The loop also
        // skips passes that have no row in a low picture. After the last pass mRow stays at or
        // past the height, which is what Done() tests.
        mRow += kStep[mPass];
        while (mRow >= mImage.mHeight && ++mPass < 4)
            mRow = kStart[mPass];
    }

private:
    Image& mImage;
    bool mInterlaced;
    int mRow = 0;
    int mColumn = 0;
    int mPass = 0;
};

// Bits of the image data, least significant first, across sub-blocks.
class CodeReader {
public:
    explicit CodeReader(ImageReader& reader) : mReader(reader) {}

    // -1 when the data ends.
    int Next(int size, int mask)
    {
        // At most 11 bits are left over when a byte is added for a 12-bit code, so mBits never
        // holds more than 19. For 3-bit codes the byte 0x4C gives 4, then 1, and leaves two bits
        // for the next code.
        while (mBitCount < size) {
            if (mBlockPosition >= mBlockSize) {
                mBlockSize = ReadGifSubBlock(mReader, mBlock.data());
                mBlockPosition = 0;
                // The empty block that closes the list and a cut-off file both end the codes here.
                if (mBlockSize < 1)
                    return -1;
            }
            mBits |= std::uint32_t{mBlock[mBlockPosition++]} << mBitCount;
            mBitCount += 8;
        }
        const int code = static_cast<int>(mBits & static_cast<std::uint32_t>(mask));
        mBits >>= size;
        mBitCount -= size;
        return code;
    }

private:
    ImageReader& mReader;
    std::array<std::uint8_t, 256> mBlock{};
    int mBlockSize = 0;
    int mBlockPosition = 0;
    std::uint32_t mBits = 0;
    int mBitCount = 0;
};

// LZW data into the picture. False when the data uses a colour index beyond
// the table; a stream that merely ends early leaves the rest of the picture
// cleared.
bool DecodePixels(ImageReader& reader, Image& image, const std::vector<std::uint32_t>& colors, int transparentIndex,
                  bool interlaced)
{
    const int minimumCodeSize = reader.ReadByte();
    // The bounds keep root values within a byte and the first code size between 3 and 9 bits.
    if (minimumCodeSize < 2 || minimumCodeSize > 8)
        return false;
    const int clearCode = 1 << minimumCodeSize;
    const int endCode = clearCode + 1;

    std::vector<std::uint16_t> prefix(kMaxCodes, 0);
    std::vector<std::uint8_t> suffix(kMaxCodes, 0);
    std::vector<std::uint8_t> stack(kStackSize);
    for (int i = 0; i < clearCode; ++i)
        suffix[i] = static_cast<std::uint8_t>(i);

    CodeReader codes(reader);
    RowWriter rows(image, interlaced);
    int codeSize = minimumCodeSize + 1;
    int codeMask = (1 << codeSize) - 1;
    // The two codes after the roots are reserved. For a minimum size of 2 the roots are 0 to 3,
    // clear is 4, end is 5 and the first free entry is 6.
    int nextFree = clearCode + 2;
    // -1 means that no string came before. Starting this way equals the state after a clear code,
    // so a stream without a leading clear code decodes too.
    int previous = -1;
    int firstChar = 0;

    // Strings are unwound last pixel first, so popping the stack restores their order. Pixels
    // beyond the end of the picture are dropped, and the table bound is checked before
    // transparency.
    const auto emit = [&](int sp) {
        while (sp > 0 && !rows.Done()) {
            const int index = stack[--sp];
            if (index >= static_cast<int>(colors.size()))
                return false;
            rows.Put(index == transparentIndex ? 0u : colors[index]);
        }
        return true;
    };

    while (!rows.Done()) {
        int code = codes.Next(codeSize, codeMask);
        // A code equal to nextFree is allowed, since it names the entry about to be added;
        // anything higher cannot be resolved and ends the picture.
        if (code < 0 || code > nextFree || code == endCode)
            break;
        if (code == clearCode) {
            codeSize = minimumCodeSize + 1;
            codeMask = (1 << codeSize) - 1;
            nextFree = clearCode + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            // Only a root code can follow a reset.
            if (code >= clearCode)
                break;
            firstChar = suffix[code];
            previous = code;
            stack[0] = static_cast<std::uint8_t>(firstChar);
            if (!emit(1))
                return false;
            continue;
        }
        const int current = code;
        int sp = 0;
        // The entry is not in the table yet, but it must be the previous string followed by that
        // string's own first pixel. With clear 4, the codes 4, 1, 6 give 1 and then 1, 1, and
        // entry 6 becomes prefix 1, suffix 1.
        if (code >= nextFree) {
            stack[sp++] = static_cast<std::uint8_t>(firstChar);
            code = previous;
        }
        // Follows the prefixes down to a root; the bound leaves one slot for the root pushed
        // below.
        while (code >= clearCode && sp < kStackSize - 1) {
            stack[sp++] = suffix[code];
            code = prefix[code];
        }
        firstChar = suffix[code];
        stack[sp++] = static_cast<std::uint8_t>(firstChar);
        // A full table stays as it is until the next clear code.
        if (nextFree < kMaxCodes) {
            // The new entry is the previous string plus the first pixel of the current one, so
            // firstChar has to be found first.
            prefix[nextFree] = static_cast<std::uint16_t>(previous);
            suffix[nextFree] = static_cast<std::uint8_t>(firstChar);
            ++nextFree;
            // Codes grow by a bit once the mask is used up: with mask 7, nextFree reaching 8 makes
            // the size 4 and the mask 7 + 8 = 15. At 4096 the size stays at 12.
            if ((nextFree & codeMask) == 0 && nextFree < kMaxCodes) {
                ++codeSize;
                codeMask += nextFree;
            }
        }
        previous = current;
        if (!emit(sp))
            return false;
    }
    return true;
}

std::unique_ptr<Image> DecodeGif(ImageReader& reader)
{
    std::uint8_t signature[6];
    if (!reader.ReadExact(signature, sizeof signature))
        return nullptr;
    // Only five characters are compared, so any sixth one passes.
    if (std::memcmp(signature, "GIF87", 5) != 0 && std::memcmp(signature, "GIF89", 5) != 0)
        return nullptr;

    std::uint8_t screen[7];
    if (!reader.ReadExact(screen, sizeof screen))
        return nullptr;
    std::vector<std::uint32_t> globalColors;
    if (screen[4] & 0x80) {
        // The low three bits give the table size: 0 means 2 colours, 7 means 256.
        if (!ReadColorTable(reader, 1 << ((screen[4] & 7) + 1), globalColors))
            return nullptr;
    }

    // Pixel indexes are never negative, so -1 leaves every pixel opaque.
    int transparentIndex = -1;
    std::array<std::uint8_t, 256> block{};
    for (;;) {
        const int introducer = reader.ReadByte();
        if (introducer < 0 || introducer == ';')
            return nullptr;
        if (introducer == '!') {
            const int label = reader.ReadByte();
            if (label < 0)
                return nullptr;
            bool first = true;
            int control = -1;
            int index = -1;
            for (;;) {
                const int count = ReadGifSubBlock(reader, block.data());
                if (count < 0)
                    return nullptr;
                if (count == 0)
                    break;
                // A graphic control block holds its flags in byte 0 and the transparent index in
                // byte 3; the bytes 01 00 00 05 make index 5 transparent. The sub-blocks of any
                // extension are read up to the empty one, so that the next introducer is found.
                if (label == 0xF9 && first && count >= 4) {
                    control = block[0];
                    index = block[3];
                }
                first = false;
            }
            if (label == 0xF9 && control >= 0 && (control & 1))
                transparentIndex = index;
            continue;
        }
        if (introducer != ',')
            continue;

        std::uint16_t left = 0, top = 0, width = 0, height = 0;
        // The position is read only to step past it: the result has the size of this picture, not
        // of the screen.
        if (!reader.ReadU16(left) || !reader.ReadU16(top) || !reader.ReadU16(width) || !reader.ReadU16(height))
            return nullptr;
        const int flags = reader.ReadByte();
        if (flags < 0)
            return nullptr;
        // Checked before any memory is reserved for the pixels.
        if (!ImageSizeAllowed(width, height))
            return nullptr;
        std::vector<std::uint32_t> localColors;
        if (flags & 0x80) {
            if (!ReadColorTable(reader, 1 << ((flags & 7) + 1), localColors))
                return nullptr;
        }
        // A local table replaces the global one entirely; with neither, the picture has no colours
        // and decoding fails.
        const std::vector<std::uint32_t>& colors = (flags & 0x80) ? localColors : globalColors;
        if (colors.empty())
            return nullptr;

        auto image = std::make_unique<Image>();
        if (!image->Allocate(width, height))
            return nullptr;
        if (!DecodePixels(reader, *image, colors, transparentIndex, (flags & 0x40) != 0))
            return nullptr;
        return image;
    }
}

} // namespace

std::unique_ptr<Image> DecodeGifFile(const std::string& path)
{
    PakFileReader reader(path);
    if (!reader.IsOpen())
        return nullptr;
    return DecodeGif(reader);
}

std::unique_ptr<Image> DecodeGifMemory(const std::uint8_t* data, std::size_t size)
{
    MemoryReader reader(data, size);
    return DecodeGif(reader);
}

} // namespace ImageLib
