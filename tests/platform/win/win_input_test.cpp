// Translation of SDL input events into window messages.

#include <SDL.h>

#include <cstring>

#include "platform/win/win_keys.h"
#include "platform/win/win_text.h"
#include "platform/win/win_time.h"
#include "support/platform/win/win_test_support.h"

namespace win_input_test {

using namespace platform;
using wintest::recording_proc;

namespace {

// Fixture that opens one visible window, pushes synthetic SDL events at it and reads back the
// window messages they turn into. A test pushes its events first and then calls input_messages,
// which drains the queue and returns what came out, in order.
class WinInput : public wintest::WindowLayer {
protected:
    void SetUp() override
    {
        WindowLayer::SetUp();
        // The two classes differ in CS_DBLCLKS alone, and the double-click test depends on that
        // difference.
        ASSERT_TRUE(register_class("MainWindow", CS_DBLCLKS, &recording_proc));
        ASSERT_TRUE(register_class("Plain", 0, &recording_proc));
        // The origin is not (0, 0), so client and screen positions differ: client (10, 20) is
        // screen (110, 220).
        w_ = create_window(0, "MainWindow", u"", WS_POPUP, 100, 200, 640, 480);
        ASSERT_NE(w_, nullptr);
        show_window(w_, SW_SHOW);
        // SDL events name their window by number, so the ID of the SDL window behind the handle is
        // kept for the helpers.
        id_ = SDL_GetWindowID(static_cast<SDL_Window*>(sdl_window_of(w_)));
        // Messages left over from creating and showing the window are thrown away here, since the
        // tests check exact message counts.
        drain();
    }

    // SDL_PushEvent returns 1 when the event is queued, 0 when a filter drops it and a negative
    // number on error. The assertion leaves only this helper, so the calling test still runs on.
    void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); }

    // The position is relative to the client area and may lie outside it.
    void move(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id_;
        e.motion.x = x;
        e.motion.y = y;
        push(e);
    }

    // A window_id of 0 stands for the fixture's own window, as SDL gives no window that number.
    // clicks is SDL's running count, so the second press of a double click passes 2.
    void button(bool down, Uint8 which, int clicks, int x, int y, Uint32 window_id = 0)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = window_id ? window_id : id_;
        e.button.button = which;
        e.button.clicks = static_cast<Uint8>(clicks);
        e.button.x = x;
        e.button.y = y;
        push(e);
    }

    // A key event carrying the modifiers held after it, as SDL reports them.
    void key(bool down, SDL_Keycode sym, bool repeat = false)
    {
        // Left and right keys have separate bits, so releasing one Ctrl key leaves the other one
        // held.
        const struct {
            SDL_Keycode sym;
            Uint16 mod;
        } modifiers[] = {{SDLK_LCTRL, KMOD_LCTRL}, {SDLK_RCTRL, KMOD_RCTRL},   {SDLK_LALT, KMOD_LALT},
                         {SDLK_RALT, KMOD_RALT},   {SDLK_LSHIFT, KMOD_LSHIFT}, {SDLK_RSHIFT, KMOD_RSHIFT}};
        // The mask changes before the event is filled in: the press of left Alt already carries
        // KMOD_LALT and its release no longer does. Other keys leave the mask as it was, so it
        // carries over from call to call.
        for (const auto& m : modifiers)
            if (m.sym == sym)
                mod_ = static_cast<Uint16>(down ? mod_ | m.mod : mod_ & ~m.mod);
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = id_;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod_;
        e.key.repeat = repeat ? 1 : 0;
        push(e);
    }

    // Timer and paint messages are left out because they don't stem from a pushed event and would
    // upset the counts. Some tests call this just for the effects of draining and ignore the
    // result.
    std::vector<msg> input_messages()
    {
        std::vector<msg> out;
        for (const msg& m : drain())
            if (m.message != WM_TIMER && m.message != WM_PAINT)
                out.push_back(m);
        return out;
    }

    hwnd w_ = nullptr;
    Uint32 id_ = 0;
    Uint16 mod_ = KMOD_NONE;
};

} // namespace

