#include "framework/graphics/image/ImageWriter.h"

#include <png.h>

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include "framework/graphics/image/JpegSupport.h"
#include "platform/posix/file.h"

namespace ImageLib {
namespace {

// A temporary file beside the target, renamed over it by Commit and
// removed otherwise.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& target) : mTarget(platform::resolve_path(target))
    {
        // Exclusive creation: a name another writer holds is skipped.
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 100 && !mFile; ++attempt) {
            mPath = mTarget + ".tmp" + std::to_string(++counter);
            mFile = std::fopen(mPath.c_str(), "wbx");
            mCreated = mFile != nullptr;
            if (!mFile && errno != EEXIST)
                break;
        }
    }
    ~TemporaryFile()
    {
        if (mFile)
            std::fclose(mFile);
        if (!mCommitted && mCreated)
            std::remove(mPath.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    std::FILE* File() const { return mFile; }

    bool Commit()
    {
        const bool written = std::fflush(mFile) == 0 && !std::ferror(mFile);
        const bool closed = std::fclose(mFile) == 0;
        mFile = nullptr;
        mCommitted = written && closed && std::rename(mPath.c_str(), mTarget.c_str()) == 0;
        return mCommitted;
    }

private:
    std::string mTarget;
    std::string mPath;
    std::FILE* mFile = nullptr;
    bool mCreated = false;
    bool mCommitted = false;
};

bool ImageWritable(const std::uint32_t* bits, int width, int height) { return bits && width > 0 && height > 0; }

// --- JPEG -------------------------------------------------------------------------

// Runs between setjmp and its longjmp target: declares nothing that needs
// destroying.
bool CompressJpeg(jpeg_compress_struct& cinfo, JpegErrorManager& errors, std::FILE* file, const Image& image, int quality,
                  std::uint8_t* row)
{
    if (setjmp(errors.mJump))
        return false;
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(image.mWidth);
    cinfo.image_height = static_cast<JDIMENSION>(image.mHeight);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        const std::uint32_t* in = image.Bits() + static_cast<std::size_t>(cinfo.next_scanline) * image.mWidth;
        for (int x = 0; x < image.mWidth; ++x) {
            row[x * 3] = static_cast<std::uint8_t>(in[x] >> 16);
            row[x * 3 + 1] = static_cast<std::uint8_t>(in[x] >> 8);
            row[x * 3 + 2] = static_cast<std::uint8_t>(in[x]);
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

// --- PNG --------------------------------------------------------------------------

void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void OnPngWarning(png_structp, png_const_charp) {}

class PngWriteStruct {
public:
    PngWriteStruct()
    {
        mPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &OnPngError, &OnPngWarning);
        if (mPng)
            mInfo = png_create_info_struct(mPng);
    }
    ~PngWriteStruct() { png_destroy_write_struct(&mPng, mInfo ? &mInfo : nullptr); }
    PngWriteStruct(const PngWriteStruct&) = delete;
    PngWriteStruct& operator=(const PngWriteStruct&) = delete;

    png_structp mPng = nullptr;
    png_infop mInfo = nullptr;
};

// Runs between setjmp and its longjmp target: declares nothing that needs
// destroying.
bool CompressPng(png_structp png, png_infop info, std::FILE* file, const std::uint32_t* bits, int width, int height,
                 std::ptrdiff_t pitch)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_color_8 significant{};
    significant.red = significant.green = significant.blue = significant.alpha = 8;
    png_set_sBIT(png, info, &significant);
    png_set_bgr(png);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const auto* first = reinterpret_cast<const std::uint8_t*>(bits);
    for (int y = 0; y < height; ++y)
        png_write_row(png, first + y * pitch);
    png_write_end(png, info);
    return true;
}

} // namespace

bool WriteJpegFile(const std::string& path, const Image& image, int quality)
{
    if (!ImageWritable(image.Bits(), image.mWidth, image.mHeight))
        return false;
    TemporaryFile out(path);
    if (!out.File())
        return false;
    std::vector<std::uint8_t> row(static_cast<std::size_t>(image.mWidth) * 3);
    jpeg_compress_struct cinfo{};
    JpegErrorManager errors;
    cinfo.err = UseJpegErrorManager(errors);
    const bool done = CompressJpeg(cinfo, errors, out.File(), image, quality, row.data());
    jpeg_destroy_compress(&cinfo);
    return done && out.Commit();
}

bool WritePngFile(const std::string& path, const Image& image)
{
    return WritePngRows(path, image.Bits(), image.mWidth, image.mHeight, static_cast<std::ptrdiff_t>(image.mWidth) * 4);
}

bool WritePngRows(const std::string& path, const std::uint32_t* bits, int width, int height, std::ptrdiff_t pitch)
{
    if (!ImageWritable(bits, width, height))
        return false;
    TemporaryFile out(path);
    if (!out.File())
        return false;
    PngWriteStruct write;
    if (!write.mInfo)
        return false;
    return CompressPng(write.mPng, write.mInfo, out.File(), bits, width, height, pitch) && out.Commit();
}

} // namespace ImageLib
