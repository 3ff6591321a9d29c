// Textures of memory images: piece sizes and layouts, formats, the copy with
// its repeated edge, uploads when the pixels change, failures, threads.

#include <thread>

#include "support/framework/d3d_interface/d3di_fixture.h"

namespace d3di_texture_test {

using namespace d3di_test;

namespace {

using Kiln::GetBestTextureDimensions;
using Kiln::PieceSizeForSize;

// Tests inspect the pieces an image was cut into and read texels straight from the device's
// textures. Images made with an alpha of 0x80 get a 32-bit format unless hints say otherwise,
// opaque ones a 16-bit format, and that decides which texel reader fits.
class ImageTextures : public D3diTest {
protected:
    // Starts on a power-of-two device (maximum 2048, ratio 8) or the
    // standard one.
    void StartOn(bool powerOfTwo)
    {
        // The machine has to be configured before Start, which brings up the device on it.
        if (powerOfTwo)
            d3d9::configure(PowerOfTwoMachine());
        Start();
        ASSERT_TRUE(started);
    }

    struct Size {
        int w, h;
        friend bool operator==(const Size&, const Size&) = default;
    };
    // Sizes keep the order of GetPieces, so comparing the lists checks the layout as well as the
    // dimensions.
    static std::vector<Size> PieceSizes(const Kiln::TextureData& data)
    {
        std::vector<Size> sizes;
        for (const auto& p : data.GetPieces())
            sizes.push_back({p.textureWidth, p.textureHeight});
        return sizes;
    }
    // Reads level 0 as 32-bit texels, so it fits A8R8G8B8 only; the 16-bit formats need Texel16,
    // because the width of the type read has to match the texel.
    static std::uint32_t Texel32(d3d9::texture* t, int x, int y)
    {
        return *reinterpret_cast<const std::uint32_t*>(t->level(0)->pixels().at(x, y));
    }
    static std::uint16_t Texel16(d3d9::texture* t, int x, int y)
    {
        return *reinterpret_cast<const std::uint16_t*>(t->level(0)->pixels().at(x, y));
    }
};

// The result is the size of the leading piece, not of the whole: 480 is rounded up to 512, while
// 640 takes 512 and leaves 128 for a second piece. 1089 takes 64, and 17 of those cover 1088. No
// device is involved, so this needs no fixture.
TEST(PieceSizeTable, SplitsSizesWithLittleWaste)
{
    const std::pair<int, int> rows[] = {{0, 1},     {1, 1},     {2, 2},       {100, 128},  {129, 128},
                                        {192, 256}, {400, 128}, {480, 512},   {600, 64},   {640, 512},
                                        {800, 256}, {1089, 64}, {2000, 2048}, {2047, 2048}};
    for (const auto& [size, piece] : rows)
        EXPECT_EQ(PieceSizeForSize(size), piece) << size;
}

TEST_F(ImageTextures, BestDimensionsFollowTheLimits)
{
    StartOn(true);
    struct Case {
        int w, h;
        bool round;
        int flags;
        int ew, eh;
    };
    // Without rounding, 640 goes down to 512 and 480 up to 512; with it, 640 goes up to 1024. In
    // the fourth row 3000 is cut to 2048 and 100 becomes 128, a ratio of 16, so the height is
    // raised to 256 to come back to 8.
    const Case cases[] = {
        {640, 480, false, 0, 512, 512},
        {640, 480, true, 0, 1024, 512},
        {640, 480, false, 1, 1024, 512},  // flag 1 rounds too
        {3000, 100, false, 0, 2048, 256}, // past the maximum, then the ratio 8
        {1, 1, true, 0, 2, 2},            // the minimum
        {300, 700, false, 2, 64, 64},     // flag 2
    };
    for (const Case& c : cases) {
        // The function changes its first two arguments in place, so it works on copies and the row
        // keeps the input for the failure message.
        int w = c.w, h = c.h;
        GetBestTextureDimensions(w, h, c.round, true, c.flags);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
    }
    int w = 300, h = 700;
    // The fourth argument turns the power-of-two rule off, and the size then passes through
    // unchanged even though rounding is requested.
    GetBestTextureDimensions(w, h, true, false, 0);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 700);
}

TEST_F(ImageTextures, AnOpaqueImageOnAPowerOfTwoDeviceIsCutIntoPieces)
{
    StartOn(true);
    auto image = MakeImage(640, 480, 0xFF204060u);
    Record();
    ASSERT_TRUE(d3d->CreateImageTexture(image.get()));
    const Kiln::TextureData& data = *Data(*image);
    EXPECT_EQ(data.GetFormat(), Kiln::kTextureFormatR5G6B5);
    EXPECT_EQ(data.GetColumns(), 2);
    EXPECT_EQ(data.GetRows(), 1);
    EXPECT_EQ(data.GetPieceWidth(), 512);
    EXPECT_EQ(data.GetPieceHeight(), 512);
    // The width splits into 512 + 128 and the height of 480 fits one row of 512. The last column
    // gets a narrower texture of its own instead of a second 512.
    EXPECT_EQ(PieceSizes(data), (std::vector<Size>{{512, 512}, {128, 512}}));
    // The extents are the image size in units of the piece size: 640 / 512 and 480 / 512. A value
    // above 1 means that the image runs over more than one piece.
    EXPECT_FLOAT_EQ(data.GetExtentU(), 1.25f);
    EXPECT_FLOAT_EQ(data.GetExtentV(), 0.9375f);
    // R5G6B5 takes two bytes a texel: (262144 + 65536) x 2 = 655360.
    EXPECT_EQ(data.GetTextureMemory(), (512 * 512 + 128 * 512) * 2);
    EXPECT_EQ(Journal().count("create_texture", {512, 512, 1, 0, d3d9::fmt_r5g6b5, d3d9::pool_managed}), 1u);
    EXPECT_EQ(Journal().count("create_texture", {128, 512, 1, 0, d3d9::fmt_r5g6b5, d3d9::pool_managed}), 1u);
    // The image reports its texture memory.
    EXPECT_GE(image->GetMemorySize(), data.GetTextureMemory());

    // A point of the second piece.
    int w = 200, h = 10;
    float u0, v0, u1, v1;
    // x = 600 lies 88 texels into the second piece, which starts at 512 and is 128 wide. Only 40
    // of the 200 columns asked for are left there, so w is cut to 40 and u runs from 88 / 128 to
    // 1. The height fits and stays 10.
    d3d9::texture* t = data.GetTexture(600, 100, w, h, u0, v0, u1, v1);
    EXPECT_EQ(t, data.GetPieces()[1].texture);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 10);
    EXPECT_FLOAT_EQ(u0, 88.0f / 128.0f);
    EXPECT_FLOAT_EQ(u1, 1.0f);
    EXPECT_FLOAT_EQ(v0, 100.0f / 512.0f);
    EXPECT_FLOAT_EQ(v1, 110.0f / 512.0f);
    w = h = 1;
    // 1024 is two whole pieces to the right, beyond the last column, so there is no texture and
    // the width is cleared.
    EXPECT_EQ(data.GetTexture(1024, 0, w, h, u0, v0, u1, v1), nullptr);
    EXPECT_EQ(w, 0);
}

