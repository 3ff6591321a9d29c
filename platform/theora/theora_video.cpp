/*
 * Plays Theora clips: worker threads, or callers of DecodeFrames, decode ahead into a fixed set of
 * buffers, and the clock of each clip decides when a picture is handed out. A buffer goes from
 * Free through Decoding, Ready and InUse back to Free. The manager's lock guards the clip list and
 * the busy marks, which keep a clip's decoder to one thread at a time; the clip's lock guards its
 * clock, queue and frame states. Where both are held the manager's is taken first, so a clip lets
 * go of its own before it wakes the workers.
 */
#include "platform/theora/theora_video.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

#include "platform/theora/theora_stream.h"

namespace {

std::atomic<TheoraVideoManager*> gInstance{nullptr};

// Where the kit's lines go; none until a log is given.
std::atomic<TheoraVideoManager::LogFunction> gLog{nullptr};

// Pictures larger than this are refused: sixteen frames of them already
// take a gigabyte.
constexpr std::uint32_t kMaxPictureSide = 4096;
constexpr int kMaxFramesAhead = 256;
// Slack for times that went through float.
constexpr double kTimeSlack = 1e-6;

// Byte positions of the channels inside a four-byte pixel, in memory order; fill is the byte that
// decoding leaves alone.
struct Layout {
    int red, green, blue, fill;
};

Layout LayoutOf(TheoraOutputMode mode) { return mode == kTheoraOutputXRGB ? Layout{1, 2, 3, 0} : Layout{2, 1, 0, 3}; }

bool IsKnownMode(int mode) { return mode == kTheoraOutputXRGB || mode == kTheoraOutputBGRX; }

// 640 gives 1024 and 512 stays 512. Open limits the sides to kMaxPictureSide first, so the shift
// cannot overflow.
int NextPowerOfTwo(int value)
{
    int p = 1;
    while (p < value)
        p <<= 1;
    return p;
}

std::uint8_t Clamp255(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

} // namespace

// Runs fn while no thread decodes the clip. The manager's lock is held throughout fn, so no worker
// can take the clip meanwhile; the caller must not hold the clip's lock, which a decoding step
// needs to finish.
template <typename Fn>
void TheoraVideoManager::WithClipIdle(TheoraVideoClip* clip, Fn fn)
{
    std::unique_lock lock(mMutex);
    mIdle.wait(lock, [&] { return !clip->mBusy; });
    fn();
}

// ---- clip ----

TheoraVideoClip::TheoraVideoClip(TheoraVideoManager& manager, std::unique_ptr<TheoraDataSource> source,
                                 TheoraOutputMode mode, int framesAhead, bool powerOfTwoStride)
    : mManager(manager), mSource(std::move(source)), mName(mSource->GetName()), mPowerOfTwoStride(powerOfTwoStride),
      mOutputMode(mode)
{
    // The slots stay null until Open knows the picture size and fills them.
    mFrames.resize(static_cast<std::size_t>(framesAhead));
}

TheoraVideoClip::~TheoraVideoClip() = default;

// Runs before the manager lists the clip, so no other thread can reach it and no lock is taken.
bool TheoraVideoClip::Open(std::string& error)
{
    mDecoder = std::make_unique<TheoraStreamDecoder>(*mSource);
    if (!mDecoder->Open(error))
        return false;
    const th_info& info = mDecoder->GetInfo();
    if (info.pic_width > kMaxPictureSide || info.pic_height > kMaxPictureSide) {
        error = "the picture is too large";
        return false;
    }
    mWidth = static_cast<int>(info.pic_width);
    mHeight = static_cast<int>(info.pic_height);
    mPictureX = static_cast<int>(info.pic_x);
    mPictureY = static_cast<int>(info.pic_y);
    mPixelFormat = info.pixel_fmt;
    mFpsNumerator = info.fps_numerator;
    mFpsDenominator = info.fps_denominator;
    // Must come before the three values below, which the index supplies.
    mDecoder->BuildIndex();
    mFrameCount = mDecoder->GetFrameCount();
    mCutShort = mDecoder->IsCutShort();
    // 300 frames at 30000/1001 last 10.01 seconds. Without a known frame count the duration is 0,
    // and the clock is then neither wrapped nor held at an end.
    mDuration = static_cast<double>(mFrameCount) * mFpsDenominator / mFpsNumerator;

    // With powers of two, a 640x480 picture gets rows of 1024 * 4 = 4096 bytes and 512 rows.
    const int stride = (mPowerOfTwoStride ? NextPowerOfTwo(mWidth) : mWidth) * 4;
    const int rows = mPowerOfTwoStride ? NextPowerOfTwo(mHeight) : mHeight;
    for (auto& frame : mFrames) {
        frame = std::make_unique<TheoraVideoFrame>();
        frame->mBuffer.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(rows), 0xFF);
        frame->mWidth = mWidth;
        frame->mHeight = mHeight;
        frame->mStride = stride;
    }
    return true;
}

