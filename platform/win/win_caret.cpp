// The system caret over SDL's text-input rectangle.

#include "platform/win/win_caret.h"

#include <SDL.h>

#include <algorithm>

namespace platform {

namespace {

// The caret goes with the window that owns it.
caret_state& the_caret()
{
    static caret_state caret;
    if (caret.owner && !is_window(caret.owner))
        caret = caret_state{};
    return caret;
}

// Tells SDL where text input goes while the caret is shown.
void place_text_input()
{
    const caret_state& c = the_caret();
    if (!c.owner || !c.visible || video_is_headless() || !sdl_window_of(c.owner))
        return;
    SDL_Rect r{c.position.x, c.position.y, std::max(c.width, 1), std::max(c.height, 1)};
    SDL_SetTextInputRect(&r);
}

} // namespace

bool create_caret(hwnd w, int width, int height)
{
    if (!is_window(w))
        return false;
    the_caret() = caret_state{w, false, {}, width, height};
    return true;
}

bool destroy_caret()
{
    if (!the_caret().owner)
        return false;
    the_caret() = caret_state{};
    return true;
}

bool show_caret(hwnd w)
{
    caret_state& c = the_caret();
    if (!c.owner || c.owner != w)
        return false;
    c.visible = true;
    place_text_input();
    return true;
}

bool hide_caret(hwnd w)
{
    caret_state& c = the_caret();
    if (!c.owner || c.owner != w)
        return false;
    c.visible = false;
    return true;
}

bool set_caret_pos(int x, int y)
{
    caret_state& c = the_caret();
    if (!c.owner)
        return false;
    c.position = {x, y};
    place_text_input();
    return true;
}

caret_state get_caret_state() { return the_caret(); }

} // namespace platform
