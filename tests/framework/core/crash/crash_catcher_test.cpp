// The crash catcher end to end: a child process of the test installs it and
// crashes; the catcher saves the recording, starts the crash reporter
// program, which writes "crash.txt" in the user-data folder, and the child
// ends. Without the reporter the handler writes a plainer report itself.
// Without a user-data folder the report goes to the error output only.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "framework/core/crash/CrashCatcher.h"
#include "framework/core/demo/DemoFile.h"
#include "support/AppTestDoubles.h"

namespace crash_catcher_test {

namespace crashtest {

// A store to an unmapped address that is not null, so the undefined
// behaviour checks let it through to the processor.
volatile std::uintptr_t gUnmapped = 16;

[[gnu::noinline]] void CrashHere() { *reinterpret_cast<volatile int*>(gUnmapped) = 1; }

volatile bool gDeeper = true;

[[gnu::noinline]] int Recurse(int depth)
{
    volatile char pad[512];
    pad[0] = static_cast<char>(depth);
    return gDeeper ? Recurse(depth + 1) + pad[0] : 0;
}

} // namespace crashtest

namespace {

using namespace Kiln;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CrashCatcherEndToEnd : public apptest::AppFixture {
protected:
    // Runs body in a child process whose working folder is the test's
    // folder, with the catcher installed; returns the child's wait status.
    int CrashInChild(const std::function<void()>& body, const std::string& reporter = ORVELLE_CRASHREPORT_PROGRAM)
    {
        std::fflush(nullptr);
        std::filesystem::create_directories(Folder() + "/user");
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::chdir(Folder().c_str()) != 0)
                ::_exit(98);
            if (!errorOutput.empty()) {
                const int fd = ::open(errorOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (fd < 0 || ::dup2(fd, 2) != 2)
                    ::_exit(98);
            }
            SetCrashReportFile(withReportFile ? Folder() + "/user/crash.txt" : std::string());
            SetCrashReporterPath(reporter);
            SetCrashShowWindow(false);
            if (!InstallCrashFilter())
                ::_exit(97);
            body();
            ::_exit(99); // did not crash
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }

    static bool EndedByTheCrash(int status)
    {
        // Killed by the signal, or (in sanitizer builds) ended by the
        // sanitizer's own report of it.
        return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) < 97);
    }

    std::string Report() { return ReadFile(Folder() + "/user/crash.txt"); }

    // The child's report file: "crash.txt" in its user-data folder, or none.
    bool withReportFile = true;
    // Where the child's error output goes; unchanged when empty.
    std::string errorOutput;
};

TEST_F(CrashCatcherEndToEnd, AnAccessViolationIsReportedWithModuleStackAndSystem)
{
    const int status = CrashInChild([] { crashtest::CrashHere(); });
    ASSERT_TRUE(EndedByTheCrash(status)) << status;
    const std::string report = Report();
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005) at address ", 0), 0u) << report;
    EXPECT_NE(report.find("\r\nModule: framework_core_tests\r\nLogical Address: "), std::string::npos) << report;
    EXPECT_NE(report.find(" crash_catcher_test::crashtest::CrashHere+"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nRIP:"), std::string::npos) << report;
    EXPECT_NE(report.find("Linux Ver: "), std::string::npos) << report;
    EXPECT_EQ(report.substr(report.size() - 4), "\r\n\r\n");
}

TEST_F(CrashCatcherEndToEnd, ACrashOnAnotherThreadIsReportedToo)
{
    const int status = CrashInChild([] {
        std::thread worker([] { crashtest::CrashHere(); });
        worker.join();
    });
    ASSERT_TRUE(EndedByTheCrash(status)) << status;
    const std::string report = Report();
    EXPECT_EQ(report.rfind("Exception: Access Violation", 0), 0u) << report;
    EXPECT_NE(report.find(" crash_catcher_test::crashtest::CrashHere+"), std::string::npos) << report;
}

TEST_F(CrashCatcherEndToEnd, StackOverflowAbortAndIllegalInstructionAreNamed)
{
    struct Case {
        const char* name;
        std::function<void()> body;
        const char* line;
    };
    const Case cases[] = {
        {"overflow", [] { std::exit(crashtest::Recurse(0)); }, "Exception: Stack Overflow (code 0xc00000fd)"},
        {"abort", [] { std::abort(); }, "Unknown exception: (code 0xe0000006)"},
        {"trap", [] { __builtin_trap(); }, "Exception: Illegal Instruction (code 0xc000001d)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove((Folder() + "/user/crash.txt").c_str());
        ASSERT_TRUE(EndedByTheCrash(CrashInChild(c.body)));
        const std::string report = Report();
        EXPECT_EQ(report.rfind(c.line, 0), 0u) << report;
    }
}

TEST_F(CrashCatcherEndToEnd, TheRecordingIsSavedClosedAtTheCrashStep)
{
    const int status = CrashInChild([] {
        auto* app = new apptest::TestApp; // never destroyed: the process crashes
        app->Demo().StartRecording();
        app->Demo().SetFileName("crash.dmo");
        DemoCommand key;
        key.code = DemoKeyDown;
        key.key = 13;
        app->mUpdateCount = 4;
        app->RecordDemoCommand(key);
        app->mUpdateCount = 40;
        crashtest::CrashHere();
    });
    ASSERT_TRUE(EndedByTheCrash(status));

    const std::string file = ReadFile(Folder() + "/crash.dmo");
    ASSERT_FALSE(file.empty());
    DemoFileContents contents;
    std::vector<std::uint8_t> stream;
    std::string message;
    const std::string version = apptest::TestApp().mProductVersion;
    ASSERT_TRUE(
        DecodeDemoFile(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), version, contents, stream, message))
        << message;
    EXPECT_EQ(contents.demoLength, 40);

    Buffer recording;
    recording.WriteBytes(stream.data(), stream.size());
    const auto commands = apptest::DecodeCommands(recording);
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands.front().first, 4);
    EXPECT_EQ(commands.front().second.code, DemoKeyDown);
    EXPECT_EQ(commands.back().first, 40);
    EXPECT_EQ(commands.back().second.code, DemoNoOp);
    EXPECT_NE(Report().find("Exception: Access Violation"), std::string::npos);
}