void TheoraVideoClip::Wake() { mManager.Wake(); }

int TheoraVideoClip::GetNumReadyFrames()
{
    std::lock_guard lock(mMutex);
    return static_cast<int>(mReadyOrder.size());
}

bool TheoraVideoClip::IsDecodingFinished()
{
    std::lock_guard lock(mMutex);
    // With auto restart the end of a pass is not the end, unless that pass gave no frame: a clip
    // that yields nothing would otherwise restart for ever.
    return mEnded && !mSeekPending && !(mAutoRestart && mPassHadFrames);
}

bool TheoraVideoClip::WaitForReadyFrames(int count)
{
    // More frames than there are buffers can never be ready at once.
    count = std::min(count, GetNumPrecachedFrames());
    std::unique_lock lock(mMutex);
    auto done = [&] { return static_cast<int>(mReadyOrder.size()) >= count; };
    auto finished = [&] { return mEnded && !mSeekPending && !(mAutoRestart && mPassHadFrames); };
    while (!done() && !finished()) {
        if (mManager.GetWorkerThreadCount() > 0) {
            mReady.wait(lock);
            continue;
        }
        // Without workers this thread decodes. The clip's lock is released first because
        // DecodeFrames takes the manager's lock and then this one.
        lock.unlock();
        const bool worked = mManager.DecodeFrames(1) > 0;
        lock.lock();
        // No clip had anything to do, for example because all buffers are taken, so waiting longer
        // would not help.
        if (!worked)
            break;
    }
    return done();
}

void TheoraVideoClip::SetAutoRestart(bool restart)
{
    {
        std::lock_guard lock(mMutex);
        mAutoRestart = restart;
    }
    // An ended clip can have work again once restarting is on.
    Wake();
}

bool TheoraVideoClip::GetAutoRestart()
{
    std::lock_guard lock(mMutex);
    return mAutoRestart;
}

double TheoraVideoClip::GetTime()
{
    std::lock_guard lock(mMutex);
    return mTime;
}

void TheoraVideoClip::Update(double seconds)
{
    std::lock_guard lock(mMutex);
    // Written as a negation so that NaN is refused too.
    if (mPaused || !(seconds > 0.0))
        return;
    mTime += seconds;
    if (mDuration > 0.0 && mTime >= mDuration) {
        if (mAutoRestart) {
            // With a duration of 10, a clock at 9.5 moved by 11 reaches 20.5: two passes are added
            // and the time becomes 0.5.
            const double passes = std::floor(mTime / mDuration);
            // The limit keeps the conversion to an integer in range.
            mIteration += static_cast<std::int64_t>(std::min(passes, 1e12));
            mTime = std::fmod(mTime, mDuration);
        } else {
            mTime = mDuration;
        }
    }
}

void TheoraVideoClip::Pause()
{
    std::lock_guard lock(mMutex);
    mPaused = true;
}

void TheoraVideoClip::Play()
{
    std::lock_guard lock(mMutex);
    mPaused = false;
}

bool TheoraVideoClip::IsPaused()
{
    std::lock_guard lock(mMutex);
    return mPaused;
}

