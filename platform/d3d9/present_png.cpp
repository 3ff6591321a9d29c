/*
 * Converts texels to packed 32-bit pixels and moves such pixels to and from PNG files through
 * libpng's simplified API. The save overloads for texels and frames check their input and end in
 * the one that takes a raw pointer, which does the writing. Failures return false and pass their
 * text through one helper that accepts a null target.
 */
#include <png.h>

#include <cstring>
#include <limits>

#include "platform/d3d9/formats.h"
#include "platform/d3d9/present.h"

namespace platform::d3d9 {

namespace {

void fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

} // namespace

std::vector<std::uint32_t> to_argb(const texels& pixels)
{
    std::vector<std::uint32_t> out;
    if (!is_color_format(pixels.fmt))
        return out;
    out.resize(std::size_t(pixels.width) * pixels.height);
    for (std::uint32_t y = 0; y < pixels.height; ++y)
        for (std::uint32_t x = 0; x < pixels.width; ++x)
            decode_texel(pixels.fmt, pixels.at(x, y), out[std::size_t(y) * pixels.width + x]);
    return out;
}

bool save_png(const std::uint32_t* argb, std::uint32_t width, std::uint32_t height, const std::string& path,
              std::string* error)
{
    // The row stride goes to libpng as a signed 32-bit number, so the width may be at most
    // 536870911, which makes 2147483644 bytes a row.
    if (!argb || width == 0 || height == 0 || width > std::numeric_limits<std::int32_t>::max() / 4) {
        fail(error, "no pixels to write");
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    // 0xAARRGGBB words lie in memory as B, G, R, A.
    image.format = PNG_FORMAT_BGRA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, argb, png_int_32(width * 4), nullptr)) {
        fail(error, std::string("cannot write \"") + path + "\": " + image.message);
        png_image_free(&image);
        return false;
    }
    return true;
}

bool save_png(const texels& pixels, const std::string& path, std::string* error)
{
    const std::vector<std::uint32_t> argb = to_argb(pixels);
    if (argb.empty()) {
        fail(error, "the texels have no colour format");
        return false;
    }
    return save_png(argb.data(), pixels.width, pixels.height, path, error);
}

bool save_png(const frame& f, const std::string& path, std::string* error)
{
    // The raw overload cannot see how long the buffer is, so a mismatched count is stopped here.
    // An empty 0 x 0 frame passes this test and is refused there.
    if (f.pixels.size() != std::size_t(f.width) * f.height) {
        fail(error, "the frame holds no pixels");
        return false;
    }
    return save_png(f.pixels.data(), f.width, f.height, path, error);
}

bool load_png(const std::string& path, std::uint32_t& width, std::uint32_t& height, std::vector<std::uint32_t>& argb,
              std::string* error)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        fail(error, std::string("cannot read \"") + path + "\": " + image.message);
        png_image_free(&image);
        return false;
    }
    // Refuse sizes whose pixel count does not fit comfortably in memory.
    if (image.width == 0 || image.height == 0 || std::uint64_t(image.width) * image.height > (1u << 28)) {
        fail(error, std::string("\"") + path + "\" has an unsupported size");
        png_image_free(&image);
        return false;
    }
    // Set between the two read calls: the first fills in the file's own format, and replacing it
    // makes libpng convert to this one.
    image.format = PNG_FORMAT_BGRA;
    // At most 2^28 pixels get here, so this takes at most 1 GiB, as for 16384 x 16384.
    argb.assign(std::size_t(image.width) * image.height, 0);
    if (!png_image_finish_read(&image, nullptr, argb.data(), png_int_32(image.width * 4), nullptr)) {
        fail(error, std::string("cannot read \"") + path + "\": " + image.message);
        png_image_free(&image);
        // A failure before the resize leaves argb as it was; from here on it is emptied. Width and
        // height are written only on success.
        argb.clear();
        return false;
    }
    width = image.width;
    height = image.height;
    return true;
}

} // namespace platform::d3d9
