// The main loop: update steps, the fixed-step and the unfixed schedulers,
// drawing and presenting, and the safe-delete list.

#include <algorithm>
#include <utility>

#include "framework/core/app/App.h"
#include "framework/core/app/D3DInterface.h"
#include "framework/core/app/Graphics.h"
#include "framework/core/app/VideoDecodeTime.h"
#include "framework/core/sound/MusicInterface.h"
#include "framework/core/sound/SoundManager.h"
#include "framework/core/util/Random.h"
#include "framework/core/widgets/Widget.h"
#include "framework/core/widgets/WidgetManager.h"
#include "platform/win/win_time.h"
#include "platform/win/win_window.h"
#include "talvo/Exception.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"

namespace Kiln {

namespace {

// Restores a value when the scope ends, however it ends.
template <class T>
class ScopedValue {
public:
    ScopedValue(T& target, T value) : mTarget(target), mOld(target) { mTarget = value; }
    ~ScopedValue() { mTarget = mOld; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& mTarget;
    T mOld;
};

} // namespace

void KilnAppBase::RunMainLoop()
{
    while (!mShutdown) {
        if (mExitToTop)
            mExitToTop = false;
        UpdateApp();
        // What the step logged is in the file while the program runs on.
        talvo::flush_log();
    }
}

bool KilnAppBase::UpdateApp()
{
    bool updated = false;
    do {
        if (!UpdateAppStep(&updated))
            return false;
    } while (!updated);
    return true;
}

bool KilnAppBase::UpdateAppStep(bool* updated)
{
    talvo::ProfileBlock block("KilnAppBase::UpdateAppStep");
    if (updated)
        *updated = false;
    if (mExitToTop)
        return false;
    if (mClock.UpdateState() == UPDATESTATE_DONE)
        mClock.SetUpdateState(UPDATESTATE_MESSAGES);

    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } depth(mUpdateDepth);

    if (mClock.UpdateState() == UPDATESTATE_MESSAGES) {
        talvo::ProfileBlock messages("KilnAppBase::UpdateAppStep.UPDATESTATE_MESSAGES");
        platform::msg m;
        while (!mShutdown && platform::peek_message(m)) {
            platform::translate_message(m);
            platform::dispatch_message(m);
        }
        PlayDemoCommands();
        if (!HandleQueuedMessages(false))
            mClock.SetUpdateState(UPDATESTATE_PROCESS_1);
        return true;
    }

