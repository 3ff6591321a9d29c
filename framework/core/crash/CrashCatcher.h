#pragma once
// The crash catcher. Installed by the program at start-up, it catches the
// fatal signals on an alternate stack. In the signal handler it does only
// what is safe there: it stops the input recording and saves it, writes the
// facts of the crash (registers, return addresses, memory map, system) to a
// new crash reporter process, and waits until that process has written
// the report ("crash.txt" in the user-data folder). Everything else (symbols, the report text, the crash
// windows and the upload) happens in the reporter, outside the crashed
// process. Then the signal takes its course and the process ends.

#include <string>

#include "platform/crash/signals.h"

namespace Kiln {

// Installs the catcher; false when the signal handlers cannot be installed.
bool InstallCrashFilter();
// Puts the previous signal handlers back.
void RestoreCrashFilter();

// The catcher's work inside the signal handler.
void CrashFilter(const platform::crash::facts& facts);

// The three flags of the catcher, all true at start. No minidump exists on
// this platform, so the write-dump flag changes nothing.
void SetCrashWriteDump(bool write);
void SetCrashShowWindow(bool show);
void SetCrashSendAllowed(bool allowed);
bool GetCrashShowWindow();
bool GetCrashSendAllowed();

// The crash reporter program; by default "crashreport" beside the program.
void SetCrashReporterPath(const std::string& path);
std::string GetCrashReporterPath();
// The report file, "crash.txt" in the user-data folder; empty (the default)
// where no folder takes files: the report then goes to the standard error
// only, never into the working folder, which is the program's own.
void SetCrashReportFile(const std::string& path);
std::string GetCrashReportFile();
// Makes the settings above (and the upload host) ready for the handler,
// which may not allocate; the setters call it.
void RefreshCrashFilter();

// The application's statistics text for the report, kept where the handler
// can read it without asking the application: the application sets it
// anew as it changes (at most kCrashStatsTextMax bytes are kept).
inline constexpr std::size_t kCrashStatsTextMax = 4096;
void SetCrashStatsText(const std::string& text);
// Copies the text kept now into out (no allocation; safe in the handler);
// its length, 0 when none is kept.
std::size_t CopyCrashStatsText(char* out, std::size_t capacity);

// How long the handler waits for the reporter's word that the report is
// written.
inline constexpr int kCrashReporterWaitMs = 60000;

// Saves the application's recording from the signal handler (no
// allocation): recording has been stopped; a last no-operation command
// closes the stream at the current update step, as when the recording is
// saved on request. The file's name goes to path (empty on failure).
class KilnAppBase;
bool SaveDemoFileOnCrash(KilnAppBase& app, char* path, std::size_t pathSize);

} // namespace Kiln
