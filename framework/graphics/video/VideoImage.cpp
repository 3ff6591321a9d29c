#include "framework/graphics/video/VideoImage.h"

#include "framework/core/util/Paths.h"
#include "framework/graphics/video/TheoraVideoImage.h"
#include "framework/graphics/video/VP8VideoImage.h"
#include "framework/pak/PakArchive.h"

namespace Kiln {

VideoImage::VideoImage() { ForceAlphaFlags(false, false); }

VideoImage::VideoImage(KilnAppBase* app) : MemoryImage(app) { ForceAlphaFlags(false, false); }

VideoImage::~VideoImage() = default;

void VideoImage::SetTime(float time)
{
    if (time == mTime)
        return;
    mPreviousTime = mTime;
    mTime = time;
    OnTimeChanged(mPreviousTime);
}

bool VideoFileExists(const std::string& path)
{
    if (PakInterface* pak = SharedPakInterfacePtr())
        return pak->Exists(path.c_str());
    return FileExistsOnDisk(path);
}

std::unique_ptr<VideoImage> CreateVideoImage(const std::string& texturePath, bool alphaMode)
{
    const std::size_t sep = texturePath.find_last_of("/\\");
    const std::size_t dot = texturePath.find_last_of('.');
    const std::string base =
        dot != std::string::npos && (sep == std::string::npos || dot > sep) ? texturePath.substr(0, dot) : texturePath;

    std::unique_ptr<VideoImage> image;
    std::string path = base + ".ogv";
    if (VideoFileExists(path)) {
        image = std::make_unique<TheoraVideoImage>();
    } else {
        path = base + ".ivf";
        if (!VideoFileExists(path))
            return nullptr;
        image = std::make_unique<VP8VideoImage>();
    }
    if (path.find("_loop") != std::string::npos)
        image->SetPlayMode(3);
    image->SetAlphaMode(alphaMode);
    image->OpenVideo(path);
    return image;
}

} // namespace Kiln
