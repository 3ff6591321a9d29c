// Start-up and shut-down: Init, Start and Shutdown, the command line, the
// single-instance protocol, the demo file and the cursor thread.

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>
#include <tuple>

#include "framework/core/app/App.h"
#include "framework/core/app/D3DInterface.h"
#include "framework/core/crash/CrashCatcher.h"
#include "framework/core/sound/MusicInterface.h"
#include "framework/core/sound/SoundManager.h"
#include "framework/core/util/Paths.h"
#include "framework/core/util/Random.h"
#include "framework/core/util/System.h"
#include "framework/core/widgets/WidgetManager.h"
#include "framework/pak/PakArchive.h"
#include "platform/posix/crand.h"
#include "platform/posix/debug.h"
#include "platform/posix/process.h"
#include "platform/win/win_text.h"
#include "platform/win/win_time.h"
#include "talvo/Exception.h"
#include "talvo/Log.h"
#include "talvo/Profiler.h"
#include "talvo/Text.h"

namespace Kiln {

using namespace platform;

namespace {

// 32 x 32 cursors drawn as text: 'X' black, 'o' white, anything else clear.
constexpr const char* kHandArt[] = {
    "",
    "",
    "",
    "",
    "          XX",
    "         XooX",
    "         XooX",
    "         XooX",
    "         XooX",
    "         XooXXX",
    "         XooXooXXX",
    "         XooXooXooXX",
    "      XX XooXooXooXoX",
    "     XooXXoooooooooooX",
    "      XooXooooooooooX",
    "       XoXooooooooooX",
    "       XooooooooooooX",
    "        XoooooooooooX",
    "        XooooooooooX",
    "         XoooooooooX",
    "         XoooooooooX",
    "          XooooooooX",
    "          XXXXXXXXXX",
};

// Rows and columns that are not drawn stay clear, so short strings and fewer than 32 rows are
// enough.
constexpr const char* kOpenHandArt[] = {
    "",
    "",
    "",
    "              XX",
    "          XX XooXXX",
    "         XooXXooXooX",
    "         XooXXooXooX XX",
    "          XooXooXooXXooX",
    "          XooXooXooXXooX",
    "       XX XooooooooXooX",
    "      XooXXoooooooooooX",
    "      XoooXoooooooooooX",
    "       XooooooooooooooX",
    "        XoooooooooooooX",
    "        XooooooooooooX",
    "         XoooooooooooX",
    "          XoooooooooX",
    "           XoooooooX",
    "           XoooooooX",
    "           XXXXXXXXX",
};

// One bit for each pixel, leftmost pixel in the highest bit, 4 bytes to a row, 32 rows: 128 bytes
// a mask. AND 1 with XOR 0 leaves the screen as it is, AND 0 with XOR 0 gives black, AND 0 with
// XOR 1 gives white.
struct CursorMasks {
    std::uint8_t andMask[128];
    std::uint8_t xorMask[128];
};

template <std::size_t N>
CursorMasks MasksFromArt(const char* const (&art)[N])
{
    CursorMasks masks;
    std::fill(std::begin(masks.andMask), std::end(masks.andMask), 0xFF);
    std::fill(std::begin(masks.xorMask), std::end(masks.xorMask), 0x00);
    for (std::size_t row = 0; row < N && row < 32; ++row) {
        const std::string_view line(art[row]);
        for (std::size_t col = 0; col < line.size() && col < 32; ++col) {
            // Row 4, column 10 lands in byte 4 * 4 + 1 = 17 under bit 0x80 >> 2 = 0x20. An 'X'
            // there clears the AND bit only; an 'o' also sets the XOR bit.
            const std::size_t byte = row * 4 + col / 8;
            const auto bit = static_cast<std::uint8_t>(0x80 >> (col % 8));
            if (line[col] == 'X' || line[col] == 'o')
                masks.andMask[byte] = static_cast<std::uint8_t>(masks.andMask[byte] & ~bit);
            if (line[col] == 'o')
                masks.xorMask[byte] = static_cast<std::uint8_t>(masks.xorMask[byte] | bit);
        }
    }
    return masks;
}

std::u16string ToUtf16(const std::string& utf8) { return utf16_from_utf8(utf8); }

// Reads a leading number and ignores what follows: " +12x" gives 12. Blanks and a plus sign are
// skipped by hand because from_chars accepts neither. Text without digits and numbers too large
// for an int leave the 0 in place, which the callers treat as no number given.
int ParseDecimal(const std::string& text)
{
    int value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin != end && (*begin == ' ' || *begin == '\t'))
        ++begin;
    if (begin != end && *begin == '+')
        ++begin;
    std::from_chars(begin, end, value);
    return value;
}

// The folder and name prefix under which numbered recordings are scanned,
// deleted, recorded and played: the user-data folder when one is set, else
// the working folder of this moment (start-up may change the working folder
// before the recording is saved).
std::string NumberedDemoPrefix(const std::string& prefix)
{
    if (IsAbsoluteDemoPath(prefix))
        return prefix;
    std::string folder = GetAppDataFolder();
    if (folder.empty()) {
        std::error_code error;
        folder = std::filesystem::current_path(error).string();
        // Without a known working folder the prefix stays relative.
        if (error || folder.empty())
            return prefix;
        folder = RemoveTrailingSlash(folder) + "/";
    }
    return folder + prefix;
}

} // namespace