// Only moves the clock and leaves a request; the next DecodeStep moves the decoder, so the caller
// does not wait for a picture being decoded.
void TheoraVideoClip::Seek(double seconds)
{
    {
        std::lock_guard lock(mMutex);
        double t = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
        // In a clip of 10 seconds, 12 becomes 2 with auto restart and 10 without.
        if (mDuration > 0.0)
            t = mAutoRestart ? std::fmod(t, mDuration) : std::min(t, mDuration);
        mTime = t;
        // Frames waiting for the old position are given up. One that the caller holds stays InUse
        // until PopFrame.
        for (TheoraVideoFrame* frame : mReadyOrder)
            frame->mState = TheoraVideoFrame::State::Free;
        mReadyOrder.clear();
        mSeekPending = true;
        mSeekTime = t;
        mSeekIteration = mIteration;
        mEnded = false;
        ++mGeneration;
    }
    Wake();
}

// Needs the clip's lock. Frames of an earlier pass are due whatever their time, since the clock
// has wrapped since.
bool TheoraVideoClip::IsDue(const TheoraVideoFrame& frame) const
{
    return frame.mIteration < mIteration || (frame.mIteration == mIteration && frame.mTime <= mTime + kTimeSlack);
}

// Gives the newest due frame and frees the older ones: with frames at 0.00, 0.04 and 0.08 and the
// clock at 0.05, it returns 0.04 and drops 0.00. Null means that nothing new is due. The buffer
// stays taken until PopFrame gets it back.
TheoraVideoFrame* TheoraVideoClip::GetNextFrame()
{
    TheoraVideoFrame* due = nullptr;
    bool dropped = false;
    {
        std::lock_guard lock(mMutex);
        while (!mReadyOrder.empty() && IsDue(*mReadyOrder.front())) {
            if (due) {
                due->mState = TheoraVideoFrame::State::Free;
                dropped = true;
            }
            due = mReadyOrder.front();
            mReadyOrder.pop_front();
        }
        if (due)
            due->mState = TheoraVideoFrame::State::InUse;
    }
    // Only a dropped frame frees a buffer, so only then is there new work.
    if (dropped)
        Wake();
    return due;
}

void TheoraVideoClip::PopFrame(TheoraVideoFrame* frame)
{
    if (!frame)
        return;
    {
        std::lock_guard lock(mMutex);
        // A frame in another state is left as it is, so that a buffer being decoded into or
        // waiting in the queue is not freed.
        if (frame->mState == TheoraVideoFrame::State::InUse)
            frame->mState = TheoraVideoFrame::State::Free;
    }
    Wake();
}

TheoraOutputMode TheoraVideoClip::GetOutputMode()
{
    std::lock_guard lock(mMutex);
    return mOutputMode;
}

void TheoraVideoClip::SetOutputMode(TheoraOutputMode mode)
{
    if (!IsKnownMode(mode))
        throw std::invalid_argument("unknown Theora output mode " + std::to_string(static_cast<int>(mode)));
    if (GetOutputMode() == mode)
        return;
    // WriteFrame reads the mode without the clip's lock, so it may change only while no step is
    // running.
    mManager.WithClipIdle(this, [&] {
        std::lock_guard lock(mMutex);
        const Layout from = LayoutOf(mOutputMode);
        const Layout to = LayoutOf(mode);
        // Every buffer is rearranged, free ones too, so that the byte the
        // picture does not fill stays 0xFF wherever it moves.
        for (auto& frame : mFrames) {
            std::uint8_t* p = frame->mBuffer.data();
            for (std::size_t i = 0; i + 4 <= frame->mBuffer.size(); i += 4, p += 4) {
                // All four bytes are read before one is written, because the layouts overlap: FF
                // 10 20 30 in XRGB becomes 30 20 10 FF in BGRX.
                const std::uint8_t r = p[from.red], g = p[from.green], b = p[from.blue], x = p[from.fill];
                p[to.red] = r;
                p[to.green] = g;
                p[to.blue] = b;
                p[to.fill] = x;
            }
        }
        mOutputMode = mode;
    });
}

