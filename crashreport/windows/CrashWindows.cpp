/*
 * Builds three windows and drives them from one message loop in ShowCrashWindow, while the upload
 * runs on a second thread. The first two windows hide themselves and open the next from inside
 * their own procedures, so control returns to the same loop. The shared CrashWindowState tells the
 * procedures which controls are current. The progress window learns the upload's outcome by
 * polling the transfer on a timer. Windows are destroyed only after the loop has ended and the
 * upload thread is joined.
 */
#include "crashreport/windows/CrashWindows.h"

#include <thread>

#include "framework/core/crash/CrashCatcher.h"
#include "framework/core/http/CrashUpload.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "platform/win/win_time.h"
#include "talvo/Text.h"

namespace Kiln {

using namespace platform;

namespace {

// MakeWindow uses this style both to compute the outer size and to create the window; with two
// different styles the client area would not fit the control boxes.
constexpr std::uint32_t kWindowStyle = WS_POPUPWINDOW | WS_CLIPCHILDREN | WS_DLGFRAME | WS_MINIMIZEBOX;
constexpr int kFirstButtonId = 1;
constexpr int kSecondButtonId = 2;
constexpr std::uintptr_t kPollTimer = 0;
constexpr std::uintptr_t kDotTimer = 1;

std::function<void()>& IdleHook()
{
    static std::function<void()> hook;
    return hook;
}

std::thread& UploadThread()
{
    static std::thread thread;
    return thread;
}

// A thread that was never started or is already joined is not joinable, so this then does nothing.
// Otherwise it blocks the caller, and with it the message loop, until UploadCrashReport returns.
void JoinUpload()
{
    if (UploadThread().joinable())
        UploadThread().join();
}

// The old thread must be joined before the new one is assigned, since assigning to a joinable
// std::thread terminates the process. Clearing abortRequested keeps an abort of an earlier attempt
// from stopping a retry.
void StartUpload()
{
    GetCrashWindowState().abortRequested = false;
    JoinUpload();
    UploadThread() = std::thread(&UploadCrashReport);
}

hwnd MakeWindow(const char* className, wndproc proc, std::u16string_view title, int x, int y, int clientWidth,
                int clientHeight)
{
    register_class(className, 0, proc); // fails harmlessly once registered
    const rect outer = adjust_window_rect({0, 0, clientWidth, clientHeight}, kWindowStyle, 0);
    return create_window(0, className, title, kWindowStyle, x, y, outer.width(), outer.height());
}

rect Box(int x, int y, int width, int height) { return {x, y, x + width, y + height}; }

CrashControl* AddEdit(hwnd window, const rect& r, std::u16string text, CrashFont font, bool readOnly, bool border)
{
    auto c = std::make_unique<CrashControl>();
    c->kind = CrashControl::Kind::Edit;
    c->rect = r;
    c->text = std::move(text);
    c->font = font;
    c->readOnly = readOnly;
    c->multiLine = true;
    c->border = border;
    c->verticalScroll = border;
    return AddCrashControl(window, std::move(c));
}

CrashControl* AddButton(hwnd window, int id, const rect& r, std::u16string label, CrashFont font, bool enabled)
{
    auto c = std::make_unique<CrashControl>();
    c->kind = CrashControl::Kind::Button;
    c->id = id;
    c->rect = r;
    c->text = std::move(label);
    c->font = font;
    c->enabled = enabled;
    c->defaultButton = true;
    return AddCrashControl(window, std::move(c));
}

std::u16string Widen(const std::string& text)
{
    const std::wstring wide = talvo::to_wstring(text);
    std::u16string out;
    out.reserve(wide.size());
    for (wchar_t c : wide)
        out.push_back(static_cast<char16_t>(c));
    return out;
}

// At most kMaxUserText characters of the user's text, in the 8-bit code page.
std::string Narrow(const std::u16string& text)
{
    std::wstring wide;
    for (std::size_t i = 0; i < text.size() && i < kMaxUserText; ++i)
        wide.push_back(static_cast<wchar_t>(text[i]));
    std::string out;
    if (!wide.empty())
        talvo::to_narrow(wide.data(), wide.size(), out, talvo::CP_ACP);
    return out;
}

CrashControl* Sender(lparam_t lparam) { return reinterpret_cast<CrashControl*>(lparam); }

// Nulls the caller's handle, so a window that was never made or is already forgotten is skipped.
// The controls go first, while the handle is still valid.
void Forget(hwnd& window)
{
    if (window) {
        RemoveCrashControls(window);
        destroy_window(window);
        window = nullptr;
    }
}

} // namespace

CrashWindowState& GetCrashWindowState()
{
    static CrashWindowState state;
    return state;
}

void SetCrashWindowIdleHook(std::function<void()> hook) { IdleHook() = std::move(hook); }

// The centre is in client coordinates, like the control's rect: Box(204, 268, 188, 24) spans 204
// to 392 and 268 to 292, so the click lands at (298, 280).
void PostCrashClick(hwnd window, const CrashControl& control)
{
    const lparam_t at =
        make_lparam((control.rect.left + control.rect.right) / 2, (control.rect.top + control.rect.bottom) / 2);
    post_message(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    post_message(window, WM_LBUTTONUP, 0, at);
}

void PostCrashTyping(hwnd window, const std::u16string& text)
{
    for (char16_t unit : text)
        post_message(window, WM_CHAR, unit, 1);
}

void ShowCrashWindow(const std::string& errorTitle, const std::string& report)
{
    CrashWindowState& s = GetCrashWindowState();
    // The reset clears what an earlier run left, such as done and old control pointers, but
    // applicationPresent is set before this call and must survive it.
    const bool applicationPresent = s.applicationPresent;
    s = CrashWindowState{};
    s.applicationPresent = applicationPresent;
    CreateCrashFonts();
    set_cursor(load_cursor(IDC_ARROW));
    // The stored texts are read back first so that the fields other than title and report, such as
    // the demo path, keep their values.
    CrashReportTexts texts = GetCrashReportTexts();
    texts.errorTitle = errorTitle;
    texts.reportText = report;
    SetCrashReportTexts(texts);

    s.crashWindow = MakeWindow("SEHWindow", &CrashWindowProc, u"Fatal Error!", 64, 64, 400, 300);
    if (!s.crashWindow) {
        DeleteCrashFonts();
        return;
    }
    hwnd w = s.crashWindow;
    AddEdit(w, Box(8, 8, 384, 84), kCrashHeading, CRASH_FONT_HEADING, true, false);
    AddEdit(w, Box(8, 92, 384, 168), Widen(report), CRASH_FONT_REPORT, true, true);
    const bool canSend = GetCrashSendAllowed() && !GetCrashUploadHost().empty();
    // Two buttons share the row, each 188 wide: 8 to 196 and 204 to 392. When sending is not
    // possible, one button covers 8 to 392 and firstButton stays null. Without an application
    // object Send Report is shown but disabled.
    if (canSend) {
        s.firstButton =
            AddButton(w, kFirstButtonId, Box(8, 268, 376 / 2, 24), u"Send Report", CRASH_FONT_HEADING, s.applicationPresent);
        s.secondButton = AddButton(w, kSecondButtonId, Box(204, 268, 376 / 2, 24), u"Close Now", CRASH_FONT_HEADING, true);
    } else {
        s.secondButton = AddButton(w, kSecondButtonId, Box(8, 268, 384, 24), u"Close Now", CRASH_FONT_HEADING, true);
    }
    show_window(w, SW_SHOW);
    set_foreground_window(w);

    // Waiting messages are drained before anything is painted here, so a burst of input can share
    // one redraw. The 10 ms sleep is reached only when the queue is empty and done is still unset.
    while (!s.done) {
        msg m;
        if (peek_message(m)) {
            if (m.message == WM_QUIT)
                break;
            translate_message(m);
            dispatch_message(m);
            continue;
        }
        PaintDirtyCrashWindows();
        if (const auto& hook = IdleHook())
            hook();
        if (s.done)
            break;
        sleep_ms(10);
    }

    // If the loop ended while an upload was running, this waits for it. A thread left joinable
    // would terminate the process when the static std::thread is destroyed.
    JoinUpload();
    Forget(s.progressWindow);
    Forget(s.submitWindow);
    Forget(s.crashWindow);
    s.firstButton = s.secondButton = s.userTextEdit = s.progressText = nullptr;
    DeleteCrashFonts();
}

lresult_t CrashWindowProc(hwnd window, std::uint32_t message, wparam_t wparam, lparam_t lparam)
{
    CrashWindowState& s = GetCrashWindowState();
    if (HandleCrashControlMessage(window, message, wparam, lparam))
        return 0;
    switch (message) {
    // Returning here keeps the message from def_window_proc, whose usual answer to WM_CLOSE is to
    // destroy the window; ShowCrashWindow does that itself after its loop.
    case WM_CLOSE:
        s.done = true;
        return 0;
    case WM_COMMAND:
        // The null test matters because firstButton may be null: a WM_COMMAND with lparam 0 would
        // otherwise equal it and open the submit window.
        if (Sender(lparam) == s.firstButton && s.firstButton) {
            show_window(window, SW_HIDE);
            ShowSubmitInfoWindow();
        } else if (Sender(lparam) == s.secondButton && s.secondButton) {
            s.done = true;
        }
        break;
    default:
        break;
    }
    return def_window_proc(window, message, wparam, lparam);
}

// Runs inside the crash window's WM_COMMAND and returns to the loop already running. It points
// firstButton and secondButton at its own buttons, so those of the hidden crash window no longer
// match. If the window cannot be made, done is set, because the crash window is already hidden and
// nothing would be left to click.
void ShowSubmitInfoWindow()
{
    CrashWindowState& s = GetCrashWindowState();
    s.submitWindow = MakeWindow("SubmitInfoWindow", &SubmitInfoWindowProc, u"Error Details", 80, 80, 400, 300);
    if (!s.submitWindow) {
        s.done = true;
        return;
    }
    hwnd w = s.submitWindow;
    AddEdit(w, Box(8, 8, 384, 84), kSubmitHeading, CRASH_FONT_HEADING, true, false);
    s.userTextEdit = AddEdit(w, Box(8, 92, 384, 168), u"", CRASH_FONT_SMALL, false, true);
    s.firstButton =
        AddButton(w, kFirstButtonId, Box(8, 268, 376 / 2, 24), u"Continue", CRASH_FONT_HEADING, s.applicationPresent);
    s.secondButton = AddButton(w, kSecondButtonId, Box(204, 268, 376 / 2, 24), u"Abort", CRASH_FONT_HEADING, true);
    show_window(w, SW_SHOW);
    set_foreground_window(w);
    SetCrashFocus(w, s.userTextEdit);
}

lresult_t SubmitInfoWindowProc(hwnd window, std::uint32_t message, wparam_t wparam, lparam_t lparam)
{
    CrashWindowState& s = GetCrashWindowState();
    if (HandleCrashControlMessage(window, message, wparam, lparam))
        return 0;
    switch (message) {
    case WM_CLOSE:
        s.done = true;
        return 0;
    case WM_COMMAND:
        if (Sender(lparam) == s.firstButton && s.firstButton) {
            show_window(window, SW_HIDE);
            // The description is stored before StartUpload, so it is in place when the upload
            // thread begins.
            SetCrashUserText(s.userTextEdit ? Narrow(s.userTextEdit->text) : std::string());
            ShowSubmitProgressWindow();
            StartUpload();
        } else if (Sender(lparam) == s.secondButton && s.secondButton) {
            s.done = true;
        }
        break;
    default:
        break;
    }
    return def_window_proc(window, message, wparam, lparam);
}

void ShowSubmitProgressWindow()
{
    CrashWindowState& s = GetCrashWindowState();
    s.progressWindow = MakeWindow("SEHProgressWindow", &SubmitProgressWindowProc, u"Submitting Report", 64, 64, 240, 64);
    if (!s.progressWindow) {
        s.done = true;
        return;
    }
    hwnd w = s.progressWindow;
    set_timer(w, kPollTimer, 20);
    set_timer(w, kDotTimer, 1000);
    s.progressText = AddEdit(w, Box(24, 10, 224, 24), u"Please Wait", CRASH_FONT_LARGE, true, false);
    s.progressText->multiLine = false;
    s.secondButton = AddButton(w, kSecondButtonId, Box(72, 36, 96, 22), u"Abort", CRASH_FONT_SMALL, true);
    show_window(w, SW_SHOW);
    set_foreground_window(w);
}

lresult_t SubmitProgressWindowProc(hwnd window, std::uint32_t message, wparam_t wparam, lparam_t lparam)
{
    CrashWindowState& s = GetCrashWindowState();
    if (HandleCrashControlMessage(window, message, wparam, lparam))
        return 0;
    HTTPTransfer& transfer = GetCrashUploadTransfer();
    switch (message) {
    case WM_CLOSE:
        // The window stays; the aborted upload ends the loop.
        s.abortRequested = true;
        transfer.Abort();
        return 0;
    case WM_COMMAND:
        if (Sender(lparam) == s.secondButton && s.secondButton) {
            s.abortRequested = true;
            transfer.Abort();
        }
        break;
    case WM_TIMER:
        if (wparam == kPollTimer) {
            transfer.PollOutcome();
            const int result = transfer.GetResult();
            if (s.abortRequested && (result == HTTP_RESULT_IDLE || result == HTTP_RESULT_IN_PROGRESS))
                transfer.Abort();
            if (result == HTTP_RESULT_IDLE || result == HTTP_RESULT_IN_PROGRESS)
                break;
            // Done and aborted both end the loop, so an aborted upload brings up no retry
            // question. Any other finished result counts as a failure.
            if (result == HTTP_RESULT_DONE || result == HTTP_RESULT_ABORTED) {
                s.done = true;
                break;
            }
            // Cleared before the box opens: if message_box dispatches timers while it waits, a
            // poll tick that found the old failure would open a second box.
            transfer.Clear();
            if (message_box(window, kUploadFailedText, kUploadFailedCaption, MB_RETRYCANCEL | MB_ICONERROR) == IDRETRY) {
                StartUpload();
                return 0;
            }
            s.done = true;
        } else if (wparam == kDotTimer) {
            // The counter keeps growing and its remainder gives the number of dots: 1 shows one, 9
            // shows nine, 10 shows none, 11 shows one again.
            ++s.dotCounter;
            std::u16string text = u"Please Wait";
            for (int i = 0; i < s.dotCounter % 10; ++i)
                text += u" .";
            if (s.progressText)
                SetCrashControlText(window, s.progressText, text);
        }
        break;
    default:
        break;
    }
    return def_window_proc(window, message, wparam, lparam);
}

} // namespace Kiln
