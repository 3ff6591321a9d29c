/*
 * Plays a Theora film as a video image whose clock is set from outside through mTime. OpenVideo
 * gets a clip from the process's manager; each change of time then seeks or advances that clip,
 * and CopyFrame moves the next decoded frame into the locked image. Nothing is shown until
 * CheckStarted finds enough frames decoded. mLastTime holds the time last acted on, and the
 * difference to mTime decides the step. mClip and mManager are set and cleared together, and a
 * failed open leaves both null.
 */
#include "framework/graphics/video/TheoraVideoImage.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "framework/core/types/IntRect.h"
#include "framework/pak/PakFileAccess.h"
#include "talvo/Log.h"

namespace Kiln {

namespace {

void LogTheoraLine(const std::string& line) { TheoraLog() << line << '\n'; }

// The process-wide manager, or one with a worker thread made when none was
// published; that one lives until the process exits. The kit's lines go to
// the log, not to the error output.
TheoraVideoManager* ProcessManager()
{
    // A log function already set by someone else is kept.
    if (!TheoraVideoManager::GetLogFunction())
        TheoraVideoManager::SetLogFunction(&LogTheoraLine);
    static std::unique_ptr<TheoraVideoManager> owned;
    if (TheoraVideoManager* manager = TheoraVideoManager::GetInstance())
        return manager;
    if (!owned)
        owned = std::make_unique<TheoraVideoManager>(1);
    return owned.get();
}

} // namespace

talvo::LogChannel& TheoraLog()
{
    static talvo::LogChannel channel("theora", talvo::log_info_flag);
    return channel;
}

// ---- data source ----

PakTheoraFileDataSource::PakTheoraFileDataSource(const std::string& path) : mPath(path)
{
    mFile = OpenPakOrDiskFile(path, "rb");
    if (!mFile)
        throw VideoError("Can't open video file: " + path);
    // The size is found by going to the end and asking for the position; the last seek rewinds for
    // the first Read. A negative position counts as size 0.
    SeekPakOrDisk(mFile, 0, 2);
    mSize = std::max<std::int64_t>(0, TellPakOrDisk(mFile));
    SeekPakOrDisk(mFile, 0, 0);
}

PakTheoraFileDataSource::~PakTheoraFileDataSource() { ClosePakOrDiskFile(mFile); }

int PakTheoraFileDataSource::Read(void* buffer, int count)
{
    if (count <= 0)
        return 0;
    return static_cast<int>(ReadPakOrDisk(buffer, 1, static_cast<std::size_t>(count), mFile));
}

void PakTheoraFileDataSource::Seek(std::int64_t position)
{
    // The seek below takes a 32-bit offset, so -5 becomes 0 and 3000000000 becomes 2147483647.
    const std::int64_t clamped = std::clamp<std::int64_t>(position, 0, std::numeric_limits<std::int32_t>::max());
    SeekPakOrDisk(mFile, static_cast<std::int32_t>(clamped), 0);
}

std::int64_t PakTheoraFileDataSource::Tell() { return TellPakOrDisk(mFile); }

// ---- image ----

TheoraVideoImage::TheoraVideoImage() = default;

TheoraVideoImage::TheoraVideoImage(KilnAppBase* app) : VideoImage(app) {}

TheoraVideoImage::~TheoraVideoImage() { CloseVideo(); }

float TheoraVideoImage::GetDuration() { return mClip ? static_cast<float>(mClip->GetDuration()) : 0.0f; }

void TheoraVideoImage::OpenVideo(const std::string& path)
{
    // A clip still open would stay with the manager for good.
    CloseVideo();
    // When OnTimeChanged reopens the film, path is mPath itself; assigning it to itself is
    // harmless.
    mPath = path;
    mStarted = false;
    TheoraVideoManager* manager = ProcessManager();
    auto* source = new PakTheoraFileDataSource(path);
    std::string error;
    TheoraVideoClip* clip = manager->CreateVideoClip(source, kTheoraOutputBGRX, 0, false, &error);
    if (!clip)
        throw VideoError(path + " cannot be played: " + error + ".");
    // Stored before the checks below, so that CloseVideo can destroy a refused clip.
    mManager = manager;
    mClip = clip;
    // A film cut short is refused, not played up to its cut.
    if (clip->IsCutShort()) {
        CloseVideo();
        throw VideoError(path + " ends before its last frame.");
    }
    if (clip->GetWidth() > GetVideoFrameMaximumWidth() || clip->GetHeight() > GetVideoFrameMaximumHeight()) {
        // Copied first, because CloseVideo destroys the clip they come from.
        const int width = clip->GetWidth();
        const int height = clip->GetHeight();
        CloseVideo();
        CheckVideoFrameSize(path, width, height);
    }
    // Mode 3 repeats the film, as state 3 does in SetPlayState.
    if (mPlayMode == 3)
        mClip->SetAutoRestart(true);
    Create(mClip->GetWidth(), mClip->GetHeight());
}

// Safe to repeat: the null pointers make a second call do nothing. The destructor and OpenVideo
// both rely on that.
void TheoraVideoImage::CloseVideo()
{
    if (mClip && mManager)
        mManager->DestroyVideoClip(mClip);
    mClip = nullptr;
    mManager = nullptr;
}

// Once true it stays true until OpenVideo resets mStarted, so a later shortage of frames does not
// hold the film again. With 16 precached frames it waits for 8. The caller must have checked
// mClip.
bool TheoraVideoImage::CheckStarted()
{
    if (mStarted)
        return true;
    const int ready = mClip->GetNumReadyFrames();
    // A clip shorter than half the look-ahead starts once it is all decoded.
    if (ready < mClip->GetNumPrecachedFrames() * 0.5 && !(ready > 0 && mClip->IsDecodingFinished()))
        return false;
    mStarted = true;
    return true;
}

// The argument is ignored; the step comes from mTime and mLastTime.
void TheoraVideoImage::OnTimeChanged(float)
{
    if (!mClip || !mManager)
        return;
    if (!CheckStarted())
        return;
    const float t = mTime;
    if (t == mLastTime)
        return;
    if (t > mLastTime) {
        // Seconds that the frames decoded ahead cover.
        const double ahead =
            mClip->GetNumPrecachedFrames() * static_cast<double>(mClip->GetFpsDenominator()) / mClip->GetFpsNumerator();
        const float step = t - mLastTime;
        if (ahead < step)
            mClip->Seek(t); // the clock now stands at t
        else
            mClip->Update(step);
        mLastTime = t;
    } else {
        // Going back to the start opens the film afresh, which replaces mClip and can throw
        // VideoError.
        if (t <= 0.01f) {
            CloseVideo();
            OpenVideo(mPath);
        }
        if (mClip) {
            // The seek sets the clock; the update of zero length lets the clip act on it without
            // moving on.
            mClip->Seek(t);
            mClip->Update(0.0);
        }
        mLastTime = t;
    }
    CopyFrame();
}

void TheoraVideoImage::Update()
{
    if (!mClip || !mManager)
        return;
    if (!CheckStarted())
        return;
    // Catches up on a change that OnTimeChanged dropped while the film had not started: it
    // returned before storing mLastTime, so the two times still differ.
    if (mTime != mLastTime)
        OnTimeChanged(mPreviousTime);
}

void TheoraVideoImage::SetPlayState(int state)
{
    if (!mClip || !mManager)
        return;
    // 0 stops and rewinds, 1 plays once, 2 pauses in place and 3 plays in a loop; other values
    // change nothing.
    switch (state) {
    case 0:
        mClip->Pause();
        mClip->Seek(0.0);
        break;
    case 1:
        mClip->SetAutoRestart(false);
        mClip->Play();
        break;
    case 2:
        mClip->Pause();
        break;
    case 3:
        mClip->SetAutoRestart(true);
        mClip->Play();
        break;
    default:
        break;
    }
}

void TheoraVideoImage::CopyFrame()
{
    if (!mClip)
        return;
    mClip->SetOutputMode(mAlphaMode ? kTheoraOutputXRGB : kTheoraOutputBGRX);
    TheoraVideoFrame* frame = mClip->GetNextFrame();
    Lock lock(this, IntRect(0, 0, mWidth, mHeight), 2);
    if (!frame)
        return;
    if (lock.mBits) {
        // The smaller size bounds the copy, so it neither reads past the frame nor writes past the
        // image.
        const std::size_t imageBytes = static_cast<std::size_t>(mWidth) * static_cast<std::size_t>(mHeight) * 4;
        const std::size_t frameBytes = static_cast<std::size_t>(frame->GetStride()) * frame->GetHeight();
        std::memcpy(lock.mBits, frame->GetBuffer(), std::min(imageBytes, frameBytes));
    }
    // Only after the copy, as the frame goes back to the clip here. It is popped even when the
    // lock gave no bits, so the queue moves on.
    mClip->PopFrame(frame);
}

} // namespace Kiln
