/*
 * Holds what the video images share: the largest frame size the device allows, the time setter
 * that drives decoding, and the factory that picks a decoder by the files present. The size limits
 * are process-wide, and opening a VP8 video checks its frames against them.
 */
#include "framework/graphics/video/VideoImage.h"

#include <atomic>

#include "framework/core/util/Paths.h"
#include "framework/graphics/video/TheoraVideoImage.h"
#include "framework/graphics/video/VP8VideoImage.h"
#include "platform/d3d9/machine.h"

namespace Kiln {

namespace {

// 0 until a device reports its sides.
std::atomic<int> gFrameMaximumWidth{0};
std::atomic<int> gFrameMaximumHeight{0};

} // namespace

void SetVideoFrameMaximum(int width, int height)
{
    // Each side is taken on its own, so a report of 4096 x 0 changes the width and keeps the old
    // height.
    if (width > 0)
        gFrameMaximumWidth = width;
    if (height > 0)
        gFrameMaximumHeight = height;
}

int GetVideoFrameMaximumWidth()
{
    const int width = gFrameMaximumWidth;
    return width > 0 ? width : static_cast<int>(platform::d3d9::standard_caps().max_texture_width);
}

int GetVideoFrameMaximumHeight()
{
    const int height = gFrameMaximumHeight;
    return height > 0 ? height : static_cast<int>(platform::d3d9::standard_caps().max_texture_height);
}

void CheckVideoFrameSize(const std::string& path, int width, int height)
{
    const int maxWidth = GetVideoFrameMaximumWidth();
    const int maxHeight = GetVideoFrameMaximumHeight();
    // A side equal to the limit passes: with a maximum of 2048, 2048 is accepted and 2049 throws.
    if (width > maxWidth || height > maxHeight)
        throw VideoError("The video's frames (" + std::to_string(width) + " x " + std::to_string(height) +
                         ") are larger than the largest texture of the device (" + std::to_string(maxWidth) + " x " +
                         std::to_string(maxHeight) + "): " + path);
}

VideoImage::VideoImage() { ForceAlphaFlags(false, false); }

VideoImage::VideoImage(KilnAppBase* app) : MemoryImage(app) { ForceAlphaFlags(false, false); }

VideoImage::~VideoImage() = default;

void VideoImage::SetTime(float time)
{
    if (time == mTime)
        return;
    mPreviousTime = mTime;
    // Both times are stored before the call, because OnTimeChanged works from mTime.
    mTime = time;
    OnTimeChanged(mPreviousTime);
}

std::unique_ptr<VideoImage> CreateVideoImage(const std::string& texturePath, bool alphaMode)
{
    const std::size_t sep = texturePath.find_last_of("/\\");
    const std::size_t dot = texturePath.find_last_of('.');
    // A dot counts as the start of an extension only after the last separator: "clips.v2/intro"
    // stays whole, "clips.v2/intro.png" loses ".png".
    const std::string base =
        dot != std::string::npos && (sep == std::string::npos || dot > sep) ? texturePath.substr(0, dot) : texturePath;

    std::unique_ptr<VideoImage> image;
    std::string path = base + ".ogv";
    if (ContentFileExists(path)) {
        image = std::make_unique<TheoraVideoImage>();
    } else {
        path = base + ".ivf";
        if (!ContentFileExists(path))
            return nullptr;
        image = std::make_unique<VP8VideoImage>();
    }
    // The whole path is searched, so a folder name holding "_loop" also makes the video loop.
    if (path.find("_loop") != std::string::npos)
        image->SetPlayMode(3);
    // Has to precede OpenVideo, which reads the alpha mode to choose its streams. If opening
    // throws, the unique_ptr frees the image.
    image->SetAlphaMode(alphaMode);
    image->OpenVideo(path);
    return image;
}

} // namespace Kiln
