// The window layer over the headless display: input, moves, sizes, focus
// and closing posted as display events, without SDL.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/win_backend_headless.h"
#include "platform/win/win_clipboard.h"
#include "platform/win/win_title.h"
#include "platform/win/win_window.h"
#include "support/platform/win/win_test_support.h"

namespace win_headless_test {

using namespace platform;
using wintest::log;
using wintest::recording_proc;

namespace {

// Puts a fresh headless display under the layer with one visible popup, its client area at 100,200
// on the screen. Setup drains the creation messages and clears the log, so a test can read
// log()[0] as the first effect of its own events.
class HeadlessDisplay : public wintest::WindowLayer {
protected:
    void SetUp() override
    {
        WindowLayer::SetUp();
        auto backend = std::make_unique<headless_window_backend>();
        // The raw pointer is taken before ownership moves to the layer. It does not own the
        // display and must not be used once TearDown has selected another.
        display_ = backend.get();
        // This has to come before create_window: a display cannot be exchanged while a window
        // exists.
        ASSERT_TRUE(select_window_backend(std::move(backend)));
        ASSERT_TRUE(register_class("Main", CS_DBLCLKS, &recording_proc));
        w_ = create_window(0, "Main", u"Main", WS_POPUP | WS_VISIBLE, 100, 200, 640, 480);
        ASSERT_NE(w_, nullptr);
        drain();
        log().clear();
    }

    void TearDown() override
    {
        // The base teardown runs first because the display can be given back only when no window
        // is left; the expectation below would fail otherwise.
        WindowLayer::TearDown();
        EXPECT_TRUE(select_window_backend(nullptr));
    }

    // Posts the events and takes the messages they make.
    std::vector<msg> feed(const std::vector<display_event>& events)
    {
        // The whole batch is posted before the single drain, so messages are made and translated
        // with later events already waiting.
        for (const display_event& e : events)
            display_->post(e);
        return drain();
    }

