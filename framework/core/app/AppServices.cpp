// Services of the application object that stand between the program and
// the person: message boxes, the fatal-error box, the error log, modal
// popups, framework dialogs, links, the statistics text and the clipboard;
// and the operations whose subsystems are not part of this build. Those
// fail loudly: they throw when their result matters, and log an error
// (once) when the caller can go on.

#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "framework/core/app/App.h"
#include "framework/core/app/AppParts.h"
#include "framework/core/crash/CrashCatcher.h"
#include "framework/core/resources/ResourceManagerParts.h"
#include "framework/core/util/Paths.h"
#include "framework/core/widgets/Dialog.h"
#include "framework/core/widgets/WidgetManager.h"
#include "platform/posix/shell.h"
#include "platform/posix/utf.h"
#include "platform/win/win_clipboard.h"
#include "platform/win/win_dialogs.h"
#include "platform/win/win_instance.h"
#include "platform/win/win_time.h"
#include "talvo/Exception.h"
#include "talvo/Log.h"
#include "talvo/Text.h"

namespace Kiln {

using namespace platform;

namespace {

// Carries messages, dialogs, links and clipboard text between the application and the system,
// converting strings to UTF-16 or UTF-8 on the way. Each message box sits between BeginModalPopup
// and EndModalPopup, which belong in pairs; in screen-saver mode the text goes to the error log
// file instead. Single dialogs are added and removed through one RemoveDialog overload that keeps
// the id map, the dialog list and the widget manager in step. Both clipboard directions meet in a
// pair of UTF-8 methods that leave the system clipboard alone while a demo plays.
constexpr unsigned kAnsiCodePage = 1251;

// The set remembers each text already reported, so a repeated call with the same text logs
// nothing. The lock covers both the set and the log line, since callers may be on different
// threads.
void ReportMissingOnce(const char* what)
{
    static std::mutex lock;
    static std::set<std::string> reported;
    std::lock_guard hold(lock);
    if (reported.insert(what).second)
        talvo::log_error.write(what) << " is not available in this build\n";
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    talvo::to_narrow(text.data(), text.size(), out, kAnsiCodePage);
    return out;
}

std::wstring Widen(const std::string& text)
{
    std::wstring out;
    talvo::to_wide(text.data(), text.size(), out);
    return out;
}

// 8-bit text of the code page and UTF-8, both ways.
std::string AnsiToUtf8(const std::string& text)
{
    const std::wstring wide = Widen(text);
    std::string out;
    // next_utf16 moves i past what it has consumed, which is why the loop header has no step.
    for (std::size_t i = 0; i < wide.size();)
        platform::append_utf8(out, platform::next_utf16(wide.data(), wide.size(), i));
    return out;
}

std::string Utf8ToAnsi(const std::string& text)
{
    const std::u16string units = platform::utf16_from_utf8(text);
    return Narrow(std::wstring(units.begin(), units.end()));
}

constexpr char kErrorLogName[] = "ScrError.txt";

} // namespace

// Takes each wchar_t as a whole code point, so one above 0xFFFF becomes two units: 0x1F600 gives
// D83D DE00. Surrogates and values above 0x10FFFF have no UTF-16 form of their own and turn into
// the replacement character, which keeps the result well formed.
std::u16string WideToUtf16(const std::wstring& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        const auto c = static_cast<char32_t>(wc);
        platform::append_utf16(out, c > 0x10FFFF || platform::is_surrogate(c) ? platform::replacement_char : c);
    }
    return out;
}

void KilnAppBase::BeginModalPopup()
{
    // EndModalPopup clears the flag under the same test, so a physically windowed run leaves
    // mNoDefer as it was.
    if (!mPhysicallyWindowed)
        mNoDefer = true;
    show_cursor(true);
}

void KilnAppBase::EndModalPopup()
{
    if (!mPhysicallyWindowed)
        mNoDefer = false;
    mClock.ResetTimer();
    // Keys and buttons let go while the box had the input may not have been reported here. Without
    // this clearing, a key pressed before the box opened could count as held long after it closed.
    for (bool& down : mWidgetManager->keyDown)
        down = false;
    mCtrlDown = false;
    mAltDown = false;
    if (mWidgetManager->capturedButtons != 0) {
        mWidgetManager->ReleaseCapturedButtons();
        release_capture();
    }
    show_cursor(false);
}

