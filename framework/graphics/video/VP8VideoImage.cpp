/*
 * Keeps an image's pixels in step with a video by decoding forward from the first frame until the
 * frame due at mPosition is reached. SetTime (through OnTimeChanged) and Update move the position,
 * do_update decodes and copies, and going backwards means closing and reopening the file. The
 * colour stream and the alpha stream advance together, one frame each, and write separate bytes of
 * the same pixels. CloseVideo has to come before a reopening, because it is what sets
 * mFramesDecoded back to 0.
 */
#include "framework/graphics/video/VP8VideoImage.h"

#include <optional>
#include <string>

#include "framework/core/app/VideoDecodeTime.h"
#include "framework/core/types/Color.h"
#include "framework/core/types/IntRect.h"
#include "framework/core/util/Paths.h"
#include "talvo/Profiler.h"
#include "talvo/Timer.h"

namespace Kiln {

namespace {

// Walks the part of the picture that the image's lock covers, in pairs of
// pixels sharing one chroma sample, and hands each pixel to write with its
// luma and the red, green and blue offsets of its chroma pair.
template <typename WritePixel>
void WalkPicture(const YuvPicture& picture, MemoryImage* image, WritePixel write)
{
    // The loops run over the locked rectangle and not over the picture's size, so a decoded
    // picture larger than the image does not write outside it.
    Image::Lock lock(image, IntRect(0, 0, picture.width, picture.height), 2);
    if (!lock.mBits)
        return;
    const YuvTables& t = GetYuvTables();
    const int width = lock.mRect.width;
    const int height = lock.mRect.height;
    auto* rowBytes = reinterpret_cast<std::uint8_t*>(lock.mBits);
    for (int r = 0; r < height; ++r, rowBytes += lock.mPitch) {
        const std::uint8_t* yRow = picture.planes[0] + static_cast<std::ptrdiff_t>(r) * picture.strides[0];
        // Chroma has half the resolution both ways: the pixel in row 5, column 7 takes its u and v
        // from row 2, column 3.
        const std::uint8_t* uRow = picture.planes[1] + static_cast<std::ptrdiff_t>(r / 2) * picture.strides[1];
        const std::uint8_t* vRow = picture.planes[2] + static_cast<std::ptrdiff_t>(r / 2) * picture.strides[2];
        auto* out = reinterpret_cast<std::uint32_t*>(rowBytes);
        for (int x = 0; x < width; x += 2) {
            const int u = uRow[x / 2];
            const int v = vRow[x / 2];
            const int red = t.red[v];
            // Both green parts are fixed-point values with 16 fraction bits; adding them before
            // the shift keeps the fractions that two separate shifts would drop.
            const int green = (t.greenU[u] + t.greenV[v]) >> 16;
            const int blue = t.blue[u];
            write(t, out[x], yRow[x], red, green, blue);
            // With an odd width the last pair has one pixel.
            if (x + 1 < width)
                write(t, out[x + 1], yRow[x + 1], red, green, blue);
        }
    }
}

} // namespace

VP8VideoImage::VP8VideoImage() = default;

VP8VideoImage::VP8VideoImage(KilnAppBase* app) : VideoImage(app) {}

VP8VideoImage::~VP8VideoImage()
{
    if (mColourStream)
        mColourStream->Close();
    if (mAlphaStream)
        mAlphaStream->Close();
    mAlphaStream.reset();
    mColourStream.reset();
}

void VP8VideoImage::OpenVideo(const std::string& path)
{
    SetFilePath(path);
    VP8Stream* main = nullptr;
    // In alpha mode the file itself is the alpha source: no companion is looked for, and the
    // colours stay at the white filled in below.
    if (mAlphaMode) {
        mColourStream.reset();
        mAlphaStream = std::make_unique<VP8Stream>(path);
        main = mAlphaStream.get();
    } else {
        mColourStream = std::make_unique<VP8Stream>(path);
        const std::string companion = VideoCompanionPath(path);
        if (ContentFileExists(companion))
            mAlphaStream = std::make_unique<VP8Stream>(companion);
        else
            mAlphaStream.reset();
        main = mColourStream.get();
    }
    // A film cut short is refused, not played up to its cut; so is one
    // whose alpha companion is cut short or ends before the film, which
    // would stop the video at the companion's end.
    const std::optional<std::uint32_t> frames = main->WholeFrameCount();
    std::string fault;
    if (!frames) {
        // The companion is compared with the film only when both exist; in alpha mode main is the
        // alpha stream itself. A companion with more frames than the film is accepted, as
        // DecodeStreams stops at the film's end.
        fault = path + " ends before its last frame.";
    } else if (mAlphaStream && main != mAlphaStream.get()) {
        const std::string& companion = mAlphaStream->GetPath();
        if (const std::optional<std::uint32_t> alphaFrames = mAlphaStream->WholeFrameCount(); !alphaFrames)
            fault = companion + " ends before its last frame.";
        else if (*alphaFrames < *frames)
            fault = companion + " holds " + std::to_string(*alphaFrames) + " frames, fewer than the " +
                    std::to_string(*frames) + " of " + path + ".";
    }
    if (!fault.empty()) {
        mAlphaStream.reset();
        mColourStream.reset();
        throw VideoError(fault);
    }
    if (main->GetWidth() > GetVideoFrameMaximumWidth() || main->GetHeight() > GetVideoFrameMaximumHeight()) {
        // The sizes are copied out first because main points into one of the streams released
        // next. With both streams gone before the throw, a later do_update finds nothing to decode
        // and returns.
        const int width = main->GetWidth();
        const int height = main->GetHeight();
        mAlphaStream.reset();
        mColourStream.reset();
        CheckVideoFrameSize(path, width, height);
    }
    mVideoWidth = main->GetWidth();
    mVideoHeight = main->GetHeight();
    mDuration = main->GetDuration();
    mFrameDuration = main->GetFrameDuration();
    if (mAlphaStream)
        mAlphaStream->SetAlphaFlag(true);

    Create(mVideoWidth, mVideoHeight);
    FillRectangle(IntRect(0, 0, mVideoWidth, mVideoHeight), Color(255, 255, 255, 255), 0);
    // No frame count equals -1, so the next do_update copies its picture. Without this, a
    // reopening that decodes up to the same count as before would leave the white fill showing.
    mLastShown = -1;
}

void VP8VideoImage::CloseVideo()
{
    if (mColourStream)
        mColourStream->Close();
    if (mAlphaStream)
        mAlphaStream->Close();
    mFramesDecoded = 0;
}

bool VP8VideoImage::DecodeStreams()
{
    // The companion advances with the film: past the film's last frame it
    // would give that picture the alpha of a frame the film does not have.
    const bool colour = !mColourStream || mColourStream->DecodeNextFrame();
    const bool alpha = colour && (!mAlphaStream || mAlphaStream->DecodeNextFrame());
    return colour && alpha;
}

void VP8VideoImage::do_update()
{
    talvo::ProfileBlock block("VP8VideoImage::do_update");
    // Nothing opened: no stream could ever end the loop.
    if (!mColourStream && !mAlphaStream)
        return;
    // Frame n is due from n x mFrameDuration on. With 0.04 s a frame and position 0.1, frames 0, 1
    // and 2 (at 0, 0.04 and 0.08) are decoded and frame 3 (at 0.12) waits. Frames 0 and 1 have
    // already ended by then, so just frame 2 is timed.
    while (static_cast<float>(mFramesDecoded) * mFrameDuration <= mPosition) {
        bool decoded;
        if (mPosition > static_cast<float>(mFramesDecoded + 1) * mFrameDuration) {
            // Already past: no timing.
            decoded = DecodeStreams();
        } else {
            const std::uint64_t start = TicksToMilliseconds(HighResolutionTicks());
            decoded = DecodeStreams();
            const std::uint64_t end = TicksToMilliseconds(HighResolutionTicks());
            AddVideoDecodeTime(static_cast<int>(end - start));
        }
        if (decoded) {
            ++mFramesDecoded;
            continue;
        }

        if (mPlayMode == 1)
            mPlayMode = 0;
        // A once-through video stays on its last frame.
        if (mPlayMode != 3)
            break;
        // Has to be read before CloseVideo clears the count.
        const bool passHadFrames = mFramesDecoded > 0;
        CloseVideo();
        OpenVideo(GetFilePath());
        // The position starts again while mTime runs on, so after the first loop the two differ.
        // The loop then goes round once more and decodes the first frame, due at 0.
        mPosition = 0.0f;
        mLastUpdateTime = mTime;
        // A video without a readable frame would restart for ever.
        if (!passHadFrames)
            break;
    }

    // However many frames were decoded above, the pixels are written once, with the last picture.
    if (mFramesDecoded != mLastShown) {
        if (mColourStream)
            mColourStream->CopyFrameTo(this);
        if (mAlphaStream)
            mAlphaStream->CopyFrameTo(this);
        mLastShown = mFramesDecoded;
    }
}

void VP8VideoImage::OnTimeChanged(float previousTime)
{
    const float d = mTime - previousTime;
    if (d == 0.0f)
        return;
    // The step is added to the position instead of taking mTime itself, since looping sets the
    // position back: if a loop restarted at time 4.0, a step to 4.1 leads to position 0.1.
    const float old = mPosition;
    mPosition = old + d;
    if (mPosition < 0.0f) {
        CloseVideo();
        OpenVideo(GetFilePath());
        mPosition = mTime;
        mLastUpdateTime = 0.0f;
        do_update();
    } else if (mPosition >= old) {
        do_update();
    } else {
        // Backwards: decode again from the first frame.
        CloseVideo();
        OpenVideo(GetFilePath());
        mLastUpdateTime = mTime;
        do_update();
    }
}

void VP8VideoImage::Update()
{
    const float d = mTime - mLastUpdateTime;
    if (d == 0.0f)
        return;
    mPosition += d;
    do_update();
    // Stored after the decoding, so another call at the same time finds a difference of 0 and
    // returns.
    mLastUpdateTime = mTime;
}

void VP8VideoImage::copy_to_texture(const YuvPicture& picture, MemoryImage* image)
{
    talvo::ProfileBlock block("VP8VideoImage::copy_to_texture");
    InitYuvTables();
    WalkPicture(picture, image, [](const YuvTables& t, std::uint32_t& pixel, int y, int red, int green, int blue) {
        // The top byte is kept: 0x80000000 with red 0x10, green 0x20 and blue 0x30 becomes
        // 0x80102030.
        pixel = (pixel & 0xFF000000u) | static_cast<std::uint32_t>(t.L(y + red)) << 16 |
                static_cast<std::uint32_t>(t.L(y + green)) << 8 | t.L(y + blue);
    });
}

void VP8VideoImage::copy_to_texture_alpha_mode(const YuvPicture& picture, MemoryImage* image)
{
    talvo::ProfileBlock block("VP8VideoImage::copy_to_texture_alpha_mode");
    InitYuvTables();
    WalkPicture(picture, image, [](const YuvTables& t, std::uint32_t& pixel, int y, int, int, int blue) {
        // The reverse mask: 0xFF102030 with a blue of 0x40 becomes 0x40102030.
        pixel = (pixel & 0x00FFFFFFu) | static_cast<std::uint32_t>(t.L(y + blue)) << 24;
    });
}

} // namespace Kiln
