// PNG through libpng: every colour type and depth becomes 8-bit BGRA.

#include <png.h>

#include <csetjmp>

#include "framework/graphics/image/ImageDecoders.h"
#include "framework/graphics/image/ImageReader.h"

namespace ImageLib {
namespace {

// libpng unwinds with longjmp: the callbacks below hold no objects with
// destructors, and the decoder touches only heap state after setjmp.
void ReadData(png_structp png, png_bytep data, std::size_t length)
{
    auto* reader = static_cast<ImageReader*>(png_get_io_ptr(png));
    if (reader->Read(data, length) != length)
        png_error(png, "Read Error");
}

void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void OnWarning(png_structp, png_const_charp) {}

class PngReadStruct {
public:
    PngReadStruct()
    {
        mPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &OnError, &OnWarning);
        if (mPng)
            mInfo = png_create_info_struct(mPng);
    }
    ~PngReadStruct() { png_destroy_read_struct(&mPng, mInfo ? &mInfo : nullptr, nullptr); }
    PngReadStruct(const PngReadStruct&) = delete;
    PngReadStruct& operator=(const PngReadStruct&) = delete;

    png_structp mPng = nullptr;
    png_infop mInfo = nullptr;
};

// Fills image; false on any error. Runs between setjmp and its longjmp
// target, so it declares nothing that needs destroying.
bool ReadPicture(png_structp png, png_infop info, Image& image)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int colorType = png_get_color_type(png, info);
    if (!ImageSizeAllowed(width, height))
        return false;

    png_set_expand(png);   // palette to RGB, grey below 8 bits to 8, tRNS to alpha
    png_set_scale_16(png); // 16-bit channels to 8
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4)
        return false;

    if (!image.Allocate(static_cast<int>(width), static_cast<int>(height)))
        return false;
    // Each pass of an interlaced picture adds its pixels to the rows.
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(image.Bits() + static_cast<std::size_t>(y) * width), nullptr);
    }
    png_read_end(png, nullptr);
    return true;
}

std::unique_ptr<Image> DecodePng(ImageReader& reader)
{
    PngReadStruct read;
    if (!read.mInfo)
        return nullptr;
    png_set_read_fn(read.mPng, &reader, &ReadData);
    auto image = std::make_unique<Image>();
    if (!ReadPicture(read.mPng, read.mInfo, *image))
        return nullptr;
    return image;
}

} // namespace

std::unique_ptr<Image> DecodePngFile(const std::string& path)
{
    PakFileReader reader(path);
    if (!reader.IsOpen())
        return nullptr;
    return DecodePng(reader);
}

std::unique_ptr<Image> DecodePngMemory(const std::uint8_t* data, std::size_t size)
{
    MemoryReader reader(data, size);
    return DecodePng(reader);
}

} // namespace ImageLib