TEST(WinKeys, SdlKeysMapToVirtualKeys)
{
    // Letters and digits map to their ASCII codes, the left and right modifiers listed fold into
    // one side-neutral code, and an unknown key gives 0.
    const std::pair<SDL_Keycode, int> table[] = {
        {SDLK_a, 'A'},
        {SDLK_z, 'Z'},
        {SDLK_0, '0'},
        {SDLK_F1, VK_F1},
        {SDLK_F4, VK_F4},
        {SDLK_F24, VK_F24},
        {SDLK_RETURN, VK_RETURN},
        {SDLK_LSHIFT, VK_SHIFT},
        {SDLK_RCTRL, VK_CONTROL},
        {SDLK_LALT, VK_MENU},
        {SDLK_ESCAPE, VK_ESCAPE},
        {SDLK_KP_5, VK_NUMPAD0 + 5},
        {SDLK_BACKQUOTE, VK_OEM_3},
        {SDLK_SEMICOLON, VK_OEM_1},
        {SDLK_LEFT, VK_LEFT},
        {SDLK_UNKNOWN, 0},
    };
    for (const auto& [sym, vk] : table)
        EXPECT_EQ(vk_from_sdl_key(sym), vk) << SDL_GetKeyName(sym);
}

TEST_F(WinInput, MouseMessagesCarryClientPositionAndButtons)
{
    move(10, 20);
    button(true, SDL_BUTTON_LEFT, 1, 10, 20);
    button(false, SDL_BUTTON_LEFT, 1, 10, 20);
    const auto got = input_messages();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(got[0].lparam, make_lparam(10, 20));
    EXPECT_EQ(got[1].message, WM_LBUTTONDOWN);
    // The button state is that after the event: a press includes its own button and a release no
    // longer does.
    EXPECT_EQ(got[1].wparam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(got[2].message, WM_LBUTTONUP);
    EXPECT_EQ(got[2].wparam & MK_LBUTTON, 0u);
    point p;
    get_cursor_pos(p);
    // The cursor position is in screen coordinates: 100 + 10 and 200 + 20.
    EXPECT_EQ(p, (point{110, 220}));
}

TEST_F(WinInput, SecondClickIsDoubleClickOnlyForDoubleClickClasses)
{
    button(true, SDL_BUTTON_RIGHT, 1, 5, 5);
    button(false, SDL_BUTTON_RIGHT, 1, 5, 5);
    button(true, SDL_BUTTON_RIGHT, 2, 5, 5);
    auto got = input_messages();
    ASSERT_EQ(got.size(), 3u);
    // The double-click message takes the place of the second button-down, so three events still
    // give three messages.
    EXPECT_EQ(got[2].message, WM_RBUTTONDBLCLK);

    hwnd plain = create_window(0, "Plain", u"", WS_POPUP, 0, 0, 50, 50);
    const Uint32 plain_id = SDL_GetWindowID(static_cast<SDL_Window*>(sdl_window_of(plain)));
    // Without CS_DBLCLKS a click count of 2 still gives an ordinary button-down. The ID must be
    // passed, or the event would go to the fixture's window.
    button(true, SDL_BUTTON_MIDDLE, 2, 1, 1, plain_id);
    got = input_messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_MBUTTONDOWN);
}

TEST_F(WinInput, CapturedMouseReportsPositionsOutsideTheWindow)
{
    set_capture(w_);
    // Left of the window and below its 480 rows, so both coordinates are out of range.
    move(-30, 700);
    const auto got = input_messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].window, w_);
    // Each half of lparam has to be read as a signed 16-bit number: -30 is stored as 0xFFE2 and
    // would otherwise read as 65506.
    EXPECT_EQ(get_x_lparam(got[0].lparam), -30);
    EXPECT_EQ(get_y_lparam(got[0].lparam), 700);
}

TEST_F(WinInput, WheelIsReportedInUnitsOf120)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = id_;
    e.wheel.y = -2;
    e.wheel.preciseY = -2.0f;
    push(e);
    const auto got = input_messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_MOUSEWHEEL);
    // Two notches of 120 each, with the sign kept: -2 * 120 = -240.
    EXPECT_EQ(get_wheel_delta_wparam(got[0].wparam), -240);
}

