/*
 * Decodes a PNG held in memory into one tightly packed array of 32-bit pixels. A callback copies
 * bytes from the caller's vector as libpng asks for them, and each row is written straight to its
 * place in the array. Errors inside libpng or the callback jump back to the start of the decode,
 * which then returns null. The caller gets the pixels without their width or height.
 */
#pragma once
// The peer of our PNG loading in benchmarks: what a program using libpng
// directly would write, the same transformations into a freshly allocated
// BGRA buffer.

#include <png.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace bench {

struct MemorySource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position;
};

inline std::unique_ptr<std::uint32_t[]> DecodeWithLibpng(const std::vector<std::uint8_t>& bytes)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::unique_ptr<std::uint32_t[]> pixels;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    MemorySource source{bytes.data(), bytes.size(), 0};
    png_set_read_fn(png, &source, [](png_structp p, png_bytep out, std::size_t size) {
        auto* s = static_cast<MemorySource*>(png_get_io_ptr(p));
        // Comparing with the bytes left, rather than adding size to position, cannot overflow,
        // since position stays at or below size.
        if (s->size - s->position < size)
            png_error(p, "Read Error");
        std::memcpy(out, s->data + s->position, size);
        s->position += size;
    });
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    // Has to follow the transformation calls above, so that the row layout libpng uses takes them
    // into account.
    png_read_update_info(png, info);
    pixels.reset(new std::uint32_t[static_cast<std::size_t>(width) * height]);
    for (png_uint_32 y = 0; y < height; ++y)
        png_read_row(png, reinterpret_cast<png_bytep>(pixels.get() + static_cast<std::size_t>(y) * width), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels;
}

} // namespace bench
