#pragma once
// Theora video clips decoded ahead of time. A manager owns the clips and
// decodes them on its worker threads (or, with no worker thread, on the
// thread that asks it to) into each clip's queue of frames; the clip's play
// clock, advanced by its owner, decides which frame is due.
//
//   TheoraVideoManager manager(1);
//   TheoraVideoClip* clip = manager.CreateVideoClip(source, kTheoraOutputBGRX);
//   clip->Update(elapsedSeconds);
//   if (TheoraVideoFrame* frame = clip->GetNextFrame()) {
//       ... frame->GetBuffer() ...
//       clip->PopFrame(frame);
//   }

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/theora/theora_data_source.h"

class TheoraStreamDecoder;
class TheoraVideoManager;

// Pixel layouts of the frame buffers, 4 bytes a pixel. The byte the picture
// does not fill stays 0xFF.
enum TheoraOutputMode {
    kTheoraOutputXRGB = 3, // 0xFF, red, green, blue
    kTheoraOutputBGRX = 5, // blue, green, red, 0xFF
};

class TheoraVideoFrame {
public:
    // Rows of GetStride() bytes; the picture fills GetWidth() pixels of each
    // of the first GetHeight() rows.
    std::uint8_t* GetBuffer() { return mBuffer.data(); }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetStride() const { return mStride; }
    std::int64_t GetFrameNumber() const { return mFrameNumber; }
    // Seconds from the start of the clip.
    double GetTimeToDisplay() const { return mTime; }
    // The pass through a looping clip that the frame belongs to.
    std::int64_t GetIteration() const { return mIteration; }

private:
    friend class TheoraVideoClip;
    enum class State { Free, Decoding, Ready, InUse };

    std::vector<std::uint8_t> mBuffer;
    int mWidth = 0;
    int mHeight = 0;
    int mStride = 0;
    std::int64_t mFrameNumber = 0;
    double mTime = 0.0;
    std::int64_t mIteration = 0;
    State mState = State::Free;
};

class TheoraVideoClip {
public:
    ~TheoraVideoClip();
    TheoraVideoClip(const TheoraVideoClip&) = delete;
    TheoraVideoClip& operator=(const TheoraVideoClip&) = delete;

    std::string GetName() const { return mName; }
    // The picture's size.
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    // Frames in the file; 0 when unknown.
    std::int64_t GetFrameCount() const { return mFrameCount; }
    // The file ends before the stream's last page: it holds fewer frames
    // than were made.
    bool IsCutShort() const { return mCutShort; }
    double GetDuration() const { return mDuration; }
    // Frames per second as the stream stores it: numerator / denominator.
    std::uint32_t GetFpsNumerator() const { return mFpsNumerator; }
    std::uint32_t GetFpsDenominator() const { return mFpsDenominator; }
    double GetFps() const { return static_cast<double>(mFpsNumerator) / mFpsDenominator; }

    // Frames decoded ahead: the size of the frame queue.
    int GetNumPrecachedFrames() const { return static_cast<int>(mFrames.size()); }
    // Frames decoded and waiting to be shown.
    int GetNumReadyFrames();
    // The decoder reached the end and nothing more will come (until a seek
    // or a restart).
    bool IsDecodingFinished();
    // Blocks until count frames are ready or decoding has finished; true
    // when count frames are ready. Without worker threads the caller's
    // thread decodes. Frames the caller still holds take places in the
    // queue, so count must leave room for them.
    bool WaitForReadyFrames(int count);

    void SetAutoRestart(bool restart);
    bool GetAutoRestart();

    // The play clock: seconds into the clip.
    double GetTime();
    // Advances the clock unless paused; a looping clip wraps at its end.
    void Update(double seconds);
    void Pause();
    void Play();
    bool IsPaused();
    // Puts the clock at seconds and decodes on from there; the frames
    // waiting are dropped.
    void Seek(double seconds);

    // The latest frame whose time has come, or null; frames before it are
    // dropped. Hand it back with PopFrame.
    TheoraVideoFrame* GetNextFrame();
    void PopFrame(TheoraVideoFrame* frame);

    TheoraOutputMode GetOutputMode();
    // Waits until no worker is decoding the clip, then lays the frames out
    // in the new mode.
    void SetOutputMode(TheoraOutputMode mode);

private:
    friend class TheoraVideoManager;
    TheoraVideoClip(TheoraVideoManager& manager, std::unique_ptr<TheoraDataSource> source, TheoraOutputMode mode,
                    int framesAhead, bool powerOfTwoStride);

