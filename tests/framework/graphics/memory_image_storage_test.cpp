/*
 * Checks how MemoryImage stores one picture in several forms: 32-bit pixels, a packed copy, a
 * colour table with indices, and the alpha runs and converted buffers derived from them. Most
 * tests build a small image, force one form through PurgeBits, BuildPalette or a getter, then ask
 * which forms exist and whether the pixels read back unchanged. A change to the image drops the
 * forms it makes stale and raises the change count, so many checks compare that count before and
 * after a call. Links read from another image's pixels, and FakeTextureRecord stands in for
 * texture-held ones. GetBits can itself create the pixel buffer, so HasBits has to be checked
 * before anything reads the pixels.
 */
#include <gtest/gtest.h>

#include <new>
#include <thread>
#include <vector>

#include "framework/graphics/TextureRecord.h"
#include "raster/Image.h"
#include "support/GraphicsTestUtil.h"

namespace memory_image_storage_test {

using graphics_test::MakeFilled;
using graphics_test::MakeImage;
using graphics_test::Noise;
using graphics_test::Pixels;
using Kiln::Color;
using Kiln::IntRect;
using Kiln::MemoryImage;

namespace {

// A texture record with square pieces, each served from one raster image.
class FakeTextureRecord : public Kiln::TextureRecord {
public:
    int GetTextureMemory() const override { return memory; }
    int GetTextureFormat() const override { return 1; }
    int GetPieceWidth() const override { return piece; }
    int GetPieceHeight() const override { return piece; }
    std::unique_ptr<talvo::g::Image> OpenPieceSurface(int x, int y) override
    {
        // Keeps the coordinates of each request so that a test can check what the image asked for.
        requested.emplace_back(x, y);
        auto surface = std::make_unique<talvo::g::ImageRow>();
        // The surface is a single 16-bit red, so a colour read through it tells which source was
        // used, but not which position inside the piece was read.
        surface->reset(piece, piece, talvo::g::PelFmt(talvo::g::fmt_rgb565));
        surface->fill(0xF800); // red
        return surface;
    }

    // GetMemorySize is expected to add this figure to the image's own bytes.
    int memory = 4096;
    int piece = 4;
    std::vector<std::pair<int, int>> requested;
};

// The sequence depends on the seed alone, so a test can call this again with the same arguments to
// get the expected pixels instead of keeping a copy.
std::vector<std::uint32_t> NoisePixels(int count, std::uint32_t seed)
{
    Noise noise(seed);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(count));
    for (auto& p : pixels)
        p = noise.Next();
    return pixels;
}

} // namespace

TEST(MemoryImageStorage, AnalyzeAlphaFindsTransparentAndTranslucentPixels)
{
    struct Case {
        std::vector<std::uint32_t> alphas;
        bool trans, translucent;
    };
    // Alpha 0 sets only the transparent flag, 1 to 254 only the translucent flag, and 255 neither.
    // The last row tests both ends of the translucent range, 1 and 254.
    const Case cases[] = {{{255, 128, 0, 255}, true, true},
                          {{255, 255, 255, 255}, false, false},
                          {{255, 0, 0, 255}, true, false},
                          {{1, 254, 255, 255}, false, true}};
    for (const Case& c : cases) {
        std::vector<std::uint32_t> pixels;
        // The colour bits are the same and nonzero in each pixel, so the flags can only come from
        // the alpha byte.
        for (std::uint32_t a : c.alphas)
            pixels.push_back((a << 24) | 0x123456);
        auto image = MakeImage(2, 2, pixels);
        EXPECT_EQ(image->HasTransparentPixels(), c.trans);
        EXPECT_EQ(image->HasTranslucentPixels(), c.translucent);
        EXPECT_FALSE(image->IsAnalysisPending());
    }
}

TEST(MemoryImageStorage, ForcedAlphaFlagsSurviveChanges)
{
    auto image = MakeFilled(2, 2, 0xFF000000u);
    // From here on the flags are fixed: drawing, clearing and even an explicit AnalyzeAlpha must
    // leave both false.
    image->ForceAlphaFlags(false, false);
    image->FillRectangle(IntRect(0, 0, 1, 1), Color(0, 0, 0, 0), 0);
    image->ClearBits();
    image->AnalyzeAlpha();
    EXPECT_TRUE(image->IsAlphaFixed());
    EXPECT_FALSE(image->HasTransparentPixels());
    EXPECT_FALSE(image->HasTranslucentPixels());
}

