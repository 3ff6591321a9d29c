#pragma once
// VP8 video stored in IVF files, decoded frame by frame on the calling
// thread.
//
// The IVF file: a 32-byte header ("DKIF", version, header length, codec,
// width, height, rate, scale, frame count, unused; little-endian), then per
// frame a 12-byte frame header (frame size, time stamp) and frame size bytes
// of VP8 data. A frame count of 0 or 0xFFFFFFFF (what a writer to a pipe
// leaves) is unknown: the frames are counted.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/graphics/video/VideoImage.h"
#include "framework/graphics/video/YuvTables.h"

struct PakFile;
struct vpx_codec_ctx;

namespace Kiln {

// Frame timing of an IVF header. A rate of 1000 or more, and a rate or
// scale of 0, play 30 frames a second; otherwise the frame rate is half the
// stored rate / scale.
struct IvfTiming {
    float frameDuration = 0.0f; // seconds per frame
    float duration = 0.0f;      // frameDuration x frame count
};
IvfTiming ComputeIvfTiming(std::uint32_t rate, std::uint32_t scale, std::uint32_t frameCount);

// The file name with "_" put before it: movies/intro.ivf gives
// movies/_intro.ivf.
std::string VideoCompanionPath(const std::string& path);

class VP8Stream : public VideoStream {
public:
    // Opens the file; throws VideoError.
    explicit VP8Stream(const std::string& path);
    ~VP8Stream() override;
    VP8Stream(const VP8Stream&) = delete;
    VP8Stream& operator=(const VP8Stream&) = delete;

    void Open(const std::string& path) override;
    // Closes the file and stops the decoder; Open starts again.
    void Close() override;
    float GetDuration() override { return mDuration; }
    float GetFrameDuration() override { return mFrameDuration; }
    // Reads and decodes one frame; false when no whole frame header is left.
    // A frame that fails to decode is not reported; a key frame larger than
    // the header's size is not decoded.
    bool DecodeNextFrame() override;
    // The last decoded picture into the image (its alpha bytes with the
    // alpha flag set); false when the decoder has no new picture.
    bool CopyFrameTo(MemoryImage* image) override;
    int GetWidth() override { return mWidth; }
    int GetHeight() override { return mHeight; }

    void SetAlphaFlag(bool alpha) { mAlphaFlag = alpha; }
    bool GetAlphaFlag() const { return mAlphaFlag; }
    bool IsOpen() const { return mFile != nullptr; }
    // The frames the file holds when it holds each of them whole, and as
    // many as its header promises; none for a file cut short. The stream
    // stands where it stood.
    std::optional<std::uint32_t> WholeFrameCount();
    const std::string& GetPath() const { return mPath; }
    // Bytes the frame buffer holds room for.
    std::size_t GetFrameBufferCapacity() const { return mFrameBuffer.size(); }

private:
    struct FileCloser {
        void operator()(PakFile* file) const;
    };
    struct DecoderDeleter {
        void operator()(vpx_codec_ctx* decoder) const;
    };

    void OpenFile();
    void ReadHeader();
    std::uint32_t CountFrames();
    void ReadFramePayload(std::uint32_t frameSize);

    bool mAlphaFlag = false;
    std::unique_ptr<vpx_codec_ctx, DecoderDeleter> mDecoder;
    const void* mFrameIterator = nullptr;
    std::uint8_t mFrameHeader[12] = {};
    std::unique_ptr<PakFile, FileCloser> mFile;
    std::int64_t mFileSize = 0;
    std::vector<std::uint8_t> mFrameBuffer; // grows to the largest frame read
    float mDuration = 0.0f;
    float mFrameDuration = 0.0f;
    int mWidth = 0;
    int mHeight = 0;
    std::string mPath;
};

} // namespace Kiln
