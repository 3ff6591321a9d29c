/*
 * Builds display events by filling in only the fields their kind uses, with the rest left at the
 * defaults of display_event, so a caller can hand a complete event to a backend's queue in one
 * expression.
 */
#include "platform/win/win_backend.h"

namespace platform {

display_event display_event::mouse_move(hwnd w, int x, int y)
{
    display_event e;
    e.type = kind::mouse_move;
    e.window = w;
    e.x = x;
    e.y = y;
    return e;
}

display_event display_event::mouse_button(hwnd w, int button, bool down, int x, int y, int clicks)
{
    display_event e = mouse_move(w, x, y);
    // Replaces the kind set by mouse_move, which was called only to fill in the window and
    // position.
    e.type = kind::mouse_button;
    e.button = button;
    e.down = down;
    e.clicks = clicks;
    return e;
}

display_event display_event::mouse_wheel(hwnd w, float notches)
{
    display_event e;
    e.type = kind::mouse_wheel;
    e.window = w;
    e.wheel = notches;
    return e;
}

// Leaves side_vk, scan_code and extended at zero and modifiers empty, so the window layer's own
// key state decides Ctrl and Alt.
display_event display_event::key(hwnd w, int vk, bool down, bool repeat)
{
    display_event e;
    e.type = kind::key;
    e.window = w;
    e.vk = vk;
    e.down = down;
    e.repeat = repeat;
    return e;
}

display_event display_event::typed(hwnd w, std::u16string_view text)
{
    display_event e;
    e.type = kind::text;
    e.window = w;
    e.text = text;
    return e;
}

display_event display_event::moved(hwnd w, int x, int y)
{
    display_event e = of_window(w, kind::moved);
    e.x = x;
    e.y = y;
    return e;
}

display_event display_event::resized(hwnd w, int width, int height)
{
    display_event e = of_window(w, kind::resized);
    // The new size travels in x and y.
    e.x = width;
    e.y = height;
    return e;
}

display_event display_event::of_window(hwnd w, kind type)
{
    display_event e;
    e.type = type;
    e.window = w;
    return e;
}

} // namespace platform