TEST(MemoryImageStorage, AnImageWithoutPixelDataAnalysesAsTransparent)
{
    MemoryImage fresh(nullptr);
    fresh.Create(3, 3);
    // Create leaves both flags set as a cautious answer. Analysis narrows this to transparent
    // only, because pixels that do not exist yet count as zero, and it does so without allocating
    // the buffer.
    fresh.AnalyzeAlpha();
    EXPECT_FALSE(fresh.HasBits());
    EXPECT_TRUE(fresh.HasTransparentPixels());
    EXPECT_FALSE(fresh.HasTranslucentPixels());
}

TEST(MemoryImageStorage, CreateSetsBothAlphaFlagsAndGivesZeroedPixelsOfTheNewSize)
{
    MemoryImage image(nullptr);
    const int before = image.GetChangeCount();
    image.Create(3, 2);
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_TRUE(image.HasTransparentPixels());
    EXPECT_TRUE(image.HasTranslucentPixels());
    EXPECT_FALSE(image.GetPurgeAfterUpload());
    EXPECT_EQ(image.GetChangeCount(), before + 1);
    EXPECT_EQ(Pixels(image), std::vector<std::uint32_t>(6, 0u));
    // The buffer holds one element more than width times height. For 3 x 2 the pixels are 0 to 5
    // and element 6 carries the end marker, so an allocation of exactly six elements would be too
    // short.
    EXPECT_EQ(image.GetBits()[6], MemoryImage::kEndMarker);
}

TEST(MemoryImageStorage, CreateDropsPackedBitsAndPaletteOfTheOldSize)
{
    // Packed pixels of a 64 x 64 image must never be unpacked into the
    // buffer of the new size.
    auto packed = MakeFilled(64, 64, 0xFF00FF00u);
    // Leaves the packed copy as the sole holder of the picture, which is the state in which a
    // later GetBits would have to unpack.
    packed->PurgeBits();
    ASSERT_TRUE(packed->HasPackedBits());
    ASSERT_FALSE(packed->HasBits());
    packed->Create(2, 2);
    EXPECT_FALSE(packed->HasPackedBits());
    EXPECT_EQ(Pixels(*packed), std::vector<std::uint32_t>(4, 0u));

    auto palettised = MakeFilled(32, 32, 0xFF0000FFu);
    ASSERT_TRUE(palettised->BuildPalette());
    // Called only for its side effect: the runs must exist before Create for the check that they
    // are gone to mean anything.
    palettised->GetAlphaRuns();
    palettised->Create(3, 1);
    EXPECT_EQ(palettised->GetColorTable(), nullptr);
    EXPECT_EQ(palettised->GetColorIndices(), nullptr);
    EXPECT_FALSE(palettised->IsPalettised());
    EXPECT_FALSE(palettised->HasAlphaRuns());
    EXPECT_EQ(Pixels(*palettised), std::vector<std::uint32_t>(3, 0u));
}

TEST(MemoryImageStorage, NewBuffersAreZeroedEvenWithATextureRecord)
{
    FakeTextureRecord record;
    MemoryImage image(nullptr);
    // An attached record must not make the new buffer skip its zeroing, nor fill it from the red
    // pieces.
    image.SetTextureData(&record);
    image.Create(8, 8);
    EXPECT_EQ(Pixels(image), std::vector<std::uint32_t>(64, 0u));
    image.SetTextureData(nullptr);
}

