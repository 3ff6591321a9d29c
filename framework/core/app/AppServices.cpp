// Services of the application object that stand between the program and
// the person: message boxes, the fatal-error box, the error log and modal
// popups; and the operations whose subsystems (cursors, registry, dialogs,
// sound samples, shared images, developer and playback keys, demo playback)
// are not part of this build. Those fail loudly: they throw when their
// result matters, and log an error (once) when the caller can go on.

#include <cstdio>
#include <ctime>
#include <mutex>
#include <set>

#include "framework/core/app/App.h"
#include "framework/core/app/AppParts.h"
#include "framework/core/resources/ResourceManagerParts.h"
#include "framework/core/widgets/WidgetManager.h"
#include "platform/posix/utf.h"
#include "platform/win/win_dialogs.h"
#include "platform/win/win_time.h"
#include "tv/Exception.h"
#include "tv/Log.h"
#include "tv/Text.h"

namespace Kiln {

using namespace platform;

namespace {

constexpr unsigned kAnsiCodePage = 1251;

[[noreturn]] void Missing(const char* what)
{
    TALVO_THROW(talvo::Exception(std::string(what) + " is not available in this build"));
}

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

} // namespace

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
    if (!mPhysicallyWindowed)
        mNoDefer = true;
    show_cursor(true);
}

void KilnAppBase::EndModalPopup()
{
    if (!mPhysicallyWindowed)
        mNoDefer = false;
    mPendingTime = 0.0;
    mLastTimerTime = time_get_time();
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
    talvo::log_error.write("FATAL ERROR: ") << Narrow(text) << '\n';
    if (mScreenSaverMode) {
        WriteErrorLog(Narrow(text));
        return;
    }
    BeginModalPopup();
    if (!mShutdown)
        message_box(mMainWindow.load(), WideToUtf16(text), u"FATAL ERROR", MB_OK | MB_ICONERROR);
    EndModalPopup();
}

void KilnAppBase::ShowFatalError(const std::string& text) { ShowFatalError(Widen(text)); }

void KilnAppBase::WriteErrorLog(const std::string& text)
{
    static bool firstCall = true;
    std::FILE* file = std::fopen("ScrError.txt", firstCall ? "w" : "a+");
    firstCall = false;
    if (!file)
        return;
    char clock[16] = "00:00:00";
    const std::time_t now = std::time(nullptr);
    if (const std::tm* local = std::localtime(&now))
        std::strftime(clock, sizeof clock, "%H:%M:%S", local);
    std::fprintf(file, "%s %s %u\n", text.c_str(), clock, static_cast<unsigned>(get_tick_count()));
    std::fclose(file);
}

void KilnAppBase::RemoveAllDialogs()
{
    // Dialogs exist only where the dialog toolkit does.
    if (!mDialogMap.empty())
        talvo::log_error.write("Dialogs left at shut-down cannot be deleted without the dialog toolkit\n");
    mDialogMap.clear();
    mDialogList.clear();
}

Dialog* KilnAppBase::FindDialog(int id)
{
    auto it = mDialogMap.find(id);
    return it == mDialogMap.end() ? nullptr : it->second;
}

bool KilnAppBase::RemoveDialog(Dialog* dialog)
{
    for (const auto& [id, d] : mDialogMap)
        if (d == dialog)
            return RemoveDialog(id);
    return false;
}

bool KilnAppBase::RemoveDialog(int id) { return RemoveDialog(id, true, true); }

bool KilnAppBase::RemoveDialog(int id, bool, bool)
{
    if (mDialogMap.find(id) == mDialogMap.end())
        return false;
    Missing("The dialog toolkit");
}

Dialog* KilnAppBase::NewDialog(int, bool, const std::wstring&, const std::wstring&, const std::wstring&, int)
{
    Missing("The dialog toolkit");
}

Dialog* KilnAppBase::ShowDialog(int, bool, const std::wstring&, const std::wstring&, const std::wstring&, int)
{
    Missing("The dialog toolkit");
}

void KilnAppBase::AddDialog(Dialog*) { Missing("The dialog toolkit"); }

void KilnAppBase::AddDialog(int, Dialog*) { Missing("The dialog toolkit"); }

void KilnAppBase::ApplyCursor()
{
    if (const auto& apply = GetAppParts().applyCursor)
        apply(*this);
    else
        ReportMissingOnce("Cursor handling");
}

void KilnAppBase::ReadSettingsFromRegistry()
{
    mSettingsRead = true;
    // An empty registry key switches registry access off.
    if (mRegKey.empty())
        return;
    Missing("The registry");
}

void KilnAppBase::WriteSettingsToRegistry()
{
    if (mRegKey.empty())
        return;
    Missing("The registry");
}

bool KilnAppBase::OpenUrl(const std::string&, bool) { Missing("Opening links"); }

std::string KilnAppBase::GetGameStatsText() { Missing("The statistics text"); }

void KilnAppBase::PlaySample(int, int) { Missing("Sound samples"); }

void KilnAppBase::PlaySample(int) { Missing("Sound samples"); }

void KilnAppBase::FindSharedImage(std::shared_ptr<Image>& result, const std::string& path, bool)
{
    result.reset();
    if (const std::shared_ptr<ImageResourceParts> images = GetImageResourceParts())
        result = images->FindSharedImage(path);
    else
        ReportMissingOnce("Image resources");
}

void KilnAppBase::FindSharedImage(std::shared_ptr<Image>& result, const std::string& path, const std::string&, bool* isNew)
{
    if (isNew)
        *isNew = false;
    FindSharedImage(result, path, true);
}

bool KilnAppBase::OnDebugKey(int)
{
    ReportMissingOnce("Developer keys");
    return false;
}

void KilnAppBase::OnPlaybackKey(int) { ReportMissingOnce("Playback keys"); }

void KilnAppBase::PlayDemoCommands()
{
    if (!IsPlayingDemo())
        return;
    Missing("Demo playback");
}

bool KilnAppBase::ReadDemoCommandHeader() { Missing("Demo playback"); }

} // namespace Kiln
