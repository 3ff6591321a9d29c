#include "framework/graphics/image/ImageWriter.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace ImageLib {

namespace {

bool HasPixels(const Image& image)
{
    return image.Bits() && image.mWidth > 0 && image.mHeight > 0 && ImageSizeAllowed(image.mWidth, image.mHeight);
}

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }

void OnJpegMessage(j_common_ptr) {}

// The compressor's part, apart from the C++ objects of the caller, so the
// error jump leaves nothing behind.
bool CompressJpeg(std::FILE* file, const Image& image, int quality, unsigned char* row)
{
    jpeg_compress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.output_message = OnJpegMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(image.mWidth);
    info.image_height = static_cast<JDIMENSION>(image.mHeight);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const std::size_t width = static_cast<std::size_t>(image.mWidth);
    while (info.next_scanline < info.image_height) {
        const std::uint32_t* pixels = image.Bits() + info.next_scanline * width;
        for (std::size_t x = 0; x < width; ++x) {
            row[x * 3] = static_cast<unsigned char>(pixels[x] >> 16);
            row[x * 3 + 1] = static_cast<unsigned char>(pixels[x] >> 8);
            row[x * 3 + 2] = static_cast<unsigned char>(pixels[x]);
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

bool WritePngFile(const std::string& path, const Image& image)
{
    if (!HasPixels(image))
        return false;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.mWidth);
    png.height = static_cast<png_uint_32>(image.mHeight);
    // 0xAARRGGBB words lie in memory as blue, green, red, alpha.
    png.format = PNG_FORMAT_BGRA;
    const bool written = png_image_write_to_file(&png, path.c_str(), 0, image.Bits(),
                                                 static_cast<png_int_32>(image.mWidth * 4), nullptr) != 0;
    png_image_free(&png);
    return written;
}

bool WriteJpegFile(const std::string& path, const Image& image, int quality)
{
    if (!HasPixels(image))
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::vector<unsigned char> row(static_cast<std::size_t>(image.mWidth) * 3);
    const bool compressed = CompressJpeg(file, image, std::clamp(quality, 0, 100), row.data());
    const bool closed = std::fclose(file) == 0;
    return compressed && closed;
}

} // namespace ImageLib