TEST_F(WinInput, AltTurnsKeysIntoSystemKeys)
{
    key(true, SDLK_LALT);
    key(true, SDLK_RETURN);
    key(false, SDLK_RETURN);
    key(false, SDLK_LALT);
    key(true, SDLK_a);
    const auto got = input_messages();
    // Five key events give six messages, the extra one being the character for Return. The last
    // key, a plain letter, adds none, because printable text comes through SDL_TEXTINPUT.
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(got[0].wparam, static_cast<wparam_t>(VK_MENU));
    EXPECT_EQ(got[1].message, WM_SYSKEYDOWN);
    EXPECT_EQ(got[1].wparam, static_cast<wparam_t>(VK_RETURN));
    // Bit 29 is the context code, set while Alt is held.
    EXPECT_NE(static_cast<std::uint32_t>(got[1].lparam) & (1u << 29), 0u);
    EXPECT_EQ(got[2].message, WM_SYSCHAR); // made by translate_message
    EXPECT_EQ(got[2].wparam, 13u);
    EXPECT_EQ(got[3].message, WM_SYSKEYUP);
    // Alt's own release is still a system key, although the event's modifier mask no longer
    // contains Alt.
    EXPECT_EQ(got[4].message, WM_SYSKEYUP);
    EXPECT_EQ(got[5].message, WM_KEYDOWN);
    EXPECT_EQ(got[5].wparam, static_cast<wparam_t>('A'));
}

TEST_F(WinInput, CtrlAltKeysStayPlainKeys)
{
    key(true, SDLK_LCTRL);
    key(true, SDLK_LALT);
    key(true, SDLK_d);
    const auto got = input_messages();
    ASSERT_EQ(got.size(), 3u);
    // With Ctrl already held, neither the press of Alt nor the letter after it becomes a system
    // key.
    EXPECT_EQ(got[0].message, WM_KEYDOWN);
    EXPECT_EQ(got[1].message, WM_KEYDOWN);
    EXPECT_EQ(got[2].message, WM_KEYDOWN);
    // The 0x8000 bit means the key is down now. Alt is asked for by its left-hand code, so the
    // side must be tracked as well.
    EXPECT_NE(get_async_key_state(VK_CONTROL) & 0x8000, 0);
    EXPECT_NE(get_async_key_state(VK_LMENU) & 0x8000, 0);
    EXPECT_EQ(get_async_key_state(VK_SHIFT), 0);
}

TEST_F(WinInput, AltF4ClosesThroughTheDefaultProcedure)
{
    key(true, SDLK_LALT);
    key(true, SDLK_F4);
    // Draining lets the key reach the window's procedure; what counts is the effect on the window,
    // not the list returned.
    input_messages();
    EXPECT_FALSE(is_window(w_));
}

TEST_F(WinInput, KeyRepeatAndReleaseBits)
{
    // No first press comes before this one, so the repeat flag is the only sign in the events that
    // the key was already down.
    key(true, SDLK_x, true);
    key(false, SDLK_x);
    const auto got = input_messages();
    ASSERT_EQ(got.size(), 2u);
    const auto down = static_cast<std::uint32_t>(got[0].lparam);
    const auto up = static_cast<std::uint32_t>(got[1].lparam);
    // The low 16 bits hold the repeat count, bit 30 says the key was down before, and bit 31 marks
    // a release.
    EXPECT_EQ(down & 0xFFFF, 1u);
    EXPECT_NE(down & (1u << 30), 0u);
    EXPECT_EQ(down & (1u << 31), 0u);
    EXPECT_NE(up & (1u << 31), 0u);
}

TEST_F(WinInput, TextBecomesUtf16Characters)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = id_;
    const char text[] = "a\xD0\xAF\xF0\x9F\x98\x80"; // a, Cyrillic Ya, an emoji
    // sizeof counts the closing null: 1 + 2 + 4 + 1 = 8 bytes, well within SDL's text buffer.
    std::memcpy(e.text.text, text, sizeof text);
    push(e);
    const auto got = input_messages();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].wparam, u'a');
    EXPECT_EQ(got[1].wparam, 0x042Fu);
    // U+1F600 lies above 0xFFFF and needs a surrogate pair. 0x1F600 - 0x10000 = 0xF600; its upper
    // ten bits, 0x3D, give 0xD83D and its lower ten, 0x200, give 0xDE00. Hence four messages for
    // three characters.
    EXPECT_EQ(got[2].wparam, 0xD83Du);
    EXPECT_EQ(got[3].wparam, 0xDE00u);
    for (const msg& m : got)
        EXPECT_EQ(m.message, WM_CHAR);
}

TEST_F(WinInput, ControlKeysGetTheirCharacterNext)
{
    key(true, SDLK_BACKSPACE);
    key(true, SDLK_LCTRL);
    key(true, SDLK_c);
    const auto got = input_messages();
    // Backspace, its character, Ctrl, C, its character: each character directly follows the
    // key-down that made it.
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[1].message, WM_CHAR);
    EXPECT_EQ(got[1].wparam, 8u);
    EXPECT_EQ(got[4].message, WM_CHAR);
    EXPECT_EQ(got[4].wparam, 3u);
}

