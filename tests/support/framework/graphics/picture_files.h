/*
 * Encodes small PNG, JPEG, WebP and JPEG 2000 pictures into byte vectors, and writes or reads such
 * vectors as files. An encoder hands the caller's samples to the format library, collects the
 * output in memory and releases the library's objects before it returns, so calls do not depend on
 * each other. The libraries read as many samples as the stated size implies, so rows and planes
 * must match it.
 */
#pragma once
// Tiny picture files for the image tests, made in memory with the format
// libraries' own encoders, so each test controls exactly what a file holds
// (bit depths, interlacing, colour spaces, components).

#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>
#include <webp/encode.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pictures {

using Bytes = std::vector<std::uint8_t>;

inline void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- PNG ------------------------------------------------------------------------

struct PngLayout {
    int width = 1;
    int height = 1;
    // Colour type and bit depth fix the length of a row: two 16-bit RGB pixels take 2 * 3 * 2 = 12
    // bytes, five 1-bit palette pixels one byte.
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    // Packed sample bytes of each row, as libpng takes them (big-endian
    // 16-bit samples).
    std::vector<Bytes> rows;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha; // tRNS of a palette picture
};

inline Bytes EncodePng(const PngLayout& layout)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, std::size_t size) {
            auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + size);
        },
        nullptr);
    // The header is set first because libpng checks the palette against its colour type and bit
    // depth.
    png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width), static_cast<png_uint_32>(layout.height), layout.bitDepth,
                 layout.colorType, layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty())
        png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
    if (!layout.paletteAlpha.empty())
        png_set_tRNS(png, info, layout.paletteAlpha.data(), static_cast<int>(layout.paletteAlpha.size()), nullptr);
    std::vector<png_bytep> rows;
    for (const Bytes& row : layout.rows)
        rows.push_back(const_cast<png_bytep>(row.data()));
    png_set_rows(png, info, rows.data());
    // The identity transform writes sample bytes as given. For an interlaced picture libpng picks
    // the pixels of the seven passes itself, so rows stay full rows.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// --- JPEG -----------------------------------------------------------------------

// components samples a pixel, row after row; colorSpace JCS_GRAYSCALE,
// JCS_RGB or JCS_CMYK (written with an Adobe marker, inks inverted).
inline Bytes EncodeJpeg(int width, int height, int components, J_COLOR_SPACE colorSpace, const Bytes& samples,
                        int quality = 100)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates the buffer, and buffer and size are final only after
    // jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = colorSpace;
    jpeg_set_defaults(&cinfo);
    // The defaults would turn RGB into YCbCr; this stores the components in the space they came
    // in.
    jpeg_set_colorspace(&cinfo, colorSpace);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + cinfo.next_scanline * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// --- WebP -----------------------------------------------------------------------

// Lossless, from 0xAARRGGBB pixels.
inline Bytes EncodeWebp(int width, int height, const std::vector<std::uint32_t>& pixels)
{
    std::uint8_t* buffer = nullptr;
    // On a little-endian machine 0xAARRGGBB lies in memory as B, G, R, A. The colour of fully
    // transparent pixels may change, as libwebp does not keep it by default.
    const std::size_t size =
        WebPEncodeLosslessBGRA(reinterpret_cast<const std::uint8_t*>(pixels.data()), width, height, width * 4, &buffer);
    Bytes out(buffer, buffer + size);
    WebPFree(buffer);
    return out;
}

// --- JPEG 2000 ------------------------------------------------------------------

// Lossless; one plane of samples (precision bits each) per component.
inline Bytes EncodeJ2k(int width, int height, const std::vector<std::vector<int>>& planes, bool jp2, int precision = 8,
                       OPJ_COLOR_SPACE colorSpace = OPJ_CLRSPC_UNSPECIFIED)
{
    std::vector<opj_image_cmptparm_t> parameters(planes.size());
    for (opj_image_cmptparm_t& p : parameters) {
        p = {};
        p.dx = p.dy = 1;
        p.w = static_cast<OPJ_UINT32>(width);
        p.h = static_cast<OPJ_UINT32>(height);
        p.prec = static_cast<OPJ_UINT32>(precision);
    }
    // Without a stated colour space, three or more planes count as sRGB, one or two as grey.
    opj_image_t* image = opj_image_create(
        static_cast<OPJ_UINT32>(planes.size()), parameters.data(),
        colorSpace == OPJ_CLRSPC_UNSPECIFIED ? (planes.size() >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY) : colorSpace);
    // opj_image_create leaves the image area at zero, so the far corner is set here.
    image->x1 = static_cast<OPJ_UINT32>(width);
    image->y1 = static_cast<OPJ_UINT32>(height);
    for (std::size_t c = 0; c < planes.size(); ++c) {
        std::memcpy(image->comps[c].data, planes[c].data(), planes[c].size() * sizeof(int));
        if (c == 3)
            image->comps[c].alpha = 1;
    }
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings);
    // The default of six resolutions needs sides of at least 2^5 = 32 pixels; a single one lets a
    // picture be as small as 1 by 1.
    settings.numresolution = 1;
    opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_setup_encoder(codec, &settings, image);

    // position is kept apart from the size of bytes because the encoder can go back to fill in
    // lengths: with 100 bytes held, a seek to 40 and a write of 4 replaces bytes 40 to 43 and the
    // size stays 100.
    struct Sink {
        Bytes bytes;
        std::size_t position = 0;
    } sink;
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, [](void* data, OPJ_SIZE_T size, void* user) -> OPJ_SIZE_T {
        auto* s = static_cast<Sink*>(user);
        if (s->bytes.size() < s->position + size)
            s->bytes.resize(s->position + size);
        std::memcpy(s->bytes.data() + s->position, data, size);
        s->position += size;
        return size;
    });
    opj_stream_set_skip_function(stream, [](OPJ_OFF_T count, void* user) -> OPJ_OFF_T {
        auto* s = static_cast<Sink*>(user);
        s->position += static_cast<std::size_t>(count);
        // Skipping past the end adds zero bytes, which hold the place until a later write.
        if (s->bytes.size() < s->position)
            s->bytes.resize(s->position);
        return count;
    });
    opj_stream_set_seek_function(stream, [](OPJ_OFF_T position, void* user) -> OPJ_BOOL {
        auto* s = static_cast<Sink*>(user);
        s->position = static_cast<std::size_t>(position);
        return OPJ_TRUE;
    });
    // The steps run in this order and stop at the first failure, which gives an empty vector after
    // the same clean-up.
    const bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok ? sink.bytes : Bytes();
}

} // namespace pictures
