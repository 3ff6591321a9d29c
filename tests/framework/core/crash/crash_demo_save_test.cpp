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
        app.mDemoBuffer.Clear();
        app.mDemoNextStep = 0;
        app.mRandomSeed = 1234;
        app.mDemoMarkers = {{"start", 1}};
        app.mDemoFiles["any_file0"] = {1, 2, 3};
        app.mDemoValues["speed"] = "1.5";
        DemoCommand key;
        key.code = DemoKeyDown;
        key.key = 65;
        app.mUpdateCount = 2;
        app.RecordDemoCommand(key); // 2 + 1 + 5 + 8 bits: the stream ends inside a byte
        app.mUpdateCount = crashStep;
        app.mDemoFileName = Folder() + "/sub/crash.dmo";
        std::ofstream(Folder() + "/sub_marker"); // the folder "sub" does not exist yet

        char path[4096];
        ASSERT_TRUE(SaveDemoFileOnCrash(app, path, sizeof path));
        EXPECT_EQ(std::string(path), app.mDemoFileName);

        // What the ordinary writer makes of the same recording with the
        // closing command recorded the ordinary way.
        Buffer expected = app.mDemoBuffer;
        std::int32_t last = app.mDemoNextStep;
        DemoCommand noop;
        noop.code = DemoNoOp;
        WriteDemoCommand(expected, last, crashStep, noop);
        DemoFileContents contents;
        contents.seed = app.mRandomSeed;
        contents.productVersion = app.mProductVersion;
        contents.markers = app.mDemoMarkers;
        contents.files = app.mDemoFiles;
        contents.values = app.mDemoValues;
        contents.demoLength = crashStep;
        const std::vector<std::uint8_t> bytes = EncodeDemoFile(contents, expected);
        EXPECT_EQ(ReadFile(app.mDemoFileName), std::string(bytes.begin(), bytes.end()));
        app.mRecording = false;
    }
}

TEST_F(CrashDemoSave, AnEarlierRecordingIsKeptAsPrev)
{
    apptest::TestApp app;
    app.mDemoFileName = Folder() + "/crash.dmo";
    std::ofstream(app.mDemoFileName) << "older";
    char path[4096];
    ASSERT_TRUE(SaveDemoFileOnCrash(app, path, sizeof path));
    EXPECT_EQ(ReadFile(Folder() + "/prev_crash.dmo"), "older");
    EXPECT_NE(ReadFile(app.mDemoFileName), "older");

    app.mDemoFileName.clear();
    EXPECT_FALSE(SaveDemoFileOnCrash(app, path, sizeof path));
    EXPECT_STREQ(path, "");
}

} // namespace

} // namespace crash_demo_save_test
