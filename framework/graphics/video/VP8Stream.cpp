/*
 * Decodes VP8 pictures from an IVF file one at a time through libvpx. Open reads the file header
 * for size and timing, counts the frames when the header promises none, and then starts the
 * decoder. From there DecodeNextFrame moves one frame on through the file, and CopyFrameTo fetches
 * the decoder's picture and hands its three planes to the copy routines of VP8VideoImage. The file
 * position is shared state: decoding has to start at a frame header, so code that walks the file
 * between decodes must put it back.
 */
#include "framework/graphics/video/VP8Stream.h"

#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/graphics/video/VP8VideoImage.h"
#include "framework/pak/PakFileAccess.h"

namespace Kiln {

namespace {

constexpr std::size_t kIvfHeaderSize = 32;
constexpr std::size_t kFrameHeaderSize = 12;

std::uint32_t U16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | p[1] << 8); }

std::uint32_t U32(const std::uint8_t* p)
{
    // Each byte is widened before its shift: as a promoted int, a top byte of 0x80 or more shifted
    // by 24 would run into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The frames an IVF header promises. A writer that cannot seek back to the
// header (one writing to a pipe) leaves 0 or all ones there: no promise.
std::uint32_t PromisedFrames(const std::uint8_t* header)
{
    const std::uint32_t count = U32(header + 24);
    return count == 0xFFFFFFFFu ? 0 : count;
}

std::int64_t Position(PakFile* file) { return std::max<std::int64_t>(0, TellPakOrDisk(file)); }

// Whether the frame is a key frame announcing a picture wider or taller
// than the file's header: decoding it would only cost time and memory for
// pixels the image cannot show.
bool IsOversizedKeyFrame(const std::uint8_t* frame, std::size_t size, int width, int height)
{
    // In VP8 a clear lowest bit in the first byte marks a key frame, whose start code fills bytes
    // 3 to 5 and whose size fields end at byte 9. The length is tested first, so an empty buffer
    // is not read.
    if (size < 10 || (frame[0] & 1) != 0 || frame[3] != 0x9D || frame[4] != 0x01 || frame[5] != 0x2A)
        return false;
    // The low 14 bits are the size and the top two a scaling hint: the bytes 80 42 give 0x4280,
    // masked to 0x0280, which is 640 pixels.
    const int frameWidth = static_cast<int>(U16(frame + 6) & 0x3FFF);
    const int frameHeight = static_cast<int>(U16(frame + 8) & 0x3FFF);
    return frameWidth > width || frameHeight > height;
}

} // namespace

IvfTiming ComputeIvfTiming(std::uint32_t rate, std::uint32_t scale, std::uint32_t frameCount)
{
    // 64 bits: doubling a large scale must not wrap to 0.
    std::uint64_t r = rate;
    std::uint64_t s = scale;
    if (r >= 1000 || r == 0 || s == 0) {
        r = 30;
        s = 1;
    } else if (r % 2 == 1) {
        // Halving an odd rate in integers would lose its remainder, so the scale is doubled
        // instead: 25 over 1 becomes 2 / 25, or 0.08 s a frame, while an even 60 over 1 becomes 1
        // / 30.
        s *= 2;
    } else {
        r /= 2;
    }
    IvfTiming timing;
    timing.frameDuration = static_cast<float>(s) / static_cast<float>(r);
    timing.duration = timing.frameDuration * static_cast<float>(frameCount);
    return timing;
}

std::string VideoCompanionPath(const std::string& path)
{
    const std::size_t sep = path.find_last_of("/\\");
    const std::size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
    return path.substr(0, nameStart) + "_" + path.substr(nameStart);
}

void VP8Stream::FileCloser::operator()(PakFile* file) const { ClosePakOrDiskFile(file); }

void VP8Stream::DecoderDeleter::operator()(vpx_codec_ctx* decoder) const
{
    vpx_codec_destroy(decoder);
    delete decoder;
}

VP8Stream::VP8Stream(const std::string& path) { Open(path); }

VP8Stream::~VP8Stream() { Close(); }

void VP8Stream::OpenFile()
{
    mFile.reset(OpenPakOrDiskFile(mPath, "rb"));
    if (!mFile)
        throw VideoError("Can't open video file: " + mPath);
    SeekPakOrDisk(mFile.get(), 0, 2);
    mFileSize = Position(mFile.get());
    SeekPakOrDisk(mFile.get(), 0, 0);
}

void VP8Stream::Open(const std::string& path)
{
    if (mFile)
        Close();
    mPath = path;
    OpenFile();
    ReadHeader();

    if (mDuration == 0.0f) {
        // No frame count in the header: count the frames, then stand at the
        // first one again.
        const std::uint32_t count = CountFrames();
        mFile.reset();
        OpenFile();
        // This sets the duration to 0 again, so the counted length has to be stored after it.
        ReadHeader();
        mDuration = mFrameDuration * static_cast<float>(count);
    }

    auto decoder = std::make_unique<vpx_codec_ctx_t>();
    // Until the init succeeds the context stays in a plain unique_ptr, so a failure frees it
    // without calling vpx_codec_destroy on it.
    if (vpx_codec_dec_init(decoder.get(), vpx_codec_vp8_dx(), nullptr, 0) != VPX_CODEC_OK)
        throw VideoError("Failed to initialize decoder");
    mDecoder.reset(decoder.release());
    InitYuvTables();
}

