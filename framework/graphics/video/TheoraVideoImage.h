#pragma once
// A video image playing Ogg Theora files through the Theora clip kit, which
// decodes ahead on its worker thread; the image copies the frame that is due
// whenever its time changes.

#include <cstdint>
#include <string>

#include "framework/graphics/video/VideoImage.h"
#include "platform/theora/theora_video.h"

struct PakFile;

namespace talvo {
class LogChannel;
}

namespace Kiln {

// The log channel of the clip kit's lines ("theora", information): every
// image's opening gives the kit this log unless another is given.
talvo::LogChannel& TheoraLog();

// Reads a file for the clip kit through the pak layer (archives first, then
// the disk).
class PakTheoraFileDataSource : public TheoraDataSource {
public:
    // Throws VideoError "Can't open video file: " + path.
    explicit PakTheoraFileDataSource(const std::string& path);
    ~PakTheoraFileDataSource() override;
    PakTheoraFileDataSource(const PakTheoraFileDataSource&) = delete;
    PakTheoraFileDataSource& operator=(const PakTheoraFileDataSource&) = delete;

    int Read(void* buffer, int count) override;
    std::string GetName() override { return mPath; }
    void Seek(std::int64_t position) override;
    // Measured when the file was opened.
    std::int64_t GetSize() override { return mSize; }
    std::int64_t Tell() override;

private:
    PakFile* mFile = nullptr;
    std::string mPath;
    std::int64_t mSize = 0;
};

class TheoraVideoImage : public VideoImage {
public:
    TheoraVideoImage();
    explicit TheoraVideoImage(KilnAppBase* app);
    ~TheoraVideoImage() override;

    // The clip's length; 0 without a clip.
    float GetDuration() override;
    // Opens the file as a clip of the process-wide manager (made with one
    // worker thread when there is none). Throws VideoError when the file
    // cannot be opened, holds no Theora video or ends before its last frame;
    // the image is then left without a clip.
    void OpenVideo(const std::string& path) override;
    void CloseVideo() override;
    void OnTimeChanged(float previousTime) override;
    void Update() override;
    // 0 stop (back to the start), 1 play once, 2 pause, 3 play looped.
    void SetPlayState(int state) override;

    // The frame that is due into the pixels.
    void CopyFrame();

    TheoraVideoClip* GetClip() const { return mClip; }
    TheoraVideoManager* GetManager() const { return mManager; }
    bool IsStarted() const { return mStarted; }
    float GetLastTime() const { return mLastTime; }

private:
    // Enough frames were ready once (or the clip has decoded all it has).
    bool CheckStarted();

    float mLastTime = 0.0f;
    bool mStarted = false;
    TheoraVideoClip* mClip = nullptr;
    TheoraVideoManager* mManager = nullptr;
    std::string mPath;
};

} // namespace Kiln