int KilnAppBase::ShowMessageBox(const std::wstring& text, const std::wstring& caption, std::uint32_t flags)
{
    // No box may appear over a screen saver: the text is logged, and the caller gets 1, the value
    // of IDOK, as if the box had been confirmed.
    if (mScreenSaverMode) {
        WriteErrorLog(Narrow(text));
        return 1;
    }
    BeginModalPopup();
    const int result = message_box(mMainWindow.load(), WideToUtf16(text), WideToUtf16(caption), flags);
    EndModalPopup();
    return result;
}

int KilnAppBase::ShowMessageBox(const std::string& text, const std::string& caption, std::uint32_t flags)
{
    // Same rule as in the wide overload, but the text is already 8-bit and goes to the log
    // unconverted.
    if (mScreenSaverMode) {
        WriteErrorLog(text);
        return 1;
    }
    BeginModalPopup();
    const int result = message_box(mMainWindow.load(), WideToUtf16(Widen(text)), WideToUtf16(Widen(caption)), flags);
    EndModalPopup();
    return result;
}

void KilnAppBase::ShowFatalError(const std::wstring& text)
{
    // Logged before anything else, so the message is recorded even when no box follows.
    talvo::log_error.write("FATAL ERROR: ") << Narrow(text) << '\n';
    if (mScreenSaverMode) {
        WriteErrorLog(Narrow(text));
        return;
    }
    BeginModalPopup();
    // Once shutdown has begun only the box is left out; the begin and end calls still run as a
    // pair.
    if (!mShutdown)
        message_box(mMainWindow.load(), WideToUtf16(text), u"FATAL ERROR", MB_OK | MB_ICONERROR);
    EndModalPopup();
}

void KilnAppBase::ShowFatalError(const std::string& text) { ShowFatalError(Widen(text)); }

void KilnAppBase::WriteErrorLog(const std::string& text)
{
    // The first log file opened in a run replaces the one from before, and later entries append to
    // it. The flag is set only after a file has opened, so a failed attempt does not make the next
    // one append to an old log.
    const char* mode = mErrorLogStarted ? "a+" : "w";
    // In the user-data folder, never the working folder (the program's own);
    // skipped where no folder takes files.
    const std::string folder = FallbackOutputFolder();
    std::FILE* file = nullptr;
    // The leading slash turns away relative paths, which would resolve against the working folder.
    // Joining the name directly relies on the folder ending in a slash, as the fallback path built
    // below does.
    if (!folder.empty() && folder.front() == '/' && create_private_folders(folder))
        file = std::fopen((folder + kErrorLogName).c_str(), mode);
    if (!file)
        return;
    mErrorLogStarted = true;
    // The zeros stay in place when the local time cannot be worked out, so the entry is written
    // either way.
    char clock[16] = "00:00:00";
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local))
        std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
    std::fprintf(file, "%s %s %u\n", text.c_str(), clock, static_cast<unsigned>(get_tick_count()));
    std::fclose(file);
}

std::string KilnAppBase::FallbackOutputFolder() const
{
    std::string folder = GetAppDataFolder();
    if (!folder.empty())
        return folder;
    // Before Init has set it: the folder Init would choose.
    const std::string base = get_folder_path(CSIDL_COMMON_APPDATA);
    if (base.empty())
        return {};
    return RemoveTrailingSlash(base) + "/" + mCompanyName + "/" + mProductName + "/";
}

// Dialogs.

void KilnAppBase::RemoveAllDialogs()
{
    // The map is emptied before the first deletion, so code called back while a dialog is being
    // destroyed finds no registered dialog instead of a pointer to a dead one.
    const std::map<int, Dialog*> dialogs = std::exchange(mDialogMap, {});
    mDialogList.clear();
    for (const auto& [id, dialog] : dialogs) {
        if (mWidgetManager)
            mWidgetManager->RemoveChild(dialog);
        delete dialog;
    }
    // Widgets still waiting for their safe deletion (deleting one may queue
    // more).
    while (!mSafeDeleteList.empty()) {
        // Each entry leaves the list before its widget is deleted, and the loop takes a fresh
        // front every time, because a destructor may append to the same list.
        Widget* widget = mSafeDeleteList.front().second;
        mSafeDeleteList.pop_front();
        delete widget;
    }
}