    headless_window_backend* display_ = nullptr;
    hwnd w_ = nullptr;
};

// One message as the table expects it. The window is left out because the test compares it with w_
// for every message.
struct expected_message {
    std::uint32_t message;
    wparam_t wparam;
    std::uint32_t lparam;
};

// One row of the table: a batch of events and the exact messages it must give, in order. An empty
// list of messages means that nothing may arrive. The name becomes part of the test's name, so it
// must be unique and made of letters and digits.
struct input_case {
    const char* name;
    // Events without a window are given the test's window.
    std::vector<display_event> events;
    std::vector<expected_message> messages;
};

// Packs a position as mouse messages carry it, x in the low word and y in the high word: lp(10,
// 20) is 0x0014000A. The result is cut to 32 bits to match expected_message.
std::uint32_t lp(int x, int y) { return static_cast<std::uint32_t>(make_lparam(x, y)); }

// Adds the left or right key code to an event that carries the general one, as VK_LMENU beside
// VK_MENU.
display_event with_side(display_event e, int side_vk)
{
    e.side_vk = side_vk;
    return e;
}

// Gives the event its own Ctrl and Alt state, which counts over the key events before it: 'C'
// marked with Ctrl makes character 3 with no Ctrl key pressed, and 'X' marked without it makes
// none although Ctrl is down.
display_event with_modifiers(display_event e, bool ctrl, bool alt)
{
    e.modifiers = key_modifiers{ctrl, alt};
    return e;
}

// Marks the key as extended and sets its scan code. In lparam the scan code fills bits 16 to 23
// and the extended mark is bit 24, so 0x4C gives 0x014C0001 with a repeat count of 1.
display_event extended(display_event e, std::uint8_t scan_code)
{
    e.extended = true;
    e.scan_code = scan_code;
    return e;
}

using ev = display_event;

// Key rows spell out lparam: the low word is the repeat count, bit 29 is Alt, bit 30 says the key
// was down before and bit 31 that it is released, so a release is 0xC0000001. Plain letter keys
// give no WM_CHAR, as text comes in its own event; Ctrl with a letter does, 'C' giving 3 and 'V'
// 22. Two wheel notches down are 2 * -120 = -240, at client 10,20 plus the window's 100,200, which
// is 110,220 on the screen.
const input_case input_cases[] = {
    {"Move", {ev::mouse_move(nullptr, 10, 20)}, {{WM_MOUSEMOVE, 0, lp(10, 20)}}},
    {"LeftClick",
     {ev::mouse_button(nullptr, VK_LBUTTON, true, 5, 6), ev::mouse_button(nullptr, VK_LBUTTON, false, 5, 6)},
     {{WM_LBUTTONDOWN, MK_LBUTTON, lp(5, 6)}, {WM_LBUTTONUP, 0, lp(5, 6)}}},
    {"SecondClickIsDoubleClick",
     {ev::mouse_button(nullptr, VK_RBUTTON, true, 1, 1), ev::mouse_button(nullptr, VK_RBUTTON, false, 1, 1),
      ev::mouse_button(nullptr, VK_RBUTTON, true, 1, 1, 2)},
     {{WM_RBUTTONDOWN, MK_RBUTTON, lp(1, 1)}, {WM_RBUTTONUP, 0, lp(1, 1)}, {WM_RBUTTONDBLCLK, MK_RBUTTON, lp(1, 1)}}},
    {"OtherButtonsOnlyMoveThePointer", {ev::mouse_button(nullptr, 0, true, 30, 40)}, {}},
    {"WheelCarriesScreenPosition",
     {ev::mouse_move(nullptr, 10, 20), ev::mouse_wheel(nullptr, -2.0f)},
     {{WM_MOUSEMOVE, 0, lp(10, 20)}, {WM_MOUSEWHEEL, make_wparam(0, -240), lp(110, 220)}}},
    {"LessThanANotchIsNothing", {ev::mouse_wheel(nullptr, 0.001f)}, {}},
    {"KeyDownAndUp",
     {ev::key(nullptr, 'A', true), ev::key(nullptr, 'A', false)},
     {{WM_KEYDOWN, 'A', 0x00000001u}, {WM_KEYUP, 'A', 0xC0000001u}}},
    {"RepeatedKey", {ev::key(nullptr, 'X', true, true)}, {{WM_KEYDOWN, 'X', 0x40000001u}}},
    {"ExtendedKeyCarriesScanCode",
     {extended(ev::key(nullptr, VK_DELETE, true), 0x4C)},
     {{WM_KEYDOWN, VK_DELETE, 0x014C0001u}}},
    {"AltMakesSystemKeysAndCharacters",
     {with_side(ev::key(nullptr, VK_MENU, true), VK_LMENU), ev::key(nullptr, VK_RETURN, true)},
     {{WM_SYSKEYDOWN, VK_MENU, 0x20000001u}, {WM_SYSKEYDOWN, VK_RETURN, 0x20000001u}, {WM_SYSCHAR, 13, 0x20000001u}}},
    {"F10IsASystemKey", {ev::key(nullptr, VK_F10, true)}, {{WM_SYSKEYDOWN, VK_F10, 0x00000001u}}},
    {"CtrlLetterGivesControlCharacter",
     {ev::key(nullptr, VK_CONTROL, true), ev::key(nullptr, 'C', true)},
     {{WM_KEYDOWN, VK_CONTROL, 1}, {WM_KEYDOWN, 'C', 1}, {WM_CHAR, 3, 1}}},
    // The batch is queued whole before the first message is translated.
    {"CtrlReleasedLaterInTheBatchStillMakesTheControlCharacter",
     {ev::key(nullptr, VK_CONTROL, true), ev::key(nullptr, 'V', true), ev::key(nullptr, VK_CONTROL, false),
      ev::key(nullptr, 'Z', true)},
     {{WM_KEYDOWN, VK_CONTROL, 1},
      {WM_KEYDOWN, 'V', 1},
      {WM_CHAR, 22, 1},
      {WM_KEYUP, VK_CONTROL, 0xC0000001u},
      {WM_KEYDOWN, 'Z', 1}}},
    {"TheModifiersTheDisplayReportsWithAKeyAreTheOnesRead",
     {with_modifiers(ev::key(nullptr, 'C', true), true, false), ev::key(nullptr, VK_CONTROL, true),
      with_modifiers(ev::key(nullptr, 'X', true), false, false), with_modifiers(ev::key(nullptr, 'Z', true), true, true)},
     {{WM_KEYDOWN, 'C', 1}, {WM_CHAR, 3, 1}, {WM_KEYDOWN, VK_CONTROL, 1}, {WM_KEYDOWN, 'X', 1}, {WM_KEYDOWN, 'Z', 1}}},
    {"KeyCodesOutsideTheTableAreIgnored", {ev::key(nullptr, 0, true), ev::key(nullptr, 256, true)}, {}},
    {"TextBecomesCharacters", {ev::typed(nullptr, u"a\u044F")}, {{WM_CHAR, u'a', 1}, {WM_CHAR, 0x044F, 1}}},
};

class HeadlessInput : public HeadlessDisplay, public ::testing::WithParamInterface<input_case> {};

} // namespace

TEST_P(HeadlessInput, EventsBecomeTheirMessages)
{
    // A copy, because the table is constant and built before the window exists; its events hold
    // null until w_ is filled in.
    std::vector<display_event> events = GetParam().events;
    for (display_event& e : events)
        if (!e.window)
            e.window = w_;
    const std::vector<msg> got = feed(events);
    const std::vector<expected_message>& want = GetParam().messages;
    // Must stop the test on a mismatch, since the loop indexes got by the length of want.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].window, w_);
        EXPECT_EQ(got[i].message, want[i].message);
        EXPECT_EQ(got[i].wparam, want[i].wparam);
        // Compares the low 32 bits, so a value with the top bit set, such as 0xC0000001, matches
        // even if a wider lparam holds it sign-extended.
        EXPECT_EQ(static_cast<std::uint32_t>(got[i].lparam), want[i].lparam);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HeadlessInput, ::testing::ValuesIn(input_cases),
                         [](const ::testing::TestParamInfo<input_case>& info) { return std::string(info.param.name); });

TEST_F(HeadlessDisplay, ResizeMoveAndMinimizeReachTheWindowProcedure)
{
    // The popup has no frame, so its outer rectangle is the client size at the new position: 10 +
    // 800 = 810 and 20 + 600 = 620.
    feed({display_event::resized(w_, 800, 600), display_event::moved(w_, 10, 20)});
    rect r;
    ASSERT_TRUE(get_client_rect(w_, r));
    EXPECT_EQ(r, (rect{0, 0, 800, 600}));
    ASSERT_TRUE(get_window_rect(w_, r));
    EXPECT_EQ(r, (rect{10, 20, 810, 620}));

    feed({display_event::of_window(w_, display_event::kind::minimized)});
    EXPECT_TRUE(is_iconic(w_));
    feed({display_event::of_window(w_, display_event::kind::restored)});
    EXPECT_FALSE(is_iconic(w_));

    // The log has run on since setup, so this gathers the effects of all three feeds in order.
    // Other messages are passed over.
    std::vector<std::pair<std::uint32_t, wparam_t>> sizes_and_moves;
    for (const auto& entry : log())
        if (entry.message == WM_SIZE || entry.message == WM_MOVE)
            sizes_and_moves.emplace_back(entry.message, entry.wparam);
    const std::vector<std::pair<std::uint32_t, wparam_t>> want = {
        {WM_SIZE, SIZE_RESTORED}, {WM_MOVE, 0}, {WM_SIZE, SIZE_MINIMIZED}, {WM_SIZE, SIZE_RESTORED}};
    EXPECT_EQ(sizes_and_moves, want);
    // The resize was the first event posted, so its WM_SIZE must be the very first entry, with the
    // new client size in lparam.
    EXPECT_EQ(log()[0].lparam, make_lparam(800, 600));
}

TEST_F(HeadlessDisplay, CloseGoesThroughTheSystemCommandAndDestroys)
{
    feed({display_event::of_window(w_, display_event::kind::close)});
    EXPECT_FALSE(is_window(w_));
    EXPECT_EQ(display_->window_count(), 0u);
    const auto numbers = received_numbers(w_);
    // Guards the fixed indexes below. WM_DESTROY is searched for instead, so other messages may
    // come between it and WM_CLOSE.
    ASSERT_GE(numbers.size(), 3u);
    EXPECT_EQ(numbers[0], WM_SYSCOMMAND);
    EXPECT_EQ(log()[0].wparam, SC_CLOSE);
    EXPECT_EQ(numbers[1], WM_CLOSE);
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), WM_DESTROY), numbers.end());
}