    // Reads the headers and the index; false when the file cannot play.
    bool Open(std::string& error);
    // Whether a decoding step would do anything. Called with the manager's
    // lock held.
    bool NeedsWork();
    // One step of the worker: a pending seek or restart, and one frame.
    void DecodeStep();
    bool IsDue(const TheoraVideoFrame& frame) const;
    void WriteFrame(TheoraVideoFrame& frame, const void* picture);
    void Wake();

    TheoraVideoManager& mManager;
    std::unique_ptr<TheoraDataSource> mSource;
    std::unique_ptr<TheoraStreamDecoder> mDecoder;
    std::string mName;
    int mWidth = 0;
    int mHeight = 0;
    int mPictureX = 0;
    int mPictureY = 0;
    int mPixelFormat = 0;
    std::int64_t mFrameCount = 0;
    bool mCutShort = false;
    double mDuration = 0.0;
    std::uint32_t mFpsNumerator = 1;
    std::uint32_t mFpsDenominator = 1;
    bool mPowerOfTwoStride = false;

    std::mutex mMutex; // guards what follows
    std::condition_variable mReady;
    std::vector<std::unique_ptr<TheoraVideoFrame>> mFrames;
    std::deque<TheoraVideoFrame*> mReadyOrder;
    TheoraOutputMode mOutputMode;
    double mTime = 0.0;
    std::int64_t mIteration = 0;
    bool mPaused = false;
    bool mAutoRestart = false;
    bool mEnded = false;
    bool mPassHadFrames = false;
    bool mSeekPending = false;
    double mSeekTime = 0.0;
    std::int64_t mSeekIteration = 0;
    std::uint64_t mGeneration = 0;

    // The decoder's side, touched only by the step that holds the clip.
    std::int64_t mDecodeIteration = 0;
    std::int64_t mSkipBelow = 0;

    // Guarded by the manager's lock.
    bool mBusy = false;
    bool mRemoving = false;
};

class TheoraVideoManager {
public:
    // With 0 worker threads nothing decodes until DecodeFrames or
    // WaitForReadyFrames is called. The new manager becomes the
    // process-wide one.
    explicit TheoraVideoManager(int workerThreads = 1);
    // Stops the workers and destroys the clips left.
    ~TheoraVideoManager();
    TheoraVideoManager(const TheoraVideoManager&) = delete;
    TheoraVideoManager& operator=(const TheoraVideoManager&) = delete;

    // The process-wide manager, or null.
    static TheoraVideoManager* GetInstance();

    // A clip over source (which the clip owns from now on), or null when the
    // file holds no playable Theora video: why goes to error when it is
    // given, else to the log. framesAhead 0 takes the default. Throws
    // std::invalid_argument for an unknown output mode.
    TheoraVideoClip* CreateVideoClip(TheoraDataSource* source, int outputMode = kTheoraOutputBGRX, int framesAhead = 0,
                                     bool powerOfTwoStride = false, std::string* error = nullptr);
    // Waits until no worker is decoding the clip, then destroys it.
    void DestroyVideoClip(TheoraVideoClip* clip);

    int GetWorkerThreadCount() const { return static_cast<int>(mThreads.size()); }
    static constexpr int kDefaultFramesAhead = 16;

    // Runs up to steps decoding steps on the calling thread; the number that
    // did work.
    int DecodeFrames(int steps);

    // Where the kit's log lines go: nowhere until a function is given (null
    // again: nowhere).
    using LogFunction = void (*)(const std::string& line);
    static void SetLogFunction(LogFunction log);
    static LogFunction GetLogFunction();
    static void Log(const std::string& line);

private:
    friend class TheoraVideoClip;

    void WorkerLoop();
    // A clip that needs decoding, marked busy, or null. The lock is held.
    TheoraVideoClip* TakeWork();
    void FinishWork(TheoraVideoClip* clip);
    void Wake();
    // Runs fn while no worker can decode the clip.
    template <typename Fn>
    void WithClipIdle(TheoraVideoClip* clip, Fn fn);

    std::mutex mMutex;
    std::condition_variable mWork;
    std::condition_variable mIdle;
    std::vector<std::unique_ptr<TheoraVideoClip>> mClips;
    std::size_t mNextClip = 0;
    std::vector<std::thread> mThreads;
    bool mStop = false;
};
