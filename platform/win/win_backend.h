#pragma once
// The display behind the window layer. The window table and message queue
// (win_window.cpp) know no display: they ask a window_backend to give a
// window its visible counterpart, to show, move and size it, to show the
// pointer, and for the display's events, which they turn into window
// messages. The SDL backend is the default (a real display, or SDL's
// "dummy" driver); the headless one is driven by tests.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/geometry.h"
#include "platform/win/win_types.h"

namespace platform {

// An input or window event of the display, in the window layer's terms.
struct display_event {
    enum class kind {
        mouse_move,   // x, y
        mouse_button, // button, down, clicks, x, y
        mouse_wheel,  // wheel
        key,          // vk, side_vk, scan_code, extended, repeat, down
        text,         // text
        shown,
        hidden,
        exposed, // the window needs painting
        moved,   // x, y: the client area's new top-left corner on the screen
        resized, // x, y: the client area's new width and height
        minimized,
        maximized,
        restored,
        mouse_left,
        focus_gained,
        focus_lost,
        close, // the user asked to close the window
        // The window manager's frame of the window changed: frame_extents
        // tells the new one.
        frame_changed,
    };

    kind type = kind::mouse_move;
    // The window the event happened in; null when it is none of ours.
    hwnd window = nullptr;
    // Mouse events: the position in the window's client area.
    int x = 0;
    int y = 0;
    // VK_LBUTTON, VK_RBUTTON or VK_MBUTTON; 0 for any other button (which
    // only moves the pointer).
    int button = 0;
    bool down = false;
    // Clicks in a row of a button press (2 for the second click).
    int clicks = 1;
    // Wheel notches, positive away from the user.
    float wheel = 0.0f;
    // Virtual-key code; left and right modifiers give the common code, and
    // side_vk names the side (VK_LSHIFT ... VK_RMENU), 0 for other keys.
    int vk = 0;
    int side_vk = 0;
    std::uint8_t scan_code = 0;
    bool extended = false;
    bool repeat = false;
    // Key events: Ctrl and Alt as the display reported them with the event;
    // none when it did not say, and the layer's own key state at the event
    // serves.
    std::optional<key_modifiers> modifiers;
    // Typed text (UTF-16).
    std::u16string text;

    static display_event mouse_move(hwnd w, int x, int y);
    static display_event mouse_button(hwnd w, int button, bool down, int x, int y, int clicks = 1);
    static display_event mouse_wheel(hwnd w, float notches);
    static display_event key(hwnd w, int vk, bool down, bool repeat = false);
    static display_event typed(hwnd w, std::u16string_view text);
    static display_event moved(hwnd w, int x, int y);
    static display_event resized(hwnd w, int width, int height);
    // shown, hidden, exposed, minimized, maximized, restored, mouse_left,
    // focus_gained, focus_lost, close, frame_changed.
    static display_event of_window(hwnd w, kind type);
};

// The visible counterpart of a window, as a backend made it.
struct native_window_params {
    std::u16string_view title;
    // The client area on the screen (width and height at least 1).
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
    bool visible = false;
    bool framed = false;
    // The frame the window layer expects around the client area: the
    // frame's top-left corner goes to (x - frame.left, y - frame.top) until
    // the window manager tells the frame it gives.
    window_frame frame;
    // Covers the desktop (a popup window of the desktop's size at 0, 0).
    bool fullscreen = false;
};

enum class native_command { show, hide, restore, minimize, maximize, raise };

// The face of a display. The window layer calls it from the main thread,
// holding its own lock; none of it calls back into the window layer.
class window_backend {
public:
    virtual ~window_backend() = default;

    // Starts the display if needed; false when it cannot start.
    virtual bool start() = 0;
    // Why the last start failed; empty while none did.
    virtual std::string start_failure() const { return {}; }
    // True when no real display is in use.
    virtual bool headless() const = 0;

    // Makes the visible counterpart of w; null on failure (the reason goes
    // to stderr).
    virtual void* create_window(hwnd w, const native_window_params& params) = 0;
    virtual void destroy_window(void* native) = 0;
    virtual void command(void* native, native_command c) = 0;
    // Moves and sizes the client area (screen coordinates, at least 1x1);
    // the frame around it is the one frame_extents tells, or while it tells
    // none the one the window was made with.
    virtual void set_client_area(void* native, int x, int y, int width, int height) = 0;
    // The frame the window manager puts around the framed window given, or
    // (null) around a framed window made now; an empty frame where nothing
    // frames windows. False while the display cannot tell: the window layer
    // then keeps its own guess, and a frame_changed event follows when the
    // window manager tells the window's frame later.
    virtual bool frame_extents(void* /*native*/, window_frame& /*out*/) { return false; }
    // The title of the visible counterpart; nothing on a display without
    // titles.
    virtual void set_title(void*, std::u16string_view) {}
    // The icon of the visible counterpart from width x height 0xAARRGGBB
    // pixels, rows top first; nothing on a display without icons.
    virtual void set_icon(void*, int /*width*/, int /*height*/, const std::uint32_t* /*argb*/) {}
    // The SDL window behind a counterpart, null when there is none.
    virtual void* sdl_window(void* native) const = 0;

    // The next event of the display; false when none waits.
    virtual bool next_event(display_event& out) = 0;
    // Forgets every waiting event.
    virtual void discard_events() = 0;
    // Blocks until an event of the display waits or ms pass; false when the
    // display cannot wait (the caller then sleeps).
    virtual bool wait_event(std::uint32_t /*ms*/) { return false; }

    // The desktop's size and its work area; false when the display cannot
    // tell.
    virtual bool desktop_size(int& width, int& height) = 0;
    virtual bool work_area(rect& out) = 0;
    // The desktop's mode and every mode the display offers; false when the
    // display cannot list them (the window layer then offers the desktop
    // size alone).
    virtual bool display_modes(display_mode_info&, std::vector<display_mode_info>&) { return false; }

    // The mouse pointer: moved to a screen point, held by the program
    // while it is captured.
    virtual void warp_mouse(point p) = 0;
    virtual void capture_mouse(bool capture) = 0;

    // Cursors: a system cursor by its IDC_* number, or a monochrome one
    // from AND and XOR masks; null when the display shows none.
    virtual void* create_system_cursor(int idc) = 0;
    virtual void* create_cursor(int hot_x, int hot_y, int width, int height, const std::uint8_t* and_mask,
                                const std::uint8_t* xor_mask) = 0;
    virtual void destroy_cursor(void* native) = 0;
    // Shows the cursor (null: the display's own) or hides the pointer.
    virtual void show_cursor(void* native, bool show) = 0;

    // Clipboard text, UTF-8. get gives false when the clipboard holds no
    // text or cannot be read.
    virtual bool set_clipboard_text(const std::string& utf8) = 0;
    virtual bool get_clipboard_text(std::string& utf8) = 0;
};

// The SDL2 display: a real one, or SDL's "dummy" driver when there is
// none.
std::unique_ptr<window_backend> make_sdl_window_backend();

// Selects the display of the window layer; null selects the SDL one. Only
// while no window exists: false otherwise, and the backend stays. Cursors
// made before keep the counterpart the old backend gave them.
bool select_window_backend(std::unique_ptr<window_backend> backend);

} // namespace platform