TEST_F(HeadlessDisplay, FocusMovesActivation)
{
    feed({display_event::of_window(w_, display_event::kind::focus_lost)});
    EXPECT_EQ(get_active_window(), nullptr);
    feed({display_event::of_window(w_, display_event::kind::focus_gained)});
    EXPECT_EQ(get_active_window(), w_);
    // Exactly two entries: losing and gaining focus each send one WM_ACTIVATEAPP, with wparam 0
    // and then 1, and nothing else reaches the procedure.
    ASSERT_EQ(log().size(), 2u);
    EXPECT_EQ(log()[0].message, WM_ACTIVATEAPP);
    EXPECT_EQ(log()[0].wparam, 0u);
    EXPECT_EQ(log()[1].message, WM_ACTIVATEAPP);
    EXPECT_EQ(log()[1].wparam, 1u);
}

TEST_F(HeadlessDisplay, EventsOfADestroyedWindowReachNoWindow)
{
    hwnd other = create_window(0, "Main", u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    ASSERT_NE(other, nullptr);
    // Clears the messages of the creation, so that the empty drain below speaks for the three
    // posted events alone.
    drain();
    display_->post(display_event::mouse_move(other, 1, 1));
    display_->post(display_event::of_window(other, display_event::kind::close));
    display_->post(display_event::key(other, 'K', true));
    // The window goes while its events still wait in the display, which is why they are posted
    // directly and not through feed. They must be used up without a message and without falling to
    // w_.
    ASSERT_TRUE(destroy_window(other));
    EXPECT_TRUE(drain().empty());
    EXPECT_TRUE(is_window(w_));
    EXPECT_EQ(display_->waiting_events(), 0u);
}

TEST_F(HeadlessDisplay, ADisplayIsSelectedOnlyWhileNoWindowExists)
{
    // The window made in setup is enough to refuse the new display.
    EXPECT_FALSE(select_window_backend(std::make_unique<headless_window_backend>()));
    // The display in use stays.
    const auto got = feed({display_event::mouse_move(w_, 3, 4)});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_MOUSEMOVE);
}