TEST_F(ImageTextures, TheFormatFollowsAlphaAndTextureFlags)
{
    StartOn(true);
    struct Case {
        std::uint32_t color;
        int flags;
        int format;
    };
    // Opaque pixels can do without an alpha channel and get R5G6B5 unless a flag forbids it. The
    // last row shows that A4R4G4B4 is also open to an opaque image once R5G6B5 is ruled out.
    const Case cases[] = {
        {0xFF204060u, 0, Kiln::kTextureFormatR5G6B5},
        {0xFF204060u, Kiln::kTextureNoR5G6B5, Kiln::kTextureFormatA8R8G8B8},
        {0x80204060u, 0, Kiln::kTextureFormatA8R8G8B8},
        {0x80204060u, Kiln::kTexturePreferA4R4G4B4, Kiln::kTextureFormatA4R4G4B4},
        {0xFF204060u, Kiln::kTexturePreferA4R4G4B4 | Kiln::kTextureNoR5G6B5, Kiln::kTextureFormatA4R4G4B4},
    };
    for (const Case& c : cases) {
        auto image = MakeImage(64, 64, c.color);
        image->SetTextureHints(c.flags);
        ASSERT_TRUE(d3d->CreateImageTexture(image.get()));
        EXPECT_EQ(Data(*image)->GetFormat(), c.format) << std::hex << c.color << " flags " << c.flags;
        EXPECT_EQ(Data(*image)->GetPieces().at(0).texture->fmt(), Kiln::TextureFormatToD3D(c.format));
    }
}

