// Start-up and shut-down: the order of Init, Start and Shutdown, the command
// line, the user-data folder, the single-instance protocol and the failures
// that end the program.

#include <fstream>

#include "framework/core/crash/CrashCatcher.h"
#include "framework/core/util/Paths.h"
#include "platform/win/win_backend_headless.h"
#include "support/AppTestDoubles.h"
#include "support/ErrorLogCapture.h"
#include "talvo/Profiler.h"

namespace app_startup_test {

using namespace apptest;
using Kiln::DemoCommand;

namespace {

// Provides an application that is named but not yet initialised, so that a test can set failures,
// the command line or files on disk before Init looks at them.
class Startup : public AppFixture {
protected:
    std::unique_ptr<TestApp> MakeApp()
    {
        auto app = std::make_unique<TestApp>();
        // Init derives names from these two: the user-data folder from both, the mutex and the
        // notify message from the product name. They have to be set before it runs.
        app->mCompanyName = "Studio";
        app->mProductName = "Product";
        return app;
    }

    // Where Init should place the user data for the names given in MakeApp; it ends with a slash
    // so that file names can be appended.
    std::string UserFolder() const { return Folder() + "/data/Studio/Product/"; }

    platform::manual_clock clock{5000};
};

// Removes the events that begin with `prefix` and keeps the rest in order. Calls can be nested to
// drop several sources.
std::vector<std::string> Without(const std::vector<std::string>& events, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& e : events)
        if (e.rfind(prefix, 0) != 0)
            out.push_back(e);
    return out;
}

} // namespace

TEST_F(Startup, InitRunsItsStepsInOrder)
{
    auto app = MakeApp();
    app->Init();
    // The application's own hooks and the doubles of its parts write to one list, so this fixes
    // their order against each other. For example, the window comes before the sound manager,
    // which is given that window.
    EXPECT_EQ(Events(), (std::vector<std::string>{"CreateResourceManager", "registry.make", "RegisterResourceLoaders",
                                                  "registry.loaders", "ReadSettingsFromRegistry", "OverrideWorkingFolder",
                                                  "OnBeforeWindow", "MakeWindow", "d3d.init(windowed)", "sound.make",
                                                  "CreateMusicInterface", "music.make", "OnInitDone"}));
    EXPECT_TRUE(app->mInitialized);
    EXPECT_TRUE(app->Demo().IsRecording());
    EXPECT_FALSE(app->Demo().IsPlaying());
    EXPECT_EQ(app->mRandomSeed, 1u);
    EXPECT_NE(app->mMainWindow.load(), nullptr);
    EXPECT_NE(app->mInvisWindow, nullptr);
    EXPECT_NE(app->mHandCursor, nullptr);
    EXPECT_NE(app->mDraggingCursor, nullptr);
    EXPECT_EQ(app->mNotifyMessage, platform::register_window_message(u"ProductNotify"));
    EXPECT_EQ(parts.sound->window, app->mMainWindow.load());
    EXPECT_EQ(parts.sound->volume, 0.85);
    EXPECT_EQ(parts.music->volume, 0.85);
    EXPECT_EQ(Kiln::GetAppDataFolder(), UserFolder());
    EXPECT_EQ(app->Demo().FileName(), UserFolder() + "kilnapp.dmo");
    EXPECT_TRUE(std::filesystem::is_directory(UserFolder()));
}

// A home that takes no files (here a file stands where the user-data folder
// should be): the recording would land in the working folder, the
// program's own, so the run is not recorded, and the log says so once.
TEST_F(Startup, WithoutAUserDataFolderTheRunIsNotRecorded)
{
    std::ofstream(Folder() + "/data") << "not a folder";
    const std::string program = Folder() + "/program";
    std::filesystem::create_directories(program);
    // The working folder plays the program's own folder. It starts empty, so anything written
    // there shows in the last check.
    std::filesystem::current_path(program);
    testsupport::ErrorLogCapture warnings(talvo::log_warning);
    {
        // The application lives only inside this block. Its end, when a recording would be saved,
        // thus comes before the checks on the folder and the log.
        auto app = MakeApp();
        app->Init();
        EXPECT_TRUE(app->mInitialized);
        EXPECT_FALSE(app->Demo().IsRecording());
        // Gives the step time to work with, so that a running recording would have had something
        // to write.
        app->Clock().SetPendingTime(20);
        app->UpdateAppStep();
        EXPECT_EQ(app->Demo().Commands().GetBitSize(), 0);
    }
    EXPECT_EQ(talvo::Profiler::report_folder(), "") << "no profile report";
    EXPECT_EQ(Kiln::GetCrashReportFile(), "") << "the crash report on the error output only";
    const std::string text = warnings.Text();
    const std::string line = "No user-data folder takes files: this run is not recorded\n";
    EXPECT_NE(text.find(line), std::string::npos) << text;
    // The first and the last occurrence are at the same place, so there is exactly one.
    EXPECT_EQ(text.find(line), text.rfind(line)) << "told once";
    EXPECT_TRUE(std::filesystem::is_empty(program)) << "the program's folder is only read";
}

