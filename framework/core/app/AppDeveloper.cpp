// Developer keys, playback keys, the frame statistics and the two developer
// overlays (statistics, mouse position).

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "framework/core/app/App.h"
#include "framework/core/app/AppParts.h"
#include "framework/core/app/Graphics.h"
#include "framework/core/app/VideoDecodeTime.h"
#include "framework/core/sound/SoundManager.h"
#include "framework/core/widgets/WidgetManager.h"
#include "platform/posix/memory_status.h"
#include "platform/win/win_time.h"
#include "talvo/Exception.h"
#include "talvo/Log.h"

namespace Kiln {

using namespace platform;

namespace {

constexpr int kStatsOverlayWidth = 150;
constexpr int kCursorOverlayWidth = 50;
constexpr int kOverlayKinds = 2;
constexpr int kStatsWindowFrames = 100;
constexpr int kSoundIds = 512;
constexpr int kAnsiCharset = 0;

// Fast-forward targets of the keys 4 to 9: milliseconds before the end.
struct TimeKey {
    int ch;
    int msBeforeEnd;
};
// The distances are times, not steps: OnPlaybackKey divides them by the frame time. With a frame
// time of 10 ms, '4' aims 120000 / 10 = 12000 steps before the end.
constexpr TimeKey kTimeKeys[] = {{'4', 120000}, {'5', 90000}, {'6', 60000}, {'7', 30000}, {'8', 10000}, {'9', 5000}};

std::wstring Wide(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

std::wstring Line(const char* format, int a)
{
    char text[96];
    std::snprintf(text, sizeof text, format, a);
    return Wide(text);
}

int Megabytes(std::uint64_t bytes) { return static_cast<int>(std::min<std::uint64_t>(bytes >> 20, INT_MAX)); }

// The overlays' font; throws when it cannot be made.
void MakeDebugFont(std::shared_ptr<Font>& font)
{
    if (font)
        return;
    font = MakeSysFont("Tahoma", 8, kAnsiCharset, false, false, false);
    if (!font)
        TALVO_THROW(talvo::Exception("The system font Tahoma could not be made"));
}

// An overlay that cannot be drawn says why once, then stays off.
void ReportOverlayFailure(const std::exception& e)
{
    talvo::log_error.write("The developer overlay cannot be drawn: ") << e.what() << '\n';
}

} // namespace

// The result does not say whether a key did something: F3 and F5 act and still return false, as an
// unknown key does, while F8, F10 and F11 return true.
bool KilnAppBase::OnDebugKey(int key)
{
    // During playback the widget manager's key states are the recording's;
    // the modifiers held now are the keyboard's.
    auto held = [this](int vk) {
        return IsPlayingDemo() ? (get_async_key_state(vk) & 0x8000) != 0 : mWidgetManager->keyDown[vk];
    };
    const bool shift = held(VK_SHIFT);
    const bool ctrl = held(VK_CONTROL);

    switch (key) {
    case VK_F3:
        if (shift) {
            mOverlayKind = (mOverlayKind + 1) % kOverlayKinds;
            mShowOverlay = true;
        } else {
            mShowOverlay = !mShowOverlay;
        }
        mWidgetManager->InvalidateAll();
        if (mShowOverlay) {
            // Switching on starts a new measuring window, so the time the overlay was off does not
            // pull the rate down. mOverlayFirstMeasure makes DrawStatsOverlay fill its image on
            // the next draw instead of after a second.
            mOverlayWatchStart = time_get_time();
            mOverlayFrames = 0;
            mOverlayFps = 0;
            mOverlayFirstMeasure = true;
        }
        return false;
    case VK_F5:
        mWireframe = !mWireframe;
        return false;
    case VK_F8:
        GetSystemInfoText();
        return true;
    case VK_F10:
        if (ctrl) {
            // A speed other than 0.25 goes to 0.25, and the next press goes to 1.0: a speed of 1.5
            // set before is not restored.
            mClock.SetSpeed(mClock.Speed() == 0.25 ? 1.0 : 0.25);
        } else if (shift) {
            mClock.SetStepMode(0);
            mClock.ResetTimer();
        } else {
            // Step mode 1 lets UpdateAppStep call DoUpdateFrames and draw once; it sets mode 2
            // before that, which just sleeps. Each further F10 thus asks for one more step, and
            // Shift+F10 sets mode 0 to run freely again.
            mClock.SetStepMode(1);
        }
        return true;
    case VK_F11:
        if (shift)
            DumpImageList();
        else
            TakeScreenshot();
        return true;
    default:
        return false;
    }
}

void KilnAppBase::OnPlaybackKey(int ch)
{
    // Keys typed into the marker list stay there.
    if (mDemo.IsMarkerListOpen())
        return;
    // Playback never goes back: a target at or before the current step is
    // ignored.
    auto target = [this](std::int64_t step) {
        // The comparison is made in 64 bits before the cast to int, so a negative target, as with
        // '4' in a recording of 5000 steps at 10 ms (5000 - 12000 = -7000), is dropped here as
        // well.
        if (step > mUpdateCount)
            mDemo.FastForwardTo(static_cast<int>(std::min<std::int64_t>(step, INT_MAX)));
    };
    const int frameTime = std::max(mClock.FrameTime(), 1);
    switch (ch) {
    case '+':
        mClock.SetSpeed(mClock.Speed() * 1.5);
        return;
    case '-':
        mClock.SetSpeed(mClock.Speed() / 1.5);
        return;
    case '=':
        mClock.SetSpeed(1.0);
        return;
    case 'p':
    case 'P':
        mClock.SetPaused(!mClock.Paused());
        mClock.ResetTimer();
        return;
    case 'n':
    case 'N':
        target(std::int64_t(mUpdateCount) + 1);
        mDemo.SingleStep();
        return;
    case 'm':
    case 'M':
        mDemo.RunToEnd();
        return;
    case 'l':
    case 'L':
        ShowMarkerList();
        return;
    case 'j':
    case 'J':
        ShowDemoJumpDialog();
        return;
    case 's':
    case 'S':
        ToggleDemoSound();
        return;
    case '0':
        target(mDemo.Length());
        return;
    default:
        break;
    }
    for (const TimeKey& k : kTimeKeys)
        if (ch == k.ch)
            target(std::int64_t(mDemo.Length()) - k.msBeforeEnd / frameTime);
}

void KilnAppBase::ToggleDemoSound()
{
    // mDemo is given the current volume and answers with the one to set; music and effects are
    // switched separately, each with its own call.
    SetMusicVolume(mDemo.ToggleMusicVolume(GetMusicVolume()));
    SetSfxVolume(mDemo.ToggleSfxVolume(GetSfxVolume()));
}

// DrawDirtyStuff calls this before it draws the widgets and raises the maxima afterwards, so the
// frame that clears them is the first to count in the new window. The countdown restarts at 100,
// so the overlay shows the peaks of up to 100 drawings rather than the figures of the last one.
void KilnAppBase::ResetFrameStatistics()
{
    ResetVideoDecodeTime();
    if (--mStatsCountdown <= 0) {
        mStatsCountdown = kStatsWindowFrames;
        mMaxTriangles = 0;
        mMaxRenderStates = 0;
        mMaxVideoTime = 0;
        mMaxDrawPrimitives = 0;
    }
}

void KilnAppBase::DrawStatsOverlay()
{
    try {
        MakeDebugFont(mDebugFont);
        // A Graphics without an image serves to measure the font, since the height of the overlay
        // image depends on the font height.
        std::unique_ptr<Graphics> probe = MakeGraphics(nullptr);
        probe->SetFont(mDebugFont);
        const int fontHeight = probe->GetFontHeight();
        const int ascent = probe->GetFontAscent();
        if (!mOverlayImage) {
            const auto& make = GetAppParts().makeMemoryImage;
            if (!make)
                TALVO_THROW(talvo::Exception("No maker registered for memory images"));
            mOverlayImage = make(kStatsOverlayWidth, 8 * fontHeight + 32);
        }

        ++mOverlayFrames;
        const std::uint32_t now = time_get_time();
        // Unsigned subtraction stays right when the millisecond counter wraps: from 4294967290 to
        // 5 it gives 11.
        const std::uint32_t elapsed = now - mOverlayWatchStart;
        // Within the second the image keeps its earlier text and the frame is just counted;
        // DrawDirtyStuff can still put that image on the screen.
        if (elapsed < 1000 && !mOverlayFirstMeasure)
            return;
        if (mOverlayFirstMeasure) {
            mOverlayFps = 0;
            mOverlayFirstMeasure = false;
        } else {
            // elapsed is at least 1000 here, so it cannot be a zero divisor: 90 frames in 1500 ms
            // give 60.
            mOverlayFps = static_cast<int>(std::lround(mOverlayFrames * 1000.0 / elapsed));
        }
        mOverlayWatchStart = now;
        mOverlayFrames = 0;

        int total = 0, free = 0, playing = 0, sounds = 0;
        if (mSoundManager) {
            mSoundManager->GetChannelStats(total, free, playing);
            sounds = mSoundManager->GetLoadedSoundCount();
        }
        process_memory memory;
        read_process_memory(memory);
        std::uint64_t available = 0;
        read_available_memory(available);

        char text[128];
        std::wstring lines[9];
        lines[0] = Line("FPS: %d", mOverlayFps);
        lines[1] = Line("Triangles: %d", mMaxTriangles);
        lines[2] = Line("RenderStates: %d", mMaxRenderStates);
        lines[3] = Line("VP8 time: %d", mMaxVideoTime);
        lines[4] = Line("n_dp: %d", mMaxDrawPrimitives);
        std::snprintf(text, sizeof text, "c(a, p, f): %d, %d, %d", total, playing, free);
        lines[5] = Wide(text);
        std::snprintf(text, sizeof text, "snds: %d/ %d", sounds, kSoundIds);
        lines[6] = Wide(text);
        std::snprintf(text, sizeof text, "memory (MB): %d / peak: %d", Megabytes(memory.resident_bytes),
                      Megabytes(memory.peak_bytes));
        lines[7] = Wide(text);
        lines[8] = Line("mem free (MB): %d", Megabytes(available));

        std::unique_ptr<Graphics> g = MakeGraphics(mOverlayImage.get());
        g->SetColor(Color(0, 0, 0));
        g->FillRect(0, 0, g->GetImageWidth(mOverlayImage.get()), g->GetImageHeight(mOverlayImage.get()));
        g->SetColor(Color(255, 255, 255));
        g->SetFont(mDebugFont);
        // Lines after the first are set 4 lower, which leaves a gap under the rate: with an ascent
        // of 10 and a font height of 13 they are drawn at 10, 27, 40 and so on.
        for (int k = 0; k < 9; ++k)
            g->DrawString(lines[k], 2, ascent + k * fontHeight + (k > 0 ? 4 : 0));
    } catch (const std::exception& e) {
        // Clearing the flag stops DrawDirtyStuff from calling this again at the next draw, so the
        // log gets one message; F3 switches the overlay on and tries anew.
        mShowOverlay = false;
        ReportOverlayFailure(e);
    }
}

// Unlike the statistics, this text is redrawn on each call with no wait of a second, so it follows
// the widget manager's last mouse position.
void KilnAppBase::DrawCursorPosOverlay()
{
    try {
        MakeDebugFont(mDebugFont);
        std::unique_ptr<Graphics> probe = MakeGraphics(nullptr);
        probe->SetFont(mDebugFont);
        if (!mOverlayImage)
            mOverlayImage = MakeRenderTarget(kCursorOverlayWidth, probe->GetFontHeight() + 4);

        std::unique_ptr<Graphics> g = MakeGraphics(mOverlayImage.get());
        g->SetColor(Color(0, 0, 0));
        g->FillRect(0, 0, g->GetImageWidth(mOverlayImage.get()), g->GetImageHeight(mOverlayImage.get()));
        char text[32];
        std::snprintf(text, sizeof text, "%d,%d", mWidgetManager->lastMouseX, mWidgetManager->lastMouseY);
        g->SetColor(Color(255, 255, 255));
        g->SetFont(mDebugFont);
        g->DrawString(Wide(text), 2, probe->GetFontAscent());
    } catch (const std::exception& e) {
        mShowOverlay = false;
        ReportOverlayFailure(e);
    }
}

} // namespace Kiln
