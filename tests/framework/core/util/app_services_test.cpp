// Services of the application object: framework dialogs, links, the
// statistics text, the error log, the clipboard and the product version.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/core/util/Paths.h"
#include "framework/core/widgets/Dialog.h"
#include "platform/posix/process.h"
#include "platform/posix/shell.h"
#include "platform/win/win_clipboard.h"
#include "support/AppTestDoubles.h"
#include "support/framework/core/TempFolder.h"
#include "support/framework/core/widget_test_support.h"
#include "talvo/Exception.h"

namespace app_services_test {

using namespace apptest;
using Kiln::Dialog;

namespace {

// Adds the two modal hooks to the shared event list, so a test can check how often and in which
// order they are called.
class DialogApp : public TestApp {
public:
    void OnModalDialogAdded() override { Events().push_back("OnModalDialogAdded"); }
    void OnModalDialogRemoved() override { Events().push_back("OnModalDialogRemoved"); }
};

// An application that has been built but not initialised; only a test that needs Init calls it.
class Services : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        app = std::make_unique<DialogApp>();
        // Drops what construction recorded, so that a test sees only the events it causes.
        Events().clear();
    }
    void TearDown() override
    {
        app.reset();
        AppFixture::TearDown();
    }

    // Borrowed from the application: the reference must not be used after app.reset().
    Kiln::WidgetManager& Widgets() { return *app->mWidgetManager; }
    // Tells a widget waiting for deletion from one that was merely removed. The depth stored
    // beside each entry plays no part.
    bool Queued(Kiln::Widget* w)
    {
        for (const auto& [depth, queued] : app->mSafeDeleteList)
            if (queued == w)
                return true;
        return false;
    }

    platform::manual_clock clock{5000};
    widgettest::RecordingParts graphics;
    std::unique_ptr<DialogApp> app;
};

// A file that cannot be opened reads as an empty string, so a test on its text fails rather than
// throws.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

using fwtest::WorkingFolder;

// Empty text is refused explicitly, because the search alone finds no wrong character in it and
// would accept it.
bool AllDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// Whether a line of the error log is the text, a time hh:mm:ss and a tick
// count.
bool IsLogLine(const std::string& line, const std::string& text)
{
    // Splits at white space, so `text` must be a single word. With too few parts `ticks` stays
    // empty and AllDigits refuses it. The length of `time` is checked before its characters are
    // indexed, and the last read must fail, which rules out a fourth part.
    std::istringstream parts(line);
    std::string said, time, ticks, extra;
    parts >> said >> time >> ticks;
    return said == text && time.size() == 8 && time[2] == ':' && time[5] == ':' &&
           AllDigits(time.substr(0, 2) + time.substr(3, 2) + time.substr(6, 2)) && AllDigits(ticks) && !(parts >> extra);
}

// A line feed at the end of the text adds no empty last line, so two log entries give exactly two
// lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Takes the place of the system's link opener for as long as the object lives: it notes each
// target and returns the given answer, and no browser starts.
class RecordedOpens {
public:
    explicit RecordedOpens(bool answer = true)
    {
        // The hook keeps a pointer to this object, which is why copying is ruled out below: a copy
        // would restore the old hook a second time while the hook still wrote to the first object.
        old_ = platform::set_shell_open_hook([this, answer](const std::string& target) {
            targets.push_back(target);
            return answer;
        });
    }
    // Runs before `targets` is destroyed, so the hook never writes to a list that is gone.
    ~RecordedOpens() { platform::set_shell_open_hook(old_); }
    RecordedOpens(const RecordedOpens&) = delete;
    RecordedOpens& operator=(const RecordedOpens&) = delete;
    std::vector<std::string> targets;

private:
    platform::shell_open_hook old_;
};

} // namespace

// Dialogs.

