/*
 * Checks the window layer from message packing up to whole windows, without needing a screen. Most
 * tests register a class on recording_proc, act on a window, and read the order of what the
 * procedure received from log(), while drain() delivers what is queued and returns it. The log
 * also holds the messages of creation, so tests that count messages clear it first. Timer tests
 * move a manual_clock by hand instead of sleeping, and the test of SDL's start runs in child
 * processes because it changes the environment and ends the process.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/win/win_backend.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_time.h"
#include "platform/win/win_window.h"
#include "support/platform/win/win_test_support.h"

namespace win_window_test {

using namespace platform;
using wintest::log;
using wintest::recording_proc;

namespace {

class WinWindow : public wintest::WindowLayer {};

// WS_VISIBLE is left out, so a window made with this style becomes active only once a test shows
// it.
constexpr std::uint32_t framed = WS_POPUPWINDOW | WS_CLIPCHILDREN | WS_DLGFRAME | WS_MINIMIZEBOX;

} // namespace

TEST(WinConstants, ParameterPackingKeepsSignedHalves)
{
    // As a 16-bit half, -5 is 0xFFFB, so reading it back must extend the sign: without that, x
    // would come out as 65531. Mouse positions left of or above a window's client area rely on
    // this.
    const lparam_t l = make_lparam(-5, 4095);
    EXPECT_EQ(get_x_lparam(l), -5);
    EXPECT_EQ(get_y_lparam(l), 4095);
    EXPECT_EQ(static_cast<std::uint32_t>(make_lparam(0x1234, 0x5678)), 0x56781234u);
    // A wheel turn of two notches backwards, 2 * -120, sits in the high half, and its sign must
    // not spill into the key flags in the low half.
    EXPECT_EQ(get_wheel_delta_wparam(make_wparam(MK_LBUTTON, -240)), -240);
    EXPECT_EQ(loword(make_wparam(MK_LBUTTON, -240)), MK_LBUTTON);
}

TEST(WinConstants, RecordedNumbersHaveThePlatformValues)
{
    // Demo files store these numbers; a change breaks every recording.
    const std::pair<std::uint32_t, std::uint32_t> table[] = {
        {WM_MOVE, 0x0003},          {WM_SIZE, 0x0005},        {WM_CLOSE, 0x0010},
        {WM_ACTIVATEAPP, 0x001C},   {WM_KEYDOWN, 0x0100},     {WM_KEYUP, 0x0101},
        {WM_CHAR, 0x0102},          {WM_SYSKEYDOWN, 0x0104},  {WM_SYSKEYUP, 0x0105},
        {WM_TIMER, 0x0113},         {WM_MOUSEMOVE, 0x0200},   {WM_LBUTTONDBLCLK, 0x0203},
        {WM_RBUTTONUP, 0x0205},     {WM_MBUTTONUP, 0x0208},   {WM_MOUSEWHEEL, 0x020A},
        {WM_MOUSEHOVER, 0x02A1},    {WM_MOUSELEAVE, 0x02A3},  {VK_RETURN, 0x0D},
        {VK_CONTROL, 0x11},         {VK_MENU, 0x12},          {VK_F4, 0x73},
        {VK_OEM_3, 0xC0},           {SC_SCREENSAVE, 0xF140},  {SC_MONITORPOWER, 0xF170},
        {WM_LBUTTONDOWN, 0x0201},   {WM_LBUTTONUP, 0x0202},   {WM_RBUTTONDOWN, 0x0204},
        {WM_RBUTTONDBLCLK, 0x0206}, {WM_MBUTTONDOWN, 0x0207}, {WM_SYSCOLORCHANGE, 0x0015},
        {WM_DISPLAYCHANGE, 0x007E}, {SIZE_MINIMIZED, 1},      {SIZE_MAXIMIZED, 2},
        {VK_SHIFT, 0x10},           {VK_F10, 0x79},           {SW_SHOWMINIMIZED, 2},
    };
    for (const auto& [value, expected] : table)
        EXPECT_EQ(value, expected);
}

// With no display and no driver named, SDL's display does not start, and it
// says why, rather than running on the "dummy" driver unseen; naming the
// "dummy" driver still runs without a screen. In a process of its own: SDL's
// video starts once a process.
TEST(WinDisplay, WithoutADisplayTheVideoDoesNotStartUnlessTheDummyDriverIsNamed)
{
    // The threadsafe style starts the test binary afresh for each child, so SDL has no state from
    // earlier tests there, and the environment changes below stay in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto start = [](const char* driver) {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        if (driver)
            ::setenv("SDL_VIDEODRIVER", driver, 1);
        else
            ::unsetenv("SDL_VIDEODRIVER");
        const std::unique_ptr<platform::window_backend> backend = platform::make_sdl_window_backend();
        const bool started = backend->start();
        // A repeated start must give the same answer as the first, since the exit code is 0 only
        // when both succeed.
        const bool again = backend->start();
        // EXPECT_EXIT matches its pattern against stderr. The brackets make an empty reason
        // visible, as "[]".
        std::fprintf(stderr, "[%s]\n", backend->start_failure().c_str());
        // _Exit ends the child without running static destructors or exit handlers, so the code
        // given here is the one the parent sees.
        std::_Exit(started && again && backend->headless() ? 0 : 7);
    };
    EXPECT_EXIT(start(nullptr), ::testing::ExitedWithCode(7), "no display could be opened.*SDL_VIDEODRIVER=dummy");
    EXPECT_EXIT(start("dummy"), ::testing::ExitedWithCode(0), "\\[\\]");
}

TEST_F(WinWindow, CreationSendsCreateSizeAndMoveWithClientGeometry)
{
    ASSERT_TRUE(register_class("MainWindow", CS_DBLCLKS, &recording_proc));
    // The client area is placed at 0,0, so left and top of the result are the frame's offsets,
    // zero or negative. They are used below to find the client's origin on the screen.
    const rect outer = adjust_window_rect({0, 0, 640, 480}, framed, 0);
    hwnd w = create_window(0, "MainWindow", u"Title", framed, 100, 50, outer.width(), outer.height());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(received_numbers(w), (std::vector<std::uint32_t>{WM_CREATE, WM_SIZE, WM_MOVE}));
    // Entry 1 is WM_SIZE, which carries the client size and not the outer size passed to
    // create_window.
    EXPECT_EQ(log()[1].lparam, make_lparam(640, 480));

    rect client;
    ASSERT_TRUE(get_client_rect(w, client));
    EXPECT_EQ(client, (rect{0, 0, 640, 480}));
    rect r;
    ASSERT_TRUE(get_window_rect(w, r));
    EXPECT_EQ(r, (rect{100, 50, 100 + outer.width(), 50 + outer.height()}));
    point p{0, 0};
    ASSERT_TRUE(client_to_screen(w, p));
    // Subtracting the offset moves inwards: with a left of -3, the client area would begin at x =
    // 103.
    EXPECT_EQ(p, (point{100 - outer.left, 50 - outer.top}));
    ASSERT_TRUE(screen_to_client(w, p));
    EXPECT_EQ(p, (point{0, 0}));
    EXPECT_NE(sdl_window_of(w), nullptr);
}

TEST_F(WinWindow, UnknownClassAndDuplicateClassAreRefused)
{
    EXPECT_EQ(create_window(0, "Nope", u"", 0, 0, 0, 10, 10), nullptr);
    EXPECT_TRUE(register_class("InvisWindow", 0, &recording_proc));
    EXPECT_FALSE(register_class("InvisWindow", 0, &recording_proc));
}

TEST_F(WinWindow, ZeroSizedWindowIsMessageOnly)
{
    ASSERT_TRUE(register_class("InvisWindow", 0, &recording_proc));
    hwnd w = create_window(0, "InvisWindow", u"x", 0, 0, 0, 0, 0);
    ASSERT_NE(w, nullptr);
    // A window of no size gets no counterpart on the display, yet its handle still takes posted
    // messages.
    EXPECT_EQ(sdl_window_of(w), nullptr);
    ASSERT_TRUE(post_message(w, WM_USER + 1, 7, 8));
    const auto got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_USER + 1);
    EXPECT_EQ(log().back().wparam, 7u);
}

TEST_F(WinWindow, DestroyDropsQueuedMessagesAndInvalidatesHandle)
{
    ASSERT_TRUE(register_class("W", 0, &recording_proc));
    hwnd w = create_window(0, "W", u"", WS_POPUP, 0, 0, 50, 50);
    ASSERT_TRUE(post_message(w, WM_USER, 0, 0));
    ASSERT_TRUE(destroy_window(w));
    EXPECT_FALSE(is_window(w));
    EXPECT_EQ(queued_message_count(), 0u);
    const auto numbers = received_numbers(w);
    // Guards the index below: with fewer than two entries, the unsigned size() - 2 would wrap
    // round.
    ASSERT_GE(numbers.size(), 2u);
    // WM_DESTROY is the last but one, so exactly one message follows it. The log can still be read
    // by the dead handle, as it is only compared.
    EXPECT_EQ(numbers[numbers.size() - 2], WM_DESTROY);
    EXPECT_FALSE(post_message(w, WM_USER, 0, 0));
}

TEST_F(WinWindow, ShowingActivatesAndHidingDeactivatesEveryWindow)
{
    ASSERT_TRUE(register_class("W", 0, &recording_proc));
    hwnd main = create_window(0, "W", u"", framed, 0, 0, 200, 200);
    hwnd invis = create_window(0, "W", u"", 0, 0, 0, 0, 0);
    log().clear();
    show_window(main, SW_SHOW);
    EXPECT_EQ(get_active_window(), main);
    EXPECT_EQ(get_focus(), main);
    // One WM_ACTIVATEAPP for each window: activation concerns the whole program, so the window
    // without a size hears of it too.
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[0].message, WM_ACTIVATEAPP);
    EXPECT_EQ(log()[0].wparam, 1u);
    EXPECT_EQ(log()[1].window, invis);
    log().clear();
    show_window(main, SW_HIDE);
    EXPECT_EQ(get_active_window(), nullptr);
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[0].wparam, 0u);
}

TEST_F(WinWindow, MinimizeAndRestoreSendSizeOnceEach)
{
    ASSERT_TRUE(register_class("W", 0, &recording_proc));
    hwnd w = create_window(0, "W", u"", framed, 10, 10, 300, 200);
    show_window(w, SW_SHOWNORMAL);
    log().clear();
    show_window(w, SW_MINIMIZE);
    drain();
    window_placement wp;
    ASSERT_TRUE(get_window_placement(w, wp));
    EXPECT_EQ(wp.show_cmd, SW_SHOWMINIMIZED);
    // While minimized, the placement keeps the rectangle to restore: 10 + 300 and 10 + 200 give
    // the far corner.
    EXPECT_EQ(wp.normal_position, (rect{10, 10, 310, 210}));
    show_window(w, SW_RESTORE);
    drain();
    std::vector<wparam_t> sizes;
    for (const auto& r : log())
        if (r.message == WM_SIZE)
            sizes.push_back(r.wparam);
    // The whole list is compared, so a second WM_SIZE for the same change, sent at once or while
    // draining, fails the test.
    EXPECT_EQ(sizes, (std::vector<wparam_t>{SIZE_MINIMIZED, SIZE_RESTORED}));
}

TEST_F(WinWindow, CloseGoesThroughDefaultProcedureAndDestroys)
{
    ASSERT_TRUE(register_class("W", 0, &recording_proc));
    hwnd w = create_window(0, "W", u"", framed, 0, 0, 100, 100);
    // One posted command sets off the whole chain inside drain(): SC_CLOSE leads to WM_CLOSE, and
    // that to the window's destruction.
    ASSERT_TRUE(post_message(w, WM_SYSCOMMAND, SC_CLOSE, 0));
    drain();
    EXPECT_FALSE(is_window(w));
    const auto numbers = received_numbers(w);
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), WM_CLOSE), numbers.end());
}

TEST_F(WinWindow, WorkAreaAndScreenSizeComeFromTheDisplay)
{
    EXPECT_EQ(get_system_metrics(SM_CXSCREEN), 1600);
    EXPECT_EQ(get_system_metrics(SM_CYSCREEN), 900);
    EXPECT_EQ(get_work_area(), (rect{0, 0, 1600, 860}));
    EXPECT_EQ(get_system_metrics(SM_TABLETPC), 0);
    // Zeros drop the fixed screen size. The numbers then depend on the machine, so only their sign
    // is checked.
    set_display_override(0, 0, {});
    EXPECT_GT(get_system_metrics(SM_CXSCREEN), 0);
    EXPECT_GT(get_work_area().width(), 0);
}

TEST_F(WinWindow, TimersCoalesceAndFollowTheClock)
{
    manual_clock clock(5000);
    ASSERT_TRUE(register_class("W", 0, &recording_proc));
    hwnd w = create_window(0, "W", u"", 0, 0, 0, 0, 0);
    ASSERT_TRUE(set_timer(w, 100, 10));
    EXPECT_TRUE(drain().empty());
    clock.advance_ms(35); // three intervals pass, one message waits
    auto got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_TIMER);
    EXPECT_EQ(got[0].wparam, 100u);
    // The interval restarts when the late message is taken, at 5035, and not on the old grid of
    // 5010, 5020, 5030. So nothing comes at 5044, although 5040 has passed, and the next message
    // comes at 5045.
    clock.advance_ms(9);
    EXPECT_TRUE(drain().empty());
    clock.advance_ms(1);
    EXPECT_EQ(drain().size(), 1u);
    ASSERT_TRUE(kill_timer(w, 100));
    clock.advance_ms(100);
    EXPECT_TRUE(drain().empty());
}

TEST_F(WinWindow, PostedMessagesComeBeforeTimers)
{
    manual_clock clock(5000);
    ASSERT_TRUE(register_class("W", 0, &recording_proc));
    hwnd w = create_window(0, "W", u"", 0, 0, 0, 0, 0);
    set_timer(w, 1, 10);
    clock.advance_ms(10);
    // Posted after the timer is already due, and still delivered first: the order is by kind, not
    // by age.
    post_message(w, WM_USER, 0, 0);
    const auto got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, WM_USER);
    EXPECT_EQ(got[1].message, WM_TIMER);
}

TEST_F(WinWindow, RegisteredMessagesAreStablePerName)
{
    const std::uint32_t a = register_window_message(u"ProductNotify");
    const std::uint32_t b = register_window_message(u"OtherNotify");
    EXPECT_GE(a, first_registered_message);
    EXPECT_NE(a, b);
    EXPECT_EQ(register_window_message(u"ProductNotify"), a);
    EXPECT_EQ(registered_message_name(a), u"ProductNotify");
    // An empty name is refused, and 0 is the failure value, below the range of registered numbers.
    EXPECT_EQ(register_window_message(u""), 0u);
}

TEST_F(WinWindow, CaptureAndFocusFollowTheirWindow)
{
    ASSERT_TRUE(register_class("W", 0, &recording_proc));
    hwnd w = create_window(0, "W", u"", framed, 0, 0, 100, 100);
    EXPECT_EQ(set_capture(w), nullptr);
    EXPECT_EQ(get_capture(), w);
    destroy_window(w);
    EXPECT_EQ(get_capture(), nullptr);
    // Releasing succeeds even when no window holds the capture.
    EXPECT_TRUE(release_capture());
}

TEST_F(WinWindow, EnableWindowSendsEnableOnChange)
{
    ASSERT_TRUE(register_class("W", 0, &recording_proc));
    hwnd w = create_window(0, "W", u"", 0, 0, 0, 0, 0);
    log().clear();
    // The result tells whether the window was disabled before the call: false the first time, true
    // the second, when nothing changes and no message is sent.
    EXPECT_FALSE(enable_window(w, false));
    EXPECT_TRUE(enable_window(w, false));
    ASSERT_EQ(log().size(), 1u);
    EXPECT_EQ(log()[0].message, WM_ENABLE);
    EXPECT_EQ(log()[0].wparam, 0u);
}

TEST_F(WinWindow, CursorsWorkHeadless)
{
    // One bit per pixel: 32 * 32 / 8 = 128 bytes for each mask. An AND mask of ones with an XOR
    // mask of zeros leaves the screen as it is, so this cursor is fully transparent.
    std::uint8_t and_mask[128], xor_mask[128];
    std::fill(std::begin(and_mask), std::end(and_mask), 0xFF);
    std::fill(std::begin(xor_mask), std::end(xor_mask), 0x00);
    cursor* hand = create_cursor(11, 4, 32, 32, and_mask, xor_mask);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(set_cursor(hand), nullptr);
    EXPECT_EQ(get_cursor(), hand);
    cursor* arrow = load_cursor(IDC_ARROW);
    EXPECT_EQ(load_cursor(IDC_ARROW), arrow);
    // Destroying the current cursor also unsets it, so get_cursor() does not hand out a dead
    // pointer.
    destroy_cursor(hand);
    EXPECT_EQ(get_cursor(), nullptr);
    // The masks and height are those accepted above, so the width of 31 is what gets refused.
    EXPECT_EQ(create_cursor(0, 0, 31, 32, and_mask, xor_mask), nullptr);
}

} // namespace win_window_test