// Returns the highest number found after the prefix, or 0 when there is none or the folder cannot
// be read. With deleteOldest it removes at most one file, the one with the lowest number; age on
// disk plays no part.
int ScanNumberedDemoFiles(const std::string& prefix, int count, bool deleteOldest)
{
    std::string folder = GetFileDirPart(prefix);
    std::string name = GetFileNamePart(prefix);
    for (char& c : folder)
        if (c == '\\')
            c = '/';
    std::error_code error;
    std::filesystem::directory_iterator it(folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder),
                                           error);
    if (error)
        return 0;
    std::set<int> numbers;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        const std::string file = it->path().filename().string();
        // The length test comes first: it keeps file.size() - 4 from wrapping below zero and the
        // suffix from overlapping the name.
        if (file.size() < name.size() + 4 || file.compare(0, name.size(), name) != 0 ||
            file.compare(file.size() - 4, 4, ".dmo") != 0)
            continue;
        // The number right after the prefix, as the C library's "%d" reads it.
        const char* begin = file.data() + name.size();
        // The range runs on through the suffix because from_chars stops at the first character
        // that is no digit. With the prefix "demo", "demo12.dmo" gives 12 and "demo.dmo" gives no
        // number and is passed over.
        const char* end = file.data() + file.size();
        if (begin != end && *begin == '+')
            ++begin;
        int number = 0;
        const auto result = std::from_chars(begin, end, number);
        if (result.ec == std::errc())
            numbers.insert(number);
    }
    if (numbers.empty())
        return 0;
    // With count 5 and recordings 3 to 7 on disk, number 3 is deleted and 7 is returned, so the
    // caller's new recording 8 brings the total back to 5.
    if (deleteOldest && static_cast<int>(numbers.size()) >= count) {
        std::filesystem::remove(prefix + std::to_string(*numbers.begin()) + ".dmo", error);
    }
    return *numbers.rbegin();
}