TEST_F(HeadlessDisplay, PointerAndDesktopWithoutAScreen)
{
    EXPECT_TRUE(video_is_headless());
    EXPECT_EQ(sdl_window_of(w_), nullptr);
    // The window covers x from 100 up to but not including 740, so 150 hits it and 99 misses by
    // one pixel.
    EXPECT_EQ(window_from_point({150, 250}), w_);
    EXPECT_EQ(window_from_point({99, 250}), nullptr);

    set_capture(w_);
    EXPECT_TRUE(display_->mouse_captured());
    release_capture();
    EXPECT_FALSE(display_->mouse_captured());
    set_cursor_pos({5, 6});
    EXPECT_EQ(display_->warped_to(), (point{5, 6}));

    cursor* arrow = load_cursor(IDC_ARROW);
    ASSERT_NE(arrow, nullptr);
    set_cursor(arrow);
    EXPECT_TRUE(display_->cursor_visible());
    show_cursor(false);
    EXPECT_FALSE(display_->cursor_visible());
    show_cursor(true);

    // No display mode to ask: the layer's defaults.
    set_display_override(0, 0, {});
    EXPECT_EQ(get_system_metrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(get_system_metrics(SM_CYSCREEN), 768);
    EXPECT_EQ(get_work_area(), (rect{0, 0, 1024, 768}));
}

TEST_F(HeadlessDisplay, TheClipboardKeepsTextInTheProcess)
{
    std::string text = "unchanged";
    // A failed read must leave the caller's string as it was.
    EXPECT_FALSE(get_clipboard_text(text)) << "nothing was placed yet";
    EXPECT_EQ(text, "unchanged");

    // The literal is split because a hex escape takes in every hex digit that follows, and the
    // letter e would become part of it.
    const std::string utf8 = "Stra\xC3\x9F"
                             "e \xE2\x82\xAC";
    ASSERT_TRUE(set_clipboard_text(utf8));
    ASSERT_TRUE(get_clipboard_text(text));
    EXPECT_EQ(text, utf8);

    // Empty text is text too.
    ASSERT_TRUE(set_clipboard_text(""));
    // text still holds the earlier string, so this read has to succeed and also overwrite it with
    // nothing.
    ASSERT_TRUE(get_clipboard_text(text));
    EXPECT_EQ(text, "");
}

namespace {
// Selects no display of its own, so the clipboard goes through the layer's usual one over SDL.
class SdlDummyClipboard : public wintest::WindowLayer {};
} // namespace

TEST_F(SdlDummyClipboard, WithoutAScreenSdlKeepsTheTextInTheProcess)
{
    // Stops before text is placed if SDL runs on a real screen, where the clipboard is shared with
    // other programs.
    ASSERT_TRUE(video_is_headless());
    const std::string utf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xF0\x9F\x99\x82";
    ASSERT_TRUE(set_clipboard_text(utf8));
    std::string text;
    ASSERT_TRUE(get_clipboard_text(text));
    EXPECT_EQ(text, utf8);
}

namespace {

TEST_F(HeadlessDisplay, TheIconReachesTheDisplayOfAnExistingWindowOnly)
{
    // Six pixels for a picture of 3 by 2. The sides differ, so a swap of width and height would
    // show.
    const std::uint32_t pixels[6] = {0x80FF0000u, 0, 0, 0, 0, 0xFF00FF00u};
    EXPECT_TRUE(set_window_icon(w_, 3, 2, pixels));
    EXPECT_EQ(display_->icon_width(), 3);
    EXPECT_EQ(display_->icon_height(), 2);
    EXPECT_EQ(display_->icon_first_pixel(), 0x80FF0000u);

    // A zero width and missing pixels are both refused, and neither may disturb the icon already
    // set.
    EXPECT_FALSE(set_window_icon(w_, 0, 2, pixels)) << "an empty picture";
    EXPECT_FALSE(set_window_icon(w_, 3, 2, nullptr));
    EXPECT_EQ(display_->icon_width(), 3) << "the icon stays";
    // From here w_ is a stale handle, which the icon call must refuse although the picture itself
    // is valid.
    destroy_window(w_);
    EXPECT_FALSE(set_window_icon(w_, 1, 1, pixels)) << "no window";
}

} // namespace

} // namespace win_headless_test
