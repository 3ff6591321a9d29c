// Picture files: the PNG, JPEG, WebP and JPEG 2000 decoders, the loader's
// choice of decoder and its alpha pictures, the file resolver and the
// writers. Every picture is made by the test.

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/ImageFiles.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/image/ImageDecoders.h"
#include "framework/graphics/image/ImageLoader.h"
#include "framework/graphics/image/ImageWriter.h"
#include "framework/graphics/image/J2kCodec.h"
#include "framework/pak/PakArchiveWriter.h"
#include "support/core_fixture.h"
#include "support/framework/graphics/picture_files.h"

namespace image_file_test {

using pictures::Bytes;

namespace {

using Pixels = std::vector<std::uint32_t>;

// The list must hold width times height pixels, top row first as 0xAARRGGBB: the copy goes by the
// list's length, not by the size of the picture.
std::unique_ptr<ImageLib::Image> Picture(int width, int height, const Pixels& pixels)
{
    auto image = std::make_unique<ImageLib::Image>();
    EXPECT_TRUE(image->Allocate(width, height));
    std::copy(pixels.begin(), pixels.end(), image->Bits());
    return image;
}

Pixels PixelsOf(const ImageLib::Image& image)
{
    return {image.Bits(), image.Bits() + static_cast<std::size_t>(image.mWidth) * image.mHeight};
}

// Every channel within tolerance (lossy formats).
void ExpectNear(std::uint32_t actual, std::uint32_t expected, int tolerance, const std::string& what)
{
    // Compares the four bytes separately, because a difference of 1 in red would look like 65536
    // in the whole number, while a large error in blue would look small.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>(actual >> shift & 0xFF);
        const int e = static_cast<int>(expected >> shift & 0xFF);
        EXPECT_LE(std::abs(a - e), tolerance) << what << std::hex << ": got " << actual << ", want " << expected;
    }
}

Bytes Row(std::initializer_list<int> bytes)
{
    Bytes row;
    for (int b : bytes)
        row.push_back(static_cast<std::uint8_t>(b));
    return row;
}

// A 32-bit TGA (rows stored bottom-up).
Bytes Tga(int width, int height, const Pixels& pixels)
{
    // Uncompressed true-colour type 2 with no ID or colour map. Width, height, depth and
    // descriptor complete the 18 header bytes; descriptor 8 means eight alpha bits and bottom-up
    // rows.
    Bytes out{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int v : {width, height})
        out.insert(out.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
    out.insert(out.end(), {32, 8});
    // Starts at the last row, so the caller lists pixels top row first and gets them back in that
    // order.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
            out.insert(out.end(), {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
                                   static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 24)});
        }
    }
    return out;
}

// Encodes ARGB pixels as a PNG of four bytes a pixel, reordered to red, green, blue, alpha:
// 0x80405060 becomes 40 50 60 80. The layout's remaining fields keep their defaults.
Bytes Png(int width, int height, const Pixels& pixels)
{
    pictures::PngLayout layout;
    layout.width = width;
    layout.height = height;
    for (int y = 0; y < height; ++y) {
        Bytes row;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
            row.insert(row.end(), {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                                   static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)});
        }
        layout.rows.push_back(row);
    }
    return pictures::EncodePng(layout);
}

// A PNG signature and a header chunk only.
Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height)
{
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (std::uint32_t v : {width, height})
        out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                               static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
    out.insert(out.end(), {8, 6, 0, 0, 0});
    // The CRC covers the chunk type and its 13 data bytes, 17 from offset 12, but not the length
    // before them. It has to be right, or the file could be turned down for its CRC before its
    // size mattered.
    const uLong crc = crc32(0, out.data() + 12, 17);
    out.insert(out.end(), {static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
                           static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)});
    return out;
}

// The extension must be one that the decoder table lists, since the entry found is used at once.
std::unique_ptr<ImageLib::Image> DecodeWith(const char* extension, const Bytes& bytes)
{
    return ImageLib::FindImageDecoder(extension)->mDecodeMemory(bytes.data(), bytes.size());
}

// ---- PNG ----

TEST(PngFiles, WriterAndDecoderKeepEveryPixelAndItsAlpha)
{
    core_test::TempFolder folder;
    // The values pair strong colours with low or zero alpha, such as 0x00FFFFFF, so scaling colour
    // by alpha on the way out or back would change them.
    const Pixels pixels{0xFF102030, 0x00FFFFFF, 0x80405060, 0x01020304, 0xFE000000, 0x7F7F7F7F};
    ASSERT_TRUE(ImageLib::WritePngFile(folder / "a.png", *Picture(3, 2, pixels)));
    auto decoded = ImageLib::DecodePngFile(folder / "a.png");
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->mWidth, 3);
    EXPECT_EQ(decoded->mHeight, 2);
    EXPECT_EQ(PixelsOf(*decoded), pixels);
}

