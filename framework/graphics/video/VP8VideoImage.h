#pragma once
// A video image playing VP8 video from IVF files, with an optional alpha
// companion: a second IVF file of the same name with "_" in front, whose
// pictures become the alpha channel.

#include <memory>
#include <string>

#include "framework/graphics/video/VP8Stream.h"
#include "framework/graphics/video/VideoImage.h"
#include "framework/graphics/video/YuvTables.h"

namespace Kiln {

class VP8VideoImage : public VideoImage {
public:
    VP8VideoImage();
    explicit VP8VideoImage(KilnAppBase* app);
    ~VP8VideoImage() override;

    float GetDuration() override { return mDuration; }
    // Opens the video (and its companion) and fills the image with opaque
    // white. Throws VideoError.
    void OpenVideo(const std::string& path) override;
    // Closes both streams; the frame count starts again at 0.
    void CloseVideo() override;
    void OnTimeChanged(float previousTime) override;
    void Update() override;
    // Does nothing: the play mode decides what happens at the end.
    void SetPlayState(int) override {}

    // Decodes every frame due at the position, times the ones not already
    // past, and copies the last one into the pixels.
    void do_update();

    // The picture's colours into the image (its alpha bytes stay), and the
    // picture's blue as the image's alpha (its colours stay). Both write
    // only where the picture and the image overlap.
    static void copy_to_texture(const YuvPicture& picture, MemoryImage* image);
    static void copy_to_texture_alpha_mode(const YuvPicture& picture, MemoryImage* image);

    VP8Stream* GetColourStream() const { return mColourStream.get(); }
    VP8Stream* GetAlphaStream() const { return mAlphaStream.get(); }
    int GetFramesDecoded() const { return mFramesDecoded; }
    float GetPosition() const { return mPosition; }
    float GetLastUpdateTime() const { return mLastUpdateTime; }
    float GetFrameDuration() const { return mFrameDuration; }
    int GetLastShown() const { return mLastShown; }

private:
    // One frame of each stream; false when either has ended.
    bool DecodeStreams();

    std::unique_ptr<VP8Stream> mColourStream;
    std::unique_ptr<VP8Stream> mAlphaStream;
    int mVideoWidth = 0;
    int mVideoHeight = 0;
    int mFramesDecoded = 0;
    float mPosition = 0.0f;
    float mLastUpdateTime = 0.0f;
    float mDuration = 0.0f;
    float mFrameDuration = 0.0f;
    int mLastShown = -1;
};

} // namespace Kiln
