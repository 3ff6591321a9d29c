// JPEG through libjpeg: grey and colour pictures straight into BGRA rows,
// CMYK and YCCK pictures converted from inks to RGB.

#include <csetjmp>
#include <cstddef>
#include <cstdio>
// libjpeg's headers use FILE and size_t without declaring them.
#include <jerror.h>
#include <jpeglib.h>

#include "framework/graphics/image/ImageDecoders.h"
#include "framework/graphics/image/ImageReader.h"
#include "framework/graphics/image/JpegSupport.h"

namespace ImageLib {
namespace {

// Bytes asked of the reader at each refill.
constexpr std::size_t kSourceBufferSize = 4096;
// A file with more scans than this is not a picture but a trap.
constexpr int kMaxScans = 1000;

// mPublic has to stay first: libjpeg keeps only a pointer to it, and the callbacks cast that
// pointer back to the whole struct.
struct ReaderSource {
    jpeg_source_mgr mPublic;
    ImageReader* mReader;
    JOCTET* mBuffer;
    bool mStartOfFile;
};

void InitSource(j_decompress_ptr cinfo) { reinterpret_cast<ReaderSource*>(cinfo->src)->mStartOfFile = true; }

// Returns TRUE on every normal exit, so libjpeg never suspends for lack of data. An input with no
// bytes at all is a fatal error and jumps back to the setjmp in ReadPicture.
boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<ReaderSource*>(cinfo->src);
    std::size_t count = source->mReader->Read(source->mBuffer, kSourceBufferSize);
    if (count == 0) {
        if (source->mStartOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // Only a warning: decoding goes on, and the rows read so far are kept.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A fake end-of-image marker ends a truncated file.
        source->mBuffer[0] = 0xFF;
        source->mBuffer[1] = JPEG_EOI;
        count = 2;
    }
    source->mPublic.next_input_byte = source->mBuffer;
    source->mPublic.bytes_in_buffer = count;
    source->mStartOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    auto* source = reinterpret_cast<ReaderSource*>(cinfo->src);
    if (count <= 0)
        return;
    // Skipping 5000 bytes with 1000 buffered leaves 4000 to go; a refill of 4096 then ends the
    // loop, and 96 bytes remain. Past the end of the input each refill still yields the two marker
    // bytes, so the loop finishes.
    while (count > static_cast<long>(source->mPublic.bytes_in_buffer)) {
        count -= static_cast<long>(source->mPublic.bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    source->mPublic.next_input_byte += count;
    source->mPublic.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr) {}

void UseReader(j_decompress_ptr cinfo, ImageReader& reader)
{
    // Both blocks come from the permanent pool, so jpeg_destroy_decompress frees them and nothing
    // here needs a delete, even after a jump.
    auto* source = static_cast<ReaderSource*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(ReaderSource)));
    source->mBuffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kSourceBufferSize));
    source->mReader = &reader;
    source->mStartOfFile = true;
    source->mPublic.init_source = &InitSource;
    source->mPublic.fill_input_buffer = &FillInputBuffer;
    source->mPublic.skip_input_data = &SkipInputData;
    source->mPublic.resync_to_restart = &jpeg_resync_to_restart;
    source->mPublic.term_source = &TermSource;
    // An empty buffer makes libjpeg call FillInputBuffer before it takes its first byte.
    source->mPublic.bytes_in_buffer = 0;
    source->mPublic.next_input_byte = nullptr;
    cinfo->src = &source->mPublic;
}

// libjpeg calls this as its progress monitor while it works through the scans. Scan 1000 still
// passes; scan 1001 jumps out through the error manager.
void LimitScans(j_common_ptr cinfo)
{
    auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > kMaxScans)
        ERREXIT(cinfo, JERR_BAD_PROGRESSION);
}