TEST(PngFiles, EveryLayoutBecomesEightBitsAPixelChannel)
{
    // 16-bit pictures are scaled to 8 bits and interlaced ones de-interlaced
    // into the 4-bytes-a-pixel rows.
    struct Case {
        const char* name;
        pictures::PngLayout layout;
        Pixels expected;
    };
    std::vector<Case> cases;
    {
        pictures::PngLayout s;
        s.width = 2;
        s.bitDepth = 16;
        // Two bytes a channel, high byte first. The second pixel's green 0x1234 is 4660, and 4660
        // / 257 gives 18, or 0x12; 0x8080 gives exactly 0x80.
        s.rows = {Row({0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80, 0xFF, 0xFF, 0x00, 0x00, 0x12, 0x34, 0xFF, 0xFF, 0x80, 0x80})};
        cases.push_back({"16-bit RGBA", s, {0xFFFF0080, 0x800012FF}});
    }
    {
        pictures::PngLayout s;
        s.width = 3;
        s.colorType = PNG_COLOR_TYPE_GRAY;
        s.bitDepth = 16;
        s.rows = {Row({0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80})};
        cases.push_back({"16-bit grey", s, {0xFFFFFFFF, 0xFF000000, 0xFF808080}});
    }
    {
        pictures::PngLayout s;
        // Interlacing works on 8x8 blocks, so nine rows and columns reach into a second block both
        // ways. Red follows x and green follows y, which makes a misplaced pixel show.
        s.width = 9;
        s.height = 9;
        s.colorType = PNG_COLOR_TYPE_RGB;
        s.interlaced = true;
        Pixels expected;
        for (int y = 0; y < 9; ++y) {
            Bytes row;
            for (int x = 0; x < 9; ++x) {
                row.insert(row.end(), {static_cast<std::uint8_t>(x * 20), static_cast<std::uint8_t>(y * 20), 7});
                expected.push_back(0xFF000000u | std::uint32_t(x * 20) << 16 | std::uint32_t(y * 20) << 8 | 7);
            }
            s.rows.push_back(row);
        }
        cases.push_back({"interlaced RGB", s, expected});
    }
    {
        pictures::PngLayout s;
        // So small that three of the seven interlace passes hold no pixels: the second, third and
        // fourth start at column 4, row 4 and column 2.
        s.width = 2;
        s.height = 3;
        s.bitDepth = 16;
        s.interlaced = true;
        Pixels expected;
        for (int y = 0; y < 3; ++y) {
            Bytes row;
            for (int x = 0; x < 2; ++x) {
                // Written to both bytes of a 16-bit channel, v becomes v * 257 and scales back to
                // exactly v. The largest is 40 * 2 + 100 = 180, so it fits a byte.
                const int v = 40 * y + 100 * x;
                row.insert(row.end(),
                           {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v), 0, 0, 0x10, 0x10, 0xFF, 0xFF});
                expected.push_back(0xFF000010u | std::uint32_t(v) << 16);
            }
            s.rows.push_back(row);
        }
        cases.push_back({"interlaced 16-bit RGBA", s, expected});
    }
    {
        pictures::PngLayout s;
        s.width = 3;
        s.colorType = PNG_COLOR_TYPE_PALETTE;
        s.bitDepth = 2;
        s.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        s.paletteAlpha = {0x80, 0xFF};
        // Two bits a pixel from the top: 00, 01 and 10 pick entries 0, 1 and 2, and the last two
        // bits are padding. Entry 2 has no paletteAlpha value and comes out opaque.
        s.rows = {Row({0b00011000})};
        cases.push_back({"2-bit palette with transparency", s, {0x80FF0000, 0xFF00FF00, 0xFF0000FF}});
    }
    {
        pictures::PngLayout s;
        s.width = 2;
        s.colorType = PNG_COLOR_TYPE_GRAY;
        s.bitDepth = 1;
        s.rows = {Row({0b10000000})};
        cases.push_back({"1-bit grey", s, {0xFFFFFFFF, 0xFF000000}});
    }
    {
        pictures::PngLayout s;
        s.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
        s.rows = {Row({0x40, 0x80})};
        cases.push_back({"grey with alpha", s, {0x80404040}});
    }
    {
        pictures::PngLayout s;
        s.colorType = PNG_COLOR_TYPE_RGB;
        s.rows = {Row({1, 2, 3})};
        cases.push_back({"RGB without alpha", s, {0xFF010203}});
    }
    for (const Case& c : cases) {
        auto image = DecodeWith(".png", pictures::EncodePng(c.layout));
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->mWidth, c.layout.width) << c.name;
        EXPECT_EQ(image->mHeight, c.layout.height) << c.name;
        EXPECT_EQ(PixelsOf(*image), c.expected) << c.name;
    }
}

TEST(PngFiles, DamagedOrOversizedFilesGiveNoPicture)
{
    // The cut case drops the last 20 bytes, more than the 12-byte end chunk, so part of what
    // precedes that chunk is lost too.
    const Bytes good = Png(2, 2, {1, 2, 3, 4});
    Bytes badCrc = good;
    badCrc[29] ^= 0xFF; // in the header chunk's CRC
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"not a PNG", Bytes(40, 'x')},
        {"cut in its data", Bytes(good.begin(), good.begin() + static_cast<long>(good.size()) - 20)},
        {"header CRC wrong", badCrc},
        {"wider than the limit", PngHeaderOnly(ImageLib::kMaxImageSide + 1, 1)},
        {"more pixels than the limit", PngHeaderOnly(8192, 8192)},
        {"zero width", PngHeaderOnly(0, 4)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeWith(".png", c.bytes), nullptr) << c.name;
}