TEST_F(ImageTextures, TheCopyRepeatsTheLastColumnAndRow)
{
    StartOn(true);
    auto image = std::make_unique<Kiln::MemoryImage>();
    std::vector<std::uint32_t> pixels(100 * 100);
    // Every pixel encodes its own position, y in the second byte and x in the lowest, so a texel
    // tells where it was copied from. The pixel at (99, 42) is 0x80002A63, as 42 is 0x2A and 99 is
    // 0x63.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            pixels[static_cast<std::size_t>(y) * 100 + x] = 0x80000000u | static_cast<std::uint32_t>(y << 8 | x);
    image->SetBits(pixels.data(), 100, 100);
    ASSERT_TRUE(d3d->CreateImageTexture(image.get()));
    const Kiln::TextureData& data = *Data(*image);
    ASSERT_EQ(PieceSizes(data), (std::vector<Size>{{128, 128}}));
    ASSERT_EQ(data.GetFormat(), Kiln::kTextureFormatA8R8G8B8);
    // The 100 x 100 image leaves room in the 128 x 128 texture, and the copy fills one extra
    // column and row of it. A linear filter reaching just past the image edge then meets the same
    // colour instead of empty texels.
    d3d9::texture* t = data.GetPieces()[0].texture;
    EXPECT_EQ(Texel32(t, 0, 0), 0x80000000u);
    EXPECT_EQ(Texel32(t, 99, 42), 0x80002A63u);
    EXPECT_EQ(Texel32(t, 100, 42), 0x80002A63u); // column 100 repeats 99
    EXPECT_EQ(Texel32(t, 17, 100), 0x80006311u); // row 100 repeats 99
    EXPECT_EQ(Texel32(t, 100, 100), 0x80006363u);
    EXPECT_EQ(Texel32(t, 101, 42), 0u); // nothing further
    EXPECT_EQ(Texel32(t, 17, 101), 0u);

    // Pixels read back through the texture.
    EXPECT_EQ(image->ReadPixel(99, 42).ToInt(), 0x80002A63u);
}

TEST_F(ImageTextures, SixteenBitFormatsKeepTheTopBitsOfEachChannel)
{
    StartOn(false);
    auto opaque = MakeImage(8, 8, 0xFF8040C0u);
    ASSERT_TRUE(d3d->CreateImageTexture(opaque.get()));
    // The channels keep 5, 6 and 5 bits: 0x80 gives 16, 0x40 gives 16 and 0xC0 gives 24, which
    // pack to 0x8218.
    EXPECT_EQ(Texel16(Data(*opaque)->GetPieces()[0].texture, 3, 3),
              ((0x80u >> 3) << 11) | ((0x40u >> 2) << 5) | (0xC0u >> 3));

    auto translucent = MakeImage(8, 8, 0x9A8040C0u);
    translucent->SetTextureHints(Kiln::kTexturePreferA4R4G4B4);
    ASSERT_TRUE(d3d->CreateImageTexture(translucent.get()));
    // Each channel keeps its upper four bits, alpha first: 9A, 80, 40 and C0 become 9, 8, 4 and C.
    EXPECT_EQ(Texel16(Data(*translucent)->GetPieces()[0].texture, 5, 5), 0x984Cu);
}