// The profile report and the crash report go to the user-data folder.
TEST_F(Startup, TheReportsGoToTheUserDataFolder)
{
    // Both settings belong to the whole process and could still hold a path from an earlier test,
    // so they are emptied before Init has to fill them.
    talvo::Profiler::set_report_folder("");
    Kiln::SetCrashReportFile("");
    auto app = MakeApp();
    app->Init();
    EXPECT_EQ(talvo::Profiler::report_folder(), UserFolder());
    EXPECT_EQ(Kiln::GetCrashReportFile(), UserFolder() + "crash.txt");
}

TEST_F(Startup, StartRunsTheLoopAndShutdownEndsIt)
{
    auto app = MakeApp();
    app->Init();
    Events().clear();
    // The close message is posted during the third update, not handled on the spot: the loop
    // finishes that update, finds the message when it next reads the queue, and ends without a
    // fourth.
    parts.widgets->onUpdate = [&] {
        if (parts.widgets->updates == 3)
            platform::post_message(app->mMainWindow.load(), platform::WM_CLOSE, 0, 0);
    };
    app->Start();
    // Widget and device events are left out because their number depends on the passes of the
    // loop. What remains is the closing sequence. The settings are written twice, once when the
    // shutdown starts and once after the loop has ended.
    EXPECT_EQ(Without(Without(Events(), "widgets."), "d3d."),
              (std::vector<std::string>{"OnCloseRequest", "OnShutdownStarted", "music.stopAll", "WriteSettingsToRegistry",
                                        "OnMainLoopDone", "WriteSettingsToRegistry"}));
    EXPECT_EQ(parts.widgets->updates, 3);
    EXPECT_TRUE(app->mCloseRequested);
    EXPECT_FALSE(app->mRunning);
    EXPECT_FALSE(app->mCursorThreadRunning);
    EXPECT_FALSE(platform::is_window_visible(app->mMainWindow.load()));

    Events().clear();
    // The loop has already shut the application down, so this call must do nothing, and neither
    // must the one from the destructor.
    app->Shutdown();
    EXPECT_TRUE(Events().empty());
    app.reset(); // runs Shutdown once more, to no effect
    EXPECT_TRUE(Events().empty());
}

TEST_F(Startup, TheNoDeviceBoxSaysWhyTheDeviceFailed)
{
    parts.windowedWorks = false;
    // The reason the device gives is added to the fixed sentence after an empty line. A later test
    // leaves it out and expects the sentence alone.
    parts.initFailure = "d3d::DeviceMode::create. No one valid Direct3D devices can be found.\n"
                        "Desktop: 2560 x 1440, D3DFMT_X8R8G8B8, 60 Hz; window 640 x 480.";
    auto app = MakeApp();
    app->Init();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, u"This application requires 3D Acceleration to run.\n\n"
                             u"d3d::DeviceMode::create. No one valid Direct3D devices can be found.\n"
                             u"Desktop: 2560 x 1440, D3DFMT_X8R8G8B8, 60 Hz; window 640 x 480.");
    EXPECT_TRUE(app->mNoDevice);
}

