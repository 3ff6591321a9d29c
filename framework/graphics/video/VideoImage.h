#pragma once
// Images whose pixels are the current frame of a video. The owner sets the
// time in seconds; the image decodes up to the frame of that time and copies
// it into its pixels.

#include <memory>
#include <stdexcept>
#include <string>

#include "framework/graphics/MemoryImage.h"

namespace Kiln {

// What the video images and streams throw: the text says what failed, with
// the file's path where there is one.
class VideoError : public std::runtime_error {
public:
    explicit VideoError(const std::string& text) : std::runtime_error(text) {}
};

class VideoImage : public MemoryImage {
public:
    // Belongs to the process-wide application (none: not registered).
    VideoImage();
    explicit VideoImage(KilnAppBase* app);
    ~VideoImage() override;

    // Video operations, in their fixed order.
    // Length of the video in seconds.
    virtual float GetDuration() = 0;
    // Opens the file and sizes the image; throws VideoError.
    virtual void OpenVideo(const std::string& path) = 0;
    virtual void CloseVideo() = 0;
    // Follows a change of the time.
    virtual void OnTimeChanged(float previousTime) = 0;
    // Catches up with the time.
    virtual void Update() = 0;
    // 0 stop, 1 play once, 2 pause, 3 play looped.
    virtual void SetPlayState(int state) = 0;

    // A new value keeps the old one as the previous time and is followed by
    // OnTimeChanged; the same value does nothing.
    void SetTime(float time);
    float GetTime() const { return mTime; }
    float GetPreviousTime() const { return mPreviousTime; }
    // 0 stopped (a once-through video reached its end), 1 play once, 3 play
    // looped.
    void SetPlayMode(int mode) { mPlayMode = mode; }
    int GetPlayMode() const { return mPlayMode; }
    // The video gives the image's alpha channel instead of its colours.
    void SetAlphaMode(bool alphaMode) { mAlphaMode = alphaMode; }
    bool GetAlphaMode() const { return mAlphaMode; }

protected:
    float mTime = 0.0f;
    float mPreviousTime = 0.0f;
    int mPlayMode = 1;
    bool mAlphaMode = false;
};

// A source of decoded video frames.
class VideoStream {
public:
    virtual ~VideoStream() = default;
    virtual void Open(const std::string& path) = 0;
    virtual void Close() = 0;
    virtual float GetDuration() = 0;
    // Seconds per frame.
    virtual float GetFrameDuration() = 0;
    // False at the end of the file.
    virtual bool DecodeNextFrame() = 0;
    // False when no decoded frame is available.
    virtual bool CopyFrameTo(MemoryImage* image) = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
};

// The largest texture the 3-D device reports; no video frame may be larger.
// The 3-D interface sets it at every device start (a side of 0 leaves the
// old value); until then it is the software device's.
void SetVideoFrameMaximum(int width, int height);
int GetVideoFrameMaximumWidth();
int GetVideoFrameMaximumHeight();
// Throws VideoError when a frame of the size is larger than that.
void CheckVideoFrameSize(const std::string& path, int width, int height);

// The video image for a material texture: the texture path without its
// extension plus ".ogv" (a Theora image) or else ".ivf" (a VP8 image),
// whichever exists first. A name holding "_loop" plays looped. Null when
// neither file exists; a file that cannot be played throws VideoError.
std::unique_ptr<VideoImage> CreateVideoImage(const std::string& texturePath, bool alphaMode);

} // namespace Kiln