TEST_F(Services, ADialogWithoutSizeIsPlacedInTheUpperMiddle)
{
    // With an 800 x 600 screen the dialog gets half the width, 400, and is centred at (800 - 400)
    // / 2 = 200. Its top is at a fifth of the height, 600 / 5 = 120.
    app->mWidth = 800;
    app->mHeight = 600;
    Dialog* dialog = app->NewDialog(7, false, L"Header", L"Some lines", L"", Dialog::BUTTONS_OK_CANCEL);
    EXPECT_EQ(dialog->dialogListener, app.get());
    app->AddDialog(dialog);

    EXPECT_EQ(dialog->x, 200);
    EXPECT_EQ(dialog->y, 120);
    EXPECT_EQ(dialog->width, 400);
    // The height is the one the dialog itself asks for at this width, so it is compared with that
    // and not with a fixed number.
    EXPECT_EQ(dialog->height, dialog->GetPreferredHeight(400));
    EXPECT_GT(dialog->height, 0);
    EXPECT_EQ(app->FindDialog(7), dialog);
    EXPECT_EQ(app->GetDialogCount(), 1);
    EXPECT_TRUE(Widgets().HasChild(dialog));

    // A dialog that has a size keeps it.
    Dialog* sized = app->NewDialog(8, false, L"", L"", L"", Dialog::BUTTONS_NONE);
    // The size is set before the dialog is added, since adding is the step that places a dialog
    // without one.
    sized->Resize(5, 6, 70, 80);
    app->AddDialog(sized);
    EXPECT_EQ(sized->x, 5);
    EXPECT_EQ(sized->height, 80);
}

TEST_F(Services, ShowingADialogTwiceUnderOneIdLeavesTheSecond)
{
    Dialog* first = app->ShowDialog(3, false, L"One", L"", L"", Dialog::BUTTONS_FOOTER);
    // Using a taken id replaces the dialog that holds it. The first leaves the widget manager at
    // once but is only queued for deletion, so its pointer can still be compared below.
    Dialog* second = app->ShowDialog(3, false, L"Two", L"", L"", Dialog::BUTTONS_FOOTER);
    EXPECT_EQ(app->GetDialogCount(), 1);
    EXPECT_EQ(app->FindDialog(3), second);
    EXPECT_FALSE(Widgets().HasChild(first));
    EXPECT_TRUE(Queued(first));
    EXPECT_EQ(app->mDialogList, (std::list<Dialog*>{second}));
    app->ProcessSafeDeleteList(); // deletes the first; the second goes with the application
    EXPECT_TRUE(app->mSafeDeleteList.empty());
}

TEST_F(Services, ModalDialogsCutOffTheWidgetsBelowUntilRemoved)
{
    Dialog* outer = app->ShowDialog(1, true, L"Outer", L"", L"", Dialog::BUTTONS_YES_NO);
    EXPECT_EQ(Widgets().baseModalWidget, outer);
    Dialog* inner = app->ShowDialog(2, true, L"Inner", L"", L"", Dialog::BUTTONS_YES_NO);
    EXPECT_EQ(Widgets().baseModalWidget, inner);
    EXPECT_EQ(Widgets().modalStack.size(), 2u);

    // Takes off the inner dialog by id, then the outer one by pointer. Each removal pops one modal
    // state, which makes the dialog below it the base again and finally leaves none.
    EXPECT_TRUE(app->RemoveDialog(2));
    EXPECT_EQ(Widgets().baseModalWidget, outer);
    EXPECT_TRUE(app->RemoveDialog(outer));
    EXPECT_EQ(Widgets().baseModalWidget, nullptr);
    EXPECT_TRUE(Widgets().modalStack.empty()) << "every pushed state is popped";
    EXPECT_EQ(Events(), (std::vector<std::string>{"OnModalDialogAdded", "OnModalDialogAdded", "OnModalDialogRemoved",
                                                  "OnModalDialogRemoved"}));

    EXPECT_FALSE(app->RemoveDialog(1)) << "no dialog has the id any more";
    // A removal that finds nothing answers false, by pointer as well as by id, and adds no further
    // modal event.
    EXPECT_FALSE(app->RemoveDialog(inner));
}

TEST_F(Services, RemovingADialogCanKeepTheWidget)
{
    Dialog* dialog = app->ShowDialog(9, false, L"Kept", L"", L"", Dialog::BUTTONS_NONE);
    // With both flags false the dialog loses only its id: the widget stays on the screen and is
    // not queued for deletion.
    EXPECT_TRUE(app->RemoveDialog(9, false, false));
    EXPECT_TRUE(Widgets().HasChild(dialog));
    EXPECT_FALSE(Queued(dialog));
    EXPECT_EQ(dialog->result, Dialog::kNoResult) << "an unanswered dialog still has no result";
    // The widget now belongs to the test. It must leave the manager before it is deleted, or the
    // manager would keep a pointer to freed memory.
    Widgets().RemoveChild(dialog);
    delete dialog;
}