// Without a display the program must not run unseen: Init ends before any
// window or sound, says why on stderr and in the log, and the run ends on an
// error.
TEST_F(Startup, NoDisplayEndsInitBeforeAnyWindow)
{
    auto display = std::make_unique<platform::headless_window_backend>();
    // Set before the backend is handed over, since `display` no longer points to it after the
    // move.
    display->refuse_start("no display could be opened (no X here)");
    ASSERT_TRUE(platform::select_window_backend(std::move(display)));
    auto app = MakeApp();
    ::testing::internal::CaptureStderr();
    app->Init();
    const std::string said = ::testing::internal::GetCapturedStderr();
    // The message begins with the product name from MakeApp and is compared whole, so nothing else
    // may be printed on the error output.
    EXPECT_EQ(said, "Product cannot start: no display could be opened (no X here)\n");
    EXPECT_TRUE(app->mShutdown);
    EXPECT_TRUE(app->mNoDevice) << "the run ends on an error";
    EXPECT_FALSE(app->mInitialized);
    EXPECT_EQ(app->mMainWindow.load(), nullptr);
    EXPECT_EQ(parts.sound, nullptr);
    Events().clear();
    // Called although Init gave up, as a program's main function might do. It has to return
    // without running the loop; no event is recorded.
    app->Start();
    EXPECT_TRUE(Events().empty()) << "the loop ran";
    // The application ends while the backend it was started with is still selected. Only then are
    // the window system and the backend reset, so that the refusal does not carry over to the next
    // test.
    app.reset();
    platform::reset_window_system();
    platform::select_window_backend(nullptr);
}

TEST_F(Startup, NoDeviceEndsInitBeforeSoundAndStartReturnsAtOnce)
{
    parts.windowedWorks = false;
    auto app = MakeApp();
    app->Init();
    ASSERT_EQ(boxes.size(), 1u);
    // With no reason from the device the text stops after the first sentence, without an empty
    // line behind it.
    EXPECT_EQ(boxes[0].text, u"This application requires 3D Acceleration to run.");
    EXPECT_EQ(boxes[0].caption, u"You need 3D Acceleration");
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_TRUE(app->mShutdown);
    EXPECT_TRUE(app->mNoDevice) << "the run ends on an error";
    EXPECT_FALSE(app->mInitialized);
    // Init stopped before the step that makes the sound manager, so the double was never created.
    EXPECT_EQ(parts.sound, nullptr);
    Events().clear();
    app->Start();
    EXPECT_TRUE(Events().empty());
    EXPECT_FALSE(platform::is_window_visible(app->mMainWindow.load()));
    EXPECT_FALSE(app->mCursorThreadRunning);
}

TEST_F(Startup, HeadlessLoopRecordsEveryStep)
{
    auto app = MakeApp();
    app->Init();
    // Set by hand because the test calls the steps itself in place of Start. It thereby fixes the
    // number of steps and needs no message to end the loop.
    app->mRunning = true;
    for (int i = 0; i < 200; ++i)
        app->UpdateAppStep();
    app->mRunning = false;

    // 200 steps alternate between messages and the scheduler, which waits
    // out the rest of the 10 ms frame in one pass and updates in the next.
    EXPECT_EQ(parts.widgets->updates, 50);
    EXPECT_EQ(parts.widgets->draws, 50);
    EXPECT_EQ(clock.sleep_count(), 50u);
    const auto commands = DecodeCommands(app->Demo().Commands());
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0].second.code, Kiln::DemoScreenSetup);
    EXPECT_TRUE(commands[0].second.flag);
    EXPECT_EQ(commands[0].second.width, 640);
    EXPECT_EQ(commands[0].second.result, 100);
    int steps = 0;
    // Begins at 1 because command 0 is the screen setup checked above.
    for (std::size_t i = 1; i < commands.size(); ++i) {
        const DemoCommand& c = commands[i].second;
        if (c.code == Kiln::DemoUnfixedStep) {
            EXPECT_EQ(c.value, 10);
            // Makes sure a following command exists before it is read; a recording cut off after a
            // step would otherwise be read past its end.
            ASSERT_LT(i + 1, commands.size());
            EXPECT_EQ(commands[i + 1].second.code, Kiln::DemoUpdate);
            // The number stored with an update counts the updates before it, so the first carries
            // 0 and the last 49.
            EXPECT_EQ(commands[i + 1].first, steps);
            ++steps;
        }
    }
    EXPECT_EQ(steps, 50);
}

TEST_F(Startup, TheRecordingIsSavedWhenTheApplicationEnds)
{
    auto app = MakeApp();
    app->Init();
    // With 20 ms pending, the scheduler need not wait for a frame. Of the two steps one handles
    // messages and the other updates, which gives the recorded length of 1.
    app->Clock().SetPendingTime(20);
    app->UpdateAppStep();
    app->UpdateAppStep();
    // Read while the application still exists; the file itself is complete only after the reset.
    const std::string name = app->Demo().FileName();
    app.reset();
    std::string message;
    Kiln::DemoFileContents contents;
    Kiln::Buffer buffer;
    ASSERT_TRUE(Kiln::LoadDemoFile(name, "1.0.0.0", contents, buffer, message)) << message;
    EXPECT_EQ(contents.seed, 1u);
    EXPECT_EQ(contents.demoLength, 1);
}