void KilnAppBase::Init()
{
    // Stored even when shutdown has already begun, since the statistics text prints it.
    mPrimaryThreadId = current_thread_id();
    if (mShutdown)
        return;

    CreateResourceManager();
    RegisterResourceLoaders();
    ReadSettingsFromRegistry();

    // Reports go only where files can be made, never the working folder.
    std::string reportFolder;
    if (IsVistaOrLater()) {
        const std::string base = get_folder_path(CSIDL_COMMON_APPDATA);
        if (!base.empty()) {
            const std::string folder = RemoveTrailingSlash(base) + "/" + mCompanyName + "/" + mProductName + "/";
            const bool made = create_private_folders(folder);
            // The folder is set even when it could not be created, but reports and a relative demo
            // file name move there only when it was.
            SetAppDataFolder(folder);
            if (made)
                reportFolder = folder;
            if (made && !IsAbsoluteDemoPath(mDemo.FileName()))
                mDemo.SetFileName(folder + mDemo.FileName());
        }
    }
    talvo::Profiler::set_report_folder(reportFolder);
    SetCrashReportFile(reportFolder.empty() ? std::string() : reportFolder + "crash.txt");

    if (!mCmdLineParsed) {
        // Recording is asked for before the command line is read, so a switch such as -play has
        // the last word.
        mDemo.StartRecording();
        ParseCommandLine();
    }
    // Without a user-data folder the recording would land in the working
    // folder, which is the program's own: the run is not recorded.
    if (mDemo.IsRecording() && !IsAbsoluteDemoPath(mDemo.FileName())) {
        mDemo.StopRecording();
        talvo::log_warning.write("No user-data folder takes files: this run is not recorded\n");
    }
    if (mScreenSaverMode)
        mQuitWhenAlreadyRunning = false;

    // Has to follow the command line, where -changedir sets mProgramFolder, and come before the
    // mount below, whose archive name is relative.
    if (!OverrideWorkingFolder(mProgramFolder) && !mProgramFolder.empty()) {
        std::error_code error;
        std::filesystem::current_path(mProgramFolder, error);
        if (error)
            talvo::log_warning.write("Cannot change the working folder to ") << mProgramFolder << '\n';
    }

    // "main.pak" overrides every archive mounted before it; a missing one is
    // no error, a damaged one ends the start.
    if (PakInterface* pak = Kiln::SharedPakInterfacePtr()) {
        std::string damage;
        if (!pak->MountArchive("main.pak", damage) && !damage.empty())
            TALVO_THROW(talvo::ContentError("main.pak", "the archive is damaged: " + damage));
    }

    // Both names are built from the product name, so two runs of the same product meet on them.
    // The message is registered before the lock is tested because OnAlreadyRunning posts it.
    mNotifyMessage = register_window_message(ToUtf16(mProductName + "Notify"));
    mInstanceMutex = create_instance_mutex(ToUtf16(mProductName + "Mutex"));
    if (!mInstanceMutex)
        talvo::log_warning.write("The single-instance lock cannot be made\n");
    else if (mInstanceMutex->already_existed())
        OnAlreadyRunning();

    // A recorded or replayed run starts from the fixed seed 1 so that it can draw the same numbers
    // again; any other run takes the tick count. Both generators get the same seed.
    mRandomSeed = (IsRecordingDemo() || IsPlayingDemo()) ? 1u : get_tick_count();
    SeedRandom(mRandomSeed);
    csrand(mRandomSeed);

    if (IsPlayingDemo()) {
        std::string message;
        if (!LoadDemoFile(message)) {
            // Playback is ended before the box is shown, so the message does not appear in the
            // middle of a replay.
            mDemo.EndPlayback();
            ShowFatalError(message);
            // A replay that cannot run must not look like a successful one.
            exit_process(1);
        }
    }

    mUnicodeWindows = !IsWindows9x();
    register_class("MainWindow", CS_DBLCLKS, &KilnAppBase::WindowProc);
    register_class("InvisWindow", 0, &KilnAppBase::WindowProc);
    const std::u16string title = WideToUtf16(mTitle);
    // This zero-sized window exists before the main one; the music interface is created on it
    // further down.
    mInvisWindow = create_window(0, "InvisWindow", title, 0, 0, 0, 0, 0);
    set_window_user_data(mInvisWindow, this);

    static const CursorMasks hand = MasksFromArt(kHandArt);
    static const CursorMasks open = MasksFromArt(kOpenHandArt);
    // The hot spot, column 11 and row 4, is the tip of the pointing finger in the drawing above.
    mHandCursor = create_cursor(11, 4, 32, 32, hand.andMask, hand.xorMask);
    mDraggingCursor = create_cursor(15, 10, 32, 32, open.andMask, open.xorMask);

    OnBeforeWindow();
    mWidgetManager->SetMouseMapping(IntRect(0, 0, mWidth, mHeight), IntRect(0, 0, mWidth, mHeight));
    // The recorded sizes must be in the fields before MakeWindow runs, since the window is made
    // after them.
    if (IsPlayingDemo())
        ReadDemoScreenSetup();

    MakeWindow();
    // Making the window may itself have led to a shutdown. Sound is then not set up and
    // mInitialized stays false.
    if (mShutdown)
        return;

    // A manager that is already there is kept. Otherwise the registered maker builds one, with no
    // window handed over when sound is switched off; a missing maker ends the start with an
    // exception.
    if (!mSoundManager) {
        const auto& make = GetAppParts().makeSoundManager;
        if (!make)
            TALVO_THROW(talvo::Exception("No maker registered for the sound manager"));
        mSoundManager = make(*this, mNoSound ? nullptr : mMainWindow.load(), mUseFmod);
    }
    // The volumes read from the settings are handed on here and below, each only after the sound
    // manager or music interface that takes it has been created.
    SetSfxVolume(mSfxVolume);
    CreateMusicInterface(mInvisWindow);
    SetMusicVolume(mMusicVolume);

    if (mScreenSaverMode) {
        mCursorNum = 11;
        ApplyCursor();
    }
    OnInitDone();
    // Set last, so it tells that each step above was completed.
    mInitialized = true;
}