TEST_F(Services, ADialogAddedAgainIsNeverDeleted)
{
    Dialog* dialog = app->NewDialog(5, false, L"Again", L"", L"", Dialog::BUTTONS_NONE);
    app->AddDialog(5, dialog);
    // An id in use normally means that its old dialog is removed and queued for deletion. Here old
    // and new are the same object, so that rule would destroy the dialog being added.
    app->AddDialog(5, dialog);
    // Adding under another id moves the dialog: 5 no longer finds it, and the count stays 1.
    app->AddDialog(6, dialog);
    EXPECT_TRUE(app->mSafeDeleteList.empty());
    EXPECT_EQ(app->GetDialogCount(), 1);
    EXPECT_EQ(app->FindDialog(5), nullptr);
    EXPECT_EQ(app->FindDialog(6), dialog);
    EXPECT_TRUE(Widgets().HasChild(dialog));
}

TEST_F(Services, DialogButtonsReachTheApplicationAsButtonIds)
{
    Dialog* dialog = app->ShowDialog(4, false, L"Ask", L"", L"", Dialog::BUTTONS_YES_NO);
    dialog->OnButtonPress(Dialog::ID_YES);
    dialog->OnButtonClick(Dialog::ID_YES);
    dialog->OnButtonClick(Dialog::ID_NO);
    // The id reported combines button and dialog: for dialog 4, Yes arrives as 2004 and No as
    // 3004. One listener can thus tell apart the buttons of several dialogs.
    EXPECT_EQ(app->pressed, std::vector<int>{2004});
    EXPECT_EQ(app->clicked, (std::vector<int>{2004, 3004}));
}

// Links.

TEST_F(Services, ALinkBeingOpenedIsNotOpenedAgain)
{
    RecordedOpens opens;
    EXPECT_TRUE(app->OpenUrl("https://example.org/help"));
    // Answers true as the first call did, although the request does not reach the opener again;
    // the single target recorded shows it.
    EXPECT_TRUE(app->OpenUrl("https://example.org/help"));
    EXPECT_EQ(opens.targets.size(), 1u);
    EXPECT_TRUE(app->mOpeningURL);

    // Another link, or the same one after the first request ended, opens.
    EXPECT_TRUE(app->OpenUrl("https://example.org/other"));
    // Ends the request for this link. Without it the next call would be taken for a repeat, and
    // the list would hold the link once instead of twice.
    app->OnUrlOpened("https://example.org/other");
    EXPECT_TRUE(app->OpenUrl("https://example.org/other"));
    EXPECT_EQ(opens.targets, (std::vector<std::string>{"https://example.org/help", "https://example.org/other",
                                                       "https://example.org/other"}));
    EXPECT_FALSE(app->mShutdown);
}

TEST_F(Services, ALinkThatCannotBeOpenedEndsItsRequest)
{
    // The opener refuses each target, so no OnUrlOpened follows and OpenUrl has to end the request
    // itself.
    RecordedOpens opens(false);
    EXPECT_FALSE(app->OpenUrl("https://example.org/"));
    EXPECT_FALSE(app->mOpeningURL);
    EXPECT_FALSE(app->OpenUrl("https://example.org/"));
    EXPECT_EQ(opens.targets.size(), 2u) << "a failed request does not block the next";

    // Refused before it reaches the opener: the count stays 2. Passed on, it would be read as a
    // command-line option and not as an address.
    EXPECT_FALSE(app->OpenUrl("--help")) << "an option to the handler is no link";
    EXPECT_EQ(opens.targets.size(), 2u);
    EXPECT_FALSE(app->mOpeningURL);
}

TEST_F(Services, ALinkOpenedToLeaveShutsTheApplicationDown)
{
    RecordedOpens opens;
    EXPECT_TRUE(app->OpenUrl("https://example.org/buy", true));
    // A successful request alone does not shut down; that waits for OnUrlOpened, so the program
    // does not leave before the link has been opened.
    EXPECT_FALSE(app->mShutdown);
    app->OnUrlOpened("https://example.org/buy");
    EXPECT_TRUE(app->mShutdown);
    EXPECT_FALSE(app->mOpeningURL);
}

// The statistics text.

