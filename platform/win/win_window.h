#pragma once
// Windows, window classes and the message queue. Window messages carry the
// platform's numbers and parameter packing (win_constants.h): the display's
// events are translated into them, queued, and handed to the window
// procedure of the window they belong to. The display is a window_backend
// (win_backend.h): SDL2 by default, which runs headless on SDL's "dummy"
// video driver and in a real window under X, or one a test selects.
//
// All of it belongs to the main thread, except get_cursor_pos,
// screen_to_client, client_to_screen and is_window, which other threads may
// call.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/geometry.h"
#include "platform/win/win_constants.h"
#include "platform/win/win_types.h"

namespace platform {

// The address of post_message that reaches every top-level window.
hwnd hwnd_broadcast();

using wndproc = lresult_t (*)(hwnd, std::uint32_t, wparam_t, lparam_t);

struct msg {
    hwnd window = nullptr;
    std::uint32_t message = 0;
    wparam_t wparam = 0;
    lparam_t lparam = 0;
    std::uint32_t time = 0;
    point pt;
    // Key messages made from the display's events: the modifiers held at
    // that event, which translate_message reads. None for messages posted
    // by code, whose translation reads the key state of the moment.
    std::optional<key_modifiers> modifiers;
};

// Starts the display if needed; false when it cannot start. SDL's opens the
// driver SDL_VIDEODRIVER names, or the first that finds a display: with no
// display and no driver named there is none (a run without a screen names
// the "dummy" driver).
bool ensure_video();
// Why the display could not start; empty when it did or was not tried.
std::string video_failure();
// True when no real display is in use (the "dummy" driver, or a display
// other than SDL's).
bool video_is_headless();

// Window classes. A class name can be registered once; false otherwise.
bool register_class(const std::string& name, std::uint32_t class_style, wndproc proc);
bool unregister_class(const std::string& name);

// Creates a top-level window of a registered class. x, y, width and height
// are the outer rectangle (frame included) in screen coordinates. A window
// with a zero width or height has no visible counterpart (a message-only
// window). Sends WM_CREATE, then WM_SIZE and WM_MOVE. Null on failure.
hwnd create_window(std::uint32_t ex_style, const std::string& class_name, std::u16string_view title, std::uint32_t style,
                   int x, int y, int width, int height);
// Sends WM_DESTROY and WM_NCDESTROY, then destroys the window. Messages still
// queued for it are dropped.
bool destroy_window(hwnd w);
bool is_window(hwnd w);

void set_window_user_data(hwnd w, void* data);
void* get_window_user_data(hwnd w);

// Show commands SW_*; returns whether the window was visible before.
bool show_window(hwnd w, int show_cmd);
bool is_window_visible(hwnd w);
bool is_iconic(hwnd w);
// Makes the window the active one (sending WM_ACTIVATEAPP as activation
// enters or leaves the program's windows).
bool set_foreground_window(hwnd w);
hwnd set_focus(hwnd w);
hwnd get_focus();
hwnd get_active_window();
// Sends WM_ENABLE; returns whether the window was disabled before.
bool enable_window(hwnd w, bool enable);

// Geometry. The client rectangle is (0, 0, width, height); the window
// rectangle is the outer one in screen coordinates.
bool get_client_rect(hwnd w, rect& out);
bool get_window_rect(hwnd w, rect& out);
// Moves and sizes the outer rectangle.
bool set_window_pos(hwnd w, int x, int y, int width, int height);
// The outer rectangle of a window of this style around a client rectangle.
rect adjust_window_rect(const rect& client, std::uint32_t style, std::uint32_t ex_style);
struct window_placement {
    int show_cmd = SW_HIDE;
    rect normal_position; // outer rectangle when neither minimized nor maximized
};
bool get_window_placement(hwnd w, window_placement& out);
bool client_to_screen(hwnd w, point& p);
bool screen_to_client(hwnd w, point& p);
// The visible top-level window at a screen point, or null.
hwnd window_from_point(point p);

// System metrics SM_* (screen size from the desktop display mode) and the
// work area (the desktop without panels).
int get_system_metrics(int index);
rect get_work_area();
// The desktop's mode and the modes the display offers, the desktop's among
// them. Without a display that can list them (or under a test's override)
// the desktop size of get_system_metrics at 32 bits is the one mode.
void get_display_modes(display_mode_info& desktop, std::vector<display_mode_info>& modes);
// Tests: a fixed desktop size and work area; a zero-size desktop removes the
// override.
void set_display_override(int desktop_width, int desktop_height, const rect& work_area);

// The mouse. The cursor position is in screen coordinates.
bool get_cursor_pos(point& out);
bool set_cursor_pos(point p);
hwnd set_capture(hwnd w);
bool release_capture();
hwnd get_capture();
// Requests WM_MOUSEHOVER (after the mouse rested the hover time within a
// small rectangle) and/or WM_MOUSELEAVE for a window, once each, as the
// platform's mouse tracking does. HOVER_DEFAULT uses the configured time.
bool track_mouse_event(hwnd w, std::uint32_t flags, std::uint32_t hover_ms = HOVER_DEFAULT);
void set_mouse_hover_time(std::uint32_t ms);
std::uint32_t get_mouse_hover_time();
// Keys: bit 15 set while the virtual key is held (as the layer has seen it).
std::int16_t get_async_key_state(int vk);
// Shows or hides the mouse pointer; returns the display counter.
int show_cursor(bool show);

// Messages.
// Takes the next message of the calling thread's queue (any window when
// filter is null); false when none is waiting. Pending display events are
// translated first; timers, hover and paint come when nothing else waits.
bool peek_message(msg& out, hwnd filter = nullptr, bool remove = true);
// Blocks until a message may wait (an event of the display, a posted
// message, a due timer or hover) or ms pass, whichever comes first. Under a
// replacement sleep (tests) it sleeps ms through it.
void wait_message(std::uint32_t ms);
// Makes WM_CHAR / WM_SYSCHAR of key-downs that carry no text event of their
// own (Enter, Tab, Backspace, Escape, Ctrl+letter, Alt+letter); the
// character is the next message taken. True when one was made.
bool translate_message(const msg& m);
lresult_t dispatch_message(const msg& m);
bool post_message(hwnd w, std::uint32_t message, wparam_t wparam, lparam_t lparam);
// Posts to every top-level window of this process only.
void post_message_to_own_windows(std::uint32_t message, wparam_t wparam, lparam_t lparam);
lresult_t send_message(hwnd w, std::uint32_t message, wparam_t wparam, lparam_t lparam);
lresult_t def_window_proc(hwnd w, std::uint32_t message, wparam_t wparam, lparam_t lparam);
// A message number for a name, the same number for the same name, in
// first_registered_message..last_registered_message; 0 for an empty name.
std::uint32_t register_window_message(std::u16string_view name);
// The name of a registered message number, empty when none.
std::u16string registered_message_name(std::uint32_t message);
// Messages waiting in the queue (not counting timers and hover).
std::size_t queued_message_count();

// SIGTERM, SIGHUP and SIGINT, once their handlers are installed
// (platform/posix/close_signals.h), are taken by peek_message and become
// the WM_SYSCOMMAND SC_CLOSE of the first visible window on the display, as
// its close button makes; the observer (none by default) is told the
// signal's number once: then, on the pumping thread, or before, when the
// signal closed a message box or kept one from showing (on the box's
// thread), since the program may end on the box's answer. Returns the one
// before.
using close_signal_observer = void (*)(int signal);
close_signal_observer set_close_signal_observer(close_signal_observer observer);
// Tells the observer of a close signal that came, unless it was told.
void tell_close_signal();

// Timers: WM_TIMER with wparam id every interval ms, at most one waiting.
bool set_timer(hwnd w, std::uintptr_t id, std::uint32_t interval_ms);
bool kill_timer(hwnd w, std::uintptr_t id);

// True once after the window's picture was lost (the window was shown or
// uncovered) since the last call: a presenter that skips unchanged frames
// shows the frame again then.
bool take_picture_lost(hwnd w);

// The SDL window behind a window (as void*, so no SDL header is needed), or
// null for a message-only window and under a display other than SDL's.
void* sdl_window_of(hwnd w);

// Cursors: system cursors by their IDC_* number, or 32x32 monochrome ones
// from AND and XOR masks (128 bytes each, rows of 4 bytes, top row first).
constexpr int IDC_ARROW = 32512;
constexpr int IDC_IBEAM = 32513;
constexpr int IDC_WAIT = 32514;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_SIZENWSE = 32642;
constexpr int IDC_SIZENESW = 32643;
constexpr int IDC_SIZEWE = 32644;
constexpr int IDC_SIZENS = 32645;
constexpr int IDC_SIZEALL = 32646;
constexpr int IDC_NO = 32648;
constexpr int IDC_HAND = 32649;
cursor* load_cursor(int idc);
cursor* create_cursor(int hot_x, int hot_y, int width, int height, const std::uint8_t* and_mask,
                      const std::uint8_t* xor_mask);
void destroy_cursor(cursor* c);
// Shows c (null hides the pointer); returns the previous one.
cursor* set_cursor(cursor* c);
cursor* get_cursor();

// Tests: destroys every window, class and timer and forgets the queue.
void reset_window_system();

} // namespace platform