// One ink value of a CMYK pixel to a colour channel. Adobe files store the
// inks inverted (0 is full ink).
std::uint32_t FromInks(int ink, int black, bool inverted)
{
    // After this step 255 means no ink in both values, so their product is the light left over.
    // Adding 127 rounds to nearest: 128 and 128 give (16384 + 127) / 255 = 64.
    if (!inverted) {
        ink = 255 - ink;
        black = 255 - black;
    }
    return static_cast<std::uint32_t>((ink * black + 127) / 255);
}

// Runs between setjmp and its longjmp target: declares nothing that needs
// destroying.
bool ReadPicture(jpeg_decompress_struct& cinfo, JpegErrorManager& errors, ImageReader& reader, Image& image,
                 jpeg_progress_mgr& progress)
{
    // Set before jpeg_create_decompress, which can itself fail. A later fatal error lands here and
    // returns false; the caller does the cleanup.
    if (setjmp(errors.mJump))
        return false;
    jpeg_create_decompress(&cinfo);
    // cinfo.mem exists only after the create call, which also clears the struct; the limit,
    // progress and source must therefore be set after it.
    cinfo.mem->max_memory_to_use = kJpegMemoryLimit;
    progress.progress_monitor = &LimitScans;
    cinfo.progress = &progress;
    UseReader(&cinfo, reader);
    jpeg_read_header(&cinfo, TRUE);
    // Checked from the header alone, before libjpeg or the image allocates memory for the full
    // size.
    if (!ImageSizeAllowed(cinfo.image_width, cinfo.image_height))
        return false;

    // libjpeg turns YCCK into CMYK but neither into RGB, so both come out as inks and go through
    // FromInks below.
    const bool inks = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = inks ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    if (!image.Allocate(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height)))
        return false;
    const int width = image.mWidth;

    JSAMPARRAY inkRow = nullptr;
    if (inks) {
        // One row from the image pool, which libjpeg frees at finish or destroy.
        inkRow = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                            cinfo.output_width * cinfo.output_components, 1);
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        // jpeg_read_scanlines advances output_scanline, so the row address is taken before the
        // call and the loop needs no counter.
        std::uint32_t* out = image.Bits() + static_cast<std::size_t>(cinfo.output_scanline) * width;
        if (!inks) {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(out);
            jpeg_read_scanlines(&cinfo, &row, 1);
            continue;
        }
        jpeg_read_scanlines(&cinfo, inkRow, 1);
        const JSAMPLE* in = inkRow[0];
        const bool inverted = cinfo.saw_Adobe_marker;
        for (int x = 0; x < width; ++x, in += 4) {
            // Cyan, magenta and yellow give red, green and blue, each darkened by the shared black
            // value.
            out[x] = 0xFF000000u | FromInks(in[0], in[3], inverted) << 16 | FromInks(in[1], in[3], inverted) << 8 |
                     FromInks(in[2], in[3], inverted);
        }
    }
    // An error here still jumps to the setjmp, and the picture is then dropped although its rows
    // are complete.
    jpeg_finish_decompress(&cinfo);
    return true;
}

// Owns everything that must survive the jump: cinfo, the error manager and the image live in this
// frame, not in ReadPicture.
std::unique_ptr<Image> DecodeJpeg(ImageReader& reader)
{
    jpeg_decompress_struct cinfo{};
    JpegErrorManager errors;
    // Must come before ReadPicture, as creating the decompressor already reports errors through
    // err.
    cinfo.err = UseJpegErrorManager(errors);
    jpeg_progress_mgr progress{};
    auto image = std::make_unique<Image>();
    const bool done = ReadPicture(cinfo, errors, reader, *image, progress);
    // Runs for success and failure alike, before the result is looked at.
    jpeg_destroy_decompress(&cinfo);
    if (!done)
        return nullptr;
    return image;
}

} // namespace

std::unique_ptr<Image> DecodeJpegFile(const std::string& path)
{
    PakFileReader reader(path);
    if (!reader.IsOpen())
        return nullptr;
    return DecodeJpeg(reader);
}

std::unique_ptr<Image> DecodeJpegMemory(const std::uint8_t* data, std::size_t size)
{
    MemoryReader reader(data, size);
    return DecodeJpeg(reader);
}

} // namespace ImageLib
