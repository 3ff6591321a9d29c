// Saving the recording from the crash handler: the same file the ordinary
// writer makes of the recording closed by a no-operation command at the
// current step, written without allocating.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "framework/core/crash/CrashCatcher.h"
#include "support/AppTestDoubles.h"

namespace crash_demo_save_test {

using namespace Kiln;

namespace {

class CrashDemoSave : public apptest::AppFixture {
protected:
    std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(CrashDemoSave, TheSavedFileIsTheRecordingClosedAtTheCrashStep)
{
    for (const int crashStep : {3, 15, 16, 47, 1000}) {
        SCOPED_TRACE(crashStep);
        apptest::TestApp app;
        app.mRandomSeed = 1234;
        // What a recording carries beside its commands.
        DemoFileContents carried;
        carried.markers = {{"start", 1}};
        carried.files["any_file0"] = {1, 2, 3};
        carried.values["speed"] = "1.5";
        app.Demo().StartPlaying(Buffer(), carried);
        app.Demo().EndPlayback();
        DemoCommand key;
        key.code = DemoKeyDown;
        key.key = 65;
        app.mUpdateCount = 2;
        app.RecordDemoCommand(key); // 2 + 1 + 5 + 8 bits: the stream ends inside a byte
        app.mUpdateCount = crashStep;
        app.Demo().SetFileName(Folder() + "/sub/crash.dmo");
        std::ofstream(Folder() + "/sub_marker"); // the folder "sub" does not exist yet

        char path[4096];
        ASSERT_TRUE(SaveDemoFileOnCrash(app, path, sizeof path));
        EXPECT_EQ(std::string(path), app.Demo().FileName());

        // What the ordinary writer makes of the same recording with the
        // closing command recorded the ordinary way.
        Buffer expected = app.Demo().Commands();
        std::int32_t last = app.Demo().NextCommandStep();
        DemoCommand noop;
        noop.code = DemoNoOp;
        WriteDemoCommand(expected, last, crashStep, noop);
        DemoFileContents contents;
        contents.seed = app.mRandomSeed;
        contents.productVersion = app.mProductVersion;
        contents.markers = app.Demo().Markers();
        contents.files = app.Demo().RecordedFiles();
        contents.values = app.Demo().RecordedValues();
        contents.demoLength = crashStep;
        const std::vector<std::uint8_t> bytes = EncodeDemoFile(contents, expected);
        EXPECT_EQ(ReadFile(app.Demo().FileName()), std::string(bytes.begin(), bytes.end()));
        app.Demo().StopRecording();
    }
}

TEST_F(CrashDemoSave, AnEarlierRecordingIsKeptAsPrev)
{
    apptest::TestApp app;
    app.Demo().SetFileName(Folder() + "/crash.dmo");
    std::ofstream(app.Demo().FileName()) << "older";
    char path[4096];
    ASSERT_TRUE(SaveDemoFileOnCrash(app, path, sizeof path));
    EXPECT_EQ(ReadFile(Folder() + "/prev_crash.dmo"), "older");
    EXPECT_NE(ReadFile(app.Demo().FileName()), "older");

    app.Demo().SetFileName("");
    EXPECT_FALSE(SaveDemoFileOnCrash(app, path, sizeof path));
    EXPECT_STREQ(path, "");
}

} // namespace

} // namespace crash_demo_save_test