bool TheoraVideoClip::NeedsWork()
{
    std::lock_guard lock(mMutex);
    // A seek counts as work even without a free buffer, since moving the decoder needs none.
    if (mSeekPending)
        return true;
    if (mEnded && !(mAutoRestart && mPassHadFrames))
        return false;
    return std::any_of(mFrames.begin(), mFrames.end(),
                       [](const auto& frame) { return frame->mState == TheoraVideoFrame::State::Free; });
}

// Carries out a pending seek or restart, then decodes at most one frame into a free buffer. The
// caller must have marked the clip busy through TakeWork: the decoder, mSkipBelow and
// mDecodeIteration are used here without a lock.
void TheoraVideoClip::DecodeStep()
{
    bool seek = false;
    bool restart = false;
    double seekTime = 0.0;
    std::int64_t clockIteration = 0;
    {
        std::lock_guard lock(mMutex);
        // The request is copied and cleared under one lock; a later Seek sets it again for the
        // next step.
        if (mSeekPending) {
            seek = true;
            seekTime = mSeekTime;
            mDecodeIteration = mSeekIteration;
            mSeekPending = false;
            mPassHadFrames = false;
        } else if (mEnded) {
            if (!(mAutoRestart && mPassHadFrames))
                return;
            restart = true;
            mEnded = false;
            mPassHadFrames = false;
        }
        clockIteration = mIteration;
    }

    if (seek) {
        // 2 seconds at 30000/1001 is 59.94, so frame 59. The slack keeps a time that rounding left
        // just below a frame's start from falling to the frame before.
        const double frame = std::floor(seekTime * mFpsNumerator / mFpsDenominator + kTimeSlack);
        std::int64_t target = static_cast<std::int64_t>(std::clamp(frame, 0.0, 1e15));
        // Seeking to the very end shows the last frame: 10.01 seconds of 300 frames gives 300,
        // which becomes 299.
        if (mFrameCount > 0)
            target = std::min(target, mFrameCount - 1);
        target = std::max<std::int64_t>(target, 0);
        mDecoder->SeekToFrame(target);
        // The decoder may resume well before the target. The frames up to it must be decoded, as
        // later ones build on them, but are not shown.
        mSkipBelow = target;
    } else if (restart) {
        mDecoder->Restart();
        mSkipBelow = 0;
        // Usually the next pass, but never one the clock has left behind: after pass 1 with the
        // clock in pass 4, decoding goes on as pass 4.
        mDecodeIteration = std::max(mDecodeIteration + 1, clockIteration);
    }

    TheoraVideoFrame* slot = nullptr;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mMutex);
        for (auto& frame : mFrames)
            if (frame->mState == TheoraVideoFrame::State::Free) {
                slot = frame.get();
                break;
            }
        // The decoder keeps its new position, and a later step goes on from there when a buffer is
        // free.
        if (!slot)
            return;
        slot->mState = TheoraVideoFrame::State::Decoding;
        generation = mGeneration;
    }

    th_ycbcr_buffer picture;
    std::int64_t number = 0;
    bool decoded = false;
    // The slow part runs without a lock; the Decoding state keeps the buffer from being handed
    // out.
    while (mDecoder->DecodeNext(number, &picture)) {
        if (number < mSkipBelow)
            continue;
        WriteFrame(*slot, &picture);
        decoded = true;
        break;
    }

    {
        std::lock_guard lock(mMutex);
        // A Seek during the decoding has raised mGeneration. The picture then belongs to the old
        // position and its buffer is freed, and running out of frames there does not count as the
        // end.
        if (decoded && generation == mGeneration) {
            slot->mFrameNumber = number;
            slot->mTime = static_cast<double>(number) * mFpsDenominator / mFpsNumerator;
            slot->mIteration = mDecodeIteration;
            slot->mState = TheoraVideoFrame::State::Ready;
            mReadyOrder.push_back(slot);
            mPassHadFrames = true;
        } else {
            slot->mState = TheoraVideoFrame::State::Free;
            if (!decoded && generation == mGeneration)
                mEnded = true;
        }
    }
    // Also sent when no frame came, so that WaitForReadyFrames notices the end.
    mReady.notify_all();
}