// ---- JPEG ----

TEST(JpegFiles, ColourGreyAndInkPicturesDecodeOpaque)
{
    struct Case {
        const char* name;
        int components;
        J_COLOR_SPACE space;
        Bytes sample; // every pixel
        std::uint32_t expected;
    } cases[] = {
        {"RGB", 3, JCS_RGB, Row({200, 100, 50}), 0xFFC86432},
        {"grey", 1, JCS_GRAYSCALE, Row({77}), 0xFF4D4D4D},
        // Inks as the Adobe marker stores them (255: none): magenta and
        // yellow make red.
        {"CMYK", 4, JCS_CMYK, Row({255, 0, 0, 255}), 0xFFFF0000},
        {"CMYK with black", 4, JCS_CMYK, Row({255, 255, 255, 128}), 0xFF808080},
        {"YCCK", 4, JCS_YCCK, Row({255, 0, 255, 255}), 0xFFFF00FF},
    };
    for (const Case& c : cases) {
        Bytes samples;
        // Fills an 8x8 picture, the size of one JPEG block, with a single colour, so there are no
        // edges for the lossy coding to blur.
        for (int i = 0; i < 64; ++i)
            samples.insert(samples.end(), c.sample.begin(), c.sample.end());
        const int inputComponents = c.space == JCS_YCCK ? 4 : c.components;
        Bytes file;
        if (c.space == JCS_YCCK) {
            // The encoder takes CMYK and stores YCCK.
            jpeg_compress_struct cinfo{};
            jpeg_error_mgr errors{};
            cinfo.err = jpeg_std_error(&errors);
            jpeg_create_compress(&cinfo);
            // Given a null pointer, jpeg_mem_dest allocates the buffer itself, and the caller has
            // to release it with free.
            unsigned char* buffer = nullptr;
            unsigned long size = 0;
            jpeg_mem_dest(&cinfo, &buffer, &size);
            cinfo.image_width = cinfo.image_height = 8;
            cinfo.input_components = inputComponents;
            cinfo.in_color_space = JCS_CMYK;
            // Must come after in_color_space is set, because the defaults are chosen from it. For
            // CMYK input they would store CMYK, so jpeg_set_colorspace follows to ask for YCCK.
            jpeg_set_defaults(&cinfo);
            jpeg_set_colorspace(&cinfo, JCS_YCCK);
            jpeg_set_quality(&cinfo, 100, TRUE);
            jpeg_start_compress(&cinfo, TRUE);
            while (cinfo.next_scanline < 8) {
                JSAMPROW row = samples.data() + cinfo.next_scanline * 32;
                jpeg_write_scanlines(&cinfo, &row, 1);
            }
            jpeg_finish_compress(&cinfo);
            jpeg_destroy_compress(&cinfo);
            // Destroying the compressor leaves the memory destination's buffer alone, so it can
            // still be copied here and freed afterwards.
            file.assign(buffer, buffer + size);
            std::free(buffer);
        } else {
            file = pictures::EncodeJpeg(8, 8, c.components, c.space, samples);
        }
        auto image = DecodeWith(".jpg", file);
        ASSERT_NE(image, nullptr) << c.name;
        ASSERT_EQ(image->mWidth, 8);
        // Three levels of difference are allowed for the lossy coding, and the alpha must come out
        // near 255 although JPEG stores none.
        for (std::uint32_t pixel : PixelsOf(*image))
            ExpectNear(pixel, c.expected, 3, c.name);
        if (c.space == JCS_GRAYSCALE) {
            // Closeness is not enough for grey: a tint of one level would pass ExpectNear, so the
            // three channels must be equal.
            const std::uint32_t p = image->Bits()[0];
            EXPECT_EQ(p & 0xFF, p >> 8 & 0xFF) << "grey stays grey";
            EXPECT_EQ(p & 0xFF, p >> 16 & 0xFF) << "grey stays grey";
        }
    }
}

