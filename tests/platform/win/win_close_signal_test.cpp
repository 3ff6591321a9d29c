// SIGTERM, SIGHUP and SIGINT taken as the close of the program's window: the
// handler notes the signal, the message pump makes of it the close button's
// request to the window on the display, and a second signal ends the
// process at once.

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "platform/posix/close_signals.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_dialogs.h"
#include "platform/win/win_time.h"
#include "platform/win/win_window.h"
#include "support/platform/win/win_test_support.h"

namespace win_close_signal_test {

using namespace platform;
using wintest::log;
using wintest::recording_proc;

namespace {

std::vector<int>& observed()
{
    static std::vector<int> signals;
    return signals;
}

void observe(int signal) { observed().push_back(signal); }

std::uint32_t g_slept = 0;
void count_sleep(std::uint32_t ms) { g_slept += ms; }

bool readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

class CloseSignals : public wintest::WindowLayer {
protected:
    void SetUp() override
    {
        WindowLayer::SetUp();
        ASSERT_TRUE(register_class("Signalled", 0, &recording_proc));
        ASSERT_TRUE(install_close_signals());
        previous_observer_ = set_close_signal_observer(&observe);
        observed().clear();
    }
    void TearDown() override
    {
        set_close_signal_observer(previous_observer_);
        remove_close_signals();
        WindowLayer::TearDown();
    }

    hwnd Visible()
    {
        const hwnd w = create_window(0, "Signalled", u"game", WS_POPUP | WS_VISIBLE, 10, 10, 320, 200);
        show_window(w, SW_SHOW);
        return w;
    }

    // The messages the window's procedure received, in order.
    std::vector<std::uint32_t> Received(hwnd w)
    {
        std::vector<std::uint32_t> out;
        for (const auto& r : log())
            if (r.window == w && (r.message == WM_SYSCOMMAND || r.message == WM_CLOSE || r.message == WM_DESTROY))
                out.push_back(r.message);
        return out;
    }