void VP8Stream::Close()
{
    if (!mFile)
        return;
    mFile.reset();
    mDecoder.reset();
    mFrameIterator = nullptr;
}

void VP8Stream::ReadHeader()
{
    std::uint8_t header[kIvfHeaderSize];
    if (ReadPakOrDisk(header, 1, sizeof header, mFile.get()) != sizeof header || std::memcmp(header, "DKIF", 4) != 0)
        throw VideoError(mPath + " is not an IVF file.");
    if (U16(header + 4) != 0)
        std::fputs("Error: Unrecognized IVF version! This file may not decode properly.", stderr);
    mWidth = static_cast<int>(U16(header + 12));
    mHeight = static_cast<int>(U16(header + 14));
    const IvfTiming timing = ComputeIvfTiming(U32(header + 16), U32(header + 20), PromisedFrames(header));
    mFrameDuration = timing.frameDuration;
    mDuration = timing.duration;
}

// Expects the file to stand just past its header and leaves it where the walk stopped. A last
// frame with a cut payload still counts, as DecodeNextFrame accepts it too.
std::uint32_t VP8Stream::CountFrames()
{
    std::uint32_t count = 0;
    std::uint8_t header[kFrameHeaderSize];
    while (ReadPakOrDisk(header, 1, sizeof header, mFile.get()) == sizeof header) {
        ++count;
        // Skipping past the end leaves the next header short.
        const std::int64_t next = std::min<std::int64_t>(Position(mFile.get()) + U32(header), mFileSize);
        if (SeekPakOrDisk(mFile.get(), static_cast<std::int32_t>(next), 0) != 0)
            break;
    }
    return count;
}

std::optional<std::uint32_t> VP8Stream::WholeFrameCount()
{
    if (!mFile)
        return std::nullopt;
    const std::int64_t start = Position(mFile.get());
    std::uint8_t header[kIvfHeaderSize];
    if (SeekPakOrDisk(mFile.get(), 0, 0) != 0 || ReadPakOrDisk(header, 1, sizeof header, mFile.get()) != sizeof header)
        return std::nullopt;
    const std::uint32_t promised = PromisedFrames(header);
    std::uint32_t count = 0;
    bool whole = true;
    std::int64_t position = kIvfHeaderSize;
    std::uint8_t frame[kFrameHeaderSize];
    // A first frame of 100 bytes runs from 32 to 32 + 12 + 100 = 144: a file of 144 bytes holds it
    // whole and ends the loop, one of 140 bytes fails the size test.
    while (position < mFileSize) {
        if (ReadPakOrDisk(frame, 1, sizeof frame, mFile.get()) != sizeof frame) {
            whole = false;
            break;
        }
        const std::int64_t next = position + static_cast<std::int64_t>(sizeof frame) + U32(frame);
        if (next > mFileSize || SeekPakOrDisk(mFile.get(), static_cast<std::int32_t>(next), 0) != 0) {
            whole = false;
            break;
        }
        ++count;
        position = next;
    }
    SeekPakOrDisk(mFile.get(), static_cast<std::int32_t>(start), 0);
    // More frames than promised are accepted. Fewer mean a cut exactly between two frames, which
    // the walk by itself takes for a normal end.
    if (!whole || count < promised)
        return std::nullopt;
    return count;
}

bool VP8Stream::DecodeNextFrame()
{
    if (!mFile || !mDecoder)
        return false;
    if (ReadPakOrDisk(mFrameHeader, 1, sizeof mFrameHeader, mFile.get()) != sizeof mFrameHeader)
        return false;
    ReadFramePayload(U32(mFrameHeader));
    return true;
}

void VP8Stream::ReadFramePayload(std::uint32_t frameSize)
{
    // The buffer never grows past what the file still holds.
    const std::int64_t left = std::max<std::int64_t>(0, mFileSize - Position(mFile.get()));
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::int64_t>(frameSize, left));
    if (mFrameBuffer.size() < wanted)
        mFrameBuffer.resize(wanted);
    const std::size_t got = wanted ? ReadPakOrDisk(mFrameBuffer.data(), 1, wanted, mFile.get()) : 0;
    if (IsOversizedKeyFrame(mFrameBuffer.data(), got, mWidth, mHeight))
        return;
    // An empty payload goes in as null with size 0, since libvpx rejects a non-null pointer
    // without bytes.
    vpx_codec_decode(mDecoder.get(), got ? mFrameBuffer.data() : nullptr, static_cast<unsigned>(got), nullptr, 1);
}

bool VP8Stream::CopyFrameTo(MemoryImage* image)
{
    if (!mDecoder)
        return false;
    // Starting the iterator afresh asks for the picture of the latest decode; after several
    // decodes without a copy, the earlier pictures are passed over.
    mFrameIterator = nullptr;
    const vpx_image_t* frame = vpx_codec_get_frame(mDecoder.get(), &mFrameIterator);
    if (!frame || frame->fmt != VPX_IMG_FMT_I420)
        return false;
    YuvPicture picture;
    picture.width = static_cast<int>(frame->d_w);
    picture.height = static_cast<int>(frame->d_h);
    for (int i = 0; i < 3; ++i) {
        picture.planes[i] = frame->planes[i];
        picture.strides[i] = frame->stride[i];
    }
    if (mAlphaFlag)
        VP8VideoImage::copy_to_texture_alpha_mode(picture, image);
    else
        VP8VideoImage::copy_to_texture(picture, image);
    return true;
}

} // namespace Kiln
