/*
 * Keeps a display entirely in memory: windows are entries in windows_ and placed_, and input is
 * whatever was put into events_. A test posts events and sets the screen or frame, the window
 * layer drains the queue through next_event, and the test then reads back what the layer did. Each
 * method holds lock_ for its whole body, so the two sides may run on different threads. Getters
 * return copies, never references into the guarded state.
 */
#include "platform/win/win_backend_headless.h"

namespace platform {

void headless_window_backend::post(const display_event& e)
{
    std::lock_guard l(lock_);
    events_.push_back(e);
}

std::size_t headless_window_backend::waiting_events() const
{
    std::lock_guard l(lock_);
    return events_.size();
}

std::size_t headless_window_backend::window_count() const
{
    std::lock_guard l(lock_);
    return windows_.size();
}

bool headless_window_backend::mouse_captured() const
{
    std::lock_guard l(lock_);
    return captured_;
}

bool headless_window_backend::cursor_visible() const
{
    std::lock_guard l(lock_);
    return cursor_visible_;
}

point headless_window_backend::warped_to() const
{
    std::lock_guard l(lock_);
    return warped_to_;
}

// Until this is called screen_ may be empty, and desktop_size and work_area then return false
// without touching their outputs.
void headless_window_backend::set_screen(int width, int height, const rect& work_area)
{
    std::lock_guard l(lock_);
    screen_ = rect{0, 0, width, height};
    work_area_ = work_area;
}

// Applies to framed windows created afterwards and to the null query of frame_extents; windows
// already placed keep their frame until tell_frame changes it.
void headless_window_backend::set_frame(const window_frame& frame)
{
    std::lock_guard l(lock_);
    frame_ = frame;
}

void headless_window_backend::tell_frame(hwnd w, const window_frame& frame)
{
    std::lock_guard l(lock_);
    auto it = placed_.find(w);
    // An unknown or already destroyed window gets no event.
    if (it == placed_.end())
        return;
    it->second.frame = frame;
    it->second.frame_told = true;
    // Queued directly because post would take lock_ again. The frame is stored first, so whoever
    // receives the event finds the new one through frame_extents.
    events_.push_back(display_event::of_window(w, display_event::kind::frame_changed));
}

std::optional<rect> headless_window_backend::client_area(hwnd w) const
{
    std::lock_guard l(lock_);
    auto it = placed_.find(w);
    if (it == placed_.end())
        return std::nullopt;
    return it->second.client;
}

// Grows the client rectangle by the frame on each side. A client area of 100, 100, 300, 200 with a
// frame of 4 left, 23 top, 4 right and 4 bottom gives 96, 77, 304, 204. An unframed window gives
// its client area unchanged.
std::optional<rect> headless_window_backend::outer_area(hwnd w) const
{
    std::lock_guard l(lock_);
    auto it = placed_.find(w);
    if (it == placed_.end())
        return std::nullopt;
    const rect& c = it->second.client;
    const window_frame& f = it->second.framed ? it->second.frame : window_frame{};
    return rect{c.left - f.left, c.top - f.top, c.right + f.right, c.bottom + f.bottom};
}

bool headless_window_backend::desktop_size(int& width, int& height)
{
    std::lock_guard l(lock_);
    if (!screen_)
        return false;
    width = screen_->width();
    height = screen_->height();
    return true;
}

bool headless_window_backend::work_area(rect& out)
{
    std::lock_guard l(lock_);
    if (!screen_)
        return false;
    out = work_area_;
    return true;
}

// The window itself stands for its counterpart. The frame's corner goes
// where the window layer expects it; a window manager that tells its frame
// at once has the client area take the rest.
void* headless_window_backend::create_window(hwnd w, const native_window_params& params)
{
    std::lock_guard l(lock_);
    windows_.insert(w);
    placed p;
    p.framed = params.framed;
    p.client = {params.x, params.y, params.x + params.width, params.y + params.height};
    p.frame = params.frame;
    // Without a preset frame the layer's expected one stays in use for outer_area, but
    // frame_extents returns false for the window until tell_frame is called.
    if (params.framed && frame_) {
        p.frame = *frame_;
        p.frame_told = true;
    }
    placed_[w] = p;
    return w;
}

void headless_window_backend::set_client_area(void* native, int x, int y, int width, int height)
{
    std::lock_guard l(lock_);
    auto it = placed_.find(static_cast<hwnd>(native));
    if (it != placed_.end())
        it->second.client = {x, y, x + width, y + height};
}

bool headless_window_backend::frame_extents(void* native, window_frame& out)
{
    std::lock_guard l(lock_);
    // With no window given, the answer is the preset frame for windows made from now on; out stays
    // untouched when there is none.
    if (!native) {
        if (frame_)
            out = *frame_;
        return frame_.has_value();
    }
    auto it = placed_.find(static_cast<hwnd>(native));
    if (it == placed_.end() || !it->second.frame_told)
        return false;
    out = it->second.frame;
    return true;
}

void headless_window_backend::destroy_window(void* native)
{
    std::lock_guard l(lock_);
    hwnd w = static_cast<hwnd>(native);
    windows_.erase(w);
    placed_.erase(w);
    // Waiting events stay in the queue in their order but lose their window, so none of them later
    // names a destroyed one.
    for (display_event& e : events_)
        if (e.window == w)
            e.window = nullptr;
}

bool headless_window_backend::next_event(display_event& out)
{
    std::lock_guard l(lock_);
    if (events_.empty())
        return false;
    out = std::move(events_.front());
    events_.pop_front();
    return true;
}

void headless_window_backend::discard_events()
{
    std::lock_guard l(lock_);
    events_.clear();
}

// Keeps only the size and the top-left pixel, enough to recognise an icon; argb must point to at
// least one pixel.
void headless_window_backend::set_icon(void*, int width, int height, const std::uint32_t* argb)
{
    std::lock_guard l(lock_);
    icon_width_ = width;
    icon_height_ = height;
    icon_first_pixel_ = argb[0];
}

int headless_window_backend::icon_width() const
{
    std::lock_guard l(lock_);
    return icon_width_;
}

int headless_window_backend::icon_height() const
{
    std::lock_guard l(lock_);
    return icon_height_;
}

std::uint32_t headless_window_backend::icon_first_pixel() const
{
    std::lock_guard l(lock_);
    return icon_first_pixel_;
}

void headless_window_backend::warp_mouse(point p)
{
    std::lock_guard l(lock_);
    warped_to_ = p;
}

void headless_window_backend::capture_mouse(bool capture)
{
    std::lock_guard l(lock_);
    captured_ = capture;
}

void headless_window_backend::show_cursor(void*, bool show)
{
    std::lock_guard l(lock_);
    cursor_visible_ = show;
}

bool headless_window_backend::set_clipboard_text(const std::string& utf8)
{
    std::lock_guard l(lock_);
    clipboard_ = utf8;
    has_clipboard_text_ = true;
    return true;
}

bool headless_window_backend::get_clipboard_text(std::string& utf8)
{
    std::lock_guard l(lock_);
    // A separate flag tells a clipboard never set from one set to an empty string, which still
    // counts as text.
    if (!has_clipboard_text_)
        return false;
    utf8 = clipboard_;
    return true;
}

} // namespace platform