TEST_F(CrashCatcherEndToEnd, WithoutTheReporterTheHandlerWritesAPlainReport)
{
    const int status = CrashInChild([] { crashtest::CrashHere(); }, Folder() + "/no-such-reporter");
    ASSERT_TRUE(EndedByTheCrash(status));
    const std::string report = Report();
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005) at address ", 0), 0u) << report;
    EXPECT_NE(report.find("The crash reporter could not be started (" + Folder() + "/no-such-reporter)"), std::string::npos)
        << report;
    EXPECT_NE(report.find("\r\nRIP:"), std::string::npos) << report;
}

TEST_F(CrashCatcherEndToEnd, TheReportEndsWithTheApplicationsStatisticsText)
{
    const std::string name = apptest::TestApp().mProductName;
    for (const bool reporter : {true, false}) {
        std::remove((Folder() + "/user/crash.txt").c_str());
        const int status = CrashInChild(
            [] {
                auto* app = new apptest::TestApp; // never destroyed: the process crashes
                app->RefreshCrashStatsText();
                crashtest::CrashHere();
            },
            reporter ? std::string(ORVELLE_CRASHREPORT_PROGRAM) : Folder() + "/no-such-reporter");
        ASSERT_TRUE(EndedByTheCrash(status)) << reporter;
        const std::string report = Report();
        const std::size_t system = report.find(" Ver: ");
        ASSERT_NE(system, std::string::npos) << report;
        EXPECT_NE(report.find("\r\n\r\nProduct: " + name + "\r\nVersion: ", system), std::string::npos) << reporter << "\n"
                                                                                                        << report;
        EXPECT_NE(report.find("\r\nPrimary ThreadId: ", system), std::string::npos) << reporter << "\n" << report;
    }
}

// No user-data folder takes files: with or without the reporter, the whole
// report reaches the error output and nothing is written into the working
// folder, which is the program's own.
TEST_F(CrashCatcherEndToEnd, WithoutAReportFileTheReportGoesToTheErrorOutputOnly)
{
    withReportFile = false;
    const std::string program = Folder() + "/program";
    for (const bool reporter : {true, false}) {
        SCOPED_TRACE(reporter ? "reporter" : "handler");
        std::filesystem::remove_all(program);
        std::filesystem::create_directories(program);
        errorOutput = Folder() + (reporter ? "/reporter.err" : "/handler.err");
        const int status = CrashInChild(
            [program] {
                if (::chdir(program.c_str()) != 0)
                    ::_exit(98);
                crashtest::CrashHere();
            },
            reporter ? std::string(ORVELLE_CRASHREPORT_PROGRAM) : Folder() + "/no-such-reporter");
        ASSERT_TRUE(EndedByTheCrash(status)) << status;
        const std::string errors = ReadFile(errorOutput);
        EXPECT_NE(errors.find("crash report file can be written; the report follows."), std::string::npos) << errors;
        EXPECT_NE(errors.find("Exception: Access Violation (code 0xc0000005) at address "), std::string::npos) << errors;
        EXPECT_NE(errors.find("\r\nRIP:"), std::string::npos) << errors;
        EXPECT_TRUE(std::filesystem::is_empty(program));
        EXPECT_FALSE(std::filesystem::exists(Folder() + "/crash.txt"));
        EXPECT_FALSE(std::filesystem::exists(Folder() + "/user/crash.txt"));
    }
}

} // namespace

} // namespace crash_catcher_test