TEST(JpegFiles, WriterDropsAlphaAndTruncatedFilesStillGiveTheirPicture)
{
    core_test::TempFolder folder;
    // The source alpha is 0x40, but the expected one is 0xFF: the writer keeps the colour and
    // leaves transparency out.
    ASSERT_TRUE(ImageLib::WriteJpegFile(folder / "a.jpg", *Picture(16, 16, Pixels(256, 0x40C86432)), 95));
    auto image = ImageLib::DecodeJpegFile(folder / "a.jpg");
    ASSERT_NE(image, nullptr);
    for (std::uint32_t pixel : PixelsOf(*image))
        ExpectNear(pixel, 0xFFC86432, 3, "written");

    // A file cut short ends at a supplied end marker: the picture keeps its
    // size.
    Bytes noise(64 * 64 * 3);
    // Scattered values compress poorly, so the compressed picture data makes up the bulk of the
    // file and a cut at three quarters falls inside it.
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    const Bytes whole = pictures::EncodeJpeg(64, 64, 3, JCS_RGB, noise, 90);
    const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() * 3 / 4));
    auto partial = DecodeWith(".jpg", cut);
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->mWidth, 64);
    EXPECT_EQ(partial->mHeight, 64);

    EXPECT_EQ(DecodeWith(".jpg", {}), nullptr);
    EXPECT_EQ(DecodeWith(".jpg", Bytes(100, 0x55)), nullptr);
    // Unlike the three-quarter cut, this one ends before the picture size is known, so there is
    // nothing to return.
    EXPECT_EQ(DecodeWith(".jpg", Bytes(whole.begin(), whole.begin() + 20)), nullptr) << "no image in the header";
}

// ---- WebP ----

TEST(WebpFiles, PixelsAndAlphaSurviveAndDamagedFilesGiveNoPicture)
{
    // An exact match is expected, so pictures::EncodeWebp has to encode without loss.
    const Pixels pixels{0xFF102030, 0x00000000, 0x80405060, 0x01020304, 0xFEFFFFFF, 0x7F7F7F7F};
    const Bytes file = pictures::EncodeWebp(3, 2, pixels);
    for (const char* extension : {".webp", ".wep"}) {
        auto image = DecodeWith(extension, file);
        ASSERT_NE(image, nullptr) << extension;
        EXPECT_EQ(image->mWidth, 3);
        EXPECT_EQ(image->mHeight, 2);
        // libwebp may drop the colour of fully transparent pixels.
        Pixels got = PixelsOf(*image);
        // Only the alpha of the second pixel is checked; its value is then overwritten so that one
        // comparison covers the other pixels.
        EXPECT_EQ(got[1] >> 24, 0u);
        got[1] = pixels[1];
        EXPECT_EQ(got, pixels) << extension;
    }
    const Bytes cut(file.begin(), file.begin() + static_cast<long>(file.size()) - 8);
    EXPECT_EQ(DecodeWith(".webp", cut), nullptr);
    Bytes riffOnly(file.begin(), file.begin() + 30);
    EXPECT_EQ(DecodeWith(".webp", riffOnly), nullptr);
    EXPECT_EQ(DecodeWith(".webp", {}), nullptr);
    EXPECT_EQ(DecodeWith(".webp", Bytes(64, 'R')), nullptr);
}

// ---- JPEG 2000 ----

class J2kFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A codec left loaded by an earlier test is released before the source changes, and the
        // load comes last because it takes its functions from the source now set. The previous
        // source is kept for TearDown.
        ImageLib::FreeJ2kCodec();
        mSource = ImageLib::SetJ2kCodecSource(ImageLib::BuiltInJ2kCodec());
        ImageLib::LoadJ2kCodec();
    }
    void TearDown() override
    {
        // Releases the codec before the old source goes back, and loads nothing, so the codec
        // stays unloaded between these tests. J2kForceOpaque is a global that one test clears,
        // hence the reset.
        ImageLib::FreeJ2kCodec();
        ImageLib::SetJ2kCodecSource(mSource);
        ImageLib::J2kForceOpaque = true;
    }

    // Red, green, blue planes of a 2x2 picture and an alpha plane.
    static std::vector<std::vector<int>> Planes()
    {
        // Sample n of each plane belongs to pixel n, row by row: the last pixel is 200, 100, 50
        // with alpha 64, so 0x40C86432 when alpha counts.
        return {{255, 0, 10, 200}, {0, 255, 20, 100}, {0, 0, 30, 50}, {255, 128, 0, 64}};
    }

    const ImageLib::J2kCodecModule* mSource = nullptr;
};

TEST_F(J2kFiles, CodestreamsAndJp2FilesDecodeWithAlphaForcedOpaque)
{
    const Pixels opaque{0xFFFF0000, 0xFF00FF00, 0xFF0A141E, 0xFFC86432};
    for (bool jp2 : {false, true}) {
        const Bytes file = pictures::EncodeJ2k(2, 2, Planes(), jp2);
        ASSERT_FALSE(file.empty());
        auto image = DecodeWith(jp2 ? ".jp2" : ".j2k", file);
        ASSERT_NE(image, nullptr) << jp2;
        EXPECT_EQ(PixelsOf(*image), opaque) << jp2;
    }
    // Takes effect on the next decode without a reload. The third pixel, 10, 20, 30 with alpha 0,
    // shows that colour is kept under full transparency: 0x000A141E.
    ImageLib::J2kForceOpaque = false;
    auto image = DecodeWith(".jp2", pictures::EncodeJ2k(2, 2, Planes(), true));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), (Pixels{0xFFFF0000, 0x8000FF00, 0x000A141E, 0x40C86432}));
}