void TheoraVideoClip::WriteFrame(TheoraVideoFrame& frame, const void* picturePointer)
{
    const th_img_plane* planes = *static_cast<const th_ycbcr_buffer*>(picturePointer);
    const Layout layout = LayoutOf(mOutputMode);
    // Chroma planes have half the width except in 4:4:4, and half the height only in 4:2:0, where
    // picture row 5 uses chroma row 2.
    const int xShift = mPixelFormat == TH_PF_444 ? 0 : 1;
    const int yShift = mPixelFormat == TH_PF_420 ? 1 : 0;
    // The decoder's planes cover the whole coded frame; the picture lies
    // inside it.
    const int width = std::min(mWidth, planes[0].width - mPictureX);
    // The smaller of both sizes, so that no row past the decoded plane is read.
    const int height = std::min(mHeight, planes[0].height - mPictureY);
    for (int row = 0; row < height; ++row) {
        const int y0 = mPictureY + row;
        const std::uint8_t* yRow = planes[0].data + static_cast<std::ptrdiff_t>(y0) * planes[0].stride;
        const std::uint8_t* uRow = planes[1].data + static_cast<std::ptrdiff_t>(y0 >> yShift) * planes[1].stride;
        const std::uint8_t* vRow = planes[2].data + static_cast<std::ptrdiff_t>(y0 >> yShift) * planes[2].stride;
        std::uint8_t* out = frame.mBuffer.data() + static_cast<std::size_t>(row) * frame.mStride;
        for (int col = 0; col < width; ++col, out += 4) {
            const int x0 = mPictureX + col;
            // Studio-range BT.601 in 16.16 fixed point.
            const int c = 76284 * (yRow[x0] - 16) + 32768;
            const int d = uRow[x0 >> xShift] - 128;
            const int e = vRow[x0 >> xShift] - 128;
            // The 32768 in c is one half, for rounding. Luma 235 with neutral chroma gives
            // 16738964 >> 16 = 255 and luma 16 gives 0; values outside that range are clamped.
            out[layout.red] = Clamp255((c + 104595 * e) >> 16);
            out[layout.green] = Clamp255((c - 25625 * d - 53281 * e) >> 16);
            out[layout.blue] = Clamp255((c + 132252 * d) >> 16);
        }
    }
}

// ---- manager ----

TheoraVideoManager::TheoraVideoManager(int workerThreads)
{
    // The manager created last is the one GetInstance returns.
    gInstance.store(this);
    for (int i = 0; i < workerThreads; ++i)
        mThreads.emplace_back([this] { WorkerLoop(); });
}

TheoraVideoManager::~TheoraVideoManager()
{
    {
        std::lock_guard lock(mMutex);
        mStop = true;
    }
    mWork.notify_all();
    // The workers must be gone before the clips are, as one may still be inside a clip's
    // DecodeStep.
    for (std::thread& thread : mThreads)
        thread.join();
    mClips.clear();
    TheoraVideoManager* self = this;
    // Clears the instance only if it is still this manager; a newer one stays.
    gInstance.compare_exchange_strong(self, nullptr);
}

TheoraVideoManager* TheoraVideoManager::GetInstance() { return gInstance.load(); }

void TheoraVideoManager::SetLogFunction(LogFunction log) { gLog.store(log); }

TheoraVideoManager::LogFunction TheoraVideoManager::GetLogFunction() { return gLog.load(); }

void TheoraVideoManager::Log(const std::string& line)
{
    if (const LogFunction log = gLog.load())
        log(line);
}

