/*
 * Reads the crash facts from the standard input, has the report written, acknowledges this to the
 * crashed program, and then shows the crash windows if that is asked for and a display exists. The
 * acknowledgement comes before the windows, so it does not depend on how long the user takes. Bad
 * arguments or missing facts return 2; the later paths return 0, with or without a window.
 */
#include "crashreport/windows/Reporter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "crashreport/windows/CrashWindows.h"
#include "framework/core/crash/CrashCatcher.h"
#include "framework/core/crash/CrashReport.h"
#include "framework/core/http/CrashUpload.h"
#include "platform/posix/file.h"
#include "platform/win/win_window.h"

namespace Kiln {

int RunCrashReporter(int argc, char** argv)
{
    int ackFd = -1;
    std::string reportFile;
    for (int i = 1; i < argc; ++i) {
        // An option given last, without its value, fails the bounds test and ends in the usage
        // text.
        if (std::strcmp(argv[i], "--ack-fd") == 0 && i + 1 < argc) {
            ackFd = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--report") == 0 && i + 1 < argc) {
            reportFile = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--ack-fd N] [--report FILE] < crash-facts\n"
                         "Started by a crashed program; writes the crash report to FILE (without one, to\n"
                         "the standard error) and offers to send it.\n",
                         argv[0]);
            return 2;
        }
    }

    CrashHandoff handoff;
    const bool read = ReadCrashHandoff(0, handoff);
    if (!read) {
        std::fprintf(stderr, "crashreport: the standard input holds no crash facts\n");
        if (ackFd >= 0)
            platform::close_file(ackFd);
        return 2;
    }
    std::string title;
    bool written = false;
    const std::string report = WriteCrashReport(handoff, title, reportFile, written);
    if (!written) {
        // Never the working folder, which is the crashed program's own.
        std::fprintf(stderr, "crashreport: no crash report file can be written; the report follows.\n%s\n", report.c_str());
    }
    // The byte is sent even when no file could be written: it means the attempt is over. When the
    // facts could not be read, the descriptor is closed without a byte.
    if (ackFd >= 0) {
        const char done = 1;
        if (platform::write_file(ackFd, &done, 1) != 1)
            std::fprintf(stderr, "crashreport: the crashed program did not wait for the report\n");
        platform::close_file(ackFd);
    }
    if (written)
        std::fprintf(stderr, "crashreport: the crash report is in %s\n", reportFile.c_str());

    CrashReportTexts texts;
    texts.errorTitle = title;
    texts.reportText = report;
    texts.demoFilePath = handoff.demoFilePath;
    texts.productName = handoff.productName;
    texts.productVersion = handoff.productVersion;
    SetCrashReportTexts(texts);
    SetCrashUploadHost(handoff.uploadHost);
    SetCrashSendAllowed(handoff.sendAllowed);
    // Must be set before ShowCrashWindow, which resets the rest of the window state but carries
    // this field over.
    GetCrashWindowState().applicationPresent = handoff.applicationPresent;

    if (!handoff.showWindow)
        return 0;
    if (!platform::ensure_video() || platform::video_is_headless()) {
        std::fprintf(stderr, "crashreport: no display to show the crash windows on\n");
        return 0;
    }
    ShowCrashWindow(title, report);
    return 0;
}

} // namespace Kiln
