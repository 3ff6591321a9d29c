#include "framework/core/demo/DemoRecorder.h"

#include "framework/core/util/Random.h"
#include "platform/posix/crand.h"
#include "platform/win/win_time.h"
#include "talvo/Log.h"

namespace Kiln {

namespace {

// The answers their own operations take where the replayed run asks for
// them; the loop plays every other command.
bool IsAnswerOfItsOperation(bool isShort, int code)
{
    return !isShort &&
           (code == DemoRegistryRead || code == DemoRegistryWrite || code == DemoHttpResult || code == DemoRoundTrip);
}

} // namespace

DemoRecorder::DemoRecorder() : mFileName(mPrefix + ".dmo") {}

void DemoRecorder::StartRecording()
{
    mBuffer.Clear();
    mNextStep = 0;
    mCommandPending = true;
    mPlaying = false;
    mRecording = true;
}

void DemoRecorder::StopRecording() { mRecording = false; }

void DemoRecorder::StartPlaying(Buffer stream, DemoFileContents contents)
{
    mRecording = false;
    mBuffer = std::move(stream);
    mBuffer.RewindRead();
    mMarkers = std::move(contents.markers);
    mFiles = std::move(contents.files);
    mValues = std::move(contents.values);
    mLength = contents.demoLength;
    mKeyCounters.clear();
    mNextStep = 0;
    mCommandPending = true;
    mPlaying = true;
}

void DemoRecorder::EndPlayback()
{
    mPlaying = false;
    mAnswerWaits = 0;
    mRunToEnd = false;
    mFastForwardTarget = 0;
}

bool DemoRecorder::StopAtCrash()
{
    const bool wasRecording = mRecording.exchange(false);
    mPlaying = false;
    return wasRecording;
}

void DemoRecorder::SaveFile(std::uint32_t seed, const std::string& productVersion, std::int32_t length) const
{
    if (!mRecording)
        return;
    DemoFileContents contents;
    contents.seed = seed;
    contents.productVersion = productVersion;
    contents.markers = mMarkers;
    contents.files = mFiles;
    contents.values = mValues;
    contents.demoLength = length;
    if (!Kiln::SaveDemoFile(mFileName, contents, mBuffer))
        talvo::log_warning.write("The recording cannot be saved to ") << mFileName << '\n';
}

bool DemoRecorder::LoadFile(const std::string& productVersion, std::uint32_t& seed, std::string& message)
{
    DemoFileContents contents;
    Buffer loaded;
    if (!Kiln::LoadDemoFile(mFileName, productVersion, contents, loaded, message))
        return false;
    // A damaged stream is refused whole rather than replayed in part.
    std::int64_t end = 0;
    if (!CheckDemoCommandStream(loaded, contents.demoLength, end)) {
        talvo::log_error.write("The command stream of ")
            << mFileName << " is damaged at bit " << end << " of " << loaded.GetBitSize() << '\n';
        message = "Invalid demo file.";
        return false;
    }
    // The stream ends with its last command, not with the padding of its
    // last byte.
    const std::size_t whole = static_cast<std::size_t>(end / 8);
    Buffer stream;
    if (whole > 0)
        stream.WriteBytes(loaded.GetData(), whole);
    if (end % 8 != 0)
        stream.WriteBits(loaded.GetData()[whole], static_cast<int>(end % 8));
    seed = contents.seed;
    StartPlaying(std::move(stream), std::move(contents));
    return true;
}

void DemoRecorder::WriteStepDelta(std::int32_t step) { Kiln::WriteDemoStepDelta(mBuffer, mNextStep, step); }

void DemoRecorder::RecordCommand(const DemoCommand& command, std::int32_t step)
{
    WriteDemoCommand(mBuffer, mNextStep, step, command);
}

bool DemoRecorder::ReadCommandHeader(std::int32_t updateCount)
{
    if (mCommandPending) {
        if (mBuffer.ReadFinished())
            return false;
        Kiln::ReadDemoCommandHeader(mBuffer, mNextStep, mIsShort, mCommand);
        mCommandPending = false;
    }
    return updateCount == mNextStep;
}

bool DemoRecorder::TakeDueCommand(std::int32_t updateCount, DemoCommand& command)
{
    if (!ReadCommandHeader(updateCount) || IsAnswerOfItsOperation(mIsShort, mCommand))
        return false;
    mCommandPending = true;
    command = DemoCommand();
    command.isShort = mIsShort;
    command.code = mCommand;
    ReadDemoCommandPayload(mBuffer, command);
    return true;
}

bool DemoRecorder::TakeAnswer(int code, std::int32_t updateCount, DemoCommand& answer)
{
    // A used-up recording is no mismatch: the operation runs live, and the
    // next update step ends playback.
    if (PlayedToEnd())
        return false;
    if (ReadCommandHeader(updateCount) && !mIsShort && mCommand == code) {
        mCommandPending = true;
        answer = DemoCommand();
        answer.code = code;
        ReadDemoCommandPayload(mBuffer, answer);
        return true;
    }
    // Taking another command would read its bits with the wrong layout and
    // garble the rest of the stream.
    talvo::log_error.write("The replayed run no longer follows its recording at update ")
        << updateCount << ": it asks for command " << code << " where the recording has " << HeaderText() << mCommand
        << " at step " << mNextStep << "; playback ends\n";
    EndPlayback();
    return false;
}

bool DemoRecorder::TakeHttpResult(std::int32_t transferId, std::int32_t updateCount, DemoCommand& result)
{
    if (!ReadCommandHeader(updateCount) || mIsShort || mCommand != DemoHttpResult)
        return false;
    const std::int64_t start = mBuffer.GetReadPosition();
    const bool ours = mBuffer.ReadInt32() == transferId;
    mBuffer.SetReadPosition(start);
    if (!ours)
        return false;
    result = DemoCommand();
    result.code = DemoHttpResult;
    ReadDemoCommandPayload(mBuffer, result);
    mCommandPending = true;
    return true;
}

bool DemoRecorder::ReadScreenSetup(DemoCommand& setup)
{
    std::int32_t step = mNextStep;
    if (!ReadDemoCommand(mBuffer, step, setup) || setup.isShort || setup.code != DemoScreenSetup) {
        mBuffer.RewindRead();
        return false;
    }
    mNextStep = step;
    mCommandPending = true;
    return true;
}

void DemoRecorder::NoteAnswerWait(std::int32_t updateCount)
{
    if (++mAnswerWaits < kDemoAnswerWaitPasses)
        return;
    // Nothing in the replayed run asks for what the recording answered
    // here: waiting longer would stop the run for good.
    talvo::log_error.write("The replayed run no longer follows its recording at update ")
        << updateCount << ": nothing takes the recorded " << HeaderText() << "command " << mCommand << " of step "
        << mNextStep << "; playback ends\n";
    EndPlayback();
}

std::pair<const std::string, std::vector<std::uint8_t>>& DemoRecorder::RegisterFile()
{
    std::int32_t& counter = mKeyCounters["any_file"];
    const std::string key = "any_file" + std::to_string(counter);
    ++counter;
    return *mFiles.try_emplace(key).first;
}

bool DemoRecorder::Suspend(const void* holder, int updateCount)
{
    // Two pieces of work of unrelated lengths may overlap (a fade and a
    // scene's loading): the end of one must not resume the demo while the
    // other still runs, or the point of resumption would depend on which
    // ended first, which differs between runs.
    if (!mHolders.insert(holder).second || mSuspended)
        return false;
    // The updates run while suspended count for neither run: both go on
    // from the count they were suspended at, with the random numbers they
    // had then. Their number differs between a recorded and a replayed run,
    // so what they draw from the C library's sequence must leave no trace
    // either.
    mSuspendedAt = updateCount;
    mSuspendedRand = platform::crand_state();
    SaveRandomState();
    mSuspended = true;
    return true;
}

bool DemoRecorder::Resume(const void* holder, int& updateCount)
{
    if (mHolders.erase(holder) == 0 || !mHolders.empty() || !mSuspended)
        return false;
    mSuspended = false;
    RestoreRandomState();
    platform::csrand(mSuspendedRand);
    updateCount = mSuspendedAt;
    return true;
}

void DemoRecorder::RestartSuspensionRandoms()
{
    if (!mSuspended)
        return;
    RestoreRandomState();
    platform::csrand(mSuspendedRand);
}

void DemoRecorder::KeepSuspensionRandoms()
{
    if (!mSuspended)
        return;
    SaveRandomState();
    mSuspendedRand = platform::crand_state();
}

bool DemoRecorder::BeginFastForwardMute()
{
    if (mMutedByFastForward || mSingleStep)
        return false;
    mMutedByFastForward = true;
    return true;
}

bool DemoRecorder::EndFastForwardMute()
{
    if (!mMutedByFastForward)
        return false;
    mMutedByFastForward = false;
    return true;
}

void DemoRecorder::StartFastForwardClock()
{
    if (mFastForwardTickTaken)
        return;
    mFastForwardTickTaken = true;
    mLastFastForwardTick = platform::get_tick_count();
}

bool DemoRecorder::FastForwardFrameDue()
{
    const std::uint32_t now = platform::get_tick_count();
    if (now - mLastFastForwardTick < 1000 && !mSingleStep)
        return false;
    mSingleStep = false;
    mLastFastForwardTick = now;
    return true;
}

double DemoRecorder::ToggleVolume(double volume, double& kept)
{
    if (volume == 0.0)
        return kept;
    kept = volume;
    return 0.0;
}

} // namespace Kiln