TEST_F(J2kFiles, GreyOfAnyPrecisionIsScaledToEightBits)
{
    // Twelve-bit samples run from 0 to 4095: 2048 is just over half and becomes 128, which is
    // 0x80, in the three colour channels.
    auto image = DecodeWith(".j2k", pictures::EncodeJ2k(3, 1, {{4095, 0, 2048}}, false, 12));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), (Pixels{0xFFFFFFFF, 0xFF000000, 0xFF808080}));
}

TEST_F(J2kFiles, DamagedOrForgedFilesGiveNoPicture)
{
    const Bytes file = pictures::EncodeJ2k(2, 2, Planes(), false);
    for (const Bytes& bytes :
         {Bytes(), Bytes(file.begin(), file.begin() + 4), Bytes(file.begin(), file.end() - 10), Bytes(50, 0xFF)})
        EXPECT_EQ(DecodeWith(".j2k", bytes), nullptr) << bytes.size();

    // Sizes in the header are refused before the library builds its tiles.
    const auto forged = [&](std::uint32_t width, std::uint32_t height, std::uint32_t tileWidth) {
        Bytes bytes = file;
        const auto put = [&](std::size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
        };
        // The offsets count from the start of a bare codestream, where two markers, a length and a
        // capabilities field take 2 bytes each, so the file must not have the JP2 wrapper.
        put(8, width); // Xsiz, Ysiz, then the offsets and the tile size
        put(12, height);
        put(24, tileWidth);
        return bytes;
    };
    // Rewriting the true values must still decode, which shows that the offsets hit the intended
    // fields and the refusals come from the numbers.
    EXPECT_NE(DecodeWith(".j2k", forged(2, 2, 2)), nullptr) << "the unforged values";
    EXPECT_EQ(DecodeWith(".j2k", forged(ImageLib::kMaxImageSide + 1, 2, 2)), nullptr) << "too wide";
    EXPECT_EQ(DecodeWith(".j2k", forged(8192, 8192, 8192)), nullptr) << "too many pixels";
    // Tiles one pixel wide over 16384 columns make at least 16384 of them, although the picture
    // has just 32768 pixels.
    EXPECT_EQ(DecodeWith(".j2k", forged(16384, 2, 1)), nullptr) << "too many tiles";
}

// A module that offers the built-in functions except one, or an older
// version, and counts the look-ups.
struct FakeModule {
    // Static because the module hands out plain function pointers, which carry no object to keep
    // state in. A test sets these before it loads the codec.
    static inline std::string sMissing;
    static inline int sVersion = ImageLib::kJ2kMinimumVersion;
    static inline int sLookups = 0;

    static int Version() { return sVersion; }
    static ImageLib::J2kProc Find(const char* name)
    {
        // Counted before the name is examined, so a look-up of the missing function counts too.
        ++sLookups;
        if (name == sMissing)
            return nullptr;
        // The version comes from here and the other names from the built-in module, so the
        // complete case decodes a real picture.
        if (std::string(name) == ImageLib::kJ2kGetVersionName)
            return reinterpret_cast<ImageLib::J2kProc>(&Version);
        return ImageLib::BuiltInJ2kCodec()->mFindFunction(name);
    }
    static const ImageLib::J2kCodecModule* Module()
    {
        static const ImageLib::J2kCodecModule module{&Find};
        return &module;
    }
};

TEST_F(J2kFiles, FunctionsAreLookedUpOnceAndAnUnusableModuleIsUnloaded)
{
    const Bytes file = pictures::EncodeJ2k(2, 2, Planes(), false);
    struct Case {
        const char* name;
        std::string missing;
        int version;
        bool loads;
    } cases[] = {
        {"complete", "", ImageLib::kJ2kMinimumVersion, true},
        {"decode function missing", ImageLib::kJ2kDecodeName, ImageLib::kJ2kMinimumVersion, false},
        {"error text function missing", ImageLib::kJ2kGetErrorStrName, ImageLib::kJ2kMinimumVersion, false},
        {"version just too old", "", ImageLib::kJ2kMinimumVersion - 1, false},
    };
    for (const Case& c : cases) {
        ImageLib::FreeJ2kCodec();
        ImageLib::SetJ2kCodecSource(FakeModule::Module());
        FakeModule::sMissing = c.missing;
        FakeModule::sVersion = c.version;
        FakeModule::sLookups = 0;
        ImageLib::LoadJ2kCodec();
        EXPECT_EQ(DecodeWith(".j2k", file) != nullptr, c.loads) << c.name;
        // Taken after the first decode, so the count covers look-ups made by LoadJ2kCodec as well
        // as by decoding; the next decode must not add to it.
        const int lookups = FakeModule::sLookups;
        EXPECT_GT(lookups, 0) << c.name;
        // The second load looks nothing up; an unusable module stays gone.
        EXPECT_EQ(DecodeWith(".j2k", file) != nullptr, c.loads) << c.name;
        EXPECT_EQ(FakeModule::sLookups, lookups) << c.name;
    }
    // The statics outlive the test, so the usual values go back.
    FakeModule::sMissing.clear();
    FakeModule::sVersion = ImageLib::kJ2kMinimumVersion;
}