void KilnAppBase::Start()
{
    if (mShutdown)
        return;
    if (!mCursorThreadRunning) {
        // A thread that has finished but was not joined is still joinable, and assigning a new one
        // over it would terminate the program.
        if (mCursorThread.joinable())
            mCursorThread.join();
        // Raised before the thread exists. If it were raised afterwards, a thread that ended at
        // once could clear it first, and Shutdown would then wait for a flag nobody lowers.
        mCursorThreadRunning = true;
        mCursorThread = std::thread([this] { CursorThreadProc(); });
    }
    const hwnd main = mMainWindow.load();
    show_window(main, SW_SHOW);
    set_focus(main);
    // Matched by time_end_period with the same value once the loop is over.
    time_begin_period(1);

    mRunning = true;
    mClock.MarkLoopStart();
    mInputTimeStamp = mClock.LoopStartTime();
    RunMainLoop();
    // Widgets queued during the last pass of the loop get no further pass, so they are dealt with
    // here.
    ProcessSafeDeleteList();
    mRunning = false;

    if (debugger_present()) {
        const std::uint32_t loopTime = time_get_time() - mClock.LoopStartTime();
        char line[128];
        auto out = [&line](int n) {
            // snprintf returns the length it wanted, which can exceed the buffer, so the view is
            // cut to the 127 characters that line can hold. A negative return prints nothing.
            if (n > 0)
                debug_output(std::string_view(line, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof line - 1)));
        };
        out(std::snprintf(line, sizeof line, "Seconds       = %g\r\n", loopTime / 1000.0));
        out(std::snprintf(line, sizeof line, "Sleep Count   = %d\r\n", mClock.Sleeps()));
        out(std::snprintf(line, sizeof line, "Update Count  = %d\r\n", mUpdateCount));
        out(std::snprintf(line, sizeof line, "Draw Count    = %d\r\n", mClock.Presents()));
        out(std::snprintf(line, sizeof line, "Draw Time     = %d\r\n", mClock.DrawTimeTotal()));
        out(std::snprintf(line, sizeof line, "Screen Blt    = %d\r\n", mClock.LastPresentDuration()));
        const int total = mClock.DrawTimeTotal() + mClock.LastPresentDuration();
        // Guards the division when nothing was drawn. 1800 presents over 30000 ms give 1800 * 1000
        // / 30000 = 60.
        if (total > 0)
            out(std::snprintf(line, sizeof line, "Avg FPS       = %d\r\n", mClock.Presents() * 1000 / total));
    }

    time_end_period(1);
    OnMainLoopDone();
    // Also puts InProgress back to 0, which marks this run as cleanly ended for the next start.
    WriteSettingsToRegistry();
}

void KilnAppBase::Shutdown()
{
    // The exchange lets exactly one caller through; a repeated or simultaneous call returns at
    // once.
    if (mShutdown.exchange(true))
        return;
    mExitToTop = true;
    // Comes after mShutdown is set and before the wait below: a cursor thread at rest would
    // otherwise sleep on and keep its running flag up.
    WakeCursorThread();
    OnShutdownStarted();
    // Playback may have used volumes other than the person's own. The kept ones go back before the
    // settings are written below, so a replay does not change what is stored.
    if (IsPlayingDemo()) {
        SetMusicVolume(mDemo.KeptMusicVolume());
        SetSfxVolume(mDemo.KeptSfxVolume());
    }
    while (mCursorThreadRunning)
        sleep_ms(10);
    if (mCursorThread.joinable() && mCursorThread.get_id() != std::this_thread::get_id())
        mCursorThread.join();
    if (mMusicInterface)
        mMusicInterface->StopAllMusic();
    if (hwnd main = mMainWindow.load())
        show_window(main, SW_HIDE);
    // Settings that were not read are not written, or defaults would replace the stored values.
    if (mSettingsRead)
        WriteSettingsToRegistry();
    if (const auto& freeCodecs = GetAppParts().freeImageCodecs)
        freeCodecs();
}