// A command line and the name and value pairs expected from it, in order. A switch without "=" has
// an empty value.
struct SplitCase {
    const char* commandLine;
    std::vector<std::pair<std::string, std::string>> params;
};

// GoogleTest finds this function by the argument's type. It prints a short count in place of the
// raw bytes of the structure.
void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.params.size() << " parameters"; }

class CommandLine : public Startup, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(CommandLine, SplitsIntoNamesAndValues)
{
    auto app = MakeApp();
    // The parameters are collected and not acted on. The table contains made-up names such as -x,
    // and an unknown switch would otherwise end the program.
    app->forwardParams = false;
    platform::set_command_line_override(GetParam().commandLine);
    app->ParseCommandLine();
    EXPECT_TRUE(app->mCmdLineParsed);
    EXPECT_EQ(app->params, GetParam().params);
}

// The first word, quoted or not, is the program and gives no parameter. Quotes protect spaces and
// do not become part of the value. Without them "c:\a b.dmo" falls into a value and a separate
// parameter. An unclosed quote at the start takes in the whole line, so nothing is left. In
// "-x=1=2" the second "=" disappears and the value is "12".
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    ::testing::Values(
        SplitCase{"\"C:\\Program Files\\game.exe\" -play -demofile=x.dmo", {{"-play", ""}, {"-demofile", "x.dmo"}}},
        SplitCase{"game.exe", {}}, SplitCase{"\"C:\\Program Files\\game.exe\"", {}}, SplitCase{"\"unclosed -play", {}},
        SplitCase{"game.exe -demofile=c:\\a b.dmo", {{"-demofile", "c:\\a"}, {"b.dmo", ""}}},
        SplitCase{"game.exe -demofile=\"c:\\a b.dmo\"", {{"-demofile", "c:\\a b.dmo"}}},
        SplitCase{"game.exe -demofile=\"c:\\a b.dmo\" -record", {{"-demofile", "c:\\a b.dmo"}, {"-record", ""}}},
        SplitCase{"game.exe  -play  ", {{"-play", ""}}}, SplitCase{"game.exe \"-changedir=/a b\"", {{"-changedir", "/a b"}}},
        SplitCase{"game.exe -x=1=2", {{"-x", "12"}}}));

TEST_F(Startup, DemoFileNamesAreMadeAbsoluteUnderTheUserFolder)
{
    auto app = MakeApp();
    // Need not exist on disk, because only the resulting names are compared.
    Kiln::SetAppDataFolder("/u/");
    // Names with a drive, a backslash or a leading slash stay as they are; the others get the
    // user-data folder in front. An empty name therefore becomes the folder itself.
    const std::pair<std::string, std::string> table[] = {
        {"x.dmo", "/u/x.dmo"},      {"d:\\x.dmo", "d:\\x.dmo"},   {"\\\\\\x.dmo", "\\\\\\x.dmo"},
        {"ab\\x.dmo", "ab\\x.dmo"}, {"/tmp/x.dmo", "/tmp/x.dmo"}, {"", "/u/"},
    };
    for (const auto& [value, expected] : table) {
        app->HandleCmdLineParam("-demofile", value);
        EXPECT_EQ(app->Demo().FileName(), expected) << value;
    }
}

TEST_F(Startup, SwitchesChooseRecordingOrPlayback)
{
    auto app = MakeApp();
    // The application saves its recording when it ends: keep it in the test folder.
    app->Demo().SetFileName(Folder() + "/kilnapp.dmo");
    app->HandleCmdLineParam("-play", "");
    EXPECT_TRUE(app->Demo().IsPlaying());
    EXPECT_FALSE(app->Demo().IsRecording());
    // The two modes exclude each other, and the switch given last decides.
    app->HandleCmdLineParam("-record", "");
    EXPECT_FALSE(app->Demo().IsPlaying());
    EXPECT_TRUE(app->Demo().IsRecording());
    app->HandleCmdLineParam("-screensaver", "");
    EXPECT_TRUE(app->mScreenSaverMode);
    app->HandleCmdLineParam("-changedir", "/elsewhere");
    EXPECT_EQ(app->mProgramFolder, "/elsewhere");
}

