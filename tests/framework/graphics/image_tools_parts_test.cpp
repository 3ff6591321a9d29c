// What the graphics layer gives the application's developer tools: the facts
// of a memory image, its pixels read from a copy, fresh memory images, and
// the PNG and JPEG writers.

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "framework/core/app/AppParts.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TextureRecord.h"
#include "framework/graphics/image/ImageWriter.h"
#include "platform/d3d9/present.h"
#include "raster/Image.h"

namespace image_tools_parts_test {

namespace {

// Stub texture record with fixed answers. The memory size 4096 and the format 2 are the numbers
// the description test expects back. OpenPieceSurface hands out no surface, so the record serves
// for reading facts and not for drawing.
class TextureOf : public Kiln::TextureRecord {
public:
    int GetTextureMemory() const override { return 4096; }
    int GetTextureFormat() const override { return 2; }
    int GetPieceWidth() const override { return 64; }
    int GetPieceHeight() const override { return 64; }
    std::unique_ptr<talvo::g::Image> OpenPieceSurface(int, int) override { return nullptr; }
};

// The application parts are global state, so the fixture copies them before it installs the
// graphics parts and puts the copy back afterwards. A copy taken after the install would leave the
// graphics parts in place for later tests.
class ImageToolsParts : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Kiln::GetAppParts();
        Kiln::InstallGraphicsParts();
        // The process id keeps two runs at the same time from sharing one folder, which the first
        // to finish would delete under the other.
        folder = std::filesystem::temp_directory_path() / ("image_tools_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        Kiln::GetAppParts() = saved;
        std::filesystem::remove_all(folder);
    }
    std::string Path(const char* name) const { return (folder / name).string(); }

    Kiln::AppParts saved;
    std::filesystem::path folder;
};

// Decodes a JPEG file into 0x00RRGGBB pixels.
bool ReadJpeg(const std::string& path, int& width, int& height, std::vector<std::uint32_t>& pixels)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // The error manager has to be set before jpeg_create_decompress, which already reports through
    // it. The standard one ends the process on a fatal decoding error, so a false result means
    // that the file could not be opened.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Has to follow jpeg_read_header, which fills in the default output format, and precede
    // jpeg_start_decompress, which acts on it. The row buffer of three bytes per pixel relies on
    // this choice.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    pixels.clear();
    // jpeg_read_scanlines advances output_scanline, which ends the loop. jpeg_finish_decompress
    // may be called only once all the rows have been read.
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        // The bytes C0 80 40 become 0x00C08040; the top byte stays 0 because the file holds no
        // alpha.
        for (int x = 0; x < width; ++x)
            pixels.push_back(std::uint32_t(row[x * 3]) << 16 | std::uint32_t(row[x * 3 + 1]) << 8 | row[x * 3 + 2]);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return true;
}

} // namespace

TEST_F(ImageToolsParts, AMemoryImageIsDescribedByItsFields)
{
    Kiln::MemoryImage image(nullptr);
    image.Create(4, 3);
    image.GetBits();
    image.SetFilePath("art/door.png");
    // The flags are transparent, then translucent: the facts below must show forced and hasTrans
    // set but hasAlpha clear.
    image.ForceAlphaFlags(true, false);
    image.SetDiscardable(true);
    TextureOf texture;
    image.SetTextureData(&texture);

    const Kiln::MemoryImageFacts f = Kiln::GetAppParts().describeMemoryImage(&image);
    EXPECT_EQ(f.image, static_cast<Kiln::Image*>(&image));
    EXPECT_EQ(f.width, 4);
    EXPECT_EQ(f.height, 3);
    EXPECT_TRUE(f.hasBits);
    EXPECT_FALSE(f.hasPackedBits);
    EXPECT_TRUE(f.hasTextureData);
    EXPECT_EQ(f.textureMemory, 4096);
    EXPECT_EQ(f.textureFormat, 2);
    EXPECT_TRUE(f.isVolatile);
    EXPECT_TRUE(f.forced);
    EXPECT_TRUE(f.hasTrans);
    EXPECT_FALSE(f.hasAlpha);
    EXPECT_EQ(f.path, "art/door.png");
    // The record was declared after the image and so is destroyed first. Detaching it here keeps
    // the image from holding a pointer to a dead object.
    image.SetTextureData(nullptr);
}

