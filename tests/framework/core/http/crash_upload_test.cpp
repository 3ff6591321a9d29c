// The crash-report upload: the multipart request built from the report
// texts and the recording, and its trip to a server of the test's own.

#include <gtest/gtest.h>

#include "framework/core/http/CrashUpload.h"
#include "support/LocalServer.h"
#include "support/framework/core/TempFolder.h"

namespace crash_upload_test {

using namespace Kiln;

namespace {

const std::string B = kCrashUploadBoundary;

// Taken before any test can change it.
const std::string hostAtStart = GetCrashUploadHost();

CrashReportTexts Texts()
{
    CrashReportTexts t;
    t.productName = "Game";
    t.productVersion = "1.0.0.0";
    t.userText = "it broke";
    t.errorTitle = "Exception at 000E:00001234";
    t.reportText = "Exception: Access Violation\r\n";
    return t;
}

std::string Field(const std::string& name, const std::string& value)
{
    return "--" + B + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
}

TEST(CrashUpload, TheHostSettingStartsWithTheBuildSetting) { EXPECT_EQ(hostAtStart, CrashUploadHost); }

TEST(CrashUpload, BoundaryIsTheFixedOne)
{
    EXPECT_EQ(B, "---------------------------4a7d9m99nzh");
    EXPECT_EQ(B.size(), 38u);
}

TEST(CrashUpload, WithoutRecordingTheBodyHasTheTextPartsAndTheEndLine)
{
    const std::string body = BuildCrashReportBody(Texts(), {}, false, "");
    EXPECT_EQ(body, Field("prod", "Game") + Field("version", "1.0.0.0") + Field("usertext", "it broke") +
                        Field("errortitle", "Exception at 000E:00001234") +
                        Field("errortext", "Exception: Access Violation\r\n") + "--" + B + "--\r\n");

    const std::string request = BuildCrashReportRequest("crash.example:8080", body);
    EXPECT_EQ(request, "POST /dumps/dump.php HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" + B +
                           "\r\nUser-Agent: Mozilla/4.0 (compatible; kiln)\r\nHost: crash.example:8080\r\n"
                           "Content-Length: " +
                           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
}

TEST(CrashUpload, FieldsComeFirstInNameOrderAndTheRecordingIsAlwaysErrorDmo)
{
    CrashReportTexts t = Texts();
    t.userText.clear();
    const std::string recording("\x78\xEF\xBE\x42\0\x01", 6);
    const std::string body = BuildCrashReportBody(t, {{"zeta", "z"}, {"alpha", "a"}}, true, recording);
    const std::string expected = Field("alpha", "a") + Field("zeta", "z") + Field("prod", "Game") +
                                 Field("version", "1.0.0.0") + Field("usertext", "") + Field("errortitle", t.errorTitle) +
                                 Field("errortext", t.reportText) + "--" + B +
                                 "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"error.dmo\"\r\n"
                                 "Content-Type: application/octet-stream\r\n\r\n" +
                                 recording + "\r\n--" + B + "--\r\n";
    EXPECT_EQ(body, expected);
}

TEST(CrashUpload, UploadSendsTheRecordingFileToTheService)
{
    fwtest::TempFolder folder;
    folder.Write("saved.dmo", std::string("DEMO\0BYTES", 10));
    testnet::LocalServer server(testnet::Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"));
    CrashReportTexts t = Texts();
    t.demoFilePath = folder.Path("saved.dmo");
    SetCrashReportTexts(t);
    SetCrashUploadHost(server.Host());

    UploadCrashReport();
    HTTPTransfer& transfer = GetCrashUploadTransfer();
    transfer.WaitUntilDone();
    EXPECT_EQ(transfer.GetResult(), HTTP_RESULT_DONE);
    ASSERT_EQ(server.Requests().size(), 1u);
    const std::string body = BuildCrashReportBody(t, {}, true, std::string("DEMO\0BYTES", 10));
    EXPECT_EQ(server.Requests()[0], BuildCrashReportRequest(server.Host(), body));

    // A recording that cannot be read still sends its part, empty.
    t.demoFilePath = folder.Path("missing.dmo");
    SetCrashReportTexts(t);
    UploadCrashReport();
    transfer.WaitUntilDone();
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[1], BuildCrashReportRequest(server.Host(), BuildCrashReportBody(t, {}, true, "")));

    transfer.Clear();
    SetCrashReportTexts({});
    SetCrashUploadHost("");
}

} // namespace

} // namespace crash_upload_test
