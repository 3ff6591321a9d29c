/*
 * Turns the stored texts of a crash into a multipart/form-data POST and hands it to one shared
 * HTTPTransfer. The texts and the host sit in a single state object under one mutex, from which
 * UploadCrashReport takes copies. It also collects extra fields from the application and loads the
 * recording, then builds the body and wraps it in the request head. The body has to be complete
 * before the head, because the head states its length.
 */
#include "framework/core/http/CrashUpload.h"

#include <fstream>
#include <iterator>
#include <mutex>

#include "framework/core/app/App.h"
#include "framework/core/crash/CrashCatcher.h"
#include "framework/core/util/Buffer.h"

#ifndef ORVELLE_CRASH_UPLOAD_HOST
#define ORVELLE_CRASH_UPLOAD_HOST ""
#endif

namespace Kiln {

const char CrashUploadHost[] = ORVELLE_CRASH_UPLOAD_HOST;

namespace {

// One mutex covers both the texts and the host; the accessors below copy under it, so callers hold
// no reference into this data.
struct UploadState {
    std::mutex lock;
    CrashReportTexts texts;
    std::string host = CrashUploadHost;
};

UploadState& State()
{
    static UploadState* state = new UploadState; // read by upload threads until the process ends
    return *state;
}

// The CR LF after the value is the line break that must precede the next boundary, so parts can be
// appended back to back and the closing boundary fits after the last one.
void AppendField(std::string& body, const std::string& name, const std::string& value)
{
    body += "--";
    body += kCrashUploadBoundary;
    body += "\r\nContent-Disposition: form-data; name=\"";
    body += name;
    body += "\"\r\n\r\n";
    body += value;
    body += "\r\n";
}

bool ReadRecording(const std::string& path, std::string& bytes)
{
    bytes.clear();
    if (KilnAppBase* app = GetKilnApp()) {
        Buffer buffer;
        if (!app->ReadBufferFromFile(path, buffer))
            return false;
        // An empty file counts as read: bytes stays empty and the result is still true.
        if (buffer.GetByteLength() > 0)
            bytes.assign(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetByteLength());
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

} // namespace

CrashReportTexts GetCrashReportTexts()
{
    std::lock_guard hold(State().lock);
    return State().texts;
}

void SetCrashReportTexts(const CrashReportTexts& texts)
{
    std::lock_guard hold(State().lock);
    State().texts = texts;
}

// Replaces userText alone. SetCrashReportTexts overwrites the whole set, this text included, so
// the user's text has to be stored after it.
void SetCrashUserText(const std::string& text)
{
    std::lock_guard hold(State().lock);
    State().texts.userText = text;
}

std::string GetCrashUploadHost()
{
    std::lock_guard hold(State().lock);
    return State().host;
}

void SetCrashUploadHost(const std::string& host)
{
    {
        // The inner block frees the mutex before the refresh: std::mutex is not recursive, so a
        // GetCrashUploadHost call on this thread during the refresh could not take it again.
        std::lock_guard hold(State().lock);
        State().host = host;
    }
    RefreshCrashFilter(); // the crash handler hands the host to the reporter
}

HTTPTransfer& GetCrashUploadTransfer()
{
    static HTTPTransfer transfer;
    return transfer;
}

std::string BuildCrashReportBody(const CrashReportTexts& texts, const std::map<std::string, std::string>& fields,
                                 bool hasDemo, const std::string& demoBytes)
{
    std::string body;
    for (const auto& [name, value] : fields)
        AppendField(body, name, value);
    AppendField(body, "prod", texts.productName);
    AppendField(body, "version", texts.productVersion);
    AppendField(body, "usertext", texts.userText);
    AppendField(body, "errortitle", texts.errorTitle);
    AppendField(body, "errortext", texts.reportText);
    if (hasDemo) {
        body += "--";
        body += kCrashUploadBoundary;
        body += "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"error.dmo\"\r\n"
                "Content-Type: application/octet-stream\r\n\r\n";
        body += demoBytes;
        body += "\r\n";
    }
    body += "--";
    body += kCrashUploadBoundary;
    body += "--\r\n";
    return body;
}

std::string BuildCrashReportRequest(const std::string& host, const std::string& body)
{
    std::string request = "POST /dumps/dump.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=";
    request += kCrashUploadBoundary;
    request += "\r\nUser-Agent: Mozilla/4.0 (compatible; kiln)\r\n";
    request += "Host: " + host + "\r\n";
    // Counts the bytes of the body only, not the head or the blank line that ends it.
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "Connection: close\r\n\r\n";
    request += body;
    return request;
}

void UploadCrashReport()
{
    std::map<std::string, std::string> fields;
    if (KilnAppBase* app = GetKilnApp())
        app->AddCrashReportFields(fields);
    const CrashReportTexts texts = GetCrashReportTexts();
    const std::string host = GetCrashUploadHost();

    std::string demo;
    const bool hasDemo = !texts.demoFilePath.empty();
    if (hasDemo && !ReadRecording(texts.demoFilePath, demo))
        demo.clear(); // an unreadable recording still sends its part, empty
    const std::string body = BuildCrashReportBody(texts, fields, hasDemo, demo);
    // Send begins with Clear, so a second upload aborts one still running on this transfer.
    GetCrashUploadTransfer().Send(host, BuildCrashReportRequest(host, body));
}

} // namespace Kiln