TEST_F(Startup, NumberedRecordingsRotate)
{
    auto app = MakeApp();
    Kiln::SetAppDataFolder(Folder() + "/");
    app->HandleCmdLineParam("-recnum", "3");
    // No numbered file exists yet, so numbering starts at 1. Nothing is written at this point;
    // only the name is chosen.
    EXPECT_EQ(app->Demo().FileName(), Folder() + "/kilnapp1.dmo");

    for (int n : {3, 4, 5, 6, 7})
        std::ofstream(Folder() + "/kilnapp" + std::to_string(n) + ".dmo") << "x";
    // Has no number behind the common part, so it must neither count towards the limit nor
    // influence the next number.
    std::ofstream(Folder() + "/kilnappx.dmo") << "x";
    // Five recordings are to remain, the new one included. Files 3 to 7 are already five, so the
    // oldest, 3, is deleted, and the new name follows the highest number: 7 + 1 = 8.
    app->HandleCmdLineParam("-recnum", "5");
    EXPECT_EQ(app->Demo().FileName(), Folder() + "/kilnapp8.dmo");
    EXPECT_FALSE(std::filesystem::exists(Folder() + "/kilnapp3.dmo"));
    EXPECT_TRUE(std::filesystem::exists(Folder() + "/kilnapp4.dmo"));

    app->HandleCmdLineParam("-recnum", "0"); // like 5: 4 files left, none deleted
    // Still 8: the earlier call only chose that name and created no file, so 7 remains the highest
    // number on disk.
    EXPECT_EQ(app->Demo().FileName(), Folder() + "/kilnapp8.dmo");
    EXPECT_TRUE(std::filesystem::exists(Folder() + "/kilnapp4.dmo"));

    // Counts back from the newest recording: 1 is file 7 and 2 is file 6. A value of 0 is treated
    // like 1.
    app->HandleCmdLineParam("-playnum", "1");
    EXPECT_EQ(app->Demo().FileName(), Folder() + "/kilnapp7.dmo");
    EXPECT_TRUE(app->Demo().IsPlaying());
    app->HandleCmdLineParam("-playnum", "0");
    EXPECT_EQ(app->Demo().FileName(), Folder() + "/kilnapp7.dmo");
    app->HandleCmdLineParam("-playnum", "2");
    EXPECT_EQ(app->Demo().FileName(), Folder() + "/kilnapp6.dmo");
}

TEST_F(Startup, NumberedRecordingsStayInOneFolderWithoutAUserFolder)
{
    // No user-data folder: the working folder of the moment is taken, and
    // kept when the working folder changes before the recording is saved.
    const std::filesystem::path old = std::filesystem::current_path();
    const std::string here = Folder() + "/here";
    std::filesystem::create_directories(here);
    std::filesystem::create_directories(Folder() + "/elsewhere");
    for (int n : {1, 2})
        std::ofstream(here + "/kilnapp" + std::to_string(n) + ".dmo") << "x";
    std::filesystem::current_path(here);
    auto app = MakeApp();
    app->HandleCmdLineParam("-playnum", "1");
    const std::string played = app->Demo().FileName();
    // Keeps two recordings, the new one included: file 1 is deleted, file 2 stays and the new one
    // becomes 3.
    app->HandleCmdLineParam("-recnum", "2");
    // The folder changes before the name is read, so a name that was still relative would fail the
    // comparison with the full path below.
    std::filesystem::current_path(Folder() + "/elsewhere");
    const std::string recording = app->Demo().FileName();
    // Restored before the checks, since the working folder belongs to the whole process and the
    // relative paths of other code depend on it.
    std::filesystem::current_path(old);

    // The system reports the working folder with symbolic links resolved, so the expected path is
    // resolved as well; a temporary folder may lie behind a link.
    const std::string folder = std::filesystem::canonical(here).string();
    EXPECT_EQ(played, folder + "/kilnapp2.dmo");
    EXPECT_EQ(recording, folder + "/kilnapp3.dmo");
    EXPECT_FALSE(std::filesystem::exists(here + "/kilnapp1.dmo"));
    EXPECT_TRUE(std::filesystem::exists(here + "/kilnapp2.dmo"));
    app->Demo().StopRecording();
}

TEST_F(Startup, UnknownSwitchIsFatalWithANonZeroExitCode)
{
    // Switch names are compared with their case: "-play" is known, "-PLAY" is not.
    platform::set_command_line_override("game.exe -PLAY");
    auto app = MakeApp();
    try {
        app->Init();
        FAIL() << "Init went on";
    } catch (const ExitCalled& e) {
        EXPECT_NE(e.code, 0);
    }
    ASSERT_EQ(app->fatalErrors.size(), 1u);
    EXPECT_EQ(app->fatalErrors[0], L"Invalid command line parameter: -PLAY");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"FATAL ERROR");
    EXPECT_EQ(boxes[0].text, u"Invalid command line parameter: -PLAY");
}