TEST_F(ImageTextures, APalettisedImageIsCopiedThroughItsColourTable)
{
    StartOn(false);
    auto image = std::make_unique<Kiln::MemoryImage>();
    const std::uint32_t pixels[] = {0x80112233u, 0x80445566u, 0x80445566u, 0x80112233u};
    image->SetBits(pixels, 2, 2);
    ASSERT_TRUE(image->BuildPalette());
    // The palette has to be built before the buffers are dropped, since it is made from the
    // pixels.
    image->DropAllBuffers();
    ASSERT_TRUE(d3d->CreateImageTexture(image.get()));
    d3d9::texture* t = Data(*image)->GetPieces().at(0).texture;
    EXPECT_EQ(Texel32(t, 0, 0), 0x80112233u);
    EXPECT_EQ(Texel32(t, 1, 0), 0x80445566u);
    EXPECT_EQ(Texel32(t, 0, 1), 0x80445566u);
}

TEST_F(ImageTextures, WithoutThePowerOfTwoRuleOnePieceHasTheImageSize)
{
    StartOn(false);
    auto image = MakeImage(300, 200, 0xFF000000u);
    ASSERT_TRUE(d3d->CreateImageTexture(image.get()));
    EXPECT_EQ(PieceSizes(*Data(*image)), (std::vector<Size>{{300, 200}}));
    EXPECT_FLOAT_EQ(Data(*image)->GetExtentU(), 1.0f);

    // Without the power-of-two rule the device's maximum still applies: 3000 becomes 2048 + 952,
    // and each piece has exactly the size it covers.
    auto wide = MakeImage(3000, 10, 0xFF000000u);
    ASSERT_TRUE(d3d->CreateImageTexture(wide.get()));
    EXPECT_EQ(PieceSizes(*Data(*wide)), (std::vector<Size>{{2048, 10}, {952, 10}}));
}

TEST_F(ImageTextures, Flag2MakesEveryPiece64By64)
{
    StartOn(true);
    auto image = MakeImage(150, 70, 0xFF000000u);
    image->SetTextureHints(Kiln::kTexture64x64Pieces);
    ASSERT_TRUE(d3d->CreateImageTexture(image.get()));
    const Kiln::TextureData& data = *Data(*image);
    // 150 pixels need three pieces of 64 and 70 need two. The flag keeps the last column and row
    // at full size too, where they would otherwise shrink to the remainder.
    EXPECT_EQ(data.GetColumns(), 3);
    EXPECT_EQ(data.GetRows(), 2);
    EXPECT_EQ(PieceSizes(data), std::vector<Size>(6, Size{64, 64}));
}

TEST_F(ImageTextures, ChangedPixelsAreUploadedIntoTheSameTextures)
{
    StartOn(true);
    auto image = MakeImage(640, 480, 0xFF000000u);
    ASSERT_TRUE(d3d->CreateImageTexture(image.get()));
    const std::vector<Size> before = PieceSizes(*Data(*image));
    d3d9::texture* first = Data(*image)->GetPieces()[0].texture;

    // Unchanged: nothing reaches the device.
    Record();
    ASSERT_TRUE(d3d->CreateImageTexture(image.get()));
    EXPECT_EQ(Journal().size(), 0u);

    // One pixel changes: every piece is refilled in place.
    image->GetBits()[5] = 0xFFFFFFFFu;
    // A write through the pointer from GetBits has to be followed by this call. The texture data
    // remembers the change count it was filled at, and a new count is what triggers the upload.
    image->MarkBitsChanged();
    ASSERT_TRUE(d3d->CreateImageTexture(image.get()));
    EXPECT_EQ(Journal().count("create_texture"), 0u);
    // One lock for each of the two pieces, although the changed pixel lies in the first: the
    // upload does not track which part changed.
    EXPECT_EQ(Journal().count("texture.lock_rect"), 2u);
    EXPECT_EQ(Data(*image)->GetPieces()[0].texture, first);
    EXPECT_EQ(Data(*image)->GetChangeCount(), image->GetChangeCount());
    EXPECT_EQ(Texel16(first, 5, 0), 0xFFFFu);

    // A new size rebuilds them.
    Journal().clear();
    std::vector<std::uint32_t> pixels(800 * 600, 0xFF000000u);
    image->SetBits(pixels.data(), 800, 600);
    ASSERT_TRUE(d3d->CreateImageTexture(image.get()));
    EXPECT_EQ(Journal().count("create_texture"), Data(*image)->GetPieces().size());
    EXPECT_NE(PieceSizes(*Data(*image)), before);
    EXPECT_EQ(Data(*image)->GetWidth(), 800);

    // New texture flags rebuild them too.
    Journal().clear();
    // The pixels stay the same here; the flag alone changes the format, so the existing R5G6B5
    // textures cannot be refilled.
    image->SetTextureHints(Kiln::kTextureNoR5G6B5);
    ASSERT_TRUE(d3d->CreateImageTexture(image.get()));
    EXPECT_EQ(Data(*image)->GetFormat(), Kiln::kTextureFormatA8R8G8B8);
    EXPECT_GT(Journal().count("create_texture"), 0u);
}