// Only builds the dialog and makes the application its listener; it is neither registered nor
// shown until AddDialog takes it.
Dialog* KilnAppBase::NewDialog(int id, bool modal, const std::wstring& header, const std::wstring& lines,
                               const std::wstring& footer, int buttonMode)
{
    auto* dialog = new Dialog(nullptr, nullptr, id, modal, header, lines, footer, buttonMode);
    dialog->dialogListener = this;
    return dialog;
}

Dialog* KilnAppBase::ShowDialog(int id, bool modal, const std::wstring& header, const std::wstring& lines,
                                const std::wstring& footer, int buttonMode)
{
    // The dialog that held this id leaves the registry before its successor is built, so the two
    // are not registered together.
    RemoveDialog(id);
    Dialog* dialog = NewDialog(id, modal, header, lines, footer, buttonMode);
    AddDialog(id, dialog);
    return dialog;
}

void KilnAppBase::AddDialog(Dialog* dialog)
{
    if (dialog)
        AddDialog(dialog->id, dialog);
}

void KilnAppBase::AddDialog(int id, Dialog* dialog)
{
    if (!dialog)
        return;
    // A dialog added again (under this id or another) is taken out of the
    // registry first, never deleted.
    for (const auto& [otherId, other] : mDialogMap) {
        if (other == dialog) {
            RemoveDialog(otherId, true, false);
            // RemoveDialog has erased the entry this loop stands on, so the loop must end here
            // instead of stepping on.
            break;
        }
    }
    RemoveDialog(id);

    // A zero width means the dialog has not been laid out yet. It gets half the application's
    // width, centred, with its top a fifth of the way down: at 800 x 600 that is 400 wide at x
    // 200, y 120. A dialog that already has a width keeps its place.
    if (dialog->width == 0) {
        const int w = mWidth / 2;
        const int h = dialog->GetPreferredHeight(w);
        dialog->Resize((mWidth - w) / 2, mHeight / 5, w, h);
    }
    mDialogMap[id] = dialog;
    mDialogList.push_back(dialog);
    mWidgetManager->AddChild(dialog);
    // The dialog is made modal only after it has become a child of the manager; removal undoes the
    // two in reverse order.
    if (dialog->IsModal()) {
        mWidgetManager->PushModalWidget(dialog);
        OnModalDialogAdded();
    }
}

Dialog* KilnAppBase::FindDialog(int id)
{
    auto it = mDialogMap.find(id);
    return it == mDialogMap.end() ? nullptr : it->second;
}

bool KilnAppBase::RemoveDialog(Dialog* dialog)
{
    // Returning straight from the loop matters, because the call erases the entry the loop is on.
    for (const auto& [id, d] : mDialogMap)
        if (d == dialog)
            return RemoveDialog(id);
    return false;
}

bool KilnAppBase::RemoveDialog(int id) { return RemoveDialog(id, true, true); }

bool KilnAppBase::RemoveDialog(int id, bool removeWidget, bool deleteWidget)
{
    auto it = mDialogMap.find(id);
    if (it == mDialogMap.end())
        return false;
    Dialog* dialog = it->second;
    // -1 stands for no answer yet. A dialog taken away unanswered ends with 0, and a result
    // already given is kept.
    if (dialog->result == -1)
        dialog->result = 0;
    mDialogList.remove(dialog);
    mDialogMap.erase(it);
    // The modal state goes back before the widget leaves the manager:
    // leaving clears the dialog from the saved modal states, after which its
    // own record could no longer be found.
    if (dialog->IsModal()) {
        OnModalDialogRemoved();
        mWidgetManager->PopModalWidget(dialog);
    }
    // Deletion implies leaving the manager, so a dialog queued for deletion is not left there as a
    // child.
    if (removeWidget || deleteWidget)
        mWidgetManager->RemoveChild(dialog);
    // Queued and not deleted on the spot, because the removal may have been asked for by the
    // dialog's own handler, which is still running.
    if (deleteWidget)
        QueueWidgetDelete(dialog);
    return true;
}