TEST_F(Startup, UnreadableRecordingIsFatalWithANonZeroExitCode)
{
    // The name is not absolute, so it is looked for in the user-data folder; the message quotes
    // the full path made from it.
    platform::set_command_line_override("game.exe -play -demofile=missing.dmo");
    auto app = MakeApp();
    try {
        app->Init();
        FAIL() << "Init went on";
    } catch (const ExitCalled& e) {
        EXPECT_NE(e.code, 0);
    }
    EXPECT_FALSE(app->Demo().IsPlaying());
    ASSERT_EQ(app->fatalErrors.size(), 1u);
    const std::string folder = UserFolder();
    // The folder is widened character by character, which is correct only as long as its path is
    // plain ASCII.
    EXPECT_EQ(app->fatalErrors[0], L"Demo file not found: " + std::wstring(folder.begin(), folder.end()) + L"missing.dmo");
}

TEST_F(Startup, SecondInstanceNotifiesTheFirstAndExitsWithZero)
{
    // The mutex carries the product name, the same one MakeApp sets. `first` must stay alive until
    // Init has run, because it represents the running instance.
    auto first = platform::create_instance_mutex(u"ProductMutex"); // another process
    // Confirms that no earlier test left the mutex behind; otherwise this object would not be the
    // first instance.
    ASSERT_FALSE(first->already_existed());
    auto app = MakeApp();
    try {
        app->Init();
        FAIL() << "Init went on";
    } catch (const ExitCalled& e) {
        EXPECT_EQ(e.code, 0);
    }
    // It is the last event, so nothing after it took place: the second instance made no window and
    // no sound.
    EXPECT_EQ(Events().back(), "OnAlreadyRunning");
    EXPECT_TRUE(std::filesystem::exists(Folder() + "/run/ProductNotify.notify"));
}

TEST_F(Startup, ScreenSaverRunsBesideAnotherInstance)
{
    platform::set_command_line_override("game.exe -screensaver");
    // Held as in the test before, but here Init must go on, because the switch turns off quitting
    // for a running instance.
    auto first = platform::create_instance_mutex(u"ProductMutex");
    auto app = MakeApp();
    app->Init();
    EXPECT_TRUE(app->mInitialized);
    EXPECT_FALSE(app->mQuitWhenAlreadyRunning);
    EXPECT_EQ(app->mCursorNum, 11);
}

TEST_F(Startup, NotifyMessageRestoresAndRaisesTheMainWindow)
{
    auto app = MakeApp();
    app->Init();
    const platform::hwnd main = app->mMainWindow.load();
    // Minimised first, so that the restoration by the message can be seen at all.
    platform::show_window(main, platform::SW_SHOWMINIMIZED);
    ASSERT_TRUE(platform::is_iconic(main));
    platform::notify_other_instances(u"ProductNotify", 0, 0); // a second instance's broadcast
    clock.advance_ms(1000);                                   // the pump looks for notifications now and then
    // Only events from the pump count; what Init recorded is dropped first.
    Events().clear();
    Pump(*app);
    EXPECT_NE(std::find(Events().begin(), Events().end(), "OnNotifyMessage"), Events().end());
    EXPECT_FALSE(platform::is_iconic(main));
    EXPECT_EQ(platform::get_active_window(), main);
}

// A colon after the first letter is enough, even without a backslash behind it, and so is a
// backslash behind two characters. Empty and one-letter names are included because they are too
// short to hold either mark.
TEST(IsAbsoluteDemoPath, DriveRootAndPosixPathsAreAbsolute)
{
    EXPECT_TRUE(Kiln::IsAbsoluteDemoPath("d:\\x.dmo"));
    EXPECT_TRUE(Kiln::IsAbsoluteDemoPath("d:x.dmo"));
    EXPECT_TRUE(Kiln::IsAbsoluteDemoPath("ab\\x.dmo"));
    EXPECT_TRUE(Kiln::IsAbsoluteDemoPath("/x.dmo"));
    EXPECT_FALSE(Kiln::IsAbsoluteDemoPath("x.dmo"));
    EXPECT_FALSE(Kiln::IsAbsoluteDemoPath("x"));
    EXPECT_FALSE(Kiln::IsAbsoluteDemoPath(""));
}

} // namespace app_startup_test