TEST_F(Services, TheStatisticsTextNamesProductVersionTimeScreenAndThread)
{
    app->mProductName = "Orvelle";
    app->mProductVersion = "1.2.3.4";
    // Printed in upper-case hexadecimal without a prefix.
    app->mPrimaryThreadId = 0xBEEF;
    // 3,723 seconds are 1 hour, 2 minutes and 3 seconds, and the extra 999 ms are cut off, not
    // rounded up. The time counts from the application's start at 5000; counted from zero it would
    // read 01:02:08.
    clock.advance_ms(3723000 + 999);
    EXPECT_EQ(app->GetGameStatsText(), "Product: Orvelle\r\n"
                                       "Version: 1.2.3.4\r\n"
                                       "Time Loaded: 01:02:03\r\n"
                                       "Fullscreen: No\r\n"
                                       "Primary ThreadId: BEEF\r\n");
    app->mWindowed = false;
    EXPECT_NE(app->GetGameStatsText().find("\r\nFullscreen: Yes\r\n"), std::string::npos);
}

TEST_F(Services, InitTakesTheSystemsIdOfItsThread)
{
    app->Init();
    EXPECT_EQ(app->mPrimaryThreadId, platform::current_thread_id());
    EXPECT_NE(app->mPrimaryThreadId, 0u);
}

// The error log.

TEST_F(Services, TheErrorLogStartsAfreshEachRunAndThenAppends)
{
    WorkingFolder here(Folder() + "/work");
    Kiln::SetAppDataFolder(Folder() + "/data/Set/");
    const std::string log = Folder() + "/data/Set/ScrError.txt";
    std::filesystem::create_directories(Folder() + "/data/Set");
    {
        std::ofstream old(log);
        // Must be gone afterwards: the first write of a run replaces the file and the second
        // appends, which leaves exactly two lines.
        old << "from an earlier run\n";
    }
    app->WriteErrorLog("first");
    app->WriteErrorLog("second");
    const std::vector<std::string> lines = Lines(ReadFile(log));
    ASSERT_EQ(lines.size(), 2u) << ReadFile(log);
    EXPECT_TRUE(IsLogLine(lines[0], "first")) << lines[0];
    EXPECT_TRUE(IsLogLine(lines[1], "second")) << lines[1];
    // The tick count is the last word of the line. It equals the clock's starting value because
    // the test never advances it.
    EXPECT_EQ(lines[0].substr(lines[0].rfind(' ') + 1), "5000") << "the tick count";
}

// The error log goes to the user-data folder, never into the working
// folder (the program's own); where no folder takes files it is skipped.
TEST_F(Services, TheErrorLogGoesToTheUserDataFolderNeverTheWorkingFolder)
{
    WorkingFolder here(Folder() + "/work");
    app->mCompanyName = "Studio";
    app->mProductName = "Game";

    // One row for each state of the user-data folder. All rows use the same application, so the
    // loop resets what the previous row left.
    struct Case {
        const char* when;
        std::string appData;  // the user-data folder set, or none yet
        std::string expected; // empty: nothing is written
    };
    const Case cases[] = {
        {"after Init", Folder() + "/data/Set/", Folder() + "/data/Set/ScrError.txt"},
        {"before Init", "", Folder() + "/data/Studio/Game/ScrError.txt"},
        {"no folder takes files", Folder() + "/blocker/Set/", ""},
    };
    // Must exist before the loop: the third row's folder lies below this file and so cannot be
    // created.
    std::ofstream(Folder() + "/blocker") << "a file, not a folder";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        Kiln::SetAppDataFolder(c.appData);
        // Makes the next write the first of a run again, so that the write has to find and open
        // its file anew.
        app->mErrorLogStarted = false;
        app->WriteErrorLog(c.when);
        if (!c.expected.empty())
            EXPECT_EQ(ReadFile(c.expected).rfind(c.when, 0), 0u);
        else
            EXPECT_FALSE(app->mErrorLogStarted);
        // Checked after each row, so the failing message names the case that wrote there.
        EXPECT_TRUE(std::filesystem::is_empty(Folder() + "/work")) << "the working folder is only read";
    }
}

TEST_F(Services, InScreenSaverModeMessagesGoToTheErrorLog)
{
    WorkingFolder here(Folder() + "/work");
    Kiln::SetAppDataFolder(Folder() + "/data/Set/");
    app->mScreenSaverMode = true;
    // Returns 1 without asking, even for a yes/no box, since no one may be there to answer in this
    // mode.
    EXPECT_EQ(app->ShowMessageBox(std::string("Disk full"), std::string("Error"), platform::MB_YESNO), 1);
    app->ShowFatalError(std::wstring(L"Lost"));
    EXPECT_TRUE(boxes.empty());
    const std::string log = ReadFile(Folder() + "/data/Set/ScrError.txt");
    // The message contains a space, which IsLogLine would split, so only the start of the line is
    // compared.
    EXPECT_EQ(log.rfind("Disk full ", 0), 0u);
    EXPECT_NE(log.find("\nLost "), std::string::npos);
}