// Skips the program's own path and passes on what follows the next blank. A quoted path may
// contain blanks, so the search starts after its closing quote; a quote that is not closed means
// no parameters at all. The parsed flag is set on both ways out.
void KilnAppBase::ParseCommandLine()
{
    const std::string line = get_command_line();
    std::size_t pos = 0;
    if (!line.empty() && line[0] == '"') {
        const std::size_t close = line.find('"', 1);
        if (close == std::string::npos) {
            mCmdLineParsed = true;
            return;
        }
        pos = close + 1;
    }
    const std::size_t blank = line.find(' ', pos);
    if (blank != std::string::npos)
        ParseCommandLineText(line.substr(blank + 1));
    mCmdLineParsed = true;
}

// Splits the text into name and value pairs, handling each as soon as it is complete. In -recnum=3
// -demofile="my run.dmo" the first blank ends the pair -recnum and 3; the quotes keep the second
// blank in the value, and the closing quote ends that pair.
void KilnAppBase::ParseCommandLineText(const std::string& text)
{
    bool inQuotes = false;
    bool inValue = false;
    std::string name;
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        bool ends = false;
        if (c == '"') {
            inQuotes = !inQuotes;
            ends = !inQuotes;
        } else if (c == ' ' && !inQuotes) {
            ends = true;
        } else if (c == '=') {
            inValue = true;
        } else {
            (inValue ? value : name) += c;
        }
        // The last character ends a pair as well, since no blank follows it. The test for a name
        // swallows repeated blanks and the blank right after a closing quote, which would
        // otherwise report an empty parameter.
        if ((ends || i + 1 == text.size()) && !name.empty()) {
            HandleCmdLineParam(name, value);
            name.clear();
            value.clear();
            inValue = false;
        }
    }
}

// Switches take effect from left to right, so a later one can replace the demo file or mode chosen
// by an earlier one. An unknown name ends the program with status 1.
void KilnAppBase::HandleCmdLineParam(const std::string& name, const std::string& value)
{
    if (name == "-play") {
        mDemo.StartPlaying();
    } else if (name == "-recnum") {
        int count = ParseDecimal(value);
        // A missing, unreadable or non-positive count becomes 5.
        if (count <= 0)
            count = 5;
        const std::string prefix = NumberedDemoPrefix(mDemo.Prefix());
        // The scan may delete the lowest-numbered recording to make room. The new one gets the
        // highest number plus one, or 1 when there are none yet.
        const int n = ScanNumberedDemoFiles(prefix, count, true);
        mDemo.SetFileName(prefix + std::to_string(n + 1) + ".dmo");
        mDemo.StartRecording();
    } else if (name == "-playnum") {
        // Counts back from the newest: no value or 1 gives i = 0 and plays the newest, 2 plays the
        // one before it. With 7 as the highest number, -playnum=2 opens number 6.
        const int i = std::max(ParseDecimal(value) - 1, 0);
        const std::string prefix = NumberedDemoPrefix(mDemo.Prefix());
        const int n = ScanNumberedDemoFiles(prefix, i, false);
        mDemo.SetFileName(prefix + std::to_string(n - i) + ".dmo");
        mDemo.StartPlaying();
    } else if (name == "-record") {
        mDemo.StartRecording();
    } else if (name == "-demofile") {
        // A relative name is placed in the user-data folder, which Init has set by the time it
        // parses the command line.
        mDemo.SetFileName(IsAbsoluteDemoPath(value) ? value : GetAppDataFolder() + value);
    } else if (name == "-crash") {
        std::raise(SIGSEGV);
    } else if (name == "-screensaver") {
        mScreenSaverMode = true;
    } else if (name == "-changedir") {
        // Only remembered here; Init changes the working folder after the whole command line has
        // been read.
        mProgramFolder = value;
    } else {
        std::wstring text = L"Invalid command line parameter: ";
        std::wstring wideName;
        talvo::to_wide(name.data(), name.size(), wideName);
        ShowFatalError(text + wideName);
        exit_process(1);
    }
}