TEST_F(ImageTextures, AFailedTextureLeavesTheImageUnusableUntilTheNextTry)
{
    StartOn(true);
    auto image = MakeImage(640, 480, 0xFF000000u);
    d3d9::fail_next("create_texture", d3d9::err_out_of_video_memory);
    Record();
    EXPECT_FALSE(d3d->CreateImageTexture(image.get()));
    // The failure is recorded in the data itself: a format of none marks textures that cannot be
    // drawn with and have to be built again.
    EXPECT_EQ(Data(*image)->GetFormat(), Kiln::kTextureFormatNone);

    // The next draw starts from scratch and succeeds.
    Journal().clear();
    EXPECT_TRUE(d3d->CreateImageTexture(image.get()));
    // Both pieces are created anew, none is carried over from the failed attempt.
    EXPECT_EQ(Journal().count("create_texture"), 2u);
    EXPECT_EQ(Data(*image)->GetTextureMemory(), (512 * 512 + 128 * 512) * 2);
}

TEST_F(ImageTextures, AFailedLockIsReported)
{
    StartOn(false);
    auto image = MakeImage(16, 16, 0xFF000000u);
    d3d9::fail_next("texture.lock_rect", d3d9::err_invalid_call);
    // The texture exists and only filling it failed, so the call still succeeds and the error goes
    // to the registry and the log. A 16 x 16 image is one piece, hence one lock and one report.
    EXPECT_TRUE(d3d->CreateImageTexture(image.get()));
    ASSERT_EQ(registryWrites.size(), 1u);
    EXPECT_EQ(registryWrites[0].second, "Lock Texture: D3DERR_INVALIDCALL");
    EXPECT_EQ(LogCount("CheckDXError", "Lock Texture: D3DERR_INVALIDCALL"), 1u);
}

TEST_F(ImageTextures, TexturesAreMadeOnlyOnTheMainThread)
{
    StartOn(false);
    auto image = MakeImage(64, 64, 0xFF000000u);
    Record();
    // Starts as true so that the false below can only come from the call. Joining the thread
    // before the check makes reading the variable well defined.
    bool made = true;
    std::thread([&] { made = d3d->CreateImageTexture(image.get()); }).join();
    EXPECT_FALSE(made);
    EXPECT_EQ(Journal().count("create_texture"), 0u);
    EXPECT_EQ(image->GetTextureData(), nullptr);
    EXPECT_TRUE(d3d->GetImageSet().empty());

    // The next draw on the main thread makes them.
    EXPECT_TRUE(d3d->CreateImageTexture(image.get()));
    EXPECT_EQ(Journal().count("create_texture"), 1u);

    // A loader thread may release an image: its textures go under the lock.
    std::thread([&] { image.reset(); }).join();
    EXPECT_TRUE(d3d->GetImageSet().empty());
}