// The clipboard.

TEST_F(Services, CodePageTextTravelsThroughTheClipboardAsUtf8)
{
    // One byte stands for one character here. \xCF becomes the two bytes \xD0\x9F, and \x88, the
    // euro sign, becomes the three bytes \xE2\x82\xAC.
    app->CopyToClipboard("\xCF\xF0\xE8\xE2\xE5\xF2 \x88"); // "Привет €" in the code page
    std::string utf8;
    ASSERT_TRUE(platform::get_clipboard_text(utf8));
    EXPECT_EQ(utf8, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE2\x82\xAC");

    ASSERT_TRUE(platform::set_clipboard_text("\xD0\x96 \xE6\xBC\xA2")); // "Ж 漢"
    EXPECT_EQ(app->GetClipboard(), "\xC6 ?") << "what the code page lacks becomes '?'";
}

TEST_F(Services, TheWidgetsUseTheApplicationsClipboardWhileItLives)
{
    // The widgets' clipboard passes UTF-8 through unchanged. If it went by way of the code page,
    // as the application's own functions do, these characters would come back as '?'.
    const std::string utf8 = "\xE6\xBC\xA2\xE5\xAD\x97"; // outside the code page
    Kiln::GetWidgetClipboard().CopyToClipboard(utf8);
    std::string text;
    ASSERT_TRUE(platform::get_clipboard_text(text));
    EXPECT_EQ(text, utf8);
    EXPECT_EQ(Kiln::GetWidgetClipboard().GetClipboard(), utf8);

    app.reset();
    // The access ends with the application: a widget that outlives it gets an exception rather
    // than a call into a destroyed object.
    EXPECT_THROW(Kiln::GetWidgetClipboard().GetClipboard(), talvo::Exception);
}

TEST_F(Services, ARecordingKeepsTheClipboardTextThatWasRead)
{
    ASSERT_TRUE(platform::set_clipboard_text("pasted"));
    // An application saves its recording when it ends, so the file is directed into the test
    // folder.
    app->Demo().SetFileName(Folder() + "/clip.dmo");
    app->Demo().StartRecording();
    EXPECT_EQ(app->GetClipboard(), "pasted");

    const auto commands = InputCommands(app->Demo().Commands());
    // One read gives one command. It carries the text itself, so a playback can supply what was
    // pasted during the recording without the clipboard of that time.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].code, Kiln::DemoRoundTrip);
    Kiln::Buffer kept;
    kept.SetData(commands[0].data.data(), commands[0].data.size());
    EXPECT_EQ(kept.ReadString16(), "pasted");
}

TEST_F(Services, APlayingRecordingLeavesTheClipboardAlone)
{
    ASSERT_TRUE(platform::set_clipboard_text("mine"));
    app->Demo().StartPlaying();
    // Both ways to the clipboard are tried, the application's and the widgets'. Neither may
    // replace the user's text with text from a recording.
    app->CopyToClipboard("replayed");
    Kiln::GetWidgetClipboard().CopyToClipboard("replayed");
    std::string text;
    ASSERT_TRUE(platform::get_clipboard_text(text));
    EXPECT_EQ(text, "mine");
}

// The product version.

TEST_F(Services, TheProductVersionIsTheOneTheProgramWasBuiltAs)
{
    std::istringstream numbers(app->mProductVersion);
    int count = 0;
    // Each part between the dots must be a number of its own; an empty part, as in "1..2", fails
    // in AllDigits.
    for (std::string number; std::getline(numbers, number, '.'); ++count)
        EXPECT_TRUE(AllDigits(number)) << app->mProductVersion;
    EXPECT_EQ(count, 4) << app->mProductVersion;
    // The version is read from the program file and must agree with the one the application holds.
    // A file that carries none and an empty name both give an empty string instead of an error.
    EXPECT_EQ(app->GetProductVersion(platform::executable_path()), app->mProductVersion);
    EXPECT_EQ(app->GetProductVersion("/bin/sh"), "");
    EXPECT_EQ(app->GetProductVersion(""), "");
}

} // namespace app_services_test