TEST_F(ImageToolsParts, PixelsAreReadFromACopySoPackedPixelsStayPacked)
{
    Kiln::MemoryImage image(nullptr);
    image.Create(64, 64);
    std::fill_n(image.GetBits(), 64 * 64, 0xFF00AA00u);
    // One odd pixel among 4096 equal ones shows that the copy keeps positions as well as colours.
    image.GetBits()[5] = 0x80123456u;
    image.MarkBitsChanged();
    image.PurgeBits();
    ASSERT_TRUE(image.HasPackedBits());

    std::vector<std::uint32_t> pixels;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(Kiln::GetAppParts().copyImagePixels(&image, pixels, width, height));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
    ASSERT_EQ(pixels.size(), 4096u);
    EXPECT_EQ(pixels[5], 0x80123456u);
    EXPECT_EQ(pixels[6], 0xFF00AA00u);
    EXPECT_TRUE(image.HasPackedBits());
    EXPECT_FALSE(image.HasBits());

    Kiln::Image plain;
    EXPECT_FALSE(Kiln::GetAppParts().copyImagePixels(&plain, pixels, width, height)) << "not a memory image";
}

TEST_F(ImageToolsParts, AFreshMemoryImageHasItsSizeAndNoColour)
{
    const std::shared_ptr<Kiln::Image> image = Kiln::GetAppParts().makeMemoryImage(5, 7);
    auto* memory = dynamic_cast<Kiln::MemoryImage*>(image.get());
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(memory->GetWidth(), 5);
    EXPECT_EQ(memory->GetHeight(), 7);
    EXPECT_EQ(std::count(memory->GetBits(), memory->GetBits() + 35, 0u), 35);
}

TEST_F(ImageToolsParts, PngFilesKeepEveryPixelWithItsAlpha)
{
    // Partly transparent colours must come back bit for bit. Scaling the colour by alpha on the
    // way would lose 0x7F010203, whose red 1 x 127 / 255 becomes 0.
    const std::vector<std::uint32_t> argb = {0xFF112233, 0x80445566, 0x00000000, 0xFFFFFFFF, 0x7F010203, 0xFF0000FF};
    ASSERT_TRUE(Kiln::GetAppParts().writePng(Path("a.png"), argb.data(), 3, 2));
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> read;
    std::string error;
    ASSERT_TRUE(platform::d3d9::load_png(Path("a.png"), width, height, read, &error)) << error;
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 2u);
    EXPECT_EQ(read, argb);
}

TEST_F(ImageToolsParts, JpegFilesKeepTheColoursAndDropAlpha)
{
    // The alpha 0x20 must be ignored, not blended in: red scaled by it would be 192 x 32 / 255 =
    // 24 instead of 0xC0.
    std::vector<std::uint32_t> argb(16 * 8, 0x20C08040u);
    ASSERT_TRUE(Kiln::GetAppParts().writeJpeg(Path("a.jpg"), argb.data(), 16, 8, 90));
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> read;
    ASSERT_TRUE(ReadJpeg(Path("a.jpg"), width, height, read));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    for (std::uint32_t p : read) {
        // JPEG is lossy, so even a single flat colour is compared with a tolerance.
        EXPECT_NEAR(int(p >> 16 & 0xFF), 0xC0, 3);
        EXPECT_NEAR(int(p >> 8 & 0xFF), 0x80, 3);
        EXPECT_NEAR(int(p & 0xFF), 0x40, 3);
    }
}

TEST_F(ImageToolsParts, WritersRefuseWhatTheyCannotWrite)
{
    const std::uint32_t pixel = 0xFF000000;
    const Kiln::AppParts& parts = Kiln::GetAppParts();
    EXPECT_FALSE(parts.writePng(Path("missing/a.png"), &pixel, 1, 1)) << "a folder that does not exist";
    EXPECT_FALSE(parts.writeJpeg(Path("missing/a.jpg"), &pixel, 1, 1, 80));
    // A zero width is refused before anything reaches the disk; the check on b.png below depends
    // on that.
    EXPECT_FALSE(parts.writePng(Path("b.png"), &pixel, 0, 1));
    EXPECT_FALSE(parts.writeJpeg(Path("b.jpg"), nullptr, 1, 1, 80));
    EXPECT_FALSE(std::filesystem::exists(Path("b.png")));

    ImageLib::Image empty;
    EXPECT_FALSE(ImageLib::WritePngFile(Path("c.png"), empty));
    EXPECT_FALSE(ImageLib::WriteJpegFile(Path("c.jpg"), empty, 50));
}

} // namespace image_tools_parts_test
