#pragma once
// The input recorder and player of the application: one recording (its
// command stream, file name, markers, recorded files and values), the mouse
// position last recorded or replayed, suspension, and the fast-forward of
// playback. The application's update count is the recording's step clock:
// the calls that need it take it.

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/demo/DemoCommand.h"
#include "framework/core/demo/DemoFile.h"
#include "framework/core/util/Buffer.h"

namespace Kiln {

// Passes of the main loop an update waits for an operation to take the
// recorded answer due before it; past them the replay has left its recording.
constexpr int kDemoAnswerWaitPasses = 100;

class DemoRecorder {
public:
    DemoRecorder();
    DemoRecorder(const DemoRecorder&) = delete;
    DemoRecorder& operator=(const DemoRecorder&) = delete;

    // Recording and playback, suspended or not (never both), and their
    // suspension. Safe on any thread.
    bool IsRecording() const { return mRecording; }
    bool IsPlaying() const { return mPlaying; }
    bool IsRecordingOrPlaying() const { return mRecording || mPlaying; }
    bool IsSuspended() const { return mSuspended; }

    // A new recording: recording on, playing off, commands written into an
    // empty stream from step 0. Recorded files, values and markers stay.
    void StartRecording();
    // Recording off; what it holds stays, for saving.
    void StopRecording();
    // Playback of this command stream from its start (playing on, recording
    // off), with the markers, recorded files and values and length of the
    // file it came from (its seed and version are the caller's). The
    // recorded files are handed out from the first again. Without a stream:
    // playback of the recording that start-up loads.
    void StartPlaying(Buffer stream = {}, DemoFileContents contents = {});
    // Playback off: the run goes on live, at its own pace (fast-forwarding
    // and waiting for an answer belong to the recording).
    void EndPlayback();
    // The crash handler's stop, on any thread: recording and playback off
    // at once, so the main thread adds nothing more. True when it was
    // recording.
    bool StopAtCrash();

    // The demo file: the prefix of numbered recordings, and the file
    // recorded into or played.
    const std::string& Prefix() const { return mPrefix; }
    const std::string& FileName() const { return mFileName; }
    void SetFileName(std::string name) { mFileName = std::move(name); }
    // Saves the recording, with the run's seed, product version and length
    // in update steps; nothing unless recording. A failure is logged.
    void SaveFile(std::uint32_t seed, const std::string& productVersion, std::int32_t length) const;
    // Reads the file, refusing a damaged command stream whole, and plays it
    // from its start; seed becomes the file's. On failure message says why
    // and nothing changes.
    bool LoadFile(const std::string& productVersion, std::uint32_t& seed, std::string& message);

    // The commands recorded, or played (read up to where playback is).
    const Buffer& Commands() const { return mBuffer; }
    // Recording: the step of the last command written; playback: of the
    // command whose header was read last.
    std::int32_t NextCommandStep() const { return mNextStep; }

    // Recording at this step: the step delta of a new command (the caller
    // writes its code and payload), or a whole command.
    void WriteStepDelta(std::int32_t step);
    void RecordCommand(const DemoCommand& command, std::int32_t step);

    // Playback: reads the next command's header unless it was read already,
    // and returns whether the command is due at this update count. It does
    // not take the command.
    bool ReadCommandHeader(std::int32_t updateCount);
    // Playback: every command is taken (no header read waits, and the
    // stream is read to its end).
    bool PlayedToEnd() const { return mCommandPending && mBuffer.ReadFinished(); }
    // Playback: a header read waits at this update count, so the commands
    // of the step are not all taken yet.
    bool CommandWaiting(std::int32_t updateCount) const { return !mCommandPending && updateCount == mNextStep; }
    // Playback: takes the next command, payload and all, when it is due at
    // this update count and is played by the loop; false for an answer that
    // its own operation takes (registry, HTTP, round trip), and when none is
    // due.
    bool TakeDueCommand(std::int32_t updateCount, DemoCommand& command);
    // Playback: takes the next command as the answer of an operation when it
    // is a long one of this code and due now, its payload read into answer.
    // Otherwise playback ends (the run no longer follows its recording)
    // unless the recording is just used up.
    bool TakeAnswer(int code, std::int32_t updateCount, DemoCommand& answer);
    // Playback: takes the due command when it is the HTTP outcome of this
    // transfer; another transfer's outcome is left for that one.
    bool TakeHttpResult(std::int32_t transferId, std::int32_t updateCount, DemoCommand& result);
    // Playback: reads the screen set-up a recording starts with; false (the
    // stream left unread) when it starts otherwise.
    bool ReadScreenSetup(DemoCommand& setup);
    // Playback: an update waited at this update count because the operation
    // that takes the recorded answer due first has not asked yet. Past
    // kDemoAnswerWaitPasses waiting passes playback ends with an error.
    void NoteAnswerWait(std::int32_t updateCount);
    // An update ran: the waiting starts again.
    void ClearAnswerWaits() { mAnswerWaits = 0; }

    // The mouse position last recorded or replayed, as one (x, y) pair, so
    // the cursor thread never reads half of an update.
    std::pair<int, int> Mouse() const
    {
        const std::uint64_t v = mMouse.load();
        return {static_cast<std::int32_t>(v >> 32), static_cast<std::int32_t>(v & 0xFFFFFFFFu)};
    }
    void SetMouse(int x, int y) { mMouse.store((std::uint64_t(std::uint32_t(x)) << 32) | std::uint32_t(y)); }