    close_signal_observer previous_observer_ = nullptr;
};

// Each of the three signals becomes the close button's request: the system
// command SC_CLOSE, whose default handling sends WM_CLOSE, whose default
// destroys the window. The observer hears of it once.
TEST_F(CloseSignals, EachSignalBecomesTheCloseOfTheWindowOnTheDisplay)
{
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(close_signal_name(sig));
        remove_close_signals();
        ASSERT_TRUE(install_close_signals());
        observed().clear();
        log().clear();
        // A message-only window made first is not the one closed.
        const hwnd hidden = create_window(0, "Signalled", u"", 0, 0, 0, 0, 0);
        const hwnd w = Visible();
        drain();
        log().clear();

        ASSERT_EQ(::raise(sig), 0);
        EXPECT_EQ(close_signal_waiting(), sig);
        EXPECT_TRUE(readable(close_signal_descriptor()));
        const std::vector<msg> taken = drain();
        ASSERT_FALSE(taken.empty());
        EXPECT_EQ(taken.front().window, w);
        EXPECT_EQ(taken.front().message, WM_SYSCOMMAND);
        EXPECT_EQ(taken.front().wparam & 0xFFF0, SC_CLOSE);
        EXPECT_EQ(Received(w), (std::vector<std::uint32_t>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
        EXPECT_TRUE(Received(hidden).empty());
        EXPECT_FALSE(is_window(w));
        EXPECT_EQ(observed(), std::vector<int>{sig});
        EXPECT_EQ(close_signal_waiting(), 0);
        EXPECT_FALSE(readable(close_signal_descriptor()));
        EXPECT_EQ(take_close_signal(), 0) << "taken twice";
        destroy_window(hidden);
    }
}

// A signal that comes before the program has a window on the display waits
// for one; the pump's wait does not hold it up meanwhile.
TEST_F(CloseSignals, ASignalBeforeAnyWindowWaitsForTheFirst)
{
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_TRUE(drain().empty());
    g_slept = 0;
    const sleep_hook previous = set_sleep_hook(&count_sleep);
    wait_message(500);
    set_sleep_hook(previous);
    EXPECT_EQ(g_slept, 0u);
    EXPECT_EQ(close_signal_waiting(), SIGTERM);
    EXPECT_TRUE(observed().empty());

    const hwnd w = Visible();
    drain();
    EXPECT_EQ(Received(w), (std::vector<std::uint32_t>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(observed(), std::vector<int>{SIGTERM});
}

// The handlers in force before come back; a signal ignored before stays
// ignored (a program started under nohup keeps SIGHUP ignored).
TEST_F(CloseSignals, ThePreviousHandlersComeBackAndAnIgnoredSignalStaysIgnored)
{
    remove_close_signals();
    const auto handler_of = [](int sig) {
        struct sigaction now {};
        ::sigaction(sig, nullptr, &now);
        return now.sa_handler;
    };
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGHUP, &ignore, &before), 0);
    const auto term_before = handler_of(SIGTERM);

    ASSERT_TRUE(install_close_signals());
    EXPECT_TRUE(close_signals_installed());
    EXPECT_EQ(handler_of(SIGHUP), SIG_IGN);
    EXPECT_NE(handler_of(SIGTERM), term_before);
    ASSERT_EQ(::raise(SIGHUP), 0);
    EXPECT_EQ(close_signal_waiting(), 0);

    remove_close_signals();
    EXPECT_FALSE(close_signals_installed());
    EXPECT_EQ(close_signal_descriptor(), -1);
    EXPECT_EQ(handler_of(SIGTERM), term_before);
    EXPECT_EQ(handler_of(SIGHUP), SIG_IGN);
    ::sigaction(SIGHUP, &before, nullptr);
}

// A second signal ends the process at once by its default action, whether
// the first was taken yet or not, and whichever of the three it is.
TEST_F(CloseSignals, ASecondSignalEndsTheProcessAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto twice = [](int first, int second, bool take_first) {
        remove_close_signals();
        if (!install_close_signals())
            std::_Exit(3);
        ::raise(first);
        if (take_first && take_close_signal() != first)
            std::_Exit(4);
        ::raise(second);
        std::_Exit(0);
    };
    EXPECT_EXIT(twice(SIGTERM, SIGTERM, false), ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EXIT(twice(SIGTERM, SIGTERM, true), ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EXIT(twice(SIGHUP, SIGINT, true), ::testing::KilledBySignal(SIGINT), "");
}

// A box shown as SDL shows it on X: by a child process of the program,
// which the program waits for. The child writes its id to `ready` once it
// is up and then waits for ever; the box's answer is IDYES.
struct ChildBox {
    int ready[2] = {-1, -1};
    int shown = 0;
    pid_t child = 0;
    int status = 0;

    ChildBox() { EXPECT_EQ(::pipe(ready), 0); }
    ~ChildBox()
    {
        ::close(ready[0]);
        ::close(ready[1]);
    }
    message_box_hook display()
    {
        return [this](const message_box_request&) {
            ++shown;
            child = ::fork();
            if (child == 0) {
                const pid_t self = ::getpid();
                if (::write(ready[1], &self, sizeof self) != sizeof self)
                    ::_exit(2);
                for (;;)
                    ::pause();
            }
            while (::waitpid(child, &status, 0) == -1 && errno == EINTR) {
            }
            return IDYES;
        };
    }
    pid_t WaitUntilUp() const
    {
        pid_t up = 0;
        EXPECT_EQ(::read(ready[0], &up, sizeof up), static_cast<ssize_t>(sizeof up));
        return up;
    }
};

constexpr std::uint32_t game_not_saved = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;

// A signal that comes while a box is up does not wait for its answer: the
// box's process is killed and the box answers with its default button; the
// close is then delivered as any. A box asked after the signal is not shown.
TEST_F(CloseSignals, ASignalWhileABoxIsUpClosesTheBoxWithItsDefaultAnswer)
{
    ChildBox box;
    const message_box_hook previous = set_message_box_display_for_tests(box.display());
    int answer = 0;
    std::thread asking(
        [&] { answer = message_box(nullptr, u"The game could not be saved", u"Game not saved", game_not_saved); });
    const pid_t child = box.WaitUntilUp();
    ASSERT_EQ(::raise(SIGTERM), 0);
    asking.join();

    EXPECT_EQ(answer, IDNO) << "the default answer, not the box's";
    EXPECT_EQ(box.child, child);
    EXPECT_TRUE(WIFSIGNALED(box.status) && WTERMSIG(box.status) == SIGKILL) << box.status;
    EXPECT_EQ(::kill(child, 0), -1) << "the box's process is gone";
    EXPECT_EQ(close_signal_waiting(), SIGTERM) << "the close is still to come";
    // The program may end on the box's answer, before its pump runs again.
    EXPECT_EQ(observed(), std::vector<int>{SIGTERM}) << "told when it closed the box";

    EXPECT_EQ(message_box(nullptr, u"Another question", u"Question", MB_YESNO), IDYES);
    EXPECT_EQ(message_box(nullptr, u"Retry?", u"Error", MB_RETRYCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(box.shown, 1) << "nobody waits for a box once the program closes";

    const hwnd w = Visible();
    drain();
    EXPECT_EQ(Received(w), (std::vector<std::uint32_t>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(observed(), std::vector<int>{SIGTERM}) << "told once";
    set_message_box_display_for_tests(previous);
}

// A signal that comes before a box is asked keeps it from showing; it is
// told then, as the program may end on the answer, and once only.
TEST_F(CloseSignals, ABoxNotShownForASignalTellsOfIt)
{
    ChildBox box;
    const message_box_hook previous = set_message_box_display_for_tests(box.display());
    ASSERT_EQ(::raise(SIGHUP), 0);
    EXPECT_EQ(message_box(nullptr, u"Retry?", u"Error", MB_RETRYCANCEL | MB_ICONERROR | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(box.shown, 0);
    EXPECT_EQ(observed(), std::vector<int>{SIGHUP});

    const hwnd w = Visible();
    drain();
    EXPECT_EQ(Received(w), (std::vector<std::uint32_t>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_EQ(observed(), std::vector<int>{SIGHUP}) << "told once";
    set_message_box_display_for_tests(previous);
}

// Without a signal the box's own answer stands.
TEST_F(CloseSignals, WithoutASignalTheBoxAnswers)
{
    const message_box_hook previous = set_message_box_display_for_tests([](const message_box_request&) { return IDYES; });
    EXPECT_EQ(message_box(nullptr, u"The game could not be saved", u"Game not saved", game_not_saved), IDYES);
    set_message_box_display_for_tests(previous);
}

// A program that ends while its box is up (a second signal, a kill, a
// crash) takes the box's process with it. The program is a child of the
// test; the test takes in the box's process when it is orphaned.
TEST_F(CloseSignals, TheBoxsProcessEndsWithTheProgram)
{
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    ChildBox box;
    const pid_t program = ::fork();
    ASSERT_NE(program, -1);
    if (program == 0) {
        set_message_box_display_for_tests(box.display());
        message_box(nullptr, u"The game could not be saved", u"Game not saved", game_not_saved);
        ::_exit(0);
    }
    const pid_t child = box.WaitUntilUp();
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::kill(program, SIGKILL), 0);
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    // Orphaned, the box's process is the test's to wait for; it was killed.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

} // namespace
} // namespace win_close_signal_test
