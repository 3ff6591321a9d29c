#pragma once
// The crash-report upload: the report, the user's description and the input
// recording of the crashed run posted to the crash-report service as one
// multipart/form-data request through the process-wide HTTP transfer. No
// minidump exists on this platform, so the request never has a dump part.

#include <map>
#include <string>

#include "framework/core/http/HTTPTransfer.h"

namespace Kiln {

// The boundary between the parts of the request body.
inline constexpr char kCrashUploadBoundary[] = "---------------------------4a7d9m99nzh";

// The texts of one crash report.
struct CrashReportTexts {
    std::string errorTitle;   // "Exception at SSSS:OOOOOOOO"
    std::string reportText;   // the crash report
    std::string userText;     // what the user wrote, 8-bit
    std::string demoFilePath; // the recording saved at the crash; empty when none
    std::string productName;
    std::string productVersion;
};

// The process-wide texts (copies, taken and stored under a lock).
CrashReportTexts GetCrashReportTexts();
void SetCrashReportTexts(const CrashReportTexts& texts);
void SetCrashUserText(const std::string& text);

// The host of the crash-report service fixed when the program is built (the
// ORVELLE_CRASH_UPLOAD_HOST build setting, empty by default, which switches
// sending off). The host setting below starts with it.
extern const char CrashUploadHost[];

// The host (and ":port" when not 80) of the crash-report service; empty
// when no service is known, which hides the send buttons.
std::string GetCrashUploadHost();
void SetCrashUploadHost(const std::string& host);

// The transfer that carries the upload.
HTTPTransfer& GetCrashUploadTransfer();

// The request body: the extra fields in name order, then "prod", "version",
// "usertext", "errortitle", "errortext", the recording as "error.dmo" when
// demoBytes is given (hasDemo), and the closing boundary.
std::string BuildCrashReportBody(const CrashReportTexts& texts, const std::map<std::string, std::string>& fields,
                                 bool hasDemo, const std::string& demoBytes);
// The whole request: head with the body's length, then the body.
std::string BuildCrashReportRequest(const std::string& host, const std::string& body);

// Builds the request from the process-wide texts (reading the recording's
// file) and sends it on the upload transfer; does not wait for the answer.
// Runs on a thread of its own.
void UploadCrashReport();

} // namespace Kiln
