#pragma once
// A display without a screen, for tests: windows get a counterpart that is
// only remembered, and input, moves, sizes, focus and closing come from
// events the test posts. They are turned into messages by the next
// peek_message, as a display's events are.

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/win/win_backend.h"

namespace platform {

class headless_window_backend final : public window_backend {
public:
    // Queues an event of the display. Events of a window that is destroyed
    // before they are taken lose their window, as a display's do.
    void post(const display_event& e);
    std::size_t waiting_events() const;

    // Windows that have a counterpart now.
    std::size_t window_count() const;
    // Whether the program holds the mouse, and whether the pointer shows.
    bool mouse_captured() const;
    bool cursor_visible() const;
    // Where the program last put the pointer (screen coordinates).
    point warped_to() const;

    // A desktop of that size whose work area leaves room for panels.
    void set_screen(int width, int height, const rect& work_area);
    // A window manager that tells at once the frame it gives framed
    // windows; without one the display tells no frame.
    void set_frame(const window_frame& frame);
    // A window manager that tells a window's frame only now: the window
    // gets it and its frame_changed event is posted.
    void tell_frame(hwnd w, const window_frame& frame);
    // Where the display holds a window: its client area and the frame
    // around it, as placed on the screen; empty for a window it never made.
    std::optional<rect> client_area(hwnd w) const;
    std::optional<rect> outer_area(hwnd w) const;

    // A machine without a display: start fails, for that reason.
    void refuse_start(std::string why) { refused_ = std::move(why); }
    bool start() override { return refused_.empty(); }
    std::string start_failure() const override { return refused_; }
    bool headless() const override { return true; }
    void* create_window(hwnd w, const native_window_params& params) override;
    void destroy_window(void* native) override;
    void command(void*, native_command) override {}
    void set_client_area(void* native, int x, int y, int width, int height) override;
    bool frame_extents(void* native, window_frame& out) override;
    void set_icon(void*, int width, int height, const std::uint32_t* argb) override;
    // The last icon given to a window: its size and its top-left pixel.
    int icon_width() const;
    int icon_height() const;
    std::uint32_t icon_first_pixel() const;
    void* sdl_window(void*) const override { return nullptr; }
    bool next_event(display_event& out) override;
    void discard_events() override;
    // Without set_screen no display to ask: the window layer's defaults
    // apply.
    bool desktop_size(int& width, int& height) override;
    bool work_area(rect& out) override;
    void warp_mouse(point p) override;
    void capture_mouse(bool capture) override;
    void* create_system_cursor(int) override { return nullptr; }
    void* create_cursor(int, int, int, int, const std::uint8_t*, const std::uint8_t*) override { return nullptr; }
    void destroy_cursor(void*) override {}
    void show_cursor(void* native, bool show) override;
    // An in-process clipboard.
    bool set_clipboard_text(const std::string& utf8) override;
    bool get_clipboard_text(std::string& utf8) override;

private:
    struct placed {
        rect client;
        bool framed = false;
        // The frame the window manager gives, once told, else the one the
        // window was made with.
        window_frame frame;
        bool frame_told = false;
    };

    mutable std::mutex lock_;
    std::string refused_;
    std::deque<display_event> events_;
    std::set<hwnd> windows_;
    std::map<hwnd, placed> placed_;
    std::optional<rect> screen_;
    rect work_area_;
    std::optional<window_frame> frame_;
    bool captured_ = false;
    bool cursor_visible_ = true;
    point warped_to_;
    std::string clipboard_;
    int icon_width_ = 0;
    int icon_height_ = 0;
    std::uint32_t icon_first_pixel_ = 0;
    bool has_clipboard_text_ = false;
};

} // namespace platform