TEST_F(J2kFiles, WithoutAModuleNothingLoads)
{
    const Bytes file = pictures::EncodeJ2k(2, 2, Planes(), true);
    core_test::TempFolder folder;
    pictures::WriteBytes(folder / "a.jp2", file);
    // Shows that the file loads while the codec is present, so the nulls below come from its
    // absence. Passing false leaves alpha pictures out of it.
    ASSERT_NE(ImageLib::LoadImageFile(folder / "a.jp2", false), nullptr);

    ImageLib::FreeJ2kCodec();
    // The source is still set here: the loader does not load a codec on its own account.
    EXPECT_EQ(ImageLib::LoadImageFile(folder / "a.jp2", false), nullptr) << "not loaded";
    ImageLib::SetJ2kCodecSource(nullptr);
    ImageLib::LoadJ2kCodec();
    EXPECT_EQ(ImageLib::LoadImageFile(folder / "a.jp2", false), nullptr) << "no module present";
    EXPECT_EQ(ImageLib::LoadImageFile(folder / "a", false), nullptr) << "the other candidates do not exist";
}

// ---- the loader ----

class ImageLoader : public ::testing::Test {
protected:
    // Tests change these two globals, and later ones would otherwise see the changed values.
    void TearDown() override
    {
        ImageLib::AlphaImageLookup = true;
        ImageLib::AlphaOnlyColor = 0xFFFFFF;
    }

    std::string Write(const std::string& name, const Bytes& bytes)
    {
        pictures::WriteBytes(mFolder / name, bytes);
        return mFolder / name;
    }
    std::unique_ptr<ImageLib::Image> Load(const std::string& name, bool alpha = true)
    {
        return ImageLib::LoadImageFile(mFolder / name, alpha);
    }

    core_test::TempFolder mFolder;
};

TEST_F(ImageLoader, TheExtensionPicksTheDecoderAndANameWithoutOneTriesEachInTurn)
{
    Write("icons/Save.png", Png(1, 1, {0xFF000001}));
    // The table is searched without regard to case, but the file opened gets the listed spelling:
    // Save.PNG becomes Save.png, which matters on disks that tell them apart.
    auto image = Load("icons/Save.PNG");
    ASSERT_NE(image, nullptr) << "extensions compare without case; the listed one is opened";
    EXPECT_EQ(PixelsOf(*image), Pixels{0xFF000001});

    Write("icons/both.tga", Tga(1, 1, {0xFF000002}));
    Write("icons/both.png", Png(1, 1, {0xFF000003}));
    image = Load("icons/both");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), Pixels{0xFF000002}) << "TGA comes first";

    // A candidate that does not decode is passed over.
    Write("icons/later.jpg", Bytes(30, 'j'));
    Write("icons/later.png", Png(1, 1, {0xFF000004}));
    // The thirty letters in later.jpg are no JPEG; the search goes on from .jpg to .png instead of
    // failing.
    image = Load("icons/later");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), Pixels{0xFF000004});

    // A PNG under a listed extension of another format does not load.
    Write("icons/wrong.gif", Png(1, 1, {0xFF000005}));
    EXPECT_EQ(Load("icons/wrong.gif"), nullptr);

    // Unlisted extensions load nothing, even when the file is a picture.
    Write("photo.jpeg", Png(1, 1, {1}));
    Write("photo.bmp", Png(1, 1, {1}));
    EXPECT_EQ(Load("photo.jpeg"), nullptr);
    EXPECT_EQ(Load("photo.bmp"), nullptr);

    // A dot before the last separator is no extension.
    Write("data.old/door.png", Png(1, 1, {0xFF000006}));
    // The text after the last dot is old/door; taking it for an extension would find no decoder,
    // while treating the name as having none finds door.png.
    image = Load("data.old/door");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), Pixels{0xFF000006});
}