// Links, the statistics text and the clipboard.

bool KilnAppBase::OpenUrl(const std::string& url, bool shutdownAfter)
{
    // Asking again for the link being opened counts as success and starts nothing; the
    // shutdownAfter of the repeated call is not taken over.
    if (mOpeningURL && mOpeningURLName == url)
        return true;
    // The whole request is recorded before shell_open runs, so OnUrlOpenFailed can already rely on
    // these fields.
    mShutdownOnURLOpen = shutdownAfter;
    mOpeningURL = true;
    mOpeningURLName = url;
    mOpeningURLTick = get_tick_count();
    if (shell_open(url))
        return true;
    talvo::log_warning.write("The link cannot be opened: ") << url << '\n';
    OnUrlOpenFailed(url);
    return false;
}

std::string KilnAppBase::GetGameStatsText()
{
    const std::uint32_t seconds = (get_tick_count() - mLoadTick) / 1000;
    char loaded[64];
    // Hours are not wrapped at 24, minutes and seconds are wrapped at 60: 3725 seconds read
    // 01:02:05.
    std::snprintf(loaded, sizeof loaded, "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    char thread[16];
    std::snprintf(thread, sizeof thread, "%X", mPrimaryThreadId);
    std::string text;
    text += "Product: " + mProductName + "\r\n";
    text += "Version: " + mProductVersion + "\r\n";
    text += std::string("Time Loaded: ") + loaded + "\r\n";
    text += std::string("Fullscreen: ") + (mWindowed ? "No" : "Yes") + "\r\n";
    text += std::string("Primary ThreadId: ") + thread + "\r\n";
    return text;
}

void KilnAppBase::RefreshCrashStatsText()
{
    const std::uint32_t second = (get_tick_count() - mLoadTick) / 1000;
    // The text shows whole seconds, so it is rebuilt at most once for each second even when this
    // is called far more often.
    if (second == mCrashStatsSecond)
        return;
    mCrashStatsSecond = second;
    SetCrashStatsText(GetGameStatsText());
}

void KilnAppBase::PutClipboardUtf8(const std::string& utf8)
{
    if (IsPlayingDemo())
        return;
    if (!set_clipboard_text(utf8))
        talvo::log_warning.write("The clipboard cannot be written\n");
}

std::string KilnAppBase::TakeClipboardUtf8()
{
    std::string text;
    // A failed read gives empty text, and during playback the system clipboard is not asked at
    // all. RoundTripDemoText still runs in every case, so recording and replay pass through the
    // same step.
    if (!IsPlayingDemo() && !get_clipboard_text(text))
        text.clear();
    RoundTripDemoText(text);
    return text;
}

void KilnAppBase::CopyToClipboard(const std::string& text) { PutClipboardUtf8(AnsiToUtf8(text)); }

std::string KilnAppBase::GetClipboard() { return Utf8ToAnsi(TakeClipboardUtf8()); }

// Widgets hand over UTF-8 already, so these two skip the code-page conversion that the
// application's own clipboard methods make.
void KilnAppBase::WidgetClipboardAccess::CopyToClipboard(const std::string& text) { mApp.PutClipboardUtf8(text); }

std::string KilnAppBase::WidgetClipboardAccess::GetClipboard() { return mApp.TakeClipboardUtf8(); }

void KilnAppBase::ApplyCursor()
{
    if (const auto& apply = GetAppParts().applyCursor)
        apply(*this);
    else
        ReportMissingOnce("Cursor handling");
}

void KilnAppBase::FindSharedImage(std::shared_ptr<Image>& result, const std::string& path, bool)
{
    // Cleared first, so the caller does not go on holding an earlier image when no image resources
    // are registered.
    result.reset();
    if (const std::shared_ptr<ImageResourceParts> images = GetImageResourceParts())
        result = images->FindSharedImage(path);
    else
        ReportMissingOnce("Image resources");
}

// The second string is ignored, and isNew, which may be null, is always answered with false.
void KilnAppBase::FindSharedImage(std::shared_ptr<Image>& result, const std::string& path, const std::string&, bool* isNew)
{
    if (isNew)
        *isNew = false;
    FindSharedImage(result, path, true);
}

} // namespace Kiln