    switch (mClock.StepMode()) {
    case 0: {
        talvo::ProfileBlock process("KilnAppBase::UpdateAppStep.Process");
        const int before = mUpdateCount;
        Process(mClock.SleepAllowed());
        if (updated && mUpdateCount != before)
            *updated = true;
        break;
    }
    case 2: {
        talvo::ProfileBlock sleep("KilnAppBase::UpdateAppStep.Sleep");
        platform::sleep_ms(static_cast<std::uint32_t>(std::max(mClock.FrameTime(), 0)));
        mClock.SetUpdateState(UPDATESTATE_DONE);
        break;
    }
    case 1: {
        talvo::ProfileBlock step("KilnAppBase::UpdateAppStep.DoUpdateFrames");
        mClock.SetStepMode(2);
        DoUpdateFrames();
        UpdateFramesSmooth(1.0f);
        DrawDirtyStuff();
        break;
    }
    default:
        break;
    }
    return true;
}

void KilnAppBase::UpdateTimer() { mClock.Tick(); }

bool KilnAppBase::Process(bool allowSleep)
{
    if (mClock.Unfixed())
        return ProcessUnfixed(allowSleep);

    talvo::ProfileBlock block("KilnAppBase::Process");
    const bool running = mClock.Speed() > 0.0;
    const double stepLength = mClock.FixedStepLength();
    mClock.SetUpdateStep(mClock.FrameTime());

    if (IsPlayingDemo() && mDemo.IsFastForwarding(mUpdateCount)) {
        if (mDemo.BeginFastForwardMute())
            Mute(true);
        mDemo.StartFastForwardClock();
        while (mDemo.IsFastForwarding(mUpdateCount)) {
            mClock.ResetTimer();
            const int before = mUpdateCount;
            PlayDemoCommands();
            if (DoUpdateFrames()) {
                ProcessSafeDeleteList();
                UpdateFramesSmooth(1.0f);
                ProcessSafeDeleteList();
            }
            if (mUpdateCount == before)
                return WaitForDemoAnswer(allowSleep);
            if (!mDemo.FastForwardFrameDue())
                continue;
            DrawDirtyStuff();
            return true;
        }
    } else if (mDemo.EndFastForwardMute()) {
        if (mSoundManager)
            mSoundManager->StopAllSounds();
        Unmute(true);
    }

    if (mClock.Paused() || !running) {
        // Nothing to update: the pass ends, so that the next one reads the
        // input that resumes, and sleeps for a step instead of spinning.
        mClock.EndBatch();
        ProcessSafeDeleteList();
        return SleepOneFrame(allowSleep);
    }

    UpdateTimer();

    if (mClock.UpdateState() == UPDATESTATE_PROCESS_1) {
        talvo::ProfileBlock state("KilnAppBase::Process.UPDATESTATE_PROCESS_1");
        if (mClock.NextUpdateInBatch(stepLength)) {
            if (!DoUpdateFrames())
                return WaitForDemoAnswer(allowSleep);
            mClock.SetUpdateState(UPDATESTATE_PROCESS_2);
            mClock.SetUpdatedSinceDraw(true);
            ProcessSafeDeleteList();
            return true;
        }
    } else if (mClock.UpdateState() == UPDATESTATE_PROCESS_2) {
        talvo::ProfileBlock state("KilnAppBase::Process.UPDATESTATE_PROCESS_2");
        mClock.SetUpdateState(UPDATESTATE_DONE);
        ProcessSafeDeleteList();
        UpdateFramesSmooth(1.0f);
        ProcessSafeDeleteList();
        mClock.SpendPending(stepLength);
        ProcessSafeDeleteList();
        return true;
    }

    // The end of a batch: draw what the updates changed, or sleep for the
    // rest of the step.
    mClock.EndBatch();
    if (mClock.UpdatedSinceDraw()) {
        DrawDirtyStuff();
    } else {
        const int rest = mClock.RestOfStepMs(stepLength);
        if (rest > 0) {
            if (!allowSleep)
                return false;
            talvo::ProfileBlock sleep("KilnAppBase::Process.Sleep");
            mClock.NoteSleep();
            platform::sleep_ms(static_cast<std::uint32_t>(rest));
        }
    }
    ProcessSafeDeleteList();
    return true;
}

bool KilnAppBase::ProcessUnfixed(bool allowSleep)
{
    UpdateTimer();
    mClock.SetUpdateState(UPDATESTATE_DONE);

    // At rest the window timer ticks when the next look is due.
    if (const int wait = mClock.UnfixedWaitMs(mRefreshRate, allowSleep); wait > 0) {
        talvo::ProfileBlock sleep("KilnAppBase::ProcessUnfixed.Sleep");
        // Until the frame is due, or input comes first.
        platform::wait_message(static_cast<std::uint32_t>(wait));
        return true;
    }

    talvo::ProfileBlock block("KilnAppBase::ProcessUnfixed");
    const int updateStep = mClock.TakeUnfixedStep(IsPlayingDemo());
    if (IsRecordingDemo()) {
        DemoCommand step;
        step.code = DemoUnfixedStep;
        step.value = updateStep;
        RecordDemoCommand(step);
    }

    if (mClock.AtRest())
        SetWindowTimer(mClock.WindowTimerMs());
    if (!mClock.Paused() && updateStep > 0) {
        if (DoUpdateFrames()) {
            if (mClock.AtRest() && ChangeDue())
                LeaveRest();
            const bool shiftHeld = (platform::get_async_key_state(platform::VK_SHIFT) & 0x8000) != 0;
            if (!(IsPlayingDemo() && shiftHeld) && !mShutdown)
                DrawDirtyStuff();
        } else {
            NoteDemoAnswerWait();
        }
    }
    ProcessSafeDeleteList();
    return true;
}

bool KilnAppBase::SleepOneFrame(bool allowSleep)
{
    if (!allowSleep)
        return false;
    talvo::ProfileBlock sleep("KilnAppBase::Process.Sleep");
    mClock.NoteSleep();
    platform::sleep_ms(static_cast<std::uint32_t>(std::max(mClock.FrameTime(), 1)));
    return true;
}

bool KilnAppBase::WaitForDemoAnswer(bool allowSleep)
{
    // The recording's next command is an answer that an operation between
    // updates takes (one of the drawing's, say): the pass ends with a
    // drawing and a step's sleep, so that the loop reads its input and
    // neither spins nor waits for ever.
    mClock.EndBatch();
    DrawDirtyStuff();
    NoteDemoAnswerWait();
    ProcessSafeDeleteList();
    return SleepOneFrame(allowSleep);
}

bool KilnAppBase::DoUpdateFrames()
{
    // During playback the commands of the current step come first.
    if (IsPlayingDemo() && mDemo.CommandWaiting(mUpdateCount))
        return false;
    mDemo.ClearAnswerWaits();
    if (IsRecordingDemo()) {
        DemoCommand update;
        update.code = DemoUpdate;
        RecordDemoCommand(update);
    }
    UpdateFrames();
    return true;
}

void KilnAppBase::UpdateFrames()
{
    talvo::ProfileBlock block("UpdateFrames()");
    ++mUpdateCount;
    RefreshCrashStatsText();
    if (!mMinimized)
        mWidgetManager->UpdateFrame();
    if (mMusicInterface)
        mMusicInterface->Update();
    if (mSoundManager)
        mSoundManager->Update();
}

void KilnAppBase::UpdateFramesSmooth(float) {}

bool KilnAppBase::DrawDirtyStuff()
{
    talvo::ProfileBlock block("KilnAppBase::DrawDirtyStuff");
    RandomSideScope side;

    if (mShowOverlay) {
        if (mOverlayKind == 0)
            DrawStatsOverlay();
        else
            DrawCursorPosOverlay();
    }

    const std::uint32_t now = platform::time_get_time();
    bool drawn;
    {
        ScopedValue<bool> drawing(mDrawing, true);
        ResetFrameStatistics();
        ++mDrawAttempts;
        drawn = mWidgetManager->DrawScreen();
        const DeviceFrameStatistics stats = mD3DInterface->GetFrameStatistics();
        mMaxTriangles = std::max(mMaxTriangles, stats.triangles);
        mMaxRenderStates = std::max(mMaxRenderStates, stats.renderStates);
        mMaxVideoTime = std::max(mMaxVideoTime, GetVideoDecodeTime());
        mMaxDrawPrimitives = std::max(mMaxDrawPrimitives, stats.drawPrimitives);
    }

    if (!mClock.PresentDue(now, drawn, mCustomCursorChanged)) {
        mClock.SetUpdatedSinceDraw(false);
        return false;
    }

    mClock.BeginPresent(now);
    if (mShowOverlay && mOverlayImage) {
        std::unique_ptr<Graphics> g = MakeGraphics(mD3DInterface->GetScreenImage());
        const int w = g->GetImageWidth(mOverlayImage.get());
        const int h = g->GetImageHeight(mOverlayImage.get());
        g->DrawImage(mOverlayImage.get(), mWidth - w - 10, mHeight - h - 10);
    }
    mClock.MarkPresentStart();
    Redraw(nullptr);
    // A widget whose look changes after a count of updates (a caret's
    // blink) keeps the loop from resting while it counts, so that it keeps
    // its pace.
    if (mD3DInterface->LastFrameChanged())
        LeaveRest();
    else if (mClock.CountStillFrame() && !ChangeDue())
        EnterRest();
    UpdateTimer();
    mClock.MarkPresentEnd();
    mCustomCursorChanged = false;
    return true;
}

bool KilnAppBase::ChangeDue() const { return mWidgetManager && mWidgetManager->updatesToNextChange >= 0; }

void KilnAppBase::EnterRest()
{
    if (!mClock.BeginRest())
        return;
    {
        // A recording's mouse moves come as no input: while one plays, the
        // thread follows them still.
        std::lock_guard hold(mCursorGateLock);
        mCursorAtRest = !IsPlayingDemo();
    }
    SetWindowTimer(mClock.WindowTimerMs());
}

void KilnAppBase::LeaveRest()
{
    if (!mClock.EndRest())
        return;
    // The drawn cursor is where the mouse is before the next present; the
    // cursor thread follows it from there.
    if (mCursorThreadRunning && mD3DInterface && mWidgetManager) {
        int x = 0;
        int y = 0;
        FollowMouseWithDrawnCursor(x, y);
    }
    WakeCursorThread();
    SetWindowTimer(mClock.WindowTimerMs());
}

void KilnAppBase::SetWindowTimer(int intervalMs)
{
    if (const platform::hwnd main = mMainWindow.load())
        platform::set_timer(main, kWindowTimerId, static_cast<std::uint32_t>(std::max(intervalMs, 1)));
}

void KilnAppBase::Redraw(const IntRect*)
{
    talvo::ProfileBlock block("KilnAppBase::Redraw");
    if (!mDrawing && !mShutdown && mD3DInterface)
        mD3DInterface->Redraw();
}

void KilnAppBase::QueueWidgetDelete(Widget* widget) { mSafeDeleteList.emplace_back(mUpdateDepth, widget); }

void KilnAppBase::ProcessSafeDeleteList()
{
    talvo::ProfileBlock block("KilnAppBase::ProcessSafeDeleteList");
    RandomSideScope side;
    // Widgets queued while one is deleted land at the end and are reached by
    // the same walk.
    for (auto it = mSafeDeleteList.begin(); it != mSafeDeleteList.end();) {
        if (it->first >= mUpdateDepth) {
            Widget* widget = std::exchange(it->second, nullptr);
            delete widget;
            it = mSafeDeleteList.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace Kiln