TEST(MemoryImageStorage, PurgeThenGetBitsRestoresThePixelsAndPacksOnlyOnce)
{
    std::vector<std::uint32_t> pixels(100 * 50);
    // Five colours in runs of seven give the packer something to shorten. Pixel 14, for example,
    // is in run 2 and becomes 0xFF020406.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<std::uint32_t>((i / 7) % 5) * 0x010203u;
    auto image = MakeImage(100, 50, pixels);

    image->PurgeBits();
    EXPECT_FALSE(image->HasBits());
    ASSERT_TRUE(image->HasPackedBits());
    const unsigned packedSize = image->GetPackedSize();
    EXPECT_GT(packedSize, 0u);
    EXPECT_LT(packedSize, 100u * 50u * 4u);
    // With the raw buffer gone, the size is a fixed 172 bytes plus the packed bytes; the 20000
    // bytes of pixels no longer count.
    EXPECT_EQ(image->GetMemorySize(), 172 + static_cast<int>(packedSize));

    EXPECT_EQ(Pixels(*image), pixels);
    EXPECT_EQ(image->GetBits()[100 * 50], MemoryImage::kEndMarker);
    // The packed copy stays beside the pixels until they change.
    EXPECT_TRUE(image->HasPackedBits());
    image->PurgeBits();
    EXPECT_FALSE(image->HasBits());
    // An equal size is what shows here that the kept copy was used again.
    EXPECT_EQ(image->GetPackedSize(), packedSize);

    // A change discards the packed copy; the next purge packs again.
    image->FillRectangle(IntRect(0, 0, 100, 50), Color(9, 9, 9), 0);
    EXPECT_FALSE(image->HasPackedBits());
    image->PurgeBits();
    ASSERT_TRUE(image->HasPackedBits());
    // One flat colour packs to another size than the striped picture, so a stale copy would be
    // noticed here.
    EXPECT_NE(image->GetPackedSize(), packedSize);
    EXPECT_EQ(Pixels(*image), std::vector<std::uint32_t>(100 * 50, 0xFF090909u));
}

TEST(MemoryImageStorage, MarkBitsChangedKeepsPackedBitsThatAreTheOnlyCopy)
{
    auto image = MakeFilled(16, 16, 0xFFABCDEFu);
    image->PurgeBits();
    // Marking a change normally discards the packed copy. Here no pixel buffer exists, so
    // discarding it would lose the picture.
    image->MarkBitsChanged();
    ASSERT_TRUE(image->HasPackedBits());
    EXPECT_EQ(Pixels(*image), std::vector<std::uint32_t>(256, 0xFFABCDEFu));
}

TEST(MemoryImageStorage, NoiseThatDoesNotPackStaysInMemory)
{
    auto image = MakeImage(64, 64, NoisePixels(64 * 64, 7));
    // Packing random pixels gains nothing, so the purge must keep the raw buffer, leave no packed
    // copy behind and report a packed size of 0.
    image->PurgeBits();
    EXPECT_TRUE(image->HasBits());
    EXPECT_FALSE(image->HasPackedBits());
    EXPECT_EQ(image->GetPackedSize(), 0u);
    EXPECT_FALSE(image->GetPurgeAfterUpload());
    EXPECT_EQ(Pixels(*image), NoisePixels(64 * 64, 7));
}

TEST(MemoryImageStorage, TwoThreadsUnpackingShareOneBuffer)
{
    // A race shows up only now and then, hence the repeated rounds, each with a freshly packed
    // image so that both threads find no pixel buffer.
    for (int round = 0; round < 20; ++round) {
        auto image = MakeFilled(256, 256, 0xFF102030u);
        image->PurgeBits();
        ASSERT_FALSE(image->HasBits());
        std::uint32_t* first = nullptr;
        std::uint32_t* second = nullptr;
        // Each thread writes its own variable and both are joined before the comparison, so the
        // only state they share is the image. Had each unpacked into a buffer of its own, the
        // pointers would differ.
        std::thread a([&] { first = image->GetBits(); });
        std::thread b([&] { second = image->GetBits(); });
        a.join();
        b.join();
        EXPECT_EQ(first, second);
        // Looks at the last pixel, which would still be missing if a thread had been handed a
        // buffer that was only partly unpacked.
        EXPECT_EQ(first[256 * 256 - 1], 0xFF102030u);
    }
}