TEST_F(ImageTextures, AnImageThatPurgesAfterUploadIsPackedOnce)
{
    StartOn(false);
    auto image = MakeImage(64, 64, 0xFF000000u);
    // The flag has to be set before the textures are made, because the upload itself triggers the
    // purge. The raw pixels then go and the packed ones take their place.
    image->SetPurgeAfterUpload(true);
    ASSERT_TRUE(image->HasBits());
    ASSERT_TRUE(d3d->CreateImageTexture(image.get()));
    EXPECT_FALSE(image->HasBits());
    EXPECT_TRUE(image->HasPackedBits());
}

TEST_F(ImageTextures, ARenderTargetIsOneTextureOutsideTheImageSet)
{
    StartOn(false);
    d3d9::texture* target = nullptr;
    // Direct3D 9 allows render targets only in the default pool. The test owns the single
    // reference this call returns.
    ASSERT_EQ(Direct3DDevice().create_texture(200, 100, 1, d3d9::usage_render_target, d3d9::fmt_a8r8g8b8, d3d9::pool_default,
                                              &target, nullptr),
              d3d9::ok);
    {
        FakeTargetImage image(target);
        image.Create(200, 100);
        ASSERT_TRUE(d3d->CreateImageTexture(&image));
        const Kiln::TextureData& data = *Data(image);
        EXPECT_EQ(data.GetFormat(), Kiln::kTextureFormatA8R8G8B8);
        ASSERT_EQ(data.GetPieces().size(), 1u);
        EXPECT_EQ(data.GetPieces()[0].texture, target);
        EXPECT_FLOAT_EQ(data.GetExtentU(), 1.0f);
        // One reference belongs to the test and one to the image's texture data. Leaving the block
        // destroys the image and drops the second, so the release after it must reach 0.
        EXPECT_EQ(target->ref_count(), 2u);
        EXPECT_TRUE(d3d->GetImageSet().empty());
    }
    EXPECT_EQ(target->release(), 0u);
}

TEST_F(ImageTextures, ReleasedTexturesHoldNoPieceForAnyPoint)
{
    StartOn(true);
    auto image = MakeImage(640, 480, 0xFF204060u);
    ASSERT_TRUE(d3d->CreateImageTexture(image.get()));
    Kiln::TextureData& data = *Data(*image);
    data.ReleaseTextures();
    EXPECT_TRUE(data.GetPieces().empty());
    EXPECT_EQ(data.GetTextureMemory(), 0);
    int w = 10, h = 10;
    float u0, v0, u1, v1;
    // The same point found the second piece while the textures existed. With no pieces left the
    // lookup returns null and clears both sizes instead of indexing into the empty list.
    EXPECT_EQ(data.GetTexture(600, 100, w, h, u0, v0, u1, v1), nullptr);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(ImageTextures, ACopyNeverWritesPastTheRowsOfTheTexture)
{
    StartOn(false);
    auto image = MakeImage(8, 8, 0x80112233u);
    // A 16-bit texture handed a 32-bit format: each row stops at its pitch.
    d3d9::texture* t =
        d3d->GetDevice().create_direct3d_texture(std::nothrow, 4, 4, d3d9::fmt_r5g6b5, 1, 0, d3d9::pool_managed);
    ASSERT_NE(t, nullptr);
    // Four 32-bit pixels need 16 bytes, but a row of four 16-bit texels holds 8, so only part of
    // each row fits. The last row still starts at its own offset: its first texel is the low half
    // of 0x80112233.
    Kiln::CopyImageToTexture(t, image.get(), 0, 0, 4, 4, Kiln::kTextureFormatA8R8G8B8);
    EXPECT_EQ(Texel16(t, 0, 3), 0x2233u);
    // This texture was created directly and belongs to no image, so the test has to release it.
    t->release();
}

TEST_F(ImageTextures, AnEmptyImageHasNoUsableTextures)
{
    StartOn(false);
    auto image = std::make_unique<Kiln::MemoryImage>();
    Record();
    // With no pixels the call reports failure before it asks the device for anything.
    EXPECT_FALSE(d3d->CreateImageTexture(image.get()));
    EXPECT_EQ(Journal().count("create_texture"), 0u);
}

} // namespace

} // namespace d3di_texture_test
