#pragma once
// The crash windows of the crash reporter: the fatal-error window shows the
// report and offers to send it, the submit window asks for a description,
// the progress window follows the upload and offers a retry when it fails.
// They share one message loop, run by ShowCrashWindow until the done flag
// is set.

#include <cstdint>
#include <functional>
#include <string>

#include "crashreport/windows/CrashControls.h"
#include "platform/win/win_window.h"

namespace Kiln {

// The windows' process-wide state.
struct CrashWindowState {
    bool done = false;
    bool windows9x = false; // never: controls always get their fonts
    // Whether the crashed program had its application object; without it
    // nothing can be sent (a crash during start-up).
    bool applicationPresent = true;
    platform::hwnd crashWindow = nullptr;
    platform::hwnd submitWindow = nullptr;
    platform::hwnd progressWindow = nullptr;
    CrashControl* firstButton = nullptr;
    CrashControl* secondButton = nullptr;
    CrashControl* userTextEdit = nullptr;
    CrashControl* progressText = nullptr;
    int dotCounter = 0;
    // Abort asked for this upload; repeated until the transfer ends, since
    // the upload thread may not have sent its request yet.
    bool abortRequested = false;
};
CrashWindowState& GetCrashWindowState();

// The texts of the windows.
inline constexpr char16_t kCrashHeading[] = u"An unexpected error has occured!";
inline constexpr char16_t kSubmitHeading[] =
    u"Please help out by providing as much information as you can about this crash.";
inline constexpr char16_t kUploadFailedText[] = u"Failed to connect to server.";
inline constexpr char16_t kUploadFailedCaption[] = u"Connection Failed";
// The most of the user's description that is sent.
inline constexpr std::size_t kMaxUserText = 8191;

// Shows the fatal-error window with the error title and the report (8-bit
// text) and runs the message loop until done.
void ShowCrashWindow(const std::string& errorTitle, const std::string& report);
void ShowSubmitInfoWindow();
void ShowSubmitProgressWindow();

platform::lresult_t CrashWindowProc(platform::hwnd window, std::uint32_t message, platform::wparam_t wparam,
                                    platform::lparam_t lparam);
platform::lresult_t SubmitInfoWindowProc(platform::hwnd window, std::uint32_t message, platform::wparam_t wparam,
                                         platform::lparam_t lparam);
platform::lresult_t SubmitProgressWindowProc(platform::hwnd window, std::uint32_t message, platform::wparam_t wparam,
                                             platform::lparam_t lparam);

// Tests: called by the message loop whenever no message waits, before it
// sleeps; empty removes it.
void SetCrashWindowIdleHook(std::function<void()> hook);

// Tests: a click on a control (button down and up at its centre) and typed
// text, posted as the window layer's messages.
void PostCrashClick(platform::hwnd window, const CrashControl& control);
void PostCrashTyping(platform::hwnd window, const std::u16string& text);

} // namespace Kiln
