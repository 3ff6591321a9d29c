// The single-instance lock, notifications between instances, the special
// folders, message boxes, process exit and the test clock.

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>
#include <thread>

#include "platform/win/win_dialogs.h"
#include "platform/win/win_instance.h"
#include "platform/win/win_time.h"
#include "support/platform/win/win_test_support.h"

namespace win_process_test {

using namespace platform;

namespace {

// Points an environment variable at a fresh temporary folder for the length of a scope. The
// destructor puts the old value back and deletes the folder with all it holds.
class TempEnv {
public:
    explicit TempEnv(const char* variable) : variable_(variable)
    {
        // mkdtemp writes the generated name over the X's, so the pattern must be a writable array
        // and not a literal.
        char pattern[] = "/tmp/win_test_XXXXXX";
        folder_ = ::mkdtemp(pattern);
        // The old value is copied before setenv runs, since the pointer from getenv may not
        // survive the change.
        if (const char* old = std::getenv(variable))
            old_ = old, had_ = true;
        ::setenv(variable, folder_.c_str(), 1);
    }
    ~TempEnv()
    {
        if (had_)
            ::setenv(variable_, old_.c_str(), 1);
        else
            ::unsetenv(variable_);
        std::filesystem::remove_all(folder_);
    }
    const std::string& folder() const { return folder_; }

private:
    // Kept as a pointer and used again in the destructor, so the name must outlive the object; the
    // tests pass literals.
    const char* variable_;
    std::string folder_;
    std::string old_;
    // Tells a variable that was unset from one that was set but empty, so that each is restored as
    // it was.
    bool had_ = false;
};

class WinProcess : public wintest::WindowLayer {};

// Carries the exit code out of exit_process to the test by way of a throw.
struct exit_called : std::runtime_error {
    explicit exit_called(int c) : std::runtime_error("exit"), code(c) {}
    int code;
};

// Keeps the promise not to return by throwing, which lets the test process live on.
[[noreturn]] void throwing_exit(int code) { throw exit_called(code); }

} // namespace

TEST_F(WinProcess, SecondInstanceLockIsRefusedUntilTheFirstEnds)
{
    TempEnv runtime("XDG_RUNTIME_DIR");
    auto first = create_instance_mutex(u"ProductMutex");
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->already_existed());
    EXPECT_EQ(first->path(), runtime.folder() + "/ProductMutex.lock");
    // A refused lock is still an object, not null; already_existed tells the two cases apart.
    auto second = create_instance_mutex(u"ProductMutex");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->already_existed());
    // Slashes in the name become underscores, so the lock file stays directly in the runtime
    // folder. The dots are kept.
    auto other = create_instance_mutex(u"Other/../Mutex");
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->already_existed());
    EXPECT_EQ(other->path(), runtime.folder() + "/Other_.._Mutex.lock");
    second.reset();
    // The owner has to let go before the name can be taken afresh; the refused second lock is
    // dropped just before it.
    first.reset();
    auto third = create_instance_mutex(u"ProductMutex");
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(third->already_existed());
}

TEST_F(WinProcess, BroadcastOfRegisteredMessageReachesTheLockOwner)
{
    TempEnv runtime("XDG_RUNTIME_DIR");
    manual_clock clock(10000);
    ASSERT_TRUE(register_class("W", 0, &wintest::recording_proc));
    // The window never gives its handle to the sender, yet both notifications must arrive at it.
    hwnd w = create_window(0, "W", u"", 0, 0, 0, 0, 0);
    const std::uint32_t notify = register_window_message(u"ProductNotify");
    auto lock = create_instance_mutex(u"ProductMutex");
    ASSERT_FALSE(lock->already_existed());
    // What a second process leaves behind.
    notify_other_instances(u"ProductNotify", 0, 0);
    // The negative value checks that the sign survives the trip through the notify file.
    notify_other_instances(u"ProductNotify", 5, -6);
    const auto got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].window, w);
    EXPECT_EQ(got[0].message, notify);
    EXPECT_EQ(got[1].wparam, 5u);
    EXPECT_EQ(got[1].lparam, -6);
    // The file is gone once its notifications have been delivered, so they can't arrive a second
    // time.
    EXPECT_FALSE(std::filesystem::exists(runtime.folder() + "/ProductNotify.notify"));
}

TEST(WinFolders, AppDataFolderIsPrivateAndCreated)
{
    TempEnv data("XDG_DATA_HOME");
    // This subfolder doesn't exist yet, so get_folder_path has to create it. The destructor of
    // data still restores the value from before the test and deletes the subfolder too.
    const std::string sub = data.folder() + "/share";
    ::setenv("XDG_DATA_HOME", sub.c_str(), 1);
    const std::string folder = get_folder_path(CSIDL_COMMON_APPDATA);
    EXPECT_EQ(folder, sub);
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask leaves the permission bits: full access for the owner and none for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(get_folder_path(0x0005), "");
    // Backslashes count as separators, and the missing parent folder is created on the way.
    EXPECT_TRUE(create_private_folders(sub + "\\Company\\Product"));
    EXPECT_TRUE(std::filesystem::is_directory(sub + "/Company/Product"));
}

TEST(WinExit, ExitGoesThroughTheHook)
{
    exit_hook old = set_exit_hook(&throwing_exit);
    try {
        exit_process(3);
        // Reached only if the hook's exception did not leave exit_process.
        FAIL() << "exit_process returned";
    } catch (const exit_called& e) {
        EXPECT_EQ(e.code, 3);
    }
    set_exit_hook(old);
}