void KilnAppBase::OnAlreadyRunning()
{
    // When several runs are allowed, which Init makes so for a screen saver, the second run simply
    // carries on.
    if (!mQuitWhenAlreadyRunning)
        return;
    // Posted to all windows with a zero wparam, the value OnNotifyMessage reacts to, so the run
    // already there comes to the front while this one leaves with status 0.
    if (mNotifyMessage != 0)
        post_message(hwnd_broadcast(), mNotifyMessage, 0, 0);
    exit_process(0);
}

void KilnAppBase::OnNotifyMessage(wparam_t wparam, lparam_t)
{
    if (wparam != 0)
        return;
    const hwnd main = mMainWindow.load();
    window_placement placement;
    // Restored only when minimized, so a maximized window is not shrunk by being called to the
    // front.
    if (get_window_placement(main, placement) && placement.show_cmd == SW_SHOWMINIMIZED)
        show_window(main, SW_RESTORE);
    set_foreground_window(main);
}

void KilnAppBase::SaveDemoFile() { mDemo.SaveFile(mRandomSeed, mProductVersion, mUpdateCount); }

bool KilnAppBase::LoadDemoFile(std::string& message) { return mDemo.LoadFile(mProductVersion, mRandomSeed, message); }

void KilnAppBase::ReadDemoScreenSetup()
{
    DemoCommand command;
    if (!mDemo.ReadScreenSetup(command)) {
        // Not a recording that starts with its screen: it is left unread.
        talvo::log_warning.write("The recording does not start with its screen set-up\n");
        return;
    }
    // The recorded screen set-up replaces the local one as a whole, so the replay works with the
    // sizes and offsets its input was recorded under.
    mWindowed = command.flag;
    mRefreshRate = command.result;
    mAppWidth = command.logicalWidth;
    mAppHeight = command.logicalHeight;
    mWidth = command.width;
    mHeight = command.height;
    mScreenOffsetX = command.offsetX;
    mScreenOffsetY = command.offsetY;
    mUseNarrowSize = command.alternateSize;
}

// lastX and lastY belong to the calling thread and carry the last drawn position from one call to
// the next, so the drawn cursor is moved only when the position differs.
void KilnAppBase::FollowMouseWithDrawnCursor(int& lastX, int& lastY)
{
    int x;
    int y;
    if (IsPlayingDemo()) {
        // A replay follows the recorded mouse, not the real one, and its position is used without
        // the mapping that window coordinates need below.
        std::tie(x, y) = mDemo.Mouse();
    } else {
        point p;
        get_cursor_pos(p);
        screen_to_client(mMainWindow.load(), p);
        x = p.x;
        y = p.y;
        mWidgetManager->MapMouseCoords(x, y);
    }
    // Once something has been presented the interface is asked where the cursor is, so a move made
    // elsewhere is noticed and not hidden by the remembered values.
    if (mClock.Presents() > 0)
        mD3DInterface->GetCursorPos(lastX, lastY);
    if (x != lastX || y != lastY) {
        mD3DInterface->SetCursorPos(x, y);
        lastX = x;
        lastY = y;
    }
}

void KilnAppBase::CursorThreadProc()
{
    int lastX = 0;
    int lastY = 0;
    while (!mShutdown) {
        FollowMouseWithDrawnCursor(lastX, lastY);
        sleep_ms(10);
        // At rest nothing is presented, so the drawn cursor has nowhere to
        // show: the thread waits for the loop to wake.
        std::unique_lock hold(mCursorGateLock);
        // The predicate is tested before sleeping and after each wake-up, so a stray wake-up does
        // no harm and shutdown gets through at rest. The lock is released at the end of each pass
        // and is not held during the sleep above.
        mCursorGate.wait(hold, [this] { return mShutdown || !mCursorAtRest; });
    }
    // The thread's last act; Shutdown polls this flag before it joins.
    mCursorThreadRunning = false;
}

void KilnAppBase::WakeCursorThread()
{
    {
        // The lock matters for shutdown too: mShutdown is set without it, and taking it here means
        // the cursor thread has either not yet tested its condition or is already waiting, so the
        // notification cannot fall between the two.
        std::lock_guard hold(mCursorGateLock);
        mCursorAtRest = false;
    }
    // Sent after the lock is released, so the woken thread can take it at once.
    mCursorGate.notify_all();
}

} // namespace Kiln