TEST(MemoryImageStorage, BuildPaletteListsColoursInOrderOfFirstAppearance)
{
    const std::vector<std::uint32_t> pixels = {0xFF00000Au, 0xFF000001u, 0xFF00000Au, 0x80000005u, 0xFF000001u, 0xFF000003u};
    auto image = MakeImage(3, 2, pixels);
    ASSERT_TRUE(image->BuildPalette());
    EXPECT_TRUE(image->IsPalettised());
    // Building the palette releases the pixel buffer; the table and the indices now hold the
    // picture.
    EXPECT_FALSE(image->HasBits());
    const std::uint32_t* table = image->GetColorTable();
    const std::uint8_t* indices = image->GetColorIndices();
    ASSERT_NE(table, nullptr);
    // A colour gets the next free index when first met: 0A is 0, 01 is 1, the translucent 05 is 2
    // and 03 is 3. Repeats reuse their index, which gives 0, 1, 0, 2, 1, 3.
    EXPECT_EQ(std::vector<std::uint32_t>(table, table + 4),
              (std::vector<std::uint32_t>{0xFF00000Au, 0xFF000001u, 0x80000005u, 0xFF000003u}));
    EXPECT_EQ(std::vector<std::uint8_t>(indices, indices + 6), (std::vector<std::uint8_t>{0, 1, 0, 2, 1, 3}));
    // A second call keeps the palette.
    EXPECT_TRUE(image->BuildPalette());
    // The same pointer means that the table was not built again, so pointers taken earlier stay
    // valid over a repeated call.
    EXPECT_EQ(image->GetColorTable(), table);
}

TEST(MemoryImageStorage, BuildPaletteTakes256ColoursButNot257)
{
    std::vector<std::uint32_t> pixels(256);
    for (std::uint32_t i = 0; i < 256; ++i)
        pixels[i] = 0xFF000000u | (255 - i) * 0x010101u;
    // Exactly 256 different greys, so the last one gets index 255, the highest a byte can hold.
    auto fits = MakeImage(16, 16, pixels);
    ASSERT_TRUE(fits->BuildPalette());
    EXPECT_EQ(fits->GetColorTable()[255], pixels[255]);

    pixels.push_back(0x12345678u);
    // Pads to 17 x 16 = 272 pixels with a colour that is already present, so the count of
    // different colours is exactly 257.
    pixels.resize(257 + 15, 0xFF000000u);
    auto tooMany = MakeImage(17, 16, pixels);
    EXPECT_FALSE(tooMany->BuildPalette());
    EXPECT_FALSE(tooMany->IsPalettised());
    EXPECT_EQ(tooMany->GetColorTable(), nullptr);
    // A failed build must leave the image as it was, with its pixels in memory and no half-filled
    // table.
    EXPECT_TRUE(tooMany->HasBits());
    EXPECT_EQ(Pixels(*tooMany), pixels);
}

TEST(MemoryImageStorage, UnusedColourTableEntriesDoNotChangeTheAlphaFlags)
{
    // Two colours leave 254 table entries unused. If the analysis read those as zero, this fully
    // opaque image would be reported as transparent.
    auto image = MakeImage(3, 1, {0xFF0000FFu, 0xFF00FF00u, 0xFF0000FFu});
    ASSERT_TRUE(image->BuildPalette());
    // A change without a pixel buffer re-analyses over the colour table.
    image->MarkBitsChanged();
    image->AnalyzeAlpha();
    EXPECT_FALSE(image->HasTransparentPixels());
    EXPECT_FALSE(image->HasTranslucentPixels());
}

TEST(MemoryImageStorage, GetBitsOfAPalettisedImageExpandsThePalette)
{
    const std::vector<std::uint32_t> pixels = {0xFF112233u, 0x00000000u, 0x80FFFFFFu, 0xFF112233u};
    auto image = MakeImage(2, 2, pixels);
    ASSERT_TRUE(image->BuildPalette());
    ASSERT_FALSE(image->HasBits());
    EXPECT_EQ(Pixels(*image), pixels);
    // Column 0 of row 1 is pixel 2, 0x80FFFFFF. Color takes red, green, blue and then alpha, while
    // the packed value has alpha on top.
    EXPECT_EQ(image->ReadPixel(0, 1), Color(0xFF, 0xFF, 0xFF, 0x80));
    // Drawing makes the palette stale: it goes, and the next display reset
    // palettises again.
    image->FillRectangle(IntRect(0, 0, 1, 1), Color(1, 2, 3), 0);
    EXPECT_EQ(image->GetColorTable(), nullptr);
    // The flag outlives the table: it records that the image is to be palettised, and Reinitialise
    // acts on it.
    EXPECT_TRUE(image->IsPalettised());
    image->Reinitialise();
    ASSERT_NE(image->GetColorTable(), nullptr);
    EXPECT_EQ(Pixels(*image), (std::vector<std::uint32_t>{0xFF010203u, 0u, 0x80FFFFFFu, 0xFF112233u}));
}

