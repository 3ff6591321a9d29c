/*
 * Builds TGA and GIF files as byte vectors and compares what the ImageLib decoders return with
 * pixels worked out by hand. The TGA tests extend a header from TgaHeader with PutPixel. The GIF
 * tests fill a GifLayout, which GifFile turns into a complete file, taking the picture data from
 * LzwData, a small LZW encoder with three ways of managing its code table. TableColor gives the
 * ARGB value that PutColorTable stored for an index, so the two formulas must change together.
 * Expected pixels are 0xAARRGGBB, top row first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/graphics/image/ImageDecoders.h"
#include "support/core_fixture.h"

namespace image_decoder_test {

using Bytes = std::vector<std::uint8_t>;

namespace {

// Writes the low byte first, the order both TGA and GIF use: 300 (0x012C) becomes 2C 01. Values
// above 65535 lose their upper bits.
void PutU16(Bytes& out, int value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8 & 0xFF));
}

// ---- TGA ----

Bytes TgaHeader(int width, int height, int depth = 32, int imageType = 2, int idLength = 0, int colorMapType = 0)
{
    Bytes out{static_cast<std::uint8_t>(idLength), static_cast<std::uint8_t>(colorMapType),
              static_cast<std::uint8_t>(imageType)};
    PutU16(out, 0);
    PutU16(out, 0);
    out.push_back(0);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, width);
    PutU16(out, height);
    out.push_back(static_cast<std::uint8_t>(depth));
    // Descriptor byte: eight alpha bits, and bit 5 left clear, which says that the rows are stored
    // bottom-up.
    out.push_back(8);
    return out;
}

// Stores blue, green, red, alpha: 0x11223344 goes out as 44 33 22 11.
void PutPixel(Bytes& out, std::uint32_t argb)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(argb >> shift));
}

std::vector<std::uint32_t> Pixels(const ImageLib::Image& image)
{
    return {image.Bits(), image.Bits() + static_cast<std::size_t>(image.mWidth) * image.mHeight};
}

TEST(TgaDecoder, FirstStoredRowIsTheBottomRow)
{
    Bytes file = TgaHeader(2, 2);
    for (std::uint32_t pixel : {0x11223344u, 0x55667788u, 0x99AABBCCu, 0x00DDEEFFu})
        PutPixel(file, pixel);
    auto image = ImageLib::DecodeTgaMemory(file.data(), file.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mWidth, 2);
    EXPECT_EQ(image->mHeight, 2);
    EXPECT_EQ(Pixels(*image), (std::vector<std::uint32_t>{0x99AABBCC, 0x00DDEEFF, 0x11223344, 0x55667788}));
}

TEST(TgaDecoder, ImageIdFieldIsSkipped)
{
    // The three ID bytes lie between the header and the pixel; a decoder that ignored the length
    // would take 'a', 'b', 'c' and 0x30 for the pixel.
    Bytes file = TgaHeader(1, 1, 32, 2, 3);
    file.insert(file.end(), {'a', 'b', 'c'});
    PutPixel(file, 0x80102030);
    auto image = ImageLib::DecodeTgaMemory(file.data(), file.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), (std::vector<std::uint32_t>{0x80102030}));
}

TEST(TgaDecoder, TruncatedPixelDataIsZeroFilled)
{
    // 2x2: one full stored row (the bottom) and half a pixel of the next.
    Bytes file = TgaHeader(2, 2);
    PutPixel(file, 0xFF000001);
    PutPixel(file, 0xFF000002);
    file.insert(file.end(), {0xAA, 0xBB});
    auto image = ImageLib::DecodeTgaMemory(file.data(), file.size());
    ASSERT_NE(image, nullptr);
    // The stray 0xAA and 0xBB do not show up: a pixel without its four bytes stays 0, just like
    // the one with none.
    EXPECT_EQ(Pixels(*image), (std::vector<std::uint32_t>{0, 0, 0xFF000001, 0xFF000002}));
}

TEST(TgaDecoder, MalformedFilesGiveNull)
{
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"empty", {}},
        {"short header", Bytes(17, 0)},
        {"24 bits a pixel", TgaHeader(1, 1, 24)},
        {"run-length image type", TgaHeader(1, 1, 32, 10)},
        {"colour-mapped image type", TgaHeader(1, 1, 32, 1)},
        {"colour map present", TgaHeader(1, 1, 32, 2, 0, 1)},
        {"zero width", TgaHeader(0, 4)},
        {"zero height", TgaHeader(4, 0)},
        {"over the size limit", TgaHeader(65535, 65535)},
        {"image ID cut short",
         [] {
             Bytes file = TgaHeader(1, 1, 32, 2, 10);
             file.push_back('x');
             return file;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageLib::DecodeTgaMemory(c.file.data(), c.file.size()), nullptr);
    }
}

// ---- GIF ----

enum class Codes {
    Fixed,        // the table is cleared before the code size would grow
    Growing,      // codes grow to 12 bits; the table is cleared when full
    DeferredClear // codes grow to 12 bits; a full table is kept as it is
};

// LZW-compresses colour indices the way the mode says.
Bytes LzwData(const std::vector<int>& indices, int minimumCodeSize, Codes mode = Codes::Fixed)
{
    // Codes below this one stand for single colour indices, this one empties the table, the next
    // ends the data, and new strings are numbered from clearCode + 2. With a minimum size of 2
    // these are 4, 5 and 6.
    const int clearCode = 1 << minimumCodeSize;
    int codeSize = minimumCodeSize + 1;
    // In Fixed mode a clear code follows this many codes, early enough that the starting width
    // still suffices. For minimum size 2 it is 2: entries 6 and 7 are made, and both fit in 3
    // bits. The other modes get a count too large to be reached.
    const int codesPerTable = mode == Codes::Fixed ? (1 << minimumCodeSize) - 2 : 1 << 30;
    Bytes packed;
    std::uint32_t bits = 0;
    int bitCount = 0;
    // Packs codes from the lowest bit up and sends out whole bytes. codeSize is captured by
    // reference, so a change of width takes effect with the next code. At most 7 bits wait from
    // before and a code has at most 12, so 32 bits are enough.
    const auto emit = [&](int code) {
        bits |= static_cast<std::uint32_t>(code) << bitCount;
        bitCount += codeSize;
        while (bitCount >= 8) {
            packed.push_back(static_cast<std::uint8_t>(bits));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    // Maps the code of a known string plus the next index to the code of the longer string.
    std::map<std::pair<int, int>, int> table;
    int nextFree = clearCode + 2;
    int count = 0;
    // -1 means that no string has been started, which is so only before the first index; a clear
    // keeps the pending one.
    int current = -1;
    emit(clearCode);
    for (int index : indices) {
        if (current < 0) {
            current = index;
            continue;
        }
        if (auto it = table.find({current, index}); it != table.end()) {
            current = it->second;
            continue;
        }
        emit(current);
        if (nextFree < 4096)
            table[{current, index}] = nextFree++;
        current = index;
        // The decoder learns an entry one code later than this encoder, so the width grows one
        // entry late: from 9 to 10 bits when nextFree reaches 513, not 512. Growing earlier would
        // put the two out of step.
        if (mode != Codes::Fixed && nextFree == (1 << codeSize) + 1 && codeSize < 12)
            ++codeSize;
        if (++count == codesPerTable || (mode == Codes::Growing && nextFree == 4096)) {
            // Must go out before codeSize is reset, as the decoder still reads at the old width.
            // The pending index is a single colour, so it stays valid in the emptied table.
            emit(clearCode);
            table.clear();
            nextFree = clearCode + 2;
            codeSize = minimumCodeSize + 1;
            count = 0;
        }
    }
    if (current >= 0)
        emit(current);
    emit(clearCode + 1);
    if (bitCount > 0)
        packed.push_back(static_cast<std::uint8_t>(bits));

    Bytes out{static_cast<std::uint8_t>(minimumCodeSize)};
    // GIF splits the data into blocks of at most 255 bytes, each led by its length, with a zero
    // length at the end: 300 bytes become blocks of 255 and 45, then 0.
    for (std::size_t at = 0; at < packed.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, packed.size() - at);
        out.push_back(static_cast<std::uint8_t>(n));
        out.insert(out.end(), packed.begin() + static_cast<long>(at), packed.begin() + static_cast<long>(at + n));
    }
    out.push_back(0);
    return out;
}

// Describes a GIF with one picture; the defaults leave only the indices to fill in. Their number
// is not checked against width times height, which lets a test give too few.
struct GifLayout {
    int width = 1;
    int height = 1;
    // Use a power of two: the header can express only such sizes, while PutColorTable writes
    // exactly this many entries.
    int globalColors = 4; // 0: no global table
    int localColors = 0;
    bool interlaced = false;
    int transparentIndex = -1;
    int minimumCodeSize = 2;
    Codes codes = Codes::Fixed;
    std::vector<int> indices;
};

// Table entry i is red i, green 2i, blue 3i.
void PutColorTable(Bytes& out, int count)
{
    for (int i = 0; i < count; ++i)
        out.insert(out.end(),
                   {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 2), static_cast<std::uint8_t>(i * 3)});
}

// The opaque ARGB value of entry i, wrapped to 8 bits as PutColorTable's casts do: entry 200 is
// C8, 90, 58, giving 0xFFC89058.
std::uint32_t TableColor(int i)
{
    return 0xFF000000u | static_cast<std::uint32_t>(i) << 16 | static_cast<std::uint32_t>(i * 2 & 0xFF) << 8 |
           static_cast<std::uint32_t>(i * 3 & 0xFF);
}

int TableBits(int count)
{
    // A size field of n stands for 2 << n entries: 4 gives 1, 16 gives 3 and 256 gives 7.
    int bits = 0;
    while ((2 << bits) < count)
        ++bits;
    return bits;
}

Bytes GifFile(const GifLayout& layout)
{
    Bytes out{'G', 'I', 'F', '8', '9', 'a'};
    PutU16(out, layout.width);
    PutU16(out, layout.height);
    out.push_back(layout.globalColors ? static_cast<std::uint8_t>(0x80 | TableBits(layout.globalColors)) : 0);
    out.insert(out.end(), {0, 0});
    PutColorTable(out, layout.globalColors);
    // A comment and an application block come first and are skipped.
    out.insert(out.end(), {'!', 0xFE, 3, 'h', 'i', '!', 0});
    out.insert(out.end(), {'!', 0xFF, 3, 1, 2, 3, 0});
    if (layout.transparentIndex >= 0)
        out.insert(out.end(), {'!', 0xF9, 4, 1, 0, 0, static_cast<std::uint8_t>(layout.transparentIndex), 0});
    out.push_back(',');
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, layout.width);
    PutU16(out, layout.height);
    std::uint8_t flags = layout.interlaced ? 0x40 : 0;
    if (layout.localColors)
        flags |= static_cast<std::uint8_t>(0x80 | TableBits(layout.localColors));
    out.push_back(flags);
    PutColorTable(out, layout.localColors);
    const Bytes data = LzwData(layout.indices, layout.minimumCodeSize, layout.codes);
    out.insert(out.end(), data.begin(), data.end());
    out.push_back(';');
    return out;
}

std::unique_ptr<ImageLib::Image> Decode(const Bytes& file) { return ImageLib::DecodeGifMemory(file.data(), file.size()); }

TEST(GifDecoder, DecodesRunsAndRepeatsThroughTheCodeTable)
{
    GifLayout layout;
    layout.width = 5;
    layout.height = 3;
    // With minimum size 2 the table is cleared after two codes. The leading zeros become code 0
    // and then code 6, which the decoder receives before it has entry 6 itself; it must build the
    // entry from the previous string and that string's first index, here 0, 0.
    layout.indices = {0, 0, 0, 0, 0, 1, 2, 1, 2, 1, 3, 3, 3, 2, 0};
    auto image = Decode(GifFile(layout));
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->mWidth, 5);
    ASSERT_EQ(image->mHeight, 3);
    std::vector<std::uint32_t> expected;
    for (int i : layout.indices)
        expected.push_back(TableColor(i));
    EXPECT_EQ(Pixels(*image), expected);
}

TEST(GifDecoder, DecodesEightBitCodesWithALocalTable)
{
    GifLayout layout;
    layout.width = 40;
    layout.height = 30;
    // Too small for the picture's indices, so the colours can only come out right if the local
    // table replaces it.
    layout.globalColors = 2;
    layout.localColors = 256;
    layout.minimumCodeSize = 8;
    std::uint32_t state = 12345;
    for (int i = 0; i < layout.width * layout.height; ++i) {
        state = state * 1103515245u + 12345u;
        layout.indices.push_back(i % 7 == 0 ? static_cast<int>(state >> 16 & 0xFF) : (i / 9) % 5);
    }
    auto image = Decode(GifFile(layout));
    ASSERT_NE(image, nullptr);
    std::vector<std::uint32_t> expected;
    for (int i : layout.indices)
        expected.push_back(TableColor(i));
    EXPECT_EQ(Pixels(*image), expected);
}

TEST(GifDecoder, CodesGrowToTwelveBitsAndTheTableRefills)
{
    for (Codes codes : {Codes::Growing, Codes::DeferredClear}) {
        SCOPED_TRACE(codes == Codes::Growing ? "cleared when full" : "full table kept");
        GifLayout layout;
        layout.width = 120;
        layout.height = 100;
        layout.globalColors = 256;
        layout.minimumCodeSize = 8;
        layout.codes = codes;
        std::uint32_t state = 99;
        for (int i = 0; i < layout.width * layout.height; ++i) {
            state = state * 1103515245u + 12345u;
            // Sixty-four values, moved up by 30 after each 2000 pixels: 0 to 63 at first, 150 to
            // 213 at the end. The new values bring strings that a full, kept table does not hold.
            layout.indices.push_back(static_cast<int>(state >> 16 & 0x3F) + (i / 2000) * 30);
        }
        auto image = Decode(GifFile(layout));
        ASSERT_NE(image, nullptr);
        std::vector<std::uint32_t> expected;
        for (int i : layout.indices)
            expected.push_back(TableColor(i));
        EXPECT_EQ(Pixels(*image), expected);
    }
}

TEST(GifDecoder, InterlacedRowsFillInPassOrder)
{
    GifLayout layout;
    // The width stays 1, so one index is one row. The passes store rows 0 and 8, then 4, then 2
    // and 6, then the odd rows.
    layout.height = 10;
    layout.globalColors = 16;
    layout.minimumCodeSize = 4;
    layout.interlaced = true;
    // Each stored row carries its picture row's number as its colour.
    layout.indices = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    auto image = Decode(GifFile(layout));
    ASSERT_NE(image, nullptr);
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(image->Bits()[row], TableColor(row)) << "row " << row;
}

TEST(GifDecoder, TransparentIndexGivesClearPixels)
{
    GifLayout layout;
    layout.width = 3;
    layout.transparentIndex = 2;
    layout.indices = {1, 2, 3};
    auto image = Decode(GifFile(layout));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixels(*image), (std::vector<std::uint32_t>{TableColor(1), 0, TableColor(3)}));
}

TEST(GifDecoder, DataEndingEarlyLeavesTheRestCleared)
{
    GifLayout layout;
    layout.width = 4;
    layout.height = 2;
    // Four indices for eight pixels, followed by a proper end code: the second row gets no data,
    // but the picture is still returned.
    layout.indices = {1, 1, 1, 1};
    auto image = Decode(GifFile(layout));
    ASSERT_NE(image, nullptr);
    const std::uint32_t c = TableColor(1);
    EXPECT_EQ(Pixels(*image), (std::vector<std::uint32_t>{c, c, c, c, 0, 0, 0, 0}));
}

TEST(GifDecoder, MalformedFilesGiveNull)
{
    const auto with = [](auto change) {
        GifLayout layout;
        layout.width = 2;
        layout.indices = {1, 2};
        change(layout);
        return GifFile(layout);
    };
    const Bytes good = with([](GifLayout&) {});
    // Proves that the unchanged layout decodes, so a null from a changed one comes from the change
    // and not from the base file.
    ASSERT_NE(Decode(good), nullptr);

    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"empty", {}},
        {"not a GIF signature",
         [&] {
             Bytes file = good;
             file[4] = '8';
             return file;
         }()},
        {"trailer before the picture", {'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0, 0, 0, ';'}},
        {"end of file before the picture", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, '!', 0xFE, 5, 'a'}},
        {"global table cut short", Bytes(good.begin(), good.begin() + 16)},
        {"zero width", with([](GifLayout& s) { s.width = 0; })},
        {"zero height", with([](GifLayout& s) { s.height = 0; })},
        {"over the size limit", with([](GifLayout& s) {
             s.width = 65535;
             s.height = 65535;
         })},
        {"no colour table", with([](GifLayout& s) { s.globalColors = 0; })},
        {"colour index beyond the table", with([](GifLayout& s) {
             // Index 3 fits the two-bit minimum code size, but the table has only entries 0 and 1.
             s.globalColors = 2;
             s.indices = {1, 3};
         })},
        {"minimum code size 1", with([](GifLayout& s) {
             s.minimumCodeSize = 1;
             s.indices = {1, 0};
         })},
        {"minimum code size 9", with([](GifLayout& s) { s.minimumCodeSize = 9; })},
        {"minimum code size 0", with([](GifLayout& s) {
             s.minimumCodeSize = 0;
             s.indices = {0, 0};
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.file), nullptr);
    }
}

// ---- table and file access ----

TEST(ImageDecoders, TableFindsDecodersByExtension)
{
    ASSERT_NE(ImageLib::FindImageDecoder(".tga"), nullptr);
    EXPECT_EQ(ImageLib::FindImageDecoder(".TGA"), ImageLib::FindImageDecoder("tga"));
    EXPECT_EQ(ImageLib::FindImageDecoder("Gif")->mDecodeFile, &ImageLib::DecodeGifFile);
    EXPECT_EQ(ImageLib::FindImageDecoder(".WEP")->mDecodeFile, &ImageLib::DecodeWebpFile);
    EXPECT_EQ(ImageLib::FindImageDecoder(".jpeg"), nullptr);
    EXPECT_EQ(ImageLib::FindImageDecoder(".bmp"), nullptr);
    EXPECT_EQ(ImageLib::FindImageDecoder(""), nullptr);

    // The order a name without extension tries them in.
    std::vector<std::string> order;
    for (const ImageLib::ImageDecoder& decoder : ImageLib::ImageDecoders())
        order.emplace_back(decoder.mExtension);
    EXPECT_EQ(order, (std::vector<std::string>{".tga", ".jpg", ".gif", ".png", ".webp", ".wep", ".j2k", ".jp2"}));
}

TEST(ImageDecoders, FilesAreReadFromTheDisk)
{
    core_test::TempFolder folder("image-decoder-");
    Bytes tga = TgaHeader(1, 1);
    PutPixel(tga, 0x7F010203);
    GifLayout layout;
    layout.indices = {3};
    const Bytes gif = GifFile(layout);
    // The cast gives both pairs the same type. &tga alone is a pointer to non-const Bytes, and a
    // braced list of two different pair types could not be looped over.
    for (auto [name, bytes] : {std::pair{"a.tga", static_cast<const Bytes*>(&tga)}, std::pair{"b.gif", &gif}}) {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    }
    auto fromTga = ImageLib::DecodeTgaFile(folder / "a.tga");
    ASSERT_NE(fromTga, nullptr);
    EXPECT_EQ(fromTga->Bits()[0], 0x7F010203u);
    auto fromGif = ImageLib::FindImageDecoder(".gif")->mDecodeFile(folder / "b.gif");
    ASSERT_NE(fromGif, nullptr);
    EXPECT_EQ(fromGif->Bits()[0], TableColor(3));
    EXPECT_EQ(ImageLib::DecodeTgaFile(folder / "missing.tga"), nullptr);
    EXPECT_EQ(ImageLib::DecodeGifFile(folder / "a.tga"), nullptr);
}

} // namespace

} // namespace image_decoder_test