    // The loaded recording's markers and its length in update steps.
    const std::vector<DemoMarker>& Markers() const { return mMarkers; }
    std::int32_t Length() const { return mLength; }

    // Recorded files: the entry of the next file opened, under "any_file"
    // and a counter of the run; and all of them.
    std::pair<const std::string, std::vector<std::uint8_t>>& RegisterFile();
    const std::map<std::string, std::vector<std::uint8_t>>& RecordedFiles() const { return mFiles; }
    // Recorded configuration values, as text under their names.
    void RecordValue(const std::string& name, std::string text) { mValues[name] = std::move(text); }
    const std::map<std::string, std::string>& RecordedValues() const { return mValues; }

    // Suspension by a holder, at this update count: true when the demo was
    // running until now; the count and the random sequences are kept to go
    // back to. A holder's suspends are one.
    bool Suspend(const void* holder, int updateCount);
    // The holder lets go: true when it was the last one, and the demo goes
    // on with the random sequences and update count the suspension began
    // with.
    bool Resume(const void* holder, int& updateCount);
    bool IsSuspendedOnlyBy(const void* holder) const { return mHolders.size() == 1 && mHolders.count(holder) != 0; }
    // While suspended: the random sequences go back to where the suspension
    // found them; or the end of the suspension keeps them where they are
    // now. Otherwise nothing.
    void RestartSuspensionRandoms();
    void KeepSuspensionRandoms();

    // Fast-forward of playback (the playback keys, the jump dialog and the
    // marker list): to a step, a target at or before the current update
    // count doing nothing; or to the end of the recording.
    void FastForwardTo(int step) { mFastForwardTarget = step; }
    int FastForwardTarget() const { return mFastForwardTarget; }
    void RunToEnd() { mRunToEnd = true; }
    bool RunsToEnd() const { return mRunToEnd; }
    // The fast-forward shows the next update it runs at once, with the
    // sound on.
    void SingleStep() { mSingleStep = true; }
    bool IsSingleStepping() const { return mSingleStep; }
    // Playback runs ahead of the clock at this update count.
    bool IsFastForwarding(int updateCount) const { return updateCount < mFastForwardTarget || mRunToEnd; }
    // A pass of the loop's fast-forward: true when it silences the sound
    // now (on its first pass, unless single-stepping); and, once it is
    // over, true when that sound comes back now.
    bool BeginFastForwardMute();
    bool EndFastForwardMute();
    // The tick the first fast-forward pass started at, taken once.
    void StartFastForwardClock();
    // An update run by the fast-forward is shown: a second after the last
    // one shown, or at once when single-stepping.
    bool FastForwardFrameDue();

    // Playback key s: the volume a channel is set to, given its volume now:
    // silence (the volume kept) when it sounds, else the volume kept.
    double ToggleMusicVolume(double volume) { return ToggleVolume(volume, mKeptMusicVolume); }
    double ToggleSfxVolume(double volume) { return ToggleVolume(volume, mKeptSfxVolume); }
    double KeptMusicVolume() const { return mKeptMusicVolume; }
    double KeptSfxVolume() const { return mKeptSfxVolume; }

    // A playback tool's dialog (the jump dialog) is open: the window
    // procedure leaves the playback and developer keys alone.
    bool IsToolOpen() const { return mToolOpen; }
    void OpenTool() { mToolOpen = true; }
    void CloseTool() { mToolOpen = false; }
    // The marker list is shown: it takes the playback keys.
    bool IsMarkerListOpen() const { return mMarkerListOpen; }
    void OpenMarkerList() { mMarkerListOpen = true; }
    void CloseMarkerList() { mMarkerListOpen = false; }

private:
    static double ToggleVolume(double volume, double& kept);
    const char* HeaderText() const { return mIsShort ? "short " : "long "; }

    std::atomic<bool> mRecording{false};
    std::atomic<bool> mPlaying{false};
    std::atomic<bool> mSuspended{false};
    std::atomic<std::uint64_t> mMouse{0};

    std::string mPrefix = "kilnapp";
    std::string mFileName;
    Buffer mBuffer;
    std::int32_t mNextStep = 0;  // step of the last command written or read
    bool mCommandPending = true; // playback: the next header is unread
    bool mIsShort = false;       // form and code of the last header read
    int mCommand = 0;
    std::int32_t mLength = 0;
    std::vector<DemoMarker> mMarkers;
    std::map<std::string, std::int32_t> mKeyCounters;
    std::map<std::string, std::vector<std::uint8_t>> mFiles;
    std::map<std::string, std::string> mValues;

    std::set<const void*> mHolders;
    int mSuspendedAt = 0;             // the update count when suspended
    std::uint32_t mSuspendedRand = 0; // the C library generator's state when suspended
    int mAnswerWaits = 0;             // passes an update has waited for a recorded answer to be taken

    int mFastForwardTarget = 0;
    bool mRunToEnd = false;
    bool mSingleStep = false;
    bool mMutedByFastForward = false;
    bool mFastForwardTickTaken = false;
    std::uint32_t mLastFastForwardTick = 0;

    double mKeptMusicVolume = 0.0;
    double mKeptSfxVolume = 0.0;
    bool mToolOpen = false;
    bool mMarkerListOpen = false;
};

} // namespace Kiln