TEST(MemoryImageStorage, AlphaRunsCountToTheEndOfEachRun)
{
    auto row = MakeImage(5, 1, {0, 0x10000000u, 0, 0xFF000000u, 0xFF123456u});
    // Each entry counts the pixels from its own position to the end of the run of equal alpha
    // class, so a drawing loop can start anywhere in a row and still know how far to go.
    const std::uint8_t* runs = row->GetAlphaRuns();
    // classes: transparent, translucent, transparent, opaque, opaque
    EXPECT_EQ(std::vector<std::uint8_t>(runs, runs + 5), (std::vector<std::uint8_t>{1, 1, 1, 2, 1}));

    auto classes = MakeImage(5, 1, {0, 0, 0, 0xFF000000u, 0xFF000000u});
    runs = classes->GetAlphaRuns();
    EXPECT_EQ(std::vector<std::uint8_t>(runs, runs + 5), (std::vector<std::uint8_t>{3, 2, 1, 2, 1}));

    // Four opaque pixels one below the other give four runs of 1, because a run ends with its row.
    auto column = MakeFilled(1, 4, 0xFF000000u);
    runs = column->GetAlphaRuns();
    EXPECT_EQ(std::vector<std::uint8_t>(runs, runs + 4), (std::vector<std::uint8_t>{1, 1, 1, 1}));

    auto wide = MakeFilled(300, 2, 0x80000000u);
    runs = wide->GetAlphaRuns();
    for (int row2 = 0; row2 < 2; ++row2) {
        // Entries are bytes, so longer runs are capped. At i = 45 exactly 300 - 45 = 255 pixels
        // remain; from i = 46 on the true count, 254 and falling, fits.
        for (int i = 0; i < 46; ++i)
            ASSERT_EQ(runs[row2 * 300 + i], 255) << i;
        for (int i = 46; i < 300; ++i)
            ASSERT_EQ(runs[row2 * 300 + i], 300 - i) << i;
    }
    EXPECT_TRUE(wide->HasAlphaRuns());
    wide->MarkBitsChanged();
    EXPECT_FALSE(wide->HasAlphaRuns());
}

TEST(MemoryImageStorage, AlphaRunsOfAPalettisedImageComeFromItsTable)
{
    auto image = MakeImage(4, 1, {0xFF000000u, 0xFF000000u, 0x00000000u, 0x40000000u});
    ASSERT_TRUE(image->BuildPalette());
    const std::uint8_t* runs = image->GetAlphaRuns();
    EXPECT_EQ(std::vector<std::uint8_t>(runs, runs + 4), (std::vector<std::uint8_t>{2, 1, 1, 1}));
    // The classes are found through the indices and the table, so asking for the runs must not
    // bring the pixel buffer back.
    EXPECT_FALSE(image->HasBits());
}

TEST(MemoryImageStorage, ConvertedBitsArePremultipliedIntoTheLayout)
{
    Kiln::PixelFormatDesc rgb565;
    rgb565.redMask = 0xF800;
    rgb565.redBits = 5;
    rgb565.redShift = 11;
    rgb565.greenMask = 0x07E0;
    rgb565.greenBits = 6;
    rgb565.greenShift = 5;
    rgb565.blueMask = 0x001F;
    rgb565.blueBits = 5;
    rgb565.blueShift = 0;

    auto image = MakeImage(3, 1, {0xFFFFFFFFu, 0x80FF8040u, 0x00FFFFFFu});
    const std::uint32_t* converted = image->GetConvertedBits(rgb565);
    // Alpha stays in the top byte and the 16-bit colour sits in the low half: opaque white becomes
    // FF and FFFF.
    EXPECT_EQ(converted[0], 0xFF00FFFFu);
    // alpha 0x80: h = 129; red 255 -> 128 -> 16, green 128 -> 64 -> 16, blue 64 -> 32 -> 4
    EXPECT_EQ(converted[1], 0x80000000u | (16u << 11) | (16u << 5) | 4u);
    // alpha 0: h = 1, every channel 0
    EXPECT_EQ(converted[2], 0u);
    EXPECT_TRUE(image->HasNativeAlpha());

    const std::uint8_t* additive = image->GetAdditiveRuns(rgb565);
    // Additive runs only separate pixels that add something from those that do not. The opaque and
    // the translucent pixel share one run of 2, where alpha runs would split them.
    EXPECT_EQ(std::vector<std::uint8_t>(additive, additive + 3), (std::vector<std::uint8_t>{2, 1, 1}));

    auto palettised = MakeImage(2, 1, {0xFF0000FFu, 0xFF0000FFu});
    ASSERT_TRUE(palettised->BuildPalette());
    const std::uint32_t* table = palettised->GetConvertedBits(Kiln::PixelFormatDesc());
    EXPECT_EQ(table[0], 0xFF0000FFu);
    // For a palettised image the colour table is converted, not the pixels. The unused last entry
    // also carries the opaque colour.
    EXPECT_EQ(table[255], 0xFF0000FFu);
    const std::uint8_t* additive2 = palettised->GetAdditiveRuns(Kiln::PixelFormatDesc());
    EXPECT_EQ(std::vector<std::uint8_t>(additive2, additive2 + 2), (std::vector<std::uint8_t>{2, 1}));
}