TEST_F(WinInput, CtrlReleasedInTheSameBatchKeepsCopyPasteAndUndo)
{
    // All of these arrive before the first is translated.
    for (SDL_Keycode letter : {SDLK_c, SDLK_v, SDLK_z}) {
        key(true, SDLK_LCTRL);
        key(true, letter);
        key(false, letter);
        key(false, SDLK_LCTRL);
    }
    std::vector<wparam_t> chars;
    for (const msg& m : input_messages())
        if (m.message == WM_CHAR)
            chars.push_back(m.wparam);
    // Ctrl with a letter gives the letter's place in the alphabet. Ctrl is already up at the end
    // of the batch, so a translation that looked at the final key state would lose these
    // characters.
    EXPECT_EQ(chars, (std::vector<wparam_t>{3, 22, 26}));
}

TEST_F(WinInput, WindowCloseBecomesSystemCloseCommand)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id_;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    push(e);
    platform::msg m;
    // A single peek takes the command without dispatching it, so the window isn't closed by the
    // test.
    ASSERT_TRUE(peek_message(m));
    EXPECT_EQ(m.message, WM_SYSCOMMAND);
    EXPECT_EQ(m.wparam, SC_CLOSE);
}

TEST_F(WinInput, FocusEventsActivateAndDeactivate)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id_;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(e);
    input_messages();
    EXPECT_EQ(get_active_window(), nullptr);
    e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(e);
    // Pushing only queues the event. Clearing the log now makes its first entry the first message
    // caused by the focus coming back.
    wintest::log().clear();
    input_messages();
    EXPECT_EQ(get_active_window(), w_);
    ASSERT_FALSE(wintest::log().empty());
    EXPECT_EQ(wintest::log()[0].message, WM_ACTIVATEAPP);
    EXPECT_EQ(wintest::log()[0].wparam, 1u);
}

TEST_F(WinInput, HoverComesOnceAfterTheConfiguredRest)
{
    // Time moves only when the test moves it, so both sides of the 300 ms limit can be checked
    // exactly.
    manual_clock clock(1000);
    set_mouse_hover_time(300);
    move(50, 50);
    input_messages();
    ASSERT_TRUE(track_mouse_event(w_, TME_HOVER | TME_LEAVE));
    clock.advance_ms(200);
    EXPECT_TRUE(input_messages().empty());
    move(60, 50); // left the hover rectangle: the rest starts again
    input_messages();
    clock.advance_ms(299);
    // 499 ms have passed since tracking was requested but only 299 since the move, so nothing is
    // due yet.
    EXPECT_TRUE(input_messages().empty());
    clock.advance_ms(1);
    auto got = input_messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_MOUSEHOVER);
    EXPECT_EQ(got[0].lparam, make_lparam(60, 50));
    clock.advance_ms(1000);
    // One request yields one hover, however long the mouse goes on resting.
    EXPECT_TRUE(input_messages().empty());

    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = id_;
    e.window.event = SDL_WINDOWEVENT_LEAVE;
    // The leave half of the request still stands after the hover has been delivered.
    push(e);
    got = input_messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_MOUSELEAVE);
    // The hover time outlives the fixture's window, so it is set back to 400, the usual Windows
    // default.
    set_mouse_hover_time(400);
}

TEST(WinText, Utf8AndUtf16RoundTripAndRejectBadInput)
{
    EXPECT_EQ(utf16_from_utf8("\xD0\xAF\xF0\x9F\x98\x80"), (std::u16string{0x042F, 0xD83D, 0xDE00}));
    EXPECT_EQ(utf8_from_utf16(u"\u042F\U0001F600"), "\xD0\xAF\xF0\x9F\x98\x80");
    // A three-byte sequence cut after two bytes gives one replacement character, not one for each
    // byte.
    EXPECT_EQ(utf16_from_utf8("\xE2\x82"), std::u16string(1, char16_t{0xFFFD}));
    // An overlong form of '/' must not decode to a slash; both bytes together become one
    // replacement character.
    EXPECT_EQ(utf16_from_utf8("\xC0\xAF"), std::u16string(1, char16_t{0xFFFD}));
    // A surrogate without its partner has no UTF-8 form, so U+FFFD is written instead, as EF BF
    // BD.
    EXPECT_EQ(utf8_from_utf16(std::u16string(1, char16_t{0xD800})), "\xEF\xBF\xBD");
}

} // namespace win_input_test