TEST_F(ImageLoader, AnAlphaPictureGivesTheAlphaFromItsBlueChannel)
{
    // The pixels' own alphas 0x11 and 0x22 appear in the result only when no alpha picture was
    // applied. In the first case the alpha picture's second pixel 0x00FFFF20 supplies just its
    // blue 0x20, making 0x2000BB00.
    const Pixels colours{0x11AA0000, 0x2200BB00};
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, Bytes>> files;
        bool lookForAlpha;
        bool lookupOn;
        Pixels expected; // empty: no picture
    } cases[] = {
        {"underscore before the name",
         {{"door.png", Png(2, 1, colours)}, {"_door.png", Png(2, 1, {0xFF000010, 0x00FFFF20})}},
         true,
         true,
         {0x10AA0000, 0x2000BB00}},
        {"underscore after the base",
         {{"door.png", Png(2, 1, colours)}, {"door_.tga", Tga(2, 1, {0xFF000030, 0xFF000040})}},
         true,
         true,
         {0x30AA0000, 0x4000BB00}},
        {"the first candidate wins",
         {{"door.png", Png(2, 1, colours)},
          {"_door.png", Png(2, 1, {0xFF000010, 0xFF000020})},
          {"door_.png", Png(2, 1, {0xFF000030, 0xFF000040})}},
         true,
         true,
         {0x10AA0000, 0x2000BB00}},
        {"another size is ignored",
         {{"door.png", Png(2, 1, colours)}, {"_door.png", Png(1, 1, {0xFF000010})}},
         true,
         true,
         colours},
        {"not asked for", {{"door.png", Png(2, 1, colours)}, {"_door.png", Png(2, 1, {0, 0})}}, false, true, colours},
        {"lookup switched off", {{"door.png", Png(2, 1, colours)}, {"_door.png", Png(2, 1, {0, 0})}}, true, false, colours},
        {"alpha picture alone", {{"_door.png", Png(2, 1, {0xFF123480, 0x000000FF})}}, true, true, {0x80FFFFFF, 0xFFFFFFFF}},
        {"nothing", {}, true, true, {}},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so an alpha picture of one case cannot join the next.
        core_test::TempFolder folder;
        for (const auto& [name, bytes] : c.files)
            pictures::WriteBytes(folder / ("img/" + name), bytes);
        ImageLib::AlphaImageLookup = c.lookupOn;
        auto image = ImageLib::LoadImageFile(folder / "img/door.png", c.lookForAlpha);
        if (c.expected.empty()) {
            EXPECT_EQ(image, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(PixelsOf(*image), c.expected) << c.name;
    }
}

TEST_F(ImageLoader, AnAlphaPictureAloneTakesTheConfiguredColour)
{
    // Here the blue 0xC0 becomes the alpha and 0x102030 the colour. With the fixture's usual
    // 0xFFFFFF the colour is white, as in the case of an alpha picture alone in the test above.
    ImageLib::AlphaOnlyColor = 0x102030;
    Write("_x.png", Png(1, 1, {0xFF0000C0}));
    auto image = Load("x.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), Pixels{0xC0102030});
}

TEST_F(ImageLoader, JpegPicturesTakeTheirAlphaFromAnotherJpeg)
{
    // 192 bytes are 8 x 8 pixels of three samples at 200 (0xC8). The grey picture has 64 samples
    // of 90 (0x5A), which reach the blue channel on decoding and so become the alpha.
    Write("door.jpg", pictures::EncodeJpeg(8, 8, 3, JCS_RGB, Bytes(192, 200)));
    Write("_door.jpg", pictures::EncodeJpeg(8, 8, 1, JCS_GRAYSCALE, Bytes(64, 90)));
    auto image = Load("door.jpg");
    ASSERT_NE(image, nullptr);
    for (std::uint32_t pixel : PixelsOf(*image))
        ExpectNear(pixel, 0x5AC8C8C8, 2, "colour of door.jpg, alpha of _door.jpg");
}

TEST_F(ImageLoader, FindImageFilesNamesWhatTheLoaderWouldRead)
{
    Write("door.png", Png(1, 1, {1}));
    Write("door_.tga", Tga(1, 1, {1}));
    ImageLib::ImageFileNames names = ImageLib::FindImageFiles(mFolder / "door", true);
    EXPECT_EQ(names.mImagePath, mFolder / "door.png");
    EXPECT_EQ(names.mAlphaPath, mFolder / "door_.tga");

    // One byte is no GIF, yet the name is reported. The leading underscore outranks the trailing
    // one whatever the extension, so _door.gif beats door_.tga although .tga precedes .gif in the
    // table.
    Write("_door.gif", Bytes{1});
    names = ImageLib::FindImageFiles(mFolder / "door", true);
    EXPECT_EQ(names.mAlphaPath, mFolder / "_door.gif") << "the first candidate, by existence only";

    names = ImageLib::FindImageFiles(mFolder / "door", false);
    EXPECT_TRUE(names.mAlphaPath.empty());
    // The folder and base keep the caller's spelling; only the extension is replaced by the listed
    // one.
    names = ImageLib::FindImageFiles(mFolder / "DOOR.PNG", false);
    EXPECT_EQ(names.mImagePath, mFolder / "DOOR.png") << "the name as the loader opens it";

    names = ImageLib::FindImageFiles(mFolder / "none", true);
    EXPECT_TRUE(names.mImagePath.empty());
    EXPECT_TRUE(names.mAlphaPath.empty());
}

TEST_F(ImageLoader, PicturesComeFromAMountedArchiveFirst)
{
    // The disk copy is one pixel and the archived one two, so the result shows which was read.
    // b.webp exists only in the archive.
    Write("pics/a.png", Png(1, 1, {0xFF0000AA}));
    Kiln::PakWriter writer;
    const Bytes inArchive = Png(2, 1, {0xFF0000BB, 0xFF0000CC});
    ASSERT_TRUE(writer.AddFile("pics/a.png", std::string(inArchive.begin(), inArchive.end())));
    ASSERT_TRUE(writer.AddFile("pics/b.webp", [] {
        const Bytes webp = pictures::EncodeWebp(1, 1, {0xFF0000DD});
        return std::string(webp.begin(), webp.end());
    }()));
    ASSERT_TRUE(writer.Write(mFolder / "data.pak"));

    PakInterface pak;
    ASSERT_TRUE(pak.MountArchive(mFolder / "data.pak"));
    // The shared interface now points to a local object, so the old pointer must go back before
    // this function ends.
    PakInterface* before = Kiln::SetSharedPakInterface(&pak);
    const std::filesystem::path cwd = std::filesystem::current_path();
    // The archive entries have relative names, so the loads use relative paths; changing the
    // working folder makes the same names reach the disk files.
    std::filesystem::current_path(mFolder.path());
    auto fromPak = ImageLib::LoadImageFile("pics/a.png", true);
    auto webp = ImageLib::LoadImageFile("pics/b", true);
    const ImageLib::ImageFileNames names = ImageLib::FindImageFiles("pics/b", true);
    // Restored before the results are checked: a failed ASSERT returns at once and would leave the
    // process in a deleted folder with a pointer to a dead pak.
    std::filesystem::current_path(cwd);
    Kiln::SetSharedPakInterface(before);

    ASSERT_NE(fromPak, nullptr);
    EXPECT_EQ(PixelsOf(*fromPak), (Pixels{0xFF0000BB, 0xFF0000CC}));
    ASSERT_NE(webp, nullptr);
    EXPECT_EQ(PixelsOf(*webp), Pixels{0xFF0000DD});
    EXPECT_EQ(names.mImagePath, "pics/b.webp");
}

// ---- writers ----

TEST(ImageWriters, MissingFoldersFailExceptForWriteImagePng)
{
    core_test::TempFolder folder;
    auto picture = Picture(1, 1, {0x80FF0000});
    EXPECT_FALSE(ImageLib::WritePngFile(folder / "no/such/a.png", *picture));
    EXPECT_FALSE(ImageLib::WriteJpegFile(folder / "no/such/a.jpg", *picture, 90));
    EXPECT_FALSE(ImageLib::WritePngFile(folder / "empty.png", ImageLib::Image()));

    Kiln::MemoryImage image(nullptr);
    image.SetBits(picture->Bits(), 1, 1);
    // Creates made/here on the way, which WritePngFile and WriteJpegFile do not do for no/such
    // above.
    EXPECT_TRUE(Kiln::WriteImagePng(image, (folder / "made/here/a.png").c_str()));
    auto back = ImageLib::DecodePngFile(folder / "made/here/a.png");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(PixelsOf(*back), Pixels{0x80FF0000});

    Kiln::MemoryImage nothing(nullptr);
    EXPECT_FALSE(Kiln::WriteImagePng(nothing, (folder / "nothing.png").c_str()));
}

TEST(ImageWriters, WriteImagePngWritesASubImageRowByRow)
{
    // The lock of an atlas sub-image is a window into wider rows.
    core_test::TempFolder folder;
    // The low byte of a pixel is its index, so the expected values can be read as positions: 5 is
    // row 1, column 1.
    Pixels atlasPixels(16);
    for (int i = 0; i < 16; ++i)
        atlasPixels[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<std::uint32_t>(i);
    auto atlas = std::make_shared<Kiln::MemoryImage>(nullptr);
    atlas->SetBits(atlasPixels.data(), 4, 4);
    Kiln::MemoryImage part(nullptr);
    // Left 1, top 1, 2 wide, 3 high. Row y of the part begins at atlas pixel 4 * (y + 1) + 1,
    // giving 5, 9 and 13; copying six pixels in one go would give 5 to 10.
    part.SetLink(atlas, Kiln::IntRect(1, 1, 2, 3));
    ASSERT_TRUE(Kiln::WriteImagePng(part, (folder / "part.png").c_str()));
    auto back = ImageLib::DecodePngFile(folder / "part.png");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mWidth, 2);
    EXPECT_EQ(back->mHeight, 3);
    EXPECT_EQ(PixelsOf(*back), (Pixels{0xFF000005, 0xFF000006, 0xFF000009, 0xFF00000A, 0xFF00000D, 0xFF00000E}));
}

TEST(ImageWriters, AFailedWriteLeavesNoPartialFile)
{
    core_test::TempFolder folder;
    auto picture = Picture(2, 2, {1, 2, 3, 4});
    // The target is a folder: the finished file cannot take its place.
    std::filesystem::create_directory(folder / "taken.png");
    EXPECT_FALSE(ImageLib::WritePngFile(folder / "taken.png", *picture));
    std::filesystem::create_directory(folder / "taken.jpg");
    EXPECT_FALSE(ImageLib::WriteJpegFile(folder / "taken.jpg", *picture, 80));
    int entries = 0;
    // Only the two folders made above may remain; a leftover temporary file would fail the
    // directory check and raise the count.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        EXPECT_TRUE(entry.is_directory()) << entry.path();
        ++entries;
    }
    EXPECT_EQ(entries, 2);

    // A complete file replaces an existing one.
    pictures::WriteBytes(folder / "old.png", Bytes(10, 'o'));
    ASSERT_TRUE(ImageLib::WritePngFile(folder / "old.png", *picture));
    auto back = ImageLib::DecodePngFile(folder / "old.png");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(PixelsOf(*back), (Pixels{1, 2, 3, 4}));
}

} // namespace

} // namespace image_file_test