TEST(MemoryImageStorage, DropBuffersMakeSurePixelDataExists)
{
    MemoryImage image(nullptr);
    image.Create(2, 2);
    // Nothing has been allocated since Create, so the call has to make the pixel buffer first; the
    // buffers it drops could not be rebuilt otherwise.
    image.DropDerivedBuffers();
    EXPECT_TRUE(image.HasBits());

    auto full = MakeFilled(4, 4, 0x80FFFFFFu);
    full->GetAlphaRuns();
    full->GetConvertedBits(Kiln::PixelFormatDesc());
    full->GetAdditiveRuns(Kiln::PixelFormatDesc());
    full->DropDerivedBuffers();
    // DropDerivedBuffers frees the converted pixels and the additive runs but keeps the alpha
    // runs, which only DropSoftwareBuffers frees.
    EXPECT_FALSE(full->HasNativeAlpha());
    EXPECT_FALSE(full->HasAdditiveRuns());
    EXPECT_TRUE(full->HasAlphaRuns());
    full->DropSoftwareBuffers();
    EXPECT_FALSE(full->HasAlphaRuns());
}

TEST(MemoryImageStorage, MemorySizeCountsPixelsPackedBitsAndTextures)
{
    auto image = MakeFilled(10, 10, 0xFF000000u);
    // 172 bytes for the object plus 10 x 10 pixels of 4 bytes each.
    EXPECT_EQ(image->GetMemorySize(), 572);
    FakeTextureRecord record;
    image->SetTextureData(&record);
    EXPECT_EQ(image->GetMemorySize(), 572 + 4096);
    // Detached before the image goes to the link, because the image would otherwise outlive the
    // record on the stack.
    image->SetTextureData(nullptr);

    MemoryImage link(nullptr);
    link.SetLink(std::shared_ptr<Kiln::Image>(image.release()), IntRect(1, 2, 3, 4));
    // A link counts only its own 172 bytes, so an atlas with many links is not counted more than
    // once. Its size is the rectangle's width and height, not the atlas's.
    EXPECT_EQ(link.GetMemorySize(), 172);
    EXPECT_EQ(link.GetWidth(), 3);
    EXPECT_EQ(link.GetHeight(), 4);
}

TEST(MemoryImageStorage, ReadPixelStaysInsideTheImage)
{
    std::vector<std::uint32_t> pixels(100);
    for (std::uint32_t i = 0; i < 100; ++i)
        pixels[i] = 0xFF000000u | i;
    auto image = MakeImage(10, 10, pixels);
    EXPECT_EQ(image->ReadPixel(3, 2), Color(0, 0, 23, 255));
    // Each axis is clamped by itself: (-5, 1000) becomes (0, 9), pixel 90, and (50, -1) becomes
    // (9, 0), pixel 9.
    EXPECT_EQ(image->ReadPixelClamped(-5, 1000), Color(0, 0, 90, 255));
    EXPECT_EQ(image->ReadPixelClamped(50, -1), Color(0, 0, 9, 255));
    // Outside the image the unclamped read gives transparent black. The extreme integers would
    // catch a range check whose arithmetic overflows.
    for (auto [x, y] : {std::pair{-1, 0}, {10, 0}, {0, 10}, {0, -1}, {INT32_MIN, INT32_MAX}})
        EXPECT_EQ(image->ReadPixel(x, y), Color(0, 0, 0, 0));

    MemoryImage empty(nullptr);
    // Clamping needs at least one pixel to land on, so an image without size gives transparent
    // black.
    EXPECT_EQ(empty.ReadPixelClamped(3, 3), Color(0, 0, 0, 0));
}