TEST(WinMessageBox, DefaultAnswersFollowTheDefaultButton)
{
    // The default-button flag picks by position: the second of Abort, Retry, Ignore is Retry. The
    // last row asks for a third button in a box of two and falls back to the first, Yes.
    const std::pair<std::uint32_t, int> table[] = {
        {MB_OK | MB_ICONERROR, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_YESNO | MB_DEFBUTTON3, IDYES},
    };
    for (const auto& [flags, answer] : table)
        EXPECT_EQ(message_box_default_answer(flags), answer) << flags;
}

TEST(WinMessageBox, HookSeesTheRequestAndAnswers)
{
    message_box_request seen;
    // The hook holds a reference to the local variable seen, so the old hook must be back in place
    // before the test returns.
    auto old = set_message_box_hook([&seen](const message_box_request& r) {
        seen = r;
        return IDNO;
    });
    EXPECT_EQ(message_box(nullptr, u"Text", u"Caption", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(seen.text, u"Text");
    EXPECT_EQ(seen.caption, u"Caption");
    EXPECT_EQ(seen.flags, MB_YESNO | MB_ICONQUESTION);
    set_message_box_hook(old);
}

TEST(WinMessageBox, HeadlessBoxReturnsTheDefaultAnswer)
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Checked before the box is opened, since a real one would wait for somebody to answer it.
    ASSERT_TRUE(video_is_headless());
    EXPECT_EQ(message_box(nullptr, u"This application requires 3D Acceleration to run.", u"You need 3D Acceleration",
                          MB_OKCANCEL | MB_DEFBUTTON2),
              IDCANCEL);
}

// SDL's box shows each line whole, off the screen when it is long: the text
// is cut to the box's width first.
TEST(WinMessageBox, LongLinesAreCutAtBlanksThenAtSeparators)
{
    struct Case {
        const char* what;
        std::string text;
        std::size_t columns;
        std::string shown;
    };
    // With 9 columns, "one two three four" first offers "one two t"; the last blank there ends the
    // line at "one two". "three four" has 10 characters, so it breaks again after "three". A blank
    // at a break disappears, whereas a separator stays at the end of its line. In "The file
    // /a/b/c.png" a separator would fit within the 12 columns, yet the earlier blank wins.
    const Case cases[] = {
        {"short lines stay", "The file is missing.\n\nInstalling may mend it.", 72,
         "The file is missing.\n\nInstalling may mend it."},
        {"at the last blank that fits; the blank goes", "one two three four", 9, "one two\nthree\nfour"},
        {"a line of exactly the width stays", "abcdefghi", 9, "abcdefghi"},
        {"a blank just past the width still breaks", "abcdefghi jk", 9, "abcdefghi\njk"},
        {"a path breaks after a separator", "/home/player/.local/share/Talvorin/Orvelle", 16,
         "/home/player/\n.local/share/\nTalvorin/Orvelle"},
        {"backslashes count", "packages\\data\\gui\\x.png", 10, "packages\\\ndata\\gui\\\nx.png"},
        {"a blank is preferred to a separator", "The file /a/b/c.png", 12, "The file\n/a/b/c.png"},
        {"a word with neither is cut", "abcdefghijklmnop", 6, "abcdef\nghijkl\nmnop"},
        {"characters, not bytes", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9 \xc3\xa9", 4,
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\n\xc3\xa9"},
        {"a multi-byte character is never split", "\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9\n\xc3\xa9"},
        {"line breaks of the text stay, each line cut alone", "aaaa bbbb\ncc dd", 4, "aaaa\nbbbb\ncc\ndd"},
        {"runs of blanks at a break go", "aaaa    bbbb", 5, "aaaa\nbbbb"},
        {"empty", "", 72, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrap_message_box_text(c.text, c.columns), c.shown) << c.what;
}

TEST(WinMessageBox, EveryShownLineFitsTheBox)
{
    const std::string path = "/home/a-player-with-a-long-name/.local/share/Talvorin/Orvelle/Publisher/"
                             "players/0123456789abcdef/saves/game.sav.tmp";
    const std::string shown =
        wrap_message_box_text("The game cannot be saved in \"" + path + "\": No space left on device.\n\nRetry?");
    std::size_t start = 0;
    std::string joined;
    // The loop has no condition of its own, because the last line has no newline after it and must
    // still be checked before the break.
    for (std::size_t end = shown.find('\n');; end = shown.find('\n', start)) {
        const std::string line = shown.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The text is plain ASCII, so its size in bytes is also its width in characters.
        EXPECT_LE(line.size(), message_box_columns) << line;
        joined += line;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // The path has no blanks, so breaks inside it drop nothing, and joining the lines must give it
    // back whole. Blanks lost at breaks elsewhere don't matter here.
    EXPECT_NE(joined.find(path), std::string::npos) << "the path is cut, not shortened: " << shown;
}

TEST(WinTime, ManualClockAdvancesOnlyForItsOwnThreadsSleeps)
{
    manual_clock clock(2000);
    const std::uint32_t start = time_get_time();
    EXPECT_EQ(start, 2000u);
    // The sleep moves the manual clock on by its length, from 2000 to 2007.
    sleep_ms(7);
    EXPECT_EQ(time_get_time(), 2007u);
    EXPECT_EQ(get_tick_count(), 2007u);
    // A sleep on another thread neither moves this clock nor adds to its count and total, as the
    // checks after the join show.
    std::thread other([] { sleep_ms(1); });
    other.join();
    EXPECT_EQ(time_get_time(), 2007u);
    EXPECT_EQ(clock.sleep_count(), 1u);
    EXPECT_EQ(clock.slept_ms(), 7u);
    clock.advance_ms(3);
    EXPECT_EQ(clock.now_ms(), 2010u);
}

} // namespace win_process_test