TheoraVideoClip* TheoraVideoManager::CreateVideoClip(TheoraDataSource* source, int outputMode, int framesAhead,
                                                     bool powerOfTwoStride, std::string* why)
{
    // Takes ownership at once, so the source is deleted on the failing paths too, including the
    // throw below.
    std::unique_ptr<TheoraDataSource> owned(source);
    if (!IsKnownMode(outputMode))
        throw std::invalid_argument("unknown Theora output mode " + std::to_string(outputMode));
    if (!owned)
        return nullptr;
    if (framesAhead <= 0)
        framesAhead = kDefaultFramesAhead;
    framesAhead = std::min(framesAhead, kMaxFramesAhead);

    std::unique_ptr<TheoraVideoClip> clip(new TheoraVideoClip(
        *this, std::move(owned), static_cast<TheoraOutputMode>(outputMode), framesAhead, powerOfTwoStride));
    std::string error;
    if (!clip->Open(error)) {
        // A caller that asks for the reason gets it instead of a log line.
        if (why)
            *why = error;
        else
            Log("cannot play " + clip->GetName() + ": " + error);
        return nullptr;
    }
    Log("opened " + clip->GetName() + " (" + std::to_string(clip->GetWidth()) + "x" + std::to_string(clip->GetHeight()) +
        ", " + std::to_string(clip->GetFrameCount()) + " frames)");
    // The manager keeps the clip; the caller's pointer is good until DestroyVideoClip or the
    // manager's end.
    TheoraVideoClip* result = clip.get();
    {
        std::lock_guard lock(mMutex);
        mClips.push_back(std::move(clip));
    }
    mWork.notify_all();
    return result;
}

void TheoraVideoManager::DestroyVideoClip(TheoraVideoClip* clip)
{
    // Declared outside the locked block, so the clip is destroyed after the manager's lock is
    // released.
    std::unique_ptr<TheoraVideoClip> doomed;
    {
        std::unique_lock lock(mMutex);
        // The pointer is only compared here, so an unknown or null one is ignored.
        auto it = std::find_if(mClips.begin(), mClips.end(), [&](const auto& c) { return c.get() == clip; });
        if (it == mClips.end())
            return;
        // The wait below releases the lock; the mark keeps TakeWork from choosing the clip again
        // meanwhile.
        clip->mRemoving = true;
        mIdle.wait(lock, [&] { return !clip->mBusy; });
        // The list may have changed during the wait, which would leave the first iterator invalid.
        it = std::find_if(mClips.begin(), mClips.end(), [&](const auto& c) { return c.get() == clip; });
        doomed = std::move(*it);
        mClips.erase(it);
    }
}

void TheoraVideoManager::Wake()
{
    // Taking the lock orders the change before a worker's next look.
    {
        std::lock_guard lock(mMutex);
    }
    mWork.notify_all();
}

// Needs the manager's lock, and FinishWork must follow for a clip it returns. The search starts
// behind the clip served last, so a busy clip cannot starve the others: with three clips and
// mNextClip 1 the order is 1, 2, 0, and choosing 2 makes the next start 0.
TheoraVideoClip* TheoraVideoManager::TakeWork()
{
    const std::size_t count = mClips.size();
    for (std::size_t i = 0; i < count; ++i) {
        TheoraVideoClip* clip = mClips[(mNextClip + i) % count].get();
        if (clip->mBusy || clip->mRemoving || !clip->NeedsWork())
            continue;
        mNextClip = (mNextClip + i + 1) % count;
        clip->mBusy = true;
        return clip;
    }
    return nullptr;
}

void TheoraVideoManager::FinishWork(TheoraVideoClip* clip)
{
    clip->mBusy = false;
    // Wakes all waiters, since they may be waiting for different clips.
    mIdle.notify_all();
}

void TheoraVideoManager::WorkerLoop()
{
    std::unique_lock lock(mMutex);
    while (!mStop) {
        TheoraVideoClip* clip = TakeWork();
        if (!clip) {
            // A wake-up proves nothing by itself; the loop looks at mStop and the clips again each
            // time.
            mWork.wait(lock);
            continue;
        }
        lock.unlock();
        clip->DecodeStep();
        lock.lock();
        FinishWork(clip);
    }
}

// Does a worker's steps on the calling thread, and may run beside workers because of the busy
// marks. The result counts steps, not frames: one that only finds the end of a clip counts too.
int TheoraVideoManager::DecodeFrames(int steps)
{
    int done = 0;
    std::unique_lock lock(mMutex);
    for (int i = 0; i < steps; ++i) {
        TheoraVideoClip* clip = TakeWork();
        if (!clip)
            break;
        lock.unlock();
        clip->DecodeStep();
        lock.lock();
        FinishWork(clip);
        ++done;
    }
    return done;
}