TEST(MemoryImageStorage, ReadPixelOfALinkReadsTheAtlas)
{
    std::vector<std::uint32_t> pixels(64);
    for (std::uint32_t i = 0; i < 64; ++i)
        pixels[i] = 0xFF000000u | i;
    std::shared_ptr<Kiln::Image> atlas(MakeImage(8, 8, pixels).release());
    MemoryImage link(nullptr);
    link.SetLink(atlas, IntRect(2, 3, 4, 4));
    // The link starts at (2, 3), so its pixel (1, 1) is atlas pixel (3, 4), number 35.
    EXPECT_EQ(link.ReadPixel(1, 1), Color(0, 0, 4 * 8 + 3, 255));
    // Clamped to the atlas, not to the link.
    EXPECT_EQ(link.ReadPixelClamped(-9, 9), Color(0, 0, 7 * 8, 255));
    // Atlas pixel (6, 3) exists, but the link is only 4 wide, so the plain read refuses it.
    EXPECT_EQ(link.ReadPixel(4, 0), Color(0, 0, 0, 0));
    EXPECT_FALSE(link.HasBits());
}

TEST(MemoryImageStorage, ReadPixelWithATextureRecordReadsThePiece)
{
    FakeTextureRecord record;
    auto image = MakeFilled(10, 10, 0xFF0000FFu);
    image->SetTextureData(&record);
    // Red comes from the record's piece and blue from the image's own pixels, so this shows that
    // an attached record is read first. It is asked with image coordinates, not piece coordinates.
    EXPECT_EQ(image->ReadPixel(5, 6), Color(255, 0, 0, 255));
    ASSERT_EQ(record.requested.size(), 1u);
    EXPECT_EQ(record.requested[0], (std::pair<int, int>{5, 6}));
    image->SetTextureData(nullptr);
    EXPECT_EQ(image->ReadPixel(5, 6), Color(0, 0, 255, 255));
}

TEST(MemoryImageStorage, LocksWriteThroughAndWritingModesMarkTheChange)
{
    auto image = MakeFilled(4, 4, 0xFF000000u);
    for (int mode : {0, 1, 2, 3}) {
        const int before = image->GetChangeCount();
        {
            Kiln::Image::Lock lock(image.get(), IntRect(1, 1, 2, 2), mode);
            ASSERT_NE(lock.mBits, nullptr);
            EXPECT_EQ(lock.mPitch, 16);
            EXPECT_EQ(lock.mRect, IntRect(1, 1, 2, 2));
            lock.mBits[0] = 0x00FFFFFFu;
        }
        // The inner block has released the lock by now. Mode 1 is the one that leaves the count
        // alone; the other three raise it by one.
        EXPECT_EQ(image->GetChangeCount(), before + (mode == 1 ? 0 : 1)) << mode;
    }
    // The lock's pointer starts at the locked rectangle, so element 0 is pixel (1, 1), while the
    // pitch of 16 bytes is that of the whole 4-pixel row.
    EXPECT_EQ(graphics_test::PixelAt(*image, 1, 1), 0x00FFFFFFu);
    // Writing modes analyse right away.
    EXPECT_TRUE(image->HasTransparentPixels());

    Kiln::Image::Lock clipped(image.get(), IntRect(3, 3, 5, 5), 1);
    EXPECT_EQ(clipped.mRect, IntRect(3, 3, 1, 1));
    Kiln::Image::Lock outside(image.get(), IntRect(4, 0, 1, 1), 1);
    // A rectangle entirely outside the image gives a null pointer, so callers have to test mBits
    // before using it.
    EXPECT_EQ(outside.mBits, nullptr);
}

