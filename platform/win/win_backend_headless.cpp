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

// The window itself stands for its counterpart.
void* headless_window_backend::create_window(hwnd w, const native_window_params&)
{
    std::lock_guard l(lock_);
    windows_.insert(w);
    return w;
}

void headless_window_backend::destroy_window(void* native)
{
    std::lock_guard l(lock_);
    hwnd w = static_cast<hwnd>(native);
    windows_.erase(w);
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
    if (!has_clipboard_text_)
        return false;
    utf8 = clipboard_;
    return true;
}

} // namespace platform