TEST(MemoryImageStorage, SetBitsCopiesResizesAndDropsThePalette)
{
    auto image = MakeFilled(2, 2, 0xFF000001u);
    ASSERT_TRUE(image->BuildPalette());
    const std::vector<std::uint32_t> next = {1, 2, 3, 4, 5, 6};
    const int before = image->GetChangeCount();
    image->SetBits(next.data(), 3, 2, false);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetColorTable(), nullptr);
    EXPECT_EQ(Pixels(*image), next);
    EXPECT_EQ(image->GetBits()[6], MemoryImage::kEndMarker);
    EXPECT_EQ(image->GetChangeCount(), before + 1);
    // SetBits leaves the alpha analysis for later, unlike a writing lock.
    EXPECT_TRUE(image->IsAnalysisPending());

    // Its own buffer: nothing happens.
    image->SetBits(image->GetBits(), 3, 2, true);
    EXPECT_EQ(image->GetChangeCount(), before + 1);

    EXPECT_THROW(image->SetBits(nullptr, 2, 2, false), std::exception);
    // The null pointer is refused before anything changes, so the earlier 3 x 2 picture is still
    // whole.
    EXPECT_EQ(Pixels(*image), next);
}

TEST(MemoryImageStorage, ImpossibleSizesFailLikeAllocationsAndChangeNothing)
{
    auto image = MakeFilled(2, 2, 7u);
    EXPECT_THROW(image->Create(-1, 5), std::bad_alloc);
    EXPECT_THROW(image->Create(100000, 100000), std::bad_alloc);
    const std::uint32_t one = 0;
    // 65536 x 65536 is 2 to the power 32, which wraps to 0 in 32 bits. The source has a single
    // element, so the size must be refused before any copying starts.
    EXPECT_THROW(image->SetBits(&one, 65536, 65536, false), std::bad_alloc);
    EXPECT_EQ(image->GetWidth(), 2);
    EXPECT_EQ(Pixels(*image), std::vector<std::uint32_t>(4, 7u));
}

TEST(MemoryImageStorage, CopiesHaveTheirOwnBuffersAndLeavePackedOriginalsPacked)
{
    std::vector<std::uint32_t> pixels(32 * 32, 0xFF445566u);
    pixels[5] = 0x00000000u;
    auto original = MakeImage(32, 32, pixels);
    original->GetAlphaRuns();
    original->PurgeBits();
    ASSERT_FALSE(original->HasBits());

    MemoryImage copy(*original);
    // Copying reads the packed data without unpacking the original: the copy gets plain pixels,
    // and the original keeps its small form.
    EXPECT_FALSE(original->HasBits());
    EXPECT_TRUE(original->HasPackedBits());
    EXPECT_TRUE(copy.HasBits());
    EXPECT_FALSE(copy.HasPackedBits());
    EXPECT_EQ(copy.GetWidth(), 32);
    EXPECT_EQ(copy.GetChangeCount(), original->GetChangeCount());
    EXPECT_TRUE(copy.HasTransparentPixels());
    EXPECT_TRUE(copy.HasAlphaRuns());
    EXPECT_EQ(Pixels(copy), pixels);
    copy.ClearBits();
    // Clearing the copy must not reach the original, which proves that no buffer is shared.
    EXPECT_EQ(Pixels(*original), pixels);

    auto palettised = MakeImage(2, 1, {0xFF000001u, 0xFF000002u});
    ASSERT_TRUE(palettised->BuildPalette());
    palettised->GetConvertedBits(Kiln::PixelFormatDesc());
    MemoryImage paletteCopy(*palettised);
    ASSERT_NE(paletteCopy.GetColorTable(), nullptr);
    // The table is duplicated rather than shared, and the converted data comes along with it.
    EXPECT_NE(paletteCopy.GetColorTable(), palettised->GetColorTable());
    EXPECT_TRUE(paletteCopy.IsPalettised());
    EXPECT_TRUE(paletteCopy.HasNativeAlpha());
    EXPECT_EQ(Pixels(paletteCopy), (std::vector<std::uint32_t>{0xFF000001u, 0xFF000002u}));
}

TEST(BuildColorTable, IndexesEveryPixel)
{
    const std::uint32_t pixels[] = {5, 3, 5, 9, 3, 1, 9};
    std::uint8_t indices[7];
    std::uint32_t table[256];
    int used = 0;
    // The row has the four colours 5, 3, 9 and 1 in order of appearance, so entry 0 is 5 and entry
    // 3 is 1. Looking each index up in the table must give the pixel back.
    ASSERT_TRUE(Kiln::BuildColorTable(pixels, 7, 1, indices, table, &used));
    EXPECT_EQ(used, 4);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(table[indices[i]], pixels[i]);
    EXPECT_EQ(table[0], 5u);
    EXPECT_EQ(table[3], 1u);
}

} // namespace memory_image_storage_test
